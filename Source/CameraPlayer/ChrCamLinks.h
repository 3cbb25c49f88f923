// What the player camera controller and its aim cameras need of the rest of the game,
// behind two narrow seams:
//
//   ChrCamChr     the focus character: its physics proxy and manipulator (through the
//                 follow camera's FollowCamChr), its orientation, aim posture and
//                 special-effect states, and the write-backs (camera angles, aim-camera
//                 matrix and its valid bit). ChrInsCamChr (ChrCamGame.cpp) serves a ChrIns.
//   ChrCamLinks   the world: the player's option block, the world character manager's
//                 carry vectors and fall flag, the lock-on manager's auto-change switch,
//                 the menu manager's state flags and aim-view record, the talk manager's
//                 open talks and the player's pad. The defaults (ChrCamGame.cpp) read the
//                 game's own managers where they exist (the option block is the game data
//                 manager's); the menu manager's aim-view record does not exist yet and
//                 answers "none".
//
// The renderer's fields the controller writes are handed over as a plain record
// (ChrCamRendFields), read from the game renderer before and written back after the
// in-world step applies the controller (ReadCameraRendFields, WriteCameraRendFields).
// Main thread only.
#pragma once

#include "Math/MathTypes.h"
#include "Source/Camera/Follow/ChrExFollowCam.h"

namespace NS_ZARN {

class ChrCamChr : public FollowCamChr {
 public:
  // The character's orientation with its position: rows x, y, z axes (the z axis negated
  // is the facing direction) and the position (w 1).
  virtual void GetOrientation(Mtx44* out) const = 0;
  // Aim posture (bit 0x10 of the camera state byte) or an active state-kind-15 effect.
  virtual bool IsAiming() const = 0;
  // An active special effect of that state kind (15 aiming, 168 full zoom allowed).
  virtual bool HasEffectState(tl_int32 kind) const = 0;
  // The aim-camera matrix (a camera world matrix: rows right, up, forward, position)
  // stored on the character with its valid bit set.
  virtual void SetAimCameraMatrix(const Mtx44& matrix) = 0;
  // Clears the valid bit of the aim-camera matrix.
  virtual void ClearAimCameraMatrixValid() = 0;
  // The camera-angle vector of the active manipulator (pitch, yaw, 0, 0); nothing
  // without a manipulator.
  virtual void SetCameraAngles(const Vec4& angles) = 0;
};

// The menu manager's aim-view record.
struct ChrCamMenuAimFlags {
  bool suppress = false;       // aim display suppressed
  bool aimViewShown = false;
  bool effectShown = false;    // the aiming effect (state kind 15) shown
  bool aimViewActive = false;
};

// The game renderer's fields the controller writes or reads.
struct ChrCamRendFields {
  tl_float32 ringBegin = 0.0f;     // aim-view ring begin radius, pixels
  tl_float32 ringEnd = 1.0f;       // end radius, pixels
  tl_float32 ringStrength = 0.0f;
  bool continuityCheck = false;    // read
  tl_float32 continuityRadius = 0.0f;  // read
  tl_uint8 continuityResult = 0;   // 0 or 2
  tl_uint8 continuityWritten = 0;
};

// The player's camera options (of the game data manager's option block).
struct ChrCamOptions {
  tl_uint8 cameraSpeed = 5;  // 0 to 10
  tl_uint8 byte16 = 1;       // the lock-on manager's automatic target change (lock-on auto switch)
  tl_uint8 byte17 = 1;       // the follow camera's new-camera flag (automatic wall avoidance)
};

class ChrCamLinks {
 public:
  virtual ~ChrCamLinks() {}
  // The option block's camera bytes; false while there is no option block.
  virtual bool GetOptions(ChrCamOptions* out);
  // Option byte 16 into the lock-on target manager (nothing without one).
  virtual void SetLockOnOption(tl_uint8 value);
  // The two carry vectors the world character manager gathered this frame (the linear
  // and angular velocity of what the player stands on), cleared there; zero without a
  // manager.
  virtual void TakeCameraCarry(Vec4* linear, Vec4* angular);
  // The world character manager's fall-camera flag.
  virtual bool GetFallFlag();
  // The menu manager's aim-view record, or null without a menu manager (or without the
  // record).
  virtual ChrCamMenuAimFlags* GetMenuAimFlags();
  // The aim zoom input: 0 while any menu state is up or a talk is open, else the pad's
  // zoom-out button (bit 25 of its third state word) minus its zoom-in button (bit 24).
  virtual tl_int32 GetZoomInput();
};

class GameRend;

// The game renderer's fields as the controller sees them: the aim-view ring is the
// renderer's focus start, end and strength; the continuity check its automatic MSAA
// switching, its radius the travel distance; a written result becomes the MSAA switch
// mode and sets the camera-reported flag. Reading clears the result and its flag.
void ReadCameraRendFields(const GameRend& renderer, ChrCamRendFields* out);
void WriteCameraRendFields(const ChrCamRendFields& fields, GameRend* renderer);

// The links in use: the game's own until one is set; null restores them.
void SetChrCamLinks(ChrCamLinks* links);
ChrCamLinks& GetChrCamLinks();

}  // namespace NS_ZARN
