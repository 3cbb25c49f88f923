// For the follow camera's tests: a character that stands where the test puts it with a
// scripted camera stick, links that record the debug drawing and hold action points, the
// lock-camera table written by tools/paramgen, and the test room (a static collision mesh
// from tools/hkxwrite loaded into the physics manager's world).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Matrix.h"
#include "Math/Primitives.h"
#include "Source/Camera/Follow/ChrExFollowCam.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysSysIns.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/paramgen/LockCamParamRows.h"

namespace followcamtest {

using NS_ZARN::ChrExFollowCam;

constexpr tl_float32 kDt = 0.033333335f;
constexpr tl_float32 kDeg = 0.017453292f;

// A character at a position, turned by a yaw about +Y (its proxy's z row is the negated
// facing), with the camera stick the test sets.
class FakeChr : public NS_ZARN::FollowCamChr {
 public:
  Vec4 GetProxyPosition() const override { return position; }
  void GetProxyMatrix(Mtx44* out) const override {
    Mtx44RotationY(out, yaw);
    out->Row(3) = position;
  }
  Vec4 GetCameraInput() const override { return stick; }

  Vec4 position = {0.0f, 0.0f, 0.0f, 1.0f};
  tl_float32 yaw = 0.0f;
  Vec4 stick = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Records what the camera draws, one line per call, and serves a list of action points.
class RecordingLinks : public NS_ZARN::FollowCamLinks {
 public:
  RecordingLinks() { NS_ZARN::SetFollowCamLinks(this); }
  ~RecordingLinks() override { NS_ZARN::SetFollowCamLinks(nullptr); }

  tl_int32 GetActionPointCount() const override { return static_cast<tl_int32>(points.size()); }
  bool GetActionPoint(tl_int32 i, NS_ZARN::FollowCamActionPoint* out) const override {
    if (i < 0 || i >= GetActionPointCount()) return false;
    *out = points[static_cast<std::size_t>(i)];
    return true;
  }
  void DrawReset() override { calls.push_back("reset"); }
  void DrawSetPrimaryColor(const Vec4& c) override { calls.push_back("primary " + Colour(c)); }
  void DrawSetSecondaryColor(const Vec4& c) override { calls.push_back("secondary " + Colour(c)); }
  void DrawSphere(const Vec4& centre, tl_float32 radius) override {
    calls.push_back("sphere r" + Num(radius));
    spheres.push_back(centre);
  }
  void DrawCylinder(const Vec4&, const Vec4&, tl_float32 radius) override { calls.push_back("cylinder r" + Num(radius)); }
  void DrawAxes(const Mtx44&) override { calls.push_back("axes"); }
  void DrawFrustum(const Plane*, const Mtx44&) override { calls.push_back("frustum"); }

  static std::string Num(tl_float32 v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
  }
  static std::string Colour(const Vec4& c) { return Num(c.x) + "," + Num(c.y) + "," + Num(c.z) + "," + Num(c.w); }

  std::vector<NS_ZARN::FollowCamActionPoint> points;
  std::vector<std::string> calls;
  std::vector<Vec4> spheres;
};

// The parameter managers, with a lock-camera table loaded from rows (or from bytes).
class ParamScope {
 public:
  ParamScope() { EXPECT_TRUE(NS_ZARN::CreateParamManagers()); }
  ~ParamScope() {
    NS_ZARN::ResNameHashTable& t = const_cast<NS_ZARN::ResNameHashTable&>(NS_ZARN::ParamMan::GetInstance()->GetTable());
    t.ForEach([&t](NS_ZARN::ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    NS_ZARN::DestroyParamManagers();
  }
  bool LoadBytes(const paramgen::Bytes& bytes) {
    return NS_ZARN::ParamMan::GetInstance()->LoadParam(u"LockCamParam", bytes.data(),
                                                       static_cast<tl_uint32>(bytes.size())) != nullptr;
  }
  bool Load(const std::map<std::uint32_t, paramgen::LockCamRow>& rows) {
    return LoadBytes(paramgen::WriteParamTable(paramgen::LockCamParamTable(rows)));
  }
};

// The test room's materials.
constexpr std::uint32_t kFloorMaterial = 100;
constexpr std::uint32_t kPillarMaterial = 250;  // see-through
constexpr std::uint32_t kWallBehind = 100;      // +z wall
constexpr std::uint32_t kWallLeft = 512;        // -x wall, see-through
constexpr std::uint32_t kWallRight = 300;       // +x wall
constexpr std::uint32_t kWallFront = 100;       // -z wall

// The test room: a floor at y = 0, four walls at right angles (0.2 thick, 4 high; their
// inner faces at z = behind, x = left, x = right and z = front) and a 0.6 m square pillar
// centred at (0, pillarZ). Each is a sub-part of the parameter mesh with its own material
// number.
inline gwtools::HkxFile RoomFile(float behind, float left, float right, float front, float pillarZ) {
  std::vector<gwtools::HkxSubpart> parts;
  gwtools::HkxSubpart floor = gwtools::PlaneSubpart(0, 30, 1);
  floor.hasParameter = true;
  floor.materialNameData = kFloorMaterial;
  parts.push_back(floor);
  const auto wall = [&parts](float cx, float cz, float hx, float hz, std::uint32_t material) {
    gwtools::HkxSubpart p = gwtools::BoxSubpart(cx, 2, cz, hx, 2, hz, {1});
    p.hasParameter = true;
    p.materialNameData = material;
    parts.push_back(p);
  };
  wall(0, behind + 0.1f, 30, 0.1f, kWallBehind);  // inner face at z = behind
  wall(left - 0.1f, 0, 0.1f, 30, kWallLeft);      // inner face at x = left
  wall(right + 0.1f, 0, 0.1f, 30, kWallRight);    // inner face at x = right
  wall(0, front - 0.1f, 30, 0.1f, kWallFront);    // inner face at z = front
  gwtools::HkxSubpart pillar = gwtools::BoxSubpart(0, 2, pillarZ, 0.3f, 2, 0.3f, {1});
  pillar.hasParameter = true;
  pillar.materialNameData = kPillarMaterial;
  parts.push_back(pillar);
  gwtools::HkxSystem system;
  system.name = "Room";
  system.shapes.push_back(gwtools::MeshShape(parts, "CustomParamStorageExtendedMeshShape"));
  gwtools::HkxBody body;
  body.name = "Room";
  body.motion = 5;
  body.mass = 0;
  body.quality = 0;
  body.filterInfo = 17;  // a layer the camera's layer 36 meets
  system.bodies.push_back(body);
  gwtools::HkxPhysicsData data;
  data.systems.push_back(system);
  gwtools::HkxFile file;
  file.listsAnimation = false;
  file.objects.push_back(gwtools::PhysicsObject(data));
  return file;
}

// The physics manager with the room in its world.
class RoomScope {
 public:
  RoomScope(float behind, float left, float right, float front, float pillarZ) {
    manager_ = NS_ZARN::ZarnHavokManImp::Create(nullptr);
    manager_->Init();
    NS_ZARN::HkxMan::Create();
    const std::string bytes = gwtools::WriteHkx(RoomFile(behind, left, right, front, pillarZ));
    res_ = NS_ZARN::HkxMan::GetInstance()->LoadHkx(u"room", bytes.data(), static_cast<tl_uint32>(bytes.size()));
    EXPECT_NE(res_, nullptr);
    system_ = NS_ZARN::ZarnPhysSysIns::CreateFromHkx(res_, &owner_, 0, TLGetDefaultHeap());
    EXPECT_NE(system_, nullptr);
    if (system_) {
      system_->SetWorld(World());
      system_->AddToWorld();
      World()->PreUpdate();
    }
  }
  ~RoomScope() {
    if (system_) system_->Release();
    if (res_) NS_ZARN::HkxMan::GetInstance()->ReleaseHkx(res_);
    NS_ZARN::HkxMan::Destroy();
    NS_ZARN::ZarnHavokManImp::Destroy();
  }
  NS_ZARN::ZarnPhysWorld* World() const { return manager_->GetWorld(); }

 private:
  NS_ZARN::ZarnHavokManImp* manager_ = nullptr;
  NS_ZARN::HkxResCap* res_ = nullptr;
  NS_ZARN::ZarnPhysSysIns* system_ = nullptr;
  int owner_ = 0;
};

inline tl_float32 Dist(const Vec4& a, const Vec4& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Each test starts from the program's start state of the new-camera flag.
class FollowCamTest : public ::testing::Test {
 protected:
  FollowCamTest() { ChrExFollowCam::newCameraFlag = true; }
  ~FollowCamTest() override { ChrExFollowCam::newCameraFlag = true; }
};

}  // namespace followcamtest
