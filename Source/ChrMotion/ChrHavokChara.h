// The controller's physics character over the physics layer's character proxy: a
// HavokChara driven through the controller's frame steps. The step with the motion
// record begins the proxy's frame with this frame's root motion (the translation scaled
// by the displacement weight, the turn by the rotation weight, both back to 1 after),
// the proxy step runs it, the post-step takes the proxy's position back. The
// displacement the controller adds (knockback, motion targets) is the proxy's extra
// velocity of the next step.
//
// Runs on the thread of the world character update.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Havok/HavokChara.h"

namespace NS_ZARN {

class ChrIns;
class EnemyIns;
class PlayerIns;

// The creation record of a player from its physics description (filter info with bit
// 24 set, ground filter info, the description's flag byte).
HavokCharaInitParam MakePlayerHavokCharaParam(const PlayerIns& player);
// The creation record of an enemy from its physics set-up record (the capsule's height and
// radius, then the mass, from its NPC parameters; static and dynamic friction after them; filter info
// the collision kind with bit 24 set, ground filter info the set-up's second word).
HavokCharaInitParam MakeEnemyHavokCharaParam(const EnemyIns& enemy);

class ChrHavokChara : public ChrPhysicsChara {
 public:
  // The owner is the character the phantoms belong to.
  ChrHavokChara(const HavokCharaInitParam& param, void* owner);
  ~ChrHavokChara() override;

  HavokChara& GetChara() { return *chara_; }
  const HavokChara& GetChara() const { return *chara_; }

  Vec4 GetPosition() const override;
  Vec4 GetPreviousPosition() const override;
  Vec4 GetAngles() const override;
  tl_uint8 GetGroundContact() const override { return chara_->IsOnGround() ? 1 : 0; }
  // On ground and not sliding.
  bool StandsOnGround() const override { return chara_->IsOnGround() && !chara_->HasSlideVelocity(); }
  // Not falling: the proxy stands on ground.
  bool IsFallDisplacementZero() const override { return chara_->IsOnGround(); }
  void GetCapsule(tl_float32* radius, tl_float32* height) const override;
  void AddDisplacement(const Vec4& displacement) override;
  void SetPosition(const Vec4& position) override;
  void WarpTo(const Vec4& position) override;
  void ResetPlacement() override;
  void PostStep() override;
  void AddPhantoms() override { chara_->AddToWorld(); }
  void RemovePhantoms() override { chara_->RemoveFromWorld(); }
  // Adding the phantoms already asked the ground.
  void RefreshGroundFlag() override {}
  void BuildDebugMenu(DbgMenuNode* parent) override { chara_->BuildDebugMenu(parent); }

  void SetAngles(const Vec4& angles) override;
  // 1: the main phantom's filter info; 2: the ground filter info.
  tl_uint32 GetBaseFilterWord(tl_int32 which) const override;
  void SetFilterWords(tl_uint32 word1, tl_uint32 word2) override { chara_->SetFilterInfos(word1, word2); }
  bool IsFilterPending() const override { return chara_->GetWantedFilterInfo() != chara_->GetAppliedFilterInfo(); }
  void ApplyPendingFilter() override { chara_->ApplyFilterInfo(); }
  // Frozen: only a pending position reaches the proxy this frame.
  void SetFreeze(bool on) override { chara_->skipStep = on; }
  // The proxy's suspension is the character's first no-gravity byte or the dead-body
  // hold; the was-suspended byte is the character's second, cleared by the proxy on
  // landing.
  void SetGravitySuspended(bool on) override;
  void SetNoGravityBytes(tl_uint8 first, tl_uint8 second) override;
  void GetNoGravityBytes(tl_uint8 out[2]) const override;
  void SetGravityFactor(tl_float32 factor) override { chara_->gravityFactor = factor; }
  tl_float32 GetGravityFactor() const override { return chara_->gravityFactor; }
  void SetAppearanceYOnly(bool on) override { chara_->appearanceYOnly = on; }
  bool GetAppearanceYOnly() const override { return chara_->appearanceYOnly; }
  tl_uint8 GetCreationFlags() const override { return chara_->GetInitParam().flags; }
  void SetAirborne(bool on) override { chara_->inAir = on; }
  bool GetNoIntegrate() const override { return chara_->noIntegrate; }
  void SetNoIntegrate(bool on) override { chara_->noIntegrate = on; }
  // Seconds since the proxy last ended a step on ground.
  tl_float32 GetFallMeasure() const override { return chara_->GetAirTime(); }
  void PushPositionToProxy() override { chara_->ApplyPendingPosition(); }
  // Begins the proxy's frame; characters stepped at intervals or not driven here
  // (integrate) use the kit's own support handling.
  void Step(const Vec4* rootMotion, tl_float32 dt, bool integrate) override;
  void ProxyStep(tl_float32 dt) override { chara_->Update(dt); }
  void SetMotionWeights(tl_float32 rotation, tl_float32 displacement) override;
  Vec4 GetVelocity() const override;
  // The ground normal under the feet ((0, 1, 0) without ground).
  Vec4 GetGroundVector() const override;
  tl_float32 GetLastGroundHeight() const override { return groundHeight_; }
  tl_uint32 GetFloorMaterial() const override { return chara_->GetFloorMaterial(); }
  tl_float32 GetFloorAlpha() const override { return chara_->GetFloorAlpha(); }
  void* FindFloorHitPart() const override { return chara_->FindFloorHitPart(); }
  Vec4 GetLastGroundedPosition() const override {
    const hkVector4& p = chara_->GetGroundAnchor();
    return Vec4{p.x, p.y, p.z, 1.0f};
  }
  bool IsMatrixDirty() const override { return matrixDirty_; }
  void ClearMatrixDirty() override { matrixDirty_ = false; }
  void GetMatrix(Mtx34* out) const override { chara_->GetWorldMatrix(out); }
  // The character no longer slides on slopes.
  void ClearStepUp() override { chara_->slideOnSlopes = false; }
  void AttachProxyListener(ChrInsProxyListener* listener) override { chara_->AttachListener(listener); }
  void DetachProxyListener() override { chara_->DetachListener(); }
  Vec4 GetGroundNormal() const override {
    const hkVector4& n = chara_->GetGroundNormal();
    return Vec4{n.x, n.y, n.z, 0.0f};
  }

  tl_float32 GetRotationWeight() const { return rotationWeight_; }
  tl_float32 GetDisplacementWeight() const { return displacementWeight_; }

 private:
  HavokChara* chara_;
  tl_float32 rotationWeight_ = 1.0f;
  tl_float32 displacementWeight_ = 1.0f;
  tl_float32 groundHeight_;
  bool wasOnGround_ = false;
  bool matrixDirty_ = true;
  bool noGravity_ = false;  // the character's first no-gravity byte
  bool deadHold_ = false;   // the controller's dead-body hold
};

}  // namespace NS_ZARN
