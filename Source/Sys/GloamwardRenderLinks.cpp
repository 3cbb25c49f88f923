// The program's links of the game renderer into the game flow: the in-game step makes
// and deletes it, the in-world step copies the view camera into it and updates it each
// frame. Installed before the program entry; only the program links the draw layer with
// the flow.
#include "Source/Camera/CameraMan.h"
#include "Source/Draw/Render/GameRend.h"
#include "Source/Task/GameRendHooks.h"

namespace NS_ZARN {

namespace {

GameRend* Create() { return new GameRend(); }
void Destroy(GameRend* renderer) { delete renderer; }

void CopyCameras(GameRend* renderer) {
  if (const DbgCamera* view = CameraMan::GetViewCamera()) GameRend::CopyCameras(view, renderer, view);
}

void SetReflectionHeight(GameRend* renderer, tl_float32 height) { renderer->reflectionHeight = height; }
void SetFocusOverride(GameRend* renderer, bool enabled) { renderer->focusEnable = enabled ? 1 : 0; }
void Update(GameRend* renderer, tl_float32 dt) { GameRend::Update(renderer, dt); }

const GameRendHooks kHooks = {&Create, &Destroy, &CopyCameras, &SetReflectionHeight, &SetFocusOverride, &Update};
[[maybe_unused]] const bool g_hooked = (SetGameRendHooks(&kHooks), true);

}  // namespace

}  // namespace NS_ZARN
