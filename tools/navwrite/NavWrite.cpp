// navwrite <description.txt> <out.nvm>: writes a navigation mesh entry from its text
// description (see NavWriter.h).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "tools/navwrite/NavWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: navwrite <description.txt> <out.nvm>\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "navwrite: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string bytes;
  try {
    bytes = gwtools::WriteNvm(gwtools::ReadNavMeshText(text.str()));
  } catch (const std::exception& e) {
    std::cerr << "navwrite: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  const std::string tmp = std::string(argv[2]) + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::cerr << "navwrite: cannot write " << tmp << "\n";
      std::remove(tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) {
    std::cerr << "navwrite: cannot write " << argv[2] << "\n";
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}
