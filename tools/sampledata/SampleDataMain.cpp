// sampledata FOLDER [no-floor-parts|no-map-pieces|menu-rectangle|two-blocks|bright-quad|team|flare-occluded|no-dof|second-floor|second-fog|effects-black|ladder|crowd|unlit-bonfire|territory|red-sign|boss|enemy-blow]: writes the sample game archives
// (dvdbnd0-3) into FOLDER; a variant name writes that test variant of the sample area.
#include <cstdio>
#include <string>

#include "tools/sampledata/SampleData.h"

// Turns the command line into one run of the archive writer: it checks the arguments, records the
// chosen variant through SetSampleVariant, then has WriteSampleArchives fill the folder. The
// variant travels as shared state and not as an argument, so it must be set before the write
// starts. The exit code is 0 on success, 1 when writing fails and 2 for wrong arguments, in which
// case nothing is written.
int main(int argc, char** argv) {
  const std::string variant = argc == 3 ? argv[2] : "";
  // A missing variant and an empty one both give "", so argc tells them apart: a lone FOLDER
  // passes, while an explicit empty second argument is refused. A new variant needs its name here,
  // in the usage text and in the chain below; a name accepted here but absent from the chain would
  // go on without setting its variant.
  if ((argc != 2 && argc != 3) || (argc == 3 && variant != "no-floor-parts" && variant != "no-map-pieces" &&
                                       variant != "menu-rectangle" && variant != "two-blocks" &&
                                       variant != "bright-quad" && variant != "team" &&
                                       variant != "flare-occluded" && variant != "no-dof" &&
                                       variant != "second-floor" && variant != "second-fog" &&
                                       variant != "effects-black" && variant != "ladder" &&
                                       variant != "crowd" && variant != "unlit-bonfire" &&
                                       variant != "territory" && variant != "red-sign" &&
                                       variant != "boss" && variant != "enemy-blow")) {
    std::fprintf(stderr, "usage: sampledata FOLDER [no-floor-parts|no-map-pieces|menu-rectangle|two-blocks|bright-quad|team|flare-occluded|no-dof|second-floor|second-fog|effects-black|ladder|crowd|unlit-bonfire|territory|red-sign|boss|enemy-blow]\n");
    return 2;
  }
  // The names differ, so at most one of these tests matches; with FOLDER alone none does and the
  // variant keeps its initial value.
  if (variant == "no-floor-parts") gwtools::SetSampleVariant(gwtools::SampleVariant::kNoFloorParts);
  if (variant == "no-map-pieces") gwtools::SetSampleVariant(gwtools::SampleVariant::kNoMapPieces);
  if (variant == "menu-rectangle") gwtools::SetSampleVariant(gwtools::SampleVariant::kMenuRectangle);
  if (variant == "two-blocks") gwtools::SetSampleVariant(gwtools::SampleVariant::kTwoBlocks);
  if (variant == "bright-quad") gwtools::SetSampleVariant(gwtools::SampleVariant::kBrightQuad);
  if (variant == "team") gwtools::SetSampleVariant(gwtools::SampleVariant::kTeam);
  if (variant == "flare-occluded") gwtools::SetSampleVariant(gwtools::SampleVariant::kFlareOccluded);
  if (variant == "no-dof") gwtools::SetSampleVariant(gwtools::SampleVariant::kNoDof);
  if (variant == "second-floor") gwtools::SetSampleVariant(gwtools::SampleVariant::kSecondFloor);
  if (variant == "second-fog") gwtools::SetSampleVariant(gwtools::SampleVariant::kSecondFog);
  if (variant == "effects-black") gwtools::SetSampleVariant(gwtools::SampleVariant::kEffectsBlack);
  if (variant == "ladder") gwtools::SetSampleVariant(gwtools::SampleVariant::kLadder);
  if (variant == "crowd") gwtools::SetSampleVariant(gwtools::SampleVariant::kCrowd);
  if (variant == "unlit-bonfire") gwtools::SetSampleVariant(gwtools::SampleVariant::kUnlitBonfire);
  if (variant == "territory") gwtools::SetSampleVariant(gwtools::SampleVariant::kTerritory);
  if (variant == "boss") gwtools::SetSampleVariant(gwtools::SampleVariant::kBoss);
  if (variant == "red-sign") gwtools::SetSampleVariant(gwtools::SampleVariant::kRedSign);
  if (variant == "enemy-blow") gwtools::SetSampleVariant(gwtools::SampleVariant::kEnemyBlow);
  std::string error;
  // The message is printed only on failure, and code 1 lets a calling script tell a failed write
  // from a usage mistake.
  if (!gwtools::WriteSampleArchives(argv[1], &error)) {
    std::fprintf(stderr, "sampledata: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
