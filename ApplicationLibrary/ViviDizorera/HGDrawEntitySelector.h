// The draw-entity selector: one per scene and plan run. Every scene node of the run
// registers its collector here with the frustums of its culling cameras and its stage
// and group masks; the scene then offers each of its entities once. The entity's bounds
// are tested against all frustums of all collectors together, and the masks decide in a
// few bit operations which collectors receive the entity.
//
// Per entity: Reset (open mask = frustum mask, inside mask = 0), then TestBounds or
// TestFrustums narrow the open mask (outside: the bit leaves; inside: it moves to the
// inside mask), then MatchCollectors hands the entity to every collector whose frustums
// are all still open or inside and whose masks share a bit with the entity's.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace TLHG {

class HGDrawEntity;
class HGDrawEntityCollector;
class HGDrawEntityItemBuffer;
class HGFrustum;
class HGRegion;
class HGSystem;

class HGDrawEntitySelector {
 public:
  static constexpr tl_uint32 kSlots = 32;

  // Masks 0, every frustum slot and collector entry empty.
  explicit HGDrawEntitySelector(HGSystem* system);
  HGDrawEntitySelector(const HGDrawEntitySelector&) = delete;
  HGDrawEntitySelector& operator=(const HGDrawEntitySelector&) = delete;
  // Destroys every collector (to the system's heap; a default collector's block goes to
  // the system's run blocks) and frees the extra entry blocks.
  virtual ~HGDrawEntitySelector();

  // Open mask = frustum mask, inside mask = 0.
  virtual void Reset();
  // Calls the same operation of every collector whose frustums are all open or inside.
  virtual void BeginRegion(HGRegion* region);
  virtual void EndRegion();

  // The bit of the slot holding the camera, else of the first free slot, which takes
  // the camera and its world-space frustum; 0 when all 32 slots hold other cameras, or
  // when the handle names no camera entity (traced).
  tl_uint32 AddFrustum(tl_uint32 cameraHandle);
  // Fills the first free collector entry (a new block of 32 when all are full) with a
  // collector from the factory entity of the handle, or the default add-order collector
  // when the handle is 0, names no collector factory or the factory gives none. Null
  // (nothing stored) when no collector could be made.
  HGDrawEntityCollector* AddCollector(HGDrawEntityItemBuffer* buffer, tl_uint32 factoryHandle, tl_uint32 frustumMask,
                                      tl_uint32 stageMask, tl_uint32 groupMask);
  // Each open frustum tests the bounds: outside removes its bit from the open mask,
  // inside moves it to the inside mask, intersecting leaves it open.
  void TestFrustums(const HGRegion* bounds);
  // The same with a copy of the bounds moved by the matrix. Bounds larger than a
  // frustum cannot be copied and narrow nothing.
  void TestBounds(const HGRegion* bounds, const Mtx44* matrix);
  // Bit i for every entry i of a block whose stage and group masks share a bit with the
  // entity's, whose frustums are all open or inside, and whose collector took the
  // entity with the value.
  tl_uint32 MatchCollectors(HGDrawEntity* entity, tl_uint32 value);

  tl_uint32 GetFrustumMask() const { return frustumMask_; }
  tl_uint32 GetOpenMask() const { return openMask_; }
  tl_uint32 GetInsideMask() const { return insideMask_; }

 private:
  struct Entry {
    HGDrawEntityCollector* collector;
    tl_uint32 frustumMask;
    tl_uint32 stageMask;
    tl_uint32 groupMask;
    tl_uint32 isDefault;  // the add-order collector on a run block of the system
  };
  struct Block {
    Entry entries[kSlots];
    Block* next;
  };
  // The factory's collector, else the default one (isDefault set).
  HGDrawEntityCollector* MakeCollector(HGDrawEntityItemBuffer* buffer, tl_uint32 factoryHandle, bool* isDefault);
  bool Accepts(const Entry& entry) const { return ((openMask_ | insideMask_) & entry.frustumMask) == entry.frustumMask; }

  HGSystem* system_;
  tl_uint32 frustumMask_ = 0;
  tl_uint32 insideMask_ = 0;
  tl_uint32 openMask_ = 0;
  const HGFrustum* frustums_[kSlots] = {};
  tl_uint32 cameras_[kSlots] = {};
  Block first_ = {};
};

}  // namespace TLHG
