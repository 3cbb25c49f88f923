// Expression tracing: an expression evaluated a second time, step by step, into its
// text (for example "env(12, 3) == 1") and one line for every value it fetched from
// outside (for example "env(12, 3) = 5"): environment calls, register and argument
// reads and the callee's result. Every opcode's plain handler runs again, so
// environment functions are called again; fail_if_false only wraps its text and never
// stops a traced run.
//
// Beside the caller's value stack the tracer keeps two stacks of texts for one run:
// the text of each value the expression has on the value stack, and the lines in the
// order they were made. Each holds 64 entries: texts and lines beyond that are
// dropped, an operand text missing from its stack reads as the empty text, and the
// value stack takes only the lines it has room for.
#pragma once

#include "ApplicationLibrary/VaRerez/VaRerezEvaluator.h"

namespace VaRerez {

// A tracing handler: the machine, the value stack, the expression-text stack, the
// trace-line stack and the cursor (just past the opcode byte).
typedef void (*VaRerezTraceHandler)(detail::VaRerezMachineImpl* machine, VaRerezEvaluationStack& values,
                                    VaRerezEvaluationStack& texts, VaRerezEvaluationStack& lines,
                                    const tl_uint8*& cursor);

// The tracing handler of an opcode up to 0xBA (null for 0xA1 and above 0xBA).
VaRerezTraceHandler VaRerezGetTraceHandler(tl_uint8 opcode);

// Runs the expression with tracing. Afterwards the value stack holds, above what it held
// before, the lines (the first line made just below the top, the last one lowest) and
// on top the expression's text. The expression's value is not left. An expression
// without code, or one that leaves no text, gives the empty text.
void VaRerezTraceEvaluate(detail::VaRerezMachineImpl* machine, VaRerezEvaluationStack& values,
                          const VaRerezExpression& expression);
// The same over bytecode ended by 0xA1 (an opcode above 0xBA also ends it).
void VaRerezTraceEvaluateCode(detail::VaRerezMachineImpl* machine, VaRerezEvaluationStack& values,
                              const tl_uint8* code);

}  // namespace VaRerez
