// What a targeting system knows: a short list of typed entries, newest first, each with a
// target record that ages every frame. The enemy with the highest score is the one the
// AI fights (the top enemy).
//
// Entry kinds: 1 Enemy (one per character), 2 Friend (a slot per sensed friend), 3
// NormalSound, 4 SoulCoin, 5 Hallucination, 6 LastSightPos, 7 LastTarget, 8 LowHpFriend,
// 9 NearCorpsePos, 10 Marker (kinds 3-10 hold at most one entry). An entry whose keep
// bit is clear goes at the next sweep.
//
// One thread: the owning targeting system's.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/AiTarget/TargetInfo.h"

namespace NS_ZARN {

class ChrIns;
class DbgMenuNode;
class EzDraw;
class TargetingSystemOwner;

enum TargetEntryKind : tl_uint8 {
  kTargetEnemy = 1,
  kTargetFriend = 2,
  kTargetNormalSound = 3,
  kTargetSoulCoin = 4,
  kTargetHallucination = 5,
  kTargetLastSightPos = 6,
  kTargetLastTarget = 7,
  kTargetLowHpFriend = 8,
  kTargetNearCorpsePos = 9,
  kTargetMarker = 10,
};

// Where a character entry's record comes from.
enum TargetSource : tl_int32 { kSourceSight = 0, kSourceDamage = 2, kSourceBattle = 4, kSourcePriority = 5 };

struct TargetEntry {
  static constexpr tl_uint8 kKeep = 0x80;
  tl_uint16 key = 0;
  tl_uint8 kindAndKeep = 0;
  TargetEntry* next = nullptr;
  TargetEntry* prev = nullptr;
  TargetInfo info;
  const TargetingSystemOwner* owner = nullptr;
  // The marker's values (kind 10).
  Vec4 markerPos{0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 markerDir{0.0f, 0.0f, 0.0f, 0.0f};
  tl_float32 markerValue = 0.0f;
  tl_float32 markerTimer = 0.0f;

  tl_int32 Kind() const { return kindAndKeep & 0x7F; }
  bool Keeps() const { return (kindAndKeep & kKeep) != 0; }
  void SetKeep(bool on) { kindAndKeep = static_cast<tl_uint8>(on ? kindAndKeep | kKeep : kindAndKeep & ~kKeep); }
};

class TargetList {
 public:
  explicit TargetList(const TargetingSystemOwner* owner) : owner_(owner) {}
  ~TargetList() { RemoveAll(); }
  TargetList(const TargetList&) = delete;
  TargetList& operator=(const TargetList&) = delete;

  bool AddOrRefreshEnemy(const ChrIns* chr, TargetSource source);
  bool AdoptEnemy(const ChrIns* chr);
  bool AddOrRefreshFriend(tl_uint16 slot, const ChrIns* chr, TargetSource source);
  // Kind 3, 4 or 5.
  bool AddSound(tl_int32 kind, const SoundTarget& sound, tl_float32 life);
  bool AddLastSightPos(const Vec4& position, tl_float32 life) { return AddSingle(kTargetLastSightPos, TargetInfo::MakePosition(position), life); }
  bool AddNearCorpsePos(const Vec4& position, tl_float32 life) { return AddSingle(kTargetNearCorpsePos, TargetInfo::MakePosition(position), life); }
  bool AddLastTarget(const ChrIns* chr);
  bool AddLowHpFriend(const ChrIns* chr, tl_float32 life);
  bool SetMarker(const Vec4& position, const Vec4& direction, tl_float32 value, tl_float32 timer);
  bool GetMarker(Vec4* position, Vec4* direction, tl_float32* value) const;

  TargetEntry* FindByKindAndHandle(tl_int32 kind, tl_int32 handle) const;
  bool IsEnemyHandle(tl_int32 handle) const { return FindByKindAndHandle(kTargetEnemy, handle) != nullptr; }
  bool IsNormalSoundTarget(const ITargetCharaAccessor* accessor) const;
  TargetInfo* TopEnemy() const { return TopOf(kTargetEnemy); }
  TargetInfo* TopFriend() const { return TopOf(kTargetFriend); }
  bool HasKind(tl_int32 kind) const { return FirstEntry(kind) != nullptr; }
  TargetInfo* FirstOfKind(tl_int32 kind) const;
  TargetEntry* FirstEntry(tl_int32 kind) const;
  bool HasLockedEnemy() const;
  TargetEntry* GetHead() const { return head_; }
  tl_int32 Count() const;

  // The rebuild's preparation: SetLife on every enemy (the forget time, or forget /
  // divisor for a character concealed from the owner) and on every friend (20 s).
  void PrepareEnemies(bool fullConcealment, tl_float32 forget);
  void PrepareFriends();
  // Every entry ages by dt, the expired go, the top enemy's focus is marked.
  void Age(tl_float32 dt);
  void RemoveLockedEnemies();
  void RemoveAll();
  void MarkForRemoval(tl_int32 kind);
  void Sweep();
  // The page "TargetSearchSys" under the parent: the two drawing switches and the commands
  // that empty the list and adopt the local player as the enemy.
  void BuildDebugMenu(DbgMenuNode* parent);
  bool AdoptLocalPlayer();
  // The lines of "draw lines": from the owner to the target of every Enemy, Friend,
  // NormalSound and LastSightPos entry, and along the marker's direction from its place.
  void DebugDrawLines(EzDraw* ez) const;

  bool drawLines = false;
  bool drawTexts = false;

 private:
  TargetEntry* Create(tl_int32 kind, tl_uint16 key);
  void Unlink(TargetEntry* e);
  bool AddSingle(tl_int32 kind, const TargetInfo& made, tl_float32 life);
  bool RefreshCharacter(TargetEntry* found, tl_int32 kind, tl_uint16 key, tl_int32 handle, TargetSource source);
  TargetInfo* TopOf(tl_int32 kind) const;
  TargetInfo MakeOfSource(tl_int32 handle, TargetSource source) const;

  const TargetingSystemOwner* owner_;
  TargetEntry* head_ = nullptr;
};

}  // namespace NS_ZARN
