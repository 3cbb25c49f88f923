/*
 * Writes and reads the binary archive format, and supplies the linear heap on which loaded objects
 * can live. The saver goes through the same save calls twice: a counting pass collects names, body
 * sizes and the allocation total, then a writing pass emits them, so both passes must make the
 * same calls in the same order. The loader has to read the document header first, since the
 * version found there decides how names, pointers and body sizes are read. Short reads and writes
 * end the run through the serializer's Fail.
 */
#include "ClassLibrary/Extended/Serialize/detail/TLBinArchive.h"

#include <cstring>

#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"
#include "ClassLibrary/Extended/Serialize/TLSerializer.h"

namespace TLSZD {

// ------------------------------------------------------------------ linear heap

SelfDestructibleLinearHeap::SelfDestructibleLinearHeap(TLKR::TLAllocator* parent, tl_uint8* data, tl_uint32 size)
    : allocator_(this), parent_(parent), data_(data), size_(size) {
  mutex_.Create();
}

SelfDestructibleLinearHeap::~SelfDestructibleLinearHeap() { mutex_.Destroy(); }

// Object and data share one block. The object's size is rounded up to a multiple of 16 so that the
// data starts 16-aligned: 100 bytes would give (100 + 15) & ~15 = 112.
SelfDestructibleLinearHeap* SelfDestructibleLinearHeap::Create(TLKR::TLAllocator* parent, tl_uint32 size) {
  const tl_size header = (sizeof(SelfDestructibleLinearHeap) + 15) & ~static_cast<tl_size>(15);
  void* block = TLAllocate(header + size, 16, parent);
  if (!block) return nullptr;
  return new (block) SelfDestructibleLinearHeap(parent, static_cast<tl_uint8*>(block) + header, size);
}

// The parent is copied before the destructor runs, since it is needed to return the block. The
// lock must not be held here, because the destructor destroys the mutex.
void SelfDestructibleLinearHeap::Destroy() {
  TLKR::TLAllocator* parent = parent_;
  this->~SelfDestructibleLinearHeap();
  TLDeallocateToHeap(this, 16, parent);
}

// Gives up the owner's hold. While blocks are live the heap stays, and the Free of the last one
// destroys it. The decision is made under the lock, the destruction after it.
void SelfDestructibleLinearHeap::Release() {
  Lock();
  released_ = true;
  const bool empty = live_ == 0;
  Unlock();
  if (empty) Destroy();
}

// Moves top_ upwards and never reuses freed space. The alignment must be a power of two and
// applies to the offset from data_: with top_ 10, size 8 and alignment 8, start is (10 + 7) & ~7 =
// 16 and top_ becomes 24.
void* SelfDestructibleLinearHeap::AllocateAligned(tl_size size, tl_size alignment) {
  if (alignment == 0) alignment = 4;
  Lock();
  void* result = nullptr;
  const tl_size start = (top_ + alignment - 1) & ~(alignment - 1);
  // Comparing with the remaining room avoids start + size, which could wrap for a huge size.
  if (start <= size_ && size <= size_ - start) {
    result = data_ + start;
    top_ = static_cast<tl_uint32>(start + size);
    ++live_;
  }
  Unlock();
  return result;
}

// Only lowers the live count; the space stays used until the whole heap goes. A count of zero
// destroys the heap only after Release, so an owner can empty it and allocate again.
void SelfDestructibleLinearHeap::Free(void* block) {
  if (!block) return;
  Lock();
  const bool last = live_ != 0 && --live_ == 0 && released_;
  Unlock();
  if (last) Destroy();
}

// Tests against the whole data area, including the part not handed out yet.
bool SelfDestructibleLinearHeap::IsValidBlock(void* address) {
  const tl_uint8* p = static_cast<const tl_uint8*>(address);
  return p >= data_ && p < data_ + size_;
}

// ------------------------------------------------------------------------ saver

TLBinArchiveSaver::TLBinArchiveSaver(TLSZ::TLSerializer* serializer, TLIO::TLWriter* writer, TLKR::TLAllocator* heap,
                                     bool linearHeap)
    : serializer_(serializer), writer_(writer), names_(heap), linearHeap_(linearHeap), sizes_(heap), enclosing_(heap) {}

template <class F>
void TLBinArchiveSaver::Grow(F f) {
  if (!TLKR::TLAllocationTransaction::Run(static_cast<F&&>(f))) serializer_->Fail(TLSZ::kTLSerializeNoMemory);
}

// A wrong order of calls panics, whereas stream and memory trouble unwinds through Fail.
void TLBinArchiveSaver::LogicError() { TL_PANIC("Logic Error inside a library"); }

void TLBinArchiveSaver::Check(tl_int32 written, tl_int32 expected) {
  if (written != expected) serializer_->Fail(TLSZ::kTLSerializeShortWrite);
}

// Converts a name to the form kept in the table, cut to kTLBinNameCharacters. False is returned
// for a null name alone; an empty name succeeds with length 0.
bool TLBinArchiveSaver::Narrow(const tl_wchar* name, Name& out) {
  out.length = 0;
  out.text[0] = 0;
  if (!name) return false;
  tl_size length = TLWcslen(name);
  const tl_size written = TLTextEncode(kTLTextEncodingNative, out.text, kTLBinNameCharacters, name, &length);
  out.length = static_cast<tl_uint32>(written > kTLBinNameCharacters ? kTLBinNameCharacters : written);
  out.text[out.length] = 0;
  return true;
}

// Finds the name by linear search and answers its position plus one, so the third distinct name
// gets 3 and 0 stays free for "no table entry". The counting pass appends unknown names; in the
// writing pass an unknown name fails, because the table has already gone out with the header.
tl_uint16 TLBinArchiveSaver::NameIndex(const tl_wchar* name) {
  Name narrow;
  const bool present = Narrow(name, narrow);
  for (tl_uint32 i = 0; present && i < names_.size(); ++i) {
    if (names_[i].length == narrow.length && __builtin_memcmp(names_[i].text, narrow.text, narrow.length) == 0) {
      return static_cast<tl_uint16>(i + 1);
    }
  }
  if (!counting_ || !present) serializer_->Fail(TLSZ::kTLSerializeUnknownName);
  Grow([&] { names_.push_back(narrow); });
  return static_cast<tl_uint16>(names_.size());
}

// A suppression holds for one call and is used up even when it is not honoured. The pointer
// methods pass false, so their class name is written in any case. A suppressed name takes no bytes
// and does not enter the table.
void TLBinArchiveSaver::PutName(const tl_wchar* name, bool honourSuppress) {
  const bool suppressed = suppress_;
  suppress_ = false;
  if (honourSuppress && suppressed) return;
  const tl_uint16 index = NameIndex(name);
  if (counting_) {
    Count(2);
  } else {
    Check(writer_->WriteUInt16(index), 2);
  }
}

// Values carry no name, so they just drop a pending suppression. Bytes serves both as the counted
// size and as the result expected from the writer's method of the same name; the two passes would
// disagree if it were wrong.
#define GW_BIN_WRITE(Method, Type, Bytes)         \
  void TLBinArchiveSaver::Method(Type value) {    \
    suppress_ = false;                            \
    if (counting_) {                              \
      Count(Bytes);                               \
    } else {                                      \
      Check(writer_->Method(value), Bytes);       \
    }                                             \
  }
GW_BIN_WRITE(WriteBool, bool, 1)
GW_BIN_WRITE(WriteWChar, tl_wchar, 2)
GW_BIN_WRITE(WriteFloat64, tl_float64, 8)
GW_BIN_WRITE(WriteFloat32, tl_float32, 4)
GW_BIN_WRITE(WriteChar, char, 1)
GW_BIN_WRITE(WriteUInt64, tl_uint64, 8)
GW_BIN_WRITE(WriteUInt32, tl_uint32, 4)
GW_BIN_WRITE(WriteUInt16, tl_uint16, 2)
GW_BIN_WRITE(WriteUInt8, tl_uint8, 1)
GW_BIN_WRITE(WriteInt64, tl_int64, 8)
GW_BIN_WRITE(WriteInt32, tl_int32, 4)
GW_BIN_WRITE(WriteInt16, tl_int16, 2)
GW_BIN_WRITE(WriteInt8, tl_int8, 1)
#undef GW_BIN_WRITE

void TLBinArchiveSaver::WriteNamedWString(const tl_wchar* name, const tl_wchar* text) {
  PutName(name, true);
  // A null text is written as an empty one.
  const tl_uint32 length = text ? static_cast<tl_uint32>(TLWcslen(text)) : 0;
  if (counting_) {
    // Four bytes of length and two per unit, without a terminator: five units count 4 + 10 = 14.
    Count(4 + length * 2);
    return;
  }
  Check(writer_->WriteUInt32(length), 4);
  if (length) Check(writer_->WriteWChars(text, static_cast<tl_int32>(length)), static_cast<tl_int32>(length * 2));
}

void TLBinArchiveSaver::WriteNamedString(const tl_wchar* name, const char* text) {
  PutName(name, true);
  const tl_uint32 length = text ? static_cast<tl_uint32>(__builtin_strlen(text)) : 0;
  if (counting_) {
    Count(4 + length);
    return;
  }
  Check(writer_->WriteUInt32(length), 4);
  if (length) Check(writer_->WriteChars(text, static_cast<tl_int32>(length)), static_cast<tl_int32>(length));
}

// Differs from WritePointer in that the id follows even an empty class name.
void TLBinArchiveSaver::WritePointerRef(const tl_wchar* className, tl_uint32 id) {
  PutName(className, false);
  if (counting_) {
    Count(4);
  } else {
    Check(writer_->WriteUInt32(id), 4);
  }
}

void TLBinArchiveSaver::WritePointer(const tl_wchar* className, tl_uint32 id) {
  PutName(className, false);
  // The id is left out when the class name is empty.
  if (!className || className[0] == 0) return;
  if (counting_) {
    Count(4);
  } else {
    Check(writer_->WriteUInt32(id), 4);
  }
}

void TLBinArchiveSaver::BeginSized(const tl_wchar* name, tl_uint32 count) {
  PutName(name, true);
  if (counting_) {
    Count(4);
  } else {
    Check(writer_->WriteUInt32(count), 4);
  }
}

void TLBinArchiveSaver::BeginVersioned(const tl_wchar* name, tl_uint32 version) {
  // The size stands before the body in the stream, so a pass must have been chosen before a body
  // opens.
  if (passState_ == 0) LogicError();
  if (counting_) {
    // A new size record, covering its own name index, version and size.
    Grow([&] { enclosing_.push_back(Enclosing{current_, running_}); });
    // Records are added in the order the bodies open, with 0 holding the place until EndElement
    // knows the size. The writing pass takes them in that same order through nextSize_.
    Grow([&] { sizes_.push_back(0); });
    current_ = static_cast<tl_int32>(sizes_.size()) - 1;
    running_ = 0;
    PutName(name, true);
    Count(8);
    return;
  }
  PutName(name, true);
  // Running out of records means that the writing pass opened more bodies than were counted.
  if (nextSize_ >= sizes_.size()) LogicError();
  Check(writer_->WriteUInt32(version), 4);
  Check(writer_->WriteUInt32(sizes_[nextSize_++]), 4);
}

void TLBinArchiveSaver::BeginElement(const tl_wchar* name) { PutName(name, true); }

// Closes the innermost size record of the counting pass, so it must pair with BeginVersioned;
// BeginElement opens no record. The inner size is added to the outer body: 20 bytes counted before
// an inner body of 30 continue at 50.
void TLBinArchiveSaver::EndElement(const tl_wchar*) {
  if (!counting_ || enclosing_.empty()) return;
  const tl_uint32 size = running_;
  sizes_[static_cast<tl_uint32>(current_)] = size;
  const Enclosing outer = enclosing_.back();
  enclosing_.pop_back();
  current_ = outer.index;
  running_ = outer.running + size;
}

// The state goes from 0 to 1 to 2 and not back, so a saver serves one document. Skipping or
// repeating the counting pass panics.
void TLBinArchiveSaver::SetCountingPass(bool counting) {
  if (counting) {
    if (passState_ != 0) LogicError();
    passState_ = 1;
    counting_ = true;
  } else {
    if (passState_ != 1) LogicError();
    passState_ = 2;
    counting_ = false;
    nextSize_ = 0;
  }
}

// Adds the object as the linear heap would place it, with the same default alignment of 4. A total
// of 13, then size 20 at alignment 4, gives 16 + 20 = 36.
void TLBinArchiveSaver::AddAllocation(tl_uint32 size, tl_uint32 alignment) {
  if (!counting_) return;
  if (alignment == 0) alignment = 4;
  totalAllocation_ = ((totalAllocation_ + alignment - 1) / alignment) * alignment + size;
}

void TLBinArchiveSaver::BeginDocument(tl_uint32 delayedCount, tl_uint32 objectCount) {
  // Nothing is counted for the header. It has to wait for the writing pass, since the total and
  // the name table are complete only after counting.
  if (counting_) return;
  static const char kMagic[] = "TLsE";
  for (tl_uint32 i = 0; i < 4; ++i) Check(writer_->WriteChar(kMagic[i]), 1);
  // The loader reads this byte and drops it. Major version 3 and minor version 0 follow as 16-bit
  // values.
  Check(writer_->WriteInt8(1), 1);
  Check(writer_->WriteInt16(3), 2);
  Check(writer_->WriteInt16(0), 2);
  Check(writer_->WriteInt32(static_cast<tl_int32>(totalAllocation_)), 4);
  Check(writer_->WriteInt32(static_cast<tl_int32>(delayedCount)), 4);
  Check(writer_->WriteInt32(static_cast<tl_int32>(objectCount)), 4);
  // The table's order defines the indices used in the body, so it must be written exactly as
  // collected.
  Check(writer_->WriteInt16(static_cast<tl_int16>(names_.size())), 2);
  for (const Name& name : names_) {
    Check(writer_->WriteInt32(static_cast<tl_int32>(name.length)), 4);
    for (tl_uint32 i = 0; i < name.length; ++i) Check(writer_->WriteChar(name.text[i]), 1);
  }
}

void TLBinArchiveSaver::WriteBuffer(const void* bytes, tl_uint32 length) {
  // Raw blocks are outside the byte accounting of the body sizes.
  if (counting_ || length == 0) return;
  Check(writer_->WriteBytes(bytes, static_cast<tl_int32>(length)), static_cast<tl_int32>(length));
}

// ----------------------------------------------------------------------- loader

TLBinArchiveLoader::TLBinArchiveLoader(TLSZ::TLSerializer* serializer, TLIO::TLReader* reader, bool rebuild,
                                       TLKR::TLAllocator* heap, bool linearHeap)
    : serializer_(serializer),
      reader_(reader),
      ordered_(dynamic_cast<TLIO::TLEndianInputStreamReader*>(reader)),
      rebuildFrom_(rebuild ? dynamic_cast<TLIO::TLInputStreamReader*>(reader) : nullptr),
      heap_(heap),
      names_(heap),
      linearHeap_(linearHeap),
      expectedSizes_(heap),
      starts_(heap) {
  rememberedName_[0] = 0;
}

// Deletes the reader built for the other byte order, if there is one; the reader passed in is left
// alone.
TLBinArchiveLoader::~TLBinArchiveLoader() {
  if (rebuilt_) TLDeleteToHeap(rebuilt_, heap_);
  // Objects made on the linear heap outlive the loader; the heap goes with the last.
  if (linear_) linear_->Release();
}

template <class F>
void TLBinArchiveLoader::Grow(F f) {
  if (!TLKR::TLAllocationTransaction::Run(static_cast<F&&>(f))) serializer_->Fail(TLSZ::kTLSerializeNoMemory);
}

// Reads one number, through the reader that knows the byte order when there is one. position_ must
// advance by what was read, because EndElement measures bodies with it.
void TLBinArchiveLoader::ReadValue(void* value, tl_int32 count) {
  const tl_int32 n = ordered_ ? ordered_->ReadOrdered(value, count) : reader_->ReadBytes(value, count);
  if (n != count) serializer_->Fail(TLSZ::kTLSerializeMissing);
  position_ += static_cast<tl_uint64>(count);
}

void TLBinArchiveLoader::ReadRaw(void* bytes, tl_int32 count) {
  // Byte runs keep their order whatever the byte order of the numbers.
  if (reader_->ReadBytes(bytes, count) != count) serializer_->Fail(TLSZ::kTLSerializeMissing);
  position_ += static_cast<tl_uint64>(count);
}

tl_uint32 TLBinArchiveLoader::ReadU32() {
  tl_uint32 v = 0;
  ReadValue(&v, 4);
  return v;
}

tl_uint16 TLBinArchiveLoader::ReadU16() {
  tl_uint16 v = 0;
  ReadValue(&v, 2);
  return v;
}

// The size of Type has to match the byte count the saver uses for the method's counterpart. The
// result is true whenever the call returns, since a short read unwinds.
#define GW_BIN_READ(Method, Type)                   \
  bool TLBinArchiveLoader::Method(Type& value) {    \
    suppress_ = false;                              \
    ReadValue(&value, sizeof(Type));                \
    return true;                                    \
  }
GW_BIN_READ(ReadWChar, tl_wchar)
GW_BIN_READ(ReadFloat64, tl_float64)
GW_BIN_READ(ReadFloat32, tl_float32)
GW_BIN_READ(ReadChar, char)
GW_BIN_READ(ReadUInt64, tl_uint64)
GW_BIN_READ(ReadUInt32, tl_uint32)
GW_BIN_READ(ReadUInt16, tl_uint16)
GW_BIN_READ(ReadUInt8, tl_uint8)
GW_BIN_READ(ReadInt64, tl_int64)
GW_BIN_READ(ReadInt32, tl_int32)
GW_BIN_READ(ReadInt16, tl_int16)
GW_BIN_READ(ReadInt8, tl_int8)
#undef GW_BIN_READ

bool TLBinArchiveLoader::ReadBool(bool& value) {
  suppress_ = false;
  // Read through a byte, because storing an arbitrary byte directly in a bool could give it an
  // invalid value.
  tl_uint8 byte = 0;
  ReadValue(&byte, 1);
  value = byte != 0;
  return true;
}

// Mirrors the saver's PutName: a suppressed name is not in the stream, so nothing is read. Outside
// major version 1 the two-byte index is read and dropped without a comparison.
void TLBinArchiveLoader::ReadName(const tl_wchar* expected) {
  if (suppress_) {
    suppress_ = false;
    return;
  }
  if (major_ != 1) {
    ReadU16();
    return;
  }
  // Format 1.0: the name is stored inline and must be the expected one.
  const tl_uint32 count = ReadU32();
  const tl_size expectedLength = expected ? TLWcslen(expected) : 0;
  bool same = count == expectedLength;
  for (tl_uint32 i = 0; i < count; ++i) {
    tl_wchar c = 0;
    ReadValue(&c, 2);
    // Equal lengths keep i within expected. A null expected name has length 0, so it matches an
    // empty stored name and is never indexed.
    if (same && c != expected[i]) same = false;
  }
  if (!same) serializer_->Fail(TLSZ::kTLSerializeNameMismatch);
}

namespace {

// Characters of a text whose stored length is not trusted: room is made as they arrive,
// a piece at a time, so a false length ends with the stream instead of a huge block.
constexpr tl_uint32 kTextPiece = 4096;

// Owns its block and frees it in the destructor, so a Fail in the middle of a read leaks nothing.
// A pointer from Next or Reserve holds only until the block grows again.
template <class C>
class TextBlock {
 public:
  TextBlock(TLKR::TLAllocator* heap, TLSZ::TLSerializer* serializer) : heap_(heap), serializer_(serializer) {}
  TextBlock(const TextBlock&) = delete;
  TextBlock& operator=(const TextBlock&) = delete;
  ~TextBlock() {
    if (block_) TLDeallocateToHeap(block_, heap_);
  }
  // Room for one more character.
  C* Next() { return Reserve(1); }
  // Room for count more characters, counted as used.
  C* Reserve(tl_uint32 count) {
    const tl_size need = used_ + count + 1;  // and the terminator
    if (need > capacity_) {
      // Capacity doubles from 4096 characters. With 4095 used, one more needs 4097 including the
      // terminator, and the block grows to 8192.
      tl_size grown = capacity_ ? capacity_ * 2 : kTextPiece;
      while (grown < need) grown *= 2;
      C* bigger = static_cast<C*>(TLAllocate(grown * sizeof(C), alignof(C), heap_));
      if (!bigger) serializer_->Fail(TLSZ::kTLSerializeNoMemory);
      if (used_) std::memcpy(bigger, block_, used_ * sizeof(C));
      if (block_) TLDeallocateToHeap(block_, heap_);
      block_ = bigger;
      capacity_ = grown;
    }
    C* at = block_ + used_;
    used_ += count;
    return at;
  }
  const C* Terminated() {
    // Reserving nothing still makes room for the terminator, so an empty text gets a block too and
    // not a null pointer.
    Reserve(0);
    block_[used_] = 0;
    return block_;
  }

 private:
  TLKR::TLAllocator* heap_;
  TLSZ::TLSerializer* serializer_;
  C* block_ = nullptr;
  tl_size used_ = 0;
  tl_size capacity_ = 0;
};

}  // namespace

bool TLBinArchiveLoader::ReadNamedWString(const tl_wchar* name, TLTX::TLString& text) {
  ReadName(name);
  const tl_uint32 length = ReadU32();
  // The length is the file's word only: the block grows as the characters arrive.
  TextBlock<tl_wchar> block(heap_, serializer_);
  for (tl_uint32 i = 0; i < length; ++i) ReadValue(block.Next(), 2);
  text.assign(block.Terminated(), length);
  return true;
}

bool TLBinArchiveLoader::ReadNamedString(const tl_wchar* name, TLTX::TLBasicStringA& text) {
  ReadName(name);
  const tl_uint32 length = ReadU32();
  TextBlock<char> block(heap_, serializer_);
  // A length of 10000 is read as 4096, 4096 and 1808 bytes. Small pieces also keep the count
  // within the signed parameter of ReadRaw.
  for (tl_uint32 done = 0; done < length;) {
    const tl_uint32 piece = length - done < kTextPiece ? length - done : kTextPiece;
    ReadRaw(block.Reserve(piece), static_cast<tl_int32>(piece));
    done += piece;
  }
  text.assign(block.Terminated(), length);
  return true;
}

// Returns an index into the name table, or 0 when the class name was copied into the buffer.
// TLReadPointerHeader chooses between table and lookup by this result.
tl_int32 TLBinArchiveLoader::ReadPointer(tl_wchar* buffer, tl_uint32 capacity, tl_uint32& id) {
  id = 0;
  if (major_ == 1) {
    suppress_ = false;
    const tl_uint32 count = ReadU32();
    // A class name the caller's buffer cannot hold is a mismatch, never cut.
    if (!buffer || count >= capacity) serializer_->Fail(TLSZ::kTLSerializeNameMismatch);
    for (tl_uint32 i = 0; i < count; ++i) ReadValue(&buffer[i], 2);
    buffer[count] = 0;
    // A pointer without a name is null and has no id.
    if (count != 0) id = ReadU32();
    return 0;
  }
  // In format 2.0 a suppressed pointer stores just its id. Its class name is the one
  // EndNamedElement remembered last, as with the later items of a pointer vector.
  if (major_ == 2 && minor_ == 0 && suppress_) {
    suppress_ = false;
    if (!buffer || TLWcslen(rememberedName_) >= capacity) serializer_->Fail(TLSZ::kTLSerializeNameMismatch);
    for (tl_uint32 i = 0;; ++i) {
      buffer[i] = rememberedName_[i];
      if (!buffer[i]) break;
    }
    id = ReadU32();
    return 0;
  }
  // In the other formats the index is present even under suppression, so the flag is cleared
  // without skipping the read.
  suppress_ = false;
  const tl_uint16 index = ReadU16();
  id = ReadU32();
  return index;
}

bool TLBinArchiveLoader::BeginSized(const tl_wchar* name, tl_uint32& count) {
  ReadName(name);
  count = ReadU32();
  return true;
}

bool TLBinArchiveLoader::BeginVersioned(const tl_wchar* name, tl_uint32& version) {
  // Taken before the name, because the stored size covers the name index, the version and the size
  // field as well.
  const tl_uint64 start = position_;
  ReadName(name);
  version = ReadU32();
  if (sizesPresent_) {
    const tl_uint32 size = ReadU32();
    Grow([&] { starts_.push_back(start); });
    Grow([&] { expectedSizes_.push_back(size); });
  }
  return true;
}

bool TLBinArchiveLoader::BeginElement(const tl_wchar* name) {
  ReadName(name);
  return true;
}

// Brings the stream to the end of the body even when the class read less than was saved: with size
// 40 and 30 bytes consumed, 10 are skipped. Formats without sizes have nothing to correct.
bool TLBinArchiveLoader::EndElement(const tl_wchar*) {
  if (!sizesPresent_ || expectedSizes_.empty()) return true;
  const tl_uint32 size = expectedSizes_.back();
  const tl_uint64 start = starts_.back();
  expectedSizes_.pop_back();
  starts_.pop_back();
  const tl_uint64 consumed = position_ - start;
  if (consumed < size) {
    // What the class did not read is skipped.
    const tl_uint32 rest = static_cast<tl_uint32>(size - consumed);
    TLIO::TLReader* reader = ordered_ ? ordered_ : reader_;
    if (reader->Skip(rest) != static_cast<tl_int64>(rest)) serializer_->Fail(TLSZ::kTLSerializeNoMemory);
    // Skipped bytes count as consumed; otherwise an enclosing body would come out short and skip
    // them a second time.
    position_ += rest;
  }
  return true;
}

// Keeps the name for ReadPointer's suppressed case in format 2.0, cut to the buffer's length. A
// null name is remembered as empty.
bool TLBinArchiveLoader::EndNamedElement(const tl_wchar* name) {
  if (major_ == 2 && minor_ == 0) {
    tl_uint32 i = 0;
    for (; name && name[i] && i < kTLBinNameCharacters; ++i) rememberedName_[i] = name[i];
    rememberedName_[i] = 0;
  }
  return true;
}

// Returns false when the first four bytes are not one of the known marks, so the caller can tell a
// foreign stream from a damaged one; later trouble unwinds through Fail.
bool TLBinArchiveLoader::BeginDocument(tl_uint32& delayedCount, tl_uint32& objectCount) {
  delayedCount = 0;
  objectCount = 0;
  char magic[4] = {};
  const tl_int32 n = reader_->ReadBytes(magic, 4);
  if (n < 4 || magic[0] != 'T' || magic[1] != 'L') return false;
  position_ += 4;
  // This mark stands for format 1.0, whose header ends here: it has no version numbers and no name
  // table, and names are stored inline.
  if (magic[2] == 'S' && magic[3] == 'e') {
    major_ = 1;
    minor_ = 0;
    return true;
  }
  if (magic[2] == 's' && magic[3] == 'E') {
    tl_uint8 order = 0;
    ReadRaw(&order, 1);
  } else if (!(magic[2] == 'S' && magic[3] == 'E')) {
    return false;
  }
  tl_uint16 major = ReadU16();
  // A small version number read in the wrong order lands in the high byte: 3 arrives as 0x0300, or
  // 768. The new reader takes over before the minor version is read, and the swap below turns 768
  // back into 3.
  if (major > 255) {
    // Written in the other byte order: read on through a reader of that order.
    if (!rebuildFrom_) serializer_->Fail(TLSZ::kTLSerializeMissing);
    const tl_int32 opposite = ordered_ && ordered_->GetByteOrder() != 1 ? 1 : 0;
    void* memory = TLAllocate(sizeof(TLIO::TLEndianInputStreamReader), alignof(TLIO::TLEndianInputStreamReader), heap_);
    if (!memory) serializer_->Fail(TLSZ::kTLSerializeNoMemory);
    rebuilt_ = new (memory) TLIO::TLEndianInputStreamReader(*rebuildFrom_, opposite);
    ordered_ = rebuilt_;
    reader_ = rebuilt_;
    major = static_cast<tl_uint16>(major >> 8 | major << 8);
  }
  major_ = major;
  minor_ = ReadU16();
  // Accepts 2.0 to 2.3 and each minor version of 3. The flags below follow what the header gained:
  // the allocation total from 2.2, the two counts from 2.3 and body sizes from 3.
  if (!((major_ == 2 && minor_ <= 3) || major_ == 3)) serializer_->Fail(TLSZ::kTLSerializeBadVersion);
  sizesPresent_ = major_ >= 3;
  const bool from22 = major_ >= 3 || minor_ >= 2;
  const bool from23 = major_ >= 3 || minor_ >= 3;
  if (from22) {
    totalAllocation_ = ReadU32();
    // Without a total, or when no linear heap was asked for, GetAllocator falls back to the
    // serializer's heap.
    if (totalAllocation_ != 0 && linearHeap_) {
      linear_ = SelfDestructibleLinearHeap::Create(serializer_->GetHeap(), totalAllocation_);
      if (!linear_) serializer_->Fail(TLSZ::kTLSerializeNoMemory);
    }
  }
  if (from23) {
    delayedCount = ReadU32();
    objectCount = ReadU32();
  }
  const tl_uint16 count = ReadU16();
  // The count has 16 bits, so at most 65535 entries are reserved whatever the stream says.
  Grow([&] { names_.reserve(count); });
  for (tl_uint32 i = 0; i < count; ++i) {
    const tl_uint32 length = ReadU32();
    // The writer never stores a name longer than the table keeps.
    if (length > kTLBinNameCharacters) serializer_->Fail(TLSZ::kTLSerializeMissing);
    char narrow[kTLBinNameCharacters + 1];
    if (length) ReadRaw(narrow, static_cast<tl_int32>(length));
    HeaderName entry;
    tl_size consumed = length;
    const tl_size wide = TLTextDecode(kTLTextEncodingNative, entry.text, kTLBinNameCharacters, narrow, &consumed);
    entry.text[wide > kTLBinNameCharacters ? kTLBinNameCharacters : wide] = 0;
    // Classes are looked up once per name here, so a pointer later needs just its index. An empty
    // name has no class.
    entry.runtimeClass = entry.text[0] ? TLRF::TLRuntimeClass::FindByName(entry.text) : nullptr;
    Grow([&] { names_.push_back(entry); });
  }
  return true;
}

TLKR::TLAllocator* TLBinArchiveLoader::GetAllocator() {
  return linear_ ? linear_->GetAllocator() : serializer_->GetHeap();
}

// Indices start at 1; 0 and values beyond the table give null, which callers must expect.
TLRF::TLRuntimeClass* TLBinArchiveLoader::GetNameClass(tl_int32 index) {
  if (index <= 0 || static_cast<tl_uint32>(index) > names_.size()) return nullptr;
  return names_[static_cast<tl_uint32>(index) - 1].runtimeClass;
}

const tl_wchar* TLBinArchiveLoader::GetName(tl_int32 index) {
  if (index <= 0 || static_cast<tl_uint32>(index) > names_.size()) return nullptr;
  return names_[static_cast<tl_uint32>(index) - 1].text;
}

// Holds for 2.3 and for majors from 4 on; major 3 is not among them.
bool TLBinArchiveLoader::IsLateFormat() { return (major_ == 2 && minor_ >= 3) || major_ >= 4; }

bool TLBinArchiveLoader::ReadBuffer(void* bytes, tl_uint32 length) {
  if (length == 0) return true;
  // A larger length would not fit the signed count passed to ReadBytes.
  if (length > 0x7FFFFFFFu) serializer_->Fail(TLSZ::kTLSerializeMissing);
  // Raw blocks are not counted as consumed: the body sizes leave them out.
  const tl_int32 n = reader_->ReadBytes(bytes, static_cast<tl_int32>(length));
  if (n != static_cast<tl_int32>(length)) serializer_->Fail(TLSZ::kTLSerializeMissing);
  return true;
}

// Gathers the bytes in a staging block first and takes the exact block from the caller's heap only
// when all have arrived, so a false length costs that heap nothing. If that last allocation fails
// the result is null, not an unwound run, and the bytes are already consumed. The caller owns the
// block.
void* TLBinArchiveLoader::ReadNewBuffer(tl_uint32 length, TLKR::TLAllocator* heap) {
  if (length > 0x7FFFFFFFu) serializer_->Fail(TLSZ::kTLSerializeMissing);
  TextBlock<tl_uint8> staged(heap_, serializer_);
  for (tl_uint32 done = 0; done < length;) {
    const tl_uint32 piece = length - done < kTextPiece * 16 ? length - done : kTextPiece * 16;
    ReadBuffer(staged.Reserve(piece), piece);
    done += piece;
  }
  void* block = TLAllocate(length, 1, heap);
  if (block) std::memcpy(block, staged.Terminated(), length);
  return block;
}

}  // namespace TLSZD
