// SpecialEffect::HasActiveState of a kind whose count bucket is empty, on a list of 20
// active entries, beside the same question answered by walking the list and reading each
// entry's kind (what the query would cost without the buckets). The bucket answer should
// be at least 5 times faster.
#include <benchmark/benchmark.h>

#include "Source/GameRule/SpecialEffect.h"
#include "Source/Res/Param/ParamTable.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/SpEffectParamRow.h"

namespace {

struct Fixture {
  Fixture() {
    NS_ZARN::CreateParamManagers();
    paramgen::ParamTable t;
    t.typeName = "SP_EFFECT_PARAM_ST";
    t.version = 3;
    // Kinds 1..20 except those of the bucket of kind 9 (9 and 18).
    tl_int32 kind = 1;
    for (std::uint32_t id = 100; id < 120; ++id, ++kind) {
      if (kind % 9 == 0) ++kind;
      t.rows.push_back({id, "b", paramgen::SpEffectRow().Kind(static_cast<std::uint8_t>(kind)).Duration(-1.0f)
                                     .Get().Get()});
    }
    bytes = paramgen::WriteParamTable(t);
    NS_ZARN::ParamMan::GetInstance()->LoadParam(u"SpEffectParam", bytes.data(), static_cast<tl_uint32>(bytes.size()));
    for (tl_int32 id = 100; id < 120; ++id) list.AddEffect(id, 1.0f, 1.0f, -1, false, 1.0f, false);
    list.Update(1.0f / 30.0f, false);
  }
  paramgen::Bytes bytes;
  NS_ZARN::SpecialEffect list;
};

Fixture& Get() {
  static Fixture f;
  return f;
}

void BM_HasActiveStateEmptyBucket(benchmark::State& state) {
  const NS_ZARN::SpecialEffect& list = Get().list;
  tl_int32 kind = 27;  // bucket of 9, 18, 27: empty
  for (auto _ : state) {
    benchmark::DoNotOptimize(kind);
    benchmark::DoNotOptimize(list.HasActiveState(kind));
  }
}
BENCHMARK(BM_HasActiveStateEmptyBucket);

void BM_WalkTheList(benchmark::State& state) {
  const NS_ZARN::SpecialEffect& list = Get().list;
  tl_int32 kind = 27;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kind);
    bool found = false;
    for (const NS_ZARN::SpecialEffectEntry* e = list.GetHead(); e; e = e->next) {
      if (e->IsActive() && e->GetKind() == kind) {
        found = true;
        break;
      }
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_WalkTheList);

}  // namespace
