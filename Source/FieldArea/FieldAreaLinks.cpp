/*
 * Connects the field area to the managers and services around it. FieldAreaLinks creates, updates
 * and destroys them by an enum value, hands the display and back-read masks to their block parts,
 * and tells whether the resources those masks call for have loaded. Smaller link objects answer
 * questions the other way, from characters, manipulators and AI scripts, and are installed by
 * pointer while the field runs. InstallWorldHooks prepares the world's hook table, CreateManager
 * and DestroyManager come in pairs, and the state kept here is a few file-level pointers and link
 * objects. A manager that does not exist is mostly passed over, with a fallback answer where one
 * is needed.
 */
#include "Source/FieldArea/FieldAreaLinks.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/FileKindCaps.h"

#include "Source/Talk/TalkGameLinks.h"
#include "Source/AiChr/ChrAiNotification.h"
#include "Source/Ai/AiEventLinks.h"
#include "Source/Ai/AiRegionShape.h"
#include "Source/AiChr/ChrAiThink.h"
#include "Source/Ai/WorldAiHooks.h"
#include "Source/Ai/WorldAiManImpl.h"
#include "Source/DrawParam/DrawParamManImp.h"
#include "Source/DrawRender/GameRend.h"
#include "Source/Chr/ComManipulator.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrPhysicsRecords.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/EventWorld/EventEntityLookups.h"
#include "Source/EventWorld/EventWorldHooks.h"
#include "Source/Event/EventConditionTests.h"
#include "Source/Event/EventServices.h"
#include "Source/Event/ZarnDbgEvent.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Chr/ChrWorldHooks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/Chr/ChrWorldServices.h"
#include "Source/FieldArea/FieldOnline.h"
#include "Source/FieldArea/ObjActFieldLinks.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldFeatureHooks.h"
#include "Source/Field/WorldFiles.h"
#include "Source/FieldHitSide/HitResGameSide.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Field/WorldMapPartFileBackend.h"
#include "Source/Field/WorldMapPointLightMan.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldObjActMan.h"
#include "Source/Field/WorldPointMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Field/WorldSfxMan.h"
#include "Source/Field/WorldSoundMan.h"
#include "Source/Field/ZarnRegion.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysIns.h"
#include "Source/Havok/ZarnPhysQuery.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/NaviWorld/WorldNaviField.h"
#include "Source/Net/PartyMemberInfo.h"
#include "Source/Task/EffectsLayerHooks.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Task/MoveMapLinks.h"

namespace NS_ZARN {

namespace {

// Answers whenever no other links object has been set, so GetFieldAreaLinks can return a reference
// without a null case.
FieldAreaLinks g_base;
FieldAreaLinks* g_links = nullptr;

// The map parts' engine side while the field runs, over the graphics system of the
// graphics manager (commands dropped without one).
WorldMapPartFileBackend* g_mapBackend = nullptr;

// The characters' view of the map collision parts they stand on.
class FieldChrWorldLinks : public ChrWorldServiceLinks {
 public:
  // The local player's game data once its owner has registered it.
  PlayerGameData* GetLocalPlayerGameData() override { return FindLocalPlayerGameData(); }
  // The type a loaded slot restores, else the player data's; its number when it has one.
  tl_int32 GetLocalPlayerChrType() override {
    const GameDataMan* man = GameDataMan::GetInstance();
    // A saved type of 0 or more wins over the player data. A negative one, or no game data
    // manager, falls through to the player data, and with neither the answer is 0.
    if (man && man->m_savedChrType >= 0) return man->m_savedChrType;
    const PlayerGameData* data = FindLocalPlayerGameData();
    return data ? data->param.ChrType : 0;
  }
  // A negative number in the player data counts as none and is reported as 0, the same answer as
  // for missing data.
  tl_int32 GetLocalPlayerNumber() override {
    const PlayerGameData* data = FindLocalPlayerGameData();
    return data && data->param.PlayerNo >= 0 ? data->param.PlayerNo : 0;
  }
  PlayerGameData* GetPlayerGameData(tl_int32 playerNo) override {
    GameDataMan* man = GameDataMan::GetInstance();
    return man ? man->FindPlayerGameData(playerNo) : nullptr;
  }
  // The record of the character's physics character, filled from it (null without one).
  ChrPhysicsState* GetPhysics(const ChrIns& chr) override { return TakeChrPhysicsState(chr); }
  // A warp moves the physics character itself (the record is filled from it).
  void WarpPhysics(ChrIns& chr, const tl_float32 position[4]) override { WarpChrPhysics(chr, position); }
  // So does the event command's motion.
  void AddPhysicsVelocity(ChrIns& chr, const tl_float32 velocity[4]) override { AddChrPhysicsVelocity(chr, velocity); }
  // The collision part the character's physics character finds under its feet: its
  // floor (null off collision, or without a physics character).
  void* GetGroundPart(const ChrIns& chr) override { return TakeChrGroundPart(chr); }
  // Flattens the part, its layout record and its block's data into one plain record for the
  // characters. With no part it returns false and leaves out untouched, so the caller has to test
  // the result before reading it.
  bool ReadFloorPart(const void* part, ChrFloorPart& out) override {
    if (!part) return false;
    HitIns& hit = *const_cast<HitIns*>(static_cast<const HitIns*>(part));
    const HitPartRecord& r = hit.GetInfo().GetRecord();
    out.kind = 0;
    out.hitType = r.hitFilterId;
    out.enabled = hit.IsEnabled() ? 1 : 0;
    out.state = static_cast<tl_uint8>(hit.GetLow().GetState());
    out.blockIndex = static_cast<tl_int8>(hit.GetInfo().GetBlockSlot());
    out.drawGroup = hit.GetInfo().GetDrawGroups();
    out.dispGroup = hit.GetInfo().GetDispGroups();
    // The record's draw parameter ids are one array: entries 0 to 2 are light, fog and scattering,
    // and entries 3 to 7 become the five view ids copied further down.
    out.lightId = r.drawParamIds[0];
    out.fogId = r.drawParamIds[1];
    out.scatId = r.drawParamIds[2];
    out.playRegionId = r.playRegionId;
    out.soundSpace = static_cast<tl_int8>(r.soundSpaceType);
    out.mapNameId = r.mapNameId;
    out.eventEntityId = r.eventEntityId;
    // The map id of the part's block (0: the layout has none).
    const tl_uint32 mapId = hit.GetInfo().GetMapId();
    out.blockMapId = mapId == 0xFFFFFFFFu ? 0 : mapId;
    for (int i = 0; i < 5; ++i) out.viewParamIds[i] = r.drawParamIds[3 + i];
    // This borrows the record's character storage and copies nothing, so the pointer must not be
    // kept past the life of that string.
    out.name = r.name.c_str();
    for (int i = 0; i < 3; ++i) out.position[i] = r.position[i], out.rotation[i] = r.rotation[i];
    return true;
  }
  // The generator's spawn regions: the AI's region shape tests and drawing.
  bool RegionContains(const MsbView& layout, tl_int32 regionIndex, const tl_float32 point[4]) override {
    return IsPointInLayoutRegion(layout, regionIndex, Vec4{point[0], point[1], point[2], point[3]});
  }
  void DrawRegionShape(const MsbView& layout, tl_int32 regionIndex) override { DrawLayoutRegion(layout, regionIndex); }
  // A generator's revival reaches the event manager (kind 54 with the message the scripts
  // bound to the generator).
  void NotifyGeneratorRevive(tl_int32 generatorEntityId, tl_int32 chrEntityId) override {
    GeneratorReported(generatorEntityId, chrEntityId);
  }
};
FieldChrWorldLinks g_chrLinks;

// The manipulators' answers that the world AI manager gives.
class FieldComManipulatorLinks : public ComManipulatorLinks {
 public:
  // Without the AI manager the answer is -1.
  tl_int32 GetAreaValue(const ChrIns&) override {
    WorldAiManImpl* ai = WorldAiManImpl::GetInstance();
    return ai ? ai->GetAreaValue() : -1;
  }
  ComThink* CreateThink(ComManipulator& m, ChrIns& chr, tl_int32 argument) override {
    return CreateChrAiThink(m, chr, argument);
  }
  void ReleaseThink(ComThink* think) override { ReleaseChrAiThink(think); }
};
FieldComManipulatorLinks g_comLinks;

// The AI scripts' event side over the field's event manager: the flag store, the event
// regions of its observer and its proxy's messages.
class FieldAiEventLinks : public AiEventLinks {
 public:
  void SetEventFlag(tl_uint32 flagId, bool on) override {
    ZarnEventFlagManImp::SetEventFlagOfStore(static_cast<tl_int32>(flagId), on);
  }
  bool GetEventFlag(tl_uint32 flagId) override {
    return ZarnEventFlagManImp::GetEventFlagOfStore(static_cast<tl_int32>(flagId));
  }
  // An entity id with no event region counts as not containing the point, so scripts get false for
  // an unknown id.
  bool IsPointInEventRegion(tl_int32 entityId, const Vec4& point) override {
    ZarnRegion* region = FindEventRegion(entityId);
    return region && EventRegionContains(region, point);
  }
  // The map's event point of the entity id (the world's points and regions).
  bool FindEventPoint(tl_int32 id, Vec4* position, Vec4* angles) override {
    Vec4 at{}, turn{};
    // The lookup fills local values first, so a failed search leaves the caller's outputs as they
    // were. Either output pointer may be null when only the other one is wanted.
    if (!FindMapPointByEntityId(id, &at, &turn)) return false;
    // The point is handed on as a position, so w is set to 1 whatever the lookup gave.
    at.w = 1.0f;
    if (position) *position = at;
    if (angles) *angles = turn;
    return true;
  }
  void EventLuaCall(tl_int32 kind, tl_int32 a, tl_int32 b, tl_int32 c) override {
    ZarnEventMan* man = ZarnEventMan::GetInstance();
    // The message is dropped when there is no event manager or it has no proxy yet.
    if (man && man->proxy) man->proxy->StartEventMessage(kind, a, b, c);
  }
};
FieldAiEventLinks g_aiEventLinks;

// The move-map step's tick of the AI state's collector.
void TickAiCollector(tl_float32 dt) {
  if (WorldAiManImpl* ai = WorldAiManImpl::GetInstance()) ai->TickLuaCollector(dt);
}

// True when the two masks share at least one group, so an empty mask meets nothing. The three
// block checks for objects, characters and map parts use this to decide which entries must be
// loaded.
bool Meets(const DrawGroupMask& a, const DrawGroupMask& b) {
  DrawGroupMask m;
  DrawGroupMask::And(&m, a, b);
  return DrawGroupMask::IsNonZero(m);
}

}  // namespace

FieldAreaLinks& GetFieldAreaLinks() { return g_links ? *g_links : g_base; }
// Stores the pointer without taking ownership, so the object must outlive its use here. Passing
// null brings the base object back.
void SetFieldAreaLinks(FieldAreaLinks* links) { g_links = links; }

const char* FieldAreaLinks::GetManagerName(Manager m) {
  // Indexed directly by the enum value, so the order of the strings must follow Manager; a new
  // manager needs its name at the matching place. Values outside the range give "?".
  static const char* const kNames[kManagerCount] = {"points", "navigation", "map collision", "map parts",
                                                     "objects", "AI", "player lists", "sound points",
                                                     "effect points", "point lights", "object actions", "talk",
                                                     "online", "characters"};
  return m >= 0 && m < kManagerCount ? kNames[m] : "?";
}

const char* FieldAreaLinks::GetUpdateName(Update u) {
  // The order here must follow Update in the same way, which differs from the order of the manager
  // names above.
  static const char* const kNames[kUpdateCount] = {"objects", "regions and map collision", "map parts", "characters",
                                                    "effect points", "sound points", "point lights", "navigation",
                                                    "objects 2", "object actions", "talk", "AI"};
  return u >= 0 && u < kUpdateCount ? kNames[u] : "?";
}

// An area's position in the world is also its slot in the banks. The ids of all slots are bound in
// one call first, and then each slot is asked to load its binder.
void FieldAreaLinks::LoadDrawParams(WorldRes& world) {
  DrawParamManImp* banks = DrawParamManImp::GetInstance();
  if (!banks) return;
  tl_int32 ids[DrawParamManImp::kSlots];
  // Limits the count to the size of ids, since the loop below writes one entry for each area.
  const tl_int32 count = world.GetAreaCount() < static_cast<tl_int32>(DrawParamManImp::kSlots)
                             ? world.GetAreaCount()
                             : static_cast<tl_int32>(DrawParamManImp::kSlots);
  for (tl_int32 i = 0; i < count; ++i) ids[i] = static_cast<tl_int32>(world.GetAreaInfo(i)->GetAreaMapId());
  banks->BindAreas(ids, count);
  // The binders' tables file themselves as they arrive.
  for (tl_int32 i = 0; i < count; ++i) banks->LoadAreaParambnd(i);
}

void FieldAreaLinks::ReleaseDrawParams(WorldRes& world) {
  DrawParamManImp* banks = DrawParamManImp::GetInstance();
  if (!banks) return;
  for (tl_int32 i = 0; i < world.GetAreaCount(); ++i) banks->ReleaseAreaParambnd(i);
  // Unbinding comes last, the reverse of loading, so the binders are released by index while the
  // areas are still bound.
  banks->UnbindAreas();
}

namespace {

// The effects' side of the world: a scene per world block, the area and block effect
// binders by world slot, and the flush after the block scenes go.
bool EffectsHook(void*, const WorldHookCall& call) {
  const EffectsLayerHooks* fx = EffectsLayer();
  // Without an effects layer the hook still reports success, so a world can be built with no
  // effects at all. The layer's functions are tested one by one below because it may supply only
  // some of them.
  if (!fx) return true;
  switch (call.hook) {
    case kHookFxBlockSceneCreate:
      // The handle is written even when the layer cannot create scenes; 0 then stands for no
      // scene.
      if (call.handle) *call.handle = fx->createBlockScene ? fx->createBlockScene() : 0;
      break;
    case kHookFxBlockSceneRelease:
      if (call.handle) {
        // The handle is set to 0 afterwards, even if the layer has no release function, so the
        // world does not keep a handle to a scene that is gone.
        if (fx->releaseBlockScene) fx->releaseBlockScene(*call.handle);
        *call.handle = 0;
      }
      break;
    case kHookFxCollectorFlush:
      if (fx->flush) fx->flush();
      break;
    case kHookAreaEffectsLoad:
      if (const WorldAreaInfo* a = call.area ? call.area->GetInfo() : nullptr) {
        // The binder is filed under the area's index in the world, and the release case passes
        // that same index. The area number is needed for loading only.
        if (fx->loadAreaBinder) fx->loadAreaBinder(static_cast<tl_uint32>(a->GetWorldAreaIndex()), a->GetAreaNo());
      }
      break;
    case kHookAreaEffectsRelease:
      if (const WorldAreaInfo* a = call.area ? call.area->GetInfo() : nullptr) {
        if (fx->releaseAreaBinder) fx->releaseAreaBinder(static_cast<tl_uint32>(a->GetWorldAreaIndex()));
      }
      break;
    case kHookBlockEffectsLoad:
      if (const WorldBlockInfo* b = call.block ? call.block->GetInfo() : nullptr) {
        if (fx->loadBlockBinder) {
          // Blocks work as areas do: the world block index is the key shared with the release, and
          // the area and block numbers go along only on loading.
          fx->loadBlockBinder(static_cast<tl_uint32>(b->GetWorldBlockIndex()), b->GetAreaNo(), b->GetBlockNo());
        }
      }
      break;
    case kHookBlockEffectsRelease:
      if (const WorldBlockInfo* b = call.block ? call.block->GetInfo() : nullptr) {
        if (fx->releaseBlockBinder) fx->releaseBlockBinder(static_cast<tl_uint32>(b->GetWorldBlockIndex()));
      }
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

// Replaces just the effects entries in a copy of the world's table and writes the copy back, so
// hooks set by others survive. The world build calls this on its own before it locks the scene,
// and InstallWorldHooks calls it again; the second call stores the same pointers.
void InstallWorldEffectsHooks(WorldRes& world) {
  WorldHooks hooks = world.GetHooks();
  for (WorldHook h : {kHookFxBlockSceneCreate, kHookFxBlockSceneRelease, kHookFxCollectorFlush, kHookAreaEffectsLoad,
                      kHookAreaEffectsRelease, kHookBlockEffectsLoad, kHookBlockEffectsRelease}) {
    hooks.fn[h] = &EffectsHook;
  }
  world.SetHooks(hooks);
}

void FieldAreaLinks::ResetEffects() {
  if (const EffectsLayerHooks* fx = EffectsLayer(); fx && fx->flush) fx->flush();
}

void FieldAreaLinks::SetEffectsEnvColour(const tl_float32 (&colour)[4]) {
  if (const EffectsLayerHooks* fx = EffectsLayer(); fx && fx->setEnvColour) fx->setEnvColour(colour);
}

// Acts only for effect scenes: with fx false, or with entity 0, the mask goes nowhere. The layer
// receives the raw words of the mask.
void FieldAreaLinks::SetSceneEntityMask(tl_uint32 entity, bool fx, const DrawGroupMask& mask) {
  const EffectsLayerHooks* effects = EffectsLayer();
  if (fx && entity && effects && effects->setBlockSceneMask) effects->setBlockSceneMask(entity, mask.words);
}

void FieldAreaLinks::InstallWorldHooks(WorldRes& world) {
  // This must run before the table is read on the next line. It writes to the world itself, so a
  // copy taken earlier would lack the effects entries and SetHooks at the end would put the old
  // ones back.
  InstallWorldEffectsHooks(world);
  WorldHooks hooks = world.GetHooks();
  InstallMapFeatureHooks(hooks);
  InstallWorldHitHooks(hooks);
  InstallChrWorldHooks(hooks);
  InstallWorldObjectHooks(hooks);
  InstallWorldObjActHooks(hooks);
  InstallWorldAiHooks(hooks);
  InstallWorldNaviHooks(hooks);
  InstallWorldEventHooks(hooks, world);
  InstallWorldTalkHooks(hooks);
  InstallWorldOnlineHooks(hooks);
  world.SetHooks(hooks);
  // The characters' links go in here with the hooks, not in CreateManager, but they are taken out
  // again in the kPoints case of DestroyManager.
  SetChrWorldLinks(&g_chrLinks);
}

// Handles one manager per call and leaves the order to the caller. Not every case creates
// something: the character and object cases work on managers that already exist and do nothing
// without them. Values with no case are ignored.
void FieldAreaLinks::CreateManager(Manager m, FieldArea& area) {
  WorldRes* world = area.GetWorld();
  switch (m) {
    case kPoints: {
      WorldPointManImp::Create(world);
      // The regions' pages hang under the event pages' region holder (none without it).
      {
        const ZarnDbgEvent* dbg = ZarnDbgEvent::GetInstance();
        ZarnRegion::SetDebugParent(dbg ? dbg->GetRegionDrawNode() : nullptr);
      }
      HgManImp* gfx = HgManImp::GetInstance();
      // The debug drawer comes from the graphics manager and is null without one. The kPoints case
      // of DestroyManager clears it again, so it is not kept past the point manager.
      SetWorldDebugEzDraw(gfx ? gfx->GetEzDraw(0) : nullptr);
      break;
    }
    case kNavi:
      CreateWorldNvmMan(world);
      break;
    case kHits:
      // The collision parts load their files into the physics world through the game side.
      InstallHitResGameSide();
      WorldHitManImp::Create(world);
      break;
    case kMapParts:
      // A backend that is already installed is kept. In that case g_mapBackend stays null, which
      // is how DestroyManager knows that there is nothing of ours to remove. The backend has to be
      // in place before the map manager is created below.
      if (!GetWorldMapPartBackend()) {
        HgManImp* gfx = HgManImp::GetInstance();
        g_mapBackend = new WorldMapPartFileBackend(gfx ? gfx->GetHGSystem() : nullptr);
        SetWorldMapPartBackend(g_mapBackend);
      }
      WorldMapManImp::Create(world);
      break;
    case kChrPlayers:
      if (WorldChrManImp* chr = WorldChrManImp::GetInstance()) chr->CreatePlayerTables();
      break;
    case kSound:
      WorldSoundManImp::Create(world);
      break;
    case kSfx:
      WorldSfxManImp::Create(world);
      break;
    case kPointLights:
      WorldMapPointLightManImp::Create(world);
      break;
    case kObjects:
      // The object manager comes with the world set-up; here it reads the object-state
      // block, unless in break-capture mode.
      if (WorldObjManImp* objects = WorldObjManImp::GetInstance()) objects->ReadSaveDataUnlessCapturing();
      break;
    case kObjAct:
      WorldObjActManImpl::Create(world);
      SetObjActLinks(&GetObjActFieldLinks());
      break;
    case kAi:
      // Made with the world's tables; the common AI binder and the first further capsule
      // register their goals in the common tables once they have loaded.
      InstallChrAiThinks();
      // The scripts are handed over only if the manager could be made. Both capsules come from the
      // field area, so it must have requested them before this case runs.
      if (WorldAiManImpl* ai = WorldAiManImpl::Create(world, &world->GetFileSource())) {
        ai->SetCommonScripts(area.GetAiCommonBinder(), area.GetFurtherCapsule());
      }
      if (&GetComManipulatorLinks() != &g_comLinks) SetComManipulatorLinks(&g_comLinks);
      // The tick looks the AI manager up on each call, so it does nothing when there is no
      // manager.
      SetAiScriptGarbageTick(&TickAiCollector);
      break;
    case kTalk:
      CreateFieldTalk(world);
      break;
    case kOnline:
      CreateFieldOnline();
      break;
    default:
      break;
  }
}

// Undoes CreateManager for one manager. Most link pointers are cleared only while they still point
// at the object installed here, so a replacement set by someone else in the meantime stays in
// place.
void FieldAreaLinks::DestroyManager(Manager m, FieldArea&) {
  switch (m) {
    case kPoints:
      WorldPointManImp::Destroy();
      ZarnRegion::SetDebugParent(nullptr);
      SetWorldDebugEzDraw(nullptr);
      if (&GetChrWorldLinks() == &g_chrLinks) SetChrWorldLinks(nullptr);
      break;
    case kNavi:
      DestroyWorldNvmMan();
      break;
    case kHits:
      WorldHitManImp::Destroy();
      break;
    case kMapParts:
      WorldMapManImp::Destroy();
      // The order matters: the map manager goes first, then the backend is taken out of the global
      // setting, and only then is it deleted. Deleting it earlier would leave the setting pointing
      // at freed memory.
      if (g_mapBackend && GetWorldMapPartBackend() == g_mapBackend) SetWorldMapPartBackend(nullptr);
      // If another backend has been set since, that one stays installed and only ours is deleted.
      // When none was made here the pointer is null and the delete does nothing.
      delete g_mapBackend;
      g_mapBackend = nullptr;
      break;
    case kSound:
      WorldSoundManImp::Destroy();
      break;
    case kSfx:
      WorldSfxManImp::Destroy();
      break;
    case kPointLights:
      WorldMapPointLightManImp::Destroy();
      break;
    case kObjAct:
      WorldObjActManImpl::Destroy();
      // Comparing addresses tells whether the installed links are still the field's own.
      if (&GetObjActLinks() == &GetObjActFieldLinks()) SetObjActLinks(nullptr);
      break;
    case kTalk:
      DestroyFieldTalk();
      break;
    case kAi:
      WorldAiManImpl::Destroy();
      // Once the manager is gone, what the kAi case of CreateManager installed is withdrawn as
      // well: the manipulator links if they are still ours, and the collector tick in any case.
      WorldAiManImpl::SetThinkMaker(nullptr);
      ReleaseChrAiLinks();
      if (&GetComManipulatorLinks() == &g_comLinks) SetComManipulatorLinks(nullptr);
      SetAiScriptGarbageTick(nullptr);
      break;
    default:  // the character manager belongs to the game flow; the rest are not built
      break;
  }
}

void FieldAreaLinks::OnlineDropField() { DropFieldOnline(); }

void FieldAreaLinks::ResetNaviLocator() { ResetWorldNaviLocator(); }

// Null both without a character manager and while it has no local player, so callers must test it,
// as the test displays do.
ChrIns* FieldAreaLinks::GetPlayer() {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  return chrs ? chrs->localPlayer : nullptr;
}

// A missing character is reported as block -1.
tl_int32 FieldAreaLinks::GetChrBlock(ChrIns* chr) { return chr ? chr->blockIndex : -1; }

void FieldAreaLinks::PlaceForWarp(ChrIns* chr, const Vec4& position, const Vec4& rotation) {
  if (!chr) return;
  // The w of the incoming vectors is ignored: a position gets 1 and angles get 0.
  const tl_float32 p[4] = {position.x, position.y, position.z, 1.0f};
  const tl_float32 a[4] = {rotation.x, rotation.y, rotation.z, 0.0f};
  chr->SetPositionAndAngles(p, a, false);
}

WorldBackReadNavi* FieldAreaLinks::GetNavi() { return GetWorldBackReadNavi(); }

void FieldAreaLinks::CreateEventMan(bool start) {
  // The qualifier is needed because inside the class the plain name finds this member and hides
  // the free function that makes the manager.
  NS_ZARN::CreateEventMan();
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  // The AI scripts get their event side as soon as the manager exists, even when start is false
  // and the set-up below is skipped.
  if (man) SetAiEventLinks(&g_aiEventLinks);
  if (!man || !start) return;
  const FieldArea* area = FieldArea::GetInstance();
  const WorldRes* world = area ? area->GetWorld() : nullptr;
  // The set-up receives the world's current map id, or -1 when there is no field area or it has no
  // world.
  EventManSetUp(man, world ? static_cast<tl_int32>(world->GetCurrentMapId()) : -1);
}

// The test area's loose scripts: the logic and battle ids of the enemies of its first
// block's layout, when the file manager holds that layout loaded.
void FieldAreaLinks::SetUpTestAreaAi(void*, tl_uint32 mapId) {
  WorldAiManImpl* ai = WorldAiManImpl::GetInstance();
  if (!ai) return;
  std::vector<tl_int32> logic, battle;
  FileMan* files = FileMan::GetInstance();
  tl_wchar path[64];
  char narrow[64];
  // Each byte of the map id becomes one decimal number of at least two digits: 0x0A010000 gives
  // m10_01_00_00. Even with four three-digit numbers the path has 35 characters, so it fits both
  // buffers.
  std::snprintf(narrow, sizeof narrow, "map:/MapStudio/m%02u_%02u_%02u_%02u.msb", (mapId >> 24) & 0xFFu,
                (mapId >> 16) & 0xFFu, (mapId >> 8) & 0xFFu, mapId & 0xFFu);
  tl_int32 k = 0;
  // The path is plain ASCII, so widening it character by character is enough. The limit of 63
  // leaves room for the terminator.
  for (; narrow[k] && k < 63; ++k) path[k] = static_cast<tl_wchar>(narrow[k]);
  path[k] = 0;
  // The cast gives null for a capsule of another kind as well as for none, so both end in empty
  // script lists, as does the id kNoMapId.
  const auto* layout = mapId != kNoMapId && files ? dynamic_cast<const MsbFileCap*>(files->FindFileCap(path)) : nullptr;
  if (layout && layout->IsComplete() && layout->GetResource()) CollectLooseScriptIds(*layout->GetResource(), &logic, &battle);
  // The call is made even when no ids were collected. Both counts are then 0 and the data pointers
  // may be null, so the counts have to be respected.
  ai->LoadTestAreaScripts(mapId, logic.data(), static_cast<tl_int32>(logic.size()), battle.data(),
                          static_cast<tl_int32>(battle.size()));
}

void FieldAreaLinks::DestroyEventMan() {
  // The links are withdrawn before the manager is destroyed, and only if they are still the
  // field's own, so the AI scripts are cut off from it first.
  if (&GetAiEventLinks() == &g_aiEventLinks) SetAiEventLinks(nullptr);
  NS_ZARN::DestroyEventMan();
}

// Uses the world's own file source. ReleaseFile gives the capsule back to the source of the world
// it is passed, so request and release must name the same world.
FileCap* FieldAreaLinks::RequestScriptBinder(WorldRes& world, const tl_wchar* path) {
  return world.GetFileSource().Request(WorldFileSource::kLuabnd, path, 0, false);
}

// A null capsule is accepted and ignored, so a request that gave nothing needs no special case.
void FieldAreaLinks::ReleaseFile(WorldRes& world, FileCap* capsule) {
  if (capsule) world.GetFileSource().Release(capsule);
}

// Asks whether a reload step may be finished now; RunPreparation then finishes the same step. The
// answers without a manager differ: objects and map parts count as due, characters do not. A due
// answer without a manager has no effect, since RunPreparation tests for the manager again.
bool FieldAreaLinks::IsPreparationDue(Prep p, tl_float32 dt) {
  switch (p) {
    case kPrepObjects: {
      WorldObjManImp* objects = WorldObjManImp::GetInstance();
      return !objects || objects->StepModelReload(dt);
    }
    case kPrepMapParts: {
      WorldMapManImp* maps = WorldMapManImp::GetInstance();
      return !maps || maps->CheckReloadReady(dt);
    }
    case kPrepChr1: {
      WorldChrManImp* chrs = WorldChrManImp::GetInstance();
      return chrs && chrs->WaitModelReload(dt);
    }
    case kPrepChr2: {
      WorldChrManImp* chrs = WorldChrManImp::GetInstance();
      return chrs && chrs->WaitPlayerModels(dt);
    }
    default:  // the collision parts reload on their own
      return false;
  }
}

void FieldAreaLinks::RunPreparation(Prep p) {
  switch (p) {
    case kPrepObjects:
      if (WorldObjManImp* objects = WorldObjManImp::GetInstance()) objects->FinishModelReload();
      break;
    case kPrepMapParts:
      if (WorldMapManImp* maps = WorldMapManImp::GetInstance()) maps->FinishReload();
      break;
    case kPrepChr1:
      if (WorldChrManImp* chrs = WorldChrManImp::GetInstance()) chrs->FinishModelReload();
      break;
    case kPrepChr2:
      // This second character step is the counterpart of WaitPlayerModels: once that wait is over,
      // the player models are released.
      if (WorldChrManImp* chrs = WorldChrManImp::GetInstance()) chrs->ReleasePlayerModels();
      break;
    default:
      break;
  }
}

// Runs one stage of the frame, and the caller decides the order of the stages. Managers are looked
// up on each call, so one that was never created, or is already destroyed, is skipped.
void FieldAreaLinks::UpdateManager(Update u, FieldArea& area, tl_float32 dt) {
  switch (u) {
    case kUpdateObjects:
      // The statue objects are updated before the object manager's own pass and even when there is
      // no object manager.
      UpdateSpiritualStatueObjects();
      if (WorldObjManImp* objects = WorldObjManImp::GetInstance()) objects->Update(dt, area.IsStepRestricted());
      break;
    case kUpdateObjects2:
      if (WorldObjManImp* objects = WorldObjManImp::GetInstance()) objects->PostUpdate(dt);
      break;
    case kUpdateRegionsHits:
      if (WorldHitManImp* hits = WorldHitManImp::GetInstance()) {
        // The area's current part is passed on before the update, so the update works with this
        // frame's part. The flow hooks set that part from the one under the player just before the
        // block managers are updated, and it may be null.
        hits->SetCurrentHit(area.GetCurrentHit());
        hits->Update(dt);
      }
      break;
    case kUpdateMapParts:
      if (WorldMapManImp* maps = WorldMapManImp::GetInstance()) maps->Update(dt);
      break;
    case kUpdateSfx:
      if (WorldSfxManImp* sfx = WorldSfxManImp::GetInstance()) sfx->Update();
      break;
    case kUpdateSound:
      if (WorldSoundManImp* sound = WorldSoundManImp::GetInstance()) sound->Update();
      break;
    case kUpdatePointLights:
      if (WorldMapPointLightManImp* lights = WorldMapPointLightManImp::GetInstance()) lights->Update();
      break;
    case kUpdateNavi:
      UpdateWorldNvmMan();
      break;
    case kUpdateObjAct:
      if (WorldObjActManImpl* acts = WorldObjActManImpl::GetInstance()) acts->Update(dt);
      break;
    case kUpdateTalk:
      UpdateFieldTalk(dt);
      break;
    case kUpdateAi:
      if (WorldAiManImpl* ai = WorldAiManImpl::GetInstance()) {
        ai->Update(dt);
        ai->DebugDraw();  // the selected AIs' characters are singled out every frame
      }
      break;
    default:  // the characters are stepped by the running world's own passes
      break;
  }
}

namespace {
// The character manager's part of the block: its in-view groups (the display mask) and
// the groups whose characters may be present (the back-read mask).
WorldBlockChr* ChrBlockPart(tl_int32 block) {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  // Here block is a position in the manager's table. The range is tested because the array is
  // indexed directly, and a null result makes both mask setters do nothing.
  return chrs && block >= 0 && block < chrs->blockCount ? &chrs->blocks[block] : nullptr;
}
}  // namespace

// Copies the mask into one block's part of the chosen manager. A missing manager, a block without
// such a part and an unknown kind are all ignored, so the caller can go through every kind and
// block without asking first.
void FieldAreaLinks::SetBlockDisplayMask(MaskPart part, tl_int32 block, const DrawGroupMask& mask) {
  switch (part) {
    case kPartHits:
      if (WorldHitManImp* m = WorldHitManImp::GetInstance())
        if (WorldBlockHit* b = m->GetBlockPart(block)) b->dispGroups = mask;
      break;
    case kPartMapParts:
      if (WorldMapManImp* m = WorldMapManImp::GetInstance())
        if (WorldBlockMap* b = m->GetBlockPart(block)) b->GetDispGroups() = mask;
      break;
    case kPartSfx:
      if (WorldSfxManImp* m = WorldSfxManImp::GetInstance())
        if (auto* b = m->GetBlockPart(block)) b->DispGroups() = mask;
      break;
    case kPartSound:
      if (WorldSoundManImp* m = WorldSoundManImp::GetInstance())
        if (auto* b = m->GetBlockPart(block)) b->DispGroups() = mask;
      break;
    case kPartPointLights:
      if (WorldMapPointLightManImp* m = WorldMapPointLightManImp::GetInstance())
        if (auto* b = m->GetBlockPart(block)) b->DispGroups() = mask;
      break;
    case kPartObjects:
      if (WorldObjManImp* m = WorldObjManImp::GetInstance())
        if (WorldBlockObj* b = m->GetBlock(block)) b->DisplayMask() = mask;
      break;
    case kPartChr:
      if (WorldBlockChr* b = ChrBlockPart(block)) b->viewGroupMask = mask;
      break;
    default:
      break;
  }
}

// Sets which groups are to be read in, apart from which are shown. Fewer kinds have such a mask:
// collision parts, sound points and point lights take the display mask only and fall through to
// the default here.
void FieldAreaLinks::SetBlockBackReadMask(MaskPart part, tl_int32 block, const DrawGroupMask& mask) {
  switch (part) {
    case kPartMapParts:
      if (WorldMapManImp* m = WorldMapManImp::GetInstance())
        if (WorldBlockMap* b = m->GetBlockPart(block)) b->GetBackGroups() = mask;
      break;
    case kPartSfx:
      if (WorldSfxManImp* m = WorldSfxManImp::GetInstance())
        if (auto* b = m->GetBlockPart(block)) b->DrawGroups() = mask;
      break;
    case kPartObjects:
      if (WorldObjManImp* m = WorldObjManImp::GetInstance())
        if (WorldBlockObj* b = m->GetBlock(block)) b->BackReadMask() = mask;
      break;
    case kPartChr:
      if (WorldBlockChr* b = ChrBlockPart(block)) b->activeGroupMask = mask;
      break;
    default:
      break;
  }
}

// The map parts' visibility pass over the back-read masks just written puts the parts
// they meet in view (so that they load); ready once every block's parts in view are.
bool FieldAreaLinks::AreMapPartsReady() {
  WorldMapManImp* maps = WorldMapManImp::GetInstance();
  if (!maps) return true;
  (void)maps->UpdateVisibility();
  // Each block is tested against its own back-read mask, the one SetBlockBackReadMask wrote, and
  // the first block that is not loaded settles the answer. The visibility pass has to run before
  // this loop, because a part that never came into view would not start loading.
  for (tl_int32 b = 0; b < maps->GetBlockCount(); ++b)
    if (!AreBlockMapPartsLoaded(b, maps->GetBlockPart(b)->GetBackGroups())) return false;
  return true;
}

bool FieldAreaLinks::AreObjectsReady() {
  WorldObjManImp* objects = WorldObjManImp::GetInstance();
  // Ready without an object manager; otherwise the draw group pass itself gives the answer, so
  // asking also applies the groups.
  return !objects || objects->ApplyDrawGroups();
}

// Looks at one block without changing anything. A missing manager or block part counts as loaded,
// so waiting on a block that has no objects cannot hang.
bool FieldAreaLinks::AreBlockObjectsLoaded(tl_int32 block, const DrawGroupMask& mask) {
  WorldObjManImp* objects = WorldObjManImp::GetInstance();
  WorldBlockObj* part = objects ? objects->GetBlock(block) : nullptr;
  if (!part) return true;
  for (tl_int32 i = 0; i < part->GetObjCount(); ++i) {
    const ObjIns* obj = part->GetObjIns(i);
    // Excluded objects and those outside the mask are not waited for. With groups 1 and 2 in the
    // mask, an object in group 2 counts and one only in group 5 does not.
    if (obj->IsExcluded() || !Meets(obj->GetDrawGroups(), mask)) continue;
    // An object that has no resource yet counts as not loaded, just like one whose resource is
    // still on its way.
    if (!obj->GetRes() || !obj->GetRes()->IsReady()) return false;
  }
  return true;
}

// Clears the floor part that each party member's character remembers, so that none of them keeps
// pointing at a collision part.
void FieldAreaLinks::ResetPartyCollision() {
  GameMan* game = GameMan::GetInstance();
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  const PartyMemberInfo* party = game ? game->partyMemberInfo : nullptr;
  if (!party || !chrs) return;
  for (tl_int32 i = 0; i < PartyMemberInfo::kMembers; ++i) {
    const tl_int32 handle = party->GetMemberHandle(i);
    // Handle -1 marks an empty place and is not looked up. A handle with no character behind it
    // gives null and is passed over too.
    if (ChrIns* chr = handle == -1 ? nullptr : chrs->GetChrInsByHandle(handle)) chr->floorHit = nullptr;
  }
}

void FieldAreaLinks::SetRendererDisplayMask(GameRend* renderer, const DrawGroupMask& mask) {
  if (renderer) renderer->SetBlockDrawGroupMask(mask);
}

// Asks about the characters in view across the whole manager, while AreBlockCharactersLoaded below
// takes one block and a mask.
bool FieldAreaLinks::AreCharactersReady() {
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  return !chrs || chrs->AreChrsInViewReady();
}

bool FieldAreaLinks::AreBlockCharactersLoaded(tl_int32 block, const DrawGroupMask& mask) {
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  // A negative block means none, as GetChrBlock returns for a missing character, and there is
  // nothing to wait for.
  if (!chrs || block < 0) return true;
  for (tl_int32 b = 0; b < chrs->blockCount; ++b) {
    const WorldBlockChr& part = chrs->blocks[b];
    // Blocks are matched by the index they report. If none matches, the loop ends and the block
    // counts as loaded.
    if (part.GetBlockIndex() != block) continue;
    for (tl_int32 i = 0; i < part.chrs.count; ++i) {
      const ChrIns* chr = part.GetChrAt(i);
      // A character switched off (its presence off) is not waited for.
      if (!chr || chr->presenceOff || !Meets(chr->dispGroup, mask)) continue;
      // One character that meets the mask and is not ready is enough to answer no for the block.
      if (!chr->IsResourceReady()) return false;
    }
  }
  return true;
}

// Moves a sphere along displacement and collects the map collision parts it touches, nearest
// first. Results are appended to hits without clearing it, and nothing is added when there is no
// physics world or the query reports failure.
void FieldAreaLinks::SweepSphere(const Vec4& from, const Vec4& displacement, tl_float32 radius, tl_uint32 filter,
                                 std::vector<HitIns*>& hits) {
  ZarnHavokManImp* physics = ZarnHavokManImp::GetInstance();
  ZarnPhysWorld* world = physics ? physics->GetWorld() : nullptr;
  if (!world) return;
  hkpAllCdPointCollector contacts;
  // The start is a point and so has w 1; the displacement is a direction with a length and has w
  // 0.
  if (!world->SphereCdPointQuery(contacts, hkVector4(from.x, from.y, from.z, 1.0f),
                                 hkVector4(displacement.x, displacement.y, displacement.z, 0.0f), radius, filter))
    return;
  // Nearest first; equal distances keep the physics world's order.
  std::vector<tl_int32> order(static_cast<size_t>(contacts.getNumHits()));
  // Indices are sorted in place of the contacts, which stay in the collector as they are.
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<tl_int32>(i);
  // The stable sort is what keeps ties in place: distances 0.4, 0.1 and 0.4 give the order 1, 0,
  // 2. A plain sort could swap the two equal ones.
  std::stable_sort(order.begin(), order.end(), [&contacts](tl_int32 a, tl_int32 b) {
    return contacts.getHit(a).m_contact.getDistance() < contacts.getHit(b).m_contact.getDistance();
  });
  // The map collision parts among the bodies touched (a body in the world belongs to a
  // part that is alive: the part takes its bodies out of the world as it goes).
  for (tl_int32 i : order) {
    const ZarnPhysIns* ins = GetCollidableInstance(contacts.getHit(i).m_rootCollidableB);
    // The owner is an untyped pointer, so its kind must be checked before the cast; bodies of
    // objects or characters are skipped here. A part touched at several contacts is added once for
    // each of them.
    if (ins && ins->GetOwnerKind() == ZarnPhysIns::kOwnerMapHit && ins->GetOwner())
      hits.push_back(static_cast<HitIns*>(ins->GetOwner()));
  }
}

// The map part counterpart of the object and character checks. AreMapPartsReady calls it for every
// block, and it can also be asked about a single block with a mask of the caller's choice.
bool FieldAreaLinks::AreBlockMapPartsLoaded(tl_int32 block, const DrawGroupMask& mask) {
  WorldMapManImp* maps = WorldMapManImp::GetInstance();
  WorldBlockMap* part = maps ? maps->GetBlockPart(block) : nullptr;
  if (!part) return true;
  for (tl_int32 i = 0; i < part->GetMapPartCount(); ++i) {
    const MapIns* ins = part->GetMapPart(i);
    // Parts that share no group with the mask are not waited for, so an empty mask makes any block
    // count as loaded.
    if (Meets(ins->drawGroups, mask) && !ins->IsReady()) return false;
  }
  return true;
}

}  // namespace NS_ZARN
