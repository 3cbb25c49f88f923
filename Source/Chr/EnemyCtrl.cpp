// The enemy controller (EnemyCtrl.h).
#include "Source/Chr/EnemyCtrl.h"

#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrMotion.h"
#include "Source/Chr/EnemyTurnAnim.h"
#include "Source/Chr/WalkAnim.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {
// Stands for the error of a leg without a hit: being the largest finite float, it drops out of the
// minimum in UpdateFoot.
constexpr tl_float32 kEcNoHit = 3.4028235e38f;

// Bounds the running foot correction to -0.5..0.5, so steady hits cannot make it grow without end.
tl_float32 EcClampHalf(tl_float32 x) { return x < -0.5f ? -0.5f : (x > 0.5f ? 0.5f : x); }

// One leg while Setup gathers it: bones[] holds indices into the ragdoll view's bone array by leg
// slot minus one, -1 where no bone was seen.
struct EcLegChain {
  tl_int32 id;
  tl_int32 bones[4];
};
}  // namespace

EnemyCtrl::~EnemyCtrl() { CleanupEnemyParts(); }

EnemyCtrl* EnemyCtrl::Create(ChrIns* enemy, tl_int32 mapKind, const tl_wchar* ctrlName, ChrManipulator* manipulator) {
  if (mapKind != 2 && mapKind != 7) return nullptr;
  EnemyCtrl* c = new (16, TLGetDefaultHeap()) EnemyCtrl();
  c->chrIns = enemy;
  c->npcParamRef = enemy ? enemy->GetNpcParamRef() : nullptr;
  c->SetManipulatorDefault(ctrlName, manipulator);
  return c;
}

// Runs from both Release and the destructor, so each pointer is nulled after it is freed. legCount
// is cleared last because the solver loop still needs it.
void EnemyCtrl::CleanupEnemyParts() {
  TLDelete(turnAnim);
  turnAnim = nullptr;
  if (footSolvers) {
    for (tl_int32 i = 0; i < legCount; ++i) TLDelete(footSolvers[i]);
    TLDeallocate(footSolvers);
    footSolvers = nullptr;
  }
  TLDeallocate(footErrors);
  footErrors = nullptr;
  TLDeallocate(footHits);
  footHits = nullptr;
  legCount = 0;
}

void EnemyCtrl::Release() {
  CleanupEnemyParts();
  ChrCtrl::Release();
}

// Without usable ragdoll data or its flag bit 0x2 the arrays stay null and legCount 0, and
// UpdateFoot then only lets the correction fade.
void EnemyCtrl::Setup() {
  ChrCtrl::Setup();
  if (npcParamRef && animCtrl) {
    animCtrl->SetAnimIdOffset(0, npcParamRef->row ? npcParamRef->row.S32(124, 0) : 0);
    animCtrl->SetAnimIdOffset(1, npcParamRef->row ? npcParamRef->row.S32(192, 0) : 0);
  }
  ChrMotionLinks& links = GetChrMotionLinks();
  ChrRagdollParamView view;
  if (!links.GetRagdollParams(*this, &view) || view.count <= 0 || !view.bones || !(view.flags & 0x2u)) return;

  // The leg chains in first-seen order.
  EcLegChain* chains = static_cast<EcLegChain*>(
      TLAllocate(sizeof(EcLegChain) * static_cast<size_t>(view.count), 4, TLGetDefaultHeap()));
  // view.count entries are enough, as each bone opens at most one chain.
  if (!chains) return;
  tl_int32 chainCount = 0;
  for (tl_int32 i = 0; i < view.count; ++i) {
    const tl_int32 g = view.bones[i].legSlot;
    if (g < 1 || g > 4) continue;
    const tl_int32 id = view.bones[i].id;
    tl_int32 k = 0;
    while (k < chainCount && chains[k].id != id) ++k;
    // Bones 4, 5 and 6 with id 7 and leg slots 1, 2 and 3 end up as the chain {7, {4, 5, 6, -1}}.
    if (k == chainCount) chains[chainCount++] = EcLegChain{id, {-1, -1, -1, -1}};
    // A later bone with the same id and slot replaces the earlier one.
    chains[k].bones[g - 1] = i;
  }
  // A leg needs a skeleton row and its first three bones; the fourth, the twist bone, may stay -1.
  const auto valid = [](const EcLegChain& c) {
    return c.id >= 0 && SoloFindRow(kSoloSkeletonParam, c.id) && c.bones[0] >= 0 && c.bones[1] >= 0 &&
           c.bones[2] >= 0;
  };
  // Counting first gives the arrays their exact size; the fill loop applies the same test, so leg
  // never passes count.
  tl_int32 count = 0;
  for (tl_int32 k = 0; k < chainCount; ++k)
    if (valid(chains[k])) ++count;
  if (count > 0) {
    footSolvers = static_cast<ChrFootIk**>(TLAllocate(sizeof(ChrFootIk*) * static_cast<size_t>(count), 8, TLGetDefaultHeap()));
    footErrors = static_cast<tl_float32*>(TLAllocate(sizeof(tl_float32) * static_cast<size_t>(count), 4, TLGetDefaultHeap()));
    footHits = static_cast<tl_uint8*>(TLAllocate(static_cast<size_t>(count), 1, TLGetDefaultHeap()));
  }
  // The three arrays exist together or not at all: if one allocation fails, the else branch frees
  // the others and legCount stays 0.
  if (footSolvers && footErrors && footHits) {
    legCount = static_cast<tl_uint8>(count);
    tl_int32 leg = 0;
    for (tl_int32 k = 0; k < chainCount; ++k) {
      if (!valid(chains[k])) continue;
      const SoloRow row = SoloFindRow(kSoloSkeletonParam, chains[k].id);
      // The row stores these values as hundredths in 16-bit integers, so 250 becomes 2.5.
      const auto value = [&row](tl_uint32 at) { return static_cast<tl_float32>(row.S16(at, 0)) / 100.0f; };
      ChrFootIk::Setup setup;
      setup.raycastFilter = 43;
      setup.hipBone = chains[k].bones[0];
      setup.kneeBone = chains[k].bones[1];
      setup.ankleBone = setup.footEndBone = chains[k].bones[2];
      setup.twistBone = chains[k].bones[3];
      static const tl_uint32 kEnd[3] = {22, 24, 26};
      static const tl_uint32 kGround[9] = {4, 14, 16, 8, 6, 10, 12, 18, 20};
      static const tl_uint32 kGains[6] = {28, 30, 32, 36, 34, 38};
      for (int i = 0; i < 3; ++i) setup.footEndOffset[i] = value(kEnd[i]);
      for (int i = 0; i < 9; ++i) setup.groundValues[i] = value(kGround[i]);
      setup.flagA = row.U8(41, 0) != 0;
      setup.flagB = row.U8(42, 0) != 0;
      for (int i = 0; i < 6; ++i) setup.gains[i] = value(kGains[i]);
      ChrFootIk* solver = links.CreateFootIk(*this);
      if (solver) {
        solver->Configure(setup);
        if (chrIns && chrIns->debugMenuNodes[0]) {
          tl_wchar label[32];
          TLFormatW(label, 31, u"IK[%d]", chains[k].id);
          solver->BuildDebugMenu(chrIns->debugMenuNodes[0], label);
        }
      }
      // A null solver still takes its place, keeping the three arrays in step; UpdateFoot skips
      // it.
      footSolvers[leg] = solver;
      footErrors[leg] = 0.0f;
      footHits[leg] = 0;
      ++leg;
    }
  } else {
    TLDeallocate(footSolvers);
    TLDeallocate(footErrors);
    TLDeallocate(footHits);
    footSolvers = nullptr, footErrors = nullptr, footHits = nullptr;
  }
  TLDeallocate(chains);
}

// Switches walk and turn data together, so both animators work from the same move parameter id. An
// index past the end falls back to 0.
void EnemyCtrl::SetMoveParamIndex(tl_int32 index, tl_float32 blendRate) {
  (void)blendRate;
  moveParamIndex = index < kMoveParamCount ? index : 0;
  const tl_int32 id = GetMoveParamId();
  if (WalkAnim* walk = dynamic_cast<WalkAnim*>(walkAnim)) walk->LoadMoveParam(id);
  if (turnAnim) turnAnim->LoadTurnSet(id);
}

// The manipulator decides the direction when there is one; the base answer serves only without it.
Vec4 EnemyCtrl::GetFaceDirection() const {
  if (manipulator) {
    Vec4 out{0.0f, 0.0f, 0.0f, 0.0f};
    manipulator->GetFaceDirection(&out, this);
    return out;
  }
  return ChrCtrl::GetFaceDirection();
}

tl_float32 EnemyCtrl::GetNetTurnFactor() const { return turnAnim && turnAnim->IsBoss() ? 30.0f : 10.0f; }

// Byte 304 of the NPC row picks the animators. The walk animator goes back to the caller, while
// the turn animator is stored here.
ChrWalkAnim* EnemyCtrl::CreateWalkAnim() {
  const SoloRow row = npcParamRef ? npcParamRef->row : SoloRow();
  moveParamIds[0] = row ? row.S32(128, 0) : 0;
  moveParamIds[1] = row ? row.S32(132, -1) : -1;
  moveParamIds[2] = row ? row.S32(136, -1) : -1;
  const tl_int32 t = row ? row.U8(304, 0) : 0;
  const tl_uint32 flags = row ? row.U8(328, 0) : 0;
  WalkAnim* walk = nullptr;
  // Values outside 2..9, and a missing row (0), get the twist walk; 2, 3, 6, 7 and 9 reach the
  // last branch.
  if (t < 2 || t > 9) {
    WalkAnim_Twist* twist = new (16, TLGetDefaultHeap()) WalkAnim_Twist(false);
    twist->SetupTwistJoints(this);
    walk = twist;
  } else if (t == 4 || t == 5) {
    walk = new (16, TLGetDefaultHeap()) WalkAnim_Bird();
    walk->SetOwner(this);
  } else if (t == 8) {
    walk = new (16, TLGetDefaultHeap()) WalkAnim_Dragon();
    walk->SetOwner(this);
  } else {
    WalkAnim_Enemy* enemy = new (16, TLGetDefaultHeap()) WalkAnim_Enemy();
    enemy->Bind(this, 1);
    walk = enemy;
  }
  walk->moveSetId = row ? row.S32(128, 0) : 0;
  walk->AddDebugPage(debugNode);

  // A repeated call replaces the turn animator, so the former one is freed first.
  TLDelete(turnAnim);
  // Kind 9 differs from the ordinary enemy only in turning; its walk animator is WalkAnim_Enemy.
  if (t == 9) turnAnim = new (16, TLGetDefaultHeap()) BossTurnAnim(this);
  else turnAnim = new (16, TLGetDefaultHeap()) EnemyTurnAnim(this);
  turnAnim->LoadTurnSet(walk->moveSetId);
  ChrRagdollParamView view;
  if ((flags & 0x1u) && GetChrMotionLinks().GetRagdollParams(*this, &view)) turnAnim->SetupHeadLook(view);
  if (t == 4) {
    turnAnim->turnWhileMoving = true;
    turnAnim->stopAngle = 35.0f;
  }
  if (flags & 0x4u) turnAnim->stopAndGo = walk->stopAndGo = 1;
  turnAnim->AddDebugPage(debugNode);
  return walk;
}

// Turning runs before walking, so the turn animator works with the dash time and bank hint left by
// the walk animator's previous update. The new angles are written only at the end.
void EnemyCtrl::UpdateMoveAndTurn(tl_float32 dt, const Vec4& move, const Vec4& look, const Vec4& lookTarget,
                                  const Vec4& targetAngles, bool moveAllowed, bool turnAllowed, bool networkDriven) {
  WalkAnim* walk = dynamic_cast<WalkAnim*>(walkAnim);
  Vec4 angles = GetAngles();
  if (turnAllowed) {
    if (turnAnim) {
      if (walk) turnAnim->dashTime = walk->dashTime;
      const ActionFlags* f = GetActionFlags();
      // A turn speed of zero or more in the action flags overrides the NPC row's; a negative one
      // means no override. Both are degrees, so 180 becomes about 3.14 below.
      tl_float32 s = f && f->turnSpeed >= 0.0f ? f->turnSpeed
                                               : (npcParamRef && npcParamRef->row ? npcParamRef->row.F32(12, 0.0f) : 0.0f);
      s *= 0.017453292f;
      angles = turnAnim->Update(dt, look, lookTarget, s, targetAngles.y, networkDriven);
    }
  } else if (turnAnim) {
    turnAnim->Stop();
    // The look chain still follows the target yaw while body turning is forbidden.
    if (turnAnim->HasLookChain()) turnAnim->SetLookAngle(targetAngles.y);
  }
  if (walk) {
    if (moveAllowed) {
      const bool noDash = chrIns && GetChrCtrlChrLinks().HasSpecialEffectState(*chrIns, 102);
      walk->Update(dt, move, look, noDash);
    } else {
      walk->Reset();
    }
    if (turnAnim) turnAnim->bankHint = walk->bankHint;
  }
  if (turnAllowed) SetRotationAngles(angles);
}

void EnemyCtrl::ApplyWalkRotation(Vec4* v) {
  if (const WalkAnim* walk = dynamic_cast<const WalkAnim*>(walkAnim)) RotateByRootOffset(*walk, v);
}

// The walk and look poses are applied before the foot solvers, which therefore work on the
// finished pose. The result is a correction carried from update to update.
tl_float32 EnemyCtrl::UpdateFoot(tl_float32 dt, void* pose, const Vec4& angles) {
  (void)angles;
  if (WalkAnim* walk = dynamic_cast<WalkAnim*>(walkAnim)) walk->ApplyPose(dt, pose);
  if (turnAnim && turnAnim->HasLookChain()) turnAnim->ApplyPose(pose);
  const Vec4 v = havokChara ? havokChara->GetVelocity() : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  const ActionFlags* f = GetActionFlags();
  const bool verticalMoving = (f && (f->actionFlags & 0x20000u)) || v.y <= -0.0005f || v.y >= 0.0005f;
  bool anyHit = false;
  if (footSolvers && legCount > 0) {
    const Vec4 ground = havokChara ? havokChara->GetGroundVector() : Vec4{0.0f, -1.0f, 0.0f, 0.0f};
    for (tl_int32 i = 0; i < legCount; ++i) {
      // Cleared every update, so a leg that is not solved counts as a miss instead of keeping old
      // values.
      footErrors[i] = 0.0f;
      footHits[i] = 0;
      if (pose && footSolvers[i])
        footHits[i] = footSolvers[i]->Solve(pose, modelMatrix, verticalMoving, &footErrors[i], ground, v.y, 0.0f) ? 1 : 0;
      anyHit = anyHit || footHits[i];
    }
  }
  tl_float32 c;
  if (anyHit) {
    tl_float32 m = kEcNoHit;
    for (tl_int32 i = 0; i < legCount; ++i) {
      if (!footHits[i]) footErrors[i] = kEcNoHit;
      if (footErrors[i] < m) m = footErrors[i];
    }
    // The smallest error among the hits moves the correction by a fifth of itself: from 0.1 with
    // errors 0.3 and 0.2 it becomes 0.14. With no hit it shrinks instead, from 0.1 to 0.06.
    c = m * 0.2f + footCorrection;
  } else {
    c = footCorrection * 0.6f;
  }
  footCorrection = EcClampHalf(c);
  return footCorrection;
}

}  // namespace NS_ZARN
