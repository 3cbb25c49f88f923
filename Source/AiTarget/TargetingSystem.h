// The targeting system: how an AI character perceives the characters around it. Every
// frame its list ages; about once a second (1.0 to 1.2 s, spread over the frames by the
// target bank's scheduler) it rebuilds: the characters of the target bank split into
// enemies and friends by the hostility table, and those inside the owner's sense range
// and field of view (enemies also in line of sight) are listed again. TargetingSystem
// adds, for the AI think, the overall alert state, the event target, one-frame event
// bits and the reactions to damage, parries and notifications.
//
// The line of sight is a ray cast through the physics world (collision filter 40),
// replaceable for tests (SetTargetingRayCast).
//
// One thread: the character pass (the owner's update).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/AiTarget/TargetList.h"

namespace NS_ZARN {

class ChrIns;
class DbgMenuItemNode;
class DbgMenuNode;
class EzDraw;
class TargetingSystemOwner;

// Where the debug print puts its lines (one call per line).
typedef void (*TargetingPrintSink)(void* context, const tl_wchar* line);

// A ray from `from` to `to` hits something the collision filter lets it see.
typedef bool (*TargetingRayCast)(const Vec4& from, const Vec4& to, tl_uint32 filter);
// Null restores the physics world's ray cast.
void SetTargetingRayCast(TargetingRayCast cast);
bool TargetingRayHits(const Vec4& from, const Vec4& to, tl_uint32 filter);
// A uniform number in [0, 1) from the game's shared generator (0 without a game manager).
tl_float32 TargetingRandom();

// One candidate as the sense test sees it.
struct SenseCandidate {
  Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  tl_float32 eyeHeight = 0.0f;
  tl_float32 radius = 0.0f;
  tl_float32 sightMultiplier = 1.0f;  // 1 - concealment, in [0, 1]
  bool hidden = false;
};
// Whether the owner senses the candidate: inside the near range in every direction, else
// inside the eye distance, the field of view and (with lineOfSight) an unblocked ray.
bool SenseTest(const TargetingSystemOwner& owner, const SenseCandidate& c, bool lineOfSight);
// The candidate values of a character as seen by the owner.
SenseCandidate MakeSenseCandidate(ChrIns& chr, bool fullConcealment);

class TargetingSystemBase {
 public:
  static constexpr tl_uint32 kSightRayFilter = 40;

  explicit TargetingSystemBase(TargetingSystemOwner* owner);
  virtual ~TargetingSystemBase();
  TargetingSystemBase(const TargetingSystemBase&) = delete;
  TargetingSystemBase& operator=(const TargetingSystemBase&) = delete;

  virtual void Update(tl_float32 dt);
  virtual void OnTargetsRebuilt() {}
  virtual void RemoveAllTargets();
  // The page "Targeting" under the parent: the drawing switches, the two requests and the
  // list's page "TargetSearchSys". The page hangs in the parent's tree, which its owner
  // takes down before the system goes (the think's node, say).
  virtual void BuildDebugMenu(DbgMenuNode* parent);
  // The debug text: the sound entries, then the entries the drawing switches name (last
  // sight, low-HP friend, near corpse), one line per call of the sink.
  virtual void DebugPrint(TargetingPrintSink sink, void* context) const;
  // The drawing the switches ask for: the line to the top target (bit 0), the field of
  // view (bit 1), the last-sight, low-HP-friend and near-corpse targets (bits 2, 4, 5),
  // and the list's lines while its switch is on. Nothing without a drawer.
  virtual void DebugDraw(EzDraw* ez) const;
  DbgMenuItemNode* GetDebugMenuNode() const { return debugNode_; }

  // The current target: a SoulCoin, else a Hallucination entry; else the top enemy
  // (selection 0) or the top friend (1); else a NormalSound entry; else null.
  const ITargetCharaAccessor* GetTarget(tl_int32 selection) const;
  const ITargetCharaAccessor* GetTopTarget() const { return GetTarget(0); }
  Vec4 GetTopTargetPosition() const;
  bool IsVisibleCurrTarget() const;
  bool ChkNearLowHpFriend(tl_float32 maxHpRate, tl_float32 maxDistance);
  bool ChkNearCorpsePos(tl_float32 maxDistance);
  // Returns true for every handle but -1, listed or not (unresolved handles are traced
  // in debug builds).
  bool AddBattleTargetByHandle(tl_int32 handle);
  bool ResetAndAddBattleTarget(tl_int32 handle);
  void AddBattleTargetFromAccessor(const ITargetCharaAccessor* accessor);
  void ClearAllTargets();
  // The sound side of the update: the SoulCoin and Hallucination entries the owner has
  // reached lose their target; then the sounds of the types the owner listens for are
  // offered to its listener, a heard one becoming its entry with the sound forget time
  // (row 0x46). Normal sounds only while no enemy is listed and the ear value (0x32) is
  // not 0; illusions with that ear value and no hearing block of kind 39; soul coins of
  // each type unless its hearing block is set.
  void ClearReachedSounds();
  void SoundPass();

  TargetingSystemOwner* GetOwner() const { return owner_; }
  TargetList& GetList() { return list_; }
  const TargetList& GetList() const { return list_; }
  tl_int32 GetRebuildCount() const { return rebuilds_; }

  tl_float32 refreshTimer = 0.0f;
  bool refreshRequest = false;
  bool removeAllRequest = false;
  bool skipNextUpdate = false;
  tl_uint16 debugFlags = 0;

 protected:
  bool IsRebuildDue() const;
  // Returns true when no enemy entry remains.
  bool Rebuild();
  void Collect(tl_int32 mode, ChrIns** enemies, tl_int32* enemyCount, ChrIns** friends, tl_int32* friendCount,
               tl_int32 capacity) const;

  TargetingSystemOwner* owner_;
  TargetList list_;
  tl_int32 rebuilds_ = 0;
  DbgMenuItemNode* debugNode_ = nullptr;  // in the parent's tree, not owned
};

class TargetingSystem : public TargetingSystemBase {
 public:
  enum : tl_int32 { kNotificationBytes = 9 };

  explicit TargetingSystem(TargetingSystemOwner* owner) : TargetingSystemBase(owner) {}

  void Update(tl_float32 dt) override;
  void OnTargetsRebuilt() override { scriptFlagAtRebuild = scriptFlag; }
  void RemoveAllTargets() override;
  // The base page, then the ladder label and the parry region's switch, distance and angle.
  void BuildDebugMenu(DbgMenuNode* parent) override;
  // The event target, the total state and whether it changed at the last update, then the
  // base print.
  void DebugPrint(TargetingPrintSink sink, void* context) const override;
  // The base drawing, then the parry region: two yellow lines from the owner at the parry
  // distance, heading plus and minus the parry angle.
  void DebugDraw(EzDraw* ez) const override;

  // The events of the frame as interrupt bits, low word first (ORed into out).
  void CollectEvents(tl_uint32 out[2]);
  void ClearEvents();
  // The damage reaction; its own bits are written to out (cleared first).
  void OnDamaged(tl_uint32 out[2], const ChrIns* attacker, bool hitFlagByte);
  void StartReaction(tl_int32 notifierHandle);
  bool CheckParryTiming(tl_int32 attackerHandle);
  void ShiftCurrTargetBattleState();
  tl_int32 GetReplanningGoalID() const;
  bool ShouldReplanOnStateChange() const;
  const ITargetCharaAccessor* GetEventTarget() const;
  bool SetEventTarget(tl_int32 handle);
  bool IsBattleTargetInBattle() const;
  tl_int32 GetTotalState() const { return totalState; }
  tl_int32 GetPreviousTotalState() const { return previousTotalState; }

  TargetInfo eventTarget;
  tl_float32 reactionTimer = 0.0f;
  tl_float32 reactionThreshold = 0.0f;
  bool notification[kNotificationBytes] = {};
  bool parryTiming = false;
  bool targetFacesOwner = false;
  bool facingCheckEnabled = false;
  bool scriptFlag = false;
  bool scriptFlagAtRebuild = false;
  bool scriptFlagAtRebuildPrev = false;
  bool battleRequest = false;
  tl_float32 parryDistance = 3.5f;
  tl_float32 parryAngle = 45.0f;
  tl_int32 totalState = 0;
  tl_int32 previousTotalState = 0;
  bool drawParryRegion = false;

 private:
  tl_int32 ComputeTotalState() const;
};

}  // namespace NS_ZARN
