/*
 * Describes expression opcodes by their stack effect and converts the immediates of an expression
 * between byte orders. The two functions share only the opcode numbering: the conversion carries
 * its own immediate widths, so an opcode that gains an immediate must be changed in both. Both
 * treat opcodes without an immediate as single bytes.
 */
#include "ApplicationLibrary/VaRerez/VaRerezBytecode.h"

#include <utility>

#include "ApplicationLibrary/VaRerez/VaRerezProjectImage.h"

namespace VaRerez {

VaRerezOpcodeEffect VaRerezGetOpcodeEffect(tl_uint8 op) {
  if (op <= 0x7F) return {0, 1, 0};
  // A call needs one value besides its arguments: 0x86 gives 0x86 - 0x84 + 1 = 3, for two
  // arguments and that value.
  if (op >= kVaRerezOpEnv0 && op <= kVaRerezOpEnv0 + 7) {
    return {static_cast<tl_uint8>(op - kVaRerezOpEnv0 + 1), 1, 0};
  }
  if (op >= kVaRerezOpPushCache0 && op <= kVaRerezOpPushCache0 + 7) return {1, 1, 0};
  if (op >= kVaRerezOpPopCache0 && op <= kVaRerezOpPopCache0 + 7) return {0, 1, 0};
  switch (op) {
    case kVaRerezOpFloat: return {0, 1, 4};
    case kVaRerezOpDouble: return {0, 1, 8};
    case kVaRerezOpInt: return {0, 1, 4};
    // The string's length is known only by walking to its zero unit, so a marker stands in place
    // of a byte count.
    case kVaRerezOpString: return {0, 1, kVaRerezStringImmediate};
    case kVaRerezOpResult:
    case kVaRerezOpInvalid: return {0, 1, 0};
    case kVaRerezOpReg:
    case kVaRerezOpArg:
    case kVaRerezOpNegate:
    case kVaRerezOpAbs:
    case kVaRerezOpNot:
    case kVaRerezOpNegative:
    case kVaRerezOpPositive:
    case kVaRerezOpNotPositive:
    case kVaRerezOpNotNegative:
    case kVaRerezOpZero:
    case kVaRerezOpNonZero:
    case kVaRerezOpFailIfFalse: return {1, 1, 0};
    case kVaRerezOpPlus:
    case kVaRerezOpMinus:
    case kVaRerezOpTimes:
    case kVaRerezOpDivide:
    case kVaRerezOpLess:
    case kVaRerezOpGreater:
    case kVaRerezOpLessEqual:
    case kVaRerezOpGreaterEqual:
    case kVaRerezOpEqual:
    case kVaRerezOpNotEqual:
    case kVaRerezOpAnd:
    case kVaRerezOpOr:
    case kVaRerezOpFormat2: return {2, 1, 0};
    case kVaRerezOpFormat3: return {3, 1, 0};
    default: return {0, 0, 0};  // the no-operations, the end and undefined opcodes
  }
}

tl_uint8* VaRerezSwapExpressionByteOrder(const VaRerezExpression& expression) {
  tl_uint8* code = expression.GetCode();
  if (!code) return nullptr;
  const tl_uint32 size = expression.GetSize();
  tl_uint32 at = 0;
  while (at < size) {
    const tl_uint8 op = code[at];
    // Tested only where an instruction starts, so a 0xA1 byte inside an immediate does not end the
    // walk.
    if (op == kVaRerezOpEnd) return code + at;
    tl_uint32 width = 0;
    if (op == kVaRerezOpFloat || op == kVaRerezOpInt) width = 4;
    if (op == kVaRerezOpDouble) width = 8;
    if (width != 0) {
      // Compares what is left, which cannot wrap because at < size. With size 6 and a float at 1,
      // 6 - 1 - 1 = 4 bytes remain, just enough. On a null return the immediates already passed
      // stay swapped.
      if (size - at - 1 < width) return nullptr;
      for (tl_uint32 i = 0; i < width / 2; ++i) std::swap(code[at + 1 + i], code[at + width - i]);
      at += 1 + width;
    } else if (op == kVaRerezOpString) {
      tl_uint32 unit = at + 1;
      while (true) {
        if (size - unit < 2) return nullptr;
        // The zero unit reads the same in both byte orders, so it is found before any swap and
        // left as it is.
        if (code[unit] == 0 && code[unit + 1] == 0) break;
        std::swap(code[unit], code[unit + 1]);
        unit += 2;
      }
      at = unit + 2;
    } else {
      ++at;
    }
  }
  return nullptr;
}

}  // namespace VaRerez
