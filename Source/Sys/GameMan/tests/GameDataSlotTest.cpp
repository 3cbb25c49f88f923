// The save-slot image with the real game data: its section, disconnection points and
// revival counters, through the game manager's slot writer and reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Sys/GameMan/GameDataSlotLinks.h"
#include "Source/Sys/GameMan/tests/GameManFakes.h"

namespace gamemantest_gamedata {

using NS_ZARN::GameDataMan;
using NS_ZARN::GameMan;
typedef std::vector<tl_uint8> Image;

tl_int32 Word(const Image& image, tl_uint32 offset) {
  return static_cast<tl_int32>(image[offset] | image[offset + 1] << 8 | image[offset + 2] << 16 |
                               static_cast<tl_uint32>(image[offset + 3]) << 24);
}
void PutWord(Image& image, tl_uint32 offset, tl_int32 value) {
  for (int i = 0; i < 4; ++i) image[offset + i] = static_cast<tl_uint8>(static_cast<tl_uint32>(value) >> (8 * i));
}

// The fakes for everything but the game data, which is the real manager.
class Links : public NS_ZARN::GameDataGameManLinks<gamemantest::FakeLinks> {};

class Scoped {
 public:
  Scoped() {
    NS_ZARN::GameDataCreateArgsSlot() = {};
    GameMan::SetLinks(&links);
    GameMan::Create();
  }
  ~Scoped() {
    GameMan::Destroy();
    GameMan::SetLinks(nullptr);
  }
  GameMan& man() { return *GameMan::GetInstance(); }
  GameDataMan& data() { return *GameDataMan::GetInstance(); }
  Links links;
};

void Populate(GameDataMan& d) {
  d.GetLocalPlayerGameData()->param.Soul = 4321;
  d.GetLocalPlayerGameData()->param.strength = 14;
  d.m_lanCutPending = 0;
  d.m_lanCutPoint = 33;
  d.m_revivalCount[0] = 2;
  d.m_revivalCount[2] = 5;
  d.m_clearCount = 1;
  d.m_playTime = 7000;
}

Image Write(GameMan& m) {
  Image image(GameMan::kSlotImageSize, 0);
  EXPECT_TRUE(m.SerializeSaveSlot(image.data()));
  return image;
}

TEST(GameDataSlot, TheGameDataMakesAndDropsWithTheManager) {
  {
    Scoped s;
    ASSERT_NE(GameDataMan::GetInstance(), nullptr);
    EXPECT_EQ(s.links.created, 1);
  }
  EXPECT_EQ(GameDataMan::GetInstance(), nullptr);
}

TEST(GameDataSlot, HeaderRunsAndSectionsAreContiguous) {
  Scoped s;
  Populate(s.data());
  s.man().resumeMapUid = -1;
  const Image image = Write(s.man());
  EXPECT_EQ(Word(image, 0), 57);
  EXPECT_EQ(Word(image, 4), 0x12010000);  // the start flag's map
  EXPECT_EQ(s.man().returnPointEntityId, 1812100);
  EXPECT_EQ(Word(image, 8), 7000);
  EXPECT_EQ(Word(image, 12), 84);
  EXPECT_EQ(Word(image, 12), Word(image, 20));
  for (int w = 5; w <= 9; w += 2) EXPECT_EQ(Word(image, 4 * w) + Word(image, 4 * (w + 1)), Word(image, 4 * (w + 2))) << w;
  tl_int32 end = Word(image, 12) + Word(image, 16);
  for (int w = 13; w <= 19; w += 2) {
    EXPECT_EQ(Word(image, 4 * w), end) << w;
    end = Word(image, 4 * w) + Word(image, 4 * (w + 1));
  }
  EXPECT_EQ(Word(image, 72), Word(image, 76) - Word(image, 68));
  // Without the start flag: area 10 block 2 and its return point.
  s.man().newGameInArea18 = 0;
  const Image other = Write(s.man());
  EXPECT_EQ(Word(other, 4), 0x0A020000);
  EXPECT_EQ(s.man().returnPointEntityId, 1022100);
}

TEST(GameDataSlot, RoundTripThroughTheManager) {
  Image image;
  {
    Scoped s;
    Populate(s.data());
    image = Write(s.man());
  }
  Scoped s;
  ASSERT_TRUE(s.man().DeserializeSaveSlot(image.data()));
  GameDataMan& d = s.data();
  EXPECT_EQ(d.GetLocalPlayerGameData()->param.Soul, 4321);
  EXPECT_EQ(d.GetLocalPlayerGameData()->param.strength, 14);
  EXPECT_EQ(d.m_lanCutPoint, 33);
  EXPECT_EQ(d.m_revivalCount[0], 2);
  EXPECT_EQ(d.m_revivalCount[2], 5);
  EXPECT_EQ(d.m_clearCount, 1);
  EXPECT_EQ(d.m_lanCutPending, 0);
  EXPECT_EQ(d.m_savedOutsidePlay, 0);
  // The play time comes from header word 2 through the load step, as the reader leaves it.
  EXPECT_EQ(d.m_playTime, 0u);
  d.SetPlayTimeMs(static_cast<tl_uint32>(Word(image, 8)));
  // Written again: the same image.
  EXPECT_EQ(Write(s.man()), image);
}

// A slot written while visiting another world keeps the player's own clear count, which
// the visit put aside, not the host's that the game data holds for the visit.
TEST(GameDataSlot, AVisitsSlotKeepsTheOwnClearCount) {
  Image image;
  {
    Scoped s;
    Populate(s.data());
    s.data().m_clearCount = 4;  // the host's
    s.man().SetSaveValue(1);    // the player's own
    image = Write(s.man());
    EXPECT_EQ(s.data().m_clearCount, 4);
  }
  Scoped s;
  ASSERT_TRUE(s.man().DeserializeSaveSlot(image.data()));
  EXPECT_EQ(s.data().m_clearCount, 1);
  EXPECT_EQ(s.man().saveValueSet, 0);
}

TEST(GameDataSlot, Version58IsRefusedBeforeAnythingChanges) {
  Image image;
  {
    Scoped s;
    Populate(s.data());
    image = Write(s.man());
  }
  PutWord(image, 0, 58);
  Scoped s;
  s.data().GetLocalPlayerGameData()->param.Soul = 9;
  EXPECT_FALSE(s.man().DeserializeSaveSlot(image.data()));
  EXPECT_EQ(s.data().GetLocalPlayerGameData()->param.Soul, 9);
  EXPECT_EQ(s.links.readsAbandoned, 1);
}

TEST(GameDataSlot, Version50HasNoPointsNoCountersAndSetsTheFourFlags) {
  Image image;
  {
    Scoped s;
    Populate(s.data());
    s.data().m_lanCutPoint = 900;
    image = Write(s.man());
  }
  PutWord(image, 0, 50);
  Scoped s;
  s.data().m_revivalCount[1] = 8;
  s.data().m_lanCutPoint = 44;
  // A version-50 image ends after the network section: the rest is ignored.
  ASSERT_TRUE(s.man().DeserializeSaveSlot(image.data()));
  EXPECT_EQ(s.data().m_lanCutPoint, 0);
  EXPECT_EQ(s.data().m_revivalCount[1], 8);  // kept
  EXPECT_EQ(s.data().m_revivalCount[0], 0);
  EXPECT_EQ(s.data().GetLocalPlayerGameData()->param.Soul, 4321);
  EXPECT_EQ(s.links.setFlags, (std::vector<tl_int32>{11217060, 11217070, 11217080, 11217090}));
}

TEST(GameDataSlot, DamagedImagesLeaveTheGameDataAsItWas) {
  Image image;
  {
    Scoped s;
    Populate(s.data());
    image = Write(s.man());
  }
  Scoped s;
  s.data().GetLocalPlayerGameData()->param.Soul = 77;
  s.data().m_revivalCount[0] = 9;
  // Cut inside the game data, inside the event flags and before the revival counters.
  const tl_uint32 cuts[] = {200, static_cast<tl_uint32>(Word(image, 52)) + 3,
                            static_cast<tl_uint32>(Word(image, 76) + Word(image, 80)) + 20};
  for (tl_uint32 cut : cuts) {
    EXPECT_FALSE(s.man().DeserializeSaveSlot(image.data(), cut)) << cut;
    EXPECT_EQ(s.data().GetLocalPlayerGameData()->param.Soul, 77) << cut;
    EXPECT_EQ(s.data().m_revivalCount[0], 9) << cut;
  }
}

TEST(GameDataSlot, ContentReachingTheDigestFailsTheSave) {
  Scoped s;
  s.links.hasChrMan = true;
  s.links.liveChr.assign(4, 1);
  const Image small = Write(s.man());
  // The content ends after the network section and the 28 bytes that follow it.
  const tl_int32 end = Word(small, 76) + Word(small, 80) + 28;
  // A world image that makes the content end 6 bytes into the digest: the save fails
  // instead of having its last bytes replaced by the digest.
  s.links.liveChr.assign(4 + (GameMan::kSlotContentCapacity + 6 - static_cast<tl_uint32>(end)), 1);
  Image image(GameMan::kSlotImageSize, 0);
  EXPECT_FALSE(s.man().SerializeSaveSlot(image.data()));
  for (tl_uint32 i = GameMan::kSlotContentCapacity; i < GameMan::kSlotImageSize; ++i) ASSERT_EQ(image[i], 0) << i;
  // Ending exactly at the digest fits.
  s.links.liveChr.assign(4 + (GameMan::kSlotContentCapacity - static_cast<tl_uint32>(end)), 1);
  EXPECT_TRUE(s.man().SerializeSaveSlot(image.data()));
}

TEST(GameDataSlot, ProfileEntryThroughTheOptionSave) {
  Scoped s;
  s.man().saveSlotIndex = 0;
  s.data().GetOptionData()->bytes[1] = 3;
  s.data().m_grade = 6;
  tl_uint8 buffer[4 + 16 + NS_ZARN::ProfileSummary::kSavedSize + 5 + 178];
  TLIO::TLMemoryOutputStream out(buffer, sizeof buffer);
  ASSERT_TRUE(s.links.WriteOptionData(0x42, out));
  out.Close();
  EXPECT_EQ(buffer[0], 19);
  EXPECT_EQ(buffer[5], 3);
  // One byte short does not fit.
  TLIO::TLMemoryOutputStream shortOut(buffer, sizeof buffer - 1);
  EXPECT_FALSE(s.links.WriteOptionData(0x42, shortOut));
}

// Every slot carries a copy of the profile entry's own values (the option bytes, the
// grade) before the digest; a restore takes the newest copy back. The copy's time moves
// only with its values, so an unchanged game writes the same image.
TEST(GameDataSlot, TheProfileCopyGoesWithTheSlotAndComesBackWhenNewer) {
  using NS_ZARN::OptionData;
  Image image, older, changed;
  {
    Scoped s;
    s.data().GetOptionData()->bytes[OptionData::kHudVisible] = 0;
    s.data().GetOptionData()->bytes[OptionData::kBrightness] = 8;
    s.data().m_grade = 3;
    image = Write(s.man());
    EXPECT_EQ(Write(s.man()), image);
    s.data().GetOptionData()->bytes[OptionData::kBrightness] = 9;
    changed = Write(s.man());
    EXPECT_NE(changed, image);
  }
  const tl_uint32 at = GameMan::kProfileCopyOffset;
  EXPECT_EQ(Word(image, at), 0x59504350);  // "PCPY"
  EXPECT_EQ(Word(image, at + 4), 20);      // 16 option bytes and the grade
  for (tl_uint32 i = GameMan::kSlotImageSize - 16; i < GameMan::kSlotImageSize; ++i) ASSERT_EQ(image[i], 0) << i;
  older = image;
  std::fill(older.begin() + at, older.begin() + at + GameMan::kProfileCopySize, 0);
  Image longer = image;
  PutWord(longer, at + 4, 200);
  Image clamped = changed;
  clamped[at + 16 + OptionData::kBrightness] = 200;

  struct Case {
    const char* name;
    const Image* image;
    bool taken;
    tl_uint8 brightness;
  };
  const Case cases[] = {
      {"a copy", &image, true, 8},
      {"a slot written before copies were kept", &older, false, 5},
      {"a copy longer than its room", &longer, false, 5},
      {"a value out of range, brought into it", &clamped, true, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scoped s;
    tl_uint64 newest = 0;
    EXPECT_EQ(s.man().TakeProfileCopy(c.image->data(), &newest), c.taken);
    EXPECT_EQ(s.data().GetOptionData()->bytes[OptionData::kBrightness], c.brightness);
    EXPECT_EQ(s.data().GetOptionData()->bytes[OptionData::kHudVisible], c.taken ? 0 : 1);
    EXPECT_EQ(s.data().m_grade, c.taken ? 3 : 0);
    EXPECT_EQ(newest != 0, c.taken);
  }
  // The newer copy wins whichever slot comes first; an older one changes nothing after it.
  Scoped s;
  tl_uint64 newest = 0;
  ASSERT_TRUE(s.man().TakeProfileCopy(changed.data(), &newest));
  EXPECT_FALSE(s.man().TakeProfileCopy(image.data(), &newest));
  EXPECT_EQ(s.data().GetOptionData()->bytes[OptionData::kBrightness], 9);
}

// The harness's seeds: a slot of the real game data and a profile entry, as the writers
// make them (GW_WRITE_CORPUS=1 writes them).
TEST(GameDataSlot, CorpusSeedsAreTheWritersImages) {
  const std::filesystem::path dir =
      std::filesystem::path(GW_SOURCE_DIR) / "Source/Sys/GameMan/fuzz/corpus/gw_gameman_slot";
  const bool write = std::getenv("GW_WRITE_CORPUS") != nullptr;
  Scoped s;
  Populate(s.data());
  s.data().m_ownBloodStainPresent = 1;
  Image slot = Write(s.man());
  slot.resize(static_cast<size_t>(Word(slot, 76) + Word(slot, 80) + 28));
  Image profile(4 + 16 + NS_ZARN::ProfileSummary::kSavedSize + 5 + 178);
  TLIO::TLMemoryOutputStream out(profile.data(), static_cast<tl_uint32>(profile.size()));
  ASSERT_TRUE(s.links.WriteOptionData(1, out));
  out.Close();
  for (const auto& [name, image] : {std::pair<const char*, const Image&>{"gamedata-v57", slot},
                                    std::pair<const char*, const Image&>{"profile-v19", profile}}) {
    const std::string file = (dir / name).string();
    if (write) std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    std::ifstream in(file, std::ios::binary);
    const Image stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(image, stored) << file << " differs from the writer's image (GW_WRITE_CORPUS=1 writes it)";
  }
  // The slot seed reads back whole.
  slot.resize(GameMan::kSlotImageSize, 0);
  EXPECT_TRUE(s.man().DeserializeSaveSlot(slot.data()));
}

}  // namespace gamemantest_gamedata
