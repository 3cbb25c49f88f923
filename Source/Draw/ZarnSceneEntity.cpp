/*
 * Puts the draw entities of a scene before a selector. An area scene offers its own list and then
 * hands the same selector to its child, so area scenes linked by their child handles are walked in
 * one call, parent first. A block scene filters its list instead: a command stores the block's
 * mask, and each later offer tests it against the mask every listed entity reports at that moment.
 */
#include "Source/Draw/ZarnSceneEntity.h"

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnDrawEntity.h"

namespace NS_ZARN {

using TLHG::HGDrawEntity;
using TLHG::HGEntity;
using TLHG::HGSystem;

TL_IMPLEMENT_RUNTIME_CLASS(ZarnAreaSceneEntity, "ZarnAreaSceneEntity");
TL_RUNTIME_BASE_CLASS(ZarnAreaSceneEntity, TLHG::HGAddOrderSceneEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnAreaSceneEntitySeed, "ZarnAreaSceneEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnAreaSceneEntitySeed, TLHG::HGAddOrderSceneEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnBlockSceneEntity, "ZarnBlockSceneEntity");
TL_RUNTIME_BASE_CLASS(ZarnBlockSceneEntity, TLHG::HGAddOrderSceneEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnBlockSceneEntitySeed, "ZarnBlockSceneEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnBlockSceneEntitySeed, TLHG::HGAddOrderSceneEntitySeed);

// ---- area scene

ZarnAreaSceneEntity::ZarnAreaSceneEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask,
                                         tl_uint32 drawEnvHandle, tl_uint32 childHandle)
    : HGAddOrderSceneEntity(owner, handle, stageMask, groupMask),
      drawEnv_(dynamic_cast<DrawEnvManEntity*>(LookupEntity(owner, drawEnvHandle))),
      child_(dynamic_cast<HGDrawEntity*>(LookupEntity(owner, childHandle))) {}

ZarnAreaSceneEntity::~ZarnAreaSceneEntity() {}

void ZarnAreaSceneEntity::OfferTo(TLHG::HGDrawEntitySelector* selector) {
  HGAddOrderSceneEntity::OfferTo(selector);
  // child_ is null when the handle led to no draw entity, and the chain ends here.
  if (child_) child_->OfferTo(selector);
}

HGEntity* ZarnAreaSceneEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnAreaSceneEntity>(system, handle, stageMask, groupMask, drawEnvHandle, childHandle);
}

// ---- block scene

ZarnBlockSceneEntity::ZarnBlockSceneEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask,
                                           tl_uint32 groupMask, tl_int32 areaNo, tl_int32 blockNo)
    : HGAddOrderSceneEntity(owner, handle, stageMask, groupMask), areaNo_(areaNo), blockNo_(blockNo) {}

bool ZarnBlockSceneEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  if (code != kCmdBlockSceneSetDrawGroupMask) return false;
  // The bytes are copied into the entity, so the mask stays in force for every offer until the
  // next such command.
  std::memcpy(drawGroupMask_.words, reader->ReadBytes(16), 16);
  return true;
}

void ZarnBlockSceneEntity::OfferTo(TLHG::HGDrawEntitySelector* selector) {
  const DrawGroupMask block = drawGroupMask_;
  ForEachListed([selector, &block](HGDrawEntity* entity) {
    DrawGroupMask mask;
    entity->GetDrawGroupMask(mask.words);
    // The result overwrites the entity's mask. Block 0110 and entity 0011 leave 0010, so the
    // entity is offered; entity 1000 leaves zero and is skipped. A block mask of zero hides the
    // whole list.
    DrawGroupMask::And(&mask, mask, block);
    if (!DrawGroupMask::IsNonZero(mask)) return;
    // The selector is reset before each entity that passes, not once for the list.
    selector->Reset();
    entity->OfferTo(selector);
  });
}

HGEntity* ZarnBlockSceneEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnBlockSceneEntity>(system, handle, stageMask, groupMask, areaNo, blockNo);
}

}  // namespace NS_ZARN
