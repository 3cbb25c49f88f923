// Stand-ins for what the flag store reaches through its links: a field area whose world
// lists blocks by (area, block), the local player's map id, visit flag files held in
// memory and the online tendency addend; and a scope that installs them with a built
// store.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Source/Event/EventFlagLinks.h"
#include "Source/Event/ZarnEventFlagManImp.h"

namespace eventtest {

class FakeFlagFile : public NS_ZARN::EventFlagFile {
 public:
  bool loaded = true;
  std::vector<tl_uint8> bytes;
  bool IsLoaded() const override { return loaded; }
  const void* GetData() const override { return loaded && !bytes.empty() ? bytes.data() : nullptr; }
  tl_uint32 GetSize() const override { return loaded ? static_cast<tl_uint32>(bytes.size()) : 0; }
};

class FakeFlagLinks : public NS_ZARN::EventFlagLinks {
 public:
  bool fieldArea = false;
  // The world's blocks in running order.
  std::vector<std::pair<tl_int32, tl_int32>> worldBlocks;
  bool hasPlayer = false;
  tl_int32 playerMapId = 0;
  tl_int32 addend = 0;
  FakeFlagFile file;
  bool refuseFiles = false;
  std::vector<std::u16string> requested;
  int released = 0;

  // The world of the built-in list: 17 blocks, 10_0 first.
  void UseBuiltInWorld() {
    fieldArea = true;
    worldBlocks = {{10, 0}, {10, 1}, {10, 2}, {11, 0}, {12, 0}, {12, 1}, {13, 0}, {13, 1}, {13, 2},
                   {14, 0}, {14, 1}, {15, 0}, {15, 1}, {16, 0}, {17, 0}, {18, 0}, {18, 1}};
  }
  void PlacePlayer(tl_int32 area, tl_int32 block) {
    hasPlayer = true;
    playerMapId = (area << 24) | (block << 16);
  }

  bool HasFieldArea() override { return fieldArea; }
  tl_int32 FindBlockIndex(tl_int32 area, tl_int32 block) override {
    for (size_t i = 0; i < worldBlocks.size(); ++i) {
      if (worldBlocks[i].first == area && worldBlocks[i].second == block) return static_cast<tl_int32>(i);
    }
    return -1;
  }
  tl_int32 FindBlockIndexByMapId(tl_int32 mapId) override {
    return FindBlockIndex((mapId >> 24) & 0xFF, (mapId >> 16) & 0xFF);
  }
  bool GetLocalPlayerMapId(tl_int32* mapId) override {
    if (!hasPlayer) return false;
    *mapId = playerMapId;
    return true;
  }
  NS_ZARN::EventFlagFile* RequestVisitFile(const tl_wchar* path) override {
    requested.emplace_back(path);
    return refuseFiles ? nullptr : &file;
  }
  void ReleaseVisitFile(NS_ZARN::EventFlagFile*) override { ++released; }
  tl_int32 GetOnlineBlackTendencyAddend() override { return addend; }
};

// Installs the fake links and makes the one store; undoes both when it goes.
class ScopedFlagStore {
 public:
  ScopedFlagStore() {
    NS_ZARN::EventFlagLinks::Set(&links);
    store = NS_ZARN::ZarnEventFlagManImp::Create();
  }
  ~ScopedFlagStore() {
    NS_ZARN::ZarnEventFlagManImp::Destroy();
    NS_ZARN::EventFlagLinks::Set(nullptr);
  }
  ScopedFlagStore(const ScopedFlagStore&) = delete;
  ScopedFlagStore& operator=(const ScopedFlagStore&) = delete;

  std::vector<tl_uint8> Bank(tl_int32 bank) const {
    const tl_uint8* bytes = store->GetBankBytes(bank);
    return std::vector<tl_uint8>(bytes, bytes + store->GetBankByteCount(bank));
  }

  FakeFlagLinks links;
  NS_ZARN::ZarnEventFlagManImp* store = nullptr;
};

}  // namespace eventtest
