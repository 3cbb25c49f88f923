// navwrite <description.txt> <out.nvm> [out.mcp [out.mcg]]: writes a navigation mesh entry
// from its text description (see NavWriter.h), and with more names the MCP file of its
// "part" lines and the MCG file of its "gate" and "edge" lines.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "tools/navwrite/NavWriter.h"

// Writes the file whole through a temporary beside it.
static bool WriteWhole(const char* path, const std::string& bytes) {
  const std::string tmp = std::string(path) + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::cerr << "navwrite: cannot write " << tmp << "\n";
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path) != 0) {
    std::cerr << "navwrite: cannot write " << path << "\n";
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::cerr << "usage: navwrite <description.txt> <out.nvm> [out.mcp [out.mcg]]\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "navwrite: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string bytes, mcp, mcg;
  try {
    const gwtools::NavMeshDesc desc = gwtools::ReadNavMeshText(text.str());
    bytes = gwtools::WriteNvm(desc);
    mcp = gwtools::WriteMcp(desc.mcpParts);
    mcg = gwtools::WriteMcg(desc.mcgGates, desc.mcgEdges);
  } catch (const std::exception& e) {
    std::cerr << "navwrite: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  if (argc >= 4 && !WriteWhole(argv[3], mcp)) return 1;
  if (argc == 5 && !WriteWhole(argv[4], mcg)) return 1;
  return WriteWhole(argv[2], bytes) ? 0 : 1;
}
