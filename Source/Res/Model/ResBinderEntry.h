// Reading the inner files of a binder image (BND3) for the resource kinds that unpack
// binders: an entry's bytes when they lie inside the image, and its name reduced to the
// resource name (no folder, no extension) as UTF-16.
#pragma once

#include <cstring>
#include <string>

#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"

namespace NS_ZARN {

struct ResBinderData {
  const tl_uint8* bytes = nullptr;
  tl_uint32 size = 0;
  explicit operator bool() const { return bytes != nullptr; }
};

// Attaches a binder image of `size` bytes without checks of its order; false (with a
// trace naming `what`) when it is not one.
bool ResOpenBinder(TLIO::TLBinder3Archive& archive, const void* bytes, tl_uint32 size, const tl_wchar* what);
// The entry's stored bytes; none (with a trace) when they are compressed or leave the
// image.
ResBinderData ResGetEntryData(const void* image, tl_uint32 imageSize, const TLIO::TLBinder3Entry& entry);
// The entry's name (narrow names are code page 932) without folder and extension.
std::u16string ResGetEntryBaseName(const TLIO::TLBinder3Archive& archive, const TLIO::TLBinder3Entry& entry);
// The entry's whole name, decoded.
std::u16string ResGetEntryPath(const TLIO::TLBinder3Archive& archive, const TLIO::TLBinder3Entry& entry);
// The text of a path after its last '/' or '\' up to its first '.'.
std::u16string ResBaseName(const std::u16string& path);
// Little-endian reads of a copy whose bounds the caller has checked.
inline tl_uint16 ResLoadU16(const tl_uint8* p) { return static_cast<tl_uint16>(p[0] | (p[1] << 8)); }
inline tl_uint32 ResLoadU32(const tl_uint8* p) {
  tl_uint32 v;
  std::memcpy(&v, p, 4);
  return v;
}
// Equal with only 'A'..'Z' folded.
bool ResEqualNoCase(const std::u16string& a, const std::u16string& b);

}  // namespace NS_ZARN
