// The sample's rumble binder and the in-game step's resident list.
#include "tools/sampledata/SampleWriterParts.h"

#include <string>
#include <vector>

#include "tools/archive/ArchiveWriter.h"
#include "tools/sampledata/LoadListWriter.h"
#include "tools/reswrite/ResWriter.h"

namespace gwtools::sampledata {

bool BuildSampleRumble(std::vector<SampleFile>& files, std::string* error) {
  // The common rumble binder ("other:/default.rumblebnd", the rumble manager's bank
  // "Default"): the shake tracks of rumbles 1 (a hit on the player) and 10 (the attacker's
  // hit stop), one second each, and the curve table (entry 10000) whose records 1 and 10
  // ramp the large motor down from full and the small one from half over 20 frames (the
  // second key of each curve only ends the first).
  std::vector<reswrite::RumbleRecord> rumbleRecords(11);
  for (const int id : {1, 10}) {
    rumbleRecords[id].curve1 = {0, 20};
    rumbleRecords[id].shape1 = {{20, 255, 64}};
    rumbleRecords[id].curve2 = {0, 20};
    rumbleRecords[id].shape2 = {{20, 128, 32}};
  }
  const std::vector<Bnd3Entry> rumbleEntries = {
      {u"N:\\FRPG\\data\\Other\\Rumble\\1.sibcam", reswrite::WriteCameraTrack(0, 30), 1},
      {u"N:\\FRPG\\data\\Other\\Rumble\\10.sibcam", reswrite::WriteCameraTrack(0, 30), 10},
      {u"N:\\FRPG\\data\\Other\\Rumble\\rumble.bin", reswrite::WriteRumbleTable(rumbleRecords), 10000}};
  std::string rumbleFile, rumbleData;
  if (!WriteBnd3(rumbleEntries, Bnd3Options(), rumbleFile, rumbleData, error)) return false;
  files.push_back({1, u"/other/default.rumblebnd", rumbleFile});
  // The resident list of the in-game step: the rumble binder, loaded before the world's
  // game renderer makes the rumble manager.
  std::string list;
  if (!WriteLoadList({u"# files that stay loaded during play", u"other:/default.rumblebnd"}, list, LineEnd::CrLf,
                     error)) {
    return false;
  }
  files.push_back({1, u"/other/ingamestay.loadlist", list});
  return true;
}

}  // namespace gwtools::sampledata
