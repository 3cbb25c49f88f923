// A small navigation graph for the background reading: parts with blocks, neighbours
// and groups, the part the locator stands on, and the search result the test sets,
// with the searches counted.
#pragma once

#include <deque>
#include <vector>

#include "Source/Field/BackRead/WorldBackRead.h"

namespace fieldtest {

using namespace NS_ZARN;

inline DrawGroupMask Bit(int b) {
  DrawGroupMask m = {{0, 0, 0, 0}};
  m.words[b / 32] |= 1u << (b % 32);
  return m;
}

class FakeNavi : public WorldBackReadNavi {
 public:
  NaviPart* AddPart(tl_int32 block, tl_int32 index, int groupBit) {
    parts.emplace_back();
    NaviPart& p = parts.back();
    p.blockIndex = block;
    p.partIndex = index;
    if (groupBit >= 0) p.groups = Bit(groupBit);
    return &p;
  }
  // The search answers these distances from now on.
  void SetDistances(std::vector<NaviPartDistance> d) { distances = std::move(d); }

  tl_int32 GetLocatorBlock() override { return locatorBlock; }
  tl_int32 FindBlockAt(const Vec4&) override { return -1; }
  tl_int32 GetBlockCount() override { return 27; }
  void SetCurrentBlock(tl_int32 block) override { currentBlock = block; }
  bool IsBlockReady(tl_int32) override { return ready; }
  const NaviPart* FindPartAt(tl_int32, const Vec4&) override { return at; }
  bool MoveLocator(const Vec4&, const Vec4&, bool, const NaviPart** part) override {
    *part = located ? located : at;
    const bool changed = meshChanged;
    meshChanged = false;
    return changed;
  }
  void Search(const NaviPart* start, tl_float32 range, const Vec4&, std::vector<NaviPartDistance>& out) override {
    ++searches;
    lastStart = start;
    lastRange = range;
    out = distances;
  }

  std::deque<NaviPart> parts;
  std::vector<NaviPartDistance> distances;
  const NaviPart* at = nullptr;       // the part at any position
  const NaviPart* located = nullptr;  // the locator's part when set (else `at`)
  tl_int32 locatorBlock = 0;
  tl_int32 currentBlock = -1;
  bool ready = true;
  bool meshChanged = false;
  int searches = 0;
  const NaviPart* lastStart = nullptr;
  tl_float32 lastRange = 0.0f;
};

}  // namespace fieldtest
