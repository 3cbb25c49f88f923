/*
 * Runs a ring-shaped selector and a three-way grip picker, both driven by input bits and reporting
 * through numbered menu states. On the wheel the cursor moves at once while the shown ring
 * follows: StepCursor queues signed steps, Animate plays one animation per step and moves the
 * shown position when it ends, and the icons are drawn from that position. Update fixes this
 * order, and the virtual methods supply the counts, names and notices of each form. The grip
 * picker counts an idle time down instead and commits when it runs out.
 */
#include "Source/MenuInGame/Equip/ZarnMenuDlgShortcutSelect.h"

#include <cmath>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/EquipMenuClassTables.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgArmStyle, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgShortcutItem, ZarnMenuDlgShortcutSelect);
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgShortcutMagic, ZarnMenuDlgShortcutSelect);
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgShortcutSelect, ZarnMenuDialog);

// Gives each class its own static and virtual accessor, so a call through a base pointer reports
// the derived class.
#define ZARN_EQUIP_RUNTIME_CLASS(Class)                                                                    \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<Class>(); } \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
ZARN_EQUIP_RUNTIME_CLASS(ZarnMenuDlgShortcutSelect)
ZARN_EQUIP_RUNTIME_CLASS(ZarnMenuDlgShortcutItem)
ZARN_EQUIP_RUNTIME_CLASS(ZarnMenuDlgShortcutMagic)
ZARN_EQUIP_RUNTIME_CLASS(ZarnMenuDlgArmStyle)
#undef ZARN_EQUIP_RUNTIME_CLASS

namespace {

// A position wrapped into 0 .. n - 1; 0 without elements.
tl_int32 Wrap(tl_int32 position, tl_int32 n) { return n > 0 ? ((position % n) + n) % n : 0; }

}  // namespace

// ---- the wheel

void ZarnMenuDlgShortcutSelect::Update(float dt) {
  ZarnMenuDialog::Update(dt);
  // Read again each frame, ahead of the hidden check, because StepCursor and Wrap work against
  // this count.
  m_numElem = GetElementCount();
  if (!IsVisible()) {
    m_isVisibleUpdate = false;
    return;
  }
  // First visible frame: the current position becomes the one a cancel returns to, and queued
  // steps are dropped so the ring starts at the cursor without turning.
  if (!m_isVisibleUpdate) {
    m_isVisibleUpdate = true;
    m_prevSlotPos = m_curSlotPos;
    m_moveAnimPos = m_curSlotPos;
    m_moveAnimDir = 0;
    m_isNext = false;
    m_isAnim = false;
  }
  ReadInput();
  Animate();
  UpdateSpeed();
  // After a decision or a cancel m_isNext stays set until the wheel has been hidden and shown
  // again; until then ReadInput ignores input too.
  if (!m_isNext) {
    RefreshIcons();
    RefreshCaption();
  }
}

void ZarnMenuDlgShortcutSelect::ReadInput() {
  if (m_isNext) return;
  // One branch acts per frame, in this order, so a decision wins over a cancel pressed in the same
  // frame. An id of 0 means the form has no such key.
  if (TestInputBit(42)) {
    Decide();
    m_isNext = true;
  } else if (TestInputBit(43) || (GetCancelInputId() != 0 && TestInputBit(GetCancelInputId()))) {
    m_curSlotPos = m_prevSlotPos;
    Notify(2);
    m_isNext = true;
  } else if (GetRevertInputId() != 0 && TestInputBit(GetRevertInputId())) {
    // Unlike decide and cancel, a revert leaves m_isNext clear, so the wheel goes on taking input.
    Revert();
  } else if (TestInputBit(142) || TestInputBit(138)) {
    StepCursor(-1);
  } else if (TestInputBit(143) || TestInputBit(139)) {
    StepCursor(1);
  }
}

void ZarnMenuDlgShortcutSelect::Decide() {
  const tl_int32 index = GetWatchedIndex();
  // Only a state inside the blackboard takes the decision; the notice goes anyway.
  if (index >= 0 && index < MenuMan::kStates) ingame::SetState(index, m_curSlotPos);
  // A later cancel or revert now returns to the decided position.
  m_prevSlotPos = m_curSlotPos;
  Notify(3);
}

void ZarnMenuDlgShortcutSelect::StepCursor(tl_int32 direction) {
  m_curSlotPos += direction;
  // The queued step is not wrapped with the cursor: with 552 elements, one step back from 0 puts
  // the cursor at 551 but queues -1, so the ring turns one place and not 551.
  m_moveAnimDir += direction;
  m_isLoop = false;
  if (m_curSlotPos < 0) {
    m_curSlotPos = m_numElem - 1;
    m_isLoop = true;
  } else if (m_curSlotPos >= m_numElem) {
    m_curSlotPos = 0;
    m_isLoop = true;
  }
}

void ZarnMenuDlgShortcutSelect::Animate() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system || !GetName()) return;
  // While a step plays nothing else happens here, and further inputs add up in m_moveAnimDir.
  if (system->QueryDialogAnimationPlaying(GetName(), 0).IsTrue()) return;
  // The step's animation has ended, and only now does the shown position move. Two inputs forward
  // from position 5: the first animation ends at 6 with one step still queued, the second at 7
  // with none.
  if (m_isAnim) {
    const tl_int32 step = m_moveAnimDir > 0 ? 1 : (m_moveAnimDir < 0 ? -1 : 0);
    m_moveAnimPos = Wrap(m_moveAnimPos + step, m_numElem);
    m_moveAnimDir -= step;
    m_isLoop = false;
    m_isAnim = false;
  }
  if (m_moveAnimDir != 0) {
    if (const tl_wchar* scene = GetStepAnimationName(m_moveAnimDir > 0)) {
      // The speed is cut to a whole number, so 3.7 plays as 3.
      system->PlayDialogAnimation(GetName(), scene, static_cast<float>(std::trunc(m_animMoveSpeed)), 0);
    }
    // Set even when the form names no animation; the next call that finds nothing playing then
    // takes the step.
    m_isAnim = true;
  } else {
    // At rest: the icons and the ring stop where they are.
    for (tl_int32 i = 0; i < kIcons; ++i) {
      tl_wchar name[16];
      TLFormatW(name, 16, u"icon%d", i);
      if (EzMenu::EzMenuDlgObj* o = FindDlgObj(name)) o->StopAnimation(0);
    }
    StopScene(0);
  }
}

void ZarnMenuDlgShortcutSelect::UpdateSpeed() {
  // The speed grows with the plain index distance between shown position and cursor, up to the
  // limit. With the default factor of 0 it stays at 3. Animate has already run this frame, so the
  // result serves the next animation it starts.
  tl_float32 speed =
      m_infAnimSpeed * static_cast<tl_float32>(std::abs(m_moveAnimPos - m_curSlotPos)) + m_animBaseSpeed;
  if (speed > m_maxAnimMoveSpeed) speed = m_maxAnimMoveSpeed;
  if (speed < -m_maxAnimMoveSpeed) speed = -m_maxAnimMoveSpeed;
  m_animMoveSpeed = speed;
  // Too many queued steps are reduced by remainder, which keeps the sign: with a limit of 7, 8
  // becomes 1 and -9 becomes -2. Testing for a positive limit avoids a division by zero.
  if (m_maxAnimDir > 0 && std::abs(m_moveAnimDir) > m_maxAnimDir) m_moveAnimDir %= m_maxAnimDir;
}

void ZarnMenuDlgShortcutSelect::RefreshIcons() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const tl_wchar* format = GetIconDialogFormat();
  if (!system || !format) return;
  // Icon 3 shows the ring's own position, and each icon number is its offset plus 3. At position 0
  // of 552, icon 4 shows element 1 and icon 2 shows element 551.
  static const tl_int32 kOffsets[kIcons] = {0, 1, 2, 3, -3, -2, -1};
  static const tl_int32 kIconNumbers[kIcons] = {3, 4, 5, 6, 0, 1, 2};
  for (tl_int32 i = 0; i < kIcons; ++i) {
    const tl_int32 position = Wrap(m_moveAnimPos + kOffsets[i], m_numElem);
    tl_wchar name[64];
    if (TLFormatWUnchecked(name, 64, format, kIconNumbers[i]) < 0) continue;
    if (system->FindDialog(name)) system->SendDialogEvent(name, 5000, VaRerez::VaRerezValue(GetElementId(position)));
  }
}

void ZarnMenuDlgShortcutSelect::BuildDebugPage(const tl_wchar* className) {
  MenuMan* menu = ingame::Menu();
  if (!menu || !menu->GetDebugNode() || debugNode_) return;
  debugNode_ = AddDbgMenuStaticLabelNode(menu->GetDebugNode(), className);
  DbgMenuStaticLabelNode* param = AddDbgMenuStaticLabelNode(debugNode_, u"Param");
  if (!param) return;
  auto flag = [&](const tl_wchar* label, bool* b) { DbgMenuAddOwned(param, NewDbgMenuTweaker_Bool<15>(label, b, 1)); };
  auto number = [&](const tl_wchar* label, tl_int32* v) {
    AddDbgMenuTweaker<tl_int32>(param, v, label, -1000, 1000, 1, 0, 1.0f);
  };
  auto real = [&](const tl_wchar* label, tl_float32* v) {
    AddDbgMenuTweaker<tl_float32>(param, v, label, -100.0f, 100.0f, 0.1f, 0, 1.0f);
  };
  // The items hold pointers to these fields, so the page has to be gone before the object is
  // destroyed.
  flag(u"m_isVisibleUpdate : %s", &m_isVisibleUpdate);
  number(u"m_prevSlotPos : %d", &m_prevSlotPos);
  number(u"m_curSlotPos : %d", &m_curSlotPos);
  number(u"m_numElem : %d", &m_numElem);
  number(u"m_moveAnimPos : %d", &m_moveAnimPos);
  number(u"m_moveAnimDir : %d", &m_moveAnimDir);
  number(u"m_maxAnimDir : %d", &m_maxAnimDir);
  real(u"m_animMoveSpeed : %.3f", &m_animMoveSpeed);
  real(u"m_animBaseSpeed : %.3f", &m_animBaseSpeed);
  real(u"m_maxAnimMoveSpeed : %.3f", &m_maxAnimMoveSpeed);
  real(u"m_infAnimSpeed : %.3f", &m_infAnimSpeed);
  flag(u"m_isNext : %s", &m_isNext);
  flag(u"m_isAnim : %s", &m_isAnim);
  flag(u"m_isLoop : %s", &m_isLoop);
}

// Each form calls this from its own destructor, because the base destructor does not.
void ZarnMenuDlgShortcutSelect::ReleaseDebugPage() { DbgMenuRemoveOwned(debugNode_); }

// ---- the item wheel

ZarnMenuDlgShortcutItem::ZarnMenuDlgShortcutItem() { BuildDebugPage(u"ZarnMenuDlgShortcutItem"); }
ZarnMenuDlgShortcutItem::~ZarnMenuDlgShortcutItem() { ReleaseDebugPage(); }

void ZarnMenuDlgShortcutItem::Update(float dt) {
  ZarnMenuDlgShortcutSelect::Update(dt);
  // The base skips the icons while hidden and after a decision; this call sends them in both
  // cases.
  RefreshIcons();
}

void ZarnMenuDlgShortcutItem::Revert() {
  // Goes back to the last decided position, or to the one held when the wheel appeared.
  m_curSlotPos = m_prevSlotPos;
  Notify(4);
}

void ZarnMenuDlgShortcutItem::RefreshCaption() {
  // The name of the one inventory entry, whatever is selected (kept as the game has it).
  PlayerGameData* player = FindLocalPlayerGameData();
  const InventoryEntry* entry = player ? player->equipGameData.GetInventoryEntry(kCaptionEntry) : nullptr;
  MsgText name;
  // If the entry, its goods row or the message manager is missing, the caption gets the
  // default-constructed text.
  if (entry && GoodsParamRef(entry->itemId).row && MsgMan::GetInstance()) {
    name = MsgMan::GetInstance()->GetGoodsName(entry->itemId);
  }
  SetDialogObjectText(this, u"text_icon_name", name);
}

// ---- the spell wheel

ZarnMenuDlgShortcutMagic::ZarnMenuDlgShortcutMagic() { BuildDebugPage(u"ZarnMenuDlgShortcutMagic"); }
ZarnMenuDlgShortcutMagic::~ZarnMenuDlgShortcutMagic() { ReleaseDebugPage(); }

void ZarnMenuDlgShortcutMagic::Revert() {
  m_curSlotPos = m_prevSlotPos;
  Notify(4);
}

void ZarnMenuDlgShortcutMagic::RefreshCaption() {
  MsgText name;
  if (MsgMan::GetInstance()) name = MsgMan::GetInstance()->GetMagicName(-1);
  SetDialogObjectText(this, u"text_icon_name", name);
}

tl_int32 ZarnMenuDlgShortcutMagic::GetElementId(tl_int32) const {
  MagicParamRef spell(-1);
  return spell.row ? spell.row.S16(16, -1) : -1;
}

// Receives 2 for a cancel, 3 for a decision and 4 for a revert.
void ZarnMenuDlgShortcutMagic::Notify(tl_int32 code) { ingame::SetState(7, code); }

// ---- the arm style

void ZarnMenuDlgArmStyle::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  switch (id) {
    case 3006:
      value3006 = MenuPropertyInt(value);
      break;
    case 3015:
      // Only stored; 3016 or a cursor move copies it into remaining. Sent after 3016, it does not
      // change the wait already running.
      idleTime = static_cast<tl_float32>(MenuPropertyInt(value));
      break;
    case 3016:
      remaining = idleTime;
      active = true;
      break;
    default:
      break;
  }
}

void ZarnMenuDlgArmStyle::PlaceCursor() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system || !GetName()) return;
  tl_wchar anchor[32];
  TLFormatW(anchor, 32, u"cursor0_%d", cursor);
  // The dialog has one anchor object per position, cursor0_0 to cursor0_2, and the cursor object
  // takes the rectangle of the chosen one.
  system->CopyDlgObjRect(GetName(), u"cursor", anchor);
}

void ZarnMenuDlgArmStyle::OnOpen() {
  PlaceCursor();
  // Grip 1 is also what the initial cursor position 1 commits. The status preview reads this state
  // as its hand mode.
  ingame::SetState(kGripState, 1);
}

void ZarnMenuDlgArmStyle::Update(float dt) {
  ZarnMenuDialog::Update(dt);
  if (!active) return;
  bool moved = false;
  if (TestInputBit(80) || TestInputBit(3)) {
    // Positions wrap within 0 to 2: on from 2 gives 0, back from 0 gives 2.
    cursor = cursor >= 2 ? 0 : cursor + 1;
    moved = true;
  } else if (TestInputBit(2)) {
    cursor = cursor <= 0 ? 2 : cursor - 1;
    moved = true;
  }
  if (moved) {
    remaining = idleTime;
    PlaceCursor();
  }
  // With an idle time of 3 and a dt of 0.5, the sixth update after 3016 commits if the cursor has
  // not moved.
  remaining -= dt;
  if (remaining <= 0.0f) {
    static const tl_int32 kGrips[3] = {2, 1, 3};
    ingame::SetState(5, 2);
    // Cleared so that one 3016 leads to one commit.
    active = false;
    ingame::SetState(kGripState, kGrips[cursor >= 0 && cursor < 3 ? cursor : 1]);
  }
}

}  // namespace NS_ZARN
