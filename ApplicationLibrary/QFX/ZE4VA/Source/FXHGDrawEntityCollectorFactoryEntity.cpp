/*
 * Makes the collectors for effect draws and reuses the vectors they gather entries in. list_ owns
 * the vectors, and current_ is the index of the last one handed out, -1 at the start of a round.
 * CreateCollector lends out the next vector or adds one, Trim ends a round and drops the vectors
 * it did not need, and Reset drops them all. A collector holds a plain pointer, so it must not be
 * used once its vector is released.
 */
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntityCollectorFactoryEntity.h"

#include <new>

#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"

TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::FXHGDrawEntityCollector, "FXHGDrawEntityCollector");
TL_RUNTIME_BASE_CLASS(ZE4VA::FXHGDrawEntityCollector, TLHG::HGDrawEntityCollector);
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::FXHGDrawEntityCollectorFactoryEntity, "FXHGDrawEntityCollectorFactoryEntity");
TL_RUNTIME_BASE_CLASS(ZE4VA::FXHGDrawEntityCollectorFactoryEntity, TLHG::HGDrawEntityCollectorFactoryEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::FXHGDrawEntityCollectorFactoryEntitySeed, "FXHGDrawEntityCollectorFactoryEntitySeed");
TL_RUNTIME_BASE_CLASS(ZE4VA::FXHGDrawEntityCollectorFactoryEntitySeed, TLHG::HGDrawEntityCollectorFactoryEntitySeed);

namespace ZE4VA {

FXHGDrawEntityCollector::FXHGDrawEntityCollector(FXHGCollectorContent* content, tl_uint32 mask)
    : collectorMask(mask), content(content) {
  // Identity matrix: elements 0, 5, 10 and 15 are 1.
  for (int i = 0; i < 16; ++i) view[i] = i % 5 == 0 ? 1.0f : 0.0f;
  if (content) {
    const tl_size room = content->capacity();
    content->clear();
    // A reused vector keeps the room it grew to earlier; this reserves only if clearing gave
    // storage back.
    if (content->capacity() < room) content->reserve(room);
  }
}

FXHGDrawEntityCollectorFactoryEntity::FXHGDrawEntityCollectorFactoryEntity(TLHG::HGSystem* owner, tl_uint32 handle,
                                                                           tl_uint32 mask)
    : TLHG::HGDrawEntityCollectorFactoryEntity(owner, handle), mask_(mask) {
  Reset();
}

FXHGDrawEntityCollectorFactoryEntity::~FXHGDrawEntityCollectorFactoryEntity() {
  for (FXHGCollectorContent*& content : list_) ReleaseContent(content);
}

// Takes the slot by reference and nulls it, so a second call does nothing. The heap has to be the
// one CreateCollector allocated from.
void FXHGDrawEntityCollectorFactoryEntity::ReleaseContent(FXHGCollectorContent*& content) {
  if (!content) return;
  content->~FXHGCollectorContent();
  TLDeallocateToHeap(content, TLHG::HGGetEntityHeap(GetOwner()));
  content = nullptr;
}

bool FXHGDrawEntityCollectorFactoryEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader*) {
  if (code == kFXHGCmdResetCollectors) {
    Reset();
    return true;
  }
  if (code == kFXHGCmdTrimCollectors) {
    Trim();
    return true;
  }
  return false;
}

void FXHGDrawEntityCollectorFactoryEntity::Reset() {
  current_ = -1;
  for (FXHGCollectorContent*& content : list_) ReleaseContent(content);
  list_.clear();
}

void FXHGDrawEntityCollectorFactoryEntity::Trim() {
  // With five vectors and current_ 1, two were used: slots 0 and 1 stay, 2 to 4 are freed. If none
  // was handed out in the round, keep is 0 and all go.
  const tl_size keep = static_cast<tl_size>(current_ + 1);
  for (tl_size i = keep; i < list_.size(); ++i) ReleaseContent(list_[i]);
  if (keep < list_.size()) list_.resize(keep);
  current_ = -1;
}

TLHG::HGDrawEntityCollector* FXHGDrawEntityCollectorFactoryEntity::CreateCollector(TLHG::HGDrawEntityItemBuffer*) {
  TLKR::TLAllocator* heap = TLHG::HGGetEntityHeap(GetOwner());
  const tl_size next = static_cast<tl_size>(current_ + 1);
  FXHGCollectorContent* content = next < list_.size() ? list_[next] : nullptr;
  if (!content) {
    void* memory = TLAllocate(sizeof(FXHGCollectorContent), alignof(FXHGCollectorContent), heap);
    if (!memory) {
      TLPanic("ApplicationLibrary\\QFX\\ZE4VA\\Source\\FXHGDrawEntityCollectorFactoryEntity", 91,
              "FXHGDrawEntityCollector用の中身ベクトルのアロケートが失敗した。これでQFXの描画ができません");
    }
    content = ::new (memory) FXHGCollectorContent(TLKR::TLStdAllocator<FXHGCollectorEntry>(heap));
    content->reserve(kReservedEntries);
    if (next < list_.size()) {
      list_[next] = content;
    } else {
      // next is at most list_.size(), so the new vector lands at exactly that index.
      list_.push_back(content);
    }
  }
  // Advanced even if the collector's own block then fails; the slot counts as used until the next
  // Trim or Reset.
  ++current_;
  void* block = TLAllocate(sizeof(FXHGDrawEntityCollector), 128, heap);
  return block ? ::new (block) FXHGDrawEntityCollector(content, mask_) : nullptr;
}

TLHG::HGEntity* FXHGDrawEntityCollectorFactoryEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<FXHGDrawEntityCollectorFactoryEntity>(system, handle, collectorMask);
}

}  // namespace ZE4VA
