// Arbitrary bytes read as a replay record file and played back: a damaged file is
// refused whole, playback of what was read never crashes.
#include <cstdint>
#include <cstdlib>

#include "Source/Game/Chr/ReplayManipulator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace NS_ZARN;
  ReplayRecord* record = new ReplayRecord();
  const bool ok = record->Parse(data, size);
  if (!ok && record->GetFrameCount() != 0) std::abort();
  if (ok && 12 + static_cast<std::size_t>(record->GetFrameCount()) * 16 > size) std::abort();
  ReplayManipulator m;
  m.SetReplayData(record);
  for (int i = 0; i < 64 && !m.finished; ++i) m.Update(1.0f / 30.0f, nullptr);
  return 0;
}
