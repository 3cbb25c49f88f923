// The surface of the sample blocks' floors: the floor's map piece with texture
// coordinates (one stone-slab tile per 2 m) in the ground material, the ground material
// (lit by the block's light bank, fogged by its fog bank), and each sample area's map
// texture pack ("/map/mNN/mNN_0000.tpfbhd" and its data file) holding the tile texture
// the floor names.
#pragma once

#include <string>
#include <vector>

#include "tools/archive/ArchiveWriter.h"
#include "tools/flverwrite/FlverWriter.h"
#include "tools/sampledata/SampleData.h"

namespace gwtools {

// The floor's texture (the base name of the model's texture path) and its material file.
extern const char kSampleFloorTexture[];
extern const char16_t kSampleGroundMaterial[];
// Metres of floor one repeat of the tile covers.
constexpr float kSampleFloorTileMetres = 2.0f;

// A flat square floor of half-size `half` at height 0 (both windings), textured with the
// floor's tile in the ground material.
GWTools::FlverDescription TexturedFloorFlver(float half);

// The floor tile's pixels (ARGB, side x side): stone slabs of varied grey between mortar
// lines.
std::vector<std::uint32_t> SampleFloorTilePixels(int side);

// The ground material, added to the material binder's entries.
bool AddSampleGroundMaterial(std::vector<Bnd3Entry>& materials, std::string* error);

// The map texture packs of areas 10, 12 and 18 (archive 0).
bool AddSampleMapTexturePacks(std::vector<SampleFile>& files, std::string* error);

}  // namespace gwtools
