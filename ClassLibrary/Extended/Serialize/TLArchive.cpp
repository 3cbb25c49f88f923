#include "ClassLibrary/Extended/Serialize/TLArchive.h"

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

TL_IMPLEMENT_RUNTIME_CLASS(TLSZ::TLIArchive, "TLSZ::TLIArchive");
TL_IMPLEMENT_RUNTIME_CLASS(TLSZ::TLOArchive, "TLSZ::TLOArchive");

namespace TLSZ {

TLArchive::TLArchive(TLSerializer* serializer, TLKR::TLAllocator* heap)
    : serializer_(serializer),
      heap_(heap),
      delayed_(heap),
      idMap_(TLKR::TLStdAllocator<IdPair>(heap)),
      dense_(heap),
      pointers_(TLKR::TLStdAllocator<PointerPair>(heap)) {}

TLArchive::~TLArchive() {}

const TLArchive::ObjectEntry* TLArchive::FindEntry(tl_uint32 id) const {
  if (!dense_.empty()) {
    if (id >= dense_.size()) return nullptr;
    return &dense_[id];
  }
  const IdMap::const_iterator it = idMap_.find(id);
  return it == idMap_.end() ? nullptr : &it->second;
}

bool TLArchive::RegisterObjectId(tl_uint32 id, void* object, TLRF::TLRuntimeClass* runtimeClass) {
  if (!object) return true;
  if (dense_.empty()) {
    if (declaredObjects_ != 0 && id >= declaredObjects_) RaiseReadError();
    if (idMap_.find(id) != idMap_.end()) return false;
    const ObjectEntry entry{object, runtimeClass};
    if (!TLKR::TLAllocationTransaction::Run([&] { idMap_.emplace(id, entry); })) Fail(kTLSerializeNoMemory);
    return true;
  }
  // The dense table was sized from the header: an id beyond it is malformed input.
  if (id >= dense_.size()) RaiseReadError();
  ObjectEntry& entry = dense_[id];
  if (entry.object) return false;
  entry.object = object;
  entry.runtimeClass = runtimeClass;
  return true;
}

void* TLArchive::GetObjectById(tl_uint32 id) const {
  const ObjectEntry* entry = FindEntry(id);
  return entry ? entry->object : nullptr;
}

TLRF::TLRuntimeClass* TLArchive::GetObjectClassById(tl_uint32 id) const {
  const ObjectEntry* entry = FindEntry(id);
  return entry ? entry->runtimeClass : nullptr;
}

void TLArchive::ClearObjectTable() {
  idMap_.clear();
  // Saving: a second walk (the binary writing pass) meets every object afresh.
  pointers_.clear();
}

bool TLArchive::RegisterObjectPointer(const void* object) {
  if (!object) return true;
  if (pointers_.find(object) != pointers_.end()) return false;
  const tl_uint32 id = static_cast<tl_uint32>(pointers_.size()) + 1;
  if (!TLKR::TLAllocationTransaction::Run([&] { pointers_.emplace(object, id); })) Fail(kTLSerializeNoMemory);
  return true;
}

tl_uint32 TLArchive::FindObjectPointer(const void* object) {
  // Asking for null enters a null entry, so later ids are one higher.
  const PointerMap::const_iterator it = pointers_.find(object);
  if (it != pointers_.end()) return object ? it->second : 0;
  const tl_uint32 id = static_cast<tl_uint32>(pointers_.size()) + 1;
  if (!TLKR::TLAllocationTransaction::Run([&] { pointers_.emplace(object, object ? id : 0); })) {
    Fail(kTLSerializeNoMemory);
  }
  return object ? id : 0;
}

TLIArchive::TLIArchive(TLSerializer* serializer, TLArchiveLoader* loader, TLKR::TLAllocator* heap)
    : TLArchive(serializer, heap), loader_(loader) {}

TLIArchive::~TLIArchive() { TLDeleteToHeap(loader_, heap_); }

bool TLIArchive::BeginDocument() {
  tl_uint32 delayedCount = 0;
  tl_uint32 objectCount = 0;
  const bool ok = loader_->BeginDocument(delayedCount, objectCount);
  // Both counts come from the file: room is made for what a file of ordinary size holds,
  // and the rest grows as the records really arrive.
  const tl_uint32 delayedRoom = delayedCount < kTLMostReservedOnRead ? delayedCount : kTLMostReservedOnRead;
  if (!TLKR::TLAllocationTransaction::Run([&] { delayed_.reserve(delayedRoom); })) Fail(kTLSerializeNoMemory);
  declaredObjects_ = objectCount;
  if (objectCount <= kTLMostDenseObjects &&
      !TLKR::TLAllocationTransaction::Run([&] { dense_.resize(objectCount, ObjectEntry{nullptr, nullptr}); })) {
    Fail(kTLSerializeReadError);
  }
  return ok;
}

bool TLIArchive::EndDocument() {
  const bool ok = loader_->EndDocument();
  delayed_.clear();
  return ok;
}

void TLIArchive::ReadByteBuffer(void*& holder, tl_uint32& length) {
  TLKR::TLAllocator* heap = loader_->GetAllocator();
  if (holder) TLDeallocateToHeap(holder, heap);
  holder = nullptr;
  length = 0;
  tl_uint32 count = 0;
  loader_->BeginSized(u"buffer", count);
  // No encoding stores a block this long.
  if (count > 0x7FFFFFFFu) Fail(kTLSerializeMissing);
  void* block = count ? loader_->ReadNewBuffer(count, heap) : TLAllocate(1, 1, heap);
  if (!block) Fail(kTLSerializeNoMemory);
  holder = block;
  length = count;
  if (!count) loader_->ReadBuffer(block, 0);
  loader_->EndNamedElement(u"buffer");
}

void* TLArchiveLoader::ReadNewBuffer(tl_uint32 length, TLKR::TLAllocator* heap) {
  // No encoding stores a block this long.
  if (length > 0x7FFFFFFFu) return nullptr;
  void* block = TLAllocate(length, 1, heap);
  if (!block) return nullptr;
  struct Holder {
    void* block;
    TLKR::TLAllocator* heap;
    ~Holder() {
      if (block) TLDeallocateToHeap(block, heap);
    }
  } holder{block, heap};
  ReadBuffer(block, length);
  holder.block = nullptr;
  return block;
}

TLOArchive::TLOArchive(TLSerializer* serializer, TLArchiveSaver* saver, TLKR::TLAllocator* heap)
    : TLArchive(serializer, heap), saver_(saver) {}

TLOArchive::~TLOArchive() { TLDeleteToHeap(saver_, heap_); }

void TLOArchive::WriteByteBuffer(const void* bytes, tl_uint32 length) {
  saver_->BeginSized(u"buffer", length);
  saver_->WriteBuffer(bytes, length);
  saver_->EndNamedElement(u"buffer");
}

}  // namespace TLSZ
