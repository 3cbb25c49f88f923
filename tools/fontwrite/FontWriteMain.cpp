// fontwrite: writes a bitmap font and its page pack (see FontWriter.h).
#include "tools/fontwrite/FontWriter.h"

int main(int argc, char** argv) { return GWTools::RunFontWrite(argc, argv); }
