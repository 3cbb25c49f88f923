#include "Source/Menu/FrontEnd/ZarnMenuDlgGeneral.h"

#include "ApplicationLibrary/EzMenu/CMenuShape.h"
#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuSound.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/System/ZarnMenuDc.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgGeneral, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgGeneralOwner, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgGeneral::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgGeneral>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgGeneral::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgGeneralOwner::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgGeneralOwner>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgGeneralOwner::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

void MeasureWithMenuFont(tl_int32 sizeIndex, const tl_wchar* text, tl_int32 style, float* width, float* height) {
  MeasureMenuText(sizeIndex, text, static_cast<tl_int16>(style), width, height);
}

GeneralDialogTextMeasurer g_generalMeasurer = &MeasureWithMenuFont;
ZarnMenuDlgGeneralOwner* g_openOwner = nullptr;

const tl_wchar* const kGeneralObjectNames[ZarnMenuDlgGeneral::kObjectCount] = {
    u"text_message", u"R03_bg", u"R03_note_line", u"text_button0_0", u"text_button0_1", u"cursor_button0_0",
    u"cursor_button0_1"};

tl_int32 GeneralState(tl_int32 n) {
  const MenuMan* menu = MenuMan::GetInstance();
  return menu ? menu->GetState(n) : 0;
}
void SetGeneralState(tl_int32 n, tl_int32 value) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(n, value);
}

// Integers as they are, floats truncated, other kinds 0.
tl_int32 GeneralInt(const VaRerez::VaRerezValue& value) { return MenuPropertyInt(value); }

void AppendMsgText(TLString& out, const MsgText& text) {
  for (tl_size i = 0, n = text.Length(); i < n; ++i) out.push_back(text.At(i));
}

// The rectangle stretched horizontally by s about the box of width w.
EzMenu::EzMenuRect Stretched(const EzMenu::EzMenuRect& r, float s, float w) {
  EzMenu::EzMenuRect out = r;
  const float shift = (w * s - w) / 2.0f;
  out.left = r.left * s - shift;
  out.right = r.right * s - shift;
  return out;
}

// Events 8015 and 8016 to every nested general dialog of the open owner.
void RefreshGeneralDialogs() {
  if (ZarnMenuDlgGeneralOwner* owner = ZarnMenuDlgGeneralOwner::GetOpen()) {
    owner->SetProperty(8015, VaRerez::VaRerezValue(0));
    owner->SetProperty(8016, VaRerez::VaRerezValue(0));
  }
}

}  // namespace

void SetGeneralDialogTextMeasurer(GeneralDialogTextMeasurer measurer) {
  g_generalMeasurer = measurer ? measurer : &MeasureWithMenuFont;
}

// ---------------------------------------------------------------------------------------
// The dialog of one type

ZarnMenuDlgGeneral::~ZarnMenuDlgGeneral() {
  DbgMenuRemoveOwned(debugNode_);
  GetMenuManLinks().BlockTalkInput(0.5f);
}

tl_uint32 ZarnMenuDlgGeneral::Flags() const { return GenDlgCtrl::GetTypeFlags(type); }

bool ZarnMenuDlgGeneral::IsActiveType() const {
  return GeneralState(17) == type && (Flags() & GenDlgCtrl::kFlagActive) != 0;
}

void ZarnMenuDlgGeneral::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  switch (id) {
    case 1001:
      spinMax = 99;
      spinMin = 0;
      break;
    case 1004:
      type = GeneralInt(value);
      SetUp();
      break;
    case 1005:
      if (auto* system = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) system->ClearLayoutCheckEntries();
      DbgMenuRemoveOwned(debugNode_);
      GenDlgCtrl::Get().ClearRequest();
      break;
    case 8010:
      cursorIndex = GeneralInt(value);
      break;
    case 8011:
      spinMax = GeneralInt(value);
      break;
    case 8012:
      spinMin = GeneralInt(value);
      break;
    case 8013:
      spinValue = GeneralInt(value);
      GenDlgCtrl::Get().Result_SpinVal = spinValue;
      break;
    case 8015:
      SetVisible(GeneralState(17) == type);
      break;
    case 8016:
      SetActive(IsActiveType());
      break;
    default:
      break;
  }
}

void ZarnMenuDlgGeneral::SetUp() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (FindDlgObj(u"cursor") && system) {
    AttachCursorDialog(u"cursor", system, this);
    hasCursor = true;
  }
  for (tl_int32 i = 0; i < kObjectCount; ++i) objects[i] = FindDlgObj(kGeneralObjectNames[i]);
  // Only the known types have pointer targets (their keys stay far from overflow).
  const bool known = type >= 0 && type <= 10;
  const tl_int32 keyBase = known ? type * 10000 : 0;
  if (known) AddMenuDialogEntry(this, keyBase + 99999999);
  auto* zarn = known ? dynamic_cast<ZarnMenuSys*>(system) : nullptr;
  if (zarn) {
    if (objects[kButton0]) zarn->AddLayoutCheckEntry(objects[kButton0], this, keyBase, 0.0f, 0.0f);
    if (objects[kButton1]) zarn->AddLayoutCheckEntry(objects[kButton1], this, keyBase + 1, 0.0f, 0.0f);
    if (Flags() & GenDlgCtrl::kFlagNumber) {
      const LayoutCheckSettings repeat = InitLayoutCheckSettings('B');
      if (EzMenu::EzMenuDlgObj* up = FindDlgObj(u"arrow_up")) zarn->AddLayoutCheckEntryFrom(this, keyBase + 2, &repeat, up);
      if (EzMenu::EzMenuDlgObj* down = FindDlgObj(u"arrow_down")) {
        zarn->AddLayoutCheckEntryFrom(this, keyBase + 3, &repeat, down);
      }
    }
  }
  for (tl_int32 i = 0; i < kObjectCount; ++i) {
    if (objects[i]) baseRects[i] = objects[i]->GetRect();
  }
  baseDialogRect = GetRect();
  if (Flags() & GenDlgCtrl::kFlagButton1) {
    const tl_int32 preferred = GeneralState(84);
    cursorIndex = preferred < 0 ? 0 : (preferred > 1 ? 1 : preferred);
  } else {
    cursorIndex = 0;
  }
  upSteps = 0;
  downSteps = 0;
  spinValue = GeneralState(124);
  spinMax = GeneralState(122) == 0 ? 99 : GeneralState(122);
  spinMin = GeneralState(123);
  SetGeneralState(102, -1);
  SetGeneralState(136, 0);
  if ((Flags() & GenDlgCtrl::kFlagLoading) && system) {
    system->PlayDialogAnimation(GetName(), u"R03_loading", 1.0f, 1, EzMenu::detail::EzMenuSystemImpl::SceneMode::kLooped);
  }
  MenuMan* menu = MenuMan::GetInstance();
  if (DbgMenuStaticLabelNode* root = menu ? menu->GetDebugNode() : nullptr) {
    tl_wchar label[64];
    TLFormatW(label, 64, u"汎用ダイアログ|ZarnMenuDlgGeneral %d", type);
    DbgMenuRemoveOwned(debugNode_);
    // The label is formatted here: the node keeps a copy of it.
    debugNode_ = AddDbgMenuLabelNode(root, label);
  }
}

void ZarnMenuDlgGeneral::SendCursorEvent(tl_int32 event) {
  if (hasCursor) SendEventToNestedDialog(FindDlgObj(u"cursor"), GetMenuSystem(), event);
}

void ZarnMenuDlgGeneral::StepNumber(bool up, bool wrap) {
  if (!(Flags() & GenDlgCtrl::kFlagNumber)) return;
  tl_int32& steps = up ? upSteps : downSteps;
  ++steps;
  const tl_int32 step = steps <= 10 ? 1 : (steps <= 20 ? 2 : (steps <= 30 ? 10 : 20));
  const tl_int32 before = spinValue;
  // The range as the request gave it; a reversed one (minimum above maximum) still ends
  // every step inside the two values.
  const tl_int32 low = spinMin < spinMax ? spinMin : spinMax;
  const tl_int32 high = spinMin < spinMax ? spinMax : spinMin;
  const tl_int64 next = static_cast<tl_int64>(spinValue) + (up ? step : -step);
  if (up) {
    spinValue = next > high ? (wrap ? low : high) : static_cast<tl_int32>(next);
  } else {
    spinValue = next < low ? (wrap ? high : low) : static_cast<tl_int32>(next);
  }
  if (spinValue != before) MenuSound::Play(0, 2);
}

void ZarnMenuDlgGeneral::MoveCursor(bool right, bool wrap) {
  if (!(Flags() & GenDlgCtrl::kFlagActive)) return;
  const tl_int32 last = -1 + ((Flags() & GenDlgCtrl::kFlagButton0) ? 1 : 0) + ((Flags() & GenDlgCtrl::kFlagButton1) ? 1 : 0);
  if (last < 0) return;
  const tl_int32 before = cursorIndex;
  if (right) {
    cursorIndex = cursorIndex + 1 > last ? (wrap ? 0 : last) : cursorIndex + 1;
  } else {
    cursorIndex = cursorIndex - 1 < 0 ? (wrap ? last : 0) : cursorIndex - 1;
  }
  if (cursorIndex != before) {
    MenuSound::Play(0, 2);
    SendCursorEvent(8060);
  }
}

void ZarnMenuDlgGeneral::Decide() {
  SendCursorEvent(8061);
  GenDlgCtrl& request = GenDlgCtrl::Get();
  request.SetResultButton(cursorIndex + 1);
  // A number outside the range never becomes the answer.
  const tl_int32 low = spinMin < spinMax ? spinMin : spinMax;
  const tl_int32 high = spinMin < spinMax ? spinMax : spinMin;
  if ((Flags() & GenDlgCtrl::kFlagNumber) && (spinValue < low || spinValue > high)) {
    spinValue = spinValue < low ? low : high;
  }
  request.Result_SpinVal = spinValue;
  SetGeneralState(17, GenDlgCtrl::kClosingType);
  MenuSound::Play(100, 2);
}

void ZarnMenuDlgGeneral::Cancel() {
  SendCursorEvent(8062);
  const bool buttons = (Flags() & (GenDlgCtrl::kFlagButton0 | GenDlgCtrl::kFlagButton1)) != 0;
  cursorIndex = buttons ? 0 : -1;
  spinValue = -1;
  GenDlgCtrl& request = GenDlgCtrl::Get();
  request.SetResultButton(cursorIndex);
  request.Result_SpinVal = -1;
  SetGeneralState(17, GenDlgCtrl::kClosingType);
  MenuSound::Play(200, 2);
}

void ZarnMenuDlgGeneral::Dismiss() {
  if (GeneralState(137) == 0) return;
  SetGeneralState(136, 1);
  spinMax = 99;
  spinMin = 0;
  MenuSound::Play((Flags() & GenDlgCtrl::kFlagButton1) ? 200 : 100, 2);
}

void ZarnMenuDlgGeneral::ReadKeys() {
  const bool number = (Flags() & GenDlgCtrl::kFlagNumber) != 0;
  if (number) {
    if (!TestInputBit(146) && !upArrowHeld) upSteps = 0;
    if (!TestInputBit(147) && !downArrowHeld) downSteps = 0;
  }
  if (number && TestInputBit(142)) {
    StepNumber(true, true);
  } else if (number && TestInputBit(143)) {
    StepNumber(false, true);
  } else if (number && TestInputBit(134)) {
    StepNumber(true, false);
  } else if (number && TestInputBit(135)) {
    StepNumber(false, false);
  } else if (TestInputBit(144)) {
    MoveCursor(false, true);
  } else if (TestInputBit(137)) {
    MoveCursor(false, false);
  } else if (TestInputBit(145)) {
    MoveCursor(true, true);
  } else if (TestInputBit(136)) {
    MoveCursor(true, false);
  } else if (TestInputBit(150)) {
    Decide();
  } else if (TestInputBit(151)) {
    Cancel();
  } else if (TestInputBit(154)) {
    Dismiss();
  }
}

void ZarnMenuDlgGeneral::Layout() {
  const GenDlgCtrl& request = GenDlgCtrl::Get();
  const MsgMan* messages = MsgMan::GetInstance();
  TLString raw;
  if (request.mainText) {
    AppendLiteralMenuText(raw, request.mainText);
  } else if (messages) {
    AppendMsgText(raw, request.UI_IsUseEventMsgCate == 1 ? messages->GetActionEventInfo(request.UI_MainID)
                                                          : messages->GetDialog(request.UI_MainID));
  } else {
    raw = request.UI_IsUseEventMsgCate == 1 ? u"?ActionEventInfo?" : u"?Dialog?";
  }
  body_.clear();
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (tags) {
    TLString expanded;
    body_ = tags->ExpandTags(raw.c_str(), expanded);
  } else {
    body_ = raw;
  }
  if (request.trophyError >= 1) {
    tl_wchar line[24];
    TLFormatW(line, 24, u"\n(%x)", request.trophyError);
    body_ += line;
  }
  const EzMenu::EzMenuRect& box = baseRects[kMessage];
  const float w = box.right - box.left;
  const float h = box.bottom - box.top;
  float textWidth = 0.0f, textHeight = 0.0f;
  if (g_generalMeasurer && objects[kMessage]) {
    const EzMenu::DynamicUI::CMenuShape* shape = objects[kMessage]->GetShape();
    g_generalMeasurer(shape ? shape->GetFont() : 7, body_.c_str(), shape ? shape->GetLineSetting() : 0, &textWidth,
                      &textHeight);
  }
  hScale = w > 0.0f ? (w > textWidth ? w : textWidth) / w : 1.0f;
  extraHeight = (h > textHeight ? h : textHeight) - h;
  vRatio = h > 0.0f ? (h > textHeight ? h : textHeight) / h : 1.0f;
  const tl_uint32 flags = Flags();
  auto place = [&](tl_int32 i, float down, bool bottomOnly) {
    if (!objects[i]) return;
    EzMenu::EzMenuRect r = Stretched(baseRects[i], hScale, w);
    if (bottomOnly) {
      r.bottom += down;
    } else {
      r.top += down;
      r.bottom += down;
    }
    objects[i]->SetRect(r);
  };
  if (flags & GenDlgCtrl::kFlagBody) {
    if (objects[kMessage]) objects[kMessage]->SetText(body_.c_str());
    place(kMessage, 0.0f, false);
    place(kBg, extraHeight, true);
    place(kNoteLine, 0.0f, false);
  }
  const tl_int32 buttonIds[2] = {request.UI_Button0ID, request.UI_Button1ID};
  for (tl_int32 b = 0; b < 2; ++b) {
    if (!(flags & (b == 0 ? GenDlgCtrl::kFlagButton0 : GenDlgCtrl::kFlagButton1))) continue;
    EzMenu::EzMenuDlgObj* text = objects[kButton0 + b];
    if (text) {
      TLString caption;
      if (messages) {
        AppendMsgText(caption, messages->GetDialog(buttonIds[b]));
      } else {
        caption = u"?Dialog?";
      }
      text->SetText(caption.c_str());
    }
    place(kButton0 + b, extraHeight, false);
    place(kCursor0 + b, extraHeight, false);
  }
  if (flags & GenDlgCtrl::kFlagNumber) {
    if (spinMax < 100) {
      SetDlgObjTextFormat(u"text_number", u"%02d", spinValue);
    } else {
      SetDlgObjTextFormat(u"text_number", u"%03d", spinValue);
    }
  }
  // The dialog moved up by e (growing upward) or e / 2 from where it stood before any
  // move: the framework places a nested dialog on its host itself, so only the change of
  // the shift is applied.
  const float up = (flags & GenDlgCtrl::kFlagGrowUp) ? extraHeight : extraHeight / 2.0f;
  if (up != appliedShift_) {
    EzMenu::EzMenuRect own = GetRect();
    own.top -= up - appliedShift_;
    own.bottom -= up - appliedShift_;
    SetRect(own);
    appliedShift_ = up;
  }
}

void ZarnMenuDlgGeneral::Update(float dt) {
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  GenDlgCtrl& request = GenDlgCtrl::Get();
  // Keys only for the type that is up and reads input (types 6 and 10, and the unknown
  // types above 10, read none).
  if (request.IsDisableInput == 0 && GeneralState(35) == 0 && IsActiveType()) ReadKeys();
  Layout();
  if (Flags() & GenDlgCtrl::kFlagCursor) {
    if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
      tl_wchar place[24];
      TLFormatW(place, 24, u"cursor_button0_%d", cursorIndex);
      system->CopyDlgObjRect(GetName(), u"cursor", place);
    }
  }
  request.liveSpinValue = spinValue;
  if ((GeneralState(17) != 0 || IsGeneralDialogOwnerPresent()) && GeneralState(136) == 1) {
    cursorIndex = 0;
    spinValue = -1;
    SetGeneralState(17, 0);
  }
}

void ZarnMenuDlgGeneral::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  if (!IsActiveType() || GenDlgCtrl::Get().IsDisableInput != 0 || GeneralState(35) != 0 || !IsActive()) return;
  const tl_int32 base = type * 10000;
  if (event == kLeftRepeat) {
    upArrowHeld = false;
    downArrowHeld = false;
  }
  if (event == kLeftClick && key == base) {
    Decide();
  } else if (event == kLeftClick && key == base + 1) {
    Cancel();
  } else if (event == kLeftRepeat && key == base + 2) {
    upArrowHeld = true;
    StepNumber(true, info.repeatAtPress != 0);
  } else if (event == kLeftRepeat && key == base + 3) {
    downArrowHeld = true;
    StepNumber(false, info.repeatAtPress != 0);
  } else if (event == kRightClick && key == base + 99999999) {
    Cancel();
  } else if (event == kEntered && (key == base || key == base + 1)) {
    const tl_int32 before = cursorIndex;
    cursorIndex = key - base;
    if (cursorIndex != before) MenuSound::Play(0, 2);
  }
}

// ---------------------------------------------------------------------------------------
// The owner

ZarnMenuDlgGeneralOwner::ZarnMenuDlgGeneralOwner() {
  SetGeneralDialogOwnerPresent(true);
  SetGeneralDialogOwnerRefresh(&RefreshGeneralDialogs);
}

ZarnMenuDlgGeneralOwner::~ZarnMenuDlgGeneralOwner() {
  if (g_openOwner == this) g_openOwner = nullptr;
  SetGeneralDialogOwnerPresent(false);
}

ZarnMenuDlgGeneralOwner* ZarnMenuDlgGeneralOwner::GetOpen() { return g_openOwner; }

void ZarnMenuDlgGeneralOwner::OnOpen() { g_openOwner = this; }

void ZarnMenuDlgGeneralOwner::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  if (id == 1016) {
    const tl_int32 v = GeneralInt(value);
    if (v == 0) requestedAnim = 1;
    if (v == 1) requestedAnim = 2;
    return;
  }
  if (id != 8015 && id != 8016) return;
  for (tl_uint32 i = 0; i < GetDlgObjCount(); ++i) {
    EzMenu::EzMenuDlgObj* object = GetDlgObjAt(i);
    if (EzMenu::EzMenuDialog* nested = object ? object->GetNestedDialog() : nullptr) nested->SetProperty(id, value);
  }
}

void ZarnMenuDlgGeneralOwner::Update(float dt) {
  if (GeneralState(17) == 0 && !IsGeneralDialogOwnerPresent()) return;
  ZarnMenuDialog::Update(dt);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const bool busy = system && system->QueryDialogAnimationPlaying(GetName(), 0).AsInt() != 0;
  if (requestedAnim != currentAnim) {
    if (busy) {
      SetAnimationSpeed(-1.0f, 0);
    } else if (system && requestedAnim != 0) {
      system->PlayDialogAnimation(GetName(), requestedAnim == 1 ? u"R03_open_menu" : u"R03_close_menu", 1.0f, 0);
    }
    currentAnim = requestedAnim;
  } else if (!busy && currentAnim == 2) {
    SetGeneralState(17, 0);
    currentAnim = 0;
    requestedAnim = 0;
  }
  GetMenuManLinks().ClearPlayerMenuFlag();
}

}  // namespace NS_ZARN
