// The event scripts' vocabulary: every row of the function table called from Lua with
// fitting arguments answers without the reflective-invocation error and with a value of
// the row's kind; a few names and DivideRest checked one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLHeapHooks.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Event/EventSupport.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventScriptFakes.h"

// The event tests' program keeps the game's system heap (MemMan): the reflection builds
// each method's argument descriptors there on its first call, and the whole vocabulary
// with every other reflected class of this program does not fit the kernel's default.
TL_SET_SYSTEM_HEAP_SIZE(0x80000, 128)

namespace eventtest {
namespace {

using NS_ZARN::ZarnEventProxy;

struct Row {
  const char* family;
  const char* name;
  const char* result;
  const char* parameters;
};

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
#define EVENT_FN(family, body, result, name, parameters, qualifier) {#family, #name, #result, #parameters},
#include "Source/Event/EventProxyFunctions.def"
#undef EVENT_FN
  };
  return rows;
}

// Lua arguments that fit the parameter list's text, e.g. "(int, const char*, bool)".
std::string Arguments(const std::string& parameters) {
  std::string inner = parameters.substr(1, parameters.size() - 2), out;
  size_t start = 0;
  while (start < inner.size()) {
    size_t end = inner.find(',', start);
    if (end == std::string::npos) end = inner.size();
    const std::string p = inner.substr(start, end - start);
    if (!out.empty()) out += ", ";
    if (p.find("char*") != std::string::npos) {
      out += "'x'";
    } else if (p.find("bool") != std::string::npos) {
      out += "false";
    } else {
      out += "1";
    }
    start = end + 1;
  }
  return out;
}

std::string LuaKindOf(const std::string& result) {
  if (result == "bool") return "boolean";
  if (result == "void") return "none";
  return "number";
}

// A proxy with its event Lua state, the proxy as the global "proxy" and a caller that
// tells the kind of a call's first result ("none" for no value).
class ScriptedProxy {
 public:
  explicit ScriptedProxy(ScriptScope& scope) {
    EXPECT_NE(nullptr, proxy.GetLua());
    proxy.Initialize(scope.record);
    TLSC::TLScriptObjectHolder self(TLGetDefaultHeap(), proxy.GetLua()->CreateObjectProxy(
                                                            ZarnEventProxy::GetRuntimeClassStatic(), &proxy));
    proxy.GetLua()->SetGlobal("proxy", self);
    RunLua(proxy,
           "function __call(f) local ok, n, v = pcall(function() return (function(...) return select('#', ...), ... "
           "end)(f()) end) if not ok then return 'error: ' .. tostring(n) end if n == 0 then return 'none' end "
           "return type(v) end");
  }
  std::string KindOf(const std::string& call) {
    RunLua(proxy, ("__kind = __call(function() return " + call + " end)").c_str());
    return LuaGlobal(proxy, "__kind");
  }
  ZarnEventProxy proxy{TLGetDefaultHeap()};
};

class EventFunctionTableTest : public ::testing::Test {
 protected:
  std::string KindOf(const std::string& call) { return scripted.KindOf(call); }

  ScriptScope scope;
  ScriptedProxy scripted{scope};
  ZarnEventProxy& proxy = scripted.proxy;
};

// Family by family, each in an event state of its own, as the scripts of one map use a
// part of the vocabulary.
TEST_F(EventFunctionTableTest, EveryRowAnswersFromLuaWithItsKindOfValue) {
  ASSERT_EQ(533u, Rows().size());
  std::vector<std::string> families;
  for (const Row& row : Rows()) {
    if (std::find(families.begin(), families.end(), row.family) == families.end()) families.push_back(row.family);
  }
  EXPECT_EQ(18u, families.size());
  size_t called = 0;
  for (const std::string& family : families) {
    ScriptedProxy state(scope);
    for (const Row& row : Rows()) {
      if (family != row.family) continue;
      const std::string call = std::string("proxy:") + row.name + "(" + Arguments(row.parameters) + ")";
      EXPECT_EQ(LuaKindOf(row.result), state.KindOf(call)) << call;
      ++called;
    }
  }
  EXPECT_EQ(Rows().size(), called);
}

TEST_F(EventFunctionTableTest, TheTableHolds532NamesOnTheProxyAndOneOverloadedTwice) {
  std::vector<std::string> names;
  for (const Row& row : Rows()) names.push_back(row.name);
  std::sort(names.begin(), names.end());
  const size_t distinct = static_cast<size_t>(std::unique(names.begin(), names.end()) - names.begin());
  EXPECT_EQ(532u, distinct);
  for (const char* name :
       {"SendZarnNet_EscapeWanderDemon", "SendZarnNet_KillPcWanderDemon", "SendZarnNet_DeadWanderDemon",
        "CroseBriefingMsg", "SetAlwayEnableBackread_forEvent", "CharactorCopyPosAng"}) {
    EXPECT_NE(nullptr, ZarnEventProxy::GetRuntimeClassStatic()->FindMethod(name)) << name;
  }
  EXPECT_EQ(nullptr, ZarnEventProxy::GetRuntimeClassStatic()->FindMethod("SendZarnNet_EscapeWonderDemon"));
}

TEST_F(EventFunctionTableTest, DivideRestKeepsTheSignOfTheDividendAndGivesZeroForZero) {
  const struct {
    int a, b, rest;
  } cases[] = {{7, 3, 1}, {-7, 3, -1}, {7, -3, 1}, {6, 3, 0}, {5, 0, 0}, {-2147483647 - 1, -1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.rest, proxy.DivideRest(c.a, c.b)) << c.a << " " << c.b;
    RunLua(proxy, ("__r = proxy:DivideRest(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ")").c_str());
    EXPECT_EQ(std::to_string(c.rest), LuaGlobal(proxy, "__r")) << c.a << " " << c.b;
  }
}

TEST_F(EventFunctionTableTest, ANeutralFunctionAnswersItsFailureValue) {
  EXPECT_EQ("false", [&] { RunLua(proxy, "__v = tostring(proxy:IsHost())"); return LuaGlobal(proxy, "__v"); }());
  EXPECT_EQ("-1", [&] { RunLua(proxy, "__v = tostring(proxy:GetHp(10000))"); return LuaGlobal(proxy, "__v"); }());
  EXPECT_EQ("0", [&] { RunLua(proxy, "__v = tostring(proxy:GetEventFlagValue(1))"); return LuaGlobal(proxy, "__v"); }());
}

}  // namespace
}  // namespace eventtest
