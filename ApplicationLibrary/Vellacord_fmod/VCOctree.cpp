/*
 * Finds the emitters near a point by filing each emitter's box under the key of the smallest grid
 * cell that holds it. Changes to the static index edit a plain list and mark it dirty; the next
 * enabled query rebuilds keys and cells, then collects the point's cell and its ancestors. The
 * dynamic index has no cells and hands out its whole list. Emitters are held as plain pointers
 * without a reference, so each must be removed before it is deleted.
 */
#include "ApplicationLibrary/Vellacord_fmod/VCOctree.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodSoundManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"

namespace TLVC {

// ---- Morton keys ----

VCMortonkeyGen::VCMortonkeyGen(const VCBox& bounds, tl_uint32 depth)
    : bounds_(bounds), depth_(depth > 10 ? 10 : depth) {  // keys have 32 bits: 10 levels at most
  const tl_float32 cells = std::ldexp(1.0f, static_cast<int>(depth_));
  for (int a = 0; a < 3; ++a) {
    const tl_float32 d = bounds.max.Lane(a) - bounds.min.Lane(a);
    tl_float32 inv;
    if (d == 0.0f)
      inv = -INFINITY;
    else if (std::isinf(d))
      inv = std::copysign(0.0f, d);
    else
      inv = 1.0f / d;
    // Cell computes v * scale - offset, which is (v - min) * cells / extent. A zero extent makes
    // the scale infinite, so a coordinate on that flat axis comes out as NaN and lands in cell 0.
    scale_[a] = inv * cells;
    offset_[a] = scale_[a] * bounds.min.Lane(a);
  }
}

tl_uint32 VCMortonkeyGen::Cell(tl_float32 v, int axis) const {
  const tl_float32 c = std::trunc(v * scale_[axis] - offset_[axis]);
  const tl_float32 top = std::ldexp(1.0f, static_cast<int>(depth_)) - 1.0f;
  // Both range tests come before the casts because converting NaN or an out-of-range float to an
  // integer is undefined. With bounds 0 to 1024 at depth 10, v = 1024 gives 1024 and is clamped to
  // 1023.
  if (!(c >= 1.0f)) return 0;  // below 1, or not a number
  if (c > top) return static_cast<tl_uint32>(top);
  return static_cast<tl_uint32>(c);
}

namespace {
// Moves bit i of a 10-bit value to bit 3i, leaving two gaps for the other axes: 5 (101) becomes 65
// (1000001).
tl_uint32 Spread(tl_uint32 v) {
  v &= 0x3FF;
  v = (v | (v << 16)) & 0xFF0000FFu;
  v = (v | (v << 8)) & 0x0300F00Fu;
  v = (v | (v << 4)) & 0x030C30C3u;
  v = (v | (v << 2)) & 0x09249249u;
  return v;
}
}  // namespace

tl_uint32 VCMortonkeyGen::Interleave(tl_uint32 x, tl_uint32 y, tl_uint32 z) {
  return Spread(x) | (Spread(y) << 1) | (Spread(z) << 2);
}

// The marker bit above the 3 * depth key bits keeps keys of different levels apart and lets key >>
// 3 name the parent cell. At depth 10 it is bit 30.
tl_uint32 VCMortonkeyGen::PointKey(const Vec4& p) const {
  return Interleave(Cell(p.x, 0), Cell(p.y, 1), Cell(p.z, 2)) | (1u << (3 * depth_));
}

tl_uint32 VCMortonkeyGen::BoxKey(const VCBox& box) const {
  tl_uint32 lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    lo[a] = Cell(box.min.Lane(a), a);
    hi[a] = Cell(box.max.Lane(a), a);
  }
  // Drops levels until both corners share a cell on all axes. At depth 3, x cells 4 and 5 with y
  // and z at 0 need s = 1, giving key 8 | 64 = 72; x cells 3 and 4 need s = 3, the root.
  tl_uint32 s = 0;
  while (s < depth_ && (((hi[0] ^ lo[0]) >> s) | ((hi[1] ^ lo[1]) >> s) | ((hi[2] ^ lo[2]) >> s)) != 0) ++s;
  return Interleave(lo[0] >> s, lo[1] >> s, lo[2] >> s) | (1u << (3 * (depth_ - s)));
}

// ---- base ----

VCOctreeBase::VCOctreeBase(TLKR::TLAllocator* heap)
    : heap_(heap),
      objects_(TLKR::TLStdAllocator<IVCEmitter*>(heap)),
      outside_(TLKR::TLStdAllocator<IVCEmitter*>(heap)),
      cells_(8),
      bounds_(VCEmptyBox()) {
  cells_.max_load_factor(4.0f);
}

VCOctreeBase::~VCOctreeBase() {
  ClearCells();
  if (keys_) TLDelete(keys_);
}

// The map holds raw node pointers, so the nodes are deleted before the entries go.
void VCOctreeBase::ClearCells() {
  for (auto& cell : cells_) TLDelete(cell.second);
  cells_.clear();
  cells_.rehash(8);
}

// Fills the gap with the last element, so order is not kept: removing index 1 from A, B, C, D
// leaves A, D, C.
bool VCOctreeBase::RemoveIndex(tl_uint32 index) {
  if (index >= objects_.size()) return false;
  objects_[index] = objects_.back();
  objects_.pop_back();
  return true;
}

// ---- static ----

namespace {
bool MarginFromCues(void*, IVCEmitter* emitter, tl_float32* margin) {
  VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance();
  if (!manager) return false;
  // The first live cue's definition key names the record; no cue sets one yet.
  const tl_uint32 key = manager->GetCueManager().GetDefinitionKeyOfEmitter(emitter);
  // An emitter without a key gets no box, so an enabled static query does not return it.
  if (key == 0) return false;
  *margin = 0.0f;
  return true;
}

bool Inside(const VCBox& box, const VCBox& bounds) {
  // Shared edges count as inside; the negated test makes a NaN coordinate count as outside.
  for (int a = 0; a < 3; ++a)
    if (!(box.min.Lane(a) >= bounds.min.Lane(a) && box.max.Lane(a) <= bounds.max.Lane(a))) return false;
  return true;
}
}  // namespace

VCStaticObjOctree::VCStaticObjOctree(TLKR::TLAllocator* heap, MarginSource margin, void* user)
    : VCOctreeBase(heap), margin_(margin ? margin : &MarginFromCues), marginUser_(user),
      result_(TLKR::TLStdAllocator<IVCEmitter*>(heap)) {}

VCStaticObjOctree::~VCStaticObjOctree() {}

bool VCStaticObjOctree::BoxOf(IVCEmitter* emitter, VCBox* box) {
  tl_float32 margin = 0.0f;
  auto* shape = dynamic_cast<VCFmodEmitter*>(emitter);
  if (!shape || !margin_(marginUser_, emitter, &margin)) return false;
  shape->GetBoundingBox(box, margin);
  return true;
}

// Works in two passes because the key scale depends on the final bounds: first measure all boxes
// and widen the bounds, then file them. Bounds that are not fixed grow from their previous value
// and do not shrink after removals. Query calls this while holding lock_, so the lock must admit
// its own thread again.
void VCStaticObjOctree::Rebuild() {
  TLScopedLock guard(lock_);
  std::vector<VCBox, TLKR::TLStdAllocator<VCBox>> boxes{TLKR::TLStdAllocator<VCBox>(heap_)};
  std::vector<tl_uint8, TLKR::TLStdAllocator<tl_uint8>> has{TLKR::TLStdAllocator<tl_uint8>(heap_)};
  boxes.resize(objects_.size());
  has.resize(objects_.size());
  for (size_t i = 0; i < objects_.size(); ++i) {
    has[i] = BoxOf(objects_[i], &boxes[i]) ? 1 : 0;
    if (!has[i] || boundsFixed_) continue;
    for (int a = 0; a < 3; ++a) {
      bounds_.min.Lane(a) = std::min(bounds_.min.Lane(a), boxes[i].min.Lane(a));
      bounds_.max.Lane(a) = std::max(bounds_.max.Lane(a), boxes[i].max.Lane(a));
    }
  }
  if (keys_) TLDelete(keys_);
  keys_ = new (16, heap_) VCMortonkeyGen(bounds_, depth_);
  ClearCells();
  outside_.clear();
  for (size_t i = 0; i < objects_.size(); ++i) {
    if (!has[i]) continue;
    // Cell would clamp such a box into an edge cell, where points beyond the bounds could miss it;
    // the outside list is added to every enabled query instead.
    if (!Inside(boxes[i], bounds_)) {
      outside_.push_back(objects_[i]);
      continue;
    }
    const tl_uint32 key = keys_->BoxKey(boxes[i]);
    // A new map slot starts as null, which marks the first emitter in this cell; the node's box
    // stays that emitter's own.
    VCOctreeNode*& node = cells_[key];
    if (!node) {
      node = new (16, heap_) VCOctreeNode(heap_);
      node->key = key;
      node->box = boxes[i];
    }
    node->objects.push_back(objects_[i]);
  }
  dirty_ = false;
}

// Duplicates are accepted: an emitter added twice is returned twice, and Remove drops one entry.
bool VCStaticObjOctree::Add(IVCEmitter* emitter) {
  TLScopedLock guard(lock_);
  if (!emitter) return false;
  objects_.push_back(emitter);
  dirty_ = true;
  return true;
}

bool VCStaticObjOctree::RemoveAt(tl_uint32 index) {
  TLScopedLock guard(lock_);
  if (!RemoveIndex(index)) return false;
  dirty_ = true;
  return true;
}

bool VCStaticObjOctree::Remove(IVCEmitter* emitter) {
  TLScopedLock guard(lock_);
  if (!emitter) return false;
  auto it = std::find(objects_.begin(), objects_.end(), emitter);
  if (it == objects_.end()) return false;
  RemoveIndex(static_cast<tl_uint32>(it - objects_.begin()));
  dirty_ = true;
  return true;
}

bool VCStaticObjOctree::SetEnabled(bool enabled) {
  TLScopedLock guard(lock_);
  if (enabled_ == enabled) return false;
  enabled_ = enabled;
  return true;
}

// Returns a member list, not a copy, so a later query or change alters what the caller holds. When
// enabled, the result may be empty but is not null.
const VCOctreeBase::List* VCStaticObjOctree::Query(const Vec4& point) {
  TLScopedLock guard(lock_);
  if (!enabled_) return objects_.empty() ? nullptr : &objects_;
  if (dirty_) Rebuild();
  result_.assign(outside_.begin(), outside_.end());
  // Keys are missing here only if nothing was added or changed since construction, so the outside
  // list copied above was rightly empty.
  if (!keys_) Rebuild();
  // At depth 3, x cell 5 with y and z at 0 visits keys 577, 72, 9 and 1. The emitters found are
  // candidates; their boxes are not tested against the point.
  for (tl_uint32 k = keys_->PointKey(point); k != 0; k >>= 3) {
    auto it = cells_.find(k);
    if (it != cells_.end()) result_.insert(result_.end(), it->second->objects.begin(), it->second->objects.end());
    if (k < 8) break;
  }
  return &result_;
}

void VCStaticObjOctree::SetDepth(tl_uint32 depth) {
  TLScopedLock guard(lock_);
  depth_ = depth > 10 ? 10 : depth;
  dirty_ = true;
}

void VCStaticObjOctree::SetBounds(const VCBox& box) {
  TLScopedLock guard(lock_);
  bounds_ = box;
  // From here on, rebuilds keep these bounds instead of growing them.
  boundsFixed_ = true;
  dirty_ = true;
}

// ---- dynamic ----

bool VCDynamicObjOctree::Add(IVCEmitter* emitter) {
  TLScopedLock guard(lock_);
  // Unlike the static index, this one refuses duplicates.
  if (std::find(objects_.begin(), objects_.end(), emitter) != objects_.end()) return false;
  objects_.push_back(emitter);
  dirty_ = true;
  return true;
}

bool VCDynamicObjOctree::RemoveAt(tl_uint32 index) {
  TLScopedLock guard(lock_);
  return RemoveIndex(index);
}

bool VCDynamicObjOctree::Remove(IVCEmitter* emitter) {
  TLScopedLock guard(lock_);
  if (!emitter) return false;
  auto it = std::find(objects_.begin(), objects_.end(), emitter);
  if (it == objects_.end()) return false;
  return RemoveIndex(static_cast<tl_uint32>(it - objects_.begin()));
}

bool VCDynamicObjOctree::SetEnabled(bool enabled) {
  TLScopedLock guard(lock_);
  enabled_ = enabled;
  return true;
}

// Ignores both the point and the enabled flag.
const VCOctreeBase::List* VCDynamicObjOctree::Query(const Vec4&) {
  TLScopedLock guard(lock_);
  return objects_.empty() ? nullptr : &objects_;
}

// Depth and bounds are merely stored here, since no keys are built from them.
void VCDynamicObjOctree::SetDepth(tl_uint32 depth) {
  TLScopedLock guard(lock_);
  depth_ = depth;
}

void VCDynamicObjOctree::SetBounds(const VCBox& box) {
  TLScopedLock guard(lock_);
  bounds_ = box;
}

}  // namespace TLVC
