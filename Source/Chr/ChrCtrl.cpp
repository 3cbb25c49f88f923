/*
 * Drives one character: it turns the manipulator's input into movement, turning, actions and
 * animation. SetManipulator stores the input source and the animation sizes, Setup builds the
 * animation, ragdoll and walk parts from them, and Release takes these down again. In each frame
 * Update reads the input, decides what is allowed and applies the movement; PostUpdate then takes
 * over the physics result, rebuilds the model matrix and steps the actions. Values that must
 * outlast a Release, such as animation id offsets and ragdoll settings, are kept in the
 * character's backup record.
 */
#include "Source/Chr/ChrCtrl.h"

#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Matrix.h"
#include "Source/Anim/AniSklToMdlMtx.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Anim/ChrAnimTable.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrMatrixOps.h"
#include "Source/Res/Model/HkxPwvResCap.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace {
constexpr double kChrCtrlPi = 3.14159265358979323846;
constexpr Vec4 kZero = {0.0f, 0.0f, 0.0f, 0.0f};

// The rotation part of m applied to v (w 0).
Vec4 RotateByMatrix(const Mtx34& m, const Vec4& v) {
  Vec4 out = kZero;
  tl_float32* o = &out.x;
  for (int r = 0; r < 3; ++r) o[r] = m.m[r][0] * v.x + m.m[r][1] * v.y + m.m[r][2] * v.z;
  return out;
}

tl_float32 Length3(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
}  // namespace

namespace NS_ZARN {

ChrCtrl::ChrCtrl()
    : warpPosition(kZero),
      warpAngles(kZero),
      knockbackDir{0.0f, 0.0f, 1.0f, 0.0f},
      ragdollAnchor(kZero) {
  Mtx34SetIdentity(&modelMatrix);
  Mtx34SetIdentity(&invModelMatrix);
  for (Vec4& v : rootMotion) v = kZero;
  for (Vec4& v : correctionMove) v = kZero;
  SetTurnEnabled(true);
  // Made last: the action control receives the finished controller.
  actionCtrl = new (16, TLGetDefaultHeap()) ActionCtrl(this);
}

ChrCtrl::~ChrCtrl() {
  // Runs before the deletes because it still needs the character, the ragdoll, the physics body
  // and the action control.
  ChrCtrl::Release();
  if (chrIns && chrIns->backup) {
    // The saved ragdoll bone flags of the character's data record.
    TLDeallocate(chrIns->backup->ragdollParams);
    // The record belongs to the character, so it must not keep a pointer to the freed block.
    chrIns->backup->ragdollParams = nullptr;
  }
  // A ragdoll that no release step took down.
  TLDelete(ragdoll);
  ragdoll = nullptr;
  TLDelete(actionCtrl);
  actionCtrl = nullptr;
  TLDelete(havokChara);
  havokChara = nullptr;
  RemoveDebugMenu();
}

// ---- lifecycle

void ChrCtrl::Setup() {
  if (!chrIns) return;
  ChrCtrlChrLinks& links = GetChrCtrlChrLinks();
  AnimPackageCapsule* skeleton = links.GetSkeletonResource(*chrIns);
  // Without a skeleton nothing below is done, so the character gets no ragdoll, walk animation or
  // phantoms either.
  if (!skeleton) return;
  animCtrl = AnimCtrl::Create(skeleton, TLGetDefaultHeap(), static_cast<tl_uint32>(animSlotCount),
                              static_cast<tl_uint32>(animPackageCount), chrIns->IsPlayerIns());
  if (animCtrl) {
    animCtrl->SetOwnerName(name.c_str());
    if (ChrAnimTable* table = animCtrl->GetTable()) table->RefreshActivePackage();
    // The mediator works on the animation control and exists only together with it; the play
    // methods test for it and return an invalid handle without it.
    animMediator = AnimMediator::Create(animCtrl, TLGetDefaultHeap());
  }
  GetChrCtrlMotion().CreateRagdoll(*this);
  walkAnim = CreateWalkAnim();
  if (actionCtrl) actionCtrl->Setup();
  if (havokChara) {
    havokChara->AddPhantoms();
    havokChara->RefreshGroundFlag();
  }
  appliedCollisionFlags = 0xFFFF;
  GetChrCtrlMotion().UpdateCollisionFilter(*this);
  // Puts back the offsets that Release saved, so they survive a teardown and a new Setup.
  if (animCtrl && chrIns->backup)
    for (tl_int32 i = 0; i < 4; ++i) animCtrl->SetAnimIdOffset(i, chrIns->backup->animIdOffsets[i]);
  sklToMdl = links.GetSkeletonToModelMap(*chrIns);
}

void ChrCtrl::Release() {
  // Must come before the animation control is destroyed below. A second Release, such as the
  // destructor's, finds no control and leaves the saved offsets as they are.
  if (chrIns && animCtrl && chrIns->backup)
    for (tl_int32 i = 0; i < 4; ++i) chrIns->backup->animIdOffsets[i] = animCtrl->GetAnimIdOffset(i);
  // The parameters are unlinked while the ragdoll still exists; their block stays in the backup
  // record until the destructor frees it.
  if (ragdoll) ragdoll->UnlinkParams();
  ragdollParams = nullptr;
  sklToMdl = nullptr;  // kept with the model, which may go after the controller's side
  GetChrCtrlMotion().ReleaseRagdoll(*this);
  if (havokChara) havokChara->RemovePhantoms();
  if (actionCtrl) actionCtrl->Release();
  TLDelete(walkAnim);
  walkAnim = nullptr;
  // The mediator was made on top of the animation control, so it goes first.
  if (animMediator) AnimMediator::Destroy(animMediator);
  animMediator = nullptr;
  if (animCtrl) AnimCtrl::Destroy(animCtrl);
  animCtrl = nullptr;
}

// Only stores the values. Setup reads the name and both counts when it creates the animation
// control, so this has to be called before it.
void ChrCtrl::SetManipulator(const tl_wchar* ctrlName, ChrManipulator* m, tl_int32 slotCount, tl_int32 packageCount) {
  name = ctrlName ? ctrlName : u"";
  manipulator = m;
  animSlotCount = slotCount;
  animPackageCount = packageCount;
}

void ChrCtrl::ResetPosition() {
  if (havokChara) havokChara->ResetPlacement();
  if (actionCtrl) actionCtrl->ResetComboInput();
  // Comes after the physics placement has been reset, so that the matrix is built from the new
  // state.
  GetChrCtrlMotion().UpdateModelMatrix(*this, true);
  if (animCtrl && ragdoll) ragdoll->SetResetFlag();
}

void ChrCtrl::ResetActions() {
  if (actionCtrl) actionCtrl->ForceNeutral();
}

// ---- playing

MediatorHandle ChrCtrl::PlayAnim(tl_int32 animId, tl_int32 mediatorSlot, tl_int8 loop, tl_float32 blendTime,
                                 tl_int32 maskIndex) {
  if (!animMediator || mediatorSlot < 0 || mediatorSlot >= AnimMediator::kSlotCount) return kInvalidMediatorHandle;
  const tl_uint8 skipByte = animCtrl ? animCtrl->GetAnimSkipByte(animId) : 0;
  // Only skip bytes 0 and 1 have a factor; any higher value gives 0. A missing animation control
  // counts as byte 0.
  const tl_float32 skipFactor = skipByte <= 1 ? GetAnimSkipFactor(skipByte) : 0.0f;
  return animMediator->Request(mediatorSlot, animId, blendTime, skipFactor, loop, maskIndex);
}

MediatorHandle ChrCtrl::PlayAnimNoBlend(tl_int32 animId, tl_int32 mediatorSlot, tl_int8 loop) {
  if (!animMediator || mediatorSlot < 0 || mediatorSlot >= AnimMediator::kSlotCount) return kInvalidMediatorHandle;
  return animMediator->RequestSynced(mediatorSlot, animId, loop);
}

MediatorHandle ChrCtrl::SetSubAnim(tl_int32 animId, tl_int32 mediatorSlot, tl_int8 loop, tl_float32 masterWeight,
                                   bool partial, tl_int32 subIndex) {
  if (!animMediator || mediatorSlot < 0 || mediatorSlot >= AnimMediator::kSlotCount) return kInvalidMediatorHandle;
  return animMediator->SetSubAnim(subIndex, mediatorSlot, animId, loop, masterWeight, partial);
}

MediatorHandle ChrCtrl::PlayAnimHeld(tl_int32 animId, tl_int32 mediatorSlot, tl_int32 syncSource, tl_int8 loop,
                                     tl_int32 maskIndex) {
  if (!animMediator || mediatorSlot < 0 || mediatorSlot >= AnimMediator::kSlotCount) return kInvalidMediatorHandle;
  // Starts with no blend time and no skip, then ties the animation to the sync source if the
  // request gave a valid handle.
  const MediatorHandle h = animMediator->Request(mediatorSlot, animId, 0.0f, 0.0f, loop, maskIndex);
  if (animMediator->IsHandleValid(h)) animMediator->SetSyncSource(h, syncSource);
  return h;
}

void ChrCtrl::ReplayStayAnim() {
  // An id of 0 or below means there is no stay animation. Otherwise the same one is started on
  // slots 23 and 8, without blending.
  if (!spStayCtrl.record || spStayCtrl.record->stayAnimId <= 0) return;
  PlayAnim(spStayCtrl.record->stayAnimId, 23, 1, 0.0f, 0);
  PlayAnim(spStayCtrl.record->stayAnimId, 8, 1, 0.0f, 0);
}

// ---- the frame

void ChrCtrl::Update(tl_float32 dt) {
  ChrManipulator* m = GetActiveManipulator();
  // A network-driven manipulator is updated whatever the control flags say, leaves the weapon hand
  // alone and moves the character even at 0 hp.
  const bool networkDriven = m && m->IsNetworkDriven();
  ActionFlags* flags = GetActionFlags();
  ChrCtrlMotion& motion = GetChrCtrlMotion();
  ChrCtrlChrLinks& links = GetChrCtrlChrLinks();

  // 1. The manipulator.
  if (m && ((ctrlFlags & 0x03) == 0x03 || networkDriven)) m->Update(dt, this);

  // 2. Which hand the weapon functions of the pad address.
  if (m && !networkDriven && flags) {
    // The hand may change while bit 0x100 is clear; when it is set, only the input test or a
    // cancel into the left weapon function opens it.
    const bool open = !(flags->controlFlags & 0x100u) || flags->IsVaRerezInput() || flags->isCancelAtk[ReqLeftWeaponFunc];
    if (open) {
      // Only a fresh press switches the hand, not a held button. Bit 0x200 set means right, and
      // right wins when both are pressed in the same frame.
      if (m->requests[ReqRightWeaponFunc] && !m->prevRequests[ReqRightWeaponFunc])
        flags->controlFlags |= 0x200u;
      else if (m->requests[ReqLeftWeaponFunc] && !m->prevRequests[ReqLeftWeaponFunc])
        flags->controlFlags &= ~0x200u;
    }
  }

  // 3. The knockback of this frame.
  const Vec4 knockback = motion.ComputeKnockback(*this, dt);
  if (havokChara) havokChara->AddDisplacement(knockback);

  // 4-5. Movement inputs and permissions.
  const Vec4 angles = GetAngles();
  // The target angles start as the current ones, so without input there is no turn to make.
  Vec4 move = kZero, look = kZero, lookTarget = kZero, targetAngles = angles;
  ChrCtrlPermissions allowed;
  // A dead character that is not network-driven skips this block: its move and look stay zero, it
  // gets no automatic turn, and the permissions keep their defaults.
  if (m && ((chrIns && chrIns->hp > 0) || networkDriven)) {
    // The manipulator gives its direction in world space; the inverse model matrix brings it into
    // the character's own space.
    move = RotateByMatrix(invModelMatrix, m->moveDir);
    if (chrIns && links.IsPlanarMovement(*chrIns)) {
      // Flattens the move but keeps its strength: (3, 4, 0) has length 5 and flat length 3, so x
      // becomes 3 * 5 / 3 = 5 and y 0. A purely vertical move has no flat direction and becomes
      // zero.
      const tl_float32 length = Length3(move);
      const tl_float32 flat = std::sqrt(move.x * move.x + move.z * move.z);
      move.y = 0.0f;
      if (flat > 0.0f) {
        move.x *= length / flat;
        move.z *= length / flat;
      }
    }
    look = lookTarget = m->lookAngles;
    // Only the look target is snapped to steps; the look itself keeps the received yaw.
    if (networkDriven) lookTarget.y = QuantiseNetLookYaw(m->lookAngles.y, GetNetTurnFactor());
    targetAngles = m->targetAngles;

    ChrCtrlPermissionInput in;
    in.actionFlagBit0 = flags && (flags->actionFlags & 1u);
    in.moveAllowedDefault = moveAllowedDefault;
    if (chrIns) {
      in.specialState15 = links.HasSpecialEffectState(*chrIns, 15);
      if (const NpcParamRef* ref = chrIns->GetNpcParamRef()) {
        in.hasParamRef = true;
        in.paramRowMissing = !ref->row;
        in.walkAnimType = ref->row.U8(304, 0);
      }
      in.ladderStateByteSet = links.LadderStateByteSet(*chrIns);
    }
    in.moveOnlyInBattle = moveOnlyInBattle;
    in.battleState = m->IsBattleState();
    // -1 stands for no ladder, also when there is no action control to ask.
    in.ladderState = flags ? flags->ladderState : -1;
    in.moveLocked = moveLocked;
    in.ctrlFlags = ctrlFlags;
    in.networkDriven = networkDriven;
    const bool noMoveBit = chrIns && links.NoMoveBit(*chrIns);
    // The global switch spares local and remote players; the character's own bit above holds for
    // any character.
    const bool debugNoMove =
        links.AllNoMove() && !(chrIns && (chrIns->IsLocalPlayer() || chrIns->IsRemotePlayer()));
    in.noMove = noMoveBit || debugNoMove;
    allowed = EvaluateChrCtrlPermissions(in);
    if (in.noMove) {
      // Denying the permissions is not enough: the inputs are cleared too, as they are handed on
      // separately. The target angles fall back to the current ones unless the character's angle
      // bit is set.
      move = look = kZero;
      if (!(chrIns && links.KeepAnglesBit(*chrIns))) targetAngles = angles;
    }

    // 6. The automatic turn.
    const Vec4 autoTurn = GetAutoTurn(dt, allowed.turnAllowed);
    look.x += autoTurn.x;
    look.y += autoTurn.y;
    look.z += autoTurn.z;
  }


  // 7. The dash request of the walk animation.
  if (m && walkAnim) {
    // A dash needs at least 1 stamina and no running recovery delay. A remote player's request is
    // taken without this check.
    const bool staminaLeft = chrIns && chrIns->stamina >= 1 && !(links.GetStaminaRecoveryDelay(*chrIns) > 0.0f);
    const bool remote = chrIns && chrIns->IsRemotePlayer();
    walkAnim->SetDashRequested(m->dashRequest && (staminaLeft || remote));
  }

  // 8-10.
  UpdateMoveAndTurn(dt, move, look, lookTarget, targetAngles, allowed.moveAllowed, allowed.turnAllowed,
                    networkDriven);
  canMoveLast = allowed.moveAllowed;
  turnAllowedLast = allowed.turnAllowed;
  UpdateAnimation(dt);

  // 11. The moving platform, and the network correction it did not take.
  const Vec4 correction = m ? m->positionCorrection : kZero;
  // The platform step receives the correction first; it is added to the physics position below
  // only if that step did not place the character.
  const bool placed = chrIns && links.StepMovingPlatform(*chrIns, correction, dt);
  if (m && networkDriven && !placed && havokChara) {
    const Vec4 p = havokChara->GetPosition();
    SetPhysicsPosition(Vec4{p.x + correction.x, p.y + correction.y, p.z + correction.z, p.w});
  }

  // 12-13.
  motion.ApplyMovement(*this, dt);
  // Bit 2 holds for one Update and is cleared last, so that every step above can still see it.
  ctrlFlags &= static_cast<tl_uint8>(~0x04u);
}

void ChrCtrl::PostUpdate(tl_float32 dt) {
  ChrCtrlMotion& motion = GetChrCtrlMotion();
  if (havokChara) havokChara->PostStep();
  // The ragdoll is followed before the model matrix is rebuilt, and the events and actions below
  // then work with this frame's matrix.
  if (ragdollRequest == 1) motion.FollowRagdoll(*this);
  motion.UpdateModelMatrix(*this, false);
  motion.ApplyTimeActEvents(*this);
  ActionFlags* flags = GetActionFlags();
  if (flags) {
    // The last values change only on a level of 1 or more, so they outlast the frames in which the
    // flags are back at 0.
    if (flags->damageLevel >= 1) lastDamageLevel = flags->damageLevel;
    if (flags->guardLevel >= 1) lastGuardLevel = flags->guardLevel;
    if (flags->atkAttr >= 1) lastAtkAttr = flags->atkAttr;
    if (flags->spAttr >= 1) lastSpAttr = flags->spAttr;
  }
  if (ChrManipulator* m = GetActiveManipulator()) {
    UpdateLandingAndActions(dt, m);
    // The action step may have switched the manipulator.
    if (ChrManipulator* now = GetActiveManipulator()) now->PostUpdate(this);
  }
  motion.StepDamageTest(*this, dt);
  // The override holds until this frame's action step is done.
  padRequestOverride = -1;
  ChrManipulator* m = GetActiveManipulator();
  // Written after the action step, so the test values are first seen by the step of the next
  // frame.
  if (damageTest.enabled && m && m->actionButton && actionCtrl) {
    ActionFlags& f = actionCtrl->flags;
    if (damageTest.headShot) f.actionBits |= 1u << 5;
    else f.actionBits &= ~(1u << 5);
    f.damageLevel = damageTest.damageLevel;
    f.guardLevel = damageTest.guardLevel;
    f.damageDir = damageTest.damageDir;
  }
}

tl_int32 ChrCtrl::UpdateLandingAndActions(tl_float32 dt, ChrManipulator* m) {
  // Runs before the action step, so a landing is already known to the actions of the same frame.
  if (havokChara && chrIns && havokChara->GetGroundContact() && havokChara->IsFallDisplacementZero() &&
      GetChrCtrlChrLinks().WorldPhysicsBit(*chrIns)) {
    const tl_float32 h = GetFallHeight();
    if (h > 0.0f) {
      GetChrCtrlChrLinks().OnLanded(*chrIns, h);
      ChrManipulator* active = GetActiveManipulator();
      // The character is told of every landing from a height above 0, the manipulator only of
      // those that pass the height rule. It is fetched again because the landing call may have
      // changed it.
      if (active && LandingNotifiesManipulator(h)) active->OnLanded();
    }
  }
  return actionCtrl ? actionCtrl->Step(dt, m) : 0;
}

void ChrCtrl::UpdateAnimation(tl_float32 dt) { GetChrCtrlMotion().UpdateAnimation(*this, dt); }

// ---- queries and small operations

ActionFlags* ChrCtrl::GetActionFlags() const { return actionCtrl ? &actionCtrl->flags : nullptr; }

Vec4 ChrCtrl::GetAngles() const { return havokChara ? havokChara->GetAngles() : kZero; }

// Takes the pitch back out of the model matrix by rotating with the negated x angle, then replaces
// the translation with the character's model point.
void ChrCtrl::GetWorldMatrix(Mtx34* out) const {
  *out = modelMatrix;
  const Vec4 angles = GetAngles();
  RotateMatrixByAngles(out, Vec4{-angles.x, 0.0f, 0.0f, 0.0f});
  if (chrIns) {
    tl_float32 point[4];
    chrIns->GetModelPointWorld(point);
    for (int r = 0; r < 3; ++r) out->m[r][3] = point[r];
  }
}

Vec4 ChrCtrl::GetFaceDirection() const {
  Mtx34 world;
  GetWorldMatrix(&world);
  // The character faces along its negative Z axis, hence the negated third column.
  return NegatedThirdColumn(world);
}

// Only notes the warp as pending; the position does not change here. A second request before it is
// carried out replaces the first.
void ChrCtrl::RequestWarp(const Vec4& position, const Vec4& angles) {
  warpPending = true;
  warpPosition = position;
  warpAngles = angles;
  // Element [1][3] is the current height: going from 5 to 3 reports a downward warp, going up or
  // staying level does not.
  if (modelMatrix.m[1][3] > position.y) OnWarpDown();
}

namespace {
// The row positions of the move-parameter fields 0..8.
constexpr tl_uint32 kMoveParamFieldAt[9] = {40, 44, 48, 52, 72, 120, 124, 128, 132};
// Maps a field number to its byte position in the row: field 4 is read at 72. A missing row or a
// number outside 0..8 gives -1.
tl_int32 MoveParamField(const SoloRow& row, tl_int32 n) {
  return row && n >= 0 && n < 9 ? row.S32(kMoveParamFieldAt[n], -1) : -1;
}
}  // namespace

tl_int32 ChrCtrl::GetMoveParamField(tl_int32 n) const {
  return MoveParamField(SoloFindRow(kSoloMoveParam, GetMoveParamId()), n);
}

tl_int32 ChrCtrl::GetMoveParamLinkedField(tl_int32 n) const {
  const SoloRow row = SoloFindRow(kSoloMoveParam, GetMoveParamId());
  if (!row) return -1;
  // The row at 136 names another row of the same table. The link is followed once, and a missing
  // target gives -1.
  return MoveParamField(SoloFindRow(kSoloMoveParam, row.S32(136, -1)), n);
}

void ChrCtrl::SetTurnEnabled(bool on) {
  // The dash time is cleared only on a real change, so setting the same value every frame does not
  // disturb a dash.
  if (on != turnEnabled && walkAnim) walkAnim->ClearDashTime();
  turnEnabled = on;
}

void ChrCtrl::SetPhysicsPosition(const Vec4& position) {
  if (havokChara) havokChara->SetPosition(position);
}

tl_float32 ChrCtrl::GetFallHeight() const { return GetChrCtrlMotion().GetFallHeight(*this); }

bool ChrCtrl::HasMoveInput() const {
  const ActionFlags* flags = GetActionFlags();
  const ChrManipulator* m = GetActiveManipulator();
  // The action flag alone is not enough; the manipulator must also give a direction that is not
  // zero.
  return flags && m && (flags->actionFlags & (1u << 5)) && Length3(m->moveDir) != 0.0f;
}

tl_uint8 ChrCtrl::GetRagdollBoneFlag(tl_int32 bone) const {
  return ragdollParams ? ragdollParams->GetRigidKind(bone) : 0;  // 0 outside the entries
}

void ChrCtrl::SetRagdollBoneFlag(tl_int32 bone) {
  if (!ragdoll) return;
  tl_int32 count = 0;
  // The array belongs to the ragdoll, which also tells its length; a bone outside it is ignored.
  // Only bit 0 is set and the other bits stay.
  tl_uint8* bones = ragdoll->GetBoneFlags(&count);
  if (bones && bone >= 0 && bone < count) bones[bone] |= 1u;
}

// Written to the backup record as well as to the ragdoll, so the setting is kept even while there
// is no ragdoll.
void ChrCtrl::SetRagdollKeep(bool on) {
  if (chrIns && chrIns->backup) chrIns->backup->spare = on ? 1 : 0;  // the saved keep byte
  if (ragdoll) ragdoll->SetKeep(on);
}

void ChrCtrl::SetRagdollSecondState(tl_int32 value) {
  if (chrIns && chrIns->backup) chrIns->backup->ragdollInsState = value;
  if (ragdoll) ragdoll->SetSecondState(value);
}

// A character without a ragdoll counts as off.
bool ChrCtrl::IsRagdollOff() const { return !ragdoll || ragdoll->IsOff(); }

// These queries also answer without a walk animation: -1 stands for no gait or animation, and the
// rest give 0 or false.
tl_int32 ChrCtrl::GetWalkGait() const { return walkAnim ? walkAnim->GetGait() : -1; }
tl_float32 ChrCtrl::GetWalkBlendRate() const { return walkAnim ? walkAnim->GetBlendRate() : 0.0f; }
tl_int32 ChrCtrl::GetLocomotionAnimId() const { return walkAnim ? walkAnim->GetLocomotionAnimId() : -1; }
tl_int32 ChrCtrl::GetLocomotionLoopCount() const { return walkAnim ? walkAnim->GetLocomotionLoopCount() : 0; }
bool ChrCtrl::IsSuperDashing() const { return walkAnim && walkAnim->IsSuperDashing(); }
bool ChrCtrl::IsWalkOutOfIdleCycle() const { return walkAnim && !walkAnim->IsMidIdleCycle(); }

// Without a physics body the translation of the model matrix stands in, for the previous position
// as well, so such a character seems not to have moved.
Vec4 ChrCtrl::GetPhysicsPosition() const {
  if (havokChara) return havokChara->GetPosition();
  return TranslationAsPoint(modelMatrix);
}

Vec4 ChrCtrl::GetPhysicsPreviousPosition() const {
  if (havokChara) return havokChara->GetPreviousPosition();
  return TranslationAsPoint(modelMatrix);
}

// A character without a physics body counts as standing, so it is never taken for falling here.
bool ChrCtrl::StandsOnGround() const { return !havokChara || havokChara->StandsOnGround(); }

Vec4 ChrCtrl::GetUpVector() const { return Vec4{modelMatrix.m[0][1], modelMatrix.m[1][1], modelMatrix.m[2][1], 0.0f}; }

Vec4 ChrCtrl::GetNegatedRightVector() const {
  return Vec4{-modelMatrix.m[0][0], -modelMatrix.m[1][0], -modelMatrix.m[2][0], 0.0f};
}

Vec4 ChrCtrl::GetNegatedForwardVector() const { return NegatedThirdColumn(modelMatrix); }

void ChrCtrl::OnActionAnimStarted() {
  if (actionCtrl) actionCtrl->OnActionAnimChanged(true);
}

tl_int32 ChrCtrl::FindSkeletonBone(const char* boneName) const {
  const hkaSkeleton* skeleton = animCtrl ? animCtrl->GetSkeleton() : nullptr;
  return skeleton && boneName ? skeleton->findBone(boneName) : -1;
}

// Returns the model matrix in any case, even when there was no pose to apply. Without a skeleton
// map the animation control is given null.
const Mtx34& ChrCtrl::ApplyPoseToModel(MdlMtx* matrices) {
  if (animCtrl && matrices) animCtrl->ApplyPoseToMdlMtx(matrices, sklToMdl ? sklToMdl->GetMap() : nullptr);
  return modelMatrix;
}

// ---- the shared rules

ChrCtrlPermissions EvaluateChrCtrlPermissions(const ChrCtrlPermissionInput& in) {
  ChrCtrlPermissions p;
  p.turnAllowed = !in.actionFlagBit0;                                           // a
  p.moveAllowed = in.moveAllowedDefault;                                        // a
  if (in.specialState15) p.moveAllowed = false;                                 // b
  if (in.hasParamRef && (in.paramRowMissing || in.walkAnimType == 0)) p = {};   // c
  if (in.moveOnlyInBattle && !in.battleState) p.moveAllowed = false;            // d
  if (in.ladderState != -1) p.turnAllowed = false;                              // e
  // Both low control flag bits must be set; a value of 1 or 2 denies moving and turning.
  if (in.moveLocked || (in.ctrlFlags & 0x03) != 0x03) p = {};                   // f
  if (in.networkDriven) p = {true, true};                                       // g
  if (in.ladderStateByteSet) p = {};                                            // h
  if (in.noMove) p = {};                                                        // i
  return p;
}

// Snaps the yaw to 45, 90 or 180 degrees by its size after scaling. With factor 1, 0.7 rad is
// about 40 degrees and gives pi / 4, and -1.5 rad is about 86 and gives -pi / 2.
tl_float32 QuantiseNetLookYaw(tl_float32 yaw, tl_float32 turnFactor) {
  const double d = std::fabs(static_cast<double>(turnFactor) * yaw * 57.29578);
  const double sign = yaw > 0.0f ? 1.0 : -1.0;
  if (d > 100.0) return static_cast<tl_float32>(sign * kChrCtrlPi);
  if (d > 60.0) return static_cast<tl_float32>(sign * kChrCtrlPi / 2.0);
  if (d > 30.0) return static_cast<tl_float32>(sign * kChrCtrlPi / 4.0);
  // Up to 30 degrees the yaw goes through as it came: the factor only decides the step and never
  // scales the result.
  return yaw;
}

}  // namespace NS_ZARN
