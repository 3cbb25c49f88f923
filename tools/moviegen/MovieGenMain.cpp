// moviegen OUT.wmv [WIDTH HEIGHT FRAMES [noaudio]]: writes the sample movie.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/moviegen/MovieGen.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: moviegen OUT.wmv [WIDTH HEIGHT FRAMES [noaudio]]\n");
    return 2;
  }
  MovieGen::Params params;
  // The three sizes count only as a full set; with fewer, the defaults stay. A word that is no
  // number becomes 0 through atoi, and the encoder refuses that as a bad size.
  if (argc >= 5) {
    params.width = std::atoi(argv[2]);
    params.height = std::atoi(argv[3]);
    params.frames = std::atoi(argv[4]);
  }
  if (argc >= 6 && std::strcmp(argv[5], "noaudio") == 0) params.audio = false;
  std::string error;
  if (!MovieGen::WriteFile(argv[1], params, &error)) {
    std::fprintf(stderr, "moviegen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
