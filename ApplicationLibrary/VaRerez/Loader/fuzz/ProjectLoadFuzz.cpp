// Fuzz harness: arbitrary bytes loaded as a VaRerez 2.3 project from an XML archive and
// from a binary archive. A load either gives a project that keeps the model's ownership
// rules (destroyed again here) or fails having destroyed everything it made.
#include <cstdint>

#include "ApplicationLibrary/VaRerez/Loader/tests/ProjectTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<tl_uint8> bytes(data, data + size);
  for (tl_int32 kind : {TLSZ::kTLSerializerXml, TLSZ::kTLSerializerBinary}) {
    const projecttest::Loaded loaded = projecttest::Load(kind, bytes);
    TLDelete(loaded.project);
  }
  return 0;
}
