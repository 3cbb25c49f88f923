/*
 * Runs the conversations of the world's characters: areas and blocks step through small load and
 * release state machines, and an active block holds one unit per talk id of its layout. Requests
 * only change a state or leave a flag; the manager's Update then samples the player's movement and
 * steps each area, which steps its blocks and updates units near the player. A block waits for its
 * area, loads its talk scripts, builds talk, environment, listener and machine for each unit, and
 * gives it all back in Clear. Files, scripts and positions come from Services, which must stay
 * alive until the manager is destroyed.
 */
#include "Source/Talk/WorldTalkManImpl.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Event/NpcTalkIns.h"
#include "Source/Event/VaRerezTalkEvent.h"
#include "Source/Field/WorldInfo.h"
#include "Source/Res/File/FileCap.h"
#include "Source/Res/VaRerez/EsdResCap.h"
#include "Source/Talk/VaRerezTalkEnv.h"

namespace NS_ZARN {

namespace {
// The single manager; Create fills it, Destroy empties it.
WorldTalkManImpl* g_talkMan = nullptr;

// Without services (a manager made bare, as the talk-script operations' tests do): no
// files, no scripts, no characters.
class NoTalkServices : public WorldTalkManImpl::Services {
 public:
  FileCap* RequestFile(tl_int32, const tl_wchar*) override { return nullptr; }
  void ReleaseFile(FileCap*) override {}
  EsdResCap* FindTalkScript(tl_int32) override { return nullptr; }
  bool GetPlayerPosition(tl_float32 (&)[3]) override { return false; }
  bool GetNpcPosition(tl_int32, tl_float32 (&)[3]) override { return false; }
  tl_uint32 Random() override { return 0; }
  bool CollectTalkIds(const WorldBlockInfo&, tl_int32*, tl_int32, tl_int32* count) override {
    *count = 0;
    return false;
  }
};


// The talk ids (> 0) of the block layout's characters; false without a layout.
bool TalkIdsOf(WorldTalkManImpl& man, const WorldBlockInfo& block, std::vector<tl_int32>& ids) {
  tl_int32 count = 0;
  ids.assign(256, 0);
  if (!man.GetServices().CollectTalkIds(block, ids.data(), static_cast<tl_int32>(ids.size()), &count)) {
    ids.clear();
    return false;
  }
  // The first call reports the full number even when it exceeds the room: with 300 ids the list
  // grows from 256 to 300 and is collected again.
  if (count > static_cast<tl_int32>(ids.size())) {
    ids.assign(static_cast<size_t>(count), 0);
    man.GetServices().CollectTalkIds(block, ids.data(), count, &count);
  }
  ids.resize(static_cast<size_t>(count < 0 ? 0 : count));
  return true;
}

}  // namespace

bool WorldTalkManImpl::Services::IsFileLoaded(const FileCap* capsule) {
  return capsule && capsule->GetState() == FileCap::kComplete;
}

// ---- area talks

void WorldAreaTalk::RequestLoad() {
  switch (state) {
    // A release that has not been carried out yet is simply taken back.
    case kTalkReleasing: state = kTalkActive; break;
    // Too late to take back, so the request is remembered and Step replays it once the area is
    // idle.
    case kTalkReleased: loadRequested = 1; break;
    case kTalkIdle:
      state = kTalkActive;
      loadRequested = 0;
      break;
    default: break;
  }
}

void WorldAreaTalk::RequestRelease() {
  switch (state) {
    case kTalkStarting: state = kTalkIdle; break;
    // Loading is not broken off; the release waits until the area has become active.
    case kTalkLoading: releasePending = 1; break;
    case kTalkActive:
      if (!releasePending) state = kTalkReleasing;
      break;
    default: break;
  }
}

void WorldAreaTalk::Step() {
  switch (state) {
    case kTalkStarting: state = kTalkLoading; break;
    case kTalkActive:
      if (releasePending) {
        // Cleared before the call, because RequestRelease does nothing in the active state while
        // this flag is set.
        releasePending = 0;
        RequestRelease();
      }
      break;
    // Leaving takes one call per state, which gives a load request the chance to step in between.
    case kTalkReleasing: state = kTalkReleased; break;
    case kTalkReleased: state = kTalkIdle; break;
    case kTalkIdle:
      if (loadRequested) {
        loadRequested = 0;
        RequestLoad();
      }
      break;
    default: break;
  }
}

void WorldAreaTalk::Update(tl_float32 dt) {
  Step();
  // An area loads no files itself, so it passes from starting to active within one Update.
  if (state == kTalkLoading) state = kTalkActive;
  // Blocks are reached only through their area, and after its own step, so a starting block sees
  // an area that became active in this same call.
  for (tl_int32 i = 0; i < blockCount; ++i) {
    firstBlock[i].Step();
    firstBlock[i].UpdateUnits(dt);
  }
}

// ---- block talks

void WorldBlockTalk::RequestLoad(FileCap* given) {
  switch (state) {
    // Clear runs only when Step meets the releasing state, so going back here keeps the units that
    // exist.
    case kTalkReleasing: state = kTalkActive; return;
    case kTalkReleased: loadRequested = 1; return;
    case kTalkIdle:
      state = kTalkStarting;
      loadRequested = 0;
      if (given && !bundle && owner) {
        // The block takes its own reference only when it keeps the bundle; Clear hands it back
        // through ReleaseFile. A block that already has a bundle leaves the given one untouched.
        given->AddRef();
        bundle = given;
      }
      // With a bundle that is already loaded the units are made right away, without waiting for
      // the area or for the next step.
      if (owner && owner->GetServices().IsFileLoaded(bundle) && !unitsCreated) TryCreateUnits();
      return;
    default: return;
  }
}

void WorldBlockTalk::RequestRelease() {
  switch (state) {
    case kTalkStarting: state = kTalkIdle; break;
    case kTalkLoading: releasePending = 1; break;
    case kTalkActive:
      if (!releasePending) state = kTalkReleasing;
      break;
    default: break;
  }
}

void WorldBlockTalk::Step() {
  switch (state) {
    case kTalkStarting:
      // Blocks start only under an active area. After kStartingGiveUpFrames steps of waiting the
      // block returns to idle and needs a new request.
      if (areaTalk && areaTalk->state == kTalkActive) {
        // Reset here because the loading state below counts its own wait with the same counter.
        waitCounter = 0;
        if (Load()) {
          state = kTalkLoading;
        } else {
          // Load may fail with a bundle already in hand, and Clear returns it.
          Clear();
          state = kTalkIdle;
        }
      } else if (++waitCounter >= WorldTalkManImpl::kStartingGiveUpFrames) {
        state = kTalkIdle;
        waitCounter = 0;
      }
      break;
    case kTalkLoading:
      if (!unitsCreated) {
        // Tried again at each step until the files are in; on success or failure TryCreateUnits
        // moves the state on itself.
        TryCreateUnits();
        // A bundle that never finishes keeps the block here; say so once.
        if (!unitsCreated && ++waitCounter == WorldTalkManImpl::kStartingGiveUpFrames) {
          TLTrace("talk: the talk scripts of block %d have not loaded after %d frames",
                  block ? block->GetWorldBlockIndex() : -1, WorldTalkManImpl::kStartingGiveUpFrames);
        }
      }
      break;
    case kTalkActive:
      if (releasePending) {
        releasePending = 0;
        RequestRelease();
      }
      break;
    case kTalkReleasing:
      Clear();
      state = kTalkReleased;
      break;
    case kTalkReleased: state = kTalkIdle; break;
    case kTalkIdle:
      // Clear does not touch this choice, so it is reset here before a later Load decides again.
      separateScripts = 0;
      if (loadRequested) {
        loadRequested = 0;
        // A remembered request carries no bundle, so Load asks the services for it.
        RequestLoad(nullptr);
      }
      break;
    default: break;
  }
}

bool WorldBlockTalk::Load() {
  if (!block || !owner) return false;
  std::vector<tl_int32> ids;
  // A missing layout fails the load, while a layout without talk characters passes and ends as an
  // active block with no units.
  if (!TalkIdsOf(*owner, *block, ids)) return false;
  WorldTalkManImpl::Services& services = owner->GetServices();
  if (block->GetAreaNo() != 99) {
    // The block resources hand the bundle over when they have it; otherwise ask for it.
    if (bundle) return true;
    TLString name;
    FormatMapName(block->GetMapId(), name);
    std::u16string path = UsesPatchedTalkScript(block->GetMapId()) ? u"talkscriptpatch:/" : u"talkscript:/";
    path.append(name.c_str(), name.size());
    path += u".talkesdbnd";
    bundle = services.RequestFile(WorldTalkManImpl::kFileTalkBundle, reinterpret_cast<const tl_wchar*>(path.c_str()));
    return bundle != nullptr;
  }
  if (bundle) return false;
  separateScripts = 1;
  // Several characters may share a talk id; each script file is requested once, in the order first
  // met.
  std::vector<tl_int32> distinct;
  for (tl_int32 id : ids) {
    bool seen = false;
    for (tl_int32 d : distinct) seen = seen || d == id;
    if (!seen) distinct.push_back(id);
  }
  // The trailing parentheses set the pointers to null. Without ids the array stays null and the
  // count 0, which AllScriptsLoaded takes as loaded.
  scripts = distinct.empty() ? nullptr : new FileCap*[distinct.size()]();
  scriptCount = static_cast<tl_int32>(distinct.size());
  for (tl_int32 i = 0; i < scriptCount; ++i) {
    char narrow[48];
    // The id is padded to six digits: 120 becomes dbgscript:/talk/t000120.esd.
    std::snprintf(narrow, sizeof narrow, "dbgscript:/talk/t%06d.esd", distinct[static_cast<size_t>(i)]);
    std::u16string path;
    // Widening one character at a time is enough because the path is plain ASCII.
    for (const char* c = narrow; *c; ++c) path += static_cast<char16_t>(*c);
    scripts[i] = services.RequestFile(WorldTalkManImpl::kFileEsd, reinterpret_cast<const tl_wchar*>(path.c_str()));
  }
  return true;
}

bool WorldBlockTalk::AllScriptsLoaded() const {
  if (!owner) return false;
  WorldTalkManImpl::Services& services = owner->GetServices();
  if (!separateScripts) return services.IsFileLoaded(bundle);
  for (tl_int32 i = 0; i < scriptCount; ++i) {
    if (!services.IsFileLoaded(scripts[i])) return false;
  }
  return true;
}

void WorldBlockTalk::TryCreateUnits() {
  if (!AllScriptsLoaded()) return;
  if (CreateUnits()) {
    unitsCreated = 1;
    state = kTalkActive;
  } else {
    // The next step's Clear frees whatever units were built before the failure.
    state = kTalkReleasing;
  }
}

bool WorldBlockTalk::CreateUnits() {
  if (!block || !owner) return false;
  std::vector<tl_int32> ids;
  TalkIdsOf(*owner, *block, ids);
  unitCount = static_cast<tl_int32>(ids.size());
  // No characters is a success: the block becomes active and has nothing to update.
  if (unitCount == 0) return true;
  units = new (std::nothrow) EZ_STATE_MACHINE_INFO[static_cast<size_t>(unitCount)];
  if (!units) {
    unitCount = 0;
    return false;
  }
  for (tl_int32 i = 0; i < unitCount; ++i) {
    units[i].worldBlockIndex = block->GetWorldBlockIndex();
    units[i].talkId = ids[static_cast<size_t>(i)];
  }
  for (tl_int32 i = 0; i < unitCount; ++i) {
    EZ_STATE_MACHINE_INFO& unit = units[i];
    if (unit.talkId == -1) continue;
    // The talk comes first because the environment and the listener are given its pointer. They
    // also receive the address of the unit, so the units array must not move or be freed while
    // they live.
    unit.talk = new (std::nothrow) NpcTalkIns(unit.worldBlockIndex, unit.talkId);
    if (!unit.talk) return false;
    unit.environment = new (std::nothrow) VaRerezTalkEnv(&unit, unit.talkId, i, unit.talk);
    if (!unit.environment) return false;
    unit.listener = new (std::nothrow) VaRerezTalkEvent(&unit, unit.talk, unit.talkId, i);
    if (!unit.listener) return false;
    EsdResCap* script = owner->GetServices().FindTalkScript(unit.talkId);
    // A unit without a usable script keeps its talk, environment and listener but has no machine
    // to step.
    if (!script || !script->HasProject()) continue;
    unit.machine = script->CreateMachine(unit.environment, 1, &unit);
    // Mode 1 is tried first, and mode 0 only if that gives no machine.
    if (!unit.machine) unit.machine = script->CreateMachine(unit.environment, 0, &unit);
    if (unit.machine) {
      unit.machine->AddEventListener(unit.listener);
      // One reference for each unit with a machine, so units that share a script can be cleared
      // one by one; Clear returns it through EsdMan.
      script->AddRef();
      unit.script = script;
    }
  }
  return true;
}

void WorldBlockTalk::UpdateUnits(tl_float32 dt) {
  if (!owner) return;
  WorldTalkManImpl::Services& services = owner->GetServices();
  for (tl_int32 i = 0; i < unitCount; ++i) {
    EZ_STATE_MACHINE_INFO& unit = units[i];
    if (!unit.updateEnabled) continue;
    tl_float32 npc[3], player[3];
    // Both positions are needed for the range test, so a missing player stops the units of the
    // block from advancing.
    if (!services.GetNpcPosition(unit.talkId, npc) || !services.GetPlayerPosition(player)) continue;
    const tl_float32 dx = npc[0] - player[0], dy = npc[1] - player[1], dz = npc[2] - player[2];
    const tl_float32 distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A unit's own distance wins when it is not negative. A value of 0 therefore stops the unit,
    // since no distance is below 0, while -1 falls back to the block's distance.
    const tl_float32 threshold = unit.talk && unit.talk->updateDistance >= 0.0f ? unit.talk->updateDistance : updateDistance;
    if (!(distance < threshold)) continue;
    // The order matters: the flags are renewed first so that the machine's queries read current
    // values, and the talk runs last so that it advances what the machine has just started.
    if (unit.environment) unit.environment->Refresh();
    if (unit.listener && unit.listener->IsTurnCmd() && !unit.listener->IsForceStop()) unit.listener->UpdateTurnCommand();
    if (unit.machine) unit.machine->Step(1);
    if (unit.talk) unit.talk->Update(dt);
  }
}

void WorldBlockTalk::Clear() {
  for (tl_int32 i = 0; i < unitCount; ++i) {
    EZ_STATE_MACHINE_INFO& unit = units[i];
    // The machine goes first: its script must still be referenced to destroy it, and it refers to
    // the environment and listener deleted below.
    if (unit.machine && unit.script) unit.script->DestroyMachine(unit.machine);
    unit.machine = nullptr;
    if (unit.script) {
      // The script manager can already be gone at shutdown; the pointer is dropped either way.
      if (EsdMan* esds = EsdMan::GetInstance()) esds->ReleaseEsd(unit.script);
      unit.script = nullptr;
    }
    delete unit.environment;
    delete unit.listener;
    delete unit.talk;
    unit.environment = nullptr;
    unit.listener = nullptr;
    unit.talk = nullptr;
  }
  delete[] units;
  units = nullptr;
  unitCount = 0;
  if (bundle && owner) owner->GetServices().ReleaseFile(bundle);
  bundle = nullptr;
  for (tl_int32 i = 0; i < scriptCount; ++i) {
    if (scripts[i] && owner) owner->GetServices().ReleaseFile(scripts[i]);
  }
  delete[] scripts;
  scripts = nullptr;
  scriptCount = 0;
  // The state is left to the caller. On a block that holds nothing, both loops are empty and the
  // pointers are already null, so repeated calls do no work.
  unitsCreated = 0;
}

void WorldBlockTalk::ForceExitTalks(tl_int32 exitCode) {
  for (tl_int32 i = 0; i < unitCount; ++i) {
    if (units[i].talk && units[i].talk->GetTalkAction().IsTalking()) units[i].talk->GetTalkAction().ForceExit(exitCode);
  }
}

bool WorldBlockTalk::SetAttacker(tl_int32 talkId, tl_int32 handle) {
  for (tl_int32 i = 0; i < unitCount; ++i) {
    // Only the first unit with this talk id is changed, even if characters share the id.
    if (units[i].talkId == talkId) {
      units[i].AttackerHandle() = handle;
      return true;
    }
  }
  return false;
}

// ---- the manager

WorldTalkManImpl::WorldTalkManImpl(WorldInfo* world, Services* services) : world_(world), services_(services) {
  // Empty services take the place of null so that later code can call them without a test. Only
  // these are deleted by the manager; services passed in stay the caller's.
  if (!services_) {
    services_ = new NoTalkServices();
    ownsServices_ = true;
  }
  if (world_) {
    // Areas beyond 9 and blocks beyond 27 get no talk at all.
    areaCount_ = world_->GetAreaCount() < 9 ? world_->GetAreaCount() : 9;
    blockCount_ = world_->GetBlockCount() < 27 ? world_->GetBlockCount() : 27;
  }
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    blocks_[i].block = world_->GetBlockInfo(i);
    blocks_[i].owner = this;
  }
  for (tl_int32 i = 0; i < areaCount_; ++i) {
    WorldAreaInfo* info = world_->GetAreaInfo(i);
    WorldAreaTalk& area = areas_[i];
    area.area = info;
    const tl_int32 top = info ? info->GetWorldBlockIndexTop() : 0;
    tl_int32 count = info ? info->GetBlockCount() : 0;
    if (top < 0 || top >= blockCount_) count = 0;
    // An area covers a run of neighbouring blocks, cut at the end of the table: top 20 with 10
    // blocks out of 27 leaves 7.
    if (count > blockCount_ - top) count = blockCount_ - top;
    area.blockCount = count;
    area.firstBlock = count > 0 ? &blocks_[top] : nullptr;
    // The link back lets a starting block see whether its area is active.
    for (tl_int32 b = 0; b < count; ++b) blocks_[top + b].areaTalk = &area;
  }
}

WorldTalkManImpl::~WorldTalkManImpl() {
  // Blocks are cleared while the services still exist, since Clear releases files through them.
  for (tl_int32 i = 0; i < blockCount_; ++i) blocks_[i].Clear();
  while (queueHead_) PopTalkQueueFront();
  // Another manager may hold the link, and that one must stay connected.
  if (TalkLinks::GetTalkManager() == this) TalkLinks::SetTalkManager(nullptr);
  if (ownsServices_) delete services_;
}

WorldTalkManImpl* WorldTalkManImpl::Create(WorldInfo* world, Services* services) {
  // A second call answers null, not the existing manager; use GetInstance for that.
  if (g_talkMan) return nullptr;
  g_talkMan = new (TLGetDefaultHeap()) WorldTalkManImpl(world, services);
  if (g_talkMan && !TalkLinks::GetTalkManager()) TalkLinks::SetTalkManager(g_talkMan);
  return g_talkMan;
}

void WorldTalkManImpl::Destroy() {
  TLDelete(g_talkMan);
  g_talkMan = nullptr;
}

WorldTalkManImpl* WorldTalkManImpl::GetInstance() { return g_talkMan; }

bool WorldTalkManImpl::RequestAreaLoad(tl_int32 i) {
  if (i < 0 || i >= areaCount_) return false;
  areas_[i].RequestLoad();
  return true;
}

bool WorldTalkManImpl::RequestAreaRelease(tl_int32 i) {
  if (i < 0 || i >= areaCount_) return false;
  areas_[i].RequestRelease();
  return true;
}

bool WorldTalkManImpl::RequestBlockLoad(tl_int32 i, FileCap* bundle) {
  if (i < 0 || i >= blockCount_) return false;
  // The result only says that the index was valid. Whether the load begins, waits or is ignored
  // depends on the block's state.
  blocks_[i].RequestLoad(bundle);
  return true;
}

bool WorldTalkManImpl::RequestBlockRelease(tl_int32 i) {
  if (i < 0 || i >= blockCount_) return false;
  blocks_[i].RequestRelease();
  return true;
}

void WorldTalkManImpl::UpdatePlayerMove(tl_float32 dt) {
  curMoveUpdateTime_ += dt;
  // A sample is taken when the interval has passed or when one was requested, whichever comes
  // first.
  if (curMoveUpdateTime_ < moveUpdateTime_ && !requestMoveUpdate_) return;
  curMoveUpdateTime_ = 0.0f;
  requestMoveUpdate_ = false;
  tl_float32 at[3];
  // Without a player the old sample and distance stay, and the interval has already started anew.
  if (!services_->GetPlayerPosition(at)) return;
  const tl_float32 dx = at[0] - playerSample_[0], dy = at[1] - playerSample_[1], dz = at[2] - playerSample_[2];
  // Movement since the previous sample, not a running total, so it must be computed before the
  // sample is overwritten.
  playerMoveDistance_ = std::sqrt(dx * dx + dy * dy + dz * dz);
  playerSample_[0] = at[0];
  playerSample_[1] = at[1];
  playerSample_[2] = at[2];
}

void WorldTalkManImpl::Update(tl_float32 dt) {
  // First, so that the units' queries in this update compare with the current sample.
  UpdatePlayerMove(dt);
  // May end slightly below 0, so test it with > 0 and not for equality.
  if (talkingTime_ > 0.0f) talkingTime_ -= dt;
  for (tl_int32 i = 0; i < areaCount_; ++i) areas_[i].Update(dt);
}

bool WorldTalkManImpl::SetNpcAttacker(tl_int32 worldBlockIndex, tl_int32 talkId, tl_int32 handle) {
  if (worldBlockIndex < 0 || worldBlockIndex >= blockCount_) return false;
  return blocks_[worldBlockIndex].SetAttacker(talkId, handle);
}

void WorldTalkManImpl::ForceExitAllTalks() {
  for (tl_int32 i = 0; i < blockCount_; ++i) blocks_[i].ForceExitTalks(kTalkExitOutOfRange);
  // Also moves the ended value into previousTalkValue_.
  SetTalkValue(-1);
}

NpcTalkIns* WorldTalkManImpl::FindTalkIns(tl_int32 talkId) const {
  for (tl_int32 b = 0; b < blockCount_; ++b) {
    for (tl_int32 i = 0; i < blocks_[b].unitCount; ++i) {
      // The first unit with a talk wins. The pointer is borrowed and lasts until its block is
      // cleared.
      if (blocks_[b].units[i].talkId == talkId && blocks_[b].units[i].talk) return blocks_[b].units[i].talk;
    }
  }
  return nullptr;
}

void WorldTalkManImpl::FinishTalk() {
  if (talkValue_ >= 0) {
    for (tl_int32 b = 0; b < blockCount_; ++b) {
      for (tl_int32 i = 0; i < blocks_[b].unitCount; ++i) {
        if (blocks_[b].units[i].talkId == talkValue_ && blocks_[b].units[i].talk) {
          // Restarts the time since the last talk, which query 32 of the talk environment compares
          // with its limit.
          blocks_[b].units[i].talk->curUnTalkTime = 0.0f;
          // Leaves only the inner loop, so the search goes on in the other blocks.
          break;
        }
      }
    }
    SetTalkValue(-1);
  }
  // Done even when no talk was current, so a prompt left on screen goes away too.
  if (TalkEventLink* events = TalkLinks::GetEvent()) events->ClearTalkPrompt();
}

void WorldTalkManImpl::ShuffleRandomTable(tl_int32 length) {
  // The table holds 100 entries: a longer request shuffles all of them.
  const tl_int32 n = length < 0 ? 0 : (length > kRandomTableSize ? kRandomTableSize : length);
  randomLength_ = static_cast<tl_uint8>(n);
  // The table holds each number from 0 to n - 1 once: a length of 5 gives some order of 0, 1, 2, 3
  // and 4.
  for (tl_int32 i = 0; i < n; ++i) randomTable_[i] = static_cast<tl_uint8>(i);
  for (tl_int32 k = 0; k < n; ++k) {
    // The unsigned remainder keeps the index within the table. With n of 0 the loop does not run,
    // so there is no division by zero.
    const tl_uint32 a = services_->Random() % static_cast<tl_uint32>(n);
    const tl_uint32 b = services_->Random() % static_cast<tl_uint32>(n);
    if (a != b) {
      const tl_uint8 t = randomTable_[a];
      randomTable_[a] = randomTable_[b];
      randomTable_[b] = t;
    }
  }
  randomIndex_ = 0;
}

void WorldTalkManImpl::NextRandom() {
  // Past the last entry the table is shuffled again and starts over. With length 5, index 4 gives
  // 5 >= 5, so the five numbers are used up before one can return.
  if (randomIndex_ + 1 >= randomLength_) {
    ShuffleRandomTable(randomLength_);
  } else {
    ++randomIndex_;
  }
}

bool WorldTalkManImpl::IsExclusiveMenuOpen() const {
  TalkMenuLink* menu = TalkLinks::GetMenu();
  // Flag bits 3, 6 and 7 do not count: flags of 0x48 answer false, 0x49 true.
  return menu && (menu->GetMenuStateFlags() & ~0xC8u) != 0;
}

tl_int32 WorldTalkManImpl::GetCurrentEntry() const {
  if (!entries_ || currentIndex_ < 0 || currentIndex_ >= entryCount_) return -1;
  return entries_[currentIndex_];
}

void WorldTalkManImpl::SetEntryTable(const tl_int32* entries, tl_int32 count) {
  // The table is not copied, so the caller must keep it alive. The current index stays as it is,
  // and GetCurrentEntry answers -1 if it falls outside the new table.
  entries_ = entries;
  entryCount_ = entries ? count : 0;
}

void WorldTalkManImpl::SetTalkValue(tl_int32 value) {
  // Only one step is remembered, so setting the same value twice makes both equal.
  previousTalkValue_ = talkValue_;
  talkValue_ = value;
}

bool WorldTalkManImpl::PushTalkQueueBack(tl_int32 value) {
  TalkQueueEntry* entry = new (TLGetDefaultHeap()) TalkQueueEntry();
  if (!entry) return false;
  entry->value = value;
  // Entries are appended at the tail and taken from the head, so they leave in the order they
  // came.
  if (queueTail_) {
    queueTail_->next = entry;
  } else {
    queueHead_ = entry;
  }
  queueTail_ = entry;
  ++queueCount_;
  return true;
}

void WorldTalkManImpl::PopTalkQueueFront() {
  TalkQueueEntry* entry = queueHead_;
  if (!entry) return;
  queueHead_ = entry->next;
  // With the last entry gone the tail must be cleared too, or the next push would write into freed
  // memory.
  if (!queueHead_) queueTail_ = nullptr;
  --queueCount_;
  TLDelete(entry);
}

}  // namespace NS_ZARN
