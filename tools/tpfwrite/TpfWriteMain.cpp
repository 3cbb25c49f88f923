// tpfwrite: writes a TPF texture pack of image files (see TpfWriter.h).
#include "tools/tpfwrite/TpfWriter.h"

int main(int argc, char** argv) { return GWTools::RunTpfWrite(argc, argv); }
