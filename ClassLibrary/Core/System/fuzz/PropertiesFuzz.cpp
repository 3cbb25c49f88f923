// Fuzz harness: a property text from outside, loaded into a store, then every key read
// back through the getters, which expand "${...}" references.
#include <cstdint>
#include <cstdlib>

#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TLSystemProperties props(TLGetRuntimeHeap());
  const bool overwrite = size > 0 && (data[0] & 1) != 0;
  props.LoadFromMemory(data, size, kTLTextEncodingShiftJis, overwrite);
  props.LoadFromMemory(data, size, kTLTextEncodingUtf8, !overwrite);
  props.ForEach([&](const TLSystemProperties::String& key, const TLSystemProperties::String&) {
    TLSystemProperties::String out = props.GetString(key.c_str(), u"");
    props.GetInt(key, 0);
    props.GetBool(key, false);
    props.GetDouble(key, 0.0);
    // A value never expands beyond the work bound.
    if (out.size() > (tl_size(1) << 21)) std::abort();
    return true;
  });
  char saved[4096];
  props.SaveToMemory(saved, sizeof(saved), kTLTextEncodingShiftJis);
  return 0;
}
