// The Lua script engine: one Lua state on an engine heap, the standard libraries of
// a mask, the engine's own print, coroutine library and arithmetic hooks, reflected
// classes and functions made callable from scripts, chunks loaded and run, globals
// read and written, script functions called on the main thread or on coroutines.
//
// The interpreter raises its errors with longjmp: no C++ exception crosses a Lua
// frame. Every native function that Lua calls catches everything at its boundary
// and raises a Lua error only once its C++ objects are gone.
#pragma once

#include "ClassLibrary/Core/Script/TLScriptEngine.h"
#include "ClassLibrary/Extended/Lua/TLLuaThread.h"

struct lua_State;

namespace TLLU {

// Standard libraries by bit of the library mask.
enum TLLuaLibrary : tl_uint32 {
  kTLLuaBase = 0x01,  // with the engine's coroutine library
  kTLLuaTable = 0x02,
  kTLLuaString = 0x04,
  kTLLuaMath = 0x08,
  kTLLuaIoOs = 0x10,
  kTLLuaDebug = 0x20,
  kTLLuaAllLibraries = 0x3F,
};

class TLLua : public TLSC::TLScriptEngine {
  TL_DECLARE_RUNTIME_CLASS();

  // Panics when the state cannot be made.
  TLLua(TLKR::TLAllocator* heap, tl_uint32 libraryMask);
  ~TLLua() override;
  TLLua(const TLLua&) = delete;
  TLLua& operator=(const TLLua&) = delete;

  TLSC::TLScriptObjectProxy* CreateObjectProxy(TLRF::TLRuntimeClass* runtimeClass, void* object) override;
  TLSC::TLScriptObjectProxy* CreateOwnedObjectProxy(TLRF::TLRuntimeClass* runtimeClass, void* object) override;
  TLSC::TLScriptObjectProxy* CreateProxyCopy(const TLSC::TLScriptObjectHolder& holder) override;
  TLSC::TLScriptObjectProxy* CloneProxy(TLSC::TLScriptObjectProxy* proxy) override;
  TLSC::TLScriptObjectProxy* CreateStringProxy(const char* text) override;
  TLSC::TLScriptObjectProxy* CreateNumberProxy(tl_float64 value) override;
  TLSC::TLScriptObjectProxy* CreateIntegerProxy(tl_int32 value) override;
  TLSC::TLScriptObjectProxy* CreateNilProxy() override;
  TLSC::TLScriptObjectProxy* CreateTableProxy() override;
  TLSC::TLScriptObjectProxy* GetGlobalTableProxy() override;
  const char* GetVersion() const override;
  const char* GetErrorString(tl_int32 code) const override;
  bool IsRunning() const override;
  void GetGlobal(TLSC::TLScriptObjectHolder& out, const char* name) override;
  void SetGlobal(const char* name, const TLSC::TLScriptObjectHolder& holder) override;
  tl_int32 Compile(TLUT::TLVector<char>& out, const char* text) override;
  tl_int32 ExecuteBuffer(const char* chunkName, const char* begin, const char* end) override;
  tl_int32 ExecuteCompiled(const char* begin, const char* end) override;
  tl_int32 ExecuteString(const char* chunkName, const char* text, tl_int32 length) override;
  tl_int32 Execute(const char* text, tl_int32 length) override;
  void Call(TLSC::TLScriptCallResult& out, const char* functionName,
            const TLSC::TLScriptArgumentList& arguments) override;

  // Exposes one class, or every class whose name starts with the prefix before a
  // final "*" ("*" alone: every class and every function). False when none matched.
  bool RegisterClass(const char* name);
  bool RegisterAllClasses();
  // Exposes one free function as a global, or every function of a prefix ("name*").
  bool RegisterFunction(const char* name);
  bool RegisterAllFunctions();

  void CollectGarbage();
  // The state's memory in kilobytes.
  tl_int32 GetMemoryUsage() const;
  // Sets the global to the null light userdata, which reflected calls receive as nil.
  void SetGlobalNull(const char* name);

  void SetPrintOutput(TLSC::TLScriptOutputFunction output) { printOutput_ = output; }
  void SetErrorOutput(TLSC::TLScriptOutputFunction output) { errorOutput_ = output; }
  void SetListener(TLSC::TLScriptListener* listener) { listener_ = listener; }
  TLSC::TLScriptOutputFunction GetPrintOutput() const { return printOutput_; }
  TLSC::TLScriptListener* GetListener() const { return listener_; }
  // 1 (the default): nil script arguments reach reflected calls as nil; 0: left unset.
  void SetPassNilArguments(bool pass) { passNil_ = pass ? 1 : 0; }
  bool GetPassNilArguments() const { return passNil_ != 0; }

  TLLuaMainThread* GetMainThread() { return &mainThread_; }
  lua_State* GetMainState() const { return mainState_; }
  tl_int32 GetLastStatus() const { return lastStatus_; }
  void SetLastStatus(tl_int32 code) { lastStatus_ = code; }
  tl_uint32 GetOpenedLibraries() const { return openedLibraries_; }

  // The engine's code for a status of the interpreter (its 5.0 numbering).
  static tl_int32 MapStatus(tl_int32 luaStatus);

  // Gives a message to the listener and the error output.
  void ReportError(const char* message);

  // Coroutine table: the registry reference that keeps a coroutine's state alive.
  bool AddCoroutine(lua_State* state, tl_int32 reference);
  // The reference of the state, or -1 (LUA_NOREF) when the table does not hold it;
  // the entry is removed.
  tl_int32 RemoveCoroutine(lua_State* state);
  tl_uint32 GetCoroutineCount() const;

 private:
  struct CoroutineTable;

  void OpenLibraries(tl_uint32 mask);
  tl_int32 Load(const char* chunkName, const char* text, tl_size length);
  tl_int32 Run();

  TLLuaMainThread mainThread_;
  lua_State* mainState_ = nullptr;
  CoroutineTable* coroutines_ = nullptr;
  tl_int32 lastStatus_ = 0;
  tl_uint32 openedLibraries_ = 0;
  TLSC::TLScriptOutputFunction printOutput_ = nullptr;
  TLSC::TLScriptOutputFunction errorOutput_ = nullptr;
  TLSC::TLScriptListener* listener_ = nullptr;
  tl_uint8 passNil_ = 1;
};

}  // namespace TLLU
