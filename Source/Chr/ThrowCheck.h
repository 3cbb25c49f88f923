// The throw attempt check: whether a thrower may throw a target by one of the throw
// parameter rows, tested row by row (identities, roles, action states, special-effect
// conditions, distance, height, front cone, relative orientation, weapon and a clear
// line between the two). The first row that passes every test starts the throw through
// the throw manager; an obstruction on a row that passes the rest ends the whole check.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class ChrIns;
class SoloRow;

// The fields of a throw parameter row the check reads.
struct ThrowRow {
  tl_int32 rowId = -1;
  tl_int32 throwerChrId = 0;
  tl_int32 targetChrId = 0;
  tl_float32 maxDistance = 0.0f;
  tl_float32 yawDiffMin = 0.0f, yawDiffMax = 0.0f;  // degrees
  tl_float32 maxHeight = 0.0f, maxDepth = 0.0f;
  tl_float32 coneHalfAngle = 0.0f;                  // degrees
  tl_int32 kind = 0;                                // 0: started by input
  tl_uint16 upperRadiusPercent = 0, lowerRadiusPercent = 0;
  tl_uint8 role = 0;
  tl_uint8 atkState = 0;                            // required throwAtkState, 0 any
  tl_uint8 conditionCode = 0;
  tl_uint8 flags = 0;                               // bit 1 any weapon, bit 2 no line test
};

// One side of a throw as the check sees it.
struct ThrowParty {
  bool hasNode = true;
  tl_uint8 stateByte = 0;        // bit 2 forbids throws
  tl_int32 nodeState = 0;        // 0 idle
  tl_int32 chrId = 0;
  tl_uint8 throwAtkState = 0, throwDefState = 0;
  bool refusesThrows = false;
  tl_uint32 actionFlags2 = 0;
  tl_int32 armStyle = 0;
  tl_int32 armSlot1 = 0;         // the arm-style record's entry for slot 1
  tl_int32 hp = 1;
  tl_uint32 effectConditionKinds = 0;  // bit k: an active effect of condition kind k
  Vec4 position = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 facing = {0.0f, 0.0f, -1.0f, 0.0f};
  tl_float32 yaw = 0.0f;
  tl_float32 height = 0.0f, radius = 0.0f;  // the physics character's values
};

// The world side of the check.
class ThrowWorld {
 public:
  virtual ~ThrowWorld() {}
  // A sphere cast with the character filter: true when it hits nothing nearer than
  // `targetDistance`.
  virtual bool SphereCastClear(const Vec4& from, const Vec4& to, tl_float32 radius, tl_float32 targetDistance) = 0;
  virtual bool IgnoreObstruction() { return false; }
  // The cast (0 upper, 1 lower) kept for the throw manager's debug view.
  virtual void RecordSphereCast(tl_int32 index, const Vec4& from, const Vec4& to, tl_float32 radius, bool hit) {
    (void)index, (void)from, (void)to, (void)radius, (void)hit;
  }
  // Told to the thrower's manipulator, then the throw manager's start: the row id or -1.
  virtual tl_int32 StartThrow(tl_int32 rowId) = 0;
};

// The row's special-effect mask by its condition code.
tl_uint32 ThrowRowConditionMask(tl_uint8 code);
// The pair's mask from the target's and the thrower's effect condition kinds.
tl_uint32 ThrowPairConditionMask(tl_uint32 targetKinds, tl_uint32 throwerKinds);

// The started row id, or -1.
tl_int32 CheckThrow(const ThrowRow* rows, tl_int32 rowCount, const ThrowParty& thrower, const ThrowParty& target,
                    tl_int32 role, tl_int32 kind, ThrowWorld& world);

// A throw parameter row's fields by their byte offsets; a row shorter than a field
// reads that field as 0.
ThrowRow ReadThrowRow(const SoloRow& row, tl_int32 rowId);

// The rows of the loaded throw table ("THROW_INFO_BANK"), read once per attempt.
class ThrowRowList {
 public:
  ThrowRowList();
  ~ThrowRowList();
  ThrowRowList(const ThrowRowList&) = delete;
  ThrowRowList& operator=(const ThrowRowList&) = delete;
  const ThrowRow* Get() const { return rows_; }
  tl_int32 GetCount() const { return count_; }
  // Whether the first word of any row is the chr id.
  bool NamesThrower(tl_int32 chrId) const;

 private:
  ThrowRow* rows_ = nullptr;
  tl_int32 count_ = 0;
};

// The action control's throw attempts through the character's links: `CheckThrow` of
// one target with the table's rows, the links' view of both characters and their
// physics world; a started throw sets bit 21 of the thrower's control word.
tl_int32 CheckThrowAgainst(ChrIns& thrower, ChrIns& target, tl_int32 role, tl_int32 kind, const ThrowRowList& rows);
// Every character of the world's lists but the replay ghosts' list, in order,
// whose team the team table lets the thrower throw: each found row id replaces the
// answer. Answers the last started row id or -1.
tl_int32 TryThrowsInWorld(ChrIns& thrower, tl_int32 role);
// One target, role -1, the given kind.
tl_int32 TryThrowAt(ChrIns& thrower, ChrIns& target, tl_int32 kind);

}  // namespace NS_ZARN
