// Program entry. Until the game system exists, the program starts the engine parts
// that exist, reports what it did and exits.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ClassLibrary/Core/System/TLPanic.h"

namespace {

struct Options {
  bool headless = false;
  long frames = -1;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--headless") == 0) {
      options.headless = true;
    } else if (std::strcmp(arg, "--frames") == 0 && i + 1 < argc) {
      char* end = nullptr;
      options.frames = std::strtol(argv[++i], &end, 10);
      if (*end != 0 || options.frames < 0) {
        std::fprintf(stderr, "gloamward: --frames needs a count, not \"%s\"\n", argv[i]);
        return false;
      }
    } else if (std::strcmp(arg, "--TLsysprop") == 0 && i + 1 < argc) {
      ++i;  // handed to the runtime's start-up once it exists
    } else if (std::strcmp(arg, "--TLsysprop_nooverwrite") == 0) {
    } else {
      std::fprintf(stderr, "gloamward: unknown argument \"%s\"\n", arg);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  std::printf("gloamward: engine start (%s)\n", options.headless ? "headless" : "windowed");
  std::printf("gloamward: panic mode %d\n", static_cast<int>(TLGetPanicMode()));
  std::printf("gloamward: no game system yet; exiting\n");
  return 0;
}
