// Fuzz harness: FlverModel::Parse over a FLVER image from outside (an exact-size copy).
// A damaged image is refused and builds nothing; an accepted one builds tables whose
// sizes follow the header, and parsing it again gives the same tables.
#include <cstdint>
#include <vector>

#include "Source/Model/Flver/FlverModel.h"
#include "Source/Model/FlverImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  const void* image = bytes.empty() ? nullptr : bytes.data();
  NS_ZARN::FlverModel model;
  const bool parsed = model.Parse(image, bytes.size(), nullptr);
  if (!parsed) {
    if (model.bones.recordCount != 0 || model.materials.count != 0 || model.textures.count != 0) __builtin_trap();
    return 0;
  }
  const NS_ZARN::FlverImage view(image, bytes.size());
  if (static_cast<tl_uint32>(model.bones.recordCount) != view.GetBoneCount() ||
      model.materials.count != view.GetMaterialCount() || model.drawInfo.count != view.GetBoneCount()) {
    __builtin_trap();
  }
  Vec4 lo = {0, 0, 0, 1}, hi = {0, 0, 0, 1};
  model.AccumulateBounds(&lo, &hi, model.bindMatrices);
  if (!model.Parse(image, bytes.size(), nullptr) || model.bones.recordCount != static_cast<tl_int16>(view.GetBoneCount())) {
    __builtin_trap();
  }
  return 0;
}
