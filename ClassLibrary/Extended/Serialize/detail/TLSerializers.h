// The two serializers: XML text and binary (optionally placing loaded objects in one
// linear heap sized from the file header).
#pragma once

#include "ClassLibrary/Extended/Serialize/TLSerializer.h"

namespace TLSZD {

class TLXMLSerializer final : public TLSZ::TLSerializer {
 public:
  TLXMLSerializer(TLIO::TLReader* input, TLKR::TLAllocator* heap);
  TLSZ::TLArchive* CreateArchive() override;
  void DeleteArchive(TLSZ::TLArchive* archive) override;
  tl_int32 GetKind() const override { return TLSZ::kTLSerializerXml; }
};

class TLBinSerializer final : public TLSZ::TLSerializer {
 public:
  TLBinSerializer(TLIO::TLReader* input, TLKR::TLAllocator* heap, bool linearHeap);
  TLSZ::TLArchive* CreateArchive() override;
  void DeleteArchive(TLSZ::TLArchive* archive) override;
  tl_int32 GetKind() const override { return linearHeap_ ? TLSZ::kTLSerializerBinaryLinearHeap : TLSZ::kTLSerializerBinary; }
  bool UsesLinearHeap() const { return linearHeap_; }

 private:
  bool linearHeap_;
};

}  // namespace TLSZD
