// Fuzz harness: visit flag records and ".nfd" files from outside (a session peer's
// packet, a loaded file). The input is applied as a bare record and as a file. A refused
// input changes no flag; an accepted one touches only the visited-world bank.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Source/Event/tests/EventFlagFakes.h"

namespace {

std::vector<tl_uint8> Bank(const NS_ZARN::ZarnEventFlagManImp& store, tl_int32 bank) {
  const tl_uint8* bytes = store.GetBankBytes(bank);
  return std::vector<tl_uint8>(bytes, bytes + store.GetBankByteCount(bank));
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1u << 20) return 0;
  eventtest::ScopedFlagStore s;
  s.links.UseBuiltInWorld();
  // Something in both banks to lose.
  for (tl_int32 id : {5, 5100, 6100, 11310007, 61310999}) {
    s.store->SelectFlagBank(0);
    s.store->SetEventFlag(id, false, true);
    s.store->SelectFlagBank(1);
    s.store->SetEventFlag(id + 1, false, true);
  }
  const std::vector<tl_uint8> own = Bank(*s.store, 0);
  std::vector<tl_uint8> visited = Bank(*s.store, 1);

  const tl_uint32 count = s.store->ApplyVisitRecord(data, static_cast<tl_uint32>(size));
  Check(Bank(*s.store, 0) == own);
  if (count == 0) Check(Bank(*s.store, 1) == visited);
  visited = Bank(*s.store, 1);

  s.links.file.bytes.assign(data, data + size);
  s.store->LoadVisitFile(static_cast<tl_int32>(size));
  const tl_uint32 fileCount = s.store->ApplyVisitFile();
  Check(Bank(*s.store, 0) == own);
  if (fileCount == 0) Check(Bank(*s.store, 1) == visited);
  return 0;
}
