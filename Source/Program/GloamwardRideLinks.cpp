// The characters' rides over the physics world: the body under a physics character is the
// rigid body of a map object it stands on (the physics character keeps the world object
// its ground test took the floor from); the body's motion is its velocity at a point
// (ZarnPhysSysIns::GetPointVelocity) over the step; a ride point is the object model's
// dummy polygon 100. A ridden object is named by the map object itself and its body index;
// a remembered one is looked up among the world's objects before it is used, so an object
// released since is simply gone.
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/Matrix.h"
#include "Math/MathTypes.h"
#include "Platform/Physics/hkpPhysicsSystem.h"
#include "Platform/Physics/hkpWorld.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/ChrMotion/ChrHavokChara.h"
#include "Source/Field/ObjLinks.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldObjects.h"
#include "Source/FieldArea/ObjFieldLinks.h"
#include "Source/Havok/ZarnPhysIns.h"
#include "Source/Havok/ZarnPhysSysIns.h"
#include "Source/Program/ProgramLinks.h"

namespace NS_ZARN {

namespace {

constexpr tl_int16 kRidePointDummy = 100;
constexpr tl_float32 kLogicStep = 1.0f / 30.0f;

HavokChara* CharaOf(ChrIns& chr) {
  ChrCtrl* ctrl = chr.GetCtrl();
  auto* physics = ctrl ? dynamic_cast<ChrHavokChara*>(ctrl->havokChara) : nullptr;
  return physics ? &physics->GetChara() : nullptr;
}

// The object among the world's live objects (null when it is not one of them).
ObjIns* LiveObject(const void* object) {
  WorldObjManImp* man = object ? WorldObjManImp::GetInstance() : nullptr;
  return man ? man->FindLiveObjIns(object) : nullptr;
}

// The body `index` of the live object's physics system.
hkpRigidBody* BodyOf(const void* object, tl_int32 index, ZarnPhysSysIns** system) {
  ObjIns* obj = LiveObject(object);
  ZarnPhysSysIns* s = obj ? GetObjPhysicsSystem(*obj) : nullptr;
  hkpPhysicsSystem* cloned = s ? s->GetClonedSystem() : nullptr;
  if (!cloned || index < 0 || index >= cloned->getRigidBodies().getSize()) return nullptr;
  if (system) *system = s;
  return cloned->getRigidBodies()[index];
}

void Describe(const hkpRigidBody& body, ChrRideBody& out) {
  const hkpMotion::MotionType type = body.getMotionType();
  out.isStatic = type == hkpMotion::MOTION_FIXED;
  out.hasMotion = type != hkpMotion::MOTION_FIXED && type != hkpMotion::MOTION_INVALID;
  out.movable = out.hasMotion;
}

class GloamwardRideLinks : public ChrRideLinks {
 public:
  bool GetBodyUnder(ChrIns& chr, ChrRideBody& out) override {
    HavokChara* chara = CharaOf(chr);
    // The floor part is a pointer kept from the last physics step; DescribeBody finds it
    // among the live objects before it reads anything of it.
    if (!chara || chara->GetFloorPartKind() != ZarnPhysIns::kOwnerMapObject || !chara->GetFloorPart()) return false;
    return DescribeBody(chara->GetFloorPart(), chara->GetFloorPartIndex(), out);
  }

  bool DescribeBody(void* body, tl_int32 index, ChrRideBody& out) override {
    const hkpRigidBody* rigid = BodyOf(body, index, nullptr);
    if (!rigid) return false;
    out = ChrRideBody();
    out.body = body;
    out.index = index;
    Describe(*rigid, out);
    return true;
  }

  bool ComputeDisplacement(void* body, tl_int32 index, const tl_float32 position[4], tl_float32 dt,
                           tl_float32 out[4]) override {
    tl_float32 velocity[4] = {};
    const bool moves = Velocity(body, index, position, dt, velocity);
    for (int k = 0; k < 3; ++k) out[k] = velocity[k] * dt;
    out[3] = 0.0f;
    lastDt_ = dt > 0.0f ? dt : kLogicStep;
    return moves;
  }

  void GetVelocityAt(void* body, tl_int32 index, const tl_float32 position[4], tl_float32 out[4]) override {
    Velocity(body, index, position, lastDt_, out);
  }

  void GetBodyPoint(void* body, tl_int32 index, tl_float32 out[4]) override {
    out[0] = out[1] = out[2] = 0.0f, out[3] = 1.0f;
    ObjIns* obj = LiveObject(body);
    if (!obj) return;
    // The ride point: the model's dummy polygon 100 when it has one, else the body's origin.
    Mtx44 point;
    void* model = obj->GetInstances().model;
    if (model && GetObjLinks().GetDmyPolyMatrices(model, kRidePointDummy, &point, 1) == 1) {
      out[0] = point.m[3][0], out[1] = point.m[3][1], out[2] = point.m[3][2];
      return;
    }
    ZarnPhysSysIns* system = nullptr;
    if (!BodyOf(body, index, &system)) return;
    const tl_float32 origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    system->TransformPoint(origin, out, index);
  }

  void ToBodyFrame(void* body, tl_int32 index, const tl_float32 position[4], tl_float32 out[4]) override {
    ZarnPhysSysIns* system = nullptr;
    if (!BodyOf(body, index, &system)) {
      for (int k = 0; k < 4; ++k) out[k] = position[k];
      return;
    }
    system->InverseTransformPoint(position, out, index);
  }

  tl_int32 CountRidePoints(void* body) override {
    ObjIns* obj = LiveObject(body);
    void* model = obj ? obj->GetInstances().model : nullptr;
    if (!model) return 0;
    Mtx44 points[2];
    return GetObjLinks().GetDmyPolyMatrices(model, kRidePointDummy, points, 2);
  }

  void SetRideDisplacement(ChrIns& chr, const tl_float32* displacement) override {
    HavokChara* chara = CharaOf(chr);
    if (!chara) return;
    if (displacement) chara->rideDisplacement.set(displacement[0], displacement[1], displacement[2], 0.0f);
    else chara->rideDisplacement = hkVector4();
  }

 private:
  // The body's velocity at the point over dt; false when it does not move there.
  static bool Velocity(void* body, tl_int32 index, const tl_float32 position[4], tl_float32 dt, tl_float32 out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    ZarnPhysSysIns* system = nullptr;
    if (!BodyOf(body, index, &system)) return false;
    tl_float32 angular[4] = {};
    return system->GetPointVelocity(angular, dt, index, position, out);
  }

  tl_float32 lastDt_ = kLogicStep;
};

GloamwardRideLinks g_rideLinks;

}  // namespace

namespace programlinks {

void InstallChrRideLinks() { SetChrRideLinks(&g_rideLinks); }
bool ChrRideLinksInstalled() { return &GetChrRideLinks() == &g_rideLinks; }

}  // namespace programlinks

}  // namespace NS_ZARN
