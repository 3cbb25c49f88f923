// The breakable-object file (".breakobj", one per block): the settled poses of the pieces
// of every object that was broken when the file was made. Little-endian, byte-packed:
//   magic 0x4F424A42 (42 4A 42 4F), version 0x08051701, n (the block's object count),
//   a mask of (n + 7) / 8 bytes (bit i mod 8 of byte i / 8: object i has a pose record),
//   one pose record per set bit, in object order, each right after the previous.
// Pose record: byte 0 bits 0-2 the variant, bits 3-7 bits 8-12 of the record size;
// byte 1 bits 0-7 of the size; byte 2 the body count; 8 bytes per body as the physics
// layer packs them. Size = 3 + 8 x bodies.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

enum : tl_uint32 { kBreakObjMagic = 0x4F424A42u, kBreakObjVersion = 0x08051701u };
enum : tl_int32 { kBreakObjHeader = 12, kPoseRecordHeader = 3, kPoseBodySize = 8 };

// The 13-bit size field of a pose record.
inline tl_int32 PoseRecordSize(const tl_uint8* record) {
  return ((record[0] >> 3) << 8) | record[1];
}

// Checks a whole file against the block's object count and gives the offset of each
// object's pose record (-1: none). False, and nothing given, when the magic, version or
// count differ, or when the mask or a record reaches past the data, or a record is under
// 3 bytes or shorter than 3 + 8 x its bodies: such a file is ignored for the whole block.
bool ReadBreakObjFile(const tl_uint8* data, tl_uint32 size, tl_int32 objectCount, std::vector<tl_int32>* offsets);

// Appends a file: the header, the mask of the objects given a record, the records (each
// taken whole by its size field).
void AppendBreakObjFile(std::string* out, tl_int32 objectCount, const std::vector<const tl_uint8*>& records);

}  // namespace NS_ZARN
