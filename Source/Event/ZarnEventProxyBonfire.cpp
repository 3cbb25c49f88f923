// The event proxy's bonfire registration: one bonfire condition per bonfire object.
#include "Source/Event/ZarnEventConditionBonfire.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyRegistration.h"

namespace NS_ZARN {

void ZarnEventProxy::OnBonfireEvent(int eventId, int entityId, float radius, float angle, int flag) {
  ZarnEventConditionBonfire* bonfire =
      AddToObserver<ZarnEventConditionBonfire>(static_cast<tl_int32>(eventId));
  if (!bonfire) return;
  bonfire->Setup(entityId, radius, angle, flag);
  // The handler is filed though the condition never calls it.
  Register(ZarnEventConditionBonfire::kEventMode, "OnEvent_Bonfire", false, eventId, 0, 0);
}

}  // namespace NS_ZARN
