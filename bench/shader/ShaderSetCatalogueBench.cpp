// The shader step's whole catalogue of 2861 shader sets: building every set's records by
// the family rules, beside copying the same records out of a table computed once. The
// rules should cost at most three times the table.
#include <benchmark/benchmark.h>

#include <vector>

#include "Source/Task/ShaderStepTables.h"

namespace {

using NS_ZARN::ShaderSetDef;

// Sums what a consumer reads of every set so neither side can be optimised away.
class Summing : public NS_ZARN::ShaderSetSink {
 public:
  void OnShaderSet(const ShaderSetDef& def) override {
    sum += def.set + def.contextSlot;
    for (tl_uint32 i = 0; i < def.count; ++i) sum += def.passes[i].vertexProgram + def.passes[i].fragmentProgram;
  }
  tl_uint64 sum = 0;
};

class Storing : public NS_ZARN::ShaderSetSink {
 public:
  void OnShaderSet(const ShaderSetDef& def) override { sets.push_back(def); }
  std::vector<ShaderSetDef> sets;
};

void BM_CatalogueByRules(benchmark::State& state) {
  for (auto _ : state) {
    Summing sink;
    for (tl_int32 s = 6; s <= 11; ++s) NS_ZARN::BuildShaderSetsOfState(s, sink);
    benchmark::DoNotOptimize(sink.sum);
  }
}
BENCHMARK(BM_CatalogueByRules);

void BM_CatalogueFromTable(benchmark::State& state) {
  Storing table;
  for (tl_int32 s = 6; s <= 11; ++s) NS_ZARN::BuildShaderSetsOfState(s, table);
  for (auto _ : state) {
    Summing sink;
    for (const ShaderSetDef& def : table.sets) sink.OnShaderSet(def);
    benchmark::DoNotOptimize(sink.sum);
  }
}
BENCHMARK(BM_CatalogueFromTable);

}  // namespace
