// Fuzz harness: script text from outside run in the event Lua state, with the event proxy
// as the global "proxy" and a handler call's parameter block as "param": scripts that
// call the proxy's methods with wrong counts and types get Lua errors, never a crash. One
// instruction budget covers the whole run, so scripts that loop without end stop; the
// proxy's Lua state is made fresh for every input. Precompiled chunks are the game's own
// build output, never data from outside: inputs with the binary signature are skipped.
// Around the proxy stands the event side of a world without its neighbours: the event
// manager with the observer and the action-button prompt manager, whose pass and update
// run after each script (the registration and prompt functions reach them).
#include <cstdint>
#include <cstdlib>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Extended/Lua/TLLua.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Event/ScriptCallParam.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventProxy.h"

using namespace NS_ZARN;

namespace {

constexpr int kHookEvery = 1000;
constexpr std::uint64_t kCallCost = 100;
constexpr std::uint64_t kBudget = 4000000;
std::uint64_t g_spent = 0;

void OutOfBudget(lua_State* L, lua_Debug* event) {
  g_spent += event->event == LUA_HOOKCOUNT ? kHookEvery : event->event == LUA_HOOKCALL ? kCallCost : 0;
  if (g_spent > kBudget) luaL_error(L, "instruction budget spent");
}

void Quiet(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[0] == 0x1B) return 0;
  static const bool ready = [] {
    TLTraceSetEnabled(false);
    EventPlayState::Create();
    ZarnEventFlagManImp::Create();
    ZarnEventActManImp::Create();
    CreateEventMan();
    return ZarnEventMan::GetInstance() != nullptr;
  }();
  if (!ready) std::abort();
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  man->observer = CreateZarnEventObserver();
  ZarnEventProxy proxy(TLGetDefaultHeap());
  TLLU::TLLua* lua = proxy.GetLua();
  if (!lua) std::abort();
  proxy.Initialize(EventPlayState::GetInstance());
  lua->SetPrintOutput(&Quiet);
  lua->SetErrorOutput(&Quiet);
  lua->Execute("dofile = nil loadfile = nil", -1);
  ScriptCallParam param(true, 1, 2, 3, 4);
  {
    TLSC::TLScriptObjectHolder self(TLGetDefaultHeap(),
                                    lua->CreateObjectProxy(ZarnEventProxy::GetRuntimeClassStatic(), &proxy));
    TLSC::TLScriptObjectHolder block(TLGetDefaultHeap(),
                                     lua->CreateObjectProxy(ScriptCallParam::GetRuntimeClassStatic(), &param));
    lua->SetGlobal("proxy", self);
    lua->SetGlobal("param", block);
  }
  g_spent = 0;
  lua_sethook(lua->GetMainState(), &OutOfBudget, LUA_MASKCOUNT | LUA_MASKCALL, kHookEvery);
  lua->ExecuteString("fuzz", reinterpret_cast<const char*>(data), static_cast<tl_int32>(size));
  // Whatever the script registered, a message of every kind dispatches without a crash.
  for (tl_int32 kind = 0; kind <= ZarnEventProxy::kLastMessageKind; ++kind) {
    proxy.GetMsgMap().Dispatch(kind, 0, 0, 0, lua, &proxy, 0, false);
  }
  man->observer->Update(&proxy, 1.0f / 30);
  ZarnEventActManImp::GetInstance()->Update(1.0f / 30);
  lua_sethook(lua->GetMainState(), nullptr, 0, 0);
  DestroyZarnEventObserver(man->observer);
  man->observer = nullptr;
  return 0;
}
