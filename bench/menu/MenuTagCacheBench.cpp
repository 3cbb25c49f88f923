// Menus set the same tag values every frame. A frame of 200 unchanged rows (integers
// and floats, some coloured) through the menu tag cache, beside the same 200 values
// passed straight to the tag manager, which formats each text again. The cache should
// be at least 10 times faster.
#include <benchmark/benchmark.h>

#include "Source/Menu/MenuMsgTagMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace {

constexpr tl_int32 kRows = 200;

struct Fixture {
  Fixture() {
    NS_ZARN::MsgTagManImp::Create();
    NS_ZARN::MenuMsgTagMan::Create();
  }
};

void Setup() { static Fixture fixture; }

void BM_ThroughTheCache(benchmark::State& state) {
  Setup();
  NS_ZARN::MenuMsgTagMan* cache = NS_ZARN::MenuMsgTagMan::GetInstance();
  for (auto _ : state) {
    for (tl_int32 row = 0; row < kRows; ++row) {
      if (row & 1) {
        cache->SetTagFloat(row, 1.5f * static_cast<tl_float32>(row), -1);
      } else {
        cache->SetTagInt(row, row * 10, row % 3 == 0 ? 2 : -1);
      }
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ThroughTheCache);

void BM_StraightToTheTagManager(benchmark::State& state) {
  Setup();
  NS_ZARN::MsgTagManImp* tags = NS_ZARN::MsgTagManImp::GetInstance();
  for (auto _ : state) {
    for (tl_int32 row = 0; row < kRows; ++row) {
      if (row & 1) {
        tags->SetTagFloat(-1, row, 1.5f * static_cast<tl_float32>(row));
      } else {
        tags->SetTagInt(row % 3 == 0 ? 2 : -1, row, row * 10);
      }
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StraightToTheTagManager);

}  // namespace
