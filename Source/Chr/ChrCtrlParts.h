// The parts of a character controller that live in other modules, as the controller
// drives them: the physics character, the ragdoll, the walk and turn animation, the
// motion, physics and reaction steps, and what the controller asks of its character.
//
// Each is a narrow interface. The physics character, the ragdoll and the walk
// animation are objects the controller owns (null when absent: every step that needs
// one skips). The motion steps and the character queries are installed links; their
// bases answer as the program does while those modules are absent (no knockback, no
// fall height, nothing placed, no special states).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class AniSklToMdlMtx;
class AnimPackageCapsule;
class ChrCtrl;
class ChrIns;
class ChrInsProxyListener;
class DbgMenuNode;
class HkxPwvResCap;

// The physics character: position, angles and ground state of one character in the
// physics world.
struct ChrPhysicsRecords;

class ChrPhysicsChara {
 public:
  // Frees the character code's records of this body (ChrPhysicsRecords.cpp).
  virtual ~ChrPhysicsChara();
  virtual Vec4 GetPosition() const = 0;
  virtual Vec4 GetPreviousPosition() const = 0;
  virtual Vec4 GetAngles() const = 0;
  // The ground-contact byte: set while the character stands on ground.
  virtual tl_uint8 GetGroundContact() const = 0;
  // Support byte set and slide byte clear.
  virtual bool StandsOnGround() const = 0;
  virtual bool IsFallDisplacementZero() const = 0;
  // The capsule's two values (radius, height).
  virtual void GetCapsule(tl_float32* radius, tl_float32* height) const = 0;
  // Adds to the displacement the next physics step applies.
  virtual void AddDisplacement(const Vec4& displacement) = 0;
  // The position becomes both the current and the warp position; the moved flags rise.
  virtual void SetPosition(const Vec4& position) = 0;
  // A warp: the position and the previous position become the point and the moved flags
  // rise, so that no movement is interpolated into the new place (the base: SetPosition).
  virtual void WarpTo(const Vec4& position) { SetPosition(position); }
  // Re-places the character at its own position and angles.
  virtual void ResetPlacement() = 0;
  // Takes the proxy's position after the physics step (unless frozen); the previous
  // position becomes the current one.
  virtual void PostStep() = 0;
  virtual void AddPhantoms() = 0;
  virtual void RemovePhantoms() = 0;
  virtual void RefreshGroundFlag() = 0;
  virtual void BuildDebugMenu(DbgMenuNode* parent) { (void)parent; }

  // ---- what the motion steps drive (ChrMotion.h); the bases are a body without physics
  virtual void SetAngles(const Vec4& angles) { (void)angles; }
  // Base filter word 1 or 2 the body was made with.
  virtual tl_uint32 GetBaseFilterWord(tl_int32 which) const { return (void)which, 0u; }
  virtual void SetFilterWords(tl_uint32 word1, tl_uint32 word2) { (void)word1, (void)word2; }
  // Whether the wanted filter info differs from the one its phantom has; applying it gives
  // the phantom the wanted one and remembers it.
  virtual bool IsFilterPending() const { return false; }
  virtual void ApplyPendingFilter() {}
  virtual tl_uint8 GetLowLayerByte() const { return 0; }
  virtual void SetFreeze(bool on) { (void)on; }
  // The controller's dead-body hold: while on, the step applies no gravity and the body
  // counts as on ground (whatever the character's own no-gravity byte says).
  virtual void SetGravitySuspended(bool on) { (void)on; }
  // The character's per-frame gravity values (its update's steps 10 to 12): the two
  // no-gravity bytes (the first suspends gravity while set, together with the dead-body
  // hold; the second, the was-suspended byte, the body clears itself when it lands), the
  // gravity factor and the appearance switch (turns about the Y axis only). The getters
  // answer what the body holds now; the bases are a body without physics.
  virtual void SetNoGravityBytes(tl_uint8 first, tl_uint8 second) { (void)first, (void)second; }
  virtual void GetNoGravityBytes(tl_uint8 out[2]) const { out[0] = out[1] = 0; }
  virtual void SetGravityFactor(tl_float32 factor) { (void)factor; }
  virtual tl_float32 GetGravityFactor() const { return 1.0f; }
  virtual void SetAppearanceYOnly(bool on) { (void)on; }
  virtual bool GetAppearanceYOnly() const { return false; }
  // The flag byte the body was made with (bit 2: its appearance turns about Y only).
  virtual tl_uint8 GetCreationFlags() const { return 0; }
  virtual void SetAirborne(bool on) { (void)on; }
  virtual bool GetNoIntegrate() const { return false; }
  virtual void SetNoIntegrate(bool on) { (void)on; }
  virtual tl_float32 GetFallMeasure() const { return 0.0f; }
  virtual void PushPositionToProxy() {}
  // The step with the motion record (translation, rotation, scale).
  virtual void Step(const Vec4* rootMotion, tl_float32 dt, bool integrate) { (void)rootMotion, (void)dt, (void)integrate; }
  virtual void ProxyStep(tl_float32 dt) { (void)dt; }
  // The factors of the next step's root rotation and displacement (back to 1 after it).
  virtual void SetMotionWeights(tl_float32 rotation, tl_float32 displacement) { (void)rotation, (void)displacement; }
  virtual Vec4 GetVelocity() const { return Vec4{0.0f, 0.0f, 0.0f, 0.0f}; }
  // The ground vector foot placement casts along (its y the further value).
  virtual Vec4 GetGroundVector() const { return Vec4{0.0f, -1.0f, 0.0f, 0.0f}; }
  virtual tl_float32 GetLastGroundHeight() const { return GetPosition().y; }
  // Where the character last stood on ground (the current position without physics).
  virtual Vec4 GetLastGroundedPosition() const { return GetPosition(); }
  // The map collision part under the feet, found by a physics query now; null: none.
  virtual void* FindFloorHitPart() const { return nullptr; }
  virtual bool IsMatrixDirty() const { return false; }
  virtual void ClearMatrixDirty() {}
  // The body's world matrix (rows: axes with the translation in column 3).
  virtual void GetMatrix(Mtx34* out) const;
  virtual void ClearStepUp() {}
  virtual void DebugDraw() const {}
  // The ground normal under the feet ((0, 1, 0) without ground).
  virtual Vec4 GetGroundNormal() const { return Vec4{0.0f, 1.0f, 0.0f, 0.0f}; }
  // The character's proxy listener joins or leaves the proxy (the body remembers it).
  virtual void AttachProxyListener(ChrInsProxyListener* listener) { (void)listener; }
  virtual void DetachProxyListener() {}

  // The material code and alpha of the floor under the feet (0 and -1 without one).
  virtual tl_uint32 GetFloorMaterial() const { return 0u; }
  virtual tl_float32 GetFloorAlpha() const { return -1.0f; }

  // Set by the map objects' post-update while a player's proxy box overlaps the world box
  // of a skinned object that animated this frame.
  tl_uint8 movingObjectFlag = 0;
  // The records the character code reads and writes of this body, made on first use
  // (ChrPhysicsRecords.h); owned.
  ChrPhysicsRecords* records = nullptr;
};

// The ragdoll of the character's model.
class ChrRagdoll {
 public:
  virtual ~ChrRagdoll() {}
  virtual void SetResetFlag() = 0;
  // Clears the parameter pointer and bit 0 (the parameter link).
  virtual void UnlinkParams() = 0;
  // Bit 1.
  virtual void SetKeep(bool on) = 0;
  virtual void SetSecondState(tl_int32 value) = 0;
  // Whether the ragdoll is switched off (mode 0).
  virtual bool IsOff() const = 0;
  // The per-bone flag bytes (bit 0: no hit) and their count.
  virtual tl_uint8* GetBoneFlags(tl_int32* count) = 0;
  // The bone table the ragdoll took (null when it has none or dropped one that does not
  // fit its bodies): what the controller links as its ragdoll parameters.
  virtual const HkxPwvResCap* GetParams() const { return nullptr; }
  virtual void BuildDebugMenu(DbgMenuNode* parent) { (void)parent; }
  virtual void RefreshDebugMenu() {}

  // ---- what the motion steps drive (ChrMotion.h)
  virtual tl_int32 GetSecondState() const { return 0; }
  virtual bool GetKeep() const { return false; }
  virtual void AddToWorld() {}
  virtual tl_int32 GetMode() const { return 0; }
  // Modes 0..4.
  virtual void SetMode(tl_int32 mode) { (void)mode; }
  virtual void SetBlend(tl_float32 weight) { (void)weight; }
  virtual void SetFilterWord(tl_uint32 word) { (void)word; }
  virtual void SetFrameByte(tl_uint8 value) { (void)value; }
  // Bit 2: follow the animation only.
  virtual void SetBit2(bool on) { (void)on; }
  // The bone-group mask of the ragdoll's bodies (time-act type 235, event scripts).
  virtual void SetBoneGroupMask(tl_uint32 mask) { (void)mask; }
  virtual bool IsActive() const { return false; }
  // The root's world position; false when the ragdoll has none.
  virtual bool GetRootPosition(Vec4* out) const { return (void)out, false; }
  // The drives by the character's update interval.
  virtual void DriveInactive() {}
  virtual void DriveAnimated(const Vec4& rootTarget, bool fallMeasureBelowOne) { (void)rootTarget, (void)fallMeasureBelowOne; }
  virtual void DriveInterval(tl_float32 time, bool blendBitClear) { (void)time, (void)blendBitClear; }
  virtual void DebugDraw() const {}
};

// The walk and turn animation object.
class ChrWalkAnim {
 public:
  virtual ~ChrWalkAnim() {}
  virtual void SetDashRequested(bool on) = 0;
  virtual void ClearDashTime() = 0;
  virtual tl_int32 GetGait() const = 0;
  virtual tl_float32 GetBlendRate() const = 0;
  virtual tl_int32 GetLocomotionAnimId() const = 0;
  virtual tl_int32 GetLocomotionLoopCount() const = 0;
  virtual bool IsSuperDashing() const = 0;
  virtual bool IsMidIdleCycle() const = 0;
  virtual void AddDebugPage(DbgMenuNode* parent) { (void)parent; }
  // The dash and super-dash times (the walk state reads them).
  virtual tl_float32 GetDashTime() const { return 0.0f; }
  virtual tl_float32 GetSuperDashTime() const { return 0.0f; }
};

// The controller's motion, physics and reactions, in the steps its frame calls them.
class ChrCtrlMotion {
 public:
  virtual ~ChrCtrlMotion() {}
  // This frame's knockback velocity.
  virtual Vec4 ComputeKnockback(ChrCtrl& ctrl, tl_float32 dt) {
    (void)ctrl, (void)dt;
    return Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  }
  // The mediator and animation update, the pose and the displacement.
  virtual void UpdateAnimation(ChrCtrl& ctrl, tl_float32 dt) { (void)ctrl, (void)dt; }
  virtual void ApplyMovement(ChrCtrl& ctrl, tl_float32 dt) { (void)ctrl, (void)dt; }
  virtual void FollowRagdoll(ChrCtrl& ctrl) { (void)ctrl; }
  virtual void UpdateModelMatrix(ChrCtrl& ctrl, bool force) { (void)ctrl, (void)force; }
  virtual void ApplyTimeActEvents(ChrCtrl& ctrl) { (void)ctrl; }
  virtual void StepDamageTest(ChrCtrl& ctrl, tl_float32 dt) { (void)ctrl, (void)dt; }
  virtual tl_float32 GetFallHeight(const ChrCtrl& ctrl) { return (void)ctrl, 0.0f; }
  virtual void CreateRagdoll(ChrCtrl& ctrl) { (void)ctrl; }
  virtual void ReleaseRagdoll(ChrCtrl& ctrl) { (void)ctrl; }
  virtual void UpdateCollisionFilter(ChrCtrl& ctrl) { (void)ctrl; }
};

// What the controller asks of its character beyond the character core's own members.
class ChrCtrlChrLinks {
 public:
  virtual ~ChrCtrlChrLinks() {}
  // Enemies whose parameters ask for movement in the horizontal plane.
  // Default: false: no NPC parameter field (nor any other character rule) asks for
  // planar movement, so a move vector keeps its height.
  virtual bool IsPlanarMovement(const ChrIns& chr) { return (void)chr, false; }
  virtual bool HasSpecialEffectState(const ChrIns& chr, tl_int32 state) { return (void)chr, (void)state, false; }
  virtual bool NoMoveBit(const ChrIns& chr) { return (void)chr, false; }
  // Default: false: no character rule lays out a keep-angles bit among the character's
  // flags, so a frozen character turns back to its current angles.
  virtual bool KeepAnglesBit(const ChrIns& chr) { return (void)chr, false; }
  // The flag that lets the physics character act (landing, the immobile switch).
  // Default: true: no character rule lays out a bit that takes world physics away, so
  // every character lands and the immobile switch freezes it.
  virtual bool WorldPhysicsBit(const ChrIns& chr) { return (void)chr, true; }
  // Whether the character has a ladder state whose state byte is non-zero: the motion
  // links' ladder state byte (ChrMotion.h), the one the controller's time-act step reads.
  virtual bool LadderStateByteSet(const ChrIns& chr);
  // The time the super dash stays disabled after it emptied the stamina.
  virtual tl_float32 GetStaminaRecoveryDelay(const ChrIns& chr);
  // The debug switch "All No Move".
  virtual bool AllNoMove() { return false; }
  // The character's ride on a moving map object (ChrIns::RideMovingObject) at its
  // position plus the correction; whether it placed the character itself.
  virtual bool StepMovingPlatform(ChrIns& chr, const Vec4& correction, tl_float32 dt);
  // The landing handler (fall damage).
  virtual void OnLanded(ChrIns& chr, tl_float32 fallHeight) { (void)chr, (void)fallHeight; }
  // The skeleton resource of the character's model capsule: null unless the capsule is
  // loaded and carries one.
  virtual AnimPackageCapsule* GetSkeletonResource(ChrIns& chr) { return (void)chr, nullptr; }
  // The resource record's skeleton-to-model bone map (null without one).
  virtual const AniSklToMdlMtx* GetSkeletonToModelMap(ChrIns& chr) { return (void)chr, nullptr; }
};

ChrCtrlMotion& GetChrCtrlMotion();
void SetChrCtrlMotion(ChrCtrlMotion* motion);
ChrCtrlChrLinks& GetChrCtrlChrLinks();
void SetChrCtrlChrLinks(ChrCtrlChrLinks* links);

}  // namespace NS_ZARN
