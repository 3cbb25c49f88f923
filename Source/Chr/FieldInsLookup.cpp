/*
 * Resolves a handle by its kind bits: characters through the world character manager, bullets
 * through the installed finder, and the rest, with bullets when no finder is set, through the
 * installed links.
 */
#include "Source/Chr/FieldInsLookup.h"

#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrManImp.h"

namespace NS_ZARN {

namespace {
FieldInsLinks g_fieldBase;
FieldInsLinks* g_field = nullptr;
FieldInsBase* (*g_bulletFinder)(tl_int32) = nullptr;
}  // namespace

FieldInsLinks& GetFieldInsLinks() { return g_field ? *g_field : g_fieldBase; }
void SetFieldInsLinks(FieldInsLinks* links) { g_field = links; }
void SetBulletInsFinder(FieldInsBase* (*finder)(tl_int32 handle)) { g_bulletFinder = finder; }

FieldInsBase* GetFieldInsByHandle(tl_int32 handle) {
  if (static_cast<tl_uint32>(handle) > 0x3FFFFFFFu) return nullptr;
  // The test above leaves bits 30 and 31 clear, so 0x10000005 gives kind 1; negative handles such
  // as -1 have already returned null.
  const tl_int32 kind = static_cast<tl_int32>((static_cast<tl_uint32>(handle) >> 28) & 3);
  if (kind == FieldInsBase::kKindChr) {
    WorldChrManImp* man = WorldChrManImp::GetInstance();
    return man ? man->GetChrInsByHandle(handle) : nullptr;
  }
  if (kind == FieldInsBase::kKindBullet && g_bulletFinder) return g_bulletFinder(handle);
  return GetFieldInsLinks().GetFieldIns(kind, handle);
}

}  // namespace NS_ZARN
