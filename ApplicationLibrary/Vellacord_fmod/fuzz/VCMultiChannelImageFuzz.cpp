// Fuzz harness: arbitrary bytes read as multichannel data images (".mch"). The check runs
// on a copy of exactly the input's size, so that a read past the image stops the run; an
// accepted image is loaded by a multichannel manager without a sound kit and every set's
// level matrix is built. A refused image must leave the sets loaded before.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodMultiChannel.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "tools/soundwrite/MixWriter.h"

using namespace TLVC;

namespace {

void* HeapCopy(const uint8_t* data, size_t size) {
  void* block = TLAllocate(size ? size : 1, 16, TLGetDefaultHeap());
  if (size) std::memcpy(block, data, size);
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const tl_uint32 n = static_cast<tl_uint32>(size);
  std::vector<uint8_t> exact(data, data + size);
  const bool sound = VCCheckMultiChannelImage(exact.data(), n, 0) == nullptr;

  VCFmodMultiChannelManager manager(TLGetDefaultHeap(), nullptr);
  soundwrite::ChannelDescription before;
  before.sets.push_back(soundwrite::ChannelSet{3, {{soundwrite::LevelItem{1, 2, 0, 0, 0.5f}}}});
  const std::vector<uint8_t> good = soundwrite::WriteChannelImage(before);
  if (!manager.Load(HeapCopy(good.data(), good.size()), static_cast<tl_uint32>(good.size()))) std::abort();
  const void* goodImage = manager.GetImage();

  const bool loaded = manager.Load(HeapCopy(data, size), n);
  if (loaded != sound) std::abort();
  if (!loaded) {
    if (manager.GetImage() != goodImage || manager.GetSetCount() != 1) std::abort();
    return 0;
  }
  manager.Update(0.0f);
  tl_float32 levels[8][8];
  for (tl_uint32 s = 0; s < manager.GetSetCount(); ++s) {
    VCFmodMultiChannel* set = manager.GetSet(s);
    set->BuildMatrix(levels);
    if (manager.Find(set->GetId()) == nullptr) std::abort();
  }
  return 0;
}
