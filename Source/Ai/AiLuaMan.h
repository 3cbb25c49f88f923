// The AI Lua manager: the one Lua state of every AI script, with the classes "AiScript"
// and "GoalLua" and the seven registration functions visible in it; the loading of the
// chunks of an AI script binder (only its inner ids 1000..999999 run, after its goal
// registration table); the collection countdown; and the three call forms with which
// goals and logics call script functions.
//
// The state opens base (with coroutine), table, string and math, never io, os or debug,
// and its print drops the text. A chunk or function that fails is traced once by name.
//
// One thread: every call into the state comes from the world AI manager's thread.
#pragma once

#include <set>
#include <string>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLLU {
class TLLua;
}
namespace TLSC {
class TLScriptCallResult;
}

namespace NS_ZARN {

class AiScript;
class DbgMenuItemNode;
class DbgMenuNode;
class FileCap;
class GoalLua;
class LoadlistFileCap;
class LuaResCap;
class LuabndFileCap;

class AiLuaMan {
 public:
  static constexpr tl_float32 kCollectionInterval = 0.5f;
  // The libraries of the AI state (base with coroutine, table, string, math).
  static const tl_uint32 kLibraries;

  // Makes the state and registers the API; without a state (no memory) every operation
  // answers as if its chunk or function had failed.
  AiLuaMan();
  ~AiLuaMan();
  AiLuaMan(const AiLuaMan&) = delete;
  AiLuaMan& operator=(const AiLuaMan&) = delete;

  TLLU::TLLua* GetLua() const { return lua_; }

  // Loads and runs one chunk of script text under its narrow name; false when it failed
  // (a precompiled chunk is refused).
  bool LoadChunk(const LuaResCap* chunk);
  bool LoadChunk(const char* name, const void* bytes, tl_uint32 size);
  // The binder's goal registration table first (through the world AI manager), then its
  // chunks of inner ids 1000..999999 in order; then a forced collection and the print
  // handler. True when nothing failed.
  bool LoadBinder(const LuabndFileCap* binder);
  bool LoadBundle(const LuabndFileCap* binder) { return LoadBinder(binder); }
  // Every script entry (kind 14) of a load list, then as LoadBinder; always false.
  bool LoadResourceList(const LoadlistFileCap* list);
  bool LoadBundleList(const LoadlistFileCap* list) { return LoadResourceList(list); }

  // The countdown: lowered by step; at or below 0, or when forced, back to the interval
  // and one full collection.
  void UpdateCollection(tl_float32 step, bool force);
  tl_float32 GetCollectionTimer() const { return collectionTimer_; }
  tl_uint32 GetCollectionCount() const { return collections_; }
  tl_int32 GetMemoryUsageKB() const;

  // Calls the global function with the AI object, with it and the goal object, or with
  // both and a number. The status is 0 when the call was made, else a positive code.
  tl_int32 CallScriptWithAi(TLSC::TLScriptCallResult& out, const char* name, AiScript* ai);
  tl_int32 CallScriptWithAiGoal(TLSC::TLScriptCallResult& out, const char* name, AiScript* ai, GoalLua* goal);
  tl_int32 CallScriptWithAiGoalNumber(TLSC::TLScriptCallResult& out, const char* name, AiScript* ai, GoalLua* goal,
                                      tl_float64 value);

  // Traces the failure of a chunk or function the first time for each name.
  void TraceFailureOnce(const char* what, const char* name, const char* detail);

  // The page "AiLuaMan" under the parent: area index and number, the collection timer,
  // the state's memory and the two buttons; nothing without a parent or when built.
  void BuildDebugPage(DbgMenuNode* parent);
  void DeleteDebugPage();
  DbgMenuItemNode* GetDebugPage() const { return debugPage_; }
  // The buttons' action: 100 calls the global "_COMMON_Test" without arguments.
  void DebugButton(tl_int32 value);

  tl_int32 worldAreaIndex = 0;
  tl_int32 areaNo = 0;

 private:
  tl_int32 Call(TLSC::TLScriptCallResult& out, const char* name, AiScript* ai, bool withGoal, GoalLua* goal,
                const tl_float64* value);
  void FinishLoad();

  TLLU::TLLua* lua_ = nullptr;
  tl_float32 collectionTimer_ = kCollectionInterval;
  tl_uint32 collections_ = 0;
  std::set<std::string> traced_;
  DbgMenuItemNode* debugPage_ = nullptr;
};

}  // namespace NS_ZARN
