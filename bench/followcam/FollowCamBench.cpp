// One update of the follow camera in the test room, beside the sphere casts that update
// makes, alone. The character stands 1.5 m in front of a wall on the camera's side; with
// the classic camera an update casts three times (fulcrum, target, shown position), all
// hitting the wall. Target: the update at most 1.5 times the casts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "Math/Matrix.h"
#include "Platform/Physics/hkBase.h"
#include "Source/Camera/Follow/ChrExFollowCam.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysSysIns.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "tools/hkxwrite/HkxWriter.h"

namespace {

using NS_ZARN::ChrExFollowCam;

constexpr float kDt = 0.033333335f;

class StandingChr : public NS_ZARN::FollowCamChr {
 public:
  Vec4 GetProxyPosition() const override { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  void GetProxyMatrix(Mtx44* out) const override { Mtx44SetIdentity(out); }
  Vec4 GetCameraInput() const override { return {0.0f, 0.0f, 0.0f, 0.0f}; }
};

// A floor and a wall of material 100 whose face is at z = 1.5, as a parameter mesh.
gwtools::HkxFile Room() {
  std::vector<gwtools::HkxSubpart> parts;
  gwtools::HkxSubpart floor = gwtools::PlaneSubpart(0, 30, 1);
  floor.hasParameter = true;
  floor.materialNameData = 100;
  parts.push_back(floor);
  gwtools::HkxSubpart wall = gwtools::BoxSubpart(0, 2, 1.6f, 30, 2, 0.1f, {1});
  wall.hasParameter = true;
  wall.materialNameData = 100;
  parts.push_back(wall);
  gwtools::HkxSystem system;
  system.shapes.push_back(gwtools::MeshShape(parts, "CustomParamStorageExtendedMeshShape"));
  gwtools::HkxBody body;
  body.name = "Room";
  body.motion = 5;
  body.mass = 0;
  body.quality = 0;
  body.filterInfo = 17;
  system.bodies.push_back(body);
  gwtools::HkxPhysicsData data;
  data.systems.push_back(system);
  gwtools::HkxFile file;
  file.listsAnimation = false;
  file.objects.push_back(gwtools::PhysicsObject(data));
  return file;
}

struct RoomWorld {
  RoomWorld() {
    manager = NS_ZARN::ZarnHavokManImp::Create(nullptr);
    manager->Init();
    NS_ZARN::HkxMan::Create();
    const std::string bytes = gwtools::WriteHkx(Room());
    res = NS_ZARN::HkxMan::GetInstance()->LoadHkx(u"room", bytes.data(), static_cast<tl_uint32>(bytes.size()));
    system = NS_ZARN::ZarnPhysSysIns::CreateFromHkx(res, &owner, 0, TLGetDefaultHeap());
    system->SetWorld(manager->GetWorld());
    system->AddToWorld();
    manager->GetWorld()->PreUpdate();
  }
  ~RoomWorld() {
    system->Release();
    NS_ZARN::HkxMan::GetInstance()->ReleaseHkx(res);
    NS_ZARN::HkxMan::Destroy();
    NS_ZARN::ZarnHavokManImp::Destroy();
  }
  NS_ZARN::ZarnPhysWorld* World() const { return manager->GetWorld(); }
  NS_ZARN::ZarnHavokManImp* manager;
  NS_ZARN::HkxResCap* res;
  NS_ZARN::ZarnPhysSysIns* system;
  int owner = 0;
};

void BM_FollowCamUpdate(benchmark::State& state) {
  RoomWorld room;
  ChrExFollowCam::newCameraFlag = false;
  ChrExFollowCam cam;
  StandingChr chr;
  for (int i = 0; i < 30; ++i) cam.Update(kDt, &chr, room.World());
  for (auto _ : state) {
    cam.Update(kDt, &chr, room.World());
    benchmark::DoNotOptimize(cam.GetWorldMatrix().m[3][2]);
  }
  ChrExFollowCam::newCameraFlag = true;
}
BENCHMARK(BM_FollowCamUpdate);

// The three casts of that update: from the look-at point back along the view line to
// the fulcrum distance, the camera distance and the chased position.
void BM_CameraCastsAlone(benchmark::State& state) {
  RoomWorld room;
  ChrExFollowCam::newCameraFlag = false;
  ChrExFollowCam cam;
  StandingChr chr;
  for (int i = 0; i < 30; ++i) cam.Update(kDt, &chr, room.World());
  const Vec4& look = cam.LookAtPos;
  const Vec4& f = cam.GetWorldMatrix().Row(2);
  const float dx = cam.CamPos.x - look.x, dy = cam.CamPos.y - look.y, dz = cam.CamPos.z - look.z;
  const float lengths[3] = {cam.FulcrumDist, cam.CamDist, std::sqrt(dx * dx + dy * dy + dz * dz)};
  const hkVector4 from(look.x, look.y, look.z, 1.0f);
  for (auto _ : state) {
    for (float l : lengths) {
      float fraction = 0.0f;
      benchmark::DoNotOptimize(room.World()->SphereCastForCamera(from, hkVector4(-f.x * l, -f.y * l, -f.z * l, 0.0f),
                                                                 cam.CamCastSphereRadius, 36, &fraction));
      benchmark::DoNotOptimize(fraction);
    }
  }
  ChrExFollowCam::newCameraFlag = true;
}
BENCHMARK(BM_CameraCastsAlone);

}  // namespace

