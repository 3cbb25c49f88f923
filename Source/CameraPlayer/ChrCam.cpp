/*
 * Picks one of five modes per update, runs the sub-camera that mode needs and copies or blends the
 * result into the controller's own world matrix and projection. UpdateCamera is the spine: it
 * hands pending requests and options to the sub-cameras, lets ChooseMode change the mode, counts
 * the blend weight down, places the picture and then reports angles and flags back. Requests are
 * flags raised between updates and dropped once taken. WriteAimBlurParams and UpdateLookPoint read
 * the state an update left behind, so they belong after it in the frame.
 */
#include "Source/CameraPlayer/ChrCam.h"

#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"
#include "Source/Camera/Follow/ChrExFollowCam.h"
#include "Source/Camera/Follow/FollowCamMath.h"
#include "Source/CameraPlayer/ChrAimCam.h"
#include "Source/CameraPlayer/ChrCamLinks.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ChrCam, "ChrCam");
TL_RUNTIME_BASE_CLASS(ChrCam, ZarnPersCam);

bool ChrCam::ballistaRequest = false;
Mtx44 ChrCam::ballistaBaseMatrix = Mtx44Identity;

namespace {

// A fraction per update, not per second: dt plays no part in the fall chase.
constexpr tl_float32 kFallChaseRate = 0.1f;
constexpr tl_float32 kFallMinSquared = 1.0000001e-6f;
constexpr tl_float32 kLookDistance = 50.0f;

inline tl_float32 BlendLerp(tl_float32 a, tl_float32 b, tl_float32 t) { return a + (b - a) * t; }

// Field of view, aspect, near and far of `to + (from - to) w`.
void BlendProjection(ZarnPersCam* out, const ZarnPersCam* from, const ZarnPersCam* to, tl_float32 w) {
  // The weight belongs to the outgoing camera: going from a field of view of 1.0 to 0.6 at w 0.75
  // gives 0.6 + 0.4 * 0.75 = 0.9.
  out->SetPerspective(BlendLerp(to->GetFov(), from->GetFov(), w), BlendLerp(to->GetAspect(), from->GetAspect(), w),
                      BlendLerp(to->GetNear(), from->GetNear(), w), BlendLerp(to->GetFar(), from->GetFar(), w));
}

template <class T>
T* MakeSubCamera() {
  return new (16, TLGetDefaultHeap()) T();
}

}  // namespace

ChrCam::ChrCam() {
  followCam_ = MakeSubCamera<ChrExFollowCam>();
  aimCam_ = MakeSubCamera<ChrAimCam>();
  fallCam_ = MakeSubCamera<FallDieCam>();
  ballistaCam_ = MakeSubCamera<BallistaAimCam>();
  // Both statics are shared by the whole program, so making a controller wipes a request or base
  // matrix set earlier.
  ballistaRequest = false;
  Mtx44SetIdentity(&ballistaBaseMatrix);
}

ChrCam::~ChrCam() {
  // Each sub-camera takes its own node out of the controller's node first.
  TLDelete(ballistaCam_);
  TLDelete(fallCam_);
  TLDelete(aimCam_);
  TLDelete(followCam_);
  ballistaCam_ = nullptr;
  fallCam_ = nullptr;
  aimCam_ = nullptr;
  followCam_ = nullptr;
  DetachDebugMenu();
}

void ChrCam::SetupDbgMenu(DbgMenuNode* parent) {
  // Built once: the sub-cameras' nodes live under the controller's.
  if (!parent || debugNode_) return;
  DbgMenuNode* node = AddDbgMenuLabelNode(parent, u"ChrCam");
  // A refused node leaves debugNode_ unset, so a later call can try again.
  if (!node) return;
  debugNode_ = node;
  followCam_->SetupDbgMenu(node);
  aimCam_->SetupDbgMenu(node);
  ballistaCam_->SetupDbgMenu(node);
  AddDbgMenuStaticLabel(node, u"---");
  // The item is given the address of blendTime_, so it must not outlive the controller.
  AddDbgMenuTweaker<tl_float32>(node, &blendTime_, u"【%0.3f】<LerpTime", 0.01f, 10.0f, 0.01f, 0, 1.0f);
  AddDbgMenuStaticLabel(node, u"---");
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<19>(u"【%s】<Enable New Camera", &ChrExFollowCam::newCameraFlag, 1));
}

void ChrCam::SetFollowLockParamId(tl_int32 id) { followCam_->MapLockCamParamId = id; }

void ChrCam::PostUpdateFollowCam() { followCam_->DrawDebug(); }

// ---- handing angles between the sub-cameras

void ChrCam::HandFollowAnglesToAim() {
  // When a blend to aim starts, ChooseMode calls this before the same update reaches UpdateAim, so
  // the aim camera finds the follow camera's current direction and the reset request already in
  // place.
  aimCam_->HandedRotX = ChrExFollowCam::DirToPitchOr(followCam_->GetWorldMatrix().Row(2), followCam_->CamRotX);
  aimCam_->HandedRotY = followCam_->GetCamRotY();
  aimCam_->ResetRequest = true;
  aimCam_->UseHandedAngles = true;
}

void ChrCam::HandAimAnglesToFollow() {
  followCam_->ResetCamRotX = aimCam_->RotX;
  followCam_->ResetCamRotY = aimCam_->RotY;
  followCam_->ResetRequest = true;
  followCam_->ResetCamRot = true;
}

// Used when a fall ends without aiming. The follow camera is not updated during a fall, so these
// are the angles it had before; handing them over with the reset keeps that direction.
void ChrCam::HandFollowItsOwnAngles() {
  followCam_->ResetCamRotX = ChrExFollowCam::DirToPitchOr(followCam_->GetWorldMatrix().Row(2), followCam_->CamRotX);
  followCam_->ResetCamRotY = followCam_->GetCamRotY();
  followCam_->ResetRequest = true;
  followCam_->ResetCamRot = true;
}

// Makes at most one transition per call, and fall outranks aiming in every mode. It must run
// before the weight is counted down: a blend that starts here at 1 already loses its first step in
// the same update.
void ChrCam::ChooseMode(bool fall, bool aiming) {
  switch (mode_) {
    case kFollow:
      if (fall) {
        mode_ = kFall;
      } else if (aiming) {
        HandFollowAnglesToAim();
        mode_ = kBlendToAim;
        blendWeight_ = 1.0f;
      }
      break;
    case kBlendToAim:
      if (fall) {
        mode_ = kFall;
      } else if (!aiming) {
        HandFollowAnglesToAim();
        mode_ = kBlendToFollow;
        // Mirrors the weight because from and to swap roles. At 0.75 the picture is 75% follow and
        // 25% aim; after the swap the aim camera is the outgoing one and gets 0.25, so the mix
        // does not jump.
        blendWeight_ = 1.0f - blendWeight_;
      }
      break;
    case kAim:
      if (fall) {
        mode_ = kFall;
      } else if (!aiming) {
        // The follow camera stood still while aiming, so it is given the aim angles to come back
        // looking the same way.
        HandAimAnglesToFollow();
        mode_ = kBlendToFollow;
        blendWeight_ = 1.0f;
      }
      break;
    case kBlendToFollow:
      if (fall) {
        mode_ = kFall;
      } else if (aiming) {
        HandAimAnglesToFollow();
        mode_ = kBlendToAim;
        blendWeight_ = 1.0f - blendWeight_;
      }
      break;
    case kFall:
      if (fall) break;
      if (aiming) {
        HandAimAnglesToFollow();
        mode_ = kAim;
      } else {
        HandFollowItsOwnAngles();
        mode_ = kFollow;
      }
      // A blend cut off by the fall may have left a weight behind; follow and aim are entered
      // without one.
      blendWeight_ = 0.0f;
      break;
    // SetMode takes any integer, so an unknown mode falls back to follow here.
    default:
      mode_ = kFollow;
      break;
  }
}

// ---- the update

void ChrCam::UpdateCamera(tl_float32 dt, ChrCamChr* chr, ZarnPhysWorld* world, bool cameraInput) {
  ChrCamLinks& links = GetChrCamLinks();
  // 1
  followCam_->IsPadControl = cameraInput;
  aimCam_->IsPadControl = cameraInput;

  // 2: the player's options; without an option block the rates stay.
  ChrCamOptions options;
  if (links.GetOptions(&options)) {
    // A speed of 5 gives 0.5; anything above 10 is held at 1.
    tl_float32 r = static_cast<tl_float32>(options.cameraSpeed) / 10.0f;
    r = r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
    followCam_->OptionRotSpeedRate = r;
    aimCam_->OptionRotSpeedRate = r;
    ChrExFollowCam::newCameraFlag = options.byte17 != 0;
    links.SetLockOnOption(options.byte16);
  }

  // 3
  if (resetRequest_) {
    followCam_->ResetRequest = true;
    aimCam_->ResetRequest = true;
    ballistaCam_->ResetRequest = true;
    resetRequest_ = false;
  }

  // 4: what the lock-on manager handed over since the last update.
  if (lockOn_) {
    // The flags drop once taken, so the lock has to be handed over again before each update that
    // should see it.
    followCam_->IsLockOn = true;
    followCam_->IsBossLock = bossLock_;
    followCam_->LockOnTargetPos = lockOnTarget_;
    lockOn_ = false;
    bossLock_ = false;
  }
  if (frontTurnRequest_) {
    followCam_->FrontTurnRequest = true;
    frontTurnRequest_ = false;
  }

  // 5: the carry of what the player stands on.
  Vec4 linear = {0.0f, 0.0f, 0.0f, 0.0f}, angular = {0.0f, 0.0f, 0.0f, 0.0f};
  // Taken before the character test, so the game's links clear the gathered carry even in an
  // update without a character.
  links.TakeCameraCarry(&linear, &angular);
  followCam_->CarryVelocity = linear;
  followCam_->CarryAngularVelocity = angular;

  if (!chr) {
    // Nothing to follow: the mode and the picture stay.
    ballistaActive_ = false;
    ballistaRequest = false;
    return;
  }

  // 6, 7
  const bool fall = links.GetFallFlag();
  ChooseMode(fall, chr->IsAiming());

  // 8
  blendWeight_ -= dt / blendTime_;
  if (blendWeight_ < 0.0f) blendWeight_ = 0.0f;

  // 9: the aim-camera matrix is valid only in frames that set it again.
  chr->ClearAimCameraMatrixValid();

  // 10
  bool aimView = false;
  // The ballista view replaces only the picture. The mode and weight have already moved on above,
  // but a blend that runs out underneath is closed by the switch only once the request stops.
  if (ballistaRequest) {
    UpdateBallista();
    aimView = true;
  } else {
    ballistaActive_ = false;
    switch (mode_) {
      case kFollow:
        followCam_->Update(dt, chr, world);
        CopyCamera(this, followCam_);
        break;
      case kBlendToAim:
        aimCam_->UpdateAim(dt, chr);
        if (blendWeight_ > 0.0f) {
          // Only the incoming camera is updated during a blend; the outgoing one contributes its
          // last picture.
          BlendProjection(this, followCam_, aimCam_, blendWeight_);
          BlendCameraMatrices(followCam_, this, aimCam_, blendWeight_);
        } else {
          CopyCamera(this, aimCam_);
          mode_ = kAim;
        }
        break;
      case kAim:
        aimCam_->UpdateAim(dt, chr);
        CopyCamera(this, aimCam_);
        chr->SetAimCameraMatrix(world_);
        break;
      case kBlendToFollow:
        followCam_->Update(dt, chr, world);
        if (blendWeight_ > 0.0f) {
          BlendProjection(this, aimCam_, followCam_, blendWeight_);
          BlendCameraMatrices(aimCam_, this, followCam_, blendWeight_);
        } else {
          CopyCamera(this, followCam_);
          mode_ = kFollow;
        }
        break;
      case kFall:
        UpdateFall(chr);
        break;
      default:
        break;
    }
    // Read after the switch, so the update that finishes a blend to aim already counts as aim
    // view.
    aimView = mode_ == kAim;
  }

  // 11, 12, 13
  WriteControllerAngles(chr);
  WriteMenuFlags(chr, aimView);
  // The request lasts one update; whoever wants the view must set it again each frame.
  ballistaRequest = false;
}

void ChrCam::UpdateBallista() {
  // ballistaActive_ still holds the previous update's state here, so the reset comes only on the
  // first frame of a run.
  if (!ballistaActive_) ballistaCam_->ResetRequest = true;
  ballistaActive_ = true;
  ballistaCam_->SetMatrix44(ballistaBaseMatrix);
  ballistaCam_->UpdateZoom();
  ballistaCam_->ApplyToEntity();
  CopyCamera(this, ballistaCam_);
}

void ChrCam::UpdateFall(ChrCamChr* chr) {
  Mtx44 orientation;
  chr->GetOrientation(&orientation);
  const Vec4& c = orientation.Row(3);
  Vec4 p = world_.Row(3);
  // A horizontal gap of 10 becomes 9, then 8.1; y is left alone, so the camera watches the
  // character drop.
  p.x += (c.x - p.x) * kFallChaseRate;
  p.z += (c.z - p.z) * kFallChaseRate;
  world_.Row(3) = p;
  const Vec4 d = {c.x - p.x, c.y - p.y, c.z - p.z, c.w - p.w};
  // Too close to give a direction: the new position stays, the old axes are kept and nothing is
  // normalized from a near-zero vector.
  if (d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w <= kFallMinSquared) return;
  const Vec4 forward = followcam::Normalized(d);
  // Built from the previous up row, so the axes must be worked out before any row is overwritten.
  const Vec4 right = followcam::Normalized(followcam::Cross(world_.Row(1), forward));
  const Vec4 up = followcam::Normalized(followcam::Cross(forward, right));
  world_.Row(0) = right;
  world_.Row(1) = up;
  world_.Row(2) = forward;
}

void ChrCam::WriteControllerAngles(ChrCamChr* chr) const {
  if (!chr) return;
  const Vec4& f = world_.Row(2);
  // Pitch is positive looking down. Yaw is 0 along negative z, and a forward of (-1, 0, 0) gives
  // atan2(1, 0), a quarter turn.
  chr->SetCameraAngles(Vec4{-std::atan2(f.y, std::sqrt(f.x * f.x + f.z * f.z)), std::atan2(-f.x, -f.z), 0.0f, 0.0f});
}

void ChrCam::WriteMenuFlags(ChrCamChr* chr, bool aimView) {
  ChrCamMenuAimFlags* menu = GetChrCamLinks().GetMenuAimFlags();
  if (!menu) return;
  // While suppressed, effectShown keeps its last value; aimViewActive below still follows the real
  // state.
  if (menu->suppress) {
    menu->aimViewShown = false;
  } else {
    menu->aimViewShown = aimView;
    menu->effectShown = chr && chr->HasEffectState(15);
  }
  menu->aimViewActive = aimView;
}

// ---- after the update

void ChrCam::WriteAimBlurParams(ChrCamRendFields* rend) const {
  if (!rend) return;
  if (ballistaActive_) {
    ballistaCam_->WriteBloomParams(rend);
    return;
  }
  if (mode_ == kBlendToAim || mode_ == kAim || mode_ == kBlendToFollow) {
    const ChrAimCam& a = *aimCam_;
    // Zoom rate 0 gives the In values, 1 the Out values.
    rend->ringBegin = BlendLerp(a.InBloomBegin, a.OutBloomBegin, a.ZoomRate);
    rend->ringEnd = BlendLerp(a.InBloomEnd, a.OutBloomEnd, a.ZoomRate);
    rend->ringStrength = BlendLerp(a.InBloomPow, a.OutBloomPow, a.ZoomRate);
  } else {
    // Written out rather than skipped, since the record arrives filled with the renderer's current
    // values and an old ring would stay.
    rend->ringBegin = 0.0f;
    rend->ringEnd = 1.0f;
    rend->ringStrength = 0.0f;
  }
}

void ChrCam::UpdateLookPoint(ChrCamRendFields* rend) {
  const Vec4& p = world_.Row(3);
  const Vec4& f = world_.Row(2);
  const Vec4 look = {p.x + kLookDistance * f.x, p.y + kLookDistance * f.y, p.z + kLookDistance * f.z,
                     p.w + kLookDistance * f.w};
  if (lookPointValid_ && rend && rend->continuityCheck) {
    // Where the previous look point lies in this frame's view: its distance from the
    // view axis against the renderer's radius.
    Mtx44 view;
    GetInverseMatrix(&view);
    const Vec4& q = lookPoint_;
    tl_float32 x = 0.0f, y = 0.0f;
    // The fourth lane brings in the view's translation row. Depth is left out, so moving straight
    // ahead counts as no change. A turn of 0.1 radians on the spot shifts the point by about 50 *
    // sin 0.1 = 4.99, which a radius of 5 still accepts.
    for (int i = 0; i < 4; ++i) {
      const tl_float32 qi = q.Lane(i);
      x += qi * view.m[i][0];
      y += qi * view.m[i][1];
    }
    const tl_float32 r = rend->continuityRadius;
    rend->continuityResult = x * x + y * y <= r * r ? 2 : 0;
    rend->continuityWritten = 1;
  }
  // Stored only after the check, which needs the previous update's point; the first call just
  // records one.
  lookPoint_ = look;
  lookPointValid_ = true;
}

}  // namespace NS_ZARN
