// fxwrite: writes an effect definition file from its text description (see FxWriter.h).
#include "tools/fxwrite/FxWriter.h"

int main(int argc, char** argv) { return GWTools::RunFxWrite(argc, argv); }
