/*
 * Opens a compressed container from a stream or from memory and pumps its decompressed bytes to a
 * caller's buffer or an output stream. An Open method has AutoProfileDecStream parse the header,
 * choose or reuse an inner decompression stream and open it on the data; Process then moves bytes
 * pass by pass until the end or a failure resets the utility. buffer_ and count_ serve both kinds
 * of output: with output_ set they describe an owned work buffer, otherwise the caller's buffer
 * and the room left in it. workHeap_ tells the two apart when memory is freed.
 */
#include "ClassLibrary/Core/Compression/TLSimpleDecompressionUtility.h"

#include <cstring>

#include "ClassLibrary/Core/Compression/TLCompressorSPI.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"

namespace TLCM {

namespace {

const tl_uint32 kDefaultWorkSize = 65536;
// The bare form needs 32 bytes of DCP and 12 of DCS, 44 in all; the DCX form adds its 24-byte head
// and the 8-byte start of the DCA, 76 in all.
const tl_uint32 kContainerHeaderMinimum = 44;
const tl_uint32 kDcxHeaderMinimum = 76;
const tl_uint32 kDcxHeadSize = 24;
const tl_uint32 kDcxFormatLimit = 0x10000;

// One Read call must deliver the whole count; a short read fails and is not retried. A count of 0
// succeeds without touching the source.
bool ReadExact(TLIO::TLInputStream* source, void* buffer, tl_uint32 count) {
  return count == 0 || source->Read(buffer, static_cast<tl_int32>(count)) == static_cast<tl_int32>(count);
}

bool SkipExact(TLIO::TLInputStream* source, tl_uint64 count) {
  if (count == 0) return true;
  if (count > source->GetRemaining()) return false;
  return source->Skip(static_cast<tl_int64>(count)) == static_cast<tl_int64>(count);
}

// Reads a DCP record whose first 32 bytes are at *record into scratch memory of the
// thread's temporary heap; a size field above 32 brings the rest of the record, which
// must still be in the source before anything is allocated for it.
bool ReadDcpRest(TLIO::TLInputStream* source, tl_uint8** record) {
  const tl_uint32 size = reinterpret_cast<const TLCompressionParameter*>(*record)->GetRecordSize();
  if (size <= TLCompressionParameter::kSize) return true;
  const tl_uint32 extra = size - TLCompressionParameter::kSize;
  if (extra > source->GetRemaining()) return false;
  // Neither block is freed here: both belong to the temporary heap scope held by Open. On failure
  // *record still points at the 32-byte block.
  tl_uint8* whole = static_cast<tl_uint8*>(TLKR::TLTemporaryHeap::Allocate(size));
  if (!whole) return false;
  std::memcpy(whole, *record, TLCompressionParameter::kSize);
  if (!ReadExact(source, whole + TLCompressionParameter::kSize, extra)) return false;
  *record = whole;
  return true;
}

// Bytes of the record as read: never fewer than the 32 of its fixed part.
tl_uint64 DcpBytesRead(const TLCompressionParameter* record) {
  const tl_uint32 size = record->GetRecordSize();
  return size > TLCompressionParameter::kSize ? size : TLCompressionParameter::kSize;
}

}  // namespace

using AutoProfileDecStream = TLSimpleDecompressionUtility::AutoProfileDecStream;

// ---- AutoProfileDecStream ----

AutoProfileDecStream::AutoProfileDecStream() { sizeInfo_.Set(0, 0); }

AutoProfileDecStream::~AutoProfileDecStream() {
  Close();
  DestroyInner();
}

TLKR::TLAllocator* AutoProfileDecStream::Heap() { return heap_ ? heap_ : TLGetDefaultHeap(); }

// Without an inner stream this returns -1 and leaves status_ alone. Otherwise it copies the inner
// status after the call, as IsReadable, GetRemaining and Skip do, so that Process can tell the end
// of the data from a failure.
tl_int32 AutoProfileDecStream::Read(void* buffer, tl_int32 count) {
  if (!inner_) return -1;
  const tl_int32 result = inner_->Read(buffer, count);
  status_ = inner_->GetLastError();
  return result;
}

bool AutoProfileDecStream::IsReadable() {
  if (!inner_) return false;
  const bool result = inner_->IsReadable();
  status_ = inner_->GetLastError();
  return result;
}

tl_uint32 AutoProfileDecStream::GetRemaining() {
  if (!inner_) return 0;
  const tl_uint32 result = inner_->GetRemaining();
  status_ = inner_->GetLastError();
  return result;
}

tl_int64 AutoProfileDecStream::Skip(tl_int64 count) {
  if (!inner_) return 0;
  const tl_int64 result = inner_->Skip(count);
  status_ = inner_->GetLastError();
  return result;
}

// Keeps the inner stream for a later Open. The attribute copy goes only after the inner stream has
// closed, because that stream was opened with a pointer to it.
void AutoProfileDecStream::Close() {
  if (inner_) {
    inner_->Close();
    status_ = inner_->GetLastError();
  }
  FreeAttributeCopy();
}

// Without an inner stream this reports 0 and 0, even while sizeInfo_ still holds the sizes from
// the last header.
bool AutoProfileDecStream::GetSizeInfo(TLCompressionSizeInfo* info) {
  if (inner_) return inner_->GetSizeInfo(info);
  if (!info) return false;
  info->Set(0, 0);
  return true;
}

bool AutoProfileDecStream::IsCompatible(const TLCompressionParameter* record, tl_uint8 flag) {
  return inner_ && inner_->IsCompatible(record, flag);
}

bool AutoProfileDecStream::SetParameter(const TLCompressionParameter* record) {
  return inner_ && inner_->SetParameter(record);
}

bool AutoProfileDecStream::GetParameter(TLCompressionParameter* record) {
  return inner_ && inner_->GetParameter(record);
}

void AutoProfileDecStream::SetAllocator(TLKR::TLAllocator* heap) {
  // An inner stream of the old heap is released rather than forgotten.
  if (inner_) {
    inner_->Close();
    DestroyInner();
  }
  heap_ = heap ? heap : TLGetDefaultHeap();
}

void AutoProfileDecStream::Release() {
  Close();
  DestroyInner();
  heap_ = nullptr;
}

void AutoProfileDecStream::DestroyInner() {
  // innerHeap_ records the heap used at creation, since heap_ may be null when the default heap
  // was taken.
  if (inner_) TLDeleteToHeap(inner_, innerHeap_);
  inner_ = nullptr;
  innerHeap_ = nullptr;
}

void AutoProfileDecStream::FreeAttributeCopy() {
  // SetAllocator may replace heap_ while a copy exists, so the copy goes back through its own heap
  // pointer.
  if (attributeCopy_) attributeHeap_->Free(attributeCopy_);
  attributeCopy_ = nullptr;
  attributeHeap_ = nullptr;
}

bool AutoProfileDecStream::Open(TLIO::TLInputStream* source, const TLCompressionAttribute* attribute) {
  if (!source || !source->IsOpen() || IsOpen()) return false;
  // Header scratch comes from this thread's temporary heap and goes back on every exit.
  TLKR::TLTemporaryHeap scope;
  // SetAllocator closes the inner stream without freeing the copy, so one may be left from an
  // earlier open.
  FreeAttributeCopy();
  // On failure the source stays wherever reading stopped, and sizeInfo_ may already hold the new
  // sizes.
  if (!ReadContainerHeader(source, attribute)) {
    FreeAttributeCopy();
    status_ = TLIO::kTLIOContainerHeaderUnreadable;
    return false;
  }
  status_ = 0;
  return true;
}

void AutoProfileDecStream::DropUnfitInner(const TLCompressionParameter* record) {
  // SetParameter runs first, so a stream that stays has accepted the new record. Reuse mode 1
  // drops it even then.
  if (inner_ && (!inner_->SetParameter(record) || reuseMode_ == 1)) DestroyInner();
}

bool AutoProfileDecStream::OpenInner(TLIO::TLInputStream* source, const TLCompressionParameter* record,
                                     const TLCompressionAttribute* attribute) {
  // Null means that there was no stream yet or that DropUnfitInner has just removed it. A stream
  // whose Open fails is kept and offered the next record.
  if (!inner_) {
    innerHeap_ = Heap();
    inner_ = CreateDecompressionStream(record, innerHeap_);
  }
  return inner_ && inner_->Open(source, attribute);
}

bool AutoProfileDecStream::ReadContainerHeader(TLIO::TLInputStream* source, const TLCompressionAttribute* attribute) {
  if (source->GetRemaining() < kContainerHeaderMinimum) return false;
  tl_uint8* head = static_cast<tl_uint8*>(TLKR::TLTemporaryHeap::Allocate(TLCompressionParameter::kSize));
  if (!head) return false;
  // The first four bytes decide the form. They are consumed by then, so the DCX path receives them
  // through head.
  if (!ReadExact(source, head, 4)) return false;
  if (!TagEquals(head, "DCP\0")) return ReadDcxHeader(source, head);

  if (!ReadExact(source, head + 4, TLCompressionParameter::kSize - 4)) return false;
  if (!ReadDcpRest(source, &head)) return false;
  const TLCompressionParameter* record = reinterpret_cast<const TLCompressionParameter*>(head);
  if (!record->IsValid()) return false;

  TLCompressionSizeInfo sizes;
  if (!ReadExact(source, sizes.bytes, TLCompressionSizeInfo::kSize) || !sizes.IsValid()) return false;
  sizeInfo_ = sizes;

  // Padding after the two records up to the data's alignment (a power of two).
  const tl_uint64 p = DcpBytesRead(record) + TLCompressionSizeInfo::kSize;
  // With a 32-byte DCP and a 12-byte DCS, p is 44; an alignment of 16 gives mask 15, rounds 44 up
  // to 48 and skips 4 bytes. A p that is already aligned skips none.
  const tl_uint64 mask = record->GetEffectiveAlignment() - 1;
  if (!SkipExact(source, ((p + mask) & ~mask) - p)) return false;

  DropUnfitInner(record);
  return OpenInner(source, record, attribute);
}

bool AutoProfileDecStream::ReadDcxHeader(TLIO::TLInputStream* source, const tl_uint8* first4) {
  // The four tag bytes are already consumed, so they are added back; the 64-bit constant keeps the
  // sum from wrapping.
  if (4ull + source->GetRemaining() < kDcxHeaderMinimum) return false;
  tl_uint8 dcx[kDcxHeadSize];
  std::memcpy(dcx, first4, 4);
  if (!ReadExact(source, dcx + 4, kDcxHeadSize - 4)) return false;
  if (!TagEquals(dcx, "DCX\0") || LoadBigEndian32(dcx + 4) > kDcxFormatLimit) return false;

  TLCompressionSizeInfo sizes;
  if (!ReadExact(source, sizes.bytes, TLCompressionSizeInfo::kSize) || !sizes.IsValid()) return false;
  sizeInfo_ = sizes;

  tl_uint8* head = static_cast<tl_uint8*>(TLKR::TLTemporaryHeap::Allocate(TLCompressionParameter::kSize));
  if (!head || !ReadExact(source, head, TLCompressionParameter::kSize)) return false;
  // Checked on the fixed 32 bytes, before the record's size field is used to read more.
  if (!reinterpret_cast<const TLCompressionParameter*>(head)->IsValid()) return false;
  if (!ReadDcpRest(source, &head)) return false;
  const TLCompressionParameter* record = reinterpret_cast<const TLCompressionParameter*>(head);

  tl_uint8 dcaHead[TLCompressionAttribute::kHeadSize];
  if (!ReadExact(source, dcaHead, sizeof dcaHead)) return false;
  const tl_uint32 dcaSize = LoadBigEndian32(dcaHead + 4);
  // A smaller size would wrap the unsigned subtraction below: 5 - 8 becomes 4294967293.
  if (dcaSize < TLCompressionAttribute::kHeadSize) return false;
  // The record must still be in the source before its copy is allocated.
  if (dcaSize - TLCompressionAttribute::kHeadSize > source->GetRemaining()) return false;

  DropUnfitInner(record);

  // The copy must outlive Open, which temporary heap memory does not, because the inner stream is
  // opened with a pointer to it. A failure from here on leaves the freeing to Open.
  attributeHeap_ = Heap();
  attributeCopy_ = static_cast<tl_uint8*>(attributeHeap_->Allocate(dcaSize));
  if (!attributeCopy_) return false;
  std::memcpy(attributeCopy_, dcaHead, sizeof dcaHead);
  if (!ReadExact(source, attributeCopy_ + sizeof dcaHead, dcaSize - TLCompressionAttribute::kHeadSize)) return false;

  // Bytes between the DCA record and the data.
  const tl_int64 gap =
      static_cast<tl_int64>(LoadBigEndian32(dcx + 20)) - dcaSize - static_cast<tl_int64>(LoadBigEndian32(dcx + 16));
  // With 36 in the word at 16, 76 in the word at 20 and a DCA of 8 bytes, the gap is 76 - 8 - 36 =
  // 32. Signed 64-bit arithmetic lets words that contradict each other show up as a negative gap,
  // which is refused.
  if (gap < 0 || !SkipExact(source, static_cast<tl_uint64>(gap))) return false;

  return OpenInner(source, record, reinterpret_cast<const TLCompressionAttribute*>(attributeCopy_));
}

// ---- TLSimpleDecompressionUtility ----

TLSimpleDecompressionUtility::TLSimpleDecompressionUtility(TLKR::TLAllocator* heap) { stream_.SetAllocator(heap); }

TLSimpleDecompressionUtility::~TLSimpleDecompressionUtility() { Close(); }

// workHeap_ is set only after success, because FreeWorkBuffer takes a non-null workHeap_ as the
// sign that buffer_ is owned. Bytes still waiting in an old work buffer are dropped with it.
bool TLSimpleDecompressionUtility::AllocateWorkBuffer(tl_uint32 workSize) {
  FreeWorkBuffer();
  const tl_uint32 size = workSize ? workSize : kDefaultWorkSize;
  // The stream has no heap after Close, hence the fallback.
  TLKR::TLAllocator* heap = stream_.GetAllocator() ? stream_.GetAllocator() : TLGetDefaultHeap();
  buffer_ = static_cast<tl_uint8*>(TLAllocate(size, 128, heap));
  if (!buffer_) return false;
  workHeap_ = heap;
  workSize_ = size;
  count_ = 0;
  written_ = 0;
  return true;
}

void TLSimpleDecompressionUtility::FreeWorkBuffer() {
  if (!workHeap_) return;
  TLDeallocateToHeap(buffer_, workHeap_);
  workHeap_ = nullptr;
  buffer_ = nullptr;
  workSize_ = 0;
}

// Run FreeWorkBuffer first: this only forgets buffer_, so an owned buffer would be lost.
void TLSimpleDecompressionUtility::ClearOutput() {
  output_ = nullptr;
  buffer_ = nullptr;
  count_ = 0;
  written_ = 0;
  workSize_ = 0;
}

// While a container is open its output may be replaced; while closed, one may be set only if there
// is none. An output set before OpenStream does not last, since a successful OpenStream clears it.
bool TLSimpleDecompressionUtility::MayChangeOutput() const {
  return const_cast<AutoProfileDecStream&>(stream_).IsOpen() || (!output_ && !buffer_);
}

bool TLSimpleDecompressionUtility::OpenStreamToStream(TLIO::TLInputStream* source, TLIO::TLOutputStream* output,
                                                      tl_uint32 workSize, const TLCompressionAttribute* attribute) {
  if (!source || !output || !source->IsOpen() || !output->IsOpen() || IsOpen()) return false;
  // The header is read before the work buffer is touched, so a container that cannot be opened
  // leaves the earlier output settings alone.
  if (!stream_.Open(source, attribute)) return false;
  if (!AllocateWorkBuffer(workSize)) {
    stream_.Close();
    return false;
  }
  output_ = output;
  produced_ = 0;
  return true;
}

bool TLSimpleDecompressionUtility::OpenStreamToBuffer(TLIO::TLInputStream* source, void* buffer, tl_uint32 size,
                                                      const TLCompressionAttribute* attribute) {
  if (!source || !source->IsOpen() || !buffer || size == 0 || IsOpen()) return false;
  if (!stream_.Open(source, attribute)) return false;
  FreeWorkBuffer();
  ClearOutput();
  buffer_ = static_cast<tl_uint8*>(buffer);
  count_ = size;
  produced_ = 0;
  return true;
}

bool TLSimpleDecompressionUtility::OpenMemoryToStream(const void* data, tl_uint32 size, TLIO::TLOutputStream* output,
                                                      tl_uint32 workSize, const TLCompressionAttribute* attribute) {
  // IsOpen must be tested before memorySource_ is closed, because an open stream may still be
  // reading from it.
  if (!data || size == 0 || !output || !output->IsOpen() || IsOpen()) return false;
  memorySource_.Close();
  memorySource_.Open(data, size);
  if (OpenStreamToStream(&memorySource_, output, workSize, attribute)) return true;
  memorySource_.Close();
  return false;
}

bool TLSimpleDecompressionUtility::OpenMemoryToBuffer(const void* data, tl_uint32 size, void* buffer,
                                                      tl_uint32 bufferSize, const TLCompressionAttribute* attribute) {
  if (!data || size == 0 || IsOpen()) return false;
  memorySource_.Close();
  memorySource_.Open(data, size);
  // A null buffer or a bufferSize of 0 is refused in this call, after which the memory source is
  // closed again.
  if (OpenStreamToBuffer(&memorySource_, buffer, bufferSize, attribute)) return true;
  memorySource_.Close();
  return false;
}

// Leaves the utility open without an output. Set one before calling Process, which otherwise
// resets everything and returns kTLCMNoOutputBuffer.
bool TLSimpleDecompressionUtility::OpenStream(TLIO::TLInputStream* source, const TLCompressionAttribute* attribute) {
  if (!source || !source->IsOpen() || IsOpen()) return false;
  if (!stream_.Open(source, attribute)) return false;
  FreeWorkBuffer();
  ClearOutput();
  produced_ = 0;
  return true;
}

bool TLSimpleDecompressionUtility::OpenMemory(const void* data, tl_uint32 size,
                                              const TLCompressionAttribute* attribute) {
  if (!data || size == 0 || IsOpen()) return false;
  memorySource_.Close();
  memorySource_.Open(data, size);
  if (OpenStream(&memorySource_, attribute)) return true;
  memorySource_.Close();
  return false;
}

// produced_ is not reset, so the total keeps counting across a change of output.
bool TLSimpleDecompressionUtility::SetOutputStream(TLIO::TLOutputStream* output, tl_uint32 workSize) {
  if (!output || !MayChangeOutput()) return false;
  if (!AllocateWorkBuffer(workSize)) {
    ClearOutput();
    return false;
  }
  output_ = output;
  return true;
}

// Data can go through several buffers when Process is called with a nonzero step: the call that
// fills a 100-byte buffer returns 0, and the next buffer must be set then. One more Process call
// on the full buffer would end the run with 1.
bool TLSimpleDecompressionUtility::SetOutputBuffer(void* buffer, tl_uint32 size) {
  if (!buffer || size == 0 || !MayChangeOutput()) return false;
  FreeWorkBuffer();
  ClearOutput();
  buffer_ = static_cast<tl_uint8*>(buffer);
  count_ = size;
  return true;
}

// Keeps the inner stream and the heap, so the next open can use them again.
void TLSimpleDecompressionUtility::DecompressionStreamReset() {
  FreeWorkBuffer();
  ClearOutput();
  stream_.Close();
  if (memorySource_.IsOpen()) memorySource_.Close();
}

// Goes further than DecompressionStreamReset: Release also destroys the inner stream and forgets
// the heap given to the constructor, so a later open uses the default heap.
void TLSimpleDecompressionUtility::Close() {
  stream_.Close();
  stream_.Release();
  if (memorySource_.IsOpen()) memorySource_.Close();
  FreeWorkBuffer();
  ClearOutput();
}

// With an output stream, a pass writes pending bytes or, when none are left, reads the next load.
// If 1000 bytes are read and Write takes at most 600, the passes are read 1000, write 600, write
// 400, read again. The end is therefore seen only once the buffer is drained.
tl_int32 TLSimpleDecompressionUtility::Process(tl_int32 step) {
  // A finished or failed run has reset the utility, so a further call returns 1; the caller must
  // keep the first failure code.
  if (!IsOpen()) return 1;
  auto fail = [this](tl_int32 code) {
    DecompressionStreamReset();
    return code;
  };
  // The data has ended: a container that promised more than came out is damaged.
  auto finish = [this, &fail](bool outOfRoom) {
    // Only a shortfall is an error. A caller's buffer that is full ends the run with 1 even if the
    // container promised more.
    if (!outOfRoom && produced_ < stream_.GetContainerSizeInfo().GetUncompressedSize()) {
      return fail(kTLCMStreamFailed);
    }
    DecompressionStreamReset();
    return 1;
  };
  for (;;) {
    bool stop = step != 0;
    if (output_) {
      if (written_ < count_) {
        const tl_int32 took = output_->Write(buffer_ + written_, static_cast<tl_int32>(count_ - written_));
        // An output that refuses or takes nothing would never drain the buffer.
        if (output_->GetLastError() != 0 || took <= 0) return fail(kTLCMStreamFailed);
        const tl_uint32 n = static_cast<tl_uint32>(took);
        // Capped at the pending bytes, so written_ cannot pass count_.
        written_ += n < count_ - written_ ? n : count_ - written_;
      } else {
        const tl_int32 got = stream_.Read(buffer_, static_cast<tl_int32>(workSize_));
        // Tested before the sign of got: a negative result with status 0 is the normal end, with
        // any other status a failure.
        if (stream_.GetLastError() != 0) return fail(kTLCMStreamFailed);
        if (got < 0) return finish(false);
        count_ = static_cast<tl_uint32>(got) < workSize_ ? static_cast<tl_uint32>(got) : workSize_;
        written_ = 0;
        produced_ += count_;
        // Returns to the caller even with step 0, which would otherwise spin on empty reads.
        if (got == 0) stop = true;
      }
    } else {
      if (!buffer_) return fail(kTLCMNoOutputBuffer);
      if (count_ == 0) return finish(true);
      const tl_int32 got = stream_.Read(buffer_, static_cast<tl_int32>(count_));
      if (stream_.GetLastError() != 0) return fail(kTLCMStreamFailed);
      if (got < 0) return finish(false);
      const tl_uint32 n = static_cast<tl_uint32>(got) < count_ ? static_cast<tl_uint32>(got) : count_;
      // Here buffer_ and count_ themselves advance, so the next Read continues right behind the
      // bytes already delivered.
      buffer_ += n;
      count_ -= n;
      produced_ += n;
      if (got == 0) stop = true;
    }
    if (stop) return 0;
  }
}

}  // namespace TLCM
