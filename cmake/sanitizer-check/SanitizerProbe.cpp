#include "cmake/sanitizer-check/SanitizerProbe.h"

namespace GWProbe {

int WritePastHeapBlock(int count) {
  int* block = new int[count];
  block[count] = 7;  // one past the end: the fault the check plants
  int value = block[count];
  delete[] block;
  return value;
}

int AddOne(int value) { return value + 1; }

int Truncate(float value) { return static_cast<int>(value); }

}  // namespace GWProbe
