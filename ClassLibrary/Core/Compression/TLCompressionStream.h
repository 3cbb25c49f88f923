// The stream interfaces of the compression module: a compression stream is an output
// stream that compresses what is written into a target stream; a decompression stream
// is an input stream that decompresses from a source; the seekable form can move to any
// uncompressed position. One-shot compressors and decompressors wrap a stream each.
//
// Shared rules: IsCompatible (record, flag) holds only for a record of the stream's own
// algorithm with a level from 1 to 9 equal to the stream's, and a flag of 0;
// SetParameter fails on an open stream or an incompatible record; GetParameter writes
// the algorithm's default record with the stream's level.
//
// Failures: these streams keep no status of their own while they work. GetLastError
// answers the status of the attached stream, or -1 when none was ever attached. Once
// an operation has failed (damaged data, a target that refused bytes) the stream
// answers that failure until it is opened again, and after Close it answers 0 when the
// open ended without failure, so a caller can tell whether everything went through.
#pragma once

#include "ClassLibrary/Core/Compression/TLCompressionParameter.h"
#include "ClassLibrary/Core/Stream/TLStream.h"

namespace TLCM {

// Status of a compression or decompression stream whose own work failed (damaged or
// truncated data, a zlib failure).
constexpr tl_int32 kTLCMStreamFailure = -1;

class TLCompressionStream : public TLIO::TLPseudoAsyncOutputStream {
 public:
  virtual bool Open(TLIO::TLOutputStream* target) = 0;
  // Uncompressed = bytes taken, compressed = bytes the target took.
  virtual bool GetSizeInfo(TLCompressionSizeInfo* info) = 0;
  virtual bool IsCompatible(const TLCompressionParameter* record, tl_uint8 flag) = 0;
  virtual bool SetParameter(const TLCompressionParameter* record) = 0;
  virtual bool GetParameter(TLCompressionParameter* record) = 0;
  // The DCA record built at close (block-compressed data), else null. Valid until the
  // next open or the stream's destruction.
  virtual const TLCompressionAttribute* GetAttribute() = 0;
};

class TLDecompressionStream : public TLIO::TLPseudoAsyncInputStream {
 public:
  // The attribute is not owned and must live while the stream is open.
  virtual bool Open(TLIO::TLInputStream* source, const TLCompressionAttribute* attribute) = 0;
  // Uncompressed = bytes produced, compressed = bytes consumed.
  virtual bool GetSizeInfo(TLCompressionSizeInfo* info) = 0;
  virtual bool IsCompatible(const TLCompressionParameter* record, tl_uint8 flag) = 0;
  virtual bool SetParameter(const TLCompressionParameter* record) = 0;
  virtual bool GetParameter(TLCompressionParameter* record) = 0;

  tl_uint32 GetUncompressedSize();
  tl_uint32 GetCompressedSize();
};

class TLSeekableDecompressionStream : public TLIO::TLSeekableInputStream {
 public:
  // Block offsets in a seek table count from the source's position at open.
  virtual bool Open(TLIO::TLSeekableInputStream* source, const TLCompressionAttribute* attribute) = 0;
  virtual bool GetSizeInfo(TLCompressionSizeInfo* info) = 0;
  virtual bool IsCompatible(const TLCompressionParameter* record, tl_uint8 flag) = 0;
  virtual bool SetParameter(const TLCompressionParameter* record) = 0;
  virtual bool GetParameter(TLCompressionParameter* record) = 0;
};

// One-shot compression: status 0; -65529 for a missing buffer; -65536 when the stream
// does not open on the buffer, or when it failed during the transfer (a destination
// too small, a zlib failure).
class TLCompressor {
 public:
  virtual tl_int32 Compress(void* destination, tl_uint32 capacity, const void* source, tl_uint32 size) = 0;
  virtual bool GetSizeInfo(TLCompressionSizeInfo* info) = 0;
  virtual bool IsCompatible(const TLCompressionParameter* record, tl_uint8 flag) = 0;
  virtual bool SetParameter(const TLCompressionParameter* record) = 0;
  virtual bool GetParameter(TLCompressionParameter* record) = 0;
  virtual ~TLCompressor() {}
};

// One-shot decompression into a buffer: the same codes; -65536 also when the data is
// damaged, ends early, or does not fit the destination.
class TLDecompressor {
 public:
  virtual tl_int32 Decompress(void* destination, tl_uint32 size, const void* source, tl_uint32 sourceSize) = 0;
  virtual bool GetSizeInfo(TLCompressionSizeInfo* info) = 0;
  virtual bool IsCompatible(const TLCompressionParameter* record, tl_uint8 flag) = 0;
  virtual bool SetParameter(const TLCompressionParameter* record) = 0;
  virtual bool GetParameter(TLCompressionParameter* record) = 0;
  virtual ~TLDecompressor() {}
};

enum : tl_int32 {
  kTLCMSuccess = 0,
  kTLCMStreamFailed = -65536,
  kTLCMNullArgument = -65529,
  kTLCMNoOutputBuffer = -65528,
};

// Owns its stream; the destructor destroys it and frees it to the heap that owns it.
class TLDefaultCompressor : public TLCompressor {
 public:
  explicit TLDefaultCompressor(TLCompressionStream* stream) : stream_(stream) {}
  ~TLDefaultCompressor() override;
  tl_int32 Compress(void* destination, tl_uint32 capacity, const void* source, tl_uint32 size) override;
  bool GetSizeInfo(TLCompressionSizeInfo* info) override { return stream_->GetSizeInfo(info); }
  bool IsCompatible(const TLCompressionParameter* record, tl_uint8 flag) override {
    return stream_->IsCompatible(record, flag);
  }
  bool SetParameter(const TLCompressionParameter* record) override { return stream_->SetParameter(record); }
  bool GetParameter(TLCompressionParameter* record) override { return stream_->GetParameter(record); }

 private:
  TLCompressionStream* stream_;
};

class TLDefaultDecompressor : public TLDecompressor {
 public:
  explicit TLDefaultDecompressor(TLDecompressionStream* stream) : stream_(stream) {}
  ~TLDefaultDecompressor() override;
  tl_int32 Decompress(void* destination, tl_uint32 size, const void* source, tl_uint32 sourceSize) override;
  bool GetSizeInfo(TLCompressionSizeInfo* info) override { return stream_->GetSizeInfo(info); }
  bool IsCompatible(const TLCompressionParameter* record, tl_uint8 flag) override {
    return stream_->IsCompatible(record, flag);
  }
  bool SetParameter(const TLCompressionParameter* record) override { return stream_->SetParameter(record); }
  bool GetParameter(TLCompressionParameter* record) override { return stream_->GetParameter(record); }

 private:
  TLDecompressionStream* stream_;
};

}  // namespace TLCM
