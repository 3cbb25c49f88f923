// Fuzz harness: save-slot images from outside, read by the game manager over the test
// companions and the real game data (its section, disconnection points and revival
// counters), exactly as long as the input; and the same bytes read as a profile entry.
// A read either succeeds or fails and leaves the manager, the companions and the game
// data as they were.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Sys/GameMan/GameDataSlotLinks.h"
#include "Source/Sys/GameMan/tests/GameManFakes.h"

namespace {

class Links : public NS_ZARN::GameDataGameManLinks<gamemantest::FakeLinks> {};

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

// The game data as its own saved forms: the slot section, the two trailers and the
// profile entry (writing them changes nothing that a second write would not repeat).
std::vector<std::uint8_t> GameDataBytes(NS_ZARN::GameDataMan& data) {
  static std::vector<std::uint8_t> buffer(NS_ZARN::GameMan::kSlotImageSize);
  std::vector<std::uint8_t> out;
  auto take = [&](auto write) {
    TLIO::TLMemoryOutputStream stream(buffer.data(), static_cast<tl_uint32>(buffer.size()));
    if (!write(stream)) std::abort();
    const std::size_t n = static_cast<std::size_t>(stream.Tell());
    stream.Close();
    out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<long>(n));
  };
  NS_ZARN::GameDataSlotContext context;
  tl_int32 header[21] = {};
  take([&](TLIO::TLOutputStream& s) { return data.WriteSlotSection(s, header, context); });
  take([&](TLIO::TLOutputStream& s) { return data.WriteLanCutPoint(s) && data.WriteRevivalCounters(s); });
  take([&](TLIO::TLOutputStream& s) { return data.WriteProfileEntry(s, 0); });
  const std::uint8_t flags[] = {data.m_savedOutsidePlay, data.m_lanCutPending};
  out.insert(out.end(), flags, flags + sizeof flags);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > NS_ZARN::GameMan::kSlotImageSize) size = NS_ZARN::GameMan::kSlotImageSize;
  Links links;
  NS_ZARN::GameDataCreateArgsSlot() = {};
  NS_ZARN::GameMan::SetLinks(&links);
  NS_ZARN::GameMan::Create();
  NS_ZARN::GameMan& man = *NS_ZARN::GameMan::GetInstance();
  NS_ZARN::GameDataMan& gameData = *NS_ZARN::GameDataMan::GetInstance();
  const std::uint8_t keep[4] = {9, 8, 7, 6};
  man.StoreChrState(true, 4, keep);
  man.saveValueSet = 1;
  man.returnPointEntityId = 42;
  gameData.GetLocalPlayerGameData()->param.Soul = 1234;
  gameData.m_revivalCount[1] = 5;
  const std::vector<std::uint8_t> before = Snapshot(man, links);
  const std::vector<std::uint8_t> dataBefore = GameDataBytes(gameData);
  if (!man.DeserializeSaveSlot(data, static_cast<tl_uint32>(size))) {
    if (Snapshot(man, links) != before || GameDataBytes(gameData) != dataBefore) std::abort();
  } else if (man.ownChrStateSize < 0 || man.ownObjStateSize < 0 || man.discardWorldStates != 0) {
    std::abort();
  }
  // The same bytes as a profile entry.
  const std::vector<std::uint8_t> profileBefore = GameDataBytes(gameData);
  TLIO::TLMemoryInputStream entry(data, static_cast<tl_uint32>(size));
  tl_int32 version = -1;
  tl_uint8 byte = 0;
  if (!gameData.ReadProfileEntry(entry, &version, &byte) && GameDataBytes(gameData) != profileBefore) std::abort();
  // The profile copy at the end of a whole image (the input's last bytes stand in the
  // copy's place): taken only when newer, its options in their ranges; refused, nothing
  // changes.
  {
    std::vector<std::uint8_t> whole(NS_ZARN::GameMan::kSlotImageSize, 0);
    std::memcpy(whole.data(), data, size);
    const std::size_t tail = size < NS_ZARN::GameMan::kProfileCopySize ? size : NS_ZARN::GameMan::kProfileCopySize;
    std::memcpy(whole.data() + NS_ZARN::GameMan::kProfileCopyOffset, data + size - tail, tail);
    const std::vector<std::uint8_t> copyBefore = GameDataBytes(gameData);
    tl_uint64 newest = 0;
    if (!man.TakeProfileCopy(whole.data(), &newest)) {
      if (GameDataBytes(gameData) != copyBefore || newest != 0) std::abort();
    } else {
      const NS_ZARN::OptionData* options = gameData.GetOptionData();
      for (tl_int32 i = 0; i < NS_ZARN::OptionData::kCount; ++i) {
        if (options->bytes[i] > NS_ZARN::OptionData::MaxOf(i)) std::abort();
      }
      if (man.TakeProfileCopy(whole.data(), &newest)) std::abort();
    }
  }
  NS_ZARN::GameMan::Destroy();
  NS_ZARN::GameMan::SetLinks(nullptr);
  return 0;
}
