// mtdwrite: writes a material definition from its text description (see MtdWriter.h).
#include "tools/mtdwrite/MtdWriter.h"

int main(int argc, char** argv) { return GWTools::RunMtdWrite(argc, argv); }
