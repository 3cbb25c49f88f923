// The effects' scene of one map block: an add-order scene that lets through, when a pass
// gathers it, only the effect draw entities whose effect's draw-parameter record shares a
// bit with the scene's 128-bit draw-group mask (an effect without a record always passes)
// and any other entity whose own mask does. The world keeps one per loaded block and
// sends it the block's mask (0x8049); the spawning layer keeps one more that lets every
// effect through. Every entity added gets the group-mask word 8, by which the game's
// ordering-table collector hands it to the effect collector.
//
// Graphics thread; its commands come through the HG command stream.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"

namespace TLHG {
class HGCommandWriter;
}

namespace NS_ZARN {

// The scene's game command: the 16-byte draw-group mask, lowest bits first.
constexpr tl_uint32 kZarnFxCmdSetBlockSceneMask = 0x8049;

class alignas(16) ZarnFxBlockSceneEntity : public TLHG::HGAddOrderSceneEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnFxBlockSceneEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask,
                         tl_uint32 word0, tl_uint32 word1);

  // 0x8049 stores the mask; every other game command is not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  // The entity's group-mask word becomes 8, then the base's addition.
  void AddEntity(tl_uint32 handle) override;
  // The held entities in list order that pass the mask (see above).
  void OfferTo(TLHG::HGDrawEntitySelector* selector) override;

  const tl_uint32* GetDrawGroupMask() const { return mask_; }
  tl_uint32 GetWord(tl_int32 i) const { return words_[i & 1]; }

 private:
  bool Passes(TLHG::HGDrawEntity* entity) const;

  tl_uint32 words_[2];
  tl_uint32 mask_[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};

// Stage mask and group mask of the scene (the game writes 0 and -1), then two words the
// scene keeps and never reads (the game writes 0 and 0).
class ZarnFxBlockSceneEntitySeed : public TLHG::HGAddOrderSceneEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnFxBlockSceneEntitySeed(tl_uint32 stage, tl_uint32 group, tl_uint32 w0, tl_uint32 w1)
      : HGAddOrderSceneEntitySeed(stage, group), word0(w0), word1(w1) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 word0;
  tl_uint32 word1;
};

// Writes 0x8049 with the mask to the scene.
void ZarnFxWriteBlockSceneMask(TLHG::HGCommandWriter* writer, tl_uint32 scene, const tl_uint32 mask[4]);

}  // namespace NS_ZARN
