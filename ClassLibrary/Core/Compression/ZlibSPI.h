// The deflate provider ("algorithm=deflate", DCP tag "DFLT") and its three streams.
// "DFLT" data is one zlib-format stream, or with the seek-table flag a row of
// independently raw-deflated (or stored) blocks listed in a "ZldT" table.
#pragma once

#include "ClassLibrary/Core/Compression/TLCMDDeflateCore.h"
#include "ClassLibrary/Core/Compression/TLCompressorSPI.h"

namespace TLCM {
namespace Zlib {

class ZlibCompressionStream : public TLCMD::DeflateCompressionStream {
 public:
  ZlibCompressionStream(const TLCompressionParameter* record, TLKR::TLAllocator* heap);
};

// Reads zlib-format data; given an attribute with a "ZldT" table it walks the blocks.
class ZlibDecompressionStream : public TLCMD::InflateInputStream {
 public:
  ZlibDecompressionStream(const TLCompressionParameter* record, TLKR::TLAllocator* heap);
};

// Seeks by restarting from the beginning, or with a "ZldT" table from the target's block.
class ZlibSeekableDecompressionStream : public TLCMD::InflateSeekableStream {
 public:
  ZlibSeekableDecompressionStream(const TLCompressionParameter* record, TLKR::TLAllocator* heap);
};

// Parameter strings: "algorithm=deflate;level=N", optionally a third token whose value
// "true" (any case) asks for the seek table and a fourth whose value is the block size.
class ZlibSPI : public TLCompressorSPI {
 public:
  TLCompressionStream* CreateCompressionStream(const TLCompressionParameter* record, TLKR::TLAllocator* heap) override;
  TLDecompressionStream* CreateDecompressionStream(const TLCompressionParameter* record,
                                                   TLKR::TLAllocator* heap) override;
  TLSeekableDecompressionStream* CreateSeekableDecompressionStream(const TLCompressionParameter* record,
                                                                   TLKR::TLAllocator* heap) override;
  bool ParseParameter(const char* text, TLCompressionParameter* record) override;
};

ZlibSPI* GetZlibSPI();

}  // namespace Zlib
}  // namespace TLCM
