// The code page 932 tables, generated at build time (tools/cp932gen). Read-only;
// used only by the code page 932 converters.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLTX {
namespace cp932 {

// Decode pages by the code's high byte: page 0 holds the single-byte codes, the
// page of a lead byte holds its two-byte codes by trail byte. Other pages are null
// (no code has them as high byte).
extern const tl_wchar* const kDecodePages[256];

// Encode pages by the character's high byte (null: no character of the page has a
// code). A value below 0x100 is a single byte, 0 means no code.
extern const tl_uint16* const kEncodePages[256];

inline bool IsLeadByte(tl_uint8 b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace cp932
}  // namespace TLTX
