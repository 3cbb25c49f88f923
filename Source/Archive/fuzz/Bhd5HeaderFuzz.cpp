// Fuzz harness: a BHD5 header from outside, read and checked as at mount time, then
// asked for paths (each lookup hashes the path and scans one bucket). The input's bytes
// after the header (its size field says where it ends) are the archive's data file:
// every entry the header lists is opened and read through its operator, in pieces and
// after seeks, and each byte read must be the data file's byte at that place.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Archive/TLBinder5FileDevice.h"

namespace {

std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The data file, in a private folder made on first use, as a POSIX path and in the
// drive form the engine opens.
struct DataFile {
  std::string posix;
  std::u16string drive;
};

const DataFile& Data() {
  static const DataFile file = [] {
    TLTraceSetEnabled(false);  // refusals are expected here by the thousand
    char folder[] = "/tmp/gw-fuzz-bhd5-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    static std::string made;
    made = folder;
    std::atexit([] { std::filesystem::remove_all(made); });
    DataFile f;
    f.posix = made + "/data.bdt";
    f.drive = u"Z:";
    for (char c : f.posix) f.drive.push_back(c == '/' ? u'\\' : static_cast<char16_t>(c));
    return f;
  }();
  return file;
}

// Reads the entry through its operator: all of it in pieces, then its last byte and its
// middle after seeks. Every byte must be the data file's byte there.
void ReadEntry(TLIO::TLBinder5FileDevice& device, const std::uint8_t* data, std::uint64_t dataSize,
               std::uint64_t offset, std::uint32_t size) {
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  TLIO::TLBinder5FileOperator* op =
      new (alignof(TLIO::TLBinder5FileOperator), heap) TLIO::TLBinder5FileOperator(u"arc:/entry", &device, nullptr, heap, offset, size, 0);
  std::uint8_t buffer[1024];
  auto check = [&](std::uint64_t at, tl_int32 n) {
    if (n <= 0) return;
    if (at > dataSize || dataSize - at < static_cast<std::uint64_t>(n)) std::abort();  // bytes from nowhere
    if (std::memcmp(buffer, data + at, static_cast<std::size_t>(n)) != 0) std::abort();
  };
  std::uint64_t position = 0;
  for (int reads = 0; reads < 256; ++reads) {
    const tl_int32 n = op->Read(buffer, sizeof buffer);
    if (n <= 0) break;
    if (position + static_cast<std::uint64_t>(n) > size) std::abort();  // past the entry's end
    check(offset + position, n);
    position += static_cast<std::uint64_t>(n);
  }
  if (size > 0) {
    op->Seek(true, -1, 2);
    check(offset + size - 1, op->Read(buffer, 1));
    op->Seek(true, size / 2, 0);
    check(offset + size / 2, op->Read(buffer, 16));
  }
  TLDelete(op);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  const DataFile& file = Data();
  TLIO::TLBinder5FileDevice device(TLGetDefaultHeap());
  TLIO::TLMemoryInputStream stream(data, static_cast<tl_uint32>(size));
  if (!device.ReadHeader(stream)) return 0;
  static const tl_wchar* const kPaths[] = {u"dvdbnd0:/a", u"dvdbnd0:/b", u"x:/chr/c0000.chrbnd", u"x:", u"none"};
  for (const tl_wchar* path : kPaths) {
    tl_uint64 offset = 0;
    tl_uint32 length = 0;
    if (device.FindEntry(path, &offset, &length) != device.Contains(path)) std::abort();
  }

  // The header was accepted: its size field lies within the input, and the rest is
  // the data file.
  const std::uint32_t headerSize = Load32(data + 12);
  const std::uint8_t* rest = data + headerSize;
  const std::uint64_t restSize = size - headerSize;
  {
    std::ofstream out(file.posix, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(rest), static_cast<std::streamsize>(restSize));
  }
  if (!device.OpenData(file.drive.c_str())) std::abort();

  // Every entry of every bucket, as the header lists them (the header's checks put
  // each bucket's records inside it).
  const std::uint32_t buckets = Load32(data + 16);
  const std::uint32_t table = Load32(data + 20);
  int entries = 0;
  for (std::uint32_t b = 0; b < buckets && entries < 64; ++b) {
    const std::uint8_t* bucket = data + table + 8ull * b;
    const std::uint32_t count = Load32(bucket);
    const std::uint32_t first = Load32(bucket + 4);
    for (std::uint32_t i = 0; i < count && entries < 64; ++i, ++entries) {
      const std::uint8_t* entry = data + first + 16ull * i;
      ReadEntry(device, rest, restSize, Load64(entry + 8), Load32(entry + 4));
    }
  }
  return 0;
}
