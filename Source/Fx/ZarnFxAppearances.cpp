/*
 * Keeps a fixed table of appearance kinds and offers its rows, in table order, to whichever
 * registry is installed. The table is constant, but registration needs a registry set beforehand
 * and returns false without one. Lookups by type id walk the same table and hand out pointers into
 * it, which stay valid for the whole run.
 */
#include "Source/Fx/ZarnFxAppearances.h"

namespace NS_ZARN {

namespace {

typedef ZarnFxAppearanceCreator A;

ZarnFxAppearanceRegistry* g_registry = nullptr;

}  // namespace

using namespace ZE4VA;

// The count is fixed apart from the rows: with fewer rows than the count, the language would fill
// the rest with id 0 and null routines, and those would be offered for registration too.
const ZarnFxAppearanceRow kZarnFxAppearanceTable[kZarnFxAppearanceCount] = {
    {false, 20, A::kParticleBillboardFirst, {&FXHGCreateParticleBillboard, nullptr, &FXHGBillboardResources}},
    {false, 59, A::kParticleBillboardSecond, {&FXHGCreateParticleBillboard, nullptr, &FXHGBillboardResources}},
    {false, 40, A::kParticleTracer, {&FXHGCreateParticleTracer, nullptr, &FXHGTracerResources}},
    {false, 43, A::kParticleDistortion, {&FXHGCreateParticleDistortion, nullptr, &FXHGDistortionResources}},
    {false, 107, A::kParticleRadialBlur, {&FXHGCreateParticleRadialBlur, nullptr, &FXHGRadialBlurResources}},
    {true, 27, A::kClusterPointSprite, {nullptr, &FXHGCreateClusterPointSprite, &FXHGPointSpriteResources}},
    {true, 71, A::kClusterBillboard, {nullptr, &FXHGCreateClusterBillboard, &FXHGBillboardResources}},
    {true, 70, A::kClusterMultiTextureBillboard,
     {nullptr, &FXHGCreateClusterMultiTextureBillboard, &FXHGMultiTextureResources}},
    {true, 82, A::kClusterLine, {nullptr, &FXHGCreateClusterLine, &FXHGLineResources}},
    {true, 66, A::kClusterQuadLine, {nullptr, &FXHGCreateClusterQuadLine, &FXHGLineResources}},
};

const ZarnFxAppearanceRow* ZarnFxFindAppearanceRow(tl_int32 typeId) {
  for (const ZarnFxAppearanceRow& row : kZarnFxAppearanceTable) {
    if (row.typeId == typeId) return &row;
  }
  return nullptr;
}

void ZarnFxSetAppearanceRegistry(ZarnFxAppearanceRegistry* registry) { g_registry = registry; }

bool ZarnFxRegisterAppearances() {
  bool result = false;
  for (const ZarnFxAppearanceRow& row : kZarnFxAppearanceTable) {
    if (!g_registry) return false;
    // The cluster flag picks the registry, so id 107 goes to RegisterModelAppearance and id 27 to
    // RegisterObjectCreator. A refusal leaves the rows before it registered.
    result = row.cluster ? g_registry->RegisterObjectCreator(row.typeId, row.appearance, row.draw, 0)
                         : g_registry->RegisterModelAppearance(row.typeId, row.appearance, row.draw, nullptr);
    if (!result) return false;
  }
  return result;
}

}  // namespace NS_ZARN
