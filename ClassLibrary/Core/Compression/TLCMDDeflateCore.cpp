/*
 * Compresses and decompresses two layouts: one zlib stream, or a row of blocks found through a
 * table. The writer gathers input into blocks, deflates or stores each, pads it and notes its
 * entry; Close writes the last partial block and builds the table. The reader takes that table at
 * open and goes through StartBlock, InflateBlockStep and FinishBlock; without one it runs a single
 * inflate. Seeking restarts a block or the whole stream and reads forward. Each side keeps its
 * first failure until the next open or, for the reader, a seek.
 */
#include "ClassLibrary/Core/Compression/TLCMDDeflateCore.h"

#include <cstring>

#include "ClassLibrary/Core/Compression/ZlibStreamUtil.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLCMD {

namespace {

// Stands for an unknown range or source position, not for a real amount.
constexpr tl_uint64 kUnbounded = ~static_cast<tl_uint64>(0);
constexpr tl_int64 kLargestInt64 = 0x7FFFFFFFFFFFFFFFLL;

template <class T>
T Min(T a, T b) {
  return a < b ? a : b;
}

// Has to run before any deflateInit or inflateInit: zlib takes its memory through these callbacks
// and hands them the heap as opaque.
void InitZStream(z_stream& zs, TLKR::TLAllocator* heap) {
  std::memset(&zs, 0, sizeof zs);
  zs.zalloc = &TLCM::ZlibStreamUtil::Allocate;
  zs.zfree = &TLCM::ZlibStreamUtil::Free;
  zs.opaque = heap;
}

// Containers need a heap that serves them; others fall back to the default heap.
TLKR::TLAllocator* ContainerHeap(TLKR::TLAllocator* heap) {
  return (heap->GetCapabilities(0) & TLKR::kContainerCompatible) ? heap : TLGetDefaultHeap();
}

// Bytes to the next multiple of the alignment (1 or more).
tl_uint32 PaddingFor(tl_uint64 length, tl_uint32 alignment) {
  // Length 100 with alignment 16 gives (16 - 4) % 16 = 12. The outer modulo turns the 16 of an
  // already aligned length such as 112 into 0.
  return alignment < 2 ? 0 : static_cast<tl_uint32>((alignment - length % alignment) % alignment);
}

}  // namespace

// ---- parameter rules ----

bool IsCompatibleRecord(Algorithm algorithm, tl_uint8 level, const TLCM::TLCompressionParameter* record,
                        tl_uint8 flag) {
  const bool ours = algorithm == Algorithm::kDeflate ? TLCM::IsDeflateParameter(record) : TLCM::IsEdgeParameter(record);
  return ours && flag == 0 && record->GetLevel() == level;
}

bool WriteDefaultRecord(Algorithm algorithm, tl_uint8 level, TLCM::TLCompressionParameter* record) {
  if (!record) return false;
  if (algorithm == Algorithm::kDeflate) {
    record->InitDeflate(level, 1, 0, 0);
  } else {
    // Edge default: alignment 16, seek-table flag 0, blocks of 65536 bytes.
    record->InitEdge(level, 16, 0, 65536);
  }
  return true;
}

// ---- seek tables ----

TableStatus ParseBlockTable(Algorithm algorithm, const TLCM::TLCompressionAttribute* attribute, BlockTable* table) {
  // The three results matter to InflaterCore::Open: an absent table still lets deflate data be
  // read as one stream, a damaged one refuses the open.
  if (!attribute) return TableStatus::kAbsent;
  const tl_uint8* b = attribute->GetBytes();
  const tl_uint64 size = attribute->GetSize();
  if (size < 12) return TableStatus::kAbsent;
  tl_uint64 header;
  BlockTable t;
  if (algorithm == Algorithm::kDeflate) {
    if (!TLCM::TagEquals(b + 8, "ZldT")) return TableStatus::kAbsent;
    header = 40;
    if (size < header) return TableStatus::kDamaged;
    t.blockSize = TLCM::LoadBigEndian32(b + 24);
    t.count = TLCM::LoadBigEndian32(b + 32);
  } else {
    if (!TLCM::TagEquals(b + 8, "EgdT")) return TableStatus::kAbsent;
    if (size < 16) return TableStatus::kDamaged;
    static const tl_uint8 kCurrentVersion[4] = {0x00, 0x01, 0x01, 0x00};
    // The version bytes choose the layout: this version has a 44-byte header with the count at
    // offset 36, any other has 40 bytes with the count at 32.
    const bool current = std::memcmp(b + 12, kCurrentVersion, 4) == 0;
    header = current ? 44 : 40;
    if (size < header) return TableStatus::kDamaged;
    t.blockSize = TLCM::LoadBigEndian32(b + 24);
    t.count = TLCM::LoadBigEndian32(b + (current ? 36 : 32));
    t.storedSizes = true;
  }
  // Worked out in 64 bits so that a huge count cannot wrap. Three entries behind a 44-byte header
  // need 92 bytes; a longer attribute is accepted.
  if (header + 16ull * t.count > size) return TableStatus::kDamaged;
  // SeekEdge divides by the block size, so 0 must not get through when there are blocks.
  if (t.count > 0 && t.blockSize == 0) return TableStatus::kDamaged;
  // Points into the attribute's own bytes. Nothing is copied, so the attribute must outlive the
  // reading.
  t.entries = b + header;
  if (table) *table = t;
  return TableStatus::kValid;
}

// ---- compression ----

DeflateCompressionStream::DeflateCompressionStream(const Config& config, tl_uint8 level, tl_uint8 seekTableFlag,
                                                   TLKR::TLAllocator* heap)
    : config_(config), level_(level), heap_(heap), seekTableFlag_(seekTableFlag), blockList_(ContainerHeap(heap)) {
  InitZStream(zs_, heap);
  if (!config_.blocks) config_.blockSize = 0;
  // From here on a block size of 0 means "one zlib stream", so block mode needs a real size.
  if (config_.blocks && config_.blockSize == 0) config_.blockSize = 65536;
  if (config_.alignment == 0) config_.alignment = 1;
  // Leaves 5 percent of headroom for data that grows: 65536 gives 65536 + 3276 = 68812. The
  // configured minimum wins when it is larger.
  const tl_uint64 bs = config_.blockSize;
  const tl_uint64 grown = bs + bs * 5 / 100;
  const tl_uint64 size = grown > config_.minimumOutputSize ? grown : config_.minimumOutputSize;
  // A size beyond 32 bits makes every open fail.
  outputSize_ = size > 0x7FFFFFFFu ? 0 : static_cast<tl_uint32>(size);
}

// Releases memory only. A partly filled block reaches the target through Close, not from here.
DeflateCompressionStream::~DeflateCompressionStream() {
  if (deflating_) deflateEnd(&zs_);
  if (output_) heap_->Free(output_);
  if (block_) heap_->Free(block_);
  FreeAttribute();
}

// An own failure hides the target's status. With no target the answer is 0 after an earlier open
// and -1 before the first one.
tl_int32 DeflateCompressionStream::GetLastError() {
  if (failure_) return failure_;
  if (target_) return target_->GetLastError();
  return everOpened_ ? 0 : -1;
}

// The first failure is kept, as later ones are mostly its consequences. A status of 0 is replaced
// so that a failure never reads as success.
void DeflateCompressionStream::Fail(tl_int32 status) {
  if (!failure_) failure_ = status != 0 ? status : TLCM::kTLCMStreamFailure;
}

// Buffers survive Close and are reused by the next open. If the second allocation fails, the first
// is given back, so the pair is present or absent as a whole.
bool DeflateCompressionStream::AllocateBuffers() {
  if (outputSize_ == 0) return false;
  if (!output_) {
    output_ = static_cast<tl_uint8*>(heap_->Allocate(outputSize_));
    if (!output_) return false;
  }
  if (config_.blocks && !block_) {
    block_ = static_cast<tl_uint8*>(heap_->Allocate(config_.blockSize));
    if (!block_) {
      heap_->Free(output_);
      output_ = nullptr;
      return false;
    }
  }
  return true;
}

void DeflateCompressionStream::FreeAttribute() {
  if (attribute_) heap_->Free(attribute_);
  attribute_ = nullptr;
}

// Everything that can fail comes before the reset, and target_ is set only after it, so a refused
// open leaves the stream detached. The table of the previous run is freed here: its user must be
// finished with it by then.
bool DeflateCompressionStream::Open(TLIO::TLOutputStream* target) {
  if (target_ || !target || !target->IsOpen()) return false;
  if (!AllocateBuffers()) return false;
  if (!config_.blocks) {
    if (deflating_) deflateEnd(&zs_);
    deflating_ = false;
    if (deflateInit(&zs_, level_) != Z_OK) return false;
    deflating_ = true;
  }
  FreeAttribute();
  attributeBuilt_ = false;
  blockList_.clear();
  runningOffset_ = 0;
  lastBlockSize_ = 0;
  blockFill_ = 0;
  taken_ = 0;
  written_ = 0;
  failure_ = 0;
  target_ = target;
  everOpened_ = true;
  return true;
}

bool DeflateCompressionStream::WriteToTarget(const void* data, tl_uint32 size) {
  const tl_uint8* p = static_cast<const tl_uint8*>(data);
  while (size > 0) {
    if (!target_->IsOpen()) {
      Fail(target_->GetLastError());
      return false;
    }
    const tl_uint32 piece = Min<tl_uint32>(size, 0x7FFFFFFFu);
    const tl_int32 took = target_->Write(p, static_cast<tl_int32>(piece));
    const tl_int32 status = target_->GetLastError();
    // Bytes taken are counted before the status is looked at, so written_ stays right when a
    // target takes part of a piece and then fails.
    if (took > 0) {
      const tl_uint32 n = Min(static_cast<tl_uint32>(took), piece);
      written_ += n;
      p += n;
      size -= n;
    }
    if (status != 0) {
      Fail(status);
      return false;
    }
    // A target that takes nothing would never finish.
    if (took <= 0) {
      Fail(TLCM::kTLCMStreamFailure);
      return false;
    }
  }
  return true;
}

// Repeats until deflate leaves output space unused, the sign that nothing is pending. Z_BUF_ERROR
// is no failure here: it appears when the previous round filled the buffer exactly and there is
// nothing left to add.
bool DeflateCompressionStream::RunDeflate(int flush) {
  for (;;) {
    zs_.next_out = output_;
    zs_.avail_out = outputSize_;
    const int result = deflate(&zs_, flush);
    if (result < 0 && result != Z_BUF_ERROR) {
      Fail(TLCM::kTLCMStreamFailure);
      return false;
    }
    const tl_uint32 produced = outputSize_ - zs_.avail_out;
    if (produced > 0 && !WriteToTarget(output_, produced)) return false;
    TLSleep();
    if (zs_.avail_out != 0) return true;
  }
}

tl_int32 DeflateCompressionStream::Write(const void* buffer, tl_int32 count) {
  if (!buffer || count <= 0 || !target_ || failure_) return 0;
  const tl_uint8* p = static_cast<const tl_uint8*>(buffer);
  if (config_.blocks) {
    tl_uint32 left = static_cast<tl_uint32>(count);
    while (left > 0 && !failure_) {
      // With 65000 of 65536 bytes filled, a write of 1000 first takes 536, which completes the
      // block, and then puts 464 into the next one.
      const tl_uint32 n = Min(left, config_.blockSize - blockFill_);
      std::memcpy(block_ + blockFill_, p, n);
      blockFill_ += n;
      p += n;
      left -= n;
      taken_ += n;
      if (blockFill_ == config_.blockSize) {
        CompressBlock(block_, blockFill_);
        blockFill_ = 0;
      }
    }
    return count - static_cast<tl_int32>(left);
  }
  zs_.next_in = const_cast<Bytef*>(p);
  zs_.avail_in = static_cast<uInt>(count);
  RunDeflate(Z_NO_FLUSH);
  // Input is left over only when the run failed, so the result tells the caller how much was
  // really consumed.
  const tl_uint32 took = static_cast<tl_uint32>(count) - zs_.avail_in;
  zs_.avail_in = 0;
  zs_.next_in = nullptr;
  taken_ += took;
  return static_cast<tl_int32>(took);
}

void DeflateCompressionStream::CompressBlock(const tl_uint8* data, tl_uint32 size) {
  // Raw deflate of the block alone; whatever does not come out smaller than the block
  // (or cannot be deflated at all) is stored unchanged, so no block is ever lost.
  const tl_uint8* bytes = data;
  tl_uint32 length = size;
  bool deflated = false;
  // A fresh raw stream (window bits -15, no zlib header) for each block, so that any block can be
  // inflated without the ones before it.
  if (deflateInit2(&zs_, level_, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK) {
    zs_.next_in = const_cast<Bytef*>(data);
    zs_.avail_in = size;
    zs_.next_out = output_;
    zs_.avail_out = outputSize_;
    int result = deflate(&zs_, Z_FULL_FLUSH);
    if (result == Z_OK || result == Z_BUF_ERROR) {
      result = deflate(&zs_, Z_FINISH);
      const tl_uint32 compressed = outputSize_ - zs_.avail_out;
      // Z_STREAM_END proves that the whole block fitted into the output buffer; otherwise the
      // result is incomplete and the plain bytes are used. At equal length the deflated form is
      // kept.
      if (result == Z_STREAM_END && compressed <= size) {
        bytes = output_;
        length = compressed;
        deflated = true;
      }
    }
    deflateEnd(&zs_);
  }
  if (!WriteToTarget(bytes, length)) return;
  tl_uint32 padding = PaddingFor(length, config_.alignment);
  static const tl_uint8 kZeros[16] = {};
  while (padding > 0) {
    const tl_uint32 piece = Min<tl_uint32>(padding, sizeof kZeros);
    if (!WriteToTarget(kZeros, piece)) return;
    padding -= piece;
  }
  // Entered only after data and padding are written, so the table never lists a block whose write
  // failed.
  blockList_.push_back(BlockEntry{runningOffset_, length, static_cast<tl_uint8>(deflated ? 1 : 0)});
  // A block of 100 bytes at alignment 16 moves the offset on by 112. The entry itself holds 100,
  // without the padding.
  runningOffset_ += length + PaddingFor(length, config_.alignment);
  // The size before compression; only the final block can be shorter than the block size.
  lastBlockSize_ = size;
}

void DeflateCompressionStream::BuildAttribute() {
  // Marked first, so a table that cannot be made is not tried again: attribute_ then stays null
  // until the next open.
  attributeBuilt_ = true;
  const tl_uint64 count = blockList_.size();
  const bool edge = config_.algorithm == Algorithm::kEdge;
  const tl_uint64 header = edge ? 44 : 40;
  // Three edge blocks give 44 + 48 = 92 bytes. The size is stored in a 32-bit field, hence the
  // limit below.
  const tl_uint64 size = header + 16 * count;
  if (size > 0xFFFFFFFFu) return;
  tl_uint8* a = static_cast<tl_uint8*>(heap_->Allocate(static_cast<tl_size>(size)));
  if (!a) return;
  std::memset(a, 0, static_cast<tl_size>(size));
  std::memcpy(a, "DCA\0", 4);
  TLCM::StoreBigEndian32(a + 4, static_cast<tl_uint32>(size));
  TLCM::StoreBigEndian32(a + 20, 16);
  TLCM::StoreBigEndian32(a + 24, config_.blockSize);
  // The field places must match ParseBlockTable, which looks for the count at 36 under this edge
  // version and at 32 for "ZldT".
  if (edge) {
    static const tl_uint8 kVersion[4] = {0x00, 0x01, 0x01, 0x00};
    std::memcpy(a + 8, "EgdT", 4);
    std::memcpy(a + 12, kVersion, 4);
    TLCM::StoreBigEndian32(a + 16, 36);
    TLCM::StoreBigEndian32(a + 28, lastBlockSize_);
    TLCM::StoreBigEndian32(a + 32, static_cast<tl_uint32>(36 + 16 * count));
    TLCM::StoreBigEndian32(a + 36, static_cast<tl_uint32>(count));
    TLCM::StoreBigEndian16(a + 40, static_cast<tl_uint16>(config_.alignment));
  } else {
    static const tl_uint8 kVersion[4] = {0x00, 0x01, 0x00, 0x00};
    std::memcpy(a + 8, "ZldT", 4);
    std::memcpy(a + 12, kVersion, 4);
    TLCM::StoreBigEndian32(a + 16, 32);
    TLCM::StoreBigEndian32(a + 28, static_cast<tl_uint32>(16 * (count + 2)));
    TLCM::StoreBigEndian32(a + 32, static_cast<tl_uint32>(count));
  }
  tl_uint8* entry = a + header;
  for (const BlockEntry& e : blockList_) {
    TLCM::StoreBigEndian64(entry, e.offset);
    // Only edge entries carry the stored size. A "ZldT" reader has to work it out from the offset
    // of the next block.
    if (edge) {
      TLCM::StoreBigEndian32(entry + 8, e.storedSize);
      TLCM::StoreBigEndian32(entry + 12, e.compressed);
    } else {
      TLCM::StoreBigEndian32(entry + 8, e.compressed);
    }
    entry += 16;
  }
  attribute_ = a;
}

// In block mode the partly filled block stays in memory: writing it early would put a short block
// in the middle, which FinishBlock rejects when reading. Only the single zlib stream is flushed
// through.
void DeflateCompressionStream::Flush() {
  if (!target_) return;
  if (!config_.blocks && deflating_ && !failure_) {
    zs_.next_in = nullptr;
    zs_.avail_in = 0;
    RunDeflate(Z_FULL_FLUSH);
  }
  target_->Flush();
}

// The last partial block must be compressed before the table is built, or its entry would be
// missing. The target is flushed and let go, not closed.
void DeflateCompressionStream::Close() {
  if (!target_) return;
  if (config_.blocks) {
    if (blockFill_ > 0 && !failure_) CompressBlock(block_, blockFill_);
    blockFill_ = 0;
    if (!attributeBuilt_) BuildAttribute();
  } else if (deflating_) {
    if (!failure_) {
      zs_.next_in = nullptr;
      zs_.avail_in = 0;
      RunDeflate(Z_FINISH);
    }
    deflateEnd(&zs_);
    deflating_ = false;
  }
  target_->Flush();
  target_ = nullptr;
}

bool DeflateCompressionStream::GetSizeInfo(TLCM::TLCompressionSizeInfo* info) {
  if (!info) return false;
  info->Set(taken_, written_);
  return true;
}

bool DeflateCompressionStream::SetParameter(const TLCM::TLCompressionParameter* record) {
  if (!IsCompatible(record, 0) || IsOpen()) return false;
  level_ = record->GetLevel();
  return true;
}

// ---- decompression ----

InflaterCore::InflaterCore(const Config& config, TLKR::TLAllocator* heap) : config_(config), heap_(heap) {
  InitZStream(zs_, heap);
}

InflaterCore::~InflaterCore() {
  EndInflater();
  if (input_) heap_->Free(input_);
}

void InflaterCore::EndInflater() {
  if (inflating_) inflateEnd(&zs_);
  inflating_ = false;
}

// Also closes the stream, so reads stop at the first failure although the source stays attached
// for a later Seek.
void InflaterCore::Fail(tl_int32 status) {
  if (!failure_) failure_ = status != 0 ? status : TLCM::kTLCMStreamFailure;
  closed_ = true;
}

void InflaterCore::FailFromSource() { Fail(source_->GetLastError()); }

tl_int32 InflaterCore::GetLastError() {
  if (failure_) return failure_;
  if (source_) return source_->GetLastError();
  return everOpened_ ? 0 : -1;
}

// Refusals up to the inflater setup leave the stream detached, because source_ is set after them.
// An old inflater is ended first, since inflateReset would keep its zlib or raw mode, which may
// not suit the new data.
bool InflaterCore::Open(TLIO::TLInputStream* source, TLIO::TLSeekableInputStream* seekable,
                        const TLCM::TLCompressionAttribute* attribute) {
  if (source_ || !source || !source->IsOpen()) return false;
  BlockTable table;
  const TableStatus status = ParseBlockTable(config_.algorithm, attribute, &table);
  // Damaged tables, and edge data without its table, are never read.
  if (status == TableStatus::kDamaged) return false;
  if (config_.algorithm == Algorithm::kEdge && status != TableStatus::kValid) return false;
  if (!input_) {
    input_ = static_cast<tl_uint8*>(heap_->Allocate(config_.inputSize));
    if (!input_) return false;
  }
  EndInflater();
  if (status != TableStatus::kValid) {
    if (inflateInit(&zs_) != Z_OK) return false;
    inflating_ = true;
  }
  tableStatus_ = status;
  table_ = table;
  source_ = source;
  seekable_ = seekable;
  // Table offsets count from where the source stands now, so data that starts in the middle of a
  // file can be read.
  base_ = seekable ? seekable->Tell() : 0;
  if (base_ < 0) base_ = 0;
  sourcePosition_ = 0;
  position_ = 0;
  // An upper bound, since the last block may be shorter: 3 blocks of 65536 give 196608.
  limit_ = HasTable() ? static_cast<tl_int64>(static_cast<tl_uint64>(table_.count) * table_.blockSize) : 0x7FFFFFFF;
  produced_ = 0;
  consumed_ = 0;
  block_ = 0;
  blockOut_ = 0;
  rangeLeft_ = 0;
  unbounded_ = false;
  blockStarted_ = false;
  zs_.next_in = input_;
  zs_.avail_in = 0;
  closed_ = false;
  failure_ = 0;
  everOpened_ = true;
  return true;
}

// Detaches the source and leaves failure_ alone, so GetLastError still reports it afterwards.
void InflaterCore::Close() {
  EndInflater();
  zs_.avail_in = 0;
  closed_ = true;
  source_ = nullptr;
  seekable_ = nullptr;
}

tl_uint32 InflaterCore::GetRemaining() {
  if (!source_) return 0;
  // Compressed bytes still to come, including those already buffered here; not the size of the
  // output.
  const tl_uint64 left = static_cast<tl_uint64>(source_->GetRemaining()) + zs_.avail_in;
  return left > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<tl_uint32>(left);
}

bool InflaterCore::GetSizeInfo(TLCM::TLCompressionSizeInfo* info) {
  if (!info) return false;
  info->Set(static_cast<tl_uint32>(produced_), static_cast<tl_uint32>(consumed_));
  return true;
}

tl_int32 InflaterCore::Read(void* buffer, tl_int32 count) {
  if (closed_ || !source_) return -1;
  if (!buffer || count <= 0) return 0;
  tl_uint8* out = static_cast<tl_uint8*>(buffer);
  const tl_int32 total = HasTable() ? ReadBlocks(out, count) : ReadStream(out, count);
  // Bytes obtained before a failure or the end are delivered first; the -1 follows on the next
  // call.
  if (total > 0) return total;
  return closed_ ? -1 : 0;
}

tl_int32 InflaterCore::ReadStream(tl_uint8* out, tl_int32 count) {
  tl_uint32 total = 0;
  const tl_uint32 want = static_cast<tl_uint32>(count);
  while (total < want) {
    if (zs_.avail_in == 0) {
      const tl_int32 got = source_->Read(input_, static_cast<tl_int32>(config_.inputSize));
      if (got < 0) {
        // The data ended (or the source failed) before the stream did.
        FailFromSource();
        break;
      }
      // Nothing available for now: the call returns what it has, and the stream stays open for
      // another try.
      if (got == 0) break;
      zs_.next_in = input_;
      zs_.avail_in = Min(static_cast<tl_uint32>(got), config_.inputSize);
      sourcePosition_ += zs_.avail_in;
    }
    zs_.next_out = out + total;
    zs_.avail_out = want - total;
    const uInt inBefore = zs_.avail_in;
    const int result = inflate(&zs_, Z_NO_FLUSH);
    const tl_uint32 produced = (want - total) - zs_.avail_out;
    consumed_ += inBefore - zs_.avail_in;
    produced_ += produced;
    position_ += produced;
    total += produced;
    if (result == Z_STREAM_END) {
      // closed_ marks the end of the data while source_ stays attached, so a seek can still bring
      // the stream back.
      closed_ = true;
      break;
    }
    if (result != Z_OK) {
      // Damaged data: reported, never read as an empty stream for ever.
      Fail(TLCM::kTLCMStreamFailure);
      break;
    }
    if (config_.yieldAfterInflate) TLSleep();
  }
  return static_cast<tl_int32>(total);
}

// sourcePosition_ counts from base_. After a stored size of 100 the next block starts at 112, so a
// plain source skips 12 padding bytes while a seekable one jumps there.
bool InflaterCore::MoveSourceTo(tl_uint64 offset) {
  if (offset == sourcePosition_) return true;
  if (seekable_) {
    if (offset > static_cast<tl_uint64>(kLargestInt64 - base_) ||
        !seekable_->Seek(base_ + static_cast<tl_int64>(offset), 0)) {
      FailFromSource();
      return false;
    }
    sourcePosition_ = offset;
    return true;
  }
  // Forward only: a table whose blocks overlap cannot be read from a plain stream.
  if (offset < sourcePosition_ || offset - sourcePosition_ > static_cast<tl_uint64>(kLargestInt64)) {
    Fail(TLCM::kTLCMStreamFailure);
    return false;
  }
  const tl_int64 gap = static_cast<tl_int64>(offset - sourcePosition_);
  if (source_->Skip(gap) != gap) {
    FailFromSource();
    return false;
  }
  sourcePosition_ = offset;
  return true;
}

bool InflaterCore::StartBlock() {
  const tl_uint64 offset = table_.Offset(block_);
  if (!MoveSourceTo(offset)) return false;
  blockDeflated_ = table_.IsDeflated(block_);
  if (table_.storedSizes) {
    rangeLeft_ = table_.StoredSize(block_);
    unbounded_ = false;
  } else if (block_ + 1 < table_.count) {
    // "ZldT" entries hold no size, so the block's range is the distance to the next offset; a
    // table that runs backwards is refused.
    const tl_uint64 next = table_.Offset(block_ + 1);
    if (next < offset) {
      Fail(TLCM::kTLCMStreamFailure);
      return false;
    }
    rangeLeft_ = next - offset;
    unbounded_ = false;
  } else {
    // The last block of a "ZldT" table runs to the end of the data.
    rangeLeft_ = kUnbounded;
    unbounded_ = true;
  }
  zs_.next_in = input_;
  zs_.avail_in = 0;
  if (blockDeflated_) {
    // Raw mode, to match the blocks CompressBlock writes. A reset is enough later on, because Open
    // ended any inflater of the other mode.
    const int result = inflating_ ? inflateReset(&zs_) : inflateInit2(&zs_, -15);
    if (result != Z_OK) {
      Fail(TLCM::kTLCMStreamFailure);
      return false;
    }
    inflating_ = true;
  }
  blockOut_ = 0;
  blockStarted_ = true;
  return true;
}

void InflaterCore::FinishBlock() {
  // Every block but the last holds exactly one block size of data.
  if (block_ + 1 < table_.count && blockOut_ != table_.blockSize) {
    Fail(TLCM::kTLCMStreamFailure);
    return;
  }
  // Whatever remains in the input buffer belongs to the finished block, so it is dropped.
  zs_.avail_in = 0;
  ++block_;
  blockOut_ = 0;
  blockStarted_ = false;
  // Closing here makes the next Read return -1 instead of starting a block that does not exist.
  if (block_ >= table_.count) closed_ = true;
}

bool InflaterCore::InflateBlockStep(tl_uint8* out, tl_uint32 room, tl_uint32* produced) {
  *produced = 0;
  if (zs_.avail_in == 0 && rangeLeft_ > 0) {
    // Never asks for more than the block's range. Bytes of the next block would otherwise be
    // consumed, and a source that only moves forward could not go back to them.
    const tl_uint64 piece = Min<tl_uint64>(config_.inputSize, rangeLeft_);
    const tl_int32 got = source_->Read(input_, static_cast<tl_int32>(piece));
    if (got < 0) {
      if (!unbounded_) {
        FailFromSource();
        return false;
      }
      // The source has ended, as expected for a block of unknown length. inflate now has to finish
      // with what it holds, or the step fails below.
      rangeLeft_ = 0;
    } else if (got == 0) {
      return false;  // nothing more for now: the call ends
    } else {
      zs_.next_in = input_;
      zs_.avail_in = static_cast<uInt>(Min<tl_uint64>(static_cast<tl_uint64>(got), piece));
      sourcePosition_ += zs_.avail_in;
      if (!unbounded_) rangeLeft_ -= zs_.avail_in;
    }
  }
  // With the block's size already produced, one byte of scratch room tells whether the
  // block ends here or would give more.
  tl_uint8 scratch;
  tl_uint8* target = room > 0 ? out : &scratch;
  const tl_uint32 space = room > 0 ? room : 1;
  zs_.next_out = target;
  zs_.avail_out = space;
  const uInt inBefore = zs_.avail_in;
  const int result = inflate(&zs_, Z_NO_FLUSH);
  const tl_uint32 got = space - zs_.avail_out;
  consumed_ += inBefore - zs_.avail_in;
  // Output in the scratch byte means that the block holds more than the block size.
  if (room == 0 && got > 0) {
    Fail(TLCM::kTLCMStreamFailure);
    return false;
  }
  *produced = got;
  blockOut_ += got;
  position_ += got;
  produced_ += got;
  if (result == Z_STREAM_END) {
    FinishBlock();
    // FinishBlock may have found the block too short, so its verdict decides whether reading goes
    // on.
    return failure_ == 0;
  }
  if (result == Z_OK) return true;
  // The inflater only lacks input and the range still has some; the next step reads it.
  if (result == Z_BUF_ERROR && zs_.avail_in == 0 && rangeLeft_ > 0) return true;
  // A block cut short or damaged.
  Fail(TLCM::kTLCMStreamFailure);
  return false;
}

tl_int32 InflaterCore::ReadBlocks(tl_uint8* out, tl_int32 count) {
  tl_uint32 total = 0;
  const tl_uint32 want = static_cast<tl_uint32>(count);
  while (total < want && !closed_) {
    if (!blockStarted_) {
      if (block_ >= table_.count) {
        closed_ = true;
        break;
      }
      if (!StartBlock()) break;
    }
    const tl_uint32 blockRoom = table_.blockSize - blockOut_;
    // 0 only when the block is full, since the loop runs while the caller wants more. The deflated
    // path then checks for the block's end.
    const tl_uint32 room = Min(want - total, blockRoom);
    if (blockDeflated_) {
      tl_uint32 produced = 0;
      const bool more = InflateBlockStep(out + total, room, &produced);
      total += produced;
      if (!more) break;
      continue;
    }
    // A stored block is copied straight from the source.
    if (rangeLeft_ == 0) {
      FinishBlock();
      continue;
    }
    if (blockRoom == 0) {
      // A last block of unknown length ends at the block size; bytes after it are left alone.
      if (unbounded_) {
        FinishBlock();
        continue;
      }
      Fail(TLCM::kTLCMStreamFailure);  // a stored block longer than the block size
      break;
    }
    const tl_uint32 piece = static_cast<tl_uint32>(Min<tl_uint64>(room, rangeLeft_));
    const tl_int32 got = source_->Read(out + total, static_cast<tl_int32>(piece));
    if (got < 0) {
      if (unbounded_) {
        // The end of the source ends this block: the next round sees an empty range and finishes
        // it.
        rangeLeft_ = 0;
        continue;
      }
      FailFromSource();
      break;
    }
    if (got == 0) break;
    const tl_uint32 n = Min(static_cast<tl_uint32>(got), piece);
    total += n;
    blockOut_ += n;
    position_ += n;
    produced_ += n;
    consumed_ += n;
    sourcePosition_ += n;
    if (!unbounded_) rangeLeft_ -= n;
  }
  return static_cast<tl_int32>(total);
}

// Reads into a scratch buffer and throws the data away, so position and failures follow the same
// rules as in Read. Skipping 10000 bytes takes reads of 4096, 4096 and 1808, and the result is
// short when the data ends first.
tl_int64 InflaterCore::Skip(tl_int64 count) {
  if (count <= 0) return 0;
  tl_uint8 scratch[4096];
  tl_int64 done = 0;
  while (done < count) {
    const tl_int32 piece = static_cast<tl_int32>(Min<tl_int64>(count - done, sizeof scratch));
    const tl_int32 got = Read(scratch, piece);
    if (got <= 0) break;
    done += got;
  }
  return done;
}

bool InflaterCore::Seek(tl_int64 offset, tl_int32 origin) {
  if (!source_ || !seekable_) return false;
  // Only the start (0) and the current position (1) are served. limit_ is an upper bound, so it
  // gives no exact end to count from.
  if (origin != 0 && origin != 1) return false;
  tl_int64 target = offset;
  if (origin == 1) {
    // Adding could overflow, so the sum is capped at the largest value. A target before the start
    // becomes 0.
    if (offset > 0 && position_ > kLargestInt64 - offset) {
      target = kLargestInt64;
    } else {
      target = position_ + offset;
    }
  }
  if (target < 0) target = 0;
  return config_.algorithm == Algorithm::kDeflate ? SeekDeflate(target) : SeekEdge(target);
}

// Clears the size counters, then takes one of three ways: the end of a table's range, a block
// through SeekEdge, or the single stream from its beginning.
bool InflaterCore::SeekDeflate(tl_int64 target) {
  if (target > limit_) target = limit_;
  produced_ = 0;
  consumed_ = 0;
  if (HasTable()) {
    // Handled here because SeekEdge would compute an index equal to the count and refuse it.
    if (target >= limit_) {
      // The end of the data: nothing left to read.
      zs_.avail_in = 0;
      block_ = table_.count;
      blockOut_ = 0;
      blockStarted_ = false;
      position_ = limit_;
      failure_ = 0;
      closed_ = true;
      return true;
    }
    return SeekEdge(target);
  }
  // One zlib stream: start again from the beginning and decompress up to the target.
  if (inflating_) {
    if (inflateReset(&zs_) != Z_OK) {
      TLPanic("ClassLibrary/Core/Compression/Source/ZlibSeekableDecompressionStream", 180, "Logical error.");
    }
  } else {
    if (inflateInit(&zs_) != Z_OK) return false;
    inflating_ = true;
  }
  zs_.next_in = input_;
  zs_.avail_in = 0;
  failure_ = 0;
  closed_ = false;
  position_ = 0;
  if (!seekable_->Seek(base_, 0)) {
    FailFromSource();
    return false;
  }
  sourcePosition_ = 0;
  // The cost grows with the target: everything before it is decompressed again, even for a short
  // step back.
  Skip(target);
  return true;
}

// With blocks of 65536, target 100000 lies in block 1, which starts at 65536, so 34464 bytes are
// read and dropped. A target at or past the last block's full range is refused before any state
// changes.
bool InflaterCore::SeekEdge(tl_int64 target) {
  if (table_.count == 0) return false;
  const tl_uint64 index = static_cast<tl_uint64>(target) / table_.blockSize;
  if (index >= table_.count) return false;
  produced_ = 0;
  consumed_ = 0;
  const tl_int64 start = static_cast<tl_int64>(index * table_.blockSize);
  zs_.avail_in = 0;
  // Clearing these two lets a stream that failed or reached its end be read again.
  failure_ = 0;
  closed_ = false;
  block_ = static_cast<tl_uint32>(index);
  blockOut_ = 0;
  blockStarted_ = false;
  position_ = start;
  // Always position the source, even on the block it is already in.
  sourcePosition_ = kUnbounded;
  if (!StartBlock()) return false;
  Skip(target - start);
  return true;
}

// The read is complete when the call returns. True means the full count arrived; a shorter read
// gives false, but its size is kept for GetAsyncResult.
bool InflateSeekableStream::ReadAsync(void* buffer, tl_int32 count) {
  const tl_int32 n = Read(buffer, count);
  lastAsyncCount_ = n < 0 ? 0 : n;
  return lastAsyncCount_ == count;
}

// Nothing is ever outstanding. False means that the last read brought no bytes, and the outputs
// are then left untouched.
bool InflateSeekableStream::GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) {
  if (lastAsyncCount_ <= 0) return false;
  if (outstanding) *outstanding = 0;
  if (transferred) *transferred = static_cast<tl_uint32>(lastAsyncCount_);
  return true;
}

}  // namespace TLCMD
