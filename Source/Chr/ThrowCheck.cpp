/*
 * Decides whether one character may throw another and, if so, starts the throw. Two entry points,
 * one for a single target and one that walks the world's character lists, copy the throw table
 * into a temporary list and reduce both characters to plain party snapshots for `CheckThrow`. That
 * function reaches the world only through a small interface, whose implementation here forwards
 * the casts and the start to the action control links. An answer of -1 means no throw; otherwise
 * it is the started row's id, and the entry point then marks the thrower.
 */
#include "Source/Chr/ThrowCheck.h"

#include <cmath>
#include <new>

#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ActionCtrlLinks.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ThrowMan.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameRule/TeamRelation.h"
#include "Source/Res/Param/GameBankMan.h"

namespace NS_ZARN {

namespace {

constexpr tl_float32 kThrowPi = 3.14159265358979f;
constexpr tl_float32 kThrowDegToRad = 0.0174532924f;

bool ThrowHasKind(tl_uint32 kinds, tl_int32 k) { return (kinds >> k) & 1u; }

// A negative role skips this test. Otherwise arm style 2 refuses every role and style 3 takes only
// roles 1 and 3. With the other styles 1 and 3 pass, 2 and 4 fail, and a role such as 0 must equal
// the row's own.
bool RolePasses(const ThrowRow& row, const ThrowParty& thrower, tl_int32 role) {
  if (role < 0) return true;
  if (thrower.armStyle == 2 || thrower.armStyle == 3) return (role == 1 || role == 3) && thrower.armStyle == 3;
  if (role == 1 || role == 3) return true;
  if (role == 2 || role == 4) return false;
  return role == row.role;
}

bool TargetMayBeThrown(const ThrowParty& t) {
  return !t.refusesThrows && !(t.actionFlags2 & ((1u << 14) | (1u << 15))) && t.nodeState == 0 &&
         t.throwDefState != 255;
}

bool StatesPass(const ThrowRow& row, const ThrowParty& thrower, const ThrowParty& target, tl_int32 role) {
  // Role -1 leaves out the thrower's attack state altogether. For other roles 255 always refuses,
  // even on a row whose `atkState` of 0 takes any other state.
  if (role == -1) return TargetMayBeThrown(target);
  if (thrower.throwAtkState == 255) return false;
  if (row.atkState != 0 && thrower.throwAtkState != row.atkState) return false;
  return TargetMayBeThrown(target);
}

// Takes off the nearest whole number of turns, so yaws of 175 and -175 degrees differ by 10 and
// not by 350.
tl_float32 ThrowWrap(tl_float32 x) { return x - 2.0f * kThrowPi * std::round(x / (2.0f * kThrowPi)); }

}  // namespace

// The low byte holds alternatives, of which one bit shared with the pair's mask is enough. The
// bits above it must equal the pair's exactly. Codes 1 to 7 fall to the default, which wants none
// of the upper bits.
tl_uint32 ThrowRowConditionMask(tl_uint8 code) {
  switch (code) {
    case 0: return 1u;
    case 8: return 255u | 0x100u;
    case 9: return 255u | 0x200u;
    case 10: return 255u | 0x400u;
    case 11: return 255u | 0x1000001u;
    case 12: return 255u | 0x1000100u;
    case 13: return 255u | 0x800u;
    case 14: return 255u | 0x1000200u;
    case 15: return 255u | 0x1000400u;
    case 16: return 255u | 0x1000800u;
    default: return 255u;
  }
}

// The order of the steps matters, since some assign and others add. Target kind 2 with thrower
// kind 5 gives 0x1FF | 0x1000000 = 0x10001FF, the mask of row code 12.
tl_uint32 ThrowPairConditionMask(tl_uint32 targetKinds, tl_uint32 throwerKinds) {
  tl_uint32 m = 255u;
  if (ThrowHasKind(targetKinds, 2)) m = 0x1FFu;
  if (ThrowHasKind(targetKinds, 3)) m |= 0x200u;
  // Thrower bits may still be added after this, but the low byte stays 0, so no row can match a
  // target with kind 1.
  if (ThrowHasKind(targetKinds, 1)) m = 0u;
  if (ThrowHasKind(throwerKinds, 5)) m |= 0x1000000u;
  if (ThrowHasKind(throwerKinds, 4)) m |= 0x400u;
  if (ThrowHasKind(throwerKinds, 6)) m |= 0x800u;
  if (ThrowHasKind(throwerKinds, 1)) m = 0u;
  return m;
}

tl_int32 CheckThrow(const ThrowRow* rows, tl_int32 rowCount, const ThrowParty& thrower, const ThrowParty& target,
                    tl_int32 role, tl_int32 kind, ThrowWorld& world) {
  if (!rows || !thrower.hasNode || !target.hasNode) return -1;
  if ((thrower.stateByte & 4u) || (target.stateByte & 4u)) return -1;
  const tl_uint32 pairMask = ThrowPairConditionMask(target.effectConditionKinds, thrower.effectConditionKinds);
  for (tl_int32 i = 0; i < rowCount; ++i) {
    const ThrowRow& row = rows[i];
    if (!RolePasses(row, thrower, role)) continue;
    if (row.throwerChrId != thrower.chrId || row.targetChrId != target.chrId || row.kind != kind) continue;
    if (!StatesPass(row, thrower, target, role)) continue;
    const tl_uint32 rowMask = ThrowRowConditionMask(row.conditionCode);
    // A pair without effects has 0xFF: row code 0 (mask 1) passes on the shared bit 0, while code
    // 8 (0x1FF) fails because bit 0x100 differs.
    if (((pairMask ^ rowMask) & ~0xFFu) != 0 || (pairMask & rowMask & 0xFFu) == 0) continue;
    // Geometry.
    const Vec4 d = Vec4{target.position.x - thrower.position.x, target.position.y - thrower.position.y,
                        target.position.z - thrower.position.z, 0.0f};
    const tl_float32 dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The distance includes the height difference. The negated comparisons also reject a NaN,
    // which would slip through the plain opposite tests.
    if (!(d.y < row.maxHeight) || !(d.y > -row.maxDepth) || !(dist < row.maxDistance)) continue;
    // Guards the division below; two characters at the very same point never throw.
    if (!(dist > 0.0f)) continue;
    const tl_float32 facing = (thrower.facing.x * d.x + thrower.facing.y * d.y + thrower.facing.z * d.z) / dist;
    // A larger cosine is a smaller angle: a half angle of 60 degrees needs a facing value above
    // 0.5. This takes `facing` to be of unit length.
    if (!(std::cos(row.coneHalfAngle * kThrowDegToRad) < facing)) continue;
    const tl_float32 yawDiff = std::fabs(ThrowWrap(target.yaw - thrower.yaw));
    if (yawDiff < row.yawDiffMin * kThrowDegToRad || yawDiff > row.yawDiffMax * kThrowDegToRad) continue;
    // Weapon and life.
    if (!(row.flags & 2u) && !(thrower.armSlot1 < 43 && thrower.armSlot1 != 41)) continue;
    if (thrower.hp <= 0) continue;
    // A busy thrower ends the check for all rows, not just for this one.
    if (thrower.nodeState != 0) return -1;
    // Line of sight.
    if (!(row.flags & 4u)) {
      const tl_float32 baseRadius = thrower.radius > target.radius ? thrower.radius : target.radius;
      const tl_float32 heights[2] = {g_throwSphereCastHeight[0], g_throwSphereCastHeight[1]};
      // The percentages scale the larger of the two radii: 50 percent of 0.4 casts a sphere of
      // 0.2. A result of 0 skips that cast.
      const tl_float32 radii[2] = {baseRadius * row.upperRadiusPercent / 100.0f,
                                   baseRadius * row.lowerRadiusPercent / 100.0f};
      for (tl_int32 c = 0; c < 2; ++c) {
        if (radii[c] <= 0.0f) continue;
        // The height is a share of each character's own height, so the cast slopes between
        // characters of different size.
        const Vec4 from = Vec4{thrower.position.x, thrower.position.y + thrower.height * heights[c],
                               thrower.position.z, 0.0f};
        const Vec4 to = Vec4{target.position.x, target.position.y + target.height * heights[c], target.position.z, 0.0f};
        const bool clear = world.SphereCastClear(from, to, radii[c], dist);
        // Recorded before the result is acted on, so a blocked cast reaches the debug view too.
        world.RecordSphereCast(c, from, to, radii[c], !clear);
        if (!clear) {
          if (!world.IgnoreObstruction()) return -1;
          // With the switch on, the throw starts at once, and a cast not yet made is neither made
          // nor recorded.
          break;
        }
      }
    }
    // The first row to get here is final: if the start answers -1, later rows are not tried.
    return world.StartThrow(row.rowId);
  }
  return -1;
}

}  // namespace NS_ZARN

// ---- the throw table and the world

namespace NS_ZARN {

ThrowRow ReadThrowRow(const SoloRow& r, tl_int32 rowId) {
  ThrowRow row;
  row.rowId = rowId;
  row.throwerChrId = r.S32(0, 0);
  row.targetChrId = r.S32(4, 0);
  // A distance that falls back to 0 makes the row unusable, since no distance is below 0.
  row.maxDistance = r.F32(8, 0.0f);
  row.yawDiffMin = r.F32(12, 0.0f);
  row.yawDiffMax = r.F32(16, 0.0f);
  row.maxHeight = r.F32(20, 0.0f);
  row.maxDepth = r.F32(24, 0.0f);
  row.coneHalfAngle = r.F32(28, 0.0f);
  row.kind = r.S32(32, 0);
  row.upperRadiusPercent = r.U16(48, 0);
  row.lowerRadiusPercent = r.U16(50, 0);
  row.role = r.U8(52, 0);
  row.atkState = r.U8(53, 0);
  row.conditionCode = r.U8(56, 0);
  row.flags = r.U8(59, 0);
  return row;
}

ThrowRowList::ThrowRowList() {
  const ThrowBankMan* bank = ThrowBankMan::GetInstance();
  const tl_int32 count = bank ? bank->GetRowCount() : 0;
  if (count <= 0) return;
  rows_ = new (std::nothrow) ThrowRow[static_cast<tl_size>(count)];
  if (!rows_) return;  // without memory no row is tried
  for (tl_int32 i = 0; i < count; ++i) rows_[i] = ReadThrowRow(bank->GetRowAt(i), bank->GetRowIdAt(i));
  // Set only after the array is filled, so a null array always goes with a count of 0.
  count_ = count;
}

ThrowRowList::~ThrowRowList() { delete[] rows_; }

bool ThrowRowList::NamesThrower(tl_int32 chrId) const {
  for (tl_int32 i = 0; i < count_; ++i) {
    if (rows_[i].throwerChrId == chrId) return true;
  }
  return false;
}

namespace {

// The physics world, the debug switch and the throw manager of one attempt.
class LinkedThrowWorld : public ThrowWorld {
 public:
  LinkedThrowWorld(ChrIns& thrower, ChrIns& target) : thrower_(thrower), target_(target) {}
  bool SphereCastClear(const Vec4& from, const Vec4& to, tl_float32 radius, tl_float32 targetDistance) override {
    return GetActionCtrlLinks().SphereCastClear(from, to, radius, targetDistance);
  }
  bool IgnoreObstruction() override {
    return GetActionCtrlLinks().DebugSwitch(ActionCtrlLinks::kSwitchIgnoreThrowObstruction);
  }
  void RecordSphereCast(tl_int32 index, const Vec4& from, const Vec4& to, tl_float32 radius, bool hit) override {
    ThrowManImpl* man = ThrowManImpl::GetInstance();
    if (!man || index < 0 || index > 1) return;
    ThrowManImpl::SphereCast& c = man->sphereCasts[index];
    const tl_float32 f[4] = {from.x, from.y, from.z, 1.0f}, t[4] = {to.x, to.y, to.z, 1.0f};
    for (int i = 0; i < 4; ++i) c.from[i] = f[i], c.to[i] = t[i];
    c.radius = radius;
    c.hit = hit ? 1 : 0;
  }
  tl_int32 StartThrow(tl_int32 rowId) override {
    ChrCtrl* ctrl = thrower_.GetCtrl();
    // The manipulator is told before the start is tried, so it also hears of a start that then
    // fails.
    if (ChrManipulator* m = ctrl ? ctrl->GetActiveManipulator() : nullptr) m->NotifyThinkEvent();
    return GetActionCtrlLinks().StartThrow(thrower_, target_, rowId);
  }

 private:
  ChrIns& thrower_;
  ChrIns& target_;
};

void MarkThrowStarted(ChrIns& thrower) {
  ChrCtrl* ctrl = thrower.GetCtrl();
  if (ctrl && ctrl->actionCtrl) ctrl->actionCtrl->flags.controlFlags |= 1u << 21;
}

}  // namespace

tl_int32 CheckThrowAgainst(ChrIns& thrower, ChrIns& target, tl_int32 role, tl_int32 kind, const ThrowRowList& rows) {
  if (&thrower == &target || !rows.Get()) return -1;
  ThrowParty a, b;
  GetActionCtrlLinks().FillThrowParty(thrower, &a);
  GetActionCtrlLinks().FillThrowParty(target, &b);
  LinkedThrowWorld world(thrower, target);
  return CheckThrow(rows.Get(), rows.GetCount(), a, b, role, kind, world);
}

tl_int32 TryThrowsInWorld(ChrIns& thrower, tl_int32 role) {
  WorldChrManImp* world = WorldChrManImp::GetInstance();
  if (!world) return -1;
  // Read once for the whole walk and shared by all targets.
  const ThrowRowList rows;
  if (!rows.Get()) return -1;
  const tl_int32 throwerTeam = thrower.GetTeamType();
  tl_int32 answer = -1;
  for (tl_int32 t = 0; t < world->tableCount; ++t) {
    const WorldChrEntryTable* table = world->tables[t].table;
    if (!table || table == &world->replayGhosts) continue;
    for (tl_int32 i = 0; i < table->count; ++i) {
      ChrIns* target = table->entries[i].chr;
      if (!target || target == &thrower) continue;
      if (!LookupTeamHitRelation(target->GetTeamType(), throwerTeam)) continue;
      const tl_int32 found = CheckThrowAgainst(thrower, *target, role, 0, rows);
      if (found != -1) answer = found;
    }
  }
  if (answer != -1) MarkThrowStarted(thrower);
  return answer;
}

tl_int32 TryThrowAt(ChrIns& thrower, ChrIns& target, tl_int32 kind) {
  const ThrowRowList rows;
  // Role -1 drops the role and attack state tests; the target's own refusals still count.
  const tl_int32 answer = CheckThrowAgainst(thrower, target, -1, kind, rows);
  if (answer != -1) MarkThrowStarted(thrower);
  return answer;
}

}  // namespace NS_ZARN
