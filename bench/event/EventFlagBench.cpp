// GetEventFlag over mapped ids of every group with a field area, beside the same bits
// read from a flat copy of the bank through a block table precomputed for those ids'
// (group, area, block). The field area answers its block lookup from a table, as a world
// information with an index by area and block would; what is measured is the store's
// own path (digit split, group table, block slot check, block record, word and mask).
// The store's read should stay within 4 times the flat read.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Source/Event/EventFlagLinks.h"
#include "Source/Event/ZarnEventFlagManImp.h"

using NS_ZARN::ZarnEventFlagManImp;

namespace {

constexpr tl_int32 kWorld[17][2] = {{10, 0}, {10, 1}, {10, 2}, {11, 0}, {12, 0}, {12, 1}, {13, 0}, {13, 1}, {13, 2},
                                    {14, 0}, {14, 1}, {15, 0}, {15, 1}, {16, 0}, {17, 0}, {18, 0}, {18, 1}};

class TableFieldArea : public NS_ZARN::EventFlagLinks {
 public:
  TableFieldArea() {
    for (tl_int32& i : index_) i = -1;
    for (tl_int32 i = 0; i < 17; ++i) index_[kWorld[i][0] * 10 + kWorld[i][1]] = i;
  }
  bool HasFieldArea() override { return true; }
  tl_int32 FindBlockIndex(tl_int32 area, tl_int32 block) override {
    return area >= 0 && area < 100 && block >= 0 && block < 10 ? index_[area * 10 + block] : -1;
  }

 private:
  tl_int32 index_[1000];
};

struct Fixture {
  Fixture() {
    NS_ZARN::EventFlagLinks::Set(&field);
    store = ZarnEventFlagManImp::Create();
    std::mt19937 random(78);
    const tl_int32 groups[5] = {0, 1, 5, 6, 7};
    for (int i = 0; i < 4096; ++i) {
      const tl_int32 group = groups[random() % 5];
      const tl_int32 slot = group == 0 ? 0 : static_cast<tl_int32>(random() % 18);
      const tl_int32 area = slot == 0 ? (random() % 2 ? 99 : 0) : kWorld[slot - 1][0];
      const tl_int32 block = slot == 0 ? 0 : kWorld[slot - 1][1];
      const tl_int32 id = group * 10000000 + area * 100000 + block * 10000 + static_cast<tl_int32>(random() % 10000);
      ids.push_back(id);
      if (random() % 3 == 0) store->SetEventFlag(id, false, true);
    }
    // The flat copy and its table: (group, area, block) -> byte offset of the block.
    const tl_uint8* bank = store->GetBankBytes(0);
    flat.assign(bank, bank + store->GetBankByteCount(0));
    blockBase.assign(10 * 1000, -1);
    const tl_int32 groupBase[10] = {0, 1280, -1, -1, -1, 24320, 47360, 70400, -1, -1};
    for (tl_int32 group = 0; group < 10; ++group) {
      if (groupBase[group] < 0) continue;
      blockBase[group * 1000 + 99 * 10 + 0] = groupBase[group];
      blockBase[group * 1000 + 0] = groupBase[group];
      if (group == 0) continue;
      for (tl_int32 i = 0; i < 17; ++i) blockBase[group * 1000 + kWorld[i][0] * 10 + kWorld[i][1]] = groupBase[group] + (i + 1) * 1280;
    }
  }
  ~Fixture() {
    ZarnEventFlagManImp::Destroy();
    NS_ZARN::EventFlagLinks::Set(nullptr);
  }

  bool FlatRead(tl_int32 id) const {
    if (id < 0) return false;
    const tl_int32 base = blockBase[(id / 10000000 % 10) * 1000 + (id / 100000 % 100) * 10 + id / 10000 % 10];
    if (base < 0) return false;
    const tl_uint32 n = static_cast<tl_uint32>(id % 1000);
    const tl_uint8* word = flat.data() + base + (id / 1000 % 10) * 128 + (n / 32) * 4;
    const tl_uint32 bit = 31 - n % 32;
    return (word[bit / 8] >> (bit % 8)) & 1;
  }

  TableFieldArea field;
  ZarnEventFlagManImp* store = nullptr;
  std::vector<tl_int32> ids;
  std::vector<tl_uint8> flat;
  std::vector<tl_int32> blockBase;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_StoreGetEventFlag(benchmark::State& state) {
  Fixture& f = Shared();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.store->GetEventFlag(f.ids[i], false));
    i = (i + 1) & 4095;
  }
}
BENCHMARK(BM_StoreGetEventFlag);

void BM_FlatBitRead(benchmark::State& state) {
  Fixture& f = Shared();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.FlatRead(f.ids[i]));
    i = (i + 1) & 4095;
  }
}
BENCHMARK(BM_FlatBitRead);

}  // namespace
