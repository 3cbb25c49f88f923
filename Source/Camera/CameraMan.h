// The camera manager: the game's one holder of the view camera, a DbgCamera through
// which the frame is rendered. The in-world step copies the player camera into it every
// frame; the debug map-view steps fly it with the pad (DbgCamera::UpdateFree). Made once
// during the resource start-up, destroyed at shutdown. The view camera gets no HG
// entity. Main thread only.
#pragma once

#include "Source/Camera/ZarnHgCam.h"

namespace NS_ZARN {

class BasePad;

// What one free-flight update reads of the pad: the analogue inputs 22 to 27 (forward,
// right, up, down, yaw, pitch) and the pad's fourth state word (bit 17 fast, 18 slow, 19
// look at the origin, 20 reset).
struct DbgCameraPadState {
  static constexpr tl_uint32 kFast = 1u << 17;
  static constexpr tl_uint32 kSlow = 1u << 18;
  static constexpr tl_uint32 kLookAtOrigin = 1u << 19;
  static constexpr tl_uint32 kReset = 1u << 20;

  tl_float32 analog[6] = {};  // inputs 22..27
  tl_uint32 buttons = 0;

  tl_float32 Analog(tl_int32 index) const { return analog[index - 22]; }
};

class DbgCamera : public ZarnPersCam {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_float32 kTurnStep = 0.02617994f;  // 1.5 degrees per update

  DbgCamera() {}

  // One update of free flight with the pad's state (steps per update, not per second):
  // speed k = 0.5, x 10 while fast is held, x 0.1 while slow is held; pitch by
  // -a27 x 1.5 degrees about the camera's right axis and yaw by a26 x 1.5 degrees about
  // world Y (the axes turn, the position stays); then move by forward a22 k, right a23 k,
  // up (a24 - a25) k along the turned axes; then face the origin while look-at is held,
  // or go back to (0, 4, -8) looking at the origin while reset is held; and build the
  // rows again from the direction and the up row. When the direction is zero or
  // parallel to up the camera keeps its turned axes (only the position moves).
  void UpdateFree(const DbgCameraPadState& pad);
  // The same with the state read from a pad: analogues 22 to 27 and the bits of its
  // fourth state word. A null pad leaves the camera as it is.
  void UpdateFree(const BasePad* pad);
  // The state a pad publishes now.
  static DbgCameraPadState ReadPad(const BasePad* pad);
};

class CameraMan {
 public:
  // Makes the program-wide manager (from the default heap) with its view camera; the
  // manager when it exists already. Null when the manager could not be allocated; the
  // view camera stays empty when it could not.
  static CameraMan* Create();
  // Destroys the program-wide manager and clears the pointer.
  static void DestroySingleton();
  static CameraMan* GetInstance() { return instance_; }
  // The view camera of the program-wide manager (null without one).
  static DbgCamera* GetViewCamera();
  // Replaces the pointer; the old camera is not destroyed.
  static void SetViewCamera(CameraMan* manager, DbgCamera* camera) { manager->viewCamera_ = camera; }

  // Destroys the cameras held (each through its virtual destructor, its memory back to
  // the heap that owns it).
  virtual ~CameraMan();
  CameraMan(const CameraMan&) = delete;
  CameraMan& operator=(const CameraMan&) = delete;

  DbgCamera* GetCamera() const { return viewCamera_; }
  // The spare slot: nothing fills it.
  ZarnHgCam* GetSpareCamera() const { return spareCamera_; }

 private:
  CameraMan() {}
  void Init();

  ZarnHgCam* spareCamera_ = nullptr;
  DbgCamera* viewCamera_ = nullptr;

  static CameraMan* instance_;
};

}  // namespace NS_ZARN
