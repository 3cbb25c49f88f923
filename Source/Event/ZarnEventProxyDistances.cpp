// The event proxy's distance registrations: the measured character against a point on a
// target character or object (refused while the event's flag is on), and the network
// distance to an object, which always ends with its first firing.
#include "Source/Event/ZarnEventConditionDistance.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyRegistration.h"

namespace NS_ZARN {

namespace {

typedef ZarnEventConditionDistance::Params DistanceParams;

DistanceParams DistanceOf(tl_int32 kind, int playerChrId, int targetId, float distance) {
  DistanceParams p;
  p.kind = kind;
  p.playerChrId = playerChrId;
  p.targetId = targetId;
  p.distance = distance;
  return p;
}

DistanceParams ActionOf(int playerChrId, int targetId, float distance, int helpId, int yawOffset, float angle) {
  DistanceParams p = DistanceOf(ZarnEventConditionDistance::kAction, playerChrId, targetId, distance);
  p.helpId = helpId;
  p.angleOffset = yawOffset;
  p.angle = angle;
  return p;
}

}  // namespace

bool ZarnEventProxy::RegisterDistance(int eventId, const EventDistanceParams& params,
                                      const char* handler, bool once) {
  if (stateRecord_ && ZarnEventFlagManImp::GetEventFlagOfStore(eventId)) return false;
  const tl_int32 mode = ZarnEventConditionDistance::ModeOfKind(params.kind);
  AddToObserver<ZarnEventConditionDistance>(eventId, mode, once, params);
  return Register(mode, handler, once, eventId, params.targetId, 0);
}

bool ZarnEventProxy::OnPlayerDistanceInTarget(int eventId, int chrA, int chrB, const char* handler, float distance,
                                              bool once) {
  return RegisterDistance(eventId, DistanceOf(ZarnEventConditionDistance::kInTarget, chrA, chrB, distance), handler,
                          once);
}

bool ZarnEventProxy::OnPlayerDistanceAngleInTarget(int eventId, int chrA, int chrB, const char* handler,
                                                   float distance, float angle, bool once) {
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
  p.situationMask = attribute;
  return RegisterDistance(eventId, p, handler, once);
}

bool ZarnEventProxy::OnDistanceActionPlus(int eventId, int chrA, int chrB, const char* handler, float distance,
                                          int helpId, int yawOffset, float angle, float x, float y, float z,
                                          bool once) {
  DistanceParams p = ActionOf(chrA, chrB, distance, helpId, yawOffset, angle);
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
  AddToObserver<ZarnEventConditionNetDistance>(eventId, objectId, distance);
  return Register(ZarnEventConditionNetDistance::kMode, handler, true, eventId, objectId, 0);
}

}  // namespace NS_ZARN
