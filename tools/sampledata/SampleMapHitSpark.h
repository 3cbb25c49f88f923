// The spark of a blow on the sample blocks' floor and walls (block m10_00's effect binder):
// the map-hit reaction of kind 0, selector 0, material 0 (the floor part's collision), effect
// 100000000.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/archive/ArchiveWriter.h"
#include "tools/fxrwrite/FxrWriter.h"

namespace gwtools {

// A 0.4 m square billboard of colour (0.7, 0.6, 0.35), additive, that deletes itself after
// 0.3 s.
constexpr int kSampleMapHitSparkId = 100000000;
constexpr float kSampleMapHitSparkLife = 0.3f;
constexpr float kSampleMapHitSparkColour[3] = {0.7f, 0.6f, 0.35f};

// A hit's flash, the effect `type` ("f<id>"): a square billboard of `size` metres and colour
// `colour` ("r g b"), additive, with the common texture s00005, that deletes itself after
// `life` seconds.
bool WriteSampleFlashFxr(const std::string& type, const std::string& size, const std::string& colour, float life,
                         GWTools::FxrImage* image, std::string* error);
// The spark as an entry of a block's effect binder, numbered `index`.
bool AddSampleMapHitSpark(std::vector<Bnd3Entry>& entries, std::uint32_t index, std::string* error);

}  // namespace gwtools
