// A controller with empty movement and foot steps, for tests of what the controller
// base itself does; a physics character standing where a test puts it, and a sample
// enemy on both.
#pragma once

#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/EnemyIns.h"

namespace chrtest {

class PlainCtrl : public NS_ZARN::ChrCtrl {
 public:
  void UpdateMoveAndTurn(tl_float32, const Vec4&, const Vec4&, const Vec4&,
                         const Vec4&, bool, bool, bool) override {}
  tl_float32 UpdateFoot(tl_float32, void*, const Vec4&) override { return 0.0f; }
};

// A physics character that stands where the test puts it (its previous position half a
// metre back along x), with a capsule of radius 0.4 and height 1.75, the angles, velocity,
// ground, last ground height, floor part, material and alpha the test sets; a warp moves
// it and is counted, added velocities are summed; the gravity values are kept as given.
class StandingBody : public NS_ZARN::ChrPhysicsChara {
 public:
  Vec4 GetPosition() const override { return position; }
  Vec4 GetPreviousPosition() const override { return Vec4{position.x - 0.5f, position.y, position.z, 1.0f}; }
  Vec4 GetAngles() const override { return angles; }
  tl_uint8 GetGroundContact() const override { return ground ? 1 : 0; }
  bool StandsOnGround() const override { return ground; }
  bool IsFallDisplacementZero() const override { return ground; }
  void GetCapsule(tl_float32* r, tl_float32* h) const override { *r = 0.4f, *h = 1.75f; }
  void AddDisplacement(const Vec4& d) override { added = Vec4{added.x + d.x, added.y + d.y, added.z + d.z, 0.0f}; }
  void SetPosition(const Vec4&) override {}
  void WarpTo(const Vec4& p) override {
    position = p;
    ++warps;
  }
  void ResetPlacement() override {}
  void PostStep() override {}
  void AddPhantoms() override {}
  void RemovePhantoms() override {}
  void RefreshGroundFlag() override {}
  Vec4 GetVelocity() const override { return velocity; }
  tl_float32 GetLastGroundHeight() const override { return groundHeight; }
  void* FindFloorHitPart() const override { return floorPart; }
  tl_uint32 GetFloorMaterial() const override { return material; }
  tl_float32 GetFloorAlpha() const override { return alpha; }
  void SetNoGravityBytes(tl_uint8 first, tl_uint8 second) override { noGravity[0] = first, noGravity[1] = second; }
  void GetNoGravityBytes(tl_uint8 out[2]) const override { out[0] = noGravity[0], out[1] = noGravity[1]; }
  void SetGravityFactor(tl_float32 f) override { gravityFactor = f; }
  tl_float32 GetGravityFactor() const override { return gravityFactor; }
  void SetAppearanceYOnly(bool on) override { appearanceYOnly = on; }
  bool GetAppearanceYOnly() const override { return appearanceYOnly; }
  tl_uint8 GetCreationFlags() const override { return creationFlags; }

  Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 angles{0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 velocity{0.0f, 0.0f, 0.0f, 0.0f};
  bool ground = true;
  tl_float32 groundHeight = 0.0f;
  void* floorPart = nullptr;
  tl_uint32 material = 0;
  tl_float32 alpha = -1.0f;
  int warps = 0;
  Vec4 added{0.0f, 0.0f, 0.0f, 0.0f};  // what AddDisplacement added up
  // The gravity values the character's update hands over (and reads back).
  tl_uint8 noGravity[2] = {};
  tl_float32 gravityFactor = 1.0f;
  bool appearanceYOnly = false;
  tl_uint8 creationFlags = 0;
};

// A sample enemy (c2300) and a plain controller over a standing body (the controller
// deletes the body with it). The enemy starts without the controller; the links a test
// installs are taken out again at its end.
class ChrOnBodyTest : public ::testing::Test {
 protected:
  void SetUp() override { ctrl.havokChara = body = new (16, TLGetDefaultHeap()) StandingBody(); }
  void TearDown() override {
    NS_ZARN::SetChrWorldLinks(nullptr);
    NS_ZARN::SetChrUpdateLinks(nullptr);
    chr->ctrl = nullptr;
    TLDelete(chr);
  }
  PlainCtrl ctrl;
  StandingBody* body = nullptr;
  NS_ZARN::EnemyIns* chr =
      new (16, TLGetDefaultHeap()) NS_ZARN::EnemyIns(nullptr, nullptr, 0x10000005, u"c2300", 7, nullptr, -1, -1);
};

}  // namespace chrtest
