// Table reads, writes and comparisons that native code makes outside any script run.
// They may call a script's metamethods, whose errors must not end the process: each
// runs under a protected call, and an error goes to the engine's error output.
#include "ClassLibrary/Extended/Lua/detail/LuaInternal.h"

namespace TLLP {

namespace {

int GetTableFunction(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}

int SetTableFunction(lua_State* L) {
  lua_settable(L, 1);
  return 0;
}

int EqualFunction(lua_State* L) {
  lua_pushboolean(L, lua_equal(L, 1, 2));
  return 1;
}

// Calls f with the n values on top of L; false (and the message reported) on error.
bool CallProtected(lua_State* L, lua_CFunction f, int n, int results) {
  lua_pushcfunction(L, f);
  lua_insert(L, -(n + 1));
  if (lua_pcall(L, n, results, 0) == 0) return true;
  FindEngine(L)->ReportError(lua_tostring(L, -1));
  lua_pop(L, 1);
  return false;
}

}  // namespace

void SafeGetTable(lua_State* L) {
  if (!CallProtected(L, &GetTableFunction, 2, 1)) lua_pushnil(L);
}

void SafeSetTable(lua_State* L) { CallProtected(L, &SetTableFunction, 3, 0); }

bool SafeEqual(lua_State* L, int a, int b) {
  const int top = lua_gettop(L);
  if (a < 0 && a > LUA_REGISTRYINDEX) a = top + a + 1;
  if (b < 0 && b > LUA_REGISTRYINDEX) b = top + b + 1;
  lua_pushvalue(L, a);
  lua_pushvalue(L, b);
  const bool equal = CallProtected(L, &EqualFunction, 2, 1) && lua_toboolean(L, -1);
  lua_settop(L, top);
  return equal;
}

void SafeGetGlobal(lua_State* L, const char* name) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_pushstring(L, name);
  SafeGetTable(L);
}

void SafeSetGlobal(lua_State* L, const char* name) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_insert(L, -2);
  lua_pushstring(L, name);
  lua_insert(L, -2);
  SafeSetTable(L);
}

}  // namespace TLLP
