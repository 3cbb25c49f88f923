// Spatial indexes of emitters: a static linear octree (cells addressed by Morton keys,
// only occupied cells exist) answering which emitters' audible boxes may contain a
// listener position, and a dynamic index that answers all of its emitters.
#pragma once

#include <unordered_map>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodEmitter.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLVC {

// Morton keys of points and boxes inside the bounds at a depth of L levels (L at most 10).
class alignas(16) VCMortonkeyGen {
 public:
  VCMortonkeyGen(const VCBox& bounds, tl_uint32 depth);
  // The cell of a coordinate on axis a (0 to 2): clamped to 0 .. 2^L - 1.
  tl_uint32 Cell(tl_float32 v, int axis) const;
  tl_uint32 PointKey(const Vec4& p) const;
  // The key of the smallest cell that holds the whole box; the root is 1.
  tl_uint32 BoxKey(const VCBox& box) const;
  static tl_uint32 Interleave(tl_uint32 x, tl_uint32 y, tl_uint32 z);

 private:
  VCBox bounds_;
  tl_uint32 depth_;
  tl_float32 scale_[3];
  tl_float32 offset_[3];
};

struct alignas(16) VCOctreeNode {
  tl_uint32 key = 0;
  VCBox box;
  std::vector<IVCEmitter*, TLKR::TLStdAllocator<IVCEmitter*>> objects;
  explicit VCOctreeNode(TLKR::TLAllocator* heap) : objects(TLKR::TLStdAllocator<IVCEmitter*>(heap)) {}
};

class VCOctreeBase {
 public:
  typedef std::vector<IVCEmitter*, TLKR::TLStdAllocator<IVCEmitter*>> List;
  // The margin an emitter's audible box is grown by; false when the emitter has none
  // (it is then left out of the cells).
  typedef bool (*MarginSource)(void* user, IVCEmitter* emitter, tl_float32* margin);

  explicit VCOctreeBase(TLKR::TLAllocator* heap);
  virtual ~VCOctreeBase();
  VCOctreeBase(const VCOctreeBase&) = delete;
  VCOctreeBase& operator=(const VCOctreeBase&) = delete;

  virtual void Rebuild() = 0;
  virtual bool Add(IVCEmitter* emitter) = 0;
  virtual bool RemoveAt(tl_uint32 index) = 0;
  virtual bool Remove(IVCEmitter* emitter) = 0;
  virtual bool SetEnabled(bool enabled) = 0;
  tl_uint32 Count() const { return static_cast<tl_uint32>(objects_.size()); }
  // The emitters that may be heard at the point; null when there are none to give.
  virtual const List* Query(const Vec4& point) = 0;
  virtual void SetDepth(tl_uint32 depth) = 0;
  virtual void SetBounds(const VCBox& box) = 0;

  bool IsEnabled() const { return enabled_; }
  bool IsDirty() const { return dirty_; }
  const VCBox& GetBounds() const { return bounds_; }
  tl_uint32 GetDepth() const { return depth_; }
  const List& GetOutside() const { return outside_; }

 protected:
  bool RemoveIndex(tl_uint32 index);
  void ClearCells();

  TLKR::TLAllocator* heap_;
  List objects_;
  List outside_;
  VCMortonkeyGen* keys_ = nullptr;
  std::unordered_map<tl_uint32, VCOctreeNode*> cells_;
  VCBox bounds_;
  tl_uint32 depth_ = 10;
  bool enabled_ = false;
  bool dirty_ = false;
  bool boundsFixed_ = false;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
};

class VCStaticObjOctree : public VCOctreeBase {
 public:
  // Without a margin source every emitter asks the sound manager's cue table.
  explicit VCStaticObjOctree(TLKR::TLAllocator* heap, MarginSource margin = nullptr, void* user = nullptr);
  ~VCStaticObjOctree() override;
  void Rebuild() override;
  bool Add(IVCEmitter* emitter) override;
  bool RemoveAt(tl_uint32 index) override;
  bool Remove(IVCEmitter* emitter) override;
  bool SetEnabled(bool enabled) override;
  const List* Query(const Vec4& point) override;
  void SetDepth(tl_uint32 depth) override;
  void SetBounds(const VCBox& box) override;
  const VCMortonkeyGen* GetKeys() const { return keys_; }

 private:
  bool BoxOf(IVCEmitter* emitter, VCBox* box);
  MarginSource margin_;
  void* marginUser_;
  List result_;
};

class VCDynamicObjOctree : public VCOctreeBase {
 public:
  explicit VCDynamicObjOctree(TLKR::TLAllocator* heap) : VCOctreeBase(heap) {}
  void Rebuild() override {}
  bool Add(IVCEmitter* emitter) override;
  bool RemoveAt(tl_uint32 index) override;
  bool Remove(IVCEmitter* emitter) override;
  bool SetEnabled(bool enabled) override;
  const List* Query(const Vec4& point) override;
  void SetDepth(tl_uint32 depth) override;
  void SetBounds(const VCBox& box) override;
};

}  // namespace TLVC
