// Decompression of a whole container: AutoProfileDecStream reads the container header
// at the front of compressed data (the DCX form or the bare DCP form), lets the
// registry pick the decompression stream for the DCP record it finds, and reads
// through it; TLSimpleDecompressionUtility pumps the decompressed bytes into a buffer
// or an output stream.
//
// DCX form: "DCX\0", format value (at most 0x10000), two words not read, two words
// whose difference less the DCA size is skipped after the DCA record, the DCS record,
// the DCP record, the DCA record (at least 76 bytes in all), the data.
// Bare DCP form: the DCP record, the DCS record, padding to the record's alignment, the
// data.
#pragma once

#include "ClassLibrary/Core/Compression/TLCompressionStream.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"

namespace TLCM {

class TLSimpleDecompressionUtility {
 public:
  class AutoProfileDecStream : public TLDecompressionStream {
   public:
    AutoProfileDecStream();
    ~AutoProfileDecStream() override;

    void SetLastError(tl_int32 status) override { status_ = status; }
    tl_int32 GetLastError() override { return status_; }
    tl_int32 Read(void* buffer, tl_int32 count) override;
    bool IsReadable() override;
    tl_uint32 GetRemaining() override;
    tl_int64 Skip(tl_int64 count) override;
    void Close() override;
    bool IsOpen() override { return inner_ && inner_->IsOpen(); }

    // Reads the container header and opens the inner stream on the rest; false and
    // status -1000 when the header cannot be read. The attribute is handed to the
    // inner stream of a bare DCP container (a DCX container brings its own).
    bool Open(TLIO::TLInputStream* source, const TLCompressionAttribute* attribute) override;
    bool GetSizeInfo(TLCompressionSizeInfo* info) override;
    bool IsCompatible(const TLCompressionParameter* record, tl_uint8 flag) override;
    bool SetParameter(const TLCompressionParameter* record) override;
    bool GetParameter(TLCompressionParameter* record) override;

    // The heap of the inner stream and the attribute copy (null: the default heap).
    // An inner stream made on the old heap is released.
    void SetAllocator(TLKR::TLAllocator* heap);
    TLKR::TLAllocator* GetAllocator() const { return heap_; }
    // 1: make a new inner stream for every open.
    void SetReuseMode(tl_int32 mode) { reuseMode_ = mode; }
    // Closes, destroys the inner stream and forgets the heap.
    void Release();
    // The DCS record of the last container header.
    const TLCompressionSizeInfo& GetContainerSizeInfo() const { return sizeInfo_; }
    TLDecompressionStream* GetInnerStream() const { return inner_; }

   private:
    bool ReadContainerHeader(TLIO::TLInputStream* source, const TLCompressionAttribute* attribute);
    bool ReadDcxHeader(TLIO::TLInputStream* source, const tl_uint8* first4);
    // Drops the inner stream when it cannot take the record (or is never reused).
    void DropUnfitInner(const TLCompressionParameter* record);
    bool OpenInner(TLIO::TLInputStream* source, const TLCompressionParameter* record,
                   const TLCompressionAttribute* attribute);
    void DestroyInner();
    void FreeAttributeCopy();
    TLKR::TLAllocator* Heap();

    TLDecompressionStream* inner_ = nullptr;
    TLKR::TLAllocator* innerHeap_ = nullptr;
    TLKR::TLAllocator* heap_ = nullptr;
    TLCompressionSizeInfo sizeInfo_;
    tl_uint8* attributeCopy_ = nullptr;
    TLKR::TLAllocator* attributeHeap_ = nullptr;
    tl_int32 status_ = 0;
    tl_int32 reuseMode_ = 0;
  };

  explicit TLSimpleDecompressionUtility(TLKR::TLAllocator* heap = nullptr);
  ~TLSimpleDecompressionUtility();
  TLSimpleDecompressionUtility(const TLSimpleDecompressionUtility&) = delete;
  TLSimpleDecompressionUtility& operator=(const TLSimpleDecompressionUtility&) = delete;

  bool OpenStreamToStream(TLIO::TLInputStream* source, TLIO::TLOutputStream* output, tl_uint32 workSize,
                          const TLCompressionAttribute* attribute);
  bool OpenStreamToBuffer(TLIO::TLInputStream* source, void* buffer, tl_uint32 size,
                          const TLCompressionAttribute* attribute);
  bool OpenMemoryToStream(const void* data, tl_uint32 size, TLIO::TLOutputStream* output, tl_uint32 workSize,
                          const TLCompressionAttribute* attribute);
  bool OpenMemoryToBuffer(const void* data, tl_uint32 size, void* buffer, tl_uint32 bufferSize,
                          const TLCompressionAttribute* attribute);
  bool OpenStream(TLIO::TLInputStream* source, const TLCompressionAttribute* attribute);
  bool OpenMemory(const void* data, tl_uint32 size, const TLCompressionAttribute* attribute);
  bool SetOutputStream(TLIO::TLOutputStream* output, tl_uint32 workSize);
  bool SetOutputBuffer(void* buffer, tl_uint32 size);

  // Moves decompressed bytes to the output: 1 when the data has ended and everything
  // went out, 0 to be called again, -65536 when a stream failed or the data ended
  // before the container's uncompressed size was produced, -65528 for buffer output
  // without a buffer. A failure resets the utility. A step flag of 0 loops until the
  // data ends, a read yields nothing or a stream reports a status; otherwise one pass.
  tl_int32 Process(tl_int32 step);
  // Aborts: frees a work buffer, clears the output, closes the stream and the memory
  // source.
  void DecompressionStreamReset();
  void Close();
  bool IsOpen() { return stream_.IsOpen(); }
  tl_uint32 GetUncompressedSize() const { return stream_.GetContainerSizeInfo().GetUncompressedSize(); }
  tl_uint32 GetCompressedSize() const { return stream_.GetContainerSizeInfo().GetCompressedSize(); }
  AutoProfileDecStream& GetStream() { return stream_; }

 private:
  bool AllocateWorkBuffer(tl_uint32 workSize);
  void FreeWorkBuffer();
  void ClearOutput();
  bool MayChangeOutput() const;

  AutoProfileDecStream stream_;
  TLIO::TLOutputStream* output_ = nullptr;
  tl_uint8* buffer_ = nullptr;
  tl_uint32 count_ = 0;
  tl_uint32 written_ = 0;
  tl_uint32 workSize_ = 0;
  TLKR::TLAllocator* workHeap_ = nullptr;
  tl_uint64 produced_ = 0;
  TLIO::TLMemoryInputStream memorySource_;
};

}  // namespace TLCM
