#include "Source/Fx/ZarnFxAppearances.h"

namespace NS_ZARN {

namespace {

typedef ZarnFxAppearanceCreator A;
typedef ZarnFxDrawRoutine D;

ZarnFxAppearanceRegistry* g_registry = nullptr;

}  // namespace

const ZarnFxAppearanceRow kZarnFxAppearanceTable[kZarnFxAppearanceCount] = {
    {false, 20, A::kParticleBillboardFirst, D::kBillboardParticle, D::kBillboardParticle},
    {false, 59, A::kParticleBillboardSecond, D::kBillboardParticle, D::kBillboardParticle},
    {false, 40, A::kParticleTracer, D::kTracer, D::kTracer},
    {false, 43, A::kParticleDistortion, D::kDistortion, D::kDistortion},
    {false, 107, A::kParticleRadialBlur, D::kRadialBlur, D::kRadialBlur},
    {true, 27, A::kClusterPointSprite, D::kPointSprite, D::kPointSprite},
    {true, 71, A::kClusterBillboard, D::kClusterBillboard, D::kClusterBillboard},
    {true, 70, A::kClusterMultiTextureBillboard, D::kMultiTextureBillboard, D::kMultiTextureBillboard},
    {true, 82, A::kClusterLine, D::kLine, D::kLine},
    {true, 66, A::kClusterQuadLine, D::kQuadLine, D::kLine},
};

void ZarnFxSetAppearanceRegistry(ZarnFxAppearanceRegistry* registry) { g_registry = registry; }

bool ZarnFxRegisterAppearances() {
  bool result = false;
  for (const ZarnFxAppearanceRow& row : kZarnFxAppearanceTable) {
    if (!g_registry) return false;
    result = row.cluster ? g_registry->RegisterObjectCreator(row.typeId, row.appearance, row.drawEntityCreator,
                                                             row.resourceCallback, 0)
                         : g_registry->RegisterModelAppearance(row.typeId, row.appearance, row.drawEntityCreator,
                                                               row.resourceCallback, nullptr);
    if (!result) return false;
  }
  return result;
}

}  // namespace NS_ZARN
