/*
 * Fills, saves and recolours the face block, whose fields all live in one byte array and are
 * reached by offset. Write and Read move the same two pieces in the same order, so they must
 * change together. The channel accessor turns an id into a colour and channel, converts between
 * stored floats and bytes, and passes an unknown id on to the next accessor.
 */
#include "Source/GameData/FaceData.h"

namespace NS_ZARN {

namespace {

// The colour (hair or eye) and channel of an accessor id; false for any other id.
bool ChannelOf(tl_int32 id, bool& hair, tl_int32& channel) {
  if (id >= 35 && id <= 37) {
    hair = false;
    channel = id - 35;
    return true;
  }
  if (id >= 93 && id <= 95) {
    hair = true;
    channel = id - 93;
    return true;
  }
  return false;
}

}  // namespace

FaceData::FaceData() {
  std::memset(bytes, 0, sizeof bytes);
  std::memset(bytes + kShapeOffset, 128, kCoordinateCount);
  std::memset(bytes + kTextureOffset, 128, kCoordinateCount);
  SetSelectedSlot(-1);
  const tl_float32 hair[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  const tl_float32 eye[4] = {0.5f, 0.65f, 0.7f, 1.0f};
  for (tl_int32 c = 0; c < 4; ++c) {
    SetHair(c, hair[c]);
    SetEye(c, eye[c]);
  }
}

bool FaceData::Write(TLIO::TLOutputStream& stream) {
  // Bytes 4 to 15 are not saved, and Read leaves them as they were.
  return gamedata::PutPiece(stream, bytes, 4) && gamedata::PutPiece(stream, bytes + kHairOffset, kAreaSize);
}

bool FaceData::Read(TLIO::TLInputStream& stream, tl_int32 version) {
  (void)version;
  return gamedata::GetPiece(stream, bytes, 4) && gamedata::GetPiece(stream, bytes + kHairOffset, kAreaSize);
}

tl_uint8 FaceData::GetColorChannel(tl_int32 id) {
  bool hair = false;
  tl_int32 channel = 0;
  if (!ChannelOf(id, hair, channel)) return next ? next->GetColorChannel(id) : 0;
  const tl_float32 v = (hair ? GetHair(channel) : GetEye(channel)) * 255.0f;
  // The negated test also sends NaN to 0. Above 0 the fraction is cut: 0.5 gives 127.5 and returns
  // 127.
  if (!(v > 0.0f)) return 0;
  return v >= 255.0f ? 255 : static_cast<tl_uint8>(v);
}

void FaceData::SetColorChannel(tl_int32 id, tl_uint8 value) {
  bool hair = false;
  tl_int32 channel = 0;
  if (!ChannelOf(id, hair, channel)) {
    if (next) next->SetColorChannel(id, value);
    return;
  }
  const tl_float32 v = static_cast<tl_float32>(static_cast<double>(value) / 255.0);
  if (hair) {
    SetHair(channel, v);
    // Setting a single channel also sets the colour's alpha to 1.
    SetHair(3, 1.0f);
  } else {
    SetEye(channel, v);
    SetEye(3, 1.0f);
  }
}

}  // namespace NS_ZARN
