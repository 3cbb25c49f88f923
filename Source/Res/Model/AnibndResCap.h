// Animation-package resources: one capsule per animation binder (".anibnd"), holding the
// binder's loaded animation files and, for a complete package, its animation package.
//
// A binder is one of three kinds. Complete: it builds its own package from the whole
// binder. Divided data ("div_data" tag entry): it has only animations, added to the
// package of a binder that lists it among its links. Delayed ("delay_<parent>" entry):
// it has only animations, added to the named parent's package when the parent lists it.
// A listing binder adds the animations of the binders it lists that are loaded when it
// is parsed; a binder loaded later is added only through its own parent name. The link
// states record which additions were made, so that each is taken back exactly once.
//
// Entry ids by role (the extended layout ends in an entry with the id 9999999):
//   role                      normal                        extended
//   animation file            < 1000000, 2000000..2999999   < 4000000
//   package data file         1000000                       4000000
//   auxiliary ids (offset)    3000000..3999999              5000000..5999999
//   tag ("div_data")          4000000                       6000000
//   parent ("delay_...")      6000000                       6000000
//   shared name               6100000                       6100000
//   linked package names      6200000 + i, i < 100          6200000 + i, i < 100
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"
#include "Source/Anim/ChrAnimTable.h"
#include "Source/Anim/HvkAnim.h"
#include "Source/Res/ResKindMan.h"

namespace NS_ZARN {

// The read-only view of an animation binder.
class AnibndBinderView {
 public:
  static constexpr tl_uint32 kExtendedMark = 9999999;
  static constexpr tl_uint32 kParentId = 6000000;
  static constexpr tl_uint32 kSharedNameId = 6100000;
  static constexpr tl_uint32 kLinkBase = 6200000;
  static constexpr tl_int32 kMaxLinks = 100;

  // Attaches the image (no checks of its order) and reads the layout from its last
  // entry; the attach result (negative: not a binder).
  tl_int32 Open(const void* bytes, tl_uint32 size);
  bool IsExtended() const { return extended_; }
  const TLIO::TLBinder3Archive& GetArchive() const { return archive_; }
  // Positions the cursor; false when there is no such entry.
  bool GetEntryById(tl_uint32 id);
  const TLIO::TLBinder3Entry& GetEntry() const { return entry_; }

  bool IsAnimationId(tl_uint32 id) const;
  bool IsAuxiliaryId(tl_uint32 id) const;
  tl_uint32 GetAuxiliaryIndex(tl_uint32 id) const;
  bool GetDataFile();
  bool GetTagEntry(tl_uint32 index);
  bool GetLink(tl_uint32 index);
  bool GetSharedName();
  // The entry's name without folder and extension (empty without an entry).
  std::u16string GetEntryName() const;
  // The text after "delay_" of the parent entry's name, or empty.
  std::u16string GetParentName();
  bool IsDividedData();
  bool HasParent() { return !GetParentName().empty(); }

 private:
  TLIO::TLBinder3Archive archive_;
  TLIO::TLBinder3Entry entry_;
  bool found_ = false;
  bool extended_ = false;
};

// One loaded animation file of the binder: the entry id, the buffer the file was loaded
// into and the loaded root.
struct AnibndAnimation {
  tl_int32 id = -1;
  void* buffer = nullptr;
  tl_int32 size = 0;
  const hkaAnimationContainer* root = nullptr;
};

struct AnibndLink {
  tl_int32 state = 0;  // 1: the named binder's animations are in this package
  std::u16string name;
};

class AnibndResCap : public ResCap, public AnimPackageCapsule {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  AnibndResCap() {}
  ~AnibndResCap() override;

  void LoadImage(const void* bytes, tl_uint32 size);

  tl_uint32 GetFileSize() const { return fileSize_; }
  tl_int32 GetAnimationCount() const { return static_cast<tl_int32>(animations_.size()); }
  const AnibndAnimation* GetAnimation(tl_int32 index) const;
  const AnimSet& GetAnimSet() const { return set_; }
  HvkAnim* GetPackage() const { return package_; }
  const std::u16string& GetSharedName() const { return sharedName_; }
  const std::u16string& GetParentName() const { return parentName_; }
  const std::vector<AnibndLink>& GetLinks() const { return links_; }

  // AnimPackageCapsule: what the animation tables see.
  const std::u16string& GetName() const override { return name_; }
  HvkAnim* GetAnim() const override { return package_; }
  tl_int32 GetUseCount() const override { return GetRefCount(); }
  void AddUse() override { AddRef(); }
  tl_int32 ReleaseUse() override;
  tl_int32 GetPendingLoads() const override { return 0; }

  // Adds the child's animations to the parent's package when the parent lists the child
  // and has not added them yet; Unlink takes them back when it has.
  static void Link(AnibndResCap* child, AnibndResCap* parent);
  static void Unlink(AnibndResCap* child, AnibndResCap* parent);

 private:
  void LoadAnimations(AnibndBinderView& view, const tl_uint8* bytes, tl_uint32 size);
  AnibndLink* FindLink(const std::u16string& name);
  std::vector<SharedMotionRequest> Requests() const;

  std::u16string name_;
  tl_uint32 fileSize_ = 0;
  std::vector<AnibndAnimation> animations_;
  AnimSet set_;
  HvkAnim* package_ = nullptr;
  std::u16string sharedName_;
  std::u16string parentName_;
  std::vector<AnibndLink> links_;
};

class AnibndMan : public ResKindMan<AnibndMan, AnibndResCap>, public AnimPackageDirectory, public AnimSetLookup {
 public:
  // Made with its table; it becomes the animation tables' directory of packages.
  static bool Create();
  static void Destroy();

  AnibndResCap* LoadAnibnd(const tl_wchar* name, const void* bytes, tl_uint32 size);
  AnibndResCap* FindAnibnd(const tl_wchar* name) const { return FindCap(name); }
  AnibndResCap* FindAnibnd(const std::u16string& name) const { return FindCap(name.c_str()); }
  void ReleaseAnibnd(AnibndResCap* capsule) { ReleaseCap(capsule); }

  // AnimPackageDirectory and AnimSetLookup.
  AnimPackageCapsule* FindLoaded(const std::u16string& name) override { return FindAnibnd(name); }
  void Unlink(AnimPackageCapsule* capsule) override;
  const AnimSet* FindLoadedSet(const std::u16string& name) const override;

 private:
  friend class ResKindMan<AnibndMan, AnibndResCap>;
  AnibndMan() {}
};

}  // namespace NS_ZARN
