// flverwrite: writes the sample FLVER model (see FlverWriter.h).
#include "tools/flverwrite/FlverWriter.h"

int main(int argc, char** argv) { return GWTools::RunFlverWrite(argc, argv); }
