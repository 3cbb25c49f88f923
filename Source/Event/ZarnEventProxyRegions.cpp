// The event proxy's region registrations: "OnRegionIn", "OnRegionJustIn", "OnRegionJustOut",
// the player's action-button forms (all refused while the event's flag is on) and the
// network region's four forms.
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/ZarnEventConditionRegion.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyRegistration.h"

namespace NS_ZARN {

// Each registration call becomes a condition filed with the observer plus, in most forms, a
// handler registered under the same event. The character forms run through RegisterRegion and the
// player action forms through RegisterActionRegion, and both look at the event flag before
// anything is filed. The network forms skip that test and file their condition themselves; only
// their Plus variants register a handler.
bool ZarnEventProxy::RegisterRegion(tl_int32 mode, tl_int32 kind, int eventId, int chrId, int regionId,
                                    const char* handler, bool once) {
  // The flag is consulted only while a state record is set. Returning here, ahead of
  // AddToObserver, keeps a refused event from leaving a condition behind.
  if (stateRecord_ && ZarnEventFlagManImp::GetEventFlagOfStore(eventId)) return false;
  AddToObserver<ZarnEventConditionRegion>(eventId, mode, once, kind, chrId, regionId, 0, static_cast<tl_uint8>(255),
                                          0.0f);
  // Mode, event, character and region repeat what the condition was given above, so a change to
  // one call has to be made in the other too.
  return Register(mode, handler, once, eventId, chrId, regionId);
}

bool ZarnEventProxy::OnRegionIn(int eventId, int chrId, int regionId, const char* handler, bool once) {
  return RegisterRegion(3, ZarnEventConditionRegion::kIn, eventId, chrId, regionId, handler, once);
}

bool ZarnEventProxy::OnRegionJustIn(int eventId, int chrId, int regionId, const char* handler, bool once) {
  return RegisterRegion(4, ZarnEventConditionRegion::kJustIn, eventId, chrId, regionId, handler, once);
}

bool ZarnEventProxy::OnRegionJustOut(int eventId, int chrId, int regionId, const char* handler, bool once) {
  return RegisterRegion(5, ZarnEventConditionRegion::kJustOut, eventId, chrId, regionId, handler, once);
}

// Fixes mode 2 and character 10000, the player, for every action form; callers choose only the
// kind, angle, help id and attribute.
bool ZarnEventProxy::RegisterActionRegion(tl_int32 kind, int eventId, int regionId, const char* handler,
                                          tl_float32 angle, int helpId, tl_uint8 attribute, bool once) {
  if (stateRecord_ && ZarnEventFlagManImp::GetEventFlagOfStore(eventId)) return false;
  // The condition takes help id, attribute, angle, while this method receives angle, help id,
  // attribute. The numeric types convert silently, so a swapped pair would still compile.
  AddToObserver<ZarnEventConditionRegion>(eventId, 2, once, kind, 10000, regionId, helpId, attribute, angle);
  return Register(2, handler, once, eventId, 10000, regionId);
}

// Fills in angle 0 and attribute 255. For example, event 50, region 2000 and help id 7 end up as
// mode 2, character 10000, region 2000, help id 7, attribute 255, angle 0.
bool ZarnEventProxy::OnPlayerActionInRegion(int eventId, int regionId, const char* handler, int helpId, bool once) {
  return RegisterActionRegion(ZarnEventConditionRegion::kInAction, eventId, regionId, handler, 0.0f, helpId, 255, once);
}

bool ZarnEventProxy::OnPlayerActionInRegionAttribute(int eventId, int regionId, const char* handler, int helpId,
                                                     unsigned char attribute, bool once) {
  return RegisterActionRegion(ZarnEventConditionRegion::kInAction, eventId, regionId, handler, 0.0f, helpId, attribute,
                              once);
}

bool ZarnEventProxy::OnPlayerActionInRegionAngle(int eventId, int regionId, const char* handler, float angle,
                                                 int helpId, bool once) {
  return RegisterActionRegion(ZarnEventConditionRegion::kInAction, eventId, regionId, handler, angle, helpId, 255,
                              once);
}

bool ZarnEventProxy::OnPlayerActionInRegionAngleAttribute(int eventId, int regionId, const char* handler, float angle,
                                                          int helpId, unsigned char attribute, bool once) {
  return RegisterActionRegion(ZarnEventConditionRegion::kInAction, eventId, regionId, handler, angle, helpId, attribute,
                              once);
}

// Differs from OnPlayerActionInRegionAngle only in the condition's kind. Mode and character are
// the same, so for one event and region both register their handler under identical values.
bool ZarnEventProxy::OnActionEventRegion(int eventId, int regionId, const char* handler, float angle, int helpId,
                                         bool once) {
  return RegisterActionRegion(ZarnEventConditionRegion::kActionRegionInAction, eventId, regionId, handler, angle,
                              helpId, 255, once);
}

bool ZarnEventProxy::OnActionEventRegionAttribute(int eventId, int regionId, const char* handler, float angle,
                                                  int helpId, unsigned char attribute, bool once) {
  return RegisterActionRegion(ZarnEventConditionRegion::kActionRegionInAction, eventId, regionId, handler, angle,
                              helpId, attribute, once);
}

bool ZarnEventProxy::OnNetRegion(int eventId, int regionId) {
  AddToObserver<ZarnEventConditionNetRegion>(eventId, regionId, static_cast<tl_uint8>(255), false);
  // No handler is registered in this form, so false says nothing about whether the condition was
  // filed.
  return false;
}

bool ZarnEventProxy::OnNetRegionPlus(int eventId, int regionId, const char* handler) {
  AddToObserver<ZarnEventConditionNetRegion>(eventId, regionId, static_cast<tl_uint8>(255), true);
  // The region id sits where the other forms pass a character id, and the last id is 0. The
  // handler is registered with once false.
  return Register(ZarnEventConditionNetRegion::kMode, handler, false, eventId, regionId, 0);
}

bool ZarnEventProxy::OnNetRegionAttr(int eventId, int regionId, unsigned char attribute) {
  AddToObserver<ZarnEventConditionNetRegion>(eventId, regionId, static_cast<tl_uint8>(attribute), false);
  return false;
}

bool ZarnEventProxy::OnNetRegionAttrPlus(int eventId, int regionId, unsigned char attribute, const char* handler) {
  AddToObserver<ZarnEventConditionNetRegion>(eventId, regionId, static_cast<tl_uint8>(attribute), true);
  return Register(ZarnEventConditionNetRegion::kMode, handler, false, eventId, regionId, 0);
}

}  // namespace NS_ZARN
