// Little-endian field readers and writers of the save-slot image and its companions'
// blocks. Each remembers its first failure: a short write or read fails it and every
// later call does nothing.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLIO {
class TLInputStream;
class TLOutputStream;
}  // namespace TLIO

struct Vec4;

namespace NS_ZARN {

class SlotWriter {
 public:
  explicit SlotWriter(TLIO::TLOutputStream& stream) : stream_(stream) {}
  bool Bytes(const void* data, tl_uint32 count);
  bool Zeros(tl_uint32 count);
  bool U8(tl_uint8 value);
  bool I32(tl_int32 value);
  bool U32(tl_uint32 value);
  bool U64(tl_uint64 value);
  bool Vector(const Vec4& value);
  bool Good() const { return good_; }

 private:
  TLIO::TLOutputStream& stream_;
  bool good_ = true;
};

class SlotReader {
 public:
  explicit SlotReader(TLIO::TLInputStream& stream) : stream_(stream) {}
  bool Bytes(void* data, tl_uint32 count);
  bool Skip(tl_uint32 count);
  bool U8(tl_uint8* value);
  bool I32(tl_int32* value);
  bool U32(tl_uint32* value);
  bool U64(tl_uint64* value);
  bool Vector(Vec4* value);
  tl_uint32 Remaining() const;
  bool Good() const { return good_; }

 private:
  TLIO::TLInputStream& stream_;
  bool good_ = true;
};

}  // namespace NS_ZARN
