#include "Source/Fx/ZarnFxLibrary.h"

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
  bool RegisterObjectCreator(tl_int32 typeId, ZarnFxAppearanceCreator, ZarnFxDrawRoutine, ZarnFxDrawRoutine,
                             tl_uint32) override {
    return QFX::FXRegisterObjectCreator(typeId, nullptr, nullptr, nullptr, nullptr);
  }
};

}  // namespace

ZarnFxAppearanceRegistry& ZarnFxLibraryRegistry() {
  static LibraryRegistry registry;
  return registry;
}

bool ZarnFxAfterLibraryStartup() {
  ZarnFxSetAppearanceRegistry(&ZarnFxLibraryRegistry());
  return ZarnFxRegisterAppearances();
}

void ZarnFxBeforeLibraryShutdown() { ZarnFxSetAppearanceRegistry(nullptr); }

}  // namespace NS_ZARN
