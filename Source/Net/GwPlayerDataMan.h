// The player-data exchange of a session: the packet receivers that bring a joining guest
// into the host's world and keep every member's player data known, and the senders of
// the payloads the session layer builds itself (player number, session values, event
// flags, world state, chr type, appearance, summary, look, special effects, requests).
//
// Every receiver checks the exact size of its kind before reading, reads field by field
// and drops a malformed packet with a trace. Peers are untrusted.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLWL {
class WLRefHandle;
}

namespace NS_ZARN {

class PlayerGameData;
class ZarnSessionManagerImp;

class GwPlayerDataMan {
 public:
  static constexpr tl_int32 kSummarySize = 272;
  static constexpr tl_int32 kLookSize = 112;
  // The most special effects the summary carries (a character's display list holds no more).
  static constexpr tl_int32 kSummaryEffects = 64;
  // The largest effect id an entry of the list carries (17 bits).
  static constexpr tl_int32 kMaxSummaryEffectId = 0x1FFFF;
  // The look record (the player look record every sender of it writes): player number,
  // gender and vow type bytes, twenty equipment ids from byte 8, the body scale's identity
  // word at 88 (read by no one) and the five body-scale factors from byte 92.
  static constexpr tl_int32 kLookScaleAt = 92;
  static constexpr tl_int32 kSessionValuesSize = 68;
  static constexpr tl_int32 kBlockCapacity = 1024;
  static constexpr tl_int32 kMaxPlayerNumber = 32766;

  explicit GwPlayerDataMan(ZarnSessionManagerImp& session) : session_(session) {}
  virtual ~GwPlayerDataMan() {}

  // The per-frame step: kinds 5, 10, 11, 6, 9, 8; in phase Joined 23 and 15; as host the
  // join requests (7); as guest the join request while the player number is 0, and the
  // move to JoinStart once kinds 23, 15 and 14 have arrived.
  void Update();

  // ---- the host's join snapshot for a new member (kinds 5, 23 + 51, 14, 15); false when
  // a part could not be sent (the join then fails on the guest's side)
  bool SendJoinSnapshot(const TLWL::WLRefHandle& member);
  bool SendPlayerNumber(const TLWL::WLRefHandle& member);
  bool SendSessionValues(const TLWL::WLRefHandle& member);
  bool SendTendency();
  // Kind 51 with the given value (the invitation database's new value).
  bool SendTendency(tl_int32 value);
  bool SendEventFlags(const TLWL::WLRefHandle& member);
  bool SendWorldState(const TLWL::WLRefHandle& member);

  // ---- player state (null member: to all)
  bool SendChrType(const TLWL::WLRefHandle* member);
  bool SendAppearance(const TLWL::WLRefHandle* member);
  bool SendPlayerSummary(const TLWL::WLRefHandle* member);
  bool SendPlayerLook(const TLWL::WLRefHandle* member);
  // To a member, and as host also the party's AI member records (kind 48).
  void SendAllPlayerData(const TLWL::WLRefHandle& member);
  // Kind 48 {handle, init flag, end flag, character type, 0} for each AI member of the
  // game manager's party record, to the member; the number of records sent.
  tl_int32 SendPartyMemberRecords(const TLWL::WLRefHandle& member);
  void SendAllPlayerDataToAll();
  bool SendSyncRequest(const TLWL::WLRefHandle& member);
  bool SendJoinRequest();
  // Kind 58 and the kind-59 packets of a special-effect list (id, remaining, duration per
  // entry); to all when member is null.
  bool SendSpEffects(const TLWL::WLRefHandle* member, const tl_int32* ids, const tl_float32* remaining,
                     const tl_float32* durations, tl_int32 count);

  // ---- kind 17 {int16 target; int16 value A; int32 value B}: the target -1 is the
  // sender's player character, 0 and above a map character at block slot target / 2048
  // (slots 0-28) and index target % 2048. What the target names: 0 none (a target of -2 or
  // below, or a slot beyond 28), 1 the player character, 2 a map character.
  enum TargetKind : tl_int32 { kTargetNone = 0, kTargetPlayer = 1, kTargetMapCharacter = 2 };
  static TargetKind ResolveValuesTarget(tl_int32 target, tl_int32* blockSlot, tl_int32* index);
  // Every queued kind-17 packet of the member, read field by field; each resolved target
  // goes to the callback (the world character manager applies the values). The number of
  // packets taken.
  typedef void (*ValuesSink)(void* context, TargetKind kind, tl_int32 blockSlot, tl_int32 index, tl_int16 a,
                             tl_int32 b);
  tl_int32 ReceiveCharacterValues(const TLWL::WLRefHandle& member, ValuesSink sink, void* context);

  // ---- the kind-6 and kind-10 payloads, written and read field by field
  static void WriteSummary(const PlayerGameData& data, tl_uint8 (&out)[kSummarySize]);
  // False (nothing changed) unless the player number at offset 0 is the expected one and
  // the record passes SummaryFault.
  static bool ReadSummary(const tl_uint8 (&in)[kSummarySize], tl_int32 expectedNumber, PlayerGameData& data);
  // What a peer's summary holds outside the ranges the game allows (null when nothing): an
  // attribute, durability or hero points outside 0..99 (the status screen's cap), a soul
  // level outside 0..792 (every raisable attribute at its cap), a vow's points above 100,
  // a negative play count, or a hair or eye colour channel that is not a finite 0..1.
  // The shape and texture coordinates take every byte; the counters are capped as read.
  static const char* SummaryFault(const tl_uint8 (&in)[kSummarySize]);
  static void WriteLook(const PlayerGameData& data, tl_uint8 (&out)[kLookSize]);
  static void ReadLook(const tl_uint8 (&in)[kLookSize], PlayerGameData& data);

  // The receivers the step calls (public for the tests and the fuzz harness).
  bool ReceivePlayerNumber();
  void ReceiveLooks();
  void ReceiveAppearances();
  void ReceiveSummaries();
  void ReceiveChrTypes();
  void ReceiveSyncRequests();
  void ReceiveJoinRequests();
  bool ReceiveSessionValues();
  bool ReceiveWorldState();
  bool ReceiveEventFlags();
  bool ReceiveTendency();
  // Kind 32 from each member into the assessment record.
  void ReceiveAssessments();

  // What arrived of the host's snapshot.
  bool HasSessionValues() const { return sessionValuesArrived_; }
  bool HasWorldState() const { return worldStateArrived_; }
  tl_int32 GetSummaryCount() const { return summariesReceived_; }

 private:
  ZarnSessionManagerImp& session_;
  bool sessionValuesArrived_ = false;
  bool worldStateArrived_ = false;
  tl_int32 summariesReceived_ = 0;
  tl_int32 sessionValues_[17] = {};
};

}  // namespace NS_ZARN
