#include "ClassLibrary/Extended/Serialize/detail/TLSerializers.h"

#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/Serialize/TLArchive.h"
#include "ClassLibrary/Extended/Serialize/detail/TLBinArchive.h"
#include "ClassLibrary/Extended/Serialize/detail/TLXmlArchive.h"

namespace TLSZD {

namespace {

// Makes T on the heap; null when the heap is exhausted.
template <class T, class... Args>
T* Make(TLKR::TLAllocator* heap, Args&&... args) {
  void* memory = TLAllocate(sizeof(T), alignof(T) > 4 ? alignof(T) : 4, heap);
  if (!memory) return nullptr;
  return new (memory) T(static_cast<Args&&>(args)...);
}

// Wraps the loader or saver in its archive; without memory for the archive the
// loader or saver goes again.
template <class Archive, class Part>
TLSZ::TLArchive* Wrap(TLSZ::TLSerializer* serializer, Part* part, TLKR::TLAllocator* heap) {
  if (!part) return nullptr;
  Archive* archive = Make<Archive>(heap, serializer, part, heap);
  if (!archive) TLDeleteToHeap(part, heap);
  return archive;
}

void Delete(TLSZ::TLArchive* archive, TLKR::TLAllocator* heap) { TLDeleteToHeap(archive, heap); }

}  // namespace

TLXMLSerializer::TLXMLSerializer(TLIO::TLReader* input, TLKR::TLAllocator* heap) : TLSerializer(input, heap) {}

TLSZ::TLArchive* TLXMLSerializer::CreateArchive() {
  TLKR::detail::CheckContainerHeap(heap_);
  if (input_) {
    return Wrap<TLSZ::TLIArchive, TLSZ::TLArchiveLoader>(this, Make<TLXmlArchiveLoader>(heap_, this, input_, heap_),
                                                        heap_);
  }
  return Wrap<TLSZ::TLOArchive, TLSZ::TLArchiveSaver>(this, Make<TLXmlArchiveSaver>(heap_, this, output_, heap_),
                                                     heap_);
}

void TLXMLSerializer::DeleteArchive(TLSZ::TLArchive* archive) { Delete(archive, heap_); }

TLBinSerializer::TLBinSerializer(TLIO::TLReader* input, TLKR::TLAllocator* heap, bool linearHeap)
    : TLSerializer(input, heap), linearHeap_(linearHeap) {
  secondInput_ = dynamic_cast<TLIO::TLInputStreamReader*>(input);
}

TLSZ::TLArchive* TLBinSerializer::CreateArchive() {
  TLKR::detail::CheckContainerHeap(heap_);
  if (input_) {
    TLSZ::TLArchiveLoader* loader =
        secondInput_ ? static_cast<TLSZ::TLArchiveLoader*>(Make<TLBinArchiveLoader>(heap_, this, secondInput_, true, heap_, linearHeap_))
                     : static_cast<TLSZ::TLArchiveLoader*>(Make<TLBinArchiveLoader>(heap_, this, input_, false, heap_, linearHeap_));
    return Wrap<TLSZ::TLIArchive, TLSZ::TLArchiveLoader>(this, loader, heap_);
  }
  return Wrap<TLSZ::TLOArchive, TLSZ::TLArchiveSaver>(
      this, Make<TLBinArchiveSaver>(heap_, this, output_, heap_, linearHeap_), heap_);
}

void TLBinSerializer::DeleteArchive(TLSZ::TLArchive* archive) { Delete(archive, heap_); }

}  // namespace TLSZD
