// Fuzz harness: a debug-information file from outside, read by the light loader with
// the debug layouts, then every lookup asked of it: names of states, lists and items of
// every map, every name index and the registry's key search.
#include <cstdint>
#include <cstdlib>

#include "ApplicationLibrary/VaRerez/VaRerezDebugInfo.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/SerializeLight/TLSerializeLightLoader.h"

using namespace VaRerez;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x40000) return 0;
  TLSL::TLSerializeLightLoader loader(TLGetDefaultHeap(), 1, 1, 0);
  VaRerezRegisterDebugInfoLayouts(&loader);
  TLIO::TLMemoryInputStream in(data, static_cast<tl_uint32>(size));
  void* block = loader.LoadObject(TLGetDefaultHeap(), VaRerezDebugLayoutKey(kVaRerezDebugInfoLayout), &in);
  if (!block) return 0;
  const VaRerezDebugInfo info(block);
  TLString name(TLGetDefaultHeap());
  // Keys 0-7 and a few ids: the small numbers tools write and the sample's map ids.
  static const tl_int32 kIds[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 20, -1, 0x7FFFFFFF};
  for (tl_int32 map : kIds) {
    for (tl_int32 key : kIds) {
      for (tl_int32 kind = 0; kind <= 4; ++kind) info.GetName(map, key, kind, name);
    }
  }
  const tl_uint32 names = info.GetNameCount();
  for (tl_uint32 i = 0; i < names + 2 && i < 4096; ++i) {
    const VaRerezDebugText text = info.GetNameText(i);
    volatile tl_uint8 sink = 0;
    for (tl_uint32 u = 0; u < text.length; ++u) sink = sink ^ static_cast<const tl_uint8*>(text.units)[2 * u];
  }
  VaRerezDebugInfoRegistry* registry = VaRerezDebugInfoRegistry::GetInstance();
  registry->Register(info);
  const VaRerezDebugInfo found = registry->Acquire(info.GetProjectKey());
  if (found.IsNone()) std::abort();
  registry->Release(found);
  registry->Unregister(info);
  TLDeallocateToHeap(block, TLGetDefaultHeap());
  return 0;
}
