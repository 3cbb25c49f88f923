// fontwrite: writes a bitmap font and its page pack: grid fonts (see FontWriter.h), or with
// --face fonts drawn from typefaces (see FontRaster.h).
#include <cstring>

#include "tools/fontwrite/FontRaster.h"
#include "tools/fontwrite/FontWriter.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--face") == 0) return GWTools::RunRasterFontWrite(argc, argv);
  }
  return GWTools::RunFontWrite(argc, argv);
}
