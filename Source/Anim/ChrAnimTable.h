// The owner's table of stacked animation packages, searched from the last place to the
// first, with a pool of package references opened by the owner's name; and the game's
// animation control and its two listeners.
#pragma once

#include <string>

#include "Platform/Physics/hkaAnimation.h"
#include "Source/Anim/HvkAnim.h"

namespace NS_ZARN {

class AnimCtrl;

// A loaded anibnd resource as the table sees it. Its owner (the anibnd resource manager)
// keeps it in a name table and frees it through `AnimPackageDirectory::Unlink`.
class AnimPackageCapsule {
 public:
  virtual const std::u16string& GetName() const = 0;
  virtual HvkAnim* GetAnim() const = 0;
  virtual tl_int32 GetUseCount() const = 0;
  virtual void AddUse() = 0;
  // Drops one use (not below 0) and answers the count left.
  virtual tl_int32 ReleaseUse() = 0;
  virtual tl_int32 GetPendingLoads() const = 0;
  virtual ~AnimPackageCapsule() {}
};

// The anibnd resources loaded, by name.
class AnimPackageDirectory {
 public:
  virtual AnimPackageCapsule* FindLoaded(const std::u16string& name) = 0;
  // Removes the capsule from the name table (bucket `AnibndNameHash(name) % buckets`)
  // and deletes it.
  virtual void Unlink(AnimPackageCapsule* capsule) = 0;
  virtual ~AnimPackageDirectory() {}
};

// The directory the tables open their references through (none: every open fails).
void SetAnimPackageDirectory(AnimPackageDirectory* directory);
AnimPackageDirectory* GetAnimPackageDirectory();

// The anibnd name table's hash: h = h * 137 + c over the UTF-16 units, A-Z folded.
tl_uint32 AnibndNameHash(const std::u16string& name);

struct AnimPackageRef {
  AnimPackageCapsule* capsule = nullptr;
  tl_int32 kind = -1;  // -1 never opened, 0 opened by the owner's name
  tl_uint32 uses = 0;
};

class ChrAnimTable {
 public:
  ChrAnimTable(tl_uint32 capacity, const std::u16string& name, AnimCtrl* owner);
  ~ChrAnimTable();
  ChrAnimTable(const ChrAnimTable&) = delete;
  ChrAnimTable& operator=(const ChrAnimTable&) = delete;

  tl_uint32 GetCapacity() const { return capacity_; }
  tl_uint32 GetPoolSize() const { return 2 * capacity_; }
  const std::u16string& GetName() const { return name_; }
  void SetName(const std::u16string& name) { name_ = name; }
  AnimPackageRef* GetPlace(tl_uint32 place) const { return place < capacity_ ? places_[place] : nullptr; }
  AnimPackageRef& GetPoolRef(tl_uint32 index) { return pool_[index]; }
  // Puts a reference (or none) in a place; the operations of the table fill place 0 only.
  void SetPlace(tl_uint32 place, AnimPackageRef* ref) {
    if (place < capacity_) places_[place] = ref;
  }

  AnimEntry* FindEntry(tl_int32 id) const;
  // The first entry with that id that has a binding, searching the places downwards;
  // an entry without a binding sends the search on to the next place.
  bool FindAnim(tl_int32 id, AnimEntry** entry) const;
  AnimEntry* FirstBoundEntry() const;
  // Where an entry of the table's packages stands: its place (searched downwards) and its
  // index in that package; false for an entry of no package here.
  bool LocateEntry(const AnimEntry* entry, tl_uint32* place, tl_int32* index) const;
  bool RefreshActivePackage();
  void ReleaseActivePackage();
  void ReleaseUses();

 private:
  HvkAnim* PlaceAnim(tl_uint32 place) const;
  bool Open(AnimPackageRef& ref);
  void Evict(AnimPackageRef& ref);
  bool InPlace(const AnimPackageRef& ref) const;

  tl_uint32 capacity_;
  AnimPackageRef** places_ = nullptr;
  AnimPackageRef* pool_ = nullptr;
  std::u16string name_;
  AnimCtrl* owner_;
};

// The game's default animation control; its future-time query forwards to the kit's.
class ZarnDefaultAnimationControl : public hkaDefaultAnimationControl {
 public:
  explicit ZarnDefaultAnimationControl(const hkaAnimationBinding* binding) : hkaDefaultAnimationControl(binding) {}
  ~ZarnDefaultAnimationControl() override {}
  hkReal getFutureTime(hkReal stepDelta) const override { return hkaDefaultAnimationControl::getFutureTime(stepDelta); }
};

// Both listeners answer every callback with nothing.
class LoopAnimCtrlListener : public hkaDefaultAnimationControlListener {};
class NoLoopAnimCtrlListener : public hkaDefaultAnimationControlListener {
 public:
  void loopOverflowCallback(hkaDefaultAnimationControl*, hkReal, hkUint32) override {}
};

}  // namespace NS_ZARN
