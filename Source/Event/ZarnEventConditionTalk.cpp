/*
 * Turns the local player's place relative to a target into event messages 19 to 22. Update finds
 * the target, measures distance and, where the state needs them, angles, then picks the firing
 * rule by talkState. The rules for leaving and turning away compare the fresh result with isIn and
 * isInAngle, which hold the result of the last completed update. The debug methods show these same
 * fields and draw the shape around the target.
 */
#include "Source/Event/ZarnEventConditionTalk.h"

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Event/EventConditionDraw.h"
#include "Source/Event/EventConditionGeometry.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/TalkLinks.h"
#include "Source/Event/ZarnDbgEvent.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {

namespace {

// One debug line of a format with one int or double value.
template <class T>
void TalkDebugLine(std::u16string* text, const tl_wchar* format, T value) {
  tl_wchar line[64];
  TLFormatWUnchecked(line, 63, format, value);
  *text = line;
}

}  // namespace

// The numbers must stay equal to the literals Update passes to Fire, because MatchNetMessage
// compares incoming kinds with the mode made here. kAngle gets -1 and has no case in Update
// either, so it does not fire.
tl_int32 ZarnEventConditionTalk::ModeOfState(tl_int32 state) {
  switch (state) {
    case kAngleAction:
      return 19;
    case kIn:
      return 20;
    case kOut:
      return 21;
    case kAngleOut:
      return 22;
    default:
      return -1;
  }
}

ZarnEventConditionTalk::ZarnEventConditionTalk(ZarnEventObserver* owner, tl_int32 eventId, bool once,
                                               tl_int32 talkState, tl_int32 targetId, tl_float32 distance,
                                               tl_float32 angle, tl_int32 helpId, tl_int32 valueBufferId)
    : ZarnEventCondition(owner, eventId, ModeOfState(talkState), once, kActionKind),
      targetId(targetId),
      distance(distance),
      helpId(helpId),
      angle(angle),
      valueBufferId(valueBufferId),
      talkState(talkState) {}

bool ZarnEventConditionTalk::Update(ZarnEventProxy* proxy, tl_float32) {
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Chr player = world.GetChr(10000);
  // This return, like the one for a missing target below, leaves isIn and isInAngle as they were.
  // A player who was inside, is missing for some frames and comes back outside still counts as
  // leaving.
  if (!player.exists) return false;
  // The target: a character first, else a region of the observer's table.
  Vec4 position, front;
  const EventConditionLinks::Chr chr = world.GetChr(targetId);
  if (chr.exists) {
    targetKind = 1;
    position = chr.position;
    front = chr.front;
  } else {
    ZarnRegion* region = owner ? owner->FindRegion(targetId) : nullptr;
    const EventRegionHooks* hooks = GetEventRegionHooks();
    if (!region || !hooks || !hooks->getFrame) {
      targetKind = 0;
      return false;
    }
    targetKind = 2;
    hooks->getFrame(region, &position, &front);
  }
  updated = 1;
  // The limit is exclusive: with a distance of 2, a player exactly 2 away is outside.
  const bool inside = eventgeom::Length3(position, player.position) < distance;
  bool inAngle = false;
  if (inside && (talkState == kAngleAction || talkState == kAngleOut)) {
    // Two tests on the ground plane, with height left out: the player must stand within angle of
    // the target's front, and the target must lie within 90 degrees of the player's front. The
    // angle counts to each side, so 60 asks for a dot product of at least 0.5 and spans 120
    // degrees in all.
    const Vec4 tp = eventgeom::Horizontal(player.position.x - position.x, player.position.z - position.z);
    const Vec4 tf = eventgeom::Horizontal(front.x, front.z);
    const Vec4 pf = eventgeom::Horizontal(player.front.x, player.front.z);
    const Vec4 pt = eventgeom::Horizontal(position.x - player.position.x, position.z - player.position.z);
    inAngle = eventgeom::DotH(tp, tf) >= eventgeom::CosDegrees(angle) && eventgeom::DotH(pf, pt) >= eventgeom::Cos90();
  }
  bool fired = false;
  ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
  switch (talkState) {
    case kAngleAction:
      if (inAngle) {
        if (prompts && prompts->RequestActionButton(255, kActionKind, valueBufferId, helpId, 1, 0, false, false))
          fired = Fire(proxy, 19, 0, 0);
      } else {
        // Behind the target or turned away: no talk is offered this frame.
        if (prompts) prompts->ClearTalkSlots();
        // Being out of distance leads here too, because inAngle is computed only inside.
        if (TalkManagerLink* talk = TalkLinks::GetTalkManager()) talk->ClearTalkOffered();
      }
      break;
    case kIn:
      if (inside) fired = Fire(proxy, 20, 0, 0);
      break;
    case kOut:
      // isIn still holds the previous result, so this fires on the step from inside to outside,
      // not for a player who was outside all along. The fields are therefore stored only after the
      // switch.
      if (!inside && isIn) fired = Fire(proxy, 21, 0, 0);
      break;
    case kAngleOut:
      // Walking out of the distance does not count as turning away, since inside is still
      // required.
      if (inside && !inAngle && isInAngle) fired = Fire(proxy, 22, 0, 0);
      break;
    default:
      break;
  }
  isIn = inside ? 1 : 0;
  isInAngle = inAngle ? 1 : 0;
  return fired;
}

void ZarnEventConditionTalk::DrawDebug() {
  const ZarnDbgEvent* dbg = ZarnDbgEvent::GetInstance();
  if (!dbg || !dbg->eventDisplay || eventId >= kFirstUndrawnTalkEventId || !updated) return;
  Vec4 position, front;
  // Looked up again, because the target may have moved or gone since the update that set updated.
  const EventConditionLinks::Chr chr = EventConditionLinks::Get().GetChr(targetId);
  if (chr.exists) {
    position = chr.position;
    front = chr.front;
  } else {
    ZarnRegion* region = owner ? owner->FindRegion(targetId) : nullptr;
    const EventRegionHooks* hooks = GetEventRegionHooks();
    if (!region || !hooks || !hooks->getFrame) return;
    hooks->getFrame(region, &position, &front);
  }
  DrawEventConditionShape(position, front, distance, angle);
}

bool ZarnEventConditionTalk::MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32, tl_int32) {
  if (!once || kind != eventMode || param1 != eventId) return false;
  finished = 1;
  return true;
}

void ZarnEventConditionTalk::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  static const tl_wchar* const kStates[] = {u"Angle", u"AngleAction", u"In", u"Out", u"AngleOut"};
  switch (line) {
    case 0:
      *text = u"Condition:Talk";
      break;
    case 1:
      TalkDebugLine(text, u"TargetID:<%d>", targetId);
      break;
    case 2:
      TalkDebugLine(text, u"Distance:<%.3f>", static_cast<double>(distance));
      break;
    case 3:
      TalkDebugLine(text, u"IsIn:<%d>", static_cast<tl_int32>(isIn));
      break;
    case 4:
      TalkDebugLine(text, u"IsInAngle:<%.3f>", isInAngle ? 1.0 : 0.0);
      break;
    case 5:
      TalkDebugLine(text, u"HelpID:<%d>", helpId);
      break;
    case 6:
      TalkDebugLine(text, u"Angle:<%.3f>", static_cast<double>(angle));
      break;
    case 7:
      TalkDebugLine(text, u"ValueBufferID:<%d>", valueBufferId);
      break;
    case 8:
      *text = u"TalkState:";
      // The range check keeps an unknown state from reading past kStates; the label then stands
      // alone.
      if (talkState >= 0 && talkState <= 4) *text += kStates[talkState];
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
