// varerez-asm: assembles a VaRerez project written as text into a run-time project
// image. See VaRerezAssembler.h for the language.
//   varerez-asm [--container native|foreign] [--immediates native|foreign] [--debug-info <file>]
//               -o <image> <text>
// --debug-info also writes the project's debug-information file (maps and state labels).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/lightimage/FileBytes.h"
#include "tools/varerezasm/VaRerezAssembler.h"

namespace {

// Returns 2 for a bad command line, which callers can tell from the 1 used for file and assembly
// failures.
int Usage() {
  std::fprintf(stderr,
               "usage: varerez-asm [--container native|foreign] [--immediates native|foreign] [--debug-info <file>] "
               "-o <image> <text>\n");
  return 2;
}

// Leaves the target untouched when the word is unknown, and the caller then stops with the usage
// text.
bool Order(const char* text, gwtools::VaRerezAssembleOptions::Order* order) {
  if (std::strcmp(text, "native") == 0) {
    *order = gwtools::VaRerezAssembleOptions::kNative;
  } else if (std::strcmp(text, "foreign") == 0) {
    *order = gwtools::VaRerezAssembleOptions::kForeign;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  gwtools::VaRerezAssembleOptions options;
  std::string input, output, debugOutput;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given as the last argument has no value, fails the i + 1 test and ends in the
    // usage branch, as does a second input path. A repeated option overwrites the earlier value.
    if ((arg == "--container" || arg == "--immediates") && i + 1 < argc) {
      if (!Order(argv[++i], arg == "--container" ? &options.container : &options.immediates)) return Usage();
    } else if (arg == "--debug-info" && i + 1 < argc) {
      debugOutput = argv[++i];
    } else if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
      input = arg;
    } else {
      return Usage();
    }
  }
  if (input.empty() || output.empty()) return Usage();
  // Binary mode keeps the bytes as they are on platforms that would translate line ends.
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "varerez-asm: cannot read %s\n", input.c_str());
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    const gwtools::VaRerezAssembly assembly = gwtools::AssembleVaRerez(text, options);
    // Written before the image, so a failure here leaves the image unwritten, while a later image
    // failure leaves this file behind. It uses the default little-endian order, whatever
    // --container says.
    if (!debugOutput.empty() && !gwtools::WriteFileBytes(debugOutput, gwtools::WriteVaRerezDebugInfo(assembly.debugInfo))) {
      std::fprintf(stderr, "varerez-asm: cannot write %s\n", debugOutput.c_str());
      return 1;
    }
    if (!gwtools::WriteFileBytes(output, assembly.image)) {
      std::fprintf(stderr, "varerez-asm: cannot write %s\n", output.c_str());
      return 1;
    }
  } catch (const gwtools::VaRerezAssemblyError& e) {
    // Prints path:line: message. GetMessage lacks the "line N: " prefix that what() carries, so
    // the number appears once.
    std::fprintf(stderr, "%s:%d: %s\n", input.c_str(), e.GetLine(), e.GetMessage().c_str());
    return 1;
  }
  return 0;
}
