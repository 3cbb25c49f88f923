// The particle drawn as an effect model (particle kinds 61 and 3): its draw object on
// the graphics thread holds a model draw entity of its own (never in any scene: the
// appearance draws it for each particle), a bone set that starts as the model's bind
// pose and takes the animated bones its animation host sends, and the light, fog and
// light-scattering ids last given to the entity.
//
// Made, drawn, bounded and given bones on the graphics thread only.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Model.h"
#include "Source/ModelDraw/ZarnModelDrawEntity.h"
#include "Source/Model/MdlMtx.h"
#include "Source/Sfx/Model/ZarnFxModelDraw.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

class FlverModel;

class alignas(16) ZarnFxParticleAppearance_Model : public QFX::FXParticleAppearance_Model {
 public:
  // The entity from the seed, the bone set a copy of the bind pose, the ids from the
  // block (light from its light id, fog and light scattering from its fog id; the applied
  // ones the same, raised to -1) and given to the entity.
  // The use of the remembered model is the appearance's from now on.
  ZarnFxParticleAppearance_Model(const void* block, TLHG::HGSystem* system, const ZarnModelDrawEntitySeed& seed,
                                 const MdlMtx& bindPose, tl_uint32 blendKind, const ZarnFxModelUse& use);

  // One particle: nothing when the pass shares no stage bit with the effect's entity or
  // when the blend kind is not 0 and the particle's alpha byte is 0; else the ids from
  // the effect's draw-parameter record, the orientation, scale, colour and texture
  // offset, the bones placed at the world matrix, and the entity drawn in the pass.
  void Draw(void* drawArguments, const QFX::FXParticle& particle, const QFX::FXExternalValues* context) override;
  // The bones the animation host sent (word 0x8036, the bytes as QFX::FXParameterBytes).
  bool Query(tl_int32 request, void* data) override { return SetBoneMatrices(request, data); }
  bool SetBoneMatrices(tl_int32 word, const void* data);
  // The model's own box scaled by (x, y, z): a cube about the matrix's translation whose
  // half size is the length of the box's largest reach on each axis.
  void ComputeModelBounds(QFX::FXBounds* box, const Mtx34& world, tl_float32 x, tl_float32 y,
                          tl_float32 z) override;
  // For each of light, fog and light scattering: the own id, or the record's where the
  // own id is -1; one of at least -1 that differs from the applied id replaces it, and
  // the entity takes the three when any changed. Without a record nothing changes.
  void UpdateDrawParamIds(const tl_uint8* record, tl_uint32 size);

  const ZarnModelDrawEntity& Entity() const { return entity_; }
  const MdlMtx& Bones() const { return bones_; }
  const tl_int16* AppliedIds() const { return applied_; }
  tl_uint32 BlendKind() const { return blendKind_; }

 private:
  ZarnFxHeldModel held_;
  ZarnModelDrawEntity entity_;
  HgSysHeapMdlMtx bones_;
  tl_int16 own_[3];
  tl_int16 applied_[3];
  tl_uint32 blendKind_;
};

// The creator the particle model kinds take with an appearance command's record (the
// HG system and the 12-byte ModelAppearanceResources): null without a draw environment,
// without a model the game thread saw loaded (the remembered model of the record's model
// number, whose use the appearance holds while it lives; none once its binder let it go), for a record of another size, for an orientation type outside 0-5 (from
// the effect's data: the draw would panic over it), or when the library's set-up fails.
void* CreateParticleModelAppearance(const void* block, const void* resources, void* particle,
                                    TLKR::TLAllocator* heap);

// What the model appearances did since the last reset (counted on the graphics thread,
// read anywhere): made, refused, particles drawn, bounds computed, the last model drawn.
struct ZarnFxModelDrawStats {
  tl_int32 made = 0;
  tl_int32 refused = 0;
  tl_int32 drawn = 0;
  tl_int32 bounded = 0;
  tl_int32 lastModel = -1;
};
ZarnFxModelDrawStats ZarnFxGetModelDrawStats();
void ZarnFxResetModelDrawStats();

}  // namespace NS_ZARN
