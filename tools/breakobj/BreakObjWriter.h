// Writer of breakable-object files (".breakobj") from a plain description, for tests,
// fuzz seeds and sample data: the header (magic, version, object count), the mask of the
// objects that have a pose record and the records (variant, 13-bit size, body count and
// eight bytes per body packed by the game's own body-pose packing). Little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gwtools {

struct BreakObjBodyDesc {
  float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // quaternion x, y, z, w
  float offset[3] = {0.0f, 0.0f, 0.0f};          // body position minus the object's
  bool inWorld = false;                          // the packing's mark: a body in a world
  bool hidden = false;                           // a body without a usable pose
};

struct BreakObjPoseDesc {
  std::int32_t object = 0;  // index of the object in its block
  std::int32_t variant = 1;
  std::vector<BreakObjBodyDesc> bodies;
};

// One pose record: byte 0 the variant and bits 8-12 of the size, byte 1 bits 0-7 of the
// size, byte 2 the body count, then the bodies. Throws std::invalid_argument for more
// than 255 bodies or a variant outside 0..7.
std::string WritePoseRecord(std::int32_t variant, const std::vector<BreakObjBodyDesc>& bodies);
// A whole file for a block of `objectCount` objects; poses of objects outside the block
// throw std::invalid_argument, and a later pose of the same object replaces an earlier one.
std::string WriteBreakObj(std::int32_t objectCount, const std::vector<BreakObjPoseDesc>& poses);

// The text form the program reads, one item per line ('#' starts a comment):
//   objects <n>
//   pose <object> <variant>
//   body <qx> <qy> <qz> <qw> <dx> <dy> <dz> [world] [hidden]
// A body line belongs to the pose above it. Throws std::invalid_argument naming the line.
std::string WriteBreakObjFromText(const std::string& text);

}  // namespace gwtools
