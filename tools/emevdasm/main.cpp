// emevdasm: assembles an event script from its text form (EmevdAssembler.h) into the
// EMEVD file, and optionally its names file and the instruction definitions.
//   emevdasm -o <file.emevd> [--names <file.emeld>] [--definitions <file.emedf>] <text>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/emevdasm/EmevdAssembler.h"

namespace {

// The stream's state carries the result: a failed open sets the fail bit, the write then does
// nothing, and the conversion to bool gives false.
bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output, names, definitions;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (arg == "--names" && i + 1 < argc) {
      names = argv[++i];
    } else if (arg == "--definitions" && i + 1 < argc) {
      definitions = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
      input = arg;
    } else {
      // An unknown option, an option without its value, a second text path or an empty argument
      // lands here. Clearing the input sends all of these to the usage message below, with exit
      // status 2; later failures give 1.
      input.clear();
      break;
    }
  }
  if (input.empty() || output.empty()) {
    std::fprintf(stderr, "usage: emevdasm -o <file.emevd> [--names <file.emeld>] [--definitions <file.emedf>] <text>\n");
    return 2;
  }
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "emevdasm: cannot read %s\n", input.c_str());
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  gwtools::EmevdFileDesc file;
  std::string error;
  // Assembly comes before any output is opened, so a faulty text leaves existing output files
  // untouched.
  if (!gwtools::AssembleEmevd(text, &file, &error)) {
    std::fprintf(stderr, "emevdasm: %s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  // The outputs are written in turn and the first failure skips the rest, though files already
  // written stay. The definitions come from the assembler's own row table, not from the text.
  bool ok = Write(output, gwtools::WriteEmevd(file));
  if (ok && !names.empty()) ok = Write(names, gwtools::WriteEmeld(file));
  if (ok && !definitions.empty()) ok = Write(definitions, gwtools::WriteEmedf(gwtools::EmevdRowDefinitions()));
  if (!ok) {
    std::fprintf(stderr, "emevdasm: a file could not be written\n");
    return 1;
  }
  return 0;
}
