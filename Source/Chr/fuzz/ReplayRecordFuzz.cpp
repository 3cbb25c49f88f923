// Arbitrary bytes read as a replay record file and played back, and read as a replay
// record and a replay file into replay data: a damaged record is refused whole and leaves
// the data as it was, a file is read no further than its bytes, playback of what was read
// never crashes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Source/Chr/ReplayManipulator.h"

namespace {
class BytesLinks : public NS_ZARN::ReplayManipulatorLinks {
 public:
  bool ReadRecordFile(const char*, std::vector<tl_uint8>* out) override {
    *out = bytes;
    return true;
  }
  std::vector<tl_uint8> bytes;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace NS_ZARN;
  ReplayRecord* record = new ReplayRecord();
  const bool ok = record->Parse(data, size);
  if (!ok && record->GetFrameCount() != 0) std::abort();
  if (ok && 12 + static_cast<std::size_t>(record->GetFrameCount()) * 16 > size) std::abort();
  ReplayManipulator m;
  m.SetReplayData(record);
  for (int i = 0; i < 64 && !m.finished; ++i) m.Update(1.0f / 30.0f, nullptr);

  ReplayData replay;
  if (replay.LoadRecord(data, size)) {
    if (158 + 16 * static_cast<std::size_t>(replay.GetSampleCount()) > size) std::abort();
  } else if (replay.GetSampleCount() != 0 || replay.playerNo != -1) {
    std::abort();
  }
  BytesLinks links;
  links.bytes.assign(data, data + size);
  SetReplayManipulatorLinks(&links);
  ReplayData file;
  if (file.LoadFile("replay:/record00.rcd") && 12 + 16 * static_cast<std::size_t>(file.GetSampleCount()) > size)
    std::abort();
  SetReplayManipulatorLinks(nullptr);
  ReplayRecord* frames = new ReplayRecord();
  frames->Assign(file);
  ReplayManipulator fromFile;
  fromFile.SetReplayData(frames);
  for (int i = 0; i < 64 && !fromFile.finished; ++i) fromFile.Update(1.0f / 30.0f, nullptr);
  return 0;
}
