// The binary encoding: element names become 16-bit indices into a name table in the
// header, and object bodies carry their byte size so that a loader can skip what it
// does not read. The saver walks the objects twice: a counting pass that writes
// nothing, then the writing pass. The loader reads format 3 and the older 1.0 and
// 2.0-2.3, in either byte order.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLHeapAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Util/TLVector.h"
#include "ClassLibrary/Extended/Serialize/TLArchiveInterfaces.h"

namespace TLIO {
class TLEndianInputStreamReader;
class TLInputStreamReader;
class TLReader;
class TLWriter;
}  // namespace TLIO
namespace TLSZ {
class TLSerializer;
}

namespace TLSZD {

// The longest element name the binary header keeps.
constexpr tl_uint32 kTLBinNameCharacters = 255;

// One block taken from a parent heap and handed out by bumping, under a lock. When the
// loader has let go of it and the last live allocation is freed, it returns its block
// to the parent heap and destroys itself.
class SelfDestructibleLinearHeap {
 public:
  typedef SelfDestructibleLinearHeap Strategy;
  // Null when the parent heap cannot give the block.
  static SelfDestructibleLinearHeap* Create(TLKR::TLAllocator* parent, tl_uint32 size);
  // The creator lets go: destroys the heap now when nothing is allocated from it.
  void Release();
  TLKR::TLAllocator* GetAllocator() { return &allocator_; }

  static SelfDestructibleLinearHeap* Resolve(SelfDestructibleLinearHeap* self) { return self; }
  static tl_int32 IdOf(SelfDestructibleLinearHeap*) { return TLKR::kFirstDynamicHeapId; }
  static TLKR::TLAllocatorCapabilities CapabilitiesOf(tl_uint32) { return TLKR::kContainerCompatible | 0x03; }
  Strategy& GetStrategy() { return *this; }

  tl_uint32 GetSize() { return size_; }
  tl_uint32 GetFreeBytes() { return size_ - top_; }
  tl_uint32 GetLargestFreeBlock() { return size_ - top_; }
  tl_uint32 CountBlocksInUse() { return live_; }
  tl_uint32 GetBlockSize(void*) { return 0; }
  void* Allocate(tl_size size) { return AllocateAligned(size, 4); }
  void* AllocateAligned(tl_size size, tl_size alignment);
  void* Reallocate(void*, tl_size) { return nullptr; }
  void* ReallocateAligned(void*, tl_size, tl_size) { return nullptr; }
  void Free(void* block);
  void FreeAll() {}
  void* BackAllocate(tl_size size) { return Allocate(size); }
  void* BackAllocateAligned(tl_size size, tl_size alignment) { return AllocateAligned(size, alignment); }
  void* BackReallocate(void*, tl_size) { return nullptr; }
  void* BackReallocateAligned(void*, tl_size, tl_size) { return nullptr; }
  void BackFree(void* block) { Free(block); }
  bool CheckHeap() { return true; }
  bool IsValidBlock(void* address);
  bool WalkBlocks(TLKR::TLHeapBlockInfo*) { return false; }
  void Lock() { mutex_.Lock(TLKR::kTLInfinite); }
  void Unlock() { mutex_.Unlock(); }
  void* VerifyBlock(void* block) { return block; }
  void FillBlock(void*, const void*, tl_uint32) {}

 private:
  SelfDestructibleLinearHeap(TLKR::TLAllocator* parent, tl_uint8* data, tl_uint32 size);
  ~SelfDestructibleLinearHeap();
  void Destroy();

  TLKRD::HeapAllocator<SelfDestructibleLinearHeap> allocator_;
  TLKR::TLAllocator* parent_;
  tl_uint8* data_;
  tl_uint32 size_;
  tl_uint32 top_ = 0;
  tl_uint32 live_ = 0;
  bool released_ = false;
  TLKR::TLPlainLightMutex mutex_;
};

class TLBinArchiveSaver final : public TLSZ::TLArchiveSaver {
 public:
  TLBinArchiveSaver(TLSZ::TLSerializer* serializer, TLIO::TLWriter* writer, TLKR::TLAllocator* heap, bool linearHeap);
  void WriteBool(bool value) override;
  void WriteWChar(tl_wchar value) override;
  void WriteFloat64(tl_float64 value) override;
  void WriteFloat32(tl_float32 value) override;
  void WriteChar(char value) override;
  void WriteUInt64(tl_uint64 value) override;
  void WriteUInt32(tl_uint32 value) override;
  void WriteUInt16(tl_uint16 value) override;
  void WriteUInt8(tl_uint8 value) override;
  void WriteInt64(tl_int64 value) override;
  void WriteInt32(tl_int32 value) override;
  void WriteInt16(tl_int16 value) override;
  void WriteInt8(tl_int8 value) override;
  void WriteNamedWString(const tl_wchar* name, const tl_wchar* text) override;
  void WriteNamedString(const tl_wchar* name, const char* text) override;
  void WritePointerRef(const tl_wchar* className, tl_uint32 id) override;
  void WritePointer(const tl_wchar* className, tl_uint32 id) override;
  void BeginSized(const tl_wchar* name, tl_uint32 count) override;
  void BeginVersioned(const tl_wchar* name, tl_uint32 version) override;
  void BeginElement(const tl_wchar* name) override;
  void EndElement(const tl_wchar* name) override;
  void EndNamedElement(const tl_wchar*) override {}
  void BeginDocument(tl_uint32 delayedCount, tl_uint32 objectCount) override;
  void EndDocument() override {}
  void SetCountingPass(bool counting) override;
  bool IsCountingPass() override { return counting_; }
  void SuppressNextName() override { suppress_ = true; }
  void AddAllocation(tl_uint32 size, tl_uint32 alignment) override;
  bool UsesLinearHeap() override { return linearHeap_; }
  void WriteBuffer(const void* bytes, tl_uint32 length) override;

 private:
  struct Name {
    char text[kTLBinNameCharacters + 1];
    tl_uint32 length;
  };
  struct Enclosing {
    tl_int32 index;
    tl_uint32 running;
  };
  // The name's narrow form; false for a null name.
  static bool Narrow(const tl_wchar* name, Name& out);
  tl_uint16 NameIndex(const tl_wchar* name);
  // Writes (or counts) the name's index unless it was suppressed.
  void PutName(const tl_wchar* name, bool honourSuppress);
  void Count(tl_uint32 bytes) { running_ += bytes; }
  void Check(tl_int32 written, tl_int32 expected);
  [[noreturn]] void LogicError();
  template <class F>
  void Grow(F f);

  TLSZ::TLSerializer* serializer_;
  TLIO::TLWriter* writer_;
  bool counting_ = false;
  bool suppress_ = false;
  TLUT::TLVector<Name> names_;
  tl_uint32 totalAllocation_ = 0;
  bool linearHeap_;
  TLUT::TLVector<tl_uint32> sizes_;
  tl_int32 current_ = -1;
  tl_uint32 running_ = 0;
  TLUT::TLVector<Enclosing> enclosing_;
  tl_uint32 nextSize_ = 0;
  tl_int32 passState_ = 0;
};

class TLBinArchiveLoader final : public TLSZ::TLArchiveLoader {
 public:
  // With rebuild set the reader is the serializer's second input, over which a
  // reader of the other byte order may be built.
  TLBinArchiveLoader(TLSZ::TLSerializer* serializer, TLIO::TLReader* reader, bool rebuild, TLKR::TLAllocator* heap,
                     bool linearHeap);
  ~TLBinArchiveLoader() override;
  bool ReadBool(bool& value) override;
  bool ReadWChar(tl_wchar& value) override;
  bool ReadFloat64(tl_float64& value) override;
  bool ReadFloat32(tl_float32& value) override;
  bool ReadChar(char& value) override;
  bool ReadUInt64(tl_uint64& value) override;
  bool ReadUInt32(tl_uint32& value) override;
  bool ReadUInt16(tl_uint16& value) override;
  bool ReadUInt8(tl_uint8& value) override;
  bool ReadInt64(tl_int64& value) override;
  bool ReadInt32(tl_int32& value) override;
  bool ReadInt16(tl_int16& value) override;
  bool ReadInt8(tl_int8& value) override;
  bool ReadNamedWString(const tl_wchar* name, TLTX::TLString& text) override;
  bool ReadNamedString(const tl_wchar* name, TLTX::TLBasicStringA& text) override;
  tl_int32 ReadPointer(tl_wchar* buffer, tl_uint32 capacity, tl_uint32& id) override;
  bool BeginSized(const tl_wchar* name, tl_uint32& count) override;
  bool BeginVersioned(const tl_wchar* name, tl_uint32& version) override;
  bool BeginElement(const tl_wchar* name) override;
  bool EndElement(const tl_wchar* name) override;
  bool EndNamedElement(const tl_wchar* name) override;
  bool BeginDocument(tl_uint32& delayedCount, tl_uint32& objectCount) override;
  bool EndDocument() override { return true; }
  void SuppressNextName() override { suppress_ = true; }
  TLKR::TLAllocator* GetAllocator() override;
  TLRF::TLRuntimeClass* GetNameClass(tl_int32 index) override;
  const tl_wchar* GetName(tl_int32 index) override;
  bool IsLateFormat() override;
  bool ReadBuffer(void* bytes, tl_uint32 length) override;
  void* ReadNewBuffer(tl_uint32 length, TLKR::TLAllocator* heap) override;

  tl_uint16 GetMajorVersion() const { return major_; }
  tl_uint16 GetMinorVersion() const { return minor_; }

 private:
  struct HeaderName {
    tl_wchar text[kTLBinNameCharacters + 1];
    TLRF::TLRuntimeClass* runtimeClass;
  };
  // Exactly count bytes of one value, in the reader's byte order; status 8 when short.
  void ReadValue(void* value, tl_int32 count);
  void ReadRaw(void* bytes, tl_int32 count);
  tl_uint32 ReadU32();
  tl_uint16 ReadU16();
  // The element name: inline text checked against the expected name (1.0) or an index.
  void ReadName(const tl_wchar* expected);
  template <class F>
  void Grow(F f);

  TLSZ::TLSerializer* serializer_;
  TLIO::TLReader* reader_;
  TLIO::TLEndianInputStreamReader* ordered_;
  TLIO::TLInputStreamReader* rebuildFrom_;
  TLIO::TLEndianInputStreamReader* rebuilt_ = nullptr;
  tl_uint64 position_ = 0;
  TLKR::TLAllocator* heap_;
  tl_uint16 major_ = 0;
  tl_uint16 minor_ = 0;
  TLUT::TLVector<HeaderName> names_;
  bool linearHeap_;
  bool suppress_ = false;
  tl_wchar rememberedName_[kTLBinNameCharacters + 1];
  tl_uint32 totalAllocation_ = 0;
  SelfDestructibleLinearHeap* linear_ = nullptr;
  bool sizesPresent_ = false;
  TLUT::TLVector<tl_uint32> expectedSizes_;
  TLUT::TLVector<tl_uint64> starts_;
};

}  // namespace TLSZD
