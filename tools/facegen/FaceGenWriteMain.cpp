// facegenwrite <output>: writes the sample face data binder "FaceGen.fgbnd" (entries 0-10
// and 103) to the file.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/facegen/FaceGenWriter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: facegenwrite <output>\n");
    return 2;
  }
  std::string error;
  const std::string binder = GWTools::SampleFaceGenBinder(&error);
  if (binder.empty()) {
    std::fprintf(stderr, "facegenwrite: %s\n", error.c_str());
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out.write(binder.data(), static_cast<std::streamsize>(binder.size()));
  if (!out) {
    std::fprintf(stderr, "facegenwrite: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
