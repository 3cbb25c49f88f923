// The two manipulators of characters simulated on another machine of the session: the
// network form follows a remote player's status records (the remote pad manipulator's
// records, decoded from the session's packets), the network AI form follows what the simulating peer's
// AI publishes into the network AI table. Both raise no requests: they glide the
// character toward each new sample at the speed that covers the distance in a little
// more than the time since the previous sample, or warp it there when that speed is
// implausible, and derive the movement request from the per-frame correction.
//
// Received samples are checked before use: a record of the wrong size, or one whose
// position is not finite, is dropped whole. A record's HP and HP ratio are checked
// against the maximum HP the character can have (NetManipulatorLinks::GetHpBounds): a
// pair that no such maximum gives is dropped (the character keeps its HP), and said.
#pragma once

#include "Source/Chr/ChrManipulator.h"

namespace NS_ZARN {

// One decoded status record.
struct NetStatusSample {
  Vec4 position = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 angles = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_int32 passiveState = -1;
  tl_int32 activeState = -1;
  tl_int32 hp = 0;
  tl_int32 hpRatio = 0;
  bool hasTarget = false;
  Vec4 targetPoint = {0.0f, 0.0f, 0.0f, 0.0f};
  // The moving map part the sender stands on (the session's decoder fills these; the
  // 40-byte record carries none): its index (negative none), whether the sender stands
  // on one, the record's flag word and the point relative to the part.
  tl_int32 mapPartIndex = -1;
  bool onMovingPart = false;
  tl_uint32 flagWord = 0;
  Vec4 partPoint = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Decodes a 40-byte status record; false (the sample untouched) for another size or a
// position or target point that is not finite.
bool DecodeNetStatusRecord(const tl_uint8* bytes, tl_uint32 size, NetStatusSample* out);

// What the network forms ask of the world beyond the controller.
class NetManipulatorLinks {
 public:
  virtual ~NetManipulatorLinks() {}
  // The character's death by a received HP of 0; false when its own event handles it.
  virtual bool HandlesOwnDeath(const ChrIns& chr) { return (void)chr, false; }
  virtual void OnRemoteDeath(ChrIns& chr) { (void)chr; }
  // A player with game data takes the received HP (at most its previous maximum) and
  // the new maximum into its game data; nothing for other characters.
  virtual void SetGameDataHp(ChrIns& chr, tl_int32 hp, tl_int32 maxHp) { (void)chr, (void)hp, (void)maxHp; }
  // The least and the most maximum HP the character can have: its level bounds its
  // vitality (every starting class's vitality, one point a level above the class's level,
  // at most 99), the HP curve (correction graph 100) gives the base maximum over that
  // range, and the special effects' maximum-HP rates at most scale it by all those above 1
  // together and at least by all those below 1 together. False (nothing is bounded) where
  // the parameter rows give no HP curve.
  virtual bool GetHpBounds(const ChrIns& chr, tl_int32* least, tl_int32* most);
  // Moving map parts (the world's field instances and the character's attach record):
  // whether the character may attach to them, the part that carries the character (the
  // one its attach record names, else the physics character's ground object when it is
  // a part that carries characters; null otherwise), the physics character's
  // current part id (-1 none), the on-part test within a distance, the character's
  // attach point and attach state, and whether it is held (its held byte; the throw
  // node's states come from the action links).
  // Default: the characters in this program keep no moving-part attach record and no allow flag for one.
  virtual bool AllowsPartAttachment(const ChrIns& chr) { return (void)chr, false; }
  // Default: the physics character reports no ground object (the ride links find no body
  // under it), and no attach record names a part: nothing carries the character.
  virtual const void* GetCarryingPart(const ChrCtrl& ctrl) { return (void)ctrl, nullptr; }
  // Default: the physics character keeps no current part id.
  virtual tl_int32 GetCurrentPartId(const ChrCtrl& ctrl) { return (void)ctrl, -1; }
  // Default: reached only with a carrying part (see GetCarryingPart).
  virtual bool IsOnPart(const void* part, tl_int32 partId, tl_float32 distance) {
    return (void)part, (void)partId, (void)distance, false;
  }
  // Default: reached only while attachment is allowed (see AllowsPartAttachment).
  virtual Vec4 GetAttachPoint(const ChrIns& chr) { return (void)chr, Vec4{0.0f, 0.0f, 0.0f, 0.0f}; }
  // Default: reached only while attachment is allowed (see AllowsPartAttachment).
  virtual void SetAttachPoint(ChrIns& chr, const Vec4& point) { (void)chr, (void)point; }
  // Default: the characters in this program keep no attach state to set.
  virtual void SetAttachState(ChrIns& chr, tl_int32 state) { (void)chr, (void)state; }
  // Default: no rule writes the throw record's held byte; throw states 2, 4 and 6 say it.
  virtual bool IsHeldByte(const ChrIns& chr) { return (void)chr, false; }
  // The network AI table of the world character manager (WorldChrNetAiTable): the new
  // position entry of a handle (taking it clears its "new" flag) and the words of its
  // new state entry (its flag stays until ClearAiStateNew); false when none is new or
  // there is no manager.
  virtual bool TakeAiPosition(tl_int32 handle, Vec4* position, Vec4* angles);
  virtual bool TakeAiStates(tl_int32 handle, tl_int32* active, tl_int32* passive);
  virtual void ClearAiStateNew(tl_int32 handle);
  // The simulating side (the AI manipulator's post-update): the position entry of the
  // handle takes the position and angles and is marked changed; the state entry takes
  // both words and is marked changed (and queued) when either differs from what it holds.
  // Nothing without a manager or an entry.
  virtual void PublishAiPosition(tl_int32 handle, const Vec4& position, const Vec4& angles);
  virtual void PublishAiStates(tl_int32 handle, tl_int32 active, tl_int32 passive);
};
NetManipulatorLinks& GetNetManipulatorLinks();
void SetNetManipulatorLinks(NetManipulatorLinks* links);  // null restores the base

// The maximum HP bounds of a character of a soul level (negative: any level), from the
// parameter rows as NetManipulatorLinks::GetHpBounds gives them.
bool NetHpBoundsForLevel(tl_int32 soulLevel, tl_int32* least, tl_int32* most);

// What a received HP and HP ratio give a character whose maximum HP lies in least..most:
// the maximum HP (the sender's ratio is HP x 255 / maximum, truncated; a ratio of 0 counts
// as 1), or 0 when no maximum in the bounds gives that pair (the pair is dropped). An HP
// of 0 goes with the ratio 0 only, and keeps the maximum the character has (`current`).
tl_int32 NetMaxHpOfRecord(tl_int32 hp, tl_int32 ratio, tl_int32 least, tl_int32 most, tl_int32 current);

// Angles wrapped into -pi..pi component by component (x - 2 pi round(x / 2 pi)).
Vec4 WrapNetAngles(const Vec4& a);

// What both network forms keep alike about the samples they receive: the lock-step
// switch with the sequence word it is checked against, and the two received flags the
// action control and the character take.
class NetDrivenManipulator : public ChrManipulator {
 public:
  void OnDamaged(const void* hit) override { (void)hit, sequenceNumber = -1; }
  bool IsNetworkDriven() const override { return true; }
  bool IsSynced() const override { return synced; }
  void SetSynced(bool on) override { synced = on; }
  // The first word after a reset is kept; a word that differs from it ends lock-step.
  void CheckSequence(tl_int32 word) override;
  bool TakePositionReceived() override;
  bool TakeStateReceived() override;
  // Answers the state flag; when it was set, both flags clear.
  bool TakeAllReceived() override;

  bool synced = false;
  tl_int32 sequenceNumber = -1;
  bool positionReceived = false;
  bool stateReceived = false;

 protected:
  NetDrivenManipulator() {}
  // The glide toward a new sample `delta` away, `t` seconds after the previous one:
  // zero when it is already there, the whole jump (and a warp) when the time is not
  // positive, above 2 s or the speed above `mostSpeed`, else delta / (slack x t).
  static void GlideToward(const Vec4& delta, tl_float32 t, tl_float32 mostSpeed, tl_float32 slack, Vec4* velocity,
                          bool* warp);
};

class NetworkManipulator : public NetDrivenManipulator {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kMostQueued = 8;

  NetworkManipulator();
  void Update(tl_float32 dt, ChrCtrl* ctrl) override;
  tl_int32 GetKind() const override { return kKindNetwork; }
  void GetNetAngles(Vec4* out) const override { *out = netAngles; }
  void SetPositionCorrection(const Vec4& v) override;
  void GetNetPackedVector(Vec4* out) const override { *out = lastSample.targetPoint; }
  // Used when the character is placed: runs an update without time over the samples
  // received so far; when a position arrived, writes the received position and angles,
  // stops the correction and the turn and answers true (the position flag stays set).
  bool TakeWarp(Vec4* outPosition, Vec4* outAngles, tl_int32 argument) override;

  // A received status record, decoded and queued for the next update; false when it is
  // refused (a bad record). The queue keeps the newest kMostQueued: a sample queued when it
  // is full drops the oldest.
  bool OnStatusRecord(const tl_uint8* bytes, tl_uint32 size);
  // A decoded sample queued as it is (the session's own decoder), as above.
  bool QueueSample(const NetStatusSample& sample);

  bool warpPending = false;
  Vec4 netPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 netAngles = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 followVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 turnStep = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 lastPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_float32 timeSincePacket = 0.0f;
  tl_float32 speedClassTimer = 10.0f;
  tl_uint8 speedClass = 0;
  tl_int32 attachState = 0;  // 0 free, 1 on a moving part (part-relative), 2 attaching
  bool attachValid = false;
  Vec4 attachPoint = {0.0f, 0.0f, 0.0f, 0.0f};
  NetStatusSample lastSample;
  // Received HP values dropped as out of range (said on the first and every 64th).
  tl_int32 droppedHp = 0;
  // The last applied record's HP was 0 (its death taken).
  bool deadByRecord = false;

 private:
  void Reposition(const NetStatusSample& s, ChrCtrl* ctrl);
  void ApplyHp(const NetStatusSample& s, ChrCtrl* ctrl);
  NetStatusSample queue_[kMostQueued];
  tl_int32 queued_ = 0;
  ChrCtrl* ctrl_ = nullptr;  // the controller of the last update
};

class NetAIManipulator : public NetDrivenManipulator {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  NetAIManipulator();
  void Init(const Vec4& position, const Vec4& angles, ChrCtrl* ctrl) override;
  void OnActivated(const Vec4& position, const Vec4& angles) override;
  void Update(tl_float32 dt, ChrCtrl* ctrl) override;
  tl_int32 GetKind() const override { return kKindNetAI; }
  void GetNetAngles(Vec4* out) const override { *out = netTargetAngles; }
  void SetOwnerHandle(tl_int32 handle) override { ownerHandle = handle; }
  void ClearMotion() override;
  void SetPositionCorrection(const Vec4& v) override;

  tl_int32 ownerHandle = -1;
  Vec4 netTargetPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 netTargetAngles = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 followVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 turnRate = {0.0f, 0.0f, 0.0f, 0.0f};
  bool warpPending = false;
  bool turnPending = false;
  tl_float32 timeSinceRecord = 0.0f;

 private:
  void NewTarget(const Vec4& position, const Vec4& angles, ChrCtrl* ctrl);
};

}  // namespace NS_ZARN
