// Calls of script functions from native code, and the engine's coroutine library.
#include <string>

#include "ClassLibrary/Extended/Lua/detail/LuaInternal.h"
#include "ClassLibrary/Extended/Lua/tests/LuaFixture.h"

using luatest::Errors;
using luatest::LuaTest;

namespace {

// One script function and what calling it must give. The body is pasted between "function f()" and
// "end", and the values are written in the form Describe produces, so results of different types
// compare as plain text.
struct CallCase {
  const char* body;
  tl_int32 code;
  std::vector<std::string> values;  // "n:<number>" or "s:<text>"
};

// Whatever is not a string is read as a number, so nil becomes "n:0" and true "n:1". The %g format
// drops trailing zeros, which lets the tables say "n:5".
std::string Describe(TLSC::TLScriptObjectProxy* value) {
  if (value->GetValueType() == TLSC::kTLScriptString) return std::string("s:") + value->GetString();
  char text[64];
  std::snprintf(text, sizeof(text), "n:%g", value->GetNumber());
  return text;
}

}  // namespace

TEST_F(LuaTest, CallTakesAtMostEightResultsAndDropsTrailingNils) {
  // In the first case the last nil disappears while the leading one keeps its place as 0. Ten
  // results are cut to eight. A table among the results takes no place at all, so in "return {},
  // 7" the 7 becomes value 0 and positions shift.
  const CallCase cases[] = {
      {"return nil, 5, nil", 0, {"n:0", "n:5"}},
      {"return 1, 2, 3, 4, 5, 6, 7, 8, 9, 10", 0, {"n:1", "n:2", "n:3", "n:4", "n:5", "n:6", "n:7", "n:8"}},
      {"return {}, 7", 0, {"n:7"}},
      {"return true, false, 'text'", 0, {"n:1", "n:0", "s:text"}},
      {"return", 0, {}},
      {"error('inside')", 1, {}},
  };
  for (const CallCase& c : cases) {
    const std::string script = std::string("function f() ") + c.body + " end";
    Run(script.c_str());
    // The error count is taken before the call because a failure has to show in the status alone,
    // with nothing added to the error output.
    const size_t errors = Errors().size();
    TLSC::TLScriptCallResult result;
    lua_->Call(result, "f", TLSC::TLScriptArgumentList());
    EXPECT_EQ(c.code, result.GetCode()) << c.body;
    EXPECT_EQ(c.code, lua_->GetLastStatus());
    EXPECT_EQ(errors, Errors().size()) << "a failed call reports nothing";
    std::vector<std::string> got;
    for (tl_uint32 i = 0; i < result.GetCount(); ++i) got.push_back(Describe(result.GetValue(i)));
    EXPECT_EQ(c.values, got) << c.body;
    EXPECT_FALSE(lua_->IsRunning());
  }
  TLSC::TLScriptCallResult missing;
  lua_->Call(missing, "no_such_function", TLSC::TLScriptArgumentList());
  // A name that is not defined gives the same status as an error raised inside the function, so
  // the code alone does not tell them apart.
  EXPECT_EQ(1, missing.GetCode());
}

TEST_F(LuaTest, CallPassesItsArguments) {
  Run("function join(a, b, c, d) return a .. b, c, type(d) end t = {1}");
  TLSC::TLScriptObjectHolder table;
  lua_->GetGlobal(table, "t");
  TLSC::TLScriptObjectHolder a = Own(lua_->CreateStringProxy("x"));
  TLSC::TLScriptObjectHolder b = Own(lua_->CreateIntegerProxy(4));
  TLSC::TLScriptObjectHolder c = Own(lua_->CreateNumberProxy(0.5));
  // The list is filled with the plain pointers inside the holders, so the holders have to stay
  // alive until the call has returned.
  TLSC::TLScriptArgumentList arguments(Heap());
  arguments.push_back(a.Get());
  arguments.push_back(b.Get());
  arguments.push_back(c.Get());
  arguments.push_back(table.Get());
  TLSC::TLScriptCallResult result;
  lua_->Call(result, "join", arguments);
  ASSERT_EQ(0, result.GetCode());
  ASSERT_EQ(3u, result.GetCount());
  // The integer 4 joins the text without a decimal part, giving "x4".
  EXPECT_STREQ("x4", result.GetValue(0)->GetString());
  EXPECT_EQ(0.5, result.GetValue(1)->GetNumber());
  EXPECT_STREQ("table", result.GetValue(2)->GetString());
}

TEST_F(LuaTest, CoroutinesCreateResumeYieldAndStatus) {
  // The first resume passes 1 and 2 and gets their sum 3 from the yield. The second passes 10,
  // which becomes the yield's result, and gets 20 from the return. The coroutine is then dead, and
  // isRunning asked from outside gives nil.
  Run("co = coroutine.create(function(a, b) local c = coroutine.yield(a + b) return c * 2 end)\n"
      "s0 = coroutine.status(co)\n"
      "ok1, v1 = coroutine.resume(co, 1, 2)\n"
      "s1 = coroutine.status(co)\n"
      "ok2, v2 = coroutine.resume(co, 10)\n"
      "s2 = coroutine.status(co)\n"
      "alive = coroutine.isRunning(co)\n"
      "ok3, v3 = coroutine.resume(co)\n");
  EXPECT_EQ("suspended", Text("s0"));
  EXPECT_EQ(1, Number("ok1"));
  EXPECT_EQ(3, Number("v1"));
  EXPECT_EQ("suspended", Text("s1"));
  EXPECT_EQ(20, Number("v2"));
  EXPECT_EQ("dead", Text("s2"));
  Run("assert(alive == nil)");
  // The first value is true even though nothing could be resumed, where standard Lua would give
  // false. A script has to look at the second value or at the status to notice the failure.
  EXPECT_EQ(1, Number("ok3"));
  EXPECT_EQ("cannot resume dead coroutine", Text("v3"));

  Run("co2 = coroutine.create(function() inner = coroutine.status(co2) same = coroutine.isRunning(co2) end)\n"
      "coroutine.resume(co2)\n"
      "sameOk = same == co2");
  // Asked from inside its own body, the coroutine is running, and isRunning returns the coroutine
  // itself, so the result compares equal to co2.
  EXPECT_EQ("running", Text("inner"));
  EXPECT_EQ(1, Number("sameOk"));
}

TEST_F(LuaTest, ResumeOfAFailedCoroutineReturnsTrueAndTheMessage) {
  Run("bad = coroutine.create(function() error('inside') end)\n"
      "ok, message = coroutine.resume(bad)\n"
      "after = coroutine.status(bad)");
  EXPECT_EQ(1, Number("ok"));
  // The message carries its source position in front, so the test searches for the text and does
  // not compare the whole.
  EXPECT_NE(std::string::npos, Text("message").find("inside"));
  EXPECT_EQ("dead", Text("after"));
}

TEST_F(LuaTest, CoroutineMetatableGlobalReplacedByTheScript) {
  // The script overwrites the global that held the coroutine metatable, first with a number and
  // then with nil. Creating and resuming have to work without it: 4 goes in and 5 comes out.
  Run("_TLcm_ = 1 co = coroutine.create(function(a) return a + 1 end) ok, v = coroutine.resume(co, 4)");
  EXPECT_EQ(1, Number("ok"));
  EXPECT_EQ(5, Number("v"));
  Run("_TLcm_ = nil co = coroutine.create(function() return 'x' end) ok, v = coroutine.resume(co)");
  EXPECT_EQ("x", Text("v"));
}

TEST_F(LuaTest, ACoroutineDestroyedFromInsideKeepsRunning) {
  // The script drops the registry reference of the running coroutine (and of the one
  // that resumed it); collections while they run must not free their states.
  Run("local collect = _TLcm_.__gc\n"
      "inner = coroutine.create(function()\n"
      "  collect(outer) collect(inner)\n"
      "  for i = 1, 3 do collectgarbage() local t = {} for j = 1, 200 do t[j] = {j, tostring(j)} end end\n"
      "  local x = coroutine.yield(7)\n"
      "  collectgarbage()\n"
      "  return x .. 'done'\n"
      "end)\n"
      "outer = coroutine.create(function()\n"
      "  local ok, v = coroutine.resume(inner)\n"
      "  collectgarbage()\n"
      "  return v\n"
      "end)\n"
      "ok, v = coroutine.resume(outer)\n"
      "collectgarbage() collectgarbage()\n"
      "again = pcall(coroutine.resume, inner)");
  EXPECT_EQ(1, Number("ok"));
  // The 7 is yielded by inner after three collections and then returned by outer. Both states
  // therefore outlived the loss of their registry references.
  EXPECT_EQ(7, Number("v"));
  EXPECT_EQ(0, Number("again")) << "a destroyed coroutine is no longer one";
  // The globals inner and outer still hold their values, yet the engine no longer counts either
  // coroutine.
  EXPECT_EQ(0u, lua_->GetCoroutineCount());
}

TEST_F(LuaTest, WrapReturnsTheValuesWithoutStatus) {
  // With n = 3 the calls give 1 and 1, 2 and 4, 3 and 9, then "end". The fifth call finds the
  // coroutine dead and returns the message as an ordinary value, where standard wrap would raise
  // it.
  Run("gen = coroutine.wrap(function(n) for i = 1, n do coroutine.yield(i, i * i) end return 'end' end)\n"
      "a, b = gen(3) c, d = gen() e, f = gen() g = gen() h = gen()");
  EXPECT_EQ(1, Number("a"));
  EXPECT_EQ(1, Number("b"));
  EXPECT_EQ(2, Number("c"));
  EXPECT_EQ(9, Number("f"));
  EXPECT_EQ("end", Text("g"));
  EXPECT_EQ("cannot resume dead coroutine", Text("h"));
}

TEST_F(LuaTest, CoroutineFunctionsCheckTheirFirstArgument) {
  // The last case passes a userdata that is no coroutine, so a check of the Lua type alone would
  // let it through.
  const char* const cases[] = {"coroutine.resume(5)", "coroutine.status('x')", "coroutine.isRunning({})",
                               "coroutine.resume(newproxy())"};
  for (const char* call : cases) {
    const std::string script = std::string("ok, message = pcall(function() ") + call + " end)";
    Run(script.c_str());
    EXPECT_EQ(0, Number("ok")) << call;
    const std::string message = Text("message");
    // The position has to stand at the very start of the message, and it names the calling
    // script's chunk and line.
    EXPECT_EQ(0u, message.find("[string \"(no name)\"]:1: ")) << message;
    EXPECT_NE(std::string::npos, message.find("Invalid method invocation")) << message;
  }
}

TEST_F(LuaTest, CoroutinesMisusedFromScripts) {
  // Yield outside a coroutine, resuming oneself, a coroutine of a non-function.
  EXPECT_EQ(1, lua_->Execute("coroutine.yield(1)", -1));
  // The outer resume succeeds, so ok is true. Its further values are those the inner resume
  // returned: a is that call's own true and b the refusal.
  Run("self = coroutine.create(function() return coroutine.resume(self) end) ok, a, b = coroutine.resume(self)");
  EXPECT_EQ(1, Number("ok"));
  EXPECT_EQ("cannot resume non-suspended coroutine", Text("b"));
  // Creating a coroutine from a number is accepted. The error appears at the first resume, as its
  // second value.
  Run("odd = coroutine.create(42) okOdd, why = coroutine.resume(odd)");
  EXPECT_NE(std::string::npos, Text("why").find("attempt to call"));
  // A coroutine's own collector called by hand destroys it once; the real one then finds nothing.
  Run("victim = coroutine.create(print) _TLcm_.__gc(victim) ok, m = pcall(coroutine.status, victim)");
  EXPECT_EQ(0, Number("ok"));
  // The chunk still succeeds, because the complaint of the real collector goes to the error output
  // and not to the script.
  Run("victim = nil collectgarbage()");
  EXPECT_FALSE(Errors().empty());
  EXPECT_EQ("Try to destroy invalid coroutine", Errors().back());
}

TEST_F(LuaTest, CollectedCoroutinesLeaveTheTable) {
  // Half of the coroutines are suspended inside their body and half have never started, so both
  // kinds have to leave the table when collected.
  Run("list = {} for i = 1, 50 do list[i] = coroutine.create(function() coroutine.yield() end) end\n"
      "for i = 1, 25 do coroutine.resume(list[i]) end");
  EXPECT_EQ(50u, lua_->GetCoroutineCount());
  Run("list = nil collectgarbage() collectgarbage()");
  EXPECT_EQ(0u, lua_->GetCoroutineCount());
  // Many at once, collected in an order unlike their making; the survivors still run.
  Run("keep = {} list = {} for i = 1, 2000 do list[i] = coroutine.create(function(x) coroutine.yield(x) return x + 1 end) end\n"
      "for i = 1, 2000, 97 do keep[#keep + 1] = list[i] end\n"
      "list = nil collectgarbage() collectgarbage()\n"
      "ok1, first = coroutine.resume(keep[1], 5) ok2, last = coroutine.resume(keep[#keep], 9)");
  // The loop keeps indices 1, 98 and so on up to 1941, which is 1 + 20 * 97, and so 21 coroutines.
  EXPECT_EQ(21u, lua_->GetCoroutineCount());
  EXPECT_EQ(5, Number("first"));
  EXPECT_EQ(9, Number("last"));
  Run("keep = nil collectgarbage() collectgarbage()");
  EXPECT_EQ(0u, lua_->GetCoroutineCount());
}

namespace {
// The coroutine objects of the engine's live coroutine states, found through the
// registry references that keep those states.
std::vector<TLLU::TLLuaCoroutine*> Coroutines(TLLU::TLLua& engine) {
  std::vector<TLLU::TLLuaCoroutine*> found;
  lua_State* L = engine.GetMainState();
  // lua_next takes the previous key from the top of the stack, and nil starts the traversal. When
  // no entry is left it pops the key and pushes nothing, so the stack ends as it began.
  lua_pushnil(L);
  while (lua_next(L, LUA_REGISTRYINDEX)) {
    if (lua_type(L, -1) == LUA_TTHREAD) {
      // The cast relies on each thread in the registry being a coroutine of the engine, with its
      // object as the state's user pointer.
      found.push_back(static_cast<TLLU::TLLuaCoroutine*>(TLLP::GetStateUserPointer(lua_tothread(L, -1))));
    }
    // Removes the value and leaves the key, which the next lua_next needs.
    lua_pop(L, 1);
  }
  return found;
}
}  // namespace

TEST_F(LuaTest, NativeCallsOnACoroutine) {
  Run("function step(x) local y = coroutine.yield(x + 1) return y end\n"
      "function pair() return 4, 'five' end\n"
      "first = coroutine.create(print) second = coroutine.create(print)");
  // The pointers are borrowed: the script's globals first and second keep the coroutines alive.
  // Their order follows the registry, which does not matter because both were made alike and
  // neither has started.
  std::vector<TLLU::TLLuaCoroutine*> coroutines = Coroutines(*lua_);
  ASSERT_EQ(2u, coroutines.size());
  TLSC::TLScriptObjectHolder one = Own(lua_->CreateIntegerProxy(1));
  TLSC::TLScriptArgumentList arguments(Heap());
  arguments.push_back(one.Get());

  TLSC::TLScriptCallResult yielded;
  // The call starts step on the coroutine with 1. The yield of 2 counts as success with one
  // result, and the coroutine stays alive, waiting in its body.
  coroutines[0]->Call(yielded, "step", arguments);
  EXPECT_EQ(0, yielded.GetCode());
  ASSERT_EQ(1u, yielded.GetCount());
  EXPECT_EQ(2, yielded.GetValue(0)->GetInteger());
  EXPECT_TRUE(coroutines[0]->IsAlive());

  TLSC::TLScriptCallResult returned;
  coroutines[1]->Call(returned, "pair", TLSC::TLScriptArgumentList());
  EXPECT_EQ(0, returned.GetCode());
  ASSERT_EQ(2u, returned.GetCount());
  EXPECT_EQ(4, returned.GetValue(0)->GetInteger());
  EXPECT_STREQ("five", returned.GetValue(1)->GetString());

  TLSC::TLScriptCallResult failed;
  // The same coroutine takes another call after pair has finished. The failure shows in the result
  // and also as the last status of the engine.
  coroutines[1]->Call(failed, "no_such_function", TLSC::TLScriptArgumentList());
  EXPECT_EQ(1, failed.GetCode());
  EXPECT_EQ(0u, failed.GetCount());
  EXPECT_EQ(1, lua_->GetLastStatus());
  EXPECT_FALSE(lua_->IsRunning());
}

TEST_F(LuaTest, NestedResumesStopAtTheLimitWithALuaError) {
  // Every coroutine resumes a new one from inside itself: the interpreter's own C
  // call count starts afresh in each, so only the engine's limit ends the descent.
  Run("depth = 0\n"
      "local function r() depth = depth + 1 coroutine.wrap(r)() end\n"
      "r()\n");
  // wrap returns the failure at the limit as a value, so the descent unwinds normally and the
  // script succeeds. The wide bounds show that a limit exists without fixing its number.
  EXPECT_GT(Number("depth"), 8);
  EXPECT_LT(Number("depth"), 1000);
  // The innermost resume failed with a Lua error, which "resume" hands back.
  Run("local function r() local ok, a, b = coroutine.resume(coroutine.create(r)) return a or b end\n"
      "deepest = r()\n");
  // Each level returns what its nested resume handed back, so the message from the innermost
  // attempt travels up unchanged to deepest.
  EXPECT_NE(std::string::npos, Text("deepest").find("nested too deeply")) << Text("deepest");
  // The state goes on working.
  Run("after = coroutine.wrap(function(a) return a * 3 end)(14)");
  // A new coroutine runs at once, 14 * 3 giving 42, so the failed descents have not used up the
  // nesting allowance.
  EXPECT_EQ(42, Number("after"));
}
