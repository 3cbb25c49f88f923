// taewrite: writes a time-act file from a text description.
//
//   taewrite IN.txt OUT.tae
//
// The description's lines are listed in TaeWriter.h (ParseTaeText).
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/taewrite/TaeWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: taewrite IN.txt OUT.tae\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "taewrite: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  gwtools::TaeFileDesc desc;
  std::string error;
  if (!gwtools::ParseTaeText(text.str(), desc, &error)) {
    std::fprintf(stderr, "taewrite: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const std::string bytes = gwtools::WriteTae(desc);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    std::fprintf(stderr, "taewrite: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
