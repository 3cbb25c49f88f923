// Reflected classes and functions reached from scripts: constructors, methods with
// overloads, argument and result conversion, operators, ownership, and native
// failures turned into script errors.
#include <cstring>
#include <stdexcept>
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Script/TLScriptResults.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Extended/Lua/tests/LuaFixture.h"

using luatest::Errors;
using luatest::LuaTest;

namespace bindingtest {

// A plain value returned by copy (no virtual functions: copied byte for byte).
struct Size {
  float width = 0;
  float height = 0;
  float Area() const { return width * height; }
};

// The methods cover the kinds of argument and result that the binding converts. The destructor
// adds to a count shared by all instances, which is how the tests tell an object the script owned
// from one it merely referred to.
struct Counter {
  TL_DECLARE_RUNTIME_CLASS();
  Counter() {}
  explicit Counter(int v) : value(v) {}
  virtual ~Counter() { ++destroyed; }

  int Get() const { return value; }
  void Add(int n) { value += n; }
  // A hundred per character, so the value shows which overload ran: Add(2) adds 2, Add("abc") adds
  // 300.
  void Add(const char* text) { value += 100 * static_cast<int>(std::strlen(text)); }
  Counter* Self() { return this; }
  Counter* Null() { return nullptr; }
  double Plus(double n) const { return value + n; }
  const char* Name() const { return "counter"; }
  bool IsPositive() const { return value > 0; }
  float Half() const { return value / 2.0f; }
  void Fail() { TLPanic("CounterTest", 1, "counter refused: %d", value); }
  void Throw() { throw std::runtime_error("native exception"); }
  TLSC::TLScriptText Describe() const { return TLSC::TLScriptText("counter text"); }
  // Hands a new object to the script together with its class. Ten times the value tells it apart
  // from the receiver, which Borrow returns without handing it over.
  TLSC::TLScriptOwnedObject Spawn() const {
    TLSC::TLScriptOwnedObject owned;
    owned.runtimeClass = GetRuntimeClassStatic();
    owned.object = new (TLGetDefaultHeap()) Counter(value * 10);
    return owned;
  }
  TLSC::TLScriptObjectReference Borrow() { return TLSC::TLScriptObjectReference{GetRuntimeClassStatic(), this}; }
  Size Measure() const { return Size{static_cast<float>(value), 2.0f}; }

  int value = 0;
  static int destroyed;
};
int Counter::destroyed = 0;

Counter shared(77);  // owned by native code

double Twice(double n) { return 2 * n; }
int TakesOne(int n) { return n + 1; }
double NumberPlusCounter(double n, Counter* c) { return n + (c ? c->value : 0); }
Counter* Shared() { return &shared; }
void Explode() { TLPanic("CounterTest", 2, "free function panic"); }

TL_REGISTER_RUNTIME_CLASS(Size, "Size");
TL_RUNTIME_CONSTRUCTOR(Size, "Size");
TL_RUNTIME_METHOD(Size, "Area", &Size::Area);

TL_IMPLEMENT_RUNTIME_CLASS(Counter, "Counter");
TL_RUNTIME_CONSTRUCTOR(Counter, "Counter");
TL_RUNTIME_CONSTRUCTOR(Counter, "Counter", int);
TL_RUNTIME_METHOD(Counter, "Get", &Counter::Get);
// Add is overloaded, so its bare address is ambiguous and the cast picks one. Both go under one
// script name, and the arguments of a call decide between them.
TL_RUNTIME_METHOD(Counter, "Add", static_cast<void (Counter::*)(int)>(&Counter::Add));
TL_RUNTIME_METHOD(Counter, "Add", static_cast<void (Counter::*)(const char*)>(&Counter::Add));
TL_RUNTIME_METHOD(Counter, "Self", &Counter::Self);
TL_RUNTIME_METHOD(Counter, "Null", &Counter::Null);
// Reached by c + 1, with the object on the left; 1 + c goes to the free function registered under
// the same name.
TL_RUNTIME_METHOD(Counter, "operator+", &Counter::Plus);
TL_RUNTIME_METHOD(Counter, "Name", &Counter::Name);
TL_RUNTIME_METHOD(Counter, "IsPositive", &Counter::IsPositive);
TL_RUNTIME_METHOD(Counter, "Half", &Counter::Half);
TL_RUNTIME_METHOD(Counter, "Fail", &Counter::Fail);
TL_RUNTIME_METHOD(Counter, "Throw", &Counter::Throw);
TL_RUNTIME_METHOD(Counter, "Describe", &Counter::Describe);
TL_RUNTIME_METHOD(Counter, "Spawn", &Counter::Spawn);
TL_RUNTIME_METHOD(Counter, "Borrow", &Counter::Borrow);
TL_RUNTIME_METHOD(Counter, "Measure", &Counter::Measure);

TL_RUNTIME_FUNCTION("Twice", &Twice);
TL_RUNTIME_FUNCTION("TakesOne", &TakesOne);
TL_RUNTIME_FUNCTION("operator+", &NumberPlusCounter);
TL_RUNTIME_FUNCTION("Shared", &Shared);
TL_RUNTIME_FUNCTION("Explode", &Explode);

}  // namespace bindingtest

using bindingtest::Counter;

class LuaBindingTest : public LuaTest {
 protected:
  // The base fixture comes first, since registration needs its engine. The count is static and
  // would carry over from an earlier test, so it is cleared here.
  void SetUp() override {
    LuaTest::SetUp();
    ASSERT_TRUE(lua_->RegisterClass("Counter"));
    ASSERT_TRUE(lua_->RegisterClass("Size"));
    ASSERT_TRUE(lua_->RegisterAllFunctions());
    Counter::destroyed = 0;
  }

  // Runs a chunk that must fail with a run-time error; its message.
  std::string Failure(const char* text) {
    // The count before the run tells a new message from one left by an earlier failure.
    const size_t before = Errors().size();
    EXPECT_EQ(1, lua_->Execute(text, -1)) << text;
    return Errors().size() > before ? Errors().back() : "(no error)";
  }
};

TEST_F(LuaBindingTest, RegisteringMakesConstructorsMethodTablesAndMetatables) {
  // Scripts see a class as a constructor function under its own name and a table of methods under
  // _TLvt_ plus that name.
  Run("kinds = type(Counter) .. ' ' .. type(_TLvt_Counter) .. ' ' .. type(_TLvt_Counter.Add) .. ' ' .. type(Twice)");
  EXPECT_EQ("function table function function", Text("kinds"));
  EXPECT_FALSE(lua_->RegisterClass("NoSuchClass"));
  EXPECT_FALSE(lua_->RegisterFunction("NoSuchFunction"));
  // A trailing * matches names by their beginning, and registering again what SetUp registered
  // succeeds.
  EXPECT_TRUE(lua_->RegisterClass("Cou*"));
  EXPECT_TRUE(lua_->RegisterFunction("Tw*"));
}

TEST_F(LuaBindingTest, ConstructorsAndOverloadedMethods) {
  // b starts at 5, gains 2, then 100 for each of three characters: 307. No constructor takes text,
  // so Counter('five') fails.
  Run("a = Counter() b = Counter(5) b:Add(2) b:Add('abc') got = b:Get() plain = a:Get()");
  EXPECT_EQ(307, Number("got"));
  EXPECT_EQ(0, Number("plain"));
  EXPECT_EQ("Object instantiation for Counter failed.", Failure("c = Counter('five')"));
}

TEST_F(LuaBindingTest, ResultsOfEachKind) {
  // Self and Borrow lead back to c and its 3, Spawn to a new counter with 3 * 10 = 30. Measure
  // returns a Size of 3 by 2, and a method called on that copy gives 6. The null pointer arrives
  // as nil, hence the joined type names "booleannil".
  Run("c = Counter(3)\n"
      "name = c:Name() positive = c:IsPositive() half = c:Half()\n"
      "same = c:Self():Get() missing = c:Null()\n"
      "text = c:Describe() spawned = c:Spawn():Get() borrowed = c:Borrow():Get()\n"
      "area = c:Measure():Area()\n"
      "kinds = type(positive) .. type(missing)");
  EXPECT_EQ("counter", Text("name"));
  EXPECT_EQ("booleannil", Text("kinds"));
  EXPECT_EQ(1.5, Number("half"));
  EXPECT_EQ(3, Number("same"));
  EXPECT_EQ("counter text", Text("text"));
  EXPECT_EQ(30, Number("spawned"));
  EXPECT_EQ(3, Number("borrowed"));
  EXPECT_EQ(6, Number("area"));
}

TEST_F(LuaBindingTest, WrongFirstArgumentOfAMethod) {
  // A number, a table and a thread in the object's place. The dot in Counter(1).Get(2) passes no
  // receiver, so 2 is taken for the object.
  const char* const cases[] = {"_TLvt_Counter.Get(1)", "Counter(1).Get(2)", "_TLvt_Counter.Get({})",
                               "_TLvt_Counter.Get(coroutine.create(print))"};
  for (const char* text : cases) {
    EXPECT_EQ("Reflective invocation for runtime class method Get() failed.", Failure(text)) << text;
  }
  // The right object with arguments no overload takes.
  EXPECT_EQ("Reflective invocation for runtime class method Add() failed.", Failure("Counter(1):Add({})"));
  // Surplus numbers are not dropped: Get takes none, so the call fails.
  EXPECT_EQ("Reflective invocation for runtime class method Get() failed.", Failure("Counter(1):Get(1, 2)"));
  // An object of another class, with and without plain arguments.
  EXPECT_EQ("Reflective invocation for runtime class method Get() failed.", Failure("_TLvt_Counter.Get(Size())"));
  EXPECT_EQ("Reflective invocation for runtime class method Half() failed.", Failure("_TLvt_Counter.Half(Size())"));
  EXPECT_EQ("Reflective invocation for runtime class method Add() failed.", Failure("_TLvt_Counter.Add(Size(), 1)"));
}

TEST_F(LuaBindingTest, PlainArgumentsConvertAsTheResolveConvertsThem) {
  struct Case {
    const char* call;
    double expected;
  };
  // Fractions are cut toward zero: 2.9 becomes 2 and gives 3, -2.9 becomes -2 and gives -1. Text
  // is not converted, not even '41'. A surplus table or function is ignored, while a surplus nil
  // counts as an argument and makes the call fail. For Add, 2.5 takes 5 to 7, and nil counts as 0.
  const Case cases[] = {
      {"TakesOne(2.9)", 3},         {"TakesOne(-2.9)", -1},     {"TakesOne(true)", 2},
      {"TakesOne(false)", 1},       {"TakesOne('41')", -100},   {"TakesOne(1, {})", 2},
      {"TakesOne(1, print)", 2},    {"TakesOne(1, nil)", -100}, {"Twice(0.25)", 0.5},
      {"c:Add(2.5) return c:Get()", 7}, {"c:Add(true) return c:Get()", 6}, {"c:Add(nil) return c:Get()", 5},
      {"c:Add(1, {}) return c:Get()", 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.call);
    // The and/or form works because every number is true in Lua, 0 included. The -100 marks a
    // failed call, as no successful case gives it.
    std::string chunk = std::string("c = Counter(5) ok, r = pcall(function() return ") + k.call + " end) "
                        "got = ok and r or -100";
    // Cases with their own return are whole statements; the others need one put in front.
    if (std::strstr(k.call, "return")) {
      chunk = std::string("c = Counter(5) ok, r = pcall(function() ") + k.call + " end) got = ok and r or -100";
    }
    Run(chunk.c_str());
    EXPECT_EQ(k.expected, Number("got"));
  }
}

TEST_F(LuaBindingTest, FreeFunctionsAndTheirArguments) {
  Run("twice = Twice(21) one = TakesOne(nil)");
  EXPECT_EQ(42, Number("twice"));
  EXPECT_EQ(1, Number("one")) << "nil reaches the function as 0";
  EXPECT_EQ("Reflective invocation for Twice() failed.", Failure("Twice({})"));
  // With this off, nil no longer passes as 0, and the call that gave 1 above fails.
  lua_->SetPassNilArguments(false);
  EXPECT_EQ("Reflective invocation for TakesOne() failed.", Failure("TakesOne(nil)"));
  lua_->SetPassNilArguments(true);
  // The global made here passes as a null, which an int parameter receives as 0, so TakesOne gives
  // 1.
  lua_->SetGlobalNull("null");
  Run("fromNull = TakesOne(null)");
  EXPECT_EQ(1, Number("fromNull"));
}

TEST_F(LuaBindingTest, ArithmeticOperators) {
  Run("c = Counter(10) right = c + 1 left = 1 + c");
  EXPECT_EQ(11, Number("right")) << "object first: the class's operator+ method";
  EXPECT_EQ(11, Number("left")) << "number first: the free operator+ function";
  // No operator- is registered, as a method or as a free function, so the expression is a script
  // error that names the operator.
  EXPECT_EQ("Reflective invocation for operator-() failed.", Failure("x = Counter(1) - 1"));
}

TEST_F(LuaBindingTest, OwnedObjectsDieWithTheirUserdataReferencesDoNot) {
  // The script owns the first object; ref and alsoShared both refer to the native counter, so
  // collecting them must leave the count alone.
  Run("owned = Counter(1) ref = Shared() alsoShared = ref:Self()");
  Run("collectgarbage()");
  EXPECT_EQ(0, Counter::destroyed);
  Run("owned = nil collectgarbage()");
  EXPECT_EQ(1, Counter::destroyed);
  Run("ref = nil alsoShared = nil collectgarbage()");
  EXPECT_EQ(1, Counter::destroyed);
  EXPECT_EQ(77, bindingtest::shared.value);
  // Objects still owned by the script die with the engine.
  Run("keep = Counter(2) keep2 = Counter(3)");
  // One object died earlier and two more go with the engine: 1 + 2 = 3.
  lua_.reset();
  EXPECT_EQ(3, Counter::destroyed);
}

TEST_F(LuaBindingTest, AnOwnedObjectHandedToAFunctionLivesWhileTheScriptKeepsIt) {
  // Native code hands the script an object it owns from then on: the function keeps it
  // in a global, the proxy goes, and the object lives until the global lets go.
  Run("function take(c) kept = c return c:Get() end");
  {
    // The holder, the argument list and the result all end with this block, so afterwards the
    // script's global is what keeps the object alive.
    TLSC::TLScriptObjectHolder owned =
        Own(lua_->CreateOwnedObjectProxy(Counter::GetRuntimeClassStatic(), new (TLGetDefaultHeap()) Counter(5)));
    ASSERT_NE(nullptr, owned.Get());
    TLSC::TLScriptArgumentList arguments(Heap());
    arguments.push_back(owned.Get());
    TLSC::TLScriptCallResult result;
    lua_->Call(result, "take", arguments);
    ASSERT_EQ(0, result.GetCode());
    EXPECT_EQ(5, result.GetValue(0)->GetInteger());
  }
  Run("collectgarbage() seen = kept:Get()");
  EXPECT_EQ(0, Counter::destroyed);
  EXPECT_EQ(5, Number("seen"));
  Run("kept = nil collectgarbage()");
  EXPECT_EQ(1, Counter::destroyed);
  // Without an object or a class nothing is taken.
  EXPECT_EQ(nullptr, lua_->CreateOwnedObjectProxy(nullptr, nullptr));
}

TEST_F(LuaBindingTest, ACollectorCalledByTheScriptDestroysOnlyOwnedObjectsOfItsClass) {
  // The owned-object metatable is reachable from scripts; its collector must not
  // destroy what native code owns or an object of another class.
  Run("first = Counter(1) local collect = getmetatable(first).__gc\n"
      "collect(Shared()) collect(Shared():Borrow()) collect(Size()) collect(5)");
  // Two references to the native counter, a Size and a plain number: the collector passes over
  // each of them, and the object in first was not among its arguments.
  EXPECT_EQ(0, Counter::destroyed);
  EXPECT_EQ(77, bindingtest::shared.value);
  // Two calls by hand and the later collection make three tries on one object; the count must stop
  // at 1.
  Run("own = Counter(8) getmetatable(own).__gc(own) getmetatable(own).__gc(own)");
  EXPECT_EQ(1, Counter::destroyed) << "an owned object dies once";
  Run("own = nil collectgarbage()");
  EXPECT_EQ(1, Counter::destroyed);
}

TEST_F(LuaBindingTest, ACopyOfAnElementHoldingAnOwnedObjectKeepsItAlive) {
  Run("t = {o = Counter(3)}");
  TLSC::TLScriptObjectHolder globals = Own(lua_->GetGlobalTableProxy());
  TLSC::TLScriptObjectHolder table = Own(globals->GetElement("t"));
  TLSC::TLScriptObjectHolder element = Own(table->GetElement("o"));
  // The copy must not depend on the proxies it came from: element and table are reset and t is
  // cleared, which leaves the copy as the holder of the userdata.
  TLSC::TLScriptObjectHolder copy = Own(lua_->CreateProxyCopy(element));
  ASSERT_EQ(TLSC::kTLScriptObject, copy->GetValueType());
  element.Reset();
  table.Reset();
  Run("t = nil collectgarbage() collectgarbage()");
  EXPECT_EQ(0, Counter::destroyed) << "the copy holds the same userdata";
  EXPECT_EQ(3, static_cast<Counter*>(copy->GetObject().object)->value);
  copy.Reset();
  Run("collectgarbage() collectgarbage()");
  EXPECT_EQ(1, Counter::destroyed);
}

TEST_F(LuaBindingTest, NativeFailuresBecomeScriptErrors) {
  // The text of a panic or of a C++ exception becomes the script's error message, with no position
  // added in front.
  EXPECT_EQ("counter refused: 4", Failure("Counter(4):Fail()"));
  EXPECT_EQ("native exception", Failure("Counter(4):Throw()"));
  EXPECT_EQ("free function panic", Failure("Explode()"));
  Run("ok, message = pcall(function() Counter(5):Fail() end)");
  EXPECT_EQ(0, Number("ok"));
  EXPECT_EQ("counter refused: 5", Text("message"));
  // A failure must also take the engine out of its running state and leave it fit for the next
  // chunk.
  EXPECT_FALSE(lua_->IsRunning());
  Run("after = Counter(6):Get()");
  EXPECT_EQ(6, Number("after"));
}
