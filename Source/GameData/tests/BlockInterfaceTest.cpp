/*
 * Checks what the game-data blocks share through IGameDataElem: a fixed saved size, and a Write
 * and Read that return false on a short stream. A table of blocks is driven through the interface
 * pointer with MemoryOut and MemoryIn standing in for the save stream. The last test counts calls
 * to show that writing stops at the piece that failed.
 */
#include <gtest/gtest.h>

#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/FaceData.h"
#include "Source/GameData/GestureData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/GameData/tests/GameDataTestSupport.h"

using namespace NS_ZARN;
using gamedatatest::MemoryIn;
using gamedatatest::MemoryOut;

namespace blockinterfacetest {

// Overrides just the two pure stream methods, so the debug page calls reach the interface's own
// versions.
class Plain : public IGameDataElem {
 public:
  bool Write(TLIO::TLOutputStream&) override { return true; }
  bool Read(TLIO::TLInputStream&, tl_int32) override { return true; }
};

TEST(GameDataElem, DebugPagesOfTheInterfaceDoNothing) {
  Plain p;
  p.CreateDebugMenu(nullptr);
  p.DestroyDebugMenu();
  MemoryOut out;
  EXPECT_TRUE(p.Write(out));
  EXPECT_EQ(0, out.calls);
}

// Each block's saved size, and a stream that takes one byte less at some point ends the
// write at that call with false.
TEST(GameDataElem, AShortStreamEndsTheWriteAtThatPiece) {
  PlayerGameData local(true);
  PlayerGameData remote(false);
  RepositoryData box;
  GestureGameData gestures;
  GestureEquipData gestureSlots;
  FaceData face;
  EquipMagicData magic(nullptr);
  EquipItemData quick(nullptr);
  const struct {
    const char* name;
    IGameDataElem* block;
    size_t size;
  } cases[] = {{"equipment", &local.equipGameData, 57704},
               {"remote equipment", &remote.equipGameData, 57672},
               {"item box", &box, 65540},
               {"gestures", &gestures, 64},
               {"gesture slots", &gestureSlots, 32},
               {"face", &face, 148},
               {"magic", &magic, 100},
               {"quick items", &quick, 24}};
  for (const auto& c : cases) {
    MemoryOut full;
    ASSERT_TRUE(c.block->Write(full)) << c.name;
    EXPECT_EQ(c.size, full.bytes.size()) << c.name;
    // The cuts cover a stream that takes nothing, one that ends inside the first word, one that
    // ends halfway and one that lacks the last byte.
    for (size_t cut : {size_t{0}, size_t{3}, c.size / 2, c.size - 1}) {
      MemoryOut part(cut);
      EXPECT_FALSE(c.block->Write(part)) << c.name << " " << cut;
      EXPECT_EQ(cut, part.bytes.size()) << c.name;
    }
    MemoryIn in(full.bytes);
    EXPECT_TRUE(c.block->Read(in, 58)) << c.name;
    // One missing byte at the end must be enough to make Read fail.
    std::vector<std::uint8_t> shorter(full.bytes.begin(), full.bytes.end() - 1);
    MemoryIn cutIn(shorter);
    EXPECT_FALSE(c.block->Read(cutIn, 58)) << c.name;
  }
}

TEST(GameDataElem, AStreamThatTakesPartOfAPieceGetsNoFurtherCall) {
  PlayerGameData local(true);
  // The slot indices (80 bytes) go first: a stream taking 40 sees one call only.
  MemoryOut part(40);
  EXPECT_FALSE(local.equipGameData.Write(part));
  EXPECT_EQ(1, part.calls);
  // The inventory's entries are one piece after its three words.
  MemoryOut inInventory(80 + 108 + 12 + 100);
  EXPECT_FALSE(local.equipGameData.Write(inInventory));
  // One call writes the slot indices, three the next 108 bytes and three the inventory's words.
  // The eighth is the entries piece, which ends after 100 bytes.
  EXPECT_EQ(1 + 3 + 3 + 1, inInventory.calls);
}

}  // namespace blockinterfacetest
