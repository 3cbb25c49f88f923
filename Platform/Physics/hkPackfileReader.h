// The kit's packfile reader: our own little-endian packfile format, read field by field
// into objects built in place in a caller's buffer.
//
// File: header (32 bytes) "GWHK", u32 version (1), u32 file size, u32 skeleton count,
// u32 animation count, u32 binding count, 8 bytes reserved; then the skeletons, the
// animations and the bindings, each field by field:
//   string:    u32 length, that many bytes (no terminator)
//   transform: 10 f32 (translation x y z, rotation x y z w, scale x y z)
//   skeleton:  string name; u32 bone count; per bone string name, i16 parent (-1 or an
//              earlier bone), u8 lock-translation, u8 0; bone-count transforms (reference
//              pose); u32 float-slot count; per slot string name, f32 reference value
//   animation: u32 kind (1 interleaved, 2 and 3 chunked), f32 duration, u32 transform
//              tracks, u32 float tracks, u32 frames, u32 blocks; frames * tracks
//              transforms (frame-major); frames * float tracks f32; u32 root frames; root
//              frames transforms (the reference frame at each)
//   binding:   string skeleton name; u32 animation index; u32 track count, i16 bone
//              per track (-1 unused); u32 float-track count, i16 slot per float track
// Every count is checked against the bytes that remain before anything is read, so a
// damaged file is refused with a reason and never read outside its bytes.
#pragma once

#include "Platform/Physics/hkaAnimation.h"

class hkPackfileReader {
 public:
  static constexpr hkUint32 kVersion = 1;
  static constexpr int kHeaderSize = 32;

  // The buffer size (bytes, 16-aligned buffer) that loading the file needs; -1 with a
  // reason for a damaged file.
  static int getRequiredBufferSize(const void* bytes, int size, const char** why = nullptr);
  // Builds the file's objects in `buffer`; the container lives at the buffer's start.
  // Null (with a reason) for a damaged file or a buffer that is too small.
  static hkaAnimationContainer* loadInPlace(const void* bytes, int size, void* buffer, int bufferSize,
                                            const char** why = nullptr);
};
