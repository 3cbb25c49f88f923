// HavokChara moves one character through the physics world: a character proxy over a
// capsule phantom, with the game's rules on top. Before the proxy integrates, the
// character is lifted by a step height; afterwards a downward sphere probe finds the
// ground and snaps the character onto it. Slopes steeper than a tunable angle make it
// slide; a slightly larger detection capsule finds the map hit parts it touches; the
// floor material and alpha under the feet are read from the map collision. Idle
// characters skip the proxy step and only test for overlap now and then.
//
// Per frame, on the caller's thread inside the character pass and before the world
// step: BeginStep, Update, then (after the world step) SyncAfterStep.
//
// The character's own queries and reactions go through the installed ChrPhysicsLink.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Platform/Physics/hkBase.h"
#include "Platform/Physics/hkaAnimation.h"

class hkpCharacterProxy;
class hkpCapsuleShape;
class hkpCollidable;
class hkpWorldObject;
class hkpAllCdPointCollector;
struct hkStepInfo;
struct Mtx34;
typedef hkUint32 hkpShapeKey;

namespace NS_ZARN {

class ChrInsProxyListener;
class DbgDrawCapsuleSink;
class DbgMenuDraw;
class DbgMenuNode;
class DbgMenuStaticLabelNode;
class ZarnPhysShapePhantomIns;

struct HavokCharaInitParam {
  hkVector4 position;
  hkVector4 rotation;
  float characterMass = 0;
  float height = 0;
  float radius = 0;
  float staticFriction = 0;
  float dynamicFriction = 0;
  tl_uint32 filterInfo = 0;
  tl_uint32 groundFilterInfo = 0;
  // Bit 0 pushing character, bit 2 appearance turns about Y only, bit 3 movement turns
  // about Y only, bit 4 kit friction mode, bit 5 small inner capsule with headroom probe.
  tl_uint8 flags = 0;
};

// One set for all characters, edited on the debug page.
struct HavokCharaTunables {
  float slopeFallSpeed = 1.0f;
  float slopeFallAngle = 35.0f;
  float slopeSlideDamping = 0.65f;
  float fallSpeedLimitXZ = 6.0f;
  float fallSpeedLimitUp = 1.0f;
  float fallSpeedLimitDown = 50.0f;
  bool liftCollisionOn = true;
  bool raycastFloorSystemOff = false;
};
HavokCharaTunables& GetHavokCharaTunables();

class HavokChara {
 public:
  static constexpr float kKillHeight = -1500.0f;
  static constexpr tl_uint32 kDetectionFilterInfo = 33;

  // Builds the capsules, phantoms (in no world yet) and the proxy. The owner is the
  // character (ChrIns) the phantoms belong to.
  HavokChara(const HavokCharaInitParam& param, void* owner);
  ~HavokChara();
  HavokChara(const HavokChara&) = delete;
  HavokChara& operator=(const HavokChara&) = delete;

  // Asks the manager's world to take (or drop) both phantoms at its next update.
  void AddToWorld();
  void RemoveFromWorld();
  // Null is ignored.
  void AttachListener(ChrInsProxyListener* listener);
  void DetachListener();
  void FlushListenerContacts();

  void RequestPosition(const hkVector4& position);
  void SetPosition(const hkVector4& position);
  // SetPosition, with the previous position taken there too: nothing is interpolated
  // into the new place.
  void PlaceAt(const hkVector4& position);
  void ApplyPendingPosition();
  void Warp(const hkVector4& position, const hkVector4& angles);
  // Each angle wrapped to [-pi, pi] as a - round(a / 2pi) x 2pi.
  void SetAngles(const hkVector4& angles);
  void AddYaw(float yaw);
  // Quaternions (x, y, z, w).
  hkVector4 GetEulerRotation() const;
  hkVector4 GetAppearanceRotation() const;
  void GetWorldMatrix(Mtx34* out) const;
  bool HasSlideVelocity() const;

  void BeginStep(const hkQsTransform& deltaMotion, float dt, bool kitFriction);
  void Update(float dt);
  void SyncAfterStep();
  bool IsBelowKillHeight() const;

  bool CastGround() const;
  // The map hit part under the feet, or null.
  void* FindFloorHitPart() const;
  bool RefreshFloor(bool useLayer3);
  // True for floor classes 4 and 5.
  bool SetFloorMaterial(tl_uint32 material, float alpha);
  void ReadFloorMaterial(const hkVector4& hitPosition, const hkpCollidable* collidable, hkpShapeKey key);
  void SetFloorPart(const hkpWorldObject* object);
  void ApplyFilterInfo();
  void SetFilterInfos(tl_uint32 wanted, tl_uint32 ground);
  float GetStepHeight() const;
  void ClearFloorPart();

  // ---- debugging
  // The page "HavokChara" under the parent (nothing without one, or when the parent
  // refuses it): the tunables, switches and the five text lines. The page leaves its
  // parent with the controller.
  void BuildDebugMenu(DbgMenuNode* parent);
  DbgMenuStaticLabelNode* GetDebugPage() const { return debugPage_; }
  // One line of the debug page into the buffer of `size` characters: 0 the root-motion
  // angle, 1 the fall displacement, 2 the fall acceleration, 3 the slope, 4 the floor.
  // Answers the characters written (0 for other kinds).
  tl_int32 FormatDebugLabel(tl_int32 kind, tl_wchar* buffer, tl_int32 size) const;
  void GetDebugLabel(DbgMenuDraw& draw, tl_int32 kind) const;
  // The ground normal (drawGroundNormal) and the proxy's capsule (drawProxyPosition) as
  // capsules between points.
  void DebugDraw(DbgDrawCapsuleSink* sink) const;
  bool drawGroundNormal = false;

  // ---- state read by the controller and the character
  const hkVector4& GetAngles() const { return angles_; }
  const hkVector4& GetPosition() const { return position_; }
  const hkVector4& GetPreviousPosition() const { return previousPosition_; }
  hkpCharacterProxy* GetProxy() const { return proxy_; }
  ZarnPhysShapePhantomIns* GetMainPhantom() const { return mainPhantom_; }
  ZarnPhysShapePhantomIns* GetDetectionPhantom() const { return detectionPhantom_; }
  const hkpCapsuleShape* GetCapsule() const { return capsule_; }
  const hkpCapsuleShape* GetInnerCapsule() const { return innerCapsule_; }
  // The capsules' segment: A at the top, B at the bottom.
  const hkVector4& GetCapsuleVertexA() const { return vertexA_; }
  const hkVector4& GetCapsuleVertexB() const { return vertexB_; }
  const HavokCharaInitParam& GetInitParam() const { return param_; }
  bool IsOnGround() const { return onGround_; }
  bool IsOnSlope() const { return onSlope_; }
  bool IsGroundedThisStep() const { return groundedThisStep_; }
  bool IsKitFrictionMode() const { return kitFrictionMode_; }
  bool ArePhantomsInWorld() const { return phantomsInWorld_; }
  tl_uint32 GetStepCounter() const { return stepCounter_; }
  const hkVector4& GetSlideVelocity() const { return slideVelocity_; }
  const hkVector4& GetSnapDisplacement() const { return snapDisplacement_; }
  const hkVector4& GetGroundNormal() const { return groundNormal_; }
  // Where the character last stood still on ground (the fall timer's reset point).
  const hkVector4& GetGroundAnchor() const { return groundAnchor_; }
  const hkVector4& GetWallContactNormal() const { return wallContactNormal_; }
  const hkVector4& GetWallContactPosition() const { return wallContactPosition_; }
  float GetSlopeAngle() const { return slopeAngle_; }
  float GetFallTime() const { return fallTime_; }
  float GetAirTime() const { return airTime_; }
  float GetTurnSpeed() const { return turnSpeed_; }
  tl_uint32 GetFloorMaterial() const { return floorMaterial_; }
  float GetFloorAlpha() const { return floorAlpha_; }
  void* GetFloorPart() const { return floorPart_; }
  tl_int16 GetFloorPartIndex() const { return floorPartIndex_; }
  // The owner kind of the floor part (ZarnPhysIns::kOwnerMapHit or kOwnerMapObject; -1
  // with no floor part). The part is an owner pointer kept from the last step: whoever
  // follows it checks first that the owner is still alive (a broken or released object).
  tl_int16 GetFloorPartKind() const { return floorPartKind_; }
  tl_uint32 GetDetectionMaterial() const { return detectionMaterial_; }
  bool IsAlternateStepHeight() const { return alternateStepHeight_; }
  tl_uint32 GetAppliedFilterInfo() const { return appliedFilterInfo_; }
  tl_uint32 GetWantedFilterInfo() const { return wantedFilterInfo_; }
  ChrInsProxyListener* GetListener() const { return listener_; }

  // ---- per-frame inputs written by the controller and the character
  hkVector4 extraVelocity;
  hkVector4 turnVector;
  hkVector4 externalOffset;
  // The displacement of the ridden body this frame (the character's ride, set before the
  // step): the next BeginStep moves the character by it and clears it.
  hkVector4 rideDisplacement;
  float deltaRotationScale = 1.0f;
  float positionBlend = 1.0f;
  float gravityFactor = 1.0f;
  bool inAir = false;
  bool physicsSuspended = false;
  bool wasSuspended = false;
  bool noIntegrate = false;
  bool skipStep = false;
  bool debugPlaced = false;
  bool appearanceYOnly = false;
  bool movementYOnly = false;
  bool slideOnSlopes = true;
  bool drawProxyPosition = false;
  // Tunables of this character (debug page).
  float fallHeight = 0.8f;
  float stepHeight = 0.3f;
  float noSlopeStepHeight = 0.8f;

 private:
  hkVector4 Gravity() const;
  void StepProxy(float dt);
  hkVector4 ComputeVelocity(const hkStepInfo& step);
  void ApplyTurn(const hkStepInfo& step);
  void Integrate(const hkStepInfo& step, const hkVector4& gravity);
  void IntegrateWithKitSupport(const hkStepInfo& step, const hkVector4& gravity);
  bool AnalyseSupportPoints(hkpAllCdPointCollector& collector);
  float ProbeHeadroom(const hkVector4& p, float lift) const;
  hkVector4 SweepSmallCapsule(const hkVector4& from, const hkVector4& to) const;
  bool ProbeGround(const hkVector4& p);
  void SweepDetectionPhantom();
  void* OwnerCharacter() const;
  bool IsSlopeNormal(float normalY) const;

  hkVector4 angles_;
  hkVector4 position_;
  hkVector4 previousPosition_{0, 0, 0, 1};
  bool moved_ = false;
  bool positionPending_ = false;
  bool onGround_ = false;
  bool onSlope_ = false;
  hkpCharacterProxy* proxy_ = nullptr;
  hkpCapsuleShape* capsule_ = nullptr;
  hkVector4 vertexA_;
  hkVector4 vertexB_;
  hkpCapsuleShape* innerCapsule_ = nullptr;
  ZarnPhysShapePhantomIns* mainPhantom_ = nullptr;
  ZarnPhysShapePhantomIns* detectionPhantom_ = nullptr;
  tl_uint32 groundFilterInfo_;
  bool alternateStepHeight_ = false;
  bool kitFrictionMode_ = false;
  hkQsTransform deltaMotion_;
  hkVector4 lastStableGroundPosition_;
  hkVector4 requestedPosition_;
  hkVector4 snapDisplacement_;
  hkVector4 previousProxyVelocity_;
  bool floorClass1_ = false;
  bool floorClass3_ = false;
  bool floorClass45_ = false;
  bool phantomsInWorld_ = false;
  ChrInsProxyListener* listener_ = nullptr;
  tl_uint32 stepCounter_ = 0;
  hkVector4 groundAnchor_;
  hkVector4 slideVelocity_;
  hkVector4 wallContactNormal_;
  hkVector4 wallContactPosition_;
  hkVector4 groundNormal_{0, 1, 0, 0};
  hkVector4 fallAcceleration_;
  float fallTime_ = 0;
  float airTime_ = 0;
  float turnSpeed_ = 0;
  tl_uint32 filterInfo_;
  tl_uint32 secondFilterInfo_;
  tl_uint32 wantedFilterInfo_;
  tl_uint32 appliedFilterInfo_;
  tl_uint32 detectionMaterial_ = 0;
  tl_int16 floorPartIndex_ = -1;
  tl_uint32 floorMaterial_ = 0;
  float floorAlpha_ = -1.0f;
  void* floorPart_ = nullptr;
  tl_int16 floorPartKind_ = -1;
  bool groundedThisStep_ = false;
  bool positionSet_ = true;
  HavokCharaInitParam param_;
  void* owner_;
  hkVector4 proxyPositionSnapshot_;
  DbgMenuStaticLabelNode* debugPage_ = nullptr;
  float slopeAngle_ = 0;
};

}  // namespace NS_ZARN
