// The step that tells the effects library which game draw routines serve ten of its
// particle and cluster appearance kinds. Start-up calls it once, right after the effects
// library has started and before it registers the game's model cluster appearance.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceObjects.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// The library's creators of the appearances, by the appearance they create.
enum class ZarnFxAppearanceCreator : tl_uint8 {
  kParticleBillboardFirst,
  kParticleBillboardSecond,
  kParticleTracer,
  kParticleDistortion,
  kParticleRadialBlur,
  kClusterPointSprite,
  kClusterBillboard,
  kClusterMultiTextureBillboard,
  kClusterLine,
  kClusterQuadLine,
};

// The binding's draw routines of a kind: the creator of its draw object over a resource
// record (particle kinds the first, cluster kinds the second; the other null) and the
// resource callback that fills the record on the game thread.
struct ZarnFxDrawRoutine {
  QFX::FXParticleCreateFunc createParticle;
  QFX::FXObjectClusterCreateFunc createCluster;
  ZE4VA::FXHGResourceFunc getResources;
};

struct ZarnFxAppearanceRow {
  bool cluster;  // false: the model-appearance registry; true: the object-creator registry
  tl_int32 typeId;
  ZarnFxAppearanceCreator appearance;
  ZarnFxDrawRoutine draw;
};

constexpr tl_int32 kZarnFxAppearanceCount = 10;
// In call order. Ids 20 and 59 share one pair of draw routines; the quad line has its
// own creator but the line's resource callback.
extern const ZarnFxAppearanceRow kZarnFxAppearanceTable[kZarnFxAppearanceCount];
// The row of a type id (null for an id the binding does not draw).
const ZarnFxAppearanceRow* ZarnFxFindAppearanceRow(tl_int32 typeId);

// The library's two registries. Each answers false when it does not exist yet or the id
// is already registered; the fifth value is always null (0) here.
class ZarnFxAppearanceRegistry {
 public:
  virtual ~ZarnFxAppearanceRegistry() {}
  virtual bool RegisterModelAppearance(tl_int32 typeId, ZarnFxAppearanceCreator appearance,
                                       const ZarnFxDrawRoutine& draw, void* extra) = 0;
  virtual bool RegisterObjectCreator(tl_int32 typeId, ZarnFxAppearanceCreator appearance,
                                     const ZarnFxDrawRoutine& draw, tl_uint32 flags) = 0;
};
// The effects library installs its registries when it starts (null: none yet).
void ZarnFxSetAppearanceRegistry(ZarnFxAppearanceRegistry* registry);

// The ten registrations in order; stops at the first that answers false and returns
// false. Without registries every registration answers false.
bool ZarnFxRegisterAppearances();

}  // namespace NS_ZARN
