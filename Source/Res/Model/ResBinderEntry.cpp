/*
 * Turns binder entries into byte ranges and UTF-16 names for the capsules that unpack binders. A
 * caller attaches the image with ResOpenBinder, then asks for data and names entry by entry. Entry
 * data points into the caller's image and is not copied, so the image must outlive its use.
 */
#include "Source/Res/Model/ResBinderEntry.h"

#include <vector>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/ResText.h"
#include "Source/Res/ZarnFilePath.h"

namespace NS_ZARN {

bool ResOpenBinder(TLIO::TLBinder3Archive& archive, const void* bytes, tl_uint32 size, const tl_wchar* what) {
  if (bytes && size && archive.Attach(const_cast<void*>(bytes), size, false, nullptr, nullptr) >= 0) return true;
  TLTrace("%ls: not a readable binder", what ? what : u"");
  return false;
}

ResBinderData ResGetEntryData(const void* image, tl_uint32 imageSize, const TLIO::TLBinder3Entry& entry) {
  ResBinderData d;
  const tl_uint64 offset = entry.GetDataOffset64(), stored = entry.GetStoredSize();
  // The offset is tested first so that the subtraction cannot wrap: in an image of 100 bytes,
  // offset 90 leaves room for at most 10.
  if (entry.IsCompressed() || offset > imageSize || stored > imageSize - offset) {
    TLTrace("binder entry %u: its bytes are compressed or leave the binder; skipped", entry.GetId());
    return d;
  }
  d.bytes = static_cast<const tl_uint8*>(image) + offset;
  d.size = static_cast<tl_uint32>(stored);
  return d;
}

std::u16string ResBaseName(const std::u16string& path) {
  const ZarnPathSplit s = ZarnSplitPath(path.c_str());
  return path.substr(s.componentStart, s.firstDot - s.componentStart);
}

std::u16string ResGetEntryBaseName(const TLIO::TLBinder3Archive& archive, const TLIO::TLBinder3Entry& entry) {
  return ResBaseName(ResGetEntryPath(archive, entry));
}

std::u16string ResGetEntryPath(const TLIO::TLBinder3Archive& archive, const TLIO::TLBinder3Entry& entry) {
  std::u16string path;
  // Entries without a name give an empty string, not a failure.
  if (!entry.HasNames() || !entry.GetNameOffset()) return path;
  if (archive.GetNameEncoding() == 1) {
    for (const tl_wchar* p = entry.GetWideName(); p && *p; ++p) path.push_back(*p);
  } else if (const char* narrow = entry.GetName()) {
    tl_size length = 0;
    while (narrow[length]) ++length;
    // The extra unit keeps the buffer non-empty even for a name of length 0.
    std::vector<tl_wchar> wide(ResDecodedLength(narrow, length) + 1);
    path.assign(wide.data(), ResDecodeNarrowInto(wide.data(), narrow, length));
  }
  return path;
}

bool ResEqualNoCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    // Other letters, accented ones included, must match exactly.
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace NS_ZARN
