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
#include "Source/Fx/ZarnFxAppearances.h"
#include "Source/Fx/ZarnFxParticleAppearances.h"

namespace NS_ZARN {

namespace {

class LibraryRegistry : public ZarnFxAppearanceRegistry {
 public:
  bool RegisterModelAppearance(tl_int32 typeId, ZarnFxAppearanceCreator appearance, ZarnFxDrawRoutine,
                               ZarnFxDrawRoutine, void*) override {
    const ZarnFxParticleCallbacks c = ZarnFxGetParticleCallbacks(appearance);
    return QFX::FXRegisterParticleAppearance(typeId, c.createBlock, c.create, c.describe, c.createHost);
  }
  bool RegisterObjectCreator(tl_int32 typeId, ZarnFxAppearanceCreator appearance, ZarnFxDrawRoutine,
                             ZarnFxDrawRoutine, tl_uint32) override {
    // The block builders and creators of the cluster appearances the library builds.
    QFX::FXObjectCreateFunc createBlock = nullptr;
    QFX::FXObjectClusterCreateFunc create = nullptr;
    switch (appearance) {
      case ZarnFxAppearanceCreator::kClusterBillboard:
        createBlock = &QFX::FXClusterAppearance_Billboard::CreateObjectBlock;
        create = &ZarnFxCreateClusterBillboard;
        break;
      case ZarnFxAppearanceCreator::kClusterPointSprite:
        createBlock = &QFX::FXClusterAppearance_PointSprite::CreateObjectBlock;
        create = &ZarnFxCreateClusterPointSprite;
        break;
      case ZarnFxAppearanceCreator::kClusterMultiTextureBillboard:
        createBlock = &QFX::FXClusterAppearance_MultiTextureBillboard::CreateObjectBlock;
        create = &ZarnFxCreateClusterMultiTextureBillboard;
        break;
      case ZarnFxAppearanceCreator::kClusterLine:
        createBlock = &QFX::FXClusterAppearance_Line::CreateObjectBlock;
        create = &ZarnFxCreateClusterLine;
        break;
      case ZarnFxAppearanceCreator::kClusterQuadLine:
        createBlock = &QFX::FXClusterAppearance_QuadLine::CreateObjectBlock;
        create = &ZarnFxCreateClusterQuadLine;
        break;
      default:
        break;
    }
    return QFX::FXRegisterObjectCreator(typeId, createBlock, create, nullptr, nullptr);
  }
};

}  // namespace

ZarnFxAppearanceRegistry& ZarnFxLibraryRegistry() {
  static LibraryRegistry registry;
  return registry;
}

bool ZarnFxRegisterModelAppearances() {
  return QFX::FXRegisterParticleAppearance(QFX::FXParticleAppearance_Model::kTypeCode,
                                           &QFX::FXParticleAppearance_Model::CreateParameterBlock,
                                           &ZarnFxCreateParticleModel, nullptr, nullptr) &&
         QFX::FXRegisterParticleAppearance(QFX::FXParticleAppearance_Model::kLegacyTypeCode,
                                           &QFX::FXParticleAppearance_Model::CreateLegacyParameterBlock,
                                           &ZarnFxCreateParticleModel, nullptr, nullptr) &&
         QFX::FXRegisterObjectCreator(QFX::FXClusterAppearance_Model::kTypeCode,
                                      &QFX::FXClusterAppearance_Model::CreateObjectBlock, &ZarnFxCreateClusterModel,
                                      nullptr, nullptr);
}

bool ZarnFxAfterLibraryStartup() {
  ZarnFxSetAppearanceRegistry(&ZarnFxLibraryRegistry());
  return ZarnFxRegisterAppearances() && ZarnFxRegisterModelAppearances();
}

void ZarnFxBeforeLibraryShutdown() { ZarnFxSetAppearanceRegistry(nullptr); }

}  // namespace NS_ZARN
