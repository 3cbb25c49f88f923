// The workings shared by the deflate ("DFLT") and edge ("EDGE") streams: the
// compression stream with its one-stream and block modes, the seek tables ("ZldT",
// "EgdT"), and the inflater that reads zlib-format data or walks the blocks of a table.
#pragma once

#include <zlib.h>

#include "ClassLibrary/Core/Compression/TLCompressionStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace TLCMD {

enum class Algorithm : tl_uint8 { kDeflate, kEdge };

// The parameter rules shared by every stream, compressor and decompressor.
bool IsCompatibleRecord(Algorithm algorithm, tl_uint8 level, const TLCM::TLCompressionParameter* record, tl_uint8 flag);
// Writes the algorithm's default record with the level; false for a null record.
bool WriteDefaultRecord(Algorithm algorithm, tl_uint8 level, TLCM::TLCompressionParameter* record);

// ---- seek tables ----

// A view of the seek table inside a DCA record. Nothing is read past the record's size.
struct BlockTable {
  const tl_uint8* entries = nullptr;  // entry i at entries + 16 * i
  tl_uint32 count = 0;
  tl_uint32 blockSize = 0;
  bool storedSizes = false;  // "EgdT": entry + 8 is the stored size, + 12 the flag; "ZldT": + 8 the flag

  tl_uint64 Offset(tl_uint32 i) const { return TLCM::LoadBigEndian64(entries + 16u * i); }
  tl_uint32 StoredSize(tl_uint32 i) const { return TLCM::LoadBigEndian32(entries + 16u * i + 8); }
  bool IsDeflated(tl_uint32 i) const { return TLCM::LoadBigEndian32(entries + 16u * i + (storedSizes ? 12 : 8)) != 0; }
};

enum class TableStatus { kAbsent, kValid, kDamaged };

// "ZldT" (deflate) or "EgdT" (edge, both layouts: version 00 01 01 00 has a table-size
// field, any other version the earlier layout). Damaged: the record is shorter than its
// header, its block count needs more entries than it holds, or it lists blocks of size 0.
TableStatus ParseBlockTable(Algorithm algorithm, const TLCM::TLCompressionAttribute* attribute, BlockTable* table);

// ---- compression ----

// Block entry of a compression stream's block list.
struct BlockEntry {
  tl_uint64 offset;
  tl_uint32 storedSize;
  tl_uint8 compressed;
};

// The compression stream of both algorithms. Without blocks ("DFLT" without seek
// table) the data becomes one zlib-format stream; with blocks, every full block (and
// the partly filled last one at close) is raw-deflated on its own, or stored unchanged
// when deflating would not make it smaller, padded with zeros to the alignment, and
// listed in the seek table handed out as the DCA record at close.
class DeflateCompressionStream : public TLCM::TLCompressionStream {
 public:
  struct Config {
    Algorithm algorithm;
    bool blocks;
    tl_uint32 blockSize;
    tl_uint32 alignment;
    tl_uint32 minimumOutputSize;
  };
  DeflateCompressionStream(const Config& config, tl_uint8 level, tl_uint8 seekTableFlag, TLKR::TLAllocator* heap);
  ~DeflateCompressionStream() override;

  void SetLastError(tl_int32) override {}
  tl_int32 GetLastError() override;
  tl_int32 Write(const void* buffer, tl_int32 count) override;
  tl_uint32 GetWritableSize() override { return target_ ? target_->GetWritableSize() : 0; }
  void Close() override;
  void Flush() override;
  bool IsOpen() override { return target_ && target_->IsOpen(); }

  bool Open(TLIO::TLOutputStream* target) override;
  bool GetSizeInfo(TLCM::TLCompressionSizeInfo* info) override;
  bool IsCompatible(const TLCM::TLCompressionParameter* record, tl_uint8 flag) override {
    return IsCompatibleRecord(config_.algorithm, level_, record, flag);
  }
  bool SetParameter(const TLCM::TLCompressionParameter* record) override;
  bool GetParameter(TLCM::TLCompressionParameter* record) override {
    return WriteDefaultRecord(config_.algorithm, level_, record);
  }
  const TLCM::TLCompressionAttribute* GetAttribute() override {
    return reinterpret_cast<const TLCM::TLCompressionAttribute*>(attribute_);
  }

 private:
  bool AllocateBuffers();
  void FreeAttribute();
  // Hands bytes to the target until it took them all; false (and the stream failed)
  // when it is closed, reports a status or takes nothing.
  bool WriteToTarget(const void* data, tl_uint32 size);
  // One-stream mode: runs deflate with the flush mode over the pending input.
  bool RunDeflate(int flush);
  void CompressBlock(const tl_uint8* data, tl_uint32 size);
  void BuildAttribute();
  void Fail(tl_int32 status);

  Config config_;
  z_stream zs_;
  tl_uint8 level_;
  TLKR::TLAllocator* heap_;
  TLIO::TLOutputStream* target_ = nullptr;
  tl_uint8* output_ = nullptr;
  tl_uint32 outputSize_ = 0;
  tl_uint32 taken_ = 0;
  tl_uint32 written_ = 0;
  tl_uint8* block_ = nullptr;
  tl_uint32 blockFill_ = 0;
  tl_uint8 seekTableFlag_;
  TLUT::TLVector<BlockEntry> blockList_;
  tl_uint32 lastBlockSize_ = 0;
  tl_uint64 runningOffset_ = 0;
  tl_uint8* attribute_ = nullptr;
  bool deflating_ = false;
  bool everOpened_ = false;
  bool attributeBuilt_ = false;
  tl_int32 failure_ = 0;
};

// ---- decompression ----

// The reading side of every decompression stream. Without a table ("DFLT" only) the
// data is one zlib-format stream. With a table the blocks are walked in order: a stored
// block is copied from the source, a deflated one raw-inflated from exactly its range;
// every block but the last must give the table's block size, no block more.
//
// A source given as seekable is moved with Seek (to block offsets counted from its
// position at open); otherwise the inflater only reads and skips forward.
class InflaterCore {
 public:
  struct Config {
    Algorithm algorithm;
    tl_uint32 inputSize;
    bool yieldAfterInflate;
  };
  InflaterCore(const Config& config, TLKR::TLAllocator* heap);
  ~InflaterCore();

  bool Open(TLIO::TLInputStream* source, TLIO::TLSeekableInputStream* seekable,
            const TLCM::TLCompressionAttribute* attribute);
  tl_int32 Read(void* buffer, tl_int32 count);
  tl_int64 Skip(tl_int64 count);
  void Close();
  bool IsOpen() { return source_ && source_->IsOpen(); }
  bool IsReadable() { return (zs_.avail_in > 0) || (source_ && source_->IsReadable()); }
  tl_uint32 GetRemaining();
  tl_int32 GetLastError();
  bool GetSizeInfo(TLCM::TLCompressionSizeInfo* info);
  bool Seek(tl_int64 offset, tl_int32 origin);
  tl_int64 Tell() const { return position_; }
  bool IsEof() const { return closed_; }

 private:
  bool HasTable() const { return tableStatus_ == TableStatus::kValid; }
  tl_int32 ReadStream(tl_uint8* out, tl_int32 count);
  tl_int32 ReadBlocks(tl_uint8* out, tl_int32 count);
  bool StartBlock();
  void FinishBlock();
  bool MoveSourceTo(tl_uint64 offset);
  bool InflateBlockStep(tl_uint8* out, tl_uint32 room, tl_uint32* produced);
  void EndInflater();
  void Fail(tl_int32 status);
  void FailFromSource();
  bool SeekDeflate(tl_int64 target);
  bool SeekEdge(tl_int64 target);

  Config config_;
  z_stream zs_;
  TLKR::TLAllocator* heap_;
  TLIO::TLInputStream* source_ = nullptr;
  TLIO::TLSeekableInputStream* seekable_ = nullptr;
  tl_uint8* input_ = nullptr;
  TableStatus tableStatus_ = TableStatus::kAbsent;
  BlockTable table_;
  tl_int64 base_ = 0;
  tl_uint64 sourcePosition_ = 0;  // bytes read or skipped since open
  tl_int64 position_ = 0;
  tl_int64 limit_ = 0;
  tl_uint64 produced_ = 0;
  tl_uint64 consumed_ = 0;
  // The block walk.
  tl_uint32 block_ = 0;
  tl_uint32 blockOut_ = 0;
  tl_uint64 rangeLeft_ = 0;
  bool unbounded_ = false;
  bool blockStarted_ = false;
  bool blockDeflated_ = false;
  bool inflating_ = false;
  bool closed_ = true;
  bool everOpened_ = false;
  tl_int32 failure_ = 0;
};

// The four decompression streams: the interface slots over an InflaterCore.
template <class Interface>
class InflateStream : public Interface {
 public:
  InflateStream(const InflaterCore::Config& config, tl_uint8 level, TLKR::TLAllocator* heap)
      : core_(config, heap), algorithm_(config.algorithm), level_(level) {}

  void SetLastError(tl_int32) override {}
  tl_int32 GetLastError() override { return core_.GetLastError(); }
  tl_int32 Read(void* buffer, tl_int32 count) override { return core_.Read(buffer, count); }
  bool IsReadable() override { return core_.IsReadable(); }
  tl_uint32 GetRemaining() override { return core_.GetRemaining(); }
  tl_int64 Skip(tl_int64 count) override { return core_.Skip(count); }
  void Close() override { core_.Close(); }
  bool IsOpen() override { return core_.IsOpen(); }
  bool GetSizeInfo(TLCM::TLCompressionSizeInfo* info) override { return core_.GetSizeInfo(info); }
  bool IsCompatible(const TLCM::TLCompressionParameter* record, tl_uint8 flag) override {
    return IsCompatibleRecord(algorithm_, level_, record, flag);
  }
  bool SetParameter(const TLCM::TLCompressionParameter* record) override {
    if (!IsCompatible(record, 0) || IsOpen()) return false;
    level_ = record->GetLevel();
    return true;
  }
  bool GetParameter(TLCM::TLCompressionParameter* record) override {
    return WriteDefaultRecord(algorithm_, level_, record);
  }

 protected:
  InflaterCore core_;
  Algorithm algorithm_;
  tl_uint8 level_;
};

// The plain decompression streams keep the pseudo-asynchronous slots of their base.
class InflateInputStream : public InflateStream<TLCM::TLDecompressionStream> {
 public:
  using InflateStream::InflateStream;
  bool Open(TLIO::TLInputStream* source, const TLCM::TLCompressionAttribute* attribute) override {
    return core_.Open(source, nullptr, attribute);
  }
};

// The seekable streams: no alignment demands, synchronous asynchronous reads.
class InflateSeekableStream : public InflateStream<TLCM::TLSeekableDecompressionStream> {
 public:
  using InflateStream::InflateStream;
  bool Open(TLIO::TLSeekableInputStream* source, const TLCM::TLCompressionAttribute* attribute) override {
    return core_.Open(source, source, attribute);
  }
  tl_uint32 GetBufferAlignment() override { return 1; }
  tl_uint32 GetSizeAlignment() override { return 1; }
  bool GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) override;
  bool ReadAsync(void* buffer, tl_int32 count) override;
  bool Seek(tl_int64 offset, tl_int32 origin) override { return core_.Seek(offset, origin); }
  tl_int64 Tell() override { return core_.Tell(); }
  bool IsEof() override { return core_.IsEof(); }

 private:
  tl_int32 lastAsyncCount_ = 0;
};

}  // namespace TLCMD
