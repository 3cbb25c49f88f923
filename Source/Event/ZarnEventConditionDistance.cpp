/*
 * Tests at each update whether a character stands near a point tied to a target, and sends an
 * event message when the wanted relation holds. FindEventTargetFrame looks the target up,
 * eventgeom::Turn moves its frame to the test point, and Update compares the distance, and for two
 * kinds the facing, before it chooses a message. Leaving and entering are found by comparing with
 * the wasInside value of the last measured update, so that flag is written after the choice. The
 * net variant needs no turned frame and tests the players one by one against a single object.
 */
#include "Source/Event/ZarnEventConditionDistance.h"


#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Event/EventConditionDraw.h"
#include "Source/Event/EventConditionGeometry.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnDbgEvent.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {

namespace {

// One debug line of a format with one int or double value.
template <class T>
void DistanceLine(std::u16string* text, const tl_wchar* format, T value) {
  tl_wchar line[64];
  TLFormatWUnchecked(line, 63, format, value);
  *text = line;
}

}  // namespace

bool FindEventTargetFrame(tl_int32 entityId, tl_int32 dmyPolyId, bool characterOnly, bool objectOnly,
                          EventTargetFrame* out) {
  EventConditionLinks& world = EventConditionLinks::Get();
  // Characters come first, so an id that names both a character and an object gives the character,
  // and dmyPolyId has no effect on it. On every false return *out keeps what the caller put in it.
  if (!objectOnly) {
    const EventConditionLinks::Chr chr = world.GetChr(entityId);
    if (chr.exists) {
      out->kind = 1;
      out->position = chr.position;
      out->front = chr.front;
      return true;
    }
  }
  if (characterOnly) return false;
  Vec4 position, axisZ;
  if (!world.GetObj(entityId).exists || !world.GetObjReference(entityId, dmyPolyId, &position, &axisZ)) return false;
  out->kind = 3;
  out->position = position;
  out->front = axisZ;
  return true;
}

void DrawEventDistanceShape(const EventDistanceParams& params) {
  EventTargetFrame target;
  if (!FindEventTargetFrame(params.targetId, -1, false, false, &target)) return;
  const eventgeom::TurnedFrame frame = eventgeom::Turn(target.position, target.front, params.angleOffset,
                                                       params.offsetX, params.offsetY, params.offsetZ);
  DrawEventConditionShape(frame.point, frame.front, params.distance, params.angle);
}

// Update passes these same numbers to Fire as literals, so a number changed here has to change
// there too, or ForceSuccess would send another message than a real success. Kind -1 is kInTarget
// and gives mode 0, while an unknown kind such as 7 gives -1.
tl_int32 ZarnEventConditionDistance::ModeOfKind(tl_int32 kind) {
  switch (kind) {
    case kAngleInTarget:
      return 9;
    case kAction:
      return 6;
    case kOut:
      return 8;
    case kJustIn:
      return 61;
    case kInTarget:
      return 0;
    default:
      return -1;
  }
}

ZarnEventConditionDistance::ZarnEventConditionDistance(ZarnEventObserver* owner, tl_int32 eventId,
                                                       tl_int32 eventMode, bool once, const Params& params)
    : ZarnEventCondition(owner, eventId, eventMode, once, GetActionButtonCategory(params.helpId)), p(params) {
  if (ZarnDbgEvent* dbg = ZarnDbgEvent::GetInstance()) {
    // The node is handed the addresses of p and of the two debug flags, so the condition must stay
    // at one address until the destructor removes the node.
    debugNode = dbg->AddDistanceShapeNode(eventId, &p, &debugShow, &debugHighlight);
  }
}

ZarnEventConditionDistance::~ZarnEventConditionDistance() { ZarnDbgEvent::RemoveShapeNode(debugNode); }

bool ZarnEventConditionDistance::Update(ZarnEventProxy* proxy, tl_float32) {
  const EventConditionLinks::Chr chr = EventConditionLinks::Get().GetChr(p.playerChrId);
  // Both early returns leave wasInside alone. If the character was inside, is missing for a while
  // and comes back outside, the old 1 still counts and kOut fires at that update.
  if (!chr.exists) return false;
  EventTargetFrame target;
  if (!FindEventTargetFrame(p.targetId, p.dmyPolyId, false, false, &target)) {
    targetKind = 0;
    return false;
  }
  targetKind = target.kind;
  updated = 1;
  const eventgeom::TurnedFrame frame =
      eventgeom::Turn(target.position, target.front, p.angleOffset, p.offsetX, p.offsetY, p.offsetZ);
  // The comparison is strict: a character exactly at the distance is outside, and a distance of 0
  // is never met.
  const bool inside = eventgeom::Length3(frame.point, chr.position) < p.distance;
  bool facing = false;
  if ((p.kind == kAngleInTarget || p.kind == kAction) && inside)
    facing = eventgeom::FacesPointInCone(chr.position, chr.front, frame.point, frame.front, p.angle);
  bool fired = false;
  switch (p.kind) {
    case kAngleInTarget:
      if (facing) fired = Fire(proxy, 9, p.targetId, 0);
      break;
    case kAction: {
      const tl_int32 kind = GetActionButtonCategory(p.helpId);
      ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
      // The prompt is asked for again at each update while the character is inside and facing, and
      // the message goes out only when the request returns true. The test of facing has to stay
      // first, or the prompt would be requested from anywhere.
      if (facing && prompts && prompts->RequestActionButton(p.situationMask, kind, eventId, p.helpId, 1, 0, false, false))
        fired = Fire(proxy, 6, p.targetId, 0);
      break;
    }
    case kOut:
      // wasInside starts at 0, so a character that begins outside does not count as leaving, while
      // one that begins inside counts as entering for kJustIn.
      if (!inside && wasInside) fired = Fire(proxy, 8, p.targetId, 0);
      break;
    case kJustIn:
      if (inside && !wasInside) fired = Fire(proxy, 61, p.targetId, 0);
      break;
    case kInTarget:
      if (inside) fired = Fire(proxy, 0, p.targetId, 0);
      break;
    default:
      break;
  }
  // Written for every kind and whatever Fire returned, so one crossing is offered to Fire once.
  wasInside = inside ? 1 : 0;
  return fired;
}

void ZarnEventConditionDistance::DrawDebug() {
  if (!updated || !(debugShow || debugHighlight || GetEventDebugDisplay().all)) return;
  DrawEventDistanceShape(p);
  debugHighlight = 0;
}

bool ZarnEventConditionDistance::MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32) {
  // Only a one-time condition can be ended by a message, and the mode, the event id and the target
  // all have to agree.
  if (!once || kind != eventMode || param1 != eventId || param2 != p.targetId) return false;
  finished = 1;
  return true;
}

void ZarnEventConditionDistance::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:Distance";
  if (line == 1) DistanceLine(text, u"PlayerID:<%d>", p.playerChrId);
  if (line == 2) DistanceLine(text, u"TargetID:<%d>", p.targetId);
}

bool ZarnEventConditionDistance::ForceSuccess() {
  const tl_int32 mode = ModeOfKind(p.kind);
  if (mode < 0 || !ZarnEventMan::GetInstance()) return false;
  if (ZarnEventProxy* proxy = ZarnEventMan::GetInstance()->proxy) proxy->StartEventMessage(mode, eventId, p.targetId, 0);
  // A repeating condition stays alive after a forced success. This line is reached without a proxy
  // too, in which case the condition ends with no message sent.
  finished = once;
  return true;
}

ZarnEventConditionNetDistance::ZarnEventConditionNetDistance(ZarnEventObserver* owner, tl_int32 eventId,
                                                             tl_int32 objectId, tl_float32 distance)
    : ZarnEventCondition(owner, eventId, kMode, true, 0), objectId(objectId), distance(distance) {}

bool ZarnEventConditionNetDistance::Update(ZarnEventProxy* proxy, tl_float32) {
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Obj obj = world.GetObj(objectId);
  if (!obj.exists) return false;
  // Dummy polygon 1 when the object has one, else the object's own place.
  Vec4 point = obj.position;
  Vec4 poly[1];
  if (world.CollectObjDummyPolys(objectId, 1, 1, poly, 1) > 0) point = poly[0];
  const tl_int32 count = world.GetPlayerCount();
  for (tl_int32 i = 0; i < count; ++i) {
    Vec4 at;
    // A player without a position is skipped, and the first one strictly nearer than the distance
    // ends the search, so several players close by still give one message.
    if (!world.GetPlayerPosition(i, &at) || eventgeom::Length3(at, point) >= distance) continue;
    Fire(proxy, kMode, objectId, 0);
    finished = 1;
    return true;
  }
  return false;
}

void ZarnEventConditionNetDistance::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:NetDistance";
}

}  // namespace NS_ZARN
