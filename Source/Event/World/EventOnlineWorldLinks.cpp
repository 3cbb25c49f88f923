#include "Source/Event/World/EventOnlineWorldLinks.h"

#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Net/ZarnNetBonfireDb.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnSessionManagerImp.h"

namespace NS_ZARN {

namespace {

// The online databases' slot of the bonfire database.
constexpr tl_int32 kEventBonfireDbSlot = 6;

ZarnNetBonfireDb* BonfireDb() {
  ZarnNetManImp* net = ZarnNetManImp::GetInstance();
  return net ? dynamic_cast<ZarnNetBonfireDb*>(net->GetDbAt(kEventBonfireDbSlot)) : nullptr;
}

class OnlineWorldLinks : public EventOnlineLinks {
 public:
  bool FindBonfire(tl_int32 entityId, BonfireItem* out) override {
    ZarnNetBonfireDb* db = BonfireDb();
    const ZarnNetBonfireDbItem* item = db ? db->FindItem(entityId) : nullptr;
    if (!item) return false;
    out->levelPoints = item->basePoints;
    out->pendingRests = item->additionalPoints;
    out->registered = item->parent;
    out->usable = item->enabled;
    out->level = item->level;
    return true;
  }
  bool CreateBonfire(tl_int32 entityId) override {
    ZarnNetBonfireDb* db = BonfireDb();
    if (!db) return false;
    // Getting the points makes the item when it is missing.
    tl_int32 base = 0, additional = 0;
    db->GetSpotPoints(entityId, &base, &additional);
    return db->FindItem(entityId) != nullptr;
  }
  void SetBonfireRegistered(tl_int32 entityId, tl_int32 flag) override {
    if (ZarnNetBonfireDb* db = BonfireDb()) db->SetParent(entityId, flag);
  }
  void AddBonfireCounts(tl_int32 entityId, tl_int32 points, tl_int32 pending, tl_int32 reportCount) override {
    if (ZarnNetBonfireDb* db = BonfireDb()) db->AddPoints(entityId, points, pending, reportCount);
  }
  tl_int32 GetBonfireLevel(tl_int32 entityId) override {
    ZarnNetBonfireDb* db = BonfireDb();
    return db ? db->LookupLevelIndex(entityId) : 0;
  }
  tl_int32 GetBonfireReplenishCount(tl_int32 entityId) override {
    ZarnNetBonfireDb* db = BonfireDb();
    return db ? db->LookupLevelValue(entityId) : 0;
  }
  void PublishBonfire(tl_int32 entityId, tl_uint8 usable, tl_uint8 level) override {
    if (ZarnNetBonfireDb* db = BonfireDb()) db->SetEnabledAndLevel(entityId, usable, level);
  }
  tl_int32 GetBonfireRequest(BonfireRequest which) override {
    const ZarnNetBonfireDb* db = BonfireDb();
    if (!db || which < kLevelUpFirst || which > kRespawn) return -1;
    return db->GetPreviousRequest(static_cast<ZarnNetBonfireDb::Request>(which));
  }
  // The middleware's sign-in, as the online manager's surveillance reads it.
  bool IsSignedIn() override { return TLWL::WLIsSignedIn(); }
  bool IsInMultiplay() override {
    const ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
    return session && session->IsInMultiplay();
  }
};

OnlineWorldLinks g_onlineLinks;

}  // namespace

EventOnlineLinks& GetEventOnlineWorldLinks() { return g_onlineLinks; }

}  // namespace NS_ZARN
