// A stand-in for the online links: a bonfire database of items whose level is the index of
// the first of five thresholds (0, 10, 20, 30, 40) not below the item's points (clamped
// into that range) and whose replenish count is the value paired with it (5, 7, 10, 12,
// 15), the level points kept within 0..40 and the pending rests not below 0; the four
// latched requests; the multiplayer state; and the reports sent to other players.
#pragma once

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "Source/Event/EventOnlineLinks.h"

namespace eventtest {

class FakeOnline : public NS_ZARN::EventOnlineLinks {
 public:
  static constexpr tl_int32 kThresholds[5] = {0, 10, 20, 30, 40};
  static constexpr tl_int32 kReplenish[5] = {5, 7, 10, 12, 15};
  static constexpr tl_int32 kMaxPoints = 40;

  std::map<tl_int32, BonfireItem> items;
  tl_int32 requests[4] = {-1, -1, -1, -1};
  bool multiplay = false;
  bool refuseCreate = false;
  std::vector<std::pair<tl_int32, tl_int32>> reports;  // entity id, count

  FakeOnline() { NS_ZARN::EventOnlineLinks::Set(this); }
  ~FakeOnline() override { NS_ZARN::EventOnlineLinks::Set(nullptr); }

  // The requests posted this frame, as the database latches them for the next one.
  void Latch(tl_int32 which, tl_int32 value) { requests[which] = value; }
  void ClearLatches() { std::fill(std::begin(requests), std::end(requests), -1); }

  bool FindBonfire(tl_int32 id, BonfireItem* out) override {
    auto it = items.find(id);
    if (it == items.end()) return false;
    *out = it->second;
    return true;
  }
  bool CreateBonfire(tl_int32 id) override {
    if (refuseCreate) return false;
    items.emplace(id, BonfireItem());
    return true;
  }
  void SetBonfireRegistered(tl_int32 id, tl_int32 flag) override {
    if (!CreateBonfire(id)) return;
    BonfireItem& item = items[id];
    item.registered = static_cast<tl_uint8>(flag);
    if (item.registered) item.levelPoints = std::max(item.levelPoints, 20);
  }
  void AddBonfireCounts(tl_int32 id, tl_int32 points, tl_int32 pending, tl_int32 reportCount) override {
    if (!CreateBonfire(id)) return;
    BonfireItem& item = items[id];
    item.levelPoints = std::clamp(item.levelPoints + points, 0, kMaxPoints);
    item.pendingRests = std::max(item.pendingRests + pending, 0);
    if (reportCount != 0) reports.push_back({id, reportCount});
  }
  tl_int32 Slot(tl_int32 id) {
    auto it = items.find(id);
    if (it == items.end()) return -1;
    const tl_int32 x = std::clamp(it->second.levelPoints, kThresholds[0], kThresholds[4]);
    for (tl_int32 i = 0; i < 5; ++i) {
      if (kThresholds[i] >= x) return i;
    }
    return 4;
  }
  tl_int32 GetBonfireLevel(tl_int32 id) override { return std::max(Slot(id), 0); }
  tl_int32 GetBonfireReplenishCount(tl_int32 id) override {
    const tl_int32 slot = Slot(id);
    return slot < 0 ? 0 : kReplenish[slot];
  }
  void PublishBonfire(tl_int32 id, tl_uint8 usable, tl_uint8 level) override {
    auto it = items.find(id);
    if (it == items.end()) return;
    it->second.usable = usable;
    it->second.level = level;
  }
  tl_int32 GetBonfireRequest(BonfireRequest which) override {
    return which >= 0 && which < 4 ? requests[which] : -1;
  }
  bool IsInMultiplay() override { return multiplay; }
};

}  // namespace eventtest
