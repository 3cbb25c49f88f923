// The names of the shader step's program slots: vertex slots 1..220 and fragment slots
// 1..1366, some named directly, most by rules over families of variants. Pure data, shared
// by the shader step and the writers of the sample shader binders.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

constexpr tl_uint32 kShaderStepVertexSlots = 220;
constexpr tl_uint32 kShaderStepFragmentSlots = 1366;

// Writes the program name of a vertex slot (1..220) or fragment slot (1..1366) into buf
// (capacity bytes, terminator included). False, with an empty text, for a slot no name
// covers.
bool ShaderStepVertexProgramName(tl_uint32 slot, char* buf, tl_uint32 capacity);
bool ShaderStepFragmentProgramName(tl_uint32 slot, char* buf, tl_uint32 capacity);

}  // namespace NS_ZARN
