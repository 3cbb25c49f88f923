// The damaged save files the save library kept aside during the run (each told on the
// standard error as it happened).
#pragma once

#include <string>
#include <vector>

namespace NS_ZARN {

struct KeptSave {
  std::string file;  // the save file, as the player knows its path
  std::string kept;  // its copy; empty: no copy could be made, and the file was not written
};
// In the order they were kept (any thread).
std::vector<KeptSave> GetSavesKeptAside();

}  // namespace NS_ZARN
