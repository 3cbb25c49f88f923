/*
 * Keeps the entities offered during a plan run and draws them by arrival order, by depth bucket or
 * by a tree of nested regions. Collect takes a record from the shared item buffer and links it in;
 * Draw later walks the links and calls each entity's Draw. Records and region nodes live in that
 * buffer and are not freed singly, so it must outlive the collectors. Items hold plain entity
 * pointers without a reference, so the entities must stay alive until Draw.
 */
#include "ApplicationLibrary/ViviDizorera/HGDrawEntityCollector.h"

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGRegion.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Math/Matrix.h"

namespace TLHG {

TL_IMPLEMENT_RUNTIME_CLASS(HGDrawEntityItemBuffer, "HGDrawEntityItemBuffer");
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawEntityCollector, "HGDrawEntityCollector");
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawEntityAddOrderCollector, "HGDrawEntityAddOrderCollector");
TL_RUNTIME_BASE_CLASS(HGDrawEntityAddOrderCollector, HGDrawEntityCollector);
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawEntityOrderingTableCollector, "HGDrawEntityOrderingTableCollector");
TL_RUNTIME_BASE_CLASS(HGDrawEntityOrderingTableCollector, HGDrawEntityCollector);
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawEntityRegionTreeCollector, "HGDrawEntityRegionTreeCollector");
TL_RUNTIME_BASE_CLASS(HGDrawEntityRegionTreeCollector, HGDrawEntityCollector);

namespace {

// A new item for the entity and value; null (traced) when the buffer is full.
HGDrawItem* NewItem(HGDrawItemChunks<HGDrawItem, 8>* items, HGDrawEntity* entity, tl_uint32 value) {
  HGDrawItem* item = items->Next();
  if (!item) {
    TLTrace("HG: the draw-item buffer is full; entity %08x is not drawn", entity->GetHandle());
    return nullptr;
  }
  item->entity = entity;
  item->value = value;
  return item;
}

}  // namespace

// A cursor at address 0x1006 with alignment 8 moves up 2 bytes to 0x1008. A refused request leaves
// the cursor where it was, so a smaller one may still fit.
void* HGDrawEntityItemBuffer::Carve(tl_uint32 bytes, tl_uint32 alignment) {
  if (alignment < 4) alignment = 4;
  const tl_size address = reinterpret_cast<tl_size>(cursor_);
  tl_uint8* p = cursor_ + (((address + alignment - 1) & ~static_cast<tl_size>(alignment - 1)) - address);
  const tl_size offset = static_cast<tl_size>(p - begin_);
  // offset is tested first because size_ - offset would wrap once padding passes the end. With
  // size 100 and offset 96, a request of 8 exceeds the 4 left and is refused.
  if (offset > size_ || bytes > size_ - offset) return nullptr;
  cursor_ = p + bytes;
  return p;
}

// ---------------------------------------------------------------------------------------
// Base

void HGDrawEntityCollector::SetCameraEntity(HGCameraEntity*) {}
void* HGDrawEntityCollector::BeginRegion(HGRegion*) { return nullptr; }
void HGDrawEntityCollector::EndRegion() {}
bool HGDrawEntityCollector::Collect(HGDrawEntity*, tl_uint32) { return false; }
void HGDrawEntityCollector::Draw(HGDrawContext*) {}

// ---------------------------------------------------------------------------------------
// Add order

HGDrawEntityAddOrderCollector::HGDrawEntityAddOrderCollector(HGDrawEntityItemBuffer* buffer) : items_(buffer) {
  items_.Prime();
}

bool HGDrawEntityAddOrderCollector::Collect(HGDrawEntity* entity, tl_uint32 value) {
  HGDrawItem* item = NewItem(&items_, entity, value);
  if (!item) return false;
  (tail_ ? tail_->next : head_) = item;
  tail_ = item;
  return true;
}

void HGDrawEntityAddOrderCollector::Draw(HGDrawContext* context) {
  for (const HGDrawItem* item = head_; item; item = item->next) item->entity->Draw(context, item->value);
}

// ---------------------------------------------------------------------------------------
// Ordering table

HGDrawEntityOrderingTableCollector::HGDrawEntityOrderingTableCollector(HGDrawEntityItemBuffer* buffer,
                                                                       TLKR::TLAllocator* heap, HGDrawItem** buckets,
                                                                       tl_uint32 count, tl_float32 nearDepth,
                                                                       tl_float32 farDepth)
    : count_(count),
      near_(nearDepth),
      far_(farDepth),
      matrix_(Mtx44Identity),
      heap_(heap),
      buckets_(buckets),
      items_(buffer) {
  items_.Prime();
}

HGDrawEntityOrderingTableCollector::~HGDrawEntityOrderingTableCollector() {
  if (buckets_) TLDeallocateToHeap(buckets_, heap_);
}

void HGDrawEntityOrderingTableCollector::SetCameraEntity(HGCameraEntity* camera) {
  // Depths are computed in Collect, so the camera has to be set before entities are collected; a
  // null camera keeps the current matrix.
  if (camera) matrix_ = camera->GetViewMatrix();
}

bool HGDrawEntityOrderingTableCollector::Collect(HGDrawEntity* entity, tl_uint32 value) {
  // Without buckets there is nowhere to file an item, and count_ - 1 below would wrap around.
  if (count_ == 0) return false;
  tl_float32 depth = entity->GetBounds()->GetDepth(&matrix_);
  if (!(depth >= near_)) depth = near_;
  if (depth > far_) depth = far_;
  // As the table has always computed it: the span divided by the bucket count. A span
  // wider than the count allows runs past the last bucket, which takes the rest.
  const tl_float64 position = (static_cast<tl_float64>(depth) - near_) / count_ + 0.5;
  // Compared before the cast because converting a value too large for tl_uint32 is undefined. With
  // count_ 4, position 2.7 gives bucket 2 and 9.0 gives bucket 3.
  const tl_uint32 index = position < count_ ? static_cast<tl_uint32>(position) : count_ - 1;
  HGDrawItem* item = NewItem(&items_, entity, value);
  if (!item) return false;
  item->next = buckets_[index];
  buckets_[index] = item;
  return true;
}

void HGDrawEntityOrderingTableCollector::Draw(HGDrawContext* context) {
  for (tl_uint32 i = 0; i < count_; ++i) {
    for (const HGDrawItem* item = buckets_[i]; item; item = item->next) item->entity->Draw(context, item->value);
  }
}

// ---------------------------------------------------------------------------------------
// Region tree

HGDrawEntityRegionTreeCollector::HGDrawEntityRegionTreeCollector(HGDrawEntityItemBuffer* buffer,
                                                                 TLKR::TLAllocator* regionHeap)
    : regionHeap_(regionHeap), current_(&root_), items_(buffer), nodes_(buffer) {
  items_.Prime();
  nodes_.Prime();
}

HGDrawEntityRegionTreeCollector::~HGDrawEntityRegionTreeCollector() { FreeRegions(&root_); }

// Loops over siblings and recurses into children. The nodes themselves belong to the item buffer
// and are not freed; a node begun without a region has nothing to delete.
void HGDrawEntityRegionTreeCollector::FreeRegions(Node* node) {
  for (; node; node = node->nextSibling) {
    if (node->region) TLDeleteToHeap(node->region, regionHeap_);
    FreeRegions(node->firstChild);
  }
}

void* HGDrawEntityRegionTreeCollector::BeginRegion(HGRegion* region) {
  // Once a region is refused, those begun inside it are refused too, without asking for a node. A
  // plain count is then enough for EndRegion: two refused begins raise it to 2, two ends bring it
  // back to 0, and current_ has not moved.
  Node* node = refusedDepth_ ? nullptr : nodes_.Next();
  if (!node) {
    if (!refusedDepth_) TLTrace("HG: the draw-item buffer is full; a region node is refused");
    ++refusedDepth_;
    return nullptr;
  }
  node->parent = current_;
  node->nextSibling = current_->firstChild;
  node->region = region ? region->Clone(regionHeap_) : nullptr;
  current_->firstChild = node;
  current_ = node;
  // Null also comes back for a null region that did get a node, so each BeginRegion needs its
  // EndRegion whatever was returned.
  return node->region;
}

void HGDrawEntityRegionTreeCollector::EndRegion() {
  if (refusedDepth_) {
    --refusedDepth_;
  } else if (current_->parent) {
    current_ = current_->parent;
  }
}

bool HGDrawEntityRegionTreeCollector::Collect(HGDrawEntity* entity, tl_uint32 value) {
  HGDrawItem* item = NewItem(&items_, entity, value);
  if (!item) return false;
  item->next = current_->items;
  current_->items = item;
  return true;
}

// Siblings are linked newest first: drawing the rest of the sibling chain before the
// node itself draws them in the order their regions began.
void HGDrawEntityRegionTreeCollector::DrawNode(const Node* node, HGDrawContext* context) const {
  // Each sibling adds a stack level here, as does each nesting level below.
  if (node->nextSibling) DrawNode(node->nextSibling, context);
  for (const HGDrawItem* item = node->items; item; item = item->next) item->entity->Draw(context, item->value);
  if (node->firstChild) DrawNode(node->firstChild, context);
}

// Items collected outside every region sit on the root and draw before those in any region, even
// when collected after one has ended.
void HGDrawEntityRegionTreeCollector::Draw(HGDrawContext* context) { DrawNode(&root_, context); }

}  // namespace TLHG
