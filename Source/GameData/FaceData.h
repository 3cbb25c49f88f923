// The face block of the game data: 176 bytes, of which the face generation reads the
// selected variant slot (a 32-bit word at byte 0), 50 bytes of symmetric shape
// coordinates at byte 48 and 50 bytes of symmetric texture coordinates at byte 98. A byte
// b stands for the coordinate b·20/255 − 10. A new block holds 128 in every coordinate byte
// and no selected slot (−1).
#pragma once

#include <cstring>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class FaceData {
 public:
  static constexpr tl_uint32 kSize = 176;
  static constexpr tl_uint32 kShapeOffset = 48;
  static constexpr tl_uint32 kTextureOffset = 98;
  static constexpr tl_uint32 kCoordinateCount = 50;

  FaceData() {
    std::memset(bytes, 0, sizeof bytes);
    std::memset(bytes + kShapeOffset, 128, kCoordinateCount);
    std::memset(bytes + kTextureOffset, 128, kCoordinateCount);
    SetSelectedSlot(-1);
  }
  virtual ~FaceData() {}

  tl_int32 GetSelectedSlot() const {
    return static_cast<tl_int32>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<tl_uint32>(bytes[3]) << 24));
  }
  void SetSelectedSlot(tl_int32 slot) {
    const tl_uint32 u = static_cast<tl_uint32>(slot);
    for (int k = 0; k < 4; ++k) bytes[k] = static_cast<tl_uint8>(u >> (8 * k));
  }
  tl_uint8* Shape() { return bytes + kShapeOffset; }
  tl_uint8* Texture() { return bytes + kTextureOffset; }
  const tl_uint8* Shape() const { return bytes + kShapeOffset; }
  const tl_uint8* Texture() const { return bytes + kTextureOffset; }

  tl_uint8 bytes[kSize];
};

}  // namespace NS_ZARN
