/*
 * Turns narrow game text into terminated wide strings in two passes: the first counts the decoded
 * units, and that count sizes the block and limits the decoder.
 */
#include "Source/Res/ResText.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"

namespace NS_ZARN {

tl_size ResDecodedLength(const char* text, tl_size length) {
  return length == 0 ? 0 : TLTextDecodedLength(text, length, kTLTextEncodingNative);
}

tl_size ResDecodeNarrowInto(tl_wchar* out, const char* text, tl_size length) {
  tl_size units = 0;
  if (length > 0) {
    tl_size consumed = length;
    units = TLTextDecode(kTLTextEncodingNative, out, ResDecodedLength(text, length), text, &consumed);
  }
  // For length 0 the decoder is skipped and this alone makes an empty string, so out needs room
  // for one unit even then.
  out[units] = 0;
  return units;
}

tl_wchar* ResDecodeNarrow(const char* text, tl_size length, TLKR::TLAllocator* heap) {
  const tl_size units = ResDecodedLength(text, length);
  tl_wchar* out = static_cast<tl_wchar*>(TLAllocate((units + 1) * sizeof(tl_wchar), alignof(tl_wchar), heap));
  if (out) ResDecodeNarrowInto(out, text, length);
  return out;
}

}  // namespace NS_ZARN
