// The menu systems as the game flow runs them: scripts started by name from the script
// manager, layouts served from the loaded layout capsules (one reader shared by the
// systems that load it), the fade plate's colour, the holder of a step's script binder,
// and the game commands that reset animations or reach the menu manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/VaRerez/VaRerezInterfaces.h"
#include "ApplicationLibrary/VaRerez/VaRerezValue.h"
#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Resource/TLResourceManager.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Menu/FadeMan.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/MenuData.h"
#include "Source/Menu/System/MenuUserTexture.h"
#include "Source/Menu/System/ZarnMenuDlgFadePlate.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Res/VaRerez/EsdResCap.h"
#include "tools/menulayout/MenuLayoutWriter.h"
#include "tools/varerezasm/VaRerezAssembler.h"

namespace NS_ZARN {
namespace {

using VaRerez::VaRerezValue;

VaRerezValue Str(const tl_wchar* text) { return VaRerez::VaRerezMakeStringValue(TLGetDefaultHeap(), text); }

const char kLayout[] =
    "shape bg MonoRect i16:0 i16:0 i16:100 i16:100 u8:1 pad:2 u8:1 i32:0 col:FF102030\n"
    "shape box MonoRect i16:10 i16:10 i16:20 i16:20 u8:1 pad:2 u8:1 i32:0 col:FF405060\n"
    "control st Static\n"
    "dialog main bg st 0 0 1280 720 0 65535 65535 65535 65535\n"
    "object icon box st\n"
    "anim slide 20 4 4 4\n"
    "track 0\n"
    "key 0 0 1 i16:10 i16:0\n"
    "scene open 30\n"
    "strack main\n"
    "skey 0 30 1 1 0 0\n";

// Loads the layout of the capsule and opens its dialog "main" as "shown".
const char kOpenScript[] =
    "project \"t-open\"\nmap 0\nstate open 0\n"
    "entry External 18 : \"menu\" , \"menu:/test.drb\" , \"\"\n"
    "entry External 17 : \"menu\"\n"
    "entry External 1 : \"shown\" , \"main\" , -1 , \"\"\n";

class MenuScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TLDestroyFileDeviceManager();
    ASSERT_TRUE(TLResourceManager::Setup(TLGetDefaultHeap(), 0, 1572864, 256, 256, 10));
    ASSERT_TRUE(FileMan::Create());
    ASSERT_TRUE(EsdMan::Create());
    SetMenuManLinks(nullptr);
    MenuMan::Create();
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kLayout);
    ASSERT_TRUE(layout.ok) << layout.error;
    layoutBytes_ = layout.bytes;
    capsule_ = dynamic_cast<DrbFileCap*>(FileMan::GetInstance()->RegisterFileCapWithData(
        u"menu:/test.drb", new (ResGetHeap()) DrbFileCap(), layoutBytes_.data(),
        static_cast<tl_uint32>(layoutBytes_.size())));
    ASSERT_NE(capsule_, nullptr);
    ASSERT_TRUE(capsule_->IsComplete());
    const gwtools::VaRerezAssembly esd = gwtools::AssembleVaRerez(kOpenScript);
    script_ = EsdMan::GetInstance()->LoadEsd(u"t-open", esd.image.data(), static_cast<tl_uint32>(esd.image.size()));
    ASSERT_NE(script_, nullptr);
    ASSERT_TRUE(script_->HasProject());
  }
  void TearDown() override {
    for (ZarnMenuSys* s : systems_) ZarnMenuSys::Destroy(s);
    DestroyMenuManagers();
    if (script_) EsdMan::GetInstance()->ReleaseEsd(script_);
    if (capsule_) FileMan::GetInstance()->ReleaseFileCap(capsule_);
    EsdMan::Destroy();
    FileMan::Shutdown();
    TpfMan::Destroy();
    EXPECT_TRUE(TLResourceManager::Shutdown());
    TLDestroyFileDeviceManager();
  }
  ZarnMenuSys* NewSystem(const tl_wchar* name) {
    ZarnMenuSys* s = ZarnMenuSys::Create(name);
    if (s) systems_.push_back(s);
    return s;
  }
  void Drop(ZarnMenuSys* s) {
    ZarnMenuSys::Destroy(s);
    std::erase(systems_, s);
  }
  static void Command(ZarnMenuSys* s, tl_int32 id, std::vector<VaRerezValue> args) {
    VaRerez::detail::VaRerezExternalEventTemp e(id);
    for (size_t i = 0; i < args.size(); ++i) e.SetArgument(static_cast<tl_int32>(i) + 1, args[i]);
    s->ExecuteCommand(e, nullptr);
  }

  std::vector<tl_uint8> layoutBytes_;
  DrbFileCap* capsule_ = nullptr;
  EsdResCap* script_ = nullptr;
  std::vector<ZarnMenuSys*> systems_;
};

TEST_F(MenuScriptsTest, AScriptStartsByNameAndOpensItsDialogFromTheLoadedLayout) {
  ZarnMenuSys* s = NewSystem(u"One");
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->StartMenuScript(u"no-such-script", 0, 0));
  EXPECT_FALSE(s->StartMenuScript(nullptr, 0, 0));
  EXPECT_EQ(s->GetInputPadSlot(), -1);
  ASSERT_TRUE(s->StartMenuScript(u"t-open", 0, 6));
  // The pad slot is taken modulo 4; a map the project does not have starts nothing.
  EXPECT_EQ(s->GetInputPadSlot(), 2);
  ZarnMenuSys* other = NewSystem(u"Other");
  EXPECT_FALSE(other->StartMenuScript(u"t-open", 5, 1));
  EXPECT_EQ(other->GetInputPadSlot(), -1);
  s->Update(1.0f / 30.0f);
  s->Update(1.0f / 30.0f);
  EzMenu::EzMenuDialog* dialog = s->FindDialog(u"shown");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsVisible());
  // The layout came from the capsule: its reader stands in the capsule with one user.
  EXPECT_NE(capsule_->GetLayoutFactory(), nullptr);
  EXPECT_EQ(capsule_->GetLayoutUses(), 1);
  // Without a pad the bound record reads every bit clear.
  const EzMenu::EzMenuInputPad& pad = s->GetInputPadRecord();
  ASSERT_EQ(pad.buttonWordCount, 8u);
  for (tl_uint32 w = 0; w < pad.buttonWordCount; ++w) EXPECT_EQ(pad.buttons[w], 0u);
}

TEST_F(MenuScriptsTest, SystemsLoadingOneLayoutShareItsReaderUntilTheLastLetsGo) {
  ZarnMenuSys* a = NewSystem(u"A");
  ZarnMenuSys* b = NewSystem(u"B");
  ASSERT_TRUE(a->LoadLayout(u"menu", u"menu:/test.drb", u""));
  ASSERT_TRUE(b->LoadLayout(u"menu", u"menu:/test.drb", u""));
  EXPECT_EQ(capsule_->GetLayoutUses(), 2);
  EXPECT_EQ(a->FindLayout(u"menu"), b->FindLayout(u"menu"));
  EXPECT_EQ(a->FindLayout(u"menu"), capsule_->GetLayoutFactory());
  // The reader reads the capsule's copy in place.
  EXPECT_EQ(static_cast<const void*>(a->FindLayout(u"menu")->GetBlock()), capsule_->GetCopy());
  Drop(a);
  EXPECT_EQ(capsule_->GetLayoutUses(), 1);
  ASSERT_NE(capsule_->GetLayoutFactory(), nullptr);
  b->OpenDialog(u"still", u"main", -1, u"");
  EXPECT_NE(b->FindDialog(u"still"), nullptr);
  Drop(b);
  EXPECT_EQ(capsule_->GetLayoutUses(), 0);
  EXPECT_EQ(capsule_->GetLayoutFactory(), nullptr);
  // The capsule outlives every other holder while a system reads it: let the fixture's
  // reference go, the layout still opens dialogs; the system's end lets the capsule go.
  ZarnMenuSys* d = NewSystem(u"D");
  ASSERT_TRUE(d->LoadLayout(u"menu", u"menu:/test.drb", u""));
  FileMan::GetInstance()->ReleaseFileCap(capsule_);
  capsule_ = nullptr;
  ASSERT_NE(FileMan::GetInstance()->FindFileCap(u"menu:/test.drb"), nullptr);
  d->OpenDialog(u"late", u"main", -1, u"");
  EXPECT_NE(d->FindDialog(u"late"), nullptr);
  Drop(d);
  EXPECT_EQ(FileMan::GetInstance()->FindFileCap(u"menu:/test.drb"), nullptr);
  // A path the file manager does not hold goes to the plain file read, which finds nothing.
  ZarnMenuSys* c = NewSystem(u"C");
  EXPECT_FALSE(c->LoadLayout(u"other", u"menu:/absent.drb", u""));
}

TEST_F(MenuScriptsTest, ResetCommandsClearTheObjectAnimationsAndTheFirstScene) {
  ZarnMenuSys* s = NewSystem(u"One");
  ASSERT_TRUE(s->LoadLayout(u"menu", u"menu:/test.drb", u""));
  s->OpenDialog(u"shown", u"main", -1, u"");
  EzMenu::EzMenuDialog* dialog = s->FindDialog(u"shown");
  ASSERT_NE(dialog, nullptr);
  EzMenu::EzMenuDlgObj* icon = dialog->FindDlgObj(u"icon");
  ASSERT_NE(icon, nullptr);
  struct Case {
    tl_int32 command;
    std::vector<const tl_wchar*> names;
  };
  for (const Case& c : {Case{1006, {u"shown", u"icon"}}, Case{1007, {u"shown"}}}) {
    s->PlayDlgObjShapeAnimation(u"shown", u"icon", u"slide", 1.0f, 0);
    s->PlayDialogAnimation(u"shown", u"open", 1.0f, 0);
    dialog->Update(0.25f);
    ASSERT_TRUE(icon->HasAnimationBlock()) << c.command;
    EXPECT_GT(dialog->GetSceneTime(0), 0.0) << c.command;
    // A dialog or object that is not there changes nothing.
    std::vector<VaRerezValue> wrong = {Str(u"absent")};
    if (c.names.size() == 2) wrong.push_back(Str(u"icon"));
    Command(s, c.command, wrong);
    EXPECT_TRUE(icon->HasAnimationBlock()) << c.command;
    std::vector<VaRerezValue> args;
    for (const tl_wchar* n : c.names) args.push_back(Str(n));
    Command(s, c.command, args);
    EXPECT_FALSE(icon->HasAnimationBlock()) << c.command;
    EXPECT_EQ(dialog->GetSceneTime(0), 0.0) << c.command;
  }
}

// What the debug drawer replays: the outlines and the texts with their size and colour.
struct LayoutDebugSink : EzDrawReplaySink {
  struct Text {
    float x, y, size;
    tl_uint32 colour;
    std::u16string text;
  };
  std::vector<std::pair<Vec4, Vec4>> lines;
  std::vector<Text> texts;
  void Line(const Vec4& a, const Vec4& b, const EzDrawState& state) override {
    EXPECT_FLOAT_EQ(state.primaryColor[0], 1.0f);
    EXPECT_FLOAT_EQ(state.primaryColor[3], 1.0f);
    lines.push_back({a, b});
  }
  void Shape(EzDrawShapeKind, const Mtx34&, const EzDrawState&) override {}
  void Text(const Vec4& p, const tl_float32 (&)[2], const tl_wchar* text, const EzDrawState& state) override {
    texts.push_back({p.x, p.y, state.textSize, state.textColor, text});
  }
};

TEST_F(MenuScriptsTest, TheLayoutDebuggerLabelsTheShownObjectsUnderTheCursor) {
  ZarnMenuSys* s = NewSystem(u"Debugged");
  ASSERT_TRUE(s->LoadLayout(u"menu", u"menu:/test.drb", u""));
  s->OpenDialog(u"shown", u"main", -1, u"");
  s->Update(1.0f / 30.0f);  // the open takes effect
  ASSERT_EQ(s->CountOpenDialogs(), 1);
  EzMenu::EzMenuDialog* dialog = s->FindDialog(u"shown");
  ASSERT_NE(dialog, nullptr);
  dialog->SetVisible(true);
  dialog->SetActive(true);
  EzMenu::EzMenuDlgObj* icon = dialog->FindDlgObj(u"icon");
  ASSERT_NE(icon, nullptr);
  icon->SetVisible(true);
  icon->SetEnabled(true);
  ASSERT_TRUE(icon->IsShown());
  EzMenu::EzMenuRect r = icon->GetRect();
  icon->LocalToScreen(r);
  r = EzMenu::EzMenuSortedRect(r);
  const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  MenuMan* menu = MenuMan::GetInstance();
  struct Case {
    float x, y;
    bool onlyLast, showPos;
    size_t count;
    std::u16string first;
  };
  tl_wchar pos[64];
  TLFormatW(pos, 63, u"shown.icon(%.1f,%.1f,%.1f,%.1f)", static_cast<double>(r.left), static_cast<double>(r.top),
            static_cast<double>(r.right), static_cast<double>(r.bottom));
  const Case cases[] = {
      {cx, cy, false, false, 1, u"shown.icon"},
      {cx, cy, true, false, 1, u"shown.icon"},
      {cx, cy, false, true, 1, pos},
      {r.right + 5, r.bottom + 5, false, false, 0, u""},  // off the object: nothing
  };
  std::vector<LayoutDebugLabel> labels;
  for (const Case& c : cases) {
    menu->SetLayoutDebugFlag(1, c.onlyLast);
    menu->SetLayoutDebugFlag(2, c.showPos);
    s->CollectLayoutDebugLabels(c.x, c.y, labels);
    ASSERT_EQ(labels.size(), c.count) << c.x;
    if (c.count) {
      EXPECT_EQ(std::u16string(labels[0].text), c.first);
    }
  }
  // A hidden object is not labelled.
  icon->SetVisible(false);
  s->CollectLayoutDebugLabels(cx, cy, labels);
  EXPECT_TRUE(labels.empty());
  icon->SetVisible(true);
  menu->SetLayoutDebugFlag(2, false);

  // Drawing: nothing while both switches are off, then the four white edges and the
  // label 14 above the top (at the top when there is no room).
  MenuPointerRecord p;
  p.x = cx;
  p.y = cy;
  s->SetPointer(p);
  EzDraw ez(nullptr, 0, 8192);
  s->RunLayoutDebugger(&ez);
  LayoutDebugSink none;
  ez.GetCommandBuffer()->Replay(&none);
  EXPECT_TRUE(none.lines.empty());
  s->SetDrawLayoutOnCursor(true);
  s->RunLayoutDebugger(&ez);
  LayoutDebugSink drawn;
  ez.GetCommandBuffer()->Replay(&drawn);
  ASSERT_EQ(drawn.lines.size(), 4u);
  EXPECT_FLOAT_EQ(drawn.lines[0].first.x, r.left);
  EXPECT_FLOAT_EQ(drawn.lines[0].first.y, r.top);
  EXPECT_FLOAT_EQ(drawn.lines[0].second.x, r.right);
  EXPECT_FLOAT_EQ(drawn.lines[1].second.y, r.bottom);
  EXPECT_FLOAT_EQ(drawn.lines[3].second.x, r.left);
  EXPECT_FLOAT_EQ(drawn.lines[3].second.y, r.top);
  ASSERT_EQ(drawn.texts.size(), 1u);
  EXPECT_EQ(drawn.texts[0].text, u"shown.icon");
  EXPECT_FLOAT_EQ(drawn.texts[0].x, r.left);
  EXPECT_FLOAT_EQ(drawn.texts[0].y, r.top >= 14.0f ? r.top - 14.0f : r.top);
  EXPECT_FLOAT_EQ(drawn.texts[0].size, 14.0f);
  EXPECT_EQ(drawn.texts[0].colour, 0xFFFFFFFFu);

  // Only the registered hit areas: the area the pointer is over, without a label.
  menu->SetLayoutDebugFlag(3, true);
  s->CollectLayoutDebugLabels(cx, cy, labels);
  EXPECT_TRUE(labels.empty());
  ZarnMenuDialog area;
  area.SetVisible(true);
  area.SetActive(true);
  area.SetRect({100, 100, 300, 200});
  s->AddLayoutCheckEntry(nullptr, &area, 1, 0.0f, 0.0f);
  s->CollectLayoutDebugLabels(200, 150, labels);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_FLOAT_EQ(labels[0].rect.left, 100.0f);
  EXPECT_FLOAT_EQ(labels[0].rect.bottom, 200.0f);
  EXPECT_EQ(labels[0].text[0], 0);
  s->CollectLayoutDebugLabels(50, 50, labels);
  EXPECT_TRUE(labels.empty());
  s->ClearLayoutCheckEntries();
  for (tl_int32 i = 0; i < 4; ++i) menu->SetLayoutDebugFlag(i, false);
}

TEST_F(MenuScriptsTest, CommandsThatReachTheMenuManager) {
  ZarnMenuSys* s = NewSystem(u"One");
  MenuMan* menu = MenuMan::GetInstance();
  menu->SetMessagePair(7, 9);
  Command(s, 1013, {});
  EXPECT_EQ(menu->GetMessagePairId(), 0);
  EXPECT_EQ(menu->GetMessagePairKind(), 2);
  EXPECT_EQ(menu->GetMessagePairValue(), 0);
  // Without game data no save is asked for.
  menu->SetState(138, 5);
  Command(s, 1014, {VaRerezValue(1)});
  EXPECT_EQ(menu->GetState(138), 5);
  // Mode 5 closes the menus of play.
  menu->SetState(9, 3);
  menu->SetState(11, 2);
  Command(s, 1015, {});
  EXPECT_EQ(menu->GetState(9), 0);
  EXPECT_EQ(menu->GetState(11), 6);
}

TEST_F(MenuScriptsTest, NowLoadingPicturesLoadOnceInTheirContainersFromTheFirstQueue) {
  ASSERT_TRUE(TpfMan::Create());
  MenuUserTextureStates& states = MenuUserTexture::GetStates();
  ASSERT_TRUE(MenuUserTexture::Load(7));
  FileCap* capsule = MenuUserTexture::GetEntry(7)->fileCap;
  ASSERT_NE(capsule, nullptr);
  EXPECT_TRUE(capsule->IsDcx());
  EXPECT_EQ(capsule->GetQueueIndex(), 0);
  EXPECT_EQ(FileMan::GetInstance()->FindFileCap(u"menutexture:/07.tpf"), capsule);
  ASSERT_TRUE(MenuUserTexture::Load(7));  // the second load starts nothing
  EXPECT_EQ(MenuUserTexture::GetEntry(7)->fileCap, capsule);
  EXPECT_TRUE(MenuUserTexture::Unload(7, states));
  EXPECT_EQ(MenuUserTexture::GetEntry(7)->fileCap, nullptr);
}

TEST_F(MenuScriptsTest, TexturePacksLoadedAlreadyAreDeliveredAtOnceToEachOwner) {
  ASSERT_TRUE(TpfMan::Create());
  // A pack the file manager holds complete (bytes that are no pack: no textures).
  const char bytes[] = "not a pack";
  FileCap* pack = FileMan::GetInstance()->RegisterFileCapWithData(u"menutexture:/pk.tpf", new (ResGetHeap()) TpfFileCap(),
                                                                  bytes, sizeof bytes - 1);
  ASSERT_NE(pack, nullptr);
  ASSERT_TRUE(pack->IsComplete());
  const tl_int32 refs = pack->GetRefCount();
  ZarnMenuSys* a = NewSystem(u"A");
  ZarnMenuSys* b = NewSystem(u"B");
  ASSERT_TRUE(a->LoadLayout(u"menu", u"menu:/test.drb", u""));
  ASSERT_TRUE(b->LoadLayout(u"other", u"menu:/test.drb", u""));
  EzMenu::DynamicUI::CMenuResourceFactory* owner = a->FindLayout(u"menu");
  ASSERT_NE(owner, nullptr);
  EXPECT_FALSE(owner->AreTexturesReady());
  ASSERT_TRUE(a->RequestTexture(owner, u"pk"));
  // Delivered inside the request: nothing waits, the owner's table is ready.
  EXPECT_TRUE(owner->AreTexturesReady());
  EXPECT_FALSE(a->HasPendingTextures());
  EXPECT_EQ(pack->GetRefCount(), refs + 1);
  // A second owner of the same path shares the capsule and gets a delivery of its own.
  auto* fresh = new (TLGetDefaultHeap()) EzMenu::DynamicUI::CMenuResourceFactory(TLGetDefaultHeap(), b);
  int released = 0;
  fresh->SetTextureReleaseCallback(
      [](void* context, const tl_uint32*, tl_uint32, void* owner) {
        ++*static_cast<int*>(context);
        FileMan::GetInstance()->ReleaseFileCap(static_cast<FileCap*>(owner));
      },
      &released);
  ASSERT_TRUE(b->RequestTexture(fresh, u"pk"));
  EXPECT_TRUE(fresh->AreTexturesReady());
  EXPECT_EQ(pack->GetRefCount(), refs + 2);
  // A pack still on its way waits in the system, which gives it back when destroyed.
  ASSERT_TRUE(b->RequestTexture(fresh, u"waiting"));
  EXPECT_TRUE(b->HasPendingTextures());
  // (the test holds a reference of its own to watch it)
  FileCap* waiting = FileMan::GetInstance()->LoadTpfFile(u"menutexture:/waiting.tpf", nullptr);
  ASSERT_NE(waiting, nullptr);
  EXPECT_FALSE(waiting->IsComplete());
  // Menu packs are read in their containers from the first queue.
  EXPECT_TRUE(waiting->IsDcx());
  EXPECT_EQ(waiting->GetQueueIndex(), 0);
  const tl_int32 waitingRefs = waiting->GetRefCount();
  Drop(b);
  EXPECT_EQ(waiting->GetRefCount(), waitingRefs - 1);
  TLDelete(fresh);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(pack->GetRefCount(), refs + 1);
  // The system's own layouts give their pack back when their reader goes.
  Drop(a);
  EXPECT_EQ(pack->GetRefCount(), refs);
  FileMan::GetInstance()->ReleaseFileCap(waiting);
  FileMan::GetInstance()->ReleaseFileCap(pack);
}

TEST(MenuFadePlate, DrawsInTheFadeColourOnlyWithAFadeManager) {
  ZarnMenuDlgFadePlate plate;
  tl_uint32 colour = 0x12345678u;
  FadeMan::Destroy();
  plate.AdjustColour(colour);
  EXPECT_EQ(colour, 0x12345678u);
  ASSERT_TRUE(FadeMan::Create());
  FadeMan* fades = FadeMan::GetInstance();
  fades->SetLayerColour(0, FadeColourFromWord(0xFF000000u));
  fades->SetLayerColour(1, FadeColourFromWord(0x80FFFFFFu));
  fades->Update(0.0f);
  plate.AdjustColour(colour);
  // Black under white at half alpha: (0.5, 0.5, 0.5, 1), each channel rounded to a byte.
  const FadeColour& f = fades->GetFinalColour();
  auto byte = [](float v) { return static_cast<tl_uint32>(v * 255.0f + 0.5f); };
  EXPECT_EQ(colour, byte(f.a) << 24 | byte(f.r) << 16 | byte(f.g) << 8 | byte(f.b));
  EXPECT_EQ(colour >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<double>((colour >> 16) & 0xFF), 128.0, 1.0);
  EXPECT_EQ(plate.GetDrawHooks() & EzMenu::detail::MenuShapeHost::kHookColour,
            EzMenu::detail::MenuShapeHost::kHookColour);
  FadeMan::Destroy();
}

TEST_F(MenuScriptsTest, TheScriptHolderAsksForItsSectionOnceAndRefusesPathNames) {
  MenuData data;
  for (const char* bad : {"../up", "a/b", "a\\b", "c:x", ""}) {
    LoadDlcMenuScripts(&data, bad);
    EXPECT_EQ(data.GetCapsule(), nullptr) << bad;
  }
  LoadDlcMenuScripts(nullptr, "common");
  LoadDlcMenuScripts(&data, "common");
  FileCap* capsule = data.GetCapsule();
  ASSERT_NE(capsule, nullptr);
  EXPECT_EQ(FileMan::GetInstance()->FindFileCap(u"menuesd_dlc:/common.menuesdbnd"), capsule);
  LoadDlcMenuScripts(&data, "title");
  EXPECT_EQ(data.GetCapsule(), capsule);
  EXPECT_EQ(FileMan::GetInstance()->FindFileCap(u"menuesd_dlc:/title.menuesdbnd"), nullptr);
}

}  // namespace
}  // namespace NS_ZARN
