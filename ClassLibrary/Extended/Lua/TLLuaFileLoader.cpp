// The engine's loader of script files: "loadfile" and "dofile" read their chunks
// through the engine's file system, 512 bytes at a time.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "ClassLibrary/Extended/Lua/detail/LuaInternal.h"

namespace TLLP {

namespace {

// One open script file. Plain data only: the interpreter may unwind past it.
struct ScriptFile {
  int descriptor;
  bool atEnd;
  tl_int32 lastError;  // 0, or negative after a failed read
  int errorNumber;     // the system's error number of the failure
  const char* chunkName;
  LuaChunkHook hook;
  TLSC::TLScriptListener* listener;
  char buffer[512];
};

// The file system's part: open, read, close.
bool OpenScriptFile(ScriptFile& file, const char* name) {
  file.descriptor = ::open(name, O_RDONLY | O_CLOEXEC);
  if (file.descriptor < 0) {
    file.errorNumber = errno;
    file.lastError = -4;
    return false;
  }
  return true;
}

tl_int32 ReadScriptFile(ScriptFile& file, void* buffer, tl_uint32 size) {
  for (;;) {
    const ssize_t n = ::read(file.descriptor, buffer, size);
    if (n > 0) return static_cast<tl_int32>(n);
    if (n == 0) {
      file.atEnd = true;
      return 0;
    }
    if (errno == EINTR) continue;
    file.errorNumber = errno;
    file.lastError = -4;
    file.atEnd = true;
    return 0;
  }
}

void CloseScriptFile(ScriptFile& file) {
  if (file.descriptor >= 0) ::close(file.descriptor);
  file.descriptor = -1;
}

void Notify(const ScriptFile& file, const void* data, tl_uint32 length) {
  try {
    if (file.hook) file.hook(file.chunkName, data, length);
    if (file.listener) file.listener->OnChunkData(file.chunkName, data, length);
  } catch (...) {
  }
}

const char* ReadBlock(lua_State*, void* ud, size_t* size) {
  ScriptFile* file = static_cast<ScriptFile*>(ud);
  *size = 0;
  if (file->atEnd) return nullptr;
  const tl_int32 n = ReadScriptFile(*file, file->buffer, sizeof(file->buffer));
  if (n <= 0) return nullptr;
  *size = static_cast<size_t>(n);
  Notify(*file, file->buffer, static_cast<tl_uint32>(n));
  return file->buffer;
}

// Replaces the chunk name at nameIndex by the message of the file error.
int FileError(lua_State* L, int nameIndex, int errorNumber) {
  const char* name = lua_tostring(L, nameIndex) + 1;
  lua_pushfstring(L, "cannot read %s: %s", name, std::strerror(errorNumber));
  lua_remove(L, nameIndex);
  return 2;
}

}  // namespace

int LoadScriptFile(lua_State* L, const char* fileName) {
  ScriptFile file;
  file.descriptor = -1;
  file.atEnd = false;
  file.lastError = 0;
  file.errorNumber = 0;
  TLLU::TLLua* engine = FindEngine(L);
  file.hook = GetChunkHook(L);
  file.listener = engine->GetListener();

  const int nameIndex = lua_gettop(L) + 1;
  if (!fileName) {
    // Standard input is not a script source here.
    lua_pushliteral(L, "=stdin");
    return FileError(L, nameIndex, ENOENT);
  }
  lua_pushfstring(L, "@%s", fileName);
  file.chunkName = lua_tostring(L, nameIndex);
  if (!OpenScriptFile(file, fileName)) return FileError(L, nameIndex, file.errorNumber);

  Notify(file, nullptr, 0);
  const int status = lua_load(L, &ReadBlock, &file, file.chunkName);
  CloseScriptFile(file);
  try {
    if (file.listener) file.listener->OnChunkEnd(file.chunkName);
  } catch (...) {
  }
  if (file.lastError < 0) {
    lua_settop(L, nameIndex);
    return FileError(L, nameIndex, file.errorNumber);
  }
  lua_remove(L, nameIndex);
  return ToClassicStatus(status);
}

namespace {

int LoadFileBody(lua_State* L, LuaRaise&) {
  const char* name = luaL_optstring(L, 1, nullptr);
  if (LoadScriptFile(L, name) == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;  // nil, message
}

int DoFileBody(lua_State* L, LuaRaise&) {
  const char* name = luaL_optstring(L, 1, nullptr);
  const int n = lua_gettop(L);
  if (LoadScriptFile(L, name) != 0) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - n;
}

}  // namespace

void InstallFileLoader(lua_State* L) {
  lua_pushcfunction(L, &LuaEntry<&LoadFileBody>);
  lua_setglobal(L, "loadfile");
  lua_pushcfunction(L, &LuaEntry<&DoFileBody>);
  lua_setglobal(L, "dofile");
}

}  // namespace TLLP
