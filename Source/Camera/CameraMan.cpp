/*
 * Keeps one heap-allocated manager and the debug camera it holds, which can be flown with the pad.
 * Create builds both and publishes the manager in a static pointer last; GetViewCamera goes
 * through that pointer and returns null while it is empty. A flight update reduces the pad to a
 * small state, turns and moves the camera's world matrix, then has BuildCameraRows rebuild the
 * rows from a direction, an up vector and the position.
 */
#include "Source/Camera/CameraMan.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Math/Matrix.h"
#include "Math/Orientation.h"
#include "Source/Camera/CameraRows.h"
#include "Source/Input/GamePad.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(DbgCamera, "DbgCamera");
TL_RUNTIME_BASE_CLASS(DbgCamera, ZarnPersCam);

CameraMan* CameraMan::instance_ = nullptr;

namespace {

// The pad's fourth state word starts at published bit 96.
constexpr tl_int32 kFourthWordBit = 96;

}  // namespace

// ---- DbgCamera

DbgCameraPadState DbgCamera::ReadPad(const BasePad* pad) {
  DbgCameraPadState state;
  if (!pad) return state;
  for (tl_int32 i = 0; i < 6; ++i) state.analog[i] = pad->GetAnalog(22 + i);
  // Each bit keeps its place within the word: published bit 96 + 17 = 113 is stored as 1 << 17,
  // the value kFast tests.
  for (tl_int32 bit = 17; bit <= 20; ++bit) {
    if (pad->IsOn(kFourthWordBit + bit)) state.buttons |= 1u << bit;
  }
  return state;
}

void DbgCamera::UpdateFree(const BasePad* pad) {
  if (pad) UpdateFree(ReadPad(pad));
}

void DbgCamera::UpdateFree(const DbgCameraPadState& pad) {
  // The two factors multiply, so holding fast and slow together gives 0.5 x 10 x 0.1 = 0.5, the
  // plain speed.
  tl_float64 k = 0.5;
  if (pad.buttons & DbgCameraPadState::kFast) k *= 10.0;
  if (pad.buttons & DbgCameraPadState::kSlow) k *= 0.1;
  const tl_float32 speed = static_cast<tl_float32>(k);

  // Turn the axes; the position stays where it is.
  const Vec4 position = world_.Row(3);
  Mtx44 axes = world_;
  // With the translation row cleared the rotations turn the axes alone; left in, it would be swung
  // around the world origin.
  axes.Row(3) = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  Mtx44 pitch, yaw, turned;
  const Vec4 right = axes.Row(0);
  Mtx44RotationAxis(&pitch, &right, -pad.Analog(27) * kTurnStep);
  Mtx44RotationY(&yaw, pad.Analog(26) * kTurnStep);
  Mtx44Multiply(&turned, &axes, &pitch);
  Mtx44Multiply(&axes, &turned, &yaw);

  // Move along the turned axes.
  const tl_float32 along[3] = {pad.Analog(23) * speed, (pad.Analog(24) - pad.Analog(25)) * speed,
                               pad.Analog(22) * speed};
  Vec4 moved = position;
  for (int i = 0; i < 3; ++i) {
    moved.Lane(i) = moved.Lane(i) + (axes.m[2][i] * along[2] + (axes.m[0][i] * along[0] + axes.m[1][i] * along[1]));
  }
  moved.w = 1.0f;

  Vec4 forward = axes.Row(2);
  Vec4 up = axes.Row(1);
  // A camera exactly at the origin gets a zero direction here, which BuildCameraRows refuses, so
  // the fallback at the end applies.
  if (pad.buttons & DbgCameraPadState::kLookAtOrigin) {
    forward = Vec4{0.0f - moved.x, 0.0f - moved.y, 0.0f - moved.z, 0.0f};
  }
  // Tested after look-at so that reset wins when both are held. It replaces up as well, so a
  // tilted camera comes back level.
  if (pad.buttons & DbgCameraPadState::kReset) {
    moved = Vec4{0.0f, 4.0f, -8.0f, 1.0f};
    forward = Vec4{0.0f, -4.0f, 8.0f, 0.0f};
    up = Vec4{0.0f, 1.0f, 0.0f, 0.0f};
  }
  if (!BuildCameraRows(&world_, forward, up, moved, true)) {
    // The rows would not be finite: keep the turned axes.
    for (int r = 0; r < 3; ++r) world_.Row(r) = axes.Row(r);
    world_.Row(3) = moved;
  }
}

// ---- CameraMan

CameraMan* CameraMan::Create() {
  if (instance_) return instance_;
  CameraMan* manager = new (alignof(CameraMan), TLGetDefaultHeap()) CameraMan();
  if (!manager) {
    TLTrace("CameraMan: no memory for the camera manager\n");
    return nullptr;
  }
  manager->Init();
  instance_ = manager;
  return manager;
}

void CameraMan::Init() {
  // On failure the manager is still published with an empty view camera, so callers of
  // GetViewCamera must expect null even after Create succeeds.
  viewCamera_ = new (alignof(DbgCamera), TLGetDefaultHeap()) DbgCamera();
  if (!viewCamera_) TLTrace("CameraMan: no memory for the view camera\n");
}

// Deletes whatever the slots hold now: a camera handed over through SetViewCamera belongs to the
// manager, while the one it replaced is left to the caller.
CameraMan::~CameraMan() {
  if (spareCamera_) {
    TLDelete(spareCamera_);
    spareCamera_ = nullptr;
  }
  if (viewCamera_) {
    TLDelete(viewCamera_);
    viewCamera_ = nullptr;
  }
}

void CameraMan::DestroySingleton() {
  // The static pointer is cleared first, so GetInstance and GetViewCamera already return null
  // while the destructor runs.
  CameraMan* manager = instance_;
  instance_ = nullptr;
  TLDelete(manager);
}

DbgCamera* CameraMan::GetViewCamera() { return instance_ ? instance_->viewCamera_ : nullptr; }

}  // namespace NS_ZARN
