// The world tables built from a list of map names: the input is split at NUL pairs into
// UTF-16 paths (short names, odd bytes and any code units included); the tables must
// keep their capacities and answer their lookups consistently.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Source/Field/WorldRes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::vector<tl_wchar>> paths(1);
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const tl_wchar c = static_cast<tl_wchar>(data[i] | data[i + 1] << 8);
    if (c == 0) {
      paths.emplace_back();
    } else {
      paths.back().push_back(c);
    }
  }
  std::vector<const tl_wchar*> names;
  for (auto& p : paths) {
    p.push_back(0);
    names.push_back(p.size() % 7 == 3 ? nullptr : p.data());
  }
  NS_ZARN::WorldInfoOwner world;
  const bool built = world.BuildFromMapNames(names.data(), static_cast<tl_int32>(names.size()));
  if (built != (world.GetBlockCount() > 0)) std::abort();
  if (world.GetAreaCount() > NS_ZARN::kWorldMaxAreas || world.GetBlockCount() > NS_ZARN::kWorldMaxBlocks) std::abort();
  if (world.GetBlockResCount() != world.GetBlockCount() || world.GetAreaResCount() != world.GetAreaCount()) std::abort();
  tl_int32 next = 0;
  for (tl_int32 a = 0; a < world.GetAreaCount(); ++a) {
    const NS_ZARN::WorldAreaInfo* area = world.GetAreaInfo(a);
    if (area->GetWorldBlockIndexTop() != next || area->GetBlockCount() <= 0) std::abort();
    next += area->GetBlockCount();
    if (world.FindAreaIndex(area->GetAreaMapId()) != a) std::abort();
  }
  if (next != world.GetBlockCount()) std::abort();
  for (tl_int32 b = 0; b < world.GetBlockCount(); ++b) {
    const NS_ZARN::WorldBlockInfo* block = world.GetBlockInfo(b);
    if (world.FindBlockIndexByMapId(block->GetMapId()) != b) std::abort();
    if (b > 0 && world.GetBlockInfo(b - 1)->GetMapId() >= block->GetMapId()) std::abort();
  }
  return 0;
}
