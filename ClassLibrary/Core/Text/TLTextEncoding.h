// Text encodings of the engine's narrow and wide text, and the measuring and
// conversion dispatchers that pick a converter by the encoding byte.
//
// A length of 0 means "up to and including the terminator" (the text's length + 1).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

// The encoding byte of an engine string.
enum TLTextEncoding : tl_uint8 {
  kTLTextEncodingUtf8 = 0,
  kTLTextEncodingUtf16 = 1,
  kTLTextEncodingSingleByte = 2,
  kTLTextEncodingShiftJis = 3,
  kTLTextEncodingDoubleByte = 4,
};

// "Use the encoding byte of the string being built" (the UTF-16 code).
constexpr tl_uint8 kTLTextEncodingDefault = kTLTextEncodingUtf16;
// The encoding of narrow text that carries no encoding byte of its own.
constexpr tl_uint8 kTLTextEncodingNative = kTLTextEncodingShiftJis;

// Bytes the wide text needs in the encoding (0 for UTF-16 and unknown codes).
tl_size TLTextEncodedLength(const tl_wchar* text, tl_size length, tl_uint8 encoding);
// Wide characters the bytes decode to (0 for UTF-16 and unknown codes).
tl_size TLTextDecodedLength(const char* bytes, tl_size length, tl_uint8 encoding);

// Converts with the encoding's converter: returns the bytes (units) written and
// stores the units (bytes) consumed; 0 and nothing consumed for codes without one.
tl_size TLTextEncode(tl_uint8 encoding, char* out, tl_size outSize, const tl_wchar* text, tl_size* inOutLength);
tl_size TLTextDecode(tl_uint8 encoding, tl_wchar* out, tl_size outCapacity, const char* bytes, tl_size* inOutLength);

// Narrow validity: UTF-8 must be well formed; other codes are always valid.
bool TLTextIsDecodable(tl_uint8 encoding, const char* bytes, tl_size length);
// Wide validity: for code page 932 (codes 2 and 3) every unit above 0x7F must have
// a code; other codes are always valid.
bool TLTextIsEncodable(tl_uint8 encoding, const tl_wchar* text, tl_size length);
