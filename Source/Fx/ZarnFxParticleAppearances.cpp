#include "Source/Fx/ZarnFxParticleAppearances.h"

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Distortion.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_RadialBlur.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace NS_ZARN {

namespace {

class ZarnFxParticleAppearance_Billboard : public QFX::FXParticleAppearance_Billboard {
 public:
  using QFX::FXParticleAppearance_Billboard::FXParticleAppearance_Billboard;
  void Draw(void* arguments, const QFX::FXParticle& particle, const QFX::FXExternalValues* context) override {
    auto* draw = static_cast<ZarnFxBillboardDraw*>(arguments);
    if (!draw) return;
    draw->count = BuildVertices(draw->vertices, particle, context, draw->camera, draw->lightDir0, draw->lightColor0,
                                draw->lightColor1, draw->lightColor2);
  }
};

class ZarnFxClusterAppearance_Billboard : public QFX::FXClusterAppearance_Billboard {
 public:
  using QFX::FXClusterAppearance_Billboard::FXClusterAppearance_Billboard;
  void Draw(void* arguments, const QFX::FXCluster& cluster, const QFX::FXExternalValues* context) override {
    auto* draw = static_cast<ZarnFxClusterBillboardDraw*>(arguments);
    if (!draw) return;
    draw->count = 0;
    const tl_uint32 needed = VertexCapacity(cluster);
    if (!draw->vertices || needed > draw->room) return;
    BuildVertices(draw->vertices, cluster, context, draw->camera, draw->lightDir, draw->lighting);
    draw->count = needed;
  }
};

class ZarnFxParticleAppearance_Distortion : public QFX::FXParticleAppearance_Distortion {
 public:
  using QFX::FXParticleAppearance_Distortion::FXParticleAppearance_Distortion;
  void Draw(void*, const QFX::FXParticle&, const QFX::FXExternalValues*) override {}
};

class ZarnFxParticleAppearance_RadialBlur : public QFX::FXParticleAppearance_RadialBlur {
 public:
  using QFX::FXParticleAppearance_RadialBlur::FXParticleAppearance_RadialBlur;
  void Draw(void*, const QFX::FXParticle&, const QFX::FXExternalValues*) override {}
};

// The creators: the object from the heap, its Init; null (and nothing kept) when either
// fails. The answer is the QFX::FXParticleAppearance.
void* CreateBillboard(const void* block, const void*, void* particle, TLKR::TLAllocator* heap) {
  if (!block || !particle || !heap) return nullptr;
  auto* made = new (16, heap) ZarnFxParticleAppearance_Billboard(block);
  if (made && !made->Init(*static_cast<QFX::FXParticle*>(particle), heap)) {
    TLDelete(made);
    made = nullptr;
  }
  return static_cast<QFX::FXParticleAppearance*>(made);
}

}  // namespace

QFX::FXClusterPart* ZarnFxCreateClusterBillboard(const void* block, const void* cluster, const void*,
                                                 TLKR::TLAllocator* heap) {
  if (!block || !cluster || !heap) return nullptr;
  auto* made = new (16, heap) ZarnFxClusterAppearance_Billboard(block);
  if (made && !made->Init(*static_cast<const QFX::FXCluster*>(cluster), heap)) {
    TLDelete(made);
    made = nullptr;
  }
  return made;
}

namespace {

void* CreateDistortion(const void* block, const void*, void* particle, TLKR::TLAllocator* heap) {
  if (!block || !particle || !heap) return nullptr;
  auto* made = new (16, heap) ZarnFxParticleAppearance_Distortion(block);
  if (made && !made->Init(*static_cast<QFX::FXParticle*>(particle), heap)) {
    TLDelete(made);
    made = nullptr;
  }
  return static_cast<QFX::FXParticleAppearance*>(made);
}

void* CreateRadialBlur(const void* block, const void*, void* particle, TLKR::TLAllocator* heap) {
  if (!block || !particle || !heap) return nullptr;
  return static_cast<QFX::FXParticleAppearance*>(new (16, heap) ZarnFxParticleAppearance_RadialBlur(block));
}

}  // namespace

ZarnFxParticleCallbacks ZarnFxGetParticleCallbacks(ZarnFxAppearanceCreator appearance) {
  switch (appearance) {
    case ZarnFxAppearanceCreator::kParticleBillboardFirst:
      return {&QFX::FXParticleAppearance_Billboard::CreateLegacyParameterBlock, &CreateBillboard, nullptr, nullptr};
    case ZarnFxAppearanceCreator::kParticleBillboardSecond:
      return {&QFX::FXParticleAppearance_Billboard::CreateParameterBlock, &CreateBillboard, nullptr, nullptr};
    case ZarnFxAppearanceCreator::kParticleDistortion:
      return {&QFX::FXParticleAppearance_Distortion::CreateParameterBlock, &CreateDistortion, nullptr, nullptr};
    case ZarnFxAppearanceCreator::kParticleRadialBlur:
      return {&QFX::FXParticleAppearance_RadialBlur::CreateParameterBlock, &CreateRadialBlur, nullptr, nullptr};
    default:
      return {nullptr, nullptr, nullptr, nullptr};
  }
}

}  // namespace NS_ZARN
