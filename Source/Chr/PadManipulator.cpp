/*
 * Turns the pad, menu words and lock-on into one frame's character requests, and afterwards
 * records and sends the character's state. Update runs its steps in a fixed order because later
 * ones read what earlier ones leave: MoveStep sets the control yaw, look angles and local stick
 * that the flick and the back step use, and AttackRequests says whether a cancel window lets the
 * arm style change. PostUpdate collects replay frames and sends status records on countdowns, and
 * Update writes the collected frames out when recording stops. Pad, menu and character state are
 * reached through env_, and without it both do nothing.
 */
#include "Source/Chr/PadManipulator.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Chr/ActionFlags.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrRules.h"

namespace NS_ZARN {

namespace {

constexpr tl_float32 kPi = 3.14159265358979f;
constexpr tl_float32 kCos45 = 0.70710678f;

// Brings an angle into -pi..pi by whole turns: 1.5 pi becomes -0.5 pi. It suits sums and
// differences of a few angles, since it takes one step per turn.
tl_float32 Wrap(tl_float32 a) {
  while (a > kPi) a -= 2.0f * kPi;
  while (a < -kPi) a += 2.0f * kPi;
  return a;
}

// Turns (x, z) by `yaw` about the vertical axis.
void TurnXZ(tl_float32 yaw, tl_float32& x, tl_float32& z) {
  // Both results are worked out before x or z is overwritten. (0, 1) turned by pi / 2 gives (1,
  // 0), which matches the yaws taken elsewhere as atan2(x, z).
  const tl_float32 c = std::cos(yaw), s = std::sin(yaw);
  const tl_float32 nx = x * c + z * s;
  const tl_float32 nz = -x * s + z * c;
  x = nx;
  z = nz;
}

// Writes the low byte first whatever the machine's own order, and moves the caller's pointer past
// the bytes. Nothing checks for room, so the buffer must hold all that is put into it.
void PutU16(tl_uint8*& p, tl_uint16 v) {
  p[0] = static_cast<tl_uint8>(v);
  p[1] = static_cast<tl_uint8>(v >> 8);
  p += 2;
}
void PutU32(tl_uint8*& p, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<tl_uint8>(v >> (8 * i));
  p += 4;
}
void PutF32(tl_uint8*& p, tl_float32 f) {
  tl_uint32 v;
  std::memcpy(&v, &f, 4);
  PutU32(p, v);
}
void PutU32(std::vector<tl_uint8>& out, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<tl_uint8>(v >> (8 * i)));
}

// An angle as a 16-bit fraction of a whole turn. Subtracting the floor makes negative angles
// positive: -pi / 2 is -0.25, then 0.75, then 49152. A fraction that rounds up to 1.0 gives 65536,
// which the mask turns into 0, the same direction.
tl_uint16 TurnFraction(tl_float32 angle) {
  tl_float32 f = angle / (2.0f * kPi);
  f -= std::floor(f);
  return static_cast<tl_uint16>(static_cast<tl_uint32>(f * 65536.0f) & 0xFFFFu);
}

// The window entries of the action control that open an attack group.
bool AnyOf(const ActionFlags* flags, const tl_int32* cancelKinds, int cancelCount, const tl_int32* lacKinds,
           int lacCount) {
  if (!flags) return false;
  for (int i = 0; i < cancelCount; ++i)
    if (flags->isCancelAtk[cancelKinds[i]]) return true;
  for (int i = 0; i < lacCount; ++i)
    if (flags->isLACBegin[lacKinds[i]]) return true;
  return false;
}

bool IsBow(const PadWeaponRow& row) { return row.category == 10 || row.category == 11; }

}  // namespace

// Packs the fields without padding, so this order is the layout on the wire. The target point
// comes last, which leaves everything before it complete in the first 28 bytes (12 + 2 + 2 + 4 + 4
// + 2 + 1 + 1).
void PadStatusRecord::Write(tl_uint8 (&out)[kSize]) const {
  tl_uint8* p = out;
  for (tl_float32 f : position) PutF32(p, f);
  PutU16(p, pitch);
  PutU16(p, yaw);
  PutU32(p, machineStateA);
  PutU32(p, machineStateB);
  PutU16(p, hp);
  *p++ = hpRatio;
  *p++ = hasTarget;
  for (tl_float32 f : targetPoint) PutF32(p, f);
}

PadManipulatorTuning& GetPadManipulatorTuning() {
  static PadManipulatorTuning tuning;
  return tuning;
}

// Without memory for the status record the status packets are skipped.
PadManipulator::PadManipulator(PadManipulatorEnv* env, bool ownsEnv) : env_(env), ownsEnv_(ownsEnv) {
  statusRecord = new (std::nothrow) PadStatusRecord();
}

PadManipulator::~PadManipulator() {
  RemoveDebugMenu();
  delete statusRecord;
  // An environment that is not owned stays with the caller and must outlive the updates that use
  // it.
  if (ownsEnv_) TLDelete(env_);
}

void PadManipulator::Update(tl_float32 dt, ChrCtrl* ctrl) {
  if (!env_ || !ctrl) return;
  // 1. The frame begins with the latch of last frame's requests.
  LatchRequests();
  // Must follow the latch: cleared first, last frame's requests would be lost before they could be
  // kept for comparison.
  ResetRequests();
  env_->SetCommandResetRequest();

  // 2. The replay dump when recording has just stopped.
  const bool recording = env_->IsRecording();
  if (wasRecording && !recording) WriteReplayFile();
  wasRecording = recording;

  // 3. Quick keys drive a character that is not the player.
  if (!env_->IsPlayerCharacter()) {
    // The first held key in table order wins. The row words run the other way: the first key reads
    // word 36 + 11 = 47 and the last reads word 36. A word that cannot be read gives -1.
    static const tl_int32 kQuickKeys[12] = {93, 94, 96, 95, 97, 98, 100, 99, 103, 104, 101, 102};
    for (tl_int32 i = 0; i < 12; ++i) {
      if (!env_->Held(kQuickKeys[i])) continue;
      const tl_int32 index = 11 - i;
      tl_int32 word = -1;
      actionTypeRequest = env_->GetParamRowWord(36 + index, &word) ? word : -1;
      break;
    }
  }

  // 4-5. Movement, the local stick and the flick.
  const tl_float32 fwd = env_->Analog(kPadMoveForward);
  const tl_float32 side = env_->Analog(kPadMoveSide);
  MoveStep(fwd, side, ctrl);
  // While the character turns freely, the flick reads the stick that MoveStep has just turned into
  // the character's target frame; otherwise it reads the raw stick. MoveStep therefore has to run
  // first.
  const bool free = ctrl->turnEnabled && !debugOwned;
  Flick(dt, free ? localStick.z : fwd, free ? localStick.x : side);

  ActionFlags* flags = env_->GetActionFlags();
  const bool inAction = (ctrl->ctrlFlags & 0x04) != 0;
  const bool vaRerez = flags && flags->IsVaRerezInput();

  // 6. The BackStep key.
  bool moveCancelOpen = false;
  if (flags) {
    static const tl_int32 kMoveKinds[] = {9, 10, 11, 12, 15, 16, 17, 18, 42};
    for (tl_int32 k : kMoveKinds) moveCancelOpen = moveCancelOpen || flags->isCancelAtk[k];
  }
  // During an action the back step needs the VaRerez input or one of the move cancel windows.
  // While the step is skipped, its timers and stick history stand still as well.
  if (!env_->NoMove() && !(inAction && !vaRerez && !moveCancelOpen)) BackStepStep(dt, fwd, side, ctrl);

  // 7. Attack requests.
  bool windowOpened = false;
  if (!env_->NoAttack()) windowOpened = AttackRequests(inAction);

  // 8. Gestures.
  Gestures();

  // 9. Hold times.
  for (tl_int32 k = 0; k < kManipulatorRequestKinds; ++k) holdTime[k] = requests[k] ? holdTime[k] + dt : 0.0f;

  // 10. A pending request.
  if (pendingRequest >= 0 && pendingRequest < kManipulatorRequestKinds) Raise(pendingRequest);
  // Cleared even when the index was out of range, so a pending request is tried on one frame only.
  pendingRequest = -1;

  // 11. Arm style.
  if (env_->Pressed(kPadChangeArmStyle)) {
    // During an action the style can change only if AttackRequests found an open window this
    // frame. With attacks disabled windowOpened stays false, so an action then blocks the change.
    const bool blocked =
        (inAction && !windowOpened) || env_->GetHp() < 1 || env_->IsPlayingEventAnimation();
    if (!blocked) {
      if (env_->GetArmStyle() == 1) {
        if (env_->GetArmStyleThirdValue() != 42) armStyleRequest = 3;
      } else {
        armStyleRequest = 1;
      }
    }
  }

  // 12. Equipment groups.
  static const tl_int32 kGroupWords[6] = {151, 152, 155, 156, 157, 158};
  // Each group flips between alternatives 0 and 1: a group on 1 asks for (1 + 1) % 2 = 0.
  for (tl_int32 group = 0; group < 6; ++group)
    if (env_->GetMenuWord(kGroupWords[group]) == 1)
      equipSlotRequests[group] = (env_->GetEquipAlternative(group) + 1) % 2;

  // 13. The action button.
  actionButton = env_->Pressed(kPadAction) && !env_->Held(kPadUseGoods) && !env_->DialogBlocking();
}

// Chooses at most one gesture from three sources, a later one overriding an earlier: the menu
// selection, the debug kind, then the command word. The command word is set to 0 once read, so a
// command plays once. Command 3, for example, gives ReqGesture + 9.
void PadManipulator::Gestures() {
  for (tl_int32 k = ReqGesture; k < ReqGesture + 20; ++k) requests[k] = false;
  tl_int32 kind = -1;
  static const tl_int32 kSelectionSlots[13] = {-1, -1, 1, 5, -1, -1, 6, 0, 2, 4, -1, -1, 3};
  const tl_int32 selection = env_->GetGestureMenuSelection();
  // Selections that the table maps to -1 ask for nothing; selection 3 reads gesture slot 5.
  if (selection >= 0 && selection <= 12 && kSelectionSlots[selection] >= 0) {
    tl_int32 rowKind = -1;
    if (env_->GetGestureSlotKind(kSelectionSlots[selection], &rowKind)) kind = rowKind;
  }
  const tl_int32 debugKind = env_->GetDebugGestureKind();
  if (debugKind >= 0) kind = debugKind;
  static const tl_int32 kCommandGestures[15] = {1, 8, 9, 0, 6, 3, 13, 2, 4, 5, 10, 11, 12, 14, 7};
  const tl_int32 command = env_->GetMenuWord(162);
  if (command >= 1 && command <= 15) {
    env_->SetMenuWord(162, 0);
    kind = ReqGesture + kCommandGestures[command - 1];
  }
  // The slot's row and the debug kind may hold any number, so a kind outside the twenty gesture
  // requests is dropped here.
  if (kind >= ReqGesture && kind < ReqGesture + 20) Raise(kind);
}

void PadManipulator::GetTarget(ManipulatorTarget* out) const {
  *out = ManipulatorTarget();
  // Set back to the default again, so that nothing a failed query may have written reaches the
  // caller.
  if (env_ && !env_->GetLockOnTarget(out)) *out = ManipulatorTarget();
}

// Works out where the character should face and move. lookAngles is the turn still to make,
// relative to the current angles, while targetAngles is absolute. When turning is not free, the
// character faces the lock-on target or the camera and the method returns early, leaving
// controlYaw and localStick as they were; Update and BackStepStep use the raw stick in that case.
void PadManipulator::MoveStep(tl_float32 fwd, tl_float32 side, ChrCtrl* ctrl) {
  const PadManipulatorTuning& tuning = GetPadManipulatorTuning();
  const Vec4 angles = env_->GetAngles();
  const tl_float32 camSide = env_->Analog(kPadCameraSide);
  const tl_float32 camVertical = env_->Analog(kPadCameraVertical);
  cameraInput = Vec4{camVertical, -camSide, 0.0f, 0.0f};
  if (std::fabs(cameraInput.x) > 0.1f || std::fabs(cameraInput.y) > 0.1f) SetControlDirReset(true);

  const bool free = ctrl->turnEnabled && !debugOwned;
  if (!free) {
    Vec4 point;
    if (env_->IsLockedOn() && env_->GetLockTargetPoint(&point)) {
      const Vec4 position = env_->GetPosition();
      const tl_float32 dx = point.x - position.x, dz = point.z - position.z;
      // Height is measured from the eyes, and a target above them gives a negative pitch.
      const tl_float32 dy = point.y - (position.y + env_->GetEyeHeight());
      const tl_float32 pitch = -std::atan2(dy, std::sqrt(dx * dx + dz * dz));
      // Yaw 0 faces -z, hence the added half turn: a target straight along -z gives atan2 = pi,
      // and pi + pi wraps to 0.
      const tl_float32 yaw = Wrap(std::atan2(dx, dz) + kPi);
      lookAngles = Vec4{Wrap(pitch - angles.x), Wrap(yaw - angles.y), 0.0f, 0.0f};
      targetAngles = Vec4{pitch, yaw, 0.0f, 0.0f};
    } else {
      lookAngles = Vec4{Wrap(cameraAngles.x - angles.x), Wrap(cameraAngles.y - angles.y), 0.0f, 0.0f};
      targetAngles = cameraAngles;
    }
    // Forward on the stick is -z before the camera's yaw is applied: full forward is (0, -1), and
    // with a camera yaw of pi / 2 it becomes (-1, 0).
    tl_float32 x = -side, z = -fwd;
    TurnXZ(cameraAngles.y, x, z);
    moveDir = worldMoveDir = Vec4{x, 0.0f, z, 0.0f};
    return;
  }

  tl_float32 vx = -side, vz = -fwd;
  const bool vZero = vx == 0.0f && vz == 0.0f;
  const bool prevZero = prevMoveInput.x == 0.0f && prevMoveInput.z == 0.0f;
  const Vec4 raw = Vec4{vx, 0.0f, vz, 0.0f};
  // A stick that swings by more than 45 degrees between frames counts as still for one frame: full
  // forward to full right has a cosine of 0, below kCos45. Testing both vectors for zero first
  // keeps the division valid.
  if (!vZero && !prevZero) {
    const tl_float32 dot = vx * prevMoveInput.x + vz * prevMoveInput.z;
    const tl_float32 len = std::sqrt(vx * vx + vz * vz) * std::sqrt(prevMoveInput.x * prevMoveInput.x + prevMoveInput.z * prevMoveInput.z);
    if (dot / len < kCos45) vx = vz = 0.0f;
  }
  // The raw stick is stored, not the zeroed one, so the next frame compares with the new direction
  // and lets it through.
  prevMoveInput = raw;
  const bool still = vx == 0.0f && vz == 0.0f;

  if (!env_->IsRestricted()) {
    if (still) {
      controlYaw = cameraAngles.y;
      controlDirReset = true;
      // With no stick only the pitch is levelled; the character keeps its yaw.
      lookAngles = Vec4{-angles.x, 0.0f, 0.0f, 0.0f};
      moveDir = worldMoveDir = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    } else {
      // Without keepControlDir the stick is read against the camera's present yaw on every frame.
      // With it, the yaw taken when the push began stays until a reset is asked for, so a camera
      // that swings around does not bend the run.
      if (!tuning.keepControlDir) {
        controlYaw = cameraAngles.y;
      } else if (controlDirReset) {
        controlYaw = cameraAngles.y;
        // lookAngles.y is read here before this frame's value replaces it below. After a still
        // frame it is 0, so the anchor is then the yaw the character faces.
        controlYawAnchor = angles.y + lookAngles.y;
        controlDirReset = false;
      }
      tl_float32 wx = vx, wz = vz;
      TurnXZ(controlYaw, wx, wz);
      const tl_float32 targetYaw = Wrap(std::atan2(wx, wz) + kPi);
      lookAngles = Vec4{Wrap(0.0f - angles.x), Wrap(targetYaw - angles.y), 0.0f, 0.0f};
      // Steering far enough from the anchor has the camera yaw taken again on the next moving
      // frame. With a limit of 60 degrees (1.047 rad), an anchor of 0 and a target yaw of 1.2 set
      // the flag.
      if (std::fabs(Wrap(targetYaw - controlYawAnchor)) >= tuning.resetAngleDeg * kPi / 180.0f) controlDirReset = true;
      worldMoveDir = Vec4{wx, 0.0f, wz, 0.0f};
      const tl_float32 length = std::sqrt(vx * vx + vz * vz);
      const Mtx34& m = ctrl->modelMatrix;
      // The character moves along its own facing (the negated third matrix column) at the stick's
      // length while it is still turning, so its path curves toward worldMoveDir.
      moveDir = Vec4{-m.m[0][2] * length, -m.m[1][2] * length, -m.m[2][2] * length, 0.0f};
    }
  } else {
    // When restricted, the character faces the camera and the stick moves it sideways or backward
    // without turning it.
    lookAngles = Vec4{Wrap(cameraAngles.x - angles.x), Wrap(cameraAngles.y - angles.y), 0.0f, 0.0f};
    controlYaw = cameraAngles.y;
    tl_float32 x = vx, z = vz;
    TurnXZ(cameraAngles.y, x, z);
    moveDir = worldMoveDir = Vec4{x, 0.0f, z, 0.0f};
  }
  // While the action asks for it, the pitch follows the camera.
  const ActionFlags* flags = env_->GetActionFlags();
  // Comes after both branches because it overrides their pitch, and before the local stick below,
  // which uses the result.
  if (flags && (flags->actionFlags3 & 0x18u)) lookAngles.x = Wrap(cameraAngles.x - angles.x);
  targetAngles = angles;
  // The stick into world space by the control yaw, then into the frame of the turn
  // target (its yaw, then its pitch).
  tl_float32 lx = side, lz = fwd;
  // Pushing toward the wanted heading reads as forward. When unrestricted, full right with a
  // controlYaw of 0 gives a target yaw of pi / 2, and (1, 0) turned by -pi / 2 is (0, 1).
  TurnXZ(controlYaw - (angles.y + lookAngles.y), lx, lz);
  const tl_float32 pitch = angles.x + lookAngles.x;
  localStick = Vec4{lx, lz * std::sin(pitch), lz * std::cos(pitch), 0.0f};
}

// Finds quick pushes of the stick. A direction can start only if the whole stick was within
// flickNeutral on the frame before, so the push must cross the gap in one frame: with a neutral of
// 0.2 and a threshold of 0.8, 0.1 then 0.9 is a flick, but 0.1, 0.5, 0.9 is not.
void PadManipulator::Flick(tl_float32 dt, tl_float32 fwd, tl_float32 side) {
  const PadManipulatorTuning& tuning = GetPadManipulatorTuning();
  const tl_float32 values[4] = {fwd, -fwd, -side, side};
  flickDir = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  for (int d = 0; d < 4; ++d) {
    if (!flickArmed && !(flickTimers[d] > 0.0f)) continue;
    if (values[d] < tuning.flickThreshold) {
      flickTimers[d] = 0.0f;
      continue;
    }
    if (flickTimers[d] <= tuning.flickDuration) {
      if (d < 2) flickDir.y = fwd;
      else flickDir.x = side;
    }
    // The timer keeps running while the direction is held, which ends the flick once flickDuration
    // has passed. Falling below the threshold clears it.
    flickTimers[d] += dt;
  }
  tl_float32 largest = 0.0f;
  for (tl_float32 v : values) largest = v > largest ? v : largest;
  flickArmed = largest <= tuning.flickNeutral;
}

// Tells apart what one key can mean by how long it was held and where the stick points: a back
// step, a roll, a dash or a running jump. dashInputTimer still holds the time up to the previous
// frame while the decision is made, so the frame of the release can see how long the press lasted.
void PadManipulator::BackStepStep(tl_float32 dt, tl_float32 fwdNow, tl_float32 sideNow, ChrCtrl* ctrl) {
  const PadManipulatorTuning& tuning = GetPadManipulatorTuning();
  const bool free = ctrl->turnEnabled && !debugOwned;
  const Vec4 angles = env_->GetAngles();
  const tl_float32 turn = controlYaw - (angles.y + lookAngles.y);

  // The stick history ring and its weighted extremes.
  const tl_int32 period = tuning.historyPeriod < 1 ? 1 : (tuning.historyPeriod > 19 ? 19 : tuning.historyPeriod);
  historyIndex = (historyIndex + 1) % period;
  // A sample keeps just its stronger axis, and a tie goes to forward.
  stickHistoryForward[historyIndex] = std::fabs(sideNow) > std::fabs(fwdNow) ? 0.0f : fwdNow;
  stickHistorySide[historyIndex] = std::fabs(fwdNow) >= std::fabs(sideNow) ? 0.0f : sideNow;
  tl_float32 fwd = 0.0f, side = 0.0f, weight = 1.0f;
  // Goes from the newest sample back, each step weighing 0.9 of the one before, so a direction
  // survives for a few frames after the stick is let go: a push of 1.0 two frames ago counts 0.81
  // and beats 0.7 now. The i == 0 test keeps one sample when the period is 1.
  for (tl_int32 i = 0; i < period - 1 || i == 0; ++i) {
    // The period is added before the second remainder because historyIndex - i can be negative,
    // and the C++ remainder keeps that sign.
    const tl_int32 slot = ((historyIndex - i) % period + period) % period;
    const tl_float32 f = stickHistoryForward[slot] * weight, s = stickHistorySide[slot] * weight;
    if (std::fabs(f) > std::fabs(fwd)) fwd = f;
    if (std::fabs(s) > std::fabs(side)) side = s;
    weight *= 0.9f;
  }
  if (free) TurnXZ(turn, side, fwd);
  if (std::fabs(fwd) >= std::fabs(side)) side = 0.0f;
  else fwd = 0.0f;
  // The present stick, without history or turning, serves the neutral tests; the weighted fwd and
  // side choose the directions.
  tl_float32 curF = fwdNow, curS = sideNow;
  if (std::fabs(curF) >= std::fabs(curS)) curS = 0.0f;
  else curF = 0.0f;

  const tl_float32 thr = tuning.leverThreshold;
  const tl_float32 neutral = tuning.neutralThreshold;
  const bool held = env_->Held(kPadBackStepHeld);
  const bool pressed = env_->Pressed(kPadBackStepPress);
  const bool lockedOn = env_->IsLockedOn();
  const bool restricted = env_->IsRestricted();

  [&] {
    // 1. Running.
    if (dashInputTimer > tuning.dashInputPeriod) {
      dashRequest = true;
      // Letting the key go while running with the stick forward opens the window for a running
      // jump. The timer is zeroed at the end of this call, so the release is seen here once.
      if (!held && fwd > thr && env_->GetWalkState() == 3 && runJumpTimer <= 0.0f) runJumpTimer = kRunJumpWindow;
      return;
    }
    // 2. A short hold.
    if (dashInputTimer > 0.0f && dashInputTimer < tuning.dashInputPeriod) {
      // A press released before dashInputPeriod with the stick forward is a forward roll. The flag
      // set by the press allows one roll for each press.
      if (!held && fwd > thr && enableBackStepForward) {
        Raise(ReqRollForward);
        enableBackStepForward = false;
        return;
      }
      // dashInputTimer is still 0 on the frame the key goes down again, so the jump comes one
      // frame later, if the window is still open.
      if (runJumpTimer > 0.0f && held && fwd > thr) {
        Raise(ReqRunJump);
        runJumpTimer = -1.0f;
        return;
      }
    }
    // 3. The key goes down.
    if (pressed) {
      if (std::fabs(curF) <= neutral && std::fabs(curS) <= neutral && backStepTimer <= 0.0f) {
        backStepTimer = tuning.backStepWindow;
        enableBackStep = true;
      }
      enableBackStepForward = true;
    }
    // 4. Directional rolls.
    const bool rollNow = tuning.rollOnRelease
                             ? (!held && dashInputTimer > 0.0f && dashInputTimer < tuning.dashInputPeriod)
                             : pressed;
    if (rollNow) {
      // Forward is left out under lock-on because the short hold above covers it. The restricted
      // case has to include it, since dashInputTimer does not run while restricted and the short
      // hold is never reached.
      if (lockedOn) {
        if (side > thr) Raise(ReqRollRight);
        else if (side < -thr) Raise(ReqRollLeft);
        else if (fwd < -thr) Raise(ReqRollBack);
      } else if (restricted) {
        if (fwd > thr) Raise(ReqRollForward);
        else if (side > thr) Raise(ReqRollRight);
        else if (side < -thr) Raise(ReqRollLeft);
        else if (fwd < -thr) Raise(ReqRollBack);
      }
      // Leaves before the back step is tested, so with rollOnRelease off, a press on a neutral
      // stick raises it on a later frame: at the release, or when the window runs out with the key
      // still held.
      return;
    }
    // 5. The back step.
    if (std::fabs(curF) <= neutral && std::fabs(curS) <= neutral && enableBackStep &&
        (!held || backStepTimer <= 0.0f)) {
      Raise(ReqBackStep);
      enableBackStep = false;
      backStepTimer = 0.0f;
    }
    if (!held) {
      enableBackStep = false;
      backStepTimer = 0.0f;
      enableBackStepForward = false;
    }
  }();

  // 6. Timers.
  if (runJumpTimer > 0.0f) runJumpTimer -= dt;
  // A window that had already run out disarms the back step; the frame it runs out in
  // still lets a held key raise it on the next frame.
  if (backStepTimer > 0.0f) backStepTimer -= dt;
  else enableBackStep = false;
  // Counted after the decisions above. Moved before them, a release would already read 0, and
  // neither the forward roll nor the running jump window could start.
  if (held && !env_->PadTaken() && !restricted) dashInputTimer += dt;
  else dashInputTimer = 0.0f;
}

// Fills the attack, weapon function and goods requests, each group only while its window is open.
// Returns true when a cancel window, and not mere idleness, opened one of them during an action.
bool PadManipulator::AttackRequests(bool inAction) {
  ActionFlags* flags = env_->GetActionFlags();
  const bool vaRerez = flags && flags->IsVaRerezInput();
  const tl_int32 armStyle = env_->GetArmStyle();
  PadWeaponRow r, l;
  const bool hasR = env_->GetWeaponRow(true, armStyle, &r);
  const bool hasL = env_->GetWeaponRow(false, armStyle, &l);
  const bool bow = hasR && IsBow(r);
  const bool rightHandFlag = flags && (flags->controlFlags & 0x200u);
  const bool menuFunc = env_->PendingMenuRequest(5);
  const bool castRight = env_->Held(kPadRightCast) || (menuFunc && rightHandFlag);
  const bool castLeft = env_->Held(kPadLeftCast) || (menuFunc && !rightHandFlag);
  auto functions = [](const PadWeaponRow& row) {
    return (row.byte256 & 0x80) || (row.byte257 & 0x02) || (row.byte257 & 0x01) || (row.byte257 & 0x04);
  };
  const bool rightFunc = hasR && !bow && castRight && functions(r);
  const bool leftFunc = hasL && armStyle != 3 && castLeft && functions(l);
  bool right = env_->Held(kPadRightAction);
  bool rightSub = env_->Held(kPadRightSubAction);
  // A weapon function on the right hand takes the place of the ordinary right-hand requests, so
  // one press does not ask for both.
  if (rightFunc && !bow) right = rightSub = false;
  const bool leftHeld = env_->Held(kPadLeftAction);
  const bool lBit5 = hasL && (l.byte256 & 0x20);
  const bool lBit6 = hasL && (l.byte256 & 0x40);
  const bool leftSubFunc = !leftFunc && lBit6 && env_->Held(kPadLeftSubAction);
  const bool bothHands = armStyle == 2 || armStyle == 3;
  // With lBit5 the left key gives the alternate request instead of the plain action. With
  // bothHands and no lBit5 it gives both.
  const bool leftAlt = !leftFunc && ((bothHands && (leftHeld || env_->Held(kPadLeftSubAction2))) || (lBit5 && leftHeld));
  const bool leftAction = !leftFunc && !(lBit5 && leftHeld) && leftHeld;
  const bool leftSub = !leftFunc && !leftSubFunc && env_->Held(kPadLeftSubAction);
  const bool leftAttack = leftAction || leftSub;

  bool windowOpened = false;
  auto open = [&](const tl_int32* c, int cn, const tl_int32* a, int an) {
    // Outside an action, or with the VaRerez input, every group is open, and windowOpened stays
    // false.
    if (!inAction || vaRerez) return true;
    if (AnyOf(flags, c, cn, a, an)) {
      windowOpened = true;
      return true;
    }
    return false;
  };
  static const tl_int32 kRightCancel[] = {0}, kRightLac[] = {0, 5};
  if (open(kRightCancel, 1, kRightLac, 2)) {
    requests[ReqRightAction] = requests[ReqRightActionAlt] = right;
    requests[ReqRightSubAction] = rightSub;
  }
  static const tl_int32 kLeftCancel[] = {1, 19, 20, 51, 52}, kLeftLac[] = {1, 21, 51, 52};
  bool leftWritten = false;
  if (open(kLeftCancel, 5, kLeftLac, 4)) {
    leftWritten = true;
    requests[ReqLeftAlt] = requests[ReqLeftAltCopy] = leftAlt;
    requests[ReqLeftAttack] = leftAttack;
    requests[ReqLeftSubFunc] = leftSubFunc;
    requests[ReqLeftAction] = leftAction;
    requests[ReqLeftSubAction] = leftSub;
  }
  if (!env_->IsRestricted()) {
    static const tl_int32 kFuncCancel[] = {2, 3};
    if (open(kFuncCancel, 2, nullptr, 0)) {
      requests[ReqLeftWeaponFunc] = leftFunc;
      requests[ReqRightWeaponFunc] = rightFunc;
      // A weapon function asked for from the menu fires again while its key is held.
      if (menuFunc) prevRequests[rightHandFlag ? ReqRightWeaponFunc : ReqLeftWeaponFunc] = false;
    }
    static const tl_int32 kItemCancel[] = {14};
    if (open(kItemCancel, 1, nullptr, 0)) {
      const bool menuItem = env_->PendingMenuRequest(3);
      const bool useWord = env_->GetMenuWord(109) != 0;
      requests[ReqUseGoods] = env_->Held(kPadUseGoods) || useWord || menuItem;
      if (menuItem) prevRequests[ReqUseGoods] = false;
      if (useWord) {
        // The word is cleared only once the goods window is open, so a use asked for from the menu
        // waits through a closed window.
        env_->SetMenuWord(109, 0);
        env_->SetMenuWord(99, 1);
      }
    }
  }
  const bool bowBothHands = (armStyle == 3 && bow) || (armStyle == 2 && hasL && IsBow(l));
  // During an action whose left-hand window is closed, the toggle is not written here.
  if (!inAction || leftWritten) aimToggle = bowBothHands && env_->Pressed(kPadAimToggle) && !env_->PadTaken();
  for (bool on : requests)
    if (on) hasRequest = true;
  return windowOpened;
}

// Runs two countdowns in calls, not seconds: a status record on every fifth call and, while
// recording, a replay frame on every tenth.
void PadManipulator::PostUpdate(ChrCtrl* ctrl) {
  if (!env_ || !ctrl) return;
  statusCounter -= 1;
  const Vec4 position = env_->GetPosition();
  const Vec4 angles = env_->GetAngles();
  if (env_->IsRecording()) {
    recordCounter -= 1;
    if (recordCounter < 1) {
      const tl_float32 p[3] = {position.x, position.y, position.z};
      ReplayPosition packed;
      ReplayData::PackPosition(p, packed, position.y, angles.y);
      const tl_uint32 eventWord = env_->GetEventAnimWord();
      // An event animation's word takes the place of machine state 1 and is stored as it is; the
      // state word loses its top bit. The status record below keeps the two machine states in the
      // opposite order, state 0 first.
      const tl_uint32 wordA = eventWord ? eventWord : (env_->GetMachineState(1) & 0x7FFFFFFFu);
      const tl_uint32 wordB = env_->GetMachineState(0);
      std::array<tl_uint8, 16> frame{};
      tl_uint8* out = frame.data();
      PutU32(out, packed.w0);
      PutU32(out, packed.w1);
      PutU32(out, wordA);
      PutU32(out, wordB);
      replayFrames.push_back(frame);
      recordCounter = 10;
    }
  }
  if (statusCounter < 1) {
    if (statusRecord) {
      PadStatusRecord& s = *statusRecord;
      s.position[0] = position.x;
      s.position[1] = position.y;
      s.position[2] = position.z;
      s.pitch = TurnFraction(angles.x);
      s.yaw = TurnFraction(angles.y);
      s.machineStateA = env_->GetMachineState(0);
      s.machineStateB = env_->GetMachineState(1);
      const tl_int32 hp = env_->GetHp();
      const tl_int32 maxHp = env_->GetMaxHp();
      s.hp = static_cast<tl_uint16>(hp < 0 ? 0 : (hp > 65535 ? 65535 : hp));
      // A character without a maximum HP reports the ratio 0.
      tl_int64 ratio = maxHp > 0 ? static_cast<tl_int64>(hp) * 255 / maxHp : 0;
      // Truncated, so 300 of 400 HP gives 76500 / 400 = 191. The product is formed in 64 bits, so
      // a large HP cannot overflow it.
      s.hpRatio = static_cast<tl_uint8>(ratio < 0 ? 0 : (ratio > 255 ? 255 : ratio));
      tl_float32 target[3] = {};
      s.hasTarget = env_->HasCurrentTarget(target) ? 1 : 0;
      // Zeros go out without a target, whatever the query left in the array.
      for (int i = 0; i < 3; ++i) s.targetPoint[i] = s.hasTarget ? target[i] : 0.0f;
      tl_uint8 bytes[PadStatusRecord::kSize];
      s.Write(bytes);
      env_->SendStatus(s.hasTarget ? 36 : 28, bytes);
    }
    statusCounter = 5;
  }
}

// Writes a 12-byte header (frame count, 0, arm style), the 16-byte frames and, when there is one,
// the 112-byte player summary: 100 frames with a summary make 12 + 1600 + 112 = 1724 bytes. The
// arm style is the one held when the file is written. With no frames no file is made.
void PadManipulator::WriteReplayFile() {
  if (replayFrames.empty()) return;
  char name[64];
  std::snprintf(name, sizeof name, "replay:/record%02d.rcd", env_->GetRecordFileNumber());
  std::vector<tl_uint8> bytes;
  PutU32(bytes, static_cast<tl_uint32>(replayFrames.size()));
  PutU32(bytes, 0);
  PutU32(bytes, static_cast<tl_uint32>(env_->GetArmStyle()));
  for (const auto& frame : replayFrames) bytes.insert(bytes.end(), frame.begin(), frame.end());
  tl_uint8 summary[112];
  if (env_->GetPlayerSummary(summary)) bytes.insert(bytes.end(), summary, summary + 112);
  if (!env_->WriteReplayFile(name, bytes))
    TLTrace("PadManipulator: the replay file %s could not be written; %d frames are lost", name,
            static_cast<tl_int32>(replayFrames.size()));
  // Cleared after a failed write too, so the next recording does not begin with old frames.
  replayFrames.clear();
}

}  // namespace NS_ZARN
