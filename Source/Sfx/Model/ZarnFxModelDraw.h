// What both effect model draw objects (the particle and the cluster model) share: the use
// of the remembered effect model they hold while they live, the light, fog and
// light-scattering ids they follow from their effect's draw-parameter record, and the
// reach of their model at a size.
//
// Graphics thread.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/ModelDraw/ZarnModelDrawEntity.h"
#include "Source/Sfx/ZarnFxModelAppearance.h"

namespace NS_ZARN {

class MdlMtx;

// The use of a remembered model a draw object holds, given back when the holder goes.
// Declared before the draw entity in its owner, so that the entity that draws the model
// has gone before the model may be freed.
class ZarnFxHeldModel {
 public:
  explicit ZarnFxHeldModel(const ZarnFxModelUse& use) : use_(use) {}
  ~ZarnFxHeldModel() { ZarnFxReleaseRememberedModel(&use_); }
  ZarnFxHeldModel(const ZarnFxHeldModel&) = delete;
  ZarnFxHeldModel& operator=(const ZarnFxHeldModel&) = delete;
  const FlverModel* Model() const { return use_.model; }

 private:
  ZarnFxModelUse use_;
};

// For each of light, fog and light scattering: the own id, or the record's where the own
// id is -1; one of at least -1 that differs from the applied id replaces it. True when any
// changed (the caller gives the entity its ids then). Without a record nothing changes.
bool ZarnFxFollowDrawParamIds(const tl_int16 own[3], tl_int16 applied[3], const tl_uint8* record, tl_uint32 size);

// The length of the model's largest reach along each axis at the scale (x, y, z): the
// entity's bones placed at the scale matrix, its local box recomputed; 0 without a box.
tl_float32 ZarnFxModelReach(ZarnModelDrawEntity& entity, const MdlMtx& bones, tl_float32 x, tl_float32 y,
                            tl_float32 z);

// The model draw-flags record of the effects' model entities.
inline constexpr ZarnDrawFlags kZarnFxModelDrawFlags = {{96, 4, 15, 255}};

// An id below -1 applied as -1.
inline tl_int16 ZarnFxModelIdAtLeastNone(tl_int16 id) { return id < -1 ? static_cast<tl_int16>(-1) : id; }

}  // namespace NS_ZARN
