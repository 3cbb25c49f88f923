// The damage manager's place in the game flow. The in-game step makes it with the world
// managers and deletes it with them; the in-world step updates it (and draws its debug
// shapes) once a frame while the world runs. The combat family sits above the game flow
// and registers these hooks when it is linked; without them nothing is made.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct DamageManHooks {
  void (*create)();             // makes the manager unless one exists
  void (*destroy)();            // shuts it down and clears the singleton
  void (*update)(tl_float32);   // the frame step, then the debug drawing
};

// Not owned; null removes them.
void SetDamageManHooks(const DamageManHooks* hooks);
const DamageManHooks* GetDamageManHooks();

class ChrCam;

// The bullet manager's frame (while the world runs, after the AI), the camera record
// that the in-world step hands it after each update, and the release of a character's
// hovering self-aiming bullets when it dies or goes (by its handle).
struct BulletManHooks {
  void (*update)(tl_float32);
  void (*setCamera)(ChrCam*);
  void (*releaseBulletsOfOwner)(tl_uint32 owner);
};

void SetBulletManHooks(const BulletManHooks* hooks);
const BulletManHooks* GetBulletManHooks();

}  // namespace NS_ZARN
