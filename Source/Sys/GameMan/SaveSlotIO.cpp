/*
 * Turns integers and floats into little-endian bytes on a stream and back, whatever the byte order
 * of the machine. The typed calls all end in Bytes, which checks that the stream moved the full
 * count; only Bytes and the reader's Skip clear good_, and nothing sets it again. A caller can
 * therefore issue a run of calls and look at Good once at the end.
 */
#include "Source/Sys/GameMan/SaveSlotIO.h"

#include <cstring>

#include "ClassLibrary/Core/Stream/TLStream.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

namespace {

// Lowest byte first: 0x1234 with a count of 4 gives 34 12 00 00.
void PutLE(tl_uint8* out, tl_uint64 value, int count) {
  for (int i = 0; i < count; ++i) out[i] = static_cast<tl_uint8>(value >> (8 * i));
}

tl_uint64 GetLE(const tl_uint8* in, int count) {
  tl_uint64 value = 0;
  // The byte is widened before the shift, since an int could not be shifted by the 32 to 56 bits
  // the upper half needs.
  for (int i = 0; i < count; ++i) value |= static_cast<tl_uint64>(in[i]) << (8 * i);
  return value;
}

tl_uint32 FloatBits(tl_float32 f) {
  tl_uint32 bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

tl_float32 BitsFloat(tl_uint32 bits) {
  tl_float32 f;
  std::memcpy(&f, &bits, 4);
  return f;
}

}  // namespace

bool SlotWriter::Bytes(const void* data, tl_uint32 count) {
  if (!good_) return false;
  if (count == 0) return true;
  // The stream takes a signed length, so a count above 0x7FFFFFFF fails here before the cast could
  // turn it negative.
  if (count > 0x7FFFFFFFu || stream_.Write(data, static_cast<tl_int32>(count)) != static_cast<tl_int32>(count)) {
    good_ = false;
  }
  return good_;
}

bool SlotWriter::Zeros(tl_uint32 count) {
  static const tl_uint8 kZeros[16] = {};
  while (good_ && count > 0) {
    const tl_uint32 n = count < sizeof(kZeros) ? count : static_cast<tl_uint32>(sizeof(kZeros));
    Bytes(kZeros, n);
    // Lowered even if Bytes failed, as good_ then ends the loop; 20 zeros go out as 16 and 4.
    count -= n;
  }
  return good_;
}

bool SlotWriter::U8(tl_uint8 value) { return Bytes(&value, 1); }

bool SlotWriter::I32(tl_int32 value) { return U32(static_cast<tl_uint32>(value)); }

bool SlotWriter::U32(tl_uint32 value) {
  tl_uint8 bytes[4];
  PutLE(bytes, value, 4);
  return Bytes(bytes, 4);
}

bool SlotWriter::U64(tl_uint64 value) {
  tl_uint8 bytes[8];
  PutLE(bytes, value, 8);
  return Bytes(bytes, 8);
}

bool SlotWriter::Vector(const Vec4& value) {
  return U32(FloatBits(value.x)) && U32(FloatBits(value.y)) && U32(FloatBits(value.z)) && U32(FloatBits(value.w));
}

bool SlotReader::Bytes(void* data, tl_uint32 count) {
  if (!good_) return false;
  if (count == 0) return true;
  if (count > 0x7FFFFFFFu || stream_.Read(data, static_cast<tl_int32>(count)) != static_cast<tl_int32>(count)) {
    good_ = false;
  }
  return good_;
}

bool SlotReader::Skip(tl_uint32 count) {
  if (!good_) return false;
  if (count > stream_.GetRemaining() || stream_.Skip(count) != static_cast<tl_int64>(count)) good_ = false;
  return good_;
}

bool SlotReader::U8(tl_uint8* value) { return Bytes(value, 1); }

bool SlotReader::I32(tl_int32* value) {
  tl_uint32 u = 0;
  // The caller's value is assigned only after a full read, so a failure leaves it as it was.
  if (!U32(&u)) return false;
  *value = static_cast<tl_int32>(u);
  return true;
}

bool SlotReader::U32(tl_uint32* value) {
  tl_uint8 bytes[4];
  if (!Bytes(bytes, 4)) return false;
  *value = static_cast<tl_uint32>(GetLE(bytes, 4));
  return true;
}

bool SlotReader::U64(tl_uint64* value) {
  tl_uint8 bytes[8];
  if (!Bytes(bytes, 8)) return false;
  *value = GetLE(bytes, 8);
  return true;
}

bool SlotReader::Vector(Vec4* value) {
  tl_uint32 bits[4];
  // All four words are read before any is stored, so a short read cannot leave a half-changed
  // vector.
  for (tl_uint32& b : bits) {
    if (!U32(&b)) return false;
  }
  value->x = BitsFloat(bits[0]);
  value->y = BitsFloat(bits[1]);
  value->z = BitsFloat(bits[2]);
  value->w = BitsFloat(bits[3]);
  return true;
}

// After a failure nothing counts as left, even if the stream still holds bytes.
tl_uint32 SlotReader::Remaining() const { return good_ ? stream_.GetRemaining() : 0; }

}  // namespace NS_ZARN
