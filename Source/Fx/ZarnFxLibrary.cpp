/*
 * Connects the game's appearance kinds to the effects library's registries. Start-up installs an
 * adapter that passes the table rows on to the library with a shared creator, CreateParticle or
 * CreateCluster. When the library calls it, that creator finds the row again from the block's type
 * code and picks the draw routine or the game's own creator by whether resources came along. The
 * model kinds are outside the table and are registered afterwards, with creators the program can
 * replace. The host creator has to be set before start-up, because its value is handed over at
 * registration.
 */
#include "Source/Fx/ZarnFxLibrary.h"

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Line.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Model.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_MultiTextureBillboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Model.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_PointSprite.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_QuadLine.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "Source/Fx/ZarnFxAppearances.h"
#include "Source/Fx/ZarnFxParticleAppearances.h"

namespace NS_ZARN {

namespace {

// The block builder and the game's own creator of a cluster kind (the creator that serves
// a cluster without a resource record).
struct ClusterCallbacks {
  QFX::FXObjectCreateFunc createBlock;
  QFX::FXObjectClusterCreateFunc create;
};
ClusterCallbacks ClusterCallbacksOf(ZarnFxAppearanceCreator appearance) {
  switch (appearance) {
    case ZarnFxAppearanceCreator::kClusterBillboard:
      return {&QFX::FXClusterAppearance_Billboard::CreateObjectBlock, &ZarnFxCreateClusterBillboard};
    case ZarnFxAppearanceCreator::kClusterPointSprite:
      return {&QFX::FXClusterAppearance_PointSprite::CreateObjectBlock, &ZarnFxCreateClusterPointSprite};
    case ZarnFxAppearanceCreator::kClusterMultiTextureBillboard:
      return {&QFX::FXClusterAppearance_MultiTextureBillboard::CreateObjectBlock,
              &ZarnFxCreateClusterMultiTextureBillboard};
    case ZarnFxAppearanceCreator::kClusterLine:
      return {&QFX::FXClusterAppearance_Line::CreateObjectBlock, &ZarnFxCreateClusterLine};
    case ZarnFxAppearanceCreator::kClusterQuadLine:
      return {&QFX::FXClusterAppearance_QuadLine::CreateObjectBlock, &ZarnFxCreateClusterQuadLine};
    default:
      // Particle kinds end here. The null block builder makes RegisterObjectCreator refuse them,
      // and CreateCluster tests the null creator before calling it.
      return {nullptr, nullptr};
  }
}

// The creators the registries call. With resources (an appearance command's record on
// the graphics thread) the kind's draw object over the record, refused as its creator
// refuses; without (an appearance the game steps itself) the game's own object, which
// builds its vertices into the game's draw records. The kind comes from the block's type
// code.
const ZarnFxAppearanceRow* RowOf(const void* block, bool cluster) {
  if (!block) return nullptr;
  const ZarnFxAppearanceRow* row = ZarnFxFindAppearanceRow(QFX::FXParamBlockView(block).GetTypeCode());
  // The kind must match as well as the id: a block of type 71 given to CreateParticle finds its
  // row, but that is a cluster row, so the answer is null.
  return row && row->cluster == cluster ? row : nullptr;
}

void* CreateParticle(const void* block, const void* resources, void* particle, TLKR::TLAllocator* heap) {
  const ZarnFxAppearanceRow* row = RowOf(block, false);
  if (!row) return nullptr;
  // For a type 20 block, resources lead to FXHGCreateParticleBillboard from the table, and a null
  // pointer leads to the billboard creator that ZarnFxGetParticleCallbacks names.
  if (resources) return row->draw.createParticle(block, resources, particle, heap);
  const QFX::FXParticleCreateFunc own = ZarnFxGetParticleCallbacks(row->appearance).create;
  return own ? own(block, nullptr, particle, heap) : nullptr;
}

QFX::FXClusterPart* CreateCluster(const void* block, const void* cluster, const void* resources,
                                  TLKR::TLAllocator* heap) {
  const ZarnFxAppearanceRow* row = RowOf(block, true);
  if (!row) return nullptr;
  if (resources) return row->draw.createCluster(block, cluster, resources, heap);
  const QFX::FXObjectClusterCreateFunc own = ClusterCallbacksOf(row->appearance).create;
  return own ? own(block, cluster, nullptr, heap) : nullptr;
}

class LibraryRegistry : public ZarnFxAppearanceRegistry {
 public:
  bool RegisterModelAppearance(tl_int32 typeId, ZarnFxAppearanceCreator appearance, const ZarnFxDrawRoutine& draw,
                               void*) override {
    const ZarnFxParticleCallbacks c = ZarnFxGetParticleCallbacks(appearance);
    // The routine is only tested for presence, not passed on: CreateParticle takes it from the
    // table at creation. An id registered here without a row in that table would therefore create
    // nothing.
    if (!draw.createParticle) return false;
    return QFX::FXRegisterParticleAppearance(typeId, c.createBlock, &CreateParticle, c.describe, c.createHost);
  }
  bool RegisterObjectCreator(tl_int32 typeId, ZarnFxAppearanceCreator appearance, const ZarnFxDrawRoutine& draw,
                             tl_uint32) override {
    const ClusterCallbacks c = ClusterCallbacksOf(appearance);
    // Both the draw routine and the block builder must be there before the library is told of the
    // id.
    if (!draw.createCluster || !c.createBlock) return false;
    return QFX::FXRegisterObjectCreator(typeId, c.createBlock, &CreateCluster, nullptr, nullptr);
  }
};

}  // namespace

ZarnFxAppearanceRegistry& ZarnFxLibraryRegistry() {
  // Built on the first call and kept until the program ends, so the pointer that start-up installs
  // does not dangle.
  static LibraryRegistry registry;
  return registry;
}

namespace {
// Copied into the library's registration by ZarnFxRegisterModelAppearances; setting it later does
// not change what was passed.
QFX::FXParticleHostCreateFunc g_modelHostCreator = nullptr;
}  // namespace

void ZarnFxSetModelHostCreator(QFX::FXParticleHostCreateFunc creator) { g_modelHostCreator = creator; }

namespace {
// Read at each creation, unlike the host creator, so a change takes effect with the next model.
QFX::FXParticleCreateFunc g_modelCreator = nullptr;

void* CreateParticleModel(const void* block, const void* resources, void* particle, TLKR::TLAllocator* heap) {
  if (resources && g_modelCreator) return g_modelCreator(block, resources, particle, heap);
  // The resources go along here too: with a record but no creator set, the game's own model can
  // still take its bind pose from the model the record names.
  return ZarnFxCreateParticleModel(block, resources, particle, heap);
}
}  // namespace

void ZarnFxSetModelAppearanceCreator(QFX::FXParticleCreateFunc creator) { g_modelCreator = creator; }

namespace {
QFX::FXObjectClusterCreateFunc g_clusterModelCreator = nullptr;

QFX::FXClusterPart* CreateClusterModel(const void* block, const void* cluster, const void* resources,
                                       TLKR::TLAllocator* heap) {
  if (resources && g_clusterModelCreator) return g_clusterModelCreator(block, cluster, resources, heap);
  // Unlike the particle model, the game's own cluster model ignores the resources.
  return ZarnFxCreateClusterModel(block, cluster, resources, heap);
}
}  // namespace

void ZarnFxSetClusterModelAppearanceCreator(QFX::FXObjectClusterCreateFunc creator) {
  g_clusterModelCreator = creator;
}

bool ZarnFxRegisterModelAppearances() {
  // The two particle type codes differ only in their block builder. The first refusal ends the
  // chain, and registrations made before it stay.
  return QFX::FXRegisterParticleAppearance(QFX::FXParticleAppearance_Model::kTypeCode,
                                           &QFX::FXParticleAppearance_Model::CreateParameterBlock,
                                           &CreateParticleModel, nullptr, g_modelHostCreator) &&
         QFX::FXRegisterParticleAppearance(QFX::FXParticleAppearance_Model::kLegacyTypeCode,
                                           &QFX::FXParticleAppearance_Model::CreateLegacyParameterBlock,
                                           &CreateParticleModel, nullptr, g_modelHostCreator) &&
         QFX::FXRegisterObjectCreator(QFX::FXClusterAppearance_Model::kTypeCode,
                                      &QFX::FXClusterAppearance_Model::CreateObjectBlock, &CreateClusterModel,
                                      nullptr, nullptr);
}

bool ZarnFxAfterLibraryStartup() {
  // The registry has to be in place first, since ZarnFxRegisterAppearances returns false without
  // one. It stays installed when a registration fails.
  ZarnFxSetAppearanceRegistry(&ZarnFxLibraryRegistry());
  return ZarnFxRegisterAppearances() && ZarnFxRegisterModelAppearances();
}

// Clears only the game's pointer; the entries made in the library are not withdrawn here.
void ZarnFxBeforeLibraryShutdown() { ZarnFxSetAppearanceRegistry(nullptr); }

}  // namespace NS_ZARN
