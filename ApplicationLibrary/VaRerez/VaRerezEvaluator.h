// The expression evaluator: a stack machine with one handler per opcode byte over
// VaRerez values, an operand stack of 64 values with 8 cache slots, the machine's
// registers, arguments and callee result, numbered environment functions, double
// precision arithmetic narrowed back to integer or float, two format built-ins and an
// early exit.
//
// Expressions of a verified image keep to the stack and the table. Whatever else an
// expression meets has a defined answer, never a read or write outside the evaluator's
// own storage: a push on a full stack is dropped, a pop of an empty stack gives the
// integer 0, an opcode above 0xBA ends the evaluation with the integer 0, a register
// or argument index outside 0-7 reads the integer 0, and a format whose conversions do
// not fit its arguments gives an empty string.
#pragma once

#include "ApplicationLibrary/VaRerez/VaRerezBytecode.h"
#include "ApplicationLibrary/VaRerez/VaRerezValue.h"

namespace VaRerez {

class VaRerezExpression;
namespace detail {
class VaRerezMachineImpl;
}

class VaRerezEvaluationStack {
 public:
  // 64 values and 8 cache slots, all the integer 0, empty. Strings made during
  // evaluation come from the allocator (null: the engine's default heap).
  explicit VaRerezEvaluationStack(TLKR::TLAllocator* allocator) : allocator_(allocator) {}
  VaRerezEvaluationStack(const VaRerezEvaluationStack&) = delete;
  VaRerezEvaluationStack& operator=(const VaRerezEvaluationStack&) = delete;

  TLKR::TLAllocator* GetAllocator() const { return allocator_; }
  void SetAllocator(TLKR::TLAllocator* allocator) { allocator_ = allocator; }

  // The number of values on the stack.
  tl_int32 GetDepth() const { return static_cast<tl_int32>(top_); }
  // A copy of the value depth places below the top (0 is the top); the integer 0 for
  // a depth outside the stack.
  VaRerezValue Peek(tl_int32 depth) const {
    if (depth < 0 || static_cast<tl_uint32>(depth) >= top_) return VaRerezValue();
    return values_[top_ - 1 - static_cast<tl_uint32>(depth)];
  }
  // A copy of cache slot i (the integer 0 for i outside 0-7).
  VaRerezValue GetCache(tl_uint8 i) const { return i < kVaRerezCacheSlots ? cache_[i] : VaRerezValue(); }
  void SetCache(tl_uint8 i, const VaRerezValue& value) {
    if (i < kVaRerezCacheSlots) cache_[i] = value;
  }

  // Assigns the element at the top and advances the top; on a full stack the value is
  // dropped.
  void Push(const VaRerezValue& value) {
    if (top_ < kVaRerezStackValues) values_[top_++] = value;
  }
  // Moves the top back one element and returns a copy of it; the element keeps its
  // value until a later push overwrites it. An empty stack gives the integer 0.
  VaRerezValue Pop() {
    if (top_ == 0) return VaRerezValue();
    return values_[--top_];
  }
  // Drops elements above depth (they keep their values until overwritten).
  void Unwind(tl_int32 depth) {
    if (depth >= 0 && static_cast<tl_uint32>(depth) < top_) top_ = static_cast<tl_uint32>(depth);
  }
  // The text of the top value, without changing the stack: a string as the same shared
  // string, an integer printed by "%d", a float truncated toward zero and printed so,
  // anything else "0" (an empty stack: the integer 0). New strings come from the
  // stack's allocator, or the default heap without one.
  void TopText(VaRerezValue& out) const;

  // The whole stack becomes one element, the integer 0 (fail_if_false on a false value).
  void ResetToZero() {
    values_[0] = VaRerezValue();
    top_ = 1;
  }

 private:
  VaRerezValue values_[kVaRerezStackValues];
  VaRerezValue cache_[kVaRerezCacheSlots];
  tl_uint32 top_ = 0;
  TLKR::TLAllocator* allocator_;
};

// The handler of one opcode: the machine (may be null), the stack and the cursor, just
// past the opcode byte; the handler advances it past its immediate, or sets it null to
// end the evaluation.
typedef void (*VaRerezOpcodeHandler)(detail::VaRerezMachineImpl* machine, VaRerezEvaluationStack& stack,
                                     const tl_uint8*& cursor);
constexpr tl_uint32 kVaRerezOpcodeCount = kVaRerezOpLast + 1;  // 187

// The handler of an opcode up to 0xBA (null for 0xA1 and above 0xBA).
VaRerezOpcodeHandler VaRerezGetOpcodeHandler(tl_uint8 opcode);

// Runs the expression for the machine (null: no registers, arguments, callee or
// environment) with the stack and returns the value it leaves on top. An expression
// without code gives the integer 0.
VaRerezValue VaRerezEvaluate(detail::VaRerezMachineImpl* machine, VaRerezEvaluationStack& stack,
                             const VaRerezExpression& expression);
// The same over bytecode ended by 0xA1.
VaRerezValue VaRerezEvaluateCode(detail::VaRerezMachineImpl* machine, VaRerezEvaluationStack& stack,
                                 const tl_uint8* code);

// An environment call with n values on the stack (the function id, then n - 1
// arguments; n from 1 to 8): pops them into a call record and asks the machine's
// environment; a float 0.0 without one.
VaRerezValue VaRerezCallEnvironment(detail::VaRerezMachineImpl* machine, VaRerezEvaluationStack& stack,
                                    tl_int32 n);
// The format built-in with n values on the stack (the format, then n - 1 arguments;
// n is 2 or 3): a new string value (the integer 0 when no string can be made).
VaRerezValue VaRerezFormatValues(VaRerezEvaluationStack& stack, tl_int32 n);

}  // namespace VaRerez
