// Row lookup by id (the table's own binary search beside std::lower_bound over the same
// index) and building the id index (the table's stable radix ordering beside
// std::stable_sort), for tables of a few sizes with random ids.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Source/Res/Param/ParamSort.h"
#include "Source/Res/Param/ParamTable.h"
#include "tools/paramgen/ParamWriter.h"

using namespace NS_ZARN;

namespace {

// Compares the table code's id lookup and id ordering with the standard library's on equal input.
// The generator is seeded with the row count, so a given size yields the same ids in each
// benchmark and each run. Both lookups use one loaded table per size, built on first use and kept,
// and ask for ids taken from its rows, so the searches are hits. Both sorts copy the same unsorted
// pairs inside the timed loop, because a second pass would otherwise get sorted input.
std::vector<std::uint32_t> Ids(std::size_t count) {
  std::mt19937 random(static_cast<std::uint32_t>(count));
  std::vector<std::uint32_t> ids(count);
  for (std::uint32_t& id : ids) id = static_cast<std::uint32_t>(random());
  return ids;
}

// A loaded table of count rows, kept for the whole run.
struct LoadedTable {
  explicit LoadedTable(std::size_t count) : ids(Ids(count)) {
    // The managers are shared by the tables of all sizes, so just the first table creates them.
    if (!ParamMan::GetInstance()) CreateParamManagers();
    paramgen::ParamTable desc;
    desc.typeName = "BENCH_ST";
    for (std::uint32_t id : ids) desc.rows.push_back({id, "", paramgen::Bytes(8, 0)});
    const paramgen::Bytes bytes = paramgen::WriteParamTable(desc);
    // Two letters derived from the count keep the table names apart: 16 gives "BenchQA" and 300
    // gives "BenchOL" (300 % 26 = 14, 300 / 26 = 11). Counts that differ by 676 would share a
    // name.
    const std::u16string name = u"Bench" + std::u16string(1, static_cast<char16_t>(u'A' + count % 26)) +
                                std::u16string(1, static_cast<char16_t>(u'A' + count / 26 % 26));
    table = ParamMan::GetInstance()->LoadParam(name.c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size()));
    // The id index begins at the first 16-byte boundary at or after the file's end: a size of 100
    // gives 115 & ~15 = 112, and 112 stays 112.
    const std::uint32_t aligned = (table->GetFileSize() + 15u) & ~15u;
    index = reinterpret_cast<const ParamIndexEntry*>(table->GetData() + aligned);
  }
  std::vector<std::uint32_t> ids;
  ParamResCap* table;
  const ParamIndexEntry* index;
};

LoadedTable& Table(std::size_t count) {
  // Holds pointers, so references handed out earlier stay valid when the vector grows. The tables
  // are never deleted.
  static std::vector<LoadedTable*> tables;
  for (LoadedTable* t : tables) {
    if (t->ids.size() == count) return *t;
  }
  tables.push_back(new LoadedTable(count));
  return *tables.back();
}

void BM_ParamFindRowIndexById(benchmark::State& state) {
  LoadedTable& t = Table(static_cast<std::size_t>(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParamFindRowIndexById(t.table->GetData(), t.ids[i]));
    if (++i == t.ids.size()) i = 0;
  }
}

void BM_StdLowerBoundOnIndex(benchmark::State& state) {
  LoadedTable& t = Table(static_cast<std::size_t>(state.range(0)));
  const ParamIndexEntry* begin = t.index;
  const ParamIndexEntry* end = t.index + t.ids.size();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::uint32_t id = t.ids[i];
    // Needs the index in ascending id order. lower_bound gives the first entry not below id, so
    // the equality test after it is what tells a hit from a miss, which yields -1.
    const ParamIndexEntry* e =
        std::lower_bound(begin, end, id, [](const ParamIndexEntry& a, std::uint32_t v) { return a.id < v; });
    benchmark::DoNotOptimize(e != end && e->id == id ? static_cast<tl_int32>(e->row) : -1);
    if (++i == t.ids.size()) i = 0;
  }
}

std::vector<ParamIndexEntry> Unsorted(std::size_t count) {
  const std::vector<std::uint32_t> ids = Ids(count);
  std::vector<ParamIndexEntry> e(count);
  // The row number travels with its id, so among equal ids a stable sort keeps the lower row
  // first.
  for (std::size_t i = 0; i < count; ++i) e[i] = {ids[i], static_cast<std::uint32_t>(i)};
  return e;
}

void BM_ParamStableSortById(benchmark::State& state) {
  const std::vector<ParamIndexEntry> source = Unsorted(static_cast<std::size_t>(state.range(0)));
  // Both buffers are allocated before timing and already have the source's size, so the copy in
  // the loop doesn't allocate.
  std::vector<ParamIndexEntry> work(source.size()), scratch(source.size());
  for (auto _ : state) {
    work = source;
    ParamStableSortById(work.data(), static_cast<tl_uint32>(work.size()), scratch.data());
    benchmark::DoNotOptimize(work.data());
  }
}

void BM_StdStableSort(benchmark::State& state) {
  const std::vector<ParamIndexEntry> source = Unsorted(static_cast<std::size_t>(state.range(0)));
  std::vector<ParamIndexEntry> work(source.size());
  for (auto _ : state) {
    work = source;
    std::stable_sort(work.begin(), work.end(), [](const ParamIndexEntry& a, const ParamIndexEntry& b) { return a.id < b.id; });
    benchmark::DoNotOptimize(work.data());
  }
}

}  // namespace

BENCHMARK(BM_ParamFindRowIndexById)->Arg(16)->Arg(300)->Arg(5000)->Arg(65535);
BENCHMARK(BM_StdLowerBoundOnIndex)->Arg(16)->Arg(300)->Arg(5000)->Arg(65535);
BENCHMARK(BM_ParamStableSortById)->Arg(16)->Arg(300)->Arg(5000)->Arg(65535);
BENCHMARK(BM_StdStableSort)->Arg(16)->Arg(300)->Arg(5000)->Arg(65535);
