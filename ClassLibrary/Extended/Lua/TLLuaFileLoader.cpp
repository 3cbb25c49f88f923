// The engine's loader of script files: "loadfile" and "dofile" read their chunks
// through the engine's file system, 512 bytes at a time.
#include <cerrno>
#include <cstring>
#include <new>

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/Lua/detail/LuaInternal.h"

namespace TLLP {

namespace {

// One open script file. Plain data only: the interpreter may unwind past it.
struct ScriptFile {
  TLKR::TLAllocator* heap;
  TLIO::TLFileHandle* handle;
  TLIO::TLFileInputStream* stream;
  // Set by the first read that yields no bytes, so ReadBlock does not go back to a stream that has
  // ended or failed.
  bool atEnd;
  tl_int32 lastError;  // 0, or negative after a failed read
  int errorNumber;     // the system's error number of the failure
  const char* chunkName;
  LuaChunkHook hook;
  TLSC::TLScriptListener* listener;
  char buffer[512];
};

// Tells something only if errno was set to 0 before the call that failed; the fallback covers
// failures that leave it at 0.
int CurrentErrorNumber(int fallback) { return errno != 0 ? errno : fallback; }

// A file handle on the default heap bound to the name, and a stream reading it.
bool OpenScriptFile(ScriptFile& file, const char* name) {
  try {
    file.handle = new (file.heap) TLIO::TLFileHandle(file.heap);
    file.stream = new (file.heap) TLIO::TLFileInputStream();
    if (!file.handle || !file.stream) {
      file.errorNumber = ENOMEM;
      return false;
    }
    // Clears a number left by some earlier call, which would otherwise be reported as the reason
    // this open failed.
    errno = 0;
    file.handle->OpenNarrow(name, 0, 0, false);
    if (!file.stream->Open(file.handle, false)) {
      file.errorNumber = CurrentErrorNumber(ENOENT);
      return false;
    }
    return true;
  } catch (...) {
    file.errorNumber = CurrentErrorNumber(EIO);
    return false;
  }
}

// Returns the count of bytes read, or 0 both at the end and on a failure; lastError tells the two
// apart. Exceptions end here, because the caller runs inside the interpreter's load.
tl_int32 ReadScriptFile(ScriptFile& file, void* buffer, tl_uint32 size) {
  try {
    errno = 0;
    const tl_int32 n = file.stream->Read(buffer, static_cast<tl_int32>(size));
    if (n > 0) return n;
    file.atEnd = true;
    const tl_int32 status = file.stream->GetLastError();
    if (status < 0) {
      file.lastError = status;
      file.errorNumber = CurrentErrorNumber(EIO);
    }
    return 0;
  } catch (...) {
    file.atEnd = true;
    file.lastError = -1;
    file.errorNumber = CurrentErrorNumber(EIO);
    return 0;
  }
}

// Also accepts a file that was only partly opened. The stream goes first because it was opened on
// the handle, and the null pointers make a second call harmless.
void CloseScriptFile(ScriptFile& file) {
  try {
    if (file.stream) {
      file.stream->Close();
      TLDeleteToHeap(file.stream, file.heap);
    }
    if (file.handle) TLDeleteToHeap(file.handle, file.heap);
  } catch (...) {
  }
  file.stream = nullptr;
  file.handle = nullptr;
}

void Notify(const ScriptFile& file, const void* data, tl_uint32 length) {
  try {
    if (file.hook) file.hook(file.chunkName, data, length);
    if (file.listener) file.listener->OnChunkData(file.chunkName, data, length);
  } catch (...) {
  }
}

// The reader that lua_load calls until it gets null. A file of 1200 bytes arrives as blocks of
// 512, 512 and 176; each block must stay unchanged until the next call, which the buffer in
// ScriptFile ensures.
const char* ReadBlock(lua_State*, void* ud, size_t* size) {
  ScriptFile* file = static_cast<ScriptFile*>(ud);
  *size = 0;
  if (file->atEnd || file->stream->IsEof()) return nullptr;
  const tl_int32 n = ReadScriptFile(*file, file->buffer, sizeof(file->buffer));
  if (n <= 0) return nullptr;
  *size = static_cast<size_t>(n);
  Notify(*file, file->buffer, static_cast<tl_uint32>(n));
  return file->buffer;
}

// Replaces the chunk name at nameIndex by the message of the file error.
int FileError(lua_State* L, int nameIndex, int errorNumber) {
  // Skips the "@" or "=" that marks the chunk name. The name points into the string at nameIndex,
  // so that string is removed only after the message is made.
  const char* name = lua_tostring(L, nameIndex) + 1;
  lua_pushfstring(L, "cannot read %s: %s", name, std::strerror(errorNumber));
  lua_remove(L, nameIndex);
  return 2;
}

}  // namespace

int LoadScriptFile(lua_State* L, const char* fileName) {
  ScriptFile file;
  file.heap = TLGetDefaultHeap();
  file.handle = nullptr;
  file.stream = nullptr;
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
  // Points into the string on the stack, which therefore stays at nameIndex until the listener has
  // had OnChunkEnd.
  file.chunkName = lua_tostring(L, nameIndex);
  if (!OpenScriptFile(file, fileName)) {
    CloseScriptFile(file);
    return FileError(L, nameIndex, file.errorNumber);
  }

  Notify(file, nullptr, 0);
  const int status = lua_load(L, &ReadBlock, &file, file.chunkName);
  CloseScriptFile(file);
  try {
    if (file.listener) file.listener->OnChunkEnd(file.chunkName);
  } catch (...) {
  }
  // To lua_load a failed read looks like an early end, so a cut-off script may even have compiled.
  // Whatever it left, function or message, is dropped in favour of the file error.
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
  // With the one argument left at the bottom n is 1; a script returning 3 values makes the top 4,
  // and 4 - 1 = 3 results go back.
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
