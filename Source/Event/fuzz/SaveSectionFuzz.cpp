// Fuzz harness: the flag store's save section from a save slot. The first byte picks the
// save version (55 or 57), the rest is the stream. A read either takes in a whole
// section or fails and leaves the bank and the saved byte as they were.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Event/tests/EventFlagFakes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 1u << 20) return 0;
  const tl_int32 version = (data[0] & 1) ? 57 : 55;
  eventtest::ScopedFlagStore s;
  s.store->SetEventFlag(1234, false, true);
  NS_ZARN::EventPlayState state;
  state.saved = 9;
  const tl_uint8* bank = s.store->GetBankBytes(0);
  const std::vector<tl_uint8> before(bank, bank + s.store->GetBankByteCount(0));

  TLIO::TLMemoryInputStream in(data + 1, static_cast<tl_uint32>(size - 1));
  const bool ok = s.store->ReadSaveSection(&state, version, in);
  const std::vector<tl_uint8> after(bank, bank + s.store->GetBankByteCount(0));
  if (!ok && (after != before || state.saved != 9)) std::abort();
  if (ok && in.Tell() != (version == 57 ? 93441 : 88321)) std::abort();
  return 0;
}
