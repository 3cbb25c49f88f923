// The cluster drawn as effect models (cluster kind 108): its draw object on the graphics
// thread draws one model per live point of the cluster with a model draw entity of its
// own (never in any scene), reused for every point, in depth order when the definition
// asks for it. The points take their size and colour from the definition's two
// parameters each (the first at the point's birth, the second at its age through its
// life) times the cluster's own, their turn from the cluster's per-point angles, their
// place through the cluster's matrix.
//
// Made, drawn and bounded on the graphics thread only.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Model.h"
#include "Source/ModelDraw/ZarnModelDrawEntity.h"
#include "Source/Model/MdlMtx.h"
#include "Source/Sfx/Model/ZarnFxModelDraw.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

class alignas(16) ZarnFxClusterAppearance_Model : public QFX::FXClusterAppearance_Model {
 public:
  // The entity from the seed, the bone set a copy of the bind pose, the own ids from the
  // block (light from its light id, fog and light scattering from its fog id; the applied
  // ones the same, raised to -1). The entity starts with the block's light id (0 for
  // -1), its fog id and no light scattering. The use of the remembered model is the
  // appearance's from now on.
  ZarnFxClusterAppearance_Model(const void* block, TLHG::HGSystem* system, const ZarnModelDrawEntitySeed& seed,
                                const MdlMtx& bindPose, tl_uint32 blendKind, const ZarnFxModelUse& use,
                                TLKR::TLAllocator* heap);

  // Every live point: nothing without points, when the pass shares no stage bit with the
  // effect's entity or when the blend kind is not 0 and the cluster's alpha byte is 0.
  void Draw(void* drawArguments, const QFX::FXCluster& cluster, const QFX::FXExternalValues* context) override;
  // No request is taken.
  bool HandleCommand(tl_int32, void*) override { return false; }
  // The cluster's points' box widened by the length of the model's largest reach at the
  // scale (x, y, z).
  void ComputeModelBounds(QFX::FXBounds* box, const Vec4& minimum, const Vec4& maximum, const Mtx34& particleToWorld,
                          tl_float32 x, tl_float32 y, tl_float32 z) override;
  void UpdateDrawParamIds(const tl_uint8* record, tl_uint32 size);

  // How point i of the cluster is drawn, given the orientation O of the cluster: the world
  // matrix W = S x Euler(its angles) x O at the point's place carried through the
  // cluster's matrix, its colour and texture offset.
  struct Point {
    Mtx34 world;
    tl_float32 colour[4];
    Vec4 offset;
  };
  Point PlacePoint(const QFX::FXCluster& cluster, tl_uint32 i, const Mtx44& orientation,
                   const QFX::FXExternalValues* context) const;

  const ZarnModelDrawEntity& Entity() const { return entity_; }
  const tl_int16* AppliedIds() const { return applied_; }
  tl_uint32 BlendKind() const { return blendKind_; }
  // The points drawn by the last Draw, in drawing order (up to kOrderKept of them).
  static constexpr tl_uint32 kOrderKept = 16;
  tl_uint32 LastDrawnCount() const { return lastDrawn_; }
  const tl_uint32* LastOrder() const { return lastOrder_; }

 private:
  ZarnFxHeldModel held_;
  ZarnModelDrawEntity entity_;
  HgSysHeapMdlMtx bones_;
  tl_int16 own_[3];
  tl_int16 applied_[3];
  tl_uint32 blendKind_;
  TLKR::TLAllocator* heap_;
  tl_uint32 lastDrawn_ = 0;
  tl_uint32 lastOrder_[kOrderKept] = {};
};

// The creator the cluster model kind takes with an appearance command's record (the HG
// system and the 12-byte ModelAppearanceResources): null as for the particle model (no
// draw environment, no remembered model, a record of another size, an orientation type
// outside 0-5) or when the library's set-up fails.
QFX::FXClusterPart* CreateClusterModelAppearance(const void* block, const void* cluster, const void* resources,
                                                 TLKR::TLAllocator* heap);

// What the cluster model appearances did since the last reset (graphics thread's counts,
// read anywhere): made, refused, clusters drawn, points drawn, bounds computed, the last
// model drawn.
struct ZarnFxClusterModelDrawStats {
  tl_int32 made = 0;
  tl_int32 refused = 0;
  tl_int32 clusters = 0;
  tl_int32 points = 0;
  tl_int32 bounded = 0;
  tl_int32 lastModel = -1;
};
ZarnFxClusterModelDrawStats ZarnFxGetClusterModelDrawStats();
void ZarnFxResetClusterModelDrawStats();

}  // namespace NS_ZARN
