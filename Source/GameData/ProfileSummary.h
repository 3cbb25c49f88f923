// The profile summary: for each of the ten character slots whether it holds a character
// and a short record of that character (name, level, play time, place, face and
// outfit), so that the title and profile screens can list the characters without
// loading their slots. Saved in the profile entry as one 3696-byte record.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameData/EquipAsm.h"
#include "Source/GameData/GameDataElem.h"

namespace NS_ZARN {

class PlayerGameData;

struct ProfileSummaryEntry {
  static constexpr tl_uint32 kSize = 368;
  static constexpr tl_int32 kAssemblyWords = 29;

  tl_uint16 name[17] = {};
  tl_int32 soulLv = 0;
  tl_int32 playSeconds = 0;
  tl_int32 totalGetSoul = 0;
  tl_int32 mapId = -1;
  tl_int32 placeTextId = 0;
  tl_int32 faceWord = -1;
  tl_uint8 faceArea[144] = {};
  // armStyle, the six hand, arrow and bolt selections and the 22 equipment ids.
  tl_int32 assembly[kAssemblyWords] = {};
  tl_uint8 gender = 1;
  tl_uint8 archeType = 0;
  tl_uint8 gift = 0;
  tl_uint8 appearance = 0;
  tl_uint8 faceType = 0;
  tl_uint8 hairType = 0;
  tl_uint8 hairEyesColor = 0;

  ProfileSummaryEntry();
  void Store(tl_uint8* out) const;
  // Names get a terminator at 16 characters whatever the bytes; pads are not kept.
  void Load(const tl_uint8* in);
};

// Where the summary takes the place and time of a save from; the base answers as a
// game without those services (no field area, no save-map name, no play time).
class ProfileSummarySources {
 public:
  virtual ~ProfileSummarySources() {}
  virtual bool GetCurrentMapId(tl_int32& mapId) { return (void)mapId, false; }
  virtual tl_int32 GetSaveMapNameId() { return 0; }
  virtual tl_uint32 GetPlayTimeMs() { return 0; }
};

class ProfileSummary : public IGameDataElem {
 public:
  static constexpr tl_int32 kSlots = 10;
  static constexpr tl_uint32 kSavedSize = 16 + kSlots * ProfileSummaryEntry::kSize;
  static constexpr tl_int32 kStartMapId = 0x0A020000;
  static constexpr tl_int32 kDefaultPlaceTextId = 1810;

  bool Write(TLIO::TLOutputStream& stream) override;
  bool Read(TLIO::TLInputStream& stream, tl_int32 version) override;

  bool IsSlotUsed(tl_uint32 slot) const { return slot < kSlots && flags[slot] == 1; }
  bool SetSlotUsed(tl_uint32 slot);
  bool ClearSlotUsed(tl_uint32 slot);
  bool AnySlotUsed() const;
  tl_int32 FindFreeSlot() const;
  tl_int32 CountSetFlags() const;
  ProfileSummaryEntry* GetEntry(tl_uint32 slot) { return slot < kSlots ? &entries[slot] : nullptr; }
  // Refreshes the slot's entry from the local player's data; false for a slot above 9
  // or without a local player. The slot flag is left to the caller.
  bool UpdateSlotFromPlayer(tl_uint32 slot);
  bool UpdateSlotFromPlayer(tl_uint32 slot, const PlayerGameData& player, ProfileSummarySources& sources);

  tl_uint8 flags[kSlots] = {};
  ProfileSummaryEntry entries[kSlots];
};

// The reverse copy for the profile list's preview characters: face, assembly, gender,
// name and the creation bytes; level, soul, time and place stay.
void LoadFromSummaryEntry(PlayerGameData& player, const ProfileSummaryEntry& entry);

// The summary of the game-data manager, while one is registered.
ProfileSummary* FindProfileSummary();
void RegisterProfileSummary(ProfileSummary* summary);

// The sources the game installs; null restores the base.
ProfileSummarySources& GetProfileSummarySources();
void SetProfileSummarySources(ProfileSummarySources* sources);

}  // namespace NS_ZARN
