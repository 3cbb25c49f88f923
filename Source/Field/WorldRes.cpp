/*
 * Brings the areas and blocks of the world in and out of memory, at most one area state step per
 * update. The Build functions turn map names or a load list into sorted map ids and fill parallel
 * tables in which the blocks of an area lie side by side. WorldRes::Update steps the common
 * events, decides which blocks are forced, evaluates all areas and only then moves their states,
 * so that one hold flag covers them all. Files come from the world's file source and other systems
 * are reached through hooks, where an unset hook counts as success. Requests from other managers
 * are stored in the block records and picked up by a later update.
 */
#include "Source/Field/WorldRes.h"
#include "Source/Field/WorldResSupport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/File/FileCap.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/ResFileKind/LoadlistFileCaps.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

using worldres::Digits4;
using worldres::IsLoaded;
using worldres::IsReadyOrAbsent;
using worldres::Text;

namespace {

// The text after the last separator ("/", "\" or ":").
const tl_wchar* BaseName(const tl_wchar* path) {
  // A path without a separator is returned whole, and one that ends in a separator gives an empty
  // string.
  const tl_wchar* base = path;
  for (const tl_wchar* p = path; *p; ++p) {
    if (*p == u'/' || *p == u'\\' || *p == u':') base = p + 1;
  }
  return base;
}

}  // namespace

// ---- WorldAreaRes

void WorldAreaRes::Init(WorldAreaInfo* info, WorldRes* world, tl_int32 blockCount, WorldBlockRes* first) {
  info_ = info;
  world_ = world;
  blockCount_ = blockCount;
  firstBlock_ = first;
  wanted_ = required_ = target_ = 0;
  state_ = 0;
  textureRemount_ = 0;
  debugActivation_ = false;
}

bool WorldAreaRes::Hook(WorldHook hook) { return world_->CallHook(hook, this, nullptr); }

// Sets wanted_ and returns whether something resident is no longer wanted, which makes
// WorldRes::Update hold back new loads. A block that is still resident keeps its area wanted even
// if nothing asks for the block.
bool WorldAreaRes::Evaluate() {
  wanted_ = debugActivation_ ? 1 : 0;
  bool unwanted = false;
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    WorldBlockRes& b = firstBlock_[i];
    // Evaluate is called for every block, with no early exit, because IsWanted below and the later
    // update rely on its result.
    if (b.Evaluate()) unwanted = true;
    if (b.IsWanted() || b.GetState() != 0) wanted_ = 1;
  }
  return unwanted || (state_ != 0 && !wanted_);
}

// Requests two sets of packs: the common ones of m10 and the area's own. With f "m12" and k 2 the
// own path is "maptpf:/m12/m12_0002.tpfbhd"; from k 4 on it is the GI_Env pack. With onlyMissing,
// entries that already hold a capsule are kept, so repeated calls don't request them twice.
void WorldAreaRes::RequestPacks(bool onlyMissing) {
  TLString s;
  const std::u16string f = Text(FormatAreaName(info_->GetAreaMapId(), s));
  WorldFileSource& files = world_->GetFileSource();
  for (tl_int32 k = 0; k < kTexturePacks; ++k) {
    if (!(onlyMissing && common_[k])) {
      const std::u16string path = k < 4 ? u"maptpf:/m10/m10_000" + std::u16string(1, u'0' + k) + u".tpfbhd"
                                        : std::u16string(u"maptpf:/m10/GI_Env_m10.tpfbhd");
      common_[k] = files.Request(WorldFileSource::kTpfbhd, path.c_str(), 0, false);
    }
  }
  for (tl_int32 k = 0; k < kTexturePacks; ++k) {
    if (!(onlyMissing && own_[k])) {
      const std::u16string path = k < 4 ? u"maptpf:/" + f + u"/" + f + u"_000" + std::u16string(1, u'0' + k) + u".tpfbhd"
                                        : u"maptpf:/" + f + u"/GI_Env_" + f + u".tpfbhd";
      own_[k] = files.Request(WorldFileSource::kTpfbhd, path.c_str(), 0, false);
    }
  }
}

bool WorldAreaRes::ArePacksLoaded() const {
  for (tl_int32 k = 0; k < kTexturePacks; ++k) {
    if (!IsLoaded(common_[k]) || !IsLoaded(own_[k])) return false;
  }
  return true;
}

void WorldAreaRes::Update(tl_float32 dt, bool hold) {
  // A hold stops only an area that has not started. One that has left state 0 goes on following
  // wanted_.
  required_ = (hold && state_ == 0) ? 0 : wanted_;
  bool anyResident = false;
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    firstBlock_[i].Update(dt, hold);
    if (firstBlock_[i].GetState() != 0) anyResident = true;
  }
  // The blocks were updated first, so this sees their new states. Any resident block keeps the
  // area's target at 1, so that the area normally outlasts its blocks.
  target_ = anyResident ? 1 : required_;

  // After ReleaseTextures an active area only asks again for the missing packs, update after
  // update, until they are loaded. In any other resident state the target is forced to 0, so the
  // area goes down to state 0, where the flag is dropped and a normal load can fetch the packs.
  if (textureRemount_) {
    if (state_ == 6) {
      RequestPacks(true);
      if (ArePacksLoaded()) textureRemount_ = 0;
    } else if (state_ != 0) {
      target_ = 0;
    } else {
      textureRemount_ = 0;
    }
  }

  // The way up is 0, 1, 2, 3, 5, 6 and the way down 6, 7, 4, 0. With one step per update, an area
  // needs at least five updates to become active and three to leave again. Losing the target in
  // state 2 or 3 leads to 4, and in state 5 to 7, so Deactivate runs only after Activate.
  switch (state_) {
    case 0:
      if (target_) state_ = 1;
      break;
    case 1:
      if (target_) {
        Load();
        state_ = 2;
      } else {
        state_ = 0;
      }
      break;
    case 2:
      if (!target_) {
        state_ = 4;
      } else if (IsReady()) {
        state_ = 3;
      }
      break;
    case 3:
      state_ = target_ ? 5 : 4;
      break;
    case 4:
      Release();
      state_ = 0;
      break;
    case 5:
      if (target_) {
        // The state is set before Activate, so the hooks called there already see the area in
        // state 6.
        state_ = 6;
        Activate();
      } else {
        state_ = 7;
      }
      break;
    case 6:
      if (!target_) {
        Deactivate();
        state_ = 7;
      }
      break;
    case 7:
      state_ = 4;
      break;
    default:
      break;
  }
}

void WorldAreaRes::Load() {
  Hook(kHookAreaSoundBanksLoad);
  Hook(kHookAreaEffectsLoad);
  RequestPacks(false);
  TLString s;
  const std::u16string f = Text(FormatAreaName(info_->GetAreaMapId(), s));
  WorldFileSource& files = world_->GetFileSource();
  single_ = files.Request(WorldFileSource::kTpf, (u"maptpf:/" + f + u"/" + f + u"_9999.tpf").c_str(), 3, true);
  Hook(kHookAreaEventsLoad);
  // Areas numbered 99 and up request no chresdbnd, so chresd_ stays null for them.
  if (info_->GetAreaNo() < 99) {
    chresd_ = files.Request(WorldFileSource::kChresdbnd, (u"chresd:/" + f + u".chresdbnd").c_str(), 0, true);
  }
}

bool WorldAreaRes::IsReady() {
  for (tl_int32 k = 0; k < kTexturePacks; ++k) {
    if (!IsReadyOrAbsent(common_[k]) || !IsReadyOrAbsent(own_[k])) return false;
  }
  // The event hook is asked last, and only once all files have passed their tests.
  return IsReadyOrAbsent(single_) && IsReadyOrAbsent(chresd_) && Hook(kHookAreaEventsLoaded);
}

void WorldAreaRes::Activate() {
  info_->SetLocked(true);
  Hook(kHookAreaNaviActivate);
  Hook(kHookAreaObjActActivate);
  Hook(kHookAreaTalkActivate);
  Hook(kHookAreaEventScriptsStart);
  Hook(kHookAreaAiActivate);
}

// Undoes Activate in reverse order. The lock is taken before the first activation hook and given
// back after the last release hook, so it covers the whole active time.
void WorldAreaRes::Deactivate() {
  Hook(kHookAreaAiRelease);
  Hook(kHookAreaEventScriptsStop);
  Hook(kHookAreaTalkRelease);
  Hook(kHookAreaObjActDebugRelease);
  Hook(kHookAreaNaviRelease);
  info_->SetLocked(false);
}

void WorldAreaRes::Release() {
  WorldFileSource& files = world_->GetFileSource();
  // Takes the pointer by reference and clears it, so a second Release doesn't hand the same
  // capsule back twice.
  auto drop = [&files](FileCap*& cap) {
    if (cap) files.Release(cap);
    cap = nullptr;
  };
  drop(chresd_);
  Hook(kHookAreaEventsRelease);
  Hook(kHookAreaSoundBanksRelease);
  Hook(kHookAreaEffectsRelease);
  drop(single_);
  for (FileCap*& cap : own_) drop(cap);
  for (FileCap*& cap : common_) drop(cap);
}

// Drops the packs but leaves state_, single_ and chresd_ alone. The flag set here makes Update
// fetch the packs again.
void WorldAreaRes::ReleaseTextures() {
  textureRemount_ = 1;
  WorldFileSource& files = world_->GetFileSource();
  for (tl_int32 k = 0; k < kTexturePacks; ++k) {
    if (own_[k]) files.Release(own_[k]);
    own_[k] = nullptr;
    if (common_[k]) files.Release(common_[k]);
    common_[k] = nullptr;
  }
  for (tl_int32 i = 0; i < blockCount_; ++i) firstBlock_[i].ReleaseTextures();
}

// Takes the area down at once, without the state steps. A null info_ marks an area that is not set
// up or already torn down. The lock tells whether Activate ran without its Deactivate. Release
// follows whatever the state, so its hooks are also called for an area that never loaded.
void WorldAreaRes::Teardown() {
  if (!info_) return;
  if (info_->IsLocked()) Deactivate();
  Release();
  state_ = 0;
  info_ = nullptr;
}

// ---- WorldRes: tables

bool WorldRes::Build(const tl_wchar* const* names, tl_int32 nameCount, const LoadlistFileCap* list) {
  // Names take precedence over the load list. With neither, the existing tables stay as they are.
  if (names) return BuildFromMapNames(names, nameCount);
  if (list) return BuildFromLoadList(*list);
  return false;
}

bool WorldRes::BuildFromLoadList(const LoadlistFileCap& list) {
  std::vector<tl_uint32> ids;
  for (tl_int32 i = 0; i < list.GetLineCount(); ++i) {
    const LoadlistFileCap::Entry* e = list.GetEntry(i);
    if (!e || e->kind != AreaInfo::kLoadlistMsbKind) continue;
    const MsbFileCap* cap = dynamic_cast<const MsbFileCap*>(e->capsule);
    // Only a complete capsule with a resource can tell its map id; other entries are passed over
    // without a message.
    if (!cap || !cap->IsComplete() || !cap->GetResource()) continue;
    ids.push_back(cap->GetResource()->GetMapId());
  }
  return BuildFromMapIdSet(ids.data(), static_cast<tl_int32>(ids.size()));
}

bool WorldRes::BuildFromMapNames(const tl_wchar* const* names, tl_int32 count) {
  std::vector<tl_uint32> ids;
  for (tl_int32 i = 0; names && i < count; ++i) {
    if (!names[i]) continue;
    const tl_wchar* base = BaseName(names[i]);
    tl_int32 length = 0;
    while (base[length]) ++length;
    // Only names that are too short are rejected, so a base name with an extension behind the map
    // name is accepted.
    if (length < kMapNameLength) {
      TLTrace("WorldRes: \"%ls\" is not a map name; left out", base);
      continue;
    }
    ids.push_back(MapIdFromMapName(base));
  }
  return BuildFromMapIdSet(ids.data(), static_cast<tl_int32>(ids.size()));
}

bool WorldRes::BuildFromMapIdSet(const tl_uint32* ids, tl_int32 count) {
  std::vector<tl_uint32> sorted(ids, ids + (count > 0 ? count : 0));
  // BuildFromMapIds groups only neighbouring ids, so unsorted input would give the same area two
  // entries, and duplicates would give a block two slots.
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return BuildFromMapIds(sorted.data(), static_cast<tl_int32>(sorted.size()));
}

bool WorldRes::BuildFromMapIds(const tl_uint32* ids, tl_int32 count) {
  // Clear has to come before Reset: it walks the resident records by their counts, which Reset
  // sets to 0.
  Clear();
  Reset();
  tl_int32 areas = 0;
  tl_int32 blocks = 0;
  tl_int32 i = 0;
  while (i < count) {
    // The top byte is the area: 0x0A010000 belongs to area 10.
    const tl_uint32 areaByte = ids[i] >> 24;
    tl_int32 end = i;
    while (end < count && ids[end] >> 24 == areaByte) ++end;
    if (areas >= kWorldMaxAreas || blocks >= kWorldMaxBlocks) {
      TLTrace("WorldRes: the tables are full (%d areas, %d blocks); area %d and later are left out", areas, blocks,
              static_cast<tl_int32>(areaByte));
      break;
    }
    tl_int32 n = end - i;
    if (blocks + n > kWorldMaxBlocks) {
      TLTrace("WorldRes: the block table is full; %d blocks of area %d are left out", blocks + n - kWorldMaxBlocks,
              static_cast<tl_int32>(areaByte));
      // An area that doesn't fit is cut short. With 27 places, 25 in use and 4 blocks to come, n
      // becomes 2 and 2 blocks are left out; the next area then ends the loop.
      n = kWorldMaxBlocks - blocks;
    }
    const tl_int32 j = areas;
    const tl_int32 b = blocks;
    areas_[j].Init(areaByte << 24, this, j, b, n, &blocks_[b]);
    areaRes_[j].Init(&areas_[j], this, n, &blockRes_[b]);
    for (tl_int32 k = 0; k < n; ++k) {
      blocks_[b + k].Init(ids[i + k], this, &areas_[j], b + k, k);
      blockRes_[b + k].Init(&areaRes_[j], &blocks_[b + k], this);
    }
    ++areas;
    blocks += n;
    i = end;
  }
  // The counts are set only after all records are filled, and the debug nodes are attached after
  // that.
  areaCount_ = areaResCount_ = areas;
  blockCount_ = blockResCount_ = blocks;
  AttachDebugNodes();
  return blocks > 0;
}

void WorldRes::Clear() {
  DetachDebugNodes();
  // Blocks are torn down before areas, and both before the info records are emptied, because
  // Teardown still uses the info records.
  for (tl_int32 i = 0; i < blockResCount_; ++i) blockRes_[i].Teardown();
  for (tl_int32 i = 0; i < areaResCount_; ++i) areaRes_[i].Teardown();
  for (tl_int32 i = 0; i < blockCount_; ++i) blocks_[i].Init(kNoMapId, nullptr, nullptr, -1, -1);
  for (tl_int32 i = 0; i < areaCount_; ++i) areas_[i].Init(kNoMapId, nullptr, -1, -1, 0, nullptr);
  areaCount_ = blockCount_ = 0;
  areaResCount_ = blockResCount_ = 0;
}

// Clears the map ids, pending flags and lock. The hooks, the event runner, the common event state
// and the hold delay are kept.
void WorldRes::Reset() {
  areaResCount_ = blockResCount_ = 0;
  currentMapId_ = previousMapId_ = targetMapId_ = kNoMapId;
  fieldArea_ = 0;
  textureRemountPending_ = collisionRemountPending_ = 0;
  lock_ = 0;
  collisionSuspended_ = 0;
}

// The lock's misuse is reported under the source name the field's other panics use.
void WorldRes::Lock() {
  // The lock is a plain flag and does not nest: a second Lock without an Unlock between them
  // panics.
  if (lock_) TLPanic("..\\Source\\Game\\Field\\WorldRes", 662, "");
  lock_ = 1;
}

void WorldRes::Unlock() {
  if (!lock_) TLPanic("..\\Source\\Game\\Field\\WorldRes", 680, "");
  lock_ = 0;
}

TLString& AreaNameOfMapId(tl_uint32 mapId, TLString& out) { return FormatAreaName(mapId, out); }

// ---- WorldRes: hooks

bool WorldRes::CallHook(WorldHook hook, WorldAreaRes* area, WorldBlockRes* block, tl_float32 dt,
                        tl_uint32* handle) {
  WorldHookFn fn = hooks_.fn[hook];
  // A hook that isn't set counts as success, so a wait such as kHookAreaEventsLoaded ends at once.
  if (!fn) return true;
  const WorldHookCall call = {hook, this, area, block, dt, handle};
  return fn(hooks_.user, call);
}

tl_uint32 WorldRes::CreateFxBlockScene(WorldBlockInfo& block) {
  // Stays 0 when no hook is set or the hook writes nothing.
  tl_uint32 handle = 0;
  CallHook(kHookFxBlockSceneCreate, nullptr, GetBlockRes(block.GetWorldBlockIndex()), 0.0f, &handle);
  return handle;
}

void WorldRes::ReleaseFxBlockScene(WorldBlockInfo& block) {
  // The hook gets a local copy, so what it writes there does not reach the block.
  tl_uint32 handle = block.GetFxSceneEntity();
  CallHook(kHookFxBlockSceneRelease, nullptr, GetBlockRes(block.GetWorldBlockIndex()), 0.0f, &handle);
}

void WorldRes::FlushFxCollector() { CallHook(kHookFxCollectorFlush, nullptr, nullptr); }

bool WorldRes::AreEventsSuppressed() {
  const GameMan* game = GameMan::GetInstance();
  return game && game->GetDebugSwitch(1);
}

// ---- WorldRes: the residency update

void WorldRes::ForceBlock(WorldBlockRes& b) {
  bool forced = false;
  if (targetMapId_ != kNoMapId || currentMapId_ != kNoMapId || previousMapId_ != kNoMapId) {
    const tl_uint32 id = b.GetInfo()->GetMapId();
    if (targetMapId_ != kNoMapId && id == targetMapId_) {
      forced = true;
      // A target that has reached state 7 has arrived. It is still forced in this update, and
      // afterwards needs another reason to stay.
      if (b.GetState() == 7) targetMapId_ = kNoMapId;
    } else if (currentMapId_ != kNoMapId && id == currentMapId_) {
      forced = true;
    } else if (previousMapId_ != kNoMapId && id == previousMapId_) {
      DrawGroupMask any = b.Mask(WorldBlockRes::kDispGroup);
      GroupMaskOr(any, b.Mask(WorldBlockRes::kBRDispGroup));
      GroupMaskOr(any, b.Mask(WorldBlockRes::kBRNaviGroup));
      forced = DrawGroupMask::IsNonZero(any);
      if (!forced) currentMapId_ = kNoMapId;
    }
  }
  if (b.forceRequest_) {
    forced = true;
    // The request is used up here, so it lasts one update and has to be repeated to last longer.
    b.forceRequest_ = 0;
  }
  b.forced_ = forced ? 1 : 0;
}

void WorldRes::StepCommonEvents() {
  switch (commonEventState_) {
    case kCommonStopped:
      if (runner_) {
        CallHook(kHookEventResBind, nullptr, nullptr);
        CallHook(kHookCommonEventsLoad, nullptr, nullptr);
        commonEventState_ = kCommonLoading;
      } else {
        // Called on every step for as long as there is no runner.
        CallHook(kHookEventResUnbind, nullptr, nullptr);
      }
      break;
    case kCommonLoading:
      if (!runner_) {
        // Loading goes straight to stopping, since the script has not been started yet and needs
        // no stop.
        commonEventState_ = kCommonStopping;
      } else if (CallHook(kHookCommonEventsLoaded, nullptr, nullptr)) {
        // Suppression skips only the script start. The state must still become running, as Update
        // holds all areas until then.
        if (!AreEventsSuppressed()) CallHook(kHookCommonEventScriptStart, nullptr, nullptr);
        commonEventState_ = kCommonRunning;
      }
      break;
    case kCommonRunning:
      if (!runner_) {
        CallHook(kHookCommonEventScriptStop, nullptr, nullptr);
        commonEventState_ = kCommonStopping;
      }
      break;
    case kCommonStopping:
      CallHook(kHookCommonEventsRelease, nullptr, nullptr);
      commonEventState_ = kCommonStopped;
      break;
    default:
      break;
  }
}

void WorldRes::Update(tl_float32 dt) {
  // The forced blocks (the warp target, the block stood on, the one before, one-shot
  // requests) are decided block by block in table order just before each block is
  // evaluated: no other step reads or writes what they decide, so the result is that of
  // deciding them all first.
  delayRemaining_ = std::max(delayRemaining_ - dt, 0.0f);
  bool hold = delayRemaining_ > 0.0f;
  StepCommonEvents();
  if (commonEventState_ != kCommonRunning) {
    hold = true;
    delayRemaining_ = delayInitial_;
  }
  for (tl_int32 i = 0; i < areaResCount_; ++i) {
    WorldAreaRes& area = areaRes_[i];
    for (tl_int32 k = 0; k < area.blockCount_; ++k) ForceBlock(area.firstBlock_[k]);
    if (area.Evaluate()) {
      // Something unwanted is still resident, so new areas wait until it is gone and the delay has
      // run out again. The restart keeps loads from overlapping with releases.
      hold = true;
      delayRemaining_ = delayInitial_;
    }
  }
  // A separate loop, so a hold found in the last area also applies to the first.
  for (tl_int32 i = 0; i < areaResCount_; ++i) areaRes_[i].Update(dt, hold);

  if (textureRemountPending_) {
    bool any = false;
    // Tested after the updates, so the pending flag drops in the same update in which the last
    // area or block finishes.
    for (tl_int32 i = 0; i < areaResCount_; ++i) any = any || areaRes_[i].IsTextureRemounting();
    for (tl_int32 i = 0; i < blockResCount_; ++i) any = any || blockRes_[i].IsTextureRemounting();
    textureRemountPending_ = any ? 1 : 0;
  }
  if (collisionRemountPending_) {
    bool any = false;
    for (tl_int32 i = 0; i < blockResCount_; ++i) any = any || blockRes_[i].IsCollisionRemounting();
    collisionRemountPending_ = any ? 1 : 0;
  }
}

bool WorldRes::IsAllIdle() const {
  for (tl_int32 i = 0; i < blockResCount_; ++i) {
    if (blockRes_[i].GetState() != 0) return false;
  }
  for (tl_int32 i = 0; i < areaResCount_; ++i) {
    if (areaRes_[i].GetState() != 0) return false;
  }
  return true;
}

// Removes the reasons for residency stored here and then runs updates until everything is in state
// 0. The tables stay built, so later requests can load the blocks again.
void WorldRes::Flush() {
  currentMapId_ = previousMapId_ = targetMapId_ = kNoMapId;
  for (tl_int32 i = 0; i < blockResCount_; ++i) {
    WorldBlockRes& b = blockRes_[i];
    for (DrawGroupMask& m : b.masks_) m = kGroupMaskEmpty;
    b.forced_ = 0;
    b.forceRequest_ = 0;
    b.keep_ = 0;
    b.debugActivation_ = false;
  }
  for (tl_int32 i = 0; i < areaResCount_; ++i) areaRes_[i].debugActivation_ = false;
  for (tl_int32 round = 0; !IsAllIdle(); ++round) {
    // The limit keeps the caller from waiting forever on an area or block that doesn't come down.
    // In that case the function returns with it still resident.
    if (round >= kFlushRounds) {
      TLTrace("WorldRes: flush gave up after %d rounds with areas or blocks still resident",
              static_cast<tl_int32>(kFlushRounds));
      return;
    }
    Update(1.0f);
  }
}

void WorldRes::ReleaseAllTextures() {
  textureRemountPending_ = 1;
  // Each area passes the call on to its own blocks, so they need no loop here.
  for (tl_int32 i = 0; i < areaResCount_; ++i) areaRes_[i].ReleaseTextures();
}

void WorldRes::RemountAllCollision() {
  collisionRemountPending_ = 1;
  for (tl_int32 i = 0; i < blockResCount_; ++i) blockRes_[i].RemountCollision();
}

void WorldRes::CreateEventScriptRunner() {
  if (runner_) return;
  CallHook(kHookEventScriptRunnerCreate, nullptr, nullptr);
  // Only the flag is set; loading of the common events begins with the next StepCommonEvents.
  runner_ = 1;
}

void WorldRes::ReleaseEventScriptRunner() {
  if (!runner_) return;
  // Must be 0 before the steps below: with the flag still set, a running state would never leave
  // running.
  runner_ = 0;
  CallHook(kHookEventScriptRunnerDestroy, nullptr, nullptr);
  // At most three steps: running or loading -> stopping -> stopped.
  for (int i = 0; i < 4 && commonEventState_ != kCommonStopped; ++i) StepCommonEvents();
}

// ---- WorldRes: what other managers ask

void WorldRes::CopyBackReadNaviMasks(const DrawGroupMask* masks) {
  // masks must hold one entry for each block in the tables, in table order; unlike SetGroupMasks,
  // there is no null test.
  for (tl_int32 i = 0; i < blockResCount_; ++i) blockRes_[i].masks_[WorldBlockRes::kBRNaviGroup] = masks[i];
}

void WorldRes::CopyBackReadNaviMasksForHit(const DrawGroupMask* masks) {
  for (tl_int32 i = 0; i < blockResCount_; ++i) blockRes_[i].masks_[WorldBlockRes::kBRNaviGroupHit] = masks[i];
}

void WorldRes::CopyDisplayMasks(const DrawGroupMask* masks) {
  for (tl_int32 i = 0; i < blockResCount_; ++i) blockRes_[i].masks_[WorldBlockRes::kDispGroup] = masks[i];
}

void WorldRes::SetBlockKeepRequest(tl_int32 block) {
  if (WorldBlockRes* b = GetBlockRes(block)) b->SetKeepRequest(true);
}

void WorldRes::ClearBlockKeepRequest(tl_int32 block) {
  if (WorldBlockRes* b = GetBlockRes(block)) b->SetKeepRequest(false);
}

void WorldRes::RequestBlockForce(tl_int32 block) {
  if (WorldBlockRes* b = GetBlockRes(block)) b->RequestForce();
}

void WorldRes::SetGroupMasks(tl_int32 k, const DrawGroupMask* masks) {
  // k counts from 1, so k 1 writes masks_[0]. Values outside the range and null masks are ignored.
  if (k < 1 || k > WorldBlockRes::kMaskCount || !masks) return;
  for (tl_int32 i = 0; i < blockResCount_; ++i) blockRes_[i].masks_[k - 1] = masks[i];
}

void WorldRes::SetRequested(tl_int32 block, bool on) {
  // Writes the one-shot flag that ForceBlock consumes, so passing false withdraws a request that
  // no update has used yet.
  if (WorldBlockRes* b = GetBlockRes(block)) b->forceRequest_ = on ? 1 : 0;
}

bool WorldRes::IsBlockActive(tl_int32 block) const {
  // An index outside the table counts as active, so code waiting for such a block does not wait
  // forever.
  if (block < 0 || block >= blockResCount_) return true;
  // Blocks are active in state 7, whereas an area is active in state 6.
  return blockRes_[block].GetState() == 7;
}

}  // namespace NS_ZARN
