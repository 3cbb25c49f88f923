// Fuzz harness: arbitrary bytes read as ".itl" tables. The bytes sit in a block of
// exactly their size, so that a read past the image stops the run; every entry read
// must carry a terminated name of at most 24 characters, and a table is either read
// whole or not at all.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodBankPack.h"

using namespace TLVC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> image(data, data + size);
  const tl_uint32 n = static_cast<tl_uint32>(size);
  const tl_uint32 count = VCReadItlTable(image.data(), n, nullptr, 0);
  if (count > n / 32) std::abort();
  std::vector<VCItlEntry> entries(count + 1);
  const tl_uint32 read = VCReadItlTable(image.data(), n, entries.data(), count + 1);
  if (read != count) std::abort();
  for (tl_uint32 i = 0; i < read; ++i)
    if (std::strlen(entries[i].name) > 24) std::abort();
  return 0;
}
