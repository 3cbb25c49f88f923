// Fuzz harness: save-slot images from outside, read by the game manager over the test
// companions, exactly as long as the input. A read either
// succeeds or fails and leaves the manager and the companions as they were.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Source/Sys/GameMan/tests/GameManFakes.h"

namespace {

// The fields a slot read may change, as bytes, to compare before and after.
std::vector<std::uint8_t> Snapshot(const NS_ZARN::GameMan& m, const gamemantest::FakeLinks& links) {
  std::vector<std::uint8_t> out;
  auto put = [&out](const void* p, std::size_t n) {
    const std::uint8_t* b = static_cast<const std::uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  put(&m.resumePos, sizeof m.resumePos);
  put(&m.resumeDir, sizeof m.resumeDir);
  put(&m.keptPos, sizeof m.keptPos);
  put(&m.keptDir, sizeof m.keptDir);
  const std::uint8_t bytes[] = {m.hasResume,       m.applyResume,  m.oneShotFlag,        m.startAtKeptPos,
                                m.startAtReturnPoint, m.savedDlcFlag, m.discardWorldStates, m.saveValueSet,
                                m.visitValueSet};
  put(bytes, sizeof bytes);
  const std::int32_t words[] = {m.resumeMapUid, m.returnPointEntityId, m.returnPointOverrideId, m.ownChrStateSize,
                                m.ownObjStateSize};
  put(words, sizeof words);
  put(m.ownChrState, static_cast<std::size_t>(m.ownChrStateSize));
  put(m.ownObjState, static_cast<std::size_t>(m.ownObjStateSize));
  put(&links.data, sizeof links.data);
  out.push_back(static_cast<std::uint8_t>(links.setFlags.size()));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > NS_ZARN::GameMan::kSlotImageSize) size = NS_ZARN::GameMan::kSlotImageSize;
  gamemantest::ScopedGameMan scope;
  NS_ZARN::GameMan& man = scope.man();
  const std::uint8_t keep[4] = {9, 8, 7, 6};
  man.StoreChrState(true, 4, keep);
  man.saveValueSet = 1;
  man.returnPointEntityId = 42;
  const std::vector<std::uint8_t> before = Snapshot(man, scope.links);
  if (!man.DeserializeSaveSlot(data, static_cast<tl_uint32>(size))) {
    if (Snapshot(man, scope.links) != before) std::abort();
  } else if (man.ownChrStateSize < 0 || man.ownObjStateSize < 0 || man.discardWorldStates != 0) {
    std::abort();
  }
  return 0;
}
