/*
 * Saves, restores and edits the state of one player. The statistics record is copied to and from
 * the stream as raw memory, followed by the saved effects and then by the blocks that handle their
 * own format. Whether the item box and gestures exist is settled at construction and decides
 * whether they take part in the stream, so writer and reader must be built for the same kind of
 * player. Soul changes go through one clamp, and a look can be taken from one player and applied
 * to another.
 */
#include "Source/GameData/PlayerGameData.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

static_assert(std::endian::native == std::endian::little, "the player record is stored as held in memory");
static_assert(sizeof(PlayerParamRecord) == PlayerParamRecord::kSize, "the player record is 288 bytes");
// These offsets pin the stored layout. Two fields of equal size swapped, or one added and a pad
// shortened, would leave the total of 288 bytes intact but still change where values are stored.
static_assert(offsetof(PlayerParamRecord, vitality) == 0x30, "attributes at 0x30");
static_assert(offsetof(PlayerParamRecord, humanity) == 0x74, "hero points at 0x74");
static_assert(offsetof(PlayerParamRecord, TotalGetSoul) == 0x88, "total soul at 0x88");
static_assert(offsetof(PlayerParamRecord, Name) == 0x98, "name at 0x98");
static_assert(offsetof(PlayerParamRecord, Gender) == 0xBA, "gender at 0xBA");
static_assert(offsetof(PlayerParamRecord, MultiPlayCount) == 0xC4, "online plays at 0xC4");
static_assert(offsetof(PlayerParamRecord, VowPoint) == 0xDD, "vow points at 0xDD");
static_assert(offsetof(PlayerParamRecord, PoisonResist) == 0xF0, "resistances at 0xF0");
static_assert(offsetof(PlayerParamRecord, InvadeType) == 0x108, "invasion type at 0x108");
static_assert(offsetof(PlayerParamRecord, pad11C) == 0x11C, "tail pad at 0x11C");
static_assert(sizeof(SavedSpEffectSlot) == 16, "saved effect slots are 16 bytes");

namespace {
// Borrowed, not owned; the destructor of the registered object resets it.
PlayerGameData* g_localPlayerGameData = nullptr;

// Takes 64 bits so that callers can pass a sum of two 32-bit values before it is limited.
tl_int32 ClampSoul(tl_int64 v) {
  if (v < 0) return 0;
  if (v > PlayerGameData::kMaxSoul) return PlayerGameData::kMaxSoul;
  return static_cast<tl_int32>(v);
}
}  // namespace

PlayerGameData* FindLocalPlayerGameData() { return g_localPlayerGameData; }
void RegisterLocalPlayerGameData(PlayerGameData* data) { g_localPlayerGameData = data; }

void PlayerParamRecord::Store(tl_uint8 (&out)[kSize]) const { std::memcpy(out, this, kSize); }

void PlayerParamRecord::Load(const tl_uint8 (&in)[kSize]) {
  std::memcpy(this, in, kSize);
  // A damaged slot may hold a name without its terminator and any pad bytes.
  Name[16] = 0;
  pad0BB = 0;
  std::memset(pad0C1, 0, sizeof pad0C1);
  std::memset(pad11C, 0, sizeof pad11C);
  // Soul held and gained never leave 0..999999999, whatever a damaged slot holds.
  Soul = Soul < 0 ? 0 : (Soul > 999999999 ? 999999999 : Soul);
  TotalGetSoul = TotalGetSoul < 0 ? 0 : (TotalGetSoul > 999999999 ? 999999999 : TotalGetSoul);
}

// The equipment block gets the address of this object while it is still being built: m_itemBox and
// m_gestures are declared later and are not constructed at that point.
PlayerGameData::PlayerGameData(bool isLocal) : equipGameData(this, isLocal) {
  InitDisplayRecord();
  if (isLocal) {
    m_itemBox = std::make_unique<RepositoryData>();
    m_gestures = std::make_unique<GestureGameData>();
  }
}

PlayerGameData::~PlayerGameData() {
  m_itemBox.reset();
  m_gestures.reset();
  // The comparison matters because other players' objects are destroyed as well and must leave the
  // registration of the local one in place.
  if (g_localPlayerGameData == this) g_localPlayerGameData = nullptr;
}

void PlayerGameData::InitDisplayRecord() {
  std::memset(displayRecord, 0, sizeof displayRecord);
  // The record ends with a 32-bit 3.
  gamedata::PutI32(displayRecord + kDisplayRecordSize - 4, 3);
}

bool PlayerGameData::Write(TLIO::TLOutputStream& stream) {
  tl_uint8 record[PlayerParamRecord::kSize];
  param.Store(record);
  // The order of the steps is the stored format. The record and effects take 288 + 9 * 16 = 432
  // bytes before the equipment starts, and Read has to be changed together with any step here.
  if (!gamedata::PutPiece(stream, record, sizeof record)) return false;
  tl_uint8 effects[kSavedEffects * 16];
  for (tl_int32 i = 0; i < kSavedEffects; ++i) {
    gamedata::PutI32(effects + 16 * i, savedSpEffects[i].id);
    gamedata::PutF32(effects + 16 * i + 4, savedSpEffects[i].remaining);
    std::memcpy(effects + 16 * i + 8, savedSpEffects[i].reserved, 8);
  }
  if (!gamedata::PutPiece(stream, effects, sizeof effects)) return false;
  if (!equipGameData.Write(stream)) return false;
  if (!faceData.Write(stream)) return false;
  if (m_itemBox && !m_itemBox->Write(stream)) return false;
  if (m_gestures && !m_gestures->Write(stream)) return false;
  return true;
}

// Nothing is rolled back on failure: if the stream ends at the face data, the record, effects and
// equipment already hold the new values.
bool PlayerGameData::Read(TLIO::TLInputStream& stream, tl_int32 version) {
  tl_uint8 record[PlayerParamRecord::kSize];
  if (!gamedata::GetPiece(stream, record, sizeof record)) return false;
  param.Load(record);
  // Has to follow the load of the record, since the row is chosen by the Appearance byte just
  // read.
  ApplyAppearanceBodyScale();
  tl_uint8 effects[kSavedEffects * 16];
  if (!gamedata::GetPiece(stream, effects, sizeof effects)) return false;
  for (tl_int32 i = 0; i < kSavedEffects; ++i) {
    savedSpEffects[i].id = gamedata::GetI32(effects + 16 * i);
    savedSpEffects[i].remaining = gamedata::GetF32(effects + 16 * i + 4);
    std::memcpy(savedSpEffects[i].reserved, effects + 16 * i + 8, 8);
  }
  if (!equipGameData.Read(stream, version)) return false;
  if (!faceData.Read(stream, version)) return false;
  if (m_itemBox && !m_itemBox->Read(stream, version)) return false;
  if (m_gestures && !m_gestures->Read(stream, version)) return false;
  return true;
}

void PlayerGameData::ApplyAppearanceBodyScale() {
  CharaInitParamRef ref;
  // Appearance 3 selects row 2103; as a byte it can reach rows 2100 to 2355.
  ref.Set(2100 + param.Appearance);
  if (ref.row) ChrBodyScale::LoadFromPercents(ref, equipGameData.GetBodyScale());
}

tl_int32 PlayerGameData::SetName(const tl_uint16* text) {
  if (!text) return 0;
  tl_int32 length = 0;
  while (text[length] != 0) ++length;
  // A name of 16 characters still fits, as its terminator goes into Name[16], the last of the 17
  // elements. The returned length lets the caller see that a longer name was refused.
  if (length <= kNameLength) {
    std::memcpy(param.Name, text, sizeof(tl_uint16) * static_cast<size_t>(length));
    param.Name[length] = 0;
  }
  return length;
}

void PlayerGameData::SetSoul(tl_int32 value) { param.Soul = ClampSoul(value); }

tl_int32 PlayerGameData::AddSoul(tl_int32 delta) {
  const tl_int32 old = ClampSoul(param.Soul);
  // Holding 999999990 and adding 50 stores 999999999 and answers 9; holding 100 and adding -300
  // stores 0 and answers -100.
  const tl_int32 stored = ClampSoul(static_cast<tl_int64>(old) + delta);
  param.Soul = stored;
  const tl_int64 applied = static_cast<tl_int64>(stored) - old;
  // Only the part that fitted counts towards the total, so the first case above raises it by 9 and
  // not by 50. A loss leaves it alone.
  if (applied > 0) {
    const tl_int64 low = static_cast<tl_uint32>(param.TotalGetSoul & 0xFFFFFFFF);
    param.TotalGetSoul = ClampSoul(low + applied);
  }
  return stored - old;
}

void PlayerGameData::SetVowPoint(tl_int32 index, tl_int32 value) {
  // The unsigned view turns a negative value into a very large one, so -1 stores 100 and not 0.
  const tl_uint32 u = static_cast<tl_uint32>(value);
  param.VowPoint[VowSlot(index)] = static_cast<tl_uint8>(u >= 100 ? 100 : u);
}

tl_int32 PlayerGameData::VowRankOfPoints(tl_int32 points) {
  if (points < 10) return 0;
  if (points < 30) return 1;
  if (points < 80) return 2;
  return 3;
}

void PlayerGameData::SetSavedSpEffect(tl_int32 category, tl_int32 effectId, tl_float32 remaining) {
  if (category < 0 || category >= kSavedEffects) return;
  // The slot's reserved bytes stay as they are here, whereas ClearSavedSpEffects resets them along
  // with the id and time.
  savedSpEffects[category].id = effectId;
  savedSpEffects[category].remaining = remaining;
}

void PlayerGameData::ClearSavedSpEffects() {
  for (SavedSpEffectSlot& slot : savedSpEffects) slot = SavedSpEffectSlot{};
}

void PlayerGameData::ExportLook(Look& out) const {
  out.playerNo = param.PlayerNo;
  out.gender = param.Gender;
  out.vowType = param.VowType;
  // Look::equipIds has room for 20 ids, so kSlots may not grow beyond that without enlarging it.
  for (tl_int32 slot = 0; slot < EquipGameData::kSlots; ++slot) out.equipIds[slot] = equipGameData.GetSlotItemId(slot);
  // The const is cast away only to call GetBodyScale; the factors are read and not changed.
  const ChrBodyScale& scale = const_cast<EquipGameData&>(equipGameData).GetBodyScale();
  for (tl_int32 i = 0; i < ChrBodyScale::kFactors; ++i) out.bodyScale[i] = scale.factors[i];
}

void PlayerGameData::ApplyLook(const Look& look) {
  param.PlayerNo = look.playerNo;
  param.Gender = look.gender;
  param.VowType = look.vowType;
  ChrAsm& assembly = equipGameData.GetAssembly();
  for (tl_int32 slot = 0; slot < EquipGameData::kSlots; ++slot) {
    // Kept before the slot is overwritten, because the check for marking the slot changed needs
    // the old index.
    const tl_int32 index = equipGameData.m_inventoryId[slot];
    if (assembly.equipIds[slot] == look.equipIds[slot] && index == -1) continue;
    assembly.equipIds[slot] = look.equipIds[slot];
    equipGameData.m_inventoryId[slot] = -1;
    if (slot <= 6) {
      if (index != -1) equipGameData.m_slotChanged[slot] = true;
      // Left weapons sit in even slots and right ones in odd slots: left selection 1 is slot 2,
      // right selection 1 is slot 3.
      if (slot == 2 * assembly.selections[ChrAsm::kLeft] || slot == 2 * assembly.selections[ChrAsm::kRight] + 1) {
        assembly.armStyle = ChrAsm::kOneHand;
      }
    }
  }
  ChrBodyScale& scale = equipGameData.GetBodyScale();
  for (tl_int32 i = 0; i < ChrBodyScale::kFactors; ++i) scale.factors[i] = look.bodyScale[i];
}

void PlayerGameData::ResetToDefaults() {
  // Default does not mean zero for every field: PlayerNo and the four resistances become -1, MaxHp
  // 100 and Gender 1. Saved effects, equipment, face and item box are not touched.
  param = PlayerParamRecord{};
  param.ZuvazeRankingPoint = 0;
  param.BountyRankingPoint = 0;
  param.ChrType = 0;
}

}  // namespace NS_ZARN
