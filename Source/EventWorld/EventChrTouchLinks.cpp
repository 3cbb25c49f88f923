#include "Source/EventWorld/EventChrTouchLinks.h"

#include "Source/Chr/ChrContacts.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Event/EventServices.h"
#include "Source/EventWorld/EventEntityLookups.h"

namespace NS_ZARN {

namespace {

class EventTouchLinks : public ChrTouchLinks {
 public:
  // A part without an event entity id (-1) or a character without one reports nothing.
  void NoticeTouchHitPart(ChrIns& chr, void* hitPart) override {
    ChrFloorPart part;
    if (!hitPart || !GetChrWorldLinks().ReadFloorPart(hitPart, part)) return;
    ReportHitPairA(EntityIdOfChr(chr), part.eventEntityId);
  }
};

EventTouchLinks g_touchLinks;

}  // namespace

ChrTouchLinks& GetEventChrTouchLinks() { return g_touchLinks; }

void InstallEventChrTouchLinks() { SetChrTouchLinks(&g_touchLinks); }

}  // namespace NS_ZARN
