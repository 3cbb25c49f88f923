// Fuzz harness: script text from outside, loaded and run through the engine's Lua
// state (base with the engine's coroutines, table, string and math libraries). The
// file and system libraries and the file loaders are left out, and an instruction
// budget ends scripts that loop. Precompiled chunks are the game's own build output,
// never data from outside, so inputs that begin with the binary signature are skipped.
#include <cstdint>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Extended/Lua/detail/LuaInternal.h"

namespace {

void OutOfBudget(lua_State* L, lua_Debug*) { luaL_error(L, "instruction budget spent"); }

void Quiet(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[0] == 0x1B) return 0;
  TLLU::TLLua lua(TLGetRuntimeHeap(), TLLU::kTLLuaBase | TLLU::kTLLuaTable | TLLU::kTLLuaString | TLLU::kTLLuaMath);
  lua.SetPrintOutput(&Quiet);
  lua.SetErrorOutput(&Quiet);
  lua.Execute("dofile = nil loadfile = nil require = nil", -1);
  lua_sethook(lua.GetMainState(), &OutOfBudget, LUA_MASKCOUNT, 200000);
  lua.ExecuteString("fuzz", reinterpret_cast<const char*>(data), static_cast<tl_int32>(size));
  // The state stays usable after whatever the script did.
  lua.Execute("local x = coroutine.wrap(function(a) return a + 1 end)(1)", -1);
  return 0;
}
