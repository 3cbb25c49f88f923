// The face block of the game data: 176 bytes, of which the face generation reads the
// selected variant slot (the face word, a 32-bit word at byte 0), 50 bytes of symmetric
// shape coordinates at byte 48 and 50 bytes of symmetric texture coordinates at byte 98.
// A byte b stands for the coordinate b·20/255 − 10. The hair colour (four floats, R G B A)
// lies at byte 16, the eye colour at byte 32 and a 12-byte tail, saved and copied but not
// read here, at byte 148. A new block holds 128 in every coordinate byte, no selected slot
// (−1), hair 0.5 0.5 0.5 1 and eyes 0.5 0.65 0.7 1.
//
// The saved form is 148 bytes: the face word, then the 144 bytes from the hair colour
// through the tail. The face editor reads and writes the colours through the channel
// accessor: ids 35..37 the eye's red, green and blue, 93..95 the hair's; other ids go to
// the next accessor when one is set.
#pragma once

#include <cstring>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameData/GameDataElem.h"

namespace NS_ZARN {

class FaceChannelAccessor {
 public:
  virtual ~FaceChannelAccessor() {}
  virtual tl_uint8 GetColorChannel(tl_int32 id) = 0;
  virtual void SetColorChannel(tl_int32 id, tl_uint8 value) = 0;
};

// The face-generation instance a face block is edited through while the character-
// creation screens show it: the rebuild from the block's bytes, a face parameter by id
// (the editor's id groups 0..104), its byte, and the write-back of its coordinates.
class FaceEditTarget {
 public:
  virtual ~FaceEditTarget() {}
  virtual void LoadFaceData() = 0;
  virtual void SetParam(tl_int32 id, tl_int32 value) = 0;
  virtual tl_uint8 GetParam(tl_int32 id) = 0;
  virtual void CommitFace() = 0;
};

class FaceData : public IGameDataElem, public FaceChannelAccessor {
 public:
  static constexpr tl_uint32 kSize = 176;
  static constexpr tl_uint32 kHairOffset = 16;
  static constexpr tl_uint32 kEyeOffset = 32;
  static constexpr tl_uint32 kShapeOffset = 48;
  static constexpr tl_uint32 kTextureOffset = 98;
  static constexpr tl_uint32 kTailOffset = 148;
  static constexpr tl_uint32 kCoordinateCount = 50;
  static constexpr tl_uint32 kAreaSize = 144;
  static constexpr tl_uint32 kSavedSize = 4 + kAreaSize;

  FaceData();
  FaceData(const FaceData& other) { *this = other; }
  FaceData& operator=(const FaceData& other) {
    std::memcpy(bytes, other.bytes, sizeof bytes);
    next = other.next;
    return *this;
  }

  bool Write(TLIO::TLOutputStream& stream) override;
  bool Read(TLIO::TLInputStream& stream, tl_int32 version) override;
  tl_uint8 GetColorChannel(tl_int32 id) override;
  void SetColorChannel(tl_int32 id, tl_uint8 value) override;

  tl_int32 GetSelectedSlot() const {
    return static_cast<tl_int32>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<tl_uint32>(bytes[3]) << 24));
  }
  void SetSelectedSlot(tl_int32 slot) {
    const tl_uint32 u = static_cast<tl_uint32>(slot);
    for (int k = 0; k < 4; ++k) bytes[k] = static_cast<tl_uint8>(u >> (8 * k));
  }
  // Channel 0..3 (R, G, B, A) of the hair or eye colour.
  tl_float32 GetHair(tl_int32 channel) const { return Float(kHairOffset, channel); }
  tl_float32 GetEye(tl_int32 channel) const { return Float(kEyeOffset, channel); }
  void SetHair(tl_int32 channel, tl_float32 v) { SetFloat(kHairOffset, channel, v); }
  void SetEye(tl_int32 channel, tl_float32 v) { SetFloat(kEyeOffset, channel, v); }
  tl_uint8* Shape() { return bytes + kShapeOffset; }
  tl_uint8* Texture() { return bytes + kTextureOffset; }
  const tl_uint8* Shape() const { return bytes + kShapeOffset; }
  const tl_uint8* Texture() const { return bytes + kTextureOffset; }

  tl_uint8 bytes[kSize];
  // Receives the channel ids this block does not handle; not saved.
  FaceChannelAccessor* next = nullptr;
  // The face-generation instance attached while the block is edited (none: parameter
  // writes other than the colour channels do nothing); not saved, not copied.
  FaceEditTarget* editTarget = nullptr;

 private:
  tl_float32 Float(tl_uint32 at, tl_int32 channel) const {
    return channel >= 0 && channel < 4 ? gamedata::GetF32(bytes + at + 4 * channel) : 0.0f;
  }
  void SetFloat(tl_uint32 at, tl_int32 channel, tl_float32 v) {
    if (channel >= 0 && channel < 4) gamedata::PutF32(bytes + at + 4 * static_cast<tl_uint32>(channel), v);
  }
};

}  // namespace NS_ZARN
