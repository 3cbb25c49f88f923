// A script loop calling native code, through the reflection binding and through the
// plain Lua C API, in the same run: a free function int(int, int) against a C
// function pushed with lua_pushcfunction, and a method int(int) on a reflected object
// against a C function stored in a table and called with the same colon syntax. The
// "ratio" counter is reflected time over plain time (below 1: faster). A third case
// shows what Lua alone adds to a method call on a userdata; a fourth sets the
// reflected method beside a hand-written userdata method that checks self and its
// argument (luaL_checkudata, luaL_checknumber).
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <memory>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "ClassLibrary/Core/Kernel/Heap/TLHeapStrategy.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Extended/Lua/TLLua.h"

namespace luabench {

constexpr int kCalls = 200000;
constexpr tl_uint32 kHeapBytes = 16u << 20;

int BenchAdd(int a, int b) { return a + b; }

struct BenchCounter {
  TL_DECLARE_RUNTIME_CLASS();
  virtual ~BenchCounter() {}
  int Add(int n) { return value += n; }
  int value = 0;
};

TL_IMPLEMENT_RUNTIME_CLASS(BenchCounter, "BenchCounter");
TL_RUNTIME_CONSTRUCTOR(BenchCounter, "BenchCounter");
TL_RUNTIME_METHOD(BenchCounter, "Add", &BenchCounter::Add);
TL_RUNTIME_FUNCTION("BenchAdd", &BenchAdd);

int PlainAdd(lua_State* L) {
  lua_pushnumber(L, static_cast<lua_Number>(static_cast<int>(lua_tonumber(L, 1)) + static_cast<int>(lua_tonumber(L, 2))));
  return 1;
}

int plainValue = 0;
int PlainMethod(lua_State* L) {
  plainValue += static_cast<int>(lua_tonumber(L, 2));
  lua_pushnumber(L, plainValue);
  return 1;
}

// A method as a hand-written binding of an object writes it: self checked to be a
// userdata of its type, the argument checked to be a number.
struct PlainCounter {
  int value;
};
int CheckedMethod(lua_State* L) {
  PlainCounter* self = static_cast<PlainCounter*>(luaL_checkudata(L, 1, "PlainCounter"));
  self->value += static_cast<int>(luaL_checknumber(L, 2));
  lua_pushnumber(L, self->value);
  return 1;
}

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e9 + ts.tv_nsec;
}

// With a userdata and its metatable on top: the metatable's "__index" gets a table
// whose "Add" is method, and the userdata becomes the global name.
void SetUserdataMethod(lua_State* L, const char* name, lua_CFunction method) {
  lua_newtable(L);
  lua_pushcfunction(L, method);
  lua_setfield(L, -2, "Add");
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_setglobal(L, name);
}

// A Lua engine on a locked regular heap of its own, registered with the heap manager.
struct Engine {
  typedef TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy> Strategy;
  static Engine* Resolve(Engine* self) { return self; }
  static tl_int32 IdOf(Engine* self) { return self->id; }
  static TLKR::TLAllocatorCapabilities CapabilitiesOf(tl_uint32) { return 0x73; }
  Strategy& GetStrategy() { return strategy; }

  Engine() : storage(kHeapBytes), id(TLKR::TLHeapManager::AllocateHeapId()), allocator(this) {
    strategy.CreateLock();
    ok = strategy.SetupHeap(storage.data(), kHeapBytes, 0) &&
         TLKR::TLHeapManager::RegisterHeapArea(&allocator, storage.data(), kHeapBytes);
    if (!ok) return;
    lua = std::make_unique<TLLU::TLLua>(&allocator, TLLU::kTLLuaAllLibraries);
    ok = lua->RegisterClass("BenchCounter") && lua->RegisterFunction("BenchAdd");
    lua_State* L = lua->GetMainState();
    lua_pushcfunction(L, &PlainAdd);
    lua_setglobal(L, "PlainAdd");
    lua_newtable(L);
    lua_pushcfunction(L, &PlainMethod);
    lua_setfield(L, -2, "Add");
    lua_setglobal(L, "plain");
    lua_newuserdata(L, 16);
    lua_newtable(L);
    SetUserdataMethod(L, "udata", &PlainMethod);
    static_cast<PlainCounter*>(lua_newuserdata(L, sizeof(PlainCounter)))->value = 0;
    luaL_newmetatable(L, "PlainCounter");
    SetUserdataMethod(L, "checked", &CheckedMethod);
    ok = ok && lua->Execute("counter = BenchCounter()", -1) == 0;
  }
  ~Engine() {
    lua.reset();
    TLKR::TLHeapManager::UnregisterHeapArea(&allocator);
    strategy.DestroyLock();
  }

  // Runs a chunk; its time in nanoseconds, or a negative value on failure.
  double Time(const char* chunk) {
    const double start = Now();
    if (lua->Execute(chunk, -1) != 0) return -1;
    return Now() - start;
  }

  std::vector<unsigned char> storage;
  Strategy strategy;
  tl_int32 id;
  bool ok = false;
  TLKRD::HeapAllocator<Engine> allocator;
  std::unique_ptr<TLLU::TLLua> lua;
};

void Compare(benchmark::State& state, const char* reflectedCall, const char* plainCall) {
  Engine engine;
  if (!engine.ok) {
    state.SkipWithError("engine set-up failed");
    return;
  }
  char reflected[256], plain[256];
  std::snprintf(reflected, sizeof reflected, "local s = 0 for i = 1, %d do s = %s end", kCalls, reflectedCall);
  std::snprintf(plain, sizeof plain, "local s = 0 for i = 1, %d do s = %s end", kCalls, plainCall);
  double reflectedTime = 0, plainTime = 0;
  for (auto _ : state) {
    const double r = engine.Time(reflected);
    const double p = engine.Time(plain);
    if (r < 0 || p < 0) {
      state.SkipWithError("a chunk failed");
      return;
    }
    reflectedTime += r;
    plainTime += p;
  }
  const double calls = double(kCalls) * static_cast<double>(state.iterations());
  state.counters["ns_per_call"] = reflectedTime / calls;
  state.counters["plain_ns_per_call"] = plainTime / calls;
  state.counters["ratio"] = plainTime > 0 ? reflectedTime / plainTime : 0;
}

void FreeFunction(benchmark::State& s) { Compare(s, "BenchAdd(i, 1)", "PlainAdd(i, 1)"); }
void Method(benchmark::State& s) { Compare(s, "counter:Add(1)", "plain:Add(1)"); }

// What Lua itself adds for a method reached through a userdata's metatable: the same
// plain C function as plain:Add, on a userdata whose "__index" table holds it.
void PlainUserdataMethod(benchmark::State& s) { Compare(s, "udata:Add(1)", "plain:Add(1)"); }

// The reflected method against a hand-written method of a userdata object that checks
// self and its argument, as a binding through the plain C API does.
void MethodVsCheckedUserdata(benchmark::State& s) { Compare(s, "counter:Add(1)", "checked:Add(1)"); }

// Coroutines made and collected in bulk: the engine finds each one's record when its
// userdata is collected, so the time per coroutine stays flat as the count grows.
void CoroutinesMadeAndCollected(benchmark::State& state) {
  Engine engine;
  if (!engine.ok) {
    state.SkipWithError("engine set-up failed");
    return;
  }
  char chunk[256];
  std::snprintf(chunk, sizeof chunk,
                "local list = {} for i = 1, %d do list[i] = coroutine.create(function() end) end "
                "list = nil collectgarbage() collectgarbage()",
                static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (engine.lua->Execute(chunk, -1) != 0 || engine.lua->GetCoroutineCount() != 0) {
      state.SkipWithError("a chunk failed");
      return;
    }
  }
  state.counters["ns_per_coroutine"] = benchmark::Counter(
      static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(CoroutinesMadeAndCollected)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(FreeFunction)->Unit(benchmark::kMillisecond);
BENCHMARK(Method)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainUserdataMethod)->Unit(benchmark::kMillisecond);
BENCHMARK(MethodVsCheckedUserdata)->Unit(benchmark::kMillisecond);

}  // namespace luabench
