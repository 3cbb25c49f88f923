// Shared pieces of the player tests: the parameter tables a test loads row by row, and a
// recording fake of PlayerInsLinks with a little game data and a session of queued
// packets.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrAsm.h"
#include "Source/Chr/ChrRules.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/PlayerInsRules.h"
#include "Source/Chr/PlayerPackets.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"

namespace playertest {

using namespace NS_ZARN;

// The parameter managers with tables loaded from rows built by offset.
class ParamTables {
 public:
  ParamTables() { created_ = CreateParamManagers(); }
  ~ParamTables() {
    if (!created_) return;
    // GetTable gives a const table, but the caps a test loaded have to go. Each one leaves the
    // table before it is deleted, so the table never points at freed memory.
    ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
    t.ForEach([&t](ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    DestroyParamManagers();
  }
  // Check this before Load, which uses ParamMan::GetInstance() without testing it.
  bool Ready() const { return created_; }

  // rows: {id, builder}; every row has at least `rowSize` bytes.
  static void Load(const tl_wchar* name, std::vector<std::pair<std::uint32_t, paramgen::RowBuilder>> rows,
                   std::size_t rowSize) {
    paramgen::ParamTable t;
    t.typeName = "PLAYER_TEST_ST";
    t.version = 3;
    for (auto& r : rows) {
      // Size comes before Get, so the bytes copied into the table already have the full row
      // length.
      r.second.Size(rowSize);
      t.rows.push_back({r.first, "r" + std::to_string(r.first), r.second.Get()});
    }
    const paramgen::Bytes bytes = paramgen::WriteParamTable(t);
    // A failed ASSERT returns from Load only, which is why Load returns void; the calling test
    // runs on unless it checks for a fatal failure itself.
    ASSERT_NE(ParamMan::GetInstance()->LoadParam(name, bytes.data(), static_cast<tl_uint32>(bytes.size())), nullptr);
  }

 private:
  bool created_ = false;
};

// One packet queued from a member.
struct QueuedPacket {
  // Only compared by address in Receive and never dereferenced, so the address of any object can
  // serve as a member.
  const void* peer;
  tl_int32 kind;
  std::vector<tl_uint8> bytes;
};

// Broadcasts and packets to one member go into the same list, so a test can check the order
// between the two.
struct SentPacket {
  const void* peer;  // null: to all
  tl_int32 kind;
  std::vector<tl_uint8> bytes;
};

// A test sets the public fields that answer queries, runs the player code, then reads the vectors
// and counters the calls filled. Many calls only record and leave the matching query's answer as
// it was, so the test has to move that state forward itself.
class FakePlayerLinks : public PlayerInsLinks {
 public:
  // ---- game data
  tl_int32 GameDataWord(const PlayerGameData* d, tl_uint32 at) override {
    // The data pointer is only tested for null. The offset alone is the key, so two PlayerGameData
    // objects share the same words. An offset never written reads as 0, and find is used so that
    // reading adds no entry.
    if (!d) return 0;
    auto it = words.find(at);
    return it == words.end() ? 0 : it->second;
  }
  void SetGameDataWord(PlayerGameData* d, tl_uint32 at, tl_int32 v) override {
    if (d) words[at] = v;
  }
  // Bytes live in a map apart from the words, so a word set at offset 16 does not show when the
  // byte at 16 is read.
  tl_uint8 GameDataByte(const PlayerGameData* d, tl_uint32 at) override {
    if (!d) return 0;
    auto it = bytes.find(at);
    return it == bytes.end() ? 0 : it->second;
  }
  void SetGameDataByte(PlayerGameData* d, tl_uint32 at, tl_uint8 v) override {
    if (d) bytes[at] = v;
  }
  ChrAsm* GetEquipAsm(PlayerGameData* d) override { return d ? &equipAsm : nullptr; }
  tl_float32 GetEquipWeight(PlayerGameData*) override { return weight; }
  // A slot with no entry gives -1, which a test can tell from an item worn down to 0.
  tl_int32 GetSlotItemDurability(PlayerGameData*, tl_int32 slot) override {
    auto it = durability.find(slot);
    return it == durability.end() ? -1 : it->second;
  }
  tl_int32 GetAttunementIndex(PlayerGameData* d) override { return d ? attunementIndex : -1; }
  tl_int32 GetAttunedMagicId(PlayerGameData*, tl_int32 index) override { return 5000 + index; }
  tl_int32 AddSoul(PlayerGameData*, tl_int32 amount) override {
    souls.push_back(amount);
    return amount;
  }
  void ExportLookRecord(PlayerGameData*, PlayerLookRecord& out) override {
    out.playerNo = lookPlayerNo;
    out.bodyScaleIdentity = 0xDEADBEEFu;
  }
  tl_float32 GetLoadFactor(const PlayerIns&) override { return loadFactor; }
  tl_float32 GetSoulRate(const ChrIns*) override { return victimSoulRate; }
  tl_int32 FindInventoryIndex(PlayerGameData*, tl_int32) override { return 3; }
  // The two vectors grow together, so entry i of both belongs to the same call.
  tl_int32 UseInventoryItem(PlayerGameData*, tl_int32 index, bool noConsume) override {
    used.push_back(index);
    usedNoConsume.push_back(noConsume);
    return 1;
  }

  void UnequipSlot(PlayerGameData*, tl_int32 slot) override { unequipped.push_back(slot); }
  void RemoveInventoryItem(PlayerGameData*, tl_int32 id) override { removedItems.push_back(id); }
  tl_int32 GetSlotItemCount(PlayerGameData*, tl_int32 slot) override {
    auto it = slotCounts.find(slot);
    return it == slotCounts.end() ? 0 : it->second;
  }
  // Logs the slot but leaves slotCounts alone: a count of 1 still reads 1 afterwards, so a test
  // that needs the item gone must lower it itself.
  void ConsumeSlotItem(PlayerGameData*, tl_int32 slot) override { consumed.push_back(slot); }
  void SetRingBreakState(tl_int32 state) override { ringState = state; }

  // ---- session
  bool IsPeerValid(const void* peer) override { return peer != nullptr; }
  bool IsLocalPeer(const void* peer) override { return peer == localPeer; }
  bool HasRemotePlayerSlot(const void*) override { return true; }
  bool HasMembers() override { return members; }
  bool IsInMultiplay() override { return multiplay; }
  tl_int32 GetMemberCount() override { return static_cast<tl_int32>(memberList.size()); }
  // There is no range check: i must be from 0 to GetMemberCount() - 1.
  const void* GetMember(tl_int32 i) override { return memberList[static_cast<std::size_t>(i)]; }
  void SendToAll(tl_int32 kind, const void* b, tl_uint32 size) override {
    // The bytes are copied during the call, so the sender's buffer may be gone when the test looks
    // at them.
    const tl_uint8* p = static_cast<const tl_uint8*>(b);
    sent.push_back({nullptr, kind, std::vector<tl_uint8>(p, p + size)});
  }
  void SendToMember(const void* peer, tl_int32 kind, const void* b, tl_uint32 size) override {
    const tl_uint8* p = static_cast<const tl_uint8*>(b);
    sent.push_back({peer, kind, std::vector<tl_uint8>(p, p + size)});
  }
  // Hands out the oldest packet that matches both peer and kind and removes it from the queue. The
  // result is -1 when none matches, which differs from 0 for an empty packet. A 20-byte packet
  // read into 16 bytes copies 16, returns 20 and is gone from the queue.
  tl_int32 Receive(const void* peer, tl_int32 kind, void* out, tl_uint32 capacity) override {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
      // Packets of other peers or kinds are passed over but stay queued, so they can still be
      // received in their order.
      if (it->peer != peer || it->kind != kind) continue;
      asked.push_back({kind, capacity});
      const tl_uint32 n = static_cast<tl_uint32>(it->bytes.size());
      // Like the session: a packet longer than the buffer is cut to it but reports its size.
      std::memcpy(out, it->bytes.data(), n < capacity ? n : capacity);
      // The erase ends the life of the packet and of the iterator, so the size was read before it
      // and the loop is left at once.
      queue.erase(it);
      return static_cast<tl_int32>(n);
    }
    return -1;
  }
  void Queue(const void* peer, tl_int32 kind, std::vector<tl_uint8> b) { queue.push_back({peer, kind, std::move(b)}); }
  void RecordOnlineDeath(PlayerIns&) override { ++onlineDeaths; }
  tl_int32 onlineDeaths = 0;
  // The world databases at a death: each call's arguments.
  struct HumanityDrop {
    tl_float32 position[3];
    tl_int32 hitId;
    tl_float32 angle;
  };
  struct OwnStatue {
    tl_int32 mapId;
    tl_float32 position[3];
    tl_float32 angle;
  };
  void AddHumanityDrop(const tl_float32 position[3], tl_int32 hitId, tl_float32 angle) override {
    humanityDrops.push_back({{position[0], position[1], position[2]}, hitId, angle});
  }
  void RegisterOwnStatue(tl_int32 mapId, const tl_float32 position[3], tl_float32 angle) override {
    ownStatues.push_back({mapId, {position[0], position[1], position[2]}, angle});
  }
  std::vector<HumanityDrop> humanityDrops;
  std::vector<OwnStatue> ownStatues;

  // The word is written even when the result is false, so a caller that ignores the result gets
  // `elapsed`, which is 0 unless set.
  bool GetGameManElapsed(tl_uint32& word) override {
    word = elapsed;
    return elapsedSet;
  }
  tl_uint32 elapsed = 0;
  bool elapsedSet = false;

  void GetWearAmounts(const PlayerIns&, tl_int32& b, tl_int32& e, tl_int32& g) override {
    b = wear[0];
    e = wear[1];
    g = wear[2];
  }
  void LowerProtectorDurability(PlayerGameData*, tl_int32 amount) override {
    protectorWear.push_back(amount);
    // Only slots 8 to 12 that have an entry are lowered, without a floor at 0. With 50 in slots 7
    // and 8 and an amount of 3, slot 7 stays 50 and slot 8 becomes 47.
    for (auto& d : durability) {
      if (d.first >= 8 && d.first <= 12) d.second -= amount;
    }
  }
  // Unlike the protector call, this one leaves `durability` unchanged, so GetSlotItemDurability
  // gives the old value afterwards.
  void LowerWeaponDurability(PlayerGameData*, tl_int32 slot, tl_int32 amount) override {
    weaponWear.push_back({slot, amount});
  }
  tl_int32 wear[3] = {};
  std::vector<tl_int32> protectorWear;
  std::vector<std::pair<tl_int32, tl_int32>> weaponWear;

  bool GetEventFlag(tl_int32 flag) override { return flags.count(flag) && flags[flag]; }
  void SetEventFlag(tl_int32 flag, bool on) override { flags[flag] = on; }
  bool IsEventFlagEnabled() override { return flagsEnabled; }
  std::map<tl_int32, bool> flags;
  bool flagsEnabled = true;

  void GetActionGates(const PlayerIns&, PlayerActionGates& out) override { out = gates; }
  tl_int32 GetSelectedItemId(PlayerGameData*) override { return selectedItem; }
  PlayerActionGates gates;
  tl_int32 selectedItem = -1;

  bool GetLockOnTarget(const PlayerIns&, tl_float32 position[4], tl_int32& createValue) override {
    for (int i = 0; i < 4; ++i) position[i] = lockTarget[i];
    createValue = lockCreateValue;
    return hasLockTarget;
  }
  bool hasLockTarget = false;
  tl_float32 lockTarget[4] = {};
  tl_int32 lockCreateValue = 0;

  // ---- menus
  bool IsMenuBlocking() override { return menuBlocking; }
  bool IsGeneralDialogOpen() override { return dialogOpen; }
  // Requesting or closing a dialog does not touch dialogOpen. A test sets dialogOpen and answer by
  // hand to play the user's side between updates.
  void RequestGeneralDialog(tl_int32 value) override { dialogs.push_back(value); }
  tl_int32 GetDialogAnswer() override { return answer; }
  void CloseGeneralDialog() override { ++dialogsClosed; }
  bool menuBlocking = false, dialogOpen = false;
  std::vector<tl_int32> dialogs;
  tl_int32 answer = -1, dialogsClosed = 0;

  // ---- signs and bloodstains
  bool HasEventObserver() override { return observer; }
  void RegisterSosCondition(tl_int32 kind, const tl_float32*, const tl_float32*, tl_int32) override {
    sosConditions.push_back(kind);
  }
  void RemoveSignsOfKind(tl_int32 kind) override { removedKinds.push_back(kind); }
  void CreateSign(const SummonSignRecord& sign) override { signs.push_back(sign); }
  void CallEventFunction(const char* name) override { calls.push_back(name); }
  tl_int32 GetRecorderFrameCount(const PlayerIns&) override { return frames; }
  bool WriteRecorder(const PlayerIns&, tl_uint8* out, tl_uint32 size) override {
    // The whole buffer gets one pattern, so a test can tell the recorder's bytes from those
    // written around it. recorderSize keeps the size from the last call.
    std::memset(out, 0xAB, size);
    recorderSize = size;
    return true;
  }
  void AddBloodstain(const tl_float32*, tl_int32 map, tl_float32, const tl_uint8* b, tl_uint32 size) override {
    bloodstain.assign(b, b + size);
    bloodstainMapId = map;
  }

  // ---- physics and model
  void CreatePhysicsChara(PlayerIns&, ChrCtrl*, const PlayerPhysicsDesc& desc) override {
    physics.push_back(desc);
  }
  bool HasAsmModel(const PlayerIns&) override { return asmModel; }
  void UpdateBasePart(PlayerIns&, bool on, tl_float32 time) override { baseParts.push_back({on, time}); }
  void ShowModels(PlayerIns&, bool asmShown, bool bodyShown) override { shown.push_back({asmShown, bodyShown}); }
  void OnWallBounce(PlayerIns&, const tl_float32*, const tl_float32*) override { ++bounces; }
  // The return value says whether the material has an entry, and `answer` says what that entry is.
  // Without an entry `answer` is left as the caller set it.
  bool TestWallMaterial(PlayerIns&, tl_int32 material, bool& answer) override {
    const auto it = materialAnswers.find(material);
    if (it == materialAnswers.end()) return false;
    answer = it->second;
    return true;
  }
  void RaiseLockOnHoldRequest() override { ++lockHolds; }
  // ---- rest, revive, item use and rides: each call logged with its argument
  void RefillMagicUses(PlayerGameData*) override { Log("magic", 0); }
  bool GetRestBonfireValue(tl_int32& value) override {
    value = bonfire;
    return bonfire != 0;
  }
  // The comma operator logs first, then returns key + 1: key 10 logs "bonfire 10" and gives 11, so
  // the looked-up value can be told from the key.
  tl_int32 LookupBonfireLevelValue(tl_int32 key) override { return Log("bonfire", key), key + 1; }
  bool AcceptRefillCount(PlayerGameData*, tl_int32 count) override { return Log("accept", count), count == 2; }
  void RefillEquipRecord(PlayerGameData*) override { Log("refill", 0); }
  tl_int32 GetReportedInventoryIndex(PlayerGameData*) override { return reportedIndex; }
  void RemoveInventoryItemAt(PlayerGameData*, tl_int32 index) override { Log("remove", index); }
  void OnRideBody(PlayerIns&, void*, tl_int32 index) override { Log("ride", index); }
  void OnRideNone(PlayerIns&) override { Log("ride none", 0); }
  bool IsAmmoConsumeOff() override { return ammoOff; }
  bool PassesMimicActionTest(const PlayerIns&) override { return mimicStill; }
  bool GetBloodMessageRequest(tl_float32 point[4], tl_int32& param, tl_int32& templateId, tl_int32& second) override {
    // Without a request the outputs stay untouched. With one, the first three components are set
    // and point[3] is left as it was.
    if (!messagePoint) return false;
    point[0] = 1.0f, point[1] = 2.0f, point[2] = 3.0f;
    param = 7, templateId = messageTemplate, second = 9;
    return true;
  }
  void WriteBloodMessage(const tl_float32 position[4], tl_int32 map, tl_float32, tl_int32 param, tl_int32 templateId,
                         tl_int32 second) override {
    // Position (1, 2, 3) on map 10 with param 7, template 1 and second 9 gives the row 2, 10, 7,
    // 1, 9. The first and third position components and the unnamed float are not recorded.
    messages.push_back({position[1], static_cast<tl_float32>(map), static_cast<tl_float32>(param),
                        static_cast<tl_float32>(templateId), static_cast<tl_float32>(second)});
  }
  bool FindMapPoint(tl_int32, tl_int32 entityId, tl_float32 position[3], tl_float32& yaw) override {
    pointsAsked.push_back(entityId);
    if (entityId != pointEntity) return false;
    position[0] = 100.0f, position[1] = 200.0f, position[2] = 300.0f;
    yaw = 1.5f;
    return true;
  }
  tl_int32 GetEventTargetEntityId() override { return eventTarget; }
  bool HasEventScriptState() override { return scriptState; }
  std::vector<tl_int32> pointsAsked;
  tl_int32 pointEntity = -100, eventTarget = -1;
  bool scriptState = false;
  bool messagePoint = false;
  tl_int32 messageTemplate = 1;
  std::vector<std::vector<tl_float32>> messages;
  void StoreMenuArmStyle(tl_int32 armStyle) override { Log("arm style", armStyle); }
  bool AnimIdShiftHolds(const PlayerIns&) override { return animShift; }
  bool ActionFlagsAllowWeaponBit(const PlayerIns&) override { return weaponBitAllowed; }
  tl_int32 GetAttunementSlotCount(const PlayerIns&, PlayerGameData*) override { return attunementSlots; }
  bool CatalystTestPasses(tl_int32) override { return catalyst; }
  bool ArmorSoundTest(tl_int32) override { return armorSound; }
  tl_int32 WieldTest(PlayerGameData*, tl_int32, tl_int32) override { return wield; }
  bool animShift = false, weaponBitAllowed = false, catalyst = false, armorSound = false;
  tl_int32 attunementSlots = 0, wield = 0;
  bool mimicStill = true;
  // The calls that use Log share one list, so their order against each other can be checked. An
  // entry is the name, a space and the number, as in "remove 4"; calls with nothing to report log
  // 0.
  void Log(const char* what, tl_int32 value) { log.push_back(std::string(what) + " " + std::to_string(value)); }
  std::vector<std::string> log;
  tl_int32 bonfire = 0;
  tl_int32 reportedIndex = -1;
  bool ammoOff = false;
  int lockHolds = 0;

  void StoreStatDisplay(PlayerGameData*, const PlayerStatDisplay& d) override { displays.push_back(d); }
  std::vector<PlayerStatDisplay> displays;
  void SetStatusBit4(PlayerGameData*, bool on) override { statusBit4.push_back(on); }
  std::vector<bool> statusBit4;

  std::vector<tl_int32> unequipped, removedItems, consumed;
  std::map<tl_int32, tl_int32> slotCounts;
  tl_int32 ringState = -1;
  std::map<tl_uint32, tl_int32> words;
  std::map<tl_uint32, tl_uint8> bytes;
  ChrAsm equipAsm;
  tl_float32 weight = 0.0f;
  tl_float32 loadFactor = 1.0f;
  tl_float32 victimSoulRate = 1.0f;
  std::map<tl_int32, tl_int32> durability;
  tl_int32 attunementIndex = 0;
  std::vector<tl_int32> souls;
  std::vector<tl_int32> used;
  std::vector<bool> usedNoConsume;
  tl_int32 lookPlayerNo = 1;
  const void* localPeer = nullptr;
  bool members = false;
  bool multiplay = false;
  std::vector<const void*> memberList;
  std::deque<QueuedPacket> queue;
  std::vector<std::pair<tl_int32, tl_uint32>> asked;
  std::vector<SentPacket> sent;
  bool observer = true;
  std::vector<tl_int32> sosConditions;
  std::vector<tl_int32> removedKinds;
  std::vector<SummonSignRecord> signs;
  std::vector<std::string> calls;
  tl_int32 frames = -1;
  tl_uint32 recorderSize = 0;
  std::vector<tl_uint8> bloodstain;
  // Starts at -2, so a call that passes -1 as the map can still be told from no call.
  tl_int32 bloodstainMapId = -2;
  std::vector<PlayerPhysicsDesc> physics;
  bool asmModel = false;
  std::vector<std::pair<bool, tl_float32>> baseParts;
  std::vector<std::pair<bool, bool>> shown;
  tl_int32 bounces = 0;
  std::map<tl_int32, bool> materialAnswers;
};

// Little-endian helpers of the tests.
inline void PutLe32(std::vector<tl_uint8>& out, tl_uint32 v) {
  // Lowest byte first: 0x12345678 is appended as 78 56 34 12.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<tl_uint8>(v >> (8 * i)));
}
inline tl_uint32 GetLe32(const tl_uint8* p) {
  // Each byte is widened to 32 unsigned bits before the shift; as a plain int, a top byte of 0x80
  // or more would run into the sign bit.
  return static_cast<tl_uint32>(p[0]) | (static_cast<tl_uint32>(p[1]) << 8) | (static_cast<tl_uint32>(p[2]) << 16) |
         (static_cast<tl_uint32>(p[3]) << 24);
}

}  // namespace playertest
