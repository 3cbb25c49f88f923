// One rigid body's pose in eight bytes:
//   byte 0, 1  axis x and y x 127, rounded (signed)
//   byte 2     bit 0 axis z negative; bits 1-7 the angle in radians x 40.107044, rounded
//   byte 3-7   the offsets r = round((body - reference) x 512) as 16-bit values of which
//              bits 3-15 are kept: byte 3 bits 8-15 of rx; byte 4 bits 3-7 of rx and
//              13-15 of ry; byte 5 bits 5-12 of ry; byte 6 bits 3-4 of ry and 10-15 of
//              rz; byte 7 bits 3-9 of rz and, in bit 7, the mark
// The mark is set for a body in a world, and for a body without a usable pose (hidden, or
// an offset outside the 16-bit range, whose offsets are then written as 0). Rounding is
// floor(x + 0.5).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

enum : tl_int32 { kBodyPoseSize = 8 };

// q: the body's rotation (x, y, z, w); offset: body position minus the reference.
void PackBodyPose(const tl_float32 (&q)[4], const tl_float32 (&offset)[3], bool inWorld, bool hidden,
                  tl_uint8* out);

struct UnpackedBodyPose {
  tl_float32 axis[3];  // unit axis (the x-axis for a zero rotation)
  tl_float32 angle;    // radians, 0 .. pi
  tl_int16 offset[3];  // in 1/512 m (bits 0-2 are 0)
  bool mark;
};
UnpackedBodyPose UnpackBodyPose(const tl_uint8* in);

}  // namespace NS_ZARN
