/*
 * Checks the expression evaluator: the values and types it returns, what the evaluation stack
 * keeps between runs, and the table of opcode handlers. An expression is written in postfix text,
 * wrapped as the condition of a tiny project, assembled, read back and evaluated with a null
 * machine. Results are compared as text, where i:, f: and s: mark an integer, a float and a
 * string. An Expression owns the reader that frees the image, so it must outlive every use of what
 * Get returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ApplicationLibrary/VaRerez/tests/MachineTestSupport.h"

using namespace VaRerez;
using vrztest::Describe;

namespace evaluator_test {

// One expression, assembled as the condition of a project's only transition; read
// without the verifier when the expression is one it would refuse.
class Expression {
 public:
  explicit Expression(const std::string& code, bool verified = true) {
    const std::string text = "map 1\nstate s\ngo t\ntransition t none\n" + code + "\n";
    const auto assembly = vrztest::Assemble(text);
    // Read refuses code that fails verification and leaves an empty image. LoadOnly lets such code
    // through, so the evaluator's own limits can be tested.
    image_ = verified ? reader_.Read(assembly.image) : reader_.LoadOnly(assembly.image);
  }
  VaRerezExpression Get() const { return image_.GetMap(0).GetState(0).GetTransition(0).GetCondition(); }
  bool Loaded() const { return !image_.IsNone(); }

 private:
  vrztest::Reader reader_;
  VaRerezProjectImage image_;
};

std::string Run(const std::string& code, VaRerezEvaluationStack& stack, bool verified = true) {
  const Expression x("when " + code, verified);
  // An empty expression evaluates to "i:0", so without this line refused code would pass the cases
  // that expect 0.
  if (!x.Loaded()) return "(refused)";
  return Describe(VaRerezEvaluate(nullptr, stack, x.Get()));
}

std::string Run(const std::string& code) {
  VaRerezEvaluationStack stack(TLGetDefaultHeap());
  const std::string result = Run(code, stack);
  // A finished expression must leave nothing of its own on the stack.
  EXPECT_EQ(0, stack.GetDepth()) << code;
  return result;
}

}  // namespace evaluator_test

// Whole results that fit 32 bits come back as integers and the rest as floats: "6 3 /" gives i:2,
// "7 2 /" gives f:3.5, and 1e10 is whole but too large, so it stays a float. In the raw cases one
// byte from 00 to 7f pushes its value less 64, so 40 gives 0 and 7f gives 63, and a1 ends the
// code.
TEST(VaRerezEvaluator, ComputesInDoublesAndNarrows) {
  struct Case {
    const char* code;
    const char* result;
  } cases[] = {
      {"raw 40 a1", "i:0"},
      {"raw 00 a1", "i:-64"},
      {"raw 7f a1", "i:63"},
      {"f32:3.0", "i:3"},
      {"f32:0.5", "f:0.5"},
      {"f64:1e10", "f:1e+10"},
      {"i32:100000", "i:100000"},
      {"7 2 /", "f:3.5"},
      {"6 3 /", "i:2"},
      {"2.5 2 *", "i:5"},
      {"1 0 /", "f:inf"},
      {"0 0 /", "f:nan"},
      {"5 7 -", "i:-2"},
      {"i32:-2147483648 neg", "f:2.14748e+09"},
      {"i32:2147483647 1 +", "f:2.14748e+09"},
      {"f32:-0.5 abs", "f:0.5"},
      {"\"a\" 1 +", "i:1"},
      {"\"a\" \"b\" ==", "i:1"},
      {"nan 1 <", "i:0"},
      {"nan nan !=", "i:1"},
      {"nan nan ==", "i:0"},
      {"nan !", "i:0"},
      {"nan ==0", "i:0"},
      {"nan !=0", "i:1"},
      {"nan <0", "i:0"},
      {"nan 1 &&", "i:1"},
      {"0.5 1 &&", "i:1"},
      {"0 0.5 ||", "i:1"},
      {"0 !", "i:1"},
      {"-3 <=0", "i:1"},
      {"-3 >=0", "i:0"},
      {"2 3 <=", "i:1"},
      {"2 3 >=", "i:0"},
      {"0.5 fail_if_false", "i:0"},
      {"-0.9 fail_if_false", "i:0"},
      {"\"s\" fail_if_false", "i:0"},
      {"2 fail_if_false", "i:2"},
      {"nan fail_if_false", "f:nan"},
      {"2.5 fail_if_false 2 *", "i:5"},
      {"0.5 fail_if_false 99 +", "i:0"},
      {"invalid", "i:2147483647"},
      {"result", "i:2147483647"},
      {"3 reg", "i:0"},
      {"3 arg", "i:0"},
      {"1 2 env1", "f:0"},
      {"\"%d\" 2.7 format2", "s:2"},
      {"\"%d-%s\" 4 \"ab\" format3", "s:4-ab"},
      {"5 1 format2", "s:"},
      {"\"%s\" 5 format2", "s:"},
      {"\"%d\" \"x\" format2", "s:"},
      {"\"%d %d\" 1 format2", "s:"},
      {"\"%p\" 1 format2", "s:"},
      {"\"%n\" 1 format2", "s:"},
      {"\"%*d\" 1 2 format3", "s:"},
      {"\"%999999999d\" 1 format2", "s:"},
      {"\"%5d|\" 1 2 format3", "s:    1|"},
      {"\"%%\" 1 format2", "s:%"},
      {"\"ab\"", "s:ab"},
      {"1 nop nop2", "i:1"},
  };
  // Truth differs between operators: && takes 0.5 as true, while fail_if_false cuts it to the
  // integer 0 and ends the expression with i:0, so the "99 +" after it does not run. A value that
  // passes goes on unchanged, as 2.5 does to become 5. A format yields an empty string when it is
  // not a string, when an argument is missing or of the wrong type, and for %p, %n, a * width or a
  // huge width; arguments left over are ignored.
  for (const Case& c : cases) EXPECT_EQ(c.result, evaluator_test::Run(c.code)) << c.code;
}

TEST(VaRerezEvaluator, NegatingTheLowestIntegerGivesAFloat) {
  VaRerezEvaluationStack stack(TLGetDefaultHeap());
  const evaluator_test::Expression x("when i32:-2147483648 neg");
  const VaRerezValue v = VaRerezEvaluate(nullptr, stack, x.Get());
  ASSERT_TRUE(v.IsFloat());
  // 2147483648 is one more than the largest 32-bit integer. As a power of two it is exact in a
  // float, so plain equality works; the table above sees just six digits of it.
  EXPECT_EQ(2147483648.0f, v.GetFloat());
}

TEST(VaRerezEvaluator, CacheSlotsOutliveOneExpression) {
  VaRerezEvaluationStack stack(TLGetDefaultHeap());
  // A slot that was not written reads as 0. The slots belong to the stack object, so the 9 stored
  // by the next expression is still there for the one after it, although the depth is back at 0 in
  // between.
  EXPECT_EQ("i:0", evaluator_test::Run("pop_cache5", stack));
  EXPECT_EQ("i:9", evaluator_test::Run("9 push_cache3", stack));
  EXPECT_EQ(0, stack.GetDepth());
  EXPECT_EQ("i:9", evaluator_test::Run("pop_cache3", stack));
  EXPECT_EQ(9, stack.GetCache(3).GetInt());
  EXPECT_EQ(0, stack.GetCache(8).GetInt());
}

TEST(VaRerezEvaluator, FailIfFalseResetsTheWholeStack) {
  VaRerezEvaluationStack stack(TLGetDefaultHeap());
  stack.Push(VaRerezValue(1));
  stack.Push(VaRerezValue(2));
  // Failing empties the stack entirely, including the two values pushed before the evaluation
  // began.
  EXPECT_EQ("i:0", evaluator_test::Run("0.5 fail_if_false", stack));
  EXPECT_EQ(0, stack.GetDepth());
  stack.Push(VaRerezValue(1));
  // A value that passes leaves the caller's entry alone.
  EXPECT_EQ("i:3", evaluator_test::Run("3 fail_if_false", stack));
  EXPECT_EQ(1, stack.GetDepth());
}

TEST(VaRerezEvaluator, KeepsToItsStackAndTable) {
  VaRerezEvaluationStack stack(TLGetDefaultHeap());
  // Expressions the verifier refuses still have defined answers.
  EXPECT_EQ("i:0", evaluator_test::Run("raw 8c a1", stack, false));  // a pop of an empty stack reads 0
  EXPECT_EQ(0, stack.GetDepth());
  stack.Push(VaRerezValue(11));
  // 45 and 46 push 5 and 6, then the undefined opcode ends the run with 0. The stack returns to
  // the depth it had at the start, so 11 is on top again; this differs from fail_if_false, which
  // would drop it too.
  EXPECT_EQ("i:0", evaluator_test::Run("raw 45 46 bb a1", stack, false));  // undefined opcode
  EXPECT_EQ(1, stack.GetDepth());
  EXPECT_EQ(11, stack.Peek(0).GetInt());
  std::string pushes = "raw";
  // 41 pushes 1. With 11 already there, 63 of the 70 pushes fill the stack to 64 and seven are
  // dropped; taking the result leaves 63.
  for (int i = 0; i < 70; ++i) pushes += " 41";
  EXPECT_EQ("i:1", evaluator_test::Run(pushes + " a1", stack, false));
  EXPECT_EQ(63, stack.GetDepth());  // 64 held, the rest dropped, one popped
  // Positions outside the stack read as 0 instead of reaching past it.
  EXPECT_EQ(0, stack.Peek(64).GetInt());
  EXPECT_EQ(0, stack.Peek(-1).GetInt());
  const VaRerezExpression none;
  EXPECT_EQ("i:0", Describe(VaRerezEvaluate(nullptr, stack, none)));
  EXPECT_EQ(63, stack.GetDepth());
}

TEST(VaRerezEvaluator, EveryDefinedOpcodeHasAHandler) {
  for (int op = 0; op <= 0xBA; ++op) {
    // A1 is the one gap: it ends an expression, so it has no handler to call.
    EXPECT_EQ(op != 0xA1, VaRerezGetOpcodeHandler(static_cast<tl_uint8>(op)) != nullptr) << op;
  }
  EXPECT_EQ(nullptr, VaRerezGetOpcodeHandler(0xBB));
  // These two opcodes share one handler.
  EXPECT_EQ(VaRerezGetOpcodeHandler(0x9A), VaRerezGetOpcodeHandler(0x9F));
}

TEST(VaRerezEvaluator, StringsComeFromTheStacksHeap) {
  // Declared outside the inner block so that it outlives the stack and the result, which give
  // their strings back to it. The final comparison is valid only after both are gone.
  CountingHeap heap;
  {
    VaRerezEvaluationStack stack(&heap);
    const evaluator_test::Expression x("when \"%d\" 7 format2");
    const VaRerezValue v = VaRerezEvaluate(nullptr, stack, x.Get());
    EXPECT_EQ("s:7", Describe(v));
    EXPECT_LE(2, heap.allocations);  // the format's string, the temporary text, the result
  }
  EXPECT_EQ(heap.allocations, heap.frees);
}
