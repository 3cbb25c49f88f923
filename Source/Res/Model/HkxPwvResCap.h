// Per-rigid-body parameters of a character (HkxPwv files, beside its collision data).
// Header of 32 bytes with three counts (u16 at 6, 8 and 10); from byte 32 table 1 (count
// 1 entries of 4 bytes), table 2 (count 2 entries of 8 bytes), table 3 (count 3
// rigid-body entries of 8 bytes: s16 value, s16 code (negative: none), u8 kind); the
// flags word at 12 (bit 0: the ragdoll's constraints may break). Kept as loaded and read
// through the table offsets. For a character's ragdoll this is its bone table: one
// entry per ragdoll body, the value is the body's RagdollParam row and the kind its group
// selector.
#pragma once

#include "Source/Res/ResKindMan.h"

namespace NS_ZARN {

class HkxPwvResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kHeaderSize = 32;
  static constexpr tl_int32 kParamIdBase = 990000;

  ~HkxPwvResCap() override;
  // Copies the file. A file shorter than its header is refused (with a trace); rigid-body
  // entries past the end of the file are left out (with a trace).
  void LoadImage(const void* bytes, tl_uint32 size);

  const tl_uint8* GetImage() const { return image_; }
  // The rigid-body entries that lie inside the file.
  tl_int32 GetRigidCount() const { return rigidCount_; }
  // The rigid-body count the header declares (0 without an image).
  tl_int32 GetBodyCount() const;
  // Bit 0 of the flags word at byte 12 (false without an image).
  bool IsBreakable() const;
  // Offsets of tables 1, 2 and 3 in the copy.
  tl_uint32 GetTable1() const { return image_ ? kHeaderSize : 0; }
  tl_uint32 GetTable2() const { return table2_; }
  tl_uint32 GetTable3() const { return table3_; }

  // -1 outside 0 .. count - 1.
  tl_int32 GetRigidValue(tl_int32 index) const;
  // The entry's code + 990000; -1 outside the entries or for a negative code.
  tl_int32 GetRigidParamId(tl_int32 index) const;
  // 0 outside the entries.
  tl_uint8 GetRigidKind(tl_int32 index) const;

 private:
  const tl_uint8* Rigid(tl_int32 index) const;

  tl_uint8* image_ = nullptr;
  tl_uint32 size_ = 0;
  tl_uint32 table2_ = 0;
  tl_uint32 table3_ = 0;
  tl_int32 rigidCount_ = 0;
};

class HkxPwvMan : public ResKindMan<HkxPwvMan, HkxPwvResCap> {
 public:
  static bool Create() { return CreateInstance(127); }
  static void Destroy() { DestroyInstance(); }

  HkxPwvResCap* LoadHkxPwv(const tl_wchar* name, const void* bytes, tl_uint32 size);
  HkxPwvResCap* FindHkxPwv(const tl_wchar* name) const { return FindCap(name); }
  void ReleaseHkxPwv(HkxPwvResCap* capsule) { ReleaseCap(capsule); }

 private:
  friend class ResKindMan<HkxPwvMan, HkxPwvResCap>;
  HkxPwvMan() {}
};

}  // namespace NS_ZARN
