// Fuzz harness: bytes from outside mounted as BND3 devices, once as a combined image and
// once split into a header and a data image, and every entry opened, read whole, in
// pieces, from the middle and asynchronously (plain, zlib and container entries alike),
// and every directory listed. Input: a little-endian 32-bit split offset, then the bytes.
// The devices are mounted for synchronous reads: an asynchronous read is done by the
// time ReadAsync returns, so a run waits for no worker thread.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ClassLibrary/Core/IO/Binder/TLBinderPathTree.h"
#include "ClassLibrary/Core/IO/Binder3Device/TLBinder3FileDevice.h"
#include "ClassLibrary/Core/IO/Binder3Device/TLBinder3FileOperator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

using namespace TLIO;

void ReadAll(TLFileOperator* op) {
  std::vector<tl_uint8> buffer(4096);
  const tl_int64 size = op->GetSize();
  tl_int64 total = 0;
  for (int i = 0; i < 64; ++i) {
    const tl_int32 got = op->Read(buffer.data(), 700);
    if (got <= 0) break;
    if (got > 700) std::abort();
    total += got;
  }
  if (total > size && size >= 0 && op->GetLastError() == 0 && !op->IsEof()) std::abort();
  op->Seek(true, size / 2, 0);
  op->Read(buffer.data(), static_cast<tl_int32>(buffer.size()));
  op->Seek(true, 0, 0);
  if (op->ReadAsync(buffer.data(), 256)) {
    tl_uint32 pending = 1, done = 0;
    if (op->GetAsyncResult(&pending, &done) && (pending || done > 256)) std::abort();
  }
  // Closing waits for a worker that may still fill the buffer.
  op->Close();
}

void Serve(TLBinder3FileDevice& device) {
  TLBinder3Archive& archive = device.GetArchive();
  const tl_uint32 count = archive.GetEntryCount();
  for (tl_uint32 i = 0; i < count && i < 16; ++i) {
    TLWString name = TLMakeWString(TLGetDefaultHeap());
    if (!GetBinder3EntryPath(archive, i, name)) continue;
    TLWString path = TLMakeWString(u"m:/", TLGetDefaultHeap());
    path.append(name);
    TLFileOperator* op = device.CreateOperator(path, path.c_str(), nullptr, nullptr, false);
    if (!op) continue;
    op->Bind(path, 0, 0);
    if (op->Open(kTLOpenRead)) {
      ReadAll(op);
      op->Close();
    }
    if (op->Open(kTLOpenRead | kTLOpenUnbuffered)) {
      ReadAll(op);
      op->Close();
    }
    TLFileOperator* clone = op->Clone();
    if (clone) {
      if (clone->Open(kTLOpenRead)) ReadAll(clone);
      TLDelete(clone);
    }
    TLDelete(op);
  }
  static const tl_wchar* const kDirectories[] = {u"m:/", u"m:/a", u"m:/a/b", u"m:/dir"};
  for (const tl_wchar* directory : kDirectories) {
    TLWString path = TLMakeWString(directory, TLGetDefaultHeap());
    TLFileOperator* op = device.CreateOperator(path, directory, nullptr, nullptr, false);
    if (!op) continue;
    if (op->BeginEnumeration()) {
      TLWString entry = TLMakeWString(TLGetDefaultHeap());
      for (int i = 0; i < 256 && op->NextEntry(entry); ++i) {
      }
      op->EndEnumeration();
    }
    TLDelete(op);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4 || size > (1u << 20)) return 0;
  const std::uint32_t split = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                              static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
  const tl_uint32 n = static_cast<tl_uint32>(size - 4);
  // Images of exactly their size, so that the sanitizers see any byte read past them.
  std::vector<tl_uint8> whole(data + 4, data + size);
  for (tl_uint32 flags : {0u, static_cast<tl_uint32>(TLBinderMountOptions::kBuildPathTree)}) {
    TLBinderMountOptions options;
    options.flags = flags | TLBinderMountOptions::kSynchronousReads;
    {
      std::vector<tl_uint8> image(whole);
      TLBinder3FileDevice device(image.empty() ? nullptr : image.data(), n, &options, nullptr, 0);
      Serve(device);
    }
    const tl_uint32 k = split < n ? split : n;
    std::vector<tl_uint8> header(whole.begin(), whole.begin() + k);
    std::vector<tl_uint8> rest(whole.begin() + k, whole.end());
    TLBinder3FileDevice device(header.empty() ? nullptr : header.data(), k, rest.empty() ? nullptr : rest.data(),
                               n - k, &options, nullptr, 0);
    Serve(device);
  }
  return 0;
}
