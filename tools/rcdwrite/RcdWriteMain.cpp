// rcdwrite: writes a replay file (".rcd") from a text description (see RcdWriter.h).
//   rcdwrite <replay.txt> <output.rcd>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/rcdwrite/RcdWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: rcdwrite <replay.txt> <output.rcd>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "rcdwrite: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  rcdwrite::Replay replay;
  std::string error;
  std::vector<std::uint8_t> bytes;
  // WriteReplay runs only after a successful parse, so "error" holds the message of whichever step
  // failed.
  if (!rcdwrite::ParseReplay(text.str(), &replay, &error) || !rcdwrite::WriteReplay(replay, &bytes, &error)) {
    std::fprintf(stderr, "rcdwrite: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  // Opened only once all bytes exist, because trunc would otherwise empty an existing output file
  // for a bad description.
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Covers a failed open as well: the stream is then already in a failed state and the write does
  // nothing.
  if (!out) {
    std::fprintf(stderr, "rcdwrite: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
