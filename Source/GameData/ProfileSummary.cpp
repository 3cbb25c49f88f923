/*
 * Moves character data between the live player, the in-memory slot entries and one packed record.
 * UpdateSlotFromPlayer fills an entry from the player and the current sources, Write and Read pass
 * every entry through Store and Load, and LoadFromSummaryEntry copies an entry back into a player.
 * The slot flags are separate state: refreshing an entry leaves its flag as it was. The registered
 * summary and sources are plain pointers that this code never frees, so their owner must clear or
 * replace them before destroying the objects.
 */
#include "Source/GameData/ProfileSummary.h"

#include <cstring>

#include "Source/GameData/FaceData.h"
#include "Source/GameData/PlayerGameData.h"

namespace NS_ZARN {

namespace {
ProfileSummarySources g_baseSources;
ProfileSummarySources* g_sources = nullptr;
ProfileSummary* g_summary = nullptr;

// Flattens the assembly in a fixed order: the arm style in word 0, the selections from word 1,
// then the equipment ids. With six selections the first id lands in word 7. AssignAssemblyWords
// must keep the same order, because these words are also what is saved.
void AssemblyWords(const ChrAsm& a, tl_int32 (&out)[ProfileSummaryEntry::kAssemblyWords]) {
  out[0] = a.armStyle;
  for (tl_int32 i = 0; i < ChrAsm::kSelections; ++i) out[1 + i] = a.selections[i];
  for (tl_int32 i = 0; i < ChrAsm::kAllIds; ++i) out[1 + ChrAsm::kSelections + i] = a.equipIds[i];
}
void AssignAssemblyWords(ChrAsm& a, const tl_int32 (&in)[ProfileSummaryEntry::kAssemblyWords]) {
  a.armStyle = in[0];
  for (tl_int32 i = 0; i < ChrAsm::kSelections; ++i) a.selections[i] = in[1 + i];
  for (tl_int32 i = 0; i < ChrAsm::kAllIds; ++i) a.equipIds[i] = in[1 + ChrAsm::kSelections + i];
}
}  // namespace

// The copy loops above take their bounds from ChrAsm but index arrays of kAssemblyWords, so a
// change to either count has to fail here rather than run past the array.
static_assert(1 + ChrAsm::kSelections + ChrAsm::kAllIds == ProfileSummaryEntry::kAssemblyWords,
              "the summary keeps the assembly's 29 words");

ProfileSummary* FindProfileSummary() { return g_summary; }
void RegisterProfileSummary(ProfileSummary* summary) { g_summary = summary; }

// Falls back to the base object, so callers always get a usable reference even when nothing is
// installed.
ProfileSummarySources& GetProfileSummarySources() { return g_sources ? *g_sources : g_baseSources; }
void SetProfileSummarySources(ProfileSummarySources* sources) { g_sources = sources; }

// Takes the defaults from a freshly built face and assembly instead of zeros, so an entry that was
// never filled still describes a default character.
ProfileSummaryEntry::ProfileSummaryEntry() {
  const FaceData face;
  faceWord = face.GetSelectedSlot();
  std::memcpy(faceArea, face.bytes + FaceData::kHairOffset, sizeof faceArea);
  AssemblyWords(ChrAsm{}, assembly);
}

void ProfileSummaryEntry::Store(tl_uint8* out) const {
  // Clears the whole 368 bytes first, so the gaps between fields (34..35, 56..71, 76..79, 224..243
  // and 367) are saved as 0.
  std::memset(out, 0, kSize);
  for (tl_int32 i = 0; i < 17; ++i) {
    // Each character goes low byte first whatever the machine's byte order: 0x0141 is stored as 41
    // 01.
    out[2 * i] = static_cast<tl_uint8>(name[i]);
    out[2 * i + 1] = static_cast<tl_uint8>(name[i] >> 8);
  }
  gamedata::PutI32(out + 36, soulLv);
  gamedata::PutI32(out + 40, playSeconds);
  gamedata::PutI32(out + 44, totalGetSoul);
  gamedata::PutI32(out + 48, mapId);
  gamedata::PutI32(out + 52, placeTextId);
  gamedata::PutI32(out + 64 + 8, faceWord);
  std::memcpy(out + 64 + 16, faceArea, sizeof faceArea);
  // The 29 words fill bytes 244..359, so the single-byte fields follow directly at 360. Load reads
  // those back one by one in the order of the tail array.
  for (tl_int32 i = 0; i < kAssemblyWords; ++i) gamedata::PutI32(out + 240 + 4 + 4 * i, assembly[i]);
  const tl_uint8 tail[7] = {gender, archeType, gift, appearance, faceType, hairType, hairEyesColor};
  std::memcpy(out + 360, tail, sizeof tail);
}

void ProfileSummaryEntry::Load(const tl_uint8* in) {
  for (tl_int32 i = 0; i < 17; ++i) name[i] = static_cast<tl_uint16>(in[2 * i] | (in[2 * i + 1] << 8));
  name[16] = 0;
  soulLv = gamedata::GetI32(in + 36);
  playSeconds = gamedata::GetI32(in + 40);
  totalGetSoul = gamedata::GetI32(in + 44);
  mapId = gamedata::GetI32(in + 48);
  placeTextId = gamedata::GetI32(in + 52);
  faceWord = gamedata::GetI32(in + 64 + 8);
  std::memcpy(faceArea, in + 64 + 16, sizeof faceArea);
  for (tl_int32 i = 0; i < kAssemblyWords; ++i) assembly[i] = gamedata::GetI32(in + 240 + 4 + 4 * i);
  gender = in[360];
  archeType = in[361];
  gift = in[362];
  appearance = in[363];
  faceType = in[364];
  hairType = in[365];
  hairEyesColor = in[366];
}

bool ProfileSummary::Write(TLIO::TLOutputStream& stream) {
  static_assert(kSavedSize == 3696, "the summary record is 3696 bytes");
  tl_uint8 record[kSavedSize] = {};
  std::memcpy(record, flags, sizeof flags);
  // Entries start at byte 16, behind the ten flags and six zero bytes; slot 2 starts at 16 + 2 *
  // 368 = 752.
  for (tl_int32 n = 0; n < kSlots; ++n) entries[n].Store(record + 16 + ProfileSummaryEntry::kSize * n);
  return gamedata::PutPiece(stream, record, sizeof record);
}

bool ProfileSummary::Read(TLIO::TLInputStream& stream, tl_int32 version) {
  (void)version;
  tl_uint8 record[kSavedSize];
  // The record is read into a local buffer first, so a failed read leaves the flags and entries
  // unchanged.
  if (!gamedata::GetPiece(stream, record, sizeof record)) return false;
  std::memcpy(flags, record, sizeof flags);
  for (tl_int32 n = 0; n < kSlots; ++n) entries[n].Load(record + 16 + ProfileSummaryEntry::kSize * n);
  return true;
}

bool ProfileSummary::SetSlotUsed(tl_uint32 slot) {
  if (slot >= kSlots) return false;
  flags[slot] = 1;
  return true;
}

bool ProfileSummary::ClearSlotUsed(tl_uint32 slot) {
  if (slot >= kSlots) return false;
  flags[slot] = 0;
  return true;
}

bool ProfileSummary::AnySlotUsed() const {
  for (tl_uint8 f : flags) {
    if (f == 1) return true;
  }
  return false;
}

// Free means exactly 0, while used means exactly 1. A loaded flag of 2 is therefore neither free
// nor used, though CountSetFlags still counts it.
tl_int32 ProfileSummary::FindFreeSlot() const {
  for (tl_int32 n = 0; n < kSlots; ++n) {
    if (flags[n] == 0) return n;
  }
  return -1;
}

tl_int32 ProfileSummary::CountSetFlags() const {
  tl_int32 count = 0;
  for (tl_uint8 f : flags) count += f != 0 ? 1 : 0;
  return count;
}

bool ProfileSummary::UpdateSlotFromPlayer(tl_uint32 slot) {
  const PlayerGameData* player = FindLocalPlayerGameData();
  if (slot >= kSlots || !player) return false;
  return UpdateSlotFromPlayer(slot, *player, GetProfileSummarySources());
}

bool ProfileSummary::UpdateSlotFromPlayer(tl_uint32 slot, const PlayerGameData& player, ProfileSummarySources& sources) {
  if (slot >= kSlots) return false;
  ProfileSummaryEntry& e = entries[slot];
  const PlayerParamRecord& p = player.param;
  std::memcpy(e.name, p.Name, sizeof e.name);
  e.name[16] = 0;
  e.soulLv = p.SoulLv;
  // The entry has room for the low 32 bits of the total only.
  e.totalGetSoul = static_cast<tl_int32>(static_cast<tl_uint32>(p.TotalGetSoul & 0xFFFFFFFF));
  // Whole seconds, rounded down: 61999 ms gives 61.
  e.playSeconds = static_cast<tl_int32>(sources.GetPlayTimeMs() / 1000u);
  e.faceWord = player.faceData.GetSelectedSlot();
  std::memcpy(e.faceArea, player.faceData.bytes + FaceData::kHairOffset, sizeof e.faceArea);
  AssemblyWords(player.equipGameData.GetAssembly(), e.assembly);
  e.gender = p.Gender;
  e.archeType = p.ArcheType;
  e.gift = p.Gift;
  e.appearance = p.Appearance;
  e.faceType = p.FaceType;
  e.hairType = p.HairType;
  e.hairEyesColor = p.HairEyesColor;
  tl_int32 mapId = 0;
  // The map id counts only when the source returns true; otherwise the entry gets the start map,
  // not the -1 of a fresh entry.
  e.mapId = sources.GetCurrentMapId(mapId) ? mapId : kStartMapId;
  const tl_int32 place = sources.GetSaveMapNameId();
  // Zero and negative ids both mean no place name, so the default text is used.
  e.placeTextId = place > 0 ? place : kDefaultPlaceTextId;
  return true;
}

void LoadFromSummaryEntry(PlayerGameData& player, const ProfileSummaryEntry& entry) {
  player.faceData.SetSelectedSlot(entry.faceWord);
  std::memcpy(player.faceData.bytes + FaceData::kHairOffset, entry.faceArea, sizeof entry.faceArea);
  AssignAssemblyWords(player.equipGameData.GetAssembly(), entry.assembly);
  player.param.Gender = entry.gender;
  tl_uint16 name[17];
  std::memcpy(name, entry.name, sizeof name);
  // Terminates a local copy, so SetName gets an ended string even if the entry's public name array
  // was filled without one.
  name[16] = 0;
  player.SetName(name);
  player.param.ArcheType = entry.archeType;
  player.param.Gift = entry.gift;
  player.param.Appearance = entry.appearance;
  player.param.FaceType = entry.faceType;
  player.param.HairType = entry.hairType;
  player.param.HairEyesColor = entry.hairEyesColor;
}

}  // namespace NS_ZARN
