// The general message dialog: answers by keys and by the pointer for each kind of type,
// the number picker's steps, format and clamped answer, the default cursor, the body's
// error-code line, the request's lifecycle through the owner's closing animation and the
// dismiss path, and every property value the scripts may send.
#include <string>
#include <utility>
#include <vector>

#include "Source/Menu/FrontEnd/ZarnMenuDlgGeneral.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/Widgets/tests/MenuWidgetFixture.h"
#include "Source/Res/Font/FontMan.h"
#include "tools/fontwrite/FontWriter.h"

namespace NS_ZARN::widgettest {
namespace {

using VaRerez::VaRerezValue;

// One update at 30 frames per second. The picker test counts its faster steps in these updates.
constexpr float kGenFrame = 1.0f / 30.0f;

// Numbers the tests rely on: msg is 880 - 400 = 480 units wide, and c0 and c1 are the two cursor
// places with left edges at 440 and 670. The cursor object itself starts on c0, so finding it at
// 670 proves that it was moved. The host shape's u16:0 matches gen, the first dialog. The owner
// test waits for the R03_close_menu scene to finish.
const char kGeneralLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape msg Text i16:400 i16:300 i16:880 i16:360 u8:1 u8:0 u16:0 i32:0 col:00FFFFFF u16:0 u8:0 u8:2 i32:0 u32:255\n"
    "shape num Text i16:600 i16:380 i16:680 i16:410 u8:1 u8:0 u16:0 i32:0 col:00FFFFFF u16:0 u8:0 u8:2 i32:0 u32:255\n"
    "shape b0 Text i16:450 i16:420 i16:600 i16:450 u8:1 u8:0 u16:0 i32:0 col:00FFFFFF u16:0 u8:0 u8:2 i32:0 u32:255\n"
    "shape b1 Text i16:680 i16:420 i16:830 i16:450 u8:1 u8:0 u16:0 i32:0 col:00FFFFFF u16:0 u8:0 u8:2 i32:0 u32:255\n"
    "shape c0 Null i16:440 i16:415 i16:610 i16:455\n"
    "shape c1 Null i16:670 i16:415 i16:840 i16:455\n"
    "shape bg Null i16:380 i16:280 i16:900 i16:470\n"
    "control st Static\n"
    "dialog gen n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object text_message msg st\nobject R03_bg bg st\nobject text_button0_0 b0 st\nobject text_button0_1 b1 st\n"
    "object cursor_button0_0 c0 st\nobject cursor_button0_1 c1 st\nobject text_number num st\n"
    "object arrow_up c0 st\nobject arrow_down c1 st\nobject cursor c0 st\n"
    "shape host Dialog i16:0 i16:0 i16:1280 i16:720 u16:0 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
    "dialog owner n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object type2 host st\n"
    "scene R03_close_menu 10\n"
    "scene R03_open_menu 10\n";

// A missing object gives an empty string. The buffer of 300 leaves room for the 120 letters of the
// longest body used below.
std::u16string GenText(const EzMenu::EzMenuDlgObj* object) {
  tl_wchar text[300] = {};
  if (object) object->GetText(text, 300);
  return std::u16string(text);
}

// Drives the dialog through the shared request object. Menu state 17 follows the request: it holds
// the type while waiting, 21 once answered and 0 when closed.
class GeneralDialogTest : public MenuWidgetTest {
 protected:
  void SetUp() override {
    MenuWidgetTest::SetUp();
    Load(kGeneralLayout);
    // The request object is shared by the whole program, so it is initialised for each test and no
    // earlier message or answer carries over.
    GenDlgCtrl::Get().Init(nullptr);
  }
  // A dialog of the type requested and set up, as the owner's script makes it.
  ZarnMenuDlgGeneral* Request(tl_int32 type, tl_int32 main = 41000, tl_int32 b0 = 1, tl_int32 b1 = 2) {
    GenDlgCtrl& request = GenDlgCtrl::Get();
    request.SetMessage(main, b0, b1);
    request.RequestDialog(type);
    auto* dialog = Open<ZarnMenuDlgGeneral>(u"G", u"gen", u"ZarnMenuDlgGeneral");
    if (!dialog) return nullptr;
    dialog->SetProperty(1004, VaRerezValue(type));
    dialog->SetProperty(8015, VaRerezValue(0));
    dialog->SetProperty(8016, VaRerezValue(0));
    return dialog;
  }
  // Holds the bits for one update and does not release them. Two calls with the same bits are a
  // hold; put an empty step between them for a new press.
  void Step(ZarnMenuDlgGeneral* dialog, std::initializer_list<tl_int32> bits) {
    Press(bits);
    dialog->Update(kGenFrame);
  }
  // -1 stands both for no answer yet and for a cancel on a type without buttons, so look at state
  // 17 to tell the two apart.
  tl_int32 Answer() const { return GenDlgCtrl::Get().Result_ButtonID; }
};

TEST_F(GeneralDialogTest, KeysAndPointerAnswerAsEachTypeAllows) {
  struct Case {
    tl_int32 type;
    std::vector<std::vector<tl_int32>> presses;
    tl_int32 pointerKey;  // -1: none; else a left click on type*10000 + key
    tl_int32 answer;
  };
  const Case cases[] = {
      {9, {{150}}, -1, 1},        // no buttons, reads input: decide 1
      {9, {{151}}, -1, -1},       // cancel -1
      {2, {{151}}, -1, 0},        // cancel with buttons: 0
      {2, {{145}, {150}}, -1, 2}, // the second button by keys: 2
      {2, {{136}, {136}, {150}}, -1, 2},
      {2, {}, 1, 0},              // a click on the second button cancels: 0
      {2, {}, 0, 1},
      {1, {{145}, {150}}, -1, 1}, // one button: the cursor cannot move
  };
  for (const Case& c : cases) {
    ZarnMenuDlgGeneral* dialog = Request(c.type);
    ASSERT_NE(dialog, nullptr);
    for (const auto& bits : c.presses) {
      // Releases the keys for one update, so the repeated 136 in the table counts as two presses.
      Step(dialog, {});
      std::vector<tl_int32> held(bits);
      Press({});
      // Press takes an initializer list, which a vector cannot supply at run time, so the bits are
      // set in the input words directly after clearing them. Bit 150 lands in word 150 / 32 = 4 at
      // position 150 % 32 = 22.
      for (tl_int32 b : held) words[b / 32] |= 1u << (b % 32);
      dialog->Update(kGenFrame);
    }
    // For type 2 the second button has the key 2 * 10000 + 1 = 20001. Clicking it gives 0, while
    // choosing it by keys gives 2.
    if (c.pointerKey >= 0) dialog->OnInput(ZarnMenuDialog::kLeftClick, c.type * 10000 + c.pointerKey, MenuPointerInfo());
    EXPECT_EQ(Answer(), c.answer) << "type " << c.type;
    EXPECT_EQ(menu->GetState(17), 21) << "type " << c.type;
    EXPECT_EQ(menu->GetState(102), c.answer) << "type " << c.type;
    system.CloseDialog(u"G", VaRerezValue(0), true);
    Press({});
  }
}

TEST_F(GeneralDialogTest, TypesWithoutInputAndUnknownTypesReadNothing) {
  for (tl_int32 type : {6, 10, 11, -1, 1000}) {
    ZarnMenuDlgGeneral* dialog = Request(type);
    ASSERT_NE(dialog, nullptr);
    // Made visible by force, so that a hidden box cannot be the reason why the keys go unread.
    dialog->SetVisible(true);
    Step(dialog, {150});
    Step(dialog, {151});
    EXPECT_EQ(Answer(), -1) << "type " << type;
    // State 17 still equal to the type means that the request is waiting and was not answered,
    // which -1 alone would not show.
    EXPECT_EQ(menu->GetState(17), type) << "type " << type;
    if (type > 10 || type < 0) {
      Press({});
      dialog->SetProperty(8015, VaRerezValue(0));
      // Event 8015 shows the box only if its type is the one requested, so the visibility has to
      // agree with state 17.
      EXPECT_EQ(dialog->IsVisible(), menu->GetState(17) == type);
      EXPECT_FALSE(dialog->IsActive()) << "type " << type;
    }
    system.CloseDialog(u"G", VaRerezValue(0), true);
  }
}

TEST_F(GeneralDialogTest, TheNumberPickerStepsFasterWhileHeldAndShowsTheRange) {
  // The arguments are value, lowest and highest. The range is set before the request, and the
  // number is padded to the digits of the highest: 5 shows as 05 up to 50 and as 005 up to 100.
  GenDlgCtrl::SetNumberRange(5, 0, 50);
  ZarnMenuDlgGeneral* dialog = Request(3);
  ASSERT_NE(dialog, nullptr);
  Step(dialog, {});
  EXPECT_EQ(GenText(dialog->FindDlgObj(u"text_number")), u"05");
  // The number under the cursor is copied to the request while the box is open, not just when it
  // is confirmed.
  EXPECT_EQ(GenDlgCtrl::Get().liveSpinValue, 5);
  system.CloseDialog(u"G", VaRerezValue(0), true);
  GenDlgCtrl::SetNumberRange(5, 0, 100);
  dialog = Request(3);
  Step(dialog, {});
  EXPECT_EQ(GenText(dialog->FindDlgObj(u"text_number")), u"005");
  system.CloseDialog(u"G", VaRerezValue(0), true);
  // Held up (146 with the stopping up 134): 1 x 10, 2 x 10, 10 x 10, then 20.
  GenDlgCtrl::SetNumberRange(0, 0, 9999);
  dialog = Request(3);
  // Totals after each phase of one unbroken hold: 10 x 1 = 10, then 10 x 2 more = 30, then 10 x 10
  // more = 130, then one step of 20 = 150.
  const tl_int32 after[] = {10, 30, 130, 150};
  const tl_int32 counts[] = {10, 10, 10, 1};
  for (tl_int32 phase = 0; phase < 4; ++phase) {
    for (tl_int32 i = 0; i < counts[phase]; ++i) Step(dialog, {146, 134});
    EXPECT_EQ(dialog->spinValue, after[phase]) << "phase " << phase;
  }
  // Released: the next press steps by 1 again.
  Step(dialog, {});
  Step(dialog, {146, 134});
  EXPECT_EQ(dialog->spinValue, 151);
  // Wrapping only with the fresh-press bits; the held ones stop at the ends.
  dialog->spinValue = 9999;
  Step(dialog, {});
  Step(dialog, {134});
  EXPECT_EQ(dialog->spinValue, 9999);
  Step(dialog, {142});
  EXPECT_EQ(dialog->spinValue, 0);
  Step(dialog, {143});
  EXPECT_EQ(dialog->spinValue, 9999);
  // The confirmed number is in the range even when a script set it outside.
  dialog->SetProperty(8013, VaRerezValue(20000));
  // Property 8013 puts 20000 in the picker, and the confirmed answer comes out as 9999, the top of
  // the range.
  Step(dialog, {150});
  EXPECT_EQ(GenDlgCtrl::Get().Result_SpinVal, 9999);
  EXPECT_EQ(Answer(), 1);
}

TEST_F(GeneralDialogTest, TheDefaultCursorAndTheErrorCodeLine) {
  // State 84 names the button the cursor starts on. 5 picks the second one, index 1, for a type
  // with two buttons, while the one-button type further down starts at 0.
  menu->SetState(84, 5);
  ZarnMenuDlgGeneral* dialog = Request(2);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->cursorIndex, 1);
  // The cursor sits on the chosen button's place; the places keep their layout rectangles.
  Step(dialog, {});
  const EzMenu::EzMenuRect on = dialog->FindDlgObj(u"cursor")->GetRect();
  EXPECT_EQ(on.left, 670.0f);
  EXPECT_EQ(on.top, 415.0f);
  EXPECT_EQ(on.right, 840.0f);
  EXPECT_EQ(on.bottom, 455.0f);
  system.CloseDialog(u"G", VaRerezValue(0), true);
  dialog = Request(1);
  EXPECT_EQ(dialog->cursorIndex, 0);
  GenDlgCtrl::Get().SetTrophyError(0x1F);
  Step(dialog, {});
  const std::u16string body = GenText(dialog->FindDlgObj(u"text_message"));
  // Stops the test before size() - 5 could wrap around in the calls below.
  ASSERT_GE(body.size(), 5u);
  // The code 0x1F is added to the body as lower-case hex in brackets on a line of its own.
  EXPECT_EQ(body.substr(body.size() - 5), u"\n(1f)");
  EXPECT_EQ(body.substr(0, body.size() - 5), u"?Dialog?");
  EXPECT_EQ(GenText(dialog->FindDlgObj(u"text_button0_0")), u"?Dialog?");
}

TEST_F(GeneralDialogTest, TheOwnerClosesAfterItsAnimationAndADismissClosesAtOnce) {
  auto* owner = Open<ZarnMenuDlgGeneralOwner>(u"O", u"owner", u"ZarnMenuDlgGeneralOwner");
  ASSERT_NE(owner, nullptr);
  EXPECT_TRUE(IsGeneralDialogOwnerPresent());
  EXPECT_EQ(ZarnMenuDlgGeneralOwner::GetOpen(), owner);
  ZarnMenuDlgGeneral* dialog = Request(2);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(menu->GetState(17), 2);
  Step(dialog, {150});
  EXPECT_EQ(menu->GetState(17), 21);
  // Tells the owner to close. Its next update starts the closing scene, but the request stays at
  // 21 until that scene has played.
  owner->SetProperty(1016, VaRerezValue(1));
  owner->Update(kGenFrame);
  EXPECT_EQ(SceneIn(owner), "R03_close_menu");
  EXPECT_EQ(menu->GetState(17), 21);
  tl_int32 frames = 0;
  while (menu->GetState(17) != 0 && frames < 1000) {
    // The system update advances the scene and the owner's update then notices its end, so the
    // loop needs both. The cap of 1000 ends it if the scene never finishes.
    system.Update(kGenFrame);
    owner->Update(kGenFrame);
    ++frames;
  }
  EXPECT_EQ(menu->GetState(17), 0);
  EXPECT_GT(frames, 1);
  // The answer outlives the closing, so a caller can still read it once state 17 is 0.
  EXPECT_EQ(Answer(), 1);
  system.CloseDialog(u"G", VaRerezValue(0), true);
  // A dismiss, allowed by state 137: closed at once, the answer stays pending.
  GenDlgCtrl::SetOwnedByMenu(1);
  dialog = Request(2);
  Step(dialog, {154});
  EXPECT_EQ(menu->GetState(17), 0);
  EXPECT_EQ(menu->GetState(136), 1);
  // A dismiss is not an answer: the button id keeps its -1, and state 136 and WasDismissed report
  // what happened.
  EXPECT_EQ(Answer(), -1);
  EXPECT_TRUE(GenDlgCtrl::WasDismissed());
  // Without 137 the dismiss input does nothing.
  system.CloseDialog(u"G", VaRerezValue(0), true);
  GenDlgCtrl::SetOwnedByMenu(0);
  dialog = Request(2);
  Step(dialog, {154});
  EXPECT_EQ(menu->GetState(17), 2);
  // Event 1005 tears the request down.
  dialog->SetProperty(1005, VaRerezValue(0));
  EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, 0);
  system.CloseDialog(u"O", VaRerezValue(0), true);
  EXPECT_FALSE(IsGeneralDialogOwnerPresent());
  // The shared pointer to the open owner must be cleared with the dialog, or later calls would
  // follow a destroyed object.
  EXPECT_EQ(ZarnMenuDlgGeneralOwner::GetOpen(), nullptr);
}

TEST_F(GeneralDialogTest, ANestedBoxKeepsItsPlacesInsideTheOwner) {
  auto* owner = Open<ZarnMenuDlgGeneralOwner>(u"O", u"owner", u"ZarnMenuDlgGeneralOwner");
  ASSERT_NE(owner, nullptr);
  system.Update(kGenFrame);
  // Puts a gen box named gen2 into the owner's type2 object, using the same class as the
  // stand-alone box.
  system.CreateNestedDialog(u"O", u"type2", u"gen", u"gen2", u"ZarnMenuDlgGeneral");
  auto* dialog = dynamic_cast<ZarnMenuDlgGeneral*>(system.FindDialog(u"gen2"));
  ASSERT_NE(dialog, nullptr);
  GenDlgCtrl::Get().RequestDialog(2);
  dialog->SetProperty(1004, VaRerezValue(2));
  // Sent to the owner, not to the box. The nested box becoming visible shows that the owner passes
  // these events on.
  owner->SetProperty(8015, VaRerezValue(0));
  owner->SetProperty(8016, VaRerezValue(0));
  EXPECT_TRUE(dialog->IsVisible());
  // Several updates, because an offset added again on every frame would show as a drifting
  // position.
  for (tl_int32 i = 0; i < 3; ++i) {
    system.Update(kGenFrame);
  }
  EzMenu::EzMenuDlgObj* cursor = dialog->FindDlgObj(u"cursor");
  EzMenu::EzMenuRect r = cursor->GetRect();
  // Converts the rectangle in place. The host lies at 0, 0, so the screen position has to equal
  // the layout's 440 to 610.
  cursor->LocalToScreen(r);
  EXPECT_EQ(r.left, 440.0f);
  EXPECT_EQ(r.top, 415.0f);
  EXPECT_EQ(r.right, 610.0f);
  EzMenu::EzMenuDlgObj* bg = dialog->FindDlgObj(u"R03_bg");
  r = bg->GetRect();
  bg->LocalToScreen(r);
  EXPECT_EQ(r.left, 380.0f);
  EXPECT_EQ(r.bottom, 470.0f);
  system.CloseDialog(u"O", VaRerezValue(0), true);
}

// With the game's fonts loaded, the box widens for a body wider than it as the menu
// font printer measures it: the message box is 480 units wide and takes 96 letters of
// the 10-point font (5 units each).
TEST_F(GeneralDialogTest, ABodyWiderThanItsBoxWidensTheBoxByTheMeasuredWidth) {
  // Created in this test alone, so in the other tests of this file the box is sized without a
  // loaded font.
  ASSERT_TRUE(FontMan::Create(nullptr));
  const std::vector<tl_uint8> ccm = GWTools::WriteCcm(GWTools::MakeGridCcm({{0x20, 0x7E, 0}}, 24, 12, 256));
  FontResCap* font = FontMan::GetInstance()->LoadFont(u"GWFont24", 1, ccm.data(), static_cast<tl_uint32>(ccm.size()));
  ASSERT_NE(font, nullptr);
  const std::u16string shortBody(90, u'a'), longBody(120, u'a');
  // 90 letters are 450 units and fit into 480, so the scale stays 1. 120 letters are 600 units,
  // and 600 / 480 = 1.25.
  for (const auto& [body, scale] : {std::make_pair(shortBody, 1.0f), std::make_pair(longBody, 1.25f)}) {
    GenDlgCtrl& request = GenDlgCtrl::Get();
    request.SetMessage(41000, 1, 2);
    // The request keeps a bare pointer into body, so body has to live until the dialog is closed.
    // The pointer is set to null after the loop, when the strings in the list are gone.
    request.mainText = body.c_str();
    request.RequestDialog(2);
    auto* dialog = Open<ZarnMenuDlgGeneral>(u"G", u"gen", u"ZarnMenuDlgGeneral");
    ASSERT_NE(dialog, nullptr);
    dialog->SetProperty(1004, VaRerezValue(2));
    dialog->SetProperty(8015, VaRerezValue(0));
    dialog->SetProperty(8016, VaRerezValue(0));
    Step(dialog, {});
    EXPECT_EQ(GenText(dialog->FindDlgObj(u"text_message")), body);
    EXPECT_FLOAT_EQ(dialog->hScale, scale) << body.size();
    const EzMenu::EzMenuRect r = dialog->FindDlgObj(u"text_message")->GetRect();
    // The text object itself grows with the scale: 480 x 1.25 = 600, just the measured width of
    // the long body.
    EXPECT_FLOAT_EQ(r.right - r.left, 480.0f * scale) << body.size();
    system.CloseDialog(u"G", VaRerezValue(0), true);
    system.Update(kGenFrame);
  }
  GenDlgCtrl::Get().mainText = nullptr;
  // The font is released while its manager still exists.
  FontMan::GetInstance()->ReleaseFont(font);
  FontMan::Destroy();
}

TEST_F(GeneralDialogTest, EveryPropertyValueIsTakenWithoutHarm) {
  const VaRerezValue values[] = {VaRerezValue(0), VaRerezValue(-1), VaRerezValue(11), VaRerezValue(1000),
                                 VaRerezValue(0x7FFFFFFF), VaRerezValue(-2.5f), VaRerezValue(1e30f),
                                 VaRerez::VaRerezMakeStringValue(TLGetDefaultHeap(), u"text")};
  // 1005 comes last because it tears the request down; the properties before it meet a live one.
  const tl_int32 ids[] = {1001, 1002, 1003, 1004, 8010, 8011, 8012, 8013, 8015, 8016, 1005};
  for (const VaRerezValue& v : values) {
    ZarnMenuDlgGeneral* dialog = Request(3);
    ASSERT_NE(dialog, nullptr);
    for (tl_int32 id : ids) {
      dialog->SetProperty(id, v);
      // A property may have hidden the box, so it is shown again for the keys and clicks to reach
      // the picker.
      dialog->SetVisible(true);
      for (tl_int32 bit : {142, 143, 144, 145, 150}) {
        Step(dialog, {bit});
        // The key is built from the dialog's current type, since property 1004 may just have
        // changed it.
        dialog->OnInput(ZarnMenuDialog::kLeftRepeat, dialog->type * 10000 + 2, MenuPointerInfo());
      }
    }
    // A reversed range keeps every step between its two ends.
    dialog->SetProperty(8011, VaRerezValue(0));
    dialog->SetProperty(8012, VaRerezValue(10));
    dialog->SetProperty(8013, VaRerezValue(5));
    // Starting from 5, forty steps would pass 10 even at 1 per step, so the bounds are put to the
    // test.
    for (tl_int32 i = 0; i < 40; ++i) {
      Step(dialog, {134});
      EXPECT_GE(dialog->spinValue, 0);
      EXPECT_LE(dialog->spinValue, 10);
    }
    system.CloseDialog(u"G", VaRerezValue(0), true);
  }
}

}  // namespace
}  // namespace NS_ZARN::widgettest
