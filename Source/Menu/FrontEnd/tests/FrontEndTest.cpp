// The front-end dialogs: the logo sequence's timing and menu state 60, the title's
// cursor, decisions, fade and the title result it publishes only once the screen is black.
#include <string>

#include "Source/Menu/FadeMan.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgFrontEnd.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgLogo.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgNowLoading.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgShopLists.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgTos.h"
#include "Source/Menu/System/ZarnMenuDlgFadePlate.h"
#include "Source/Menu/MenuInfoData.h"
#include "Source/Menu/System/MenuUserTexture.h"
#include "Source/Menu/Widgets/ZarnMenuDlgObjects.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgTitle.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Menu/Widgets/tests/MenuWidgetFixture.h"

namespace NS_ZARN::widgettest {
namespace {

using VaRerez::VaRerezValue;

// One update at 30 frames per second, so 30 updates make a second and 15 make half a second. 1/30
// is not exact in float, so a timer can end an update early or late; the tests that count frames
// therefore accept a small range.
constexpr float kFrame = 1.0f / 30.0f;

// The fixture parses this text. Shapes c2 to c7 are spaced 40 units apart, with tops at 200, 240,
// 280 and so on, and the cursor tests compare against these numbers. The u16:4 of rowhost equals
// the position of shoprow among the dialogs counted from 0, and the shop test finds the row's
// texts nested in button0_0, so keep the dialog order and that number in step.
const char kFrontEndLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape cur Null i16:0 i16:0 i16:10 i16:10\n"
    "shape c2 Null i16:100 i16:200 i16:300 i16:230\n"
    "shape c3 Null i16:100 i16:240 i16:300 i16:270\n"
    "shape c4 Null i16:100 i16:280 i16:300 i16:310\n"
    "shape c5 Null i16:100 i16:320 i16:300 i16:350\n"
    "shape c6 Null i16:100 i16:360 i16:300 i16:390\n"
    "shape c7 Null i16:100 i16:400 i16:300 i16:430\n"
    "control st Static\n"
    "dialog logo n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object logo_ORL n st\nobject logo_quorv n st\nobject logo_havok n st\n"
    "dialog title n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor cur st\nobject text_press_start_button n st\nobject Title03 n st\n"
    "object button0_0 c2 st\nobject button1_0 c2 st\n"
    "object button2_0 c2 st\nobject cursor2_0 c2 st\nobject button3_0 c3 st\nobject cursor3_0 c3 st\n"
    "object button4_0 c4 st\nobject cursor4_0 c4 st\nobject button5_0 c5 st\nobject cursor5_0 c5 st\n"
    "object button6_0 c6 st\nobject cursor6_0 c6 st\nobject button7_0 c7 st\nobject cursor7_0 c7 st\n"
    "shape msg Text i16:400 i16:300 i16:880 i16:360 u8:1 u8:0 u16:0 i32:0 col:00FFFFFF u16:0 u8:0 u8:2 i32:0 u32:255\n"
    "dialog progress n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object text_message msg st\nobject progressbar c2 st\n"
    "dialog tos n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor cur st\nobject cursor_button0_0 c2 st\nobject cursor_button0_1 c3 st\nobject cursor_button0_2 c4 st\n"
    "object plate_button0_0 c5 st\nobject plate_button0_2 c6 st\n"
    "object text_message0 msg st\nobject text_message1 msg st\nobject text_message8 msg st\n"
    "dialog shoprow n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object text_item cur st\nobject text_price cur st\nobject text_repair cur st\nobject text_sell cur st\n"
    "object text_param_price msg st\nobject text_param_item msg st\n"
    "shape rowhost Dialog i16:0 i16:0 i16:1280 i16:720 u16:4 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
    "dialog shop n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object button0_0 rowhost st\nobject scrollbar cur st\n";

// A profile summary with a used slot.
class SavesLinks : public MenuManLinks {
 public:
  // The flag goes out through the pointer, while the return value says that the query itself
  // succeeded. The title ends up with hasSaves set from this.
  bool GetProfileHasSaves(bool* saves) override {
    *saves = true;
    return true;
  }
  void PostGameWindowClose() override { ++closes; }
  // Records the pair so that a test can check both the number of calls and their arguments.
  void CallLiveOrdinal(tl_int32 ordinal, tl_int32 argument) override { calls.push_back({ordinal, argument}); }
  tl_int32 closes = 0;
  std::vector<std::pair<tl_int32, tl_int32>> calls;
};

// Shared base for the front-end tests. It opens a real title dialog on the small layout and steps
// the title and the fades by hand, so a test decides whether fade time passes.
class FrontEndTest : public MenuWidgetTest {
 protected:
  void SetUp() override {
    MenuWidgetTest::SetUp();
    Load(kFrontEndLayout);
    // The title result is read through free functions, not from the dialog. It has to start at 0,
    // because the decision test waits for it to become nonzero.
    SetTitleResult(0);
  }
  void TearDown() override {
    // The links objects are locals of the test body and are already gone when TearDown runs, so
    // the pointer is cleared before the base class takes the menu down.
    SetMenuManLinks(nullptr);
    MenuWidgetTest::TearDown();
  }
  // Links that matter to the title must be installed before this call: hasSaves and the starting
  // cursor are already settled when it returns. It returns null instead of asserting because
  // ASSERT macros need a void function; callers check the result.
  ZarnMenuDlgTitle* OpenTitle() {
    auto* title = Open<ZarnMenuDlgTitle>(u"T", u"title", u"ZarnMenuDlgTitle");
    if (!title) return nullptr;
    title->SetProperty(1004, VaRerezValue(0));
    title->SetVisible(true);
    return title;
  }
  // One update with the bits held, then one with none (a tap).
  void Tap(ZarnMenuDlgTitle* title, tl_int32 bit) {
    Press({bit});
    title->Update(kFrame);
    // The update without bits makes a repeated tap of the same bit a new press rather than one
    // long hold. FadeMan is not updated here, so a tap uses up no fade time.
    Press({});
    title->Update(kFrame);
  }
  // Advances the fades first and the title second, so the title sees the fade as it stands in the
  // same frame.
  void Run(ZarnMenuDlgTitle* title, tl_int32 frames) {
    for (tl_int32 i = 0; i < frames; ++i) {
      FadeMan::GetInstance()->Update(kFrame);
      title->Update(kFrame);
    }
  }
};

TEST_F(FrontEndTest, TheLogosPassOneAfterTheOtherAndEndTheSequence) {
  auto* logo = Open<ZarnMenuDlgLogo>(u"L", u"logo", u"ZarnMenuDlgLogo");
  ASSERT_NE(logo, nullptr);
  logo->SetVisible(true);
  logo->OnOpen();
  // State 60 is the sequence's running flag here: the test sets it to 1 after opening and the
  // dialog clears it when the last logo is done, which ends the loop below.
  menu->SetState(60, 1);
  const tl_wchar* const names[3] = {u"logo_ORL", u"logo_quorv", u"logo_havok"};
  tl_int32 frame = 0;
  tl_int32 shownFrom[3] = {-1, -1, -1};
  // The increment also follows the update that clears state 60, so frame ends as the number of
  // updates run. The cap of 400 lies well above the expected maximum of 222 and stops the loop if
  // the sequence never ends.
  for (; frame < 400 && menu->GetState(60) != 0; ++frame) {
    logo->Update(kFrame);
    tl_int32 visible = 0;
    for (tl_int32 i = 0; i < 3; ++i) {
      if (!logo->FindDlgObj(names[i])->IsVisible()) continue;
      ++visible;
      // Keeps the first frame in which the logo was seen; -1 means not seen yet.
      if (shownFrom[i] < 0) shownFrom[i] = frame;
    }
    EXPECT_LE(visible, 1) << "frame " << frame;
    // Nothing shows in the first second.
    if (frame < 29) {
      EXPECT_EQ(visible, 0) << "frame " << frame;
    }
  }
  EXPECT_EQ(menu->GetState(60), 0);
  // The index stays on the last logo after the end instead of running on to 3.
  EXPECT_EQ(logo->logoIndex, 2);
  EXPECT_EQ(logo->m_animState, 3);
  // A second after opening, then 2 s and the open and close steps for each logo.
  EXPECT_GE(frame, 30 + 3 * 60);
  // The lower bound is 30 + 180 = 210 updates. The upper bound of 222 allows each logo four more
  // updates for its open and close steps.
  EXPECT_LE(frame, 30 + 3 * 64);
  EXPECT_TRUE(shownFrom[0] >= 29 && shownFrom[0] < shownFrom[1] && shownFrom[1] < shownFrom[2]);
  // 60 frames are the 2 s that the first logo stays up before the second may appear.
  EXPECT_GE(shownFrom[1] - shownFrom[0], 60);
  // Opening again starts over.
  logo->OnOpen();
  // Both the logo index and the opening delay must be reset, or a second run would begin at the
  // last logo or skip its first second.
  EXPECT_EQ(logo->logoIndex, 0);
  EXPECT_FALSE(logo->preDelayDone);
}

TEST_F(FrontEndTest, TheTitlesDebugPageShowsTheIdleTimesAndWhetherTheMovieEnded) {
  // The root outlives the menu manager that hangs its page there (kept to the end).
  static auto* root = new DbgMenuStaticLabelNode(u"root");
  // The fixture's menu manager was made without this root. The managers are destroyed and made
  // again with it, and the fixture's menu pointer has to be fetched anew because the old object is
  // gone.
  DestroyMenuManagers();
  MenuMan::Create(root);
  menu = MenuMan::GetInstance();
  ZarnMenuDlgTitle* title = OpenTitle();
  ASSERT_NE(title, nullptr);
  DbgMenuStaticLabelNode* menuPage = menu->GetDebugNode();
  ASSERT_NE(menuPage, nullptr);
  DbgMenuItemNode* page = nullptr;
  for (tl_size i = 0; i < menuPage->GetChildCount(); ++i) {
    // Nodes of other types give null from the cast and are passed over; the page is recognised by
    // its drawn title.
    auto* node = dynamic_cast<DbgMenuItemNode*>(menuPage->GetChild(i));
    if (node && dbgmenutest::Title(*node) == u"タイトル画面|ZarnMenuDlgTitle") page = node;
  }
  ASSERT_NE(page, nullptr);
  // An ASSERT, because children 1 and 2 are read by index right after it.
  ASSERT_EQ(3u, page->GetChildCount());
  EXPECT_EQ(u"最大待機時間:30.000000", dbgmenutest::DrawnLine(*page->GetChild(1)));
  // The page reads the field while it draws: changing movieFinished changes the next drawn line
  // with no update of the title in between.
  title->movieFinished = false;
  EXPECT_EQ(u"ムービー終了したか :0", dbgmenutest::DrawnLine(*page->GetChild(2)));
  title->movieFinished = true;
  EXPECT_EQ(u"ムービー終了したか :1", dbgmenutest::DrawnLine(*page->GetChild(2)));
  // The title takes its page with it.
  system.CloseDialog(u"T", VaRerezValue(0), true);
  // Runs straight after the close, with no system update between. The page pointer is only
  // compared here, never followed, since the node it named may no longer exist.
  for (tl_size i = 0; i < menuPage->GetChildCount(); ++i) EXPECT_NE(page, menuPage->GetChild(i));
}

TEST_F(FrontEndTest, TheTitlesCursorSkipsTheLoadItemWithoutSaves) {
  ZarnMenuDlgTitle* title = OpenTitle();
  ASSERT_NE(title, nullptr);
  // Items are numbered from 2, matching the names button2_0 to button7_0. Without saves the cursor
  // starts on 2; with saves it starts on 3.
  EXPECT_EQ(title->cursor, 2);
  // Before the start press only the press-start line shows; the moves do nothing.
  Tap(title, 143);
  EXPECT_EQ(title->cursor, 2);
  EXPECT_TRUE(title->FindDlgObj(u"text_press_start_button")->IsVisible());
  EXPECT_FALSE(title->FindDlgObj(u"button2_0")->IsVisible());
  Tap(title, 150);
  EXPECT_TRUE(title->started);
  // The press that starts the menu must not also decide the item under the cursor, so the result
  // is still 0 after this same tap.
  EXPECT_EQ(title->result, 0);
  EXPECT_TRUE(title->FindDlgObj(u"button2_0")->IsVisible());
  EXPECT_FALSE(title->FindDlgObj(u"button3_0")->IsVisible());
  EXPECT_FALSE(title->FindDlgObj(u"text_press_start_button")->IsVisible());
  struct Move {
    tl_int32 bit;
    tl_int32 from;
    tl_int32 to;
  };
  // Bits 143 and 142 step down and up and wrap at the ends, as in 7 to 2 and 2 to 7. Bits 135 and
  // 134 step the same way but stop there, as in 7 to 7 and 2 to 2. Item 3 is hidden without saves,
  // so a step down from 2 lands on 4.
  const Move moves[] = {{143, 2, 4}, {142, 4, 2}, {135, 2, 4}, {134, 4, 2}, {134, 2, 2},
                        {142, 2, 7}, {143, 7, 2}, {135, 6, 7}, {135, 7, 7}};
  for (const Move& m : moves) {
    title->cursor = m.from;
    Tap(title, m.bit);
    EXPECT_EQ(title->cursor, m.to) << "bit " << m.bit << " from " << m.from;
  }
  // The cursor object sits on the item's place.
  title->cursor = 4;
  title->Update(kFrame);
  // 280 is the top of shape c4, on which button4_0 and cursor4_0 lie. The field was set by hand,
  // so the update above is needed to move the object.
  EXPECT_EQ(title->FindDlgObj(u"cursor")->GetRect().top, 280.0f);
  // Hovering the load item does nothing without saves; the others move the cursor.
  title->OnInput(ZarnMenuDialog::kEntered, 1, MenuPointerInfo());
  EXPECT_EQ(title->cursor, 4);
  title->OnInput(ZarnMenuDialog::kEntered, 3, MenuPointerInfo());
  EXPECT_EQ(title->cursor, 5);
}

TEST_F(FrontEndTest, WithSavesTheTitleStartsOnTheLoadItem) {
  SavesLinks links;
  SetMenuManLinks(&links);
  ZarnMenuDlgTitle* title = OpenTitle();
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->hasSaves);
  EXPECT_EQ(title->cursor, 3);
  // Setting the field directly skips the start press, so the next tap already acts on the menu.
  title->started = true;
  title->cursor = 2;
  Tap(title, 143);
  // The same key from the same item went to 4 in the test without saves; here item 3 is visible
  // and is no longer skipped.
  EXPECT_EQ(title->cursor, 3);
  EXPECT_TRUE(title->FindDlgObj(u"button3_0")->IsVisible());
  title->OnInput(ZarnMenuDialog::kEntered, 1, MenuPointerInfo());
  EXPECT_EQ(title->cursor, 3);
}

TEST_F(FrontEndTest, ADecisionPublishesItsResultOnlyOnceTheFadeHasEnded) {
  ZarnMenuDlgTitle* title = OpenTitle();
  ASSERT_NE(title, nullptr);
  // Set so that the loop below can see state 20 stay at 1 during the fade and drop to 0 together
  // with the published result.
  menu->SetState(20, 1);
  title->started = true;
  Tap(title, 150);
  // The decision is held in the dialog first. GetTitleResult still gives 0 at this point, which is
  // what lets the wait loop below start.
  EXPECT_EQ(title->result, 2);
  EXPECT_EQ(title->fadeState, 2);
  const FadeColour target = FadeMan::GetInstance()->GetLayerTarget(0);
  EXPECT_EQ(target.a, 1.0f);
  EXPECT_EQ(target.r, 0.0f);
  // The fade still has its full half second, because Tap updates the title but not FadeMan.
  EXPECT_NEAR(FadeMan::GetInstance()->GetRemaining(0), 0.5f, 1e-5f);
  // Keys are no longer read once decided.
  Tap(title, 143);
  EXPECT_EQ(title->cursor, 2);
  tl_int32 frames = 0;
  while (GetTitleResult() == 0 && frames < 60) {
    // Checked before every step, so clearing state 20 any earlier than the result is published
    // would fail here.
    EXPECT_EQ(menu->GetState(20), 1);
    Run(title, 1);
    ++frames;
  }
  EXPECT_EQ(GetTitleResult(), 2);
  EXPECT_EQ(menu->GetState(20), 0);
  // 0.5 s at 1/30 s per update is 15 frames. The two extra frames allow for rounding and for the
  // update in which the title notices that the fade has ended.
  EXPECT_GE(frames, 15);
  EXPECT_LE(frames, 17);
  EXPECT_EQ(title->fadeState, 0);
}

TEST_F(FrontEndTest, TheLastTwoItemsCloseTheWindowOrCallThePlatform) {
  SavesLinks links;
  SetMenuManLinks(&links);
  ZarnMenuDlgTitle* title = OpenTitle();
  ASSERT_NE(title, nullptr);
  title->started = true;
  // Item 7: the platform call, no fade, no result; the menu stays usable.
  title->cursor = 7;
  // Item 7 leaves result and fadeState at 0, so the title still reads keys afterwards; the next
  // tap proves it by moving the cursor up to 6.
  Tap(title, 150);
  ASSERT_EQ(links.calls.size(), 1u);
  EXPECT_EQ(links.calls[0], std::make_pair(5215, 0));
  EXPECT_EQ(title->result, 0);
  EXPECT_EQ(title->fadeState, 0);
  EXPECT_LE(FadeMan::GetInstance()->GetRemaining(0), 0.0f);
  Tap(title, 142);
  EXPECT_EQ(title->cursor, 6);
  // Item 6: the window's close message, then result 7 after the fade.
  Tap(title, 150);
  EXPECT_EQ(links.closes, 1);
  // Results are not item numbers: item 6 gives 7 here, item 2 gives 2, and item 4 gives 5 below.
  EXPECT_EQ(title->result, 7);
  // 20 frames are more than the 17 that the half-second fade may take.
  Run(title, 20);
  EXPECT_EQ(GetTitleResult(), 7);
  // A click on an item after the decision replaces it while the fade runs.
  SetTitleResult(0);
  title->result = 0;
  title->cursor = 2;
  Tap(title, 150);
  // Key 2 is item 4. Keys are ignored after a decision, as the fade test shows, but a click still
  // gets through, so 5 takes the place of 2 before anything is published.
  title->OnInput(ZarnMenuDialog::kLeftClick, 2, MenuPointerInfo());
  EXPECT_EQ(title->result, 5);
  Run(title, 20);
  EXPECT_EQ(GetTitleResult(), 5);
  // While menu state 172 is set nothing is read.
  menu->SetState(172, 1);
  // With result back at 0, a key or click that was read in spite of state 172 would show as a
  // changed cursor or result.
  title->result = 0;
  title->cursor = 2;
  Tap(title, 143);
  title->OnInput(ZarnMenuDialog::kLeftClick, 0, MenuPointerInfo());
  EXPECT_EQ(title->cursor, 2);
  EXPECT_EQ(title->result, 0);
}

// A movie that plays.
class MovieLinks : public MenuManLinks {
 public:
  bool IsMoviePlayingOrPreparing() override { return playing; }
  void PlayMovie(tl_int32 id, tl_int32 width, tl_int32 height, bool, bool) override {
    // Packs the three numbers into one value for a single comparison: movie 3 at 1280 by 720 gives
    // 3000000 + 1280000 + 720 = 4280720. The width carries into the digits of the id, so compare
    // the value whole and do not read its digits.
    played.push_back(id * 1000000 + width * 1000 + height);
  }
  void StopMovie() override { ++stops; }
  bool playing = true;
  tl_int32 stops = 0;
  std::vector<tl_int32> played;
};

TEST_F(FrontEndTest, SkippingAMovie) {
  MovieLinks links;
  SetMenuManLinks(&links);
  // One row per condition. A skip needs a movie that is playing and state 217 at 0; movies 4 and 5
  // also turn the screen black, while movie 1 leaves it as it was.
  struct Case {
    bool playing;
    tl_int32 skipDisabled;
    tl_int32 movie;
    bool skipped;
    bool black;
  };
  const Case cases[] = {{true, 1, 1, false, false}, {false, 0, 1, false, false}, {true, 0, 1, true, false},
                        {true, 0, 4, true, true},   {true, 0, 5, true, true}};
  for (const Case& c : cases) {
    // Takes layer 0 back to fully transparent, since the previous case may have left it black. The
    // fade has no length, and the update makes it take effect before SkipMovie is called.
    FadeMan::GetInstance()->RequestFade(0, 0x00000000u, 0.0f);
    FadeMan::GetInstance()->Update(kFrame);
    links.playing = c.playing;
    links.stops = 0;
    // State 41 starts at 1 and the prompt hide time at 0, the values a refused skip must leave
    // alone. A skip turns them into 0 and 1.5.
    menu->SetState(41, 1);
    menu->SetState(217, c.skipDisabled);
    menu->SetState(218, c.movie);
    menu->SetActionPromptHideTime(0.0f);
    ZarnMenuDlgMovieDisplay::SkipMovie();
    EXPECT_EQ(links.stops, c.skipped ? 1 : 0) << c.movie;
    EXPECT_EQ(menu->GetState(41), c.skipped ? 0 : 1) << c.movie;
    EXPECT_EQ(menu->GetActionPromptHideTime(), c.skipped ? 1.5f : 0.0f) << c.movie;
    // Black in the same frame, before the fades update.
    EXPECT_EQ(FadeMan::GetInstance()->GetLayerColour(0).a, c.black ? 1.0f : 0.0f) << c.movie;
  }
  ZarnMenuDlgMovieDisplay::PlayMovieByIndex(6, false, false);
  ZarnMenuDlgMovieDisplay::PlayMovieByIndex(7, false, false);
  // The index is mapped to a movie id: 6 plays movie 3, and 7 plays nothing, so exactly one entry
  // is expected from the two calls.
  EXPECT_EQ(links.played, std::vector<tl_int32>{3 * 1000000 + 1280 * 1000 + 720});
  // The display ignores the watched-state properties.
  auto* display = Open<ZarnMenuDlgMovieDisplay>(u"M", u"logo", u"ZarnMenuDlgMovieDisplay");
  ASSERT_NE(display, nullptr);
  // Sending 1002 with 60 would otherwise leave a watched index; -1 shows that none was set.
  display->SetProperty(1002, VaRerezValue(60));
  EXPECT_EQ(display->GetWatchedIndex(), -1);
}

TEST_F(FrontEndTest, TheProgressScreenShowsTheStepsProgress) {
  auto* progress = Open<ZarnMenuDlgProgress>(u"P", u"progress", u"ZarnMenuDlgProgress");
  ASSERT_NE(progress, nullptr);
  progress->SetProperty(1004, VaRerezValue(0));
  auto* gauge = dynamic_cast<ZarnMenuDlgObjGauge*>(progress->FindDlgObj(u"progressbar"));
  ASSERT_NE(gauge, nullptr);
  // The gauge is full before the first update, so the 0.25 below can only come from the states.
  EXPECT_EQ(gauge->m_fillX, 1.0f);
  // State 143 is the total and 144 the steps done, so 1 of 4 fills 0.25 of the gauge. State 145 is
  // the message id for the text.
  menu->SetState(143, 4);
  menu->SetState(144, 1);
  menu->SetState(145, 41000);
  progress->SetVisible(true);
  progress->Update(kFrame);
  EXPECT_EQ(gauge->m_fillX, 0.25f);
  tl_wchar text[64] = {};
  progress->FindDlgObj(u"text_message")->GetText(text, 64);
  EXPECT_EQ(std::u16string(text), u"?Dialog?");
  // No total: an empty gauge.
  menu->SetState(143, 0);
  progress->Update(kFrame);
  EXPECT_EQ(gauge->m_fillX, 0.0f);
}

TEST_F(FrontEndTest, TheLoadingScreenFadesInOnceItsPictureIsThereAndRotatesItsTips) {
  // The tip index is remembered outside the dialog, so one loading screen can carry on where the
  // last one stopped. 60 is chosen because the two changes below then pass the wrap.
  ZarnMenuDlgNowLoading::SetLastTipIndex(60);
  auto* loading = Open<ZarnMenuDlgNowLoading>(u"N", u"logo", u"ZarnMenuDlgNowLoading");
  ASSERT_NE(loading, nullptr);
  loading->SetVisible(true);
  // Without a game manager the random draws are 0: the remembered tip is where it starts.
  loading->OnOpen();
  EXPECT_EQ(loading->tipIndex, 60);
  MenuUserTextureStates& states = MenuUserTexture::GetStates();
  // GetStates returns a reference to shared state, so it is reset here before slot 3 is used.
  states = MenuUserTextureStates();
  // The screen id also picks the picture slot: 3 means that states.state[3] is the one the fade-in
  // waits for.
  menu->SetNowLoadingScreenId(3);
  menu->SetNowLoadingState(1);
  // The picture is not there yet: nothing fades in.
  for (tl_int32 i = 0; i < 10; ++i) loading->Update(kFrame);
  EXPECT_EQ(loading->fadeTimer, 0.0f);
  states.state[3] = 1;
  tl_int32 frames = 0;
  // State 1 lasts until the fade-in is complete, then the dialog itself moves it to 2. That takes
  // about half a second counted from the picture's arrival, not from the opening.
  while (menu->GetNowLoadingState() == 1 && frames < 100) {
    loading->Update(kFrame);
    ++frames;
  }
  EXPECT_EQ(menu->GetNowLoadingState(), 2);
  EXPECT_GE(frames, 15);
  EXPECT_LE(frames, 17);
  loading->Update(kFrame);
  EXPECT_EQ(loading->fadeTimer, 0.25f);
  // The tip changes every 10 s and wraps from 61 to 0.
  const tl_int32 first = loading->tipIndex;
  // 300 updates are 10 s, so each block brings one change: from 60 to 61 in the first and from 61
  // to 0 in the second.
  for (tl_int32 i = 0; i < 300; ++i) loading->Update(kFrame);
  EXPECT_EQ(loading->tipIndex, (first + 1) % 62);
  for (tl_int32 i = 0; i < 300; ++i) loading->Update(kFrame);
  EXPECT_EQ(loading->tipIndex, (first + 2) % 62);
  // Forces the wrap without waiting: with no time left on the last tip, a single update must
  // choose tip 0.
  loading->tipIndex = 61;
  loading->tipTimeLeft = 0.0f;
  loading->Update(kFrame);
  EXPECT_EQ(loading->tipIndex, 0);
  // Some tips carry a high-bit tag on their item id and others, such as tip 47, carry none, so the
  // whole value is compared.
  EXPECT_EQ(loading->tipItemId, 0x20000000 | 101);
  EXPECT_EQ(ZarnMenuDlgNowLoading::TipItemId(61), 0x10000000 | 380000);
  EXPECT_EQ(ZarnMenuDlgNowLoading::TipItemId(47), 209000);
  // Fading out: to 4, the pictures in use to be released.
  menu->SetNowLoadingState(3);
  for (tl_int32 i = 0; i < 20; ++i) loading->Update(kFrame);
  EXPECT_EQ(menu->GetNowLoadingState(), 4);
  EXPECT_EQ(states.state[3], 2);
  // Closing writes the current tip back to the remembered one and sets the loading state to 0. 12
  // differs from the earlier tips, so an old value cannot pass.
  loading->tipIndex = 12;
  system.CloseDialog(u"N", VaRerezValue(0), true);
  EXPECT_EQ(ZarnMenuDlgNowLoading::GetLastTipIndex(), 12);
  EXPECT_EQ(menu->GetNowLoadingState(), 0);
}

// Tests of the text box that must be read to its end before it can be answered. State 57 holds the
// request: 1 while it waits, 2 once accepted, 3 once declined; state 96 gets 1 or 2 for the same
// two answers.
class TosTest : public FrontEndTest {
 protected:
  // The current request with the lines and the button type, and the box set up.
  ZarnMenuDlgTos* OpenWith(tl_int32 lines, tl_int32 buttonType) {
    MenuInfoData& data = menu->GetInfoData();
    data.ResetSlot(0);
    data.SetCurrentIndex(0);
    MenuInfoData::Slot& slot = data.GetSlot(0);
    slot.buttonType = buttonType;
    slot.textLines = new (TLGetDefaultHeap()) MenuInfoData::TextVector();
    for (tl_int32 i = 0; i < lines; ++i) {
      TLIO::TLWString line = TLIO::TLMakeWString(TLGetDefaultHeap());
      line.push_back(static_cast<tl_wchar>(u'A' + i % 26));
      slot.textLines->push_back(line);
    }
    menu->SetState(57, 1);
    auto* tos = Open<ZarnMenuDlgTos>(u"S", u"tos", u"ZarnMenuDlgTos");
    if (tos) {
      tos->SetProperty(1004, VaRerezValue(0));
      tos->SetActive(true);
    }
    return tos;
  }
  // Hides the title version of Tap. It runs one update, and the release gets no update of its own.
  void Tap(ZarnMenuDlgTos* tos, tl_int32 bit) {
    Press({bit});
    tos->Update(kFrame);
    Press({});
  }
  void TearDown() override {
    // Done while the menu still exists, since the slot belongs to its info data; the base TearDown
    // comes after it.
    menu->GetInfoData().ResetSlot(0);
    FrontEndTest::TearDown();
  }
};

TEST_F(TosTest, AShortTextEnablesTheButtonsAtOnce) {
  ZarnMenuDlgTos* tos = OpenWith(9, 0);
  ASSERT_NE(tos, nullptr);
  // Opening alone does not enable the answer for button type 0. The first update does so when the
  // last line is in view, and nine lines just fill text_message0 to text_message8.
  EXPECT_FALSE(tos->answerEnabled);
  EXPECT_EQ(tos->cursorIndex, 1);
  EXPECT_EQ(menu->GetState(96), 0);
  tos->Update(kFrame);
  EXPECT_TRUE(tos->answerEnabled);
  tl_wchar text[8] = {};
  tos->FindDlgObj(u"text_message8")->GetText(text, 8);
  EXPECT_EQ(std::u16string(text), u"I");
  EXPECT_TRUE(tos->FindDlgObj(u"plate_button0_0")->IsVisible());
  EXPECT_FALSE(tos->FindDlgObj(u"plate_button0_2")->IsVisible());
  // The cursor on decline (its place), then left to accept.
  EXPECT_EQ(tos->FindDlgObj(u"cursor")->GetRect().top, 240.0f);
  Tap(tos, 137);
  EXPECT_EQ(tos->cursorIndex, 0);
  Tap(tos, 150);
  EXPECT_EQ(menu->GetState(96), 1);
  EXPECT_EQ(menu->GetState(57), 2);
  EXPECT_EQ(menu->GetInfoData().GetSlot(0).answer, 1);
}

TEST_F(TosTest, ALongTextMustBeScrolledToItsEndFirst) {
  ZarnMenuDlgTos* tos = OpenWith(12, 0);
  ASSERT_NE(tos, nullptr);
  tos->Update(kFrame);
  EXPECT_FALSE(tos->answerEnabled);
  // Neither cancel nor decide may answer while the end is unread, so the request stays at 1 and
  // state 96 at 0.
  Tap(tos, 151);
  Tap(tos, 150);
  EXPECT_EQ(menu->GetState(57), 1);
  EXPECT_EQ(menu->GetState(96), 0);
  for (tl_int32 i = 0; i < 3; ++i) Tap(tos, 135);
  tos->Update(kFrame);
  EXPECT_EQ(tos->m_scrollTop, 3);
  EXPECT_TRUE(tos->answerEnabled);
  tl_wchar text[8] = {};
  tos->FindDlgObj(u"text_message0")->GetText(text, 8);
  EXPECT_EQ(std::u16string(text), u"D");
  Tap(tos, 151);
  EXPECT_EQ(menu->GetState(96), 2);
  EXPECT_EQ(menu->GetState(57), 3);
}

TEST_F(TosTest, ASingleButtonOnlyAccepts) {
  ZarnMenuDlgTos* tos = OpenWith(3, 1);
  ASSERT_NE(tos, nullptr);
  EXPECT_EQ(tos->cursorIndex, 2);
  // With one button the answer is enabled before any update, unlike type 0, and the cursor has an
  // index of its own, 2.
  EXPECT_TRUE(tos->answerEnabled);
  tos->Update(kFrame);
  EXPECT_TRUE(tos->FindDlgObj(u"plate_button0_2")->IsVisible());
  EXPECT_FALSE(tos->FindDlgObj(u"plate_button0_0")->IsVisible());
  for (tl_int32 bit : {136, 137, 144, 145}) {
    Tap(tos, bit);
    EXPECT_EQ(tos->cursorIndex, 2) << bit;
  }
  Tap(tos, 150);
  EXPECT_EQ(menu->GetState(57), 2);
  // Another button type: only the close button, on decline, enabled once scrolled.
  menu->SetState(57, 1);
  system.CloseDialog(u"S", VaRerezValue(0), true);
  tos = OpenWith(3, 4);
  EXPECT_EQ(tos->cursorIndex, 1);
  tos->Update(kFrame);
  Tap(tos, 150);
  // The same decide key that accepted for type 1 declines here, because the cursor sits on 1.
  EXPECT_EQ(menu->GetState(57), 3);
  // Frozen menus hide the box.
  menu->SetState(173, 1);
  tos->Update(kFrame);
  EXPECT_FALSE(tos->IsVisible());
}

class SoulLinks : public MenuManLinks {
 public:
  bool GetLocalPlayerSoul(tl_int32* s) override {
    *s = soul;
    return true;
  }
  tl_int32 soul = 100;
};

std::u16string ShopText(EzMenu::EzMenuDialog* row, const tl_wchar* name) {
  tl_wchar text[64] = {};
  row->FindDlgObj(name)->GetText(text, 64);
  return std::u16string(text);
}

// The menu colour table with row 66 (red) while it lives.
struct ShopColourTable {
  ShopColourTable() {
    ok = CreateParamManagers();
    paramgen::ParamTable table;
    table.typeName = "MENU_PARAM_COLOR_TABLE_ST";
    // The row holds red, green, blue, alpha as 255, 80, 80, 255, while the text tag puts alpha
    // first in hex: ffff5050.
    table.rows.push_back({66, "warning", paramgen::RowBuilder().U8(255).U8(80).U8(80).U8(255).Size(8).Get()});
    const paramgen::Bytes bytes = paramgen::WriteParamTable(table);
    ok = ok && ParamMan::GetInstance()->LoadParam(u"MenuColorTableParam", bytes.data(),
                                                  static_cast<tl_uint32>(bytes.size())) != nullptr;
  }
  ~ShopColourTable() {
    ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
    t.ForEach([&t](ResCap* c) {
      // The entry leaves the table before it is deleted, so the table never points to a freed
      // object; the managers go last.
      t.Remove(c);
      TLDelete(c);
    });
    DestroyParamManagers();
  }
  bool ok = false;
};

TEST_F(FrontEndTest, TheShopListShowsWhatThePlayerCannotAffordInColour66) {
  SoulLinks links;
  SetMenuManLinks(&links);
  ShopColourTable colours;
  ASSERT_TRUE(colours.ok);
  auto* list = Open<ZarnMenuDlgShopExtList>(u"X", u"shop", u"ZarnMenuDlgShopExtList");
  ASSERT_NE(list, nullptr);
  list->SetProperty(1004, VaRerezValue(0));
  // A float property is cut to a whole number, so 1.7 gives mode 1 and not 2.
  list->SetProperty(1009, VaRerezValue(1.7f));
  EXPECT_EQ(list->mode, 1);
  EzMenu::EzMenuDialog* row = list->FindDlgObj(u"button0_0")->GetNestedDialog();
  ASSERT_NE(row, nullptr);
  // Soul 100: a price of 100 plain, 101 in colour 66.
  list->SendEvent(2451, VaRerezValue(0), VaRerezValue(100));
  // An owned number of -1 means there is none to show, so the item text is hidden.
  list->SendEvent(2450, VaRerezValue(0), VaRerezValue(-1));
  list->SendEvent(1007, VaRerezValue(0), VaRerezValue(0));
  EXPECT_EQ(ShopText(row, u"text_param_price"), u"100");
  EXPECT_FALSE(row->FindDlgObj(u"text_param_item")->IsVisible());
  EXPECT_FALSE(row->FindDlgObj(u"text_sell")->IsVisible());
  EXPECT_TRUE(row->FindDlgObj(u"text_price")->IsVisible());
  list->SendEvent(2451, VaRerezValue(0), VaRerezValue(101));
  list->SendEvent(1007, VaRerezValue(0), VaRerezValue(0));
  // The colour is written into the text itself as a pair of tags around the number. The limit is
  // exact: 100 soul pays for 100, and 101 is one too many.
  EXPECT_EQ(ShopText(row, u"text_param_price"), u"#c[ffff5050]101#c");
  // Owned 99 with limit 99: in colour 66 with the limit check on, plain without.
  list->SendEvent(2450, VaRerezValue(0), VaRerezValue(99));
  list->SendEvent(2456, VaRerezValue(0), VaRerezValue(99));
  // Event 5001 switches the limit check. Reaching the limit is enough for the colour, 99 of 99,
  // and with the check off the same numbers show plain.
  list->SendEvent(5001, VaRerezValue(0), VaRerezValue(1));
  list->SendEvent(1007, VaRerezValue(0), VaRerezValue(0));
  EXPECT_EQ(ShopText(row, u"text_param_item"), u"#c[ffff5050]99#c");
  list->SendEvent(5001, VaRerezValue(0), VaRerezValue(0));
  list->SendEvent(1007, VaRerezValue(0), VaRerezValue(0));
  EXPECT_EQ(ShopText(row, u"text_param_item"), u"99");
  // A row that does not exist changes nothing; the scroll bar never shows.
  list->SendEvent(1007, VaRerezValue(7), VaRerezValue(0));
  // Made visible by hand first, so that the hidden state below must come from the list's own
  // update.
  list->FindDlgObj(u"scrollbar")->SetVisible(true);
  list->SetVisible(true);
  list->Update(kFrame);
  EXPECT_FALSE(list->FindDlgObj(u"scrollbar")->IsVisible());
}

TEST_F(FrontEndTest, TheSimpleShopSwallowsASecondSwitchWithinItsDelay) {
  auto* shop = Open<ZarnMenuDlgCustomShopSimple>(u"C", u"logo", u"ZarnMenuDlgCustomShopSimple");
  ASSERT_NE(shop, nullptr);
  shop->SetVisible(true);
  shop->SetActive(true);
  Press({162});
  shop->Update(kFrame);
  EXPECT_NEAR(shop->inputDelay, 0.3f, 1e-6f);
  // A second press of 162 within the delay is swallowed: the delay is not set again.
  Press({});
  shop->Update(kFrame);
  Press({162});
  for (tl_int32 i = 0; i < 4; ++i) shop->Update(kFrame);
  EXPECT_GT(shop->inputDelay, 0.0f);
  // Five updates after the first press leave 0.3 - 5/30, about 0.13, which is below this bound of
  // 0.15. Had the second press set the delay again, at least 0.2 would be left.
  EXPECT_LT(shop->inputDelay, 0.3f - 4.5f * kFrame);
  // About 0.1 s still remains after this update, so 151 is not read yet. It stays held, and one of
  // the ten updates below reads it once the delay has run out.
  Press({151});
  shop->Update(kFrame);
  EXPECT_EQ(menu->GetState(13), 0);
  for (tl_int32 i = 0; i < 10; ++i) shop->Update(kFrame);
  EXPECT_EQ(menu->GetState(13), 6);
  Press({});
}

TEST_F(FrontEndTest, TheFadePlateTakesTheFadeColour) {
  ZarnMenuDlgFadePlate plate;
  FadeMan::GetInstance()->SetLayerColour(0, FadeColour{1.2f, 0.5f, -0.1f, 1.0f});
  // A step of zero time makes the new layer colour current without moving any fade.
  FadeMan::GetInstance()->Update(0.0f);
  tl_uint32 colour = 0x12345678u;
  plate.AdjustColour(colour);
  // Each channel is clamped and then scaled to 255: red 1.2 becomes FF, green 0.5 becomes 80
  // (127.5 rounded up), blue -0.1 becomes 00. Alpha comes from the fade as well, so nothing of
  // 0x12345678 remains.
  EXPECT_EQ(colour, 0xFFFF8000u);
}

TEST_F(FrontEndTest, ResetTitleResultShowsTheTitleAgain) {
  // Starts from a nonzero result, so the 0 read back below must come from the reset.
  SetTitleResult(3);
  menu->SetState(20, 0);
  ResetTitleResult();
  EXPECT_EQ(GetTitleResult(), 0);
  EXPECT_EQ(GetTitleState(), 1);
  EXPECT_TRUE(IsTitleResult(0));
}

}  // namespace
}  // namespace NS_ZARN::widgettest
