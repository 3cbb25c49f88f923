// What the Lua binding's sources share: the engine fields every state carries, the
// boundary of native functions called from Lua, and the conversions between Lua
// values and the reflection layer. Included by the binding's sources only.
#pragma once

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "ClassLibrary/Core/Kernel/Heap/TLSmallObjectAllocator.h"
#include "ClassLibrary/Extended/Lua/TLLua.h"

namespace TLLP {

typedef TLKR::TLSmallObjectAllocator<TLKR::TLSingleThreadingPolicy> LuaSmallObjects;
// Told about every block a load reads: (chunk name, null, 0) when it begins.
typedef void (*LuaChunkHook)(const char* chunkName, const void* data, tl_uint32 length);

// The engine fields of a main state and all its thread states: they travel in the
// allocator's user pointer. The owner of each state (its thread object) is kept in a
// side table keyed by the state.
struct LuaStateExtension;

LuaStateExtension* GetExtension(lua_State* L);
TLKR::TLAllocator* GetStateHeap(lua_State* L);
LuaChunkHook GetChunkHook(lua_State* L);
TLLU::TLLua* FindEngine(lua_State* L);
// The thread object that owns the state, or null for a thread state not yet bound.
void* GetStateUserPointer(lua_State* L);
// False when the side table cannot grow. A null owner removes the entry.
bool SetStateUserPointer(lua_State* L, void* owner);

// Makes a state on the heap with its small-object allocator; null on failure (all
// that was made is released).
lua_State* OpenState(TLKR::TLAllocator* heap, TLLU::TLLua* engine);
// Closes the state and releases the allocator and the engine fields.
void CloseState(lua_State* L);

// ---- the boundary of native functions ----

// A Lua error to raise once the native code has finished.
struct LuaRaise {
  bool raised = false;
  bool withPosition = false;  // prefixed with the script position, as luaL_error does
  char text[512];

  void Set(bool position, const char* message);
  void Format(bool position, const char* format, const char* argument);
};

typedef int (*LuaBody)(lua_State* L, LuaRaise& raise);

// Runs the body, turning every C++ exception (panics too) into a pending error.
int RunGuarded(lua_State* L, LuaBody body, LuaRaise& raise);
// Inside a catch block: the caught exception becomes the pending error.
void RaiseCaughtException(LuaRaise& raise);
// Raises the pending error on L (never returns).
int RaisePending(lua_State* L, const LuaRaise& raise);

// The lua_CFunction of a body: nothing but plain data lives in its frame when the
// error is raised.
template <LuaBody Body>
int LuaEntry(lua_State* L) {
  LuaRaise raise;
  int results = 0;
  // RunGuarded written out, so that the body joins this function.
  try {
    results = Body(L, raise);
  } catch (...) {
    RaiseCaughtException(raise);
  }
  if (raise.raised) return RaisePending(L, raise);
  return results;
}

// ---- objects and values ----

// A full userdata holding an object reference (size tells it from other userdata).
TLRF::TLObjectRef* ToObjectUserdata(lua_State* L, int index);
void PushOwnedObject(lua_State* L, TLRF::TLRuntimeClass* runtimeClass, void* object);
void PushObjectReference(lua_State* L, TLRF::TLRuntimeClass* runtimeClass, void* object);
// Converts the Lua value at index into argument position of the context.
void PushArgument(lua_State* L, TLRF::TLAbstractInvokeContext& context, tl_uint32 position, int index, bool passNil);
// Pushes the context's result (at most one value); the number of values pushed.
int PushResult(lua_State* L, TLRF::TLInvokeResultValue& result);
// Pushes exactly one value: the holder's.
void PushScriptValue(lua_State* L, const TLSC::TLScriptObjectProxy* proxy);
void PushScriptValue(lua_State* L, const TLSC::TLScriptObjectHolder& holder);

// Installs "_tl2_add" and its siblings.
void InstallArithmeticHooks(lua_State* L);
bool RegisterClasses(lua_State* L, const char* name);
bool RegisterFunctions(lua_State* L, const char* name);

// Installs the engine's coroutine table as the global "coroutine".
void InstallCoroutineLibrary(lua_State* L);

// Loads a chunk from a script file through the engine's file system; the status is
// the interpreter's 5.0 numbering (2: the file could not be read, with the message
// "cannot read <name>: <reason>" on the stack).
int LoadScriptFile(lua_State* L, const char* fileName);
// Installs "loadfile" and "dofile" over LoadScriptFile.
void InstallFileLoader(lua_State* L);

// "table.setn" and "table.getn" as classic scripts use them (after the table library).
void InstallClassicTableSize(lua_State* L);
// "loadlib", which loads no native library.
void InstallLoadLib(lua_State* L);

// The 5.0 number of a 5.1 status.
int ToClassicStatus(int status);

// A value of L as a new proxy made by the engine for a call result; null for the
// types a result does not carry.
TLSC::TLScriptObjectProxy* MakeResultValue(lua_State* L, TLLU::TLLua* engine, int index);

// Makes the proxies of the binding (on the engine's heap; null when it is exhausted).
TLSC::TLScriptObjectProxy* NewValueProxy(TLLU::TLLuaThread* thread, lua_State* L, int index);
TLSC::TLScriptObjectProxy* NewElementProxy(TLLU::TLLuaThread* thread);  // table and key pushed on the main state
TLSC::TLScriptTableIteratorProxy* NewIteratorAtBegin(TLLU::TLLuaThread* thread);  // table pushed
TLSC::TLScriptTableIteratorProxy* NewIteratorAtEnd(TLLU::TLLuaThread* thread);
TLSC::TLScriptTableIteratorProxy* NewIteratorAtKey(TLLU::TLLuaThread* thread);  // table and key pushed

// Pushes a key given in one of the table operations' forms.
void PushKey(lua_State* L, const TLSC::TLScriptObjectHolder& key);
void PushKey(lua_State* L, TLRF::TLRuntimeClass* runtimeClass, void* object);
void PushKey(lua_State* L, const char* key);
void PushKey(lua_State* L, tl_float64 key);
void PushKey(lua_State* L, tl_int32 key);

// The registry reference of an iterator's current key, or LUA_NOREF at the end.
int GetIteratorTable(const TLSC::TLScriptTableIteratorProxy& iterator);
int GetIteratorKey(const TLSC::TLScriptTableIteratorProxy& iterator);

// Table access from native code outside script runs: a metamethod's error is
// reported to the engine's error output instead of ending the process.
// Table and key on top -> the value (nil after an error).
void SafeGetTable(lua_State* L);
// Table, key and value on top -> all popped.
void SafeSetTable(lua_State* L);
bool SafeEqual(lua_State* L, int a, int b);
void SafeGetGlobal(lua_State* L, const char* name);
// The value on top (popped) becomes globals[name].
void SafeSetGlobal(lua_State* L, const char* name);

// Table misuse by native code.
[[noreturn]] void PanicNotTable(const char* file);

}  // namespace TLLP
