/*
 * Tests event regions once per update and turns the results into event messages, event flags and
 * debug output. Both conditions find their region again through the owner by id, so a region that
 * is absent makes the update return false with the remembered state unchanged. Entry, exit and
 * change tests compare this update's result with the one stored by the last update that ran to its
 * end, which is why that state is written after the firing decision. Region angles and debug
 * drawing go through optional hook tables whose entries are checked before use.
 */
#include "Source/Event/ZarnEventConditionRegion.h"

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Event/EventConditionDraw.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventConditionTests.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {

// One debug line of a format and a value.
#define GW_REGION_LINE(text, format, value) \
  do {                                      \
    tl_wchar line_[64];                     \
    TLFormatW(line_, 63, format, value);    \
    *(text) = line_;                        \
  } while (0)

ZarnEventConditionRegion::ZarnEventConditionRegion(ZarnEventObserver* owner, tl_int32 eventId, tl_int32 eventMode,
                                                   bool once, tl_int32 kind, tl_int32 targetChrId, tl_int32 regionId,
                                                   tl_int32 helpId, tl_uint8 situationMask, tl_float32 angle)
    : ZarnEventCondition(owner, eventId, eventMode, once, 0),
      targetChrId(targetChrId),
      regionId(regionId),
      regionKind(kind),
      m_nHelpID(helpId),
      situationMask(situationMask) {
  // The angle is stored on the region itself, not in this condition, so conditions that name the
  // same region share one angle and the last one constructed sets it. Without a region the
  // constructor stops here, leaving the angle unwritten and actionKind as the base constructor set
  // it.
  ZarnRegion* region = owner ? owner->FindRegion(regionId) : nullptr;
  if (!region) return;
  const EventRegionHooks* hooks = GetEventRegionHooks();
  if (hooks && hooks->setAngle) hooks->setAngle(region, angle);
  actionKind = GetActionButtonCategory(m_nHelpID);
}

bool ZarnEventConditionRegion::Update(ZarnEventProxy* proxy, tl_float32) {
  ZarnRegion* region = owner ? owner->FindRegion(regionId) : nullptr;
  if (!region) return false;
  const EventConditionLinks::Chr chr = EventConditionLinks::Get().GetChr(targetChrId);
  if (!chr.exists) return false;
  const EventRegionHooks* hooks = GetEventRegionHooks();
  const tl_float32 angle = hooks && hooks->getAngle ? hooks->getAngle(region) : 0.0f;
  // A nonzero angle can only have come from hooks->getAngle, so hooks is not null once the first
  // test passes. A region with an angle but no testFacing hook never passes. A failed facing test
  // returns before isIn is written, so turning away inside the region does not count as leaving
  // it.
  if (angle != 0.0f && (!hooks->testFacing || !hooks->testFacing(region, angle, chr.position, chr.front))) return false;
  const bool inside = EventRegionContains(region, chr.position);
  bool fired = false;
  switch (regionKind) {
    case kIn:
      if (inside) fired = Fire(proxy, eventMode, targetChrId, regionId);
      break;
    case kJustIn:
      // Entry is outside at the last completed update and inside now. As isIn starts at 0, a
      // character already standing in the region when the condition is created counts as entering
      // on the first completed update.
      if (inside && !isIn) fired = Fire(proxy, eventMode, targetChrId, regionId);
      break;
    case kJustOut:
      if (!inside && isIn) fired = Fire(proxy, eventMode, targetChrId, regionId);
      break;
    case kActionRegionInAction:
      // A busy action record ends the update before isIn is stored and before any prompt is
      // requested. An idle one goes on into the plain action case.
      if (chr.actionWord != 0) return false;
      [[fallthrough]];
    case kInAction: {
      // The category is worked out from the help id at each update, so a changed m_nHelpID takes
      // effect without rebuilding the condition.
      const tl_int32 kind = GetActionButtonCategory(m_nHelpID);
      ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
      // The prompt is requested only while the character is inside, and the event fires only when
      // that request returns true.
      if (inside && prompts &&
          prompts->RequestActionButton(situationMask, kind, eventId, m_nHelpID, 1, 0, false, false)) {
        fired = Fire(proxy, eventMode, targetChrId, regionId);
      }
      break;
    }
    default:
      break;
  }
  // This must come after the switch, because JustIn and JustOut need the previous value. Written
  // earlier, isIn would equal inside and neither could fire.
  isIn = inside ? 1 : 0;
  return fired;
}

void ZarnEventConditionRegion::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  static const tl_wchar* const kKinds[] = {u"None", u"In", u"JustIn", u"JustOut", u"InAction", u"ActionRegionInAction"};
  switch (line) {
    case 0:
      *text = u"Condition:Region";
      break;
    case 1:
      GW_REGION_LINE(text, u"TargetChrID:<%d>", targetChrId);
      break;
    case 2:
      GW_REGION_LINE(text, u"Region_EventID:<%d>", regionId);
      break;
    case 3:
      GW_REGION_LINE(text, u"IsIn:<%d>", static_cast<tl_int32>(isIn));
      break;
    case 4:
      // The names start at kNone, which is -1, so the index is shifted by one: kJustOut is 2 and
      // reads kKinds[3], "JustOut". A kind outside -1 to 4 leaves the text empty.
      if (regionKind >= -1 && regionKind <= 4) *text = kKinds[regionKind + 1];
      break;
    case 5:
      GW_REGION_LINE(text, u"m_nHelpID:<%d>", m_nHelpID);
      break;
    default:
      break;
  }
}

void DrawEventConditionRegion(ZarnEventObserver* owner, tl_int32 regionId) {
  const EventConditionDrawHooks* hooks = GetEventConditionDrawHooks();
  ZarnRegion* region = owner ? owner->FindRegion(regionId) : nullptr;
  if (!region || !hooks || !hooks->drawRegion) return;
  const bool shown = hooks->regionShown && hooks->regionShown(region);
  // A region's own switch or the global display is enough. A missing regionShown hook counts as
  // the switch being off.
  if (shown || GetEventDebugDisplay().all) hooks->drawRegion(region);
}

void ZarnEventConditionRegion::DrawDebug() { DrawEventConditionRegion(owner, regionId); }

void ZarnEventConditionNetRegion::DrawDebug() { DrawEventConditionRegion(owner, regionId); }

bool ZarnEventConditionRegion::ForceSuccess() {
  if (!ZarnEventMan::GetInstance()) return false;
  ZarnEventProxy* proxy = ZarnEventMan::GetInstance()->proxy;
  // The message is started directly on the manager's proxy, without testing the region or changing
  // isIn. Success is reported even when there is no proxy; only a missing manager gives false.
  if (proxy) proxy->StartEventMessage(eventMode, eventId, targetChrId, regionId);
  // A one-shot condition ends here, while a repeating one has finished cleared.
  finished = once;
  return true;
}

ZarnEventConditionNetRegion::ZarnEventConditionNetRegion(ZarnEventObserver* owner, tl_int32 eventId, tl_int32 regionId,
                                                         tl_uint8 situationMask, bool fireOnChange)
    : ZarnEventCondition(owner, eventId, kMode, false, 0),
      regionId(regionId),
      situationMask(situationMask),
      fireOnChange(fireOnChange ? 1 : 0) {}

// Mask 0x50 has bits 0x40 and 0x10, so it admits types 1 and 0 and refuses 2 and 8. The value 255
// is tested first because it also admits types that have no bit, such as 3.
bool ZarnEventConditionNetRegion::AdmitsChrType(tl_uint8 mask, tl_int32 chrType) {
  if (mask == 255) return true;
  switch (chrType) {
    case 0:
      return (mask & 0x10) != 0;
    case 1:
      return (mask & 0x40) != 0;
    case 2:
      return (mask & 0x80) != 0;
    case 8:
      return (mask & 0x20) != 0;
    default:
      return false;
  }
}

bool ZarnEventConditionNetRegion::Update(ZarnEventProxy* proxy, tl_float32) {
  ZarnRegion* region = owner ? owner->FindRegion(regionId) : nullptr;
  if (!region) return false;
  EventConditionLinks& world = EventConditionLinks::Get();
  bool inside = false;
  const tl_int32 count = world.GetPlayerCount();
  // The loop stops at the first admitted player found inside. Players without a position or with a
  // refused type are skipped, and an empty list counts as nobody inside.
  for (tl_int32 i = 0; i < count && !inside; ++i) {
    Vec4 p;
    if (!world.GetPlayerPosition(i, &p) || !AdmitsChrType(situationMask, world.GetPlayerChrType(i))) continue;
    inside = EventRegionContains(region, p);
  }
  const ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  // The flag named by the event id is read first so that it is written only when it differs from
  // the wanted state. Without a flag store the set request is still made, but the clear request is
  // not.
  const bool flagOn = ZarnEventFlagManImp::GetEventFlagOfStore(eventId);
  if (inside) {
    if (!store || !flagOn) ZarnEventProxy::EventSetFlag(eventId, true);
  } else if (store && flagOn) {
    ZarnEventProxy::EventSetFlag(eventId, false);
  }
  bool fired = false;
  // The flag is kept up to date whether or not fireOnChange is set; only the message depends on
  // it. Since anyInside starts at 0, a region occupied at the first update counts as a change,
  // while an empty one does not.
  if (fireOnChange && (inside ? 1 : 0) != anyInside) fired = Fire(proxy, kMode, regionId, 0);
  anyInside = inside ? 1 : 0;
  return fired;
}

void ZarnEventConditionNetRegion::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:NetRegion";
  if (line == 1) GW_REGION_LINE(text, u"Region_EventID:<%d>", regionId);
}

#undef GW_REGION_LINE

}  // namespace NS_ZARN
