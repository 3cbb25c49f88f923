// The expression bytecode of VaRerez projects: one opcode byte per instruction, four of
// them followed by an immediate (unaligned, little-endian in an expression ready to
// run), ended by 0xA1. Opcodes above 0xBA are undefined.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace VaRerez {

class VaRerezExpression;

enum VaRerezOpcode : tl_uint8 {
  kVaRerezOpSmallInt = 0x00,  // 0x00-0x7F push (opcode - 64)
  kVaRerezOpFloat = 0x80,     // 4-byte float immediate
  kVaRerezOpDouble = 0x81,    // 8-byte double immediate
  kVaRerezOpInt = 0x82,       // 4-byte signed integer immediate
  kVaRerezOpReg = 0x83,
  kVaRerezOpEnv0 = 0x84,  // 0x84-0x8B: call with 0-7 arguments
  kVaRerezOpPlus = 0x8C,
  kVaRerezOpNegate = 0x8D,
  kVaRerezOpMinus = 0x8E,
  kVaRerezOpTimes = 0x8F,
  kVaRerezOpDivide = 0x90,
  kVaRerezOpLess = 0x91,
  kVaRerezOpGreater = 0x92,
  kVaRerezOpLessEqual = 0x93,
  kVaRerezOpGreaterEqual = 0x94,
  kVaRerezOpEqual = 0x95,
  kVaRerezOpNotEqual = 0x96,
  kVaRerezOpAbs = 0x97,
  kVaRerezOpAnd = 0x98,
  kVaRerezOpOr = 0x99,
  kVaRerezOpNot = 0x9A,
  kVaRerezOpNegative = 0x9B,
  kVaRerezOpPositive = 0x9C,
  kVaRerezOpNotPositive = 0x9D,
  kVaRerezOpNotNegative = 0x9E,
  kVaRerezOpZero = 0x9F,
  kVaRerezOpNonZero = 0xA0,
  kVaRerezOpEnd = 0xA1,
  kVaRerezOpNop = 0xA2,
  kVaRerezOpFormat2 = 0xA3,
  kVaRerezOpFormat3 = 0xA4,
  kVaRerezOpString = 0xA5,  // UTF-16 immediate ended by a 0x0000 unit
  kVaRerezOpNop2 = 0xA6,
  kVaRerezOpPushCache0 = 0xA7,  // 0xA7-0xAE
  kVaRerezOpPopCache0 = 0xAF,   // 0xAF-0xB6
  kVaRerezOpFailIfFalse = 0xB7,
  kVaRerezOpArg = 0xB8,
  kVaRerezOpResult = 0xB9,
  kVaRerezOpInvalid = 0xBA,
  kVaRerezOpLast = 0xBA,
};

// Values of the evaluation stack and its cache slots.
constexpr tl_uint32 kVaRerezStackValues = 64;
constexpr tl_uint32 kVaRerezCacheSlots = 8;

// What one defined opcode does to the stack: the values it needs, the values it leaves
// in their place, and its immediate (bytes, or kVaRerezStringImmediate).
struct VaRerezOpcodeEffect {
  tl_uint8 needs;
  tl_uint8 leaves;
  tl_uint8 immediate;
};
constexpr tl_uint8 kVaRerezStringImmediate = 0xFF;

// The effect of an opcode up to 0xBA (0xA1 and undefined opcodes give all zero).
VaRerezOpcodeEffect VaRerezGetOpcodeEffect(tl_uint8 opcode);

// Converts the expression's immediates in place to the other byte order and returns
// the position of its end byte; its own inverse. The walk stays within the
// expression's size: null when no end byte lies within it.
tl_uint8* VaRerezSwapExpressionByteOrder(const VaRerezExpression& expression);

}  // namespace VaRerez
