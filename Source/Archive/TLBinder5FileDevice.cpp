/*
 * Serves files packed into one large data file, found by hashing the path in a table kept in
 * memory. Mounting opens the data file, loads and checks the header, then registers the device
 * under a mount name. Opening a path looks up its entry and yields an operator that holds only an
 * offset, a size and its own position. All operators of a device read through its single data
 * stream, so seek and read happen together under a lock. Each operator holds a reference on the
 * device, which keeps the stream and table alive while it exists.
 */
#include "Source/Archive/TLBinder5FileDevice.h"

#include <cstring>

#include "ClassLibrary/Core/IO/Binder/TLBinderIO.h"
#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLIO {

namespace {

const char kOperatorSource[] = "..\\Source\\TLBinder5FileOperator";

// Operations the archive does not offer stop the program, naming their own line.
[[noreturn]] void Unsupported(tl_int32 line) { TLPanic(kOperatorSource, line, "error!!!(%d)", line); }

// A bucket record is two 32-bit values: the number of entries, then the header offset of the first
// one.
constexpr tl_uint32 kBucketRecordSize = 8;
// An entry is a 32-bit path hash, a 32-bit size and a 64-bit offset into the data file.
constexpr tl_uint32 kEntryRecordSize = 16;

}  // namespace

// Hashes what follows the first colon, so the mount name does not affect the result. A null path
// or one without a colon fails and leaves the output alone; nothing after the colon gives hash 0.
// Capitals A to Z and backslashes are folded first, so x:\A and x:/a agree: 47 * 37 + 97 = 1836.
bool TLBinder5PathHash(const tl_wchar* path, tl_uint32* hash) {
  if (!path) return false;
  const tl_wchar* p = path;
  while (*p && *p != u':') ++p;
  if (*p != u':') return false;
  tl_uint32 h = 0;
  for (++p; *p; ++p) {
    tl_uint32 u = static_cast<tl_uint16>(*p);
    if (u >= 0x41 && u <= 0x5A) {
      u += 32;
    } else if (u == 0x5C) {
      u = 0x2F;
    }
    // Overflow wraps modulo 2^32, which is part of the hash; a wider type would no longer match
    // the stored values.
    h = h * 37u + u;
  }
  *hash = h;
  return true;
}

// ---- device ----

TLBinder5FileDevice::TLBinder5FileDevice(TLKR::TLAllocator* heap)
    : heap_(heap ? heap : TLGetDefaultHeap()), dataFile_(heap_) {}

TLBinder5FileDevice::~TLBinder5FileDevice() {
  // The stream reads through dataFile_, so it is closed before the members are destroyed.
  dataStream_.Close();
  FreeHeader();
}

// A null header_ is the sign for an empty device that the lookups test, so it must be cleared
// together with the buffer. Calling this twice is harmless.
void TLBinder5FileDevice::FreeHeader() {
  if (header_) TLDeallocateToHeap(header_, heap_);
  header_ = nullptr;
  headerSize_ = 0;
  bucketCount_ = 0;
  bucketTable_ = 0;
}

bool TLBinder5FileDevice::OpenData(const tl_wchar* dataPath) {
  dataFile_.Open(dataPath, 0, 0, false);
  dataStream_.Open(&dataFile_, false);
  return dataStream_.IsOpen();
}

// Keeps the header from kHeaderFixedSize onward; the fixed part is read into a local and dropped.
// Offsets in the format count from the start of the file, so every use of one subtracts
// kHeaderFixedSize before indexing header_. A failed read leaves the device without a header,
// since the old one is freed first.
bool TLBinder5FileDevice::ReadHeader(TLInputStream& stream) {
  FreeHeader();
  tl_uint8 fixed[kHeaderFixedSize];
  if (TLReadFully(stream, fixed, kHeaderFixedSize) < kHeaderFixedSize) return false;
  if (std::memcmp(fixed, "BHD5", 4) != 0 || fixed[4] != 0xFF) return false;
  const tl_uint32 size = LoadU32(fixed + 12);
  const tl_uint32 buckets = LoadU32(fixed + 16);
  const tl_uint32 table = LoadU32(fixed + 20);
  // The steps of the format read nothing of this; a header that cannot be used as it
  // stands is refused rather than read outside its buffer or divided by zero.
  if (size < kHeaderFixedSize || buckets == 0) return false;
  // The product is taken in 64 bits: 0x20000000 buckets of 8 bytes would wrap to 0 in 32 bits and
  // pass the check.
  if (table < kHeaderFixedSize || table + static_cast<tl_uint64>(buckets) * kBucketRecordSize > size) return false;
  const tl_uint32 rest = size - kHeaderFixedSize;
  // A file shorter than its size field: refused before its size is allocated.
  if (stream.GetRemaining() < rest) return false;
  tl_uint8* buffer = static_cast<tl_uint8*>(TLAllocate(rest, 4, heap_));
  if (!buffer) return false;
  bool ok = TLReadFully(stream, buffer, rest) == rest;
  // Checks the entry range of every bucket once, so that lookups can walk the entries without
  // bounds checks. An empty bucket still needs a start offset inside the header.
  for (tl_uint32 b = 0; ok && b < buckets; ++b) {
    const tl_uint8* record = buffer + (table - kHeaderFixedSize) + b * kBucketRecordSize;
    const tl_uint32 count = LoadU32(record);
    const tl_uint32 first = LoadU32(record + 4);
    ok = first >= kHeaderFixedSize && first + static_cast<tl_uint64>(count) * kEntryRecordSize <= size;
  }
  if (!ok) {
    TLDeallocateToHeap(buffer, heap_);
    return false;
  }
  // The members are set only after all checks have passed, so a half-checked table never becomes
  // visible.
  header_ = buffer;
  headerSize_ = size;
  bucketCount_ = buckets;
  bucketTable_ = table;
  return true;
}

// The hash picks the bucket by remainder, for example 1836 with 7 buckets goes to bucket 2, and
// the full hash then picks the entry. Names are not compared, so the first entry with an equal
// hash wins. On a miss the outputs stay untouched.
bool TLBinder5FileDevice::FindEntry(const tl_wchar* path, tl_uint64* offset, tl_uint32* size) {
  tl_uint32 hash = 0;
  if (!header_ || !TLBinder5PathHash(path, &hash)) return false;
  const tl_uint8* bucket = header_ + (bucketTable_ - kHeaderFixedSize) + (hash % bucketCount_) * kBucketRecordSize;
  const tl_uint32 count = LoadU32(bucket);
  const tl_uint8* entry = header_ + (LoadU32(bucket + 4) - kHeaderFixedSize);
  for (tl_uint32 i = 0; i < count; ++i, entry += kEntryRecordSize) {
    if (LoadU32(entry) == hash) {
      *size = LoadU32(entry + 4);
      *offset = LoadU64(entry + 8);
      return true;
    }
  }
  return false;
}

// Compares the table with the actual length of the data file and changes nothing. A length of zero
// or less counts as an empty file.
tl_uint32 TLBinder5FileDevice::CountEntriesPastData() {
  if (!header_) return 0;
  const tl_int64 length = dataFile_.GetSize();
  const tl_uint64 dataSize = length > 0 ? static_cast<tl_uint64>(length) : 0;
  tl_uint32 past = 0;
  for (tl_uint32 b = 0; b < bucketCount_; ++b) {
    const tl_uint8* bucket = header_ + (bucketTable_ - kHeaderFixedSize) + b * kBucketRecordSize;
    const tl_uint32 count = LoadU32(bucket);
    const tl_uint8* entry = header_ + (LoadU32(bucket + 4) - kHeaderFixedSize);
    for (tl_uint32 i = 0; i < count; ++i, entry += kEntryRecordSize) {
      const tl_uint64 offset = LoadU64(entry + 8);
      const tl_uint64 size = LoadU32(entry + 4);
      // Subtracting avoids the overflow that offset + size could have. With 100 bytes of data,
      // offset 90 and size 10 fit, while size 11 is counted.
      if (offset > dataSize || size > dataSize - offset) ++past;
    }
  }
  return past;
}

bool TLBinder5FileDevice::Contains(const tl_wchar* path) {
  tl_uint64 offset = 0;
  tl_uint32 size = 0;
  return FindEntry(path, &offset, &size);
}

// Returns null when the archive has no such entry. The offset and size are copied into the
// operator, so later reads need no lookup.
TLFileOperator* TLBinder5FileDevice::CreateOperator(TLWString& path, const tl_wchar*, void* owner,
                                                    TLKR::TLAllocator* heap, bool) {
  tl_uint64 offset = 0;
  tl_uint32 size = 0;
  if (!FindEntry(path.c_str(), &offset, &size)) return nullptr;
  if (!heap) heap = heap_;
  TLBinder5FileOperator* op = new (alignof(TLBinder5FileOperator), heap)
      TLBinder5FileOperator(path.c_str(), this, owner, heap, offset, size, 0);
  return op;
}

// The path is ignored; the answer describes the data file as a whole.
tl_int32 TLBinder5FileDevice::QueryStatus(const tl_wchar*, tl_uint32 flags) {
  return TLQueryFileStatus(dataFile_.GetPath().c_str(), flags);
}

tl_int32 TLBinder5FileDevice::ReadAt(tl_uint64 offset, void* buffer, tl_int32 count, tl_int32* status) {
  // The stream has one position for all operators. Without the lock another thread could move it
  // between the seek and the read.
  TLScopedLock lock(readLock_);
  // Offsets beyond the stream's signed range cannot be reached.
  if (offset > 0x7FFFFFFFFFFFFFFFull) {
    *status = kTLIOFailure;
    return -1;
  }
  const tl_int64 target = static_cast<tl_int64>(offset);
  // Sequential reads find the stream already in place and skip the seek.
  if (dataStream_.Tell() != target && !dataStream_.Seek(target, 0)) {
    *status = dataStream_.GetLastError();
    return -1;
  }
  const tl_int32 n = dataStream_.Read(buffer, count);
  *status = dataStream_.GetLastError();
  return n;
}

// ---- operator ----

TLBinder5FileOperator::TLBinder5FileOperator(const tl_wchar* path, TLBinder5FileDevice* device, void* owner,
                                             TLKR::TLAllocator* heap, tl_uint64 dataOffset, tl_uint32 size,
                                             tl_uint32 position)
    : TLFileOperator(path, device, owner, heap), dataOffset_(dataOffset), size_(size), position_(position) {
  // Paired with the Release in the destructor, so the device outlives its operators.
  device->AddRef();
}

TLBinder5FileOperator::~TLBinder5FileOperator() {
  if (device_) device_->Release();
}

// The copy starts at the current position but moves on its own afterwards, and its constructor
// takes another reference on the device.
TLFileOperator* TLBinder5FileOperator::Clone() {
  return new (alignof(TLBinder5FileOperator), heap_)
      TLBinder5FileOperator(path_.c_str(), Device(), owner_, heap_, dataOffset_, size_, position_);
}

TLDateTime TLBinder5FileOperator::GetLastAccessTime() { return Device()->GetDataFile().GetLastAccessTime(); }
TLDateTime TLBinder5FileOperator::GetLastWriteTime() { return Device()->GetDataFile().GetLastWriteTime(); }

// The device already holds the data file open, so opening only rewinds; the flags have no effect.
bool TLBinder5FileOperator::Open(tl_uint32) {
  position_ = 0;
  return true;
}

// Always succeeds, holding the position between 0 and the size. With size 100 and position 40,
// moving by -50 from the current position gives 0, and -10 from the end gives 90. An unknown
// origin keeps the position.
bool TLBinder5FileOperator::Seek(bool, tl_int64 offset, tl_int32 origin) {
  // Positions are 32-bit: clamping the offset first keeps the sums below from overflowing.
  constexpr tl_int64 kReach = tl_int64{1} << 33;
  if (offset > kReach) offset = kReach;
  if (offset < -kReach) offset = -kReach;
  tl_int64 target = position_;
  if (origin == 0) {
    target = offset;
  } else if (origin == 1) {
    target = static_cast<tl_int64>(position_) + offset;
  } else if (origin == 2) {
    target = static_cast<tl_int64>(size_) + offset;
  }
  if (target < 0) target = 0;
  if (target > static_cast<tl_int64>(size_)) target = size_;
  position_ = static_cast<tl_uint32>(target);
  status_ = 0;
  return true;
}

tl_int32 TLBinder5FileOperator::Read(void* buffer, tl_int32 count) {
  // The end is reported as -1 with status 0, which sets it apart from a failure. This test comes
  // first, so even a zero count returns -1 there.
  if (position_ >= size_) {
    status_ = 0;
    return -1;
  }
  if (count <= 0) {
    status_ = count == 0 ? 0 : kTLIOFailure;
    return count == 0 ? 0 : -1;
  }
  const tl_uint32 left = size_ - position_;
  // left fits when it is not above count.
  const tl_int32 n = static_cast<tl_uint32>(count) < left ? count : static_cast<tl_int32>(left);
  tl_int32 status = 0;
  const tl_int32 result = Device()->ReadAt(dataOffset_ + position_, buffer, n, &status);
  // Advances by what was really read, so a short read can be continued and a failed one can be
  // retried from the same place.
  if (result >= 0) position_ += static_cast<tl_uint32>(result);
  status_ = status;
  return result;
}

// From here on each operation passes its own fixed number, which tells in the panic message which
// one was called. Unsupported does not return, so the functions with a result need no return
// statement.
void TLBinder5FileOperator::CreateEnumerator(TLFileEnumerator&) { Unsupported(105); }
tl_int32 TLBinder5FileOperator::GetMaxTransferSize() { Unsupported(175); }
void TLBinder5FileOperator::Truncate() { Unsupported(182); }
bool TLBinder5FileOperator::SetReadOnly(bool) { Unsupported(219); }
tl_int32 TLBinder5FileOperator::Write(const void*, tl_int32) { Unsupported(324); }
tl_uint32 TLBinder5FileOperator::GetBufferAlignment() { Unsupported(337); }
tl_uint32 TLBinder5FileOperator::GetSizeAlignment() { Unsupported(350); }
bool TLBinder5FileOperator::ReadAsync(void*, tl_int32) { Unsupported(366); }
bool TLBinder5FileOperator::WriteAsync(const void*, tl_int32) { Unsupported(382); }
bool TLBinder5FileOperator::GetAsyncResult(tl_uint32*, tl_uint32*) { Unsupported(397); }
bool TLBinder5FileOperator::Delete() { Unsupported(422); }
bool TLBinder5FileOperator::IsVerified() { Unsupported(447); }
bool TLBinder5FileOperator::RenameNarrow(const char*) { Unsupported(461); }
bool TLBinder5FileOperator::Rename(const tl_wchar*) { Unsupported(475); }
bool TLBinder5FileOperator::CreateDirectory() { Unsupported(487); }
bool TLBinder5FileOperator::BeginEnumeration() { Unsupported(499); }
bool TLBinder5FileOperator::NextEntry(TLWString&) { Unsupported(505); }
void TLBinder5FileOperator::EndEnumeration() { Unsupported(511); }

}  // namespace TLIO

using TLIO::TLBinder5FileDevice;

// Each step runs only if the ones before it succeeded. Until the mount succeeds the device belongs
// to this function, which deletes it on failure; afterwards it is left in place for the mount. The
// header file is needed only during this call, because ReadHeader copies the table.
bool TLMountBinder5Archive(const tl_wchar* mountName, const tl_wchar* headerPath, const tl_wchar* dataPath,
                           TLKR::TLAllocator* heap) {
  if (!heap) heap = TLGetDefaultHeap();
  TLIO::TLFileHandle headerFile(headerPath, heap, 0, false);
  TLIO::TLFileInputStream header(&headerFile, false);
  if (!header.IsOpen()) return false;
  TLBinder5FileDevice* device = new (alignof(TLBinder5FileDevice), heap) TLBinder5FileDevice(heap);
  bool ok = device != nullptr;
  ok = ok && device->OpenData(dataPath);
  ok = ok && device->ReadHeader(header);
  ok = ok && TLMountFileDevice(mountName, device, true);
  if (!ok && device) TLDeleteToHeap(device, heap);
  header.Close();
  return ok;
}

// The results are ignored, so an archive that cannot be mounted does not keep the others from
// being tried. The dvdroot mount has to be in place before this runs.
void MountGameArchives(TLKR::TLAllocator* heap) {
  static const tl_wchar* const kArchives[4][3] = {
      {u"dvdbnd0", u"dvdroot:/dvdbnd0.bhd5", u"dvdroot:/dvdbnd0.bdt"},
      {u"dvdbnd1", u"dvdroot:/dvdbnd1.bhd5", u"dvdroot:/dvdbnd1.bdt"},
      {u"dvdbnd2", u"dvdroot:/dvdbnd2.bhd5", u"dvdroot:/dvdbnd2.bdt"},
      {u"dvdbnd3", u"dvdroot:/dvdbnd3.bhd5", u"dvdroot:/dvdbnd3.bdt"},
  };
  for (const auto& archive : kArchives) TLMountBinder5Archive(archive[0], archive[1], archive[2], heap);
}
