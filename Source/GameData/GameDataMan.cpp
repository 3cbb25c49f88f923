/*
 * Owns the save-data blocks and moves them to and from streams: a character's slot section, the
 * disconnection points, the revival counters, and the profile entry with its shorter copy. Fields
 * carry no tags, so a writer and its reader must agree piece by piece. A slot can first be read
 * into a second, unregistered manager: BeginStagedRead builds it, and EndStagedRead either drops
 * it or carries its contents over by writing and re-reading the section in memory. The same class
 * also counts play time, lets disconnection points decay and hands out remote and extra player
 * slots.
 */
#include "Source/GameData/GameDataMan.h"

#include <cstring>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/GameData/GameDataDebug.h"

namespace NS_ZARN {

namespace {

// Holds only the manager made by CreateGameDataMan; a staged one is reached through m_staged
// instead.
GameDataMan* g_gameDataMan = nullptr;

// The largest staged section a slot can hold.
constexpr tl_uint32 kStageBufferSize = 0x60000;

bool PutByte(TLIO::TLOutputStream& s, tl_uint8 v) { return gamedata::PutPiece(s, &v, 1); }
bool GetByte(TLIO::TLInputStream& s, tl_uint8& v) { return gamedata::GetPiece(s, &v, 1); }
bool PutU32(TLIO::TLOutputStream& s, tl_uint32 v) { return gamedata::PutWord(s, static_cast<tl_int32>(v)); }
// Reads into a signed temporary first, so v keeps its value when the stream runs short.
bool GetU32(TLIO::TLInputStream& s, tl_uint32& v) {
  tl_int32 w = 0;
  if (!gamedata::GetWord(s, w)) return false;
  v = static_cast<tl_uint32>(w);
  return true;
}

bool WriteStain(TLIO::TLOutputStream& s, const BloodStainRecord& record) {
  tl_uint8 bytes[BloodStainRecord::kSize];
  record.Store(bytes);
  return gamedata::PutPiece(s, bytes, sizeof bytes);
}
// The record changes only after all its bytes have arrived.
bool ReadStain(TLIO::TLInputStream& s, BloodStainRecord& record) {
  tl_uint8 bytes[BloodStainRecord::kSize];
  if (!gamedata::GetPiece(s, bytes, sizeof bytes)) return false;
  record.Load(bytes);
  return true;
}

// A block of the default heap for the staged copy.
struct ScratchBuffer {
  // May be null when the heap has no room, so users must test it before writing. The destructor
  // frees the block on every way out of the scope.
  void* data = TLGetDefaultHeap()->Allocate(kStageBufferSize);
  ScratchBuffer() {
    // EndStagedRead gives its reader the whole buffer, not just the part written, so the rest must
    // hold defined bytes.
    if (data) std::memset(data, 0, kStageBufferSize);
  }
  ~ScratchBuffer() {
    if (data) TLGetDefaultHeap()->Free(data);
  }
  // A copy would free the same block a second time.
  ScratchBuffer(const ScratchBuffer&) = delete;
  ScratchBuffer& operator=(const ScratchBuffer&) = delete;
};

// Passes writes on and counts the bytes that went through, from the section's offset.
class CountingOutput : public TLIO::TLOutputStream {
 public:
  // Starting at the section's offset makes Tell return positions that can go straight into the
  // slot header.
  CountingOutput(TLIO::TLOutputStream& target, tl_int64 start) : target_(target), position_(start) {}
  tl_int64 Tell() const { return position_; }
  void SetLastError(tl_int32 status) override { target_.SetLastError(status); }
  tl_int32 GetLastError() override { return target_.GetLastError(); }
  tl_int32 Write(const void* buffer, tl_int32 count) override {
    const tl_int32 n = target_.Write(buffer, count);
    // A failed or empty write leaves the position alone, and a partial one adds only what went
    // through.
    if (n > 0) position_ += n;
    return n;
  }
  tl_uint32 GetWritableSize() override { return target_.GetWritableSize(); }
  // The target belongs to the caller, who may still write after this section.
  void Close() override {}
  void Flush() override { target_.Flush(); }
  bool IsOpen() override { return target_.IsOpen(); }
  tl_uint32 GetBufferAlignment() override { return target_.GetBufferAlignment(); }
  tl_uint32 GetSizeAlignment() override { return target_.GetSizeAlignment(); }
  bool GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) override {
    return target_.GetAsyncResult(outstanding, transferred);
  }
  // Refused, since bytes sent this way would bypass the count.
  bool WriteAsync(const void*, tl_int32) override { return false; }

 private:
  TLIO::TLOutputStream& target_;
  tl_int64 position_;
};

}  // namespace

// ---- bloodstain records

void BloodStainRecord::Store(tl_uint8 (&out)[kSize]) const {
  // Layout: four vectors of three floats at 0, 12, 24 and 36, four words from 48 to 60 and the
  // flag at 64. Component 1 of placementRow1 is v = 2, k = 1, so it lands at 24 + 4 = 28. Clearing
  // first keeps leftover stack bytes out of any part not filled below.
  std::memset(out, 0, kSize);
  const tl_float32* vectors[4] = {position, position2, placementRow1, placementRow0};
  for (tl_int32 v = 0; v < 4; ++v) {
    for (tl_int32 k = 0; k < 3; ++k) gamedata::PutF32(out + 12 * v + 4 * k, vectors[v][k]);
  }
  gamedata::PutI32(out + 48, id);
  gamedata::PutI32(out + 52, heroPoint);
  gamedata::PutI32(out + 56, soul);
  gamedata::PutI32(out + 60, mapId);
  out[64] = flag;
}

void BloodStainRecord::Load(const tl_uint8 (&in)[kSize]) {
  // The order must match Store, including placementRow1 before placementRow0; changing it on one
  // side would swap the rows.
  tl_float32* vectors[4] = {position, position2, placementRow1, placementRow0};
  for (tl_int32 v = 0; v < 4; ++v) {
    for (tl_int32 k = 0; k < 3; ++k) vectors[v][k] = gamedata::GetF32(in + 12 * v + 4 * k);
  }
  id = gamedata::GetI32(in + 48);
  heroPoint = gamedata::GetI32(in + 52);
  soul = gamedata::GetI32(in + 56);
  mapId = gamedata::GetI32(in + 60);
  flag = in[64];
}

// Resets the two positions and the four words; the placement rows and the flag keep their values.
void BloodStainRecord::Clear() {
  for (tl_int32 k = 0; k < 3; ++k) position[k] = position2[k] = 0.0f;
  id = heroPoint = soul = mapId = -1;
}

// ---- the one manager

GameDataMan* GameDataMan::CreateGameDataMan(PcOptionSettings* settings, DbgMenuItemNode* debugRoot) {
  // A second call returns the existing manager and ignores both arguments.
  if (g_gameDataMan) return g_gameDataMan;
  g_gameDataMan = new GameDataMan(settings, debugRoot);
  // Tells the destructor that the global registrations below belong to this manager. A staged
  // manager is constructed directly and never gets here, so destroying it leaves the live
  // registrations alone.
  g_gameDataMan->m_registered = true;
  RegisterLocalPlayerGameData(g_gameDataMan->m_playerGameData.get());
  RegisterOptionData(g_gameDataMan->m_optionData.get());
  RegisterProfileSummary(g_gameDataMan->m_profileSummary.get());
  return g_gameDataMan;
}

void GameDataMan::DeleteGameDataMan() {
  if (!g_gameDataMan) return;
  delete g_gameDataMan;
  // Cleared after the destructor has run, so GetInstance still returns the manager while its
  // blocks are being released.
  g_gameDataMan = nullptr;
}

GameDataMan* GameDataMan::GetInstance() { return g_gameDataMan; }

// The order matters: the first page needs only the manager's own members, while the block pages at
// the end take addresses inside the option and player blocks and so need them built.
GameDataMan::GameDataMan(PcOptionSettings* settings, DbgMenuItemNode* debugRoot) {
  // 2: the page, when the debug menu exists.
  BuildDebugMenu(debugRoot);
  // 3: the blocks.
  m_trophyEquipData = std::make_unique<TrophyEquipData>();
  // The argument is true for the local player's data alone; remote and extra players are built
  // with false.
  m_playerGameData = std::make_unique<PlayerGameData>(true);
  for (auto& remote : m_remotePlayerGameData) remote = std::make_unique<PlayerGameData>(false);
  m_ownBloodStain = std::make_unique<BloodStainRecord>();
  m_secondBloodStain = std::make_unique<BloodStainRecord>();
  m_qwcData = std::make_unique<QwcData>();
  m_optionData = std::make_unique<OptionData>();
  m_optionData->SetDefaults(GetOptionProperties());
  m_pcOptionData = std::make_unique<PcOptionData>(settings);
  m_profileSummary = std::make_unique<ProfileSummary>();
  // 4: the blocks' pages.
  AddGameDataBlockPages(*this);
}

GameDataMan::~GameDataMan() {
  // First, because the block pages point into blocks released below and hang under the page that
  // DestroyDebugMenu removes at the end.
  RemoveGameDataBlockPages(*this);
  for (auto& extra : m_extraPlayerGameData) extra.reset();
  if (m_registered) {
    RegisterOptionData(nullptr);
    RegisterProfileSummary(nullptr);
    // Reset only while the registration still names this manager's block, so one made since by
    // someone else survives.
    if (FindLocalPlayerGameData() == m_playerGameData.get()) RegisterLocalPlayerGameData(nullptr);
  }
  m_staged.reset();
  m_trophyEquipData.reset();
  m_playerGameData.reset();
  for (auto& remote : m_remotePlayerGameData) remote.reset();
  m_ownBloodStain.reset();
  m_secondBloodStain.reset();
  m_qwcData.reset();
  m_optionData.reset();
  m_pcOptionData.reset();
  m_profileSummary.reset();
  DestroyDebugMenu();
}

void GameDataMan::DestroyDebugMenu() {
  ReleaseGameDataPage(m_debugNode);
  m_debugNode = nullptr;
}

void GameDataMan::BuildDebugMenu(DbgMenuItemNode* root) { m_debugNode = BuildGameDataPage(*this, root); }

void GameDataMan::BuildCharaParamDebugPage() { AddCharaParamPage(*this); }

// ---- play time and disconnection points

void GameDataMan::UpdatePlayTime(tl_float32 dt) {
  // Adds whole milliseconds: 0.0337 s becomes 33.7 and counts as 33. Zero, negative and NaN steps
  // add nothing to the play time.
  const tl_float64 add = static_cast<tl_float64>(dt) * 1000.0;
  tl_uint64 total = m_playTime;
  // The cap keeps the conversion to an integer in range for a huge step, and the 64-bit total
  // cannot wrap before it is limited below.
  if (add > 0.0) total += static_cast<tl_uint64>(add < 4.0e9 ? add : 4.0e9);
  m_playTime = static_cast<tl_uint32>(total < kMaxPlayTimeMs ? total : kMaxPlayTimeMs);
  UpdateLanCutDecay(dt);
}

void GameDataMan::AddLanCutPoint(tl_int32 delta) {
  // Summed in 64 bits, so an extreme delta cannot overflow before the result is held to 0 to
  // kMaxLanCutPoint.
  const tl_int64 sum = static_cast<tl_int64>(m_lanCutPoint) + delta;
  m_lanCutPoint = sum < 0 ? 0 : (sum > kMaxLanCutPoint ? kMaxLanCutPoint : static_cast<tl_int32>(sum));
}

// Takes off one point each time the timer passes kLanCutDecaySeconds. The timer restarts from
// zero, so one long step removes a single point however far it overshoots.
void GameDataMan::UpdateLanCutDecay(tl_float32 dt) {
  m_lanCutTimer += dt;
  if (m_lanCutTimer > kLanCutDecaySeconds) {
    m_lanCutTimer = 0.0f;
    AddLanCutPoint(-1);
  }
}

// ---- counters

void GameDataMan::ResetClearState() {
  m_clearCount = 0;
  m_clearState = 0;
  m_fullRecover = 0;
}

void GameDataMan::IncrementRevivalCounter(tl_int32 i) {
  if (i >= 0 && i <= 2) ++m_revivalCount[i];
}

void GameDataMan::ClearRevivalCounters() {
  for (tl_int32& c : m_revivalCount) c = 0;
}

// ---- remote players

PlayerGameData* GameDataMan::GetRemotePlayerGameData(tl_int32 i) {
  return i >= 0 && i < kRemoteSlots ? m_remotePlayerGameData[i].get() : nullptr;
}

// A state of 0 means free, and a set bit of any kind keeps the slot from being offered. Nothing is
// reserved here: TakeRemoteSlot must follow before the next search, or the same index comes back.
// Returns -1 when all are in use.
tl_int32 GameDataMan::FindFreeRemoteSlot() const {
  for (tl_int32 i = 0; i < kRemoteSlots; ++i) {
    if (m_remoteState[i] == 0) return i;
  }
  return -1;
}

void GameDataMan::TakeRemoteSlot(tl_int32 i) {
  if (i < 0 || i >= kRemoteSlots) return;
  m_remoteState[i] |= 0x01;
  m_remoteFlag[i] = 0;
}

void GameDataMan::SetRemotePart(tl_int32 i, tl_uint8 bit) {
  if (i < 0 || i >= kRemoteSlots) return;
  // Accepts exactly one of the four part bits. 0x01 belongs to TakeRemoteSlot, and a combined mask
  // such as 0x06 is ignored.
  if (bit == 0x02 || bit == 0x04 || bit == 0x08 || bit == 0x10) m_remoteState[i] |= bit;
}

void GameDataMan::ReleaseRemoteSlot(tl_int32 i) {
  if (i < 0 || i >= kRemoteSlots) return;
  // The data object stays for the next player. Its number becomes -1 so that lookups by the old
  // number no longer find it.
  if (m_remotePlayerGameData[i]) m_remotePlayerGameData[i]->param.PlayerNo = -1;
  m_remoteState[i] = 0;
  m_remoteFlag[i] = 0;
}

tl_uint8 GameDataMan::GetRemoteFlag(tl_int32 playerNumber) const {
  // Looks players up by number, not slot index; an unknown number reads as 0, the same as a flag
  // that is not set.
  for (tl_int32 i = 0; i < kRemoteSlots; ++i) {
    if (m_remotePlayerGameData[i] && m_remotePlayerGameData[i]->param.PlayerNo == playerNumber) return m_remoteFlag[i];
  }
  return 0;
}

bool GameDataMan::SetRemoteFlag(tl_int32 playerNumber) {
  for (tl_int32 i = 0; i < kRemoteSlots; ++i) {
    if (m_remotePlayerGameData[i] && m_remotePlayerGameData[i]->param.PlayerNo == playerNumber) {
      m_remoteFlag[i] = 1;
      return true;
    }
  }
  return false;
}

// Searches the local player, then the remote slots, then the extra ones, and the first match wins
// if a number occurs twice.
PlayerGameData* GameDataMan::FindPlayerGameData(tl_int32 playerNumber) {
  if (m_playerGameData && m_playerGameData->param.PlayerNo == playerNumber) return m_playerGameData.get();
  for (auto& remote : m_remotePlayerGameData) {
    if (remote && remote->param.PlayerNo == playerNumber) return remote.get();
  }
  for (auto& extra : m_extraPlayerGameData) {
    if (extra && extra->param.PlayerNo == playerNumber) return extra.get();
  }
  return nullptr;
}

// ---- extra player data

PlayerGameData* GameDataMan::CreateExtraPlayerGameData() {
  // Takes the first empty slot and derives the player number from it, so slot 2 gets
  // kExtraPlayerNumberBase + 2 and a reused slot gets its old number back. Null when every slot is
  // taken.
  for (tl_int32 i = 0; i < kExtraSlots; ++i) {
    if (m_extraPlayerGameData[i]) continue;
    m_extraPlayerGameData[i] = std::make_unique<PlayerGameData>(false);
    m_extraPlayerGameData[i]->param.PlayerNo = kExtraPlayerNumberBase + i;
    return m_extraPlayerGameData[i].get();
  }
  return nullptr;
}

void GameDataMan::ReleaseExtraPlayerGameData(PlayerGameData* data) {
  // Without this test a null argument would match the first empty slot.
  if (!data) return;
  for (auto& extra : m_extraPlayerGameData) {
    if (extra.get() == data) {
      extra.reset();
      return;
    }
  }
}

// ---- stains and profile state

void GameDataMan::ClearOwnBloodStain() {
  if (m_ownBloodStain) m_ownBloodStain->Clear();
  // This id is saved right after the own stain's record, so it is cleared along with it.
  m_ownBloodStainExtraId = -1;
}

void GameDataMan::ClearSecondBloodStain() {
  if (m_secondBloodStain) m_secondBloodStain->Clear();
}

// Prepares for another character: counters, play time and disconnection points go to zero and both
// stains become absent. The stain records keep everything but their map id, since the present
// bytes decide whether WriteSlotSection saves them.
void GameDataMan::ClearProfileState() {
  if (m_trophyEquipData && m_trophyEquipData->refreshed == 0) m_trophyEquipData->Refresh();
  m_trueDeathNum = 0;
  m_deathNum = 0;
  m_savedChrType = -1;
  m_playTime = 0;
  m_lanCutPoint = 0;
  m_lanCutTimer = 0.0f;
  m_ownBloodStainPresent = 0;
  m_secondBloodStainPresent = 0;
  m_ownBloodStainExtraId = -1;
  if (m_ownBloodStain) m_ownBloodStain->mapId = -1;
  if (m_secondBloodStain) m_secondBloodStain->mapId = -1;
}

void GameDataMan::ResetProfileDefaults(const TLSystemProperties* properties) {
  if (m_optionData) m_optionData->SetDefaults(properties);
  if (m_profileSummary) {
    for (tl_uint8& flag : m_profileSummary->flags) flag = 0;
  }
  m_grade = 0;
  if (m_pcOptionData) m_pcOptionData->LoadFromSettings();
}

// ---- the character slot's section

bool GameDataMan::WriteSlotSection(TLIO::TLOutputStream& target, tl_int32* header, const GameDataSlotContext& context,
                                   tl_int32 sectionOffset) {
  // Words 2 and 5 to 12 are set, so a caller's header needs at least 13 words. The scratch array
  // lets a null header take the same path.
  tl_int32 scratch[21] = {};
  tl_int32* words = header ? header : scratch;
  CountingOutput stream(target, sectionOffset);
  // Runs one part and stores its start and byte count in two neighbouring header words. With a
  // section offset of 100 and a player block of 40 bytes, words 5 and 6 become 100 and 40, and
  // word 7 starts at 140. The words are stored even when the part fails, with the bytes that got
  // through.
  auto run = [&](tl_int32 word, auto write) {
    const tl_int64 start = stream.Tell();
    const bool ok = write();
    words[word] = static_cast<tl_int32>(start);
    words[word + 1] = static_cast<tl_int32>(stream.Tell() - start);
    return ok;
  };
  // The order is the one ReadSlotSection expects, and the first failure stops the chain. The
  // pieces after the clear count and state have no header words and can only be reached by reading
  // on from there.
  const bool ok =
      run(5, [&] { return m_playerGameData && m_playerGameData->Write(stream); }) &&
      run(7, [&] { return m_qwcData && m_qwcData->Write(stream); }) &&
      run(9,
          [&] {
            // A stain's record follows its byte only when the byte is 1, as the reader
            // takes it; a slot without the stain keeps it absent when read back.
            const tl_uint8 own = m_ownBloodStainPresent == 1 ? 1 : 0;
            const tl_uint8 second = m_secondBloodStainPresent == 1 ? 1 : 0;
            return m_ownBloodStain && m_secondBloodStain && PutByte(stream, own) &&
                   (!own || (WriteStain(stream, *m_ownBloodStain) &&
                             gamedata::PutWord(stream, m_ownBloodStainExtraId))) &&
                   PutByte(stream, second) && (!second || WriteStain(stream, *m_secondBloodStain));
          }) &&
      run(11,
          [&] {
            // A pending count goes into the save while m_clearCount itself stays as it is.
            const tl_int32 clearCount = context.hasPendingClearCount ? context.pendingClearCount : m_clearCount;
            return gamedata::PutWord(stream, clearCount) && gamedata::PutWord(stream, m_clearState);
          }) &&
      m_trophyEquipData && m_trophyEquipData->Write(stream) && gamedata::PutWord(stream, m_itemComplete) &&
      PutU32(stream, m_rescueWhite) && PutU32(stream, m_killBlack) && PutByte(stream, m_trueDeath) &&
      PutByte(stream, m_fullRecover) && PutU32(stream, m_trueDeathNum) && PutU32(stream, m_deathNum) &&
      gamedata::PutWord(stream, m_savedChrType) && gamedata::PutWord(stream, context.returnPointEntityId) &&
      PutByte(stream, context.inPlay ? 0 : 1) && gamedata::PutWord(stream, context.loadChrType);
  // Play time travels only in the header, so ReadSlotSection cannot restore it.
  words[2] = static_cast<tl_int32>(m_playTime);
  return ok;
}

// Fills this manager as it goes, so a false return can leave it partly overwritten; reading into a
// staged manager keeps that away from the live one. The context is changed only once everything
// has been read.
bool GameDataMan::ReadSlotSection(TLIO::TLInputStream& stream, tl_int32 version, GameDataSlotContext& context) {
  if (!m_playerGameData || !m_playerGameData->Read(stream, version)) return false;
  if (!m_qwcData || !m_qwcData->Read(stream, version)) return false;
  // The stains: a present byte of 1 is followed by its record.
  tl_uint8 present = 0;
  // If a present byte cannot be read, the stains are still set to absent and cleared before the
  // function returns false further down.
  const bool ownByte = GetByte(stream, present);
  m_ownBloodStainPresent = ownByte ? present : 0;
  if (ownByte && present == 1 && m_ownBloodStain) {
    // The own stain's record is followed by its extra id; the second stain has no such word.
    if (!ReadStain(stream, *m_ownBloodStain) || !gamedata::GetWord(stream, m_ownBloodStainExtraId)) return false;
  } else {
    ClearOwnBloodStain();
  }
  present = 0;
  // The && keeps the second byte from being read after the first has failed.
  const bool secondByte = ownByte && GetByte(stream, present);
  m_secondBloodStainPresent = secondByte ? present : 0;
  if (secondByte && present == 1 && m_secondBloodStain) {
    if (!ReadStain(stream, *m_secondBloodStain)) return false;
  } else {
    ClearSecondBloodStain();
  }
  if (!ownByte || !secondByte) return false;
  if (!gamedata::GetWord(stream, m_clearCount) || !gamedata::GetWord(stream, m_clearState)) return false;
  if (!m_trophyEquipData || !m_trophyEquipData->Read(stream, version)) return false;
  tl_uint8 trueDeath = 0;
  tl_uint8 fullRecover = 0;
  if (!gamedata::GetWord(stream, m_itemComplete) || !GetU32(stream, m_rescueWhite) || !GetU32(stream, m_killBlack) ||
      !GetByte(stream, trueDeath) || !GetByte(stream, fullRecover) || !GetU32(stream, m_trueDeathNum) ||
      !GetU32(stream, m_deathNum) || !gamedata::GetWord(stream, m_savedChrType)) {
    return false;
  }
  // Any nonzero byte counts as set and is stored as 1.
  m_trueDeath = trueDeath ? 1 : 0;
  m_fullRecover = fullRecover ? 1 : 0;
  tl_int32 returnPoint = -1;
  tl_uint8 outside = 0;
  tl_int32 loadChrType = 0;
  if (!gamedata::GetWord(stream, returnPoint) || !GetByte(stream, outside) || !gamedata::GetWord(stream, loadChrType)) {
    return false;
  }
  // The byte is the inverse of inPlay. In a slot saved outside play the load type replaces the
  // saved one: with a saved type of 0 and a load type of 2 the result is 2, while a slot saved in
  // play keeps 0.
  if (outside) m_savedChrType = loadChrType;
  // Kept in the manager as well, because EndStagedRead has to write it out again.
  m_readReturnPointEntityId = returnPoint;
  context.returnPointEntityId = returnPoint;
  context.savedOutsidePlay = outside != 0;
  context.inPlay = outside == 0;
  context.loadChrType = loadChrType;
  return true;
}

bool GameDataMan::WriteLanCutPoint(TLIO::TLOutputStream& stream) {
  return PutByte(stream, m_lanCutPending) && gamedata::PutWord(stream, m_lanCutPoint);
}

bool GameDataMan::ReadLanCutPoint(TLIO::TLInputStream& stream, tl_int32 version) {
  // Slots before version 51 have no such data, so nothing is taken from the stream and both values
  // start at zero.
  if (version < 51) {
    m_lanCutPending = 0;
    m_lanCutPoint = 0;
    return true;
  }
  tl_uint8 pending = 0;
  tl_int32 points = 0;
  if (!GetByte(stream, pending) || !gamedata::GetWord(stream, points)) return false;
  m_lanCutPending = pending;
  // From zero, AddLanCutPoint acts as an assignment with limits, which also bounds a bad value
  // from the stream.
  m_lanCutPoint = 0;
  // A pending byte in the save costs 100 points: 5 saved points become 105 before the limit
  // applies. The comparison avoids overflow when the saved value is within 100 of the largest
  // integer.
  AddLanCutPoint(pending ? (points > 0x7fffffff - 100 ? 0x7fffffff : points + 100) : points);
  m_lanCutTimer = 0.0f;
  return true;
}

bool GameDataMan::WriteRevivalCounters(TLIO::TLOutputStream& stream) {
  for (tl_int32 c : m_revivalCount) {
    if (!gamedata::PutWord(stream, c)) return false;
  }
  return true;
}

bool GameDataMan::ReadRevivalCounters(TLIO::TLInputStream& stream) {
  // Read into a local array so that a short stream leaves all three counters unchanged.
  tl_int32 counters[3];
  for (tl_int32& c : counters) {
    if (!gamedata::GetWord(stream, c)) return false;
  }
  std::memcpy(m_revivalCount, counters, sizeof counters);
  return true;
}

// ---- staged reads

void GameDataMan::BeginStagedRead() {
  // Null arguments give the staged manager no debug pages and no settings object. Replacing
  // m_staged also discards a staged read that was never ended.
  m_staged = std::make_unique<GameDataMan>(nullptr, nullptr);
  m_staged->CopyCountersFrom(*this);
  m_stagedContext = GameDataSlotContext{};
}

void GameDataMan::CopyCountersFrom(const GameDataMan& other) {
  // Everything a slot read may leave alone keeps this manager's value.
  std::memcpy(m_revivalCount, other.m_revivalCount, sizeof m_revivalCount);
  m_lanCutPending = other.m_lanCutPending;
  m_lanCutPoint = other.m_lanCutPoint;
  m_lanCutTimer = other.m_lanCutTimer;
  m_playTime = other.m_playTime;
}

void GameDataMan::EndStagedRead(bool commit) {
  // Taking the pointer out ends the staging on every path, and the staged manager is destroyed
  // when this function returns.
  std::unique_ptr<GameDataMan> staged = std::move(m_staged);
  if (!commit || !staged) return;
  // The staged blocks go over through their own saved form (read back at the current
  // version, which every block reads as it writes).
  ScratchBuffer buffer;
  // Up to the read below, every early return leaves the live blocks untouched.
  if (!buffer.data) return;
  GameDataSlotContext context;
  context.returnPointEntityId = staged->m_readReturnPointEntityId;
  // Writing as in play makes the outside byte 0, so the read back takes the saved character type
  // as it stands and does not replace it with the load type.
  context.inPlay = true;
  context.loadChrType = staged->m_savedChrType;
  tl_int32 header[21] = {};
  TLIO::TLMemoryOutputStream out(buffer.data, kStageBufferSize);
  const bool written = staged->WriteSlotSection(out, header, context);
  out.Close();
  if (!written) return;
  TLIO::TLMemoryInputStream in(buffer.data, kStageBufferSize);
  GameDataSlotContext back;
  ReadSlotSection(in, 57, back);
  m_savedChrType = staged->m_savedChrType;
  m_readReturnPointEntityId = staged->m_readReturnPointEntityId;
  // The revival counters, disconnection points and play time are not part of the slot section, so
  // they are copied directly.
  std::memcpy(m_revivalCount, staged->m_revivalCount, sizeof m_revivalCount);
  m_lanCutPending = staged->m_lanCutPending;
  m_lanCutPoint = staged->m_lanCutPoint;
  m_lanCutTimer = staged->m_lanCutTimer;
  m_playTime = staged->m_playTime;
  // Both bytes are cleared after every slot read.
  m_savedOutsidePlay = 0;
  m_lanCutPending = 0;
}

// ---- the profile entry

bool GameDataMan::WriteProfileEntry(TLIO::TLOutputStream& stream, tl_uint8 callerByte) {
  if (!m_optionData || !m_profileSummary || !m_pcOptionData) return false;
  // The version comes first because ReadProfileEntry needs it before it can read the summary and
  // the PC options.
  return gamedata::PutWord(stream, kProfileEntryVersion) &&
         gamedata::PutPiece(stream, m_optionData->bytes, OptionData::kCount) && m_profileSummary->Write(stream) &&
         gamedata::PutWord(stream, m_grade) && PutByte(stream, callerByte) && m_pcOptionData->Write(stream);
}

bool GameDataMan::ReadProfileEntry(TLIO::TLInputStream& stream, tl_int32* version, tl_uint8* callerByte) {
  if (!m_optionData || !m_profileSummary || !m_pcOptionData) return false;
  tl_int32 entryVersion = 0;
  // Everything is read into temporaries and assigned only when the last piece has arrived, so a
  // failed read leaves options, summary and grade as they were.
  OptionData options;
  auto summary = std::make_unique<ProfileSummary>();
  tl_int32 grade = 0;
  tl_uint8 byte = 0;
  // Starts as a copy of the present options, so whatever Read does not fill keeps its value.
  PcOptionData pcOptions = *m_pcOptionData;
  if (!gamedata::GetWord(stream, entryVersion) || !gamedata::GetPiece(stream, options.bytes, OptionData::kCount) ||
      !summary->Read(stream, entryVersion) || !gamedata::GetWord(stream, grade) || !GetByte(stream, byte) ||
      !pcOptions.Read(stream, entryVersion)) {
    return false;
  }
  // Stream bytes can exceed an option's range, so they are limited before they replace the live
  // options.
  options.ClampAll();
  *m_optionData = options;
  *m_profileSummary = *summary;
  m_grade = grade;
  *m_pcOptionData = pcOptions;
  // Both results are optional; a null pointer skips that one.
  if (version) *version = entryVersion;
  if (callerByte) *callerByte = byte;
  return true;
}

bool GameDataMan::WriteProfileCopy(TLIO::TLOutputStream& stream) {
  if (!m_optionData) return false;
  // Holds just the option bytes and the grade, with no version word, so its layout cannot change
  // without breaking ReadProfileCopy on older data.
  return gamedata::PutPiece(stream, m_optionData->bytes, OptionData::kCount) && gamedata::PutWord(stream, m_grade);
}

bool GameDataMan::ReadProfileCopy(TLIO::TLInputStream& stream) {
  if (!m_optionData) return false;
  OptionData options;
  tl_int32 grade = 0;
  // As with the full entry, nothing live changes until both pieces are in.
  if (!gamedata::GetPiece(stream, options.bytes, OptionData::kCount) || !gamedata::GetWord(stream, grade)) return false;
  options.ClampAll();
  *m_optionData = options;
  m_grade = grade;
  return true;
}

}  // namespace NS_ZARN
