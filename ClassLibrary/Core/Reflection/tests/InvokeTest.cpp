/*
 * Tests how call arguments are stored, how a record picks one of its invokers, and how results
 * come back. A test fills a context by position, hands it to Resolve on a record and reads the
 * result from that same context. Most probe functions also write what they received into the
 * shared variable seen, so a test can check which overload ran and with which converted value.
 * Records are either built on the spot from static invokers or looked up in the process-wide
 * registry, which static initialisers fill before the tests run. The direct paths,
 * InvokePlainValues and InvokeNumbers, are held to the outcome of Resolve for the same arguments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"

using namespace TLRF;

namespace {

// What the last called function saw.
struct Seen {
  // Tag of the probe that ran. After seen has been cleared, an empty tag means that no probe was
  // called.
  std::string which;
  // Also carries booleans as 0 or 1 and a field of an object argument, where -1 stands for a null
  // object pointer.
  tl_int64 integer = 0;
  double number = 0;
  std::string text;
  const void* pointer = nullptr;
};
// Written without any lock, so probes that store here must not run on several threads at once. It
// keeps its content from test to test, so a check that nothing was called has to clear it first.
Seen seen;

void TakeInt(int v) { seen = {"int", v, 0, "", nullptr}; }
void TakeDouble(double v) { seen = {"double", 0, v, "", nullptr}; }
void TakeFloat(float v) { seen = {"float", 0, v, "", nullptr}; }
void TakeBool(bool v) { seen = {"bool", v ? 1 : 0, 0, "", nullptr}; }
// A std::string must not be built from a null pointer, so null is recorded as a marker text while
// pointer keeps the raw address.
void TakeText(const char* v) { seen = {"text", 0, 0, v ? v : "(null)", v}; }
// Values from 2^63 upwards turn negative in the signed field, but two runs given the same value
// still compare equal.
void TakeUInt64(tl_uint64 v) { seen = {"uint64", static_cast<tl_int64>(v), 0, "", nullptr}; }

// Object classes for object arguments.
struct Shape {
  virtual ~Shape() {}
  int sides = 0;
};
// Shape has to stay at offset zero inside Square: TLRuntimeClassDynamicCast turns a void address
// straight into the target pointer without adjusting it, and a later check expects the probe to
// receive exactly &square.
struct Square : Shape {
  Square() { sides = 4; }
};
struct Colour {
  virtual ~Colour() {}
  int red = 255;
};
// Names go into one process-wide table and FindByName returns the first class registered under a
// name, so a name reused elsewhere in the test program could hide one of these classes.
TL_REGISTER_RUNTIME_CLASS(Shape, "IvShape");
TL_REGISTER_RUNTIME_CLASS(Square, "IvSquare");
// The runtime record does not learn its base from the C++ inheritance; its base pointer starts out
// null. Without this link a Square would fail the kind test for a Shape parameter.
TL_RUNTIME_BASE_CLASS(Square, Shape);
TL_REGISTER_RUNTIME_CLASS(Colour, "IvColour");

void TakeColour(Colour* c) { seen = {"colour", c ? c->red : -1, 0, "", c}; }
void TakeShape(Shape* s) { seen = {"shape", s ? s->sides : -1, 0, "", s}; }
// Copying slices a Square down to its Shape part, yet sides keeps the value 4 that the Square
// constructor set.
void TakeShapeValue(Shape s) { seen = {"shape value", s.sides, 0, "", nullptr}; }
void TakeShapeAndInt(Shape* s, int v) { seen = {"shape+int", v, 0, "", s}; }
// Uses each argument position from 0 to 14 and puts the two text parameters at 12 and 13, so that
// a type check stopping short of the last positions would be noticed.
void TakeFifteen(int, int, int, int, int, int, int, int, int, int, int, int, const char* a, const char* b, int) {
  seen = {"fifteen", 0, 0, std::string(a ? a : "?") + (b ? b : "?"), nullptr};
}
// The result shows the argument order: 4 and 2 give 42, swapped they would give 24. It leaves seen
// alone, which is why the threaded test can call it concurrently.
int TakeTwo(int a, int b) { return a * 10 + b; }

// One static invoker per function.
template <auto F>
TLMethodInvoker<TLFunctionInvokeContext>* InvokerOf() {
  typedef detail::FunctionTraits<decltype(F)> Traits;
  // Repeated calls for one F return the same address, which lets tests compare invokers by
  // pointer. Static lifetime also lets one invoker sit in many short-lived records, so a record
  // must not delete the invokers it holds.
  static TLConcreteFunctionInvoker<typename Traits::Result, typename Traits::Parameters> invoker(F);
  return &invoker;
}

// A fresh function record holding the given invokers, in order.
template <class... Invokers>
std::unique_ptr<TLFunctionRecord> RecordOf(Invokers*... invokers) {
  // Built directly instead of through RegisterFunction, so each test gets a record with exactly
  // its own overloads, free of anything other tests registered.
  std::unique_ptr<TLFunctionRecord> record(
      new TLFunctionRecord(TLGetPrimitiveRuntimeClass<TLFunctionType>(), "probe", u"probe"));
  (record->AddInvoker(invokers), ...);
  return record;
}

}  // namespace

// Walks one context through number, boolean, text, object and nil arguments and checks after each
// setter the strict and loose keys, the two masks and the stored value. The steps build on each
// other: the expected count and masks include what earlier steps stored.
TEST(InvokeContext, SettersFillKeysMasksAndValues) {
  TLFunctionInvokeContext c(nullptr);
  EXPECT_EQ(0u, c.GetCount());
  // Index 15 lies one past the last argument position. It holds the wildcard from construction on,
  // and Reset must leave it there.
  EXPECT_EQ(kTLWildcardTypeKey, c.GetStrictKeys()[15]);
  EXPECT_EQ(kTLWildcardTypeKey, c.GetLooseKeys()[15]);
  EXPECT_EQ(0u, c.GetResult().GetKind());
  EXPECT_EQ(0u, c.GetResult().GetTypeKey());

  c.SetNumber(2, -3.75);
  // The count is the highest position set plus one, so setting position 2 first gives 3. Positions
  // 0 and 1 are counted although their keys are still 0.
  EXPECT_EQ(3u, c.GetCount());
  EXPECT_EQ(0u, c.GetStrictKeys()[0]);
  EXPECT_EQ((TLGetTypeKey<double, TLTypeForm::kConst>()), c.GetStrictKeys()[2]);
  // The loose key gives up the exact type: numbers and booleans share one scalar key, which is
  // what later lets a double reach an int parameter.
  EXPECT_EQ(TLScalarTypeKey(), c.GetLooseKeys()[2]);
  EXPECT_EQ(-3.75, c.GetValue(2).GetNumber());
  // The integer form is cut towards zero, so -3.75 becomes -3 rather than -4. The handle is that
  // same integer seen as unsigned.
  EXPECT_EQ(-3, c.GetValue(2).GetInteger());
  EXPECT_EQ(static_cast<tl_uint64>(-3), c.GetValue(2).GetHandle());
  EXPECT_EQ(static_cast<tl_uint32>(kTLInvokeNumber), c.GetValue(2).GetKind());

  c.SetBool(0, true);
  // Filling a lower position later does not lower the count.
  EXPECT_EQ(3u, c.GetCount());
  EXPECT_EQ((TLGetTypeKey<bool, TLTypeForm::kConst>()), c.GetStrictKeys()[0]);
  EXPECT_EQ(TLScalarTypeKey(), c.GetLooseKeys()[0]);
  EXPECT_EQ(1.0, c.GetValue(0).GetNumber());
  EXPECT_EQ(1u, c.GetValue(0).GetHandle());

  const char* text = "abc";
  c.SetString(1, text);
  EXPECT_EQ((TLGetTypeKey<char, TLTypeForm::kConstPointer>()), c.GetStrictKeys()[1]);
  EXPECT_EQ((TLGetTypeKey<char, TLTypeForm::kConstPointer>()), c.GetLooseKeys()[1]);
  EXPECT_EQ(text, c.GetValue(1).GetAddress());
  EXPECT_EQ(static_cast<tl_uint32>(kTLInvokeAddress), c.GetValue(1).GetKind());
  // One bit per position: the text at position 1 sets 0x2. A text is a reference but not an
  // object, so the object mask stays 0.
  EXPECT_EQ(0x2u, c.GetReferenceMask());
  EXPECT_EQ(0x0u, c.GetObjectMask());

  Square square;
  c.SetObject(4, TLGetRuntimeClassOf<Square>(), &square);
  EXPECT_EQ(5u, c.GetCount());
  // An object carries the wildcard in both key lists, so comparing keys cannot turn it away; its
  // class has to be tested separately when the argument is read.
  EXPECT_EQ(kTLWildcardTypeKey, c.GetStrictKeys()[4]);
  EXPECT_EQ(kTLWildcardTypeKey, c.GetLooseKeys()[4]);
  EXPECT_EQ(0x10u, c.GetObjectMask());
  // The object at position 4 adds 0x10 to the 0x2 of the text at position 1.
  EXPECT_EQ(0x12u, c.GetReferenceMask());
  EXPECT_EQ(&square, c.GetObjectArgument(4).object);

  // A position changes its form: the masks follow.
  c.SetNil(4);
  // Nil drops bit 4 from both masks, taking 0x12 back to 0x2. Its keys stay wildcards as for an
  // object, so only the mask and the empty kind tell the two apart.
  EXPECT_EQ(0x0u, c.GetObjectMask());
  EXPECT_EQ(0x2u, c.GetReferenceMask());
  EXPECT_EQ(kTLWildcardTypeKey, c.GetStrictKeys()[4]);
  EXPECT_EQ(0u, c.GetValue(4).GetHandle());
  EXPECT_EQ(0.0, c.GetValue(4).GetNumber());
  EXPECT_EQ(static_cast<tl_uint32>(kTLInvokeEmpty), c.GetValue(4).GetKind());

  c.Reset();
  EXPECT_EQ(0u, c.GetCount());
  EXPECT_EQ(0u, c.GetReferenceMask());
  EXPECT_EQ(0u, c.GetStrictKeys()[2]);
  EXPECT_EQ(kTLWildcardTypeKey, c.GetStrictKeys()[15]);
}

TEST(InvokeContext, NumbersWithoutA64BitIntegerCutToTheIndefiniteValue) {
  TLFunctionInvokeContext c(nullptr);
  // None of these has a 64-bit integer form: NaN and the infinities have no integer value at all,
  // and 1e19 is beyond 2^63, about 9.22e18.
  const double cases[] = {NAN, INFINITY, -INFINITY, 1e19, -1e19};
  for (double d : cases) {
    c.SetNumber(0, d);
    EXPECT_EQ(static_cast<tl_int64>(0x8000000000000000ull), c.GetValue(0).GetInteger()) << d;
  }
  // This is exactly -2^63, which does fit. Its correct conversion has the same bits as the value
  // for failure, so the integer alone cannot tell the two cases apart.
  c.SetNumber(0, -9223372036854775808.0);
  EXPECT_EQ(static_cast<tl_int64>(0x8000000000000000ull), c.GetValue(0).GetInteger());
  // 2^32 + 5 needs more than 32 bits and must come through whole; a 32-bit cut would leave 5.
  c.SetNumber(0, 4294967296.0 + 5);
  EXPECT_EQ(4294967301ll, c.GetValue(0).GetInteger());
}

// Positions a call skips (a table argument sets nothing) still count and must read
// as 0, even over memory that held something else; so must the fresh result.
TEST(InvokeContext, SkippedPositionsAndTheFreshResultReadAsZero) {
  // Raw storage filled with a non-zero pattern makes any field that the constructor or a setter
  // forgets to clear show up as something other than 0.
  alignas(TLFunctionInvokeContext) unsigned char memory[sizeof(TLFunctionInvokeContext)];
  std::memset(memory, 0xAB, sizeof memory);
  auto* c = new (memory) TLFunctionInvokeContext(nullptr);
  EXPECT_EQ(0u, c->GetResult().GetKindWord());
  EXPECT_EQ(0u, c->GetResult().GetTypeKey());
  EXPECT_EQ(0u, c->GetResult().GetHandle());
  EXPECT_EQ(0, c->GetResult().GetInteger());
  // Setting position 3 alone turns 0, 1 and 2 into skipped positions that belong to the call.
  c->SetNumber(3, 7);
  EXPECT_EQ(4u, c->GetCount());
  for (tl_uint32 i = 0; i < 3; ++i) {
    EXPECT_EQ(0u, c->GetValue(i).GetHandle()) << i;
    EXPECT_EQ(0.0, c->GetValue(i).GetNumber()) << i;
    EXPECT_EQ(0u, c->GetValue(i).GetKindWord()) << i;
    EXPECT_TRUE(c->GetObjectArgument(i).IsEmpty()) << i;
    EXPECT_EQ(nullptr, c->GetObjectArgument(i).runtimeClass) << i;
  }
  c->SetNumber(20, 1);  // beyond the last position: every position counts
  EXPECT_EQ(TLAbstractInvokeContext::kTooManyArguments, c->GetCount());
  for (tl_uint32 i = 4; i < TLAbstractInvokeContext::kMaxArguments; ++i) {
    EXPECT_EQ(0u, c->GetValue(i).GetHandle()) << i;
    EXPECT_TRUE(c->GetObjectArgument(i).IsEmpty()) << i;
  }
  // Going past the end clears the positions after 3 but must not disturb a value that was already
  // stored.
  EXPECT_EQ(7, c->GetValue(3).GetInteger());
  // The object was made with placement new in a local buffer, so its destructor has to be called
  // by hand and nothing may be deleted.
  c->~TLFunctionInvokeContext();
}

TEST(InvokeContext, MethodContextKeepsItsTargetFlagAcrossReset) {
  Square square;
  TLMethodInvokeContext c(TLObjectRef{TLGetRuntimeClassOf<Square>(), &square}, nullptr);
  EXPECT_TRUE(c.HasTargetFlag());
  c.SetObject(0, TLGetRuntimeClassOf<Square>(), &square);
  // The target flag is bit 15 of the object mask, just above the bits of positions 0 to 14. With
  // an object at position 0 the mask is 0x8000 + 0x1.
  EXPECT_EQ(0x8001u, c.GetObjectMask());
  c.Reset();
  // Reset removes the argument's bit and keeps the target's, so the context can take new arguments
  // for the same target.
  EXPECT_EQ(0x8000u, c.GetObjectMask());
  c.ClearTargetFlag();
  EXPECT_FALSE(c.HasTargetFlag());
}

// Strict keys are tried across the whole record before loose keys are tried at all. A number is
// keyed as a double, so an int parameter can match it only in the second round.
TEST(InvokeResolution, AnIntInvokerFailsThePassByKeysAndTakesATruncatedNumberInTheLoosePass) {
  auto onlyInt = RecordOf(InvokerOf<&TakeInt>());
  struct Case {
    double number;
    int expected;
  };
  // The last case is 2^32 + 1: the number first becomes a 64-bit integer, and its low 32 bits, the
  // value 1, reach the int parameter.
  for (Case k : {Case{3.7, 3}, Case{-3.7, -3}, Case{4294967297.0, 1}}) {
    TLFunctionInvokeContext c(onlyInt.get());
    c.SetNumber(0, k.number);
    ASSERT_TRUE(onlyInt->Resolve(&c));
    EXPECT_EQ("int", seen.which);
    EXPECT_EQ(k.expected, seen.integer);
  }
  // With a (double) overload after it, the number's own key finds that one first.
  auto both = RecordOf(InvokerOf<&TakeInt>(), InvokerOf<&TakeDouble>());
  TLFunctionInvokeContext c(both.get());
  c.SetNumber(0, 3.7);
  ASSERT_TRUE(both->Resolve(&c));
  EXPECT_EQ("double", seen.which);
  EXPECT_EQ(3.7, seen.number);
}

TEST(InvokeResolution, FloatAndWideIntegerParametersReadTheRightField) {
  auto f = RecordOf(InvokerOf<&TakeFloat>());
  TLFunctionInvokeContext c(f.get());
  c.SetNumber(0, 0.1);
  ASSERT_TRUE(f->Resolve(&c));
  // 0.1 has no exact float form, so the expected value takes the same trip through float;
  // comparing with plain 0.1 would fail.
  EXPECT_EQ(static_cast<double>(0.1f), seen.number);

  auto u = RecordOf(InvokerOf<&TakeUInt64>());
  TLFunctionInvokeContext c2(u.get());
  c2.SetNumber(0, 8589934592.0);
  ASSERT_TRUE(u->Resolve(&c2));
  // 2^33 has zeros in its low 32 bits, so a read through a 32-bit integer would show 0 here.
  EXPECT_EQ(8589934592ll, seen.integer);
}

TEST(InvokeResolution, BooleansMatchBoolByKeyAndIntLoosely) {
  // The int overload comes first on purpose: the exact bool key must still win over registration
  // order.
  auto f = RecordOf(InvokerOf<&TakeInt>(), InvokerOf<&TakeBool>());
  TLFunctionInvokeContext c(f.get());
  c.SetBool(0, true);
  ASSERT_TRUE(f->Resolve(&c));
  EXPECT_EQ("bool", seen.which);

  auto onlyInt = RecordOf(InvokerOf<&TakeInt>());
  TLFunctionInvokeContext c2(onlyInt.get());
  c2.SetBool(0, true);
  ASSERT_TRUE(onlyInt->Resolve(&c2));
  EXPECT_EQ("int", seen.which);
  EXPECT_EQ(1, seen.integer);
}

TEST(InvokeResolution, IntAndTextOverloadsAreChosenByArgument) {
  auto f = RecordOf(InvokerOf<&TakeInt>(), InvokerOf<&TakeText>());
  TLFunctionInvokeContext byText(f.get());
  byText.SetString(0, "hello");
  ASSERT_TRUE(f->Resolve(&byText));
  EXPECT_EQ("text", seen.which);
  EXPECT_EQ("hello", seen.text);

  TLFunctionInvokeContext byNumber(f.get());
  byNumber.SetNumber(0, 12);
  ASSERT_TRUE(f->Resolve(&byNumber));
  EXPECT_EQ("int", seen.which);
  EXPECT_EQ(12, seen.integer);

  // nil fits either: the first one registered takes it.
  TLFunctionInvokeContext byNil(f.get());
  byNil.SetNil(0);
  // The previous call also ended in the int overload, so without clearing, a leftover tag could
  // pass for a new call.
  seen = {};
  ASSERT_TRUE(f->Resolve(&byNil));
  EXPECT_EQ("int", seen.which);
  EXPECT_EQ(0, seen.integer);

  // A text never reaches a number parameter, nor a number a text parameter.
  auto onlyInt = RecordOf(InvokerOf<&TakeInt>());
  TLFunctionInvokeContext textToInt(onlyInt.get());
  textToInt.SetString(0, "12");
  // A text keeps its own pointer key in the loose list too, so neither round can match it to the
  // scalar key of an int, not even when it spells a number.
  EXPECT_FALSE(onlyInt->Resolve(&textToInt));
  auto onlyText = RecordOf(InvokerOf<&TakeText>());
  TLFunctionInvokeContext numberToText(onlyText.get());
  numberToText.SetNumber(0, 12);
  EXPECT_FALSE(onlyText->Resolve(&numberToText));
  TLFunctionInvokeContext nilToText(onlyText.get());
  nilToText.SetNil(0);
  ASSERT_TRUE(onlyText->Resolve(&nilToText));
  EXPECT_EQ(nullptr, seen.pointer);
}

TEST(InvokeResolution, ObjectArgumentsPassTheKindTestOrTheNextInvokerIsTried) {
  // The Colour overload matches by wildcard key and comes first, but a Square does not derive from
  // Colour. The failed class test must lead on to the next invoker instead of ending the search.
  auto f = RecordOf(InvokerOf<&TakeColour>(), InvokerOf<&TakeShape>());
  Square square;
  TLFunctionInvokeContext c(f.get());
  c.SetObject(0, TLGetRuntimeClassOf<Square>(), &square);
  ASSERT_TRUE(f->Resolve(&c));
  EXPECT_EQ("shape", seen.which);
  EXPECT_EQ(&square, seen.pointer);
  EXPECT_EQ(4, seen.integer);

  // A class by value takes a copy of the object.
  auto byValue = RecordOf(InvokerOf<&TakeShapeValue>());
  TLFunctionInvokeContext v(byValue.get());
  v.SetObject(0, TLGetRuntimeClassOf<Square>(), &square);
  ASSERT_TRUE(byValue->Resolve(&v));
  EXPECT_EQ("shape value", seen.which);
  EXPECT_EQ(4, seen.integer);

  // No invoker fits an object of an unrelated class, nor a null object.
  Colour colour;
  auto onlyShape = RecordOf(InvokerOf<&TakeShape>(), InvokerOf<&TakeShapeValue>());
  TLFunctionInvokeContext wrong(onlyShape.get());
  wrong.SetObject(0, TLGetRuntimeClassOf<Colour>(), &colour);
  EXPECT_FALSE(onlyShape->Resolve(&wrong));
  TLFunctionInvokeContext null(onlyShape.get());
  null.SetObject(0, TLGetRuntimeClassOf<Square>(), nullptr);
  // A null object is refused even by the pointer overload, although its class would fit.
  EXPECT_FALSE(onlyShape->Resolve(&null));
}

TEST(InvokeResolution, ValueAndReferenceClassParametersNeedAnObject) {
  // nil matches any parameter by key, but a class by value cannot be read from it.
  auto byValue = RecordOf(InvokerOf<&TakeShapeValue>());
  TLFunctionInvokeContext c(byValue.get());
  c.SetNil(0);
  EXPECT_FALSE(byValue->Resolve(&c));
}

TEST(InvokeResolution, EveryPositionIsComparedOnItsOwn) {
  // An object at position 0 does not excuse a text at position 1 meant for an int.
  auto f = RecordOf(InvokerOf<&TakeShapeAndInt>());
  Square square;
  TLFunctionInvokeContext text(f.get());
  text.SetObject(0, TLGetRuntimeClassOf<Square>(), &square);
  text.SetString(1, "not a number");
  EXPECT_FALSE(f->Resolve(&text));
  TLFunctionInvokeContext number(f.get());
  number.SetObject(0, TLGetRuntimeClassOf<Square>(), &square);
  number.SetNumber(1, 5);
  ASSERT_TRUE(f->Resolve(&number));
  EXPECT_EQ("shape+int", seen.which);
  EXPECT_EQ(5, seen.integer);
}

TEST(InvokeResolution, PositionsTwelveToFourteenAreTypeChecked) {
  auto f = RecordOf(InvokerOf<&TakeFifteen>());
  // Fills positions 0 to 11 with valid numbers and leaves the last three to each case, so that a
  // refusal can come only from positions 12 to 14.
  auto fill = [](TLFunctionInvokeContext& c) {
    for (tl_uint32 i = 0; i < 12; ++i) c.SetNumber(i, i);
  };
  TLFunctionInvokeContext good(f.get());
  fill(good);
  good.SetString(12, "a");
  good.SetString(13, "b");
  good.SetNumber(14, 1);
  ASSERT_TRUE(f->Resolve(&good));
  EXPECT_EQ("ab", seen.text);

  struct Bad {
    tl_uint32 position;
  };
  for (Bad bad : {Bad{12}, Bad{13}}) {
    TLFunctionInvokeContext c(f.get());
    fill(c);
    c.SetString(12, "a");
    c.SetString(13, "b");
    c.SetNumber(14, 1);
    // Setting a position again replaces its keys, so the text stored there just before no longer
    // counts.
    c.SetNumber(bad.position, 1234);  // a number where a text pointer is declared
    EXPECT_FALSE(f->Resolve(&c)) << bad.position;
  }
  TLFunctionInvokeContext textAt14(f.get());
  fill(textAt14);
  textAt14.SetString(12, "a");
  textAt14.SetString(13, "b");
  textAt14.SetString(14, "c");
  EXPECT_FALSE(f->Resolve(&textAt14));
}

TEST(InvokeResolution, TheArgumentCountMustMatch) {
  auto f = RecordOf(InvokerOf<&TakeTwo>());
  TLFunctionInvokeContext one(f.get());
  one.SetNumber(0, 1);
  EXPECT_FALSE(f->Resolve(&one));
  TLFunctionInvokeContext gap(f.get());
  gap.SetNumber(1, 1);  // position 0 left unset
  // Setting position 1 alone makes the count 2, which is what TakeTwo expects. The refusal comes
  // from the key 0 at position 0, which matches no parameter.
  EXPECT_FALSE(f->Resolve(&gap));
  TLFunctionInvokeContext two(f.get());
  two.SetNumber(0, 4);
  two.SetNumber(1, 2);
  ASSERT_TRUE(f->Resolve(&two));
  EXPECT_EQ(42, two.GetResult().GetInteger());
  EXPECT_FALSE(f->Resolve(nullptr));

  // A sixteenth argument has no position: no invoker is called.
  auto fifteen = RecordOf(InvokerOf<&TakeFifteen>());
  TLFunctionInvokeContext many(fifteen.get());
  // The last pass, i = 15, is the sixteenth argument and turns the count into kTooManyArguments.
  for (tl_uint32 i = 0; i < 16; ++i) many.SetNumber(i, i);
  EXPECT_EQ(static_cast<tl_uint32>(TLAbstractInvokeContext::kTooManyArguments), many.GetCount());
  seen = {};
  EXPECT_FALSE(fifteen->Resolve(&many));
  EXPECT_EQ("", seen.which);
}

TEST(InvokeResolution, AnEmptyRecordResolvesNothing) {
  auto f = RecordOf();
  TLFunctionInvokeContext c(f.get());
  EXPECT_FALSE(f->Resolve(&c));
}

namespace {

// The methods are picked by return type, so that number, boolean, text pointer, object pointer,
// reference, class value and void each take their own way into the result.
struct Counter {
  virtual ~Counter() {}
  int total = 0;
  // Returns the running total, so a result also shows whether an earlier call reached the same
  // object.
  int Add(int v) { return total += v; }
  int Get() const { return total; }
  bool IsEmpty() const { return total == 0; }
  const char* Label() const { return "counter"; }
  Counter* Self() { return this; }
  const Counter* ConstSelf() const { return this; }
  Counter& Ref() { return *this; }
  void Nothing() {}
  // Has no registration of its own. A type key comes from the type itself, so the result can still
  // be identified.
  struct Pair {
    int a;
    int b;
  };
  Pair Split() const { return {total / 10, total % 10}; }
};
struct OtherThing {
  virtual ~OtherThing() {}
};
TL_REGISTER_RUNTIME_CLASS(Counter, "IvCounter");
TL_REGISTER_RUNTIME_CLASS(OtherThing, "IvOtherThing");
TL_RUNTIME_METHOD(Counter, "Add", &Counter::Add);
TL_RUNTIME_METHOD(Counter, "Get", &Counter::Get);
TL_RUNTIME_METHOD(Counter, "IsEmpty", &Counter::IsEmpty);
TL_RUNTIME_METHOD(Counter, "Label", &Counter::Label);
TL_RUNTIME_METHOD(Counter, "Self", &Counter::Self);
TL_RUNTIME_METHOD(Counter, "ConstSelf", &Counter::ConstSelf);
TL_RUNTIME_METHOD(Counter, "Ref", &Counter::Ref);
TL_RUNTIME_METHOD(Counter, "Nothing", &Counter::Nothing);
TL_RUNTIME_METHOD(Counter, "Split", &Counter::Split);

int Twice(int v) { return 2 * v; }
TL_RUNTIME_FUNCTION("IvTwice", &Twice);

}  // namespace

// The calls share one counter and their order matters: Add leaves total at 42, and the Split check
// further down relies on that value.
TEST(InvokeMethods, CallOnTheTargetAndStoreTheResultByKind) {
  TLRuntimeClass* cls = TLRuntimeClass::FindByName("IvCounter");
  ASSERT_NE(nullptr, cls);
  Counter counter;
  const TLObjectRef target{cls, &counter};

  TLMethodInvokeContext add(target, cls->FindMethod("Add"));
  add.SetNumber(0, 42.9);
  ASSERT_TRUE(add.GetRecord()->Resolve(&add));
  // Resolve takes the target flag off the context, so this context no longer counts as carrying a
  // target once the call is done.
  EXPECT_FALSE(add.HasTargetFlag());
  EXPECT_EQ(42, counter.total);
  const TLInvokeResultValue& r = add.GetResult();
  EXPECT_EQ(static_cast<tl_uint32>(kTLInvokeNumber), r.GetKind());
  // A numeric result is stored in several forms at once, so a reader can take the double, the
  // integer or the handle without converting.
  EXPECT_EQ(42.0, r.GetNumber());
  EXPECT_EQ(42, r.GetInteger());
  EXPECT_EQ(42u, r.GetHandle());
  EXPECT_EQ((TLGetTypeKey<int, TLTypeForm::kConst>()), r.GetTypeKey());

  struct Case {
    const char* method;
    tl_uint32 kind;
    TLTypeKey key;
    const void* address;
  };
  // Pointer results carry the const pointer key whether or not the method returned a const
  // pointer. A reference is reported as an object address with the const class key, and a class
  // returned by value as an object value. A null address in a row means that the address is not
  // compared.
  const Case cases[] = {
      {"IsEmpty", kTLInvokeNumber, TLGetTypeKey<bool, TLTypeForm::kConst>(), nullptr},
      {"Label", kTLInvokeAddress, TLGetTypeKey<char, TLTypeForm::kConstPointer>(), nullptr},
      {"Self", kTLInvokeAddress, cls->GetConstPointerTypeKey(), &counter},
      {"ConstSelf", kTLInvokeAddress, cls->GetConstPointerTypeKey(), &counter},
      {"Ref", kTLInvokeObjectAddress, cls->GetConstTypeKey(), &counter},
      {"Split", kTLInvokeObjectValue, TLGetTypeKey<Counter::Pair, TLTypeForm::kConst>(), nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.method);
    TLMethodInvokeContext c(target, cls->FindMethod(k.method));
    ASSERT_NE(nullptr, c.GetRecord());
    ASSERT_TRUE(c.GetRecord()->Resolve(&c));
    EXPECT_EQ(k.kind, c.GetResult().GetKind());
    EXPECT_EQ(k.key, c.GetResult().GetTypeKey());
    if (k.address) {
      EXPECT_EQ(k.address, c.GetResult().GetAddress());
    }
  }
  TLMethodInvokeContext label(target, cls->FindMethod("Label"));
  ASSERT_TRUE(label.GetRecord()->Resolve(&label));
  EXPECT_STREQ("counter", static_cast<const char*>(label.GetResult().GetAddress()));
  TLMethodInvokeContext split(target, cls->FindMethod("Split"));
  ASSERT_TRUE(split.GetRecord()->Resolve(&split));
  const Counter::Pair* pair = static_cast<const Counter::Pair*>(split.GetResult().GetStorage());
  // With total at 42, Split gives 42 / 10 = 4 and 42 % 10 = 2.
  EXPECT_EQ(4, pair->a);
  EXPECT_EQ(2, pair->b);

  // A void method leaves the result as it was.
  TLMethodInvokeContext nothing(target, cls->FindMethod("Nothing"));
  ASSERT_TRUE(nothing.GetRecord()->Resolve(&nothing));
  EXPECT_EQ(static_cast<tl_uint32>(kTLInvokeEmpty), nothing.GetResult().GetKind());
}

TEST(InvokeMethods, TheTargetMustBeOfTheInvokersClass) {
  TLRuntimeClass* cls = TLRuntimeClass::FindByName("IvCounter");
  OtherThing other;
  // The record belongs to Counter but the target is an OtherThing. The class of the target has to
  // be checked before the call, since the member function would otherwise run on an unrelated
  // object.
  TLMethodInvokeContext wrong(TLObjectRef{TLGetRuntimeClassOf<OtherThing>(), &other}, cls->FindMethod("Get"));
  EXPECT_FALSE(wrong.GetRecord()->Resolve(&wrong));
  TLMethodInvokeContext null(TLObjectRef{cls, nullptr}, cls->FindMethod("Get"));
  EXPECT_FALSE(null.GetRecord()->Resolve(&null));
}

TEST(InvokePlainValues, OnlyARecordWhoseOneInvokerTakesPlainValuesCallsDirectly) {
  // Holds no function, because this test asks only what the invoker accepts and does not call it.
  static TLConcreteFunctionInvoker<void, TLTypeList<>> none(nullptr);
  struct Case {
    const char* name;
    std::unique_ptr<TLFunctionRecord> record;
    // Null means that the record must go through Resolve: a text or object parameter needs more
    // than a plain value, and several overloads need a choice by key.
    TLMethodInvokerBase* expected;
    tl_uint32 count;
  };
  Case cases[] = {
      {"int", RecordOf(InvokerOf<&TakeInt>()), InvokerOf<&TakeInt>(), 1},
      {"int, int", RecordOf(InvokerOf<&TakeTwo>()), InvokerOf<&TakeTwo>(), 2},
      {"no parameters", RecordOf(&none), &none, 0},
      {"text", RecordOf(InvokerOf<&TakeText>()), nullptr, 0},
      {"object", RecordOf(InvokerOf<&TakeShape>()), nullptr, 0},
      {"object and int", RecordOf(InvokerOf<&TakeShapeAndInt>()), nullptr, 0},
      {"two overloads", RecordOf(InvokerOf<&TakeInt>(), InvokerOf<&TakeDouble>()), nullptr, 0},
      {"empty", RecordOf(), nullptr, 0},
  };
  for (Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Starts from an unlikely value, so the row expecting 0 proves that the count was really
    // written.
    tl_uint32 count = 99;
    EXPECT_EQ(k.expected, k.record->GetPlainValueInvoker(&count));
    if (k.expected) {
      EXPECT_EQ(k.count, count);
    }
  }
  TLRuntimeClass* cls = TLRuntimeClass::FindByName("IvCounter");
  EXPECT_TRUE(cls->FindMethod("Add")->GetInvoker(0)->TakesPlainValues());
  EXPECT_TRUE(cls->FindMethod("Label")->GetInvoker(0)->TakesPlainValues()) << "no parameters, any result";
}

TEST(InvokePlainValues, ThreadsMeetingAFreshRecordAllSeeItsPlainInvoker) {
  for (int round = 0; round < 20; ++round) {
    // The round needs an untouched record, so that the first request for its plain invoker comes
    // from threads running side by side.
    std::unique_ptr<TLFunctionRecord> record = RecordOf(InvokerOf<&TakeTwo>());
    std::vector<std::thread> threads;
    // Elements of int are separate memory locations, so threads may write neighbouring ones. A
    // vector of bool packs its elements into shared words and would make these writes a data race.
    std::vector<int> found(4, 0);
    for (int t = 0; t < 4; ++t) {
      // The index t is captured by value because the loop goes on changing it. Each thread writes
      // its own slot and has its own context; the record is what they share.
      threads.emplace_back([&, t] {
        tl_uint32 count = 0;
        TLMethodInvokerBase* invoker = record->GetPlainValueInvoker(&count);
        TLFunctionInvokeContext context(record.get());
        context.SetNumber(0, t);
        context.SetNumber(1, 1);
        const bool resolved = record->Resolve(&context);
        found[t] = invoker == InvokerOf<&TakeTwo>() && count == 2 && resolved &&
                   context.GetResult().GetInteger() == t * 10 + 1;
      });
    }
    // All threads must be finished before found is read and before the record is destroyed at the
    // end of the round.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(1, found[t]) << "round " << round << ", thread " << t;
  }
}

TEST(InvokePlainValues, ADirectCallSeesAndReturnsWhatTheResolveDoes) {
  struct Argument {
    const char* name;
    int kind;  // 0 number, 1 boolean, 2 nil
    double number;
  };
  const Argument arguments[] = {{"42.9", 0, 42.9},       {"-2.5", 0, -2.5},  {"1e300", 0, 1e300},
                                {"NaN", 0, std::nan("")}, {"true", 1, 1},      {"false", 1, 0},
                                {"nil", 2, 0}};
  TLMethodInvoker<TLFunctionInvokeContext>* invokers[] = {InvokerOf<&TakeInt>(), InvokerOf<&TakeFloat>(),
                                                          InvokerOf<&TakeDouble>(), InvokerOf<&TakeBool>(),
                                                          InvokerOf<&TakeUInt64>(), InvokerOf<&TakeTwo>()};
  for (TLMethodInvoker<TLFunctionInvokeContext>* invoker : invokers) {
    for (const Argument& a : arguments) {
      SCOPED_TRACE(a.name);
      const tl_uint32 count = invoker->GetArgumentCount();
      std::unique_ptr<TLFunctionRecord> record = RecordOf(invoker);
      TLFunctionInvokeContext context(record.get());
      // Two slots are enough because TakeTwo has the most parameters of the invokers listed above.
      TLInvokeValue values[2];
      for (tl_uint32 i = 0; i < count; ++i) {
        if (a.kind == 0) {
          context.SetNumber(i, a.number);
          // The same number goes both into the context and into a bare value, so any difference
          // afterwards comes from the calling path and not from the input.
          TLStoreNumberValue(values[i], a.number);
        } else if (a.kind == 1) {
          context.SetBool(i, a.number != 0);
          TLStoreBoolValue(values[i], a.number != 0);
        } else {
          context.SetNil(i);
          TLStoreNilValue(values[i]);
        }
      }
      seen = Seen();
      ASSERT_TRUE(record->Resolve(&context));
      const Seen byResolve = seen;
      seen = Seen();
      TLInvokeResultValue result;
      // Free functions have no object, so the target is null; a method invoker would decline the
      // call.
      ASSERT_TRUE(invoker->InvokePlainValues(nullptr, values, result));
      EXPECT_EQ(byResolve.which, seen.which);
      EXPECT_EQ(byResolve.integer, seen.integer);
      // NaN compares unequal to itself, so both sides are first checked for being NaN and compared
      // by value only when they are not.
      EXPECT_EQ(std::isnan(byResolve.number), std::isnan(seen.number));
      if (!std::isnan(byResolve.number)) {
        EXPECT_EQ(byResolve.number, seen.number);
      }
      const TLInvokeResultValue& expected = context.GetResult();
      EXPECT_EQ(expected.GetKindWord(), result.GetKindWord());
      EXPECT_EQ(expected.GetTypeKey(), result.GetTypeKey());
      EXPECT_EQ(expected.GetHandle(), result.GetHandle());
      // Only TakeTwo returns something here; the other probes leave an empty result. For 42.9 in
      // both positions it returns 42 * 10 + 42 = 462.
      if (expected.GetKind() == kTLInvokeNumber) {
        EXPECT_EQ(expected.GetNumber(), result.GetNumber());
        EXPECT_EQ(expected.GetInteger(), result.GetInteger());
      }
    }
  }
  // Invokers that read texts or objects take no plain values.
  TLInvokeValue value;
  TLStoreNumberValue(value, 1);
  TLInvokeResultValue result;
  EXPECT_FALSE(InvokerOf<&TakeText>()->InvokePlainValues(nullptr, &value, result));
  EXPECT_FALSE(InvokerOf<&TakeShape>()->InvokePlainValues(nullptr, &value, result));
  EXPECT_EQ(static_cast<tl_uint32>(kTLInvokeEmpty), result.GetKind());
}

TEST(InvokePlainValues, ADirectMethodCallChecksItsTarget) {
  TLRuntimeClass* cls = TLRuntimeClass::FindByName("IvCounter");
  TLMethodInvokerBase* add = cls->FindMethod("Add")->GetInvoker(0);
  Counter counter;
  OtherThing other;
  TLInvokeValue value;
  TLStoreNumberValue(value, 7.8);
  TLInvokeResultValue result;
  const TLObjectRef wrongClass{TLGetRuntimeClassOf<OtherThing>(), &other};
  const TLObjectRef noObject{cls, nullptr};
  const TLObjectRef noClass{nullptr, &counter};
  // The cast gives the first element the same type as the others; a bare nullptr would leave the
  // element type of the braced list impossible to deduce.
  for (const TLObjectRef* wrong : {static_cast<const TLObjectRef*>(nullptr), &wrongClass, &noObject, &noClass}) {
    EXPECT_FALSE(add->InvokePlainValues(wrong, &value, result));
    EXPECT_EQ(TLMethodInvokerBase::kNumbersDeclined, add->InvokeNumbers(wrong, 7.8, 0, nullptr, result).call);
  }
  // None of the declined calls may have reached the member function, not even the one whose object
  // is right but whose class is missing.
  EXPECT_EQ(0, counter.total);
  EXPECT_EQ(static_cast<tl_uint32>(kTLInvokeEmpty), result.GetKind());
  const TLObjectRef target{cls, &counter};
  ASSERT_TRUE(add->InvokePlainValues(&target, &value, result));
  EXPECT_EQ(7, counter.total);
  EXPECT_EQ(static_cast<tl_uint32>(kTLInvokeNumber), result.GetKind());
  EXPECT_EQ((TLGetTypeKey<int, TLTypeForm::kConst>()), result.GetTypeKey());
  EXPECT_EQ(7.0, result.GetNumber());
  // The same through the numbers, on a registered method (which names its member as a constant).
  const TLMethodInvokerBase::NumbersOutcome outcome = add->InvokeNumbers(&target, 7.8, 0, nullptr, result);
  ASSERT_EQ(TLMethodInvokerBase::kNumbersGaveNumber, outcome.call);
  // The second Add again cuts 7.8 to 7 and adds it to the 7 from the call above.
  EXPECT_EQ(14, counter.total);
  EXPECT_EQ(14.0, outcome.number);
  TLInvokeResultValue flag{TLInvokeResultValue::HeaderOnly()};
  TLMethodInvokerBase* isEmpty = cls->FindMethod("IsEmpty")->GetInvoker(0);
  ASSERT_EQ(TLMethodInvokerBase::kNumbersGaveResult, isEmpty->InvokeNumbers(&target, 0, 0, nullptr, flag).call);
  EXPECT_EQ((TLGetTypeKey<bool, TLTypeForm::kConst>()), flag.GetTypeKey()) << "a boolean comes back as a result value";
  EXPECT_EQ(0.0, flag.GetNumber());
}

namespace invoke_numbers {

// The underlying type is fixed as short, so each short is a valid Level, including cut numbers
// such as 42 that have no enumerator.
enum Level : short { kLow = -3, kHigh = 7 };

// Unlike the Take probes, the Echo functions also return their argument, so the conversion back
// into a result is tested together with the conversion in.
int EchoInt(int v) {
  seen = {"int", v, 0, "", nullptr};
  return v;
}
double EchoDouble(double v) {
  seen = {"double", 0, v, "", nullptr};
  return v;
}
float EchoFloat(float v) {
  seen = {"float", 0, v, "", nullptr};
  return v;
}
bool EchoBool(bool v) {
  seen = {"bool", v ? 1 : 0, 0, "", nullptr};
  return v;
}
tl_uint64 EchoUInt64(tl_uint64 v) {
  seen = {"uint64", static_cast<tl_int64>(v), 0, "", nullptr};
  return v;
}
Level EchoLevel(Level v) {
  seen = {"level", v, 0, "", nullptr};
  return v;
}
// Returns string literals, whose storage outlives the call, so the address can still be compared
// through the result's handle.
const char* NameOf(int v) {
  seen = {"name", v, 0, "", nullptr};
  return v > 0 ? "plus" : "other";
}
// Takes four parameters of different types and folds three of them into one integer: a = 2, c = 5
// and d = true give 1007. The sum with b is formed in float before it widens to double.
double Mix(int a, float b, tl_uint64 c, bool d) {
  seen = {"mix", a + static_cast<tl_int64>(c) + (d ? 1000 : 0), b, "", nullptr};
  return a + b;
}

// An invoker that names the function as a constant, as the registration macros make them.
template <auto F>
TLMethodInvoker<TLFunctionInvokeContext>* FixedInvokerOf() {
  typedef detail::FunctionTraits<decltype(F)> Traits;
  // Here F is also a template argument of the invoker, which makes it a different type from the
  // one InvokerOf builds for the same function; both must behave alike.
  static TLConcreteFunctionInvoker<typename Traits::Result, typename Traits::Parameters, F> invoker(F);
  return &invoker;
}

// Comparing bytes tells -0.0 from 0.0, which == treats as equal. Two NaNs with different bits
// count as different, so callers allow for NaN separately.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace invoke_numbers

// Numbers handed over as they are must reach the function, and come back, exactly as
// through a context holding them: every conversion edge, every result kind, and both
// kinds of invoker (member held at run time, member named as a constant).
TEST(InvokeNumbers, GiveWhatTheResolveOfTheSameNumbersGives) {
  using namespace invoke_numbers;
  // The values sit on conversion edges: 2^31 and -2^31 - 1 lie just outside int, 9.3e18 lies just
  // beyond 2^63, and 18446744073709551616 is 2^64. The negative zero checks that the sign
  // survives.
  const double numbers[] = {42.9,
                            -2.5,
                            0.0,
                            -0.0,
                            0.5,
                            -0.5,
                            1e300,
                            -1e300,
                            std::nan(""),
                            INFINITY,
                            -INFINITY,
                            2147483648.0,
                            -2147483649.0,
                            4294967296.5,
                            9.3e18,
                            -9.3e18,
                            18446744073709551616.0,
                            7,
                            -3};
  TLMethodInvoker<TLFunctionInvokeContext>* invokers[] = {
      InvokerOf<&EchoInt>(),         FixedInvokerOf<&EchoInt>(), InvokerOf<&EchoDouble>(),
      FixedInvokerOf<&EchoDouble>(), InvokerOf<&EchoFloat>(),    InvokerOf<&EchoBool>(),
      FixedInvokerOf<&EchoBool>(),   InvokerOf<&EchoUInt64>(),   FixedInvokerOf<&EchoLevel>(),
      InvokerOf<&NameOf>(),          FixedInvokerOf<&TakeInt>(), InvokerOf<&TakeTwo>(),
      FixedInvokerOf<&Mix>(),        InvokerOf<&Mix>()};
  const TLTypeKey boolKey = TLGetTypeKey<bool, TLTypeForm::kConst>();
  for (TLMethodInvoker<TLFunctionInvokeContext>* invoker : invokers) {
    const tl_uint32 count = invoker->GetArgumentCount();
    ASSERT_LE(count, 4u);
    for (size_t k = 0; k < sizeof numbers / sizeof numbers[0]; ++k) {
      // Each position gets a different number of the table.
      double in[4];
      // The table has 19 entries, so steps of 5 pick four different ones. For k = 4 the indices
      // are 4, 9, 14 and 19 % 19 = 0, giving 0.5, infinity, 9.3e18 and 42.9.
      for (tl_uint32 i = 0; i < 4; ++i) in[i] = numbers[(k + 5 * i) % (sizeof numbers / sizeof numbers[0])];
      SCOPED_TRACE(testing::Message() << "invoker " << invoker << ", numbers " << in[0] << " " << in[1] << " " << in[2]
                                      << " " << in[3]);
      std::unique_ptr<TLFunctionRecord> record = RecordOf(invoker);
      TLFunctionInvokeContext context(record.get());
      // Fills just the positions the invoker declares, since a higher count would make Resolve
      // refuse the call.
      for (tl_uint32 i = 0; i < count; ++i) context.SetNumber(i, in[i]);
      seen = Seen();
      ASSERT_TRUE(record->Resolve(&context));
      const Seen byResolve = seen;
      const TLInvokeResultValue& expected = context.GetResult();

      seen = Seen();
      TLInvokeResultValue result{TLInvokeResultValue::HeaderOnly()};
      // The first two numbers travel as arguments and the third onwards through the pointer. Four
      // are handed over even when the function takes fewer; the surplus is ignored.
      const TLMethodInvokerBase::NumbersOutcome outcome = invoker->InvokeNumbers(nullptr, in[0], in[1], in + 2, result);
      EXPECT_EQ(byResolve.which, seen.which);
      EXPECT_EQ(byResolve.integer, seen.integer);
      EXPECT_TRUE(SameBits(byResolve.number, seen.number) || (std::isnan(byResolve.number) && std::isnan(seen.number)));
      // A boolean is stored as a number too, but a bare double could not say that it was a
      // boolean. It therefore comes back in the result value along with its key, as do addresses
      // and the empty result of a void function.
      if (expected.GetKind() == kTLInvokeNumber && expected.GetTypeKey() != boolKey) {
        ASSERT_EQ(TLMethodInvokerBase::kNumbersGaveNumber, outcome.call);
        EXPECT_TRUE(SameBits(expected.GetNumber(), outcome.number) ||
                    (std::isnan(expected.GetNumber()) && std::isnan(outcome.number)))
            << expected.GetNumber() << " against " << outcome.number;
        EXPECT_EQ(static_cast<tl_uint32>(kTLInvokeEmpty), result.GetKind()) << "the result value is left as it was";
      } else {
        ASSERT_EQ(TLMethodInvokerBase::kNumbersGaveResult, outcome.call);
        EXPECT_EQ(expected.GetKindWord(), result.GetKindWord());
        EXPECT_EQ(expected.GetTypeKey(), result.GetTypeKey());
        EXPECT_EQ(expected.GetHandle(), result.GetHandle());
        EXPECT_TRUE(SameBits(expected.GetNumber(), result.GetNumber()));
        EXPECT_EQ(expected.GetInteger(), result.GetInteger());
      }
    }
  }
  // Invokers that read texts or objects take no numbers.
  TLInvokeResultValue result{TLInvokeResultValue::HeaderOnly()};
  EXPECT_EQ(TLMethodInvokerBase::kNumbersDeclined,
            InvokerOf<&TakeText>()->InvokeNumbers(nullptr, 1, 0, nullptr, result).call);
  EXPECT_EQ(TLMethodInvokerBase::kNumbersDeclined,
            FixedInvokerOf<&TakeShape>()->InvokeNumbers(nullptr, 1, 0, nullptr, result).call);
  EXPECT_EQ(static_cast<tl_uint32>(kTLInvokeEmpty), result.GetKind());
}

TEST(InvokeMethods, InvokersDescribeTheirParametersAndResult) {
  TLRuntimeClass* cls = TLRuntimeClass::FindByName("IvCounter");
  TLMethodInvokerBase* add = cls->FindMethod("Add")->GetInvoker(0);
  EXPECT_EQ(1u, add->GetArgumentCount());
  TLArgumentDescriptor strict, loose;
  add->DescribeArguments(&strict);
  add->DescribeLooseArguments(&loose);
  EXPECT_EQ((TLGetTypeKey<int, TLTypeForm::kConst>()), strict.keys[0]);
  EXPECT_EQ(TLScalarTypeKey(), loose.keys[0]);
  for (int i = 1; i < 15; ++i) EXPECT_EQ(0u, strict.keys[i]);
  EXPECT_EQ(add, strict.invoker);
  EXPECT_EQ(add, loose.invoker);
  // This is the declared type in its value form, whereas a stored int result carries the const
  // key. The two keys differ and must not be compared with each other.
  EXPECT_EQ((TLGetTypeKey<int, TLTypeForm::kValue>()), add->GetResultTypeKey());
  EXPECT_EQ(cls->GetPointerTypeKey(), cls->FindMethod("Self")->GetInvoker(0)->GetResultTypeKey());
  EXPECT_EQ(cls->GetConstPointerTypeKey(), cls->FindMethod("ConstSelf")->GetInvoker(0)->GetResultTypeKey());
  EXPECT_EQ(TLGetPrimitiveRuntimeClass<void>()->GetTypeKey(),
            cls->FindMethod("Nothing")->GetInvoker(0)->GetResultTypeKey());

  // Serves only to be described, so it can do without a function to call.
  TLConcreteFunctionInvoker<void, TLTypeList<Shape*, const char*, const tl_wchar*>> f(nullptr);
  f.DescribeArguments(&strict);
  f.DescribeLooseArguments(&loose);
  // A parameter declared as Shape* is described by the const pointer key, the same form the
  // setters store for a text.
  EXPECT_EQ(TLGetRuntimeClassOf<Shape>()->GetConstPointerTypeKey(), strict.keys[0]);
  EXPECT_EQ(TLGetPrimitiveRuntimeClass<char>()->GetConstPointerTypeKey(), strict.keys[1]);
  EXPECT_EQ(TLGetPrimitiveRuntimeClass<tl_wchar>()->GetConstPointerTypeKey(), strict.keys[2]);
  // Pointers have no counterpart to the shared scalar key, so their loose description equals the
  // strict one.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(strict.keys[i], loose.keys[i]);
}

TEST(InvokeFunctions, RegisteredFunctionsAreFoundAndOverloadsAccumulate) {
  TLFunctionRecord* twice = TLRuntimeClass::FindFunction("IvTwice");
  ASSERT_NE(nullptr, twice);
  EXPECT_EQ(twice, TLRuntimeClass::FindFunctionByWideName(u"IvTwice"));
  EXPECT_EQ(TLRuntimeClass::FindByName("<function>"), twice->GetOwner());
  TLFunctionInvokeContext c(twice);
  c.SetNumber(0, 21);
  ASSERT_TRUE(twice->Resolve(&c));
  EXPECT_EQ(42, c.GetResult().GetInteger());

  // Static because the registry is process-wide and still refers to these invokers after the test
  // has returned.
  static TLConcreteFunctionInvoker<void, TLTypeList<const char*>> text(&TakeText);
  static TLConcreteFunctionInvoker<void, TLTypeList<int>> number(&TakeInt);
  static TLConcreteFunctionInvoker<void, TLTypeList<>> none(nullptr);
  TLRuntimeClass::RegisterFunction(&text, "IvZz", u"IvZz");
  TLRuntimeClass::RegisterFunction(&number, "IvZz", u"IvZz");
  TLRuntimeClass::RegisterFunction(&none, "IvY", u"IvY");
  TLFunctionRecord* zz = TLRuntimeClass::FindFunction("IvZz");
  ASSERT_NE(nullptr, zz);
  EXPECT_EQ(2u, zz->GetInvokerCount());
  // A prefix of a registered name must not match, although IvZz begins with it.
  EXPECT_EQ(nullptr, TLRuntimeClass::FindFunction("IvZ"));
  EXPECT_EQ(nullptr, TLRuntimeClass::FindFunction(nullptr));

  // The table is ordered by name length, registration order within a length.
  std::vector<std::string> names;
  tl_uint32 previous = 0;
  for (const TLNameEntry* e = TLRuntimeClass::GetFunctionsBegin(); e != TLRuntimeClass::GetFunctionsEnd(); ++e) {
    EXPECT_LE(previous, e->length);
    previous = e->length;
    names.push_back(e->name);
  }
  // IvTwice was registered first, by a static initialiser, yet comes last because it is the
  // longest: the lengths are 3, 4 and 7. The list is exact, so a further function registered in
  // this test program has to be added here.
  EXPECT_EQ((std::vector<std::string>{"IvY", "IvZz", "IvTwice"}), names);
}

namespace {

struct Gadget {
  static int destroyed;
  Gadget() : size(1), name("default") {}
  Gadget(int s, const char* n) : size(s), name(n) {}
  // Changes what it copies, so a copy cannot be mistaken for the original: size 3 becomes 30.
  // Being explicit, it also rules out copies by plain initialisation or by passing a Gadget by
  // value.
  explicit Gadget(const Gadget& other) : size(other.size * 10), name("copy") {}
  virtual ~Gadget() { ++destroyed; }
  int size;
  std::string name;
};
int Gadget::destroyed = 0;
struct Plain {
  virtual ~Plain() {}
};
// Throws after the memory has been obtained but before an object exists, so no destructor runs and
// the block has to be dealt with separately.
struct Fragile {
  explicit Fragile(int) { throw 5; }
};
TL_REGISTER_RUNTIME_CLASS(Gadget, "IvGadget");
TL_RUNTIME_CONSTRUCTOR(Gadget, "IvGadget");
TL_RUNTIME_CONSTRUCTOR(Gadget, "IvGadget", int, const char*);
TL_RUNTIME_CONSTRUCTOR(Gadget, "IvGadget", const Gadget&);
TL_REGISTER_RUNTIME_CLASS(Plain, "IvPlain");
TL_RUNTIME_CONSTRUCTOR(Plain, "IvPlain");
TL_REGISTER_RUNTIME_CLASS(Fragile, "IvFragile");
TL_RUNTIME_CONSTRUCTOR(Fragile, "IvFragile", int);

}  // namespace

TEST(InvokeConstruction, ConstructorsAreChosenByArgumentsOnTheContextsHeap) {
  TLRuntimeClass* cls = TLRuntimeClass::FindByName("IvGadget");
  ASSERT_NE(nullptr, cls);
  ASSERT_NE(nullptr, cls->GetConstructor());
  EXPECT_EQ(3u, cls->GetConstructor()->GetInvokerCount());
  EXPECT_EQ(cls->GetTypeKey(), cls->GetConstructor()->GetInvoker(0)->GetResultTypeKey());
  CountingHeap heap;
  // The counter is static and would otherwise include objects destroyed earlier in the run.
  Gadget::destroyed = 0;

  TLRuntimeConstructionContext withArgs(&heap, false);
  withArgs.SetNumber(0, 3);
  withArgs.SetString(1, "three");
  TLObjectRef ref;
  cls->CreateInstance(ref, &withArgs);
  ASSERT_FALSE(ref.IsEmpty());
  EXPECT_EQ(cls, ref.runtimeClass);
  EXPECT_EQ(3, static_cast<Gadget*>(ref.object)->size);
  EXPECT_EQ("three", static_cast<Gadget*>(ref.object)->name);
  EXPECT_EQ(1, heap.allocations);

  // Copy construction from an object argument.
  TLRuntimeConstructionContext copy(&heap, false);
  // The three constructors take 0, 2 and 1 arguments, so the count alone leads to the copy
  // constructor; the object's class is then checked against Gadget.
  copy.SetObject(0, ref.runtimeClass, ref.object);
  TLObjectRef copied;
  cls->CreateInstance(copied, &copy);
  ASSERT_FALSE(copied.IsEmpty());
  EXPECT_EQ(30, static_cast<Gadget*>(copied.object)->size);

  TLRuntimeConstructionContext none(&heap, false);
  TLObjectRef plain;
  cls->CreateInstance(plain, &none);
  ASSERT_FALSE(plain.IsEmpty());
  EXPECT_EQ("default", static_cast<Gadget*>(plain.object)->name);

  cls->DestroyInstance(ref, &heap);
  cls->DestroyInstance(copied, &heap);
  cls->DestroyInstance(plain, &heap);
  // Exactly three destructions also show that no temporary Gadget was made on the way.
  EXPECT_EQ(3, Gadget::destroyed);
  EXPECT_EQ(3, heap.frees);
}

TEST(InvokeConstruction, ArgumentsForAConstructorWithoutParametersGiveAnEmptyReference) {
  TLRuntimeClass* cls = TLRuntimeClass::FindByName("IvPlain");
  ASSERT_NE(nullptr, cls);
  CountingHeap heap;
  TLRuntimeConstructionContext c(&heap, false);
  c.SetNumber(0, 1);
  // Starts with a non-null address that is not dereferenced, so finding the reference empty proves
  // that CreateInstance cleared it.
  TLObjectRef ref{cls, reinterpret_cast<void*>(1)};
  cls->CreateInstance(ref, &c);
  EXPECT_TRUE(ref.IsEmpty());
  // The arguments are matched before any memory is requested, so a refused call has nothing to
  // give back.
  EXPECT_EQ(0, heap.allocations);

  // A constructor with parameters needs a context.
  TLObjectRef fromNothing;
  TLRuntimeClass::FindByName("IvFragile")->CreateInstance(fromNothing, nullptr);
  EXPECT_TRUE(fromNothing.IsEmpty());
}

TEST(InvokeConstruction, AThrowingConstructorReturnsItsMemoryUnlessAskedToKeepIt) {
  TLRuntimeClass* cls = TLRuntimeClass::FindByName("IvFragile");
  CountingHeap heap;
  TLRuntimeConstructionContext c(&heap, false);
  c.SetNumber(0, 1);
  TLObjectRef ref;
  EXPECT_THROW(cls->CreateInstance(ref, &c), int);
  EXPECT_EQ(1, heap.allocations);
  EXPECT_EQ(1, heap.frees);

  // With the second argument true, the block of a failed construction stays allocated: allocations
  // rise to 2 while frees stay at 1.
  TLRuntimeConstructionContext keep(&heap, true);
  keep.SetNumber(0, 1);
  EXPECT_THROW(cls->CreateInstance(ref, &keep), int);
  EXPECT_EQ(2, heap.allocations);
  EXPECT_EQ(1, heap.frees);
  // The kept block is now the caller's to return; this comes after the checks because it raises
  // the count of frees.
  heap.Free(heap.lastAllocated);
}
