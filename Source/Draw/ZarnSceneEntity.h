// The game's two scene kinds over the add-order scene.
//
// ZarnAreaSceneEntity offers its own list, then one optional child scene (the renderer
// chains scenes with it); it keeps the draw-environment entity.
// ZarnBlockSceneEntity is the scene of one map block: it offers only those of its
// entities whose draw-group mask shares a bit with the block's mask (0x8049), evaluated
// at every offer.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "Source/Draw/DrawHelpers.h"

namespace NS_ZARN {

class DrawEnvManEntity;

class ZarnAreaSceneEntity : public TLHG::HGAddOrderSceneEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnAreaSceneEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask,
                      tl_uint32 drawEnvHandle, tl_uint32 childHandle);
  ~ZarnAreaSceneEntity() override;

  // Its own list in order, then the child's offer with the same selector.
  void OfferTo(TLHG::HGDrawEntitySelector* selector) override;

  DrawEnvManEntity* GetDrawEnv() const { return drawEnv_; }
  TLHG::HGDrawEntity* GetChild() const { return child_; }

 private:
  DrawEnvManEntity* drawEnv_;
  TLHG::HGDrawEntity* child_;
};

// Base words 0 and -1, the environment handle, the child scene handle (0: none).
class ZarnAreaSceneEntitySeed : public TLHG::HGAddOrderSceneEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnAreaSceneEntitySeed(tl_uint32 env, tl_uint32 child)
      : HGAddOrderSceneEntitySeed(0, 0xFFFFFFFFu), drawEnvHandle(env), childHandle(child) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 drawEnvHandle;
  tl_uint32 childHandle;
};

class ZarnBlockSceneEntity : public TLHG::HGAddOrderSceneEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnBlockSceneEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask,
                       tl_int32 areaNo, tl_int32 blockNo);

  // 0x8049: the 16-byte mask; any other game kind is not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  // Each entity in list order whose mask AND the block's is not zero.
  void OfferTo(TLHG::HGDrawEntitySelector* selector) override;

  tl_int32 GetAreaNo() const { return areaNo_; }
  tl_int32 GetBlockNo() const { return blockNo_; }
  const DrawGroupMask& GetDrawGroupMaskOfBlock() const { return drawGroupMask_; }

 private:
  tl_int32 areaNo_;
  tl_int32 blockNo_;
  DrawGroupMask drawGroupMask_ = DrawGroupMask::kDefault;
};

// Base words 0 and -1, then the area and block numbers of the block's map id.
class ZarnBlockSceneEntitySeed : public TLHG::HGAddOrderSceneEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnBlockSceneEntitySeed(tl_int32 area, tl_int32 block)
      : HGAddOrderSceneEntitySeed(0, 0xFFFFFFFFu), areaNo(area), blockNo(block) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_int32 areaNo;
  tl_int32 blockNo;
};

}  // namespace NS_ZARN
