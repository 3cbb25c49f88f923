// A physics body that records what the motion steps do to it, and motion links whose
// answers a test sets.
#pragma once

#include <vector>

#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrMotion.h"

namespace chrtest {

// The getters hand back public fields that a test writes directly, and most setters store their
// arguments in fields it reads afterwards. Overrides with empty bodies leave no trace. Nothing
// here simulates movement: position changes only through SetPosition or a direct write, so Step
// and AddDisplacement leave it where it was.
class RecordingBody : public NS_ZARN::ChrPhysicsChara {
 public:
  Vec4 GetPosition() const override { return position; }
  Vec4 GetPreviousPosition() const override { return previous; }
  Vec4 GetAngles() const override { return angles; }
  tl_uint8 GetGroundContact() const override { return ground; }
  // Derived from the same byte as GetGroundContact, so the two answers cannot disagree; a contact
  // value of 2 counts as standing just as 1 does.
  bool StandsOnGround() const override { return ground != 0; }
  bool IsFallDisplacementZero() const override { return true; }
  // Both pointers are written without a check, so callers must pass two valid addresses.
  void GetCapsule(tl_float32* r, tl_float32* h) const override { *r = 0.4f, *h = 1.6f; }
  void AddDisplacement(const Vec4&) override {}
  void SetPosition(const Vec4& p) override { position = p; }
  void ResetPlacement() override {}
  void PostStep() override {}
  void AddPhantoms() override {}
  void RemovePhantoms() override {}
  void RefreshGroundFlag() override {}
  void SetAngles(const Vec4& a) override { angles = a; }
  // Only 1 selects base1; 0, 2 and the rest all fall through to base2.
  tl_uint32 GetBaseFilterWord(tl_int32 which) const override { return which == 1 ? base1 : base2; }
  // The count rises even when the words are unchanged, which lets a test tell a repeated write
  // from no write.
  void SetFilterWords(tl_uint32 a, tl_uint32 b) override {
    ++filterWrites;
    word1 = a, word2 = b;
  }
  void SetMotionWeights(tl_float32 r, tl_float32 d) override { rotationWeight = r, displacementWeight = d; }
  tl_float32 GetLastGroundHeight() const override { return lastGroundHeight; }
  Vec4 GetVelocity() const override { return velocity; }
  Vec4 GetGroundNormal() const override { return normal; }
  void ProxyStep(tl_float32) override { ++proxySteps; }
  void SetFreeze(bool on) override { frozen = on; }
  void SetGravitySuspended(bool on) override { gravitySuspended = on; }
  void SetAirborne(bool on) override { airborne = on; }
  void SetNoIntegrate(bool on) override { noIntegrate = on; }
  void PushPositionToProxy() override { ++proxyPushes; }
  // Reads motion[0] alone, so the caller must supply at least one vector. It is copied because the
  // pointer belongs to the caller.
  void Step(const Vec4* motion, tl_float32, bool integrateStep) override {
    ++steps;
    stepTranslation = motion[0];
    integrate = integrateStep;
  }

  Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 previous{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 angles{0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 velocity{0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 normal{0.0f, 1.0f, 0.0f, 0.0f};
  tl_uint8 ground = 1;
  // base1 and base2 are inputs served by GetBaseFilterWord; word1 and word2 hold the last pair
  // passed to SetFilterWords.
  tl_uint32 base1 = 0, base2 = 0, word1 = 0, word2 = 0;
  int filterWrites = 0;
  int proxySteps = 0;
  int proxyPushes = 0;
  int steps = 0;
  bool frozen = false, airborne = false, noIntegrate = false, integrate = false, gravitySuspended = false;
  Vec4 stepTranslation{0.0f, 0.0f, 0.0f, 0.0f};
  tl_float32 lastGroundHeight = 0.0f;
  tl_float32 rotationWeight = 1.0f, displacementWeight = 1.0f;
};

// A ragdoll that keeps its mode, blend and filter word.
class RecordingRagdoll : public NS_ZARN::ChrRagdoll {
 public:
  void SetResetFlag() override {}
  void UnlinkParams() override {}
  // Follows mode only. The active flag is separate: after SetMode(1) this is false, yet IsActive
  // stays false until a test sets the field.
  bool IsOff() const override { return mode == 0; }
  // The comma operator stores the count first and then yields the array. The 3 must match the size
  // of bones, and writes through the pointer land in this object.
  tl_uint8* GetBoneFlags(tl_int32* count) override { return *count = 3, bones; }
  void SetSecondState(tl_int32 v) override { second = v; }
  tl_int32 GetSecondState() const override { return second; }
  void SetKeep(bool on) override { keep = on; }
  bool GetKeep() const override { return keep; }
  void AddToWorld() override { inWorld = true; }
  tl_int32 GetMode() const override { return mode; }
  void SetMode(tl_int32 m) override { mode = m; }
  void SetBlend(tl_float32 w) override { blend = w; }
  void SetFilterWord(tl_uint32 w) override { word = w; }
  void SetFrameByte(tl_uint8 v) override { frameByte = v; }
  bool IsActive() const override { return active; }
  tl_int32 mode = 0;
  bool active = false;
  tl_uint8 frameByte = 0;
  // Starts negative so that a test can tell SetBlend(0) from no call at all.
  tl_float32 blend = -1.0f;
  tl_uint32 word = 0;
  tl_int32 second = 0;
  bool keep = false;
  bool inWorld = false;
  tl_uint8 bones[3] = {};
};

// Foot solvers that answer what the test sets and keep their set-up.
class FakeFootIk : public NS_ZARN::ChrFootIk {
 public:
  void Configure(const Setup& s) override { setup = s, configured = true; }
  // The error is written on a miss as well as on a hit, so error_ reaches the caller whatever hit
  // says.
  bool Solve(void*, const Mtx34&, bool, tl_float32* error, const Vec4&, tl_float32, tl_float32) override {
    *error = error_;
    return hit;
  }
  Setup setup;
  bool configured = false;
  bool hit = false;
  tl_float32 error_ = 0.0f;
};

// Fields such as interval and blocked are answers chosen by the test, while requests, solvers and
// rays collect what the controller asked for.
class TestMotionLinks : public NS_ZARN::ChrMotionLinks {
 public:
  // The opaque hit pointer must really address a ChrHitFacts, since it is cast without a check. On
  // null, out stays untouched.
  bool ReadHitRecord(void* hit, NS_ZARN::ChrHitFacts* out) override {
    if (!hit) return false;
    *out = *static_cast<NS_ZARN::ChrHitFacts*>(hit);
    return true;
  }
  void RequestDamage(NS_ZARN::ChrCtrl&, void*, tl_int32 kind, tl_int32 direction) override {
    requests.push_back({kind, direction});
  }
  tl_int32 GetKnockBackParamId(const NS_ZARN::ChrIns&) override { return knockBackId; }
  bool PlayerIdInRange(const NS_ZARN::ChrIns&) override { return inRange; }
  // Nothing here removes an entry from solvers, so a test may follow these pointers only while the
  // owning controller keeps its solver alive.
  NS_ZARN::ChrFootIk* CreateFootIk(NS_ZARN::ChrCtrl&) override {
    solvers.push_back(new (16, TLGetDefaultHeap()) FakeFootIk());
    return solvers.back();
  }
  // An empty bone list means no parameters, and out is left alone. Otherwise the view points into
  // ragdollBones itself, so growing that vector afterwards can invalidate it.
  bool GetRagdollParams(NS_ZARN::ChrCtrl&, NS_ZARN::ChrRagdollParamView* out) override {
    if (ragdollBones.empty()) return false;
    out->flags = ragdollFlags;
    out->count = static_cast<tl_int32>(ragdollBones.size());
    out->bones = ragdollBones.data();
    return true;
  }
  void SetHittable(NS_ZARN::ChrIns&, bool on) override { hittable = on; }
  tl_int32 GetActiveUpdateInterval(const NS_ZARN::ChrIns&) override { return interval; }
  tl_uint32 GetDataRecordFlags(const NS_ZARN::ChrIns&) override { return recordFlags; }
  tl_float32 GetDataRecordModelOffset(const NS_ZARN::ChrIns&) override { return modelOffset; }
  // Every call is counted, but only the last filter is kept.
  bool RayBlocked(const Vec4&, const Vec4&, tl_uint32 filter) override {
    ++rays;
    rayFilter = filter;
    return blocked;
  }
  // Unlike the foot solvers, the new ragdoll is not remembered here, so a test has to reach it
  // through whoever asked for it.
  NS_ZARN::ChrRagdoll* CreateRagdoll(NS_ZARN::ChrCtrl&) override {
    return makeRagdoll ? new (16, TLGetDefaultHeap()) RecordingRagdoll() : nullptr;
  }
  tl_uint8 GetLadderStateByte(const NS_ZARN::ChrIns&) override { return ladder; }

  struct Request {
    tl_int32 kind, direction;
  };
  std::vector<Request> requests;
  std::vector<FakeFootIk*> solvers;  // owned by the controllers that asked
  std::vector<NS_ZARN::ChrRagdollBoneInfo> ragdollBones;
  tl_uint32 ragdollFlags = 0x2;
  tl_int32 knockBackId = -1;
  bool inRange = true;
  bool hittable = true;
  tl_int32 interval = 0;
  tl_uint8 ladder = 0;
  bool makeRagdoll = false;
  tl_uint32 recordFlags = 0;
  tl_float32 modelOffset = 0.0f;
  int rays = 0;
  tl_uint32 rayFilter = 0;
  bool blocked = false;
};

}  // namespace chrtest
