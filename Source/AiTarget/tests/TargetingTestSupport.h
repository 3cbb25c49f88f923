// The targeting tests' world: a world character manager of a few blocks with characters
// placed by hand in block 0's table (active, position from their initial placement, radii
// 0), an owner whose place, facing and think row the test sets, and a ray cast that hits
// where the test puts blocking segments.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Source/AiTarget/TargetBankManImpl.h"
#include "Source/AiTarget/TargetingSystem.h"
#include "Source/AiTarget/TargetingSystemOwner.h"
#include "Source/Chr/tests/ChrTestSupport.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace tgttest {

using namespace NS_ZARN;

class FakeOwner : public TargetingSystemOwner {
 public:
  FakeOwner() {
    row.assign(0x100, 0);
    think.row = SoloRow(row.data(), static_cast<tl_uint32>(row.size()));
  }
  void Set16(tl_uint32 at, tl_uint16 v) {
    row[at] = static_cast<tl_uint8>(v);
    row[at + 1] = static_cast<tl_uint8>(v >> 8);
  }
  // Eye distance 10, near 2, half-angles H 60 and V 30, forget 150 frames.
  void SampleSight() {
    Set16(npcthink::kEyeDistance, 10);
    Set16(npcthink::kNearSenseDistance, 2);
    row[npcthink::kSightHorizontalHalfAngle] = 60;
    row[npcthink::kSightVerticalHalfAngle] = 30;
    Set16(npcthink::kSightForgetFrames, 150);
  }
  tl_int32 GetTeamType() const override { return team; }
  Vec4 GetPosition() const override { return position; }
  Vec4 GetRotation() const override { return Vec4{0.0f, 0.0f, 0.0f, 1.0f}; }
  Vec4 GetForward() const override { return forward; }
  tl_float32 GetEyeHeight() const override { return eye; }
  tl_float32 GetBodyRadius() const override { return radius; }
  const NpcThinkParamRef* GetThinkParam() const override { return hasRow ? &think : nullptr; }
  bool UsesFullConcealment() const override { return false; }
  bool CanSearch() const override { return canSearch; }
  bool HasSpEffectPredicate2() const override { return false; }
  bool HasSpEffectPredicate1() const override { return false; }
  bool HasHearingBlock(tl_int32) const override { return false; }
  void GetHearingBlocks(bool out[3]) const override { out[0] = out[1] = out[2] = false; }
  tl_int32 GetHandle() const override { return handle; }
  void OnBattleTarget(const ITargetCharaAccessor* t) override { battleTargets.push_back(t ? t->GetHandle() : -1); }
  bool IsOnLadder() const override { return onLadder; }
  void* GetPlatoon() const override { return platoon; }

  std::vector<tl_uint8> row;
  NpcThinkParamRef think;
  bool hasRow = true;
  tl_int32 team = 6;
  Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 forward{0.0f, 0.0f, 1.0f, 0.0f};
  tl_float32 eye = 0.0f, radius = 0.0f;
  bool canSearch = true, onLadder = false;
  tl_int32 handle = -1;
  void* platoon = nullptr;  // an AiPlatoonBase
  std::vector<tl_int32> battleTargets;
};

// Segments of the xz plane (a wall from a to b) that block every ray crossing them.
struct Wall {
  tl_float32 ax, az, bx, bz;
};
inline std::vector<Wall>& Walls() {
  static std::vector<Wall> walls;
  return walls;
}
inline tl_int32& RayCount() {
  static tl_int32 n = 0;
  return n;
}
inline bool WallRay(const Vec4& from, const Vec4& to, tl_uint32 filter) {
  ++RayCount();
  EXPECT_EQ(40u, filter);
  for (const Wall& w : Walls()) {
    const tl_float32 d1x = to.x - from.x, d1z = to.z - from.z, d2x = w.bx - w.ax, d2z = w.bz - w.az;
    const tl_float32 den = d1x * d2z - d1z * d2x;
    if (std::fabs(den) < 1e-9f) continue;
    const tl_float32 t = ((w.ax - from.x) * d2z - (w.az - from.z) * d2x) / den;
    const tl_float32 u = ((w.ax - from.x) * d1z - (w.az - from.z) * d1x) / den;
    if (t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f) return true;
  }
  return false;
}

class TargetingTest : public chrtest::ChrWorldTest {
 protected:
  void SetUp() override {
    ChrWorldTest::SetUp();
    chrs = FillBlock(0, 8);
    man->RegisterChrTable(0, &man->blocks[0].chrs);
    for (tl_int32 i = 0; i < 8; ++i) {
      man->blocks[0].chrs.entries[i].chr = chrs[i];
      man->blocks[0].chrs.entries[i].state = WorldChrEntry::kStateActive;
      chrs[i]->teamType = 1;  // hostile to the owner's team 6
    }
    bank = TargetBankManImpl::Create();
    Walls().clear();
    RayCount() = 0;
    SetTargetingRayCast(&WallRay);
    owner.SampleSight();
  }
  void TearDown() override {
    SetTargetingRayCast(nullptr);
    TargetBankManImpl::Destroy();
    ChrWorldTest::TearDown();  // the manager releases its block's characters
  }
  void Place(tl_int32 i, tl_float32 x, tl_float32 y, tl_float32 z) {
    chrs[i]->initialPosition[0] = x;
    chrs[i]->initialPosition[1] = y;
    chrs[i]->initialPosition[2] = z;
  }
  // The bank lists characters i of the list, in order.
  void Bank(std::initializer_list<tl_int32> which) {
    std::vector<ChrIns*> list;
    for (tl_int32 i : which) list.push_back(chrs[i]);
    bank->ReplaceCharacters(list);
  }

  std::vector<EnemyIns*> chrs;
  TargetBankManImpl* bank = nullptr;
  FakeOwner owner;
};

}  // namespace tgttest
