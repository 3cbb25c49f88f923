/*
 * Checks the traced evaluation of expressions, which runs the code and leaves a readable text of
 * it on the stack, with a line below it for each value read from the environment, a register, an
 * argument or the callee result. The fixture turns each expression into the condition of a
 * labelled transition, starts a machine on the project and steps it once to fill the registers. A
 * test then traces a transition by its index and compares the stack entries from the top down. The
 * last tests look at the handler table and at the conversion of single values to text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/VaRerez/VaRerezTrace.h"
#include "ApplicationLibrary/VaRerez/tests/MachineTestSupport.h"

using namespace VaRerez;

namespace trace_test {

// The entries of the stack from the top, each as its text ("#n" for a non-string).
std::vector<std::u16string> Entries(const VaRerezEvaluationStack& stack) {
  std::vector<std::u16string> out;
  for (tl_int32 d = 0; d < stack.GetDepth(); ++d) {
    const VaRerezValue v = stack.Peek(d);
    // The number form has room for one digit, so it suits values from 0 to 9, such as the 1 and 2
    // pushed in the full-stack test.
    out.push_back(v.IsString() ? std::u16string(v.GetString()->GetText(), v.GetString()->GetLength())
                               : u"#" + std::u16string(1, static_cast<char16_t>(u'0' + v.AsInt())));
  }
  return out;
}

typedef std::vector<std::u16string> Texts;

// A project whose only map's state sets registers 2 (to `reg2`) and 3 (to "abc") when
// entered; the expressions under test are the conditions of transitions that no state
// lists, by label.
class Trace : public vrztest::ManagerTest {
 protected:
  void Build(const std::vector<std::string>& expressions, const std::string& reg2 = "f32:1.5") {
    // The state lists only a transition whose condition is 0, so the machine stays in the state
    // while the expressions are traced.
    std::string text = "map 1\nstate s\nentry RegisterSet : 2 , " + reg2 +
                       "\nentry RegisterSet : 3 , \"abc\"\ngo never\ntransition never none\nwhen 0\n";
    for (std::size_t i = 0; i < expressions.size(); ++i) {
      text += "transition x" + std::to_string(i) + " none\nwhen " + expressions[i] + "\n";
    }
    assembly_ = vrztest::Assemble(text);
    TLIO::TLMemoryInputStream in(assembly_.image.data(), static_cast<tl_uint32>(assembly_.image.size()));
    image_ = detail::VaRerezManagerImpl::LoadProject(TLGetDefaultHeap(), &in, &check);
    ASSERT_FALSE(image_.IsNone());
    machine_ = Start(image_, 1);
    ASSERT_TRUE(machine_);
    // The first step runs the pending entry events; before it, registers 2 and 3 are not set.
    machine_->Step(1);
  }
  // No state leads to these transitions, so the record is made directly from the block and the
  // offset the assembler noted for the label.
  VaRerezTransitionRecord Transition(std::size_t i) {
    return VaRerezTransitionRecord(image_.GetBlock(), assembly_.transitions.at("x" + std::to_string(i)));
  }
  Texts Traced(std::size_t i) {
    VaRerezEvaluationStack stack(TLGetDefaultHeap());
    Transition(i).TraceCondition(machine_.get(), stack);
    return Entries(stack);
  }
  // The order matters: the machine goes before the image it runs on, and both go before the base
  // class resets the manager. Left to the destructor, the machine would outlive that reset.
  void TearDown() override {
    machine_.reset();
    if (!image_.IsNone()) detail::VaRerezManagerImpl::ReleaseProject(image_);
    ManagerTest::TearDown();
  }

  gwtools::VaRerezAssembly assembly_;
  VaRerezProjectImage image_;
  vrztest::MachinePtr machine_;
};

TEST_F(Trace, EnvironmentCallsGiveTheirTextAndALine) {
  Build({"12 3 env1 1 ==", "12 3 env1 1 =="});
  environment.answer = [](const VaRerezEnvironmentQuery&) { return VaRerezValue(5); };
  EXPECT_EQ((Texts{u"env(12, 3) == 1", u"env(12, 3) = 5"}), Traced(0));
  // Lines show a value as an integer, so 2.75 is written as 2.
  environment.answer = [](const VaRerezEnvironmentQuery&) { return VaRerezValue(2.75f); };
  EXPECT_EQ((Texts{u"env(12, 3) == 1", u"env(12, 3) = 2"}), Traced(1));
  // Tracing evaluates again: the environment was asked twice.
  EXPECT_EQ(2u, environment.calls.size());
}

TEST_F(Trace, RegistersArgumentsAndTheCalleeResult) {
  // Register 2 holds 1.5 and is written as 1, while the string in register 3 appears without
  // quotes. The invalid operation gives a text but no line.
  Build({"2 reg", "3 reg", "result", "invalid", "1 env0 2 env0 + 0 arg +"});
  EXPECT_EQ((Texts{u"reg(2)", u"reg(2) = 1"}), Traced(0));
  EXPECT_EQ((Texts{u"reg(3)", u"reg(3) = abc"}), Traced(1));
  EXPECT_EQ((Texts{u"result()", u"result() = 2147483647"}), Traced(2));
  EXPECT_EQ((Texts{u"invalid()"}), Traced(3));
  // Lines in the order they were made, the first highest.
  EXPECT_EQ((Texts{u"((env(1) + env(2)) + arg(0))", u"env(1) = 0", u"env(2) = 0", u"arg(0) = 0"}), Traced(4));
}

TEST_F(Trace, OperatorsWriteTheirTexts) {
  struct Case {
    const char* code;
    const char16_t* text;
  };
  // Plus writes its own parentheses, while products and comparisons do not. "1 2 3 < <" compares 1
  // with the result of 2 < 3, yet its text is 1 < 2 < 3, so the text does not always show the
  // grouping. Float constants lose their fraction, nops add nothing, and format shows its pattern
  // and arguments instead of the formatted result.
  const Case cases[] = {
      {"1 2 + 3 *", u"(1 + 2) * 3"},
      {"1 2 3 * +", u"(1 + 2 * 3)"},
      {"1 2 3 < <", u"1 < 2 < 3"},
      {"5 push_cache2 pop_cache2 +", u"(push_cache_2(5) + pop_cache_2)"},
      {"7 2 - neg", u"-(7 - 2)"},
      {"8 2 / abs", u"abs(8 / 2)"},
      {"1 0 && 1 ||", u"1 && 0 || 1"},
      {"1 ! 2 <0 !=", u"!(1) != 2 < 0"},
      {"1 >0 2 <=0 >=", u"1 > 0 >= 2 <= 0"},
      {"1 >=0 2 ==0 <=", u"1 >= 0 <= 2 == 0"},
      {"3 !=0 4 >", u"3 != 0 > 4"},
      {"f32:2.75 i32:100000 ==", u"2 == 100000"},
      {"f64:-0.5 nop nop2", u"0"},
      {"\"n=%d\" 4 format2", u"format(n=%d, 4)"},
      {"\"%d%d\" 4 5 format3", u"format(%d%d, 4, 5)"},
  };
  std::vector<std::string> codes;
  for (const Case& c : cases) codes.push_back(c.code);
  Build(codes);
  for (std::size_t i = 0; i < codes.size(); ++i) EXPECT_EQ((Texts{cases[i].text}), Traced(i)) << codes[i];
}

TEST_F(Trace, FailIfFalseDoesNotStopATracedRun) {
  Build({"0 fail_if_false 7 env0 +"});
  environment.answer = [](const VaRerezEnvironmentQuery&) { return VaRerezValue(9); };
  VaRerezEvaluationStack plain(TLGetDefaultHeap());
  // The plain run comes first because calls only grows: it stops at the failed check, so the
  // environment has not been asked yet. The traced run then goes on to env(7).
  EXPECT_EQ(0, VaRerezEvaluate(machine_.get(), plain, Transition(0).GetCondition()).AsInt());
  EXPECT_TRUE(environment.calls.empty());
  EXPECT_EQ((Texts{u"(fail_if_false(0) + env(7))", u"env(7) = 9"}), Traced(0));
  EXPECT_EQ(1u, environment.calls.size());
}

TEST_F(Trace, EmptyExpressionsAndFullStacks) {
  // Thirty calls leave thirty lines; seventy calls leave the first 62 lines that fit
  // above the stack's two entries, and the text on top.
  std::string thirty = "0 env0", seventy = "0 env0";
  // Terms 0 to 29 go to the first text and 30 to 69 to the second. The ids wrap at 50, so the last
  // term is 69 % 50 = 19.
  for (int i = 1; i < 70; ++i) (i < 30 ? thirty : seventy) += " " + std::to_string(i % 50) + " env0 +";
  // Cuts the six characters of "0 env0" that seventy began with, so the sum continues from the
  // thirty terms.
  seventy = thirty + seventy.substr(6);
  Build({thirty, seventy});
  // Thirty lines and the text above them.
  EXPECT_EQ(31u, Traced(0).size());
  VaRerezEvaluationStack stack(TLGetDefaultHeap());
  stack.Push(VaRerezValue(1));
  stack.Push(VaRerezValue(2));
  Transition(1).TraceCondition(machine_.get(), stack);
  const Texts full = Entries(stack);
  // From the top: the text at 0, lines at 1 to 61, and the two earlier entries at 62 and 63. Later
  // lines are dropped, but the earlier entries are not overwritten.
  ASSERT_EQ(64u, full.size());
  EXPECT_EQ(u"env(0) = 0", full[1]);
  EXPECT_EQ(u"env(1) = 0", full[2]);
  EXPECT_EQ(u"#1", full[63]);
  EXPECT_EQ(u"#2", full[62]);
  // The text stays on top.
  EXPECT_EQ(u"(((", full[0].substr(0, 3));
  EXPECT_EQ(u" + env(19))", full[0].substr(full[0].size() - 11));

  // No code, or only the end byte: one empty text.
  const tl_uint8 end[] = {kVaRerezOpEnd};
  // The cast gives both list elements the same pointer type, without which the list would have no
  // common type.
  for (const tl_uint8* code : {static_cast<const tl_uint8*>(nullptr), end}) {
    VaRerezEvaluationStack empty(TLGetDefaultHeap());
    VaRerezTraceEvaluateCode(nullptr, empty, code);
    EXPECT_EQ((Texts{u""}), Entries(empty));
  }
  // Operators without operand texts read them as empty; an opcode above 0xBA ends.
  const tl_uint8 bare[] = {kVaRerezOpPlus, 0xC0, 0x41, kVaRerezOpEnd};
  VaRerezEvaluationStack stack2(TLGetDefaultHeap());
  VaRerezTraceEvaluateCode(nullptr, stack2, bare);
  EXPECT_EQ((Texts{u"( + )"}), Entries(stack2));
}

TEST(VaRerezTraceTable, EveryDefinedOpcodeHasAHandlerButTheEnd) {
  for (int op = 0; op <= 0xBA; ++op) {
    EXPECT_EQ(op != kVaRerezOpEnd, VaRerezGetTraceHandler(static_cast<tl_uint8>(op)) != nullptr) << op;
  }
  // The first opcode past the table gives null, as the end opcode does.
  EXPECT_EQ(nullptr, VaRerezGetTraceHandler(0xBB));
}

TEST(VaRerezTopText, TextsOfEachValueType) {
  VaRerezEvaluationStack stack(nullptr);
  VaRerezValue out;
  // An empty stack reads as the integer 0.
  stack.TopText(out);
  ASSERT_TRUE(out.IsString());
  EXPECT_EQ(u"0", std::u16string(out.GetString()->GetText()));
  struct Case {
    VaRerezValue value;
    std::u16string text;
  };
  // Floats are cut toward zero: 2.75 gives 2, and -0.5 gives 0 without a sign.
  const Case cases[] = {{VaRerezValue(-42), u"-42"}, {VaRerezValue(2.75f), u"2"}, {VaRerezValue(-0.5f), u"0"},
                        {VaRerezMakeStringValue(TLGetDefaultHeap(), u"s t"), u"s t"}};
  for (const Case& c : cases) {
    stack.Push(c.value);
    stack.TopText(out);
    ASSERT_TRUE(out.IsString());
    EXPECT_EQ(c.text, std::u16string(out.GetString()->GetText()));
    // TopText only reads the top value, so the test pops it before the next case.
    EXPECT_EQ(1, stack.GetDepth());
    stack.Pop();
  }
  // A string is shared, not copied.
  stack.Push(cases[3].value);
  stack.TopText(out);
  EXPECT_EQ(cases[3].value.GetString(), out.GetString());
}

}  // namespace trace_test
