/*
 * Checks the byte image that GameMan::SerializeSaveSlot writes and the state that
 * DeserializeSaveSlot restores from it. FillPlayed sets up a manager and its fake companions,
 * Write turns them into an image, and LayoutOf finds the sections through the header, so a test
 * can compare bytes or damage a chosen field with PutWord. Read tests write in one ScopedGameMan,
 * let it end and read in a fresh one, so that the image carries the state across. The last test
 * compares such images with the stored fuzz seeds, and rewrites those files first when
 * GW_WRITE_CORPUS is set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Source/Sys/GameMan/tests/GameManFakes.h"

namespace gamemantest_slot {

using NS_ZARN::GameMan;
using gamemantest::ScopedGameMan;

typedef std::vector<tl_uint8> Image;

// Reads four bytes, lowest first, at any alignment. The top byte is widened to unsigned before its
// shift, so a value of 0x80 or more does not shift into the sign bit of an int. The caller keeps
// offset + 3 inside the image, since operator[] does not check.
tl_int32 Word(const Image& image, tl_uint32 offset) {
  return static_cast<tl_int32>(image[offset] | image[offset + 1] << 8 | image[offset + 2] << 16 |
                               static_cast<tl_uint32>(image[offset + 3]) << 24);
}

// The inverse of Word: 57 becomes the bytes 39 00 00 00. Going through unsigned makes the shifts
// of a negative value well defined.
void PutWord(Image& image, tl_uint32 offset, tl_int32 value) {
  for (int i = 0; i < 4; ++i) image[offset + i] = static_cast<tl_uint8>(static_cast<tl_uint32>(value) >> (8 * i));
}

Image Write(GameMan& m) {
  // The 0xEE fill marks bytes the writer leaves alone, so a zero found later was really written.
  // The check below is an EXPECT because a gtest ASSERT cannot be used in a function that returns
  // a value.
  Image image(GameMan::kSlotImageSize, 0xEE);
  EXPECT_TRUE(m.SerializeSaveSlot(image.data()));
  return image;
}

// A played game in the own world with something in every section.
void FillPlayed(GameMan& m, gamemantest::FakeLinks& links) {
  links.hasPlayer = true;
  links.hasChrMan = links.hasObjMan = true;
  // The state sizes, 6 and 4 bytes, fix the offsets used by the tests below: the world-state
  // section is 4 + 6 + 4 + 4 = 18 bytes, with the object size at its byte 10.
  links.liveChr = {0x43, 0x48, 0x52, 0x20, 1, 2};
  links.liveObj = {0x4F, 0x42, 0x4A, 0x20};
  links.data.eventFlags[3] = 0x81;
  links.data.stateByte = 2;
  links.data.netFlag = 1;
  links.data.netBlock[31] = 0x5A;
  links.data.extraByte = 1;
  links.data.extraInt = 250;
  links.data.extra2Wide = 0x1122334455667788ull;
  links.data.extra2Narrow = 0x99AABBCC;
  links.dlcPresent = true;
  m.resumeMapUid = 0x0A020000;
  m.SetResume(Vec4{1.5f, 2.5f, -3.0f, 1.0f}, Vec4{0.0f, 0.7f, 0.0f, 0.0f});
  m.oneShotFlag = 1;
  m.keptPos = Vec4{10, 20, 30, 1};
  m.keptDir = Vec4{0, -1, 0, 0};
  m.startAtReturnPoint = 1;
  m.returnPointEntityId = 1012345;
  m.returnPointOverrideId = 1019999;
  m.SetSaveValue(4321);
}

// The offset and size of each section as the header gives them.
struct Layout {
  // Offsets count from the start of the image. The index order is game data, event flags, world
  // states, kept positions, net block.
  tl_int32 offset[5];
  tl_int32 size[5];
};

Layout LayoutOf(const Image& image) {
  Layout l;
  for (int i = 0; i < 5; ++i) {
    // The first section's offset and size are words 3 and 4; the others are pairs from word 13 on.
    // Section 4 gives 13 + 2 * 3 = 19, so the header ends after word 20, at byte 84.
    const int word = i == 0 ? 3 : 13 + 2 * (i - 1);
    l.offset[i] = Word(image, word * 4);
    l.size[i] = Word(image, (word + 1) * 4);
  }
  return l;
}

TEST(SaveSlotWrite, HeaderAndSections) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  FillPlayed(m, scope.links);
  const Image image = Write(m);
  EXPECT_EQ(57, Word(image, 0));
  EXPECT_EQ(0x0A020000, Word(image, 4));
  EXPECT_EQ(0x1234, Word(image, 8));  // the game data's word
  // These eight words lie between the first section's pair and the pairs of the other four; the
  // expected values are the fakes' own.
  for (int w = 5; w <= 12; ++w) EXPECT_EQ(1000 + w, Word(image, w * 4));
  const Layout l = LayoutOf(image);
  const tl_int32 sizes[5] = {gamemantest::kGameDataSize, gamemantest::kEventFlagBytes + 1, 4 + 6 + 4 + 4, 80,
                             4 + gamemantest::kNetBlockBytes};
  // Sections follow each other without gaps from the end of the header, so the expected offset is
  // a running sum. After the loop it stands at the end of the last section, where the tail begins.
  tl_int32 offset = 84;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(offset, l.offset[i]) << "section " << i;
    EXPECT_EQ(sizes[i], l.size[i]) << "section " << i;
    offset += sizes[i];
  }
  // The game data saw the save value; the world states are the live ones.
  EXPECT_EQ(4321, Word(image, 84 + 21));
  EXPECT_EQ(6, Word(image, l.offset[2]));
  EXPECT_EQ(0x43, image[l.offset[2] + 4]);
  EXPECT_EQ(4, Word(image, l.offset[2] + 10));
  // Kept positions: the resume record with its explicit fields, then the kept position.
  const tl_int32 k = l.offset[3];
  // Bytes 0 to 31 hold the position and the direction. The gaps at 33 to 35 and 42 to 47 must be
  // zero rather than 0xEE, which shows that the writer fills them. The kept position and direction
  // take the last 32 of the 80 bytes.
  EXPECT_EQ(1, image[k + 32]);
  for (int i = 33; i < 36; ++i) EXPECT_EQ(0, image[k + i]);
  EXPECT_EQ(0x0A020000, Word(image, k + 36));
  EXPECT_EQ(0, image[k + 40]);  // applyResume
  EXPECT_EQ(1, image[k + 41]);  // oneShotFlag
  for (int i = 42; i < 48; ++i) EXPECT_EQ(0, image[k + i]);
  // The tail: two game-data values, the return point, discard, 12 bytes, the content byte.
  tl_int32 t = offset;
  EXPECT_EQ(1, image[t]);
  EXPECT_EQ(250, Word(image, t + 1));
  EXPECT_EQ(1, image[t + 5]);
  EXPECT_EQ(1012345, Word(image, t + 6));
  EXPECT_EQ(1019999, Word(image, t + 10));
  EXPECT_EQ(0, image[t + 14]);
  // The wide value is stored low half first, so the word here is the lower half of
  // 0x1122334455667788. The narrow value takes the next four bytes after its eight, up to byte 26.
  EXPECT_EQ(0x55667788, Word(image, t + 15));
  EXPECT_EQ(1, image[t + 27]);
  EXPECT_EQ(0xEE, image[t + 28]);  // after the last section the buffer stays as it was
}

// With no resume map set, the writer picks the start map and a matching return point from
// newGameInArea18. The area is the map's top byte: 0x12 is 18 and goes with 1812100, 0x0A is 10
// and goes with 1022100.
TEST(SaveSlotWrite, NewGameStartMap) {
  struct Case {
    tl_uint8 area18;
    tl_int32 map;
    tl_int32 returnPoint;
  };
  const Case cases[] = {{1, 0x12010000, 1812100}, {0, 0x0A020000, 1022100}};
  for (const Case& c : cases) {
    ScopedGameMan scope;
    GameMan& m = scope.man();
    m.newGameInArea18 = c.area18;
    const Image image = Write(m);
    EXPECT_EQ(c.map, Word(image, 4));
    EXPECT_EQ(c.returnPoint, m.returnPointEntityId);
    // The game data's copy shows an order the writer must keep: the return point is chosen before
    // the game data is serialized, or the old value would be stored here.
    EXPECT_EQ(c.returnPoint, Word(image, 84 + 16));  // as the game data wrote it
    // Without world managers both state sizes are 0.
    const Layout l = LayoutOf(image);
    // Two size words of 0 and no state bytes: 4 + 4 = 8.
    EXPECT_EQ(8, l.size[2]);
    EXPECT_EQ(0, Word(image, l.offset[2]));
  }
}

TEST(SaveSlotWrite, WhileVisitingStoresTheKeptMapAndStates) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  FillPlayed(m, scope.links);
  m.inOwnWorld = 0;
  m.keptMapUid = 0x0F010000;
  const tl_uint8 chr[3] = {7, 7, 7};
  // FillPlayed also left live states of 6 and 4 bytes in the fakes. The 3 bytes stored here must
  // win while visiting, and as no object state was stored, its size must be 0 and not 4.
  m.StoreChrState(true, 3, chr);
  const Image image = Write(m);
  EXPECT_EQ(0x0F010000, Word(image, 4));
  const Layout l = LayoutOf(image);
  EXPECT_EQ(4 + 3 + 4, l.size[2]);
  EXPECT_EQ(3, Word(image, l.offset[2]));
  EXPECT_EQ(7, image[l.offset[2] + 6]);
  EXPECT_EQ(0, Word(image, l.offset[2] + 7));
  EXPECT_EQ(1, image[84 + 20]);  // saved while visiting, as the game data wrote it
}

// Each condition is switched on alone and undone before the next. The success at the end shows
// that these conditions, and not some other part of the setup, caused the refusals.
TEST(SaveSlotWrite, Refusals) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  Image image(GameMan::kSlotImageSize, 0xEE);
  EXPECT_FALSE(m.SerializeSaveSlot(nullptr));
  m.saveBlockA = 1;
  EXPECT_FALSE(m.SerializeSaveSlot(image.data()));
  m.saveBlockA = 0;
  m.saveBlockB = 1;
  EXPECT_FALSE(m.SerializeSaveSlot(image.data()));
  m.saveBlockB = 0;
  scope.links.eventState = false;
  EXPECT_FALSE(m.SerializeSaveSlot(image.data()));
  // A write that had begun would have put the version, 57, in this byte.
  EXPECT_EQ(0xEE, image[0]);
  scope.links.eventState = true;
  EXPECT_TRUE(m.SerializeSaveSlot(image.data()));
}

TEST(SaveSlotWrite, TheProgramWithoutCompanionsRefuses) {
  GameMan::SetLinks(nullptr);
  GameMan::Create();
  Image image(GameMan::kSlotImageSize, 0);
  EXPECT_FALSE(GameMan::GetInstance()->SerializeSaveSlot(image.data()));
  // A valid version, so that the read is not turned away for its version word.
  PutWord(image, 0, 57);
  EXPECT_FALSE(GameMan::GetInstance()->DeserializeSaveSlot(image.data()));
  EXPECT_FALSE(GameMan::GetInstance()->RequestSlotSave(0, 0, 0));
  GameMan::Destroy();
}

TEST(SaveSlotRead, Version57RoundTrip) {
  Image image;
  // Copied out because the first scope's links end with their block, while the comparison comes
  // after the read.
  gamemantest::FakeData written;
  {
    ScopedGameMan scope;
    FillPlayed(scope.man(), scope.links);
    image = Write(scope.man());
    written = scope.links.data;
  }
  ScopedGameMan scope;
  GameMan& m = scope.man();
  // Stale values that the read has to clear; without them the zero checks below would prove
  // nothing.
  m.SetSaveValue(5);
  m.SetVisitValue(6);
  m.discardWorldStates = 1;
  ASSERT_TRUE(m.DeserializeSaveSlot(image.data()));
  EXPECT_EQ(1, scope.links.readsCommitted);
  EXPECT_EQ(0x0A020000, m.resumeMapUid);
  EXPECT_EQ(2.5f, m.resumePos.y);
  EXPECT_EQ(0.7f, m.resumeDir.y);
  EXPECT_EQ(1, m.hasResume);
  // The image holds 0 for this field, as the write test shows, so the reader sets it itself for a
  // game saved in the own world.
  EXPECT_EQ(1, m.applyResume);
  EXPECT_EQ(1, m.oneShotFlag);
  EXPECT_EQ(0, m.startAtKeptPos);
  EXPECT_EQ(30.0f, m.keptPos.z);
  EXPECT_EQ(-1.0f, m.keptDir.y);
  EXPECT_EQ(1, m.startAtReturnPoint);
  EXPECT_EQ(1012345, m.returnPointEntityId);
  EXPECT_EQ(1019999, m.returnPointOverrideId);
  EXPECT_EQ(0, m.discardWorldStates);
  EXPECT_EQ(1, m.savedDlcFlag);
  EXPECT_EQ(0, m.saveValueSet);
  EXPECT_EQ(0, m.visitValueSet);
  tl_int32 size = 0;
  const tl_uint8* chr = static_cast<const tl_uint8*>(m.GetChrState(true, &size));
  ASSERT_EQ(6, size);
  EXPECT_EQ(2, chr[5]);
  EXPECT_EQ(4, m.ownObjStateSize);
  // The companions got their blocks back.
  const gamemantest::FakeData& read = scope.links.data;
  EXPECT_EQ(0x81, read.eventFlags[3]);
  EXPECT_EQ(2, read.stateByte);
  EXPECT_EQ(0x5A, read.netBlock[31]);
  EXPECT_EQ(250, read.extraInt);
  EXPECT_EQ(written.extra2Wide, read.extra2Wide);
  EXPECT_EQ(written.extra2Narrow, read.extra2Narrow);
  // The save value comes back through the game data, while the manager's own saveValueSet flag is
  // cleared.
  EXPECT_EQ(4321u, read.readValue);
  EXPECT_TRUE(scope.links.setFlags.empty());
}

// The counterpart of the round trip: the resume record is still restored, but applyResume stays 0
// and startAtKeptPos is raised in its place.
TEST(SaveSlotRead, SavedWhileVisitingStartsAtTheKeptPosition) {
  Image image;
  {
    ScopedGameMan scope;
    FillPlayed(scope.man(), scope.links);
    scope.man().inOwnWorld = 0;
    scope.man().keptMapUid = 0x0F010000;
    image = Write(scope.man());
  }
  ScopedGameMan scope;
  GameMan& m = scope.man();
  ASSERT_TRUE(m.DeserializeSaveSlot(image.data()));
  EXPECT_EQ(1, m.hasResume);
  EXPECT_EQ(0, m.applyResume);
  EXPECT_EQ(1, m.startAtKeptPos);
}

// Writes a version-53 image by hand: no discard byte, no 12 game-data bytes, no
// content byte.
Image Version53Image(tl_int32 chrSize) {
  Image image;
  {
    ScopedGameMan scope;
    FillPlayed(scope.man(), scope.links);
    image = Write(scope.man());
  }
  PutWord(image, 0, 53);
  const Layout l = LayoutOf(image);
  // Changes the size word only and moves no bytes. The 6 that callers pass equals the state
  // FillPlayed made, so the object state still follows at the right place.
  PutWord(image, l.offset[2], chrSize);
  // 5 bytes for the two game-data values and 9 for the return point flag and its two ids. The fill
  // therefore starts at tail byte 14, the discard byte.
  const tl_uint32 tail = static_cast<tl_uint32>(l.offset[4] + l.size[4]) + 5 + 9;
  // Drop the discard byte and what follows; fill with what a reader must not take.
  std::fill(image.begin() + tail, image.end(), 0x7F);
  return image;
}

TEST(SaveSlotRead, Version53SkipsTheNewerSections) {
  const Image image = Version53Image(6);
  ScopedGameMan scope;
  GameMan& m = scope.man();
  // Opposite expectations: the companion's value must survive because nothing is read into it,
  // while savedDlcFlag must fall back to 0.
  scope.links.data.extra2Narrow = 0xDEAD;
  m.savedDlcFlag = 1;
  ASSERT_TRUE(m.DeserializeSaveSlot(image.data()));
  EXPECT_EQ(0, m.savedDlcFlag);
  EXPECT_EQ(0xDEADu, scope.links.data.extra2Narrow);
  // The filler in the discard position is not zero, so a reader that took it would have dropped
  // this state.
  EXPECT_EQ(6, m.ownChrStateSize);
  EXPECT_EQ(1019999, m.returnPointOverrideId);
  EXPECT_EQ((std::vector<tl_int32>{11217060, 11217070, 11217080, 11217090}), scope.links.setFlags);
  // Without an active event flag manager no flag is set.
  ScopedGameMan other;
  other.links.flagManActive = false;
  ASSERT_TRUE(other.man().DeserializeSaveSlot(image.data()));
  EXPECT_TRUE(other.links.setFlags.empty());
}

TEST(SaveSlotRead, DiscardByteDropsTheWorldStates) {
  Image image;
  {
    ScopedGameMan scope;
    FillPlayed(scope.man(), scope.links);
    scope.man().discardWorldStates = 1;
    image = Write(scope.man());
  }
  ScopedGameMan scope;
  GameMan& m = scope.man();
  const tl_uint8 old[2] = {1, 2};
  // An older stored state, so the test shows that discarding also clears what the manager held
  // before the read and does not just skip the image's states.
  m.StoreChrState(true, 2, old);
  ASSERT_TRUE(m.DeserializeSaveSlot(image.data()));
  EXPECT_FALSE(m.HasChrState(true));
  EXPECT_FALSE(m.HasObjState(true));
  EXPECT_EQ(0, m.discardWorldStates);
}

TEST(SaveSlotRead, DamagedImagesFailAndChangeNothing) {
  Image good;
  {
    ScopedGameMan scope;
    FillPlayed(scope.man(), scope.links);
    good = Write(scope.man());
  }
  const Layout l = LayoutOf(good);
  struct Case {
    const char* name;
    Image image;
  };
  std::vector<Case> cases;
  cases.push_back({"version 58", good});
  PutWord(cases.back().image, 0, 58);
  cases.push_back({"game data tag", good});
  // Byte 84 is the first byte of the game data. Flipping all its bits makes it differ whatever it
  // held.
  cases.back().image[84] ^= 0xFF;
  cases.push_back({"state longer than the rest", good});
  // Still positive as a signed number, so a check for negative sizes would not catch it; the size
  // has to be compared with the bytes left.
  PutWord(cases.back().image, static_cast<tl_uint32>(l.offset[2]), 0x70000000);
  cases.push_back({"object state longer than the rest", good});
  // Byte 10 of the section is the object size, after 4 + 6 bytes of character state. The character
  // state is valid here, so the failure comes after part of the section has been parsed and must
  // still leave no trace.
  PutWord(cases.back().image, static_cast<tl_uint32>(l.offset[2] + 10), GameMan::kSlotImageSize);
  for (const Case& c : cases) {
    ScopedGameMan scope;
    GameMan& m = scope.man();
    // Values that a partial read would overwrite. They must all be unchanged after the failure, so
    // the reader may store its results only once the whole image has proved good.
    const tl_uint8 kept[3] = {4, 5, 6};
    m.StoreChrState(true, 3, kept);
    m.saveValueSet = 1;
    m.returnPointEntityId = 42;
    m.hasResume = 0;
    const gamemantest::FakeData before = scope.links.data;
    EXPECT_FALSE(m.DeserializeSaveSlot(c.image.data())) << c.name;
    EXPECT_EQ(1, scope.links.readsAbandoned) << c.name;
    EXPECT_EQ(0, std::memcmp(&before, &scope.links.data, sizeof before)) << c.name;
    EXPECT_EQ(3, m.ownChrStateSize) << c.name;
    EXPECT_EQ(5, m.ownChrState[1]) << c.name;
    EXPECT_EQ(1, m.saveValueSet) << c.name;
    EXPECT_EQ(42, m.returnPointEntityId) << c.name;
    EXPECT_EQ(0, m.hasResume) << c.name;
    EXPECT_EQ(-1, m.resumeMapUid) << c.name;
  }
  // A short header: the image ends inside it.
  ScopedGameMan scope;
  // 40 bytes cover ten words of the 84-byte header.
  EXPECT_FALSE(scope.man().DeserializeSaveSlot(good.data(), 40));
  EXPECT_EQ(0, scope.links.readsCommitted);
  EXPECT_FALSE(scope.man().DeserializeSaveSlot(nullptr));
  // Without the event system state the read fails.
  scope.links.eventState = false;
  EXPECT_FALSE(scope.man().DeserializeSaveSlot(good.data()));
  EXPECT_EQ(-1, scope.man().resumeMapUid);
}

// The fuzz harness's seeds: images the writer makes, cut after their last section.
TEST(SaveSlotCorpus, SeedsAreTheWritersImages) {
  struct Seed {
    const char* name;
    bool visiting;
    tl_int32 version;
  };
  const Seed seeds[] = {{"played-v57", false, 57}, {"visiting-v57", true, 57}, {"played-v53", false, 53}};
  const std::filesystem::path dir =
      std::filesystem::path(GW_SOURCE_DIR) / "Source/Sys/GameMan/fuzz/corpus/gw_gameman_slot";
  const bool write = std::getenv("GW_WRITE_CORPUS") != nullptr;
  for (const Seed& seed : seeds) {
    Image image = seed.version == 53 ? Version53Image(6) : Image();
    if (seed.version != 53) {
      ScopedGameMan scope;
      FillPlayed(scope.man(), scope.links);
      scope.man().inOwnWorld = seed.visiting ? 0 : 1;
      image = Write(scope.man());
    }
    const Layout l = LayoutOf(image);
    // The tail is 28 bytes. In the version 53 seed its last 14 are the 0x7F filler.
    image.resize(static_cast<size_t>(l.offset[4] + l.size[4] + 28));
    const std::string file = (dir / seed.name).string();
    if (write) {
      std::filesystem::create_directories(dir);
      // The temporary stream is closed at the end of this statement, so the read below sees the
      // complete file.
      std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    }
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that
    // cannot be opened gives an empty vector, and the comparison fails.
    const Image stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(image, stored) << file << " differs from the writer's image (GW_WRITE_CORPUS=1 writes it)";
    // Each seed reads back.
    image.resize(GameMan::kSlotImageSize, 0);
    ScopedGameMan scope;
    EXPECT_TRUE(scope.man().DeserializeSaveSlot(image.data())) << seed.name;
  }
}

}  // namespace gamemantest_slot
