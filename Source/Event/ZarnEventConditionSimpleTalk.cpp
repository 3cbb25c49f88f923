/*
 * Runs a line-by-line talk from a distance test, a facing test and an action prompt. Each update
 * finds the sequence and the target frame, derives the test point from the offsets and angle, then
 * rewinds or advances the sequence. The sequence is shared with the event manager's list and held
 * only by serial number, so it has to be looked up before each use. Debug drawing reads the same
 * distance fields and is held back until an update has got past the sequence lookup.
 */
#include "Source/Event/ZarnEventConditionSimpleTalk.h"


#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Event/EventConditionDraw.h"
#include "Source/Event/EventConditionGeometry.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/TalkMessageSequence.h"
#include "Source/Event/ZarnDbgEvent.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventMan.h"

namespace NS_ZARN {

namespace {

template <class T>
void SimpleTalkLine(std::u16string* text, const tl_wchar* format, T value) {
  tl_wchar line[64];
  TLFormatWUnchecked(line, 63, format, value);
  *text = line;
}

}  // namespace

ZarnEventConditionSimpleTalk::ZarnEventConditionSimpleTalk(ZarnEventObserver* owner, tl_int32 eventId, bool once,
                                                           const EventDistanceParams& params,
                                                           const TalkMessageSequence* sequence)
    : ZarnEventCondition(owner, eventId, kMode, once, kActionKind),
      p(params),
      sequenceSerial(sequence ? sequence->GetSerial() : 0) {
  // Only the condition's own copy of the parameters is changed. The update also passes -1 when it
  // looks up the target frame.
  p.dmyPolyId = -1;
  if (ZarnDbgEvent* dbg = ZarnDbgEvent::GetInstance()) {
    // The node is given the addresses of p and the two debug flags, which live inside this object,
    // so the destructor has to remove the node. Without a ZarnDbgEvent instance debugNode stays 0.
    debugNode = dbg->AddDistanceShapeNode(eventId, &p, &debugShow, &debugHighlight);
  }
}

ZarnEventConditionSimpleTalk::~ZarnEventConditionSimpleTalk() { ZarnDbgEvent::RemoveShapeNode(debugNode); }

bool ZarnEventConditionSimpleTalk::Update(ZarnEventProxy*, tl_float32) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  TalkMessageSequence* sequence = man ? TalkMessageSequence::FindInList(man->simpleTalks, sequenceSerial) : nullptr;
  if (!sequence) {
    finished = 1;  // its owner freed it
    return false;
  }
  const EventConditionLinks::Chr chr = EventConditionLinks::Get().GetChr(p.playerChrId);
  EventTargetFrame target;
  // The kind found earlier restricts this search: with targetKind 1 the first flag is true, with 3
  // the second, and with 0 neither. A failed search keeps the old kind.
  const bool found = FindEventTargetFrame(p.targetId, -1, targetKind == 1, targetKind == 3, &target);
  if (found) targetKind = target.kind;
  updated = 1;
  // isIn is left alone here, so a character or target that vanishes for a while does not rewind
  // the talk by itself.
  if (!chr.exists || !found) return false;
  const eventgeom::TurnedFrame frame =
      eventgeom::Turn(target.position, target.front, p.angleOffset, p.offsetX, p.offsetY, p.offsetZ);
  // The comparison is strict: a character exactly at p.distance is outside, and a distance of 0
  // admits nobody.
  const bool inside = eventgeom::Length3(frame.point, chr.position) < p.distance;
  const bool facing =
      inside && eventgeom::FacesPointInCone(chr.position, chr.front, frame.point, frame.front, p.angle);
  // isIn still holds the previous update's result, so the rewind happens once on leaving, not on
  // every update spent outside. Turning away without leaving keeps the current line.
  if (isIn && !inside) sequence->Rewind();
  bool fired = false;
  ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
  if (facing && prompts &&
      prompts->RequestActionButton(p.situationMask, kActionKind, eventId, p.helpId, 1, 0, false, false)) {
    sequence->Advance();
    fired = true;
  }
  isIn = inside ? 1 : 0;
  // A one-shot talk ends after its first advance, not after the last line of the sequence.
  if (fired && once) finished = 1;
  return fired;
}

void ZarnEventConditionSimpleTalk::DrawDebug() {
  // updated avoids drawing a shape before the first completed lookup of the sequence.
  if (!updated || !(debugShow || debugHighlight || GetEventDebugDisplay().all)) return;
  DrawEventDistanceShape(p);
  // The highlight lasts for one drawing and must be set again to be seen in the next, whereas
  // debugShow stays on.
  debugHighlight = 0;
}

bool ZarnEventConditionSimpleTalk::MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32) {
  // Only a one-shot talk reacts to a peer, and the message must name both this event and this
  // target. The local sequence is not advanced by it.
  if (!once || kind != kMode || param1 != eventId || param2 != p.targetId) return false;
  finished = 1;
  return true;
}

void ZarnEventConditionSimpleTalk::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  switch (line) {
    case 0:
      *text = u"Condition:SimpleTalk";
      break;
    case 1:
      SimpleTalkLine(text, u"PlayerID:<%d>", p.playerChrId);
      break;
    case 2:
      SimpleTalkLine(text, u"TargetID:<%d>", p.targetId);
      break;
    case 3:
      SimpleTalkLine(text, u"HelpID:<%d>", p.helpId);
      break;
    case 4:
      SimpleTalkLine(text, u"IsIn:<%d>", static_cast<tl_int32>(isIn));
      break;
    case 5:
      SimpleTalkLine(text, u"Distance:<%f>", static_cast<double>(p.distance));
      break;
    case 6: {
      tl_wchar buffer[96];
      TLFormatWUnchecked(buffer, 95, u"X:<%.2f>,Y:<%.2f>,Z:<%.2f>", static_cast<double>(p.offsetX),
                         static_cast<double>(p.offsetY), static_cast<double>(p.offsetZ));
      *text = buffer;
      break;
    }
    case 7:
      SimpleTalkLine(text, u"Angle<%f>", static_cast<double>(p.angle));
      break;
    case 8:
      SimpleTalkLine(text, u"PlusAngle<%f>", static_cast<double>(p.angleOffset));
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
