// The debug item of a one-shot loop action (a lever that toggles its event flag): the
// flag with the value a toggle gives it, and the toggle on the decide input.
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Field/ObjActState.h"

namespace NS_ZARN {

void ObjActOneLoopState::PrintDebugLine(ObjActOneLoopState* state, DbgMenuDraw& draw, tl_int32 line) {
  if (!state || line != 0) return;
  draw.PrintLineF(u"EventFlg:%d=>%d", state->GetEventFlagId(), state->GetEventFlagValue() ? 0 : 1);
}

void ObjActOneLoopState::RunDebugAction(ObjActOneLoopState* state, const DbgMenuInput& input, tl_int32 line) {
  // The decide bit of this item's input: bit 6 or bit 7.
  if (!state || line != 0 || !(input.flags & 0xC0u)) return;
  state->ToggleEventFlag();
}

void ObjActOneLoopState::CreateDebugMenu(DbgMenuItemNode* parent) {
  if (!parent || debugItem_) return;
  debugItem_ = AddDbgMenuCallbackItem<ObjActOneLoopState>(parent, this, &RunDebugAction, &PrintDebugLine, 0);
}

void ObjActOneLoopState::DestroyDebugMenu() { DbgMenuRemoveOwned(debugItem_); }

}  // namespace NS_ZARN
