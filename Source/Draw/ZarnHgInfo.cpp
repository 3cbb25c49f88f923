/*
 * Connects the record of a frame's timings with the drawing code that fills it. A command hands
 * ZarnHgInfoEntity a record address; the entity resets the record and keeps the pointer, which
 * GetCurrentHgInfo then finds through the draw environment. The entity does not own the record, so
 * it must outlive its time as the current one.
 */
#include "Source/Draw/ZarnHgInfo.h"

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnDrawEntity.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ZarnHgInfoEntity, "ZarnHgInfoEntity");
TL_RUNTIME_BASE_CLASS(ZarnHgInfoEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnHgInfoEntitySeed, "ZarnHgInfoEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnHgInfoEntitySeed, TLHG::HGEntitySeed);

PerfManGroupBlock::PerfManGroupBlock() : count(31) {
  std::memset(header, 0, sizeof header);
  std::memset(counters, 0, sizeof counters);
}

ZarnHgInfo::ZarnHgInfo() {
  gpuTime[0] = gpuTime[1] = 0;
  Reset();
}

ZarnHgInfo::~ZarnHgInfo() {}

void ZarnHgInfo::Reset() {
  std::memset(timingRecords, 0, sizeof timingRecords);
  gpuTime[0] = gpuTime[1] = 0;
}

tl_uint32 ZarnHgInfo::GetGpuTime(tl_int32 index) const { return index == 0 || index == 1 ? gpuTime[index] : 0; }

void ZarnHgInfo::SetGpuTime(tl_int32 index, tl_uint32 start, tl_uint32 end) {
  if (index != 0 && index != 1) return;
  // Unsigned subtraction keeps a wrapped interval small: start 0xFFFFFFF0 and end 0x10 differ by
  // 0x20, and 0x1F is stored.
  gpuTime[index] = end >= start ? end - start : end - start - 1;
}

ZarnHgInfoEntity::ZarnHgInfoEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 drawEnvHandle)
    : HGEntity(owner, handle), drawEnv_(dynamic_cast<DrawEnvManEntity*>(LookupEntity(owner, drawEnvHandle))) {}

bool ZarnHgInfoEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  switch (code) {
    case kCmdHgInfoSetCurrent:
      current_ = static_cast<ZarnHgInfo*>(reader->ReadAddress());
      if (current_) current_->Reset();
      return true;
    case kCmdHgInfoEndFrame:
    case kCmdHgInfoBeginFrame:
      // The value is unused, but the word must be read to move the reader past it.
      reader->ReadU32();
      return true;
    default:
      return false;
  }
}

TLHG::HGEntity* ZarnHgInfoEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnHgInfoEntity>(system, handle, drawEnvHandle);
}

ZarnHgInfo* GetCurrentHgInfo(DrawEnvManEntity* env) {
  if (!env) return nullptr;
  // The cast gives null for an empty slot and for another kind of entity alike, so one test covers
  // both.
  ZarnHgInfoEntity* info = dynamic_cast<ZarnHgInfoEntity*>(env->slots[4]);
  return info ? info->GetCurrent() : nullptr;
}

}  // namespace NS_ZARN
