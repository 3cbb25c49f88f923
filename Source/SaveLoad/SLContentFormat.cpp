/*
 * Keeps the slot table of a kind of content and the two containers built on it. A format holds two
 * parallel arrays, flags and sizes, which Grow enlarges together. Each container copies the format
 * and allocates one record per table entry, so slots defined afterwards in the caller's format do
 * not reach it. A save content copies the caller's data and completes its digest on the first
 * read; a load content marks wanted slots and later receives their buffers. The use count makes a
 * save content refuse changes, and a load content refuse requests and reads, while a session holds
 * it.
 */
#include "Source/SaveLoad/SLContentFormat.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/SaveLoad/SLCommon.h"

namespace SaveLoad2 {

// ---- SLContentFormat

SLContentFormat::SLContentFormat() : extension_(kExtension) {
  if (const SLTitleInfo* title = SLGetTitleInfo()) signatureText_.assign(title->titleId.c_str());
  // The slot count is the length of the table, not the number of defined slots. If this allocation
  // fails the count stays 0 and DefineSlot tries again.
  Grow(kInitialSlots);
}

SLContentFormat::SLContentFormat(const SLContentFormat& other) { CopyFrom(other); }

SLContentFormat& SLContentFormat::operator=(const SLContentFormat& other) {
  // Copying a format onto itself would free the tables it is about to read.
  if (this != &other) CopyFrom(other);
  return *this;
}

SLContentFormat::~SLContentFormat() {
  SLFree(defined_);
  SLFree(sizes_);
}

void SLContentFormat::CopyFrom(const SLContentFormat& other) {
  name_.assign(other.name_.c_str());
  attribute1_ = other.attribute1_;
  attribute2_ = other.attribute2_;
  signature_ = other.signature_;
  useSelectedStorage_ = other.useSelectedStorage_;
  signatureText_.assign(other.signatureText_.c_str());
  attribute3_ = other.attribute3_;
  declaredSize_ = other.declaredSize_;
  declaredSizeSet_ = other.declaredSizeSet_;
  extension_.assign(other.extension_.c_str());
  slotDigest_ = other.slotDigest_;
  SLFree(defined_);
  SLFree(sizes_);
  // The pointers and the count are reset before Grow, so a failed allocation leaves a format
  // without slots instead of pointers to freed tables.
  defined_ = sizes_ = nullptr;
  slotCount_ = 0;
  if (Grow(other.slotCount_)) {
    std::memcpy(defined_, other.defined_, sizeof(tl_uint32) * other.slotCount_);
    std::memcpy(sizes_, other.sizes_, sizeof(tl_uint32) * other.slotCount_);
  }
}

bool SLContentFormat::Grow(tl_uint32 count) {
  if (count <= slotCount_) return true;
  tl_uint32* defined = static_cast<tl_uint32*>(SLAllocate(sizeof(tl_uint32) * count, 4));
  tl_uint32* sizes = static_cast<tl_uint32*>(SLAllocate(sizeof(tl_uint32) * count, 4));
  // Both new arrays are obtained before the old ones are touched, so a failure leaves the table as
  // it was.
  if (!defined || !sizes) {
    SLFree(defined);
    SLFree(sizes);
    return false;
  }
  std::memset(defined, 0, sizeof(tl_uint32) * count);
  std::memset(sizes, 0, sizeof(tl_uint32) * count);
  if (slotCount_) {
    std::memcpy(defined, defined_, sizeof(tl_uint32) * slotCount_);
    std::memcpy(sizes, sizes_, sizeof(tl_uint32) * slotCount_);
  }
  SLFree(defined_);
  SLFree(sizes_);
  defined_ = defined;
  sizes_ = sizes;
  slotCount_ = count;
  return true;
}

void SLContentFormat::SetName(const tl_wchar* name) { name_.assign(name ? name : u""); }

bool SLContentFormat::DefineSlot(tl_uint32 index, tl_uint32 size) {
  // The limit is tested first, so index + 1 below cannot wrap. Defining slot 20 in a fresh table
  // of 8 gives 21 entries, with 8 to 19 left undefined.
  if (index > kMaxSlotIndex || IsSlotDefined(index)) return false;
  if (!Grow(index + 1)) return false;
  defined_[index] = 1;
  sizes_[index] = size;
  return true;
}

// The signature text, selected storage, attribute 3 and declared size take no part: formats that
// differ only in these are equal.
bool SLContentFormat::Equals(const SLContentFormat& other) const {
  if (attribute1_ != other.attribute1_ || attribute2_ != other.attribute2_ || signature_ != other.signature_ ||
      slotDigest_ != other.slotDigest_ || slotCount_ != other.slotCount_) {
    return false;
  }
  for (tl_uint32 i = 0; i < slotCount_; ++i) {
    if ((defined_[i] != 0) != (other.defined_[i] != 0) || sizes_[i] != other.sizes_[i]) return false;
  }
  // The lengths are compared first, so memcmp stays inside both strings; it counts bytes, two per
  // character.
  return name_.size() == other.name_.size() && std::memcmp(name_.c_str(), other.name_.c_str(), 2 * name_.size()) == 0 &&
         extension_.size() == other.extension_.size() &&
         std::memcmp(extension_.c_str(), other.extension_.c_str(), 2 * extension_.size()) == 0;
}

bool SLContentFormat::NameFollowsRules(const tl_wchar* name) {
  const TLTX::TLBasicStringA narrow(name ? name : u"", kTLTextEncodingNative);
  if (narrow.size() > 7) return false;
  for (tl_size i = 0; i < narrow.size(); ++i) {
    const tl_uint8 b = static_cast<tl_uint8>(narrow[i]);
    // A byte in these ranges starts a double-byte character, as in Shift-JIS.
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF)) return false;
    // strchr also finds the terminator of its list, so a zero byte has to be excluded separately.
    if (std::strchr("\\/:*?\"<>|", static_cast<char>(b)) && b != 0) return false;
  }
  return true;
}

// ---- SLSaveContent

SLSaveContent::SLSaveContent(const SLContentFormat& format) : format_(format) {
  count_ = format_.GetSlotCount();
  slots_ = static_cast<SLSlotRecord*>(SLAllocate(sizeof(SLSlotRecord) * count_, 8));
  if (!slots_) {
    count_ = 0;
    return;
  }
  // The block is raw memory: constructing each record gives it the null buffer and the index -1
  // that later tests rely on.
  for (tl_uint32 i = 0; i < count_; ++i) new (&slots_[i]) SLSlotRecord();
}

SLSaveContent::~SLSaveContent() {
  for (tl_uint32 i = 0; i < count_; ++i) SLFree(slots_[i].buffer);
  SLFree(slots_);
}

bool SLSaveContent::SetTitle(const tl_wchar* title, tl_uint32 number) {
  if (IsInUse()) return false;
  title_.assign(title ? title : u"");
  titleNumber_ = number;
  return true;
}

bool SLSaveContent::SetSlotData(tl_uint32 index, const void* data, tl_uint32 size) {
  if (IsInUse() || !data || size == 0 || index >= count_ || !format_.IsSlotDefined(index)) return false;
  SLSlotRecord& slot = slots_[index];
  // A slot is filled once; setting it again is refused, not replaced.
  if (slot.buffer) return false;
  const tl_uint32 declared = format_.GetSlotSize(index);
  // A declared size of 0 accepts data of any length.
  if (declared != 0 && declared != size) return false;
  // Slot 5 is stored with two zero bytes behind the data, so 10 bytes become 12. The sum is made
  // in 64 bits so that a size near the 32-bit limit is refused, not wrapped.
  const tl_uint64 stored = index == 5 ? static_cast<tl_uint64>(size) + 2 : size;
  if (stored > 0xFFFFFFFFull) return false;
  // The digest takes the last 16 bytes, and at least one byte must be left to digest.
  if (format_.HasSlotDigest() && stored < 17) return false;
  tl_uint8* copy = static_cast<tl_uint8*>(SLAllocate(stored, 8));
  if (!copy) return false;
  std::memset(copy, 0, static_cast<tl_size>(stored));
  std::memcpy(copy, data, size);
  slot.digestDue = format_.HasSlotDigest() && index != 5;
  slot.buffer = copy;
  slot.size = static_cast<tl_uint32>(stored);
  slot.index = static_cast<tl_int32>(index);
  return true;
}

bool SLSaveContent::HoldsSlot(tl_uint32 index) const { return index < count_ && slots_[index].buffer != nullptr; }

const tl_uint8* SLSaveContent::GetSlotBytes(tl_uint32 index) const {
  if (index >= count_) return nullptr;
  SLSlotRecord& slot = slots_[index];
  // The digest replaces the end of the stored copy: in a 100-byte slot bytes 0 to 83 are digested
  // and the result lands in 84 to 99. There is no lock, so two threads must not make the first
  // read of a slot together.
  if (slot.buffer && slot.digestDue) {
    // The size was checked against the digest when the data was set.
    SLMd5(slot.buffer, slot.size - 16, slot.buffer + slot.size - 16);
    slot.digestDue = false;
  }
  return slot.buffer;
}

tl_uint32 SLSaveContent::GetSlotLength(tl_uint32 index) const { return HoldsSlot(index) ? slots_[index].size : 0; }

// ---- SLLoadContent

SLLoadContent::SLLoadContent(const SLContentFormat& format) : format_(format) {
  count_ = format_.GetSlotCount();
  slots_ = static_cast<SLSlotRecord*>(SLAllocate(sizeof(SLSlotRecord) * count_, 8));
  if (!slots_) {
    count_ = 0;
    return;
  }
  for (tl_uint32 i = 0; i < count_; ++i) new (&slots_[i]) SLSlotRecord();
}

SLLoadContent::~SLLoadContent() {
  for (tl_uint32 i = 0; i < count_; ++i) SLFree(slots_[i].buffer);
  SLFree(slots_);
}

bool SLLoadContent::RequestSlot(tl_uint32 index) {
  // In a load content the record's index is the request mark: -1 until requested, then the slot's
  // own number. A second request for the same slot is refused.
  if (IsInUse() || index >= count_ || !format_.IsSlotDefined(index) || slots_[index].index >= 0) return false;
  slots_[index].index = static_cast<tl_int32>(index);
  return true;
}

const void* SLLoadContent::GetSlotData(tl_uint32 index) const {
  if (IsInUse() || !IsRequested(index)) return nullptr;
  return slots_[index].buffer;
}

tl_uint32 SLLoadContent::GetSlotSize(tl_uint32 index) const {
  if (IsInUse() || !IsRequested(index)) return 0;
  return slots_[index].size;
}

void SLLoadContent::ClearSlot(tl_uint32 index) {
  if (index >= count_) return;
  // Only the bytes go; the request mark stays, so the slot can be loaded again.
  SLFree(slots_[index].buffer);
  slots_[index].buffer = nullptr;
  slots_[index].size = 0;
}

void SLLoadContent::StoreSlot(tl_uint32 index, tl_uint8* buffer, tl_uint32 size) {
  if (index >= count_) {
    // The buffer belongs to this content from the call on, even when the index is refused, so the
    // caller must not free it.
    SLFree(buffer);
    return;
  }
  ClearSlot(index);
  slots_[index].buffer = buffer;
  slots_[index].size = size;
}

}  // namespace SaveLoad2
