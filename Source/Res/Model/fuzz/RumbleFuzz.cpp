// Fuzz harness: input from outside read both as a rumble binder and, wrapped in a binder
// as entry 10000, as a rumble curve table; every entry, record and key is read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/Model/RumblebndResCap.h"

using namespace NS_ZARN;

namespace {

// A BND3 image with ids and no names: one entry 10000 holding the bytes.
std::vector<std::uint8_t> Wrap(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> b(48, 0);
  std::memcpy(b.data(), "BND307D7R6\0\0", 12);
  b[12] = 0x40 | 0x04;  // ids, uncompressed sizes
  b[16] = 1;            // one entry
  const std::uint32_t words[] = {0x40, static_cast<std::uint32_t>(size), 48 + 0, 10000, static_cast<std::uint32_t>(size)};
  b.resize(32 + 20);
  std::memcpy(b.data() + 32, words, sizeof(words));
  const std::uint32_t dataAt = static_cast<std::uint32_t>(b.size());
  std::memcpy(b.data() + 32 + 8, &dataAt, 4);
  b.insert(b.end(), data, data + size);
  return b;
}

void Read(const RumblebndResCap* c) {
  long sum = 0;
  for (tl_int32 i = 0; i < c->GetEntryCount(); ++i) sum += static_cast<long>(c->GetEntry(i)->length);
  for (tl_int32 r = -1; r <= c->GetRecordCount(); ++r)
    for (tl_int32 curve = 0; curve < 2; ++curve)
      for (tl_int32 k = 0; k <= c->GetKeyCount(r, curve); ++k) {
        sum += c->GetKeyTime(r, curve, k) + c->GetKeyLength(r, curve, k);
        sum += c->GetKeyStartValue(r, curve, k) + c->GetKeyEndValue(r, curve, k);
      }
  (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);
  if (!RumblebndMan::Create()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFF) return 0;
  RumblebndMan* man = RumblebndMan::GetInstance();
  RumblebndResCap* c = man->LoadRumblebnd(u"fuzz", data, static_cast<tl_uint32>(size));
  if (!c) std::abort();
  Read(c);
  man->ReleaseRumblebnd(c);
  const std::vector<std::uint8_t> wrapped = Wrap(data, size);
  c = man->LoadRumblebnd(u"table", wrapped.data(), static_cast<tl_uint32>(wrapped.size()));
  Read(c);
  man->ReleaseRumblebnd(c);
  return 0;
}
