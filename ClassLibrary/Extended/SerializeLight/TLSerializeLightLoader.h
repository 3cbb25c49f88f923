// Loads a light-serialized image in one block: reads the header, the extended header
// and the body, swaps a file of the other byte order field by field, converts a file
// of another data version record by record into the current record sizes, and checks
// every pointer before the block is handed out.
//
// The image stays bytes: a pointer field keeps the body offset of its target (or -1
// for none) and is resolved by the caller's views; nothing writes an address into the
// image. Every offset, count and pointer-table entry is checked against the body and
// the registered layouts: a record pointer names the start of a record of its type,
// with the whole array inside that type's records; a pointer list lies in the pointer
// table; plain data lies in the trailing block (2-, 4- and 8-byte data in the table of
// its width). A file that fails a check is refused and nothing stays allocated.
#pragma once

#include "ClassLibrary/Extended/SerializeLight/TLSerializeLightArchiver.h"

namespace TLIO {
class TLInputStream;
}

namespace TLSL {

enum TLSerializeLightStatus : tl_int32 {
  kTLSLLoaded = 0,
  kTLSLUnknownRootType,
  kTLSLShortHeader,
  kTLSLNotLightArchive,
  kTLSLUnsupportedRevision,
  kTLSLReaderTooOld,
  kTLSLVersionTooOld,
  kTLSLTypeCountMismatch,
  kTLSLShortExtendedHeader,
  kTLSLBadExtent,
  kTLSLShortBody,
  kTLSLOutOfMemory,
  kTLSLRecordSizeMismatch,
  kTLSLBadPointer,
  kTLSLUnmappablePointer,
  kTLSLBadRegistration,
};

// A sentence that says why a load was refused.
const char* TLSerializeLightStatusText(tl_int32 status);

struct TLSerializeLightLoadResult {
  tl_int32 status = kTLSLLoaded;
  // The size of the loaded image in bytes.
  tl_uint32 size = 0;
  // For a refused pointer or count: its body offset (in the image being checked).
  tl_uint32 where = 0xFFFFFFFFu;
};

class TLSerializeLightLoader : public TLSerializeLightArchiver {
 public:
  TLSerializeLightLoader(TLKR::TLAllocator* heap, tl_uint32 currentVersion, tl_uint32 oldestVersion,
                         tl_uint32 reserveCount)
      : TLSerializeLightArchiver(heap, currentVersion, oldestVersion, reserveCount) {}

  // The image as one block from the heap (aligned to the root type's alignment), its
  // root record first; the caller frees it to the heap. Null when refused; the result,
  // when given, says why.
  void* LoadObject(TLKR::TLAllocator* heap, TLSerializeLightTypeKey rootKey, TLIO::TLInputStream* stream,
                   TLSerializeLightLoadResult* result = nullptr);
};

}  // namespace TLSL
