// The player controller (PlayerCtrl.h).
#include "Source/Chr/PlayerCtrl.h"

#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrlInline.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrMotion.h"
#include "Source/Chr/TurnAnim.h"
#include "Source/Chr/WalkAnim.h"

namespace NS_ZARN {

namespace {
// The position in this table is the move parameter index and the value is the row id: index 0
// gives 16, index 1 gives 0, index 5 gives 36. The constructor copies the table into moveParamIds.
constexpr tl_int32 kPlayerMoveParamIds[ChrCtrl::kMoveParamCount] = {16, 0,  5,  10, 15, 36, 20, 25, 30, 35,
                                                                    56, 40, 45, 50, 55, 76, 60, 65, 70, 75};
constexpr tl_int32 kPlayerTurnIds[4] = {602, 603, 604, 605};
constexpr tl_int32 kPlayerTurnBackId = 620;
// The largest finite float marks a foot without a ground hit, so the minimum taken in UpdateFoot
// falls on the foot that did hit.
constexpr tl_float32 kPlayerNoHit = 3.4028235e38f;

tl_float32 PcClampHalf(tl_float32 x) { return x < -0.5f ? -0.5f : (x > 0.5f ? 0.5f : x); }

struct PcDebug {
  static void DrawIkHeight(PlayerCtrl* c, DbgMenuDraw& draw, tl_int32 item) {
    if (item == 1) draw.PrintLineF(u"IK Error Height : %.2f", static_cast<double>(c->footCorrection));
  }
  static void UpdateRecord(PlayerCtrl* c, const DbgMenuInput& input, tl_int32 item) {
    // Increase and decrease do the same thing here: either one flips the recording state.
    if (item == 0 && (input.flags & (DbgMenuInput::kIncrease | DbgMenuInput::kDecrease))) c->recording = !c->recording;
  }
  static void DrawRecord(PlayerCtrl* c, DbgMenuDraw& draw, tl_int32 item) {
    if (item == 0) draw.PrintLineF(u"Record Cntl : %s", c->recording ? u"Stop/Save" : u"Start REC");
    else draw.PrintLine(u"Unknown");
  }
};
}  // namespace

PlayerCtrl::PlayerCtrl() {
  for (tl_int32 i = 0; i < kMoveParamCount; ++i) moveParamIds[i] = kPlayerMoveParamIds[i];
}

PlayerCtrl::~PlayerCtrl() {
  // The debug pages go as well, because their items hold this controller's pointer and the
  // addresses of its fields, such as footIkNoHitDamping, which end with the object.
  CleanupPlayerParts();
  DbgMenuRemoveOwned(recordPage_);
  DbgMenuRemoveOwned(footPage_);
}

PlayerCtrl* PlayerCtrl::Create(ChrIns* player, ChrManipulator* manipulator, tl_int32 value) {
  PlayerCtrl* c = new (16, TLGetDefaultHeap()) PlayerCtrl();
  c->SetManipulatorDefault(u"c0000", manipulator, value);
  c->chrIns = player;
  return c;
}

void PlayerCtrl::SetManipulatorDefault(const tl_wchar* ctrlName, ChrManipulator* m, tl_int32 value) {
  setupValue = value;
  SetManipulator(ctrlName, m, 16, 4);
}

// Each pointer is cleared after its delete, so Release, CreateWalkAnim and the destructor can run
// this one after another without deleting a part twice.
void PlayerCtrl::CleanupPlayerParts() {
  TLDelete(rightFootIk);
  rightFootIk = nullptr;
  TLDelete(leftFootIk);
  leftFootIk = nullptr;
  TLDelete(aimTurnAnim);
  aimTurnAnim = nullptr;
  TLDelete(bodyTurnAnim);
  bodyTurnAnim = nullptr;
}

// The cast gives null when there is no walk animator or when it is of another type, so callers
// test the result before use.
WalkAnim_Twist* PlayerCtrl::GetWalk() const { return dynamic_cast<WalkAnim_Twist*>(walkAnim); }

// The foot solvers are made after the base set-up. CreateWalkAnim runs CleanupPlayerParts, which
// deletes the solvers along with the turn animators, so solvers made before it would be lost.
void PlayerCtrl::Setup() {
  ChrCtrl::Setup();
  ChrMotionLinks& links = GetChrMotionLinks();
  TLDelete(rightFootIk);
  TLDelete(leftFootIk);
  rightFootIk = links.CreateFootIk(*this);
  leftFootIk = links.CreateFootIk(*this);
  const struct {
    ChrFootIk* solver;
    const char* bones[4];
    tl_int16* footBone;
  } sides[2] = {{rightFootIk, {"R_Thigh", "R_Calf", "R_Foot", "RCalfTwist"}, &rightFootBone},
                {leftFootIk, {"L_Thigh", "L_Calf", "L_Foot", "LCalfTwist"}, &leftFootBone}};
  for (const auto& side : sides) {
    ChrFootIk::Setup setup;
    setup.raycastFilter = 43;
    setup.raycastMaxDistance = 3.4028235e38f;
    setup.hipBone = FindSkeletonBone(side.bones[0]);
    setup.kneeBone = FindSkeletonBone(side.bones[1]);
    // Ankle and foot end are the same bone, so the solver is given no separate toe bone.
    setup.ankleBone = setup.footEndBone = FindSkeletonBone(side.bones[2]);
    setup.twistBone = FindSkeletonBone(side.bones[3]);
    *side.footBone = static_cast<tl_int16>(setup.ankleBone);
    // A solver may be null when the links create none; the foot bone number is recorded all the
    // same.
    if (side.solver) side.solver->Configure(setup);
  }
  const tl_int32 i = moveParamIndex;
  // SetMoveParamIndex skips an unchanged index. Clearing the stored one first makes the same index
  // count as new, so its row is handed to the animators again.
  moveParamIndex = -1;
  SetMoveParamIndex(i, 0.0f);
}

void PlayerCtrl::Release() {
  CleanupPlayerParts();
  ChrCtrl::Release();
}

// After a position reset the turn animators must not go on with a turn that began at the old
// place, so both are reset too.
void PlayerCtrl::ResetPosition() {
  ChrCtrl::ResetPosition();
  if (bodyTurnAnim) bodyTurnAnim->Reset(false, false);
  if (aimTurnAnim) aimTurnAnim->ResetArrow();
}

// Applies the row of the current index again without the index check, so edited row values take
// effect; the blend rate stays as it is.
void PlayerCtrl::ReloadMoveParam() { ApplyMoveParams(GetMoveParamId()); }

void PlayerCtrl::SetMoveParamIndex(tl_int32 index, tl_float32 blendRate) {
  if (index != moveParamIndex) {
    // An index past the table falls back to 0: 20 is stored as 0, which selects row 16.
    moveParamIndex = index < kMoveParamCount ? index : 0;
    ApplyMoveParams(GetMoveParamId());
  }
  // The blend rate is passed on even when the index has not changed.
  if (WalkAnim* walk = dynamic_cast<WalkAnim*>(walkAnim)) walk->SetBlendRate(blendRate);
}

// Collects the animation ids of one row, lets the character's weapon replace them, then hands them
// to the walk and turn animators. When the row is not found, the ids set here stay in use, for
// example 200 to 203 for walking and 602 to 605 for turning; the idle id is then -1.
void PlayerCtrl::ApplyMoveParams(tl_int32 id) {
  tl_int32 base = -1, special = 510, linkedSpecial = -1;
  tl_int32 walk[4] = {200, 201, 202, 203}, second[4] = {500, 501, 502, 503};
  tl_int32 turn[4] = {kPlayerTurnIds[0], kPlayerTurnIds[1], kPlayerTurnIds[2], kPlayerTurnIds[3]};
  tl_int32 linkedWalk[4] = {-1, -1, -1, -1}, linkedSecond[4] = {-1, -1, -1, -1}, linkedTurn[4] = {-1, -1, -1, -1};
  tl_int32 end = kPlayerTurnBackId;
  FootIkParamRef ref;
  ref.Set(id);
  bool linked = false;
  if (ref.row) {
    base = ref.row.S32(0, -1);
    FootIkParamRef::CopyGroupA(ref, walk);
    FootIkParamRef::CopyGroupB(ref, second);
    FootIkParamRef::CopyGroupC(ref, turn);
    special = ref.row.S32(36, -1);
    FootIkParamRef link;
    // A row can name a second row whose ids are played as partners. Without one the linked ids
    // stay -1.
    link.Set(ref.row.S32(136, -1));
    if (link.row) {
      linked = true;
      FootIkParamRef::CopyGroupA(link, linkedWalk);
      FootIkParamRef::CopyGroupB(link, linkedSecond);
      FootIkParamRef::CopyGroupC(link, linkedTurn);
      linkedSpecial = link.row.S32(36, -1);
    }
  }
  if (chrIns) {
    ChrMotionLinks& links = GetChrMotionLinks();
    // Swaps an id in place for the one that fits the character's weapon. Without a character the
    // ids go to the animators as read.
    const auto resolve = [&](tl_int32& v) { v = links.ResolveWeaponAnimId(*chrIns, v, 2); };
    resolve(base);
    resolve(special);
    for (tl_int32* group : {walk, second, turn})
      for (int k = 0; k < 4; ++k) resolve(group[k]);
    // Linked ids are resolved only when a linked row was found, so the -1 placeholders reach the
    // walk animator unchanged.
    if (linked) {
      resolve(linkedSpecial);
      for (tl_int32* group : {linkedWalk, linkedSecond, linkedTurn})
        for (int k = 0; k < 4; ++k) resolve(group[k]);
    }
    // The turn-back id does not come from the row; it starts as 620 in every case and only the
    // weapon can change it.
    resolve(end);
  }
  if (WalkAnim* w = dynamic_cast<WalkAnim*>(walkAnim)) {
    w->PlayIdle(base);
    w->SetWalkIds(walk);
    w->SetDashIds(second);
    w->SetPartnerWalkIds(linkedWalk);
    w->SetPartnerDashIds(linkedSecond);
    w->SetSuperDashIds(special, linkedSpecial);
  }
  if (bodyTurnAnim) bodyTurnAnim->SetTurnIds(turn, end);
  if (aimTurnAnim) aimTurnAnim->SetTurnIds(turn, end);
}

Vec4 PlayerCtrl::GetAutoTurn(tl_float32 dt, bool turnAllowed) {
  const Vec4 zero{0.0f, 0.0f, 0.0f, 0.0f};
  if (!turnEnabled || !turnAllowed || !(autoTurnTime > 0.0f)) return zero;
  if (autoTurnCancel) {
    autoTurnTime = 0.0f;
    return zero;
  }
  // The last frame turns only for the time left: the time's rounding residue must not
  // add a whole frame's turn beyond the requested angle.
  const tl_float32 step = dt < autoTurnTime ? dt : autoTurnTime;
  const tl_float32 a = WrapAngleRound(autoTurnRate * step);
  // The full dt is taken off, so the last frame leaves zero or less and the check at the top ends
  // the turn.
  autoTurnTime -= dt;
  return Vec4{0.0f, a, 0.0f, 0.0f};
}

bool PlayerCtrl::IsTurnAnimActive() const {
  const ActionFlags* f = GetActionFlags();
  return (bodyTurnAnim && bodyTurnAnim->turnAnimActive) || (f && (f->actionBits & 0x2u));
}

ChrWalkAnim* PlayerCtrl::CreateWalkAnim() {
  WalkAnim_Twist* walk = new (16, TLGetDefaultHeap()) WalkAnim_Twist(true);
  walk->SetupTwistJoints(this);
  walk->moveSetId = GetMoveParamId();
  // Old turn animators must go before new ones are stored in the same pointers. The foot solvers
  // are deleted here as well and come back only through Setup.
  CleanupPlayerParts();
  bodyTurnAnim = new (16, TLGetDefaultHeap()) TurnAnim(this);
  bodyTurnAnim->Setup();
  // These fixed ids serve until ApplyMoveParams replaces them with those of a row.
  bodyTurnAnim->SetTurnIds(kPlayerTurnIds, kPlayerTurnBackId);
  aimTurnAnim = new (16, TLGetDefaultHeap()) ArrowTurnAnim(this);
  aimTurnAnim->SetLimits(-1, -1, 0, 0);
  aimTurnAnim->Setup();
  aimTurnAnim->SetTurnIds(kPlayerTurnIds, kPlayerTurnBackId);
  return walk;
}

// Any one of three sources is enough: a bow turn animation on the action controller, either of two
// carry flag bits, or the switch shared by all bow turn animators.
bool PlayerCtrl::IsAiming() const {
  const ActionFlags* f = GetActionFlags();
  return (actionCtrl && actionCtrl->bowTurnAnim) || (f && (f->carryFlags & 0x18u)) || ArrowTurnAnim::forceSwitch;
}

// Runs in a fixed order: the turn animators work out the new angles, a turn-back may replace the
// yaw, the walk animator then advances or resets, and the rotation is written last. The walk step
// depends on the turn state found before it.
void PlayerCtrl::UpdateMoveAndTurn(tl_float32 dt, const Vec4& move, const Vec4& look, const Vec4& lookTarget,
                                   const Vec4& targetAngles, bool moveAllowed, bool turnAllowed, bool networkDriven) {
  ActionFlags* f = GetActionFlags();
  tl_uint32 dummy = 0;
  // Without action flags the control bits are read from and written to a local zero, so the code
  // below needs no null checks and the written bits are dropped.
  tl_uint32& c = f ? f->controlFlags : dummy;
  WalkAnim_Twist* walk = GetWalk();
  const bool aiming = IsAiming();
  const auto copyLimits = [&]() {
    if (aimTurnAnim && f) aimTurnAnim->SetLimits(f->stateByteA, f->stateByteB, f->stateByteC, f->stateByteD);
  };
  Vec4 angles = GetAngles();
  bool turnBack = false;
  // The two low bits are the ones a turn-back sets further down. While either is still set, normal
  // turning stays off, so the turn-back is not steered away from its new facing.
  if (!turnAllowed || (c & 0x3u)) {
    if (bodyTurnAnim) bodyTurnAnim->Reset((c & (1u << 11)) != 0, true);
    if (aimTurnAnim) {
      if (aiming) {
        copyLimits();
        // Only the pitch is kept: an aiming character that may not turn can still aim up and down,
        // but gets no yaw.
        const Vec4 pitchOnly{look.x, 0.0f, 0.0f, 0.0f};
        aimTurnAnim->Update(dt, pitchOnly, pitchOnly, targetAngles, networkDriven);
      } else {
        aimTurnAnim->ResetArrow();
      }
    }
    if ((c & (1u << 11)) && bodyTurnAnim) bodyTurnAnim->SetLookAngle(targetAngles);
  } else {
    if (aiming && aimTurnAnim) {
      copyLimits();
      aimTurnAnim->Update(dt, look, lookTarget, targetAngles, networkDriven);
      // Both animators update while aiming, but the facing comes from the body animator; the
      // result of the aim animator is not used.
      if (bodyTurnAnim) angles = bodyTurnAnim->Update(dt, look, lookTarget, targetAngles, networkDriven);
    } else {
      if (bodyTurnAnim) angles = bodyTurnAnim->Update(dt, look, lookTarget, targetAngles, networkDriven);
      if (aimTurnAnim) aimTurnAnim->Stop(dt);
    }
    if (moveAllowed && walk && bodyTurnAnim) {
      tl_float32 yaw = 0.0f;
      tl_uint32 bit = 0;
      // The super dash is tested first and shuts out the run test, so at most one bit is set: 0x1
      // for a turn-back from a super dash, 0x2 for one from a run.
      if (walk->GetSuperDashTime() >= walk->GetSuperDashLimit()) {
        if (bodyTurnAnim->FindTurnBack(TurnAnim::superDashTurnBackAngle, &yaw)) bit = 0x1u;
      } else if (walk->dashTime > walk->runToTurnTime) {
        if (bodyTurnAnim->FindTurnBack(TurnAnim::runTurnBackAngle, &yaw)) bit = 0x2u;
      }
      if (bit) {
        angles.y = yaw;
        // Written at once, because the common write near the end is skipped on a turn-back frame.
        SetRotationAngles(angles);
        c |= bit;
        bodyTurnAnim->Reset(false, false);
        if (aimTurnAnim) aimTurnAnim->ResetArrow();
        turnBack = true;
      }
    }
  }
  if (walk) {
    // While a turn animation plays, the walk animator is reset instead of updated, so the
    // character does not walk during the turn.
    const bool turning =
        turnAllowed && ((bodyTurnAnim && bodyTurnAnim->turnAnimActive) || (aimTurnAnim && aimTurnAnim->turnAnimActive));
    if (!moveAllowed || turning) walk->Reset();
    else walk->Update(dt, move, look, false);
  }
  if (turnAllowed && !turnBack && !(c & 0x3u)) SetRotationAngles(angles);
  // Set after the body animator has updated, so the value counts from the next frame. Gait 0 turns
  // at 180, other gaits, or no walk animator, at 720.
  if (chrIns && GetChrMotionLinks().PlayerIdInRange(*chrIns) && bodyTurnAnim)
    bodyTurnAnim->rotationVelocity = walk && walk->GetGait() == 0 ? 180.0f : 720.0f;
}

void PlayerCtrl::ApplyWalkRotation(Vec4* v) {
  if (const WalkAnim* walk = dynamic_cast<const WalkAnim*>(walkAnim)) RotateByRootOffset(*walk, v);
}

// Applies the walk, body turn and aim turn poses in that order for every character, then solves
// the feet on the finished pose for the local player only. Returns the smoothed height correction,
// between -0.5 and 0.5; for others it is 0.
tl_float32 PlayerCtrl::UpdateFoot(tl_float32 dt, void* pose, const Vec4& angles) {
  (void)angles;
  if (WalkAnim* walk = dynamic_cast<WalkAnim*>(walkAnim)) walk->ApplyPose(dt, pose);
  if (bodyTurnAnim) bodyTurnAnim->ApplyPose(dt, pose);
  if (aimTurnAnim) aimTurnAnim->ApplyPose(dt, pose);
  if (!chrIns || !chrIns->IsLocalPlayer()) {
    footCorrection = 0.0f;
    return 0.0f;
  }
  const ActionFlags* f = GetActionFlags();
  const Vec4 velocity = havokChara ? havokChara->GetVelocity() : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  const Vec4 ground = havokChara ? havokChara->GetGroundVector() : Vec4{0.0f, -1.0f, 0.0f, 0.0f};
  const bool verticalMoving = (f && (f->actionFlags & 0x20000u)) || std::fabs(velocity.y) >= 0.0005f;
  // The correction of the previous frame is fed back to the solvers, unless the debug switch turns
  // that off.
  const tl_float32 offset = footIkUseProxy ? footCorrection : 0.0f;
  tl_float32 errors[2] = {kPlayerNoHit, kPlayerNoHit};
  bool hits[2] = {false, false};
  ChrFootIk* solvers[2] = {rightFootIk, leftFootIk};
  for (int i = 0; i < 2; ++i) {
    tl_float32 e = 0.0f;
    if (solvers[i] && solvers[i]->Solve(pose, modelMatrix, verticalMoving, &e, ground, velocity.y, offset)) {
      hits[i] = true;
      errors[i] = e;
    }
  }
  if (!hits[0] && !hits[1]) {
    // With no ground under either foot the correction fades: at the default damping of 0.6, 0.1
    // becomes 0.06, then 0.036.
    footCorrection = PcClampHalf(footIkNoHitDamping * footCorrection);
  } else {
    // The signed minimum wins, so -0.03 is taken over 0.02. A fifth of it is added each frame to
    // avoid a jump: from 0.1 the correction goes to 0.094.
    const tl_float32 m = errors[0] < errors[1] ? errors[0] : errors[1];
    footCorrection = PcClampHalf(m * 0.2f + footCorrection);
  }
  return footCorrection;
}

void PlayerCtrl::OnWarpDown() {
  if (rightFootIk) rightFootIk->Reset();
  if (leftFootIk) leftFootIk->Reset();
}

void PlayerCtrl::SyncFootBlend() {
  // offsetBlendType holds the type last applied, so the solvers are touched only when the menu
  // choice changes. Types 0 and 1 keep them enabled, type 2 switches them off.
  if (footIkBlendType == offsetBlendType) return;
  const bool enable = footIkBlendType != 2;
  offsetBlendType = footIkBlendType == 1 ? 1 : (footIkBlendType == 2 ? 2 : 0);
  for (ChrFootIk* s : {rightFootIk, leftFootIk})
    if (s) s->SetEnabled(enable);
}

void PlayerCtrl::DrawDebug() {
  ChrCtrl::DrawDebug();
  if (bodyTurnAnim) bodyTurnAnim->DrawDirection();
  if (aimTurnAnim) aimTurnAnim->DrawDirection();
  // A blend type picked in the debug menu reaches the solvers here, in the drawing step.
  SyncFootBlend();
}

void PlayerCtrl::BuildDebugMenu(DbgMenuNode* node) {
  ChrCtrl::BuildDebugMenu(node);
  DbgMenuNode* chrNode = chrIns ? chrIns->debugMenuNodes[0] : nullptr;
  // The foot page pointer also guards the pages of the parts below, so a repeated build does not
  // add them twice.
  if (chrNode && !footPage_) {
    if (havokChara) havokChara->BuildDebugMenu(chrNode);
    if (walkAnim) walkAnim->AddDebugPage(chrNode);
    if (bodyTurnAnim) bodyTurnAnim->AddDebugPage(chrNode);
    if (aimTurnAnim) aimTurnAnim->AddDebugPage(chrNode);
    if (rightFootIk) rightFootIk->BuildDebugMenu(chrNode, u"FootIK Right");
    if (leftFootIk) leftFootIk->BuildDebugMenu(chrNode, u"FootIK Left");
    footPage_ = AddDbgMenuStaticLabelNode(chrNode, u"PlayerCtrl");
    if (DbgMenuNode* p = footPage_) {
      AddDbgMenuCallbackItem<PlayerCtrl>(p, this, nullptr, PcDebug::DrawIkHeight, 1);
      DbgMenuAddOwned(p, new DbgMenuTweaker<tl_float32>(&footIkNoHitDamping, u"IKが何にもあたらなかったときの減衰力 %.2f",
                                                        0.0f, 1.0f, 0.01f, 0, 1.0f));
      DbgMenuAddOwned(p, NewDbgMenuTweaker_Bool<15>(u"足IKの位置調整にキャラプロキシの座標を利用するか【%s】",
                                                    &footIkUseProxy, 1));
      static const DbgMenuListEntry kBlendTypes[3] = {{u"補間する", 0}, {u"IK機能だけにする", 1}, {u"IKも切る", 2}};
      DbgMenuAddOwned(p, new DbgMenuListBox<tl_int32>(u"足IK補間タイプ(篝火の座りアニメにのみ対応) :【%s】",
                                                      &footIkBlendType, kBlendTypes, 3));
    }
  }
  // Checked apart from the foot page, since a manipulator of kind 1 may be set only after the
  // first build; a later call then still adds this page.
  if (chrNode && !recordPage_ && manipulator && manipulator->GetKind() == 1) {
    recordPage_ = AddDbgMenuStaticLabelNode(chrNode, u"Record Ctrl");
    if (DbgMenuNode* p = recordPage_) {
      DbgMenuAddOwned(p, new DbgMenuTweaker<tl_int32>(&recordFileNumber, u"Record Ctrl File# : %d", 0, 50, 1, 0, 1.0f));
      AddDbgMenuCallbackItem<PlayerCtrl>(p, this, PcDebug::UpdateRecord, PcDebug::DrawRecord, 0);
    }
  }
}

void PlayerCtrl::RefreshDebugMenu() { ChrCtrl::RefreshDebugMenu(); }

}  // namespace NS_ZARN
