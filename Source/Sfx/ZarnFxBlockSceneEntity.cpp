/*
 * Filters which entities of a scene are offered to a gathering pass, by comparing 128-bit masks. A
 * mask written by ZarnFxWriteBlockSceneMask travels as a packet in the command stream,
 * ExecuteGameCommand stores it in the scene, and OfferTo tests the listed entities against it
 * through Passes. Changing the mask therefore needs no relisting: the next gathering sees it.
 */
#include "Source/Sfx/ZarnFxBlockSceneEntity.h"

#include <cstring>

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "Source/Sfx/ZarnFxEntityFactory.h"

TL_IMPLEMENT_RUNTIME_CLASS(NS_ZARN::ZarnFxBlockSceneEntity, "ZarnFxBlockSceneEntity");
TL_RUNTIME_BASE_CLASS(NS_ZARN::ZarnFxBlockSceneEntity, TLHG::HGAddOrderSceneEntity);
TL_IMPLEMENT_RUNTIME_CLASS(NS_ZARN::ZarnFxBlockSceneEntitySeed, "ZarnFxBlockSceneEntitySeed");
TL_RUNTIME_BASE_CLASS(NS_ZARN::ZarnFxBlockSceneEntitySeed, TLHG::HGAddOrderSceneEntitySeed);

namespace NS_ZARN {

namespace {

// Words are compared pairwise, so bit 3 of word 0 matches only bit 3 of word 0: {8,0,0,0} and
// {12,0,0,0} share 8, while {8,0,0,0} and {0,8,0,0} share nothing. An all-zero mask matches
// nothing, not even all ones.
bool SharesBit(const tl_uint32 a[4], const tl_uint32 b[4]) {
  return ((a[0] & b[0]) | (a[1] & b[1]) | (a[2] & b[2]) | (a[3] & b[3])) != 0;
}

}  // namespace

ZarnFxBlockSceneEntity::ZarnFxBlockSceneEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask,
                                               tl_uint32 groupMask, tl_uint32 word0, tl_uint32 word1)
    : HGAddOrderSceneEntity(owner, handle, stageMask, groupMask), words_{word0, word1} {}

bool ZarnFxBlockSceneEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  if (code != kZarnFxCmdSetBlockSceneMask) return false;
  if (!reader->Fits(16, 4)) return true;  // a short packet leaves the mask as it is
  // The new mask replaces the old one whole; bits are not accumulated over commands.
  std::memcpy(mask_, reader->ReadBytes(16), 16);
  return true;
}

void ZarnFxBlockSceneEntity::AddEntity(tl_uint32 handle) {
  TLHG::HGEntity* found = GetOwner()->GetEntityManager()->FindLiveEntity(handle);
  // The cast yields null for a null or non-draw entity, which then skips the group mask but still
  // reaches the base's addition.
  if (auto* entity = dynamic_cast<TLHG::HGDrawEntity*>(found)) entity->SetGroupMask(kZarnFxEffectGroup);
  HGAddOrderSceneEntity::AddEntity(handle);
}

bool ZarnFxBlockSceneEntity::Passes(TLHG::HGDrawEntity* entity) const {
  if (auto* effect = dynamic_cast<ZE4VA::FXHGDrawEntity*>(entity)) {
    tl_uint32 size = 0;
    const tl_uint8* record = effect->GetDrawParamRecord(&size);
    // A record under 16 bytes cannot hold the four group words, so it counts as no record and the
    // effect passes.
    if (!record || size < 16) return true;
    tl_uint32 groups[4];
    std::memcpy(groups, record, 16);
    return SharesBit(groups, mask_);
  }
  tl_uint32 own[4] = {};
  entity->GetDrawGroupMask(own);
  return SharesBit(own, mask_);
}

void ZarnFxBlockSceneEntity::OfferTo(TLHG::HGDrawEntitySelector* selector) {
  ForEachListed([this, selector](TLHG::HGDrawEntity* entity) {
    if (!Passes(entity)) return;
    // Reset comes before each offered entity, not once per pass.
    selector->Reset();
    entity->OfferTo(selector);
  });
}

TLHG::HGEntity* ZarnFxBlockSceneEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnFxBlockSceneEntity>(system, handle, stageMask, groupMask, word0, word1);
}

void ZarnFxWriteBlockSceneMask(TLHG::HGCommandWriter* writer, tl_uint32 scene, const tl_uint32 mask[4]) {
  // Checked before BeginPacket, so no packet is left open; handle 0 means no scene.
  if (!writer || !scene) return;
  writer->BeginPacket(kZarnFxCmdSetBlockSceneMask, scene);
  writer->PutBytes(mask, 16);
  writer->EndPacket();
}

}  // namespace NS_ZARN
