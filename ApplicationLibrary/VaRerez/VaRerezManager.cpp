/*
 * Keeps the list of loaded project images, each with the heap it came from and an optional
 * debugger, and answers which image holds a map or a machine. The static entry points work on the
 * one instance. The list, the loader and the shared evaluation stack are made on first use from a
 * single heap, heap_, and Clear gives them back to it. LoadProject adds to the list,
 * ReleaseProject takes away, and the lookups walk it in load order.
 */
#include "ApplicationLibrary/VaRerez/VaRerezManager.h"

#include "ApplicationLibrary/VaRerez/VaRerezEvaluator.h"
#include "ApplicationLibrary/VaRerez/VaRerezImageVerifier.h"
#include "ApplicationLibrary/VaRerez/VaRerezMachine.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Util/TLSingleton.h"
#include "ClassLibrary/Extended/SerializeLight/TLSerializeLightLoader.h"

namespace VaRerez {

namespace detail {

// A count of zero or less makes an empty set.
VaRerezRegisterSet::VaRerezRegisterSet(TLKR::TLAllocator* heap, tl_int32 count) : values_(heap) {
  values_.resize(count > 0 ? static_cast<tl_size>(count) : 0);
}

}  // namespace detail

VaRerezMessageQueue::VaRerezMessageQueue(tl_int32 count, TLKR::TLAllocator* heap) : messages_(heap) {
  if (count > 0) messages_.resize(static_cast<tl_size>(count), VaRerezMessage(0));
}

namespace detail {

namespace {

// The light loader's data versions of run-time project images.
constexpr tl_uint32 kImageDataVersion = 1;

}  // namespace

// The images stay: their owners release them.
VaRerezManagerImpl::~VaRerezManagerImpl() { Clear(false); }

// Built under the singleton lock and published with release and acquire, so the
// static entry points may read it without the lock.
VaRerezManagerImpl* VaRerezManagerImpl::GetInstance() { return TLUT::TLSingleton<VaRerezManagerImpl>::GetInstance(); }

// Creates the stack on demand, since a machine may step before any image was loaded through the
// manager. heap_ is left set for PrepareFirstLoad, which then uses the same heap.
VaRerezEvaluationStack* VaRerezManagerImpl::GetSharedEvaluationStack() {
  VaRerezManagerImpl* self = GetInstance();
  if (!self->evaluationStack_) {
    if (!self->heap_) self->heap_ = TLGetDefaultHeap();
    self->evaluationStack_ = new (self->heap_) VaRerezEvaluationStack(self->heap_);
  }
  return self->evaluationStack_;
}

// Cheap to repeat: each LoadProject calls it, and what exists is kept. The layouts are registered
// once, together with the loader they belong to.
void VaRerezManagerImpl::PrepareFirstLoad() {
  if (!projects_) {
    if (!heap_) heap_ = TLGetDefaultHeap();
    projects_ = new (heap_) EntryList(heap_);
    loader_ = new (heap_) TLSL::TLSerializeLightLoader(heap_, kImageDataVersion, kImageDataVersion,
                                                       kVaRerezImageLayoutCount);
    if (loader_) VaRerezRegisterImageLayouts(loader_);
  }
  // heap_ is set on both ways here, because a list exists only together with its heap.
  if (!evaluationStack_) evaluationStack_ = new (heap_) VaRerezEvaluationStack(heap_);
}

VaRerezProjectImage VaRerezManagerImpl::LoadProject(TLKR::TLAllocator* heap, TLIO::TLInputStream* stream,
                                                    VaRerezImageCheck* check) {
  VaRerezManagerImpl* self = GetInstance();
  self->PrepareFirstLoad();
  if (!self->projects_ || !self->loader_ || !heap || !stream) {
    // Overwrites the whole record, so a check reused from an earlier load keeps no old offset,
    // size or loader status.
    if (check) *check = VaRerezImageCheck{kVaRerezImageNotLoaded};
    return VaRerezProjectImage();
  }
  // The verifier runs before the byte-order fix-up: a damaged image never reaches it.
  void* block = VaRerezReadProjectImage(self->loader_, heap, stream, check);
  if (!block) return VaRerezProjectImage();
  self->projects_->push_back(Entry{heap, static_cast<tl_uint8*>(block), nullptr});
  return VaRerezProjectImage(block);
}

// An image that is not in the list is left alone. After a release the caller's image object still
// points at the freed block, and so do the records of machines running its maps: destroy those
// machines first.
void VaRerezManagerImpl::ReleaseProject(const VaRerezProjectImage& image) {
  VaRerezManagerImpl* self = GetInstance();
  if (image.IsNone() || !self->projects_) return;
  EntryList& list = *self->projects_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->image != image.GetBlock()) continue;
    TLDeallocateToHeap(it->image, it->heap);
    list.erase(it);
    if (list.empty()) EntryList(self->heap_).swap(list);  // its storage goes back to the heap
    return;
  }
}

// The oldest image wins when several have the id. With map 7 in both A and B, loaded in that
// order, the answer is A, and B once A is released.
VaRerezProjectImage VaRerezManagerImpl::FindProjectWithMap(tl_int32 mapId) {
  const VaRerezManagerImpl* self = GetInstance();
  if (!self->projects_) return VaRerezProjectImage();
  for (const Entry& entry : *self->projects_) {
    const VaRerezProjectImage image(entry.image);
    if (image.HasMap(mapId)) return image;
  }
  return VaRerezProjectImage();
}

// Asks with the machine's own map record instead of the map id, which may occur in several images.
// None for a machine whose image is not listed.
VaRerezProjectImage VaRerezManagerImpl::FindProjectOfMachine(const VaRerezMachineImpl* machine) const {
  if (!machine || !projects_) return VaRerezProjectImage();
  for (const Entry& entry : *projects_) {
    const VaRerezProjectImage image(entry.image);
    if (image.ContainsMap(machine->GetMap())) return image;
  }
  return VaRerezProjectImage();
}

// Images are told apart by the address of their block. The result points into the list, so use it
// before the next load or release.
const VaRerezManagerImpl::Entry* VaRerezManagerImpl::FindEntry(const VaRerezProjectImage& image) const {
  if (image.IsNone() || !projects_) return nullptr;
  for (const Entry& entry : *projects_) {
    if (entry.image == image.GetBlock()) return &entry;
  }
  return nullptr;
}

TLKR::TLAllocator* VaRerezManagerImpl::GetProjectHeap(const VaRerezProjectImage& image) const {
  const Entry* entry = FindEntry(image);
  return entry ? entry->heap : nullptr;
}

VaRerezDebugger* VaRerezManagerImpl::GetProjectDebugger(const VaRerezProjectImage& image) const {
  const Entry* entry = FindEntry(image);
  return entry ? entry->debugger : nullptr;
}

// Applies to machines made afterwards, as Create reads it then; running machines keep the debugger
// they have. The manager does not own the debugger and does not delete it.
void VaRerezManagerImpl::SetProjectDebugger(const VaRerezProjectImage& image, VaRerezDebugger* debugger) {
  if (const Entry* entry = FindEntry(image)) const_cast<Entry*>(entry)->debugger = debugger;
}

tl_int32 VaRerezManagerImpl::GetProjectCount() const {
  return projects_ ? static_cast<tl_int32>(projects_->size()) : 0;
}

// With false the blocks stay allocated but are no longer listed, so ReleaseProject cannot free
// them any more. heap_ is reset last because each delete above needs it; the next load starts from
// nothing.
void VaRerezManagerImpl::Clear(bool freeImages) {
  if (projects_) {
    if (freeImages) {
      for (const Entry& entry : *projects_) TLDeallocateToHeap(entry.image, entry.heap);
    }
    TLDeleteToHeap(projects_, heap_);
    projects_ = nullptr;
  }
  TLDeleteToHeap(loader_, heap_);
  loader_ = nullptr;
  TLDeleteToHeap(evaluationStack_, heap_);
  evaluationStack_ = nullptr;
  heap_ = nullptr;
}

// Frees the listed images too, so no machine may still be running one of their maps.
void VaRerezManagerImpl::ResetForTesting() {
  GetInstance()->Clear(true);
}

}  // namespace detail

}  // namespace VaRerez
