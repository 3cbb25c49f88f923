/*
 * Carries the AI of areas and blocks through a small state machine: requests set the state, and
 * the manager's Update steps the areas, which step their blocks. A block waits for its script
 * binder, runs it in the shared Lua state and owns the goals, logic entries and listed thinks that
 * come of it until Clear frees them. While a script runs, contextBlock_ names the block that takes
 * its registrations; lookups try that block first and then the common tables. The manager is one
 * global object meant for the thread that made it.
 */
#include "Source/Ai/WorldAiManImpl.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Ai/AiLuaMan.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/GoalImpl.h"
#include "Source/Field/WorldFiles.h"
#include "Source/Field/WorldInfo.h"
#include "Source/Map/MapName.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/BinderFileCaps.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/ResFileKind/LoadlistFileCaps.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Field/ObjActInfo.h"

namespace NS_ZARN {

namespace {

WorldAiManImpl* g_instance = nullptr;
// Kept outside the manager, so it can be set before Create and is still set after Destroy.
AiThinkMaker g_thinkMaker = nullptr;

// Null for a null capsule and for one of another class, so callers need a single test for both.
LuabndFileCap* AsBinder(FileCap* capsule) {
  return capsule ? TLRF::TLRuntimeClassDynamicCast<LuabndFileCap>(capsule->GetRuntimeClass(), capsule) : nullptr;
}

// Reads low byte first and byte by byte, so the record needs no alignment: the bytes 10 27 00 00
// (hex) give 10000.
tl_int32 ReadI32(const tl_uint8* at) {
  return static_cast<tl_int32>(static_cast<tl_uint32>(at[0]) | (static_cast<tl_uint32>(at[1]) << 8) |
                               (static_cast<tl_uint32>(at[2]) << 16) | (static_cast<tl_uint32>(at[3]) << 24));
}

// A name of the binder's goal table: a text ending inside the table, or null.
const char* TableName(const LuabndFileCap* binder, tl_uint32 record, tl_uint32 offset) {
  const char* name = static_cast<const char*>(binder->GetTablePointer(record, offset));
  if (!name) return nullptr;
  const char* base = static_cast<const char*>(binder->GetTableCopy());
  // Only the rest of the table is searched for the closing zero: in a table of 100 bytes a name at
  // 90 has ten bytes to end in. Without this, an unterminated last name would be read past the
  // table.
  const tl_uint32 at = static_cast<tl_uint32>(name - base);
  return std::memchr(name, 0, binder->GetTableSize() - at) ? name : nullptr;
}

// Registers every record of the binder's goal table on the given level (a block, or the
// common tables when block is null); true when every record was entered.
bool RegisterTable(WorldAiManImpl& man, WorldBlockAi* block, const LuabndFileCap* binder) {
  const tl_uint8* base = static_cast<const tl_uint8*>(binder->GetTableCopy());
  bool all = true;
  for (tl_uint32 r = 0; r < binder->GetTableRecordCount(); ++r) {
    // As read below, a record holds the id at byte 0, the names reached through offsets 4 and 8,
    // the no-update flag at 12 and the logic flag at 13.
    const tl_uint8* record = base + LuabndFileCap::kTableHeader + r * LuabndFileCap::kTableRecord;
    const tl_int32 id = ReadI32(record);
    const char* name = TableName(binder, r, 4);
    const char* second = TableName(binder, r, 8);
    const bool noUpdate = record[12] != 0;
    const bool logic = record[13] != 0;
    // A record without a usable name is passed over and makes the result false, but the records
    // after it are still entered. A missing second name does not stop a logic record.
    if (!name) {
      all = false;
      continue;
    }
    bool ok;
    if (logic) {
      ok = block ? block->RegisterLogicFunc(id, name, second) : man.RegisterCommonLogicFunc(id, name, second);
    } else {
      ok = block ? block->RegisterGoal(id, name) : man.RegisterCommonGoal(id, name);
      // The flag goes only to a goal entered just now; a refused duplicate leaves the goal already
      // in the table as it was.
      if (ok && noUpdate) {
        GoalImpl* goal = block ? block->FindGoal(id) : man.FindCommonGoal(id);
        if (goal) goal->noUpdate = true;
      }
    }
    all = all && ok;
  }
  return all;
}

}  // namespace

// ---- tables

bool EnterGoal(AiGoalTable& table, tl_int32 id, const char* name) {
  // A second goal with the same id is refused and reported as false, whereas EnterLogic reports
  // true. RegisterGoal relies on the false to move on to the common table.
  if (table.count(id)) return false;
  GoalImpl* goal = CreateGoalImpl(id, name);
  if (!goal) return false;
  try {
    table.emplace(id, goal);
  } catch (...) {
    // The table owns the goal only once emplace has succeeded; until then it must be freed here.
    delete goal;
    return false;
  }
  return true;
}

bool EnterLogic(AiLogicTable& table, tl_int32 id, const char* name, const char* second) {
  if (table.count(id)) return true;  // the first entry stays
  LogicEntry* entry = new (std::nothrow) LogicEntry(id, name, second);
  if (!entry) return false;
  try {
    table.emplace(id, entry);
  } catch (...) {
    delete entry;
    return false;
  }
  return true;
}

void ClearGoals(AiGoalTable& table) {
  // The tables hold owning raw pointers, so clear alone would leak the goals.
  for (auto& g : table) delete g.second;
  table.clear();
}

void ClearLogics(AiLogicTable& table) {
  for (auto& l : table) delete l.second;
  table.clear();
}

// ---- area AI

bool WorldAreaAi::RequestLoad() {
  switch (state_) {
    // A release not yet carried out is simply taken back, since the debug node is still there. A
    // load asked in Released is noted and served by Step once the area is Idle again; in Starting,
    // Loading and Active the request changes nothing.
    case kAiReleasing:
      state_ = kAiActive;
      break;
    case kAiReleased:
      loadRequested_ = 1;
      break;
    case kAiIdle:
      state_ = kAiStarting;
      loadRequested_ = 0;
      BuildDebugNode();
      break;
    default:
      break;
  }
  return true;
}

bool WorldAreaAi::RequestRelease() {
  switch (state_) {
    case kAiStarting:
      state_ = kAiIdle;
      break;
    case kAiLoading:
      // Loading is not broken off: the wish is kept, and Step acts on it once the area is Active.
      releasePending_ = 1;
      break;
    case kAiActive:
      if (!releasePending_) state_ = kAiReleasing;
      break;
    default:
      break;
  }
  return true;
}

void WorldAreaAi::Step() {
  switch (state_) {
    case kAiStarting:
      state_ = kAiLoading;
      break;
    case kAiLoading:
      state_ = kAiActive;
      break;
    case kAiActive:
      if (releasePending_) {
        // The flag has to be cleared before the call, as RequestRelease does not start a release
        // while it is set.
        releasePending_ = 0;
        RequestRelease();
      }
      break;
    case kAiReleasing:
      DeleteDebugNode();
      state_ = kAiReleased;
      break;
    case kAiReleased:
      state_ = kAiIdle;
      break;
    case kAiIdle:
      if (loadRequested_) {
        loadRequested_ = 0;
        state_ = kAiStarting;
        BuildDebugNode();
      }
      break;
    default:
      break;
  }
}

void WorldAreaAi::Update(tl_float32 dt) {
  Step();
  // Step has just turned Starting into Loading, and this carries it on to Active in the same
  // update, so an area asked to load is Active after one Update.
  if (state_ == kAiLoading) state_ = kAiActive;
  // The blocks are updated whatever state the area is in; each keeps its own state.
  for (tl_int32 i = 0; i < blockCount_; ++i) firstBlock_[i].Update(dt);
}

// ---- block AI

WorldBlockAi::~WorldBlockAi() { Clear(); }

tl_int32 WorldBlockAi::GetWorldBlockIndex() const { return info_ ? info_->GetWorldBlockIndex() : -1; }

// Blocks of area 99 take loose scripts instead of a binder, which changes both Setup and
// FinishLoad.
bool WorldBlockAi::IsTestArea() const { return info_ && info_->GetAreaNo() == 99; }

bool WorldBlockAi::RequestLoad(FileCap* script) {
  switch (state_) {
    case kAiReleasing:
      state_ = kAiActive;  // the release is cancelled; the content stays
      break;
    case kAiReleased:
      // Only the wish is kept, not the script passed along: Step later calls Setup(nullptr), and
      // the block asks for its own binder.
      loadRequested_ = 1;
      break;
    case kAiIdle:
      state_ = kAiStarting;
      loadRequested_ = 0;
      if (!script) {
        // The block requests its own binder here and stays in Starting; Step moves it to Loading
        // and then polls the file through FinishLoad.
        Setup(nullptr);
      } else if (script->IsComplete()) {
        // This reference belongs to the block. Setup gives it back through DropScript as soon as
        // the binder has run.
        script->AddRef();
        script_ = script;
        Setup(script);
        state_ = kAiLoading;
        // When Setup has run the binder, scriptRun_ is set and the block becomes Active within
        // this call, without waiting for a Step.
        FinishLoad();
      } else {
        // A binder still loading is held and waited for like the block's own request.
        script->AddRef();
        // A release in Starting returns to Idle without Clear, so an earlier capsule may still be
        // held. The new reference is taken first, so passing the same capsule again cannot drop
        // its last one.
        DropScript();
        script_ = script;
        // As script_ is already set, this call prepares the block's objects but requests no binder
        // of its own.
        Setup(nullptr);
      }
      break;
    default:
      break;
  }
  return true;
}

bool WorldBlockAi::RequestRelease() {
  switch (state_) {
    case kAiStarting:
      // Nothing is freed on this path; the next load's Setup clears what is left before it builds
      // anew.
      state_ = kAiIdle;
      break;
    case kAiLoading:
      releasePending_ = 1;
      break;
    case kAiActive:
      if (!releasePending_) state_ = kAiReleasing;
      break;
    default:
      break;
  }
  return true;
}

void WorldBlockAi::Step() {
  switch (state_) {
    case kAiStarting:
      state_ = kAiLoading;
      break;
    case kAiLoading:
      FinishLoad();
      break;
    case kAiActive:
      if (releasePending_) {
        releasePending_ = 0;
        RequestRelease();
      }
      break;
    case kAiReleasing:
      Clear();
      state_ = kAiReleased;
      break;
    case kAiReleased:
      state_ = kAiIdle;
      break;
    case kAiIdle:
      if (loadRequested_) {
        state_ = kAiStarting;
        loadRequested_ = 0;
        Setup(nullptr);
      }
      break;
    default:
      break;
  }
}

void WorldBlockAi::Update(tl_float32 dt) {
  Step();
  // Step comes before this test, so loading and releasing go on while the block is not locked;
  // only the teams, platoons, sounds and object acts stand still.
  if (!info_ || !info_->IsLocked()) return;
  if (teams_[0]) {
    for (TeamAi* team : teams_) {
      if (team) team->Update(dt);
    }
  }
  if (platoons_) platoons_->Update();
  if (sounds_) sounds_->Update(dt);
  if (objActs_) objActs_->Update(dt, GetWorldBlockIndex());
}

void WorldBlockAi::RunScript(LuabndFileCap* binder) {
  // The page is built before the script runs, because AddScriptListLine drops the line of a goal
  // registered while there is no script list.
  BuildDebugPage(area_ ? area_->GetDebugNode() : nullptr);
  AiLuaMan* lua = man_->GetAiLuaMan();
  // From here to the reset to -1, goals and logic functions the script registers through the
  // manager go to this block's tables first. Leaving the index set would send later registrations
  // here as well.
  man_->SetContextBlock(GetWorldBlockIndex());
  if (lua && lua->LoadBundle(binder)) {
    if (AiGlobalNames* names = man_->GetGlobalNames()) {
      // The names from an earlier run are given back first, as names_ can hold only one set; Clear
      // releases the last one.
      names->ReleaseNames(names_);
      names_ = names->AcquireNames(binder->GetInfoCopy(), binder->GetInfoSize());
    }
    ++man_->debug.blockLoads;
  } else {
    ++man_->debug.failedLoads;
  }
  man_->SetContextBlock(-1);
  // Set after a failed load too, so FinishLoad lets the block become Active with no script instead
  // of trying the binder again at each Step.
  scriptRun_ = 1;
}

void WorldBlockAi::DropScript() {
  // The reference goes back through the file source and not by a direct call on the capsule. With
  // nothing held this does nothing, so it may be called repeatedly.
  if (script_) man_->GetFileSource().Release(script_);
  script_ = nullptr;
}

bool WorldBlockAi::Setup(FileCap* script) {
  // The held capsule survives the clear of the block's previous content.
  FileCap* held = script_;
  script_ = nullptr;
  // This also resets scriptRun_, so that FinishLoad waits for the script of this load and is not
  // satisfied by the previous one.
  Clear();
  script_ = held;
  for (TeamAi*& team : teams_) team = new (std::nothrow) TeamAi(this);
  platoons_ = new (std::nothrow) AiPlatoonMan();
  sounds_ = new (std::nothrow) AiSoundTargetManager();
  objActs_ = new (std::nothrow) ObjActCtrl();
  // A test area never requests a binder: it runs the bundle list and the loose chunks at once with
  // itself as context block.
  if (IsTestArea()) {
    man_->SetContextBlock(GetWorldBlockIndex());
    if (AiLuaMan* lua = man_->GetAiLuaMan()) {
      lua->LoadBundleList(man_->GetTestAreaList());
      for (FileCap* capsule : man_->GetTestAreaScripts()) {
        const LuaFileCap* file =
            capsule ? TLRF::TLRuntimeClassDynamicCast<LuaFileCap>(capsule->GetRuntimeClass(), capsule) : nullptr;
        // A chunk that is not complete at this moment is left out of this Setup.
        if (file && file->IsComplete()) lua->LoadChunk(file->GetResource());
      }
    }
    man_->SetContextBlock(-1);
    BuildDebugPage(area_ ? area_->GetDebugNode() : nullptr);
    return true;
  }
  // Only a binder passed in complete is run here. With a null argument the script_ kept above is
  // left for FinishLoad to run.
  if (LuabndFileCap* binder = AsBinder(script); binder && binder->IsComplete()) {
    RunScript(binder);
    DropScript();
    return true;
  }
  // A capsule already held is the one to wait for; requesting another would overwrite the pointer
  // and lose its reference.
  if (!script_) {
    // The block asks for its own binder, "luascript:/m10_01_00_00.luabnd" say.
    TLString name;
    FormatMapName(info_ ? info_->GetMapId() : kNoMapId, name);
    TLString path(u"luascript:/");
    path += name.c_str();
    path += u".luabnd";
    script_ = man_->GetFileSource().Request(WorldFileSource::kLuabnd, path.c_str(), 0, true);
  }
  return true;
}

void WorldBlockAi::FinishLoad() {
  // A binder already run by Setup has been dropped, so script_ is null by now; without the
  // scriptRun_ test the block would wait for it forever.
  if (!IsTestArea() && !scriptRun_) {
    LuabndFileCap* binder = AsBinder(script_);
    if (!binder || !binder->IsComplete()) return;  // stays Loading
    RunScript(binder);
    DropScript();
  }
  state_ = kAiActive;
}

void WorldBlockAi::Clear() {
  // The pages come down first, while the teams, platoons, sounds and object acts they belong to
  // still exist.
  DeleteDebugPage();
  ClearGoals(goals_);
  ClearLogics(logics_);
  if (AiGlobalNames* names = man_ ? man_->GetGlobalNames() : nullptr) names->ReleaseNames(names_);
  names_ = nullptr;
  DropScript();
  delete sounds_;
  sounds_ = nullptr;
  // The teams are deleted before the thinks that were added to them as members.
  for (TeamAi*& team : teams_) {
    delete team;
    team = nullptr;
  }
  delete platoons_;
  platoons_ = nullptr;
  for (AiThink* think : thinks_) delete think;
  // Swapping with an empty vector also gives back its memory, which clear would keep.
  std::vector<AiThink*>().swap(thinks_);
  delete objActs_;
  objActs_ = nullptr;
  scriptRun_ = 0;
  selectedAi_ = -1;
}

// An unlisted think is returned without entering thinks_: Clear does not delete it, it cannot be
// selected for debugging, and it gets no events or notifications sent through the block's list.
AiThink* WorldBlockAi::CreateAiThink(void* owner, bool unlisted) {
  AiThinkMaker maker = man_->GetThinkMaker();
  AiThink* think = maker ? maker(owner, GetWorldBlockIndex()) : nullptr;
  if (!think || unlisted) return think;
  try {
    thinks_.push_back(think);
  } catch (...) {
    // A think that cannot be listed is deleted at once, since no one would own it; the caller sees
    // null, as when there is no maker.
    delete think;
    return nullptr;
  }
  return think;
}

void WorldBlockAi::RemoveAiThink(AiThink* think) {
  auto at = std::find(thinks_.begin(), thinks_.end(), think);
  if (at != thinks_.end()) {
    thinks_.erase(at);
    delete think;
  } else if (think && think->DeletesOnRelease()) {
    delete think;
  }
}

bool WorldBlockAi::RegisterGoal(tl_int32 id, const char* name) {
  if (!EnterGoal(goals_, id, name)) return false;
  AddScriptListLine(id, name);
  return true;
}

bool WorldBlockAi::RegisterLogicFunc(tl_int32 id, const char* name, const char* second) {
  return EnterLogic(logics_, id, name, second);
}

GoalImpl* WorldBlockAi::FindGoal(tl_int32 id) const {
  auto at = goals_.find(id);
  return at != goals_.end() ? at->second : nullptr;
}

LogicEntry* WorldBlockAi::FindLogicFunc(tl_int32 id) const {
  auto at = logics_.find(id);
  return at != logics_.end() ? at->second : nullptr;
}

// ---- the manager

WorldAiManImpl* WorldAiManImpl::Create(WorldInfo* world, WorldFileSource* files) {
  // A second call returns the existing manager and ignores its arguments. Without a world and
  // without a manager the result is null.
  if (g_instance || !world) return g_instance;
  g_instance = new (std::nothrow) WorldAiManImpl(world, files);
  return g_instance;
}

void WorldAiManImpl::Destroy() {
  // The global pointer is cleared only after the destructor has run, so code called from there can
  // still find the manager.
  delete g_instance;
  g_instance = nullptr;
}

WorldAiManImpl* WorldAiManImpl::GetInstance() { return g_instance; }
void WorldAiManImpl::SetThinkMaker(AiThinkMaker maker) { g_thinkMaker = maker; }
AiThinkMaker WorldAiManImpl::GetThinkMaker() const { return g_thinkMaker; }

WorldAiManImpl::WorldAiManImpl(WorldInfo* world, WorldFileSource* files)
    : world_(world), files_(files ? files : &FileManWorldFileSource::Default()), owner_(std::this_thread::get_id()) {
  // The areas and blocks are built in place in fixed stores, so the counts are cut to the maximum;
  // what lies beyond it in the world gets no AI object.
  areaCount_ = std::min(world->GetAreaCount(), static_cast<tl_int32>(kWorldMaxAreas));
  blockCount_ = std::min(world->GetBlockCount(), static_cast<tl_int32>(kWorldMaxBlocks));
  // Scripts loaded while the manager is made reach it through the global pointer.
  WorldAiManImpl* saved = g_instance;
  g_instance = this;
  lua_ = new (std::nothrow) AiLuaMan();
  if (lua_) names_ = new (std::nothrow) AiGlobalNames(lua_->GetLua());
  if (lua_) debug.createdMemoryKB = lua_->GetMemoryUsageKB();
  // The pointer is only lent to the Lua set-up above; Create assigns it for good once this
  // constructor has returned.
  g_instance = saved;
  GameMan* game = GameMan::GetInstance();
  BuildDebugPage(game ? game->GetDebugParent(0) : nullptr);
  WorldBlockAi* blocks = reinterpret_cast<WorldBlockAi*>(blockStore_);
  WorldAreaAi* areas = reinterpret_cast<WorldAreaAi*>(areaStore_);
  for (tl_int32 i = 0; i < areaCount_; ++i) {
    const WorldAreaInfo* info = world->GetAreaInfo(i);
    const tl_int32 top = info->GetWorldBlockIndexTop();
    // An area whose blocks do not all fit gets none, not a shortened range. With blockCount_ 10,
    // an area of two blocks from 8 keeps both (8 + 2 = 10), while one of three gets 0. Blocks are
    // updated only through their area, so those are never stepped.
    const tl_int32 count = top >= 0 && top + info->GetBlockCount() <= blockCount_ ? info->GetBlockCount() : 0;
    // The areas receive pointers to blocks that are constructed only in the next loop, so the area
    // constructor must not touch them.
    new (&areas[i]) WorldAreaAi(info, blocks + (count ? top : 0), count);
  }
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    const WorldBlockInfo* info = world->GetBlockInfo(i);
    const WorldAreaInfo* area = info->GetArea();
    const tl_int32 a = area ? area->GetWorldAreaIndex() : -1;
    new (&blocks[i]) WorldBlockAi(this, info, a >= 0 && a < areaCount_ ? &areas[a] : nullptr);
  }
}

WorldAiManImpl::~WorldAiManImpl() {
  AiSoundResetThread();
  for (FileCap*& pending : pendingCommon_) {
    if (pending) files_->Release(pending);
    pending = nullptr;
  }
  if (testList_) files_->Release(testList_);
  testList_ = nullptr;
  for (FileCap* capsule : testScripts_) {
    if (capsule) files_->Release(capsule);
  }
  testScripts_.clear();
  ClearGoals(goals_);
  ClearLogics(logics_);
  for (AiGlobalNames::Entry**& names : commonNames_) {
    if (names_) names_->ReleaseNames(names);
    names = nullptr;
  }
  // DeleteDebugNode walks the area's blocks to remove their pages, so it has to run before the
  // blocks are destroyed.
  for (tl_int32 i = 0; i < areaCount_; ++i) GetAreaAi(i)->DeleteDebugNode();
  // Objects made by placement new need their destructors called by hand. The blocks still release
  // names and files through the manager here, so names_ and files_ must be usable until this loop
  // is done.
  for (tl_int32 i = 0; i < blockCount_; ++i) GetBlockAi(i)->~WorldBlockAi();
  for (tl_int32 i = 0; i < areaCount_; ++i) GetAreaAi(i)->~WorldAreaAi();
  delete names_;
  names_ = nullptr;
  DeleteDebugPage();
  // Lua goes last: names_ was built on its state, and DeleteDebugPage still calls into it.
  delete lua_;
  lua_ = nullptr;
}

// owner_ is the thread that ran the constructor. With NDEBUG defined the test disappears and
// nothing is enforced.
void WorldAiManImpl::CheckThread() const {
#ifndef NDEBUG
  assert(std::this_thread::get_id() == owner_ && "the world AI manager is used from one thread only");
#endif
}

// An index outside the built range gives null, and so does -1; the loops over areaCount_ and
// blockCount_ can therefore use the result untested.
WorldAreaAi* WorldAiManImpl::GetAreaAi(tl_int32 i) {
  return i >= 0 && i < areaCount_ ? reinterpret_cast<WorldAreaAi*>(areaStore_) + i : nullptr;
}

WorldBlockAi* WorldAiManImpl::GetBlockAi(tl_int32 i) {
  return i >= 0 && i < blockCount_ ? reinterpret_cast<WorldBlockAi*>(blockStore_) + i : nullptr;
}

void WorldAiManImpl::AddSoundTarget(tl_int32 key, tl_int32 source, const tl_float32 position[4], tl_float32 scale,
                                    tl_float32 loudness, tl_float32 loudnessAlt) {
  // Key 0 is refused. An accepted sound is added to each block that has a sound manager, whichever
  // block the position lies in.
  if (key == 0 || !position) return;
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    AiSoundTargetManager* sounds = GetBlockAi(i)->GetSoundTargets();
    if (!sounds) continue;
    sounds->AddSound(AiSoundTargetManager::MakeRegistration(AiSoundEntry::kNormal, position, source, loudness, loudnessAlt),
                     key, scale);
  }
}

bool WorldAiManImpl::AddSoundFromStateKind(tl_int32 stateKind, const tl_float32 position[4], tl_int32 source) {
  tl_int8 type;
  // Key 9 serves the three coin kinds; only kind 38 replaces it with 10. So kind 176 registers
  // kSoulCoin2 under key 9, and kind 40 returns false before anything is added.
  tl_int32 key = 9;
  switch (stateKind) {
    case 38:
      type = AiSoundEntry::kHallucination;
      key = 10;
      break;
    case 39:
      type = AiSoundEntry::kSoulCoin1;
      break;
    case 176:
      type = AiSoundEntry::kSoulCoin2;
      break;
    case 177:
      type = AiSoundEntry::kSoulCoin3;
      break;
    default:
      return false;
  }
  if (!position) return false;
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    AiSoundTargetManager* sounds = GetBlockAi(i)->GetSoundTargets();
    if (!sounds) continue;
    sounds->AddSound(AiSoundTargetManager::MakeRegistration(type, position, source, 1.0f, 1.0f), key, 1.0f);
  }
  // True means that the kind was known and a position given, even if no block had a sound manager
  // to take it.
  return true;
}

bool WorldAiManImpl::CollectHeardSounds(AiSoundListenerBase* listener, tl_int8 type) {
  if (!listener || blockCount_ <= 0) return false;
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    if (const AiSoundTargetManager* sounds = GetBlockAi(i)->GetSoundTargets()) sounds->ForEachSoundOfType(*listener, type);
  }
  // True means that the blocks were asked, not that a sound of this type was found.
  return true;
}

ObjActCtrl* WorldAiManImpl::GetObjActCtrl(tl_int32 block) {
  WorldBlockAi* b = GetBlockAi(block);
  return b ? b->GetObjActCtrl() : nullptr;
}

AiPlatoonMan* WorldAiManImpl::GetPlatoonMan(tl_int32 block) {
  WorldBlockAi* b = GetBlockAi(block);
  return b ? b->GetPlatoonMan() : nullptr;
}

void WorldAiManImpl::SetContextBlock(tl_int32 block) {
  CheckThread();
  // -1 stands for no block: GetBlockAi then returns null, and registrations and lookups go to the
  // common tables.
  contextBlock_ = block;
}

bool WorldAiManImpl::RequestAreaLoad(tl_int32 area) {
  WorldAreaAi* a = GetAreaAi(area);
  return a && a->RequestLoad();
}

bool WorldAiManImpl::RequestAreaRelease(tl_int32 area) {
  WorldAreaAi* a = GetAreaAi(area);
  return a && a->RequestRelease();
}

bool WorldAiManImpl::RequestBlockLoad(tl_int32 block, FileCap* script) {
  CheckThread();
  WorldBlockAi* b = GetBlockAi(block);
  // True means only that the block exists, since the block's RequestLoad answers true in each
  // state. The same holds for the other three requests.
  return b && b->RequestLoad(script);
}

bool WorldAiManImpl::RequestBlockRelease(tl_int32 block) {
  WorldBlockAi* b = GetBlockAi(block);
  return b && b->RequestRelease();
}

void WorldAiManImpl::Update(tl_float32 dt) {
  CheckThread();
  // Common scripts that are ready are run before the areas step, so a block script run in this
  // same update comes after them.
  LoadPendingCommon();
  elapsed_ += dt;
  ++debug.updates;
  for (tl_int32 i = 0; i < areaCount_; ++i) GetAreaAi(i)->Update(dt);
}

void WorldAiManImpl::TickLuaCollector(tl_float32 dt) {
  if (lua_) lua_->UpdateCollection(dt, false);
}

bool WorldAiManImpl::LoadCommonScripts(FileCap* first, FileCap* second) {
  CheckThread();
  FileCap* capsules[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    // The context block is not touched here, so registrations go straight to the common tables
    // only while it is -1.
    LuabndFileCap* binder = AsBinder(capsules[i]);
    if (!binder || !lua_) continue;
    if (lua_->LoadBundle(binder)) {
      if (names_) {
        // Each of the two slots keeps its own set of names, so loading one script again gives back
        // only the names of that one.
        names_->ReleaseNames(commonNames_[i]);
        commonNames_[i] = names_->AcquireNames(binder->GetInfoCopy(), binder->GetInfoSize());
      }
      ++debug.commonLoads;
    } else {
      ++debug.failedLoads;
    }
  }
  return false;
}

void WorldAiManImpl::SetCommonScripts(FileCap* first, FileCap* second) {
  FileCap* given[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    // A capsule still waiting in the slot is given up for the new one, and a null argument just
    // empties the slot. The new capsule gets a reference of its own, which LoadPendingCommon or
    // the destructor gives back.
    if (pendingCommon_[i]) files_->Release(pendingCommon_[i]);
    pendingCommon_[i] = given[i];
    if (given[i]) given[i]->AddRef();
  }
  LoadPendingCommon();
}

void WorldAiManImpl::LoadPendingCommon() {
  FileCap* ready[2] = {};
  for (int i = 0; i < 2; ++i) {
    // The swap empties the slot, so each capsule is run once. The slots do not wait for each
    // other: if only the first is complete, it runs now with null as the second, and the second
    // follows in a later update.
    if (pendingCommon_[i] && pendingCommon_[i]->IsComplete()) std::swap(ready[i], pendingCommon_[i]);
  }
  if (!ready[0] && !ready[1]) return;
  LoadCommonScripts(ready[0], ready[1]);
  for (FileCap* capsule : ready) {
    // The reference is held until the load is over, as the binder is read during it.
    if (capsule) files_->Release(capsule);
  }
}

void WorldAiManImpl::LoadTestAreaScripts(tl_uint32 mapId, const tl_int32* logicIds, tl_int32 logicCount,
                                         const tl_int32* battleIds, tl_int32 battleCount) {
  (void)mapId;
  // The list is registered once and kept until the destructor. The loose scripts below are
  // appended at each call, and duplicates are removed only within one call.
  if (!testList_) {
    FileMan* files = FileMan::GetInstance();
    LoadlistFileCap* list = files ? new (ResGetHeap()) LoadlistFileCap() : nullptr;
    if (list) testList_ = static_cast<LoadlistFileCap*>(files->RegisterFileCap(u"dbgai:/ai_script.loadlist", list));
  }
  std::vector<tl_int32> logic, battle;
  for (tl_int32 i = 0; i < logicCount; ++i) AddLooseScriptId(logic, logicIds[i]);
  for (tl_int32 i = 0; i < battleCount; ++i) AddLooseScriptId(battle, battleIds[i]);
  auto open = [this](tl_int32 id, bool isBattle) {
    tl_wchar path[64];
    FileCap* capsule = nullptr;
    FileMan* files = FileMan::GetInstance();
    if (LooseScriptPath(id, isBattle, path, 64) && files) {
      if (LuaFileCap* file = new (ResGetHeap()) LuaFileCap()) capsule = files->RegisterFileCap(path, file);
    }
    try {
      // A file that could not be opened is still entered, as null, so readers of the list have to
      // test each element.
      testScripts_.push_back(capsule);
    } catch (...) {
      if (capsule) files_->Release(capsule);
    }
  };
  for (tl_int32 id : logic) open(id, false);
  for (tl_int32 id : battle) open(id, true);
}

bool AddLooseScriptId(std::vector<tl_int32>& list, tl_int32 id) {
  // Six digits is the limit because the file names are built with six.
  if (id < 0 || id > 999999 || std::find(list.begin(), list.end(), id) != list.end()) return false;
  try {
    list.push_back(id);
  } catch (...) {
    return false;
  }
  return true;
}

bool LooseScriptPath(tl_int32 id, bool battle, tl_wchar* out, tl_int32 capacity) {
  // The longest path here, such as "dbgai:/out/001200_battle.lua" for id 1200, takes 28 characters
  // and the closing zero, so a capacity of 40 leaves room.
  if (id < 0 || id > 999999 || capacity < 40) return false;
  if (battle) {
    TLFormatW(out, capacity, u"dbgai:/out/%06d_battle.lua", id);
  } else {
    TLFormatW(out, capacity, u"dbgai:/out/%06d_logic.lua", id);
  }
  return true;
}

AiThink* WorldAiManImpl::CreateAiThink(tl_uint32 blockMapId, void* owner, bool unlisted) {
  CheckThread();
  WorldBlockAi* block = GetBlockAi(FindBlockIndex(blockMapId));
  if (!block) return nullptr;
  AiThink* think = block->CreateAiThink(owner, unlisted);
  // Only listed thinks join the block's first team; an unlisted one is known to neither the team
  // nor the list.
  if (think && !unlisted) {
    if (TeamAi* team = block->GetTeam(0)) team->AddMember(think);
  }
  return think;
}

void WorldAiManImpl::DestroyAiThink(AiThink* think) {
  CheckThread();
  if (!think) return;
  WorldBlockAi* block = GetBlockAi(think->GetWorldBlockIndex());
  if (!block) return;
  // The think leaves its team first, since RemoveAiThink may delete it.
  if (TeamAi* team = block->GetTeam(0)) team->RemoveMember(think);
  block->RemoveAiThink(think);
}

bool WorldAiManImpl::SendAiEvent(const AiEvent& event) {
  CheckThread();
  bool any = false;
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    // A block counts as served unless one of its thinks refuses the event, so a block without
    // thinks counts too. The result is false only when each block had a refusal or there are no
    // blocks.
    bool ok = true;
    for (AiThink* think : GetBlockAi(i)->GetThinks()) {
      if (!think->HasEventInbox()) continue;
      // Restriction 0 reaches each think with an inbox, 1 only those related to the event's
      // subject; with another value nothing is delivered.
      const bool deliver = event.restriction == 0 || (event.restriction == 1 && think->RelatesTo(event.subject));
      if (deliver && !think->ReceiveEvent(event)) ok = false;
    }
    any = any || ok;
  }
  return any;
}

bool WorldBlockAi::OfferNotification(const AiNotification& notification) {
  bool any = false;
  // A reaction may not add or remove thinks, but the list is walked by index all the same.
  for (size_t i = 0; i < thinks_.size(); ++i) {
    AiThink* think = thinks_[i];
    if (think && think->ReceiveNotification(notification)) any = true;
  }
  return any;
}

bool WorldAiManImpl::OfferNotification(const AiNotification& notification) {
  CheckThread();
  bool any = false;
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    // The call stands left of the "or", so later blocks are offered the notification even after
    // one has reacted.
    if (WorldBlockAi* block = GetBlockAi(i)) any = block->OfferNotification(notification) || any;
  }
  return any;
}

bool WorldAiManImpl::RegisterGoal(tl_int32 id, const char* name) {
  CheckThread();
  WorldBlockAi* block = GetBlockAi(contextBlock_);
  // A goal the block refuses, as with an id it already has, is tried on the common table; false
  // means that this refused it too.
  if (block && block->RegisterGoal(id, name)) return true;
  return RegisterCommonGoal(id, name);
}

bool WorldAiManImpl::RegisterLogicFunc(tl_int32 id, const char* name, const char* second) {
  CheckThread();
  WorldBlockAi* block = GetBlockAi(contextBlock_);
  // A repeated id counts as success in the block, so the common table is reached only without a
  // context block or when the entry could not be made.
  if (block && block->RegisterLogicFunc(id, name, second)) return true;
  return EnterLogic(logics_, id, name, second);
}

bool WorldAiManImpl::RegisterCommonGoal(tl_int32 id, const char* name) {
  if (!EnterGoal(goals_, id, name)) return false;
  AddCommonGoalLine(id);
  return true;
}

bool WorldAiManImpl::RegisterCommonLogicFunc(tl_int32 id, const char* name, const char* second) {
  return EnterLogic(logics_, id, name, second);
}

bool WorldAiManImpl::RegisterCapsuleGoals(const LuabndFileCap* binder) {
  CheckThread();
  if (!binder || !binder->GetTableCopy() || binder->GetTableRecordCount() == 0) return false;
  if (WorldBlockAi* block = GetBlockAi(contextBlock_)) {
    // If one record fails on the block, the whole table is entered again as common, and what the
    // block took stays there. Take goals 100, 200 and 100 in empty tables: the block keeps 100 and
    // 200, the common tables get both as well, and the result is false because the repeat fails
    // there too.
    if (RegisterTable(*this, block, binder)) return true;
  }
  return RegisterTable(*this, nullptr, binder);
}

GoalImpl* WorldAiManImpl::FindGoal(tl_int32 id) const {
  CheckThread();
  WorldBlockAi* block = const_cast<WorldAiManImpl*>(this)->GetBlockAi(contextBlock_);
  if (block && !block->GetGoals().empty()) {
    // A block's goal hides a common one with the same id, but only while that block is the
    // context.
    if (GoalImpl* goal = block->FindGoal(id)) return goal;
  }
  return FindCommonGoal(id);
}

LogicEntry* WorldAiManImpl::FindLogicFunc(tl_int32 id) const {
  CheckThread();
  WorldBlockAi* block = const_cast<WorldAiManImpl*>(this)->GetBlockAi(contextBlock_);
  if (block) {
    if (LogicEntry* entry = block->FindLogicFunc(id)) return entry;
  }
  return FindCommonLogicFunc(id);
}

GoalImpl* WorldAiManImpl::FindCommonGoal(tl_int32 id) const {
  auto at = goals_.find(id);
  return at != goals_.end() ? at->second : nullptr;
}

LogicEntry* WorldAiManImpl::FindCommonLogicFunc(tl_int32 id) const {
  auto at = logics_.find(id);
  return at != logics_.end() ? at->second : nullptr;
}

bool WorldAiManImpl::SetGoalNoUpdate(tl_int32 id, bool on) {
  GoalImpl* goal = FindGoal(id);
  // This and the setters below change the goal that FindGoal picks for the current context.
  // Changing a common goal therefore affects each block that falls back to it.
  if (goal) goal->noUpdate = on;
  return goal != nullptr;
}

bool WorldAiManImpl::SetGoalNoInterrupt(tl_int32 id, bool on) {
  GoalImpl* goal = FindGoal(id);
  if (goal) goal->noInterrupt = on;
  return goal != nullptr;
}

bool WorldAiManImpl::SetGoalUpdateTime(tl_int32 id, tl_float32 min, tl_float32 max) {
  GoalImpl* goal = FindGoal(id);
  if (!goal) return false;
  goal->updateMin = min;
  goal->updateMax = max;
  return true;
}

bool WorldAiManImpl::EnableComboAttackCancel(tl_int32 id) {
  GoalImpl* goal = FindGoal(id);
  if (goal) goal->comboAttackCancel = 1;
  return goal != nullptr;
}

bool WorldAiManImpl::RegisterDebugGoalParam(tl_int32 id, tl_int32 index, const char* label, tl_int32 value) {
  GoalImpl* goal = FindGoal(id);
  return goal && goal->AddDebugParamName(index, label, value);
}

// The world may know more blocks than were built here; CreateAiThink passes the index through
// GetBlockAi, which turns one beyond blockCount_ into null.
tl_int32 WorldAiManImpl::FindBlockIndex(tl_uint32 mapId) const { return world_->FindBlockIndexByMapId(mapId); }

}  // namespace NS_ZARN
