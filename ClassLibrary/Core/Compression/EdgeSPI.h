// The edge provider ("algorithm=deflate_edge", DCP tag "EDGE") and its three streams.
// "EDGE" data is always a row of independently raw-deflated (or stored) blocks, each
// padded to the alignment, listed in an "EgdT" table that both readers need at open.
#pragma once

#include "ClassLibrary/Core/Compression/TLCMDDeflateCore.h"
#include "ClassLibrary/Core/Compression/TLCompressorSPI.h"

namespace TLCM {
namespace Edge {

class EdgeCompressionStream : public TLCMD::DeflateCompressionStream {
 public:
  EdgeCompressionStream(const TLCompressionParameter* record, TLKR::TLAllocator* heap);
};

class EdgeDecompressionStream : public TLCMD::InflateInputStream {
 public:
  EdgeDecompressionStream(const TLCompressionParameter* record, TLKR::TLAllocator* heap);
};

class EdgeSeekableDecompressionStream : public TLCMD::InflateSeekableStream {
 public:
  EdgeSeekableDecompressionStream(const TLCompressionParameter* record, TLKR::TLAllocator* heap);
};

// Parameter strings: "algorithm=deflate_edge;level=N", then either
// "createSeekTable=true;blocksize=B;alignsize=A" or any tokens whose fifth value is the
// alignment.
class EdgeSPI : public TLCompressorSPI {
 public:
  TLCompressionStream* CreateCompressionStream(const TLCompressionParameter* record, TLKR::TLAllocator* heap) override;
  TLDecompressionStream* CreateDecompressionStream(const TLCompressionParameter* record,
                                                   TLKR::TLAllocator* heap) override;
  TLSeekableDecompressionStream* CreateSeekableDecompressionStream(const TLCompressionParameter* record,
                                                                   TLKR::TLAllocator* heap) override;
  bool ParseParameter(const char* text, TLCompressionParameter* record) override;
};

EdgeSPI* GetEdgeSPI();

}  // namespace Edge
}  // namespace TLCM
