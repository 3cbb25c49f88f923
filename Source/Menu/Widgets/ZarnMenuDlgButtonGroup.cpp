/*
 * Runs a button grid from input to cursor. Each active frame Update lets HandleInput take one
 * input, which moves the selection or reports a decision or cancel through menu states and the
 * virtual hooks, and then puts the cursor object on the selected cell. Row and column counts
 * arrive as properties; while a count is 0, moves along that axis do nothing.
 */
#include "Source/Menu/Widgets/ZarnMenuDlgButtonGroup.h"

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

using EzMenu::EzMenuDlgObj;
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgButtonGroup, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgButtonGroup::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgButtonGroup>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgButtonGroup::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

void ZarnMenuDlgButtonGroup::Update(float dt) {
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  const MenuMan* menu = MenuMan::GetInstance();
  // The base update has already run, so a held or inactive group still animates but takes no
  // input. Without a menu manager input is not held.
  if (!IsActive() || (menu && menu->GetState(172) != 0)) return;
  if (HandleInput()) PlaceCursor();
}

void ZarnMenuDlgButtonGroup::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 n = MenuPropertyInt(value);
  const bool side = n >= 0 && n <= kMaxGridSide;
  switch (id) {
    case kRowCountProperty:
      if (side) m_rowCount = n;
      break;
    case kColumnCountProperty:
      if (side) m_columnCount = n;
      break;
    case kResultStateProperty:
      // Any number is stored; the range is tested when a decision is made.
      m_resultStateIndex = n;
      break;
    default:
      break;
  }
}

// The first match returns, so one frame performs one action, and a press wins over a repeat of the
// same direction.
bool ZarnMenuDlgButtonGroup::HandleInput() {
  if (TestInputBit(144)) return MoveColumn(false, true);
  if (TestInputBit(137)) return MoveColumn(false, false);
  if (TestInputBit(145)) return MoveColumn(true, true);
  if (TestInputBit(136)) return MoveColumn(true, false);
  if (TestInputBit(142)) return MoveRow(true, true);
  if (TestInputBit(134)) return MoveRow(true, false);
  if (TestInputBit(143)) return MoveRow(false, true);
  if (TestInputBit(135)) return MoveRow(false, false);
  if (TestInputBit(150)) {
    if (m_resultStateIndex >= 0 && m_resultStateIndex <= 499) {
      // With 3 columns, row 1 and column 2 write 3 * 1 + 2 = 5. The state is written before
      // OnDecide, so an override can already read it.
      if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(m_resultStateIndex, m_columnCount * m_row + m_column);
    }
    OnDecide();
    return true;
  }
  if (TestInputBit(151) && m_cancelEnabled) {
    if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(100, 1);
    OnCancel();
    return true;
  }
  return false;
}

EzMenuDlgObj* ZarnMenuDlgButtonGroup::FindButton(tl_int32 row, tl_int32 column) const {
  tl_wchar name[32];
  const tl_int32 written = TLFormatW(name, 32, u"button%d_%d", row, column);
  // A result of 32 or more means the name did not fit, and a cut name could match the wrong
  // object.
  if (written <= 0 || written >= 32) return nullptr;
  return FindDlgObj(name);
}

namespace {

// One step of a search over 0..count-1 from position; false when the step left the
// range without wrap (the position is back at the start then).
bool Step(tl_int32& position, tl_int32 start, tl_int32 count, bool forward, bool wrap) {
  // With count 3, a forward step from 2 gives 0 when wrapping; otherwise it restores start, even
  // after several gaps were passed.
  position += forward ? 1 : -1;
  if (position >= count || position < 0) {
    if (!wrap) {
      position = start;
      return false;
    }
    position = forward ? 0 : count - 1;
  }
  return true;
}

}  // namespace

bool ZarnMenuDlgButtonGroup::MoveColumn(bool right, bool wrap) {
  if (m_columnCount < 1) return false;
  // The hook still sees the old column, and its answer is not used, so it cannot stop the move.
  OnBeforeMove(right ? kRight : kLeft, wrap);
  const tl_int32 start = m_column;
  bool changed = false;
  // Each column at most once: a selection outside the grid ends where it began.
  for (tl_int32 steps = 0; steps <= m_columnCount; ++steps) {
    if (!Step(m_column, start, m_columnCount, right, wrap) || m_column == start) break;
    // Records that a step was taken, not that a new button was found: with 3 columns and a button
    // only in column 0, a wrapping move passes 1 and 2, returns to 0 and still answers true.
    changed = true;
    if (FindButton(m_row, m_column)) break;
  }
  OnMoved(changed);
  return changed;
}

bool ZarnMenuDlgButtonGroup::MoveRow(bool up, bool wrap) {
  if (m_rowCount < 1) return false;
  OnBeforeMove(up ? kUp : kDown, wrap);
  const tl_int32 start = m_row;
  bool changed = false;
  for (tl_int32 steps = 0; steps <= m_rowCount; ++steps) {
    // Up lowers the row number, hence the inverted direction.
    if (!Step(m_row, start, m_rowCount, !up, wrap) || m_row == start) break;
    changed = true;
    if (FindButton(m_row, m_column)) break;
  }
  OnMoved(changed);
  return changed;
}

void ZarnMenuDlgButtonGroup::PlaceCursor() {
  tl_wchar name[32];
  const tl_int32 written = TLFormatW(name, 32, u"cursor%d_%d", m_row, m_column);
  if (written <= 0 || written >= 32) return;
  EzMenuDlgObj* cursor = FindDlgObj(u"cursor");
  EzMenuDlgObj* target = FindDlgObj(name);
  // Takes over the whole rectangle, size included; when either object is missing the cursor stays
  // where it was.
  if (cursor && target) cursor->SetRect(target->GetRect());
}

}  // namespace NS_ZARN
