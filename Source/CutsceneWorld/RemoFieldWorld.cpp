/*
 * Carries a cutscene's requests to the running game: world lookups go to the field area and the
 * block, map, object, character and hit managers, while sounds, fades and rumble go to their own
 * systems. The world service holds no state and fetches the singletons again on every call, so a
 * missing one yields a plain "nothing" answer. The sound service does keep state, a table of slots
 * that its integer handles point into. One shared object per service is defined at the end, and a
 * static installer registers the provider that hands out their addresses.
 */
#include <cstring>

#include "Source/CutsceneWorld/RemoFieldServices.h"
#include "Source/Chr/ChrAsm.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/FieldArea/FieldArea.h"
#include "ApplicationLibrary/Vellacord_fmod/VCSoundId.h"
#include "Source/Field/WorldFeatureSeams.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldObjUtil.h"
#include "Source/Field/WorldRes.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Res/File/FileCap.h"
#include "Source/Res/File/FileMan.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Input/RumbleManImp.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/WorldSteps/WorldStepLinks.h"

namespace NS_ZARN {

namespace {

// Used both as the case value for characters and as the kind passed to the layout, so the two stay
// in step.
constexpr tl_int32 kCharacterKind = 2;
// The player's protector (equipment slot 9) gives the sound events their number.
constexpr tl_int32 kProtectorSlot = 9;
constexpr tl_int32 kChrbndQueue = 2;

FieldArea* Area() { return FieldArea::GetInstance(); }
WorldRes* World() {
  FieldArea* area = Area();
  return area ? area->GetWorld() : nullptr;
}

}  // namespace

// The outputs are written only when the answer is true. A block without an area is refused because
// the area index is read through it.
bool RemoFieldWorld::GetBlock(tl_int32 slot, tl_int32* areaIndex, tl_uint32* mapId, Mtx44* world) const {
  WorldRes* w = World();
  const WorldBlockInfo* block = w ? w->GetBlockInfo(slot) : nullptr;
  if (!block || !block->GetArea()) return false;
  *areaIndex = block->GetArea()->GetWorldAreaIndex();
  *mapId = block->GetMapId();
  // The layout's offset is a flat array of 16 values read row by row, so row 3, column 1 is
  // element 13. A block with no layout yet gets the identity matrix.
  const MsbView* layout = block->GetLayout();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) world->m[r][c] = layout ? layout->GetMapOffset()[r * 4 + c] : (r == c ? 1.0f : 0.0f);
  return true;
}

bool RemoFieldWorld::GetPlayer(tl_int32 chrHandle, tl_uint8* bodyType, tl_int32* equipSoundNo) const {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  ChrIns* chr = chrs ? chrs->GetChrInsByHandle(chrHandle) : nullptr;
  if (!chr) return false;
  // Characters without player data answer 1; a player answers its sex byte.
  const PlayerGameData* data = chr->GetPlayerGameData();
  *bodyType = data ? data->sex : 1;
  const ChrAsm* assembly = static_cast<const ChrAsm*>(chr->GetChrAsmConst());
  // The sound number has three outcomes: 0 without an equipment assembly, -1 with an empty
  // protector slot, otherwise the value looked up for the id rounded down to its hundred. Id 12345
  // is looked up as 12300, so ids that differ only in the last two digits share a value.
  const tl_int32 protector = assembly ? assembly->GetEquipId(kProtectorSlot) : -1;
  *equipSoundNo = !assembly ? 0 : protector < 0 ? -1 : RemoProtectorValue(protector / 100 * 100);
  return true;
}

// Without a field area the answer is true, so a caller waiting on it is not held up.
bool RemoFieldWorld::IsReady() const {
  FieldArea* area = Area();
  return !area || area->IsViewReady();
}

tl_int32 RemoFieldWorld::FindAreaIndex(tl_int32 areaNo) const {
  WorldRes* w = World();
  return w ? w->FindAreaIndexByAreaNo(areaNo) : -1;
}

// Finds the part in the block's layout, then the live instance placed for it. The managers are
// asked by the part's place among its own kind, not in the whole parts list. True means the layout
// has the part; the instance may still be null.
bool RemoFieldWorld::FindLayoutPart(tl_int32 areaNo, tl_int32 blockNo, const char* name, RemoLayoutPart* out) const {
  WorldRes* w = World();
  const tl_int32 blockIndex = w ? w->FindBlockIndex(areaNo, blockNo) : -1;
  const WorldBlockInfo* block = w ? w->GetBlockInfo(blockIndex) : nullptr;
  const MsbView* layout = block ? block->GetLayout() : nullptr;
  tl_int32 kindIndex = -1;
  if (!layout || !RemoReadLayoutPart(*layout, name, out, &kindIndex)) return false;
  // Cleared first because a missing manager or a kind without a case below leaves it unset.
  out->instance = nullptr;
  switch (out->kind) {
    case 0:
      if (WorldMapManImp* maps = WorldMapManImp::GetInstance()) out->instance = maps->GetMapIns(blockIndex, kindIndex);
      break;
    case 1:
      if (WorldObjManImp* objects = WorldObjManImp::GetInstance())
        out->instance = objects->GetObjIns(blockIndex, kindIndex);
      break;
    case kCharacterKind:
      if (WorldChrManImp* chrs = WorldChrManImp::GetInstance()) {
        MsbPartRef ref;
        ref.layout = layout;
        ref.part = layout->GetPartByIndex(kCharacterKind, kindIndex);
        out->instance = chrs->GetChrInsByMapPart(kindIndex, ref);
      }
      break;
    case 5:
      if (WorldHitManImp* hits = WorldHitManImp::GetInstance()) out->instance = hits->GetIns(blockIndex, kindIndex);
      break;
    default:
      break;
  }
  return true;
}

// Reads the layout only: unlike FindLayoutPart it looks up no instance.
bool RemoFieldWorld::GetLayoutPartAt(tl_int32 areaNo, tl_int32 blockNo, tl_int32 index, RemoLayoutPart* out) const {
  WorldRes* w = World();
  const WorldBlockInfo* block = w ? w->GetBlockInfo(w->FindBlockIndex(areaNo, blockNo)) : nullptr;
  const MsbView* layout = block ? block->GetLayout() : nullptr;
  return layout && RemoReadLayoutPartAt(*layout, index, out, nullptr);
}

void* RemoFieldWorld::FindPlayer(tl_int32 chrHandle) const {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  return chrs ? chrs->GetChrInsByHandle(chrHandle) : nullptr;
}

// False covers an unknown block, a refused request and a block still loading, so the caller has to
// ask again on later frames. The area needs no null check of its own: a block index of 0 or more
// means World() found one.
bool RemoFieldWorld::RequestBlock(tl_int32 areaNo, tl_int32 blockNo) {
  FieldArea* area = Area();
  WorldRes* w = World();
  const tl_int32 block = w ? w->FindBlockIndex(areaNo, blockNo) : -1;
  // The field area keeps two extra blocks a frame; a third waits.
  if (block < 0 || !area->ForceBlockThisFrame(block)) return false;
  return w->IsLoaded(block);
}

// Chooses the loader by the text after the last dot, compared with case. "a.flver" loads, while
// "a.flver.dcx" ends in ".dcx" and gives null.
void* RemoFieldWorld::RequestFile(const char* path) {
  FileMan* files = FileMan::GetInstance();
  if (!files || !path) return nullptr;
  tl_wchar wide[128];
  tl_uint32 n = 0;
  for (; path[n]; ++n) {
    // Keeps room for the terminator: 127 characters fit, and a longer path is refused rather than
    // cut, since a shortened path would name another file.
    if (n + 1 >= sizeof(wide) / sizeof(wide[0])) return nullptr;
    // The cast to unsigned stops bytes above 0x7F from being sign-extended: 0xE9 becomes 0x00E9.
    wide[n] = static_cast<unsigned char>(path[n]);
  }
  wide[n] = 0;
  const char* dot = std::strrchr(path, '.');
  if (!dot) return nullptr;
  if (std::strcmp(dot, ".flver") == 0) return files->LoadFlverFile(wide, nullptr);
  if (std::strcmp(dot, ".objbnd") == 0) return files->LoadObjbndFile(wide, nullptr);
  if (std::strcmp(dot, ".chrbnd") == 0) return files->LoadChrbndFile(wide, kChrbndQueue, nullptr);
  return nullptr;
}

bool RemoFieldWorld::IsFileLoaded(void* file) const { return file && static_cast<FileCap*>(file)->IsComplete(); }

void RemoFieldWorld::ReleaseFile(void* file) {
  FileMan* files = FileMan::GetInstance();
  if (files && file) files->ReleaseFileCap(static_cast<FileCap*>(file));
}

const void* RemoFieldWorld::GetKeptHit(tl_int32 slot) const {
  FieldArea* area = Area();
  return area ? area->GetExtraHit(slot) : nullptr;
}

void RemoFieldWorld::SetKeptHit(tl_int32 slot, const void* hit) {
  (void)slot;  // the field area puts it into its first empty slot, as the scene asks
  if (FieldArea* area = Area()) area->AddExtraHit(static_cast<HitIns*>(const_cast<void*>(hit)));
}

// The hit goes into two places of the field area, the one-shot hit and the cutscene hit. A null
// hit is passed on to both.
void RemoFieldWorld::SetCurrentHit(const void* hit) {
  FieldArea* area = Area();
  if (!area) return;
  HitIns* h = static_cast<HitIns*>(const_cast<void*>(hit));
  area->SetOneShotHit(h);
  area->SetCutsceneHit(h);
}

// Copies as much of the name as fits and always ends it with a zero when it returns true: with
// capacity 4, "h0012" becomes "h00". On false the buffer is untouched.
bool RemoFieldWorld::GetHitName(const void* hit, tl_wchar* out, tl_uint32 capacity) const {
  if (!hit || !out || capacity == 0) return false;
  const HitInfo& info = static_cast<const HitIns*>(hit)->GetInfo();
  if (!info.GetLayout()) return false;
  const char* name = info.GetName();
  tl_uint32 n = 0;
  for (; name[n] && n + 1 < capacity; ++n) out[n] = static_cast<unsigned char>(name[n]);
  out[n] = 0;
  return true;
}

// The kind must be the one found with the instance, because it alone decides the cast. Kinds other
// than 0 (map pieces) and 1 (objects) are ignored.
void RemoFieldWorld::SetPlacedVisible(tl_int32 kind, void* instance, bool visible) {
  if (!instance) return;
  if (kind == 0) WorldMapManImp::SetShownByCutscene(*static_cast<MapIns*>(instance), visible);
  if (kind == 1) static_cast<ObjIns*>(instance)->SetVisibility(0, visible);
}

bool RemoFieldWorld::HasAssembledAppearance(const void* character) const {
  return character && static_cast<const ChrIns*>(character)->GetChrAsmConst() != nullptr;
}

tl_int32 RemoFieldWorld::GetCharacterHandle(const void* character) const {
  return character ? static_cast<const ChrIns*>(character)->GetHandle() : -1;
}

bool RemoFieldWorld::GetHitLocation(const void* hit, tl_int32* areaNo, tl_int32* mapId) const {
  if (!hit) return false;
  const tl_uint32 id = static_cast<const HitIns*>(hit)->GetInfo().GetMapId();
  // All bits set means the hit has no map. Otherwise the top byte is the area number: 0x0A010000
  // gives area 10.
  if (id == 0xFFFFFFFFu) return false;
  *areaNo = static_cast<tl_int32>(id >> 24);
  *mapId = static_cast<tl_int32>(id);
  return true;
}

namespace {
// A sound handle holds the slot in its low 8 bits, matching the 256 entries of the table, and the
// slot's generation above them. Generation 3 in slot 5 gives 3 * 256 + 5 = 773. The table size and
// this width must change together.
constexpr tl_int32 kHandleIndexBits = 8;
}  // namespace

tl_int32 RemoFieldSound::Play(tl_int32 type, tl_int32 number, const Vec4& position) {
  WorldSoundBackend* backend = GetWorldSoundBackend();
  if (!backend) return -1;
  tl_int32 slot = -1;
  for (tl_int32 i = 0; i < kHandles && slot < 0; ++i) {
    const Entry& e = entries_[i];
    // A sound that ends by itself is not cleared from the table; its slot is reclaimed here once
    // the backend reports it stopped.
    if (!e.inUse || backend->IsStopped(WorldSoundHandle{e.cue, e.emitter})) slot = i;
  }
  // Checked before the sound starts, so a full table never leaves a sound playing without a
  // handle.
  if (slot < 0) return -1;
  const WorldSoundHandle sound = PlaySoundById(type, number, position, nullptr);
  // A failed start leaves the slot's old entry and generation as they were.
  if (!sound.cue) return -1;
  Entry& e = entries_[slot];
  e.cue = sound.cue;
  e.emitter = sound.emitter;
  // The new generation makes handles to the slot's earlier sound stale. The mask keeps 23 bits,
  // which with the 8 slot bits makes 31, so a handle is never negative and cannot be mistaken for
  // the -1 of failure.
  e.generation = (e.generation + 1) & 0x7FFFFF;
  e.inUse = true;
  return e.generation << kHandleIndexBits | slot;
}

// Undoes the packing: 773 gives slot 5 and generation 3, and both the generation and the in-use
// flag must match. Negative handles are refused, so a failed Play's -1 can be passed to the other
// methods.
const RemoFieldSound::Entry* RemoFieldSound::Find(tl_int32 handle) const {
  if (handle < 0) return nullptr;
  const Entry& e = entries_[handle & (kHandles - 1)];
  return e.inUse && e.generation == handle >> kHandleIndexBits ? &e : nullptr;
}

RemoFieldSound::Entry* RemoFieldSound::Find(tl_int32 handle) {
  return const_cast<Entry*>(static_cast<const RemoFieldSound*>(this)->Find(handle));
}

bool RemoFieldSound::IsPlaying(tl_int32 handle) const {
  const Entry* e = Find(handle);
  WorldSoundBackend* backend = GetWorldSoundBackend();
  return e && backend && !backend->IsStopped(WorldSoundHandle{e->cue, e->emitter});
}

// The slot is freed even when there is no backend to stop the cue, and the handle names nothing
// from then on.
void RemoFieldSound::Stop(tl_int32 handle) {
  Entry* e = Find(handle);
  if (!e) return;
  if (WorldSoundBackend* backend = GetWorldSoundBackend()) backend->Stop(WorldSoundHandle{e->cue, e->emitter});
  e->inUse = false;
}

void RemoFieldSound::MoveEmitter(tl_int32 handle, const Vec4& position) {
  if (const Entry* e = Find(handle))
    TLVC::VCEmitterHandle(e->emitter).SetPosition(Point3{position.x, position.y, position.z}, true);
}

namespace {
// Adds a half and truncates, so 127.5 becomes 128 and 0.4 becomes 0. The limits are tested before
// the cast because converting an out-of-range float to a byte is undefined.
tl_uint8 FadeByte(tl_float32 v) {
  const tl_float32 r = v + 0.5f;
  return r <= 0.0f ? 0 : r >= 255.0f ? 255 : static_cast<tl_uint8>(r);
}
FlowColour FadeColour(const Vec4& c) {
  FlowColour f;
  f.r = FadeByte(c.x);
  f.g = FadeByte(c.y);
  f.b = FadeByte(c.z);
  // Only alpha is scaled, as it runs 0 to 1 while the colours are already byte values: 0.5 becomes
  // 127.5 and then 128.
  f.a = FadeByte(c.w * 255.0f);
  return f;
}
}  // namespace

void RemoFieldFade::SetLayer(tl_int32 layer, const Vec4& from, const Vec4& to, tl_float32 time) {
  GameFlowLinks& flow = FlowLinks();
  // Set before the fade is requested so that the fade starts from this colour. With a time of zero
  // or less, the target colour replaces it at once.
  flow.SetFadeLayerColour(layer, FadeColour(from));
  if (time > 0.0f) {
    flow.RequestFade(layer, FadeColour(to), time);
  } else {
    flow.SetFadeLayerColour(layer, FadeColour(to));
  }
}

void RemoFieldRumble::Request(tl_int32 rumbleId, tl_uint32 requestWord, const Vec4& position) {
  RumbleManImp* rumble = RumbleManImp::GetInstance();
  // Without a rumble manager the request is dropped silently.
  if (!rumble) return;
  const float at[4] = {position.x, position.y, position.z, position.w};
  const float radii[2] = {0.0f, 0.0f};
  rumble->StartRumble(rumbleId, at, radii, requestWord);
}

namespace {

// Every scene gets these same objects, so all scenes share the one table of sound slots.
RemoFieldWorld g_world;
RemoFieldModels g_models;
RemoFieldDraw g_draw;
RemoFieldSound g_sound;
RemoFieldFade g_fade;
RemoFieldRumble g_rumble;
RemoFieldEffect g_effect;
RemoFieldLight g_light;
FieldSoundBackend g_fieldSound;
FieldStepLinks g_stepLinks;

void Provide(RemoServices* out) { GetRemoFieldServices(out); }

// The scenes' services, the steps' gate and, where
// nothing installed one before, the field's sound backend over the game sound system.
struct ProviderInstaller {
  // Runs during static initialisation. The installer object is defined after the services because
  // objects in one source file are constructed in order of definition; placed earlier, it would
  // register objects not yet constructed.
  ProviderInstaller() {
    SetRemoServiceProvider(&Provide);
    SetProgramStepLinks(&g_stepLinks);
    // The test keeps a backend that is already installed instead of replacing it.
    if (!GetWorldSoundBackend()) SetWorldSoundBackend(&g_fieldSound);
  }
} g_installer;

}  // namespace

// The pointers refer to static objects: the caller does not own them and must not delete them.
void GetRemoFieldServices(RemoServices* out) {
  out->world = &g_world;
  out->model = &g_models;
  out->draw = &g_draw;
  out->sound = &g_sound;
  out->fade = &g_fade;
  out->rumble = &g_rumble;
  out->effect = &g_effect;
  out->light = &g_light;
}

}  // namespace NS_ZARN
