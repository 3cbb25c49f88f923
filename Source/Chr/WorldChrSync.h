// The network synchronisation of world characters. Every machine of a session runs the
// placed characters of its loaded blocks, but one machine drives each: every machine
// claims the characters near it with a strength, the host resolves the claims and
// tells each player what it owns, and the owners send poses, action requests, HP and
// special effects. Characters are named in packets by their netSyncId (a short handle:
// block slot in bits 11-15, entry index in bits 0-10).
//
// Every received packet is read field by field and checked: its length against its
// kind, every handle through the checked lookups; a short or malformed packet changes
// nothing.
//
// ChrSessionLinks is the session's side (members, their packet queues, the host): the
// base is no session. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ChrRules.h"

namespace NS_ZARN {

class ChrIns;
class DbgMenuItemNode;
class WorldChrManImp;
class WorldInfo;
struct WorldChrEntryTable;

class ChrSessionLinks {
 public:
  virtual ~ChrSessionLinks() {}
  // 3 host, 6 client; 0, 2 and 5 no session. The base asks the online links (ChrLinks.h).
  virtual tl_int32 GetSessionState();
  // The session's members other than this machine (their references stay valid for the
  // frame).
  // The base goes to the installed session gate (GameSessionGate.h; none without it).
  virtual tl_int32 GetMemberCount();
  virtual const void* GetMember(tl_int32 index);
  virtual const void* GetHostMember();
  virtual void SendToAll(tl_int32 kind, const tl_uint8* data, tl_uint32 size);
  virtual void SendToMember(const void* member, tl_int32 kind, const tl_uint8* data, tl_uint32 size);
  // Takes the next packet of the kind from the member's queue into the buffer; answers
  // the packet's length (0: none). Bytes beyond the capacity are dropped.
  virtual tl_uint32 ReceivePacket(const void* member, tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity);
  // The member that drives a player character (null: none, or the local player).
  virtual const void* GetPeerOf(const ChrIns& player);
  // The system clock in 16-ms ticks.
  virtual tl_uint32 GetTicks16() { return 0; }
};
ChrSessionLinks& GetChrSessionLinks();
void SetChrSessionLinks(ChrSessionLinks* links);

// A pose: position and rotation.
struct NetPose {
  tl_float32 position[3] = {};
  tl_float32 rotation[3] = {};
};
// The session's pose packings: 8 bytes (offset as three i16 in 0.01 m, yaw as an i16 of
// pi / 32767 steps) and its inverse; offsets beyond +-327.67 m are clamped.
void PackPose8(const NetPose& pose, const tl_float32 origin[3], tl_uint8 out[8]);
void UnpackPose8(const tl_uint8 in[8], const tl_float32 origin[3], NetPose& pose);

class NetBlockSync {
 public:
  enum : tl_uint8 {
    kPoseReceived = 0x01,
    kPoseToSend = 0x02,
    kActionsReceived = 0x04,
    kActionsQueued = 0x08,
    kStateReceived = 0x10,
    kStateChanged = 0x20,
    kPoseTaken = 0x40,
  };
  static constexpr tl_uint16 kNoHp = 63879;

  NetBlockSync(tl_int32 slot, WorldChrEntryTable* table);
  ~NetBlockSync();
  NetBlockSync(const NetBlockSync&) = delete;
  NetBlockSync& operator=(const NetBlockSync&) = delete;
  void Reset();
  bool InRange(tl_int32 i) const { return i >= 0 && i < count; }

  tl_int32 slot;
  WorldChrEntryTable* table;
  tl_int32 count = 0;
  tl_int16* owner = nullptr;
  NetPose* pose = nullptr;
  tl_int32 (*actions)[2] = nullptr;
  tl_uint16 (*state)[2] = nullptr;
  tl_uint8* flags = nullptr;
};

class NetWorldChrSync {
 public:
  static constexpr tl_int32 kMaxSlots = 29;
  static constexpr tl_int32 kPosesPerPacket = 8;
  static constexpr tl_int32 kStatesPerPacket = 5;
  static constexpr tl_int32 kFullPerPacket = 10;
  static constexpr tl_int32 kMaxActions = 64;
  static constexpr tl_int32 kMaxClaimRecords = 8;

  NetWorldChrSync(WorldChrManImp* man, tl_int32 slotCount);
  ~NetWorldChrSync();
  NetWorldChrSync(const NetWorldChrSync&) = delete;
  NetWorldChrSync& operator=(const NetWorldChrSync&) = delete;

  void RegisterTable(WorldChrEntryTable* table, tl_int32 slot);
  void ResetAll();
  void ClearOwners();
  NetBlockSync* GetBlock(tl_int32 slot) const { return slot >= 0 && slot < slotCount ? blockSyncs[slot] : nullptr; }
  // The record and index of a short handle; false when out of range.
  bool Find(tl_int32 shortHandle, NetBlockSync*& block, tl_int32& index) const;

  // ---- accessors by short handle (nothing for one out of range)
  bool IsOwned(tl_int32 shortHandle) const;
  void SetOwner(tl_int32 shortHandle);
  void MarkPoseDirty(tl_int32 shortHandle);
  const NetPose* TakeReceivedPose(tl_int32 shortHandle);
  const NetPose* GetPose(tl_int32 shortHandle) const;
  void ClearActionsReceived(tl_int32 shortHandle);
  const tl_int32* GetReceivedActions(tl_int32 shortHandle) const;
  const tl_int32* GetActions(tl_int32 shortHandle) const;
  const tl_uint16* TakeReceivedState(tl_int32 shortHandle);
  const tl_uint16* GetState(tl_int32 shortHandle) const;
  void MarkStateChanged(tl_int32 shortHandle);
  void QueueActions(tl_int32 shortHandle);

  // ---- the frame
  void Gather();
  void Step(tl_int32 runningBlock, tl_float32 dt);
  void QueuePoseSync(const void* member, tl_int32 runningBlock);
  void QueueEffectSync(const void* member, tl_int32 runningBlock);

  // ---- the receive side of each kind (public for the fuzz harness and the tests):
  // one packet's bytes, its sender
  void ReceiveClaims(const void* member, const tl_uint8* data, tl_uint32 size);        // 20 (host)
  void ReceiveGrantedClaims(const tl_uint8* data, tl_uint32 size);                     // 21 (client)
  void ReceivePoses(const tl_uint8* data, tl_uint32 size);                             // 3
  void ReceivePoseAnswer(const tl_uint8* data, tl_uint32 size);                        // 39
  void ReceiveActions(const tl_uint8* data, tl_uint32 size);                           // 33
  void ReceiveStates(const tl_uint8* data, tl_uint32 size);                            // 4
  void ReceiveEffectSync(const tl_uint8* data, tl_uint32 size);                        // 53
  void ReceiveGroupMasks(const tl_uint8* data, tl_uint32 size);                        // 50

  ClaimRecord* FindClaimRecord(tl_uint32 handle, bool create);
  tl_int32 GetClaimRecordCount() const { return claimRecordCount; }
  ClaimRecord* GetClaimRecord(tl_int32 i) const { return i >= 0 && i < claimRecordCount ? claimRecords[i] : nullptr; }
  void ResolveClaims();

  WorldChrManImp* man;
  tl_int32 slotCount;
  NetBlockSync* blockSyncs[kMaxSlots] = {};
  tl_int32 activeCount = 0;
  NetBlockSync* active[kMaxSlots] = {};
  tl_int32 claimRecordCount = 0;
  ClaimRecord* claimRecords[kMaxClaimRecords] = {};
  tl_int32 ownClaimCount = 0;
  tl_uint32 ownClaims[ClaimRecord::kMaxClaims] = {};
  tl_float32 claimResolveInterval = 3.0f, claimResolveTimer = 3.0f;
  tl_float32 claimSendInterval = 5.0f, claimSendTimer = 5.0f;
  tl_int32 poseBlock = -1, poseCursor = 0;
  tl_uint8 poseSending = 0;
  tl_float32 poseInterval = 0.25f, poseTimer = 0.25f;
  tl_uint8 posePhase = 0;
  tl_int32 stateBlock = -1, stateCursor = 0;
  tl_uint8 stateSending = 0;
  tl_float32 stateInterval = 0.5f, stateTimer = 0.5f;
  tl_int32 fullBlock = -1, fullCursor = 0;
  tl_uint8 fullSending = 0;
  tl_int32 fullFrameCount = 0;
  struct Request {
    const void* member = nullptr;
    tl_int32 block = -1;
    tl_int32 cursor = 0;
  };
  static constexpr tl_int32 kMaxRequests = 8;
  tl_int32 poseRequestCount = 0;
  Request poseRequests[kMaxRequests];
  tl_int32 effectRequestCount = 0;
  Request effectRequests[kMaxRequests];
  tl_uint8 timeBaseSent = 0;
  tl_int32 actionPendingCount = 0;
  tl_uint16 actionPending[kMaxActions] = {};
  tl_uint8 initialSyncDone = 0;
  // The client's effect-sync target (a character handle, -1 none) and time base.
  ChrIns* effectTarget = nullptr;
  tl_uint32 effectTimeBase = 0;
  // The "NetWorldChrSync" node under the game manager's debug root (null without one).
  DbgMenuItemNode* debugNode = nullptr;

 private:
  void SendClaims();
  void SendPoses(tl_int32 block);
  void SendActions();
  void SendStates(tl_int32 block, bool changedOnly);
  void StepPoseRequests();
  void StepEffectRequests();
  void ReceiveAll();
  ChrIns* ChrOf(NetBlockSync& block, tl_int32 index) const;
};

// Session packet kinds of the synchronisation.
enum : tl_int32 {
  kNetPacketPoses = 3,
  kNetPacketStates = 4,
  kNetPacketDamage = 19,
  kNetPacketClaims = 20,
  kNetPacketGranted = 21,
  kNetPacketActions = 33,
  kNetPacketEffect = 34,
  kNetPacketPoseAnswer = 39,
  kNetPacketGroupMasks = 50,
  kNetPacketEffectSync = 53,
};

}  // namespace NS_ZARN
