// Relocatable data blocks (MSP): the file is copied and kept as loaded. Its header holds
// a version at byte 4 and offsets from the start of the file at bytes 8, 16, ..., 88; which
// of them the version defines: 8 and 16 always, 24 from version 2, 32 from 3, 40 from 4,
// 48 and 56 from 5, 64 from 7, 72 and 80 from 8, 88 from 9. GetBlock resolves one of
// those against the copy; the copy itself is never changed.
#pragma once

#include "Source/Res/ResKindMan.h"

namespace NS_ZARN {

class MspResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kOffsetSlots = 11;  // header bytes 8, 16, ..., 88

  ~MspResCap() override;
  // Copies the file (16-byte aligned); no bytes or no size leaves the capsule empty. A
  // defined offset outside the copy reads as none from then on (with a trace).
  void LoadImage(const void* bytes, tl_uint32 size);

  const tl_uint8* GetImage() const { return image_; }
  tl_uint32 GetSize() const { return size_; }
  tl_uint32 GetVersion() const;
  // True when the version defines the offset at header byte 8 + 8 * slot.
  static bool IsOffsetDefined(tl_uint32 version, tl_int32 slot);
  // The offset of that slot in the copy: 0 when the version does not define it, it is
  // 0 or it leaves the copy.
  tl_uint32 GetBlockOffset(tl_int32 slot) const;
  const tl_uint8* GetBlock(tl_int32 slot) const;

 private:
  tl_uint8* image_ = nullptr;
  tl_uint32 size_ = 0;
};

class MspMan : public ResKindMan<MspMan, MspResCap> {
 public:
  static bool Create() { return CreateInstance(31); }
  static void Destroy() { DestroyInstance(); }

  MspResCap* LoadMsp(const tl_wchar* name, const void* bytes, tl_uint32 size);
  MspResCap* FindMsp(const tl_wchar* name) const { return FindCap(name); }
  void ReleaseMsp(MspResCap* capsule) { ReleaseCap(capsule); }

 private:
  friend class ResKindMan<MspMan, MspResCap>;
  MspMan() {}
};

}  // namespace NS_ZARN
