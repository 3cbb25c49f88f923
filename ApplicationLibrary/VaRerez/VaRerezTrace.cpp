/*
 * Evaluates an expression while writing it out as readable text, with an extra line for each value
 * it reads from outside. A table built at compile time gives the handler for an opcode; the
 * handler normally runs the plain operation on the value stack and mirrors it on a parallel stack
 * of texts. Operators share one template, driven by a small description of their operand count and
 * the text around the operands. When the code ends, the computed values are dropped, and the lines
 * and the finished text move to the caller's stack.
 */
#include "ApplicationLibrary/VaRerez/VaRerezTrace.h"

#include <array>
#include <utility>

#include "ApplicationLibrary/VaRerez/VaRerezMachine.h"
#include "ApplicationLibrary/VaRerez/VaRerezProjectImage.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace VaRerez {

namespace {

using detail::VaRerezMachineImpl;
typedef VaRerezEvaluationStack Stack;
// A reference to the evaluation loop's own pointer, so that when a handler steps past its
// immediates the loop continues at the next opcode.
typedef const tl_uint8*& Cursor;

TLKR::TLAllocator* HeapOf(const Stack& stack) {
  return stack.GetAllocator() ? stack.GetAllocator() : TLGetDefaultHeap();
}

VaRerezValue MakeText(TLKR::TLAllocator* heap, const TLString& text) {
  return VaRerezMakeStringValue(heap, text.data(), static_cast<tl_uint32>(text.size()));
}

// A value's text, for a string the same shared string; numbers formatted in a
// temporary string on formatHeap and copied into a new string on heap.
VaRerezValue TextOf(const VaRerezValue& value, TLKR::TLAllocator* formatHeap, TLKR::TLAllocator* heap) {
  if (value.IsString()) return value;
  TLString text(formatHeap);
  // A float goes through AsInt too, so its text is that of an integer. A value that is neither
  // number nor string reads as 0.
  if (value.IsInt() || value.IsFloat()) {
    text.FormatUnchecked(u"%d", value.AsInt());
  } else {
    text.assign(u"0");
  }
  return MakeText(heap, text);
}

// The text of an entry of a text stack: its string, or empty.
const tl_wchar* EntryText(const VaRerezValue& entry) {
  // The text belongs to the entry's shared string, so the entry must stay alive while the pointer
  // is in use.
  const VaRerezValue::VaRerezSharedString* s = entry.GetString();
  return s ? s->GetText() : u"";
}

// What one opcode writes: a call-like text (name, operands in parentheses, a line with
// the value when it reads from outside), an operator between or around its operands,
// or nothing.
struct TraceForm {
  enum Kind : tl_uint8 { kNothing, kCall, kBinary, kUnary, kWord } kind = kNothing;
  // How many texts the opcode takes off the text stack; at most 8, the size of the operand array
  // in TraceOperator, which the last env opcode reaches.
  tl_uint8 operands = 0;
  // Set only where the plain operation leaves the value that was read on top, since the line is
  // built from it.
  bool line = false;
  // When false the opcode is written but not executed, and the value stack stays as it was.
  bool runPlain = true;
  const tl_wchar* before = u"";  // call: the name; others: text before the operands
  const tl_wchar* between = u"";
  const tl_wchar* after = u"";
};

constexpr TraceForm Call(const tl_wchar* name, tl_uint8 operands, bool line) {
  TraceForm f;
  f.kind = TraceForm::kCall;
  f.operands = operands;
  f.line = line;
  f.before = name;
  return f;
}
constexpr TraceForm Binary(const tl_wchar* before, const tl_wchar* between, const tl_wchar* after) {
  TraceForm f;
  f.kind = TraceForm::kBinary;
  f.operands = 2;
  f.before = before;
  f.between = between;
  f.after = after;
  return f;
}
constexpr TraceForm Unary(const tl_wchar* before, const tl_wchar* after, bool runPlain = true) {
  TraceForm f;
  f.kind = TraceForm::kUnary;
  f.operands = 1;
  f.before = before;
  f.after = after;
  f.runPlain = runPlain;
  return f;
}
constexpr TraceForm Word(const tl_wchar* text) {
  TraceForm f;
  f.kind = TraceForm::kWord;
  f.before = text;
  return f;
}

// The opening parenthesis is part of the name because the unary form writes no brackets of its
// own; the closing one is its trailing text.
constexpr const tl_wchar* kPushCacheNames[8] = {u"push_cache_0(", u"push_cache_1(", u"push_cache_2(",
                                                 u"push_cache_3(", u"push_cache_4(", u"push_cache_5(",
                                                 u"push_cache_6(", u"push_cache_7("};
constexpr const tl_wchar* kPopCacheNames[8] = {u"pop_cache_0", u"pop_cache_1", u"pop_cache_2", u"pop_cache_3",
                                                u"pop_cache_4", u"pop_cache_5", u"pop_cache_6", u"pop_cache_7"};

// The opcodes that come in runs of eight are handled first, as their form is computed from the
// distance to the first: kVaRerezOpEnv0 + 2 takes three operands and reads env(a, b, c). An opcode
// without a case gets the empty form, so it runs and leaves the texts alone.
constexpr TraceForm FormOf(tl_uint8 op) {
  if (op >= kVaRerezOpEnv0 && op < kVaRerezOpEnv0 + 8) return Call(u"env", static_cast<tl_uint8>(op - kVaRerezOpEnv0 + 1), true);
  if (op >= kVaRerezOpPushCache0 && op < kVaRerezOpPushCache0 + 8) return Unary(kPushCacheNames[op - kVaRerezOpPushCache0], u")");
  if (op >= kVaRerezOpPopCache0 && op < kVaRerezOpPopCache0 + 8) return Word(kPopCacheNames[op - kVaRerezOpPopCache0]);
  switch (op) {
    case kVaRerezOpReg: return Call(u"reg", 1, true);
    // Sum and difference bring their own brackets, so a sum used as a factor keeps its grouping:
    // (1 + 2) * 3.
    case kVaRerezOpPlus: return Binary(u"(", u" + ", u")");
    case kVaRerezOpNegate: return Unary(u"-", u"");
    case kVaRerezOpMinus: return Binary(u"(", u" - ", u")");
    case kVaRerezOpTimes: return Binary(u"", u" * ", u"");
    case kVaRerezOpDivide: return Binary(u"", u" / ", u"");
    case kVaRerezOpLess: return Binary(u"", u" < ", u"");
    case kVaRerezOpGreater: return Binary(u"", u" > ", u"");
    case kVaRerezOpLessEqual: return Binary(u"", u" <= ", u"");
    case kVaRerezOpGreaterEqual: return Binary(u"", u" >= ", u"");
    case kVaRerezOpEqual: return Binary(u"", u" == ", u"");
    case kVaRerezOpNotEqual: return Binary(u"", u" != ", u"");
    case kVaRerezOpAbs: return Unary(u"abs(", u")");
    case kVaRerezOpAnd: return Binary(u"", u" && ", u"");
    case kVaRerezOpOr: return Binary(u"", u" || ", u"");
    case kVaRerezOpNot: return Unary(u"!(", u")");
    case kVaRerezOpNegative: return Unary(u"", u" < 0");
    case kVaRerezOpPositive: return Unary(u"", u" > 0");
    case kVaRerezOpNotPositive: return Unary(u"", u" <= 0");
    case kVaRerezOpNotNegative: return Unary(u"", u" >= 0");
    case kVaRerezOpZero: return Unary(u"", u" == 0");
    case kVaRerezOpNonZero: return Unary(u"", u" != 0");
    case kVaRerezOpFormat2: return Call(u"format", 2, false);
    case kVaRerezOpFormat3: return Call(u"format", 3, false);
    // Written without being run, so tracing shows the check but does not perform it, and the
    // checked value stays on the value stack.
    case kVaRerezOpFailIfFalse: return Unary(u"fail_if_false(", u")", false);
    case kVaRerezOpArg: return Call(u"arg", 1, true);
    case kVaRerezOpResult: return Call(u"result", 0, true);
    case kVaRerezOpInvalid: return Call(u"invalid", 0, false);
    default: return TraceForm();
  }
}

// Constant pushes: the plain push, then the pushed value's text, numbers on the default
// heap.
template <tl_uint8 Op>
void TracePush(VaRerezMachineImpl* machine, Stack& values, Stack& texts, Stack&, Cursor cursor) {
  // The plain push must come first: it consumes the immediate and puts the value where Peek finds
  // it.
  VaRerezGetOpcodeHandler(Op)(machine, values, cursor);
  texts.Push(TextOf(values.Peek(0), HeapOf(texts), TLGetDefaultHeap()));
}

// Builds the new text from the operand texts. For a register read, "3" is replaced by "reg(3)",
// and if the value is 7 the line "reg(3) = 7" is added; a plus with "1" on top then makes "(reg(3)
// + 1)".
template <tl_uint8 Op>
void TraceOperator(VaRerezMachineImpl* machine, Stack& values, Stack& texts, Stack& lines, Cursor cursor) {
  constexpr TraceForm form = FormOf(Op);
  // Runs before the test for an empty form, so opcodes that write nothing still take effect, and
  // before the line is built, which needs the result.
  if (form.runPlain) VaRerezGetOpcodeHandler(Op)(machine, values, cursor);
  if (form.kind == TraceForm::kNothing) return;
  // The operand texts, last pushed first off the stack; kept in push order.
  VaRerezValue operands[8];
  // Counting down restores the order of the push: for 5 - 2 the "2" comes off first and goes to
  // index 1.
  for (tl_int32 i = form.operands - 1; i >= 0; --i) operands[i] = texts.Pop();
  TLString text(HeapOf(texts));
  text.append(form.before);
  if (form.kind == TraceForm::kCall) text.append(u"(");
  for (tl_int32 i = 0; i < form.operands; ++i) {
    if (i > 0) text.append(form.kind == TraceForm::kCall ? u", " : form.between);
    text.append(EntryText(operands[i]));
  }
  text.append(form.kind == TraceForm::kCall ? u")" : form.after);
  // Pushed before the value is appended below, so enclosing expressions are built from "reg(3)"
  // and not from "reg(3) = 7".
  texts.Push(MakeText(HeapOf(texts), text));
  if (form.line) {
    VaRerezValue v;
    // Reads the top without popping it; the next opcode still needs the value.
    values.TopText(v);
    text.append(u" = ");
    text.append(EntryText(v));
    lines.Push(MakeText(HeapOf(lines), text));
  }
}

// The opcode is a template argument, so a loop cannot fill the table; the fold instantiates one
// handler per index and stores it at that opcode.
template <std::size_t... I>
constexpr void FillPushes(std::array<VaRerezTraceHandler, kVaRerezOpcodeCount>& t, std::index_sequence<I...>) {
  ((t[I] = &TracePush<static_cast<tl_uint8>(I)>), ...);
}

// Indexes count from 0, so kVaRerezOpReg is added to both the slot and the template argument to
// keep them the same opcode.
template <std::size_t... I>
constexpr void FillOperators(std::array<VaRerezTraceHandler, kVaRerezOpcodeCount>& t, std::index_sequence<I...>) {
  ((t[kVaRerezOpReg + I] = &TraceOperator<static_cast<tl_uint8>(kVaRerezOpReg + I)>), ...);
}

constexpr std::array<VaRerezTraceHandler, kVaRerezOpcodeCount> MakeTraceTable() {
  std::array<VaRerezTraceHandler, kVaRerezOpcodeCount> t{};
  FillPushes(t, std::make_index_sequence<kVaRerezOpInt + 1>());
  // The + 1 makes the range include its last opcode. The single entries are assigned after the
  // ranges so that they win over whatever a range put in their slots.
  FillOperators(t, std::make_index_sequence<kVaRerezOpLast - kVaRerezOpReg + 1>());
  t[kVaRerezOpString] = &TracePush<kVaRerezOpString>;
  t[kVaRerezOpEnd] = nullptr;
  return t;
}

constexpr std::array<VaRerezTraceHandler, kVaRerezOpcodeCount> kTraceTable = MakeTraceTable();

// Moves a text onto the value stack: a string as itself, anything else as its "%d" text.
void MoveText(const VaRerezValue& entry, Stack& values) {
  // Entries of the text stacks are strings already, so normally the shared string is just passed
  // on.
  values.Push(TextOf(entry, HeapOf(values), TLGetDefaultHeap()));
}

}  // namespace

void VaRerezEvaluationStack::TopText(VaRerezValue& out) const {
  // The temporary and the result both use the stack's own heap here, unlike the constant pushes,
  // whose result goes to the default heap.
  out = TextOf(Peek(0), allocator_ ? allocator_ : TLGetDefaultHeap(), allocator_ ? allocator_ : TLGetDefaultHeap());
}

// Null for the end opcode as well as for numbers outside the table, so test the result before
// calling it.
VaRerezTraceHandler VaRerezGetTraceHandler(tl_uint8 opcode) {
  return opcode < kVaRerezOpcodeCount ? kTraceTable[opcode] : nullptr;
}

// Leaves the text on top of values, with the lines below it and the caller's earlier entries
// untouched. With three free places two lines fit: of a, b and c, made in that order, c is
// dropped, then b and a are moved, so reading down from the top gives the text, a, b.
void VaRerezTraceEvaluateCode(detail::VaRerezMachineImpl* machine, VaRerezEvaluationStack& values,
                              const tl_uint8* code) {
  Stack texts(values.GetAllocator());
  Stack lines(values.GetAllocator());
  const tl_int32 base = values.GetDepth();
  // Null code runs no round at all and ends in the empty text.
  for (const tl_uint8* cursor = code; cursor;) {
    const tl_uint8 opcode = *cursor++;
    // The upper bound also keeps the table index in range, and the end opcode must stop here
    // because its slot is null.
    if (opcode == kVaRerezOpEnd || opcode > kVaRerezOpLast) break;
    kTraceTable[opcode](machine, values, texts, lines, cursor);
  }
  // The expression's value, and anything else it left, is dropped.
  values.Unwind(base);
  // The first lines made fit, with one place kept for the text; the last ones made are
  // dropped.
  const tl_int32 room = static_cast<tl_int32>(kVaRerezStackValues) - values.GetDepth() - 1;
  while (lines.GetDepth() > (room > 0 ? room : 0)) lines.Pop();
  while (lines.GetDepth() > 0) MoveText(lines.Pop(), values);
  // Only the top text is used. Code that made none still yields an empty string, so the caller
  // finds a text on top either way.
  if (texts.GetDepth() > 0) {
    MoveText(texts.Pop(), values);
  } else {
    values.Push(VaRerezMakeStringValue(TLGetDefaultHeap(), u"", 0));
  }
}

void VaRerezTraceEvaluate(detail::VaRerezMachineImpl* machine, VaRerezEvaluationStack& values,
                          const VaRerezExpression& expression) {
  VaRerezTraceEvaluateCode(machine, values, expression.GetCode());
}

void VaRerezTransitionRecord::TraceCondition(detail::VaRerezMachineImpl* machine,
                                             VaRerezEvaluationStack& stack) const {
  // A none transition gives a none condition, whose null code traces to the empty text.
  VaRerezTraceEvaluate(machine, stack, GetCondition());
}

}  // namespace VaRerez
