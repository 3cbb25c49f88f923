// Fuzz harness: a BHD5 header from outside, read and checked as at mount time, then
// asked for paths (each lookup hashes the path and scans one bucket).
#include <cstdint>
#include <cstdlib>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Archive/TLBinder5FileDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  TLIO::TLBinder5FileDevice device(TLGetDefaultHeap());
  TLIO::TLMemoryInputStream stream(data, static_cast<tl_uint32>(size));
  if (!device.ReadHeader(stream)) return 0;
  static const tl_wchar* const kPaths[] = {u"dvdbnd0:/a", u"dvdbnd0:/b", u"x:/chr/c0000.chrbnd", u"x:", u"none"};
  for (const tl_wchar* path : kPaths) {
    tl_uint64 offset = 0;
    tl_uint32 length = 0;
    if (device.FindEntry(path, &offset, &length) != device.Contains(path)) std::abort();
  }
  return 0;
}
