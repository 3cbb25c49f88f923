// dcxwrite: writes a DCX or bare DCP container of a file (see DcxWriter.h).
#include "tools/dcxwrite/DcxWriter.h"

int main(int argc, char** argv) { return GWTools::RunDcxWrite(argc, argv); }
