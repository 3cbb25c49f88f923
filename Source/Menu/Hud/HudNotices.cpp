/*
 * Runs the HUD's smaller displays: the player state with its fire and digits, condition notices,
 * the soul counter, an event gift's line, the action prompt, the lock-on sight and the autosave
 * icon. The dialogs poll their input in Update, from the menu manager's numbered states and from
 * the HUD links, and keep the last shown values or an animation step to notice changes. Some
 * states are written back as an acknowledgement or to report what is up, so their numbers are
 * shared with other users of the menu manager. The notice and the sight play their scenes on the
 * HUD root, each in its own slot.
 */
#include "Source/Menu/Hud/HudNotices.h"

#include <cmath>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameData/ItemRows.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Hud/HudLinks.h"
#include "Source/Menu/Hud/ZarnMenuDlgHud.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/Widgets/MenuIconAtlas.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

using EzMenu::EzMenuDialog;
using EzMenu::EzMenuDlgObj;
using VaRerez::VaRerezValue;

// Two of these class names, ZarnMenuDlgObjFeColorPlate and ZarnMenuDlgObjGetItemData, are also
// passed as strings to SetDlgObjClass below, so a rename must be made in both places.
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgObjFeColorPlate, EzMenuDlgObj);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgFEPlayerState, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgFECondition, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgFEGetSoul, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgObjGetItemData, EzMenuDlgObj);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgGetItem, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgMapAction, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgTargettingSite, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgSaveIcon, ZarnMenuDialog);

// Defines the pair of runtime-class functions for a class registered above; the two lists must
// stay in step.
#define ZARN_NOTICE_RUNTIME_CLASS(Class)                                                                   \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<Class>(); } \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
ZARN_NOTICE_RUNTIME_CLASS(ZarnMenuDlgObjFeColorPlate)
ZARN_NOTICE_RUNTIME_CLASS(ZarnMenuDlgFEPlayerState)
ZARN_NOTICE_RUNTIME_CLASS(ZarnMenuDlgFECondition)
ZARN_NOTICE_RUNTIME_CLASS(ZarnMenuDlgFEGetSoul)
ZARN_NOTICE_RUNTIME_CLASS(ZarnMenuDlgObjGetItemData)
ZARN_NOTICE_RUNTIME_CLASS(ZarnMenuDlgGetItem)
ZARN_NOTICE_RUNTIME_CLASS(ZarnMenuDlgMapAction)
ZARN_NOTICE_RUNTIME_CLASS(ZarnMenuDlgTargettingSite)
ZARN_NOTICE_RUNTIME_CLASS(ZarnMenuDlgSaveIcon)
#undef ZARN_NOTICE_RUNTIME_CLASS

const tl_wchar* const kHudRootDialogName = u"DIALOG_FEダイアログ";

namespace {

const tl_wchar* const kIconDialogName = u"DIALOG_アイコンダイアログ";
const tl_wchar* const kItemGetDialogName = u"DIALOG_アイテム入手";

// Without a menu manager each state reads as 0, and SetNoticeState does nothing.
tl_int32 State(tl_int32 index) {
  const MenuMan* menu = MenuMan::GetInstance();
  return menu ? menu->GetState(index) : 0;
}
void SetNoticeState(tl_int32 index, tl_int32 value) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(index, value);
}

// "%d" (with its sign) and "+%d".
void FormatInt(tl_wchar (&out)[16], tl_int32 value, bool plus) {
  // Examples: -42 gives "-42", 42 with plus gives "+42", and 0 with plus gives "+0". The copy
  // stops at index 15 to leave room for the zero.
  tl_int32 n = 0;
  if (value < 0) {
    out[n++] = u'-';
  } else if (plus) {
    out[n++] = u'+';
  }
  tl_wchar digits[16];
  const tl_int32 length = HudFormatCount(digits, value < 0 ? (value == INT32_MIN ? INT32_MAX : -value) : value);
  for (tl_int32 i = 0; i < length && n < 15; ++i) out[n++] = digits[i];
  out[n] = 0;
}

// a + b kept inside the 32-bit range (menu states come from scripts too).
tl_int32 SatAdd(tl_int64 a, tl_int64 b) {
  // The sum is made in 64 bits, where two 32-bit values cannot overflow, and is then clamped:
  // 2147483647 + 1 stays 2147483647.
  const tl_int64 sum = a + b;
  return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<tl_int32>(sum);
}

EzMenu::detail::EzMenuSystemImpl* SystemOf(const EzMenuDialog* d) { return d ? d->GetMenuSystem() : nullptr; }

// The HUD root: the dialog of its layout name, else the outermost dialog holding this
// one (a root registered under another name).
EzMenuDialog* HudRoot(const EzMenuDialog* self) {
  EzMenu::detail::EzMenuSystemImpl* system = SystemOf(self);
  if (EzMenuDialog* root = system ? system->FindDialog(kHudRootDialogName) : nullptr) return root;
  const EzMenuDialog* d = self;
  // Climbs from a dialog to the object that holds it and on to that object's dialog. The limit of
  // 16 levels ends the walk even if the links should form a ring.
  for (tl_int32 depth = 0; d && depth < 16; ++depth) {
    const EzMenuDlgObj* owner = d->GetOwnerDlgObj();
    const EzMenuDialog* parent = owner ? owner->GetParentDialog() : nullptr;
    if (!parent) break;
    d = parent;
  }
  // A dialog with no parent is not its own root: the callers get null and play nothing.
  return d == self ? nullptr : const_cast<EzMenuDialog*>(d);
}
// Whether the root plays in the slot (false without the root).
bool RootPlaying(const EzMenuDialog* self, tl_int32 slot) {
  const EzMenuDialog* root = HudRoot(self);
  // Without a root this is false, which the step machines below read as "scene finished", so they
  // move on instead of waiting for ever.
  return root && root->IsAnimationPlaying(slot);
}
void PlayOnRoot(const EzMenuDialog* self, const tl_wchar* scene, tl_int32 slot) {
  EzMenu::detail::EzMenuSystemImpl* system = SystemOf(self);
  const EzMenuDialog* root = HudRoot(self);
  if (system && root) system->PlayDialogAnimation(root->GetName(), scene, 1.0f, slot);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The digit images

void ZarnMenuDlgObjFeColorPlate::SetProperty(tl_int32 id, VaRerezValue value) {
  // Other property ids are dropped and do not reach the base class.
  if (id == 7120) m_override = HudIntOf(value) > 0;
}

void ZarnMenuDlgObjFeColorPlate::AdjustColour(tl_uint32& colour) {
  if (m_override) colour = kOverrideColour;
}

// ---------------------------------------------------------------------------------------
// The player state

ZarnMenuDlgFEPlayerState::~ZarnMenuDlgFEPlayerState() { DbgMenuRemoveOwned(m_debugPage); }

void ZarnMenuDlgFEPlayerState::OnOpen() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  // The classes are set before the objects are looked up, so that the pointers kept below are not
  // taken ahead of the change.
  if (system) system->SetDlgObjClass(GetName(), u"icon_ring_0", u"ZarnMenuDlgObjFadePlate");
  tl_wchar name[] = u"humanNum_00";
  // Twenty images, ten per place: the first digit of the name picks the place (0 units, 1 tens)
  // and the second the numeral. For i = 13 the name is "humanNum_13", the 3 of the tens.
  for (tl_int32 i = 0; system && i < 20; ++i) {
    name[9] = static_cast<tl_wchar>(u'0' + i / 10);
    name[10] = static_cast<tl_wchar>(u'0' + i % 10);
    system->SetDlgObjClass(GetName(), name, u"ZarnMenuDlgObjFeColorPlate");
  }
  m_ring = FindDlgObj(u"icon_ring_0");
  m_stone = FindDlgObj(u"icon_stone");
  tl_wchar fire[] = u"icon_fire_0";
  for (tl_int32 i = 0; i < 10; ++i) {
    fire[10] = static_cast<tl_wchar>(u'0' + i);
    m_fire[i] = FindDlgObj(fire);
  }
  MenuMan* menu = MenuMan::GetInstance();
  // The test of m_debugPage keeps a second opening from adding the page again.
  if (menu && menu->GetDebugNode() && !m_debugPage) {
    m_debugPage = AddDbgMenuStaticLabelNode(menu->GetDebugNode(), u"FE Player State");
    // In both tweaks -1 means no override, and values from 0 up replace the computed one.
    AddDbgMenuTweaker<tl_int32>(m_debugPage, &m_debugFire, u"炎のアイコンIdx|Fire icon idx:%d", -1, 10, 1, 0, 1.0f);
    AddDbgMenuTweaker<tl_int32>(m_debugPage, &m_debugRingAlpha, u"白リングのアルファ|ring alpha:%d", -1, 255, 1, 0, 1.0f);
  }
}

void ZarnMenuDlgFEPlayerState::Update(float dt) {
  // A hidden dialog follows nothing: a level change is noticed only on the first update after it
  // is shown again.
  if (!IsVisible()) return;
  const PlayerGameData* player = GetHudLinks().GetLocalPlayerGameData();
  if (m_stone) m_stone->SetVisible(player && player->param.CurseLv > 0);
  UpdateRingAlpha();
  UpdateFireIcons();
  UpdateHumanityDigits();
  ZarnMenuDialog::Update(dt);
}

void ZarnMenuDlgFEPlayerState::UpdateRingAlpha() {
  if (m_ring) m_ring->SetProperty(7150, VaRerezValue(m_debugRingAlpha >= 0 ? m_debugRingAlpha : 70));
}

// Shows the fire icon of the current level and plays a scene on each change. Going from 3 to 4 at
// rest sets m_pendingFrom to 3, plays "F20_icon_fire_3" in slot 4 and shows icons 3 and 4
// together; when the scene ends only 4 remains.
void ZarnMenuDlgFEPlayerState::UpdateFireIcons() {
  const PlayerGameData* player = GetHudLinks().GetLocalPlayerGameData();
  tl_int32 level = 0;
  if (player) {
    const tl_int32 hero = player->param.humanity;
    // Humanity is capped at 9 because there are ten icons, 0 to 9. The debug value takes over only
    // while there is a player.
    level = m_debugFire >= 0 ? m_debugFire : (hero < 9 ? hero : 9);
  }
  // Only the latest change is remembered. One that comes while a scene plays waits until slot 4 is
  // free, and a further one replaces it.
  if (level != m_level) {
    m_pendingFrom = m_level;
    m_level = level;
  }
  const bool playing = IsAnimationPlaying(4);
  // Equal values mean either rest (both -1) or that the scene of the pending change has been
  // started; the pair is reset once that scene is over.
  if (m_animatingFrom == m_pendingFrom) {
    if (!playing) {
      m_shownOld = m_shownNew;
      m_animatingFrom = -1;
      m_pendingFrom = -1;
    }
  } else if (!playing) {
    tl_wchar scene[] = u"F20_icon_fire_00";
    tl_wchar digits[16];
    HudFormatCount(digits, m_pendingFrom);
    // Index 14 is the first of the two zeros in the scene name. One digit is written there and the
    // terminator goes over the second zero, so the name ends in a single digit.
    tl_int32 n = 14;
    for (tl_int32 i = 0; digits[i] && n < 15; ++i) scene[n++] = digits[i];
    scene[n] = 0;
    if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) system->PlayDialogAnimation(GetName(), scene, 1.0f, 4);
    m_animatingFrom = m_pendingFrom;
    m_shownNew = m_level;
  }
  // At rest both indices are the same and one icon shows; during a scene the old and the new one
  // do.
  for (tl_int32 i = 0; i < 10; ++i) {
    if (m_fire[i]) m_fire[i]->SetVisible(i == m_shownOld || i == m_shownNew);
  }
}

void ZarnMenuDlgFEPlayerState::UpdateHumanityDigits() {
  const PlayerGameData* player = GetHudLinks().GetLocalPlayerGameData();
  const tl_int32 h = player ? player->param.humanity : 0;
  // Character type 8 switches the digit images to their override colour through property 7120.
  const tl_int32 colour = player && player->param.ChrType == 8 ? 1 : 0;
  tl_wchar name[] = u"humanNum_00";
  for (tl_int32 i = 0; i < 10; ++i) {
    name[10] = static_cast<tl_wchar>(u'0' + i);
    name[9] = u'1';
    if (EzMenuDlgObj* tens = FindDlgObj(name)) {
      tens->SetProperty(7120, VaRerezValue(colour));
      // Shows one image per place: 27 lights the 2 of the tens and the 7 of the units. Below ten
      // the tens show their 0, so 5 reads as 05.
      tens->SetVisible(h / 10 == i);
    }
    name[9] = u'0';
    if (EzMenuDlgObj* units = FindDlgObj(name)) {
      units->SetProperty(7120, VaRerezValue(colour));
      units->SetVisible(h - (h / 10) * 10 == i);
    }
  }
}

// ---------------------------------------------------------------------------------------
// The condition notice

ZarnMenuDlgFECondition::~ZarnMenuDlgFECondition() { DbgMenuRemoveOwned(m_debugPage); }

void ZarnMenuDlgFECondition::Update(float dt) {
  const MenuMan* menu = MenuMan::GetInstance();
  bool any = false;
  // Looks at all six slots of the ring, not just the current one, so the dialog stays up while
  // further notices wait.
  for (tl_int32 i = 0; menu && i < 6; ++i) any = any || menu->GetConditionMsgId(i) != -1;
  if (any) {
    SetVisible(true);
  } else if (m_animState == 0) {
    // Hidden only in step 0, so a scene already running is played to its end even if the ring has
    // become empty.
    SetVisible(false);
  }
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  StepAnimation();
  UpdateText();
}

// Plays the notice's scene three times and then frees its slot. Step 0 starts the first run, steps
// 2 and 3 each start another once the last has ended, and step 4 waits for the third to finish.
void ZarnMenuDlgFECondition::StepAnimation() {
  MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  const tl_wchar* const scene = u"F20_state_abnormal";
  switch (m_animState) {
    case 0:
      PlayOnRoot(this, scene, 7);
      // The id is copied when the notice begins, so its text does not change if the ring is
      // written during the three runs.
      m_noticeId = menu->GetConditionMsgId(menu->GetConditionIndex());
      m_animState = 2;
      break;
    case 1:
      PlayOnRoot(this, scene, 7);
      m_animState = 2;
      break;
    case 2:
    case 3:
      if (!RootPlaying(this, 7)) {
        PlayOnRoot(this, scene, 7);
        ++m_animState;
      }
      break;
    case 4:
      if (!RootPlaying(this, 7)) {
        const tl_int32 current = menu->GetConditionIndex();
        // The slot is emptied before the index moves on, otherwise Update would keep finding this
        // notice. The index wraps from 5 to 0, and the index for the next notice is passed back
        // unchanged.
        menu->SetConditionMsgId(current, -1);
        menu->SetConditionIndices((current + 1) % 6, menu->GetNextConditionIndex());
        m_animState = 0;
      }
      break;
    default:
      m_animState = 0;
      break;
  }
}

void ZarnMenuDlgFECondition::UpdateText() {
  EzMenuDlgObj* text = FindDlgObj(u"text_intrusion");
  if (!text) return;
  // Starts empty, so an id of -1 clears the text.
  tl_wchar out[128] = {};
  const MsgMan* msg = MsgMan::GetInstance();
  if (m_noticeId != -1) {
    if (msg) {
      msg->GetActionEventInfo(m_noticeId).CopyTo(out, 128);
    } else {
      MsgText(u"?ActionEventInfo?").CopyTo(out, 128);
    }
  }
  text->SetText(out);
}

// ---------------------------------------------------------------------------------------
// The soul counter

ZarnMenuDlgFEGetSoul::~ZarnMenuDlgFEGetSoul() { DbgMenuRemoveOwned(m_debugPage); }

void ZarnMenuDlgFEGetSoul::SetProperty(tl_int32 id, VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  // Property 1004 is the moment at which the text objects are looked up; before it both pointers
  // are tested for null where they are used.
  if (id != 1004) return;
  m_total = FindDlgObj(u"text_param_soul");
  m_gain = FindDlgObj(u"text_param_getsoul");
  MenuMan* menu = MenuMan::GetInstance();
  if (menu && menu->GetDebugNode() && !m_debugPage) {
    m_debugPage = AddDbgMenuStaticLabelNode(menu->GetDebugNode(), u"FE Get Soul");
    AddDbgMenuTweaker<float>(m_debugPage, &m_fadeOutTime, u"Fade Out Time : %.3f", 0.0f, 10.0f, 0.01f, 0, 1.0f);
  }
}

// Gives the signed amount to count in one frame, larger the further there is to go. Each power of
// ten is added when the distance exceeds ten times that power, plus 1 for any distance: 250 gives
// 10 + 1 + 1 = 12, 5 gives 1, -250 gives -12 and 0 gives 0.
tl_int32 ZarnMenuDlgFEGetSoul::CountStep(tl_int32 d) {
  // Widened before the negation, because the negative of INT32_MIN does not fit in 32 bits.
  const tl_int64 distance = d < 0 ? -static_cast<tl_int64>(d) : d;
  const tl_int32 sign = d < 0 ? -1 : 1;
  tl_int32 step = 0;
  tl_int64 threshold = 100000000;
  for (tl_int32 term = 10000000; term >= 1; term /= 10, threshold /= 10) {
    if (distance > threshold) step += term;
  }
  if (d != 0) step += 1;
  return sign * step;
}

void ZarnMenuDlgFEGetSoul::Update(float dt) {
  ZarnMenuDialog::Update(dt);
  MenuMan* menu = MenuMan::GetInstance();
  const tl_int32 gained = menu ? menu->GetState(118) : 0;
  const tl_int32 shown = menu ? menu->GetState(119) : 0;
  // Both states are set back to 0 as soon as they are read, so a gain is counted once.
  if (gained != 0) SetNoticeState(118, 0);
  if (shown != 0) SetNoticeState(119, 0);
  const PlayerGameData* player = GetHudLinks().GetLocalPlayerGameData();
  const tl_int32 soul = player ? player->param.Soul : 0;
  // State 119 is the trigger and the gain that is displayed; the value of 118 joins the count only
  // when 119 is nonzero in the same frame.
  if (shown != 0) {
    m_gainShown = SatAdd(m_gainShown, shown);
    m_target = SatAdd(m_target, gained);
    m_fadeTimer = 0.0f;
    // Only the first gain of a series opens the line and sets the base. Later ones raise the
    // target of the running count and restart the fade time.
    if (m_ready) {
      if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
        system->PlayDialogAnimation(GetName(), u"F20_open_soul_param", 5.0f, 0);
      }
      m_gainVisible = true;
      // The player's souls are taken to include the gain already, so it is subtracted for the
      // start: 1250 souls after a gain of 250 count from 1000 up to 1250.
      m_base = SatAdd(soul, -static_cast<tl_int64>(gained));
      m_ready = false;
    }
  }
  if (m_counted == m_target) {
    m_fadeTimer += dt;
    // This also runs while nothing is being counted, so a change of souls that came without the
    // two states is taken into the base at the next expiry.
    if (m_fadeTimer >= m_fadeOutTime) {
      m_counted = m_target = m_gainShown = 0;
      m_fadeTimer = 0.0f;
      m_gainVisible = false;
      m_base = soul;
      m_ready = true;
    }
  } else {
    m_counted = SatAdd(m_counted, CountStep(SatAdd(m_target, -static_cast<tl_int64>(m_counted))));
    // Stops the count at the target. It also snaps when the target has dropped: with 400 counted
    // and the target lowered to 300, the step gives 398 and this line makes it 300 at once.
    if ((m_target > 0 && m_counted > m_target) || (m_target <= 0 && m_counted < m_target)) m_counted = m_target;
    // True only in the frame in which the count arrives, since the next update takes the branch
    // above; so one save is requested per finished count.
    if (m_counted == m_target && player && menu && menu->GetState(20) == 0) {
      menu->RequestSaveFromMenu(false, false, 0);
    }
  }
  const tl_int32 total = SatAdd(m_base, m_counted);
  // The total's text is rewritten only when the number changes.
  if (total != m_shownTotal) {
    m_shownTotal = total;
    tl_wchar text[16];
    FormatInt(text, total, false);
    if (m_total) m_total->SetText(text);
  }
  tl_wchar gain[16] = {};
  // The plus sign is asked for only above 0, so a gain of 0 reads "0" and a loss carries its own
  // minus. While hidden the text is empty.
  if (m_gainVisible) FormatInt(gain, m_gainShown, m_gainShown > 0);
  if (m_gain) {
    m_gain->SetText(gain);
    m_gain->SetVisible(m_gainVisible);
  }
}

// ---------------------------------------------------------------------------------------
// The item-get line of an event's gift

void ZarnMenuDlgObjGetItemData::SetProperty(tl_int32 id, VaRerezValue value) {
  if (id != 7000) return;
  m_iconId = HudIntOf(value);
  RefreshImage();
}

void ZarnMenuDlgObjGetItemData::RefreshImage() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  EzMenuDialog* icons = system ? system->FindDialog(kIconDialogName) : nullptr;
  EzMenuDlgObj* source = m_iconId != -1 && icons ? FindEquipIconObject(m_iconId, icons) : nullptr;
  // An icon id of -1, a missing icon dialog, an id with no image and a failed copy all hide the
  // object rather than leave the previous item's image.
  if (!source || !CopySpriteSource(source, GetShape())) {
    SetVisible(false);
    return;
  }
  // Shown again once a valid icon's image is copied (a hidden one would stay hidden for
  // ever otherwise).
  SetVisible(true);
}

void ZarnMenuDlgGetItem::SetProperty(tl_int32 id, VaRerezValue) {
  if (id != 1004) return;
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    // The icon object needs this class before ShowItem sends it property 7000, which RefreshImage
    // depends on.
    system->SetDlgObjClass(GetName(), u"icon", u"ZarnMenuDlgObjGetItemData");
  }
}

void ZarnMenuDlgGetItem::Update(float dt) {
  // While state 173 is set the line is frozen as it stands: no state is written and no text
  // cleared.
  if (!IsVisible() || State(173) != 0) return;
  const HudLinks::GiftRecord gift = GetHudLinks().GetGiftRecord();
  if (gift.itemId == -1 || State(9) == 4) {
    SetNoticeState(14, -1);
    // The line keeps no item once its notice has run out (or a talk line takes the
    // screen): its texts and icon go with it, and the next gift writes them afresh.
    if (m_lastIconId != -1 || m_lastName[0] || m_lastWeight != -1.0f) ClearItem();
    // Forgetting the icon makes the next ShowItem send it again, even when the same item is given
    // twice in a row.
    m_lastIconId = -1;
    m_lastItemId = gift.itemId;
    return;
  }
  if (State(14) == -1) {
    // The first frame of a gift only moves state 14 from -1 to 0; the item itself is written from
    // the next update on.
    SetNoticeState(14, 0);
  } else {
    ShowItemOfCategory(gift.itemId, gift.category);
    ZarnMenuDialog::Update(dt);
    HandleDismiss();
    // While a gift stands, the state is put back to 0 if the base update or the dismissal left it
    // at -1; the line closes only through the branch above.
    if (State(14) == -1) SetNoticeState(14, 0);
  }
  m_lastItemId = gift.itemId;
}

void ZarnMenuDlgGetItem::ClearItem() {
  for (const tl_wchar* name : {u"text_name", u"text_weight", u"text_message"}) {
    if (EzMenuDlgObj* o = FindDlgObj(name)) o->SetText(u"");
  }
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  EzMenuDialog* owner = system ? system->FindDialog(kItemGetDialogName) : nullptr;
  // The icon is looked for in the dialog of the layout's name, and in this one when that is not
  // found. ShowItem does the same, so both reach the same object.
  if (!owner) owner = this;
  if (EzMenuDlgObj* icon = owner->FindDlgObj(u"icon")) icon->SetProperty(7000, VaRerezValue(-1));
  // The remembered values are reset with the texts, otherwise ShowItem would take the same item as
  // unchanged and leave the line blank.
  m_lastName[0] = 0;
  m_lastWeight = -1.0f;
}

void ZarnMenuDlgGetItem::HandleDismiss() {
  if (TestInputBit(42) && State(8) == 0) GetHudLinks().EndGiftDisplay();
}

// Here the id is used directly as the row number and the category comes separately, unlike
// ItemGetIconId, which splits a combined id. Without a row or with an unknown category it returns
// early and the line keeps what it shows.
void ZarnMenuDlgGetItem::ShowItemOfCategory(tl_int32 itemId, tl_int32 category) {
  const MsgMan* msg = MsgMan::GetInstance();
  tl_wchar name[128] = {};
  switch (category) {
    case 0x00000000: {
      const WeaponParamRef w = itemrows::WeaponRow(itemId);
      if (!w.row) return;
      if (msg) msg->GetWeaponName(itemId).CopyTo(name, 128);
      ShowItem(w.row.U16(hudrows::kWeaponIcon, 0), name, w.row.F32(itemrows::kWeaponWeight, 0.0f));
      return;
    }
    case 0x10000000: {
      const ProtectorParamRef p = itemrows::ProtectorRow(itemId);
      if (!p.row) return;
      const PlayerGameData* player = GetHudLinks().GetLocalPlayerGameData();
      // Without player data the first of the two icons is used.
      const bool male = !player || player->param.Gender != 0;
      if (msg) msg->GetProtectorName(itemId).CopyTo(name, 128);
      ShowItem(p.row.U16(male ? hudrows::kProtectorIconMale : hudrows::kProtectorIconFemale, 0), name,
               p.row.F32(itemrows::kProtectorWeight, 0.0f));
      return;
    }
    case 0x20000000: {
      const EquipParamAccessoryRef a(itemId);
      if (!a.row) return;
      if (msg) msg->GetAccessoryName(itemId).CopyTo(name, 128);
      ShowItem(a.row.U16(34, 0), name, a.row.F32(itemrows::kAccessoryWeight, 0.0f));
      return;
    }
    case 0x40000000: {
      const GoodsParamRef g(itemId);
      if (!g.row) return;
      if (msg) msg->GetGoodsName(itemId).CopyTo(name, 128);
      ShowItem(g.row.U16(hudrows::kGoodsIcon, 0), name, g.row.F32(itemrows::kGoodsWeight, 0.0f));
      return;
    }
    default:
      return;
  }
}

// Runs each frame while a gift is up, but sets the name, weight and icon only when they differ
// from what was last written.
void ZarnMenuDlgGetItem::ShowItem(tl_int32 iconId, const tl_wchar* name, float weight) {
  // "%.1fkg" of the weight.
  tl_wchar weightText[32];
  TLFormatW(weightText, 32, u"%.1fkg", static_cast<double>(weight));
  tl_wchar message[128] = {};
  const HudLinks::GiftRecord gift = GetHudLinks().GetGiftRecord();
  if (gift.message) {
    const MsgMan* msg = MsgMan::GetInstance();
    (msg ? msg->GetInGameMenu(7300) : MsgText(u"?InGameMenu?")).CopyTo(message, 128);
  }
  bool sameName = true;
  for (tl_int32 i = 0; i < 128; ++i) {
    if (m_lastName[i] != name[i]) {
      sameName = false;
      break;
    }
    // Both names have matched up to here, so a zero in one is the end of both; what lies behind it
    // is not compared.
    if (!name[i]) break;
  }
  if (!sameName) {
    if (EzMenuDlgObj* o = FindDlgObj(u"text_name")) o->SetText(name);
  }
  if (weight != m_lastWeight) {
    if (EzMenuDlgObj* o = FindDlgObj(u"text_weight")) o->SetText(weightText);
  }
  // Written on each call, since the message depends on the gift record and has no remembered value
  // to compare with.
  if (EzMenuDlgObj* o = FindDlgObj(u"text_message")) o->SetText(message);
  if (iconId != m_lastIconId) {
    EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
    EzMenuDialog* owner = system ? system->FindDialog(kItemGetDialogName) : nullptr;
    if (!owner) owner = this;
    if (EzMenuDlgObj* icon = owner->FindDlgObj(u"icon")) icon->SetProperty(7000, VaRerezValue(iconId));
  }
  m_lastIconId = iconId;
  m_lastWeight = weight;
  tl_int32 i = 0;
  // Copies at most 127 characters, so the zero that follows fits in the buffer of 128.
  for (; i < 127 && name[i]; ++i) m_lastName[i] = name[i];
  m_lastName[i] = 0;
}

// ---------------------------------------------------------------------------------------
// The map-action prompt

void ZarnMenuDlgMapAction::SetProperty(tl_int32 id, VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id != 1004) return;
  // A value of 0 or one that is not an integer turns the second guide line off, 1 turns it on, and
  // any other integer leaves the earlier choice.
  if (!value.IsInt() || value.GetInt() == 0) {
    m_keyGuideSuppressed = true;
  } else if (value.GetInt() == 1) {
    m_keyGuideSuppressed = false;
  }
  m_grayout = FindDlgObj(u"F03_grayout");
  m_message = FindDlgObj(u"text_message");
  m_keyGuide = FindDlgObj(u"text_key-guide");
}

void ZarnMenuDlgMapAction::Update(float dt) {
  MenuMan* menu = MenuMan::GetInstance();
  HudLinks& links = GetHudLinks();
  const HudLinks::PromptState prompts = links.GetPromptState();
  const tl_int32 eventId = prompts.eventId;
  float delay = menu ? menu->GetActionPromptHideTime() : 0.0f;
  // While the hide time runs, it is counted down here and the talk slots are cleared on each
  // update. The texts are still prepared below, but state 15 is not raised until the time is used
  // up.
  if (delay > 0.0f) {
    delay -= dt;
    if (menu) menu->SetActionPromptHideTime(delay);
    links.ResetPromptTalkSlots();
  }
  const bool hidden = State(173) != 0 || (menu && menu->GetMenuStateFlags() != 0) || !prompts.enabled;
  const tl_int32 mode = State(9);
  // Event ids count from 1, with -1 for none. The prompt also gives way to a gift's line and to
  // modes 1 to 4 of state 9.
  if (!hidden && eventId >= 1 && links.GetGiftRecord().itemId == -1 && !(mode >= 1 && mode <= 4)) {
    ShowPrompt(eventId);
    if (delay <= 0.0f) {
      SetNoticeState(15, 1);
      ZarnMenuDialog::Update(dt);
    }
  } else {
    SetNoticeState(15, 0);
  }
  EzMenuDlgObj* owner = GetOwnerDlgObj();
  // The enclosing dialog follows only the hidden flag and the event id; a gift, the mode or the
  // hide time does not hide it.
  if (EzMenuDialog* outer = owner ? owner->GetParentDialog() : nullptr) outer->SetVisible(!hidden && eventId >= 1);
}

void ZarnMenuDlgMapAction::ShowPrompt(tl_int32 eventId) {
  const HudLinks::PromptState prompts = GetHudLinks().GetPromptState();
  if (m_grayout) m_grayout->SetVisible(prompts.gray);
  const MsgMan* msg = MsgMan::GetInstance();
  if (m_message) {
    MsgTagManImp* tags = MsgTagManImp::GetInstance();
    if (tags && msg) {
      TLString expanded;
      tl_wchar info[256] = {};
      msg->GetActionEventInfo(eventId).CopyTo(info, 256);
      // The event's own text goes into tag 428, while the message object gets key-guide text 17300
      // whatever the event. The tag is therefore set first.
      tags->SetTagText(428, tags->ExpandTags(info, expanded));
    }
    tl_wchar text[256] = {};
    (msg ? msg->GetKeyGuide(17300) : MsgText(u"?KeyGuide?")).CopyTo(text, 256);
    m_message->SetText(text);
  }
  if (!m_keyGuide) return;
  // The second line is shown only when more than one offer can be used, that is when there is
  // something to switch to.
  if (!m_keyGuideSuppressed && prompts.usable > 1) {
    tl_wchar text[256] = {};
    (msg ? msg->GetKeyGuide(17301) : MsgText(u"?KeyGuide?")).CopyTo(text, 256);
    m_keyGuide->SetText(text);
  } else {
    // One offer (or the line suppressed): the line is emptied, so that the switch's guide
    // set while two offers stood does not stay beside a prompt with nothing to switch to.
    m_keyGuide->SetText(u"");
  }
}

// ---------------------------------------------------------------------------------------
// The lock-on sight

void ZarnMenuDlgTargettingSite::Update(float dt) {
  MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  const MenuMan::TargetSite& site = menu->GetTargetSite();
  // The right and bottom edges are outside: x = 1279.5 counts, 1280 does not. A coordinate that is
  // not a number fails the comparisons, so the sight counts as invalid.
  const bool valid = site.visible && site.z >= 0.0f && site.x >= 0.0f && site.x < 1280.0f && site.y >= 0.0f &&
                     site.y < 720.0f;
  if (!valid) {
    // The step is set only in the frame in which validity changes, and it overrides a scene in
    // progress: a target lost while the sight opens goes straight to closing.
    if (m_shown) m_animState = 3;
    m_shown = false;
  } else {
    if (!m_shown) m_animState = 1;
    m_shown = true;
  }
  // Runs before the visibility test, so a sight that has just become valid is shown and placed in
  // the same frame, and a closing one stays visible until its scene ends.
  StepAnimation();
  if (m_animState != 0) {
    SetVisible(true);
  } else if (!valid) {
    SetVisible(false);
  }
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  Place();
}

// Steps 1 and 3 start the opening and closing scenes, 2 and 4 wait for them to end, and 0 is rest.
// Both scenes use slot 1 of the root, so they cannot be told apart by the playing test alone.
void ZarnMenuDlgTargettingSite::StepAnimation() {
  switch (m_animState) {
    case 1:
      PlayOnRoot(this, u"F20_LockCursor_open", 1);
      m_animState = 2;
      break;
    case 3:
      PlayOnRoot(this, u"F20_LockCursor_close", 1);
      m_animState = 4;
      break;
    case 2:
    case 4:
      if (!RootPlaying(this, 1)) m_animState = 0;
      break;
    default:
      break;
  }
}

void ZarnMenuDlgTargettingSite::Place() {
  MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  const MenuMan::TargetSite& site = menu->GetTargetSite();
  m_x = site.x;
  m_y = site.y;
  m_depth = site.z;
  EzMenuDlgObj* owner = GetOwnerDlgObj();
  // Values that are not finite are kept out of the rectangle, which then stays where it was.
  if (!owner || !std::isfinite(m_x) || !std::isfinite(m_y)) return;
  EzMenu::EzMenuRect r = owner->GetRect();
  const float w = r.right - r.left;
  const float h = r.bottom - r.top;
  // Centres the owner on the point plus one pixel each way and keeps its size: 64 wide at x = 640
  // gives left 609 and right 673.
  r.left = (m_x + 1.0f) - w / 2.0f;
  r.right = r.left + w;
  r.top = (m_y + 1.0f) - h / 2.0f;
  r.bottom = r.top + h;
  owner->SetRect(r);
}

// ---------------------------------------------------------------------------------------
// The autosave icon

void ZarnMenuDlgSaveIcon::Update(float dt) {
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  EzMenuDialog* icon = system ? system->FindDialog(u"Ins_F20_autosave_icon") : nullptr;
  if (!icon) return;
  const bool saving = State(139) == 1;
  bool animating = false;
  // The answer may come as an integer or a float, so both kinds are examined below.
  const VaRerezValue playing = system->QueryDialogAnimationPlaying(u"Ins_F20_autosave_icon", -1);
  const bool nonzero = (playing.IsInt() && playing.GetInt() != 0) || (playing.IsFloat() && playing.GetFloat() != 0.0f);
  if (saving) {
    // While saving, the scene is started again each time it is found stopped, so it repeats for as
    // long as state 139 is 1.
    if (!nonzero) {
      system->PlayDialogAnimation(u"Ins_F20_autosave_icon", u"F20_autosave", 1.0f, 0);
      animating = true;
    }
  } else {
    animating = playing.IsInt() ? playing.GetInt() == 1 : (playing.IsFloat() && playing.GetFloat() == 1.0f);
  }
  // After the save the icon stays until the scene in progress has ended, so even a very short save
  // shows one full run.
  if (EzMenuDlgObj* o = FindDlgObj(u"F20_autosave_icon")) o->SetVisible(saving || animating);
}

}  // namespace NS_ZARN
