// The player camera's place in the in-world step. The camera family sits above the game
// flow and registers these hooks when it is linked; without them the in-world step makes
// no camera (MoveMapLinks' defaults answer through them).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ChrCam;
class ChrIns;
class GameRend;

struct PlayerCameraHooks {
  // Makes the controller with its debug menu under the debug root; false when it could
  // not be made.
  bool (*create)(ChrCam** camera);
  void (*destroy)(ChrCam* camera);
  // The lock-on target manager takes the camera (null takes it back).
  void (*setLockOnCamera)(ChrCam* camera);
  void (*markReset)(ChrCam* camera);
  // The map's lock-camera parameter id into the follow camera (when there is one) and
  // the lock-on manager.
  void (*setLockCamParamId)(ChrCam* camera, tl_int32 id);
  // The frame's update with the focus character and the camera-input flag.
  void (*update)(ChrCam* camera, tl_float32 dt, ChrIns* focus, bool cameraInput);
  // After the update: the aim-view ring values, the copy into the camera manager's view
  // camera, the look-point check and the follow camera's debug drawing. The renderer
  // may be null.
  void (*apply)(ChrCam* camera, GameRend* renderer);
  // The lock-on target manager's lock mode, and its lock request written (the lock-on
  // switch asks for the opposite of the mode).
  bool (*isLockOnActive)();
  void (*setLockOnRequest)(bool on);
};

// Not owned; null removes them.
void SetPlayerCameraHooks(const PlayerCameraHooks* hooks);
const PlayerCameraHooks* GetPlayerCameraHooks();

// The HUD's screen feed, once a frame right after the frame's camera is set: the HUD
// fills its records in the menu manager. Installed by the program; null removes it.
typedef void (*HudFeedHook)(ChrCam* camera);
void SetHudFeedHook(HudFeedHook hook);
HudFeedHook GetHudFeedHook();

// The HUD's companions of the in-world step: the item-get and resistance-gauge managers
// made when the step starts and freed when it ends, and the damage-direction indicator
// made and freed with the step and advanced each frame with the frame's camera (null
// without one) and time. Installed by the program (not owned); null removes them.
struct WorldHudHooks {
  void (*createSingletons)();
  void (*destroySingletons)();
  void (*createDamageDir)();
  void (*destroyDamageDir)();
  void (*updateDamageDir)(ChrCam* camera, tl_float32 dt);
};
void SetWorldHudHooks(const WorldHudHooks* hooks);
const WorldHudHooks* GetWorldHudHooks();

}  // namespace NS_ZARN
