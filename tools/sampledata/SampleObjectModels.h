// The shapes of the sample's map objects: the breakable box "o1000" is its two collision
// boxes (0.5 m cubes side by side) and the door "o1001" a slab across its collision box
// (its width and height, 0.1 m thick, facing along z where the door's action polygons
// stand), drawn over the walls' stone texture in a wood-brown material of their own, lit
// and fogged as the walls are (lighting type 3). Each piece is a mesh of its own on one
// bone: the box's two cubes on the bones named after the collision's bodies ("Box0" at
// the first body, "Box1" at the second), which the bodies move once the box breaks; the
// door's slab on its leaf bone ("BoneB0", at the hinge on the slab's -x edge), which the
// door's animations turn about the hinge ("BoneA0" stays at the object's origin).
#pragma once

#include <string>
#include <vector>

#include "tools/archive/ArchiveWriter.h"
#include "tools/flverwrite/FlverWriter.h"
#include "tools/hkxwrite/HkxWriter.h"

namespace gwtools {

// The boxes of an object's collision file of `bodies` boxes (BoxSystemFile), in the
// object's own frame.
std::vector<HkxBoxDesc> SampleObjectCollisionBoxes(int bodies);

// The objects' material (its file name in the material binder), added to the binder.
extern const char16_t kSampleObjectMaterial[];
bool AddSampleObjectMaterial(std::vector<Bnd3Entry>& materials, std::string* error);

// The drawn model of a sample object: the door's slab (`door`) or the collision's boxes.
GWTools::FlverDescription SampleObjectFlver(int bodies, bool door);

// The door's hinge: the leaf bone's place in the object's frame (x, y, z).
void SampleDoorHinge(float out[3]);

// The door's collision file: the leaf's slab on one body named after the leaf bone, so that
// it follows the leaf as the door's animations turn it.
HkxFile SampleDoorCollisionFile();

// The moving platform "o1005": a slab lying on the ground (2 m square, 0.1 m high, its
// top at kSamplePlatformTop) on its bone "BoneB0", which the platform's animation moves;
// its collision is one key-framed body named after that bone, so that it follows the slab.
GWTools::FlverDescription SamplePlatformFlver();
HkxFile SamplePlatformCollisionFile();
constexpr float kSamplePlatformTop = 0.1f;

}  // namespace gwtools
