// nfdwrite: writes a visit flag file (".nfd") or, with --record, a bare visit flag
// record from a text list of set flag ids (see NfdWriter.h).
//   nfdwrite [--record] <list.txt> <output>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/nfdwrite/NfdWriter.h"

int main(int argc, char** argv) {
  bool record = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--record") {
      record = true;
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.size() != 2) {
    std::fprintf(stderr, "usage: nfdwrite [--record] <list.txt> <output>\n");
    return 2;
  }
  std::ifstream in(paths[0]);
  if (!in) {
    std::fprintf(stderr, "nfdwrite: cannot read %s\n", paths[0].c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  nfdwrite::VisitFlags flags;
  std::string error;
  std::vector<std::uint8_t> bytes;
  if (!nfdwrite::ParseFlagList(text.str(), &flags, &error) ||
      !(record ? nfdwrite::WriteVisitRecord(flags, &bytes, &error) : nfdwrite::WriteVisitFile(flags, &bytes, &error))) {
    std::fprintf(stderr, "nfdwrite: %s: %s\n", paths[0].c_str(), error.c_str());
    return 1;
  }
  std::ofstream out(paths[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "nfdwrite: cannot write %s\n", paths[1].c_str());
    return 1;
  }
  return 0;
}
