// Fuzz harness: script text from outside run in a fresh AI Lua state, with a think's
// AiScript object as the global "ai" and a goal's GoalLua object as "goal": scripts that
// call the registration functions and the two classes' methods with wrong counts and
// types get Lua errors, never a crash; whatever they register, the scripted goals and
// logics then run against the same state. One instruction budget covers the whole run,
// so scripts that loop without end stop; precompiled chunks are refused by the AI state.
#include <cstdint>
#include <cstdlib>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Extended/Lua/TLLua.h"
#include "Source/Ai/AiLuaMan.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/GoalImpl.h"
#include "Source/Ai/WorldAiManImpl.h"
#include "Source/Field/WorldRes.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapHooks.h"

// This program keeps the game's system heap (MemMan): the runtime classes of every module
// it links, the effect types among them, do not fit the kernel's default.
TL_SET_SYSTEM_HEAP_SIZE(0x80000, 128)

using namespace NS_ZARN;

namespace {

constexpr int kHookEvery = 1000;
constexpr std::uint64_t kBudget = 2000000;
std::uint64_t g_spent = 0;

void OutOfBudget(lua_State* L, lua_Debug* event) {
  g_spent += event->event == LUA_HOOKCOUNT ? kHookEvery : 1;
  if (g_spent > kBudget) luaL_error(L, "instruction budget spent");
}

template <class T>
void SetObject(TLLU::TLLua* lua, const char* name, T* object) {
  TLSC::TLScriptObjectHolder holder(lua->GetHeap(), lua->CreateObjectProxy(T::GetRuntimeClassStatic(), object));
  lua->SetGlobal(name, holder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static WorldInfoOwner* world = [] {
    TLTraceSetEnabled(false);
    auto* w = new WorldInfoOwner();
    const tl_uint32 ids[] = {0x0A000000, 0x0A010000};
    if (!w->BuildFromMapIds(ids, 2)) std::abort();
    return w;
  }();
  WorldAiManImpl* man = WorldAiManImpl::Create(world);
  if (!man || !man->GetAiLuaMan() || !man->GetAiLuaMan()->GetLua()) std::abort();
  TLLU::TLLua* lua = man->GetAiLuaMan()->GetLua();
  {
    AiThink think(nullptr, 0);
    think.SetupWithLogic(-1);
    GoalNode& goal = *think.GetTopGoal();
    SetObject(lua, "ai", &think.GetScript());
    SetObject(lua, "goal", &goal.GetLua());
    g_spent = 0;
    lua_sethook(lua->GetMainState(), &OutOfBudget, LUA_MASKCOUNT | LUA_MASKCALL, kHookEvery);
    man->SetContextBlock(static_cast<tl_int32>(size % 3) - 1);
    man->GetAiLuaMan()->LoadChunk("fuzz", data, static_cast<tl_uint32>(size));
    man->SetContextBlock(-1);
    // Every goal and logic the script registered runs once.
    for (tl_int32 block = -1; block < 2; ++block) {
      man->SetContextBlock(block);
      for (tl_int32 id = 0; id < 10000; id += 1) {
        if (GoalImpl* impl = man->FindGoal(id)) {
          impl->Activate(&think.GetScript(), &goal.GetLua());
          impl->Update(&think.GetScript(), &goal.GetLua(), 0.1f);
          impl->Interrupt(&think.GetScript(), &goal.GetLua());
          impl->Terminate(&think.GetScript(), &goal.GetLua());
        }
        if (LogicEntry* logic = man->FindLogicFunc(id)) {
          logic->CallPlan(&think.GetScript());
          logic->CallInterrupt(&think.GetScript(), &goal.GetLua());
        }
      }
    }
    man->SetContextBlock(-1);
    lua_sethook(lua->GetMainState(), nullptr, 0, 0);
  }
  WorldAiManImpl::Destroy();
  return 0;
}
