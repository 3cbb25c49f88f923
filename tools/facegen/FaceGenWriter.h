// The writer of whole face data binders ("FaceGen.fgbnd"): a BND3 binder with the entries
// by id (0 control set, 1 and 5 triangle models, 2 and 6 statistical shape models, 3 and
// 103 mean face images, 4 the statistical texture model, 7 the head model, 8 the face
// texture pack, 9 the "F2TR" mapping, 10 the face animation binder), and the sample set
// the program's archives carry at "facegen:/FaceGen.fgbnd".
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tools/facegen/FaceKitWriter.h"

namespace GWTools {

// The binder of the entries (ids ascending); empty with a reason on failure.
std::string WriteFaceGenBinder(const std::map<std::uint32_t, std::string>& entries, std::string* error);

// A small triangle model: a grid of side × side vertices in the plane z = depth, its
// triangles, and no morphs.
FgTriangleModelDesc GridTriangleModel(std::uint32_t side, float depth);

// The sample entries: the sample control set, the sample head's face and eyes
// (SampleFaceHead.h) as triangle models with shape models of 50 symmetric and 30
// asymmetric modes, an 8 × 8 texture model of 50 symmetric modes with 8 × 8 mean images,
// the head model and its mapping ("face." and "eye." entries), an empty texture pack and
// an empty animation binder.
std::map<std::uint32_t, std::string> SampleFaceGenEntries(std::string* error);
std::string SampleFaceGenBinder(std::string* error);

}  // namespace GWTools
