/*
 * Does the storage work behind the debug snapshot: record tables on the debug heap, bounded cue
 * names and the teardown of the control's objects. Allocate clears a table before refilling it,
 * and CountStarted walks the records up to the count.
 */
#include "ApplicationLibrary/Vellacord_fmod/VCDebugInfo.h"

#include <cstring>
#include <new>

#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace TLVC {

void VCDebugInfoCueRecord::SetName(const char* name) {
  tl_uint32 n = 0;
  // Stops at 255 bytes: a 300-byte name keeps its first 255 and the terminator lands in
  // name_[255]. Null gives an empty name.
  if (name)
    while (n < sizeof name_ - 1 && name[n]) ++n;
  if (n) std::memcpy(name_, name, n);
  name_[n] = 0;
}

template <class Record>
bool VCDebugRecordTable<Record>::Allocate(tl_uint32 n) {
  Clear();
  if (n == 0) return true;
  void* block = TLAllocate(sizeof(Record) * n, alignof(Record), VCRuntime::GetInstance()->GetDebugHeap());
  if (!block) return false;
  records_ = static_cast<Record*>(block);
  for (tl_uint32 i = 0; i < n; ++i) new (&records_[i]) Record();
  capacity_ = count_ = n;
  return true;
}

template <class Record>
void VCDebugRecordTable<Record>::Clear() {
  if (records_) {
    for (tl_uint32 i = 0; i < count_; ++i) records_[i].~Record();
    TLDeallocate(records_);
    records_ = nullptr;
  }
  capacity_ = count_ = 0;
}

// The member bodies live in this source file, so a record type without its line here would fail to
// link.
template class VCDebugRecordTable<VCDebugInfoCueRecord>;
template class VCDebugRecordTable<VCDebugInfoEmitterRecord>;
template class VCDebugRecordTable<VCDebugInfoMixerRecord>;
template class VCDebugRecordTable<VCDebugInfoBankRecord>;
template class VCDebugRecordTable<VCDebugInfoCategoryRecord>;

tl_uint32 VCDebugInfoCueMng::CountStarted() const {
  tl_uint32 started = 0;
  for (tl_uint32 i = 0; i < GetCount(); ++i)
    if (GetRecords()[i].IsStarted()) ++started;
  return started;
}

VCDebugInfo& VCGetDebugInfo() {
  static VCDebugInfo info;
  return info;
}

bool VCFillDebugInfo(VCDebugInfo&) { return false; }

VCDebugControl::VCDebugControl(TLKR::TLAllocator* heap) : objects_(heap) {}

VCDebugControl::~VCDebugControl() {
  while (!objects_.empty()) {
    Object* object = objects_.back();
    // Popped before deletion, so the vector does not hold a pointer to a destroyed object.
    objects_.pop_back();
    TLDelete(object);
  }
}

}  // namespace TLVC
