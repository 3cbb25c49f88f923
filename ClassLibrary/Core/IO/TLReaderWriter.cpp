/*
 * Assembles text lines one character at a time through the reader's virtual ReadChar and
 * ReadWChar, so an endian reader's byte order applies to wide lines too. The one-delimiter and
 * delimiter-set calls share the ReadLine template and differ in the test they pass to it. On the
 * writing side, strings, zero runs and reversed values are all reduced to WriteBytes, the call the
 * character writer overrides to convert text chunk by chunk.
 */
#include "ClassLibrary/Core/IO/TLReaderWriter.h"

#include <cstring>

#include "ClassLibrary/Core/Text/TLTextEncoding.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"

namespace TLIO {

// ---- readers ----

template <class C, class IsDelimiter>
tl_int32 TLInputStreamReader::ReadLine(C* buffer, tl_int32 count, IsDelimiter isDelimiter, bool terminate,
                                       bool testGoodFirst) {
  // A failure inside a line still returns the count stored so far; the call after it gets the -1
  // here.
  if (error_) return -1;
  const tl_int32 room = terminate ? count - 1 : count;
  tl_int32 stored = 0;
  // When the room runs out first, the delimiter stays unread: "abcd" and a newline read with room
  // for 4 gives 4, and the next call returns 0 for the newline alone.
  while (stored < room) {
    C c;
    if constexpr (sizeof(C) == 1) {
      c = ReadChar();
    } else {
      c = ReadWChar();
    }
    if (testGoodFirst && !IsGood()) break;
    if (isDelimiter(c)) break;
    buffer[stored++] = c;
    if (!IsGood()) break;
  }
  // stored is at most count - 1 here, so the NUL fits; with count 0 nothing is written.
  if (terminate && count > 0) buffer[stored] = 0;
  return stored;
}

tl_int32 TLInputStreamReader::ReadLineA(char* buffer, tl_int32 count, char delimiter, bool terminate) {
  return ReadLine(buffer, count, [delimiter](char c) { return c == delimiter; }, terminate, false);
}

tl_int32 TLInputStreamReader::ReadLineASet(char* buffer, tl_int32 count, const char* delimiters, bool terminate) {
  // A set of one character takes the plain call, where a NUL in the data is stored like any other
  // character. With an empty or longer set a NUL ends the line as well.
  if (delimiters[0] != 0 && delimiters[1] == 0) return ReadLineA(buffer, count, delimiters[0], terminate);
  return ReadLine(buffer, count, [delimiters](char c) { return c == 0 || std::strchr(delimiters, c) != nullptr; },
                  terminate, false);
}

tl_int32 TLInputStreamReader::ReadLineW(tl_wchar* buffer, tl_int32 count, tl_wchar delimiter, bool terminate) {
  return ReadLine(buffer, count, [delimiter](tl_wchar c) { return c == delimiter; }, terminate, false);
}

tl_int32 TLInputStreamReader::ReadLineWSet(tl_wchar* buffer, tl_int32 count, const tl_wchar* delimiters,
                                           bool terminate) {
  if (delimiters[0] != 0 && delimiters[1] == 0) return ReadLineW(buffer, count, delimiters[0], terminate);
  return ReadLine(buffer, count, [delimiters](tl_wchar c) { return c == 0 || TLWcschr(delimiters, c) != nullptr; },
                  terminate, false);
}

tl_int32 TLEndianInputStreamReader::ReadLineW(tl_wchar* buffer, tl_int32 count, tl_wchar delimiter, bool terminate) {
  return ReadLine(buffer, count, [delimiter](tl_wchar c) { return c == delimiter; }, terminate, true);
}

tl_int32 TLEndianInputStreamReader::ReadLineWSet(tl_wchar* buffer, tl_int32 count, const tl_wchar* delimiters,
                                                 bool terminate) {
  if (delimiters[0] != 0 && delimiters[1] == 0) return ReadLineW(buffer, count, delimiters[0], terminate);
  return ReadLine(buffer, count, [delimiters](tl_wchar c) { return c == 0 || TLWcschr(delimiters, c) != nullptr; },
                  terminate, true);
}

tl_int32 TLEndianInputStreamReader::ReadOrdered(void* buffer, tl_int32 count) {
  if (byteOrder_ == 1) return stream_->Read(buffer, count);
  tl_uint8* bytes = static_cast<tl_uint8*>(buffer);
  for (tl_int32 done = 0; done < count; ++done) {
    // Filling from the end turns stream bytes 12 34 56 78 into 78 56 34 12 in memory, the
    // little-endian 0x12345678. A failure after the first byte returns the bytes done, not -1.
    if (stream_->Read(bytes + count - 1 - done, 1) != 1) return done == 0 ? -1 : done;
  }
  return count;
}

// ---- writers ----

tl_int32 TLWriter::WriteCString(const char* text) { return WriteChars(text, static_cast<tl_int32>(std::strlen(text))); }

tl_int32 TLWriter::WriteWString(const tl_wchar* text) { return WriteWChars(text, static_cast<tl_int32>(TLWcslen(text))); }

tl_int32 TLWriter::WriteZerosInChunks(tl_int32 count, tl_int32 chunk) {
  char zeros[1024] = {};
  for (tl_int32 left = count; left > 0;) {
    // chunk must lie between 1 and the 1024 bytes of zeros: 0 would never finish, more would read
    // past the array.
    const tl_int32 n = left < chunk ? left : chunk;
    WriteChars(zeros, n);
    left -= n;
  }
  return count;
}

tl_int32 TLWriter::WriteZeros(tl_int32 count) { return WriteZerosInChunks(count, 1024); }

tl_int32 TLEndianOutputStreamWriter::WriteReversed(const void* bytes, tl_int32 count) {
  if (byteOrder_ == 1) return WriteBytes(bytes, count);
  const tl_int8* p = static_cast<const tl_int8*>(bytes);
  tl_int32 written = 0;
  for (tl_int32 i = count; i-- > 0;) {
    // WriteInt8 goes straight to WriteBytes; going through WriteValue would come back here without
    // end.
    if (WriteInt8(p[i]) != 1) break;
    ++written;
  }
  return written;
}

tl_int32 TLEndianOutputStreamWriter::WriteWChars(const tl_wchar* text, tl_int32 count) {
  tl_int32 total = 0;
  // Each unit is reversed by itself, since reversing the run as a whole would also turn the text
  // around. The sum is in bytes, two per unit.
  for (tl_int32 i = 0; i < count; ++i) total += WriteWChar(text[i]);
  return total;
}

tl_int32 TLCharacterOutputStreamWriter::WriteBytes(const void* bytes, tl_int32 count) {
  if (encoding_ == kTLTextEncodingUtf16) return stream_->Write(bytes, count);
  const tl_uint8* p = static_cast<const tl_uint8*>(bytes);
  // 128 code units need at most 384 bytes in UTF-8: the buffer holds every chunk whole.
  char converted[384];
  for (tl_int32 done = 0; done < count;) {
    const tl_int32 chunk = (count - done) < 256 ? (count - done) : 256;
    tl_wchar units[128];
    const tl_size n = static_cast<tl_size>(chunk / 2);
    // Copied because the caller's bytes need not be aligned for tl_wchar. An odd last byte makes
    // no whole unit and is left out, though the result counts it.
    std::memcpy(units, p + done, n * 2);
    tl_size length = n;
    const tl_size out = n ? TLTextEncode(encoding_, converted, sizeof converted, units, &length) : 0;
    if (out) stream_->Write(converted, static_cast<tl_int32>(out));
    done += chunk;
  }
  return count;
}

}  // namespace TLIO
