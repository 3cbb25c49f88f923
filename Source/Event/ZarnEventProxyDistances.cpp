// The event proxy's distance registrations: the measured character against a point on a
// target character or object (refused while the event's flag is on), and the network
// distance to an object, which always ends with its first firing.
#include <cmath>

#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventConditionDistance.h"
#include "Source/Event/ZarnEventConditionTurn.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyRegistration.h"

namespace NS_ZARN {

namespace {

typedef ZarnEventConditionDistance::Params DistanceParams;

// Fills the four fields every kind needs. The other fields stay as Params constructs them, and the
// callers set the ones their kind uses.
DistanceParams DistanceOf(tl_int32 kind, int playerChrId, int targetId, float distance) {
  DistanceParams p;
  p.kind = kind;
  p.playerChrId = playerChrId;
  p.targetId = targetId;
  p.distance = distance;
  return p;
}

// The starting point of the five action forms, which then add an attribute, an offset or a dummy
// point. The order of the arguments matters: yawOffset and angle are both numbers, so swapping
// them would still compile.
DistanceParams ActionOf(int playerChrId, int targetId, float distance, int helpId, int yawOffset, float angle) {
  DistanceParams p = DistanceOf(ZarnEventConditionDistance::kAction, playerChrId, targetId, distance);
  p.helpId = helpId;
  p.angleOffset = yawOffset;
  p.angle = angle;
  return p;
}

}  // namespace

// The common end of every distance form except OnNetDistanceIn: check the flag, add the condition,
// file the handler. A new form should fill a parameter set and come through here, so that it gets
// the same refusal.
bool ZarnEventProxy::RegisterDistance(int eventId, const EventDistanceParams& params,
                                      const char* handler, bool once) {
  if (stateRecord_ && ZarnEventFlagManImp::GetEventFlagOfStore(eventId)) return false;
  // The mode is derived from the kind once and given to both the condition and Register, so the
  // handler is filed under the mode its condition was made with.
  const tl_int32 mode = ZarnEventConditionDistance::ModeOfKind(params.kind);
  AddToObserver<ZarnEventConditionDistance>(eventId, mode, once, params);
  // Of the parameters only the target id is filed; the measured character, the distance and the
  // rest are held by the condition.
  return Register(mode, handler, once, eventId, params.targetId, 0);
}

bool ZarnEventProxy::OnPlayerDistanceInTarget(int eventId, int chrA, int chrB, const char* handler, float distance,
                                              bool once) {
  return RegisterDistance(eventId, DistanceOf(ZarnEventConditionDistance::kInTarget, chrA, chrB, distance), handler,
                          once);
}

bool ZarnEventProxy::OnPlayerDistanceAngleInTarget(int eventId, int chrA, int chrB, const char* handler,
                                                   float distance, float angle, bool once) {
  // Starts from the plain set rather than ActionOf, because this kind needs the angle but neither
  // a help id nor a yaw offset.
  DistanceParams p = DistanceOf(ZarnEventConditionDistance::kAngleInTarget, chrA, chrB, distance);
  p.angle = angle;
  return RegisterDistance(eventId, p, handler, once);
}

bool ZarnEventProxy::OnDistanceAction(int eventId, int chrA, int chrB, const char* handler, float distance, int helpId,
                                      int yawOffset, float angle, bool once) {
  return RegisterDistance(eventId, ActionOf(chrA, chrB, distance, helpId, yawOffset, angle), handler, once);
}

bool ZarnEventProxy::OnDistanceActionAttribute(int eventId, int chrA, int chrB, const char* handler, float distance,
                                               int helpId, int yawOffset, float angle, unsigned char attribute,
                                               bool once) {
  DistanceParams p = ActionOf(chrA, chrB, distance, helpId, yawOffset, angle);
  // The attribute arrives as an unsigned char, so masks from 0 to 255 can be given. The action
  // forms without an attribute leave this field as constructed.
  p.situationMask = attribute;
  return RegisterDistance(eventId, p, handler, once);
}

bool ZarnEventProxy::OnDistanceActionPlus(int eventId, int chrA, int chrB, const char* handler, float distance,
                                          int helpId, int yawOffset, float angle, float x, float y, float z,
                                          bool once) {
  DistanceParams p = ActionOf(chrA, chrB, distance, helpId, yawOffset, angle);
  // The offset moves the measured point away from the target itself; the three values are passed
  // on as given.
  p.offsetX = x;
  p.offsetY = y;
  p.offsetZ = z;
  return RegisterDistance(eventId, p, handler, once);
}

bool ZarnEventProxy::OnDistanceActionPlusAttribute(int eventId, int chrA, int chrB, const char* handler,
                                                   float distance, int helpId, int yawOffset, float angle, float x,
                                                   float y, float z, unsigned char attribute, bool once) {
  DistanceParams p = ActionOf(chrA, chrB, distance, helpId, yawOffset, angle);
  p.offsetX = x;
  p.offsetY = y;
  p.offsetZ = z;
  p.situationMask = attribute;
  return RegisterDistance(eventId, p, handler, once);
}

bool ZarnEventProxy::OnDistanceActionDmyPoly(int eventId, int chrA, int chrB, int dmyPolyId, const char* handler,
                                             float distance, float angle, int helpId, bool once) {
  // This form has no yaw offset parameter and passes 0. Its help id comes after the angle in the
  // script's argument order, unlike in the other action forms.
  DistanceParams p = ActionOf(chrA, chrB, distance, helpId, 0, angle);
  p.dmyPolyId = dmyPolyId;
  return RegisterDistance(eventId, p, handler, once);
}

bool ZarnEventProxy::OnPlayerDistanceOut(int eventId, int chrA, int chrB, const char* handler, float distance,
                                         bool once) {
  return RegisterDistance(eventId, DistanceOf(ZarnEventConditionDistance::kOut, chrA, chrB, distance), handler, once);
}

bool ZarnEventProxy::OnDistanceJustIn(int eventId, int chrA, int chrB, const char* handler, float distance,
                                      bool once) {
  return RegisterDistance(eventId, DistanceOf(ZarnEventConditionDistance::kJustIn, chrA, chrB, distance), handler,
                          once);
}

bool ZarnEventProxy::OnNetDistanceIn(int eventId, int objectId, float distance, const char* handler) {
  // This does not go through RegisterDistance, so the event's flag is not tested and the
  // registration is made even while it is on.
  AddToObserver<ZarnEventConditionNetDistance>(eventId, objectId, distance);
  return Register(ZarnEventConditionNetDistance::kMode, handler, true, eventId, objectId, 0);
}

namespace {

// The turn towards a target (a character, an object or a map point of the observer): the
// condition made with the signed yaw change from the character's facing and its turn
// animation, which the character starts playing. False when the target names nothing or
// the character is missing.
bool StartTurn(tl_int32 eventId, tl_int32 chrId, tl_int32 targetId, bool pushFunc) {
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Chr chr = world.GetChr(chrId);
  EventTargetFrame target;
  Vec4 at;
  // Characters and objects are tried first, then the observer's regions. From either source just
  // the position is used; the facing that the region hook also delivers is dropped.
  if (FindEventTargetFrame(targetId, -1, false, false, &target)) {
    at = target.position;
  } else {
    ZarnEventObserver* observer = RegistrationObserver();
    ZarnRegion* point = observer ? observer->FindRegion(targetId) : nullptr;
    const EventRegionHooks* hooks = GetEventRegionHooks();
    Vec4 facing;
    if (!point || !hooks || !hooks->getFrame) return false;
    hooks->getFrame(point, &at, &facing);
  }
  tl_float32 angles[4] = {0, 0, 0, 0};
  // Checked before the animation starts and the condition is made, so a missing character or
  // unreadable rotation leaves nothing half begun. The angles read here are also the starting
  // rotation handed to the condition.
  if (!chr.exists || !world.GetChrRotationAngles(chrId, angles)) return false;
  // With x as the first argument, atan2 gives 0 along +z and grows toward +x. The result is the
  // way to the target minus the present facing, in radians.
  tl_float32 yaw = std::atan2(at.x - chr.position.x, at.z - chr.position.z) - std::atan2(chr.front.x, chr.front.z);
  // The difference of two angles can reach a full turn either way, so one correction is enough to
  // bring it back within half a turn. Facing 170 degrees with the target at -170 gives -340, which
  // becomes 20: the short way round.
  if (yaw > 3.1415927f) yaw -= 6.2831855f;
  if (yaw < -3.1415927f) yaw += 6.2831855f;
  const tl_int32 animId = ZarnEventConditionTurn::AnimationForYaw(yaw);
  // An id of 0 stands for no animation, and nothing is played; the condition is still added with
  // that 0.
  if (animId != 0) world.PlayChrEventAnimation(chrId, animId);
  return AddToObserver<ZarnEventConditionTurn>(eventId, chrId, targetId, angles, yaw, animId, pushFunc) != nullptr;
}

}  // namespace

bool ZarnEventProxy::OnTurnCharactorEnd(int eventId, int chrId, int targetId, const char* handler, bool once) {
  // The handler is filed only once the turn has its condition, so a false from StartTurn leaves no
  // handler waiting for a turn that isn't happening.
  if (!StartTurn(eventId, chrId, targetId, true)) return false;
  return Register(ZarnEventConditionTurn::kMode, handler, once, eventId, chrId, targetId);
}

// Always false, whether the turn started or not.
bool ZarnEventProxy::TurnCharactor(int chrId, int targetId) const {
  // Uses -1 in place of an event id and false for pushFunc, and files no handler: the character
  // turns without the script being told. HoverMoveVal relies on this form.
  StartTurn(-1, chrId, targetId, false);
  return false;
}

}  // namespace NS_ZARN
