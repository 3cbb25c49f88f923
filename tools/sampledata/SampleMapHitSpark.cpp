/*
 * Describes a flash effect as text, has GWTools::WriteFxr turn the text into an effect image, and
 * appends the map-hit spark made this way to a binder's entries.
 */
#include "tools/sampledata/SampleMapHitSpark.h"

namespace gwtools {

// The effect has two states: flash draws the board until now reaches life, then gone runs action
// 5. The one size feeds both width and height, which keeps the board square; size and colour go
// into the text as given.
bool WriteSampleFlashFxr(const std::string& type, const std::string& size, const std::string& colour, float life,
                         GWTools::FxrImage* image, std::string* error) {
  return GWTools::WriteFxr("type " + type + " group=0\n"
                           "real texture FXIntParamReal 5\n"
                           "real width FXFloatParamReal " + size + "\n"
                           "real height FXFloatParamReal " + size + "\n"
                           "real rangeX FXFloatParamReal 1.0\n"
                           "real rangeY FXFloatParamReal 1.0\n"
                           "real colour FXRGBAParamReal " + colour + " 1\n"
                           "appearance board billboard texture=texture width=width height=height rangeX=rangeX "
                           "rangeY=rangeY colour=colour\n"
                           "node now FXEvaluatableCurrentTick<tl_float32>\n"
                           "node life FXEvaluatableConstant<tl_float32> " + std::to_string(life) + "\n"
                           "node over FXEvaluatableOperatorGE<tl_float32> now life\n"
                           "state flash " + type + " when=over:gone action=59:board\n"
                           "state gone " + type + " action=5\n",
                           image, error);
}

bool AddSampleMapHitSpark(std::vector<Bnd3Entry>& entries, std::uint32_t index, std::string* error) {
  const float* c = kSampleMapHitSparkColour;
  const std::string colour = std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]);
  std::string effectError;
  GWTools::FxrImage spark;
  // The type here and the entry's file name below spell out the value of kSampleMapHitSparkId, so
  // a new id has to be changed in all three places.
  if (!WriteSampleFlashFxr("f100000000", "0.4", colour, kSampleMapHitSparkLife, &spark, &effectError)) {
    if (error) *error = "the sample map-hit spark: " + effectError;
    return false;
  }
  // Reached after the effect is written, so a failure leaves the entries as they were.
  entries.push_back({u"f100000000.qfx", std::string(spark.bytes.begin(), spark.bytes.end()), index});
  return true;
}

}  // namespace gwtools
