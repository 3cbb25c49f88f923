// The event proxy's animation, event-action and turning methods. An entity id may name an
// object or a character: the animation methods try the object first. Every method but
// BeginLoopCheck needs the event manager and answers its failure value without it.
#include <cmath>

#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventConditionDistance.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyActors.h"
#include "Source/Event/ZarnEventProxyRegistration.h"

namespace NS_ZARN {

namespace {

using namespace actorsteps;

// The object plays the animation unless it already does (`force`: always restarts); a
// character unless it is in an event animation (`force`: always).
void PlayEntityAnimation(tl_int32 entityId, tl_int32 animId, bool force, bool loop, bool stayCancel) {
  EventConditionLinks& world = EventConditionLinks::Get();
  EventActorLinks& actors = EventActorLinks::Get();
  const EventConditionLinks::Obj obj = world.GetObj(entityId);
  if (obj.exists) {
    if (force || !(obj.animId == animId && obj.animPlaying)) actors.PlayObjAnim(entityId, animId, false);
    return;
  }
  const EventConditionLinks::Chr chr = world.GetChr(entityId);
  if (!chr.exists) return;
  if (!force && chr.playingEventAnimation) return;
  actors.PlayChrEventAnim(entityId, animId, loop, stayCancel);
}

// Ends the running event action: mode, count and limit 0, the hover target cleared, its
// value back to -0.1 and the loop check idle.
void EndEventAction(EventActionRecord* record) {
  const tl_uint8 cameraReset = record->cameraReset;
  *record = EventActionRecord();
  record->cameraReset = cameraReset;
}

}  // namespace

bool FindEventTurnTarget(tl_int32 targetId, Vec4* at) {
  EventTargetFrame target;
  if (FindEventTargetFrame(targetId, -1, false, false, &target)) {
    *at = target.position;
    return true;
  }
  ZarnEventObserver* observer = RegistrationObserver();
  ZarnRegion* point = observer ? observer->FindRegion(targetId) : nullptr;
  const EventRegionHooks* hooks = GetEventRegionHooks();
  if (!point || !hooks || !hooks->getFrame) return false;
  Vec4 facing;
  hooks->getFrame(point, at, &facing);
  at->w = 1.0f;
  return true;
}

bool ZarnEventProxy::PlayAnimation(int entityId, int animId) {
  if (!HasEventMan()) return false;
  PlayEntityAnimation(entityId, animId, false, false, false);
  return true;
}

void ZarnEventProxy::ForcePlayAnimation(int entityId, int animId) {
  if (HasEventMan()) PlayEntityAnimation(entityId, animId, true, false, false);
}

bool ZarnEventProxy::PlayAnimationStayCancel(int entityId, int animId) {
  if (!HasEventMan()) return false;
  PlayEntityAnimation(entityId, animId, false, false, true);
  return true;
}

void ZarnEventProxy::ForcePlayAnimationStayCancel(int entityId, int animId) {
  if (HasEventMan()) PlayEntityAnimation(entityId, animId, true, false, true);
}

bool ZarnEventProxy::PlayLoopAnimation(int entityId, int animId) {
  if (!HasEventMan()) return false;
  PlayEntityAnimation(entityId, animId, false, true, false);
  return true;
}

void ZarnEventProxy::ForcePlayLoopAnimation(int entityId, int animId) {
  if (HasEventMan()) PlayEntityAnimation(entityId, animId, true, true, false);
}

// A character in any event animation (the id is not compared), or an object playing that
// animation.
bool ZarnEventProxy::IsEventAnim(int entityId, int animId) const {
  if (!HasEventMan()) return false;
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Chr chr = world.GetChr(entityId);
  if (chr.exists) return chr.playingEventAnimation;
  const EventConditionLinks::Obj obj = world.GetObj(entityId);
  return obj.exists && obj.animId == animId && obj.animPlaying;
}

// The object shows the animation's last frame, unless it already plays it.
void ZarnEventProxy::EndAnimation(int entityId, int animId) {
  if (!HasEventMan()) return;
  const EventConditionLinks::Obj obj = EventConditionLinks::Get().GetObj(entityId);
  if (!obj.exists || (obj.animId == animId && obj.animPlaying)) return;
  EventActorLinks::Get().PlayObjAnim(entityId, animId, true);
}

void ZarnEventProxy::StopLoopAnimation(int entityId) {
  if (HasEventMan() && EventConditionLinks::Get().GetChr(entityId).exists) EventActorLinks::Get().StopChrEventAnim(entityId);
}

bool ZarnEventProxy::SetDefaultAnimation(int animId) { return (void)animId, HasEventMan(); }

bool ZarnEventProxy::EnableLogic(int entityId, bool enable) {
  if (!HasEventMan()) return false;
  if (EventConditionLinks::Get().GetChr(entityId).exists) EventActorLinks::Get().SetChrLogic(entityId, enable);
  return true;
}

void ZarnEventProxy::EnableAction(int entityId, int kind, bool flag) {
  if (HasEventMan() && EventConditionLinks::Get().GetChr(entityId).exists) {
    EventActorLinks::Get().EnableChrAction(entityId, kind, flag);
  }
}

bool ZarnEventProxy::BeginAction(int entityId, int mode, int count, int limit) {
  if (!HasEventMan() || !EventConditionLinks::Get().GetChr(entityId).exists) return false;
  EventActionRecord record;
  record.mode = mode;
  record.count = count;
  record.limit = limit;
  return EventActorLinks::Get().PutEventAction(entityId, record);
}

bool ZarnEventProxy::ActionEnd(int entityId) {
  EventActorLinks& actors = EventActorLinks::Get();
  EventActionRecord record;
  if (!HasEventMan() || !actors.GetEventAction(entityId, &record)) return false;
  EndEventAction(&record);
  actors.PutEventAction(entityId, record);
  actors.SetMoveDisable(entityId, false);
  return true;
}

int ZarnEventProxy::GetEventMode(int entityId) {
  EventActionRecord record;
  if (!HasEventMan() || !EventActorLinks::Get().GetEventAction(entityId, &record)) return 0;
  return record.mode != 0 ? 1 : 0;
}

bool ZarnEventProxy::IsAction(int entityId, bool flag) {
  EventActionRecord record;
  if (!HasEventMan() || !EventActorLinks::Get().GetEventAction(entityId, &record)) return false;
  return flag ? record.count <= 0 : record.count >= record.limit;
}

bool ZarnEventProxy::AddActionCount(int entityId, int unused) {
  (void)unused;
  EventActorLinks& actors = EventActorLinks::Get();
  EventActionRecord record;
  if (!HasEventMan() || !actors.GetEventAction(entityId, &record)) return false;
  // Wraps like the record's own word instead of overflowing.
  record.count = static_cast<tl_int32>(static_cast<tl_uint32>(record.count) + 1u);
  const bool ended = record.count < 0 || record.count > record.limit;
  if (ended) EndEventAction(&record);
  actors.PutEventAction(entityId, record);
  return ended;
}

bool ZarnEventProxy::SubActionCount(int entityId, int command) {
  EventActorLinks& actors = EventActorLinks::Get();
  EventActionRecord record;
  if (!HasEventMan() || !actors.GetEventAction(entityId, &record)) return false;
  record.count = static_cast<tl_int32>(static_cast<tl_uint32>(record.count) - 1u);
  const bool ended = record.count < 0 || record.count > record.limit;
  if (ended) {
    actors.SetEventCommandWord(entityId, 0, command);
    EndEventAction(&record);
  }
  actors.PutEventAction(entityId, record);
  return ended;
}

// No test of the event manager.
void ZarnEventProxy::BeginLoopCheck(int entityId) {
  EventActorLinks& actors = EventActorLinks::Get();
  EventActionRecord record;
  if (!actors.GetEventAction(entityId, &record) || record.loopCheck != -1) return;
  record.loopCheck = 0;
  actors.PutEventAction(entityId, record);
}

bool ZarnEventProxy::SetEventCommand(int entityId, int command) {
  if (!HasEventMan()) return false;
  return EventActorLinks::Get().SetEventCommandWord(entityId, 0, command);
}

// The four command words only: any other index writes nothing.
bool ZarnEventProxy::SetEventCommandIndex(int entityId, int command, int index) {
  if (!HasEventMan() || index < 0 || index > 3) return false;
  return EventActorLinks::Get().SetEventCommandWord(entityId, index, command);
}

// Faces the target at once when the character looks away from it by the angle or more.
bool ZarnEventProxy::NoAnimeTurnCharactor(int entityId, int targetId, float degrees) {
  if (!HasEventMan()) return false;
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Chr chr = world.GetChr(entityId);
  Vec4 at;
  tl_float32 angles[4];
  if (!chr.exists || !FindEventTurnTarget(targetId, &at) || !world.GetChrRotationAngles(entityId, angles)) return false;
  const tl_float32 dx = at.x - chr.position.x, dz = at.z - chr.position.z;
  if (dx == 0.0f && dz == 0.0f) return false;
  const tl_float32 toward = std::atan2(dx, dz);
  tl_float32 off = toward - std::atan2(chr.front.x, chr.front.z);
  while (off > kPi) off -= 2.0f * kPi;
  while (off < -kPi) off += 2.0f * kPi;
  // A NaN angle compares false: nothing turns.
  if (!(std::fabs(off) * (180.0f / kPi) >= degrees)) return false;
  angles[1] = toward;
  world.SetChrRotationAngles(entityId, angles);
  return false;
}

}  // namespace NS_ZARN
