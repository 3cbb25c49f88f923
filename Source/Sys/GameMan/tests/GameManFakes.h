// Stand-in companions of the game manager for its tests and the slot reader's fuzz
// harness: each writes a small block that can be told apart (a tag word, then its
// values) and reads it back into staged values that take effect only on commit.
#pragma once

#include <cstring>
#include <map>
#include <vector>

#include "ClassLibrary/Core/Stream/TLStream.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Sys/GameMan/GameManLinks.h"
#include "Source/Sys/GameMan/SaveSlotIO.h"

namespace gamemantest {

constexpr tl_uint32 kGameDataTag = 0x54414447;  // "GDAT"
// The bytes WriteSaveSection puts out: tag 4, value 4, block 8, return point 4, visiting byte 1
// and own value 4.
constexpr tl_int32 kGameDataSize = 25;
// On the stream the state byte follows these, so the whole event flag block takes 17 bytes.
constexpr tl_int32 kEventFlagBytes = 16;
constexpr tl_int32 kNetBlockBytes = 32;

// What the fake companions keep: one copy committed, one staged during a slot read.
struct FakeData {
  tl_uint32 gameValue = 0x1234;
  tl_uint8 gameBlock[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  tl_uint32 ownValue = 700;
  // The three read fields are filled by ReadSaveSection alone. The writer takes the matching
  // values from the game manager or ownValue, so after a commit these show what the slot held.
  tl_int32 readReturnPoint = -1;
  bool readVisiting = false;
  tl_uint32 readValue = 0;
  tl_uint8 eventFlags[kEventFlagBytes] = {};
  tl_uint8 stateByte = 0;
  // Also tells whether netBlock is on the stream: 0 makes a block of 4 bytes, any other value one
  // of 36.
  tl_int32 netFlag = 0;
  tl_uint8 netBlock[kNetBlockBytes] = {};
  tl_uint8 extraByte = 0;
  tl_int32 extraInt = 0;
  tl_uint64 extra2Wide = 0;
  tl_uint32 extra2Narrow = 0;
};

// Tests script the answers through the public fields and read the counters and vectors to see
// which calls came. Writers take their blocks from data and readers fill staged, in the same field
// order, so a change to one side of a pair needs the same change in the other.
class FakeLinks : public NS_ZARN::GameManLinks {
 public:
  // ---- time
  TLDateTime now;
  // Time stands still unless a test changes now or ticks.
  tl_uint64 ticks = 0;
  TLDateTime GetLocalNow() override { return now; }
  tl_uint64 GetTickCount() override { return ticks; }

  int created = 0;
  int destroyed = 0;
  void CreateCompanions(NS_ZARN::GameMan&) override { ++created; }
  void DestroyCompanions() override { ++destroyed; }

  bool hasOption = false;
  tl_uint8 optionBytes[16] = {};
  // Negative until ApplyOptions is called, so a test can tell that no options were applied.
  tl_float32 rumble = -1.0f;
  tl_float32 gamma = -1.0f;
  int partyUpdates = 0;
  bool HasOptionRecord() override { return hasOption; }
  tl_uint8 GetOptionByte(tl_int32 i) override { return optionBytes[i]; }
  void ApplyOptions(tl_float32 r, tl_float32 g) override {
    rumble = r;
    gamma = g;
  }
  void UpdatePartyRecord(tl_float32) override { ++partyUpdates; }

  tl_int32 preSummonType = 0;
  int preSummonCleared = 0;
  tl_int32 GetPreSummonChrType() override { return preSummonType; }
  void ClearPreSummonRecord() override { ++preSummonCleared; }

  // ---- event flags
  bool eventState = true;
  bool flagManActive = true;
  // Kept in call order, repeats included. It lies outside FakeData, so abandoning a slot read does
  // not take back flags already set.
  std::vector<tl_int32> setFlags;
  bool HasEventSystemState() override { return eventState; }
  bool IsEventFlagManActive() override { return flagManActive; }
  void SetEventFlag(tl_int32 id) override { setFlags.push_back(id); }
  bool WriteEventFlags(TLIO::TLOutputStream& s) override {
    NS_ZARN::SlotWriter out(s);
    return out.Bytes(data.eventFlags, kEventFlagBytes) && out.U8(data.stateByte);
  }
  bool ReadEventFlags(tl_int32, TLIO::TLInputStream& s) override {
    NS_ZARN::SlotReader in(s);
    staged.stateByte = 0;
    return in.Bytes(staged.eventFlags, kEventFlagBytes) && in.U8(&staged.stateByte);
  }

  // ---- game data
  bool WriteSaveSection(TLIO::TLOutputStream& s, tl_int32* header, const NS_ZARN::GameMan& man) override {
    NS_ZARN::SlotWriter out(s);
    // The header array needs at least 13 words. Word 2 repeats the game value, and words 5 to 12
    // become 1005 to 1012, so each can be recognised by its place in the image.
    header[2] = static_cast<tl_int32>(data.gameValue);
    for (int w = 5; w <= 12; ++w) header[w] = 1000 + w;
    // While the manager has a save value set, that value is written in place of ownValue.
    return out.U32(kGameDataTag) && out.U32(data.gameValue) && out.Bytes(data.gameBlock, 8) &&
           out.I32(man.returnPointEntityId) && out.U8(man.inOwnWorld ? 0 : 1) &&
           out.U32(man.saveValueSet ? man.saveValue : data.ownValue);
  }
  bool ReadSaveSection(tl_int32, TLIO::TLInputStream& s, NS_ZARN::SlotGameDataMarks& marks) override {
    NS_ZARN::SlotReader in(s);
    tl_uint32 tag = 0;
    tl_uint8 visiting = 0;
    // The tag is compared before any staged value is touched, so a reader that starts at the wrong
    // place fails at once. The marks are filled only when the whole section was read.
    if (!in.U32(&tag) || tag != kGameDataTag || !in.U32(&staged.gameValue) || !in.Bytes(staged.gameBlock, 8) ||
        !in.I32(&staged.readReturnPoint) || !in.U8(&visiting) || !in.U32(&staged.readValue)) {
      return false;
    }
    staged.readVisiting = visiting != 0;
    marks.returnPointEntityId = staged.readReturnPoint;
    marks.savedWhileVisiting = staged.readVisiting;
    return true;
  }
  bool WriteSaveExtra(TLIO::TLOutputStream& s) override {
    NS_ZARN::SlotWriter out(s);
    return out.U8(data.extraByte) && out.I32(data.extraInt);
  }
  bool ReadSaveExtra(tl_int32 version, TLIO::TLInputStream& s) override {
    // Versions before 51 have no such block: no byte is consumed, so the next reader starts at the
    // same place. The staged values are zeroed, or a commit would keep those copied from data.
    if (version < 51) {
      staged.extraByte = 0;
      staged.extraInt = 0;
      return true;
    }
    NS_ZARN::SlotReader in(s);
    return in.U8(&staged.extraByte) && in.I32(&staged.extraInt);
  }
  bool WriteSaveExtra2(TLIO::TLOutputStream& s) override {
    NS_ZARN::SlotWriter out(s);
    return out.U64(data.extra2Wide) && out.U32(data.extra2Narrow);
  }
  // Takes no version, so the caller decides whether these 12 bytes are there to be read.
  bool ReadSaveExtra2(TLIO::TLInputStream& s) override {
    NS_ZARN::SlotReader in(s);
    return in.U64(&staged.extra2Wide) && in.U32(&staged.extra2Narrow);
  }
  bool optionWriteOk = true;
  bool WriteOptionData(tl_uint8 arg, TLIO::TLOutputStream& s) override {
    NS_ZARN::SlotWriter out(s);
    // 21 bytes in all. With optionWriteOk false nothing is written, which lets a test fail the
    // save before the stream is touched.
    return optionWriteOk && out.U32(19) && out.Bytes(optionBytes, 16) && out.U8(arg);
  }
  bool slotUsed[10] = {};
  std::vector<tl_int32> updatedSlots;
  // The slot indexes the array directly and must be 0 to 9.
  bool IsProfileSlotUsed(tl_int32 slot) override { return slotUsed[slot]; }
  void SetProfileSlotUsed(tl_int32 slot, bool used) override { slotUsed[slot] = used; }
  void UpdateSlotFromPlayer(tl_int32 slot) override { updatedSlots.push_back(slot); }

  // ---- staged reads
  int readsBegun = 0;
  int readsCommitted = 0;
  int readsAbandoned = 0;
  void BeginSlotRead() override {
    ++readsBegun;
    // Starting from the committed values means that a field no reader touches comes through a
    // commit unchanged.
    staged = data;
  }
  void EndSlotRead(bool commit) override {
    if (commit) {
      data = staged;
      ++readsCommitted;
    } else {
      // Data was never written during the read, so there is nothing to restore; staged is
      // overwritten by the next begin.
      ++readsAbandoned;
    }
  }

  // ---- world managers
  bool hasPlayer = false;
  bool hasChrMan = false;
  bool hasObjMan = false;
  std::vector<tl_uint8> liveChr;
  std::vector<tl_uint8> liveObj;
  bool HasLocalPlayer() override { return hasPlayer; }
  bool HasWorldChrMan() override { return hasChrMan; }
  tl_int32 SerializeChrState(void* buffer) override {
    // A null buffer only asks for the size, so a caller can allocate that many bytes and call
    // again.
    if (buffer && !liveChr.empty()) std::memcpy(buffer, liveChr.data(), liveChr.size());
    return static_cast<tl_int32>(liveChr.size());
  }
  bool HasWorldObjMan() override { return hasObjMan; }
  tl_int32 GetObjSaveDataSize() override { return static_cast<tl_int32>(liveObj.size()); }
  // Returns no size: the buffer must hold what GetObjSaveDataSize reports.
  void WriteObjSaveData(void* buffer) override {
    if (!liveObj.empty()) std::memcpy(buffer, liveObj.data(), liveObj.size());
  }

  // ---- online manager
  bool WriteNetSaveData(TLIO::TLOutputStream& s) override {
    NS_ZARN::SlotWriter out(s);
    return out.I32(data.netFlag) && (data.netFlag == 0 || out.Bytes(data.netBlock, kNetBlockBytes));
  }
  bool ReadNetSaveData(tl_int32, TLIO::TLInputStream& s) override {
    NS_ZARN::SlotReader in(s);
    // With a zero flag the staged block keeps what was copied from data.
    return in.I32(&staged.netFlag) && (staged.netFlag == 0 || in.Bytes(staged.netBlock, kNetBlockBytes));
  }

  bool dlcPresent = false;
  bool IsDlcPresent() override { return dlcPresent; }

  // ---- save/load manager
  bool acceptRequests = true;
  std::map<tl_int32, std::vector<tl_uint8>> savedSlots;
  std::vector<tl_int32> loadsStarted;
  std::vector<tl_int32> loadFlags;
  int filesCreated = 0;
  tl_int32 loadStatus = 1;
  tl_int32 saveStatus = 1;
  std::vector<tl_uint8> loadedImage;
  bool StartSave(tl_int32, tl_int32 slot, const void* buffer) override {
    if (!acceptRequests) return false;
    // Kept as a copy: the caller frees its buffer at once.
    const tl_uint8* bytes = static_cast<const tl_uint8*>(buffer);
    // Reads a whole slot image from the buffer, whatever part of it is filled; a later save to the
    // same slot replaces the earlier one.
    savedSlots[slot].assign(bytes, bytes + NS_ZARN::GameMan::kSlotImageSize);
    return true;
  }
  bool StartLoad(tl_int32 slot, tl_int32 flag) override {
    if (!acceptRequests) return false;
    loadsStarted.push_back(slot);
    loadFlags.push_back(flag);
    return true;
  }
  bool CreateSaveFile() override {
    if (!acceptRequests) return false;
    ++filesCreated;
    return true;
  }
  tl_int32 PollLoadStatus(tl_uint8 discard, tl_int32 code) override {
    // The caller's code replaces only a status of 0, and only on a discarding poll: status 0 with
    // code 7 gives 7 when discarding and 0 otherwise. Polling does not change loadStatus.
    return discard && loadStatus == 0 ? code : loadStatus;
  }
  tl_int32 PollSaveStatus(tl_float32) override { return saveStatus; }
  bool CopyLoadedData(void* buffer) override {
    // An empty image stands for nothing loaded and leaves the buffer alone; otherwise the buffer
    // must have room for all of loadedImage.
    if (loadedImage.empty()) return false;
    std::memcpy(buffer, loadedImage.data(), loadedImage.size());
    return true;
  }

  FakeData data;
  FakeData staged;
};

// Installs the fakes and creates the manager; undoes both when it goes.
class ScopedGameMan {
 public:
  explicit ScopedGameMan(tl_uint64 ticks = 1) {
    links.ticks = ticks;
    // The links and their tick count are in place before Create, so the manager finds the fakes
    // when it makes its companions.
    NS_ZARN::GameMan::SetLinks(&links);
    NS_ZARN::GameMan::Create();
  }
  ~ScopedGameMan() {
    // The manager goes first, while the links it calls to drop its companions are still installed.
    // The links member itself outlives this body.
    NS_ZARN::GameMan::Destroy();
    NS_ZARN::GameMan::SetLinks(nullptr);
  }
  // A copy would destroy the one shared manager a second time, and the installed pointer refers to
  // the links inside this very object.
  ScopedGameMan(const ScopedGameMan&) = delete;
  ScopedGameMan& operator=(const ScopedGameMan&) = delete;
  NS_ZARN::GameMan& man() { return *NS_ZARN::GameMan::GetInstance(); }

  FakeLinks links;
};

}  // namespace gamemantest
