/*
 * Carries the debug viewer steps' requests to the flow links and to the file, sound, graphics and
 * camera managers, checking for most of these at each call so that a missing one leaves a harmless
 * answer. Steps reach it through DebugLinks(), which gives the installed object or the built-in
 * one. Model calls go on to a separately installed hook table, and the set it builds is handed
 * back to it by the later calls. The music handle, the hook table and the list of live renderers
 * are file-level state, shared by all link objects. A frame calls FlyCamera before DrawScene,
 * which copies the cameras into the renderer.
 */
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Task/DebugSteps/DebugStepLinks.h"

#include "Source/Camera/CameraMan.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Input/DbgPads.h"
#include "Source/Input/PadMan.h"
#include "Source/Task/GameRendHooks.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Res/File/FileCap.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/LoadlistFileCaps.h"
#include "Source/Sound/ZarnSoundSystem.h"
#include "Source/Task/GameFlowLinks.h"

namespace NS_ZARN {

namespace {

DebugStepLinks g_ownLinks;
// Not owned: installed links must stay alive until others, or null, are set.
DebugStepLinks* g_links = nullptr;
// Not owned either. While it is null, BuildModels gives null and the other model calls answer 0 or
// false or do nothing.
const DbgModelHooks* g_modelHooks = nullptr;
// The music cue of the program's own links (one debug music at a time).
VCSoundHandle g_music;

// The cast yields null for a null list and for a file of another type, so the list queries below
// fall back to 0 or null in both cases.
LoadlistlistFileCap* AsList(FileCap* list) { return dynamic_cast<LoadlistlistFileCap*>(list); }

}  // namespace

FileCap* DebugStepLinks::RequestList(const tl_wchar* path) {
  return FlowLinks().RequestFile(FlowFileKind::kLoadListList, path);
}
// A null list counts as not loading, so a step polling after a request that gave null moves on
// instead of waiting for ever.
bool DebugStepLinks::IsListLoading(FileCap* list) { return list && FlowLinks().IsFileLoading(list); }
void DebugStepLinks::ReleaseList(FileCap* list) {
  if (list) FlowLinks().ReleaseFile(list);
}
tl_int32 DebugStepLinks::GetListCount(FileCap* list) {
  LoadlistlistFileCap* cap = AsList(list);
  return cap ? cap->GetLineCount() : 0;
}
const tl_wchar* DebugStepLinks::GetListName(FileCap* list, tl_int32 index) {
  LoadlistlistFileCap* cap = AsList(list);
  return cap ? cap->GetFirstName(index) : nullptr;
}
const tl_wchar* DebugStepLinks::GetListComment(FileCap* list, tl_int32 index) {
  LoadlistlistFileCap* cap = AsList(list);
  return cap ? cap->GetSecondName(index) : nullptr;
}

void DebugStepLinks::LoadMapSoundBanks(tl_int32 slot, tl_int32 area) {
  if (ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance()) sound->LoadMapSoundBanks(slot, area);
}
bool DebugStepLinks::AreMapSoundBanksLoaded(tl_int32 slot) {
  ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance();
  // Without a sound system the banks count as loaded, since nothing would ever finish and a
  // waiting step would hang.
  return !sound || sound->AreMapSoundBanksSettled(slot);
}
void DebugStepLinks::ReleaseMapSoundBanks(tl_int32 slot) {
  if (ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance()) sound->ReleaseMapSoundBanks(slot);
}
void DebugStepLinks::AcquireChrSoundBank(tl_int32 character) {
  if (ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance()) sound->LoadCharacterSoundBank(character);
}
void DebugStepLinks::ReleaseChrSoundBank(tl_int32 character) {
  if (ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance()) sound->ReleaseCharacterSoundBank(character);
}
void DebugStepLinks::PlayMusic(tl_int32 id) {
  g_music.Assign(ZarnSoundSystem::PlaySoundCue(TLVC::FormatSoundIdName(id, 6)));
  musicStopped_ = false;
}
void DebugStepLinks::StopMusic() {
  g_music.GetCue().Stop();
  g_music.Reset();
  // The flag lets IsMusicStopped answer true without asking the handle, which has just been
  // emptied. It also starts true, so music counts as stopped before the first PlayMusic.
  musicStopped_ = true;
}
bool DebugStepLinks::IsMusicStopped() { return musicStopped_ || g_music.GetCue().IsStopped(); }

FileCap* DebugStepLinks::LoadModelFile(DbgModelFileKind kind, const tl_wchar* name) {
  FileMan* files = FileMan::GetInstance();
  if (!files || !name) return nullptr;
  // The caller's kind picks the loader; the name's extension is not looked at here. kNone falls to
  // the default and gives null, which IsModelFileLoading then reports as not loading.
  switch (kind) {
    case DbgModelFileKind::kLoadList: return files->LoadLoadlistFile(name, nullptr);
    case DbgModelFileKind::kObjbnd: return files->LoadObjbndFile(name, nullptr);
    case DbgModelFileKind::kPartsbnd: return files->LoadPartsbndFile(name, nullptr);
    default: return nullptr;
  }
}
bool DebugStepLinks::IsModelFileLoading(FileCap* file) { return file && !file->IsComplete(); }
void DebugStepLinks::ReleaseModelFile(FileCap* file) {
  FileMan* files = FileMan::GetInstance();
  if (file && files) files->ReleaseFileCap(file);
}

void SetDbgModelHooks(const DbgModelHooks* hooks) { g_modelHooks = hooks; }
const DbgModelHooks* GetDbgModelHooks() { return g_modelHooks; }

DbgModelSet* DebugStepLinks::BuildModels(FileCap* file, DbgModelFileKind kind) {
  // Both the table and the file are needed. Only the table pointer is tested, here and in the
  // calls below, so an installed table must have every entry filled.
  return g_modelHooks && file ? g_modelHooks->build(file, kind) : nullptr;
}
void DebugStepLinks::ReleaseModels(DbgModelSet* set) {
  if (g_modelHooks && set) g_modelHooks->release(set);
}
tl_int32 DebugStepLinks::GetAnimationCount(DbgModelSet* set, tl_int32 slot) {
  return g_modelHooks && set ? g_modelHooks->animationCount(set, slot) : 0;
}
void DebugStepLinks::StartAnimation(DbgModelSet* set, tl_int32 slot, tl_int32 index) {
  if (g_modelHooks && set) g_modelHooks->start(set, slot, index);
}
void DebugStepLinks::AdvanceModels(DbgModelSet* set, tl_int32 selected, tl_float32 step, bool movement) {
  if (g_modelHooks && set) g_modelHooks->advance(set, selected, step, movement);
}
bool DebugStepLinks::GetAnimationInfo(DbgModelSet* set, tl_int32 slot, DbgAnimationInfo* info) {
  // Without hooks or a set the caller's info is left as it was, so defaults put there beforehand
  // stand.
  return g_modelHooks && set && g_modelHooks->info(set, slot, info);
}
bool DebugStepLinks::GetModelPosition(DbgModelSet* set, tl_int32 slot, Vec4* position) {
  // The same holds for position: the viewer's grid presets the origin and relies on it staying
  // when there is no model.
  return g_modelHooks && set && g_modelHooks->position(set, slot, position);
}

namespace {

// The renderers CreateRenderer made that live; once the program's end has destroyed them,
// a pointer not listed names one already gone.
GameRend* g_liveRenderers[DebugStepLinks::kLiveRendererRoom] = {};
// Entries 0 to count - 1 are in use; ForgetLiveRenderer nulls the slot it frees.
tl_int32 g_liveRendererCount = 0;
// Set once DestroyLiveRenderers has run and cleared by the next successful CreateRenderer.
bool g_renderersEnded = false;

bool ForgetLiveRenderer(GameRend* renderer) {
  for (tl_int32 i = 0; i < g_liveRendererCount; ++i) {
    if (g_liveRenderers[i] != renderer) continue;
    // The last entry fills the gap, so order is not kept: forgetting A in A, B, C leaves C, B.
    // When the entry is itself the last, it is copied onto itself and then nulled.
    g_liveRenderers[i] = g_liveRenderers[--g_liveRendererCount];
    g_liveRenderers[g_liveRendererCount] = nullptr;
    return true;
  }
  return false;
}

void DestroyThroughHooks(GameRend* renderer) {
  const GameRendHooks* hooks = GetGameRendHooks();
  if (!renderer || !hooks || !hooks->destroy) return;
  HgManImp* graphics = HgManImp::GetInstance();
  // Detached before it is destroyed, so the graphics manager does not keep a pointer to a dead
  // renderer. The comparison leaves another viewer's current renderer in place.
  if (graphics && graphics->GetGameRend() == renderer) graphics->SetGameRend(nullptr);
  hooks->destroy(renderer);
}

}  // namespace

GameRend* DebugStepLinks::CreateRenderer() {
  const GameRendHooks* hooks = GetGameRendHooks();
  GameRend* made = hooks && hooks->create ? hooks->create() : nullptr;
  if (made) {
    g_renderersEnded = false;
    // A full list does not fail the call: the renderer is still returned, only without an entry.
    if (g_liveRendererCount < kLiveRendererRoom) {
      g_liveRenderers[g_liveRendererCount++] = made;
    } else {
      TLTrace("DebugStepLinks: more than %d viewer renderers at once; the program's end leaves this one to its step",
              static_cast<int>(kLiveRendererRoom));
    }
  }
  return made;
}

void DebugStepLinks::DestroyRenderer(GameRend* renderer) {
  if (!renderer) return;
  // The pointer is only compared with the list, not followed, so one that was already destroyed
  // can be passed here after the program's end.
  if (!ForgetLiveRenderer(renderer) && g_renderersEnded) return;
  DestroyThroughHooks(renderer);
}

tl_int32 DebugStepLinks::DestroyLiveRenderers() {
  tl_int32 destroyed = 0;
  while (g_liveRendererCount > 0) {
    GameRend* renderer = g_liveRenderers[g_liveRendererCount - 1];
    // Taking the entry off first makes the count fall on each pass, so the loop ends even when
    // there are no hooks to destroy with.
    ForgetLiveRenderer(renderer);
    DestroyThroughHooks(renderer);
    ++destroyed;
  }
  g_renderersEnded = true;
  return destroyed;
}

tl_int32 DebugStepLinks::GetLiveRendererCount() { return g_liveRendererCount; }

void DebugStepLinks::FlyCamera() {
  DbgCamera* camera = CameraMan::GetViewCamera();
  if (!camera) return;
  // The camera moves first, so the listener below gets this frame's matrix and not the last one's.
  camera->UpdateFree(PadMan::GetCamPad());
  if (ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance()) {
    sound->SetSoundListenerMatrix(&camera->GetWorldMatrix().m[0][0]);
  }
}

void DebugStepLinks::DrawScene(GameRend* renderer, tl_float32 dt) {
  const GameRendHooks* hooks = GetGameRendHooks();
  if (!renderer || !hooks) return;
  // The renderer's plan follows the spare plan, which stands for the main plan.
  if (HgManImp* graphics = HgManImp::GetInstance()) {
    graphics->SetMainPlanOverride(graphics->GetSparePlan());
    graphics->SetGameRend(renderer);
  }
  // Cameras are copied ahead of the update, so a camera move has to be made before DrawScene to
  // count in this frame.
  if (hooks->copyCameras) hooks->copyCameras(renderer);
  if (hooks->update) hooks->update(renderer, dt);
}

void DebugStepLinks::DrawLine(const Vec4& a, const Vec4& b, const tl_float32 (&colour)[4]) {
  HgManImp* graphics = HgManImp::GetInstance();
  EzDraw* draw = graphics ? graphics->GetEzDraw(0) : nullptr;
  if (!draw) return;
  draw->GetState()->SetColors(colour, colour);
  draw->DrawLine(a, b);
}

namespace {

// Blend mode 7: alpha blending without a depth test, drawn with the screen layer.
constexpr tl_uint32 kScreenBlendMode = 7;

EzDraw* ScreenDrawer() {
  HgManImp* graphics = HgManImp::GetInstance();
  return graphics ? graphics->GetEzDraw(1) : nullptr;
}

void DrawScreenRectangle(EzDraw* draw, tl_uint32 texture, tl_float32 x, tl_float32 y, tl_float32 width,
                         tl_float32 height, const tl_float32 (&colour)[4]) {
  // Blend mode, texture and colours are set on every call, so a rectangle does not depend on what
  // was drawn before it. The drawer must not be null; both callers check.
  EzDrawState* state = draw->GetState();
  state->SetBlendMode(kScreenBlendMode);
  state->SetFrameSetting(0);
  state->SetTexture(texture);
  state->SetColors(colour, colour);
  EzDrawRect(Vec4{x, y, 0.0f, 1.0f}, draw, width, height);
}

}  // namespace

void DebugStepLinks::DrawScreenRect(tl_float32 x, tl_float32 y, tl_float32 width, tl_float32 height,
                                    const tl_float32 (&colour)[4]) {
  // Texture 0 stands for no texture and gives a plain fill.
  if (EzDraw* draw = ScreenDrawer()) DrawScreenRectangle(draw, 0, x, y, width, height, colour);
}

void DebugStepLinks::DrawPicture(const tl_wchar* name, tl_float32 x, tl_float32 y, tl_float32 width,
                                 tl_float32 height, tl_float32 alpha) {
  EzDraw* draw = ScreenDrawer();
  TexMan* textures = TexMan::GetInstance();
  if (!draw || !textures || !name) return;
  TexHdlResCap* texture = textures->FindTexture(name);
  // An entity of 0 has to be refused here: passed on, it would draw a filled white rectangle in
  // place of the picture.
  if (!texture || !texture->GetEntity()) return;
  // White leaves the picture's own colours unchanged, and only the alpha varies.
  const tl_float32 colour[4] = {1.0f, 1.0f, 1.0f, alpha};
  DrawScreenRectangle(draw, texture->GetEntity(), x, y, width, height, colour);
}

void SetDebugStepLinks(DebugStepLinks* links) { g_links = links; }
// Looked up anew at each call. If the links are swapped while a step runs, a list or model got
// from the old object is released through the new one.
DebugStepLinks& DebugLinks() { return g_links ? *g_links : g_ownLinks; }

}  // namespace NS_ZARN
