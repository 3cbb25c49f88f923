/*
 * Converts names between narrow and wide text and raises the errors of the name containers. Each
 * converter works in a stack buffer larger than a name, and the constructor of the result cuts the
 * text to its limit before the encoding used is recorded. The throw helpers serve the inline
 * methods of the set and the list.
 */
#include "Source/Field/FixedNameString.h"

#include <stdexcept>

namespace NS_ZARN {

FixedWName FixedNameToWide(const FixedName& name, tl_uint8 encoding) {
  const tl_uint8 code = encoding == kTLTextEncodingDefault ? name.GetEncoding() : encoding;
  if (name.empty()) return FixedWName();
  tl_wchar buffer[kFixedNameElements * 2];
  tl_size length = name.size();
  const tl_size n = TLTextDecode(code, buffer, kFixedNameElements * 2, name.c_str(), &length);
  FixedWName out(buffer, static_cast<tl_int32>(n));
  out.SetEncoding(code);
  return out;
}

FixedName FixedNameToNarrow(const FixedWName& name, tl_uint8 encoding) {
  const tl_uint8 code = encoding == kTLTextEncodingDefault ? name.GetEncoding() : encoding;
  if (name.empty()) return FixedName();
  // In UTF-8, 31 UTF-16 units take at most 93 bytes, within the 128 here.
  char buffer[kFixedNameElements * 4];
  tl_size length = name.size();
  const tl_size n = TLTextEncode(code, buffer, sizeof(buffer), name.c_str(), &length);
  FixedName out(buffer, static_cast<tl_int32>(n));
  out.SetEncoding(code);
  return out;
}

void FixedNameSet::XSetThrowLength() { throw std::length_error("map/set<T> too long"); }
void FixedNameSet::XSetThrowIterator() { throw std::out_of_range("invalid map/set<T> iterator"); }
void FixedNameList::XListThrowLength() { throw std::length_error("list<T> too long"); }

}  // namespace NS_ZARN
