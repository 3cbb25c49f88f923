// Fuzz harness: arbitrary bytes read as mixer data images (".mix"). The check runs on a
// copy of exactly the input's size, so that a read past the image stops the run; an
// accepted image is loaded by a mixer manager without a sound kit, and every route's
// level matrix is built from it. A refused image must leave the mixers loaded before.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodMixer.h"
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
  const bool sound = VCCheckMixerImage(exact.data(), n, 0) == nullptr;

  VCFmodMixerManger manager(TLGetDefaultHeap(), nullptr);
  // A good image first: a refused one must not disturb it.
  soundwrite::MixDescription before;
  before.mixers.push_back(soundwrite::MixMixer{7, false, ""});
  before.groups.push_back(soundwrite::MixGroup{7, {soundwrite::MixRoute{0, {soundwrite::LevelItem{0, 1, 0, 0, 0.5f}}}}});
  const std::vector<uint8_t> good = soundwrite::WriteMixImage(before);
  if (!manager.Load(HeapCopy(good.data(), good.size()), static_cast<tl_uint32>(good.size()))) std::abort();
  const void* goodImage = manager.GetImage();

  const bool loaded = manager.Load(HeapCopy(data, size), n);
  if (loaded != sound) std::abort();
  if (!loaded) {
    if (manager.GetImage() != goodImage || manager.GetMixerCount() != 1) std::abort();
    return 0;
  }
  tl_float32 matrix[64];
  for (tl_uint32 m = 0; m < manager.GetMixerCount(); ++m) {
    VCFmodMixer* mixer = manager.GetMixer(m);
    for (tl_uint32 r = 0; r < mixer->GetRouteCount(); ++r) mixer->BuildMatrix(r, matrix);
    if (manager.FindMixer(mixer->GetId()) == nullptr) std::abort();
  }
  return 0;
}
