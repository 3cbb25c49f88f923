// Threads on which native code calls script functions: the engine's main thread and
// coroutines. Each Lua state names its thread object, so a native function called
// from Lua finds its engine as state -> thread -> engine. A coroutine lives inside a
// Lua userdata and dies when Lua collects it.
#pragma once

#include "ClassLibrary/Core/Script/TLScriptEngine.h"

struct lua_State;

namespace TLLU {

class TLLua;
typedef TLSC::TLScriptCallResult TLLuaCallResult;

class TLLuaThread {
  TL_DECLARE_RUNTIME_CLASS();

  TLLuaThread() {}
  virtual ~TLLuaThread();
  TLLuaThread(const TLLuaThread&) = delete;
  TLLuaThread& operator=(const TLLuaThread&) = delete;

  // Calls the global function name with the arguments and collects its results.
  virtual void Call(TLLuaCallResult& out, const char* functionName, const TLSC::TLScriptArgumentList& arguments) = 0;

  void Bind(TLLua* engine, lua_State* state);
  // True while the thread has an active call or, without one, a non-empty stack
  // (a created coroutine whose function has not run yet).
  bool IsAlive() const;
  // A result bound to the engine with code 0 and no values.
  void CreateResult(TLLuaCallResult& out) const;

  TLLua* GetEngine() const { return engine_; }
  lua_State* GetState() const { return state_; }

 protected:
  TLLua* engine_ = nullptr;
  lua_State* state_ = nullptr;
};

class TLLuaMainThread : public TLLuaThread {
  TL_DECLARE_RUNTIME_CLASS();

  void Call(TLLuaCallResult& out, const char* functionName, const TLSC::TLScriptArgumentList& arguments) override;
};

class TLLuaCoroutine : public TLLuaThread {
  TL_DECLARE_RUNTIME_CLASS();

  // Drops the registry reference that keeps the coroutine's state and its entry in
  // the engine's coroutine table.
  ~TLLuaCoroutine() override;

  void Call(TLLuaCallResult& out, const char* functionName, const TLSC::TLScriptArgumentList& arguments) override;
};

}  // namespace TLLU
