// The light-serialized container: a 24-byte header, an extended header that gives the
// record size and count of every record type and where the pointer table and the
// 2-, 4- and 8-byte value tables lie, then the body. All header words are 32-bit, in the
// byte order the magic names: "qVSL" little-endian, "QVSL" big-endian.
//
// Placement rule of this engine (writers and every loader pass follow it): the record
// arrays come first, in file-type order, each starting at the next body offset that is
// a multiple of its type's alignment (0 means 4), zero bytes filling the gap; the
// trailing block after the last array holds the pointer table, then the 2-, 4- and
// 8-byte tables, each starting at a multiple of 4, then plain bytes (data of element
// size 1, never swapped). A pointer is the body offset of its target, or -1 for none.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace TLIO {
class TLOutputStream;
}

namespace TLSL {

constexpr tl_uint32 kTLSerializeLightHeaderSize = 24;
constexpr tl_uint32 kTLSerializeLightRevision = 1;
constexpr tl_uint32 kTLSerializeLightNull = 0xFFFFFFFFu;

// The six header words as they lie in the file; words 1 to 5 are numbers in the
// byte order of the magic until SwapHeader turns them.
struct TLSerializeLightHeader {
  char magic[4];
  tl_uint32 revision;
  tl_uint32 dataVersion;
  tl_uint32 minReaderVersion;
  tl_uint32 extendedHeaderSize;
  tl_uint32 bodySize;
};
static_assert(sizeof(TLSerializeLightHeader) == kTLSerializeLightHeaderSize);

// True when the first four bytes are "qVSL" or "QVSL".
bool IsLightArchive(const TLSerializeLightHeader& header);
// True when the magic names the byte order of this machine.
bool IsNativeByteOrder(const TLSerializeLightHeader& header);
// Magic 0, revision 1, every other word 0.
void InitHeader(TLSerializeLightHeader& header);
// "qVSL" for little-endian, "QVSL" for big-endian.
void SetMagic(TLSerializeLightHeader& header, bool littleEndian);
void SetDataVersion(TLSerializeLightHeader& header, tl_uint32 version);
void SetMinReaderVersion(TLSerializeLightHeader& header, tl_uint32 version);
void SetExtendedHeaderSize(TLSerializeLightHeader& header, tl_uint32 size);
void SetBodySize(TLSerializeLightHeader& header, tl_uint32 size);
// Byte-swaps words 1 to 5.
void SwapHeader(TLSerializeLightHeader& header);

// Byte-swaps count values of the width in place; width 1 leaves them. Any width but
// 1, 2, 4 and 8 is a programming error: panic "Unexpected primitive size!".
void SwapArray(void* data, tl_uint32 width, tl_uint32 count);

// The offset from the base raised to the next multiple of the alignment (0 means 4;
// a power of two).
tl_uint64 AlignOffset(tl_uint64 offset, tl_uint32 alignment);
// Writes the zero bytes that raise a stream at the given offset from the base to the
// alignment; the count written, or -1 when the stream took fewer.
tl_int32 WriteAlignmentZeros(TLIO::TLOutputStream* stream, tl_uint64 offset, tl_uint32 alignment);

// Two upper-case hexadecimal digits per byte, a space after the 8th byte of each group
// of 16 and a carriage return after the 16th.
TLString HexDump(const void* bytes, tl_uint32 length);

}  // namespace TLSL
