// The game renderer's place in the game flow. The draw layer sits above the flow; the
// program registers these hooks; without them the in-game step makes no renderer and
// the in-world step's renderer calls do nothing.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ChrIns;
class FieldArea;
class GameRend;

struct GameRendHooks {
  // Makes the renderer (null when it could not be made) and deletes it.
  GameRend* (*create)();
  void (*destroy)(GameRend* renderer);
  // The frame's camera copies from the camera manager's view camera.
  void (*copyCameras)(GameRend* renderer);
  // The reflection height, the focus-override enable and the frame's update.
  void (*setReflectionHeight)(GameRend* renderer, tl_float32 height);
  void (*setFocusOverride)(GameRend* renderer, bool enabled);
  void (*update)(GameRend* renderer, tl_float32 dt);
  // The environment-map maker: the field area once play starts in it, its release when
  // play ends, and the maker's per-frame step (null: none of these is linked).
  void (*giMapSetArea)(FieldArea* area);
  void (*giMapReleaseArea)();
  void (*giMapUpdate)();
  // The point lights culled against the renderer's main camera for the type mask.
  void (*cullPointLights)(GameRend* renderer, tl_int32 typeMask);
  // The draw-parameter targets of the map-hit part the character stands on.
  void (*setDrawParamTargets)(GameRend* renderer, ChrIns* character);
  // The world matrix of the renderer's main camera (16 floats, row 3 the position); false
  // while it has none.
  bool (*getCameraMatrix)(GameRend* renderer, tl_float32* matrix);
  // The image filter's mode word (4: its tone map starts over from white); null: none.
  void (*setImageFilterMode)(GameRend* renderer, tl_int32 mode) = nullptr;
};

// Not owned; null removes them.
void SetGameRendHooks(const GameRendHooks* hooks);
const GameRendHooks* GetGameRendHooks();

}  // namespace NS_ZARN
