// The world AI manager of the field: one area AI per map area and one block AI per map
// block, following the field's loading with the block-part states (Idle 5, Starting 0,
// Loading 1, Active 2, Releasing 3, Released 4); what a block's enemies share (its AI
// script, four team AIs, the platoon and sound-target managers, its thinks); the AI Lua
// manager and the global-name table; and the goal and logic registries, a block's own
// table shadowing the common one while that block is the context block.
//
// The context block index is one value set just before, and reset to -1 just after,
// every script load, registration and lookup made on a block's behalf. Everything here
// runs on one thread (the field's update and the character pass that runs the thinks);
// debug builds check it.
#pragma once

#include <map>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Ai/AiGlobalNames.h"
#include "Source/Ai/AiPlatoon.h"
#include "Source/Ai/AiSoundTargets.h"
#include "Source/Ai/TeamAi.h"

namespace NS_ZARN {

class AiLuaMan;
class AiScriptPerf;
class AiThink;
struct AiNotification;
class DbgMenuItemNode;
class DbgMenuNode;
class FileCap;
class GoalImpl;
class LoadlistFileCap;
class LogicEntry;
class LuabndFileCap;
class ObjActCtrl;
class WorldAiManImpl;
class WorldAreaInfo;
class WorldBlockAi;
class WorldBlockInfo;
class WorldFileSource;
class WorldInfo;
struct AiEvent;

enum AiPartState : tl_int32 {
  kAiStarting = 0,
  kAiLoading = 1,
  kAiActive = 2,
  kAiReleasing = 3,
  kAiReleased = 4,
  kAiIdle = 5,
};

typedef std::map<tl_int32, GoalImpl*> AiGoalTable;
typedef std::map<tl_int32, LogicEntry*> AiLogicTable;

class WorldAreaAi {
 public:
  WorldAreaAi(const WorldAreaInfo* info, WorldBlockAi* firstBlock, tl_int32 blockCount)
      : info_(info), firstBlock_(firstBlock), blockCount_(blockCount) {}
  virtual ~WorldAreaAi();

  bool RequestLoad();
  bool RequestRelease();
  void Step();
  void Update(tl_float32 dt);
  tl_int32 GetState() const { return state_; }
  const WorldAreaInfo* GetInfo() const { return info_; }
  // "World Area Ai[AreaNo:%d]" under the manager's root, from the accepted load to the
  // release (taking its blocks' pages with it).
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }

 private:
  friend class WorldAiManImpl;
  void BuildDebugNode();
  void DeleteDebugNode();
  const WorldAreaInfo* info_;
  WorldBlockAi* firstBlock_;
  tl_int32 blockCount_;
  tl_int32 state_ = kAiIdle;
  tl_uint8 loadRequested_ = 0;
  tl_uint8 releasePending_ = 0;
  DbgMenuItemNode* debugNode_ = nullptr;
};

class WorldBlockAi {
 public:
  enum : tl_int32 { kTeams = 4 };
  WorldBlockAi(WorldAiManImpl* man, const WorldBlockInfo* info, WorldAreaAi* area) : man_(man), info_(info), area_(area) {}
  virtual ~WorldBlockAi();
  WorldBlockAi(const WorldBlockAi&) = delete;
  WorldBlockAi& operator=(const WorldBlockAi&) = delete;

  bool RequestLoad(FileCap* script);
  bool RequestRelease();
  void Update(tl_float32 dt);
  void Step();
  bool Setup(FileCap* script);
  void FinishLoad();
  void Clear();

  AiThink* CreateAiThink(void* owner, bool unlisted);
  void RemoveAiThink(AiThink* think);
  // Offers the notification to each think of the block; whether any reacted.
  bool OfferNotification(const AiNotification& notification);
  bool RegisterGoal(tl_int32 id, const char* name);
  bool RegisterLogicFunc(tl_int32 id, const char* name, const char* second);
  GoalImpl* FindGoal(tl_int32 id) const;
  LogicEntry* FindLogicFunc(tl_int32 id) const;
  bool HasBlockGoal(tl_int32 id) const { return goals_.count(id) != 0; }
  bool HasBlockLogicFunc(tl_int32 id) const { return logics_.count(id) != 0; }

  tl_int32 GetState() const { return state_; }
  bool IsScriptRun() const { return scriptRun_ != 0; }
  FileCap* GetScriptCapsule() const { return script_; }
  const WorldBlockInfo* GetInfo() const { return info_; }
  tl_int32 GetWorldBlockIndex() const;
  TeamAi* GetTeam(tl_int32 i) const { return i >= 0 && i < kTeams ? teams_[i] : nullptr; }
  AiPlatoonMan* GetPlatoonMan() const { return platoons_; }
  AiSoundTargetManager* GetSoundTargets() const { return sounds_; }
  // The block's requested object actions (records in Req or Chr), rebuilt every update.
  ObjActCtrl* GetObjActCtrl() const { return objActs_; }
  const std::vector<AiThink*>& GetThinks() const { return thinks_; }
  const AiGoalTable& GetGoals() const { return goals_; }

  // The block's page "WorldBlockAi≪m%02d_%02d≫" under the parent (its area's node) with
  // "Script List" and the selected AI index; nothing without a parent or when built.
  void BuildDebugPage(DbgMenuNode* parent);
  void DeleteDebugPage();
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  DbgMenuItemNode* GetScriptListNode() const { return scriptList_; }
  // The AI singled out on the page: an index into the think list, -1 when none.
  tl_int32 GetSelectedAi() const { return selectedAi_; }
  void SetSelectedAi(tl_int32 index) { selectedAi_ = index; }
  AiThink* GetSelectedThink() const;

 private:
  friend class WorldAiManImpl;
  bool IsTestArea() const;
  void RunScript(LuabndFileCap* binder);
  void DropScript();
  void AddScriptListLine(tl_int32 id, const char* name);

  WorldAiManImpl* man_;
  const WorldBlockInfo* info_;
  WorldAreaAi* area_;
  tl_int32 state_ = kAiIdle;
  tl_uint8 loadRequested_ = 0;
  tl_uint8 releasePending_ = 0;
  tl_uint8 scriptRun_ = 0;
  FileCap* script_ = nullptr;
  AiGoalTable goals_;
  AiLogicTable logics_;
  AiGlobalNames::Entry** names_ = nullptr;
  TeamAi* teams_[kTeams] = {};
  std::vector<AiThink*> thinks_;
  AiPlatoonMan* platoons_ = nullptr;
  AiSoundTargetManager* sounds_ = nullptr;
  ObjActCtrl* objActs_ = nullptr;
  tl_int32 selectedAi_ = -1;
  DbgMenuItemNode* debugNode_ = nullptr;
  DbgMenuItemNode* scriptList_ = nullptr;
};

// What the AI debug display needs of the characters: the character of a think (null
// without one) and the setting of its debug-selection bit (2 in its debug flags).
class AiDebugCharacterLinks {
 public:
  virtual ~AiDebugCharacterLinks() {}
  virtual void* GetCharacter(AiThink& think) { return (void)think, nullptr; }
  // Default: a debug hook; only the AI debug display selects characters.
  virtual void MarkDebugSelected(void* character) { (void)character; }
  // The local player's position and handle (false without one): the sound page's test
  // sound comes from there.
  virtual bool GetLocalPlayer(tl_float32 position[4], tl_int32* handle) { return (void)position, (void)handle, false; }
};

// What makes the think of a character (the AI think lands here); without one the blocks
// make no thinks.
typedef AiThink* (*AiThinkMaker)(void* owner, tl_int32 worldBlockIndex);

class WorldAiManImpl {
 public:
  // The manager of the field, made with the world's tables and the world's file source
  // (the file manager's when null); one at a time.
  static WorldAiManImpl* Create(WorldInfo* world, WorldFileSource* files = nullptr);
  static void Destroy();
  static WorldAiManImpl* GetInstance();
  static void SetThinkMaker(AiThinkMaker maker);
  // The characters' side of the debug display (null: no thinks have characters).
  static void SetDebugCharacterLinks(AiDebugCharacterLinks* links);

  WorldAiManImpl(WorldInfo* world, WorldFileSource* files);
  virtual ~WorldAiManImpl();
  WorldAiManImpl(const WorldAiManImpl&) = delete;
  WorldAiManImpl& operator=(const WorldAiManImpl&) = delete;

  bool RequestAreaLoad(tl_int32 area);
  bool RequestAreaRelease(tl_int32 area);
  bool RequestBlockLoad(tl_int32 block, FileCap* script);
  bool RequestBlockRelease(tl_int32 block);
  void Update(tl_float32 dt);
  // The common binders (either may be null): their registrations go to the common tables.
  bool LoadCommonScripts(FileCap* first, FileCap* second);
  // The field's common binders, which may still be loading: each is held and loaded by
  // LoadCommonScripts as soon as it is complete (at once, or in a later Update).
  void SetCommonScripts(FileCap* first, FileCap* second);
  // The test area's loose scripts: the load list and one file per collected logic and
  // battle id (think parameter rows of the layout's enemies).
  void LoadTestAreaScripts(tl_uint32 mapId, const tl_int32* logicIds, tl_int32 logicCount,
                           const tl_int32* battleIds, tl_int32 battleCount);

  AiThink* CreateAiThink(tl_uint32 blockMapId, void* owner, bool unlisted);
  void DestroyAiThink(AiThink* think);
  bool SendAiEvent(const AiEvent& event);
  // Offers a notification to every block AI in order, each to its thinks; whether any
  // think reacted.
  bool OfferNotification(const AiNotification& notification);

  bool RegisterGoal(tl_int32 id, const char* name);
  bool RegisterLogicFunc(tl_int32 id, const char* name, const char* second);
  bool RegisterCapsuleGoals(const LuabndFileCap* binder);
  // The common level alone, whatever the context block.
  bool RegisterCommonGoal(tl_int32 id, const char* name);
  bool RegisterCommonLogicFunc(tl_int32 id, const char* name, const char* second);
  GoalImpl* FindGoal(tl_int32 id) const;
  LogicEntry* FindLogicFunc(tl_int32 id) const;
  GoalImpl* FindCommonGoal(tl_int32 id) const;
  LogicEntry* FindCommonLogicFunc(tl_int32 id) const;
  bool SetGoalNoUpdate(tl_int32 id, bool on);
  bool SetGoalNoInterrupt(tl_int32 id, bool on);
  bool SetGoalUpdateTime(tl_int32 id, tl_float32 min, tl_float32 max);
  bool EnableComboAttackCancel(tl_int32 id);
  bool RegisterDebugGoalParam(tl_int32 id, tl_int32 index, const char* label, tl_int32 value);

  tl_int32 FindBlockIndex(tl_uint32 mapId) const;
  tl_int32 GetContextBlock() const { return contextBlock_; }
  void SetContextBlock(tl_int32 block);
  AiLuaMan* GetAiLuaMan() const { return lua_; }
  AiGlobalNames* GetGlobalNames() const { return names_; }
  void TickLuaCollector(tl_float32 dt);
  // The manager's value for a character's area (the spare index; -1 while unset).
  tl_int32 GetAreaValue() const { return spareIndex_; }
  // The time the manager's updates have run, for rate-limited reports.
  tl_float64 GetElapsed() const { return elapsed_; }

  tl_int32 GetAreaCount() const { return areaCount_; }
  tl_int32 GetBlockCount() const { return blockCount_; }
  WorldAreaAi* GetAreaAi(tl_int32 i);
  WorldBlockAi* GetBlockAi(tl_int32 i);
  AiPlatoonMan* GetPlatoonMan(tl_int32 block);
  ObjActCtrl* GetObjActCtrl(tl_int32 block);
  // Sounds for the AI, one record to every block's registry in block order (nothing for
  // key 0): a sound of a key with its scale and the two loudness values (AiSoundTargets.h).
  void AddSoundTarget(tl_int32 key, tl_int32 source, const tl_float32 position[4], tl_float32 scale,
                      tl_float32 loudness, tl_float32 loudnessAlt);
  // The sound of a special effect's state kind: 38 an illusion (type 4, key 10), 39, 176
  // and 177 soul-coin sounds (types 1, 2, 3, key 9); false for any other kind.
  bool AddSoundFromStateKind(tl_int32 stateKind, const tl_float32 position[4], tl_int32 source);
  // Every block's sources of the type to the listener; true with a listener and a block.
  bool CollectHeardSounds(AiSoundListenerBase* listener, tl_int8 type);
  WorldFileSource& GetFileSource() const { return *files_; }
  AiThinkMaker GetThinkMaker() const;
  const std::vector<FileCap*>& GetTestAreaScripts() const { return testScripts_; }
  LoadlistFileCap* GetTestAreaList() const { return testList_; }

  // Per-frame debug highlighting of every block: the character of each block's selected
  // AI gets its debug-selection bit.
  void DebugDraw();
  // Whether the think's character is that of the AI selected on its block's page.
  bool IsDebugSelected(AiThink* think);

  // The measuring hooks: a measurement of the key (goal id) in "AI Script Perf" or
  // "Path Perf" started and ended, or one sample in "AI Total  Perf" after a think.
  enum PerfTable : tl_int32 { kPerfScript = 0, kPerfPath = 1, kPerfTotal = 2, kPerfTables = 3 };
  void BeginPerf(PerfTable table, tl_int32 key, const char* name);
  void EndPerf(PerfTable table, tl_int32 key);
  void RecordTotalPerf(tl_int32 key, const char* name, tl_int64 ticks);
  AiScriptPerf* GetPerf(PerfTable table) const;

  // The debug pages: the root "WorldAiMan" (under the game's debug root) and its
  // "Common Goals" node; null without the debug menu.
  DbgMenuItemNode* GetDebugRoot() const { return debugRoot_; }
  DbgMenuItemNode* GetCommonGoalsNode() const { return commonGoals_; }
  // The draw bits of the AI think's debug drawing (bit 0 battle state, 1 goal, 2 entity
  // id, 3 door flag, 4 ladder flag) and its settings.
  tl_int32 debugDrawBits = 0;
  tl_float32 debugDrawDistance = 20.0f;
  bool onlyEnableDrawOnChr = false;
  // "Un Use hi quality path find", read by path finding.
  bool unUseHiQualityPathFind = false;

  // Checks (in debug builds) that the caller is on the manager's thread.
  void CheckThread() const;

  // What the manager has done, for tests and the program's report.
  struct DebugRecord {
    tl_int32 commonLoads = 0;    // common binders loaded without a failure
    tl_int32 blockLoads = 0;     // block binders run
    tl_int32 failedLoads = 0;    // binders with a failing part
    tl_int32 updates = 0;
    tl_int32 createdMemoryKB = 0;  // the AI state's memory before any script
  } debug;

 private:
  WorldInfo* world_;
  WorldFileSource* files_;
  tl_int32 areaCount_ = 0;
  tl_int32 blockCount_ = 0;
  tl_int32 spareIndex_ = -1;
  tl_int32 contextBlock_ = -1;
  AiLuaMan* lua_ = nullptr;
  AiGlobalNames* names_ = nullptr;
  AiGlobalNames::Entry** commonNames_[2] = {};
  FileCap* pendingCommon_[2] = {};
  void LoadPendingCommon();
  AiGoalTable goals_;
  AiLogicTable logics_;
  LoadlistFileCap* testList_ = nullptr;
  std::vector<FileCap*> testScripts_;
  tl_float64 elapsed_ = 0.0;
  std::thread::id owner_;
  void BuildDebugPage(DbgMenuNode* parent);
  void DeleteDebugPage();
  void AddCommonGoalLine(tl_int32 id);
  DbgMenuItemNode* debugRoot_ = nullptr;
  DbgMenuItemNode* commonGoals_ = nullptr;
  AiScriptPerf* perf_[kPerfTables] = {};
  alignas(WorldAreaAi) unsigned char areaStore_[9 * sizeof(WorldAreaAi)];
  alignas(WorldBlockAi) unsigned char blockStore_[27 * sizeof(WorldBlockAi)];
};

// Goal and logic tables: an entry made and entered unless the id is present (true when
// entered); deleting a table's entries.
bool EnterGoal(AiGoalTable& table, tl_int32 id, const char* name);
bool EnterLogic(AiLogicTable& table, tl_int32 id, const char* name, const char* second);
void ClearGoals(AiGoalTable& table);
void ClearLogics(AiLogicTable& table);

// The test area's loose-script ids: an id joins its list unless it is negative, above
// 999999 or already there. Its file is "dbgai:/out/%06d_logic.lua" (or "_battle.lua");
// false for an id outside 0..999999.
bool AddLooseScriptId(std::vector<tl_int32>& list, tl_int32 id);
bool LooseScriptPath(tl_int32 id, bool battle, tl_wchar* out, tl_int32 capacity);

}  // namespace NS_ZARN
