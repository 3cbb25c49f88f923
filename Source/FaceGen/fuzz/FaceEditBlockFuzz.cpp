// Fuzz harness: a face block from outside (a save's 176 face bytes) edited by the face-edit
// instance of the character-creation screens. The first 176 bytes are the block (its
// selected-slot word, its shape and texture bytes); every further pair of bytes is a
// slider index and a value, set and read back; the block is then stored and read again.
#include <cstdint>
#include <cstring>
#include <string>

#include "Source/FaceGen/ZarnFgFgEditIns.h"
#include "Source/GameData/PlayerGameData.h"
#include "tools/facegen/FaceKitWriter.h"

namespace {

NS_ZARN::ZarnFgCtlIns* Controls() {
  static const std::string bytes = GWTools::WriteFgControlSet(GWTools::SampleControlSet());
  static NS_ZARN::ZarnFgCtlIns* ctl = new NS_ZARN::ZarnFgCtlIns(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  return ctl;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < NS_ZARN::FaceData::kSize) return 0;
  NS_ZARN::PlayerGameData player;
  std::memcpy(player.faceData.bytes, data, NS_ZARN::FaceData::kSize);
  player.sex = data[4] & 1;
  {
    NS_ZARN::ZarnFgFgEditIns face(Controls(), &player);
    for (std::size_t at = NS_ZARN::FaceData::kSize; at + 1 < size && at < NS_ZARN::FaceData::kSize + 64; at += 2) {
      const tl_int32 index = data[at] % (NS_ZARN::ZarnFgFgEditIns::kSliderCount + 3) - 1;
      face.SetParamAndCommit(index, data[at + 1]);
      face.GetParam(index);
    }
    face.SelectSlot(face.GetCurrentSlot());
    face.StoreFaceData();
  }
  NS_ZARN::ZarnFgFgEditIns again(Controls(), &player);
  for (tl_int32 index = 0; index < NS_ZARN::ZarnFgFgEditIns::kSliderCount; ++index) again.GetParam(index);
  return 0;
}
