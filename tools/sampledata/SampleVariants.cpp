// The variant of the sample set being written and the questions its writers ask of it.
#include "tools/sampledata/SampleWriterParts.h"


namespace gwtools::sampledata {

SampleVariant g_variant = SampleVariant::kFull;

bool HasSecondFloor() {
  return g_variant == SampleVariant::kSecondFloor || g_variant == SampleVariant::kSecondFog;
}

bool HasEnemyTerritory() { return g_variant == SampleVariant::kTerritory; }

bool HasRedSignItem() { return g_variant == SampleVariant::kRedSign; }

bool HasEnemyBlow() { return g_variant == SampleVariant::kEnemyBlow; }

bool HasEffectsWall() { return g_variant == SampleVariant::kEffectsBlack; }

bool HasBrightQuad() {
  return g_variant == SampleVariant::kBrightQuad || g_variant == SampleVariant::kFlareOccluded;
}

}  // namespace gwtools::sampledata

namespace gwtools {

using namespace sampledata;

void SetSampleVariant(SampleVariant variant) { g_variant = variant; }

}  // namespace gwtools
