// The general message dialog as the game-flow steps use it, over the menu layer's gate.
#pragma once

#include "Source/Task/GameFlowLinks.h"

namespace NS_ZARN {

// A dialog is requested (menu state 17 nonzero) or shown.
inline bool IsFlowDialogUp() {
  GameFlowLinks& links = FlowLinks();
  return links.GetMenuState(17) != 0 || links.IsDialogShown();
}

// The answer is 0, 1 or 2, or menu state 136 is set.
inline bool IsFlowDialogAnswered() {
  GameFlowLinks& links = FlowLinks();
  const tl_int32 answer = links.GetDialogAnswer();
  return (answer >= 0 && answer <= 2) || links.GetMenuState(136) != 0;
}

// Message m with its two parameters (byte and extra word cleared) as dialog type t.
inline void ShowFlowMessage(tl_int32 textId, tl_int32 param1, tl_int32 param2, tl_int32 type, tl_int32 extra = 0) {
  FlowDialogRequest request;
  request.textId = textId;
  request.param1 = param1;
  request.param2 = param2;
  request.extra = extra;
  FlowLinks().RequestDialog(request, type);
}

// A dialog of type t whose body is the text (kept by the caller while it shows), with the
// two button ids.
inline void ShowFlowText(const tl_wchar* text, tl_int32 param1, tl_int32 param2, tl_int32 type) {
  FlowDialogRequest request;
  request.text = text;
  request.param1 = param1;
  request.param2 = param2;
  FlowLinks().RequestDialog(request, type);
}

// When a dialog is up it is asked to close itself (menu state 17 = 21).
inline void CloseFlowDialog() {
  if (IsFlowDialogUp()) FlowLinks().SetMenuState(17, 21);
}

// The pending request is dropped (menu state 17 = 0).
inline void DropFlowDialogRequest() { FlowLinks().SetMenuState(17, 0); }

}  // namespace NS_ZARN
