// The program's links of the game renderer into the game flow: the in-game step makes
// it and adds every block scene of the world to its area scene (and takes them out again
// before deleting it), the in-world step copies the view camera into it and updates it
// each frame. Installed from the program's list; only the program links the draw layer with
// the flow. The environment-map maker gets the field area (through its field view) when
// play starts, lets it go when play ends and, each frame, draws the capture points while
// asked to. The draw parameters' links are GloamwardDrawParamLinks.cpp, the shaders'
// GloamwardShaderLinks.cpp.
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "Source/Camera/CameraMan.h"
#include "Source/Camera/ZarnHgCam.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DrawRender/GIMapMaker.h"
#include "Source/DrawRender/GameRend.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/FieldArea/GIMapMakerField.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldFeatureSeams.h"
#include "Source/Field/WorldRes.h"
#include "Source/DrawParam/PointLightManImp.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Menu/MenuMan.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Task/FieldFlowHooks.h"
#include "Source/Task/GameRendHooks.h"

namespace NS_ZARN {

namespace {

// Scene command 56 (add) or 57 (remove) for every block scene of the world.
void LinkBlockScenes(GameRend* renderer, bool add) {
  const FieldFlowHooks* field = GetFieldFlowHooks();
  WorldRes* world = field ? field->getWorld() : nullptr;
  HgManImp* graphics = HgManImp::GetInstance();
  TLHG::HGCommandWriter* w = graphics ? graphics->GetCommandWriter() : nullptr;
  if (!world || !w || !renderer->GetAreaScene()) return;
  for (tl_int32 i = 0; i < world->GetBlockCount(); ++i) {
    const tl_uint32 scene = world->GetBlockInfo(i)->GetSceneEntity();
    if (!scene) continue;
    if (add) {
      TLHG::HGCommandWriter::PushCmd56(w, renderer->GetAreaScene(), scene);
    } else {
      TLHG::HGCommandWriter::PushCmd57(w, renderer->GetAreaScene(), scene);
    }
  }
}

// The debug menu's root the renderer and the maker hang their nodes under (none yet).
DbgMenuNode* DebugRoot() {
  ZarnSystem* system = ZarnSystem::GetInstance();
  return system ? system->GetDebugMenuRoot() : nullptr;
}

GameRend* Create() {
  GameRend::SetDebugRoot(DebugRoot());
  GameRend::SetAnisotropyItems(&MdlMat::AddAnisotropyDebugMenu);
  GameRend::SetFullScreenMenuQuery([] {
    const MenuMan* menus = MenuMan::GetInstance();
    return menus && menus->IsFullscreenMenu();
  });
  GameRend* renderer = new GameRend();
  LinkBlockScenes(renderer, true);
  return renderer;
}

void Destroy(GameRend* renderer) {
  LinkBlockScenes(renderer, false);
  delete renderer;
}

void CopyCameras(GameRend* renderer) {
  if (const DbgCamera* view = CameraMan::GetViewCamera()) GameRend::CopyCameras(view, renderer, view);
}

void SetReflectionHeight(GameRend* renderer, tl_float32 height) { renderer->reflectionHeight = height; }
void SetFocusOverride(GameRend* renderer, bool enabled) { renderer->focusEnable = enabled ? 1 : 0; }
void Update(GameRend* renderer, tl_float32 dt) { GameRend::Update(renderer, dt); }

// The maker's view of the field area in play (none outside play).
GIMapMakerField* g_giMapField = nullptr;

void GiMapReleaseArea() {
  if (GIMapMakerImp* maker = GIMapMakerImp::Get()) maker->Reset();
  delete g_giMapField;
  g_giMapField = nullptr;
}

void GiMapSetArea(FieldArea* area) {
  GiMapReleaseArea();
  GIMapMakerImp* maker = GIMapMakerImp::Get();
  if (!maker || !area) return;
  g_giMapField = new GIMapMakerField(area);
  GIMapMakerImp::SetDebugRoot(DebugRoot());
  maker->StartForArea(g_giMapField);
}

void GiMapUpdate() {
  GIMapMakerImp* maker = GIMapMakerImp::Get();
  HgManImp* graphics = HgManImp::GetInstance();
  if (maker && maker->showCapturePoints && graphics) maker->DrawCapturePoints(graphics->GetEzDraw(0));
}

void CullPointLights(GameRend* renderer, tl_int32 typeMask) {
  PointLightManImp* lights = PointLightManImp::GetInstance();
  const ZarnStereoPersCam* main = renderer->GetCameras().main;
  if (lights) lights->UpdateVisibleLights(main ? main->GetEntityHandle() : 0, static_cast<tl_uint32>(typeMask));
}

// Lens flare, shadow, depth of field, tone map and tone correction: draw-parameter ids 3
// to 7 of the part, qualified by its area (none: -1, bit 15 set). The physics link does
// not name the ground part yet, so a local player without a floor part takes the
// collision part under it.
void SetDrawParamTargets(GameRend* renderer, ChrIns* character) {
  const auto* hit = character ? static_cast<const HitIns*>(character->floorHit) : nullptr;
  if (!hit && character && character->IsLocalPlayer()) hit = FieldArea::FindPartUnderPlayer();
  if (!hit) return;
  tl_int16 ids[GameRend::kParamKinds];
  for (int k = 0; k < GameRend::kParamKinds; ++k) ids[k] = static_cast<tl_int16>(hit->GetInfo().GetAreaDrawParamId(3 + k));
  GameRend::SetDrawParamTargets(ids, renderer);
}

bool GetCameraMatrix(GameRend* renderer, tl_float32* matrix) {
  const ZarnStereoPersCam* main = renderer->GetCameras().main;
  if (!main) return false;
  const Mtx44& world = main->GetWorldMatrix();
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) matrix[r * 4 + c] = world.m[r][c];
  }
  return true;
}

void SetImageFilterMode(GameRend* renderer, tl_int32 mode) {
  if (GameRendPostEffects* filter = renderer->GetPostEffects()) filter->SetMode(mode);
}

const GameRendHooks kHooks = {&Create,         &Destroy,       &CopyCameras,      &SetReflectionHeight,
                              &SetFocusOverride, &Update,      &GiMapSetArea,     &GiMapReleaseArea,
                              &GiMapUpdate,    &CullPointLights,  &SetDrawParamTargets, &GetCameraMatrix,
                              &SetImageFilterMode};

}  // namespace

namespace programlinks {

void InstallGameRendHooks() { SetGameRendHooks(&kHooks); }
bool GameRendHooksInstalled() { return GetGameRendHooks() == &kHooks; }

}  // namespace programlinks

}  // namespace NS_ZARN
