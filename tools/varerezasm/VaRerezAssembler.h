// Assembles a VaRerez project written as text into a run-time project image, a
// light-serialized file ("qVSL" or "QVSL").
//
// The text is line by line; "#" starts a comment outside quotes; tokens are separated
// by blanks; quoted strings may hold \" \\ \n and \uXXXX. Directives:
//   project "<name>"                the project name (UTF-16 in the image)
//   key <32 hex digits>             the 16-byte project key (zero when absent)
//   immediates native|foreign       byte order of expression immediates: native is
//                                   little-endian with byteOrderFlag 1, foreign is
//                                   big-endian with byteOrderFlag 0
//   flag <n>                        byteOrderFlag written as given instead
//   container native|foreign        "qVSL" (little-endian) or "QVSL" (big-endian)
//   version <data> <min reader>     header versions (1 1 when absent)
//   revision <n>                    header revision (1 when absent)
//   map <id>                        starts a map; its states follow
//   initial <state>|none            the map's initial state (its first state when absent)
//   state <label> [<id>]            starts a state of the current map (id: its index)
//   go <transition>                 appends a transition to the current state's list
//   entry|exit|while <event>        appends an event to the current state
//   transition <label> <state>|none starts a transition of the current map, with its target
//   when <expression>               its condition (the constant 1 when absent)
//   pass <event>                    appends a pass event
//   sub <transition>                appends a sub-transition
// Labels are global, so a transition may name a state of another map.
//
// Event: <kind> [<id>] [: <expression> {, <expression>}], where the kind is External,
// SpawnChild, KillChild, RegisterSet, ConditionalExternal, Call, SetResult or a number.
//
// Expression: postfix tokens, ended by the end byte 0xA1 automatically:
//   integers (decimal or 0x hex): -64..63 in one byte, others as a 32-bit immediate;
//   numbers with a point or exponent, nan, inf: a 4-byte float; i32:<n>, f32:<x>,
//   f64:<x> force the form; "text" pushes a string; $XX is one raw byte;
//   reg env0..env7 + neg - * / < > <= >= == != abs && || ! <0 >0 <=0 >=0 ==0 !=0
//   nop format2 format3 nop2 push_cache0..7 pop_cache0..7 fail_if_false arg result invalid.
// Or: raw <hex bytes>, the code exactly as given (no end byte added).
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/varerezasm/VaRerezDebugInfoWriter.h"

namespace gwtools {

class VaRerezAssemblyError : public std::runtime_error {
 public:
  VaRerezAssemblyError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line), message_(message) {}
  int GetLine() const { return line_; }
  const std::string& GetMessage() const { return message_; }

 private:
  int line_;
  std::string message_;
};

// Byte orders a caller may force over the text's directives.
struct VaRerezAssembleOptions {
  enum Order { kFromText, kNative, kForeign };
  Order container = kFromText;
  Order immediates = kFromText;
};

struct VaRerezAssembly {
  std::vector<std::uint8_t> image;
  std::uint32_t bodyStart = 0;
  // Body offsets of the records, by label (states and transitions) and by position (maps).
  std::map<std::string, std::uint32_t> states;
  std::map<std::string, std::uint32_t> transitions;
  std::vector<std::uint32_t> maps;
  // Debug names of the maps and states (WriteVaRerezDebugInfo makes the file).
  VaRerezDebugSource debugInfo;
};

VaRerezAssembly AssembleVaRerez(const std::string& text, const VaRerezAssembleOptions& options = {});

}  // namespace gwtools
