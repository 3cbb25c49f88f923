// Fuzz harness: saved preference data from outside, loaded into a user's registry,
// then saved; the saved form loads back and saves to the same bytes, so a reload holds
// what was saved.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Extended/UserPreference/TLRegistryImpl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TLUP::TLRegistryImpl* registry = TLUP::TLCreateRegistry(TLGetRuntimeHeap(), TLUP::TLUserKey{0x7777});
  if (!registry) std::abort();
  static const std::uint8_t kNothing[1] = {0};
  TLIO::TLMemoryInputStream stream(size ? data : kNothing, static_cast<tl_uint32>(size));
  TLIO::TLInputStreamReader reader(&stream);
  if (!registry->Load(reader)) return 0;
  TLIO::TLMemoryOutputStream out(nullptr, 64, true, 0);
  TLIO::TLOutputStreamWriter writer(&out);
  registry->Save(writer);
  // The saved form loads back.
  TLIO::TLMemoryInputStream again(out.GetData() ? out.GetData() : kNothing, static_cast<tl_uint32>(out.Tell()));
  TLIO::TLInputStreamReader reader2(&again);
  if (!registry->Load(reader2)) std::abort();
  TLIO::TLMemoryOutputStream second(nullptr, 64, true, 0);
  TLIO::TLOutputStreamWriter writer2(&second);
  registry->Save(writer2);
  if (second.Tell() != out.Tell() ||
      (out.Tell() && std::memcmp(second.GetData(), out.GetData(), static_cast<std::size_t>(out.Tell())) != 0)) {
    std::abort();
  }
  return 0;
}
