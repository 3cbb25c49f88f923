// The event proxy's methods for the AI, targets, special effects and death. The special
// effects resolve a behaviour id through the character's behaviour table (its reference
// of kind 2, else -1, which adds nothing) or take a SpEffectParam id as it stands; an
// added effect has rates 1.0.
#include "Source/Event/EventActorLinks.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyActors.h"

namespace NS_ZARN {

using namespace actorsteps;

bool ZarnEventProxy::SetEventSpecialEffect(int entityId, int behaviorId) {
  if (!HasEventMan() || !FindChr(entityId).exists) return false;
  EventActorLinks& actors = EventActorLinks::Get();
  return actors.AddChrSpEffect(entityId, actors.ResolveBehaviorSpEffect(entityId, behaviorId), entityId, false);
}

// The target is the effect's owner too.
bool ZarnEventProxy::SetEventSpecialEffectOwner(int ownerId, int targetId, int behaviorId) {
  if (!HasEventMan() || !FindChr(ownerId).exists || !FindChr(targetId).exists) return false;
  EventActorLinks& actors = EventActorLinks::Get();
  return actors.AddChrSpEffect(targetId, actors.ResolveBehaviorSpEffect(targetId, behaviorId), targetId, false);
}

bool ZarnEventProxy::EraseEventSpecialEffect(int entityId, int behaviorId) {
  if (!HasEventMan() || !FindChr(entityId).exists) return false;
  EventActorLinks& actors = EventActorLinks::Get();
  const tl_int32 effectId = actors.ResolveBehaviorSpEffect(entityId, behaviorId);
  return effectId >= 0 && actors.EraseChrSpEffect(entityId, effectId);
}

bool ZarnEventProxy::SetEventSpecialEffect_2(int entityId, int effectId) {
  if (!HasEventMan() || !FindChr(entityId).exists) return false;
  return EventActorLinks::Get().AddChrSpEffect(entityId, effectId, entityId, false);
}

// The owner character owns the effect; one the target refuses goes again.
bool ZarnEventProxy::SetEventSpecialEffectOwner_2(int ownerId, int targetId, int effectId) {
  if (!HasEventMan() || effectId <= 0 || !FindChr(ownerId).exists || !FindChr(targetId).exists) return false;
  return EventActorLinks::Get().AddChrSpEffect(targetId, effectId, ownerId, true);
}

bool ZarnEventProxy::EraseEventSpecialEffect_2(int entityId, int effectId) {
  if (!HasEventMan() || !FindChr(entityId).exists) return false;
  return EventActorLinks::Get().EraseChrSpEffect(entityId, effectId);
}

}  // namespace NS_ZARN
