// Converters between wide (UTF-16) text and the two narrow byte encodings the engine
// reads and writes: UTF-8 and code page 932. Each unit is converted on its own (no
// surrogate pairs are formed or split). The converters never fail loudly: they stop
// at the first byte or unit they cannot convert and report what they consumed.
//
// Decoders: (wide output, its capacity in units, input bytes, in/out byte count);
// result units written, the count becomes the bytes consumed.
// Encoders: (byte output, its size, wide input, in/out unit count); result bytes
// written, the count becomes the units consumed.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

tl_size TLUtf8Decode(tl_wchar* out, tl_size outCapacity, const char* in, tl_size* inOutLength);
tl_size TLUtf8Encode(char* out, tl_size outSize, const tl_wchar* in, tl_size* inOutLength);
bool TLUtf8IsDecodable(const char* bytes, tl_size length);
bool TLUtf8IsEncodable(const tl_wchar* text, tl_size length);

tl_size TLCp932Decode(tl_wchar* out, tl_size outCapacity, const char* in, tl_size* inOutLength);
tl_size TLCp932Encode(char* out, tl_size outSize, const tl_wchar* in, tl_size* inOutLength);
bool TLCp932IsDecodable(const char* bytes, tl_size length);
bool TLCp932IsEncodable(const tl_wchar* text, tl_size length);
