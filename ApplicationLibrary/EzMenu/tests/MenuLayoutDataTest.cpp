// The layout block walk over blocks written by tools/menulayout: what the walk leaves
// visible, the index, the views, and the damaged blocks it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"
#include "tools/menulayout/MenuLayoutWriter.h"

using EzMenu::DynamicUI::MenuLayoutChunk;
using EzMenu::DynamicUI::MenuLayoutData;
using EzMenu::DynamicUI::MenuLayoutView;

namespace {

// The tests below depend on the order of these statements: the shapes and the objects of "main"
// are reached by record number, so new entries belong after the existing ones of their kind. The
// two extra numbers on "blink" bring in the longer animation records, and XTRA is a chunk type the
// walk does not know.
const char kLayout[] = R"(
texture tex_a second_a
texture tex_b second_b
shape bg MonoRect i16:0 i16:0 i16:1280 i16:720 u8:1 pad:2 u8:1 i32:0 col:FF102030
shape spr Sprite i16:0 i16:0 i16:64 i16:64 i16:0 i16:0 i16:64 i16:64 u16:1 u8:0 u8:0 i32:0 col:80808080
shape mask0 Mask i16:0 i16:0 i16:10 i16:10 u32:0 i8:1 pad:10
shape mask1 Mask i16:0 i16:0 i16:10 i16:10 str:maskname i8:1 pad:10
shape txt Text i16:0 i16:0 i16:100 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:0 i32:0 str:Hello
shape coll DialogCollect u16:2 u16:0 u16:1
control st Static
control btn Button u32:7
dialog main bg st 0 0 1280 720 0 65535 65535 65535 65535
object title txt st
object icon spr btn
object m mask0 st
dialog sub coll st 10 20 30 40 0 1 65535 65535 65535
object m2 mask1 st
anim blink 30 0 0 0 5 6
track 2
key 0 1 0 i16:0 pad:2 u8:255
key 30 2 0 i16:0 pad:2 u8:0 ease 0.25 0 0.75 1
anim slide 20 4 4 4
track 0
key 0 0 1 i16:10 i16:0
scene open 30
strack main
skey 0 30 1 1 0 0
chunk XTRA u32:1 u32:2
)";

// EXPECT rather than ASSERT, because a function returning a value cannot use the ASSERT macros.
std::vector<std::uint8_t> Write(const std::string& text) {
  const gwtools::MenuLayoutResult result = gwtools::WriteMenuLayout(text);
  EXPECT_TRUE(result.ok) << result.error;
  return result.bytes;
}

// Overwrites four bytes in little-endian order, lowest byte first. The caller must keep at + 3
// inside the block.
void Put32(std::vector<std::uint8_t>& b, tl_uint32 at, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Reads a string by its offset in the pool and narrows each 16-bit unit to char, which is enough
// for the plain ASCII names used here.
std::string Text(const MenuLayoutData& data, tl_uint32 offset) {
  std::string out;
  const auto s = data.GetString(offset);
  for (tl_uint32 i = 0; i < s.GetLength(); ++i) out += static_cast<char>(s.GetUnit(i));
  return out;
}

}  // namespace

TEST(MenuLayoutWalk, MarksTheBlockClearsRuntimeWordsAndIndexesTheSameTwice) {
  // Parse writes into the block it is given, so an untouched copy is kept for the byte comparison.
  std::vector<std::uint8_t> bytes = Write(kLayout);
  const std::vector<std::uint8_t> original = bytes;
  MenuLayoutData data;
  ASSERT_TRUE(data.Parse(bytes.data(), static_cast<tl_uint32>(bytes.size())));
  EXPECT_EQ(0, std::memcmp(bytes.data(), "drb\0", 4));
  ASSERT_EQ(2u, data.GetDialogCount());
  const tl_uint32 objects = data.GetChunkStart(MenuLayoutChunk::kDlgo);
  // Object records are 32 bytes long and the runtime word sits at offset 12; in dialog records it
  // has the same offset.
  for (tl_uint32 i = 0; i < data.GetChunkCount(MenuLayoutChunk::kDlgo); ++i)
    EXPECT_EQ(0u, MenuLayoutView(bytes.data(), bytes.size(), objects + i * 32).U32(12));
  for (tl_uint32 i = 0; i < data.GetDialogCount(); ++i) EXPECT_EQ(0u, data.GetDialog(i).U32(12));
  // The writer puts a marker in the runtime words; nothing else changed.
  tl_uint32 changed = 0;
  for (std::size_t i = 4; i < bytes.size(); ++i) changed += bytes[i] != original[i];
  // Four objects and two dialogs have one runtime word of four bytes each, 24 bytes in all. The
  // exact count works only because no byte of the writer's marker is 0 to begin with. The first
  // four bytes are left out because the tag changes as well.
  EXPECT_EQ(4u * (4 + 2), changed);

  MenuLayoutData again;
  const std::vector<std::uint8_t> walked = bytes;
  // A walked block must be accepted again and stay as it is, byte for byte, with the same index.
  ASSERT_TRUE(again.Parse(bytes.data(), static_cast<tl_uint32>(bytes.size())));
  EXPECT_EQ(walked, bytes);
  for (int c = 0; c < static_cast<int>(MenuLayoutChunk::kCount); ++c) {
    const auto chunk = static_cast<MenuLayoutChunk>(c);
    EXPECT_EQ(data.GetChunkStart(chunk), again.GetChunkStart(chunk)) << c;
    EXPECT_EQ(data.GetChunkCount(chunk), again.GetChunkCount(chunk)) << c;
  }
}

TEST(MenuLayoutWalk, AnyFirstTagIsWalkedAsOffsetsAndReadsDrbAfterwards) {
  std::vector<std::uint8_t> bytes = Write(kLayout);
  std::memcpy(bytes.data(), "ABC\0", 4);
  MenuLayoutData data;
  ASSERT_TRUE(data.Parse(bytes.data(), static_cast<tl_uint32>(bytes.size())));
  EXPECT_EQ(0, std::memcmp(bytes.data(), "drb\0", 4));
  // The tag must not change how references are read: the name is still found as an offset into the
  // string pool.
  EXPECT_EQ("main", Text(data, data.GetDialog(0).U32(0)));
}

// The first chunk is the header whatever its tag: a pool or end tag there is not taken
// for a chunk, so the walk indexes the block as it does with "DRB", the first time and
// again once the tag reads "drb".
TEST(MenuLayoutWalk, TheFirstChunkIsTheHeaderWhateverItsTag) {
  const char kSmall[] = R"(
shape bg MonoRect i16:0 i16:0 i16:10 i16:10 u8:1 pad:2 u8:1 i32:0 col:FF102030
control st Static
dialog main bg st 0 0 10 10 0 65535 65535 65535 65535
object a bg st
)";
  // The same text walked under the tag the writer gives it is the yardstick for each replaced tag.
  std::vector<std::uint8_t> reference = Write(kSmall);
  MenuLayoutData expected;
  ASSERT_TRUE(expected.Parse(reference.data(), static_cast<tl_uint32>(reference.size())));
  // The explicit zero pads the three-letter tags to the four bytes that are copied.
  for (const char* tag : {"INTP", "ANIP", "SCDP", "END\0", "drb\0", "DRB\0"}) {
    std::vector<std::uint8_t> bytes = Write(kSmall);
    std::memcpy(bytes.data(), tag, 4);
    // The first walk sees the replaced tag, the second the "drb" that the first one left in the
    // block.
    for (int walk = 0; walk < 2; ++walk) {
      MenuLayoutData data;
      ASSERT_TRUE(data.Parse(bytes.data(), static_cast<tl_uint32>(bytes.size()))) << tag << walk;
      for (int c = 0; c < static_cast<int>(MenuLayoutChunk::kCount); ++c) {
        const auto chunk = static_cast<MenuLayoutChunk>(c);
        EXPECT_EQ(expected.HasChunk(chunk), data.HasChunk(chunk)) << tag << walk << " chunk " << c;
        EXPECT_EQ(expected.GetChunkStart(chunk), data.GetChunkStart(chunk)) << tag << walk << " chunk " << c;
        EXPECT_EQ(expected.GetChunkCount(chunk), data.GetChunkCount(chunk)) << tag << walk << " chunk " << c;
      }
    }
  }
  // A header whose size runs past the block is refused.
  std::vector<std::uint8_t> bytes = Write(kSmall);
  // The word at offset 4 is the header's size. The whole block's size placed there is too much,
  // since the header itself already takes up part of the block.
  Put32(bytes, 4, static_cast<tl_uint32>(bytes.size()));
  MenuLayoutData data;
  EXPECT_FALSE(data.Parse(bytes.data(), static_cast<tl_uint32>(bytes.size())));
}

TEST(MenuLayoutWalk, ServesRecordsThroughViews) {
  std::vector<std::uint8_t> bytes = Write(kLayout);
  MenuLayoutData data;
  ASSERT_TRUE(data.Parse(bytes.data(), static_cast<tl_uint32>(bytes.size())));
  // The unknown "XTRA" chunk was skipped by its size.
  EXPECT_EQ(2u, data.GetTextureCount());
  EXPECT_EQ(1, data.FindTextureIndex(u"tex_b"));
  // Names must match in full; "tex" is merely the beginning of both texture names.
  EXPECT_EQ(-1, data.FindTextureIndex(u"tex"));
  // Offsets in a dialog record: name at 0, shape at 4, first object at 36, then the rectangle as
  // four 16-bit numbers from 40 to 46.
  const MenuLayoutView sub = data.GetDialog(1);
  EXPECT_EQ("sub", Text(data, sub.U32(0)));
  EXPECT_EQ(10, sub.I16(40));
  EXPECT_EQ(40, sub.I16(46));
  // A record number past the count gives an empty view, which tests as false.
  EXPECT_FALSE(data.GetDialog(2));
  const MenuLayoutView object = data.Resolve(MenuLayoutChunk::kDlgo, sub.U32(36));
  EXPECT_EQ("m2", Text(data, object.U32(0)));
  // A Mask name of 0 stays "no name"; a given one is a string of the pool.
  const MenuLayoutView mainDialog = data.GetDialog(0);
  // The objects of a dialog lie one after another, so the third is two records of 32 bytes after
  // the first.
  const MenuLayoutView m = data.Resolve(MenuLayoutChunk::kDlgo, mainDialog.U32(36) + 2 * 32);
  // A shape is reached in two steps: the object's word at 4 leads to a SHAP record, and that
  // record's word at 4 leads to its data in SHPR.
  const MenuLayoutView shape = data.Resolve(MenuLayoutChunk::kShap, m.U32(4));
  EXPECT_EQ("Mask", Text(data, shape.U32(0)));
  EXPECT_EQ(0u, data.Resolve(MenuLayoutChunk::kShpr, shape.U32(4)).U32(8));
  const MenuLayoutView namedMask =
      data.Resolve(MenuLayoutChunk::kShpr, data.Resolve(MenuLayoutChunk::kShap, object.U32(4)).U32(4));
  EXPECT_EQ("maskname", Text(data, namedMask.U32(8)));
  // Colours come out as 0xAARRGGBB.
  const MenuLayoutView bg = data.Resolve(MenuLayoutChunk::kShpr, data.Resolve(MenuLayoutChunk::kShap, mainDialog.U32(4)).U32(4));
  EXPECT_EQ(0xFF102030u, bg.Colour(16));
  // 48-byte animation records: the second one lies 48 bytes after the first.
  EXPECT_EQ(48u, data.GetAnimationStride());
  EXPECT_EQ(data.GetAnimation(0).GetOffset() + 48, data.GetAnimation(1).GetOffset());
  EXPECT_EQ("slide", Text(data, data.GetAnimation(1).U32(0)));
  // The extension starts at offset 32, right after the short record; 5 is the first of blink's two
  // extra numbers.
  EXPECT_EQ(5, data.GetAnimation(0).I16(32));
  EXPECT_FALSE(data.GetAnimation(2));
  EXPECT_EQ("open", Text(data, data.GetScene(0).U32(0)));
  // Reads past the block answer 0.
  EXPECT_EQ(0u, MenuLayoutView(bytes.data(), bytes.size(), bytes.size() - 2).U32(0));
}

TEST(MenuLayoutWalk, DefaultSceneSlotsAndTheCloseSlotFromTheOpenSlot) {
  // 32769 is 0x8001: the top bit means reversed and the rest is scene 1. 32767 is an empty slot,
  // and a number beyond the two scenes, such as 2 or 9, counts as empty too.
  std::vector<std::uint8_t> bytes = Write(
      "shape n Null i16:0 i16:0 i16:1 i16:1\ncontrol st Static\n"
      "dialog a n st 0 0 1 1 1 32767 32769 2 0\n"  // slot 1 empty, slot 2 scene 1 reversed
      "dialog b n st 0 0 1 1 9 32767 0 0 0\n"      // slot 0 empty: slot 1 stays empty
      "scene s0 1\nscene s1 1\n");
  MenuLayoutData data;
  ASSERT_TRUE(data.Parse(bytes.data(), static_cast<tl_uint32>(bytes.size())));
  struct Case {
    tl_uint32 dialog, slot;
    bool present;
    tl_uint32 scene;
    bool reverse;
  };
  // In dialog a the close slot, 1, is empty and takes the scene of slot 0 reversed. Slot 3 names
  // scene 2, which does not exist. Slot 5 lies past the five slots of a record.
  const Case cases[] = {{0, 0, true, 1, false}, {0, 1, true, 1, true},  {0, 2, true, 1, true},
                        {0, 3, false, 0, false}, {0, 4, true, 0, false}, {1, 0, false, 0, false},
                        {1, 1, false, 0, false}, {0, 5, false, 0, false}};
  for (const Case& c : cases) {
    // Starting from values that no row expects together shows that the outputs are written on
    // refusal too, as scene 0 and not reversed.
    tl_uint32 scene = 99;
    bool reverse = true;
    EXPECT_EQ(c.present, data.GetDialogSceneSlot(data.GetDialog(c.dialog), c.slot, scene, reverse))
        << c.dialog << "/" << c.slot;
    EXPECT_EQ(c.scene, scene) << c.dialog << "/" << c.slot;
    EXPECT_EQ(c.reverse, reverse) << c.dialog << "/" << c.slot;
  }
}

TEST(MenuLayoutWalk, ShortRecordsWithoutTheExtensionAre32Bytes) {
  // Neither statement has the extra numbers, so the records keep their short form.
  std::vector<std::uint8_t> bytes = Write("anim a 10 0 0 0\nanim b 10 0 0 0\n");
  MenuLayoutData data;
  ASSERT_TRUE(data.Parse(bytes.data(), static_cast<tl_uint32>(bytes.size())));
  EXPECT_EQ(32u, data.GetAnimationStride());
  EXPECT_EQ(data.GetAnimation(0).GetOffset() + 32, data.GetAnimation(1).GetOffset());
}

TEST(MenuLayoutWalk, RefusesDamagedBlocksAndLeavesThemUntouched) {
  const std::vector<std::uint8_t> good = Write(kLayout);
  // The offsets to damage are taken from a walked copy; they hold for the unwalked block as well,
  // because the walk moves nothing.
  MenuLayoutData probe;
  std::vector<std::uint8_t> copy = good;
  ASSERT_TRUE(probe.Parse(copy.data(), static_cast<tl_uint32>(copy.size())));
  const tl_uint32 dlg = probe.GetChunkStart(MenuLayoutChunk::kDlg);
  const tl_uint32 dlgo = probe.GetChunkStart(MenuLayoutChunk::kDlgo);
  const tl_uint32 shap = probe.GetChunkStart(MenuLayoutChunk::kShap);
  const tl_uint32 shpr = probe.GetChunkStart(MenuLayoutChunk::kShpr);
  const tl_uint32 str = probe.GetChunkStart(MenuLayoutChunk::kStr);
  const tl_uint32 strSize = probe.GetChunkSize(MenuLayoutChunk::kStr);
  const tl_uint32 shprSize = probe.GetChunkSize(MenuLayoutChunk::kShpr);
  const tl_uint32 anik = probe.GetChunkStart(MenuLayoutChunk::kAnik);
  const tl_uint32 anip = probe.GetChunkStart(MenuLayoutChunk::kAnip);
  const tl_uint32 scdk = probe.GetChunkStart(MenuLayoutChunk::kScdk);
  // Shape records in order: bg, spr, mask0, mask1, txt, coll.
  const tl_uint32 mask1Block = probe.Resolve(MenuLayoutChunk::kShap, 3 * 8).U32(4);
  const tl_uint32 textBlock = probe.Resolve(MenuLayoutChunk::kShap, 4 * 8).U32(4);
  const tl_uint32 collBlock = probe.Resolve(MenuLayoutChunk::kShap, 5 * 8).U32(4);

  struct Damage {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> apply;
  };
  // Chunk starts point at the data behind the chunk header, so start - 12 is the chunk's size and
  // start - 8 its record count. Each entry damages one thing in an otherwise good block, so a
  // refusal can be put down to that one check.
  const std::vector<Damage> damages = {
      {"cut before END", [](auto& b) { b.resize(b.size() - 16); }},
      {"chunk past the block", [&](auto& b) { Put32(b, str - 12, 0x7FFFFFF0u); }},
      {"count beyond its chunk", [&](auto& b) { Put32(b, dlg - 8, 3); }},
      {"object run past DLGO", [&](auto& b) { Put32(b, dlg + 32, 5); }},
      {"reference off a record boundary", [&](auto& b) { Put32(b, dlgo + 4, 4); }},
      {"reference past its chunk", [&](auto& b) { Put32(b, dlg + 8, 16); }},
      {"string past the pool", [&](auto& b) { Put32(b, dlg, strSize); }},
      {"strings not terminated",
       [&](auto& b) {
         // Going in steps of two bytes, each zero unit becomes a 'y', so no string in the pool has
         // an end left.
         for (tl_uint32 i = str; i < str + strSize; i += 2) b[i] = b[i] == 0 && b[i + 1] == 0 ? 'y' : b[i];
       }},
      {"shape block past SHPR", [&](auto& b) { Put32(b, shap + 4, shprSize - 4); }},
      {"Mask name not a string", [&](auto& b) { Put32(b, shpr + mask1Block + 8, strSize + 2); }},
      {"Text kind data past SHPR", [&](auto& b) { Put32(b, shap + 4 * 8 + 4, shprSize - 28); }},
      {"Text string not a string", [&](auto& b) { Put32(b, shpr + textBlock + 28, strSize); }},
      {"DialogCollect count past SHPR", [&](auto& b) { b[shpr + collBlock] = 0xFF; }},
      {"easing reference past INTP", [&](auto& b) { Put32(b, anik + 32 + 12, 20); }},
      {"keys out of frame order", [&](auto& b) { Put32(b, anik + 32 + 4, 0xFFFFFFF0u); }},
      {"four corner colours past ANIP",
       [&](auto& b) {
         // The second key was written with a single alpha byte. Form 3 needs four colours, more
         // than what is left of the chunk.
         const tl_uint32 block = anip + MenuLayoutView(b.data(), b.size(), anik + 32).U32(16);
         b[block] = 3;
         b[block + 1] = 0;
       }},
      {"scene key block past SCDP", [&](auto& b) { Put32(b, scdk + 16, 8); }},
  };
  for (const Damage& d : damages) {
    std::vector<std::uint8_t> bytes = good;
    d.apply(bytes);
    // Copied after the damage, so the comparison below shows that a refused walk changed neither
    // the tag nor a runtime word. The checks therefore have to be finished before the first write.
    const std::vector<std::uint8_t> before = bytes;
    MenuLayoutData data;
    EXPECT_FALSE(data.Parse(bytes.data(), static_cast<tl_uint32>(bytes.size()))) << d.what;
    EXPECT_EQ(before, bytes) << d.what;
    // A refused block leaves an empty index, not the part that was read before the fault was
    // found.
    EXPECT_EQ(0u, data.GetDialogCount()) << d.what;
    EXPECT_FALSE(data.GetDialog(0)) << d.what;
  }
  MenuLayoutData none;
  EXPECT_FALSE(none.Parse(nullptr, 0));
}

TEST(MenuLayoutTool, DumpsAWalkedLayoutAndReportsErrorsByLine) {
  const std::string listing = gwtools::DumpMenuLayout(Write(kLayout));
  EXPECT_NE(std::string::npos, listing.find("dialog 1 sub shape DialogCollect rect 10 20 30 40 objects 1"));
  EXPECT_NE(std::string::npos, listing.find("object icon shape Sprite class Button"));
  EXPECT_NE(std::string::npos, listing.find("animations 2 stride 48"));
  // Three bytes cannot hold even a tag, and the dump answers with a word instead of a listing.
  EXPECT_EQ("refused\n", gwtools::DumpMenuLayout({1, 2, 3}));
  // An object's layout tag, the word after its runtime slot, is listed when it is not 0.
  const std::string tagged = gwtools::DumpMenuLayout(
      Write("shape n Null i16:0 i16:0 i16:1 i16:1\ncontrol st Static\ndialog d n st 0 0 1 1 0 0 0 0 0\n"
            "object a n st 12\nobject b n st\n"));
  // The line break in the search text matters: for b it proves that nothing follows the class when
  // the tag is 0.
  EXPECT_NE(std::string::npos, tagged.find("object a shape Null class Static tag 12\n"));
  EXPECT_NE(std::string::npos, tagged.find("object b shape Null class Static\n"));
  const gwtools::MenuLayoutResult bad = gwtools::WriteMenuLayout("texture a b\nobject x y z\n");
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ("line 2: a child statement without its parent", bad.error);
}

// Tracks may name overlapping runs of keys; a layout whose animations reach more keys in
// all than the bound is refused (building and playing it would not end in time).
TEST(MenuLayoutWalk, AnimationsReachingTooManyKeysAreRefused) {
  std::string text = "anim a 10 0 0 0\n";
  // 1100 tracks with one key each provide both the track records and a pool of 1100 keys for the
  // runs below to share.
  for (int t = 0; t < 1100; ++t) text += "track 0\nkey 0 1 1 i16:0 i16:0\n";
  const std::vector<std::uint8_t> written = Write(text);
  MenuLayoutData probe;
  std::vector<std::uint8_t> copy = written;
  ASSERT_TRUE(probe.Parse(copy.data(), static_cast<tl_uint32>(copy.size())));
  const tl_uint32 anio = probe.GetChunkStart(MenuLayoutChunk::kAnio);
  // 1100 tracks of 900 keys reach 990,000 keys and pass; 1000 keys each make 1,100,000 and are
  // refused. Both runs fit within the 1100 keys present, so only the total can decide.
  for (tl_uint32 keys : {900u, 1000u}) {
    std::vector<std::uint8_t> bytes = written;
    // Every track: the same run of keys from the first on.
    for (tl_uint32 t = 0; t < 1100; ++t) {
      // Track records are 16 bytes, with the key count at offset 4 and the offset of the first key
      // at 8.
      Put32(bytes, anio + t * 16 + 4, keys);
      Put32(bytes, anio + t * 16 + 8, 0);
    }
    MenuLayoutData data;
    EXPECT_EQ(keys == 900u, data.Parse(bytes.data(), static_cast<tl_uint32>(bytes.size()))) << keys;
  }
}
