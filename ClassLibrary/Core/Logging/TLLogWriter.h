// The typed-writer face that layouts write through and appenders supply: every write
// ends in WriteBytes. (The file system's typed writer takes this place once it exists.)
#pragma once

#include <cstring>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"

namespace TLLG {

class TLLogWriter {
 public:
  virtual ~TLLogWriter() {}
  virtual void WriteBytes(const void* bytes, tl_uint32 count) = 0;
  virtual void Flush() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() = 0;

  // n UTF-16 units, no terminator.
  virtual void WriteWChars(const tl_wchar* text, tl_uint32 n) { WriteBytes(text, n * 2u); }
  virtual void WriteWString(const tl_wchar* text) {
    if (text) WriteWChars(text, static_cast<tl_uint32>(TLWcslen(text)));
  }
  virtual void WriteCString(const char* text) {
    if (text) WriteBytes(text, static_cast<tl_uint32>(std::strlen(text)));
  }
  void WriteUInt16(tl_uint16 value) { WriteBytes(&value, 2); }
  void WriteUInt8(tl_uint8 value) { WriteBytes(&value, 1); }
};

}  // namespace TLLG
