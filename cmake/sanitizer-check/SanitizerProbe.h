// Deliberate faults, compiled like engine code, for the sanitizer check only.
#pragma once

namespace GWProbe {

// Writes one element past a heap block of `count` ints and returns it.
int WritePastHeapBlock(int count);
// Adds one to `value` in signed arithmetic (overflows at the type's maximum).
int AddOne(int value);
// `value` converted to int (undefined outside the type's range).
int Truncate(float value);

}  // namespace GWProbe
