// menulayout: writes a ".drb" menu layout from a text description, or dumps one.
#include "tools/menulayout/MenuLayoutWriter.h"

int main(int argc, char** argv) { return gwtools::RunMenuLayout(argc, argv); }
