// fxrwrite: writes an effect image from its text description (see FxrWriter.h).
#include "tools/fxrwrite/FxrWriter.h"

int main(int argc, char** argv) { return GWTools::RunFxrWrite(argc, argv); }
