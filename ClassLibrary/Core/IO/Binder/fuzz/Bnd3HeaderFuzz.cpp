// Fuzz harness: a BND3 or BHF3 header image from outside, attached as it stands and
// once more with the legacy upgrade, then asked every kind of lookup, with and without
// a path tree built from it, and measured as a stream.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"
#include "ClassLibrary/Core/IO/Binder/TLBinderPathTree.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

using namespace TLIO;

// Only contradictions abort: an index below the count that yields no entry, or a lookup by id that
// succeeds with a different id. Other answers are dropped, since those calls are made for the
// reads they do inside the image.
void Ask(const TLBinder3Archive& archive) {
  TLBinder3Entry entry;
  const tl_uint32 count = archive.GetEntryCount();
  for (tl_uint32 i = 0; i < count && i < 64; ++i) {
    if (archive.GetEntry(i, &entry) != kTLBinderOk) std::abort();
    entry.GetStoredSize();
    entry.GetDataOffset64();
    entry.GetUncompressedSize();
    TLBinder3Entry found;
    // A miss is accepted, because outside data may have no ids or hold them in any order. Where an
    // id occurs twice either entry will do, so the ids are compared and not the indexes.
    if (archive.FindEntryById(entry.GetId(), &found) == kTLBinderOk && found.GetId() != entry.GetId()) std::abort();
    TLWString path = TLMakeWString(TLGetDefaultHeap());
    if (i < 8 && GetBinder3EntryPath(archive, i, path)) {
      archive.FindEntryByName(path.c_str(), &found);
      archive.Exists(path.c_str());
      archive.DirectoryExists(path.c_str());
      if (archive.GetNameEncoding() == 0) {
        archive.FindEntryByName(entry.GetName(), &found);
        archive.Exists(entry.GetName());
      }
    }
  }
  static const char* const kNarrow[] = {"a\\x.txt", "A\\", "a", "", ".", "\\"};
  static const tl_wchar* const kWide[] = {u"a\\x.txt", u"b\\", u"c\\z.txt", u""};
  for (const char* path : kNarrow) {
    archive.FindEntryByName(path, &entry);
    archive.Exists(path);
    archive.DirectoryExists(path);
  }
  for (const tl_wchar* path : kWide) {
    archive.FindEntryByName(path, &entry);
    archive.Exists(path);
    archive.DirectoryExists(path);
  }
  archive.FindEntryById(4, &entry);
  archive.NamesAreRooted();
  tl_uint32 handle = archive.FindDirectoryHandle(u"");
  TLWString name = TLMakeWString(TLGetDefaultHeap());
  // The bound ends the loop after 10000 names even if a listing were to go round in a circle.
  for (int n = 0; n < 10000 && archive.GetNextName(&handle, name); ++n) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x100000) return 0;
  const tl_uint32 n = static_cast<tl_uint32>(size);
  {
    TLMemoryInputStream stream(data, n);
    GetBinder3HeaderSize(stream);
  }
  for (int pass = 0; pass < 2; ++pass) {
    // Each pass needs its own copy: the upgrade in pass 1 rewrites the header in place, while data
    // must stay as it was given.
    std::vector<std::uint8_t> image(data, data + size);
    TLBinder3UpgradeParameters upgrade = {1, 1};
    TLBinder3Archive archive;
    if (archive.Attach(image.empty() ? nullptr : image.data(), n, true, pass ? &upgrade : nullptr,
                       TLGetDefaultHeap()) != kTLBinderOk) {
      continue;
    }
    Ask(archive);
    // The same questions are put again once a tree is built, so both ways of answering see the
    // same image.
    if (archive.BuildPathTree(nullptr, 0)) Ask(archive);
  }
  return 0;
}
