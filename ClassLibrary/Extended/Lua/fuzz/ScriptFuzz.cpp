// Fuzz harness: script text from outside, loaded and run through the engine's Lua
// state (base with the engine's coroutines, table, string and math libraries). The
// file and system libraries and the file loaders are left out. One budget covers the
// whole run, whatever thread spends it (a coroutine starts no budget of its own): every
// instruction costs one, every call more, since a native call (making a coroutine, say)
// can cost as much as many instructions. The engine's heap is a bounded one. So scripts
// that loop or grow without end stop. Precompiled chunks are the game's own build output, never data from
// outside, so inputs that begin with the binary signature are skipped.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Heap/TLDynamicHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLHeapStrategy.h"
#include "ClassLibrary/Extended/Lua/detail/LuaInternal.h"

namespace {

constexpr int kHookEvery = 1000;            // instructions between two looks at the budget
constexpr std::uint64_t kCallCost = 100;    // what one call costs
constexpr std::uint64_t kBudget = 4000000;  // what one run may spend, over all threads
constexpr std::size_t kHeapBytes = std::size_t(64) << 20;

std::uint64_t g_spent = 0;

// Threads made by a hooked thread inherit its hook: every one of them draws on the
// run's single budget, and once it is spent every thread stops at its next look.
void OutOfBudget(lua_State* L, lua_Debug* event) {
  g_spent += event->event == LUA_HOOKCOUNT ? kHookEvery : event->event == LUA_HOOKCALL ? kCallCost : 0;
  if (g_spent > kBudget) luaL_error(L, "instruction budget spent");
}

void Quiet(const char*) {}

TLKR::TLAllocator* BoundedHeap() {
  using Heap = TLKR::TLDynamicHeap<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLSingleThreadingPolicy>>;
  static unsigned char* buffer = static_cast<unsigned char*>(std::aligned_alloc(16, kHeapBytes));
  static Heap heap;
  static const bool ready = buffer && heap.SetupInBuffer(buffer, kHeapBytes);
  if (!ready) std::abort();
  return heap.GetAllocator();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[0] == 0x1B) return 0;
  TLKR::TLAllocator* heap = BoundedHeap();
  {
    TLLU::TLLua lua(heap, TLLU::kTLLuaBase | TLLU::kTLLuaTable | TLLU::kTLLuaString | TLLU::kTLLuaMath);
    lua.SetPrintOutput(&Quiet);
    lua.SetErrorOutput(&Quiet);
    lua.Execute("dofile = nil loadfile = nil require = nil", -1);
    g_spent = 0;
    lua_sethook(lua.GetMainState(), &OutOfBudget, LUA_MASKCOUNT | LUA_MASKCALL, kHookEvery);
    lua.ExecuteString("fuzz", reinterpret_cast<const char*>(data), static_cast<tl_int32>(size));
    // The state stays usable after whatever the script did.
    lua_sethook(lua.GetMainState(), nullptr, 0, 0);
    lua.Execute("local x = coroutine.wrap(function(a) return a + 1 end)(1)", -1);
  }
  // The engine gave back all it took.
  if (heap->CountBlocksInUse() != 0) std::abort();
  return 0;
}
