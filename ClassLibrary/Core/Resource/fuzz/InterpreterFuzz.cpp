// Fuzz harness: the first 44 bytes are a container header handed to the interpreter;
// up to 8 more give the request's begin offset. A header read is planned for every
// begin whose header ends at an offset that exists, and never ends before it begins;
// an accepted bare DCP plan never ends before it begins.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ClassLibrary/Core/Resource/TLResource.h"
#include "ClassLibrary/Core/Resource/TLResourceInterpreter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kTLResourceHeaderSize) return 0;
  TLResourceFileRequest request(u"chr:/c0000.chrbnd.dcx", nullptr);
  std::uint64_t begin = 0;
  const std::size_t extra = size - kTLResourceHeaderSize < 8 ? size - kTLResourceHeaderSize : 8;
  std::memcpy(&begin, data + kTLResourceHeaderSize, extra);
  request.begin = static_cast<tl_int64>(begin);
  request.end = request.begin;
  TLRSD::DCXFileInterpreter interpreter;
  TLResourceReadPlan plan;
  const bool fits = request.begin >= 0 && request.begin <= INT64_MAX - static_cast<tl_int64>(kTLResourceHeaderSize);
  if (interpreter.PlanHeaderRead(&plan, request) != fits) std::abort();
  if (fits && plan.end < plan.begin) std::abort();
  plan = TLResourceReadPlan();
  const bool accepted = interpreter.InspectHeader(&plan, request, data);
  if (accepted && std::memcmp(data, "DCP", 4) == 0 && plan.end < plan.begin) std::abort();
  if (accepted && (plan.headerPass & 1) != 0) std::abort();
  return 0;
}
