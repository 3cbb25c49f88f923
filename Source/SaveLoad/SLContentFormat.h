// The description of a kind of save content (its name, slot table and options) and the
// two containers that carry slot data to a save and back from a load.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace SaveLoad2 {

class SLContentFormat {
 public:
  static constexpr tl_uint32 kMaxSlotIndex = 255;
  static constexpr tl_uint32 kInitialSlots = 8;

  // The signature text is the title identifier of the running library's title record.
  SLContentFormat();
  SLContentFormat(const SLContentFormat& other);
  SLContentFormat& operator=(const SLContentFormat& other);
  ~SLContentFormat();

  // Stores the name whatever NameFollowsRules says.
  void SetName(const tl_wchar* name);
  void SetAttribute1(bool value) { attribute1_ = value; }
  void SetAttribute2(bool value) { attribute2_ = value; }
  void SetSignatureEnabled(bool value) { signature_ = value; }
  void SetUseSelectedStorage(bool value) { useSelectedStorage_ = value; }
  void SetAttribute3(bool value) { attribute3_ = value; }
  void SetSlotDigest(bool value) { slotDigest_ = value; }
  void SetDeclaredSize(tl_uint32 size) {
    declaredSize_ = size;
    declaredSizeSet_ = true;
  }
  // False for an index above 255 or one already defined; the tables only grow.
  bool DefineSlot(tl_uint32 index, tl_uint32 size);

  const tl_wchar* GetName() const { return name_.c_str(); }
  const tl_wchar* GetExtension() const { return extension_.c_str(); }
  // The extension every format's files take.
  static constexpr const tl_wchar* kExtension = u".sl2";
  const tl_wchar* GetSignatureText() const { return signatureText_.c_str(); }
  bool IsSignatureEnabled() const { return signature_; }
  bool UsesSelectedStorage() const { return useSelectedStorage_; }
  bool HasSlotDigest() const { return slotDigest_; }
  bool GetAttribute1() const { return attribute1_; }
  bool GetAttribute2() const { return attribute2_; }
  bool GetAttribute3() const { return attribute3_; }
  tl_uint32 GetDeclaredSize() const { return declaredSize_; }
  bool IsDeclaredSizeSet() const { return declaredSizeSet_; }
  tl_uint32 GetSlotCount() const { return slotCount_; }
  bool IsSlotDefined(tl_uint32 index) const { return index < slotCount_ && defined_[index] != 0; }
  tl_uint32 GetSlotSize(tl_uint32 index) const { return index < slotCount_ ? sizes_[index] : 0; }
  bool Equals(const SLContentFormat& other) const;

  // The documented rules of a name: at most 7 bytes in the narrow encoding, no double-byte
  // character, none of \ / : * ? " < > |.
  static bool NameFollowsRules(const tl_wchar* name);

 private:
  bool Grow(tl_uint32 count);
  void CopyFrom(const SLContentFormat& other);

  TLTX::TLString name_;
  bool attribute1_ = true;
  bool attribute2_ = true;
  bool signature_ = true;
  bool useSelectedStorage_ = true;
  tl_uint32* defined_ = nullptr;
  tl_uint32* sizes_ = nullptr;
  tl_uint32 slotCount_ = 0;
  TLTX::TLString signatureText_;
  bool attribute3_ = false;
  tl_uint32 declaredSize_ = 0;
  bool declaredSizeSet_ = false;
  TLTX::TLString extension_;
  bool slotDigest_ = false;
};

// One slot record of a content: its bytes (library heap) and its index, or -1. A save
// content's slot digest is written into its last 16 bytes when the bytes are first read
// (on the thread of the session that writes them, not the caller's).
struct SLSlotRecord {
  tl_uint32 size = 0;
  tl_uint8* buffer = nullptr;
  tl_int32 index = -1;
  bool digestDue = false;
};

class SLSaveContent {
 public:
  explicit SLSaveContent(const SLContentFormat& format);
  ~SLSaveContent();
  SLSaveContent(const SLSaveContent&) = delete;
  SLSaveContent& operator=(const SLSaveContent&) = delete;

  const SLContentFormat& GetFormat() const { return format_; }
  // Refused while a session uses the content.
  bool SetTitle(const tl_wchar* title, tl_uint32 number);
  bool SetSlotData(tl_uint32 index, const void* data, tl_uint32 size);
  const tl_wchar* GetTitle() const { return title_.c_str(); }
  tl_uint32 GetTitleNumber() const { return titleNumber_; }

  // For the sessions and file operations: the slot's stored bytes, null when it holds none.
  // The first read of a slot's bytes digests them: a caller that only sets the data never
  // spends the time.
  bool HoldsSlot(tl_uint32 index) const;
  const tl_uint8* GetSlotBytes(tl_uint32 index) const;
  tl_uint32 GetSlotLength(tl_uint32 index) const;
  // Whether the slot's digest is still to be made (by the first read of its bytes).
  bool IsSlotDigestDue(tl_uint32 index) const { return index < count_ && slots_[index].digestDue; }
  tl_uint32 GetSlotCount() const { return count_; }
  bool IsInUse() const { return useCount_.load() != 0; }
  void AddUse() { ++useCount_; }
  void DropUse() { --useCount_; }

 private:
  SLContentFormat format_;
  TLTX::TLString title_;
  tl_uint32 titleNumber_ = 0;
  SLSlotRecord* slots_ = nullptr;
  tl_uint32 count_ = 0;
  std::atomic<tl_int32> useCount_{0};
};

class SLLoadContent {
 public:
  explicit SLLoadContent(const SLContentFormat& format);
  ~SLLoadContent();
  SLLoadContent(const SLLoadContent&) = delete;
  SLLoadContent& operator=(const SLLoadContent&) = delete;

  const SLContentFormat& GetFormat() const { return format_; }
  bool RequestSlot(tl_uint32 index);
  // The bytes and length a load stored for a defined, requested slot of a content not in
  // use; none and 0 otherwise.
  const void* GetSlotData(tl_uint32 index) const;
  tl_uint32 GetSlotSize(tl_uint32 index) const;

  // For the load session.
  bool IsRequested(tl_uint32 index) const { return index < count_ && slots_[index].index >= 0; }
  tl_uint32 GetSlotCount() const { return count_; }
  // Frees what the slot held.
  void ClearSlot(tl_uint32 index);
  // Takes a block of the library heap.
  void StoreSlot(tl_uint32 index, tl_uint8* buffer, tl_uint32 size);
  bool IsInUse() const { return useCount_.load() != 0; }
  void AddUse() { ++useCount_; }
  void DropUse() { --useCount_; }

 private:
  SLContentFormat format_;
  SLSlotRecord* slots_ = nullptr;
  tl_uint32 count_ = 0;
  std::atomic<tl_int32> useCount_{0};
};

}  // namespace SaveLoad2
