// The menu system with small test dialogs and a system whose layouts come from memory:
// the frame's drain and sweep, layouts and their references, input queries, machines,
// registers, the base answers, the shared allocator and the classes registered by name.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ApplicationLibrary/VaRerez/VaRerezMachine.h"
#include "ApplicationLibrary/VaRerez/VaRerezManager.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "tools/menulayout/MenuLayoutWriter.h"
#include "tools/varerezasm/VaRerezAssembler.h"

using EzMenu::EzMenuDialog;
using EzMenu::EzMenuSystem;
using EzMenu::detail::EzMenuLayoutEntry;
using VaRerez::VaRerezValue;

namespace menutest {

// Shared by the dialogs, nesting objects and systems of a test. Tests compare the whole vector, so
// each clears it just before the steps it measures; otherwise the setup's "open" lines would be in
// the way.
std::vector<std::string> gLog;
// Per dialog name: what its Update does, and whether it reports busy.
std::map<std::u16string, std::function<void(EzMenuDialog*)>> gOnUpdate;
// Reading a name that was never set inserts false, so a dialog is idle until a test marks it busy.
std::map<std::u16string, bool> gBusy;

// Keeps the low byte of each character, which is enough for the ASCII names used here. A null
// pointer gives an empty string.
std::string Narrow(const tl_wchar* text) {
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text);
  return out;
}

class TestDialog : public EzMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();
  TestDialog() {}
  // Runs before the base destructor, while the name can still be read. A dialog made with the
  // empty name logs "destroy " with nothing after it.
  ~TestDialog() override { gLog.push_back("destroy " + Narrow(GetName())); }
  void Update(float) override {
    // Logged before the hook runs, so whatever the hook causes follows this line in the log.
    gLog.push_back("update " + Narrow(GetName()));
    // Looked up with find, because operator[] would insert an empty function for a dialog without
    // a hook, and calling that throws.
    auto it = gOnUpdate.find(GetName());
    if (it != gOnUpdate.end()) it->second(this);
  }
  void OnOpen() override { gLog.push_back("open " + Narrow(GetName())); }
  void OnFocusChanged(bool focused) override {
    gLog.push_back(std::string(focused ? "focus " : "blur ") + Narrow(GetName()));
  }
  bool IsBusy() override { return gBusy[GetName()]; }
};

// An object whose nested-dialog slot holds a dialog, as a nested-dialog shape does.
class NestingObj : public EzMenu::EzMenuDlgObj {
 public:
  // The slot must be null before AttachNestedDialog runs, since that first drops whatever the slot
  // holds.
  NestingObj(const tl_wchar* name, EzMenuDialog* nested) : nested_(nullptr) {
    SetNameValue(VaRerez::VaRerezMakeStringValue(TLGetDefaultHeap(), name));
    AttachNestedDialog(nested);
  }
  ~NestingObj() override { Drop(); }
  EzMenuDialog* GetNestedDialog() const override { return nested_; }
  // Drops the earlier dialog, stores the new one and sets its link back to this object. Null just
  // empties the slot.
  void AttachNestedDialog(EzMenuDialog* dialog) override {
    Drop();
    nested_ = dialog;
    if (dialog) dialog->SetOwnerDlgObj(this);
  }
  void BringToFront() override { gLog.push_back("front " + Narrow(GetNameValue().GetString()->GetText())); }

 private:
  // The menu system is told to detach the dialog while the dialog still exists, and only then is
  // it deleted. A dialog that belongs to no system is deleted directly.
  void Drop() {
    if (!nested_) return;
    if (nested_->GetMenuSystem()) nested_->GetMenuSystem()->DetachDialog(nested_);
    TLDelete(nested_);
    nested_ = nullptr;
  }
  EzMenuDialog* nested_;
};

// Registered by name but not a dialog.
class NotADialog {
  TL_DECLARE_RUNTIME_CLASS();
  NotADialog() {}
  virtual ~NotADialog() {}
};

}  // namespace menutest

// The string is the name that FindByName and the class argument of OpenDialog look up. The
// base-class line records the descent from EzMenuDialog; NotADialog has no such line, which is
// what lets the tests check that a known class can still be refused.
TL_IMPLEMENT_RUNTIME_CLASS(menutest::TestDialog, "MenuTestDialog");
TL_RUNTIME_BASE_CLASS(menutest::TestDialog, EzMenu::EzMenuDialog);
TL_RUNTIME_CONSTRUCTOR(menutest::TestDialog, "MenuTestDialog");
TL_IMPLEMENT_RUNTIME_CLASS(menutest::NotADialog, "MenuTestNotADialog");
TL_RUNTIME_CONSTRUCTOR(menutest::NotADialog, "MenuTestNotADialog");

namespace menutest {

// The three records differ in size (100, 50 and 20), so a test can tell from a dialog's rectangle
// which record it was built from.
const char kLayout[] = R"(
shape n Null i16:0 i16:0 i16:100 i16:100
control st Static
dialog A n st 0 0 100 100 0 0 0 0 0
dialog B n st 0 0 50 50 0 0 0 0 0
dialog C n st 0 0 20 20 0 0 0 0 0
)";

// Uses EXPECT because ASSERT can't be used in a function that returns a value. When the writer
// fails, the test is marked as failed and whatever bytes there are still go back.
std::vector<std::uint8_t> Layout(const char* text = kLayout) {
  const gwtools::MenuLayoutResult result = gwtools::WriteMenuLayout(text);
  EXPECT_TRUE(result.ok) << result.error;
  return result.bytes;
}

// Layouts served from memory by path; each read is counted. Commands (event ids from
// 1000 up) are logged with their first argument and handed to the test's hook.
class TestSystem : public EzMenuSystem {
 public:
  // Dialogs opened with an empty class name become TestDialogs through this default, so their
  // calls show up in the log. The class must already be registered by then.
  explicit TestSystem(TLKR::TLAllocator* heap) : EzMenuSystem(heap) {
    SetDefaultDialogClass(TLRF::TLRuntimeClass::FindByName(u"MenuTestDialog"));
  }
  // The counter goes up before the lookup, so a missing path counts as a read too. The bytes are
  // copied to a block from the system's own heap. If the factory refuses them, the block is freed
  // here; if it accepts them, the block stays allocated until ReleaseLayoutData.
  bool LoadLayoutData(EzMenuLayoutEntry* entry, const tl_wchar* path) override {
    ++reads;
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
  // Only counts, then leaves the release itself to the base class.
  bool ReleaseLayoutData(void* data, tl_uint32 size, void* userData) override {
    ++unloads;
    return EzMenuSystem::ReleaseLayoutData(data, size, userData);
  }
  // Logs before calling the hook, so the effects of a command follow its own line. "External 1000
  // : 1" in a script gives "command 1000 1".
  void ExecuteCommand(const VaRerez::detail::VaRerezExternalEventTemp& event, VaRerez::VaRerezMachine*) override {
    gLog.push_back("command " + std::to_string(event.GetEventId()) + " " +
                   std::to_string(event.GetArgument(1).AsInt()));
    if (onCommand) onCommand(event.GetEventId());
  }

  std::map<std::u16string, std::vector<std::uint8_t>> files;
  std::function<void(tl_int32)> onCommand;
  int reads = 0;
  int unloads = 0;
};

class EzMenuSystemTest : public ::testing::Test {
 protected:
  // The log and the hook maps are globals that outlive a test, so leftovers are cleared first. The
  // manager is reset before the system is initialized, so each test starts with a fresh one. The
  // four bytes of bad.drb are no valid layout.
  void SetUp() override {
    gLog.clear();
    gOnUpdate.clear();
    gBusy.clear();
    VaRerez::detail::VaRerezManagerImpl::ResetForTesting();
    system.files[u"menu:/a.drb"] = Layout();
    system.files[u"menu:/bad.drb"] = {1, 2, 3, 4};
    system.Initialize(nullptr);
  }
  // The system ends before the manager is reset. Terminate runs here for every test, so a test
  // that ends the system itself has to initialize it again.
  void TearDown() override {
    system.Terminate();
    VaRerez::detail::VaRerezManagerImpl::ResetForTesting();
  }

  // Assembles the script in native form for both container and immediates, then loads it through a
  // memory stream. The stream and the assembled bytes end with this method, while the returned
  // image stays in use.
  VaRerez::VaRerezProjectImage Project(const std::string& text) {
    gwtools::VaRerezAssembleOptions options;
    options.container = options.kNative;
    options.immediates = options.kNative;
    const gwtools::VaRerezAssembly assembly = gwtools::AssembleVaRerez(text, options);
    TLIO::TLMemoryInputStream in(assembly.image.data(), static_cast<tl_uint32>(assembly.image.size()));
    return VaRerez::detail::VaRerezManagerImpl::LoadProject(TLGetDefaultHeap(), &in);
  }

  // gtest builds a new fixture for each test, so each test gets its own system. It is constructed
  // here but not usable until SetUp initializes it.
  TestSystem system{TLGetDefaultHeap()};
};

typedef std::vector<std::string> Lines;

TEST_F(EzMenuSystemTest, ADialogClosingItselfInItsUpdateIsClosedAfterTheLoopAndSweptThatUpdate) {
  ASSERT_TRUE(system.LoadLayout(u"a", u"menu:/a.drb", u""));
  system.OpenDialog(u"A", u"A", -1, u"");
  system.OpenDialog(u"B", u"B", -1, u"");
  // During the update loop the close is only queued: the entry still holds its dialog, yet
  // FindDialog already answers null. Destroying A here would delete the object whose Update is
  // running.
  gOnUpdate[u"A"] = [&](EzMenuDialog*) {
    system.CloseDialog(u"A", VaRerezValue(7), true);
    gLog.push_back(system.FindDialogEntry(u"A")->dialog ? "A still open" : "A gone");
    EXPECT_TRUE(system.IsClosePending(u"A"));
    EXPECT_EQ(nullptr, system.FindDialog(u"A"));
  };
  gLog.clear();
  system.Update(1.0f / 30);
  // B is updated before A is destroyed, which shows that the close waits for the end of the loop.
  // The emptied entry is swept in the same update, leaving just B's.
  EXPECT_EQ(Lines({"update A", "A still open", "update B", "destroy A"}), gLog);
  EXPECT_EQ(nullptr, system.FindDialogEntry(u"A"));
  EXPECT_EQ(1u, system.GetEntryCount());
  EXPECT_EQ(1, system.CountOpenDialogs());
}

TEST_F(EzMenuSystemTest, AnOpenQueuedBehindACloseRunsAfterItInTheSameDrain) {
  ASSERT_TRUE(system.LoadLayout(u"a", u"menu:/a.drb", u""));
  system.OpenDialog(u"A", u"A", -1, u"");
  EzMenuDialog* first = system.FindDialog(u"A");
  ASSERT_NE(nullptr, first);
  bool done = false;
  // The hook is found by name, so the new dialog called "A" shares it. The flag keeps it from
  // closing and reopening itself again on a later update.
  gOnUpdate[u"A"] = [&](EzMenuDialog*) {
    if (done) return;
    done = true;
    system.CloseDialog(u"A", VaRerezValue(1), true);
    // The open has to wait because a close of the same name is pending. Until both have run, the
    // lookups by name and by index answer null, although the old dialog still exists.
    system.OpenDialog(u"A", u"B", -1, u"");
    EXPECT_TRUE(system.IsOpenPending(u"A"));
    EXPECT_EQ(nullptr, system.FindDialog(u"A"));
    EXPECT_EQ(nullptr, system.GetDialogAt(0));
  };
  gLog.clear();
  system.Update(0.0f);
  // The new A is opened after the loop, so it has no "update A" line in this frame.
  EXPECT_EQ(Lines({"update A", "destroy A", "open A"}), gLog);
  EzMenuDialog* second = system.FindDialog(u"A");
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(50.0f, second->GetRect().right);  // built from record "B"
  EXPECT_EQ(1u, system.GetEntryCount());
}

TEST_F(EzMenuSystemTest, ADialogOpenedDuringTheLoopIsUpdatedThatFrame) {
  ASSERT_TRUE(system.LoadLayout(u"a", u"menu:/a.drb", u""));
  system.OpenDialog(u"A", u"A", -1, u"");
  bool done = false;
  // No close is pending for "C", so the open takes effect at once instead of being queued. The
  // loop then still reaches the new entry behind A.
  gOnUpdate[u"A"] = [&](EzMenuDialog*) {
    if (done) return;
    done = true;
    system.OpenDialog(u"C", u"C", -1, u"");
  };
  gLog.clear();
  system.Update(0.0f);
  EXPECT_EQ(Lines({"update A", "open C", "update C"}), gLog);
  // Opening a name that holds a dialog keeps it, shows it again and resets the result.
  EzMenuDialog* c = system.FindDialog(u"C");
  // With false as the last argument the dialog survives its close and the result stays readable.
  // That is why the next open can find the same object again.
  system.CloseDialog(u"C", VaRerezValue(3), false);
  c->SetVisible(false);
  EXPECT_EQ(3, system.GetDialogResult(u"C").AsInt());
  system.OpenDialog(u"C", u"C", -1, u"");
  EXPECT_EQ(c, system.FindDialog(u"C"));
  EXPECT_TRUE(c->IsVisible());
  EXPECT_EQ(0, system.GetDialogResult(u"C").AsInt());
}

TEST_F(EzMenuSystemTest, AMachineCommandClosesAtOnceAndMachinesWaitWhileADialogIsBusy) {
  // Both transitions have the constant condition 0, so each machine remains in its stay state and
  // issues its command again at every step. Map 1 sends 1000 for the system's own machine, map 2
  // sends 1001 for a dialog's machine.
  const VaRerez::VaRerezProjectImage project = Project(
      "map 1\nstate g\ngo stay1\nwhile External 1000 : 1\ntransition stay1 g\nwhen 0\n"
      "map 2\nstate d\ngo stay2\nwhile External 1001 : 2\ntransition stay2 d\nwhen 0\n");
  ASSERT_TRUE(project);
  system.AddStateMachine(project, nullptr, 0, false, "");
  EXPECT_TRUE(system.StartStateMachine(1, 0));
  EXPECT_TRUE(system.IsStateMachineRunning(0));
  EXPECT_FALSE(system.IsStateMachineRunning(5));
  // A key that already has a machine keeps it.
  EXPECT_FALSE(system.StartStateMachine(2, 0));
  // Only 0 was given to AddStateMachine, so 9 starts nothing.
  EXPECT_FALSE(system.StartStateMachine(1, 9));
  ASSERT_TRUE(system.LoadLayout(u"a", u"menu:/a.drb", u""));
  // The 2 gives A a machine of its own running map 2. B is opened with -1 and adds no command to
  // the log.
  system.OpenDialog(u"A", u"A", 2, u"");
  system.OpenDialog(u"B", u"B", -1, u"");
  ASSERT_NE(nullptr, system.FindDialogEntry(u"A")->machine);

  gLog.clear();
  system.Update(0.0f);
  // Machines step before the dialogs are updated: first the system's own, then the dialog's.
  EXPECT_EQ(Lines({"command 1000 1", "command 1001 2", "update A", "update B"}), gLog);
  EXPECT_EQ("A", Narrow(system.GetMachineDialogName(system.FindDialogEntry(u"A")->machine).GetString()->GetText()));

  gBusy[u"B"] = true;
  gLog.clear();
  system.Update(0.0f);
  EXPECT_TRUE(system.IsBusy());
  // A busy B holds back only the system's machine, so 1000 is absent. A's own machine still sends
  // 1001, and both dialogs are updated.
  EXPECT_EQ(Lines({"command 1001 2", "update A", "update B"}), gLog);

  // The dialog machine's command closes A at once: machines step outside dialog updates.
  gBusy[u"B"] = false;
  system.onCommand = [&](tl_int32 id) {
    if (id != 1001) return;
    system.CloseDialog(u"A", VaRerezValue(9), true);
    // The entry itself still exists at this point with a null dialog; it goes away in the sweep of
    // the same update, as the check after it shows.
    gLog.push_back(system.FindDialogEntry(u"A")->dialog ? "A open" : "A closed");
  };
  gLog.clear();
  system.Update(0.0f);
  // A has no "update A" line, because it was destroyed before the loop over the dialogs began.
  EXPECT_EQ(Lines({"command 1000 1", "command 1001 2", "destroy A", "A closed", "update B"}), gLog);
  EXPECT_EQ(nullptr, system.FindDialogEntry(u"A"));
}

TEST_F(EzMenuSystemTest, NestedDialogsAreFoundRegisteredReplacedAndClosedAfterTheirOwnersUpdate) {
  ASSERT_TRUE(system.LoadLayout(u"a", u"menu:/a.drb", u""));
  system.OpenDialog(u"A", u"A", -1, u"");
  EzMenuDialog* a = system.FindDialog(u"A");
  EzMenu::DynamicUI::CMenuResourceFactory* layout = system.GetCurrentLayout();
  TLRF::TLRuntimeClass* testClass = TLRF::TLRuntimeClass::FindByName(u"MenuTestDialog");
  // Made straight from the layout, B and C have no entry in the system and carry the empty name.
  // They form a chain: A holds "slot" with B, and B holds "inner" with C.
  EzMenuDialog* b = layout->CreateDialog(system.GetEmptyName(), u"B", &system, testClass);
  EzMenuDialog* c = layout->CreateDialog(system.GetEmptyName(), u"C", &system, testClass);
  ASSERT_TRUE(b && c);
  b->AddDlgObj(new (8, TLGetDefaultHeap()) NestingObj(u"inner", c));
  a->AddDlgObj(new (8, TLGetDefaultHeap()) NestingObj(u"slot", b));
  EzMenu::EzMenuDlgObj* slot = a->FindDlgObj(u"slot");
  ASSERT_NE(nullptr, slot);
  // The answer is the object that holds the dialog, not the dialog. An empty object name matches
  // whichever object holds the record, a given name must match, and the search goes down through
  // nested dialogs, so C is found from A.
  EXPECT_EQ(slot, system.FindNestedDialogObj(a, u"", u"B"));
  EXPECT_EQ(slot, system.FindNestedDialogObj(a, u"slot", u"B"));
  EXPECT_EQ(nullptr, system.FindNestedDialogObj(a, u"other", u"B"));
  EXPECT_EQ(b->FindDlgObj(u"inner"), system.FindNestedDialogObj(a, u"", u"C"));

  // Registered under a new name: nested, so updated and drawn by its owner only.
  system.CreateNestedDialog(u"A", u"slot", u"B", u"N", u"");
  EXPECT_EQ(b, system.FindDialog(u"N"));
  EXPECT_EQ(nullptr, system.FindNestedDialogObj(a, u"", u"B"));  // now held by an entry
  gLog.clear();
  system.BringDialogToFront(u"N");
  system.Update(0.0f);
  // Bringing N forward goes through the object that holds it. N has no update line, because the
  // system's loop leaves nested dialogs to their owner and TestDialog doesn't pass Update on.
  EXPECT_EQ(Lines({"front slot", "update A"}), gLog);

  // A registered dialog class replaces the dialog an object holds and is opened.
  gLog.clear();
  system.CreateNestedDialogInDialog(u"A", u"C", u"M", u"MenuTestDialog");
  EzMenuDialog* m = system.FindDialog(u"M");
  ASSERT_NE(nullptr, m);
  EXPECT_NE(c, m);
  EXPECT_EQ(m, b->FindDlgObj(u"inner")->GetNestedDialog());
  // The replaced dialog C was made with the empty name, hence the bare "destroy ". It goes before
  // the new one is opened.
  EXPECT_EQ(Lines({"destroy ", "open M"}), gLog);
  // A registered class that is no dialog class changes nothing.
  system.CreateNestedDialogInDialog(u"A", u"B", u"Q", u"MenuTestNotADialog");
  EXPECT_EQ(nullptr, system.FindDialogEntry(u"Q"));

  // A nested dialog closing while its owner updates is closed after the loop.
  gOnUpdate[u"A"] = [&](EzMenuDialog*) {
    // M isn't the dialog being updated, but the close is queued all the same. With false it keeps
    // its entry, so the result 4 can be read afterwards.
    system.CloseDialog(u"M", VaRerezValue(4), false);
    EXPECT_TRUE(system.IsClosePending(u"M"));
  };
  system.Update(0.0f);
  EXPECT_FALSE(system.IsClosePending(u"M"));
  EXPECT_EQ(4, system.GetDialogResult(u"M").AsInt());
}

TEST_F(EzMenuSystemTest, LayoutsAreReadOnceCountedAndUnloadedAtTheLastReference) {
  EXPECT_TRUE(system.LoadLayout(u"a", u"menu:/a.drb", u""));
  // The second load adds a reference without reading again. With the one that the open dialog
  // takes further down, the layout has three.
  EXPECT_TRUE(system.LoadLayout(u"a", u"menu:/a.drb", u""));
  EXPECT_EQ(1, system.reads);
  EzMenu::DynamicUI::CMenuResourceFactory* a = system.FindLayout(u"a");
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(a, system.GetCurrentLayout());
  system.files[u"menu:/b.drb"] = Layout();
  EXPECT_TRUE(system.LoadLayout(u"b", u"menu:/b.drb", u""));
  EXPECT_EQ(a, system.GetCurrentLayout());  // the first loaded stays current

  system.OpenDialog(u"A", u"A", -1, u"");
  // Two of the three references go here, and the one left belongs to dialog A. Destroying A drops
  // it, and that unloads the layout.
  EXPECT_TRUE(system.ReleaseLayoutRef(a));
  EXPECT_TRUE(system.ReleaseLayoutRef(a));
  EXPECT_EQ(a, system.FindLayout(u"a"));  // the dialog still holds one
  system.CloseDialog(u"A", VaRerezValue(), true);
  EXPECT_EQ(nullptr, system.FindLayout(u"a"));
  EXPECT_EQ(1, system.unloads);
  // The still loaded "b" doesn't move up by itself; it must be selected.
  EXPECT_EQ(nullptr, system.GetCurrentLayout());
  // The layout is gone, so the old address matches none and the answer is false.
  EXPECT_FALSE(system.ReleaseLayoutRef(a));

  // Without a current layout nothing opens until one is selected.
  system.Update(0.0f);
  system.OpenDialog(u"B", u"B", -1, u"");
  // Not even an empty entry is left behind by the refused open.
  EXPECT_EQ(nullptr, system.FindDialogEntry(u"B"));
  EXPECT_EQ(nullptr, system.SelectLayout(u"none"));
  ASSERT_NE(nullptr, system.SelectLayout(u"b"));
  system.OpenDialog(u"B", u"B", -1, u"");
  EXPECT_NE(nullptr, system.FindDialog(u"B"));
  // A record the current layout lacks opens nothing.
  system.OpenDialog(u"X", u"missing", -1, u"");
  EXPECT_EQ(nullptr, system.FindDialog(u"X"));
  // A class registered by name that is no dialog class gives no dialog.
  system.OpenDialog(u"Y", u"C", -1, u"MenuTestNotADialog");
  EXPECT_EQ(nullptr, system.FindDialog(u"Y"));
}

TEST_F(EzMenuSystemTest, ADamagedOrMissingLayoutIsRefusedAndLeavesNothing) {
  // The four bytes are found and copied, then refused by the factory, and LoadLayoutData frees the
  // block. The next path isn't in the map at all, so that call fails before anything is allocated.
  EXPECT_FALSE(system.LoadLayout(u"bad", u"menu:/bad.drb", u""));
  EXPECT_FALSE(system.LoadLayout(u"gone", u"menu:/gone.drb", u""));
  EXPECT_EQ(0u, system.GetLayoutCount());
  EXPECT_EQ(nullptr, system.GetCurrentLayout());
  EXPECT_EQ(nullptr, system.FindLayout(u"bad"));
}

TEST_F(EzMenuSystemTest, TheBaseLoaderReadsAFileAndRefusesDamagedOnes) {
  gwtest::ScratchFolder scratch("gw-ezmenu-test");
  const std::vector<std::uint8_t> good = Layout();
  std::ofstream(scratch.Path("menu.drb"), std::ios::binary)
      .write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
  // Cuts the last 16 bytes off a valid layout, so the beginning is intact and the size is wrong.
  // Each stream is a temporary, so its file is closed before the system reads it.
  std::ofstream(scratch.Path("bad.drb"), std::ios::binary)
      .write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size() - 16));
  std::ofstream(scratch.Path("empty.drb"), std::ios::binary).flush();
  // A plain EzMenuSystem is needed here, since TestSystem overrides the loader and would never
  // open a file.
  EzMenuSystem plain(TLGetDefaultHeap());
  plain.Initialize(nullptr);
  EXPECT_TRUE(plain.LoadLayout(u"m", scratch.Z("menu.drb").c_str(), u""));
  EXPECT_FALSE(plain.LoadLayout(u"b", scratch.Z("bad.drb").c_str(), u""));
  EXPECT_FALSE(plain.LoadLayout(u"e", scratch.Z("empty.drb").c_str(), u""));
  EXPECT_EQ(1u, plain.GetLayoutCount());
  EXPECT_TRUE(plain.FindLayout(u"m")->FindDialogRecord(u"B"));
  plain.Terminate();
}

TEST_F(EzMenuSystemTest, InputQueriesFollowTheFocusedNameAndThePadRecord) {
  ASSERT_TRUE(system.LoadLayout(u"a", u"menu:/a.drb", u""));
  system.OpenDialog(u"A", u"A", -1, u"");
  system.OpenDialog(u"B", u"B", -1, u"");
  // Buttons are numbered through 32-bit words: button 35 is word 35 / 32 = 1, bit 35 % 32 = 3, the
  // one bit set here. Button 34 is bit 2 of the same word and is clear; 64 is the first one past
  // the two words.
  const tl_uint32 buttons[2] = {0, 1u << 3};
  const float analogs[2] = {0.5f, -0.25f};
  EzMenu::EzMenuInputPad pad;
  EXPECT_EQ(0, system.QueryInputButton(u"", 35).AsInt());  // no pad record yet
  pad.buttons = buttons;
  pad.buttonWordCount = 2;
  pad.analogs = analogs;
  pad.analogCount = 2;
  system.SetInputPad(&pad);
  // The empty name asks for the button whatever has the focus. Opening B didn't focus it, so the
  // query for B gives 0 although the button is down.
  EXPECT_EQ(1, system.QueryInputButton(u"", 35).AsInt());
  EXPECT_EQ(0, system.QueryInputButton(u"B", 35).AsInt());
  system.FocusDialog(u"A", true);
  EXPECT_EQ(1, system.QueryInputButton(u"", 35).AsInt());
  EXPECT_EQ(1, system.QueryInputButton(u"A", 35).AsInt());
  EXPECT_EQ(0, system.QueryInputButton(u"B", 35).AsInt());
  EXPECT_EQ(0, system.QueryInputButton(u"A", 34).AsInt());
  // Beyond the record: 0 and 0.0.
  EXPECT_EQ(0, system.QueryInputButton(u"", 64).AsInt());
  EXPECT_EQ(0, system.QueryInputButton(u"", -1).AsInt());
  EXPECT_EQ(-0.25f, system.QueryInputAnalog(u"A", 1).GetFloat());
  // The type is checked apart from the value, because a missing analog must answer a float zero
  // and not an integer one.
  EXPECT_TRUE(system.QueryInputAnalog(u"", 2).IsFloat());
  EXPECT_EQ(0.0f, system.QueryInputAnalog(u"", 2).GetFloat());
  // Analog 0 holds 0.5, but B doesn't have the focus.
  EXPECT_EQ(0.0f, system.QueryInputAnalog(u"B", 0).GetFloat());
  EXPECT_EQ(1, system.QueryDialogFocused(u"A").AsInt());
  EXPECT_EQ(0, system.QueryDialogFocused(u"B").AsInt());
  EXPECT_EQ("A", Narrow(system.GetFocusedDialogName().GetString()->GetText()));
  // Focus moves with notifications; closing the focused dialog clears the focus.
  gLog.clear();
  system.FocusDialog(u"B", false);
  system.CloseDialog(u"B", VaRerezValue(), false);
  // The old dialog is told before the new one. Closing B sends its blur even though the dialog is
  // kept, and leaves an empty string as the focused name.
  EXPECT_EQ(Lines({"blur A", "focus B", "blur B"}), gLog);
  EXPECT_EQ(0u, system.GetFocusedDialogName().GetString()->GetLength());
}

TEST_F(EzMenuSystemTest, RegistersKeepOneRecordPerNameAndReleaseReplacedStrings) {
  const VaRerezValue first = VaRerez::VaRerezMakeStringValue(TLGetDefaultHeap(), u"one");
  system.SetNamedRegister(u"x", first);
  // One reference belongs to the local value and one to the register. Overwriting the register
  // with an integer must bring the count back to 1.
  EXPECT_EQ(2, first.GetString()->GetReferenceCount());
  system.SetNamedRegister(u"x", VaRerezValue(5));
  EXPECT_EQ(1, first.GetString()->GetReferenceCount());
  EXPECT_EQ(5, system.GetNamedRegister(u"x").AsInt());
  // Names are case-sensitive and an unset register reads as integer 0. The checks below add that
  // names match as a whole: with "x" and "xy" set, "" still finds nothing.
  EXPECT_EQ(0, system.GetNamedRegister(u"X").AsInt());
  system.SetNamedRegister(u"xy", VaRerezValue(6));
  EXPECT_EQ(0, system.GetNamedRegister(u"").AsInt());
  EXPECT_EQ(6, system.GetNamedRegister(u"xy").AsInt());
  EXPECT_TRUE(system.GetNumberedRegister(-1).IsInt());
  EXPECT_EQ(0, system.GetNumberedRegister(-1).AsInt());
  // Negative numbers are valid keys, and the second write replaces the first.
  system.SetNumberedRegister(-1, VaRerezValue(2.5f));
  system.SetNumberedRegister(-1, VaRerezValue(3.5f));
  EXPECT_EQ(3.5f, system.GetNumberedRegister(-1).GetFloat());
  EzMenu::detail::EzMenuSystemRegisterSet set(TLGetDefaultHeap());
  set.SetNamed(u"x", VaRerezValue(1));
  set.SetNamed(u"x", VaRerezValue(2));
  set.SetNumbered(4, VaRerezValue(1));
  set.SetNumbered(4, VaRerezValue(2));
  EXPECT_EQ(1u, set.GetNamedCount());
  EXPECT_EQ(1u, set.GetNumberedCount());
}

// A heap that serves blocks but not containers.
class NoContainerHeap : public CountingHeap {
 public:
  // Only the container flag is taken away, so the heap still allocates and the refusal must come
  // from the capability check.
  TLKR::TLAllocatorCapabilities GetCapabilities(tl_uint32) override { return 0x73 & ~TLKR::kContainerCompatible; }
};

TEST_F(EzMenuSystemTest, BaseAnswersTheHeapCheckAndTheSharedAllocator) {
  EXPECT_EQ(0xFFFF00FFu, system.GetColour(3));
  EXPECT_EQ(TLGetDefaultHeap(), system.GetAllocator());
  EXPECT_EQ(0, system.QueryValueById(1).AsInt());
  NoContainerHeap heap;
  // The constructor itself panics, and PanicText hands back the message to compare.
  EXPECT_EQ("Tried to create container with incompatible heap.", gwtest::PanicText([&] { EzMenuSystem bad(&heap); }));
  EXPECT_EQ("Tried to create container with incompatible heap.",
            gwtest::PanicText([&] { EzMenu::detail::EzMenuSystemRegisterSet set(&heap); }));
  // What the two refused constructions allocated must have been given back.
  EXPECT_EQ(heap.allocations, heap.frees);

  EzMenu::EzMenuObjectAllocator* shared = EzMenu::detail::EzMenuSystemImpl::GetSharedObjectAllocator();
  ASSERT_NE(nullptr, shared);
  EXPECT_EQ(shared, system.GetObjectAllocator());
  // A second system initialized with null doesn't make its own allocator but joins the existing
  // one, and its end leaves that to the first system.
  EzMenuSystem second(TLGetDefaultHeap());
  second.Initialize(nullptr);
  EXPECT_EQ(shared, second.GetObjectAllocator());
  second.Terminate();
  EXPECT_EQ(shared, EzMenu::detail::EzMenuSystemImpl::GetSharedObjectAllocator());
  // A system given the shared allocator (as the game's menu systems are) counts its use:
  // its end leaves the allocator to the system that still uses it.
  EzMenuSystem third(TLGetDefaultHeap());
  third.Initialize(shared);
  EXPECT_EQ(shared, third.GetObjectAllocator());
  third.Terminate();
  EXPECT_EQ(shared, EzMenu::detail::EzMenuSystemImpl::GetSharedObjectAllocator());
  system.Terminate();
  // The fixture's system was the last user, so its end takes the shared allocator away.
  EXPECT_EQ(nullptr, EzMenu::detail::EzMenuSystemImpl::GetSharedObjectAllocator());
  system.Initialize(nullptr);  // for TearDown
}

TEST(EzMenuClasses, DialogAndObjectAreMadeByWideNameOnAGivenHeap) {
  TLRF::TLRuntimeClass* host = TLRF::TLRuntimeClass::FindByName(u"MenuShapeHost");
  ASSERT_NE(nullptr, host);
  for (const tl_wchar* name : {u"EzMenuDialog", u"EzMenuDlgObj"}) {
    TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(name);
    ASSERT_NE(nullptr, c);
    EXPECT_TRUE(c->IsDerivedFrom(host));
    TLRF::TLRuntimeConstructionContext context(TLGetDefaultHeap(), false);
    TLRF::TLObjectRef ref;
    // The object must lie on the heap named in the context, which is checked by asking which heap
    // owns its address. DestroyInstance also empties the reference.
    c->CreateInstance(ref, &context);
    ASSERT_FALSE(ref.IsEmpty());
    EXPECT_EQ(TLGetDefaultHeap(), TLFindHeapOfBuffer(ref.object));
    c->DestroyInstance(ref, nullptr);
    EXPECT_TRUE(ref.IsEmpty());
  }
  // These can be found by name but have no constructor registered, so they can't be created that
  // way.
  for (const tl_wchar* name : {u"MenuShapeHost", u"EzMenuResourceManager", u"EzMenuScene"}) {
    TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(name);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(nullptr, c->GetConstructor());
  }
}

TEST_F(EzMenuSystemTest, TheStateDebuggerAttachesOnlyWhenEnabledWithAnAutoLoadFile) {
  const VaRerez::VaRerezProjectImage project = Project("map 1\nstate a\n");
  ASSERT_TRUE(project);
  TLSystemProperties* properties = TLSY::TLGetRuntime()->GetSystemProperties();
  gwtest::ScratchFolder scratch("gw-ezmenu-debug");
  std::ofstream(scratch.Path("debug.bin"), std::ios::binary) << "x";
  VaRerez::detail::VaRerezManagerImpl* manager = VaRerez::detail::VaRerezManagerImpl::GetInstance();

  // The last part of the property name is the name passed to AddStateMachine, so this file counts
  // for "menu" and not for "other". The file alone isn't enough while the debugger isn't enabled.
  properties->Set(u"EzMenu.Debugger.AutoLoad.menu", scratch.Z("debug.bin").c_str());
  system.AddStateMachine(project, u"menu", 0, false, nullptr);
  EXPECT_EQ(nullptr, system.GetStateDebugger());  // not enabled
  properties->Set(u"EzMenu.Debugger.Enabled", u"true");
  system.AddStateMachine(project, u"other", 0, false, nullptr);
  EXPECT_EQ(nullptr, system.GetStateDebugger());  // no file named for "other"
  system.AddStateMachine(project, u"menu", 0, false, nullptr);
  ASSERT_NE(nullptr, system.GetStateDebugger());
  EXPECT_EQ(system.GetStateDebugger(), manager->GetProjectDebugger(project));
  // System properties belong to the runtime and not to this system, so they are set back for the
  // tests that follow.
  properties->Set(u"EzMenu.Debugger.Enabled", u"false");
  properties->Set(u"EzMenu.Debugger.AutoLoad.menu", u"");
  // The project lets go of the debugger with the machine entry.
  system.Terminate();
  EXPECT_EQ(nullptr, manager->GetProjectDebugger(project));
  system.Initialize(nullptr);
}

}  // namespace menutest
