// Fuzz harness: bytes from outside mounted as BND4 devices, once from memory and once
// from a file, and every entry opened, read whole, from the middle and asynchronously,
// and the root listed. Input: the archive's bytes (a combined BND4 file). The devices
// are mounted for synchronous reads: they start no reader thread, and an asynchronous
// read is done by the time ReadAsync returns.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/Binder4Device/TLBinder4FileDevice.h"
#include "ClassLibrary/Core/IO/Binder4Device/TLBinder4FileOperator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace {

using namespace TLIO;

void ReadAll(TLFileOperator* op) {
  std::vector<tl_uint8> buffer(4096);
  for (int i = 0; i < 64; ++i) {
    const tl_int32 got = op->Read(buffer.data(), 700);
    if (got <= 0) break;
    if (got > 700) std::abort();
  }
  const tl_int64 size = op->GetSize();
  op->Seek(true, size / 2, 0);
  op->Read(buffer.data(), static_cast<tl_int32>(buffer.size()));
  op->Seek(true, 0, 0);
  if (op->ReadAsync(buffer.data(), 256)) {
    tl_uint32 pending = 1, done = 0;
    // The first look at the result collects the finished record.
    if (op->GetAsyncResult(&pending, &done) && (pending || done > 256)) std::abort();
  }
  op->Close();
}

void Serve(TLBinder4FileDevice& device) {
  TLBinder4Archive& archive = device.GetArchive();
  const tl_uint32 count = archive.GetEntryCount();
  for (tl_uint32 i = 0; i < count && i < 16; ++i) {
    TLBinder4Entry entry;
    TLWString name = TLMakeWString(TLGetDefaultHeap());
    if (archive.GetEntry(i, &entry) != 0 || !entry.GetName(name)) continue;
    TLWString path = TLMakeWString(u"m:/", TLGetDefaultHeap());
    path += name;
    TLFileOperator* op = device.CreateOperator(path, path.c_str(), nullptr, nullptr, false);
    if (!op) continue;
    if (op->Open(i % 2 ? 0x20 : 0x1)) ReadAll(op);
    TLDelete(op);
  }
  TLWString root = TLMakeWString(u"m:/", TLGetDefaultHeap());
  if (TLFileOperator* op = device.CreateOperator(root, root.c_str(), nullptr, nullptr, false)) {
    if (op->BeginEnumeration()) {
      TLWString name = TLMakeWString(TLGetDefaultHeap());
      for (int k = 0; k < 64 && op->NextEntry(name); ++k) {
      }
      op->EndEnumeration();
    }
    TLDelete(op);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<std::uint8_t> bytes(data, data + size);
  TLBinderMountOptions options;
  options.flags = TLBinderMountOptions::kBuildPathTree | TLBinderMountOptions::kSynchronousReads;
  {
    TLBinder4FileDevice device(bytes.data(), bytes.size(), &options);
    Serve(device);
  }
  char name[] = "/tmp/gw_bnd4_fuzz_XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return 0;
  FILE* file = fdopen(fd, "wb");
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
  std::u16string path = u"Z:";
  for (const char* p = name; *p; ++p) path += static_cast<char16_t>(*p == '/' ? '\\' : *p);
  {
    TLBinder4FileDevice device(path.c_str(), &options);
    Serve(device);
  }
  std::remove(name);
  return 0;
}
