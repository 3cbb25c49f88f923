// Fuzz harness: DDS files from outside, read and, when they read, converted to 32-bit
// colour with a full mip chain, as the texture loaders do.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Platform/D3D9/D3D9Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  d3d9img::Image image;
  if (d3d9img::ReadDds(data, size, &image) < 0) return 0;
  if (image.levels == 0 || image.data.size() != static_cast<std::size_t>(image.faces) * image.levels) std::abort();
  for (UINT level = 0; level < image.levels; ++level) {
    const UINT w = image.width >> level ? image.width >> level : 1, h = image.height >> level ? image.height >> level : 1;
    if (image.Level(0, level).size() != d3d9img::LevelBytes(image.format, w, h)) std::abort();
  }
  if (d3d9img::ConvertTo(&image, D3DFMT_A8R8G8B8) && !d3d9img::MakeLevels(&image, 0)) std::abort();
  return 0;
}
