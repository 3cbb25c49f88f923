/*
 * Runs the debug menu, the prototype title, the list steps, the viewers and the music test frame
 * by frame against fakes, with no real files, sound or drawing. FakeDebugLinks writes the steps'
 * requests into a call log and counters, and the tests compare these with the states and texts
 * after simulated button presses. DebugStepsTest installs the fakes before each test and clears
 * the debug links after it. The last two groups need no fixture: they check class registration by
 * name and the list of live renderers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Map/MapName.h"
#include "Source/Task/DebugSteps/BgmTestSteps.h"
#include "Source/Task/DebugSteps/DbgMenuStep.h"
#include "Source/Task/DebugSteps/DebugStepLinks.h"
#include "Source/Task/DebugSteps/MapViewSteps.h"
#include "Source/Task/DebugSteps/MdlViewSteps.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/TitleListStep.h"
#include "Source/Task/tests/ChildFlowFakes.h"

namespace NS_ZARN {
namespace testing {
namespace {

// Bit 32 (w - 1) + b stands for bit b of button word w, so 32 + 6 is bit 6 of word 2 and 25 is bit
// 25 of word 1.
constexpr tl_int32 kUp = 32 + 6;
constexpr tl_int32 kDown = 32 + 7;
constexpr tl_int32 kLeft = 32 + 8;
constexpr tl_int32 kRight = 32 + 9;
constexpr tl_int32 kConfirm = 32 + 10;
constexpr tl_int32 kCancel = 32 + 11;
constexpr tl_int32 kStart = 25;

// A list file of named entries (a comment "" means none), the sound the steps ask for
// and the model files they load.
class FakeDebugLinks : public DebugStepLinks {
 public:
  struct Entry {
    std::u16string name, comment;
  };
  FileCap* RequestList(const tl_wchar* path) override {
    lists.push_back(Narrow(path));
    // The address of a token serves as the handle. It is non-null and can be compared, but it must
    // not be dereferenced; the other fake handles work the same way.
    return reinterpret_cast<FileCap*>(&listToken);
  }
  bool IsListLoading(FileCap*) override { return listLoading; }
  void ReleaseList(FileCap*) override { ++listReleases; }
  tl_int32 GetListCount(FileCap*) override { return static_cast<tl_int32>(entries.size()); }
  const tl_wchar* GetListName(FileCap*, tl_int32 i) override {
    // An index outside the entries gives null, as the rows past the end of a page need.
    return i >= 0 && i < GetListCount(nullptr) ? entries[i].name.c_str() : nullptr;
  }
  const tl_wchar* GetListComment(FileCap*, tl_int32 i) override {
    // An empty comment is reported as null, so the entry is shown without brackets and the music
    // test refuses it.
    if (i < 0 || i >= GetListCount(nullptr) || entries[i].comment.empty()) return nullptr;
    return entries[i].comment.c_str();
  }
  void LoadMapSoundBanks(tl_int32 slot, tl_int32 area) override {
    // The call log keeps order as well as content, so a test can compare a whole sequence of loads
    // and releases.
    calls.push_back("area " + std::to_string(slot) + ":" + std::to_string(area));
  }
  bool AreMapSoundBanksLoaded(tl_int32) override { return banksLoaded; }
  void ReleaseMapSoundBanks(tl_int32 slot) override { calls.push_back("release area " + std::to_string(slot)); }
  void AcquireChrSoundBank(tl_int32 c) override { calls.push_back("chr " + std::to_string(c)); }
  void ReleaseChrSoundBank(tl_int32 c) override { calls.push_back("release chr " + std::to_string(c)); }
  void PlayMusic(tl_int32 id) override {
    calls.push_back("music " + std::to_string(id));
    // The flag follows the play and stop calls, so a step that waits for silence gets its answer
    // in the next query.
    musicStopped = false;
  }
  void StopMusic() override {
    calls.push_back("stop music");
    musicStopped = true;
  }
  bool IsMusicStopped() override { return musicStopped; }
  FileCap* LoadModelFile(DbgModelFileKind kind, const tl_wchar* name) override {
    calls.push_back("load " + std::to_string(static_cast<int>(kind)) + " " + Narrow(name));
    return reinterpret_cast<FileCap*>(&modelToken);
  }
  // Files count as loaded at once, so the viewer's waiting state does not hold up a test.
  bool IsModelFileLoading(FileCap*) override { return false; }
  void ReleaseModelFile(FileCap*) override { calls.push_back("release model"); }
  void DrawLine(const Vec4&, const Vec4&, const tl_float32 (&colour)[4]) override {
    ++lines;
    lineGreen = colour[1];
  }
  void DrawScreenRect(tl_float32 x, tl_float32 y, tl_float32 w, tl_float32 h, const tl_float32 (&c)[4]) override {
    // Of the colour only the alpha is kept, in the same field a picture uses, so rectangles and
    // pictures can be checked in one ordered list.
    pictures.push_back({"rect", x, y, w, h, c[3]});
  }
  void DrawPicture(const tl_wchar* name, tl_float32 x, tl_float32 y, tl_float32 w, tl_float32 h,
                   tl_float32 alpha) override {
    pictures.push_back({Narrow(name), x, y, w, h, alpha});
  }
  const char* GetBuildText() override { return "BUILD:PLAT_W32"; }
  const char* GetBootText() override { return "BOOT:REGION_EU"; }
  // One model set (a token) whose slot 0 has `animations` animations; the renderer a
  // token too.
  DbgModelSet* BuildModels(FileCap*, DbgModelFileKind kind) override {
    calls.push_back("models " + std::to_string(static_cast<int>(kind)));
    return reinterpret_cast<DbgModelSet*>(&setToken);
  }
  // A null set is logged under its own text, so a needless release shows up in a compared sequence
  // instead of passing unnoticed.
  void ReleaseModels(DbgModelSet* set) override { calls.push_back(set ? "release models" : "release none"); }
  tl_int32 GetAnimationCount(DbgModelSet* set, tl_int32 slot) override {
    // Slots other than 0 have no animations, and neither does a null set.
    return set && slot == 0 ? animations : 0;
  }
  void StartAnimation(DbgModelSet*, tl_int32 slot, tl_int32 index) override {
    calls.push_back("anim " + std::to_string(slot) + ":" + std::to_string(index));
  }
  void AdvanceModels(DbgModelSet*, tl_int32 selected, tl_float32 step, bool movement) override {
    // The steps are collected one per call, which lets a test compare the time given to
    // consecutive frames.
    steps.push_back(step);
    lastSelected = selected;
    lastMovement = movement;
  }
  bool GetAnimationInfo(DbgModelSet*, tl_int32, DbgAnimationInfo* out) override {
    *out = info;
    return true;
  }
  bool GetModelPosition(DbgModelSet*, tl_int32, Vec4* out) override {
    *out = modelPosition;
    return true;
  }
  GameRend* CreateRenderer() override {
    calls.push_back("renderer");
    return reinterpret_cast<GameRend*>(&rendererToken);
  }
  void DestroyRenderer(GameRend* r) override { calls.push_back(r ? "delete renderer" : "delete none"); }
  void FlyCamera() override { ++cameraMoves; }
  void ReleaseHeldPhysicsObject() override { calls.push_back("release held"); }
  void RequestStoredChrSwitches() override { calls.push_back("chr switches"); }
  // A draw without a renderer is not counted.
  void DrawScene(GameRend* r, tl_float32) override { scenes += r != nullptr; }

  struct Picture {
    std::string name;
    tl_float32 x, y, w, h, alpha;
  };
  std::vector<Picture> pictures;
  std::vector<Entry> entries;
  std::vector<std::string> lists, calls;
  bool listLoading = false, banksLoaded = true, musicStopped = true;
  int listReleases = 0;
  int lines = 0;
  float lineGreen = 0.0f;
  tl_int32 animations = 0;
  int listToken = 0, modelToken = 0, setToken = 0, rendererToken = 0;
  std::vector<tl_float32> steps;
  tl_int32 lastSelected = -1;
  bool lastMovement = false;
  DbgAnimationInfo info;
  Vec4 modelPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  int cameraMoves = 0, scenes = 0;
};

// The flow links with a colour on fade layer 0.
class FadeFlowLinks : public ChildFlowLinks {
 public:
  // Other layers stay transparent, so the rectangle drawn over the title can come only from layer
  // 0.
  FlowColour GetFadeLayerColour(tl_int32 layer) override { return layer == 0 ? fade : kFlowTransparent; }
  FlowColour fade = kFlowTransparent;
};

class DebugStepsTest : public FlowFixture {
 protected:
  void SetUp() override {
    // The base set-up runs first, so nothing it installs can replace the links set after it.
    FlowFixture::SetUp();
    SetGameFlowLinks(&child_);
    SetDebugStepLinks(&debug_);
  }
  void TearDown() override {
    // The debug links stay installed during the base's teardown, so a step that ends there still
    // reaches debug_. They are cleared before debug_ itself is destroyed.
    FlowFixture::TearDown();
    SetDebugStepLinks(nullptr);
  }
  template <class T>
  T* StartStep(T* step) {
    item_ = StartTask(step, 2, 0);
    held_.push_back(item_);
    return step;
  }
  // The button is down for exactly one frame. It is released after that frame, so a plain Frame
  // that follows sees no input.
  void PressFor(tl_int32 bit) {
    child_.Press(0, bit);
    Frame();
    child_.ReleaseAll();
  }
  // The texts of the last frame (the last n drawn).
  std::vector<DrawnText> Last(size_t n) const {
    // With fewer than n texts the result is empty, so the caller's size check fails instead of the
    // iterator running before the start.
    return child_.texts.size() < n ? std::vector<DrawnText>{}
                                   : std::vector<DrawnText>(child_.texts.end() - static_cast<long>(n),
                                                            child_.texts.end());
  }
  void Entries(std::initializer_list<FakeDebugLinks::Entry> entries) { debug_.entries = entries; }

  FadeFlowLinks child_;
  FakeDebugLinks debug_;
  TaskItem* item_ = nullptr;
};

// ---- the debug selection

TEST_F(DebugStepsTest, TheSelectionWrapsAndItsSilentEntriesStartNothing) {
  DbgMenuStep* menu = StartStep(new (TLGetDefaultHeap()) DbgMenuStep());
  Frame();
  Frame();
  EXPECT_EQ(12, DbgMenuStep::GetEntryCount());
  // 14 texts make up a frame of the menu: 12 entries and the two description lines.
  std::vector<DrawnText> lines = Last(14);
  ASSERT_EQ(14u, lines.size());
  EXPECT_EQ(">>00:Model Viewer ???????", lines[0].text);
  EXPECT_EQ(256.0f, lines[0].x);
  // The rows are 32 apart from 160 on, so the twelfth lies at 160 + 352 = 512. The two description
  // lines follow at 544 and 576 without a gap.
  EXPECT_EQ(160.0f + 32.0f * 11, lines[11].y);
  // The build description below the list.
  EXPECT_EQ("BUILD:PLAT_W32", lines[12].text);
  EXPECT_EQ(64.0f, lines[12].x);
  EXPECT_EQ(160.0f + 32.0f * 12, lines[12].y);
  EXPECT_EQ("BOOT:REGION_EU", lines[13].text);
  EXPECT_EQ(160.0f + 32.0f * 13, lines[13].y);
  PressFor(kUp);
  // Up from entry 0 goes to the last, 11, and down from there returns to 0.
  EXPECT_EQ(11, menu->GetCursor());
  PressFor(kDown);
  EXPECT_EQ(0, menu->GetCursor());
  for (tl_int32 entry : {4, 5}) {
    while (menu->GetCursor() != entry) PressFor(kDown);
    PressFor(kConfirm);
    // State 1 is the menu's choosing state. A silent entry stays in it and makes no child.
    EXPECT_EQ(1, menu->GetState());
    EXPECT_EQ(nullptr, menu->GetChildItem());
  }
  // Entry 9 starts the title test list, and the menu waits for it.
  while (menu->GetCursor() != 9) PressFor(kDown);
  PressFor(kConfirm);
  EXPECT_EQ(2, menu->GetState());
  ASSERT_NE(nullptr, menu->GetChildItem());
  Frame();
  EXPECT_NE(nullptr, dynamic_cast<TitleListStep*>(menu->GetChildItem()->GetTask()));
  PressFor(kCancel);  // the title list ends
  // The end of the child brings the menu back to its choosing state, and the child item must be
  // cleared by then.
  ASSERT_TRUE(RunUntil([&] { return menu->GetState() == 1; }, 10));
  EXPECT_EQ(nullptr, menu->GetChildItem());
}

TEST_F(DebugStepsTest, BothWalkThroughsLeaveOnlineModeAndOnlyTheFirstTakesTheStoredSwitches) {
  for (tl_int32 entry : {1, 2}) {
    // Set again on each pass. Otherwise the 0 left by the first entry would let the second pass
    // without doing anything.
    Game().onlineMode = 1;
    debug_.calls.clear();
    // The step is created but not started, so the effects checked below belong to CreateEntryStep
    // itself.
    Task* walk = DbgMenuStep::CreateEntryStep(entry);
    ASSERT_NE(nullptr, dynamic_cast<MoveMapListStep*>(walk));
    EXPECT_EQ(0, Game().onlineMode);
    const bool armed = std::find(debug_.calls.begin(), debug_.calls.end(), "chr switches") != debug_.calls.end();
    EXPECT_EQ(entry == 1, armed) << entry;
    Task::Release(walk);
  }
}

TEST_F(DebugStepsTest, ThePressStartPictureBlinksOverItsCycle) {
  // The alpha rises over the first second, holds until 2.0 and falls to 0 at 2.8. At 2.4 half of
  // the 0.8 s fall is over, which gives 0.5. Times before 0 and after 2.8 give 0.
  const struct {
    float t, alpha;
  } cases[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {1.5f, 1.0f}, {1.99f, 1.0f},
               {2.0f, 1.0f}, {2.4f, 0.5f}, {2.8f, 0.0f}, {2.85f, 0.0f}, {-0.1f, 0.0f}};
  for (const auto& c : cases) EXPECT_NEAR(c.alpha, PrototypeSelectStep::PressStartAlpha(c.t), 1e-5) << c.t;
}

TEST_F(DebugStepsTest, ThePrototypeChoiceStopsAtItsEndsAndStartsTheChosenRow) {
  PrototypeSelectStep* proto = StartStep(new (TLGetDefaultHeap()) PrototypeSelectStep());
  ASSERT_TRUE(RunUntil([&] { return proto->GetState() == 4; }, 10));
  EXPECT_NE(child_.requested.end(),
            std::find(child_.requested.begin(), child_.requested.end(), "other:/PROTO_MENU_TEX.tpf"));
  EXPECT_EQ((std::vector<std::string>{"music 1"}), debug_.calls);
  // At 1/30 s a frame this is about 3.3 s, longer than the cycle of 2.9, so the timer must have
  // started over.
  for (int i = 0; i < 100; ++i) Frame();  // the timer stays within its cycle
  EXPECT_LE(proto->GetBlinkTimer(), 2.9f);
  PressFor(kStart);
  ASSERT_TRUE(RunUntil([&] { return proto->GetState() == 9; }, 5));
  // Left at row 0 stays there. Unlike the menu and the lists, this choice does not wrap.
  PressFor(kLeft);
  EXPECT_EQ(0, proto->GetCursor());
  // Eight presses are more than the five steps from row 0 to row 5, so the last ones must be
  // ignored.
  for (int i = 0; i < 8; ++i) PressFor(kRight);
  EXPECT_EQ(5, proto->GetCursor());
  // Gives the pictures 20 frames to fade: the chosen one must arrive at 1 and its neighbour at 0.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_TRUE(proto->IsPictureSelected(5));
  EXPECT_FLOAT_EQ(1.0f, proto->GetPictureAlpha(5));
  EXPECT_FLOAT_EQ(0.0f, proto->GetPictureAlpha(4));
  PressFor(kConfirm);
  ASSERT_TRUE(RunUntil([&] { return proto->GetState() == 12; }, 5));
  // Confirming row 5 loads character row 2025, and the map is chosen on the in-game step before
  // the state moves on.
  EXPECT_EQ((std::vector<tl_int32>{2025}), child_.charaRows);
  ASSERT_NE(nullptr, proto->GetInGameStep());
  EXPECT_EQ(static_cast<tl_int32>(MapIdFromMapName(u"m10_01_00_00")), proto->GetInGameStep()->GetChosenMapId());
  EXPECT_EQ(1, Game().onlineMode);
  // The stop is the last call logged: the music begun by the title does not run on into the game.
  EXPECT_EQ("stop music", debug_.calls.back());
  EXPECT_EQ(std::u16string(u"Prototype5"), PrototypeSelectStep::kPrototypes[4].name);
}

TEST_F(DebugStepsTest, TheProvisionalTitleDrawsItsPicturesAndTheFadeOverThem) {
  PrototypeSelectStep* proto = StartStep(new (TLGetDefaultHeap()) PrototypeSelectStep());
  ASSERT_TRUE(RunUntil([&] { return proto->GetState() == 4; }, 10));
  // An alpha of 51 out of 255 is 0.2, the value expected of the rectangle below.
  child_.fade = FlowColour{0, 0, 0, 51};
  for (int i = 0; i < 45; ++i) Frame();  // 1.5 s into the cycle: the press-start picture is full
  // Cleared just before a single frame, so the count and the order below are those of one frame.
  debug_.pictures.clear();
  Frame();
  ASSERT_EQ(3u, debug_.pictures.size());
  EXPECT_EQ("title_prototype", debug_.pictures[0].name);
  EXPECT_EQ(2048.0f, debug_.pictures[0].w);
  EXPECT_EQ("title_press_start", debug_.pictures[1].name);
  EXPECT_EQ(512.0f, debug_.pictures[1].x);
  EXPECT_EQ(32.0f, debug_.pictures[1].h);
  EXPECT_FLOAT_EQ(1.0f, debug_.pictures[1].alpha);
  // The fade's colour over the whole screen, last.
  EXPECT_EQ("rect", debug_.pictures[2].name);
  EXPECT_EQ(1280.0f, debug_.pictures[2].w);
  EXPECT_EQ(720.0f, debug_.pictures[2].h);
  EXPECT_FLOAT_EQ(0.2f, debug_.pictures[2].alpha);

  child_.fade = kFlowTransparent;  // no fade, no rectangle
  PressFor(kStart);
  ASSERT_TRUE(RunUntil([&] { return proto->GetState() == 9; }, 5));
  // The frames before the press let the first picture gain some alpha. Right then makes it fade
  // out while the second fades in, so both are drawn in the measured frame.
  for (int i = 0; i < 5; ++i) Frame();
  PressFor(kRight);
  debug_.pictures.clear();
  Frame();
  // The title with its press-start picture hidden, the choice, then only the pictures
  // with an alpha: the one selected and the one fading out.
  std::vector<std::string> names;
  for (const auto& p : debug_.pictures) names.push_back(p.name);
  EXPECT_EQ((std::vector<std::string>{"title_prototype", "title_press_start", "title_select_character",
                                      "title_select_character_01", "title_select_character_02"}),
            names);
  // The hidden picture is still submitted, with an alpha of 0, so it keeps its place in the order.
  EXPECT_EQ(0.0f, debug_.pictures[1].alpha);
  // The second choice lies 192 to the right of the first, whose x is 32.
  EXPECT_EQ(32.0f + 192.0f, debug_.pictures[4].x);
  EXPECT_EQ(128.0f, debug_.pictures[4].y);
  EXPECT_EQ(512.0f, debug_.pictures[4].h);
}

// ---- the list screen and the model viewer

TEST_F(DebugStepsTest, ElevenEntriesMakeTwoPagesAndTheSecondShowsOne) {
  for (int i = 0; i < 11; ++i) {
    // The last digit is i % 10, so the eleventh entry repeats the name c0000.objbnd. Its comment
    // "last" is what tells the two apart on the second page.
    debug_.entries.push_back({u"c000" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u".objbnd",
                              i == 10 ? u"last" : u""});
  }
  MdlViewListStep2* list = StartStep(new (TLGetDefaultHeap()) MdlViewListStep2());
  // State 3 is where the list takes input.
  ASSERT_TRUE(RunUntil([&] { return list->GetState() == 3; }, 5));
  Frame();
  EXPECT_EQ((std::vector<std::string>{"loadlist:/mdlviewlist.loadlistlist"}), debug_.lists);
  // A page is drawn as 11 texts: the page line and ten rows. Rows without an entry are drawn too,
  // so the count stays the same.
  std::vector<DrawnText> page = Last(11);
  ASSERT_EQ(11u, page.size());
  // Eleven entries at ten to a page need two pages, the second with a single entry.
  EXPECT_EQ("?PAGE? [01/02]", page[0].text);
  EXPECT_EQ(">>c0000.objbnd", page[1].text);
  PressFor(kRight);
  page = Last(11);
  EXPECT_EQ("?PAGE? [02/02]", page[0].text);
  // Changing the page leaves the cursor on its row, here row 0.
  EXPECT_EQ(">>c0000.objbnd (last)", page[1].text);
  for (int r = 2; r <= 10; ++r) EXPECT_EQ("  ---", page[r].text) << r;
  // The rows begin at 128 and lie 32 apart, so the tenth is at 128 + 288 = 416.
  EXPECT_EQ(128.0f + 32.0f * 9, page[10].y);
  PressFor(kRight);  // wraps to page 1
  EXPECT_EQ(0, list->GetScreen().page);
  PressFor(kUp);  // the row wraps within the page
  // Up from row 0 goes to row 9 of the same page; the page does not change with it.
  EXPECT_EQ(9, list->GetScreen().row);
}

TEST_F(DebugStepsTest, AnEmptyListShowsOnePageOfEmptyRows) {
  MdlViewListStep2* list = StartStep(new (TLGetDefaultHeap()) MdlViewListStep2());
  ASSERT_TRUE(RunUntil([&] { return list->GetState() == 3; }, 5));
  // With a single page the change wraps back to it, so the page line must still read 01 of 01.
  PressFor(kRight);
  std::vector<DrawnText> page = Last(11);
  ASSERT_EQ(11u, page.size());
  EXPECT_EQ("?PAGE? [01/01]", page[0].text);
  // The cursor is drawn on an empty row as well, so it stays visible in a list without entries.
  EXPECT_EQ(">>---", page[1].text);
  PressFor(kConfirm);  // nothing under the cursor
  EXPECT_EQ(3, list->GetState());
}

TEST_F(DebugStepsTest, OnlyModelFilesConfirmAndTheirNamesChooseTheSoundBanks) {
  Entries({{u"chr/c1234.flver", u""},
           {u"chr/c1234.objbnd", u""},
           {u"obj/o3000.objbnd", u""},
           {u"obj/o0000.partsbnd", u""},
           {u"m.loadlist", u""}});
  MdlViewListStep2* list = StartStep(new (TLGetDefaultHeap()) MdlViewListStep2());
  ASSERT_TRUE(RunUntil([&] { return list->GetState() == 3; }, 5));
  PressFor(kConfirm);  // a flver is not a model file the viewer loads
  EXPECT_EQ(3, list->GetState());
  EXPECT_TRUE(debug_.calls.empty());
  // The number after "load" is the file kind: 0 for a load list, 1 for an object binder, 2 for a
  // parts binder. c1234 asks for character bank 1234 and o3000 for area 3 in slot 0. o0000 means
  // area 0, which loads no bank, and the base name "m" has too few characters to name one.
  const std::vector<std::string> expected[] = {
      {"renderer", "load 1 chr/c1234.objbnd", "chr 1234"},
      {"renderer", "load 1 obj/o3000.objbnd", "area 0:3"},
      {"renderer", "load 2 obj/o0000.partsbnd"},
      {"renderer", "load 0 m.loadlist"},
  };
  // What the viewer let go gives back, in order (models first when it had any).
  const std::vector<std::string> released[] = {
      {"models 1", "release models", "release chr 1234", "release model", "delete renderer"},
      {"release area 0", "release model", "delete renderer"},
      {"release model", "delete renderer"},
      {"release model", "delete renderer"},
  };
  int entry = 0;
  for (const auto& calls : expected) {
    debug_.calls.clear();
    // The cursor starts on the refused flver and keeps its row after a visit, so one press of down
    // leads to each next entry.
    PressFor(kDown);
    PressFor(kConfirm);
    ASSERT_EQ(4, list->GetState());
    Frame();
    EXPECT_EQ(calls, debug_.calls);
    // The viewer has no ending of its own: a tester ends it.
    ASSERT_NE(nullptr, list->GetViewerItem());
    // Cleared here so that the releases are compared without the loads before them.
    debug_.calls.clear();
    if (entry == 0) Frame(), Frame();  // the first viewer builds its models
    // The finished viewer must give back what it holds within the next frame, in which the list
    // also returns to its input state.
    list->GetViewerItem()->SetState(TaskItem::kStateFinished);
    Frame();
    EXPECT_EQ(3, list->GetState());
    EXPECT_EQ(released[entry], debug_.calls);
    ++entry;
  }
  PressFor(kCancel);
  Frame();
  EXPECT_TRUE(item_->IsFinished());
  // The list file is released once, on leaving, although four viewers were started from it.
  EXPECT_EQ(1, debug_.listReleases);
}

TEST_F(DebugStepsTest, TheViewerStepsThroughItsAnimationsWrappingBothWays) {
  // A move past an end lands on the opposite end and is not taken modulo the count: 2 + 10 with 5
  // animations gives 0, not 2, and 2 - 10 gives 4. A count of 0 gives -1, no animation.
  struct {
    tl_int32 index, delta, count, result;
  } cases[] = {{0, -1, 5, 4}, {4, 1, 5, 0}, {2, 10, 5, 0}, {2, -10, 5, 4}, {1, 1, 5, 2}, {0, 1, 0, -1}};
  for (const auto& c : cases) EXPECT_EQ(c.result, MdlViewStep2::StepAnimationIndex(c.index, c.delta, c.count));
  // The limit itself still belongs to the smaller step: exactly 1.5 s gives 1, and 1.6 s gives 10.
  EXPECT_EQ(1, MdlViewStep2::AnimationStepSize(1.5f));
  EXPECT_EQ(10, MdlViewStep2::AnimationStepSize(1.6f));
  EXPECT_EQ(20, MdlViewStep2::AnimationStepSize(5.1f));

  // The grid: 21 lines each way, cut to the circle of radius 10.
  Vec4 grid[64][2];
  // Offsets from -10 to 10 at a spacing of 1 are 21, in two directions, which makes 42 lines.
  ASSERT_EQ(42, MdlViewStep2::BuildGridLines(Vec4{0, 0, 0, 1}, 1.0f, 10.0f, grid, 64));
  // The x and z lines alternate, starting at offset -10. Offset 0 is the eleventh pair, so its x
  // line has index 20, and the z line of offset 8 has index 2 * 18 + 1 = 37.
  EXPECT_FLOAT_EQ(-10.0f, grid[20][0].z);  // x = 0 spans the diameter
  EXPECT_FLOAT_EQ(10.0f, grid[20][1].z);
  // The half-length comes from the circle: the square root of 100 - 64 is 6.
  EXPECT_FLOAT_EQ(-6.0f, grid[37][0].x);  // z = 8: half-length 6
  EXPECT_FLOAT_EQ(8.0f, grid[37][0].z);
  EXPECT_FLOAT_EQ(6.0f, grid[37][1].x);
  // Only the room given is written; the count is the whole grid's.
  EXPECT_EQ(42, MdlViewStep2::BuildGridLines(Vec4{0, 0, 0, 1}, 1.0f, 10.0f, grid, 4));

  debug_.animations = 5;
  debug_.modelPosition = Vec4{3.0f, 1.0f, -2.0f, 1.0f};
  MdlViewStep2* viewer = new (16, TLGetDefaultHeap()) MdlViewStep2();
  // The name is set before the step starts, since the first state loads the file by it.
  viewer->SetModelFileName(u"c0100.objbnd");
  StartStep(viewer);
  ASSERT_TRUE(RunUntil([&] { return viewer->GetState() == 3; }, 5));
  // The first animation is started as soon as the models exist; no input is needed for it.
  EXPECT_EQ((std::vector<std::string>{"renderer", "load 1 c0100.objbnd", "chr 100", "models 1", "anim 0:0"}),
            debug_.calls);
  EXPECT_EQ(0, viewer->GetAnimationIndex());
  PressFor(MdlViewStep2::kBackward);
  // With five animations, one step back from 0 wraps to 4, and one step forward returns to 0.
  EXPECT_EQ(4, viewer->GetAnimationIndex());
  PressFor(MdlViewStep2::kForward);
  EXPECT_EQ(0, viewer->GetAnimationIndex());
  PressFor(MdlViewStep2::kPauseToggle);
  EXPECT_TRUE(viewer->IsPaused());
  debug_.lines = 0;
  // Cleared after the pause press, so the list holds exactly the three frames that follow: one
  // without input, one with R1 and one with L1.
  debug_.steps.clear();
  Frame();
  // One frame draws the grid once, with the 42 lines counted above.
  EXPECT_EQ(42, debug_.lines);
  EXPECT_FLOAT_EQ(0.4f, debug_.lineGreen);
  // Pausing starts no animation, so the last call logged is still the one from the wrap to 0.
  EXPECT_EQ("anim 0:0", debug_.calls.back());
  // Paused, the model stands still until R1 or L1 steps it by a frame either way.
  PressFor(MdlViewStep2::kFrameForward);
  PressFor(MdlViewStep2::kFrameBack);
  ASSERT_EQ(3u, debug_.steps.size());
  EXPECT_EQ(0.0f, debug_.steps[0]);
  EXPECT_GT(debug_.steps[1], 0.0f);
  EXPECT_FLOAT_EQ(-debug_.steps[1], debug_.steps[2]);
  EXPECT_EQ(0, debug_.lastSelected);
  PressFor(MdlViewStep2::kMoveToggle);
  EXPECT_TRUE(debug_.lastMovement);
  EXPECT_GE(debug_.scenes, 1);
  // The info lines of the selected slot's animation.
  debug_.info.id = 3010;
  debug_.info.reuse = DbgAnimationInfo::kMotionOnly;
  debug_.info.sourceId = 3000;
  debug_.info.time = 0.5f;
  debug_.info.length = 1.0f;
  Frame();
  // The three animation lines are the second to fourth of the last five texts, so the id line is
  // at index 1 and the frame line at index 3.
  const std::vector<DrawnText> text = Last(5);
  ASSERT_EQ(5u, text.size());
  EXPECT_EQ(Narrow(u"アニメID = 3010　（HKXのみ使いまわし  元アニメID 3000 ）"), text[1].text);
  EXPECT_EQ(124.0f, text[1].y);
  // (0.5 + 0.00001) / (1/30) is just above 15, and the length of 1 s in the same way gives 30.
  EXPECT_EQ(Narrow(u"アニメ再生フレーム = 15 / 30"), text[3].text);
  EXPECT_EQ(180.0f, text[3].y);
  item_->SetState(TaskItem::kStateFinished);
}

TEST_F(DebugStepsTest, TheViewerNotesWhatAnAnimationReuses) {
  struct {
    tl_int32 reuse;
    const char16_t* line;
  } cases[] = {
      {DbgAnimationInfo::kOwn, u"アニメID = 7"},
      {DbgAnimationInfo::kFullCopy, u"アニメID = 7　（完全使いまわし  元アニメID 5）"},
      {DbgAnimationInfo::kEventsOnly, u"アニメID = 7　（TAEデータのみ　HKXデータがありません）"},
  };
  for (const auto& c : cases) {
    DbgAnimationInfo info;
    info.id = 7;
    info.reuse = c.reuse;
    // The source is set in each case, so the lines for an animation of its own and for events
    // alone must leave it out.
    info.sourceId = 5;
    info.time = 2.0f;
    // A length of 0 is shown as 0 frames, and the time is not cut to it: 2 s at 1/30 s still reads
    // 60.
    info.length = 0.0f;
    tl_wchar lines[3][DbgSteps::kTextLine];
    MdlViewStep2::FormatAnimationLines(info, 1.0f / 30.0f, lines);
    EXPECT_EQ(std::u16string(c.line), std::u16string(lines[0]));
    EXPECT_EQ(std::u16string(u"アニメ再生フレーム = 60 / 0"), std::u16string(lines[2]));
  }
}

// ---- the map lists

TEST_F(DebugStepsTest, AMapLayoutIsHandedToTheInGameStepAndTheListReturnsAfterTheVisit) {
  Entries({{u"m10_00_00_00.flver", u""}, {u"m10_00_00_00.objbnd", u""}, {u"map/m10_01_00_00.msb", u""}});
  bool visitDone = false;
  // The map visit is replaced by a task that lasts until visitDone is set. The lambdas hold that
  // variable by reference, so it has to live as long as the task runs.
  child_.moveMap = [&] { return new (TLGetDefaultHeap()) ScriptedTask([&] { return visitDone; }); };
  MoveMapListStep* list = StartStep(new (TLGetDefaultHeap()) MoveMapListStep());
  ASSERT_TRUE(RunUntil([&] { return list->GetState() == 4; }, 10));
  EXPECT_EQ((std::vector<std::string>{"map:/MapViewList.loadlistlist"}), debug_.lists);
  EXPECT_EQ((std::vector<tl_int32>{9000}), child_.charaRows);
  // The in-game step prepares its menus beside the list, so the test waits for them before it
  // confirms.
  ASSERT_TRUE(RunUntil([&] { return list->GetInGameStep()->AreMenusReady(); }, 10));
  // The flver and the object binder are refused: the list stays in state 4, and the cursor moves
  // on to the layout.
  for (int row = 0; row < 2; ++row) {
    PressFor(kConfirm);
    EXPECT_EQ(4, list->GetState()) << row;
    PressFor(kDown);
  }
  PressFor(kConfirm);
  EXPECT_EQ(5, list->GetState());
  // The map id comes from the bare name: the folder "map/" and the extension must be gone before
  // the conversion.
  EXPECT_EQ(static_cast<tl_int32>(MapIdFromMapName(u"m10_01_00_00")), list->GetInGameStep()->GetChosenMapId());
  ASSERT_TRUE(RunUntil([&] { return list->GetInGameStep()->GetState() == 7; }, 20));
  for (int i = 0; i < 3; ++i) Frame();
  // The list keeps waiting while the visit runs, although the step itself has long reached its own
  // state.
  EXPECT_EQ(5, list->GetState());
  visitDone = true;
  ASSERT_TRUE(RunUntil([&] { return list->GetState() == 4; }, 30));
  // The cursor is still on the layout that was visited, so the same entry can be confirmed again.
  EXPECT_EQ(2, list->GetScreen().row);
  EXPECT_EQ(0, list->GetScreen().page);
}

TEST_F(DebugStepsTest, TheMapViewListStartsTheViewOnMapLayoutsOnly) {
  Entries({{u"m10_01_00_00.arealoadlist", u""}, {u"m10_01_00_00.msb", u""}});
  MapViewListStep* list = StartStep(new (TLGetDefaultHeap()) MapViewListStep());
  ASSERT_TRUE(RunUntil([&] { return list->GetState() == 3; }, 5));
  PressFor(kConfirm);
  // An area load list is shown in the list but does not confirm.
  EXPECT_EQ(3, list->GetState());
  PressFor(kDown);
  PressFor(kConfirm);
  ASSERT_EQ(4, list->GetState());
  ASSERT_NE(nullptr, list->GetViewerItem());
  // Gives the view time to pass through its loading states and settle in state 7.
  for (int i = 0; i < 10; ++i) Frame();
  MapViewStep* view = dynamic_cast<MapViewStep*>(list->GetViewerItem()->GetTask());
  ASSERT_NE(nullptr, view);
  EXPECT_EQ(7, view->GetState());
  EXPECT_EQ("m10_01_00_00.msb", Narrow(view->GetMapFileName().c_str()));
  // The view flies the camera and draws its renderer's scene every frame.
  debug_.scenes = debug_.cameraMoves = 0;
  Frame();
  // Exactly one scene and one camera move for one frame: neither may be skipped or run twice.
  EXPECT_EQ(1, debug_.scenes);
  EXPECT_EQ(1, debug_.cameraMoves);
  // Made after dropping the physics manager's held object; the same again when it goes.
  EXPECT_EQ((std::vector<std::string>{"release held", "renderer"}), debug_.calls);
  // Emptied so that the calls of the ending are compared alone; the held object is dropped again
  // before the renderer goes.
  debug_.calls.clear();
  list->GetViewerItem()->SetState(TaskItem::kStateFinished);
  Frame();
  Frame();
  EXPECT_EQ((std::vector<std::string>{"release held", "delete renderer"}), debug_.calls);
}

// ---- the music test

TEST_F(DebugStepsTest, TheMusicCommentNamesTheAreaAndTheMusic) {
  // Area and music are read independently from fixed places: a wrong first letter loses only the
  // area, a wrong letter before the number only the music. The second comment has one digit too
  // few, and that makes both fail. Text after the number is ignored.
  struct {
    const char16_t* comment;
    tl_int32 area, music;
  } cases[] = {
      {u"s_03_m000000001", 3, 1},     {u"s_03_m00000000", -1, -1},  {u"x_03_m000000001", -1, 1},
      {u"s_12_x000000001 rest", 12, -1}, {u"s_ab_m000000042", -1, 42}, {u"", -1, -1},
  };
  for (const auto& c : cases) {
    // Both start at 0, so an expected -1 must have been written by the call.
    tl_int32 area = 0, music = 0;
    BgmTestStep::ParseComment(c.comment, &area, &music);
    EXPECT_EQ(c.area, area) << Narrow(c.comment);
    EXPECT_EQ(c.music, music) << Narrow(c.comment);
  }
}

TEST_F(DebugStepsTest, TheMusicTestPlaysWithoutAreaBanksAndEndsWithItsViewer) {
  // The second comment names music 7 but no area. The third is well formed, yet it belongs to a
  // flver, so the file kind has to be checked as well as the comment.
  Entries({{u"chr/c0001.objbnd", u""}, {u"chr/c0002.objbnd", u"__x__m000000007"}, {u"a/b.flver", u"s_01_m000000001"}});
  BgmTestListStep* list = StartStep(new (TLGetDefaultHeap()) BgmTestListStep());
  ASSERT_TRUE(RunUntil([&] { return list->GetState() == 3; }, 5));
  Frame();
  std::vector<DrawnText> page = Last(11);
  EXPECT_EQ(">>c0001.objbnd", page[1].text);  // names without folders
  PressFor(kConfirm);  // no comment: nothing
  EXPECT_EQ(3, list->GetState());
  PressFor(kDown);
  PressFor(kConfirm);
  ASSERT_EQ(4, list->GetState());
  for (int i = 0; i < 4; ++i) Frame();
  BgmTestStep* test = dynamic_cast<BgmTestStep*>(list->GetTestItem()->GetTask());
  ASSERT_NE(nullptr, test);
  EXPECT_EQ(-1, test->GetArea());
  EXPECT_EQ(7, test->GetMusic());
  // The music is the first thing asked for, ahead of the calls of the viewer started afterwards.
  EXPECT_EQ("music 7", debug_.calls[0]);
  ASSERT_NE(nullptr, test->GetViewerItem());
  // Ending the viewer ends the test step above it, and that in turn brings the list back to its
  // input state.
  test->GetViewerItem()->SetState(TaskItem::kStateFinished);
  ASSERT_TRUE(RunUntil([&] { return list->GetState() == 3; }, 10));
  EXPECT_NE(debug_.calls.end(), std::find(debug_.calls.begin(), debug_.calls.end(), "stop music"));
  // With area -1 no area bank may be loaded, and none released on the way out.
  for (const std::string& call : debug_.calls) EXPECT_EQ(std::string::npos, call.find("area")) << call;
  PressFor(kDown);
  PressFor(kConfirm);  // a flver is not a model file
  EXPECT_EQ(3, list->GetState());
}

}  // namespace
}  // namespace testing
}  // namespace NS_ZARN

namespace NS_ZARN {
namespace testing {
namespace {

// A tester reaches the debug steps by class name: each is a step registered with its base.
TEST(DebugStepClasses, EachStepIsFoundByNameWithItsStepBase) {
  for (const char* name : {"DbgMenuStep", "PrototypeSelectStep", "MdlViewListStep2", "MdlViewStep2", "MoveMapListStep",
                           "MapViewListStep", "MapViewStep", "BgmTestListStep", "BgmTestStep"}) {
    // The lookup goes by text alone, so renaming a step class breaks it without a compile error.
    // The base must be the Step template of that same class.
    TLRF::TLRuntimeClass* record = TLRF::TLRuntimeClass::FindByName(name);
    ASSERT_NE(nullptr, record) << name;
    ASSERT_NE(nullptr, record->GetBaseClass()) << name;
    EXPECT_EQ("Step<" + std::string(name) + ">", record->GetBaseClass()->GetName()) << name;
  }
}

}  // namespace
}  // namespace testing
}  // namespace NS_ZARN

#include "Source/Task/GameRendHooks.h"

namespace NS_ZARN {
namespace testing {
namespace {

// Renderers stand in for by addresses of a table; the hooks note what they destroyed.
char g_rendererStore[12];
std::vector<GameRend*> g_destroyedRenderers;
tl_int32 g_madeRenderers = 0;
// The handles are addresses in a table of 12 and are not dereferenced. After 12 calls the
// addresses repeat, so a test that tells renderers apart must not have more than 12 alive.
GameRend* MakeFakeRenderer() { return reinterpret_cast<GameRend*>(&g_rendererStore[g_madeRenderers++ % 12]); }
void DestroyFakeRenderer(GameRend* r) { g_destroyedRenderers.push_back(r); }

// At the program's end the viewers' renderers still alive are destroyed once each, before
// the world's shared entities go; the steps' own destruction of them afterwards does
// nothing, while one destroyed by its step before the end is not destroyed again.
TEST(DebugStepRenderers, TheProgramsEndDestroysTheLiveOnesOnce) {
  GameRendHooks hooks = {};
  hooks.create = &MakeFakeRenderer;
  hooks.destroy = &DestroyFakeRenderer;
  // The hooks are global, so the former ones are kept here and put back at the end. The local
  // table must not stay installed after this test returns.
  const GameRendHooks* before = GetGameRendHooks();
  SetGameRendHooks(&hooks);
  g_destroyedRenderers.clear();
  g_madeRenderers = 0;
  // The base links are used here, not the fake, so the bookkeeping of live renderers is the code
  // under test.
  DebugStepLinks links;
  GameRend* a = links.CreateRenderer();
  GameRend* b = links.CreateRenderer();
  GameRend* c = links.CreateRenderer();
  EXPECT_EQ(3, DebugStepLinks::GetLiveRendererCount());
  links.DestroyRenderer(b);  // its step ended before the program did
  EXPECT_EQ((std::vector<GameRend*>{b}), g_destroyedRenderers);
  EXPECT_EQ(2, DebugStepLinks::DestroyLiveRenderers());
  EXPECT_EQ(0, DebugStepLinks::GetLiveRendererCount());
  ASSERT_EQ(3u, g_destroyedRenderers.size());
  // The remaining renderers go in the reverse order of their creation: c before a, with b already
  // gone.
  EXPECT_EQ(c, g_destroyedRenderers[1]);
  EXPECT_EQ(a, g_destroyedRenderers[2]);
  // The steps' destructors run later: nothing is destroyed twice.
  links.DestroyRenderer(a);
  links.DestroyRenderer(c);
  links.DestroyRenderer(nullptr);
  EXPECT_EQ(3u, g_destroyedRenderers.size());
  // The list is empty after the first call, so a second one destroys nothing and returns 0.
  EXPECT_EQ(0, DebugStepLinks::DestroyLiveRenderers());
  // Beyond the list's room a renderer is left to its step.
  std::vector<GameRend*> many;
  // Makes one more than the list can hold. The count below stops at the room, so the last renderer
  // is not in the list.
  for (tl_int32 i = 0; i < DebugStepLinks::kLiveRendererRoom + 1; ++i) many.push_back(links.CreateRenderer());
  EXPECT_EQ(DebugStepLinks::kLiveRendererRoom, DebugStepLinks::GetLiveRendererCount());
  // Destroying the unlisted renderer still reaches the hook, and the listed ones keep their
  // places.
  links.DestroyRenderer(many.back());
  EXPECT_EQ(many.back(), g_destroyedRenderers.back());
  EXPECT_EQ(DebugStepLinks::kLiveRendererRoom, DebugStepLinks::DestroyLiveRenderers());
  // The total is the 3 from the first part, the 1 destroyed directly, and one for each place in
  // the list.
  EXPECT_EQ(4u + static_cast<size_t>(DebugStepLinks::kLiveRendererRoom), g_destroyedRenderers.size());
  SetGameRendHooks(before);
}

}  // namespace
}  // namespace testing
}  // namespace NS_ZARN
