// paramgen <description> <output folder>: writes every file of the description into the
// folder (see ParamDescription.h). Each file is written under a temporary name and
// renamed when complete; nothing is written when the description has an error.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/paramgen/ParamDescription.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: paramgen <description> <output folder>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "paramgen: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<paramgen::OutputFile> files;
  try {
    files = paramgen::BuildFromDescription(text);
  } catch (const paramgen::ParamWriteError& e) {
    std::fprintf(stderr, "paramgen: %s: %s\n", argv[1], e.what());
    return 1;
  }
  const std::filesystem::path folder(argv[2]);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (const paramgen::OutputFile& f : files) {
    const std::filesystem::path target = folder / f.name;
    const std::filesystem::path part = folder / (f.name + ".part");
    {
      std::ofstream out(part, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
      out.close();
      if (!out) {
        std::fprintf(stderr, "paramgen: cannot write %s\n", part.c_str());
        std::filesystem::remove(part, ec);
        return 1;
      }
    }
    std::filesystem::rename(part, target, ec);
    if (ec) {
      std::fprintf(stderr, "paramgen: cannot write %s\n", target.c_str());
      std::filesystem::remove(part, ec);
      return 1;
    }
  }
  return 0;
}
