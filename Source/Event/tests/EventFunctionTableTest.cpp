// The event scripts' vocabulary: every row of the function table called from Lua with
// fitting arguments answers without the reflective-invocation error and with a value of
// the row's kind; a few names and DivideRest checked one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Event/EventSupport.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventScriptFakes.h"

namespace eventtest {
namespace {

using NS_ZARN::ZarnEventProxy;

struct Row {
  const char* name;
  const char* result;
  const char* parameters;
};

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
#define EVENT_FN(family, body, result, name, parameters, qualifier) {#name, #result, #parameters},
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

class EventFunctionTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, proxy.GetLua());
    proxy.Initialize(scope.record);
    TLSC::TLScriptObjectHolder self(TLGetDefaultHeap(),
                                    proxy.GetLua()->CreateObjectProxy(ZarnEventProxy::GetRuntimeClassStatic(), &proxy));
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

  ScriptScope scope;
  ZarnEventProxy proxy{TLGetDefaultHeap()};
};

TEST_F(EventFunctionTableTest, EveryRowAnswersFromLuaWithItsKindOfValue) {
  ASSERT_EQ(533u, Rows().size());
  for (const Row& row : Rows()) {
    const std::string call = std::string("proxy:") + row.name + "(" + Arguments(row.parameters) + ")";
    EXPECT_EQ(LuaKindOf(row.result), KindOf(call)) << call;
  }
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
