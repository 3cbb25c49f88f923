// sibcamwrite: writes a camera track from a text description.
//
//   sibcamwrite IN.txt OUT.sibcam
//
// The description's lines are listed in SibcamWriter.h (ParseSibcamText).
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/sibcamwrite/SibcamWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sibcamwrite IN.txt OUT.sibcam\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "sibcamwrite: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  gwtools::SibcamFile file;
  std::string error;
  if (!gwtools::ParseSibcamText(text.str(), file, &error)) {
    std::fprintf(stderr, "sibcamwrite: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const std::string bytes = gwtools::WriteSibcam(file);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    std::fprintf(stderr, "sibcamwrite: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
