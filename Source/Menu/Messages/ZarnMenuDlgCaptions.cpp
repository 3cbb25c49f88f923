/*
 * Runs four text dialogs (briefing, caption, text effects and map name) from the numbered states,
 * caption slots and request queue of the menu manager. Their Update methods poll those values,
 * fill the text objects and drive the animations, while SetProperty takes the open and close
 * requests. A text effect passes through both: Update moves a queued kind into state 53, property
 * 1006 opens it, Update times it and raises state 94, and property 1005 closes it or reports its
 * kind in state 95.
 */
#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameData/OptionData.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuSound.h"
#include "Source/Menu/Messages/MessagesCommon.h"
#include "Source/Menu/Messages/ZarnMenuDlgMessages.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgBriefing, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgCaption, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgTextEffect, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgTE_MapName, ZarnMenuDialog);

// Both getters end at the same TLGetRuntimeClassOf result, so asking an object and asking its
// class agree.
#define ZARN_MESSAGES_RUNTIME_CLASS(T)                                                                \
  ::TLRF::TLRuntimeClass* T::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<T>(); } \
  ::TLRF::TLRuntimeClass* T::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
ZARN_MESSAGES_RUNTIME_CLASS(ZarnMenuDlgBriefing)
ZARN_MESSAGES_RUNTIME_CLASS(ZarnMenuDlgCaption)
ZARN_MESSAGES_RUNTIME_CLASS(ZarnMenuDlgTextEffect)
ZARN_MESSAGES_RUNTIME_CLASS(ZarnMenuDlgTE_MapName)
#undef ZARN_MESSAGES_RUNTIME_CLASS

bool AreCaptionsVisible() {
  // Captions count as visible while there is no option data to say otherwise.
  const OptionData* options = FindOptionData();
  return !options || options->bytes[OptionData::kCaptionsVisible] != 0;
}

using namespace msgdetail;

namespace {

// The briefing's open and close animations run on this dialog, found by name, and not on the
// briefing dialog itself.
const tl_wchar* const kBriefingLayout = u"DIALOG_配置ダイアログ";

// One text effect. The object is shown while its kind is current, and the dialog nested in it
// plays the two animations.
struct TextEffectKind {
  const tl_wchar* object;
  const tl_wchar* open;
  const tl_wchar* close;
  tl_int32 sound;
};
// The layout keys as the layouts spell them.
const TextEffectKind kKindTable[ZarnMenuDlgTextEffect::kKinds] = {
    {u"F23_DemonDestroy", u"F23_open_DemonDestroy", u"F23_close_DemonDestroy", 888888888},
    {u"F23_YouDied", u"F23_open_YouDied", u"F23_close_YouDied", 999999999},
    {u"F23_YouRevived", u"F23_open_YouRevived", u"F23_close_YouRevived", 888888888},
    {u"F23_YouRegained", u"F23_open_YouRegained", u"F23_close_YouRegained", 888888888},
    {u"F23_TargetDestroyed", u"F23_open_TrgetDestroy", u"F23_close_TargetDestroy", 888888888},
    {u"F23_YouDide_phantom", u"F23_open_YouDied_phantom", u"F23_close_YouDied_phantom", 999999999},
    {u"F23_BlackPhantomDestroy", u"F23_open_BlackPhantomDestroy", u"F23_close_BlackPhantomDestroy", 888888888},
    {u"F23_MapName", u"F23_open_MapName", u"F23_close_MapName", 888888888},
    {u"F23_MagicRevived", u"F23_open_MagicRevived", u"F23_close_MagicRevived", 999999999},
    {u"F23_RingRevived", u"F23_open_RingRevived", u"F23_close_RingRevived", 999999999},
    {u"F23_RingCurseRevived", u"F23_open_RingCurseRevived", u"F23_close_RingCurseRevived", 999999999},
    {u"F23_Congratulations", u"F23_open_Congratulations", u"F23_close_Congratulations", 888888888},
    {u"F23_Bonfire", u"F23_open_Bonfire", u"F23_close_Bonfire", 888888888},
    {u"F23_GetHumanity", u"F23_open_GetHumanity", u"F23_close_GetHumanity", 888888888},
    {u"F23_YouWin", u"F23_open_YouWin", u"F23_close_YouWin", 888888888},
    {u"F23_YouLose", u"F23_open_YouLose", u"F23_close_YouLose", 999999999},
    {u"F23_Draw", u"F23_open_Draw", u"F23_close_Draw", 999999999},
};
// Kinds count from 1 and the rows from 0, so kind 8 reads row 7, the map name. Kind 0 stands for
// no effect and gives null, as does a kind past the table; the lookups below rely on that null.
// The row order is therefore fixed by the kind numbers.
const TextEffectKind* KindOf(tl_int32 kind) {
  return kind >= 1 && kind <= ZarnMenuDlgTextEffect::kKinds ? &kKindTable[kind - 1] : nullptr;
}

// The skip inputs of the text effects.
const tl_int32 kSkipInputs[] = {0, 1, 2, 3, 12, 13, 14, 15, 24, 25, 42, 43, 44, 45};

}  // namespace

// ---------------------------------------------------------------------------------------
// Briefing

ZarnMenuDlgBriefing::ZarnMenuDlgBriefing() { SetState(219, 0); }

// State 219 lives in the menu manager and outlasts the dialog. Left set, it would make the next
// briefing put state 56 to 3 on its first visible Update.
ZarnMenuDlgBriefing::~ZarnMenuDlgBriefing() { SetState(219, 0); }

void ZarnMenuDlgBriefing::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id != 1016) return;
  // A value that is no number counts as 0 and so asks for the opening. Numbers other than 0 and 1
  // leave the request as it was.
  const tl_int32 v = value.IsInt() || value.IsFloat() ? value.AsInt() : 0;
  if (v == 0) requestedState = 1;
  if (v == 1) requestedState = 2;
}

void ZarnMenuDlgBriefing::Update(float dt) {
  if (IsVisible()) {
    MenuMan* menu = Menu();
    // State 35 is non-zero while an info dialog has its mode set, so a press meant for that dialog
    // does not also end the briefing.
    if (menu && menu->GetBriefingPadInput() != 0 && State(35) == 0 && State(57) == 0 &&
        (TestInputBit(150) || TestInputBit(151))) {
      SetState(56, 3);
    }
    if (State(219) != 0) SetState(56, 3);
    tl_wchar text[kTextCapacity] = {};
    // Read again on each visible Update, so a changed message id shows without a separate notice.
    MessageKindText(kMsgActionEventInfo, menu ? menu->GetBriefingMsgId() : -1, text, kTextCapacity);
    SetObjectText(this, u"text", text);
    EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
    const bool playing = system && system->QueryDialogAnimationPlaying(kBriefingLayout, 0).AsInt() != 0;
    // shownState trails requestedState. Property 1016 with 0 sets the request to 1, the next
    // visible Update starts "F16_open" and sets shownState to 1, and once the animation has
    // stopped state 56 becomes 2 and both fall back to 0. A closing runs the same way with 2 and
    // ends with state 56 at 0.
    if (shownState == requestedState) {
      if (!playing) {
        if (shownState == 1) SetState(56, 2);
        if (shownState == 2) SetState(56, 0);
        if (shownState == 1 || shownState == 2) shownState = requestedState = 0;
      }
    } else {
      // A request that comes while an animation still runs sets its speed to -1 instead of
      // starting another one. The system needs no test here, as playing is true only with a
      // system.
      if (playing) {
        if (EzMenu::EzMenuDialog* layout = system->FindDialog(kBriefingLayout)) layout->SetAnimationSpeed(-1.0f, 0);
      } else if (system && (requestedState == 1 || requestedState == 2)) {
        system->PlayDialogAnimation(kBriefingLayout, requestedState == 1 ? u"F16_open" : u"F16_close", 1.0f, 0);
      }
      shownState = requestedState;
    }
  }
  ZarnMenuDialog::Update(dt);
}

// ---------------------------------------------------------------------------------------
// Caption

void ZarnMenuDlgCaption::Update(float dt) {
  ZarnMenuDialog::Update(dt);
  const bool option = AreCaptionsVisible();
  MenuMan* menu = Menu();
  const MenuMan::Caption* slot = nullptr;
  if (menu) {
    slot = &menu->GetCaption(0);
    // Slot 0 has precedence; slot 1 is used only while slot 0 is empty and slot 1 is not.
    if (slot->msgId == -1 && menu->GetCaption(1).msgId != -1) slot = &menu->GetCaption(1);
  }
  const bool hasId = slot && slot->msgId != -1;
  // An alpha of -1 has 0xFFFF in its low 16 bits and means that none is given: the dialog's alpha
  // is left alone and the background animations are skipped.
  const bool noAlpha = !slot || static_cast<tl_uint16>(slot->alpha) == 0xFFFF;
  if (hasId) {
    tl_wchar text[kTextCapacity] = {};
    MessageKindText(slot->talkFlag ? kMsgTalk : kMsgMovieSubtitle, slot->msgId, text, kTextCapacity);
    if (EzMenu::EzMenuDlgObj* o = FindDlgObj(u"text_message")) {
      o->SetText(text);
      o->SetVisible(option);
    }
    // The shown flag limits this to the first Update with a caption; without it the opening would
    // restart on each frame.
    if (!shown && option) animState = 1;
    shown = true;
    SetState(55, 1);
    // Renewed while a caption is present. Afterwards case 2 tests 2, 1 and 0 in turn, so the close
    // is asked for on the third Update without a caption.
    holdFrames = 2;
    if (!noAlpha) SetAlpha(static_cast<tl_uint8>(slot->alpha & 0xFF));
  } else {
    // Clearing the flag at once lets a new caption start the opening again, even during the hold
    // or the close.
    shown = false;
    // Nothing to show: the text object is not drawn.
    if (EzMenu::EzMenuDlgObj* o = FindDlgObj(u"text_message")) o->SetVisible(false);
  }
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  // 0 is idle, 1 starts the opening, 2 is open, 3 starts the close and 4 waits for it to end. A
  // new caption sets 1 above this switch, so its opening starts in the same Update.
  switch (animState) {
    case 1:
      if (!noAlpha && system) system->PlayDialogAnimation(GetName(), u"F04_open_BG", 1.0f, 0);
      animState = 2;
      break;
    case 2:
      if (hasId) break;
      if (holdFrames-- <= 0 && option) animState = 3;
      break;
    case 3:
      if (!noAlpha && system) system->PlayDialogAnimation(GetName(), u"F04_close_BG", 1.0f, 0);
      animState = 4;
      break;
    case 4:
      // Without an alpha no close animation was started, so there is nothing to wait for.
      if (!noAlpha && IsAnimationPlaying(0)) break;
      if (!hasId) {
        SetState(55, 0);
        animState = 0;
        shown = false;
      }
      break;
    default:
      break;
  }
  // With the captions off no animation runs: the shown state still follows the slots.
  if (!option && !hasId && animState == 0) SetState(55, 0);
}

// ---------------------------------------------------------------------------------------
// Text effects

const tl_wchar* ZarnMenuDlgTextEffect::ObjectOf(tl_int32 kind) { return KindOf(kind) ? KindOf(kind)->object : nullptr; }
const tl_wchar* ZarnMenuDlgTextEffect::OpenAnimationOf(tl_int32 kind) { return KindOf(kind) ? KindOf(kind)->open : nullptr; }
const tl_wchar* ZarnMenuDlgTextEffect::CloseAnimationOf(tl_int32 kind) {
  return KindOf(kind) ? KindOf(kind)->close : nullptr;
}
tl_int32 ZarnMenuDlgTextEffect::SoundOf(tl_int32 kind) { return KindOf(kind) ? KindOf(kind)->sound : -1; }

ZarnMenuDlgTextEffect::ZarnMenuDlgTextEffect() {
  MenuMan* menu = Menu();
  DbgMenuStaticLabelNode* root = menu ? menu->GetDebugNode() : nullptr;
  if (!root) return;
  debugNode = AddDbgMenuStaticLabelNode(root, u"ZarnMenuDlgTextEffect");
  // The tweakers are given the addresses of members, so the node has to go when the dialog does;
  // the destructor sees to that.
  AddDbgMenuTweaker<tl_float32>(debugNode, &closeSpeed, u"Fade Out Play Speed : %.1f", 0.1f, 5.0f, 0.1f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(debugNode, &openTime, u"Open Time : %.2f", 0.0f, 100.0f, 0.1f, 0, 1.0f);
}

ZarnMenuDlgTextEffect::~ZarnMenuDlgTextEffect() { DbgMenuRemoveOwned(debugNode); }

// Null for an unknown kind, for a layout without the object and for an object without a nested
// dialog; callers must expect all three.
EzMenu::EzMenuDialog* ZarnMenuDlgTextEffect::NestedOf(tl_int32 kind) const {
  const TextEffectKind* k = KindOf(kind);
  EzMenu::EzMenuDlgObj* object = k ? FindDlgObj(k->object) : nullptr;
  return object ? object->GetNestedDialog() : nullptr;
}

void ZarnMenuDlgTextEffect::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const tl_int32 kind = State(53);
  switch (id) {
    // The results of an earlier effect are dropped, so that a leftover 94 or 95 is not taken for
    // this one's.
    case 1004:
      SetState(94, 0);
      SetState(95, 0);
      break;
    case 1006: {
      const TextEffectKind* k = KindOf(kind);
      if (k) {
        if (EzMenu::EzMenuDialog* nested = NestedOf(kind)) {
          if (system) system->PlayDialogAnimation(nested->GetName(), k->open, 1.0f, 0,
                                                  EzMenu::detail::EzMenuSystemImpl::SceneMode::kBlocking);
        }
        // The sound plays even when the layout lacks the nested dialog.
        MenuSound::Play(k->sound, 7);
        // Kind 8 holds the map name in a dialog of its own, which needs the opening event passed
        // on to it.
        if (kind == 8 && system) system->SendDialogEvent(u"Ins_F23_MapName", 1006, VaRerez::VaRerezValue(0));
      }
      // Set even when no animation could start. Update then finds no nested dialog to wait for and
      // goes on to the timed part, so an effect missing from the layout still finishes.
      state = 1;
      break;
    }
    case 1005: {
      const tl_int32 v = value.IsInt() || value.IsFloat() ? value.AsInt() : 0;
      // The save is asked for with either value, before the two cases part.
      RequestProfileSave();
      if (v == 0) {
        SetState(94, 0);
        SetState(95, 0);
        const TextEffectKind* k = KindOf(kind);
        EzMenu::EzMenuDialog* nested = NestedOf(kind);
        if (k && nested && system) {
          // closeSpeed was chosen by Update when the showing ended: 2 after a skip, 1 after the
          // full time.
          system->PlayDialogAnimation(nested->GetName(), k->close, closeSpeed, 0,
                                      EzMenu::detail::EzMenuSystemImpl::SceneMode::kBlocking);
        }
      } else if (v == 1) {
        SetState(95, kind);
      }
      break;
    }
    default:
      break;
  }
}

void ZarnMenuDlgTextEffect::Update(float dt) {
  MenuMan* menu = Menu();
  // 1. One queued kind at a time (the queue has no empty test: it is read only while a
  // slot holds a kind).
  if (menu && State(53) == 0 && !menu->IsMenuRequestQueueEmpty() && !menu->IsTextEffectDisabled()) {
    SetState(53, menu->PopMenuRequest());
  }
  // The queue is read above this test, so a kind reaches state 53 while the dialog is still
  // hidden, ready for property 1006.
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  for (tl_int32 bit : kSkipInputs) {
    // The press is remembered: one made during the opening takes effect when the timed part is
    // reached, and does not cut the opening short.
    if (TestInputBit(bit)) skipRequested = true;
  }
  const tl_int32 kind = State(53);
  if (state == 1) {
    if (kind != 0) {
      EzMenu::EzMenuDialog* nested = NestedOf(kind);
      if (!nested || !nested->IsAnimationPlaying(0)) state = 2;
    }
    openTime += dt;
  } else if (state == 2) {
    shownTime += dt;
    // Without a menu manager the text stays for 0.3 of the unit dt is given in.
    const float showTime = menu ? menu->GetTextEffectTime(kind) : 0.3f;
    if (shownTime >= showTime || skipRequested) {
      closeSpeed = skipRequested ? 2.0f : 1.0f;
      shownTime = 0.0f;
      skipRequested = false;
      // State 94 reports that the showing is over. The close animation itself waits for property
      // 1005 with 0.
      SetState(94, 1);
      state = 0;
    }
  }
  for (tl_int32 k = 1; k <= kKinds; ++k) {
    // With kind 0 no object matches, so the whole set is hidden.
    if (EzMenu::EzMenuDlgObj* o = FindDlgObj(kKindTable[k - 1].object)) o->SetVisible(k == kind);
  }
}

// ---------------------------------------------------------------------------------------
// Map name

ZarnMenuDlgTE_MapName::ZarnMenuDlgTE_MapName() {
  MenuMan* menu = Menu();
  DbgMenuStaticLabelNode* root = menu ? menu->GetDebugNode() : nullptr;
  if (root) debugNode = AddDbgMenuStaticLabelNode(root, u"ZarnMenuDlgTE_MapName");
}

ZarnMenuDlgTE_MapName::~ZarnMenuDlgTE_MapName() { DbgMenuRemoveOwned(debugNode); }

// Reads the digits at fixed places: units 8 and 9 the area, 11 and 12 the sub number, 14 the
// variant. "mapname_10_02_1" matches code 1021, which splits into 10, 2 and 1. The units between
// the digits are not compared, and a name shorter than 15 units or with a non-digit in those
// places does not match.
bool ZarnMenuDlgTE_MapName::NameMatchesCode(const tl_wchar* name, tl_uint32 length, tl_int32 code) {
  if (!name || length < 15) return false;
  auto digit = [&](tl_uint32 i) -> tl_int32 { return name[i] >= u'0' && name[i] <= u'9' ? name[i] - u'0' : -1; };
  for (tl_uint32 i : {8u, 9u, 11u, 12u, 14u}) {
    if (digit(i) < 0) return false;
  }
  const tl_int32 area = digit(8) * 10 + digit(9);
  const tl_int32 sub = digit(11) * 10 + digit(12);
  const tl_int32 variant = digit(14);
  const tl_int32 m = code < 0 ? -code : code;
  return area == m / 100 % 100 && sub == m / 10 % 10 && variant == m % 10;
}

void ZarnMenuDlgTE_MapName::Update(float dt) {
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  const tl_int32 code = Menu() ? Menu()->GetMapNameToAnnounce() : -1;
  static const tl_wchar kPrefix[] = u"mapname";
  for (tl_uint32 i = 0; i < GetDlgObjCount(); ++i) {
    EzMenu::EzMenuDlgObj* o = GetDlgObjAt(i);
    const tl_uint32 length = o ? o->GetNameLength() : 0;
    if (length < 7) continue;
    tl_wchar name[64] = {};
    // At most 63 units are copied, so the zeroed buffer keeps its terminator.
    const tl_uint32 n = length < 63 ? length : 63;
    for (tl_uint32 u = 0; u < n; ++u) name[u] = o->GetNameUnit(u);
    bool prefixed = true;
    for (tl_uint32 u = 0; u < 7; ++u) prefixed = prefixed && name[u] == kPrefix[u];
    // Objects without the prefix are left alone. A prefixed name too short to carry a code is
    // hidden, as is the whole set while the code is negative.
    if (prefixed) o->SetVisible(code >= 0 && NameMatchesCode(name, n, code));
  }
  const tl_int32 m = code < 0 ? 0 : code;
  tl_wchar text[kTextCapacity] = {};
  // Code 1021 gives 10000 + 10 * 100 + 2 * 10 = 11020. The last digit is left out, so the variants
  // of a place share one name; a negative code counts as 0 and asks for 10000.
  MessageKindText(kMsgPlaceName, 10000 + (m / 100 % 100) * 100 + (m / 10 % 10) * 10, text, kTextCapacity);
  SetObjectText(this, u"subtext", text);
}

}  // namespace NS_ZARN
