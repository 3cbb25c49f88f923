/*
 * Ties the world's loading steps to the event system. InstallWorldEventHooks points a list of
 * world hooks at one function, EventHook, and sets the link objects through which event code
 * reaches the world. File requests go to ZarnEventResManImp, and a start hook later finds the
 * finished capsule by name and gives its data to EmkEventInsList. Starting a block also files its
 * map points as observer regions, which g_blockRegions remembers until the stop. Events must stop
 * before their files are released. Apart from the hooks, a static initialiser registers the step
 * that creates the resource manager and installs the file receivers.
 */
#include "Source/EventWorld/EventWorldHooks.h"

#include "Source/Event/EmevdResCap.h"
#include "Source/Event/EmkEventInsList.h"
#include "Source/Event/EventFileLinks.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/Event/ObjSfxSet.h"
#include "Source/Event/EventActorLinks.h"
#include "Source/EventWorld/EventActorWorldLinks.h"
#include "Source/EventWorld/EventDbgWorldLinks.h"
#include "Source/Event/EventManLinks.h"
#include "Source/EventWorld/EventManWorldLinks.h"
#include "Source/EventWorld/InfomationWorldLinks.h"
#include "Source/EventWorld/ObjSfxWorldLinks.h"
#include "Source/Event/ZarnDbgEvent.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventFlagLinks.h"
#include "Source/EventWorld/EventConditionWorldLinks.h"
#include "Source/EventWorld/EventEntityLookups.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/MapLayoutRecords.h"
#include "Source/Field/WorldInfo.h"
#include "Source/Event/ZarnEventResManImp.h"
#include "Source/Field/WorldHooks.h"
#include "Source/Field/WorldRes.h"
#include "Source/Map/MapName.h"
#include "Source/Event/EmevdMan.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/EventSessionLinks.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/EventWorld/EventSessionWorldLinks.h"
#include "Source/EventWorld/EventOnlineWorldLinks.h"
#include "Source/EventWorld/EventWorldMethodLinks.h"
#include "Source/Res/File/FileCap.h"
#include "Source/Res/File/FileKindReceiver.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResMan/ResMan.h"
#include "Source/ResFileKind/FileKindCaps.h"

#include <map>
#include <memory>
#include <vector>

namespace NS_ZARN {

namespace {

// The block regions: the map points of a started block's layout filed in the observer,
// each over a copy of its record that lives as long as the region.
struct BlockRegions {
  // Held by pointer because the observer is given each record's address: the vector may grow, but
  // the records themselves stay where they are.
  std::vector<std::unique_ptr<MapPointParam>> records;
  // Entity ids of the filed points, kept because RemoveRegion takes the id and not the record.
  std::vector<tl_int32> ids;
};
// Layouts by block map id, filled only while EventHook starts a block. AddBlockRegions receives
// just a map id, so this is how the layout reaches it.
std::map<tl_int32, const MsbView*> g_startingLayouts;
// Filed regions by block map id. An entry left by a start that failed halfway still lists what was
// filed, so RemoveRegionsOf can undo it.
std::map<tl_int32, BlockRegions> g_blockRegions;

// Null when there is no event manager or its observer is of another type; the callers treat both
// as having no observer.
ZarnEventObserver* Observer() {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man ? dynamic_cast<ZarnEventObserver*>(man->observer) : nullptr;
}

// The regions leave the observer before the erase frees the records they were made over; the other
// order would leave regions over freed memory. Without an observer only the records are dropped.
// An unknown map id does nothing.
void RemoveRegionsOf(tl_int32 mapId) {
  const auto it = g_blockRegions.find(mapId);
  if (it == g_blockRegions.end()) return;
  if (ZarnEventObserver* observer = Observer()) {
    for (tl_int32 id : it->second.ids) observer->RemoveRegion(id);
  }
  g_blockRegions.erase(it);
}

// Every point of the layout whose entity id is not -1 becomes a region (the layout view's
// point count leaves out the list's closing entry); false at the first that cannot be made
// (those made so far stay filed until the block stops).
bool AddRegionsOf(tl_int32 mapId, const MsbView* layout) {
  // Clears what an earlier start of the same block filed, so that a repeated start does not file
  // its points twice.
  RemoveRegionsOf(mapId);
  ZarnEventObserver* observer = Observer();
  // Nothing to file counts as success, since StartEvents gives up on a block when this returns
  // false. A block without a layout can therefore still run its scripts.
  if (!observer || !layout) return true;
  BlockRegions& filed = g_blockRegions[mapId];
  const tl_int32 count = GetMapPointCount(layout);
  for (tl_int32 i = 0; i < count; ++i) {
    const MapPointRef point = GetMapPoint(layout, i);
    if (GetMapPointEntityId(point) == -1) continue;
    std::unique_ptr<MapPointParam> record(new MapPointParam);
    if (!ReadMapPoint(point, record.get())) return false;
    // The index is the point's place in the layout, not a count of filed regions. With entity ids
    // 100, -1, 102 the regions get indices 0 and 2.
    if (!observer->AddRegion(record.get(), i)) return false;
    // The id has to be read before the next line, which moves the record away and leaves this
    // pointer null.
    filed.ids.push_back(record->entityId);
    filed.records.push_back(std::move(record));
  }
  return true;
}

// The event files' requests go to the file manager; suppression is the world's.
class WorldEventFileLinks : public EventFileLinks {
 public:
  // A map id with no parked layout passes null on, which AddRegionsOf accepts as nothing to file.
  bool AddBlockRegions(tl_int32 mapId) override {
    const auto it = g_startingLayouts.find(mapId);
    return AddRegionsOf(mapId, it == g_startingLayouts.end() ? nullptr : it->second);
  }
  void RemoveBlockRegions(tl_int32 mapId) override { RemoveRegionsOf(mapId); }
  // The returned capsule is an opaque handle to the caller; IsFileLoaded and ReleaseFile take it
  // back as a FileCap. Null means no file manager, a kind outside these three, or a load that gave
  // nothing.
  void* RequestFile(FileKind kind, const tl_wchar* path) override {
    FileMan* files = FileMan::GetInstance();
    if (!files) return nullptr;
    switch (kind) {
      case kEmevdFile:
        return files->LoadEmevdFile(path, nullptr);
      case kEmeldFile:
        return files->LoadEmeldFile(path, nullptr);
      case kEmedfFile:
        // This kind takes no path from the caller, so the path argument is ignored here.
        return files->LoadEmedfFile(nullptr);
    }
    return nullptr;
  }
  // The handle is dereferenced unchecked, so a null result of RequestFile must not be passed in.
  bool IsFileLoaded(void* file) override { return static_cast<FileCap*>(file)->GetState() == FileCap::kComplete; }
  void ReleaseFile(void* file) override {
    if (FileMan* files = FileMan::GetInstance()) files->ReleaseFileCap(static_cast<FileCap*>(file));
  }
  bool AreEventsSuppressed() override { return WorldRes::AreEventsSuppressed(); }
  // Yields -1 when there is no character manager or no local player.
  tl_int32 GetPlayerBlockMapId() override {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    tl_int32 id = -1;
    if (chrs && chrs->localPlayer) chrs->localPlayer->GetMapId(id);
    return id;
  }
  // Moves the player without turning it: the current physics angles are read first and handed back
  // with the new position. The fourth component is set to 1, whatever the caller's vector holds
  // there. False means there was no player to move.
  bool PlaceLocalPlayer(const Vec4& position) override {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    if (!chrs || !chrs->localPlayer) return false;
    tl_float32 angles[4];
    chrs->localPlayer->GetPhysicsAngles(angles);
    const tl_float32 p[4] = {position.x, position.y, position.z, 1.0f};
    chrs->localPlayer->SetPositionAndAngles(p, angles, false);
    return true;
  }
  // The world's reload is the character manager's reset: it re-creates the characters,
  // waits in state 3 for the events' reload and finishes once they moved it on to 5.
  tl_int32 GetReloadState() override {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    return chrs ? chrs->resetState : 0;
  }
  // Only the reset's own steps: 3 to 4 and 4 to 5.
  void SetReloadState(tl_int32 state) override {
    // Values other than 4 and 5 are ignored, so the events cannot put the reset into an arbitrary
    // state.
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    if (!chrs) return;
    if (state == 4) chrs->AdvanceChrResetTo4();
    if (state == 5) chrs->AdvanceChrResetTo5();
  }
};

WorldEventFileLinks g_worldLinks;

// The flag store's block slots follow the running block indices of the world the
// event-file resource manager is bound to (a copy of its map ids, never the world itself).
// A visit flag file as the flag store holds it: the file manager's flag-file capsule,
// whose private copy of the bytes is read once the capsule is complete.
class VisitFlagFile : public EventFlagFile {
 public:
  // Keeps the pointer without taking a reference of its own. The one obtained by loading the file
  // belongs to this object's user and goes back through ReleaseVisitFile.
  explicit VisitFlagFile(NfdFileCap* capsule) : capsule_(capsule) {}
  bool IsLoaded() const override { return capsule_->IsComplete(); }
  // Null until the capsule is complete, and GetSize is 0 for just as long, so the two agree while
  // the file is still loading.
  const void* GetData() const override { return IsLoaded() ? capsule_->GetCopy() : nullptr; }
  tl_uint32 GetSize() const override { return IsLoaded() ? capsule_->GetSize() : 0; }
  NfdFileCap* GetCapsule() const { return capsule_; }

 private:
  NfdFileCap* capsule_;
};

class WorldEventFlagLinks : public EventFlagLinks {
 public:
  // The file manager loads the visit flag file of the path into a flag-file capsule;
  // null without the manager or when it refuses.
  EventFlagFile* RequestVisitFile(const tl_wchar* path) override {
    FileMan* files = FileMan::GetInstance();
    FileCap* capsule = files && path ? files->LoadNfdFile(path, nullptr) : nullptr;
    NfdFileCap* flags =
        capsule ? TLRF::TLRuntimeClassDynamicCast<NfdFileCap>(capsule->GetRuntimeClass(), capsule) : nullptr;
    // A capsule that is not a flag-file capsule cannot be read here, so its reference is returned
    // at once instead of being lost with the null result.
    if (!flags) {
      if (capsule) files->ReleaseFileCap(capsule);
      return nullptr;
    }
    VisitFlagFile* file = new (TLGetDefaultHeap()) VisitFlagFile(flags);
    // With no wrapper, nobody could hand the capsule back later, so it is released here and the
    // caller gets null.
    if (!file) files->ReleaseFileCap(capsule);
    return file;
  }
  // One reference to the capsule goes back to the file manager.
  void ReleaseVisitFile(EventFlagFile* file) override {
    VisitFlagFile* visit = static_cast<VisitFlagFile*>(file);
    if (!visit) return;
    // The capsule is taken from the wrapper, so this has to come before the delete. If the file
    // manager is already gone, only the wrapper is freed.
    if (FileMan* files = FileMan::GetInstance()) files->ReleaseFileCap(visit->GetCapsule());
    TLDelete(visit);
  }
  bool HasFieldArea() override {
    const ZarnEventResManImp* res = ZarnEventResManImp::GetInstance();
    return res && res->HasWorld();
  }
  // Area and block each fill one byte of the map id, hence the range check: area 10 and block 2
  // give 0x0A020000, while a block of 256 would spill into the area's byte.
  tl_int32 FindBlockIndex(tl_int32 area, tl_int32 block) override {
    if (area < 0 || area > 0xFF || block < 0 || block > 0xFF) return -1;
    return FindBlockIndexByMapId(static_cast<tl_int32>((static_cast<tl_uint32>(area) << 24) |
                                                       (static_cast<tl_uint32>(block) << 16)));
  }
  // The index is the block's position in the description made at bind time. It is -1 without a
  // bound world or a match.
  tl_int32 FindBlockIndexByMapId(tl_int32 mapId) override {
    const ZarnEventResManImp* res = ZarnEventResManImp::GetInstance();
    if (!res || !res->HasWorld()) return -1;
    const std::vector<EventWorldDesc::Block>& blocks = res->GetWorld().blocks;
    for (size_t i = 0; i < blocks.size(); ++i) {
      // Only the area and block bytes are compared. 0x0A020000 and 0x0A020001 therefore name the
      // same block here, and the first match in the list wins.
      if ((blocks[i].mapId & 0xFFFF0000u) == (static_cast<tl_uint32>(mapId) & 0xFFFF0000u)) {
        return static_cast<tl_int32>(i);
      }
    }
    return -1;
  }
  // The map id the game flow gave the local player character (the visit record of the
  // session's join snapshot is built for it).
  bool GetLocalPlayerMapId(tl_int32* mapId) override {
    // An id of -1 counts as having none. On failure the caller's value is left untouched.
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    if (!mapId || !chrs || !chrs->localPlayer) return false;
    tl_int32 id = -1;
    chrs->localPlayer->GetMapId(id);
    if (id == -1) return false;
    *mapId = id;
    return true;
  }
  // The flag store's debug capture goes through the event files' whole-file writer.
  bool WriteCaptureFile(const tl_wchar* path, const void* bytes, tl_uint32 size) override {
    return EventFileLinks::Get().WriteWholeFile(path, static_cast<const tl_uint8*>(bytes), size);
  }
};

WorldEventFlagLinks g_flagLinks;

// Copies area numbers, map ids and names out of the world. An entry without info is still pushed,
// with area 0 or kNoMapId, because later requests address the slots by world index and skipping
// one would shift all that follow.
EventWorldDesc Describe(const WorldRes& world) {
  EventWorldDesc desc;
  for (tl_int32 i = 0; i < world.GetAreaCount(); ++i) {
    const WorldAreaInfo* area = world.GetAreaInfo(i);
    tl_wchar name[kMapNameLength + 1] = {};
    if (area) AreaNameFromMapId(area->GetAreaMapId(), name);
    desc.areas.push_back({area ? area->GetAreaNo() : 0, name});
  }
  for (tl_int32 i = 0; i < world.GetBlockCount(); ++i) {
    const WorldBlockInfo* block = world.GetBlockInfo(i);
    tl_wchar name[kMapNameLength + 1] = {};
    if (block) MapNameFromMapId(block->GetMapId(), name);
    desc.blocks.push_back({block ? block->GetMapId() : kNoMapId, name});
  }
  return desc;
}

// Gives -1 when the call carries no area or the area has no info; BlockIndex does the same for
// blocks.
tl_int32 AreaIndex(const WorldHookCall& call) {
  return call.area && call.area->GetInfo() ? call.area->GetInfo()->GetWorldAreaIndex() : -1;
}
tl_int32 BlockIndex(const WorldHookCall& call) {
  return call.block && call.block->GetInfo() ? call.block->GetInfo()->GetWorldBlockIndex() : -1;
}

// The area number goes in the top byte with all lower bits set: area 10 gives 0x0AFFFFFF, a key
// distinct from the -1 used for the common events. Start and stop must build the same key, as
// StopEvents looks the file up by it.
tl_int32 AreaMapId(const WorldHookCall& call) {
  const tl_int32 areaNo = call.area && call.area->GetInfo() ? call.area->GetInfo()->GetAreaNo() : 0;
  return static_cast<tl_int32>((static_cast<tl_uint32>(areaNo) << 24) | 0xFFFFFFu);
}
tl_int32 BlockMapId(const WorldHookCall& call) {
  return call.block && call.block->GetInfo() ? static_cast<tl_int32>(call.block->GetInfo()->GetMapId()) : -1;
}

std::u16string AreaName(const WorldHookCall& call) {
  tl_wchar name[kMapNameLength + 1] = {};
  if (call.area && call.area->GetInfo()) AreaNameFromMapId(call.area->GetInfo()->GetAreaMapId(), name);
  return name;
}
std::u16string BlockName(const WorldHookCall& call) {
  tl_wchar name[kMapNameLength + 1] = {};
  if (call.block && call.block->GetInfo()) MapNameFromMapId(call.block->GetInfo()->GetMapId(), name);
  return name;
}

// Regions are filed before the events start, and a block whose regions fail starts no events. A
// missing capsule does not end the start: the list is still called for the map id, with null data.
void StartEvents(const std::u16string& name, tl_int32 mapId, bool block) {
  EmkEventInsList* list = EmkEventInsList::GetInstance();
  EventFileLinks& links = EventFileLinks::Get();
  if (!list || links.AreEventsSuppressed()) return;
  if (block && !links.AddBlockRegions(mapId)) return;
  EmevdResCap* capsule = ZarnEventResManImp::FindEmevd(name.c_str());
  list->StartFileEvents(capsule ? capsule->GetData() : nullptr, mapId);
}

void StopEvents(const std::u16string& name, tl_int32 mapId, bool block) {
  EmkEventInsList* list = EmkEventInsList::GetInstance();
  EventFileLinks& links = EventFileLinks::Get();
  if (!list) return;
  // A file whose events run is always stopped, switch or not: its instances read the
  // capsule that the release after this gives back.
  const bool started = list->GetStartedFiles().count(mapId) != 0;
  // Without suppression the stop goes on even for a file that never started. If filing regions
  // failed at the third point, StartEvents returned early, yet the stop still reaches
  // RemoveBlockRegions and clears the first two.
  if (links.AreEventsSuppressed() && !started) return;
  EmevdResCap* capsule = ZarnEventResManImp::FindEmevd(name.c_str());
  // The events stop first and the block's regions go afterwards, the reverse of the start.
  list->StopFileEvents(capsule ? capsule->GetData() : nullptr, mapId);
  if (block) links.RemoveBlockRegions(mapId);
}

// The result matters for the three Loaded hooks, where false means the files are not ready yet;
// the other hooks return true. Without a resource manager the Loaded hooks also answer true, so
// nobody waits for files that were never requested.
bool EventHook(void*, const WorldHookCall& call) {
  ZarnEventResManImp* res = ZarnEventResManImp::GetInstance();
  switch (call.hook) {
    case kHookEventResBind:
      if (call.world) SetEventWorld(call.world);
      // The manager receives a description by value, so its block and area lists do not depend on
      // the world object staying alive.
      if (res && call.world) res->BindWorld(Describe(*call.world));
      break;
    case kHookEventResUnbind:
      // The event side's world pointer is cleared even when there is no resource manager to
      // unbind.
      SetEventWorld(nullptr);
      if (res) res->UnbindWorld();
      break;
    case kHookCommonEventsLoad:
      if (res) res->RequestCommonFiles();
      break;
    case kHookCommonEventsLoaded:
      return !res || res->AreCommonFilesLoaded();
    case kHookCommonEventsRelease:
      if (res) res->ReleaseCommonFiles();
      break;
    case kHookCommonEventScriptStart:
      // The common file belongs to no map, so -1 serves as its key; the stop below must pass the
      // same value to find it among the started files.
      StartEvents(u"common", -1, false);
      break;
    case kHookCommonEventScriptStop:
      StopEvents(u"common", -1, false);
      break;
    case kHookAreaEventsLoad:
      if (res) res->RequestAreaFiles(AreaIndex(call));
      break;
    case kHookAreaEventsLoaded:
      return !res || res->IsAreaSlotLoaded(AreaIndex(call));
    case kHookAreaEventsRelease:
      if (res) res->ReleaseAreaSlot(AreaIndex(call));
      break;
    case kHookAreaEventScriptsStart:
      StartEvents(AreaName(call), AreaMapId(call), false);
      break;
    case kHookAreaEventScriptsStop:
      StopEvents(AreaName(call), AreaMapId(call), false);
      break;
    case kHookBlockEventsLoad:
      if (res) res->RequestBlockFiles(BlockIndex(call));
      break;
    case kHookBlockEventsLoaded:
      return !res || res->IsBlockSlotLoaded(BlockIndex(call));
    case kHookBlockEventsRelease:
      if (res) res->ReleaseBlockSlot(BlockIndex(call));
      break;
    case kHookBlockEventScriptsStart:
      // Parks the layout for AddBlockRegions, which StartEvents calls further down. A block
      // without info parks null, which has the same effect as no entry.
      g_startingLayouts[BlockMapId(call)] = call.block && call.block->GetInfo() ? call.block->GetInfo()->GetLayout()
                                                                                : nullptr;
      StartEvents(BlockName(call), BlockMapId(call), true);
      // The layout is needed only during the start; erasing it keeps no pointer to it past this
      // call.
      g_startingLayouts.erase(BlockMapId(call));
      break;
    case kHookBlockEventScriptsStop:
      StopEvents(BlockName(call), BlockMapId(call), true);
      break;
    case kHookEventScriptRunnerCreate:
      EmkEventInsList::Create();
      break;
    case kHookEventScriptRunnerDestroy:
      EmkEventInsList::Destroy();
      break;
    default:
      break;
  }
  return true;
}

// The hooks routed to EventHook. A new case in its switch also needs an entry here, or it is not
// reached through the installed table.
const WorldHook kEventHooks[] = {
    kHookEventResBind,          kHookEventResUnbind,        kHookCommonEventsLoad,      kHookCommonEventsLoaded,
    kHookCommonEventsRelease,   kHookCommonEventScriptStart, kHookCommonEventScriptStop, kHookAreaEventsLoad,
    kHookAreaEventsLoaded,      kHookAreaEventsRelease,     kHookAreaEventScriptsStart, kHookAreaEventScriptsStop,
    kHookBlockEventsLoad,       kHookBlockEventsLoaded,     kHookBlockEventsRelease,    kHookBlockEventScriptsStart,
    kHookBlockEventScriptsStop, kHookEventScriptRunnerCreate, kHookEventScriptRunnerDestroy};

// The file kinds' receivers: the loaded bytes go to the managers while they exist.
EmevdResCap* ReceiveEmevd(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  EmevdMan* man = EmevdMan::GetInstance();
  return man ? man->LoadEmevd(name, bytes, size) : nullptr;
}
void ReleaseEmevd(EmevdResCap* capsule) {
  if (EmevdMan* man = EmevdMan::GetInstance()) man->ReleaseEmevd(capsule);
}
EmeldResCap* ReceiveEmeld(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  EmeldMan* man = EmeldMan::GetInstance();
  return man ? man->LoadEmeld(name, bytes, size) : nullptr;
}
void ReleaseEmeld(EmeldResCap* capsule) {
  if (EmeldMan* man = EmeldMan::GetInstance()) man->ReleaseEmeld(capsule);
}
EmedfResCap* ReceiveEmedf(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  EmedfMan* man = EmedfMan::GetInstance();
  return man ? man->LoadEmedf(name, bytes, size) : nullptr;
}
void ReleaseEmedf(EmedfResCap* capsule) {
  if (EmedfMan* man = EmedfMan::GetInstance()) man->ReleaseEmedf(capsule);
}

// The resource start-up's step of the event-file resource manager, which hands the
// three file kinds to its managers while it exists.
bool CreateEventResMan() {
  ResMan* res = ResMan::GetInstance();
  // Creation comes first, so a failure returns with no receiver installed and no file kind routed
  // to managers that do not exist.
  if (!ZarnEventResManImp::Create(res ? res->GetDebugRoot() : nullptr)) return false;
  FileKindReceiver<EmevdResCap>::Install(&ReceiveEmevd, &ReleaseEmevd);
  FileKindReceiver<EmeldResCap>::Install(&ReceiveEmeld, &ReleaseEmeld);
  FileKindReceiver<EmedfResCap>::Install(&ReceiveEmedf, &ReleaseEmedf);
  return true;
}
// Capsules released after this keep their resources to themselves.
void DestroyEventResMan() {
  // The receivers go before the manager is destroyed, in reverse order of their installation, so
  // that no loaded bytes are routed to managers being torn down.
  FileKindReceiver<EmedfResCap>::Remove();
  FileKindReceiver<EmeldResCap>::Remove();
  FileKindReceiver<EmevdResCap>::Remove();
  ZarnEventResManImp::Destroy();
}
bool EventResManExists() { return ZarnEventResManImp::GetInstance() != nullptr; }
const ResManStepHooks kEventResManStep = {&CreateEventResMan, &DestroyEventResMan, &EventResManExists, nullptr};
// The comma expression registers the step during static initialisation and then yields true; the
// variable exists only to make that call happen. The step table has static storage, so the
// registered pointer stays valid.
[[maybe_unused]] const bool g_eventResManHooked = (SetEventResManStep(&kEventResManStep), true);

}  // namespace

// Overwrites the table entries of the listed hooks and leaves the others as they were. The link
// objects set here are shared by the whole program, so a second call with another world redirects
// the event world to that one.
void InstallWorldEventHooks(WorldHooks& hooks, WorldRes& world) {
  for (WorldHook h : kEventHooks) hooks.fn[h] = &EventHook;
  EventFileLinks::Set(&g_worldLinks);
  EventFlagLinks::Set(&g_flagLinks);
  EventConditionLinks::Set(&GetEventConditionWorldLinks());
  EventActorLinks::Set(&GetEventActorWorldLinks());
  EventWorldLinks::Set(&GetEventWorldMethodLinks());
  EventOnlineLinks::Set(&GetEventOnlineWorldLinks());
  EventSessionLinks::Set(&GetEventSessionWorldLinks());
  InstallEventChrLinks();
  InfomationLinks::Set(&GetInfomationWorldLinks());
  ObjSfxLinks::Set(&GetObjSfxWorldLinks());
  EventManLinks::Set(&GetEventManWorldLinks());
  ZarnDbgEventLinks::Set(&GetEventDbgWorldLinks());
  // Sets the world right away, without waiting for kHookEventResBind; that hook sets it again and
  // also binds the resource manager.
  SetEventWorld(&world);
  // A world that already has its script runner gets the event list here instead of through
  // kHookEventScriptRunnerCreate. The instance check keeps a list that already exists, along with
  // its started files.
  if (world.HasEventScriptRunner() && !EmkEventInsList::GetInstance()) EmkEventInsList::Create();
}

}  // namespace NS_ZARN
