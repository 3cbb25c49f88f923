// Fuzz harness: a binder-4 header block from outside (its first byte chooses the accept
// flag), turned into a name tree: the size must match the bytes written, and a failure
// must leave the stream empty.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ClassLibrary/Core/IO/Binder/TLBinder4Archive.h"
#include "ClassLibrary/Core/IO/Binder/TLBinderNameTreeWriter.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

using namespace TLIO;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 0x40000) return 0;
  const bool accept = (data[0] & 1) != 0;
  // A block of its own, aligned as the readers get it.
  std::vector<std::uint8_t> block(data + 1, data + size);
  const TLBinderNameTreeWriter writer;
  tl_uint32 computed = 0;
  const bool sized = writer.ComputeSize(&computed, block.data(), block.size(), accept);
  TLMemoryOutputStream out(TLGetDefaultHeap(), 64, true, 256);
  const bool written = writer.Write(&out, block.data(), block.size(), accept, data[0] >> 1 & 1);
  if (sized != written) std::abort();
  if (written && static_cast<tl_int64>(computed) != out.Tell()) std::abort();
  if (!written && out.Tell() != 0) std::abort();
  TLBinder4Archive archive(block.data(), block.size(), false);
  if (archive.BuildNameTree(nullptr)) {
    TLBinder4Entry entry;
    archive.FindEntryByName(u"a\\b", &entry);
    archive.DirectoryExists(u"a");
  }
  return 0;
}
