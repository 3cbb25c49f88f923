// The shared data of a cutscene ("remo") scene, parsed once from its bundle: the
// scene's time-act data and, per cut, the cut's camera track and its animated
// skeletons. Playback only reads these objects; nothing changes after loading.
//
// The bundle is a BND3 binder. Members are grouped by the directory part of their
// name: "\cutNNNN\" (a backslash, "cut" in lower case, exactly four decimal digits, a
// backslash, possibly more path after it) is the folder of cut NNNN; anything else is
// the scene level. At the scene level the members with the extension "tae" (any case)
// are the scene's time-act data, the last one read winning. In a cut folder the first
// "sibcam" member is the cut's camera track and every "hkx" member is one animated
// skeleton, in binder order (extensions compared with A-Z folded). Cuts come in
// ascending cut number; cut N plays the time-act animation whose id is N.
//
// A member whose bytes are compressed or lie outside the bundle is skipped with a
// trace; a bundle that is not a readable binder gives a scene without cuts.
#pragma once

#include "Source/Anim/TaeFile.h"

struct hkaSkeleton;
struct hkaAnimationBinding;

namespace NS_ZARN {

class SibcamDat;
class TimeActDat;

// One member of a bundle handed to the data records: its bytes inside the bundle.
struct RemoMember {
  const tl_uint8* bytes = nullptr;
  tl_uint32 size = 0;
};

// One packfile of a cut, loaded in place into a 16-byte aligned buffer of its own: the
// first skeleton of its animation container (with the translation locks set) and the
// first animation binding, either null when the file has none or cannot be read.
class RemohkxDat {
 public:
  RemohkxDat() {}
  RemohkxDat(const RemohkxDat&) = delete;
  RemohkxDat& operator=(const RemohkxDat&) = delete;
  virtual ~RemohkxDat();

  // Missing bytes leave the record empty; a damaged packfile too (with a trace).
  void Load(const RemoMember& member);
  const hkaSkeleton* GetSkeleton() const { return skeleton_; }
  const hkaAnimationBinding* GetBinding() const { return binding_; }
  const void* GetBuffer() const { return buffer_; }
  tl_uint32 GetBufferSize() const { return bufferSize_; }

 private:
  void* buffer_ = nullptr;
  tl_uint32 bufferSize_ = 0;
  const hkaSkeleton* skeleton_ = nullptr;
  const hkaAnimationBinding* binding_ = nullptr;
};

class RemoCutDat {
 public:
  RemoCutDat() {}
  RemoCutDat(const RemoCutDat&) = delete;
  RemoCutDat& operator=(const RemoCutDat&) = delete;
  virtual ~RemoCutDat();

  // The cut's camera track from the first of `cameras` (none: no track) and one
  // skeleton record per member of `skeletons`.
  void Load(tl_int32 cutNo, TaeAnimation animation, const RemoMember* cameras, tl_int32 cameraCount,
            const RemoMember* skeletons, tl_int32 skeletonCount);

  tl_int32 GetCutNo() const { return cutNo_; }
  // The scene's time-act animation of this cut (false when none).
  TaeAnimation GetTimeActAnimation() const { return animation_; }
  // Null when the cut has no "sibcam" member.
  const SibcamDat* GetCamera() const { return camera_; }
  tl_int32 GetHkxCount() const { return hkxCount_; }
  const RemohkxDat* GetHkx(tl_int32 index) const;

 private:
  tl_int32 cutNo_ = 0;
  TaeAnimation animation_;
  SibcamDat* camera_ = nullptr;
  tl_int32 hkxCount_ = 0;
  RemohkxDat* hkx_ = nullptr;
};

class RemoScnDat {
 public:
  // Parses the bundle; missing bytes or size leave the scene empty (no time-act data,
  // no cuts). The name is kept by reference (the capsule's name).
  RemoScnDat(const void* bytes, tl_uint32 size, const tl_wchar* name);
  RemoScnDat(const RemoScnDat&) = delete;
  RemoScnDat& operator=(const RemoScnDat&) = delete;
  virtual ~RemoScnDat();

  const tl_wchar* GetName() const { return name_; }
  // Null when the scene has no "tae" member.
  const TimeActDat* GetTimeAct() const { return timeAct_; }
  tl_int32 GetCutCount() const { return cutCount_; }
  // Cuts in ascending cut number; null outside 0..count-1.
  const RemoCutDat* GetCut(tl_int32 index) const;

 private:
  void Parse(const void* bytes, tl_uint32 size);
  void SetTimeAct(const RemoMember& member);
  void FreeTimeAct();

  tl_uint8* timeActBuffer_ = nullptr;
  TimeActDat* timeAct_ = nullptr;
  tl_int32 cutCount_ = 0;
  RemoCutDat* cuts_ = nullptr;
  const tl_wchar* name_ = nullptr;
};

}  // namespace NS_ZARN
