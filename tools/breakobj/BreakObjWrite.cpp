// breakobj <description.txt> <out.breakobj>: writes a breakable-object file from its text
// description (see BreakObjWriter.h).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "tools/breakobj/BreakObjWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: breakobj <description.txt> <out.breakobj>\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "breakobj: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string bytes;
  try {
    // The whole description is parsed and packed before an output file is opened, so a bad
    // description leaves an existing output as it was.
    bytes = gwtools::WriteBreakObjFromText(text.str());
  } catch (const std::invalid_argument& e) {
    std::cerr << "breakobj: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  // The bytes go to a neighbouring file that takes the output's name only at the end; until then
  // an older output keeps its content.
  const std::string tmp = std::string(argv[2]) + ".part";
  {
    // The enclosing block closes the stream, and so flushes it, before the rename.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::cerr << "breakobj: cannot write " << tmp << "\n";
      std::remove(tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) {
    std::cerr << "breakobj: cannot write " << argv[2] << "\n";
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}
