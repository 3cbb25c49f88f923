// The sample face data set's head: a face of 5 x 5 vertices (a nose standing out of its
// middle) and a pair of eyes of four vertices each, placed on the front of the sample
// humanoid's head box (tools/flverwrite/FlverHumanoid.h). The head model holds the
// humanoid's bones and two static meshes on its "Head" bone ("face." and "eye." in the
// mapping, vertex k of each mesh taking generated vertex k), whose vertices are in that
// bone's space; the triangle models hold the same vertices with z mirrored, as the face
// generation mirrors them back.
#pragma once

#include <vector>

#include "tools/facegen/FaceKitWriter.h"
#include "tools/flverwrite/FlverWriter.h"

namespace GWTools {

// Mesh 0 the face, mesh 1 the eyes.
FgTriangleModelDesc SampleFaceTriangleModel(int mesh);
// The head model over the two triangle models' vertices.
FlverDescription SampleFaceHeadFlver();
// The mapping of the head model's two meshes.
F2trDesc SampleFaceHeadMapping();

}  // namespace GWTools
