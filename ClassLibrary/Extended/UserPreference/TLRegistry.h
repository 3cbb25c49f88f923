// The preference registry of one user: declared "User." keys answered from the
// operating system and the sign-in platform, and stored values that the game sets
// and reads while the user is signed in, saved to and loaded from a byte stream.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceTypes.h"

namespace TLKR {
class TLAllocator;
}
namespace TLIO {
class TLReader;
class TLWriter;
}

namespace TLUP {

// Value type codes.
enum TLRegistryValueType : tl_uint32 {
  kRegistryBool = 0,     // 1 byte, 0 or 1
  kRegistryInt32 = 1,    // 4 bytes
  kRegistryEight = 2,    // 8 bytes
  kRegistryFloat = 3,    // 4 bytes
  kRegistryEightB = 4,   // 8 bytes
  kRegistryText = 5,     // UTF-16 with its terminating zero, any size
  kRegistryBinary = 6,   // any size
};

class TLRegistry {
 public:
  virtual ~TLRegistry() {}
  // A null buffer asks for the size only; size is in/out in bytes.
  virtual bool Get(const char* key, tl_uint32 type, void* buffer, tl_uint32* size) = 0;
  virtual bool Set(const char* key, tl_uint32 type, const void* data, tl_uint32 size) = 0;
  virtual bool Exists(const char* key) = 0;
  // A 32-bit integer value (type 1, 4 bytes); true when it was read.
  bool GetInt(const char* key, tl_int32* value) {
    tl_uint32 size = 4;
    return Get(key, kRegistryInt32, value, &size);
  }
  // A boolean value (type 0, 1 byte) over the flag the caller preset; true when read.
  bool GetBool(const char* key, bool* flag) {
    tl_uint8 byte = *flag ? 1 : 0;
    tl_uint32 size = 1;
    const bool read = Get(key, kRegistryBool, &byte, &size);
    *flag = byte != 0;
    return read;
  }
  // Replaces every stored value by the saved ones (32-bit little-endian fields).
  // Truncated or malformed data is refused (false) and leaves the stored values as
  // they were.
  virtual bool Load(TLIO::TLReader& reader) = 0;
  // Writes every stored value; false when the writer failed.
  virtual bool Save(TLIO::TLWriter& writer) = 0;
};

// The identity of a key text: h = h * 137 + byte (signed), modulo 999983.
tl_uint32 TLRegistryKeyHash(const char* key);

class TLRegistryImpl;
// A registry on the heap (which must be container-capable) for the key; it takes the
// first free user slot and reads that slot's sign-in state.
TLRegistryImpl* TLCreateRegistry(TLKR::TLAllocator* heap, TLUserKey key);
void TLDestroyRegistry(TLRegistryImpl* registry);

}  // namespace TLUP
