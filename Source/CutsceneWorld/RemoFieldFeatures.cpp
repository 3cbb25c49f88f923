/*
 * Connects the cutscene player to the running game: effects, point lights, the renderer,
 * characters, talks, menus and sound. The backends and managers are looked up at each call instead
 * of being kept, and when one is absent the call falls back to -1, an empty handle, a fixed answer
 * or no action. State is kept here only for effects, whose slots are guarded by generation
 * numbers, and for a small ring of renderer owners.
 */
#include "ApplicationLibrary/Vellacord_fmod/VCSoundId.h"
#include "Math/Quaternion.h"
#include "Source/Cutscene/RemoPlayIns.h"
#include "Source/CutsceneWorld/RemoFieldServices.h"
#include "Source/DrawRender/GameRend.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrRes.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/Field/MapLayoutRecords.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Sound/ZarnSoundSystem.h"
#include "Source/Talk/WorldTalkManImpl.h"
#include "Source/Task/WorldChrFlowHooks.h"

namespace NS_ZARN {

// ---- effects

namespace {
// An effect handle holds the slot in its low 9 bits and the generation above them: slot 5 at
// generation 3 is 3 * 512 + 5 = 1541.
constexpr tl_int32 kEffectIndexBits = 9;  // 512 handles
static_assert(RemoFieldEffect::kHandles == 1 << kEffectIndexBits, "handle index bits");

// Matrices here keep their translation in row 3, so the position is read from there and the
// rotation is extracted as a quaternion.
WorldSfxPlacement SfxPlacement(const Mtx44& m) {
  WorldSfxPlacement p;
  p.position[0] = m.m[3][0];
  p.position[1] = m.m[3][1];
  p.position[2] = m.m[3][2];
  QuatFromMtx44(&p.rotation, &m);
  return p;
}
}  // namespace

// Gives null for a negative handle, such as the -1 of a failed Spawn, for an emptied slot, and for
// a slot that was used again since. Handle 1541 asks for generation 3 in slot 5; once that slot is
// at generation 4 it no longer matches. Whether the effect is still running is not checked here.
const RemoFieldEffect::Entry* RemoFieldEffect::Find(tl_int32 handle) const {
  if (handle < 0) return nullptr;
  const Entry& e = entries_[handle & (kHandles - 1)];
  return e.effect && e.generation == handle >> kEffectIndexBits ? &e : nullptr;
}

RemoFieldEffect::Entry* RemoFieldEffect::Find(tl_int32 handle) {
  return const_cast<Entry*>(static_cast<const RemoFieldEffect*>(this)->Find(handle));
}

tl_int32 RemoFieldEffect::Spawn(tl_int32 effectId, const Mtx44& placement) {
  WorldSfxBackend* fx = GetWorldSfxBackend();
  if (!fx) return -1;
  tl_int32 slot = -1;
  // Takes the first slot that is empty or whose effect has ended by itself. Ended effects are not
  // cleared anywhere else, so this is where their slots come back into use.
  for (tl_int32 i = 0; i < kHandles && slot < 0; ++i) {
    if (!entries_[i].effect || !fx->IsAlive(entries_[i].effect)) slot = i;
  }
  if (slot < 0) return -1;
  const tl_uint32 effect = fx->CreateEffect(effectId, SfxPlacement(placement), nullptr);
  // The entry is written only after the effect exists, so a failed creation leaves the slot and
  // its generation as they were.
  if (!effect) return -1;
  Entry& e = entries_[slot];
  e.effect = effect;
  // The mask keeps 22 bits, which with the 9 slot bits makes 31, so a handle never turns negative
  // and cannot be mistaken for -1. After 0x3FFFFF the generation starts again at 0.
  e.generation = (e.generation + 1) & 0x3FFFFF;
  return e.generation << kEffectIndexBits | slot;
}

bool RemoFieldEffect::IsAlive(tl_int32 handle) const {
  const Entry* e = Find(handle);
  WorldSfxBackend* fx = GetWorldSfxBackend();
  return e && fx && fx->IsAlive(e->effect);
}

void RemoFieldEffect::DeleteWithChildren(tl_int32 handle) {
  Entry* e = Find(handle);
  if (!e) return;
  if (WorldSfxBackend* fx = GetWorldSfxBackend()) fx->DeleteInstanceTree(e->effect);
  // Cleared even without a backend. The generation stays, so the next Spawn in this slot steps
  // past it and the old handle remains invalid; a second delete with the same handle does nothing.
  e->effect = 0;
}

void RemoFieldEffect::Place(tl_int32 handle, const Mtx44& placement) {
  const Entry* e = Find(handle);
  WorldSfxBackend* fx = GetWorldSfxBackend();
  // The entry outlives an effect that ended by itself, so a matching handle alone is not enough to
  // move it.
  if (e && fx && fx->IsAlive(e->effect)) fx->Move(e->effect, SfxPlacement(placement));
}

// ---- point lights

tl_int32 RemoFieldLight::Allocate(tl_int16 drawParamId, tl_int32 kind, tl_int32 table, const Vec4& position) {
  WorldPointLightBackend* lights = GetWorldPointLightBackend();
  if (!lights) return -1;
  // `table` is first turned into the area's light bank, which is what the allocation takes.
  return lights->AllocPointLight(drawParamId, kind, lights->GetAreaPointLightBank(table), position);
}

void RemoFieldLight::Free(tl_int32 index) {
  if (WorldPointLightBackend* lights = GetWorldPointLightBackend()) lights->FreePointLight(index);
}

void RemoFieldLight::Move(tl_int32 index, const Vec4& position) {
  if (WorldPointLightBackend* lights = GetWorldPointLightBackend()) lights->SetPointLightPosition(index, position);
}

// ---- the scene owner of a renderer

tl_uint32 RemoRendOwner::GetDrawGroup() const { return renderer_ ? renderer_->GetAreaScene() : 0; }

const RemoScnOwner* GetRemoRendOwner(GameRend* renderer) {
  // A handful of renderers ever exist at a time; an owner is reused by its renderer and
  // the oldest is taken over when all are in use.
  static RemoRendOwner owners[4];
  // Slot that the next unknown renderer takes; it runs 0, 1, 2, 3 and back to 0.
  static tl_int32 next = 0;
  if (!renderer) return nullptr;
  for (const RemoRendOwner& o : owners)
    if (o.GetRenderer() == renderer) return &o;
  RemoRendOwner& o = owners[next];
  next = (next + 1) % 4;
  // The owner is overwritten in place, so pointers handed out for it earlier now answer for the
  // new renderer. A returned pointer therefore stands for its renderer only until four further
  // renderers have been taken on.
  o = RemoRendOwner(renderer);
  return &o;
}

// The loop runs to kSceneDrawParams, so `overrides` must have room for that many entries. The ids
// become unsigned on the way: -1 arrives as 65535.
void RemoRendererValues(const RemoPlayIns& play, tl_uint8* characterGroup, GameRendParamBlend overrides[5]) {
  *characterGroup = play.GetStepFlag16() ? 1 : 0;
  for (tl_int32 i = 0; i < RemoPlayIns::kSceneDrawParams; ++i) {
    const RemoDrawParamBlend& b = play.GetSceneDrawParam(i);
    overrides[i].current = static_cast<tl_uint16>(b.idA);
    overrides[i].next = static_cast<tl_uint16>(b.idB);
    overrides[i].rate = b.progress;
    overrides[i].duration = b.length;
    overrides[i].elapsed = b.elapsed;
  }
}

void HandRemoCameraToRenderer(GameRend* renderer, const Mtx44& camera, tl_float32 fov, const RemoPlayIns& play) {
  if (!renderer) return;
  // The camera goes in first; the blends are then written straight into the renderer's own fields,
  // and the flag is raised once they are filled.
  renderer->ResetCamera(camera, fov);
  RemoRendererValues(play, &renderer->characterGroup, renderer->overrides);
  renderer->overrideFlag = 1;
}

// ---- characters

tl_int32 RemoFieldWorld::GetCharacterModelNumber(const void* character) const {
  // A cast from void* adjusts nothing, so the caller must pass the address of the ChrIns itself.
  // Without a character or its resource the number is -1.
  const ChrIns* chr = static_cast<const ChrIns*>(character);
  return chr && chr->res ? chr->res->modelOverrideId : -1;
}

tl_int32 FieldStepLinks::GetLocalPlayerHandle() {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  return chrs && chrs->localPlayer ? chrs->localPlayer->GetHandle() : -1;
}

bool FieldStepLinks::GetLocalPlayerChrType(tl_int32* type) {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  // On false `type` is left untouched, so the caller's earlier value survives.
  if (!chrs || !chrs->localPlayer || !type) return false;
  *type = chrs->localPlayer->chrType;
  return true;
}

bool FieldStepLinks::SetLocalGameDataChrType(tl_int32 type) {
  PlayerGameData* data = FindLocalPlayerGameData();
  if (!data) return false;
  data->param.ChrType = type;
  return true;
}

bool FieldStepLinks::ChangeChrType(tl_int32 handle, tl_int32 type, tl_int32 teamValue) {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  return chrs && chrs->ChangeChrType(handle, type, teamValue) != nullptr;
}

void FieldStepLinks::WarpPlayer(FieldArea* area, const void* hit, const Vec4& position, const Vec4& rotation) {
  FieldArea* field = area ? area : FieldArea::GetInstance();
  tl_int32 areaNo = -1, mapId = -1;
  RemoFieldWorld world;
  // The hit decides which map the player goes to. If it cannot be resolved there is no warp at
  // all; the area number is asked for only because the lookup returns both.
  if (!field || !world.GetHitLocation(hit, &areaNo, &mapId)) return;
  field->WarpPlayer(static_cast<tl_uint32>(mapId), position, rotation);
}

// Back to play: the player's controller loses its camera-settled bit (the in-world step
// gives it back once its camera settles), the player runs its control stages and its
// update for the frame, then the map hit under it becomes the area's focus.
void FieldStepLinks::StepPlayerAfterRemo(FieldArea* area, tl_float32 dt) {
  const WorldChrFlowHooks* hooks = GetWorldChrFlowHooks();
  if (ChrIns* player = hooks && hooks->getPlayer ? hooks->getPlayer() : nullptr) {
    // Only bit 0x02 is cleared; the other control flags are kept.
    if (ChrCtrl* ctrl = player->GetCtrl()) ctrl->ctrlFlags = static_cast<tl_uint8>(ctrl->ctrlFlags & ~0x02u);
    if (hooks->stepPlayer) hooks->stepPlayer(player, dt);
  }
  FieldArea* field = area ? area : FieldArea::GetInstance();
  if (!field) return;
  // Asked after the player's step, so the hit is the one for where the player stands now. With no
  // hit the former focus stays.
  if (HitIns* hit = field->QueryCurrentHit()) field->SetFocusHit(hit);
}

bool FieldStepLinks::IsPlayerHitResident(FieldArea* area) {
  FieldArea* field = area ? area : FieldArea::GetInstance();
  // No field means nothing to wait for, so the answer is true. A field without a focus hit answers
  // false until one is set.
  if (!field) return true;
  HitIns* hit = field->GetFocusHit();
  return hit && field->IsHitViewReady(hit);
}

bool FieldStepLinks::IsAreaReadyForRemo(FieldArea* area) {
  FieldArea* field = area ? area : FieldArea::GetInstance();
  return !field || field->IsViewReady();
}

void FieldStepLinks::StopTalksForRemo() {
  if (WorldTalkManImpl* talks = WorldTalkManImpl::GetInstance()) talks->ForceExitAllTalks();
}

bool FieldStepLinks::HasMenuMan() { return MenuMan::GetInstance() != nullptr; }

// The value is narrowed to 16 bits and the slot to 8, so callers must stay within those ranges.
void FieldStepLinks::SetMenuIdPair(tl_int32 id, tl_int32 value, tl_int32 slot) {
  MenuMan* menus = MenuMan::GetInstance();
  if (!menus) return;
  MenuMan::IdPairRecord record;
  record.msgId = id;
  record.alpha = static_cast<tl_int16>(value);
  record.channelFlag = static_cast<tl_uint8>(slot);
  menus->SetIdPair(record);
}

// ---- the field's sound backend

namespace {
VCSoundHandle ToSound(const WorldSoundHandle& h) { return VCSoundHandle(h.cue, h.emitter); }
WorldSoundHandle FromSound(const VCSoundHandle& h) {
  WorldSoundHandle out;
  out.cue = h.GetCue().GetId();
  out.emitter = h.GetEmitter().GetId();
  return out;
}
// Every method of the sound backend asks this first, because the sound system is used through
// static calls that carry no instance of their own.
bool SoundRuns() { return ZarnSoundSystem::GetInstance() != nullptr; }
}  // namespace

WorldSoundHandle FieldSoundBackend::CreateSoundForMapEvent(const MapPointParam* point, tl_int32 category,
                                                           tl_int32 number) {
  // The sound name is formatted from the number and the category, and only the first three
  // position values are used.
  if (!point || !SoundRuns()) return WorldSoundHandle();
  const Point3 at = {point->position[0], point->position[1], point->position[2]};
  return FromSound(ZarnSoundSystem::CreateSoundCueAtPosition(
      TLVC::FormatSoundIdName(number, static_cast<tl_uint32>(category)), at));
}

void FieldSoundBackend::Play(const WorldSoundHandle& sound) {
  if (SoundRuns()) ZarnSoundSystem::PlayHandle(ToSound(sound));
}

void FieldSoundBackend::Stop(const WorldSoundHandle& sound) {
  if (SoundRuns()) ZarnSoundSystem::StopHandle(ToSound(sound));
}

void FieldSoundBackend::Pause(const WorldSoundHandle& sound) {
  // Pausing is command 9 and resuming is command 10; the two belong together.
  if (SoundRuns()) ZarnSoundSystem::SendCommand9(ToSound(sound));
}

void FieldSoundBackend::Resume(const WorldSoundHandle& sound) {
  if (SoundRuns()) ZarnSoundSystem::SendCommand10(ToSound(sound));
}

bool FieldSoundBackend::HasStarted(const WorldSoundHandle& sound) {
  return SoundRuns() && ToSound(sound).GetCue().HasStarted();
}

bool FieldSoundBackend::IsStopped(const WorldSoundHandle& sound) {
  // Without a sound system a sound counts as stopped, so a wait for its end can finish, while
  // HasStarted and IsPlaying answer false.
  return !SoundRuns() || ZarnSoundSystem::IsHandleStopped(ToSound(sound));
}

bool FieldSoundBackend::IsPlaying(const WorldSoundHandle& sound) {
  return SoundRuns() && ToSound(sound).GetCue().IsPlaying();
}

void FieldSoundBackend::SetEmitterOctreeFlag(tl_int32 value) {
  // Only 0 has an effect. It switches the octrees off, and no value switches them on again from
  // here.
  if (value == 0 && SoundRuns()) ZarnSoundSystem::DisableOctrees();
}

WorldSoundHandle FieldSoundBackend::PlaySoundIdWithEmitter(const char* cueName, const Vec4& position) {
  // A null name gives an empty handle, the same result as with no sound system.
  if (!cueName || !SoundRuns()) return WorldSoundHandle();
  const Point3 at = {position.x, position.y, position.z};
  return FromSound(ZarnSoundSystem::PlaySoundIdWithEmitter(TLVC::VCSoundID(cueName), at));
}

}  // namespace NS_ZARN
