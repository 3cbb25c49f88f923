// Collectors: the per-pass lists a scene node draws from, each in its own order. A
// collector serves one plan run: the selector offers it the entities whose masks and
// frustums match (Collect), and the scene node later has it draw them (Draw).
//
// Items {next, entity, value} come from the run's item buffer (what is left of the
// consumed command buffer), eight at a time; region-tree nodes four at a time. The
// buffer refuses what no longer fits: the item is then not taken (traced) and the run
// draws what it has.
#pragma once

#include <new>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Math/MathTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace TLHG {

class HGCameraEntity;
class HGDrawContext;
class HGDrawEntity;
class HGRegion;

// The draw-item buffer of a plan run: a block carved from its cursor upwards.
class HGDrawEntityItemBuffer {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGDrawEntityItemBuffer(void* begin, tl_uint32 size)
      : cursor_(static_cast<tl_uint8*>(begin)), begin_(static_cast<tl_uint8*>(begin)), size_(size) {}
  virtual ~HGDrawEntityItemBuffer() {}

  // bytes at the cursor rounded up to the alignment (4 or more, a power of two); null
  // when they do not fit before the end.
  void* Carve(tl_uint32 bytes, tl_uint32 alignment);

  tl_uint8* GetBegin() const { return begin_; }
  tl_uint8* GetCursor() const { return cursor_; }
  tl_uint32 GetSize() const { return size_; }

 private:
  tl_uint8* cursor_;
  tl_uint8* begin_;
  tl_uint32 size_;
};

struct HGDrawItem {
  HGDrawItem* next;
  HGDrawEntity* entity;
  tl_uint32 value;
};

// Hands out records of T from the buffer in chunks of N.
template <class T, tl_uint32 N>
class HGDrawItemChunks {
 public:
  explicit HGDrawItemChunks(HGDrawEntityItemBuffer* buffer) : buffer_(buffer) {}
  // Carves the first chunk at once (nothing when it does not fit).
  void Prime() {
    chunk_ = static_cast<T*>(buffer_->Carve(sizeof(T) * N, alignof(T)));
    used_ = chunk_ ? 0 : N;
  }
  // A zeroed record; null when a new chunk does not fit.
  T* Next() {
    if (used_ == N) {
      T* chunk = static_cast<T*>(buffer_->Carve(sizeof(T) * N, alignof(T)));
      if (!chunk) return nullptr;
      chunk_ = chunk;
      used_ = 0;
    }
    T* record = ::new (static_cast<void*>(&chunk_[used_++])) T();
    return record;
  }

 private:
  HGDrawEntityItemBuffer* buffer_;
  T* chunk_ = nullptr;
  tl_uint32 used_ = N;
};

class HGDrawEntityCollector {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGDrawEntityCollector() {}
  HGDrawEntityCollector(const HGDrawEntityCollector&) = delete;
  HGDrawEntityCollector& operator=(const HGDrawEntityCollector&) = delete;
  virtual ~HGDrawEntityCollector() {}

  // The camera of the pass (null when the node has none); nothing here.
  virtual void SetCameraEntity(HGCameraEntity* camera);
  // A region begins / ends around the entities offered next; nothing here (null).
  virtual void* BeginRegion(HGRegion* region);
  virtual void EndRegion();
  // Takes the entity with its value; false (not taken) here.
  virtual bool Collect(HGDrawEntity* entity, tl_uint32 value);
  // Draws what was taken, calling each entity's Draw with its value; nothing here.
  virtual void Draw(HGDrawContext* context);
};

// Draws in the order of the Collect calls. The default collector.
class HGDrawEntityAddOrderCollector : public HGDrawEntityCollector {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The first chunk of eight items is carved at once.
  explicit HGDrawEntityAddOrderCollector(HGDrawEntityItemBuffer* buffer);
  bool Collect(HGDrawEntity* entity, tl_uint32 value) override;
  void Draw(HGDrawContext* context) override;

 private:
  HGDrawItem* head_ = nullptr;
  HGDrawItem* tail_ = nullptr;
  HGDrawItemChunks<HGDrawItem, 8> items_;
};

// Files entities into depth buckets by the view depth of their bounds; draws bucket 0
// (nearest) first and, within a bucket, the entity collected last first.
class HGDrawEntityOrderingTableCollector : public HGDrawEntityCollector {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // buckets: count zeroed pointers from heap, owned from now on.
  HGDrawEntityOrderingTableCollector(HGDrawEntityItemBuffer* buffer, TLKR::TLAllocator* heap, HGDrawItem** buckets,
                                     tl_uint32 count, tl_float32 nearDepth, tl_float32 farDepth);
  // Gives the bucket array back to its heap.
  ~HGDrawEntityOrderingTableCollector() override;

  // Takes the camera's view matrix (the identity until then).
  void SetCameraEntity(HGCameraEntity* camera) override;
  // depth = the bounds' GetDepth under the matrix, raised to near, lowered to far (a
  // NaN counts as near); bucket = integer part of ((depth - near) / count + 0.5),
  // clamped to the last bucket.
  bool Collect(HGDrawEntity* entity, tl_uint32 value) override;
  void Draw(HGDrawContext* context) override;

  tl_uint32 GetBucketCount() const { return count_; }
  // The first item of bucket i (the one collected last).
  const HGDrawItem* GetBucket(tl_uint32 i) const { return buckets_[i]; }
  const Mtx44& GetMatrix() const { return matrix_; }

 private:
  tl_uint32 count_;
  tl_float32 near_;
  tl_float32 far_;
  Mtx44 matrix_;
  TLKR::TLAllocator* heap_;
  HGDrawItem** buckets_;
  HGDrawItemChunks<HGDrawItem, 8> items_;
};

// Keeps entities in a tree of the regions begun around them; draws depth first, each
// region before the regions begun inside it, sibling regions in the order they began.
class HGDrawEntityRegionTreeCollector : public HGDrawEntityCollector {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Region values are clones of the regions in regionHeap.
  HGDrawEntityRegionTreeCollector(HGDrawEntityItemBuffer* buffer, TLKR::TLAllocator* regionHeap);
  // Frees every node's region value.
  ~HGDrawEntityRegionTreeCollector() override;

  // A new node, first child of the current one, becomes current; its value is the
  // region's clone (returned). A node that does not fit is refused (traced): the
  // entities then go to the current node and the matching EndRegion only balances it.
  void* BeginRegion(HGRegion* region) override;
  // Back to the parent (the root stays current).
  void EndRegion() override;
  bool Collect(HGDrawEntity* entity, tl_uint32 value) override;
  void Draw(HGDrawContext* context) override;

 private:
  struct Node {
    Node* parent;
    Node* nextSibling;
    Node* firstChild;
    HGRegion* region;
    HGDrawItem* items;
  };
  void DrawNode(const Node* node, HGDrawContext* context) const;
  void FreeRegions(Node* node);

  TLKR::TLAllocator* regionHeap_;
  Node root_ = {};
  Node* current_;
  tl_uint32 refusedDepth_ = 0;
  HGDrawItemChunks<HGDrawItem, 8> items_;
  HGDrawItemChunks<Node, 4> nodes_;
};

}  // namespace TLHG
