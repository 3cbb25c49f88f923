// sampledata FOLDER: writes the sample game archives (dvdbnd0-3) into FOLDER.
#include <cstdio>
#include <string>

#include "tools/sampledata/SampleData.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sampledata FOLDER\n");
    return 2;
  }
  std::string error;
  if (!gwtools::WriteSampleArchives(argv[1], &error)) {
    std::fprintf(stderr, "sampledata: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
