// The two faces an encoding supplies: the saver, which writes values, and the loader,
// which reads them back, in the same order of operations. Element names are UTF-16.
#pragma once

#include "ClassLibrary/Core/Text/TLString.h"

namespace TLKR {
class TLAllocator;
}
namespace TLRF {
class TLRuntimeClass;
}

namespace TLSZ {

class TLArchiveSaver {
 public:
  virtual ~TLArchiveSaver() {}
  virtual void WriteBool(bool value) = 0;
  virtual void WriteWChar(tl_wchar value) = 0;
  virtual void WriteFloat64(tl_float64 value) = 0;
  virtual void WriteFloat32(tl_float32 value) = 0;
  virtual void WriteChar(char value) = 0;
  virtual void WriteUInt64(tl_uint64 value) = 0;
  virtual void WriteUInt32(tl_uint32 value) = 0;
  virtual void WriteUInt16(tl_uint16 value) = 0;
  virtual void WriteUInt8(tl_uint8 value) = 0;
  virtual void WriteInt64(tl_int64 value) = 0;
  virtual void WriteInt32(tl_int32 value) = 0;
  virtual void WriteInt16(tl_int16 value) = 0;
  virtual void WriteInt8(tl_int8 value) = 0;
  // A null text is written as an empty one.
  virtual void WriteNamedWString(const tl_wchar* name, const tl_wchar* text) = 0;
  virtual void WriteNamedString(const tl_wchar* name, const char* text) = 0;
  // A reference to an object written elsewhere.
  virtual void WritePointerRef(const tl_wchar* className, tl_uint32 id) = 0;
  // Opens a pointer element.
  virtual void WritePointer(const tl_wchar* className, tl_uint32 id) = 0;
  virtual void BeginSized(const tl_wchar* name, tl_uint32 count) = 0;
  virtual void BeginVersioned(const tl_wchar* name, tl_uint32 version) = 0;
  virtual void BeginElement(const tl_wchar* name) = 0;
  virtual void EndElement(const tl_wchar* name) = 0;
  virtual void EndNamedElement(const tl_wchar* name) = 0;
  // The delayed-object records to reserve and the size of the object-id table.
  virtual void BeginDocument(tl_uint32 delayedCount, tl_uint32 objectCount) = 0;
  virtual void EndDocument() = 0;
  virtual void SetCountingPass(bool counting) = 0;
  virtual bool IsCountingPass() = 0;
  virtual void SuppressNextName() = 0;
  // The loader will need size bytes (alignment 0 means 4) of heap for one object.
  virtual void AddAllocation(tl_uint32 size, tl_uint32 alignment) = 0;
  virtual bool UsesLinearHeap() = 0;
  virtual void WriteBuffer(const void* bytes, tl_uint32 length) = 0;
};

class TLArchiveLoader {
 public:
  virtual ~TLArchiveLoader() {}
  // Every read answers true when it delivered a value.
  virtual bool ReadBool(bool& value) = 0;
  virtual bool ReadWChar(tl_wchar& value) = 0;
  virtual bool ReadFloat64(tl_float64& value) = 0;
  virtual bool ReadFloat32(tl_float32& value) = 0;
  virtual bool ReadChar(char& value) = 0;
  virtual bool ReadUInt64(tl_uint64& value) = 0;
  virtual bool ReadUInt32(tl_uint32& value) = 0;
  virtual bool ReadUInt16(tl_uint16& value) = 0;
  virtual bool ReadUInt8(tl_uint8& value) = 0;
  virtual bool ReadInt64(tl_int64& value) = 0;
  virtual bool ReadInt32(tl_int32& value) = 0;
  virtual bool ReadInt16(tl_int16& value) = 0;
  virtual bool ReadInt8(tl_int8& value) = 0;
  virtual bool ReadNamedWString(const tl_wchar* name, TLTX::TLString& text) = 0;
  // The narrow text is converted from UTF-16 (XML) or read as stored (binary).
  virtual bool ReadNamedString(const tl_wchar* name, TLTX::TLBasicStringA& text) = 0;
  // The class name goes to buffer (capacity characters, terminator included). Returns
  // a name index: non-zero when the name is to be taken from GetName and GetNameClass.
  virtual tl_int32 ReadPointer(tl_wchar* buffer, tl_uint32 capacity, tl_uint32& id) = 0;
  virtual bool BeginSized(const tl_wchar* name, tl_uint32& count) = 0;
  virtual bool BeginVersioned(const tl_wchar* name, tl_uint32& version) = 0;
  virtual bool BeginElement(const tl_wchar* name) = 0;
  virtual bool EndElement(const tl_wchar* name) = 0;
  virtual bool EndNamedElement(const tl_wchar* name) = 0;
  // False when the stream is not an archive of this encoding.
  virtual bool BeginDocument(tl_uint32& delayedCount, tl_uint32& objectCount) = 0;
  virtual bool EndDocument() = 0;
  virtual void SuppressNextName() = 0;
  virtual TLKR::TLAllocator* GetAllocator() = 0;
  virtual TLRF::TLRuntimeClass* GetNameClass(tl_int32 index) = 0;
  virtual const tl_wchar* GetName(tl_int32 index) = 0;
  virtual bool IsLateFormat() = 0;
  virtual bool ReadBuffer(void* bytes, tl_uint32 length) = 0;
  // A block of length bytes (length > 0) in memory taken from heap, or null when the heap
  // has no room. An encoding whose bytes come as a stream reads them before making the
  // block, so a length the input cannot back ends with the input, not with a huge block.
  virtual void* ReadNewBuffer(tl_uint32 length, TLKR::TLAllocator* heap);
};

}  // namespace TLSZ
