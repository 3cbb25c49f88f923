// Fuzz harness: an input script from outside. Every text is either refused with the line
// that stopped it or read into events of non-decreasing frames with known codes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<InputScriptEvent> events;
  std::string error;
  if (!ParseInputScript(text, &events, &error)) {
    if (error.rfind("input script line ", 0) != 0) std::abort();
    return 0;
  }
  std::int32_t previous = 1;
  for (const InputScriptEvent& e : events) {
    if (e.frame < previous) std::abort();
    previous = e.frame;
    if (e.kind == InputScriptEvent::kWait && (e.path.empty() || e.path.find_first_of(" \t\r\n#") != std::string::npos)) {
      std::abort();
    }
    if (e.kind == InputScriptEvent::kWhen &&
        (e.path.empty() || e.path.find_first_of(" \t\r\n#") != std::string::npos || e.within < -1 || e.line < 1 ||
         DescribeInputScriptCondition(e).empty())) {
      std::abort();
    }
    if (e.kind == InputScriptEvent::kPadAxis && (e.code < 0 || e.code > 5 || e.value < -1.0f || e.value > 1.0f)) {
      std::abort();
    }
  }
  return 0;
}
