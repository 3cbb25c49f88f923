// What menu scripts see and do: the environment queries and the event commands of a
// menu system over a writer-made layout, and an assembled script that drives a dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ApplicationLibrary/EzMenu/CMenuShape.h"
#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutScene.h"
#include "ApplicationLibrary/VaRerez/VaRerezMachine.h"
#include "ApplicationLibrary/VaRerez/VaRerezManager.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "tools/menulayout/MenuLayoutWriter.h"
#include "tools/varerezasm/VaRerezAssembler.h"

using EzMenu::EzMenuDialog;
using VaRerez::VaRerezValue;

namespace scripttest {

const char kLayout[] = R"(
texture tex_a x
shape n Null i16:0 i16:0 i16:100 i16:100
shape spr Sprite i16:0 i16:0 i16:64 i16:64 i16:0 i16:0 i16:64 i16:64 u16:0 u8:0 u8:0 i32:0 col:80808080
control st Static
dialog d n st 0 0 100 100 0 65535 65535 65535 65535
object o spr st
anim blink 30 0 0 0
track 2
key 0 1 1 i16:0 pad:2 u8:255
scene open 10
strack o
skey 0 10 1 1 0 0
)";

// Layouts from memory by path; game commands logged.
class ScriptSystem : public EzMenu::EzMenuSystem {
 public:
  explicit ScriptSystem(TLKR::TLAllocator* heap) : EzMenuSystem(heap) {}
  bool LoadLayoutData(EzMenu::detail::EzMenuLayoutEntry* entry, const tl_wchar* path) override {
    auto it = files.find(path);
    if (it == files.end()) return false;
    tl_uint8* block = static_cast<tl_uint8*>(TLAllocate(it->second.size(), 1, GetHeap()));
    std::memcpy(block, it->second.data(), it->second.size());
    if (!CreateLayoutFactory(entry, block, static_cast<tl_uint32>(it->second.size()), nullptr, nullptr)) {
      TLDeallocate(block);
      return false;
    }
    return true;
  }
  void ExecuteCommand(const VaRerez::detail::VaRerezExternalEventTemp& event, VaRerez::VaRerezMachine*) override {
    commands.push_back(event.GetEventId());
  }
  std::map<std::u16string, std::vector<std::uint8_t>> files;
  std::vector<tl_int32> commands;
};

class ScriptTest : public ::testing::Test {
 protected:
  ScriptTest() {
    VaRerez::detail::VaRerezManagerImpl::ResetForTesting();
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kLayout);
    EXPECT_TRUE(layout.ok) << layout.error;
    system.files[u"menu:/a.drb"] = layout.bytes;
    system.Initialize(nullptr);
  }
  ~ScriptTest() override {
    system.Terminate();
    VaRerez::detail::VaRerezManagerImpl::ResetForTesting();
  }
  void Open() {
    ASSERT_TRUE(system.LoadLayout(u"a", u"menu:/a.drb", u""));
    system.OpenDialog(u"D", u"d", -1, u"");
    ASSERT_NE(nullptr, system.FindDialog(u"D"));
  }
  VaRerezValue S(const tl_wchar* text) { return VaRerez::VaRerezMakeStringValue(TLGetDefaultHeap(), text); }

  // A query with its arguments.
  VaRerezValue Query(tl_int32 id, std::vector<VaRerezValue> args) {
    VaRerez::VaRerezEnvironmentQueryImpl call(static_cast<tl_int32>(args.size()) + 1);
    call.SetFunctionId(VaRerezValue(id));
    for (size_t i = 0; i < args.size(); ++i) call.SetArgument(static_cast<tl_int32>(i) + 1, args[i]);
    return system.GetEnvironment()->Query(call, nullptr);
  }
  void Event(tl_int32 id, std::vector<VaRerezValue> args) {
    VaRerez::detail::VaRerezExternalEventTemp event(id);
    for (size_t i = 0; i < args.size(); ++i) event.SetArgument(static_cast<tl_int32>(i) + 1, args[i]);
    system.GetEventListener()->OnEvent(event, nullptr);
  }
  VaRerez::VaRerezProjectImage Project(const std::string& text) {
    gwtools::VaRerezAssembleOptions options;
    options.container = options.kNative;
    options.immediates = options.kNative;
    const gwtools::VaRerezAssembly assembly = gwtools::AssembleVaRerez(text, options);
    TLIO::TLMemoryInputStream in(assembly.image.data(), static_cast<tl_uint32>(assembly.image.size()));
    return VaRerez::detail::VaRerezManagerImpl::LoadProject(TLGetDefaultHeap(), &in);
  }

  ScriptSystem system{TLGetDefaultHeap()};
};

TEST_F(ScriptTest, QueriesCheckTheirArgumentsAndAnswerNeutrally) {
  Open();
  // The analog query answers a float, also when its name rule fails; a wrong count or
  // type answers the integer 0.
  const VaRerezValue analog = Query(3, {S(u"X"), VaRerezValue(0)});
  EXPECT_TRUE(analog.IsFloat());
  EXPECT_EQ(0.0f, analog.GetFloat());
  EXPECT_TRUE(Query(3, {S(u"X")}).IsInt());
  EXPECT_TRUE(Query(3, {VaRerezValue(1), VaRerezValue(0)}).IsInt());
  // Registers: a number argument reads the numbered register of its truncated value.
  system.SetNumberedRegister(2, VaRerezValue(77));
  system.SetNamedRegister(u"r", VaRerezValue(5));
  EXPECT_EQ(77, Query(10, {VaRerezValue(2.9f)}).AsInt());
  EXPECT_EQ(5, Query(10, {S(u"r")}).AsInt());
  // A machine of no dialog asks for its dialog's name: the empty string.
  const VaRerezValue name = Query(0, {});
  ASSERT_TRUE(name.IsString());
  EXPECT_EQ(0u, name.GetString()->GetLength());
  // Game values and ids without a query.
  for (tl_int32 id : {18, 19, 999, 1000, -1}) {
    const VaRerezValue v = Query(id, {VaRerezValue(1)});
    EXPECT_TRUE(v.IsInt()) << id;
    EXPECT_EQ(0, v.AsInt()) << id;
  }
  // Dialog and object queries, and one argument too many.
  EXPECT_EQ(1, Query(5, {S(u"D")}).AsInt());
  EXPECT_EQ(0, Query(5, {S(u"D"), VaRerezValue(0)}).AsInt());
  EXPECT_EQ(1, Query(14, {S(u"D"), S(u"o")}).AsInt());
  EXPECT_EQ(0, Query(14, {S(u"D"), S(u"p")}).AsInt());
  EXPECT_EQ(0, Query(17, {S(u"D"), S(u"o")}).AsInt());
  system.PlayDlgObjShapeAnimation(u"D", u"o", u"blink", 1.0f, 0);
  EXPECT_EQ(1, Query(17, {S(u"D"), S(u"o")}).AsInt());
  EXPECT_EQ(0, Query(9, {S(u"D")}).AsInt());
  system.PlayDialogAnimation(u"D", u"open", 1.0f, 0);
  EXPECT_EQ(1, Query(9, {S(u"D")}).AsInt());
}

TEST_F(ScriptTest, CommandsCheckTheirArgumentsAndKeepInsideSlotsAndRecords) {
  Open();
  EzMenuDialog* d = system.FindDialog(u"D");
  EzMenu::EzMenuDlgObj* o = d->FindDlgObj(u"o");
  // A texture name the layout does not list.
  Event(12, {S(u"D"), S(u"o"), S(u"missing"), S(u"")});
  EXPECT_EQ(0xFFFF, o->GetShape()->GetTextureIndex());
  Event(12, {S(u"D"), S(u"o"), S(u"tex_a"), S(u"")});
  EXPECT_EQ(0, o->GetShape()->GetTextureIndex());
  Event(12, {S(u"D"), S(u"o"), S(u"missing")});  // one short
  EXPECT_EQ(0, o->GetShape()->GetTextureIndex());
  // A float register number is truncated.
  Event(16, {VaRerezValue(3.7f), VaRerezValue(9)});
  EXPECT_EQ(9, system.GetNumberedRegister(3).AsInt());
  // Scenes: backwards from the end, speed 0 starts nothing, a slot past 7 is dropped.
  Event(6, {S(u"D"), S(u"open"), VaRerezValue(0.0f)});
  EXPECT_EQ(nullptr, d->GetSlotScene(0));
  Event(6, {S(u"D"), S(u"open"), VaRerezValue(-1.0f)});
  ASSERT_NE(nullptr, d->GetSlotScene(0));
  EXPECT_DOUBLE_EQ(10.0 / 60, d->GetSceneTime(0));
  EXPECT_EQ(-1.0f, d->GetAnimationSpeed(0));
  for (tl_int32 slot : {9, 8, -1, 0x7FFFFFFF}) {
    Event(33, {S(u"D"), S(u"open"), VaRerezValue(1.0f), VaRerezValue(slot)});
    Event(34, {S(u"D"), S(u"o"), S(u"blink"), VaRerezValue(1.0f), VaRerezValue(slot)});
  }
  for (tl_int32 slot = 1; slot < 8; ++slot) {
    EXPECT_EQ(nullptr, d->GetSlotScene(slot));
    EXPECT_EQ(nullptr, o->GetSlotAnimation(slot));
  }
  Event(34, {S(u"D"), S(u"o"), S(u"blink"), VaRerezValue(1.0f), VaRerezValue(5)});
  EXPECT_NE(nullptr, o->GetSlotAnimation(5));
  // Showing with one argument short does nothing; with both it hides.
  Event(3, {S(u"D")});
  EXPECT_TRUE(d->IsVisible());
  Event(3, {S(u"D"), VaRerezValue(0)});
  EXPECT_FALSE(d->IsVisible());
  // Closing stores the result that query 8 reads, whatever its type.
  Event(4, {S(u"D"), S(u"done"), VaRerezValue(0)});
  const VaRerezValue result = Query(8, {S(u"D")});
  ASSERT_TRUE(result.IsString());
  EXPECT_EQ(std::u16string(u"done"), std::u16string(result.GetString()->GetText()));
  // Id 0, unknown ids and negative ids do nothing.
  for (tl_int32 id : {0, 37, 999, -5}) Event(id, {S(u"D"), VaRerezValue(1)});
  EXPECT_TRUE(system.commands.empty());
  Event(1000, {VaRerezValue(1)});
  EXPECT_EQ(std::vector<tl_int32>({1000}), system.commands);
}

TEST_F(ScriptTest, OpeningWithANegativeMapStartsNoMachineAndASecondOpenAddsNone) {
  const VaRerez::VaRerezProjectImage project = Project("map 1\nstate s\n");
  ASSERT_TRUE(project);
  system.AddStateMachine(project, nullptr, 0, false, "");
  ASSERT_TRUE(system.LoadLayout(u"a", u"menu:/a.drb", u""));
  Event(1, {S(u"D"), S(u"d"), VaRerezValue(-1), S(u"")});
  ASSERT_NE(nullptr, system.FindDialog(u"D"));
  EXPECT_EQ(nullptr, system.FindDialogEntry(u"D")->machine);
  Event(1, {S(u"E"), S(u"d"), VaRerezValue(1), S(u"")});
  auto* machine = system.FindDialogEntry(u"E")->machine;
  ASSERT_NE(nullptr, machine);
  Event(1, {S(u"E"), S(u"d"), VaRerezValue(1), S(u"")});
  EXPECT_EQ(machine, system.FindDialogEntry(u"E")->machine);
}

// A menu script opens a dialog, plays its open scene blocking (the global machine waits
// meanwhile), waits for a pad button and closes the dialog with a result it reads back.
TEST_F(ScriptTest, AnAssembledScriptDrivesADialog) {
  const VaRerez::VaRerezProjectImage project = Project(
      "map 1\n"
      "state start\n"
      "entry External 1 : \"D\" , \"d\" , -1 , \"\"\n"
      "entry External 2 : \"D\" , 1\n"
      "entry External 26 : \"D\" , \"open\" , 1.0\n"
      "go t1\n"
      "transition t1 pressed\n"
      "when 2 \"D\" 5 env2\n"
      "state pressed\n"
      "entry External 4 : \"D\" , 42 , 0\n"
      "go t2\n"
      "transition t2 done\n"
      "when 8 \"D\" env1 42 ==\n"
      "state done\n"
      "entry External 1000 : 7\n");
  ASSERT_TRUE(project);
  ASSERT_TRUE(system.LoadLayout(u"a", u"menu:/a.drb", u""));
  system.AddStateMachine(project, nullptr, 0, false, "");
  ASSERT_TRUE(system.StartStateMachine(1, 0));
  tl_uint32 buttons[1] = {0};
  EzMenu::EzMenuInputPad pad;
  pad.buttons = buttons;
  pad.buttonWordCount = 1;
  system.SetInputPad(&pad);

  system.Update(1.0f / 60);
  EzMenuDialog* d = system.FindDialog(u"D");
  ASSERT_NE(nullptr, d);
  EXPECT_TRUE(d->IsBusy());
  EXPECT_EQ(1, system.QueryDialogFocused(u"D").AsInt());
  buttons[0] = 1u << 5;
  int busyFrames = 0;
  while (d->IsBusy() && busyFrames < 100) {
    system.Update(1.0f / 60);
    ++busyFrames;
    if (d->IsBusy()) {
      EXPECT_EQ(0, system.GetDialogResult(u"D").AsInt()) << busyFrames;
    }
  }
  EXPECT_GE(busyFrames, 9);
  EXPECT_LT(busyFrames, 100);
  for (int i = 0; i < 5 && system.commands.empty(); ++i) system.Update(1.0f / 60);
  EXPECT_EQ(42, system.GetDialogResult(u"D").AsInt());
  EXPECT_EQ(std::vector<tl_int32>({1000}), system.commands);
}

}  // namespace scripttest
