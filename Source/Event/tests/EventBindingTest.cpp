// The event scripts' binding: the proxy's and the parameter block's runtime classes, the
// overloads of one name, how script numbers reach each parameter type, and the calls that
// the binding refuses.
#include <gtest/gtest.h>

#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/tests/HeapFixtures.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "Source/Event/ScriptCallParam.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventScriptFakes.h"

namespace eventtest {

// A proxy with parameters of every type the proxy's methods take, for the conversions.
class ConversionProbe : public NS_ZARN::ZarnEventProxy {
 public:
  // The heap given here is the process default, the same one SetUp uses for its script holders.
  ConversionProbe() : ZarnEventProxy(TLGetDefaultHeap()) {}
  // Makes a call through a base pointer answer with the derived record. The body comes after the
  // registration macros, which have to stand outside this namespace.
  TLRF::TLRuntimeClass* GetRuntimeClass() const override;
  int TakeInt(int v) { return v; }
  // Returns int, not unsigned char, so that the narrowed argument comes back to the script as a
  // plain number.
  int TakeUnsignedChar(unsigned char v) { return v; }
  int TakeUnsignedShort(unsigned short v) { return v; }
  // A double holds every 32-bit unsigned value exactly, so 4294967295 survives the way back where
  // an int result could not carry it.
  double TakeUnsignedInt(unsigned int v) { return v; }
  bool TakeBool(bool v) { return v; }
  float TakeFloat(const float v) { return v; }
  // -2.75 is exact in a float, and it tells a cut toward zero (-2) from rounding down (-3).
  float GiveFloat() { return -2.75f; }
  short GiveShort() { return -1; }
  // All 16 bits are set: a result widened as signed would reach the script as -1.
  unsigned short GiveUnsignedShort() { return 65535; }
  void GiveNothing() {}
  // Has no return statement and relies on TLPanic never coming back to it.
  int Panics() { TLPanic("probe", 1, "the probe panicked"); }
  // Counts bytes up to the terminating zero. The text must not be null, since the loop reads it at
  // once.
  int TextLength(const char* text) {
    int n = 0;
    while (text[n]) ++n;
    return n;
  }
};

}  // namespace eventtest

TL_REGISTER_RUNTIME_CLASS(eventtest::ConversionProbe, "ConversionProbe");
// The base link is what lets a script call inherited methods on a probe, and what makes
// IsDerivedFrom hold.
TL_RUNTIME_BASE_CLASS(eventtest::ConversionProbe, NS_ZARN::ZarnEventProxy);
// The string is the name scripts call by; the pointer's signature decides the argument count and
// the conversions.
TL_RUNTIME_METHOD(eventtest::ConversionProbe, "TakeInt", &eventtest::ConversionProbe::TakeInt);
TL_RUNTIME_METHOD(eventtest::ConversionProbe, "TakeUnsignedChar", &eventtest::ConversionProbe::TakeUnsignedChar);
TL_RUNTIME_METHOD(eventtest::ConversionProbe, "TakeUnsignedShort", &eventtest::ConversionProbe::TakeUnsignedShort);
TL_RUNTIME_METHOD(eventtest::ConversionProbe, "TakeUnsignedInt", &eventtest::ConversionProbe::TakeUnsignedInt);
TL_RUNTIME_METHOD(eventtest::ConversionProbe, "TakeBool", &eventtest::ConversionProbe::TakeBool);
TL_RUNTIME_METHOD(eventtest::ConversionProbe, "TakeFloat", &eventtest::ConversionProbe::TakeFloat);
TL_RUNTIME_METHOD(eventtest::ConversionProbe, "GiveFloat", &eventtest::ConversionProbe::GiveFloat);
TL_RUNTIME_METHOD(eventtest::ConversionProbe, "GiveShort", &eventtest::ConversionProbe::GiveShort);
TL_RUNTIME_METHOD(eventtest::ConversionProbe, "GiveUnsignedShort", &eventtest::ConversionProbe::GiveUnsignedShort);
TL_RUNTIME_METHOD(eventtest::ConversionProbe, "GiveNothing", &eventtest::ConversionProbe::GiveNothing);
TL_RUNTIME_METHOD(eventtest::ConversionProbe, "Panics", &eventtest::ConversionProbe::Panics);
TL_RUNTIME_METHOD(eventtest::ConversionProbe, "TextLength", &eventtest::ConversionProbe::TextLength);

namespace eventtest {

TLRF::TLRuntimeClass* ConversionProbe::GetRuntimeClass() const { return TLRF::TLGetRuntimeClassOf<ConversionProbe>(); }

namespace {

using NS_ZARN::ScriptCallParam;
using NS_ZARN::ZarnEventProxy;

// Each test gets a fresh Lua state in which one C++ object is reachable under two global names,
// one per runtime class.
class EventBindingTest : public ::testing::Test {
 protected:
  // The order matters: the state must exist before anything uses it, and the probe's class is
  // registered with Lua before an object of that class is wrapped.
  void SetUp() override {
    ASSERT_NE(nullptr, probe.GetLua());
    probe.Initialize(scope.record);
    ASSERT_TRUE(probe.GetLua()->RegisterClass("ConversionProbe"));
    TLSC::TLScriptObjectHolder self(TLGetDefaultHeap(), probe.GetLua()->CreateObjectProxy(
                                                            TLRF::TLGetRuntimeClassOf<ConversionProbe>(), &probe));
    probe.GetLua()->SetGlobal("probe", self);
    // The same object again, wrapped as its base class, so calls on "proxy" go through the
    // ZarnEventProxy record while calls on "probe" start at the derived one.
    TLSC::TLScriptObjectHolder base(
        TLGetDefaultHeap(), probe.GetLua()->CreateObjectProxy(ZarnEventProxy::GetRuntimeClassStatic(), &probe));
    probe.GetLua()->SetGlobal("proxy", base);
  }
  // The error text of a chunk that must fail, without its position prefix.
  std::string Failure(const char* text) {
    // Runs the text inside pcall, so an error ends up in a global instead of failing RunLua. The
    // error value goes through tostring, as LuaGlobal compares text.
    RunLua(probe, (std::string("ok, err = pcall(function() ") + text + " end) err = tostring(err)").c_str());
    if (LuaGlobal(probe, "ok") == "true") return "(ran)";
    std::string err = LuaGlobal(probe, "err");
    // Lua prefixes a message with the chunk name, a colon, the line and ": ". Searching for colon
    // plus space skips the colon before the line number and the one in "proxy:Name()". A message
    // without a prefix comes back whole.
    const size_t colon = err.find(": ");
    return colon == std::string::npos ? err : err.substr(colon + 2);
  }
  // The inner parentheses cut the expression to exactly one value. A call that returns nothing
  // then gives "nil"; without them tostring would get no argument and raise an error.
  std::string Value(const char* expression) {
    RunLua(probe, (std::string("v = tostring((") + expression + "))").c_str());
    return LuaGlobal(probe, "v");
  }

  // Declared before the probe, so it is destroyed after it and outlives the probe's use of the
  // record.
  ScriptScope scope;
  ConversionProbe probe;
};

TEST_F(EventBindingTest, TheRecordsAreMadeOnceAndNamedByTheirRegistration) {
  TLRF::TLRuntimeClass* a = ZarnEventProxy::GetRuntimeClassStatic();
  EXPECT_EQ(a, ZarnEventProxy::GetRuntimeClassStatic());
  EXPECT_STREQ("ZarnEventProxy", a->GetName());
  EXPECT_EQ(std::u16string(u"ZarnEventProxy"), a->GetWideName());
  EXPECT_EQ(a, TLRF::TLRuntimeClass::FindByName("ZarnEventProxy"));
  EXPECT_FALSE(a->IsPrimitive());
  EXPECT_EQ(sizeof(ZarnEventProxy), a->GetInstanceSize());
  TLRF::TLRuntimeClass* p = ScriptCallParam::GetRuntimeClassStatic();
  EXPECT_STREQ("ScriptCallParam", p->GetName());
  EXPECT_EQ(sizeof(ScriptCallParam), p->GetInstanceSize());
  // The qualified call bypasses the virtual override; an unqualified one would give the
  // ConversionProbe record.
  EXPECT_EQ(a, probe.ZarnEventProxy::GetRuntimeClass());
  // A derived class's object is a proxy; a parameter block is not.
  EXPECT_TRUE(TLRF::TLGetRuntimeClassOf<ConversionProbe>()->IsDerivedFrom(a));
  EXPECT_FALSE(p->IsDerivedFrom(a));
}

TEST_F(EventBindingTest, DestroyingAParameterBlockFreesItToItsHeap) {
  typedef testheap::Holder<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> Heap;
  // The heap gets an id of its own and is registered with its memory range, so that a block can be
  // traced back to it by more than the allocator passed along.
  Heap heap(1u << 16, TLKR::TLHeapManager::AllocateHeapId());
  ASSERT_TRUE(heap.ok);
  ASSERT_TRUE(TLKR::TLHeapManager::RegisterHeapArea(&heap.allocator, heap.Buffer(), 1u << 16));
  // Blocks in use before the test's own allocations; equality with it afterwards proves the block
  // was really returned.
  const tl_uint32 before = heap.allocator.CountBlocksInUse();
  // Two rounds: the owning heap is named in the first and null is passed in the second. The block
  // must return to the same heap both times.
  for (TLKR::TLAllocator* given : {static_cast<TLKR::TLAllocator*>(&heap.allocator), static_cast<TLKR::TLAllocator*>(nullptr)}) {
    ScriptCallParam* param = new (alignof(ScriptCallParam), &heap.allocator) ScriptCallParam(true, 1, 2, 3, 4);
    ASSERT_NE(nullptr, param);
    TLRF::TLObjectRef ref;
    ref.runtimeClass = ScriptCallParam::GetRuntimeClassStatic();
    ref.object = param;
    ScriptCallParam::GetRuntimeClassStatic()->DestroyInstance(ref, given);
    // The reference is cleared along with the object, so the caller is left without a dangling
    // pointer.
    EXPECT_EQ(nullptr, ref.object);
    EXPECT_EQ(before, heap.allocator.CountBlocksInUse());
  }
  // A reference of an unrelated class is cleared and the object left alone.
  ScriptCallParam* kept = new (alignof(ScriptCallParam), &heap.allocator) ScriptCallParam(true, 1, 2, 3, 4);
  TLRF::TLObjectRef ref;
  // The reference claims a different class from the record that is asked to destroy it.
  ref.runtimeClass = ZarnEventProxy::GetRuntimeClassStatic();
  ref.object = kept;
  ScriptCallParam::GetRuntimeClassStatic()->DestroyInstance(ref, nullptr);
  EXPECT_EQ(nullptr, ref.object);
  // The last constructor argument, 4, landed in param3; reading it back shows the block is still
  // alive.
  EXPECT_EQ(4, kept->param3);
  // DestroyInstance left this block alone, so the test frees it itself, before the heap is
  // unregistered and goes out of scope.
  TLDeallocateToHeap(kept, &heap.allocator);
  TLKR::TLHeapManager::UnregisterHeapArea(&heap.allocator);
}

// One name, two invokers: two and three numbers reach them in that order; other counts
// reach none.
TEST_F(EventBindingTest, CharactorCopyPosAngCarriesTwoOverloads) {
  TLRF::TLClassMethodRecord* record = ZarnEventProxy::GetRuntimeClassStatic()->FindMethod("CharactorCopyPosAng");
  ASSERT_NE(nullptr, record);
  ASSERT_EQ(2u, record->GetInvokerCount());
  EXPECT_EQ(2u, record->GetInvoker(0)->GetArgumentCount());
  EXPECT_EQ(3u, record->GetInvoker(1)->GetArgumentCount());
  // Each argument count is offered to both invokers directly, past the record's own choice between
  // them.
  for (tl_uint32 count : {2u, 3u}) {
    TLRF::TLObjectRef target;
    target.runtimeClass = ZarnEventProxy::GetRuntimeClassStatic();
    target.object = &probe;
    TLRF::TLMethodInvokeContext context(target, record);
    // Argument i gets the value 1.0 + i, so a count of 3 passes 1, 2 and 3.
    for (tl_uint32 i = 0; i < count; ++i) context.SetNumber(i, 1.0 + i);
    for (tl_uint32 k = 0; k < 2; ++k) {
      // Invoke tells whether the invoker accepted the arguments, not what the method returned.
      // With count 2, k = 0 must accept (0 + 2 == 2) and k = 1 must refuse; with count 3 it is the
      // other way round.
      EXPECT_EQ(k + 2 == count, static_cast<TLRF::TLMethodInvoker<TLRF::TLMethodInvokeContext>*>(
                                    record->GetInvoker(k))->Invoke(&context))
          << count << " " << k;
    }
  }
  // This "false" is the method's own result, and so proves the call was made: a refused call
  // raises an error instead.
  EXPECT_EQ("false", Value("proxy:CharactorCopyPosAng(1, 2)"));
  EXPECT_EQ("false", Value("proxy:CharactorCopyPosAng(1, 2, 3)"));
  EXPECT_EQ("Reflective invocation for runtime class method CharactorCopyPosAng() failed.",
            Failure("proxy:CharactorCopyPosAng(1)"));
  EXPECT_EQ("Reflective invocation for runtime class method CharactorCopyPosAng() failed.",
            Failure("proxy:CharactorCopyPosAng(1, 2, 3, 4)"));
}

TEST_F(EventBindingTest, ScriptNumbersReachEachParameterType) {
  // Integers are cut toward zero, then reduced to the parameter's width: 300 - 256 = 44, 70000 -
  // 65536 = 4464, and 2147483648 wraps to -2147483648. A bool is tested after the cut, so 0.5
  // becomes 0 and false, while 1.5 becomes 1 and true.
  struct Case {
    const char* call;
    const char* result;
  } cases[] = {
      {"probe:TakeInt(3.9)", "3"},
      {"probe:TakeInt(-3.9)", "-3"},
      {"probe:TakeInt(2147483648)", "-2147483648"},
      {"probe:TakeUnsignedChar(300)", "44"},
      {"probe:TakeUnsignedShort(70000)", "4464"},
      {"probe:TakeUnsignedInt(4294967295)", "4294967295"},
      {"probe:TakeUnsignedInt(-1)", "4294967295"},
      {"probe:TakeBool(0.5)", "false"},
      {"probe:TakeBool(1.5)", "true"},
      {"probe:TakeBool(true)", "true"},
      {"probe:TakeFloat(2.5)", "2.5"},
      {"probe:GiveFloat()", "-2.75"},
      {"probe:GiveShort()", "-1"},
      {"probe:GiveUnsignedShort()", "65535"},
      {"probe:GiveNothing()", "nil"},
      {"probe:TextLength('four')", "4"},
      {"proxy:NotNetMessage_begin()", "false"},
      {"proxy:NotNetMessage_end()", "true"},
      {"proxy:SetEventFlag(100, 300)", "1"},
      // A member of the base class, called on the derived object.
      {"probe:RepeatMessage_begin()", "true"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, Value(c.call)) << c.call;
  // 0.1 reaches a float parameter as the float nearest to it.
  RunLua(probe, "f = probe:TakeFloat(0.1)");
  // The number is read directly, since tostring rounds its digits and could hide a small
  // difference.
  TLSC::TLScriptObjectHolder f;
  probe.GetLua()->GetGlobal(f, "f");
  // 0.1f widened to double differs from the double 0.1, so this fails if the argument skipped the
  // float type.
  EXPECT_EQ(static_cast<double>(0.1f), f->GetNumber());
}

TEST_F(EventBindingTest, AFloatResultKeepsItsIntegerCutTowardZero) {
  TLRF::TLClassMethodRecord* record = TLRF::TLGetRuntimeClassOf<ConversionProbe>()->FindMethod("GiveFloat");
  ASSERT_NE(nullptr, record);
  TLRF::TLObjectRef target;
  target.runtimeClass = TLRF::TLGetRuntimeClassOf<ConversionProbe>();
  target.object = &probe;
  TLRF::TLMethodInvokeContext context(target, record);
  // The context has no arguments set, which matches GiveFloat's empty parameter list.
  ASSERT_TRUE(record->Resolve(&context));
  EXPECT_EQ(-2.75, context.GetResult().GetNumber());
  // The result holds both forms side by side: the full number, and an integer cut toward zero
  // rather than rounded down to -3.
  EXPECT_EQ(-2, context.GetResult().GetInteger());
}

TEST_F(EventBindingTest, CallsWithoutAProxyOrWithWrongArgumentsRaiseTheReflectiveError) {
  // The first two use a dot, so their first argument takes the place of self: a number and a plain
  // table are both refused. The others have a good self and a wrong count or type; the 3 passed to
  // LuaCall shows that a number is not turned into text.
  const char* cases[][2] = {
      {"_TLvt_ZarnEventProxy.CompleteEvent(5, 1)", "CompleteEvent"},
      {"_TLvt_ZarnEventProxy.CompleteEvent({}, 1)", "CompleteEvent"},
      {"proxy:CompleteEvent()", "CompleteEvent"},
      {"proxy:CompleteEvent(1, 2)", "CompleteEvent"},
      {"proxy:CompleteEvent('x')", "CompleteEvent"},
      {"proxy:LuaCall(1, 2, 3, false)", "LuaCall"},
      // A nil text is refused, not handed on as a null name.
      {"proxy:LuaCall(1, 2, nil, false)", "LuaCall"},
      {"proxy:CustomLuaCall(1, nil, true)", "CustomLuaCall"},
      {"proxy:CompleteEvent(proxy)", "CompleteEvent"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string("Reflective invocation for runtime class method ") + c[1] + "() failed.", Failure(c[0]))
        << c[0];
  }
  // None of the refused LuaCall variants got as far as adding a handler.
  EXPECT_EQ(0u, probe.GetMsgMap().GetHandlerCount());
}

// A member that panics under a handler: the panic becomes the handler's Lua error, the
// dispatch goes on with the next handler, and the state stays usable.
TEST_F(EventBindingTest, APanicInsideAHandlerEndsOnlyThatHandler) {
  // First outside any handler: the panic text arrives unchanged as the Lua error that pcall
  // catches.
  EXPECT_EQ("the probe panicked", Failure("probe:Panics()"));
  // Each function appends to one trace. "never;" stands right after the panicking call, so it
  // would appear if the handler were resumed.
  RunLua(probe,
         "trace = ''\n"
         "function Bad(p, q) trace = trace .. 'bad;' probe:Panics() trace = trace .. 'never;' end\n"
         "function Good(p, q) trace = trace .. 'good;' end\n");
  ASSERT_TRUE(probe.GetMsgMap().AddHandler(3, "Bad", false, 1, 0, 0, 1, 0));
  // No such Lua function exists. It sits between the other two to show that a failing lookup does
  // not stop the dispatch either.
  ASSERT_TRUE(probe.GetMsgMap().AddHandler(3, "Missing", false, 1, 0, 0, 1, 0));
  ASSERT_TRUE(probe.GetMsgMap().AddHandler(3, "Good", false, 1, 0, 0, 1, 0));
  // The count covers every handler that matched the message, including the one that panicked and
  // the one without a function.
  EXPECT_EQ(3, probe.StartEventMessage(3, 1, 0, 0));
  EXPECT_EQ("bad;good;", LuaGlobal(probe, "trace"));
  // A plain call after the panic shows that the Lua state still works.
  EXPECT_EQ("4", Value("probe:TakeInt(4)"));
}

// The parameter block's methods, called by a handler.
TEST_F(EventBindingTest, AHandlerReadsItsParameterBlock) {
  RunLua(probe,
         "function H(p, q) got = q:GetParam1() .. ',' .. q:GetParam2() .. ',' .. q:GetParam3() .. ',' ..\n"
         "  q:GetPlayID() .. ',' .. tostring(q:IsNetMessage()) end");
  // Registered for message 43 with first parameter 7. Its second parameter is 0, which does not
  // keep out the 21 sent below.
  ASSERT_TRUE(probe.GetMsgMap().AddHandler(43, "H", false, 7, 0, 0, 1, 0));
  EXPECT_EQ(1, probe.ReceiveNetMessage(12345, 43, 7, 21, 0));
  // In the order H joins them: the three parameters 7, 21 and 0, then the sender's id 12345, then
  // the mark of a network message.
  EXPECT_EQ("7,21,0,12345,true", LuaGlobal(probe, "got"));
}

}  // namespace
}  // namespace eventtest
