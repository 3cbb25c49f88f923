/*
 * Runs bytecode expressions on an operand stack by fetching one opcode byte at a time and calling
 * its handler from a table built at compile time. Handlers receive the read cursor by reference,
 * so they consume their own immediates and can stop the loop by nulling it. Operands are popped
 * and results pushed as values, with arithmetic done in double precision and passed through
 * FromNumber. Environment calls and formatting pop several values and leave one result. The
 * machine pointer is optional, and handlers that read from it fall back to fixed values when it is
 * null.
 */
#include "ApplicationLibrary/VaRerez/VaRerezEvaluator.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "ApplicationLibrary/VaRerez/VaRerezInterfaces.h"
#include "ApplicationLibrary/VaRerez/VaRerezMachine.h"
#include "ApplicationLibrary/VaRerez/VaRerezProjectImage.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace VaRerez {

namespace {

using detail::VaRerezMachineImpl;
typedef VaRerezEvaluationStack Stack;
typedef const tl_uint8*& Cursor;

// The widest field a format read from data may ask for.
constexpr int kMostFormatWidth = 1024;

// Immediates directly follow a one-byte opcode, so they may sit at any alignment; memcpy reads
// them without requiring an aligned address. The cursor moves by sizeof(T), leaving it on the next
// opcode.
template <class T>
T ReadImmediate(Cursor cursor) {
  T value;
  std::memcpy(&value, cursor, sizeof(T));
  cursor += sizeof(T);
  return value;
}

// The index a reg or arg opcode pops: an integer as itself; a float truncated toward
// zero to 64 bits, its low 32 bits; a string 0.
tl_int32 PopIndex(Stack& stack) {
  const VaRerezValue v = stack.Pop();
  if (v.IsInt()) return v.GetInt();
  if (v.IsFloat()) {
    // A float of 2.9 gives 2 and -1.5 gives -1. A float of 4294967296.0 has zero low bits and so
    // gives index 0, not an index out of range. The unsigned steps keep exactly the low 32 bits.
    return static_cast<tl_int32>(static_cast<tl_uint32>(
        static_cast<tl_uint64>(TLTruncateToInt64(static_cast<tl_float64>(v.GetFloat())))));
  }
  return 0;
}

// The opcode byte is itself the operand: 0x00 pushes -64, 0x40 pushes 0 and 0x7F pushes 63, so
// small integers need no immediate.
template <tl_int32 N>
void PushSmall(VaRerezMachineImpl*, Stack& stack, Cursor) {
  stack.Push(VaRerezValue(N - 64));
}

// The literal goes through FromNumber just as arithmetic results do, so both follow the same
// narrowing rule.
void PushFloat(VaRerezMachineImpl*, Stack& stack, Cursor cursor) {
  stack.Push(VaRerezValue::FromNumber(static_cast<tl_float64>(ReadImmediate<tl_float32>(cursor))));
}

void PushDouble(VaRerezMachineImpl*, Stack& stack, Cursor cursor) {
  stack.Push(VaRerezValue::FromNumber(ReadImmediate<tl_float64>(cursor)));
}

void PushInt(VaRerezMachineImpl*, Stack& stack, Cursor cursor) {
  stack.Push(VaRerezValue(ReadImmediate<tl_int32>(cursor)));
}

void Register(VaRerezMachineImpl* machine, Stack& stack, Cursor) {
  // The index is popped before the machine is tested, so one value is replaced by one value
  // whether or not a machine is present.
  const tl_int32 index = PopIndex(stack);
  stack.Push(machine ? machine->GetRegister(index) : VaRerezValue());
}

void Argument(VaRerezMachineImpl* machine, Stack& stack, Cursor) {
  const tl_int32 index = PopIndex(stack);
  stack.Push(machine ? machine->GetArgument(index) : VaRerezValue());
}

// K + 1 is the number of stack values consumed, counting the function id. Environment<0> takes the
// id alone, and Environment<7> takes the id and seven arguments.
template <tl_int32 K>
void Environment(VaRerezMachineImpl* machine, Stack& stack, Cursor) {
  stack.Push(VaRerezCallEnvironment(machine, stack, K + 1));
}

// Binary operators: the result goes into the element of the left operand.
template <class Op>
void Binary(VaRerezMachineImpl*, Stack& stack, Cursor) {
  // The right operand was pushed last and so comes off first. With 10 and then 3 on the stack,
  // Minus computes 10 - 3 = 7; swapping these two pops would give -7 and also reverse Divide and
  // the ordered comparisons.
  const tl_float64 right = stack.Pop().AsNumber();
  const tl_float64 left = stack.Pop().AsNumber();
  stack.Push(Op::Apply(left, right));
}

template <class Op>
void Unary(VaRerezMachineImpl*, Stack& stack, Cursor) {
  stack.Push(Op::Apply(stack.Pop().AsNumber()));
}

VaRerezValue Truth(bool b) { return VaRerezValue(b ? 1 : 0); }

struct Plus { static VaRerezValue Apply(tl_float64 a, tl_float64 b) { return VaRerezValue::FromNumber(a + b); } };
struct Minus { static VaRerezValue Apply(tl_float64 a, tl_float64 b) { return VaRerezValue::FromNumber(a - b); } };
struct Times { static VaRerezValue Apply(tl_float64 a, tl_float64 b) { return VaRerezValue::FromNumber(a * b); } };
// Integers divide as doubles too: 7 / 2 is 3.5 before FromNumber, not 3.
struct Divide { static VaRerezValue Apply(tl_float64 a, tl_float64 b) { return VaRerezValue::FromNumber(a / b); } };
struct Less { static VaRerezValue Apply(tl_float64 a, tl_float64 b) { return Truth(a < b); } };
struct Greater { static VaRerezValue Apply(tl_float64 a, tl_float64 b) { return Truth(a > b); } };
struct LessEqual { static VaRerezValue Apply(tl_float64 a, tl_float64 b) { return Truth(a <= b); } };
struct GreaterEqual { static VaRerezValue Apply(tl_float64 a, tl_float64 b) { return Truth(a >= b); } };
struct Equal { static VaRerezValue Apply(tl_float64 a, tl_float64 b) { return Truth(a == b); } };
// The comparison is exact, with no tolerance. NaN differs even from itself, so this gives 1 where
// Equal gives 0.
struct NotEqual { static VaRerezValue Apply(tl_float64 a, tl_float64 b) { return Truth(a != b); } };
// NaN counts as non-zero; both operands are always evaluated.
struct And { static VaRerezValue Apply(tl_float64 a, tl_float64 b) { return Truth(a != 0.0 && b != 0.0); } };
struct Or { static VaRerezValue Apply(tl_float64 a, tl_float64 b) { return Truth(a != 0.0 || b != 0.0); } };

struct Negate { static VaRerezValue Apply(tl_float64 a) { return VaRerezValue::FromNumber(-a); } };
// Working in double lets -2147483648 become 2147483648, which a 32-bit integer could not hold;
// FromNumber then chooses the stored form.
struct Absolute { static VaRerezValue Apply(tl_float64 a) { return VaRerezValue::FromNumber(std::fabs(a)); } };
// "!" and "== 0" share one handler. Every test but != 0 is false for NaN.
struct IsZero { static VaRerezValue Apply(tl_float64 a) { return Truth(a == 0.0); } };
struct IsNegative { static VaRerezValue Apply(tl_float64 a) { return Truth(a < 0.0); } };
struct IsPositive { static VaRerezValue Apply(tl_float64 a) { return Truth(a > 0.0); } };
struct IsNotPositive { static VaRerezValue Apply(tl_float64 a) { return Truth(a <= 0.0); } };
struct IsNotNegative { static VaRerezValue Apply(tl_float64 a) { return Truth(a >= 0.0); } };
struct IsNonZero { static VaRerezValue Apply(tl_float64 a) { return Truth(a != 0.0); } };

void Nothing(VaRerezMachineImpl*, Stack&, Cursor) {}

template <tl_int32 N>
void Format(VaRerezMachineImpl*, Stack& stack, Cursor) {
  stack.Push(VaRerezFormatValues(stack, N));
}

// Scans 16-bit units up to the zero terminator, then copies them into a shared string made with
// the stack's allocator. The scan has no bound of its own, so the terminator must be present. For
// "ab" the length is 2 and the cursor advances 6 bytes: two units and the terminator.
void PushString(VaRerezMachineImpl*, Stack& stack, Cursor cursor) {
  tl_uint32 length = 0;
  for (;;) {
    tl_uint16 unit;
    std::memcpy(&unit, cursor + 2 * static_cast<tl_size>(length), 2);
    if (unit == 0) break;
    ++length;
  }
  stack.Push(VaRerezValue(VaRerezValue::VaRerezSharedString::MakeFromUnits(stack.GetAllocator(), cursor, length)));
  cursor += 2 * (static_cast<tl_size>(length) + 1);
}

// Copies the top value into the slot and leaves the stack as it is, so the expression can go on
// using the value.
template <tl_uint8 Slot>
void PushCache(VaRerezMachineImpl*, Stack& stack, Cursor) {
  stack.SetCache(Slot, stack.Peek(0));
}

// Pushes a copy of the slot, which keeps its value, so one stored result can be read repeatedly.
template <tl_uint8 Slot>
void PopCache(VaRerezMachineImpl*, Stack& stack, Cursor) {
  stack.Push(stack.GetCache(Slot));
}

void FailIfFalse(VaRerezMachineImpl*, Stack& stack, Cursor cursor) {
  // The value is converted to a number before the test, and that converted number, not the
  // original value, is what goes back when it counts as true.
  const VaRerezValue narrowed = VaRerezValue::FromNumber(stack.Pop().AsNumber());
  if (narrowed.IsTrue()) {
    stack.Push(narrowed);
    return;
  }
  // The single 0 left here is what the evaluation loop pops as its result once the null cursor
  // stops it. Values pushed before the current expression began are discarded as well.
  stack.ResetToZero();
  cursor = nullptr;
}

void CalleeResult(VaRerezMachineImpl* machine, Stack& stack, Cursor) {
  stack.Push(machine ? machine->GetCalleeResult() : VaRerezValue(VaRerezMachineImpl::kNoResult));
}

void Invalid(VaRerezMachineImpl*, Stack& stack, Cursor) { stack.Push(VaRerezValue(VaRerezMachineImpl::kNoResult)); }

template <std::size_t... I>
constexpr void FillSmall(std::array<VaRerezOpcodeHandler, kVaRerezOpcodeCount>& t, std::index_sequence<I...>) {
  ((t[I] = &PushSmall<static_cast<tl_int32>(I)>), ...);
}

// Each family of eight opcodes must be consecutive, because a handler's slot number or argument
// count comes from its distance to the family's first opcode.
template <std::size_t... I>
constexpr void FillEight(std::array<VaRerezOpcodeHandler, kVaRerezOpcodeCount>& t, std::index_sequence<I...>) {
  ((t[kVaRerezOpEnv0 + I] = &Environment<static_cast<tl_int32>(I)>), ...);
  ((t[kVaRerezOpPushCache0 + I] = &PushCache<static_cast<tl_uint8>(I)>), ...);
  ((t[kVaRerezOpPopCache0 + I] = &PopCache<static_cast<tl_uint8>(I)>), ...);
}

constexpr std::array<VaRerezOpcodeHandler, kVaRerezOpcodeCount> MakeTable() {
  std::array<VaRerezOpcodeHandler, kVaRerezOpcodeCount> t{};
  FillSmall(t, std::make_index_sequence<0x80>());
  FillEight(t, std::make_index_sequence<8>());
  t[kVaRerezOpFloat] = &PushFloat;
  t[kVaRerezOpDouble] = &PushDouble;
  t[kVaRerezOpInt] = &PushInt;
  t[kVaRerezOpReg] = &Register;
  t[kVaRerezOpPlus] = &Binary<Plus>;
  t[kVaRerezOpNegate] = &Unary<Negate>;
  t[kVaRerezOpMinus] = &Binary<Minus>;
  t[kVaRerezOpTimes] = &Binary<Times>;
  t[kVaRerezOpDivide] = &Binary<Divide>;
  t[kVaRerezOpLess] = &Binary<Less>;
  t[kVaRerezOpGreater] = &Binary<Greater>;
  t[kVaRerezOpLessEqual] = &Binary<LessEqual>;
  t[kVaRerezOpGreaterEqual] = &Binary<GreaterEqual>;
  t[kVaRerezOpEqual] = &Binary<Equal>;
  t[kVaRerezOpNotEqual] = &Binary<NotEqual>;
  t[kVaRerezOpAbs] = &Unary<Absolute>;
  t[kVaRerezOpAnd] = &Binary<And>;
  t[kVaRerezOpOr] = &Binary<Or>;
  t[kVaRerezOpNot] = &Unary<IsZero>;
  t[kVaRerezOpNegative] = &Unary<IsNegative>;
  t[kVaRerezOpPositive] = &Unary<IsPositive>;
  t[kVaRerezOpNotPositive] = &Unary<IsNotPositive>;
  t[kVaRerezOpNotNegative] = &Unary<IsNotNegative>;
  t[kVaRerezOpZero] = &Unary<IsZero>;
  t[kVaRerezOpNonZero] = &Unary<IsNonZero>;
  // The evaluation loop tests for the end opcode before indexing the table, so this null entry is
  // not called.
  t[kVaRerezOpEnd] = nullptr;
  t[kVaRerezOpNop] = &Nothing;
  t[kVaRerezOpFormat2] = &Format<2>;
  t[kVaRerezOpFormat3] = &Format<3>;
  t[kVaRerezOpString] = &PushString;
  t[kVaRerezOpNop2] = &Nothing;
  t[kVaRerezOpFailIfFalse] = &FailIfFalse;
  t[kVaRerezOpArg] = &Argument;
  t[kVaRerezOpResult] = &CalleeResult;
  t[kVaRerezOpInvalid] = &Invalid;
  return t;
}

constexpr std::array<VaRerezOpcodeHandler, kVaRerezOpcodeCount> kOpcodeTable = MakeTable();

// One formatter argument: a string's text or a number.
struct FormatArgument {
  bool text;
  const tl_wchar* s;
  tl_int32 i;
};

// The formatter does not check its arguments here. VaRerezFormatValues must have matched the
// conversions against the argument kinds first.
template <class... A>
void FormatInto(TLString& out, const tl_wchar* format, A... args) {
  out.FormatUnchecked(format, args...);
}

// Turns run-time argument kinds into compile-time types: each step appends one argument to the
// pack as text pointer or integer, and the formatter is called when none are left. For a string
// followed by 5, the pack grows from empty to (text) to (text, 5).
template <class... A>
void FormatNext(TLString& out, const tl_wchar* format, const FormatArgument* rest, tl_int32 count, A... done) {
  if (count == 0) {
    FormatInto(out, format, done...);
    return;
  }
  // Stops template instantiation at two arguments; without this bound the recursion would generate
  // ever longer packs. Callers must therefore pass a count of at most 2.
  if constexpr (sizeof...(A) < 2) {
    if (rest->text) {
      FormatNext(out, format, rest + 1, count - 1, done..., rest->s);
    } else {
      FormatNext(out, format, rest + 1, count - 1, done..., rest->i);
    }
  }
}

}  // namespace

VaRerezOpcodeHandler VaRerezGetOpcodeHandler(tl_uint8 opcode) {
  return opcode < kVaRerezOpcodeCount ? kOpcodeTable[opcode] : nullptr;
}

VaRerezValue VaRerezEvaluateCode(detail::VaRerezMachineImpl* machine, VaRerezEvaluationStack& stack,
                                 const tl_uint8* code) {
  if (!code) return VaRerezValue();
  // This depth is restored only for an undefined opcode. A normal end pops one result and leaves
  // any surplus values on the stack.
  const tl_int32 base = stack.GetDepth();
  const tl_uint8* cursor = code;
  while (cursor) {
    const tl_uint8 opcode = *cursor++;
    if (opcode == kVaRerezOpEnd) break;
    if (opcode > kVaRerezOpLast) {
      // Undefined: the evaluation ends with the integer 0 and leaves the stack as it
      // found it.
      stack.Unwind(base);
      return VaRerezValue();
    }
    kOpcodeTable[opcode](machine, stack, cursor);
  }
  return stack.Pop();
}

VaRerezValue VaRerezEvaluate(detail::VaRerezMachineImpl* machine, VaRerezEvaluationStack& stack,
                             const VaRerezExpression& expression) {
  return VaRerezEvaluateCode(machine, stack, expression.GetCode());
}

VaRerezValue VaRerezCallEnvironment(detail::VaRerezMachineImpl* machine, VaRerezEvaluationStack& stack,
                                    tl_int32 n) {
  VaRerezEnvironmentQueryImpl call(n);
  // Arguments come off in reverse, so filling from the highest index restores their order. For id,
  // a, b on the stack, b goes to index 2 and a to index 1, and the id is popped last. All this
  // happens before the environment is looked up, so the stack is consumed even without one.
  for (tl_int32 i = call.GetArgumentCount() - 1; i >= 1; --i) call.SetArgument(i, stack.Pop());
  call.SetFunctionId(stack.Pop());
  VaRerezEnvironment* environment = machine ? machine->GetEnvironment() : nullptr;
  if (!environment) return VaRerezValue(0.0f);
  return environment->Query(call, machine);
}

VaRerezValue VaRerezFormatValues(VaRerezEvaluationStack& stack, tl_int32 n) {
  if (n < 2) n = 2;
  if (n > 3) n = 3;
  VaRerezValue values[3];
  // Popping backwards puts the format in values[0] and its arguments after it in the order they
  // were pushed.
  for (tl_int32 i = n - 1; i >= 0; --i) values[i] = stack.Pop();
  TLKR::TLAllocator* heap = stack.GetAllocator() ? stack.GetAllocator() : TLGetDefaultHeap();

  // The text pointers stored here refer to strings held by values, so values must stay unchanged
  // until formatting is done.
  FormatArgument arguments[2];
  TLFormatArgKind kinds[2];
  for (tl_int32 i = 1; i < n; ++i) {
    const VaRerezValue& v = values[i];
    FormatArgument& a = arguments[i - 1];
    a.text = v.IsString();
    a.s = a.text ? v.GetString()->GetText() : nullptr;
    // Anything that is not a string is formatted as an integer, so a float reaches the format
    // through AsInt and a conversion for floating-point arguments does not match its kind.
    a.i = v.AsInt();
    kinds[i - 1] = a.text ? TLFormatArgKind::WideText : TLFormatArgKind::Int32;
  }
  const VaRerezValue::VaRerezSharedString* format = values[0].GetString();
  // A format that is not a string, or whose conversions do not fit the arguments (a
  // "%s" meeting a number, more conversions than arguments), gives an empty string.
  if (!format || !TLFormatFitsArguments(format->GetText(), kinds, n - 1, kMostFormatWidth)) {
    return VaRerezMakeStringValue(heap, u"", 0);
  }
  TLString text(heap);
  FormatNext(text, format->GetText(), arguments, n - 1);
  return VaRerezMakeStringValue(heap, text.data(), static_cast<tl_uint32>(text.size()));
}

}  // namespace VaRerez
