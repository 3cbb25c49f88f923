#include "ClassLibrary/Extended/Lua/TLLuaThread.h"

#include <new>

#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Extended/Lua/detail/LuaInternal.h"

namespace TLLU {

using namespace TLLP;

const char kLuaFile[] = "ClassLibrary/Extended/Lua/Source/TLLua";

namespace {
// Results of a main-thread call that are looked at.
constexpr int kCallResults = 8;

// Converts count values of L from index first upward into the result.
void CollectResults(lua_State* L, TLLua* engine, int first, int count, TLLuaCallResult& out) {
  for (int i = 0; i < count; ++i) out.AddValue(MakeResultValue(L, engine, first + i));
}

void PushArguments(lua_State* L, const TLSC::TLScriptArgumentList& arguments) {
  for (TLSC::TLScriptObjectProxy* argument : arguments) PushScriptValue(L, argument);
}
}  // namespace

// ---- threads ----

TLLuaThread::~TLLuaThread() {}

void TLLuaThread::Bind(TLLua* engine, lua_State* state) {
  engine_ = engine;
  state_ = state;
}

bool TLLuaThread::IsAlive() const {
  if (!state_) return false;
  const int status = lua_status(state_);
  if (status == LUA_YIELD) return true;
  if (status != 0) return false;  // ended by an error
  lua_Debug ar;
  return lua_getstack(state_, 0, &ar) != 0 || lua_gettop(state_) > 0;
}

void TLLuaThread::CreateResult(TLLuaCallResult& out) const { out.Bind(engine_); }

void TLLuaMainThread::Call(TLLuaCallResult& out, const char* functionName,
                           const TLSC::TLScriptArgumentList& arguments) {
  lua_State* L = state_;
  const int top = lua_gettop(L);
  const int n = static_cast<int>(arguments.size());
  CreateResult(out);
  if (!lua_checkstack(L, n + kCallResults + 1)) {
    out.SetCode(3);
    engine_->SetLastStatus(3);
    return;
  }
  SafeGetGlobal(L, functionName);
  try {
    PushArguments(L, arguments);
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
  const int status = lua_pcall(L, n, kCallResults, 0);
  if (status == 0) {
    int count = kCallResults;
    while (count > 0 && lua_isnil(L, top + count)) --count;
    try {
      CollectResults(L, engine_, top + 1, count, out);
    } catch (...) {
      lua_settop(L, top);
      throw;
    }
  }
  lua_settop(L, top);  // the 8 results, or the error message (not reported)
  const tl_int32 code = TLLua::MapStatus(ToClassicStatus(status));
  out.SetCode(code);
  engine_->SetLastStatus(code);
}

TLLuaCoroutine::~TLLuaCoroutine() {
  if (!engine_ || !state_) return;
  const tl_int32 reference = engine_->RemoveCoroutine(state_);
  if (reference != LUA_NOREF) luaL_unref(engine_->GetMainState(), LUA_REGISTRYINDEX, reference);
  SetStateUserPointer(state_, nullptr);
}

void TLLuaCoroutine::Call(TLLuaCallResult& out, const char* functionName,
                          const TLSC::TLScriptArgumentList& arguments) {
  lua_State* M = engine_->GetMainState();
  lua_State* co = state_;
  const int mainTop = lua_gettop(M);
  const int n = static_cast<int>(arguments.size());
  CreateResult(out);
  if (!lua_checkstack(M, n + 4) || !lua_checkstack(co, n + 2)) {
    out.SetCode(3);
    engine_->SetLastStatus(3);
    return;
  }
  // Keeps the thread reachable while it runs (see the script's resume).
  lua_pushthread(co);
  lua_xmove(co, M, 1);
  try {
    PushArguments(M, arguments);
  } catch (...) {
    lua_settop(M, mainTop);
    throw;
  }
  // Only a coroutine that is not in the middle of a call starts the function.
  lua_Debug ar;
  const bool fresh = lua_status(co) == 0 && lua_getstack(co, 0, &ar) == 0;
  SafeGetGlobal(M, functionName);  // looked up on the main state: the globals are shared
  lua_insert(M, -(n + 1));
  const int remembered = lua_gettop(co) + 1;
  lua_xmove(M, co, n + 1);
  const int status = lua_resume(co, n);
  int first = 1;
  int count = 0;
  if (status == 0) {
    first = fresh ? remembered : 1;
    count = lua_gettop(co) - first + 1;
  } else if (status == LUA_YIELD) {
    count = lua_gettop(co);
  } else {
    lua_pop(co, 1);  // the error message
  }
  if (count > 0) {
    try {
      CollectResults(co, engine_, first, count, out);
    } catch (...) {
      lua_pop(co, count);
      lua_settop(M, mainTop);
      throw;
    }
    lua_pop(co, count);
  }
  lua_settop(M, mainTop);
  const tl_int32 code = TLLua::MapStatus(ToClassicStatus(status));
  out.SetCode(code);
  engine_->SetLastStatus(code);
}

}  // namespace TLLU

namespace TLLP {

using TLLU::TLLua;
using TLLU::TLLuaCoroutine;

TLSC::TLScriptObjectProxy* MakeResultValue(lua_State* L, TLLua* engine, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNIL: return engine->CreateIntegerProxy(0);
    case LUA_TBOOLEAN: return engine->CreateIntegerProxy(lua_toboolean(L, index) ? 1 : 0);
    case LUA_TNUMBER: return engine->CreateNumberProxy(lua_tonumber(L, index));
    case LUA_TSTRING: return engine->CreateStringProxy(lua_tostring(L, index));
    case LUA_TUSERDATA: {
      const TLRF::TLObjectRef* ref = ToObjectUserdata(L, index);
      return ref ? engine->CreateObjectProxy(ref->runtimeClass, ref->object) : nullptr;
    }
    default: return nullptr;
  }
}

namespace {

// ---- the engine's coroutine library ----

// The userdata of a coroutine: a mark that tells it from other userdata and stays
// set while the coroutine object lives, then the object.
struct CoroutineBox {
  static constexpr tl_uint32 kAlive = 0x544C434Fu;
  tl_uint32 mark;
  alignas(TLLuaCoroutine) unsigned char object[sizeof(TLLuaCoroutine)];

  TLLuaCoroutine* Get() { return std::launder(reinterpret_cast<TLLuaCoroutine*>(object)); }
};

CoroutineBox* ToCoroutineBox(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(CoroutineBox)) return nullptr;
  return static_cast<CoroutineBox*>(lua_touserdata(L, index));
}

TLLuaCoroutine* ToCoroutine(lua_State* L, int index) {
  CoroutineBox* box = ToCoroutineBox(L, index);
  return box && box->mark == CoroutineBox::kAlive ? box->Get() : nullptr;
}

void RaiseInvalid(LuaRaise& raise) { raise.Set(true, "Invalid method invocation"); }

// Makes the coroutine of the function at index 1 and leaves its userdata on top.
bool MakeCoroutine(lua_State* L, LuaRaise& raise) {
  TLLua* engine = FindEngine(L);
  CoroutineBox* box = static_cast<CoroutineBox*>(lua_newuserdata(L, sizeof(CoroutineBox)));
  box->mark = 0;
  lua_State* co = lua_newthread(L);
  const int reference = luaL_ref(L, LUA_REGISTRYINDEX);
  TLLuaCoroutine* coroutine = new (box->object) TLLuaCoroutine();
  box->mark = CoroutineBox::kAlive;
  coroutine->Bind(engine, co);
  if (!SetStateUserPointer(co, coroutine) || !engine->AddCoroutine(co, reference)) {
    box->mark = 0;
    coroutine->~TLLuaCoroutine();
    luaL_unref(L, LUA_REGISTRYINDEX, reference);
    raise.Set(true, "not enough memory");
    return false;
  }
  // A script may have replaced the global: only a table becomes the metatable, and
  // no metamethod runs while the coroutine is half made.
  lua_pushliteral(L, "_TLcm_");
  lua_rawget(L, LUA_GLOBALSINDEX);
  if (lua_istable(L, -1) || lua_isnil(L, -1)) {
    lua_setmetatable(L, -2);
  } else {
    lua_pop(L, 1);
  }
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);
  return true;
}

// Resumes in progress on this native thread, one inside the other.
constexpr int kMaxResumeNesting = 64;
thread_local int g_resumeNesting = 0;

// Resumes the coroutine with the nargs values on top of L and leaves on L what the
// coroutine's stack then holds (after an error: its message). The count of values.
int Resume(lua_State* L, TLLuaCoroutine* coroutine, int nargs, LuaRaise& raise) {
  lua_State* co = coroutine->GetState();
  const char* refusal = nullptr;
  const int state = lua_status(co);
  lua_Debug ar;
  if (co == L) {
    refusal = "cannot resume non-suspended coroutine";
  } else if (state == 0 && lua_getstack(co, 0, &ar) != 0) {
    refusal = "cannot resume non-suspended coroutine";
  } else if (state != LUA_YIELD && (state != 0 || lua_gettop(co) == 0)) {
    refusal = "cannot resume dead coroutine";
  }
  if (refusal) {
    lua_pop(L, nargs);
    lua_pushstring(L, refusal);
    return 1;
  }
  if (!lua_checkstack(co, nargs + 1) || !lua_checkstack(L, 1)) {
    raise.Set(true, "too many arguments to resume");
    return -1;
  }
  // The thread stays reachable from the resuming stack while it runs: a script that
  // destroys its coroutine object from inside drops the registry reference, and a
  // collection must not free the running state.
  // The interpreter counts C calls per thread, so a coroutine resumed from inside a
  // coroutine starts its count afresh while the native stack keeps growing: the
  // nesting is bounded here instead.
  if (g_resumeNesting >= kMaxResumeNesting) {
    raise.Set(true, "coroutines nested too deeply");
    return -1;
  }
  lua_pushthread(co);
  lua_xmove(co, L, 1);
  lua_insert(L, -(nargs + 1));
  lua_xmove(L, co, nargs);
  ++g_resumeNesting;
  const int status = lua_resume(co, nargs);
  --g_resumeNesting;
  const int count = (status == 0 || status == LUA_YIELD) ? lua_gettop(co) : 1;
  if (!lua_checkstack(L, count + 1)) {
    lua_pop(co, count);
    lua_pop(L, 1);
    raise.Set(true, "too many results to resume");
    return -1;
  }
  lua_xmove(co, L, count);
  lua_remove(L, -(count + 1));
  return count;
}

int CreateBody(lua_State* L, LuaRaise& raise) { return MakeCoroutine(L, raise) ? 1 : 0; }

int ResumeBody(lua_State* L, LuaRaise& raise) {
  TLLuaCoroutine* coroutine = ToCoroutine(L, 1);
  if (!coroutine) {
    RaiseInvalid(raise);
    return 0;
  }
  const int count = Resume(L, coroutine, lua_gettop(L) - 1, raise);
  if (count < 0) return 0;
  lua_pushboolean(L, 1);
  lua_insert(L, -(count + 1));
  return count + 1;
}

int StatusBody(lua_State* L, LuaRaise& raise) {
  TLLuaCoroutine* coroutine = ToCoroutine(L, 1);
  if (!coroutine) {
    RaiseInvalid(raise);
    return 0;
  }
  if (coroutine->GetState() == L) {
    lua_pushliteral(L, "running");
  } else if (coroutine->IsAlive()) {
    lua_pushliteral(L, "suspended");
  } else {
    lua_pushliteral(L, "dead");
  }
  return 1;
}

int IsRunningBody(lua_State* L, LuaRaise& raise) {
  TLLuaCoroutine* coroutine = ToCoroutine(L, 1);
  if (!coroutine) {
    RaiseInvalid(raise);
    return 0;
  }
  if (!coroutine->IsAlive()) return 0;
  lua_pushvalue(L, 1);
  return 1;
}

int WrappedBody(lua_State* L, LuaRaise& raise) {
  TLLuaCoroutine* coroutine = ToCoroutine(L, lua_upvalueindex(1));
  if (!coroutine) {
    RaiseInvalid(raise);
    return 0;
  }
  const int count = Resume(L, coroutine, lua_gettop(L), raise);
  return count < 0 ? 0 : count;
}

int WrapBody(lua_State* L, LuaRaise& raise) {
  if (!MakeCoroutine(L, raise)) return 0;
  lua_pushcclosure(L, &LuaEntry<&WrappedBody>, 1);
  return 1;
}

int YieldFunction(lua_State* L) { return lua_yield(L, lua_gettop(L)); }

// "__gc" of a coroutine: never raises; a failure goes to the engine's error output.
int CollectBody(lua_State* L, LuaRaise&) {
  CoroutineBox* box = ToCoroutineBox(L, 1);
  if (!box) return 0;
  TLLua* engine = FindEngine(L);
  if (box->mark != CoroutineBox::kAlive) {
    TLPanic(TLLU::kLuaFile, 0, "Try to destroy invalid coroutine");
  }
  TLLuaCoroutine* coroutine = box->Get();
  const tl_int32 reference = engine->RemoveCoroutine(coroutine->GetState());
  if (reference == LUA_NOREF) TLPanic(TLLU::kLuaFile, 0, "Try to destroy invalid coroutine");
  luaL_unref(L, LUA_REGISTRYINDEX, reference);
  box->mark = 0;
  coroutine->~TLLuaCoroutine();
  return 0;
}

int CollectEntry(lua_State* L) {
  LuaRaise raise;
  RunGuarded(L, &CollectBody, raise);
  if (raise.raised) FindEngine(L)->ReportError(raise.text);
  return 0;
}

}  // namespace

void InstallCoroutineLibrary(lua_State* L) {
  static const luaL_Reg kFunctions[] = {
      {"create", &LuaEntry<&CreateBody>},
      {"resume", &LuaEntry<&ResumeBody>},
      {"status", &LuaEntry<&StatusBody>},
      {"isRunning", &LuaEntry<&IsRunningBody>},
      {"wrap", &LuaEntry<&WrapBody>},
      {"yield", &YieldFunction},
      {nullptr, nullptr},
  };
  lua_newtable(L);
  for (const luaL_Reg* f = kFunctions; f->name; ++f) {
    lua_pushcfunction(L, f->func);
    lua_setfield(L, -2, f->name);
  }
  lua_setglobal(L, "coroutine");
  lua_newtable(L);
  lua_pushcfunction(L, &CollectEntry);
  lua_setfield(L, -2, "__gc");
  lua_setglobal(L, "_TLcm_");
}

}  // namespace TLLP

TL_IMPLEMENT_RUNTIME_CLASS(TLLU::TLLuaThread, "TLLuaThread");
TL_IMPLEMENT_RUNTIME_CLASS(TLLU::TLLuaMainThread, "TLLuaMainThread");
TL_RUNTIME_BASE_CLASS(TLLU::TLLuaMainThread, TLLU::TLLuaThread);
TL_IMPLEMENT_RUNTIME_CLASS(TLLU::TLLuaCoroutine, "TLLuaCoroutine");
TL_RUNTIME_BASE_CLASS(TLLU::TLLuaCoroutine, TLLU::TLLuaThread);
