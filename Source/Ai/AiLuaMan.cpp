/*
 * Owns a Lua state, feeds it script text and calls its global functions with wrapped AI and goal
 * objects. Both loaders pass each chunk through LoadChunk and end in FinishLoad, while the three
 * public call forms all go through Call. Failures come back as false or a status code and are
 * traced through TraceFailureOnce, so a script that fails every frame does not flood the trace.
 */
#include "Source/Ai/AiLuaMan.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "ClassLibrary/Extended/Lua/TLLua.h"
#include "Source/Ai/AiScript.h"
#include "Source/Ai/GoalNode.h"
#include "Source/Ai/WorldAiManImpl.h"
#include "Source/ResFileKind/BinderFileCaps.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/ResFileKind/LoadlistFileCaps.h"
#include "Source/Res/Script/LuaResCap.h"

namespace NS_ZARN {

const tl_uint32 AiLuaMan::kLibraries = TLLU::kTLLuaBase | TLLU::kTLLuaTable | TLLU::kTLLuaString | TLLU::kTLLuaMath;

namespace {

// What AI scripts print is formatted and dropped: they write no text output.
void DropAiPrint(const char* text) {
  tl_wchar buffer[256];
  TLFormatW(buffer, 256, u"%hS", text ? text : "");
}

const char* const kApiClasses[] = {"AiScript", "GoalLua"};
const char* const kApiFunctions[] = {
    "REGISTER_GOAL",           "REGISTER_LOGIC_FUNC",       "REGISTER_DBG_GOAL_PARAM", "REGISTER_GOAL_NO_UPDATE",
    "REGISTER_GOAL_UPDATE_TIME", "REGISTER_GOAL_NO_INTERUPT", "ENABLE_COMBO_ATK_CANCEL",
};

}  // namespace

AiLuaMan::AiLuaMan() {
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  // The memory is taken separately from construction, so a lack of memory and a throwing
  // constructor are handled and traced apart.
  void* memory = TLAllocate(sizeof(TLLU::TLLua), alignof(TLLU::TLLua), heap);
  if (!memory) {
    TLTrace("the AI Lua state could not be made (no memory)\n");
    return;
  }
  try {
    lua_ = new (memory) TLLU::TLLua(heap, kLibraries);
  } catch (...) {
    // The constructor threw, so there is no object to destroy, only its memory to return.
    TLDeallocateToHeap(memory, heap);
    lua_ = nullptr;
    TLTrace("the AI Lua state could not be made\n");
    return;
  }
  // No native-library loader in the AI state; its print drops the text from the start.
  lua_->Execute("loadlib = nil", -1);
  lua_->SetPrintOutput(&DropAiPrint);
  // A class or function that cannot be registered is traced and skipped; the state stays usable
  // with the rest.
  for (const char* name : kApiClasses) {
    if (!lua_->RegisterClass(name)) TLTrace("AI Lua state: no runtime class %s to register\n", name);
  }
  for (const char* name : kApiFunctions) {
    if (!lua_->RegisterFunction(name)) TLTrace("AI Lua state: no function %s to register\n", name);
  }
}

AiLuaMan::~AiLuaMan() {
  // The debug page shows the state's memory use, so it goes before the state does.
  DeleteDebugPage();
  // Must be the same heap the constructor allocated from.
  if (lua_) TLDeleteToHeap(lua_, TLGetDefaultHeap());
  lua_ = nullptr;
}

void AiLuaMan::TraceFailureOnce(const char* what, const char* name, const char* detail) {
  // The kind is part of the key, so a chunk and a function of the same name each get their own
  // trace. A later failure of that name with another detail stays silent.
  const std::string key = std::string(what) + ":" + (name ? name : "");
  try {
    if (!traced_.insert(key).second) return;
  } catch (...) {
    // If the key cannot be stored, nothing is traced, since the message could then repeat without
    // end.
    return;
  }
  TLTrace("AI script %s %s failed: %s\n", what, name ? name : "(unnamed)", detail ? detail : "");
}

bool AiLuaMan::LoadChunk(const char* name, const void* bytes, tl_uint32 size) {
  if (!lua_ || !bytes) return false;
  const char* begin = static_cast<const char*>(bytes);
  // Precompiled chunks are never loaded: the interpreter does not check their code.
  if (size > 0 && begin[0] == '\x1b') {
    TraceFailureOnce("chunk", name, "a precompiled chunk is not loaded");
    return false;
  }
  // The end pointer marks one past the last byte, so the text needs no terminator.
  const tl_int32 code = lua_->ExecuteBuffer(name ? name : "", begin, begin + size);
  if (code == 0) return true;
  TraceFailureOnce("chunk", name, lua_->GetErrorString(code));
  return false;
}

bool AiLuaMan::LoadChunk(const LuaResCap* chunk) {
  if (!chunk) return false;
  // The chunk's name as narrow text (characters outside ASCII as "?").
  char name[256];
  tl_uint32 n = 0;
  // The n + 1 test keeps a place for the terminator, so at most 255 characters are copied and
  // longer names are cut.
  for (const tl_wchar* p = chunk->GetName(); p && *p && n + 1 < sizeof(name); ++p) {
    name[n++] = *p < 0x80 ? static_cast<char>(*p) : '?';
  }
  name[n] = 0;
  return LoadChunk(name, chunk->GetBegin(), chunk->GetSize());
}

void AiLuaMan::FinishLoad() {
  // A step of 0 with force collects at once and restarts the countdown at the full interval.
  UpdateCollection(0.0f, true);
  if (lua_) lua_->SetPrintOutput(&DropAiPrint);
}

bool AiLuaMan::LoadBinder(const LuabndFileCap* binder) {
  if (!binder) return false;
  // Only ever lowered: one failure does not stop the remaining chunks from loading.
  bool ok = true;
  if (binder->GetTableRecordCount() > 0) {
    WorldAiManImpl* man = WorldAiManImpl::GetInstance();
    // A missing manager counts as a failure, but the chunks below are still loaded.
    if (!man || !man->RegisterCapsuleGoals(binder)) ok = false;
  }
  // The entries after the first group (inner ids below 1000) are those of ids 1000 to
  // 999999; ids of 1000000 and above have no entry.
  const tl_int32 first = binder->GetLowIdCount();
  const tl_int32 second = binder->GetHighIdCount();
  // The second group follows the first in the index: with counts 3 and 5, indices 3 to 7 run.
  for (tl_int32 i = first; i < first + second; ++i) {
    const LuaResCap* chunk = binder->GetScript(i);
    // An entry without a script is skipped and does not count as a failure.
    if (!chunk) continue;
    if (!LoadChunk(chunk)) ok = false;
  }
  FinishLoad();
  return ok;
}

bool AiLuaMan::LoadResourceList(const LoadlistFileCap* list) {
  if (!list) return false;
  for (tl_int32 i = 0; i < list->GetLineCount(); ++i) {
    const LoadlistFileCap::Entry* entry = list->GetEntry(i);
    if (!entry || entry->kind != LoadlistFileCap::kLua || !entry->capsule) continue;
    const LuaFileCap* file =
        TLRF::TLRuntimeClassDynamicCast<LuaFileCap>(entry->capsule->GetRuntimeClass(), entry->capsule);
    // The cast gives null for a capsule of another class, which is skipped. LoadChunk's result is
    // dropped, so a failure here shows only in the trace.
    if (file) LoadChunk(file->GetResource());
  }
  FinishLoad();
  return false;
}

void AiLuaMan::UpdateCollection(tl_float32 step, bool force) {
  collectionTimer_ -= step;
  if (collectionTimer_ > 0.0f && !force) return;
  // The overshoot is not carried over. With an interval of 0.5 and steps of 0.2 the timer reaches
  // 0.3, 0.1, then -0.1: the third call collects and starts again from 0.5.
  collectionTimer_ = kCollectionInterval;
  if (!lua_) return;
  lua_->CollectGarbage();
  ++collections_;
}

tl_int32 AiLuaMan::GetMemoryUsageKB() const { return lua_ ? lua_->GetMemoryUsage() : 0; }

// Builds the arguments in a fixed order: AI object, then goal, then number. withGoal is separate
// from goal because a null goal still takes its place in the list, which keeps the number in third
// position.
tl_int32 AiLuaMan::Call(TLSC::TLScriptCallResult& out, const char* name, AiScript* ai, bool withGoal, GoalLua* goal,
                        const tl_float64* value) {
  if (!lua_ || !name) return TLSC::kTLScriptRuntimeError;
  try {
    TLKR::TLAllocator* heap = lua_->GetHeap();
    TLSC::TLScriptArgumentList arguments(heap);
    // A null ai becomes a null object of the AiScript class, so the script still receives a first
    // argument.
    TLSC::TLScriptObjectHolder self(
        heap, lua_->CreateObjectProxy(ai ? ai->GetRuntimeClass() : AiScript::GetRuntimeClassStatic(), ai));
    if (!self.Get()) return TLSC::kTLScriptMemoryError;
    arguments.push_back(self.Get());
    // Declared outside the blocks that fill them, so the holders keep their proxies until the call
    // is over.
    TLSC::TLScriptObjectHolder second;
    TLSC::TLScriptObjectHolder number;
    if (withGoal) {
      // The script gets a handle of its own on this use of the goal's node, which it owns
      // (its collector frees it): a handle a script keeps addresses nothing once the node
      // went back to the pool, even after the node took the next goal. An absent goal is
      // a null object of its class.
      GoalNode* node = goal ? goal->GetGoal() : nullptr;
      if (node) {
        void* memory = TLAllocate(sizeof(GoalLua), 16, heap);
        if (!memory) return TLSC::kTLScriptMemoryError;
        // The generation is taken now, which ties the handle to the node's present use.
        GoalLua* ticket = ::new (memory) GoalLua(node, node->GetGeneration());
        second = TLSC::TLScriptObjectHolder(heap, lua_->CreateOwnedObjectProxy(GoalLua::GetRuntimeClassStatic(), ticket));
        if (!second.Get()) {
          // No proxy was made to take ownership, so the ticket is still ours. It was built with
          // placement new, hence the explicit destructor call before the memory is freed.
          ticket->~GoalLua();
          TLDeallocate(memory);
          return TLSC::kTLScriptMemoryError;
        }
      } else {
        second = TLSC::TLScriptObjectHolder(heap, lua_->CreateObjectProxy(GoalLua::GetRuntimeClassStatic(), nullptr));
      }
      if (!second.Get()) return TLSC::kTLScriptMemoryError;
      arguments.push_back(second.Get());
    }
    // A pointer, so that null means no number at all, while 0.0 is still passed as an argument.
    if (value) {
      number = TLSC::TLScriptObjectHolder(heap, lua_->CreateNumberProxy(*value));
      if (!number.Get()) return TLSC::kTLScriptMemoryError;
      arguments.push_back(number.Get());
    }
    lua_->Call(out, name, arguments);
  } catch (...) {
    // Catches what building the arguments or making the call throws, so no exception from them
    // reaches the goals and logics that call in.
    TraceFailureOnce("function", name, "the call could not be made");
    return TLSC::kTLScriptInternalError;
  }
  // Only the trace is limited to the first failure; the code is returned every time.
  if (out.GetCode() != 0) TraceFailureOnce("function", name, lua_->GetErrorString(out.GetCode()));
  return out.GetCode();
}

tl_int32 AiLuaMan::CallScriptWithAi(TLSC::TLScriptCallResult& out, const char* name, AiScript* ai) {
  return Call(out, name, ai, false, nullptr, nullptr);
}

tl_int32 AiLuaMan::CallScriptWithAiGoal(TLSC::TLScriptCallResult& out, const char* name, AiScript* ai, GoalLua* goal) {
  return Call(out, name, ai, true, goal, nullptr);
}

tl_int32 AiLuaMan::CallScriptWithAiGoalNumber(TLSC::TLScriptCallResult& out, const char* name, AiScript* ai,
                                              GoalLua* goal, tl_float64 value) {
  // The address of the parameter is enough, as Call reads it before returning.
  return Call(out, name, ai, true, goal, &value);
}

}  // namespace NS_ZARN
