// The program's game effects: the game's effects manager made once the effects library
// has started, over the graphics manager's HG system, with its force-manager proxy; the
// frame's start and step; the effect sounds through the sound system; and the attach
// slots' effects and sounds through it (the attach backend). At the end of the run its
// line tells what it did, among it the probe effect's figures (the harness's probe,
// Source/Harness/GameEffectProbe.h, stepped around the manager's step when asked for).
//
// While the manager lives, renderers made from then on draw its scene through its
// collector factory, and the graphics thread gives its effect draw entities draw groups
// over the library's draw bodies. Those bodies read their instances' values, which the
// main thread writes anywhere in its frame: each frame therefore starts by waiting for
// the graphics thread to finish the frame submitted last.
#include <cstdio>
#include <cstring>
#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Model.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Model.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGBodyDrawGroups.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntity.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGForceManagerProxy.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGShaderConstants.h"
#include "ApplicationLibrary/Vellacord_fmod/VCSoundId.h"
#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Harness/ProgramFigures.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Camera/ZarnHgCam.h"
#include "Source/DrawRender/GameRend.h"
#include "Source/DrawRender/RenderTargetMan.h"
#include "Source/Fx/ZarnFxAppearances.h"
#include "Source/Fx/ZarnFxParticleAppearances.h"
#include "Source/Fx/ZarnFxLibrary.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/Field/AttachFx.h"
#include "Source/Field/WorldFeatureSeams.h"
#include "Source/Field/WorldInfo.h"
#include "Source/Field/WorldRes.h"
#include "Source/GameData/OptionData.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Sfx/QfxEffectHandle.h"
#include "Source/Sfx/SfxMan.h"
#include "Source/Sfx/ZarnFxBlockSceneEntity.h"
#include "Source/Sfx/ZarnFxModelAppearance.h"
#include "Source/Sfx/ZarnFxParticleAppearanceHost_Model.h"
#include "Source/Sfx/Model/ZarnFxClusterAppearance_Model.h"
#include "Source/Sfx/Model/ZarnFxParticleAppearance_Model.h"
#include "Source/Sfx/zarnFxManagerBase.h"
#include "Source/Shader/ShaderMan.h"
#include "Source/Sound/ZarnSoundSystem.h"
#include "Source/Sys/GamePropertyTable.h"
#include "Source/Program/GloamwardEffectsLinks.h"
#include "Source/Program/ProgramConsole.h"
#include "Source/Harness/GameEffectProbe.h"
#include "Source/Task/DebugSteps/DebugStepLinks.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Task/EffectsLayerHooks.h"

namespace NS_ZARN {

namespace {

zarnFxManagerBase* g_manager = nullptr;
// The HG system whose effect draw entities get draw groups (null: none yet).
TLHG::HGSystem* g_drawnOn = nullptr;
ZE4VA::FXHGForceManagerProxy* g_proxy = nullptr;
// The camera views the effects took from the renderer.
tl_int32 g_cameraViews = 0;
// The environment colours the field handed the effects, and the last one.
tl_int32 g_envColours = 0;
tl_float32 g_lastEnvColour[4] = {};
TLKR::TLAllocator* g_heap = nullptr;
// The HG handles the spawning layer took for its own entities when it was made (its
// manager's scenes, collector factory, force entity and default scene).
constexpr tl_int32 kOwnHandles = 16;
tl_uint32 g_ownHandles[kOwnHandles] = {};
tl_int32 g_ownEntities = -1;

// The handles reserved since the slot words were copied.
void NoteOwnHandles(TLHG::HGEntityManager* entities, const tl_uint64* before, tl_uint32 count) {
  g_ownEntities = 0;
  for (tl_uint32 i = 0; i < count; ++i) {
    const tl_uint64 word = entities->GetSlotWord(i);
    if (word == before[i] || (word & 3u) != 2u) continue;
    if (g_ownEntities < kOwnHandles) {
      g_ownHandles[g_ownEntities] =
          TLHG::kHGHandleBit | (static_cast<tl_uint32>(word >> 24) << 24 & TLHG::kHGHandleGenerationMask) | i;
    }
    ++g_ownEntities;
  }
}

// The live effect draw entities of the system (the graphics thread idle).
tl_int32 CountEffectDrawEntities(TLHG::HGSystem* system) {
  TLHG::HGEntityManager* entities = system->GetEntityManager();
  tl_int32 n = 0;
  for (tl_uint32 i = 0; i < entities->GetCapacity(); ++i) {
    const tl_uint64 word = entities->GetSlotWord(i);
    if (word == 0 || (word & 3u)) continue;
    n += dynamic_cast<ZE4VA::FXHGDrawEntity*>(reinterpret_cast<TLHG::HGEntity*>(word)) ? 1 : 0;
  }
  return n;
}

// What the HG system held when the effects' teardown began, slot by slot: which slots
// were handed out, and which of them the effects held (the spawning layer's own entities
// still alive, and the live effect draw entities). Read with the graphics thread idle.
struct HeldAtTeardown {
  tl_uint32 slots = 0;
  tl_uint8* taken = nullptr;  // 0 free, 1 another's, 2 the effects'
  tl_int32 ownLive = 0;
  tl_int32 drawEntities = 0;
};

bool SlotTaken(tl_uint64 word) { return (word & 3u) != 1u; }

void NoteHeldAtTeardown(TLHG::HGEntityManager* entities, HeldAtTeardown* held, TLKR::TLAllocator* heap) {
  held->slots = entities->GetCapacity();
  held->taken = static_cast<tl_uint8*>(TLAllocate(held->slots, 16, heap));
  if (!held->taken) return;
  for (tl_uint32 i = 0; i < held->slots; ++i) {
    const tl_uint64 word = entities->GetSlotWord(i);
    held->taken[i] = SlotTaken(word) ? 1 : 0;
    if (word && !(word & 3u) && dynamic_cast<ZE4VA::FXHGDrawEntity*>(reinterpret_cast<TLHG::HGEntity*>(word))) {
      held->taken[i] = 2;
      ++held->drawEntities;
    }
  }
  for (tl_int32 i = 0; i < g_ownEntities && i < kOwnHandles; ++i) {
    const tl_uint32 h = g_ownHandles[i];
    if (!entities->FindLiveEntity(h) || held->taken[h & TLHG::kHGHandleIndexMask] == 2) continue;
    held->taken[h & TLHG::kHGHandleIndexMask] = 2;
    ++held->ownLive;
  }
}

// The slots given back since, the effects' among them, and the slots taken since.
struct GivenBack {
  tl_int32 released = 0;
  tl_int32 effects = 0;
  tl_int32 takenSince = 0;
};

GivenBack CompareWithTeardown(const TLHG::HGEntityManager* entities, const HeldAtTeardown& held) {
  GivenBack out;
  for (tl_uint32 i = 0; held.taken && i < held.slots; ++i) {
    const bool now = SlotTaken(entities->GetSlotWord(i));
    if (held.taken[i] && !now) {
      ++out.released;
      if (held.taken[i] == 2) ++out.effects;
    } else if (!held.taken[i] && now) {
      ++out.takenSince;
    }
  }
  return out;
}

// ---- the effects' shader sets

// The renderer entries of the adapter's set-up record: the effect shader sets of the
// shader-set catalogue in the record's order (entries 0 and 1 the billboards of one and
// two textures, 2 and 3 their depth-faded forms, 4 to 7 the multi-texture forms, 8 the
// line, 9 to 14 the six distortions, 15 the radial blur, 16 the point sprite).
constexpr tl_uint32 kFirstEffectShaderSet = 2843;
bool g_entriesRead = false;

void ProgramRendererEntries(tl_uint32 out[17]) {
  const ShaderMan* shaders = ShaderMan::GetInstance();
  for (tl_uint32 i = 0; i < 17; ++i) out[i] = shaders ? shaders->GetShaderSet(kFirstEffectShaderSet + i) : 0;
}

// The manager is set up before the shader step makes the sets: once they exist the
// entries are read again, and from then on new draw entities' appearance commands carry
// their kind's resource record (before, a record would name no shader set and every
// draw object would be refused).
void ReadRendererEntriesOnceMade() {
  if (g_entriesRead) return;
  const ShaderMan* shaders = ShaderMan::GetInstance();
  if (!shaders || !shaders->GetShaderSet(kFirstEffectShaderSet)) return;
  g_manager->RefreshRendererEntries();
  ZarnFxSetResourceLookup([](tl_int32 typeId) -> ZE4VA::FXHGResourceFunc {
    // The model kinds' records name the effect model, the draw environment and the blend.
    if (typeId == QFX::FXParticleAppearance_Model::kTypeCode || typeId == QFX::FXParticleAppearance_Model::kLegacyTypeCode)
      return &QueryParticleModelResources;
    if (typeId == QFX::FXClusterAppearance_Model::kTypeCode) return &QueryClusterModelResources;
    const ZarnFxAppearanceRow* row = ZarnFxFindAppearanceRow(typeId);
    return row ? row->draw.getResources : nullptr;
  });
  g_entriesRead = true;
}

// ---- sounds through the sound system

VCSoundHandle HandleOf(tl_uint32 cue, tl_uint32 emitter) { return VCSoundHandle(cue, emitter); }

const ZarnFxSoundService kSoundService = {
    [](tl_uint32 category, tl_int32 number, const tl_float32* position, tl_uint32* cue, tl_uint32* emitter) {
      const Point3 at = {position[0], position[1], position[2]};
      const VCSoundHandle h =
          ZarnSoundSystem::PlaySoundCueAtPosition(TLVC::FormatSoundIdName(number, category), at);
      *cue = h.GetCue().IsInvalid() ? 0 : h.GetCue().GetId();
      *emitter = h.GetEmitter().GetId();
    },
    [](tl_uint32 cue, tl_uint32 emitter, tl_uint32 command, tl_float32 value) {
      const VCSoundHandle h = HandleOf(cue, emitter);
      switch (command) {
        case kZarnFxCueVolume:
          h.GetCue().SetVolume(value);
          break;
        case kZarnFxCueHidden:
          ZarnSoundSystem::SendCommand9(h);
          break;
        case kZarnFxCueShown:
          ZarnSoundSystem::SendCommand10(h);
          break;
        case kZarnFxCueStop:
          ZarnSoundSystem::StopHandle(h);
          break;
        default:
          break;
      }
    },
    [](tl_uint32 cue, tl_uint32 emitter, const tl_float32* position, bool force) {
      HandleOf(cue, emitter).GetEmitter().SetPosition(Point3{position[0], position[1], position[2]}, force);
    }};

// ---- the attach slots' effects and sounds

// The listener told of every effect spawned held by nobody (the hit sparks):
// SetDetachedEffectListener.
void (*g_detachedListener)(tl_int32 effectId, const tl_float32 (&at)[3], bool made) = nullptr;

void NoteDetached(tl_int32 effectId, const AttachMatrix& placement, bool made) {
  if (!g_detachedListener) return;
  const tl_float32 at[3] = {placement.X(), placement.Y(), placement.Z()};
  g_detachedListener(effectId, at, made);
}

class ProgramAttachFx : public AttachFxBackend {
 public:
  static constexpr tl_int32 kEffects = 256;
  static constexpr tl_int32 kSounds = 128;

  tl_int32 SpawnEffect(tl_int32 effectId, const AttachMatrix& placement) override {
    ++spawnsAsked;
    Note(ids, idCount, effectId);
    if (!g_manager) return -1;
    for (tl_int32 i = 0; i < kEffects; ++i) {
      if (!effects_[i].IsEmpty()) continue;
      SfxMan::SpawnEffectScaled(&effects_[i], effectId, ToMtx34(placement));
      if (effects_[i].IsEmpty()) return -1;
      ++spawnsMade;
      Note(madeIds, madeCount, effectId);
      return i;
    }
    return -1;
  }
  // Held by nobody: a handle made for the spawn only, let go at once (the instance runs
  // on until it ends by itself).
  bool SpawnDetached(tl_int32 effectId, const AttachMatrix& placement) override {
    ++spawnsAsked;
    Note(ids, idCount, effectId);
    if (!g_manager) return false;
    QfxEffectHandle spawned;
    SfxMan::SpawnEffectScaled(&spawned, effectId, ToMtx34(placement));
    NoteDetached(effectId, placement, !spawned.IsEmpty());
    if (spawned.IsEmpty()) return false;
    ++spawnsMade;
    Note(madeIds, madeCount, effectId);
    return true;
  }
  // Live while the handle has its instance or the instance that took over from it.
  tl_int32 ResolveEffect(tl_int32 handle) override { return At(handle) ? handle : -1; }
  void SetEffectTransform(tl_int32 handle, const AttachMatrix& placement) override {
    if (QfxEffectHandle* h = At(handle)) h->SetRootMatrix(ToMtx34(NormalizedPlacement(placement)));
  }
  void SetEffectVisible(tl_int32 handle, bool visible) override {
    if (QfxEffectHandle* h = At(handle)) h->SetVisible(visible);
  }
  void SetEffectScale(tl_int32 handle, tl_float32 scale) override {
    if (QfxEffectHandle* h = At(handle)) h->SetUniformScale(scale);
  }
  void SetEffectFloatSlot(tl_int32 handle, tl_int32 slot, tl_float32 value) override {
    QfxEffectHandle* h = At(handle);
    if (h && h->GetInstance() && h->GetManager()->GetLiveInstance(h->GetInstance())) {
      h->GetManager()->SetInstanceOverride(h->GetInstance(), slot, value);
    }
  }
  // Let go of by its owner: released (a looping glow plays its end part) and no longer
  // continuing.
  void StopEmission(tl_int32 handle) override {
    if (QfxEffectHandle* h = At(handle)) {
      h->RequestRelease();
      h->Finish();
    }
  }
  void DeleteInstance(tl_int32 handle) override {
    if (QfxEffectHandle* h = At(handle)) h->DeleteInstance();
  }
  void DeleteInstanceTree(tl_int32 handle) override {
    if (QfxEffectHandle* h = At(handle)) h->DeleteInstanceTree();
  }

  tl_int32 PlaySound(tl_int32 type, tl_int32 id, const tl_float32 position[3]) override {
    for (tl_int32 i = 0; i < kSounds; ++i) {
      if (used_[i]) continue;
      const VCSoundHandle h = ZarnSoundSystem::PlaySoundCueAtPosition(
          TLVC::FormatSoundIdName(id, static_cast<tl_uint32>(type)), Point3{position[0], position[1], position[2]});
      if (h.GetCue().IsInvalid()) return -1;
      sounds_[i] = h;
      used_[i] = true;
      return i;
    }
    return -1;
  }
  void StopSound(tl_int32 handle) override {
    if (!Sound(handle)) return;
    ZarnSoundSystem::StopHandle(sounds_[handle]);
    used_[handle] = false;
  }
  void SetSoundPosition(tl_int32 handle, const tl_float32 position[3], bool force) override {
    if (Sound(handle)) sounds_[handle].GetEmitter().SetPosition(Point3{position[0], position[1], position[2]}, force);
  }
  void ReleaseSoundWhenDone(tl_int32 handle) override {
    if (!Sound(handle)) return;
    ZarnSoundSystem::HandOverSoundHandle(sounds_[handle]);
    used_[handle] = false;
  }

  // The handles that still hold an effect.
  tl_int32 CountLive() {
    tl_int32 n = 0;
    for (QfxEffectHandle& h : effects_) n += h.IsEmpty() ? 0 : 1;
    return n;
  }
  // Every handle let go of (before the manager goes).
  void ClearAll() {
    for (QfxEffectHandle& h : effects_) h.Bind(nullptr, nullptr);
  }

  tl_int32 spawnsAsked = 0;
  tl_int32 spawnsMade = 0;
  // The first different effect ids asked for, and of those made.
  static constexpr tl_int32 kIds = 16;
  tl_int32 ids[kIds] = {};
  tl_int32 idCount = 0;
  tl_int32 madeIds[kIds] = {};
  tl_int32 madeCount = 0;

 private:
  static void Note(tl_int32 (&list)[kIds], tl_int32& count, tl_int32 id) {
    for (tl_int32 i = 0; i < count; ++i) {
      if (list[i] == id) return;
    }
    if (count < kIds) list[count++] = id;
  }
  static Mtx34 ToMtx34(const AttachMatrix& a) {
    Mtx34 m;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) m.m[r][c] = a.m[4 * r + c];
    }
    return m;
  }
  QfxEffectHandle* At(tl_int32 handle) {
    if (handle < 0 || handle >= kEffects || effects_[handle].IsEmpty()) return nullptr;
    return &effects_[handle];
  }
  bool Sound(tl_int32 handle) const { return handle >= 0 && handle < kSounds && used_[handle]; }

  QfxEffectHandle effects_[kEffects];
  VCSoundHandle sounds_[kSounds];
  bool used_[kSounds] = {};
};

ProgramAttachFx* g_attach = nullptr;

// ---- the placed map effects: spawned under their block's effect scene

class ProgramMapSfx : public WorldSfxBackend {
 public:
  static constexpr tl_int32 kEffects = 256;

  tl_uint32 CreateEffect(tl_int32 effectId, const WorldSfxPlacement& placement, const WorldBlockInfo* block) override {
    ++asked;
    for (tl_int32 i = 0; i < kEffects; ++i) {
      if (!effects_[i].IsEmpty()) continue;
      SfxPlacement p = {};
      p.position = {placement.position[0], placement.position[1], placement.position[2], 1.0f};
      p.rotation = {placement.rotation.x, placement.rotation.y, placement.rotation.z, placement.rotation.w};
      const tl_uint32 scene = block ? block->GetFxSceneEntity() : 0;
      SfxMan::CreateEffectUnder(&effects_[i], scene, effectId, p);
      if (effects_[i].IsEmpty()) return 0;
      ++made;
      if (scene) ++underBlockScene;
      lastId = effectId;
      return static_cast<tl_uint32>(i + 1);
    }
    return 0;
  }
  void DeleteInstance(tl_uint32& effect) override {
    if (QfxEffectHandle* h = At(effect)) h->DeleteInstance();
    if (!At(effect)) effect = 0;
  }
  void DeleteInstanceTree(tl_uint32& effect) override {
    if (QfxEffectHandle* h = At(effect)) h->DeleteInstanceTree();
    effect = 0;
  }
  void SetVisible(tl_uint32& effect, bool shown) override {
    if (QfxEffectHandle* h = At(effect)) h->SetVisible(shown);
    if (!At(effect)) effect = 0;
  }
  void SetParams(tl_uint32 effect, const WorldSfxDrawParams& params, tl_int32 value) override {
    if (QfxEffectHandle* h = At(effect)) {
      SfxMan::ApplyDrawParameters(h, static_cast<tl_uint32>(value), params.lightId, params.fogId, params.scatId,
                                  params.drawGroups.words);
    }
  }
  // Every map effect this backend made.
  void DeleteAll() override {
    for (QfxEffectHandle& h : effects_) {
      if (!h.IsEmpty()) h.DeleteInstanceTree();
    }
  }
  bool IsAlive(tl_uint32 effect) override { return At(effect) != nullptr; }
  void Move(tl_uint32 effect, const WorldSfxPlacement& placement) override {
    if (QfxEffectHandle* h = At(effect)) {
      SfxPlacement p = {};
      p.position = {placement.position[0], placement.position[1], placement.position[2], 1.0f};
      p.rotation = {placement.rotation.x, placement.rotation.y, placement.rotation.z, placement.rotation.w};
      SfxMan::SetEffectTransform(h, p);
    }
  }

  tl_int32 CountLive() {
    tl_int32 n = 0;
    for (QfxEffectHandle& h : effects_) n += h.IsEmpty() ? 0 : 1;
    return n;
  }
  void ClearAll() {
    for (QfxEffectHandle& h : effects_) h.Bind(nullptr, nullptr);
  }

  tl_int32 asked = 0;
  tl_int32 made = 0;
  tl_int32 underBlockScene = 0;
  tl_int32 lastId = -1;
  tl_int32 mostLive = 0;

 private:
  QfxEffectHandle* At(tl_uint32 effect) {
    if (effect == 0 || effect > static_cast<tl_uint32>(kEffects)) return nullptr;
    QfxEffectHandle& h = effects_[effect - 1];
    return h.IsEmpty() ? nullptr : &h;
  }
  QfxEffectHandle effects_[kEffects];
};

ProgramMapSfx* g_mapSfx = nullptr;

// The effect scene of a world block slot of the field's world.
tl_uint32 FieldBlockEffectScene(tl_int32 slot, bool* fieldExists) {
  FieldArea* area = FieldArea::GetInstance();
  WorldRes* world = area ? area->GetWorld() : nullptr;
  if (fieldExists) *fieldExists = world != nullptr;
  const WorldBlockInfo* block = world ? world->GetBlockInfo(slot) : nullptr;
  return block ? block->GetFxSceneEntity() : 0;
}

// The steps' and the field's view of the spawning layer.
EffectsLayerHooks MakeEffectsLayerHooks() {
  EffectsLayerHooks h;
  h.createBlockScene = &SfxMan::CreateBlockScene;
  h.releaseBlockScene = &SfxMan::ReleaseBlockScene;
  h.setBlockSceneMask = [](tl_uint32 scene, const tl_uint32 mask[4]) {
    HgManImp* hg = HgManImp::GetInstance();
    if (hg && hg->GetHGSystem()) ZarnFxWriteBlockSceneMask(hg->GetHGSystem()->GetWriter(), scene, mask);
  };
  h.flush = &SfxMan::FlushEffects;
  h.loadAreaBinder = &SfxMan::LoadAreaBinder;
  h.releaseAreaBinder = &SfxMan::ReleaseAreaBinder;
  h.loadBlockBinder = &SfxMan::LoadBlockBinder;
  h.releaseBlockBinder = &SfxMan::ReleaseBlockBinder;
  h.requestDisplayMask = &SfxMan::RequestDisplayMaskValue;
  h.deleteAllEffects = [] {
    if (zarnFxManagerBase* m = SfxMan::GetManager()) m->DeleteAllEffects();
  };
  h.holdCommonBinder = [] { SfxMan::LoadCommonBinder(nullptr); };
  h.setCamera = [](GameRend* renderer) {
    const ZarnStereoPersCam* camera = renderer->GetCameras().main;
    if (!camera) return;
    Mtx44 view;
    camera->GetInverseMatrix(&view);
    SfxMan::SetViewMatrix(view);
    ++g_cameraViews;
  };
  h.setEnvColour = [](const tl_float32 colour[4]) {
    SfxMan::SetEnvironmentColour(colour);
    ZarnFxAdapterBase* adapter = g_manager ? g_manager->GetGameAdapter() : nullptr;
    if (!adapter) return;
    for (int i = 0; i < 4; ++i) g_lastEnvColour[i] = adapter->GetEnvironmentColour()[i];
    ++g_envColours;
  };
  return h;
}
const EffectsLayerHooks kEffectsLayer = MakeEffectsLayerHooks();

// The effect region from the blood level byte of the options (-1 without them).
tl_int32 EffectRegionOption() {
  const OptionData* options = FindOptionData();
  return options ? static_cast<tl_int32>(options->bytes[OptionData::kBloodLevel]) : -1;
}

// ---- the hooks

void StartManager(TLKR::TLAllocator* heap, DbgMenuItemNode* debugRoot) {
  HgManImp* hg = HgManImp::GetInstance();
  TLHG::HGSystem* system = hg ? hg->GetHGSystem() : nullptr;
  if (!system || g_manager) return;
  g_heap = heap;
  ZarnFxSetSoundService(&kSoundService);
  ZarnFxSetRendererEntries(&ProgramRendererEntries);
  SfxMan::SetOptionByteSource(&EffectRegionOption);
  // The graphics thread idle, so that the handed-out count moves by the spawning layer's
  // own reservations only.
  hg->WaitForGraphicsThread();
  TLHG::HGEntityManager* entities = system->GetEntityManager();
  const tl_uint32 slots = entities->GetCapacity();
  tl_uint64* words = static_cast<tl_uint64*>(TLAllocate(sizeof(tl_uint64) * slots, 16, heap));
  if (words) std::memcpy(words, entities->GetSlotWords(), sizeof(tl_uint64) * slots);
  // The soft (depth-faded) effects read the scene's depth: the second colour target, into
  // which the depth pre-pass writes the depth as colour (the depth of field reads it too).
  const RenderTargetManImp* targets = RenderTargetManImp::GetInstance();
  const tl_uint32 sceneDepth = targets ? targets->Get(RenderTargetManImp::kSecondColorTexture) : 0;
  if (!SfxMan::Create(heap, system, debugRoot, GamePropSfxDebugger(), sceneDepth)) {
    if (words) TLDeallocateToHeap(words, heap);
    return;
  }
  if (words) {
    NoteOwnHandles(entities, words, slots);
    TLDeallocateToHeap(words, heap);
  }
  g_manager = SfxMan::GetManager();
  if (!g_manager) {
    SfxMan::Destroy();
    return;
  }
  g_proxy = SfxMan::GetForceManagerProxy();
  SfxMan::SetBlockSceneLookup(&FieldBlockEffectScene);
  EffectsLayer() = &kEffectsLayer;
  g_manager->SetLabelDrawer(hg->GetEzDraw(0));
  // The renderers' plans and the graphics thread's draw groups.
  const GameRendEffects effects = {g_manager->GetFirstScene(), g_manager->GetCollectorFactory(), [](tl_uint32 t) {
                                     ZarnFxAdapterBase* adapter = g_manager ? g_manager->GetGameAdapter() : nullptr;
                                     if (adapter) adapter->GetGraphicsResources()->SetSecondTexture(t);
                                   }};
  GameRend::SetEffects(&effects);
  if (ZE4VA::FXHGServeDrawGroupSystem(system, true)) {
    ZE4VA::FXHGInstallBodyDrawGroups();
    g_drawnOn = system;
  }
  // The probe effect measures the manager on the running game: only when the harness asks.
  if (IsProgramProbeOn(kProbeGameEffect)) GameEffectProbeStart(heap);
  g_attach = new (16, heap) ProgramAttachFx;
  if (g_attach) SetAttachFxBackend(g_attach);
  g_mapSfx = new (16, heap) ProgramMapSfx;
  if (g_mapSfx) SetWorldSfxBackend(g_mapSfx);
}

void BeginFrame() {
  if (!g_manager) return;
  if (g_drawnOn) {
    if (HgManImp* hg = HgManImp::GetInstance()) hg->WaitForGraphicsThread();
  }
  ReadRendererEntriesOnceMade();
  // The renderer's depth vector of the main camera reaches the effects' screen constants,
  // which the depth-faded effects read their scene depth back to view space with.
  ZE4VA::FXHGPublishDepthVector(GameRend::GetFxCameraDepth());
  g_manager->BeginFrame();
}

// The effects' updates so far, and the one at which a cluster model's points were first
// drawn (-1: not yet).
tl_int32 g_updates = 0;
tl_int32 g_clusterModelFirstDrawn = -1;

void Update(tl_float32 dt) {
  if (!g_manager) return;
  ++g_updates;
  if (g_clusterModelFirstDrawn < 0 && ZarnFxGetClusterModelDrawStats().points > 0) {
    g_clusterModelFirstDrawn = g_updates;
  }
  GameEffectProbeBeforeStep(*g_manager);
  g_manager->UploadView();
  SfxMan::Update(dt);
  GameEffectProbeAfterStep(*g_manager);
  if (g_mapSfx) {
    const tl_int32 live = g_mapSfx->CountLive();
    if (live > g_mapSfx->mostLive) g_mapSfx->mostLive = live;
  }
}

void StopManager() {
  if (!g_manager) return;
  // What the effects hold in the HG system before they go (the graphics thread idle).
  HgManImp* hg = HgManImp::GetInstance();
  TLHG::HGSystem* system = hg ? hg->GetHGSystem() : nullptr;
  // The renderers of debug viewers still running hold references on the manager's scene
  // and collector factory, as the world's renderer did (gone before): they go first, and
  // an empty frame carries out their releases.
  const tl_int32 viewerRenderers = DebugStepLinks::DestroyLiveRenderers();
  if (viewerRenderers > 0 && system) system->Submit(0);
  ProgramSay("gloamward: effects shutdown: viewer renderers destroyed first %d\n", static_cast<int>(viewerRenderers));
  if (hg) hg->WaitForGraphicsThread();
  // What the effects give back is measured only for the verbose lines (--verbose or --report).
  TLHG::HGSystem* measured = ZarnSystem::IsShutdownMeasured() ? system : nullptr;
  const tl_uint32 handedOutBefore = system ? system->GetEntityManager()->GetHandedOutCount() : 0;
  const tl_int32 effectEntitiesBefore = measured ? CountEffectDrawEntities(measured) : 0;
  HeldAtTeardown held;
  if (measured) NoteHeldAtTeardown(measured->GetEntityManager(), &held, g_heap);
  const tl_uint32 scene = g_manager->GetFirstScene(), factory = g_manager->GetCollectorFactory();
  const tl_uint32 second = g_manager->GetSecondScene(), defaultScene = SfxMan::GetDefaultScene();
  const tl_uint32 force = g_proxy ? g_proxy->GetEntity() : 0;
  ZarnFxAdapterBase* adapter = g_manager->GetGameAdapter();
  const tl_int32 started = adapter ? adapter->GetSoundsStarted() : 0;
  const tl_int32 stopped = adapter ? adapter->GetSoundsStopped() : 0;
  const tl_int32 attachLive = g_attach ? g_attach->CountLive() : 0;
  if (g_attach) SetAttachFxBackend(nullptr);
  {
    // Without the probe its figures are those of a probe that never spawned.
    const GameEffectProbeFigures probe = GetGameEffectProbeFigures();
    ProgramSay(
        "gloamward: game effects: probe effect %d spawned %d at frame %d, alive %d frames, following its path in %d, "
        "ended at frame %d, handle empty after its end %d; effect sounds started %d, stopped %d; attach effects "
        "asked %d, made %d, live at the end %d\n",
        static_cast<int>(probe.effect), static_cast<int>(probe.spawned), static_cast<int>(probe.spawnFrame),
        static_cast<int>(probe.framesAlive), static_cast<int>(probe.framesFollowed),
        static_cast<int>(probe.endedAtFrame), static_cast<int>(probe.emptyAfterEnd), static_cast<int>(started),
        static_cast<int>(stopped), static_cast<int>(g_attach ? g_attach->spawnsAsked : 0),
        static_cast<int>(g_attach ? g_attach->spawnsMade : 0), static_cast<int>(attachLive));
    if (g_attach && g_attach->idCount) {
      ProgramSay("gloamward: attach effect ids asked:");
      for (tl_int32 i = 0; i < g_attach->idCount; ++i) ProgramSay(" %d", static_cast<int>(g_attach->ids[i]));
      ProgramSay("\n");
    }
    if (g_attach && g_attach->madeCount) {
      ProgramSay("gloamward: attach effect ids made:");
      for (tl_int32 i = 0; i < g_attach->madeCount; ++i) ProgramSay(" %d", static_cast<int>(g_attach->madeIds[i]));
      ProgramSay("\n");
    }
    GameEffectProbeLetGo();
  }
  if (g_mapSfx) {
    SetWorldSfxBackend(nullptr);
    ProgramSay(
        "gloamward: map effects: asked %d, made %d, under a block's effect scene %d, most live %d, live at the end "
        "%d, last id %d; spawning layer %s, block scenes' parent %s\n",
        static_cast<int>(g_mapSfx->asked), static_cast<int>(g_mapSfx->made),
        static_cast<int>(g_mapSfx->underBlockScene), static_cast<int>(g_mapSfx->mostLive),
        static_cast<int>(g_mapSfx->CountLive()), static_cast<int>(g_mapSfx->lastId),
        SfxMan::UsesDebugger() ? "debugger" : "normal", SfxMan::GetDefaultScene() ? "made" : "none");
    g_mapSfx->ClearAll();
  }
  ProgramSay("gloamward: effects camera: views taken %d\n", static_cast<int>(g_cameraViews));
  g_cameraViews = 0;
  ProgramSay("gloamward: effects environment colour: set %d times, last %.3f %.3f %.3f %.3f\n",
              static_cast<int>(g_envColours), static_cast<double>(g_lastEnvColour[0]),
              static_cast<double>(g_lastEnvColour[1]), static_cast<double>(g_lastEnvColour[2]),
              static_cast<double>(g_lastEnvColour[3]));
  g_envColours = 0;
  {
    const ZarnFxModelQueryStats& m = ZarnFxGetModelQueryStats();
    ProgramSay(
        "gloamward: model appearances: queried %d, model found %d, loaded %d, last model %d, stage mask 0x%x, group "
        "mask %u\n",
        static_cast<int>(m.queries), static_cast<int>(m.withModel), static_cast<int>(m.loaded),
        static_cast<int>(m.lastModel), static_cast<unsigned>(m.lastStageMask), static_cast<unsigned>(m.lastGroupMask));
    ZarnFxResetModelQueryStats();
    const ZarnFxModelAnimationStats& a = ZarnFxGetModelAnimationStats();
    ProgramSay(
        "gloamward: model animation hosts: asked %d, made %d, posed updates %d, bone blocks sent %d, last animation "
        "%d of %d bones, root moved up to %.3f\n",
        static_cast<int>(a.asked), static_cast<int>(a.made), static_cast<int>(a.updates),
        static_cast<int>(a.boneBlocks), static_cast<int>(a.lastAnim), static_cast<int>(a.lastBones),
        static_cast<double>(a.farthestRoot));
    ZarnFxResetModelAnimationStats();
    const ZarnFxModelDrawStats d = ZarnFxGetModelDrawStats();
    ProgramSay(
        "gloamward: model appearances drawn: made %d, refused %d, particles drawn %d, bounds computed %d, last model "
        "%d\n",
        static_cast<int>(d.made), static_cast<int>(d.refused), static_cast<int>(d.drawn), static_cast<int>(d.bounded),
        static_cast<int>(d.lastModel));
    ZarnFxResetModelDrawStats();
    const ZarnFxClusterModelDrawStats c = ZarnFxGetClusterModelDrawStats();
    ProgramSay(
        "gloamward: cluster model appearances drawn: made %d, refused %d, clusters drawn %d, points drawn %d, bounds "
        "computed %d, first drawn at frame %d, last model %d\n",
        static_cast<int>(c.made), static_cast<int>(c.refused), static_cast<int>(c.clusters),
        static_cast<int>(c.points), static_cast<int>(c.bounded), static_cast<int>(g_clusterModelFirstDrawn),
        static_cast<int>(c.lastModel));
    ZarnFxResetClusterModelDrawStats();
    g_clusterModelFirstDrawn = -1;
    g_updates = 0;
  }
  // Per effect: the looping table's choices, the instances and the appearance draw
  // objects made and released (the first effects the adapter met), before the rest go.
  if (adapter) {
    tl_int32 count = 0;
    const ZarnFxEffectTally* tallies = adapter->GetEffectTallies(&count);
    for (tl_int32 i = 0; i < count; ++i) {
      const ZarnFxEffectTally& t = tallies[i];
      ProgramSay(
          "gloamward: effect tally %d: loop action %d, table choices %d (entry 1 %d, entry 2 %d, entry 4 %d), "
          "instances made %d, ended %d, draw objects made %d, released %d, first made at %.3f, first choice at "
          "%.3f, end entry at %.3f, released at %.3f, last end at %.3f\n",
          static_cast<int>(t.effectId), static_cast<int>(t.loopAction), static_cast<int>(t.loops.decisions),
          static_cast<int>(t.loops.toEntry[1]), static_cast<int>(t.loops.toEntry[2]),
          static_cast<int>(t.loops.toEntry[4]), static_cast<int>(t.instancesMade), static_cast<int>(t.instancesEnded),
          static_cast<int>(t.drawObjectsMade), static_cast<int>(t.drawObjectsReleased),
          static_cast<double>(t.firstMadeAt), static_cast<double>(t.firstLoopAt), static_cast<double>(t.endEntryAt), static_cast<double>(t.releasedAt),
          static_cast<double>(t.lastEndAt));
    }
    ProgramSay("gloamward: effect draw objects live at the end %d\n", static_cast<int>(adapter->GetLiveDrawObjects()));
  }
  if (g_attach) g_attach->ClearAll();
  GameRend::SetEffects(nullptr);
  if (g_drawnOn) ZE4VA::FXHGServeDrawGroupSystem(g_drawnOn, false);
  g_drawnOn = nullptr;
  // The manager finalised, the default scene, the manager and the proxy gone.
  EffectsLayer() = nullptr;
  SfxMan::SetBlockSceneLookup(nullptr);
  SfxMan::Destroy();
  SfxMan::ReleaseCommonBinder();
  SfxMan::SetOptionByteSource(nullptr);
  // The releases the shutdown wrote carried out: every handle the effects held is given
  // back, and no effect draw entity is left.
  if (system) {
    system->Submit(0);
    hg->WaitForGraphicsThread();
  }
  if (measured) {
    ProgramSay(
        "gloamward: effects shutdown: HG handed out %u before, %u after; the spawning layer's own entities %d, "
        "effect draw entities live %d before, %d after\n",
        static_cast<unsigned>(handedOutBefore), static_cast<unsigned>(system->GetEntityManager()->GetHandedOutCount()),
        static_cast<int>(g_ownEntities), static_cast<int>(effectEntitiesBefore),
        static_cast<int>(CountEffectDrawEntities(system)));
    // The count is back where it stood without the effects when every slot they held was
    // given back and nothing else moved: the world's renderer, which held references on
    // the manager's scene and collector factory, went before.
    const GivenBack back = CompareWithTeardown(system->GetEntityManager(), held);
    const tl_int32 effectsHeld = held.ownLive + held.drawEntities;
    ProgramSay(
        "gloamward: effects shutdown: the effects held %d (own %d, effect draw entities %d), given back %d; others "
        "given back %d, taken since %d; handed out %u, %s\n",
        static_cast<int>(effectsHeld), static_cast<int>(held.ownLive), static_cast<int>(held.drawEntities),
        static_cast<int>(back.effects), static_cast<int>(back.released - back.effects),
        static_cast<int>(back.takenSince), static_cast<unsigned>(system->GetEntityManager()->GetHandedOutCount()),
        system->GetEntityManager()->GetHandedOutCount() + static_cast<tl_uint32>(effectsHeld) == handedOutBefore
            ? "back at its start without the effects"
            : "not back at its start without the effects");
    // The spawning layer's own entities still alive (none once the renderer is gone).
    ProgramSay("gloamward: effects shutdown: own entities left:");
    for (tl_int32 i = 0; i < g_ownEntities && i < kOwnHandles; ++i) {
      const tl_uint32 h = g_ownHandles[i];
      if (!system->GetEntityManager()->FindLiveEntity(h)) continue;
      ProgramSay(" %s", h == scene             ? "scene"
                         : h == factory        ? "collector_factory"
                         : h == second         ? "second_scene"
                         : h == defaultScene   ? "default_scene"
                         : h == force          ? "force"
                                               : "other");
    }
    ProgramSay("\n");
  }
  if (held.taken) TLDeallocateToHeap(held.taken, g_heap);
  g_ownEntities = -1;
  g_proxy = nullptr;
  g_manager = nullptr;
  if (g_mapSfx) TLDelete(g_mapSfx);
  g_mapSfx = nullptr;
  if (g_attach) TLDelete(g_attach);
  g_attach = nullptr;
  GameEffectProbeStop();
  ZarnFxSetSoundService(nullptr);
  ZarnFxSetResourceLookup(nullptr);
  ZarnFxSetRendererEntries(nullptr);
  // No appearance is made any more (the graphics thread idle, the effects gone).
  ZarnFxForgetBindPoses();
  g_entriesRead = false;
  std::fflush(stdout);
}

}  // namespace

void GloamwardInstallEffects(ZarnSystem::EffectsHooks* hooks) {
  // The particle model kinds' animation hosts play their effect model's animation, and
  // their appearances start from the effect model's bind pose.
  ZarnFxSetModelHostCreator(&CreateModelAnimationHost);
  ZarnFxSetModelBindPoseSource(&ZarnFxRememberedBindPose);
  // With an appearance record the particle model kinds draw their effect model.
  ZarnFxSetModelAppearanceCreator(&CreateParticleModelAppearance);
  ZarnFxSetClusterModelAppearanceCreator(&CreateClusterModelAppearance);
  hooks->startManager = &StartManager;
  hooks->beginFrame = &BeginFrame;
  hooks->update = &Update;
  hooks->stopManager = &StopManager;
}

void SetDetachedEffectListener(void (*listener)(tl_int32 effectId, const tl_float32 (&at)[3], bool made)) {
  g_detachedListener = listener;
}

}  // namespace NS_ZARN
