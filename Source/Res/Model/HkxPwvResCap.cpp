/*
 * Keeps a copy of the file and answers queries from it by offset. LoadImage works out the table
 * offsets and how many rigid-body entries fit; the entry getters then go through Rigid, which
 * turns an index outside that number into null and so into their fallback values.
 */
#include "Source/Res/Model/HkxPwvResCap.h"

#include <cstring>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/Model/ResBinderEntry.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(HkxPwvResCap, "HkxPwvResCap");
TL_RUNTIME_BASE_CLASS(HkxPwvResCap, ResCap);

HkxPwvResCap::~HkxPwvResCap() {
  if (image_) TLDeallocate(image_);
}

void HkxPwvResCap::LoadImage(const void* bytes, tl_uint32 size) {
  if (!bytes || !size) return;
  if (size < kHeaderSize) {
    TLTrace("HkxPwvResCap: %ls refused: %u bytes is shorter than its header", GetName(), size);
    return;
  }
  image_ = static_cast<tl_uint8*>(TLAllocate(size, 16, TLGetDefaultHeap()));
  if (!image_) {
    TLTrace("HkxPwvResCap: %ls: no memory for a copy of %u bytes", GetName(), size);
    return;
  }
  std::memcpy(image_, bytes, size);
  size_ = size;
  // With counts 2, 3 and 5, table 2 starts at 32 + 8 = 40 and table 3 at 40 + 24 = 64. A file of
  // 100 bytes then holds (100 - 64) / 8 = 4 whole entries, and one of the five is left out.
  const tl_uint64 table2 = kHeaderSize + 4ull * ResLoadU16(image_ + 6);
  const tl_uint64 table3 = table2 + 8ull * ResLoadU16(image_ + 8);
  const tl_int32 count = ResLoadU16(image_ + 10);
  table2_ = static_cast<tl_uint32>(table2);
  table3_ = static_cast<tl_uint32>(table3);
  const tl_uint64 fit = table3 <= size_ ? (size_ - table3) / 8 : 0;
  rigidCount_ = static_cast<tl_uint64>(count) <= fit ? count : static_cast<tl_int32>(fit);
  if (rigidCount_ < count)
    TLTrace("HkxPwvResCap: %ls: %d of its %d rigid-body entries lie past its end and are left out", GetName(),
            count - rigidCount_, count);
  // One character's data carries two kinds that its bodies must not have.
  const tl_wchar* name = GetName();
  // Entry 62 exists from a count of 63 and entry 63 from 64, hence the two tests. Byte 4 of an
  // entry is its kind; only the copy is changed.
  if (CompareResNameNoCase(name, u"c3430") && rigidCount_ >= 63) {
    image_[table3_ + 8 * 62 + 4] = 0;
    if (rigidCount_ > 63) image_[table3_ + 8 * 63 + 4] = 0;
  }
}

// Can exceed GetRigidCount when the file is cut short, so it is no bound for indexing the entries.
tl_int32 HkxPwvResCap::GetBodyCount() const { return image_ ? ResLoadU16(image_ + 10) : 0; }

bool HkxPwvResCap::IsBreakable() const { return image_ && (ResLoadU16(image_ + 12) & 1) != 0; }

const tl_uint8* HkxPwvResCap::Rigid(tl_int32 index) const {
  // rigidCount_ stays 0 until an image is copied, so this test also covers a null image_.
  if (index < 0 || index >= rigidCount_) return nullptr;
  return image_ + table3_ + 8 * static_cast<tl_uint32>(index);
}

tl_int32 HkxPwvResCap::GetRigidValue(tl_int32 index) const {
  const tl_uint8* r = Rigid(index);
  return r ? static_cast<tl_int16>(ResLoadU16(r)) : -1;
}

tl_int32 HkxPwvResCap::GetRigidParamId(tl_int32 index) const {
  const tl_uint8* r = Rigid(index);
  if (!r) return -1;
  const tl_int16 code = static_cast<tl_int16>(ResLoadU16(r + 2));
  // The code is read as signed: 12 gives 990012, while 0xFFFF reads as -1 and gives -1.
  return code < 0 ? -1 : code + kParamIdBase;
}

tl_uint8 HkxPwvResCap::GetRigidKind(tl_int32 index) const {
  const tl_uint8* r = Rigid(index);
  return r ? r[4] : 0;
}

HkxPwvResCap* HkxPwvMan::LoadHkxPwv(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](HkxPwvResCap* c) { c->LoadImage(bytes, size); });
}

}  // namespace NS_ZARN
