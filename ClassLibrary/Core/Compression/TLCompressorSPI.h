// Compression algorithms as service providers in a process-wide registry. Callers
// describe what they want by a parameter string ("algorithm=deflate;level=9") or by a
// DCP record; the first provider that accepts builds the object. Built in, in this
// order: ZlibSPI ("deflate", "DFLT") and EdgeSPI ("deflate_edge", "EDGE").
//
// Every creating call takes a heap (null: the engine's default heap). What it returns
// belongs to the caller, who destroys it through its virtual destructor and frees it
// to the heap that owns it (TLDelete).
#pragma once

#include "ClassLibrary/Core/Compression/TLCompressionStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace TLCM {

class TLCompressorSPI {
 public:
  virtual ~TLCompressorSPI() {}
  // Each answers null unless the record passes the provider's own check.
  virtual TLCompressionStream* CreateCompressionStream(const TLCompressionParameter* record,
                                                       TLKR::TLAllocator* heap) = 0;
  virtual TLCompressor* CreateCompressor(const TLCompressionParameter* record, TLKR::TLAllocator* heap);
  virtual TLDecompressionStream* CreateDecompressionStream(const TLCompressionParameter* record,
                                                           TLKR::TLAllocator* heap) = 0;
  virtual TLSeekableDecompressionStream* CreateSeekableDecompressionStream(const TLCompressionParameter* record,
                                                                           TLKR::TLAllocator* heap) = 0;
  virtual TLDecompressor* CreateDecompressor(const TLCompressionParameter* record, TLKR::TLAllocator* heap);
  // True and a filled record when the string describes this provider's algorithm.
  virtual bool ParseParameter(const char* text, TLCompressionParameter* record) = 0;
};

class TLCompressorSPIRegistry {
 public:
  TLCompressorSPIRegistry();

  // Appends unless already listed; false then.
  bool Register(TLCompressorSPI* spi);
  // The first provider whose ParseParameter accepts the string; the record is filled.
  TLCompressorSPI* FindByParameterString(const char* text, TLCompressionParameter* record);
  tl_size GetCount() const { return spis_.size(); }
  TLCompressorSPI* GetAt(tl_size index) const { return spis_[index]; }

  TLCompressor* CreateCompressor(const char* text, TLKR::TLAllocator* heap);
  TLCompressor* CreateCompressor(const TLCompressionParameter* record, TLKR::TLAllocator* heap);
  TLDecompressor* CreateDecompressor(const char* text, TLKR::TLAllocator* heap);
  TLDecompressor* CreateDecompressor(const TLCompressionParameter* record, TLKR::TLAllocator* heap);
  TLCompressionStream* CreateCompressionStream(const char* text, TLKR::TLAllocator* heap);
  TLCompressionStream* CreateCompressionStream(const TLCompressionParameter* record, TLKR::TLAllocator* heap);
  TLDecompressionStream* CreateDecompressionStream(const char* text, TLKR::TLAllocator* heap);
  TLDecompressionStream* CreateDecompressionStream(const TLCompressionParameter* record, TLKR::TLAllocator* heap);
  TLSeekableDecompressionStream* CreateSeekableDecompressionStream(const char* text, TLKR::TLAllocator* heap);
  TLSeekableDecompressionStream* CreateSeekableDecompressionStream(const TLCompressionParameter* record,
                                                                   TLKR::TLAllocator* heap);

 private:
  TLUT::TLVector<TLCompressorSPI*> spis_;
};

// The registry, built on first use under the singleton lock.
TLCompressorSPIRegistry* GetCompressorSPIRegistry();
bool RegisterCompressorSPI(TLCompressorSPI* spi);

TLCompressor* CreateCompressor(const char* text, TLKR::TLAllocator* heap = nullptr);
TLCompressor* CreateCompressor(const TLCompressionParameter* record, TLKR::TLAllocator* heap = nullptr);
TLDecompressor* CreateDecompressor(const char* text, TLKR::TLAllocator* heap = nullptr);
TLDecompressor* CreateDecompressor(const TLCompressionParameter* record, TLKR::TLAllocator* heap = nullptr);
TLCompressionStream* CreateCompressionStream(const char* text, TLKR::TLAllocator* heap = nullptr);
TLCompressionStream* CreateCompressionStream(const TLCompressionParameter* record, TLKR::TLAllocator* heap = nullptr);
TLDecompressionStream* CreateDecompressionStream(const char* text, TLKR::TLAllocator* heap = nullptr);
TLDecompressionStream* CreateDecompressionStream(const TLCompressionParameter* record,
                                                 TLKR::TLAllocator* heap = nullptr);
TLSeekableDecompressionStream* CreateSeekableDecompressionStream(const char* text, TLKR::TLAllocator* heap = nullptr);
TLSeekableDecompressionStream* CreateSeekableDecompressionStream(const TLCompressionParameter* record,
                                                                 TLKR::TLAllocator* heap = nullptr);

}  // namespace TLCM
