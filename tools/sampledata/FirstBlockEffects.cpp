/*
 * Compiles the block's effects from small text descriptions into binary images, gathers them as
 * numbered entries of one archive, compresses that and adds it to the sample files. The looping
 * glow, its action and the bullet effect are written out here, while the two short flashes, the
 * bonfire flames and the map hit spark come from shared helpers. The steps stop at the first
 * failure, and the file list is touched only after the last one, so a failed call leaves it as it
 * was.
 */
#include "tools/sampledata/FirstBlockEffects.h"

#include <cstdint>

#include "tools/archive/ArchiveWriter.h"
#include "tools/dcxwrite/DcxWriter.h"
#include "tools/fxrwrite/FxrWriter.h"
#include "tools/sampledata/SampleBonfire.h"
#include "tools/sampledata/SampleMapHitSpark.h"

namespace gwtools {

bool BuildSampleFirstBlockEffects(std::vector<SampleFile>& files, std::string* error) {
  // The effect writers report into this local string, so the caller's error can name the effect
  // that failed and may itself be null.
  std::string effectError;
  GWTools::FxrImage glow;
  // The owning state starts the child and moves on once the child test turns false, which is how
  // the glow outlives no part of its loop. The round length is spliced in from the header's
  // constant as "0.500000", so the two cannot drift apart.
  if (!GWTools::WriteFxr("type f0099044 group=0\n"
                         "real limit FXTickParamReal 600.0\n"
                         "real noEarlyEnd FXIntParamReal 0\n"
                         "real uncounted FXIntParamReal 0\n"
                         "real round FXTickParamReal " + std::to_string(kSampleLoopRound) + "\n"
                         "real endOnRelease FXIntParamReal 1\n"
                         "set loopSet limit noEarlyEnd - - - uncounted round endOnRelease\n"
                         "definition loop FXEffectParamReal 2020 overrides=loopSet\n"
                         "set child loop\n"
                         "node kids FXEvaluatableChildExists\n"
                         "node none FXEvaluatableOperatorNot kids\n"
                         "state owning f0099044 when=none:gone action=79:child\n"
                         "state gone f0099044 action=5\n",
                         &glow, &effectError)) {
    if (error) *error = "the sample looping glow: " + effectError;
    return false;
  }
  // Becomes "0.300000 0.250000 0.050000"; the description adds the fourth component, 1, itself.
  const std::string colour = std::to_string(kSampleLoopingGlowColour[0]) + " " +
                             std::to_string(kSampleLoopingGlowColour[1]) + " " +
                             std::to_string(kSampleLoopingGlowColour[2]);
  GWTools::FxrImage loop;
  // The order of the states is their numbering: start 0, timeout 1, loop 2, spare 3, ending 4,
  // gone 5. The empty spare state is there to keep the end part at entry 4, so removing or
  // reordering a state shifts the entries the action is driven by. The start passes straight to
  // the loop because its condition is the constant 1, and the ending leaves once its time reaches
  // 0.5 s.
  if (!GWTools::WriteFxr("type f0002020 group=0\n"
                         "real texture FXIntParamReal 5\n"
                         "real width FXFloatParamReal 0.3\n"
                         "real height FXFloatParamReal 0.3\n"
                         "real rangeX FXFloatParamReal 1.0\n"
                         "real rangeY FXFloatParamReal 1.0\n"
                         "real colour FXRGBAParamReal " + colour + " 1\n"
                         "appearance board billboard texture=texture width=width height=height rangeX=rangeX "
                         "rangeY=rangeY colour=colour\n"
                         "real still FXFloatParamReal 0\n"
                         "set hold still - - - - - -\n"
                         "node one FXEvaluatableConstant<tl_int32> 1\n"
                         "node now FXEvaluatableCurrentTick<tl_float32>\n"
                         "node endPart FXEvaluatableConstant<tl_float32> " + std::to_string(kSampleLoopEndPart) + "\n"
                         "node over FXEvaluatableOperatorGE<tl_float32> now endPart\n"
                         "state start f0002020 when=one:loop\n"
                         "state timeout f0002020 action=5\n"
                         "state loop f0002020 action=59:board action=1:hold\n"
                         "state spare f0002020\n"
                         "state ending f0002020 when=over:gone action=11\n"
                         "state gone f0002020 action=5\n",
                         &loop, &effectError)) {
    if (error) *error = "the sample looping action: " + effectError;
    return false;
  }
  GWTools::FxrImage spark;
  if (!WriteSampleFlashFxr("f100000004", "0.25", "0.6 0.45 0.15", kSampleBoxSparkLife, &spark, &effectError)) {
    if (error) *error = "the sample box's hit spark: " + effectError;
    return false;
  }
  GWTools::FxrImage shot;
  // A single state without a transition or a deleting action: nothing in the effect ends it, so
  // its life is up to whoever holds it.
  if (!GWTools::WriteFxr("type f0211010 group=0\n"
                         "real texture FXIntParamReal 5\n"
                         "real width FXFloatParamReal 0.2\n"
                         "real height FXFloatParamReal 0.2\n"
                         "real rangeX FXFloatParamReal 1.0\n"
                         "real rangeY FXFloatParamReal 1.0\n"
                         "real colour FXRGBAParamReal 0.5 0.15 0.1 1\n"
                         "appearance board billboard texture=texture width=width height=height rangeX=rangeX "
                         "rangeY=rangeY colour=colour\n"
                         "state flying f0211010 action=59:board\n",
                         &shot, &effectError)) {
    if (error) *error = "the sample enemy's bullet effect: " + effectError;
    return false;
  }
  GWTools::FxrImage stuck;
  if (!WriteSampleFlashFxr("f0211011", "0.15", "0.35 0.1 0.05", kSampleStuckShotLife, &stuck, &effectError)) {
    if (error) *error = "the sample enemy's stuck shot: " + effectError;
    return false;
  }
  // Entry names carry the effect id padded with zeros to at least seven digits: 99044 becomes
  // f0099044, while 100000004 already has nine.
  std::vector<Bnd3Entry> entries = {{u"f0099044.qfx", std::string(glow.bytes.begin(), glow.bytes.end()), 0},
                                    {u"f0002020.qfx", std::string(loop.bytes.begin(), loop.bytes.end()), 1},
                                    {u"f100000004.qfx", std::string(spark.bytes.begin(), spark.bytes.end()), 2},
                                    {u"f0211010.qfx", std::string(shot.bytes.begin(), shot.bytes.end()), 3}};
  // The helpers append to the same list from the number given, 4 for the flames and 6 for the map
  // hit spark, so the stuck shot follows as 7. Adding an entry in between means renumbering those
  // after it.
  if (!AddSampleBonfireFlames(entries, 4, error)) return false;
  if (!AddSampleMapHitSpark(entries, 6, error)) return false;
  entries.push_back({u"f0211011.qfx", std::string(stuck.bytes.begin(), stuck.bytes.end()), 7});
  std::string binder, data;
  if (!WriteBnd3(entries, Bnd3Options(), binder, data, error)) return false;
  std::vector<tl_uint8> bytes;
  if (!GWTools::WriteContainer(GWTools::ContainerOptions(), binder.data(), binder.size(), &bytes, error)) return false;
  files.push_back({0, u"/sfx/zarn_sfxbnd_m10_00.qfxbnd.dcx", std::string(bytes.begin(), bytes.end())});
  return true;
}

}  // namespace gwtools
