/*
 * Gives each navigation capsule its own aligned copy of a file, kept in a holder that is made on
 * the first load with bytes. The managers share one path: LoadCap finds or makes the capsule, and
 * only a new one runs LoadImage, which passes the bytes to NvmHolderLoad.
 */
#include "Source/Res/Script/NvmResCap.h"

#include <cstring>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(NvmResCap, "NvmResCap");
TL_RUNTIME_BASE_CLASS(NvmResCap, ResCap);
TL_IMPLEMENT_RUNTIME_CLASS(McpResCap, "McpResCap");
TL_RUNTIME_BASE_CLASS(McpResCap, ResCap);
TL_IMPLEMENT_RUNTIME_CLASS(McgResCap, "McgResCap");
TL_RUNTIME_BASE_CLASS(McgResCap, ResCap);

tl_uint32 NvmHolder::GetVersion() const {
  if (!copy || size < 4) return 0;
  tl_uint32 v;
  std::memcpy(&v, copy, 4);
  return v;
}

bool NvmHolderLoad(NvmHolder& holder, const void* bytes, tl_uint32 size, const tl_wchar* what) {
  // Freed first, so a failed load leaves the holder empty instead of holding the earlier file.
  NvmHolderFree(holder);
  if (!bytes || !size) return false;
  holder.copy = static_cast<tl_uint8*>(TLAllocate(size, 16, TLGetDefaultHeap()));
  if (!holder.copy) {
    TLTrace("%ls: no memory for a copy of %u bytes", what ? what : u"", size);
    return false;
  }
  std::memcpy(holder.copy, bytes, size);
  holder.size = size;
  return true;
}

void NvmHolderFree(NvmHolder& holder) {
  if (holder.copy) TLDeallocate(holder.copy);
  holder.copy = nullptr;
  holder.size = 0;
}

NvmHolderResCap::~NvmHolderResCap() {
  if (!holder_) return;
  // The holder has no destructor of its own, so its copy must be freed before it is deleted.
  NvmHolderFree(*holder_);
  TLDelete(holder_);
}

void NvmHolderResCap::LoadImage(const void* bytes, tl_uint32 size) {
  if (!bytes || !size) return;
  // The holder is kept across reloads. When its copy cannot be allocated, GetHolder still answers
  // it, with a null copy and size 0.
  if (!holder_) holder_ = new (TLGetDefaultHeap()) NvmHolder();
  if (holder_) NvmHolderLoad(*holder_, bytes, size, GetName());
}

NvmResCap* NvmMan::LoadNvm(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](NvmResCap* c) { c->LoadImage(bytes, size); });
}

McpResCap* McpMan::LoadMcp(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](McpResCap* c) { c->LoadImage(bytes, size); });
}

McgResCap* McgMan::LoadMcg(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](McgResCap* c) { c->LoadImage(bytes, size); });
}

}  // namespace NS_ZARN
