#include "Source/MenuInGame/Online/OnlineMenuObjects.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/InGameMenuStates.h"

namespace NS_ZARN::onlinemenu {

using namespace ingame;

// The open and close pattern of the message dialogs: a new request plays the layout
// animation (or runs the playing one back); when it has ended the state moves.
void RunOpenClose(EzMenu::EzMenuDialog* self, const tl_wchar* placement, const tl_wchar* openName,
                  const tl_wchar* closeName, float speed, tl_int32 state, tl_int32 opened, tl_int32& shown,
                  tl_int32& requested) {
  EzMenu::detail::EzMenuSystemImpl* system = self->GetMenuSystem();
  const bool busy = IsMenuDialogAnimationPlaying(dynamic_cast<EzMenu::EzMenuSystem*>(system), placement, 0);
  if (shown == requested) {
    if (busy) return;
    if (shown == 1) SetState(state, opened);
    if (shown == 2) SetState(state, 0);
    shown = 0;
    requested = 0;
    return;
  }
  if (busy) {
    if (EzMenu::EzMenuDialog* frame = system ? system->FindDialog(placement) : nullptr) frame->SetAnimationSpeed(-1.0f, 0);
  } else if (system && speed != 0.0f && (requested == 1 || requested == 2)) {
    system->PlayDialogAnimation(placement, requested == 1 ? openName : closeName, speed, 0);
  }
  shown = requested;
}

}  // namespace NS_ZARN::onlinemenu
