/*
 * Answers pad queries from the option block and the profile summary, looking each up anew on every
 * call and giving a fixed value when it is absent.
 */
#include "Source/GameData/GameDataPadLink.h"

#include "Source/GameData/OptionData.h"
#include "Source/GameData/ProfileSummary.h"

namespace NS_ZARN {

bool GameDataPadQueryLink::HasOptionData() const { return FindOptionData() != nullptr; }

tl_uint8 GameDataPadQueryLink::GetCameraXDirection() const {
  const OptionData* options = FindOptionData();
  // A stored 1 reads the same as this fallback; HasOptionData tells them apart.
  return options ? options->bytes[OptionData::kCameraAxisSide] : 1;
}

tl_uint8 GameDataPadQueryLink::GetCameraYDirection() const {
  const OptionData* options = FindOptionData();
  return options ? options->bytes[OptionData::kCameraAxisInverse] : 1;
}

// 0 means no summary or no used slot.
tl_int32 GameDataPadQueryLink::GetSaveCharacterCount() const {
  const ProfileSummary* summary = FindProfileSummary();
  if (!summary) return 0;
  tl_int32 count = 0;
  for (tl_uint32 slot = 0; slot < ProfileSummary::kSlots; ++slot) count += summary->IsSlotUsed(slot) ? 1 : 0;
  return count;
}

}  // namespace NS_ZARN
