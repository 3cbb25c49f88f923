/*
 * Answers the event conditions about bonfires from the online bonfire database, about bloodstains
 * from the stain manager, and about sign-in and multiplay from the middleware and the session
 * manager. The bonfire methods fetch their database again on each call, so none of them holds a
 * pointer across calls. The stain manager is instead one shared pointer, set through
 * SetEventBloodStainMan. When a source is absent, queries answer false, 0 or -1 and commands do
 * nothing.
 */
#include "Source/Event/World/EventOnlineWorldLinks.h"

#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Net/BloodStainMan.h"
#include "Source/Net/ZarnNetBloodStainDb.h"
#include "Source/Net/ZarnNetBonfireDb.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnSessionManagerImp.h"

namespace NS_ZARN {

namespace {

// The online databases' slot of the bonfire database.
constexpr tl_int32 kEventBonfireDbSlot = 6;

// The online databases' slot of the bloodstain database.
constexpr tl_int32 kEventBloodStainDbSlot = 5;
// Not owned: whoever sets it must set null again before the manager is destroyed, or the stain
// methods would use a dead object.
BloodStainMan* g_stains = nullptr;

// The cast is checked at run time, so a slot holding another kind of database, or nothing, gives
// null just as a missing online manager does.
ZarnNetBonfireDb* BonfireDb() {
  ZarnNetManImp* net = ZarnNetManImp::GetInstance();
  return net ? dynamic_cast<ZarnNetBonfireDb*>(net->GetDbAt(kEventBonfireDbSlot)) : nullptr;
}

class OnlineWorldLinks : public EventOnlineLinks {
 public:
  // On false the output is left as it was, so the caller must test the result before reading it.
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
    // The lookup is repeated because the points call reports nothing about creation here; only a
    // found item counts as success.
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
  // The cast below relies on both request enumerations using the same numbers, so they must change
  // together. The range check keeps other values from reaching the database, and -1 stands for no
  // answer.
  tl_int32 GetBonfireRequest(BonfireRequest which) override {
    const ZarnNetBonfireDb* db = BonfireDb();
    if (!db || which < kLevelUpFirst || which > kRespawn) return -1;
    return db->GetPreviousRequest(static_cast<ZarnNetBonfireDb::Request>(which));
  }
  // The middleware's sign-in, as the online manager's surveillance reads it.
  bool IsSignedIn() override { return TLWL::WLIsSignedIn(); }
  // ---- bloodstains: the stain manager measures from the local player itself.
  bool FindNearestStain(const Vec4&, tl_float32 radius, Stain* out) override {
    const BloodStainMan::Stain* s = g_stains ? g_stains->FindStainNear(radius) : nullptr;
    if (!s) return false;
    out->id = s->stainId;
    out->position = {s->position[0], s->position[1], s->position[2], 1.0f};
    return true;
  }
  // The own stain as the manager marks it: dropped marks are not found.
  bool FindOwnStain(const Vec4& from, tl_float32 radius, Vec4* out) override {
    const BloodStainMan::OwnStain* own = g_stains ? g_stains->GetOwnStain() : nullptr;
    if (!own) return false;
    const Vec4 at = {own->position[0], own->position[1], own->position[2], 1.0f};
    const tl_float32 dx = at.x - from.x, dy = at.y - from.y, dz = at.z - from.z;
    // Squared distances avoid a root, and the bound is strict. A stain at z -2 seen from z -1 with
    // radius 1.2 gives 1 < 1.44 and is found; from z 0 it gives 4 and is not. The negated form
    // also rejects a distance that is not a number.
    if (!(dx * dx + dy * dy + dz * dz < radius * radius)) return false;
    *out = at;
    return true;
  }
  // A hero stain keeps no hero points of its own: it gives none.
  bool FindNearestStainRecord(const Vec4&, tl_float32 radius, Stain* out) override {
    const BloodStainMan::HeroStain* h = g_stains ? g_stains->FindHeroStainNear(radius) : nullptr;
    if (!h) return false;
    out->id = h->heroId;
    out->position = {h->position[0], h->position[1], h->position[2], 1.0f};
    out->heroPoints = 0;
    return true;
  }
  // The id is a hero stain's, as FindNearestStainRecord reports it, not the stain id from
  // FindNearestStain.
  void RemoveStain(tl_int32 id) override {
    if (g_stains) g_stains->RemoveHeroStain(id);
  }
  void RefreshOwnStain(bool show) override {
    if (g_stains) g_stains->RefreshOwnStain(show);
  }
  // A replay needs both the stain manager and the bloodstain database; with either absent the
  // request is dropped silently.
  void PlayStain(tl_int32 id) override {
    ZarnNetManImp* net = ZarnNetManImp::GetInstance();
    auto* db = net ? dynamic_cast<ZarnNetBloodStainDb*>(net->GetDbAt(kEventBloodStainDbSlot)) : nullptr;
    if (g_stains && db) g_stains->RequestStainReplay(db, id);
  }

  bool IsInMultiplay() override {
    const ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
    return session && session->IsInMultiplay();
  }
};

OnlineWorldLinks g_onlineLinks;

}  // namespace

EventOnlineLinks& GetEventOnlineWorldLinks() { return g_onlineLinks; }
void SetEventBloodStainMan(BloodStainMan* man) { g_stains = man; }

}  // namespace NS_ZARN
