// What scripts written for the classic interpreter expect and this build lacks:
// "table.setn" with its companion "table.getn", and the global "loadlib", which
// refuses to load native libraries.
#include "ClassLibrary/Extended/Lua/detail/LuaInternal.h"

namespace TLLP {

namespace {

// The registry key of the weak-keyed table of sizes set on tables without a numeric "n".
char sizesKey;

void PushSizes(lua_State* L) {
  lua_pushlightuserdata(L, &sizesKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_newtable(L);
  lua_pushliteral(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, &sizesKey);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// The table's numeric "n" field when it is not negative, else -1.
lua_Number FieldN(lua_State* L, int t) {
  lua_pushliteral(L, "n");
  lua_rawget(L, t);
  const lua_Number n = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1;
  lua_pop(L, 1);
  return n;
}

int SetN(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const int n = luaL_checkint(L, 2);
  if (FieldN(L, 1) >= 0) {
    lua_pushliteral(L, "n");
    lua_pushnumber(L, n);
    lua_rawset(L, 1);
  } else {
    PushSizes(L);
    lua_pushvalue(L, 1);
    lua_pushnumber(L, n);
    lua_rawset(L, -3);
  }
  return 0;
}

int GetN(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const lua_Number field = FieldN(L, 1);
  if (field >= 0) {
    lua_pushnumber(L, field);
    return 1;
  }
  PushSizes(L);
  lua_pushvalue(L, 1);
  lua_rawget(L, -2);
  if (lua_isnumber(L, -1)) return 1;
  lua_pushnumber(L, static_cast<lua_Number>(lua_objlen(L, 1)));
  return 1;
}

int LoadLib(lua_State* L) {
  lua_pushnil(L);
  lua_pushliteral(L, "dynamic libraries not enabled; check your Lua installation");
  lua_pushliteral(L, "absent");
  return 3;
}

}  // namespace

void InstallClassicTableSize(lua_State* L) {
  lua_getglobal(L, LUA_TABLIBNAME);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushcfunction(L, &SetN);
  lua_setfield(L, -2, "setn");
  lua_pushcfunction(L, &GetN);
  lua_setfield(L, -2, "getn");
  lua_pop(L, 1);
}

void InstallLoadLib(lua_State* L) {
  lua_pushcfunction(L, &LoadLib);
  lua_setglobal(L, "loadlib");
}

}  // namespace TLLP
