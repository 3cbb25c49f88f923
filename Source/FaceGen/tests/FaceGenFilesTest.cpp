/*
 * Checks how raw bytes become face data: F2TR index mappings, 24-bit mean images, and the shape
 * and texture bytes of a face block. The mapping and image tests build well-formed bytes with the
 * GWTools writers, then damage or shorten them and expect an empty result, not a partial one. The
 * coordinate tests run both ways: constructing a ZarnFgFgIns reads its owner's bytes into floats,
 * and StoreFaceData writes them back clamped. Each test keeps its own byte string alive while the
 * parsed object is in use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/FaceKit/FaceKit.h"
#include "Source/FaceGen/FaceGenFiles.h"
#include "Source/GameData/PlayerGameData.h"
#include "tools/facegen/FaceKitWriter.h"

namespace {

using namespace NS_ZARN;

const tl_uint8* Bytes(const std::string& s) { return reinterpret_cast<const tl_uint8*>(s.data()); }

// Only the first two of the four entries match a known prefix: "faceX" lacks the dot and "Face."
// has a capital, so both fall to kind 2. Their empty lists also show that an entry without indices
// is accepted.
GWTools::F2trDesc TwoEntries() {
  GWTools::F2trDesc d;
  d.entries.push_back({u"face.x", {3, 1, 4}});
  d.entries.push_back({u"eye.x", {7}});
  d.entries.push_back({u"faceX", {}});
  d.entries.push_back({u"Face.", {}});
  return d;
}

TEST(FaceMapping, KindsIndicesAndAResolvedBlock) {
  // The header's resolved byte may be 0 or 1, and both forms must give the same answers.
  for (tl_uint8 resolved : {0, 1}) {
    GWTools::F2trDesc d = TwoEntries();
    d.resolved = resolved;
    const std::string bytes = GWTools::WriteF2tr(d);
    const std::string before = bytes;
    TriFlverMappingIns m;
    m.Parse(Bytes(bytes), static_cast<tl_uint32>(bytes.size()));
    ASSERT_TRUE(m.IsUsable()) << int(resolved);
    EXPECT_EQ(bytes, before);  // read through the view: nothing is written
    ASSERT_EQ(m.GetEntryCount(), 4u);
    EXPECT_EQ(m.GetKind(0), 0);
    EXPECT_EQ(m.GetKind(1), 1);
    EXPECT_EQ(m.GetKind(2), 2);
    EXPECT_EQ(m.GetKind(3), 2);
    EXPECT_EQ(m.GetIndexCount(0), 3u);
    EXPECT_EQ(m.GetIndex(0, 2), 4);
    EXPECT_EQ(m.GetIndex(1, 0), 7);
  }
}

// Bad magic, a format byte other than 0 and a version below 1.0 resolve nothing; so do
// offsets and counts that pass the mapping's end.
TEST(FaceMapping, RefusedMappings) {
  struct Case {
    const char* what;
    void (*damage)(std::string&);
  };
  // Bytes 4 to 10 lie in the header; the first entry's record starts at byte 16, which is why its
  // fields are written as 16 plus an offset.
  const Case cases[] = {
      {"magic", [](std::string& s) { s[0] = 'X'; }},
      {"format byte", [](std::string& s) { s[4] = 1; }},
      {"version 0.9", [](std::string& s) { s[6] = 0, s[7] = 0, s[8] = 9; }},
      {"resolved byte 2", [](std::string& s) { s[5] = 2; }},
      {"entry table past the end", [](std::string& s) { s[10] = static_cast<char>(0xF0); }},
      {"index list past the end", [](std::string& s) { s[16 + 4] = static_cast<char>(0xFF), s[16 + 5] = 0x7F; }},
      {"count past the end", [](std::string& s) { s[16 + 8] = static_cast<char>(0xFF), s[16 + 9] = 0x7F; }},
      {"name past the end", [](std::string& s) { s[16 + 2] = 0x7F; }},
  };
  // The bytes are written afresh for each case, so a refusal comes from that one damage alone.
  for (const Case& c : cases) {
    std::string bytes = GWTools::WriteF2tr(TwoEntries());
    c.damage(bytes);
    TriFlverMappingIns m;
    m.Parse(Bytes(bytes), static_cast<tl_uint32>(bytes.size()));
    EXPECT_FALSE(m.IsUsable()) << c.what;
    EXPECT_EQ(m.GetEntryCount(), 0u) << c.what;
  }
}

TEST(FaceMeanImage, RowsArePaddedAndFlipped) {
  // 3 pixels wide: 9 data bytes and 3 padding bytes per file row.
  std::vector<tl_uint8> rgb;
  for (int y = 0; y < 2; ++y) {
    // The first channel runs 0, 1, 2 and then 10, 11, 12, so a swapped row or pixel shows; 100 and
    // 200 do the same for the other two channels.
    for (int x = 0; x < 3; ++x) rgb.insert(rgb.end(), {static_cast<tl_uint8>(10 * y + x), 100, 200});
  }
  const std::string bmp = GWTools::WriteBmp24(3, 2, rgb);
  EXPECT_EQ(ZarnFgMeanImageIns::RowStride(3), 12u);
  ASSERT_EQ(bmp.size(), 54u + 2 * 12);
  ZarnFgMeanImageIns image(Bytes(bmp), static_cast<tl_uint32>(bmp.size()));
  ASSERT_EQ(image.image.width, 3u);
  ASSERT_EQ(image.image.height, 2u);
  EXPECT_EQ(std::vector<tl_uint8>(image.image.pixels, image.image.pixels + 18), rgb);

  // Rows that do not fit in the entry leave the image empty.
  ZarnFgMeanImageIns cut(Bytes(bmp), static_cast<tl_uint32>(bmp.size() - 1));
  // With 77 of the 78 bytes present the whole image is refused, not just its last row.
  EXPECT_EQ(cut.image.width, 0u);
  EXPECT_EQ(cut.image.pixels, nullptr);
}

TEST(FaceBytes, LoadAndStoreTheCoordinates) {
  const std::string ctlBytes = GWTools::WriteFgControlSet(GWTools::SampleControlSet());
  ZarnFgCtlIns ctl(ctlBytes.data(), static_cast<tl_uint32>(ctlBytes.size()));
  ASSERT_NE(ctl.model, nullptr);
  PlayerGameData player;
  player.faceData.Shape()[0] = 0;
  player.faceData.Shape()[1] = 255;
  player.faceData.Texture()[0] = 255;
  ZarnFgFgIns face(&ctl, &player);
  EXPECT_EQ(face.textureDirty, 1);
  EXPECT_EQ(face.geometryDirty, 1);
  const auto& shape = face.coords->arrays[FG::FgFaceCoordC::kSymShape].data;
  EXPECT_EQ(shape[0], -10.0f);
  EXPECT_EQ(shape[1], 10.0f);
  // Byte 128 reads as about 0.039; no byte gives exactly 0, which falls at 127.5.
  EXPECT_EQ(shape[2], static_cast<float>(128 * 20.0 / 255.0 - 10.0));
  EXPECT_EQ(face.coords->arrays[FG::FgFaceCoordC::kSymTexture].data[0], 10.0f);
  EXPECT_EQ(face.coords->arrays[FG::FgFaceCoordC::kAsymShape].rows, 30);

  auto& coords = face.coords->arrays[FG::FgFaceCoordC::kSymShape].data;
  coords[2] = 20.0f;
  coords[3] = -20.0f;
  coords[4] = 0.0f;
  face.StoreFaceData();
  const tl_uint8* stored = player.faceData.Shape();
  EXPECT_EQ(stored[0], 0);
  EXPECT_EQ(stored[1], 255);
  // Before clamping, 20 gives (20 + 10) x 255 / 20 = 382.5 and -20 gives -127.5; 0 gives 127.5,
  // which is cut to 127.
  EXPECT_EQ(stored[2], 255);
  EXPECT_EQ(stored[3], 0);
  EXPECT_EQ(stored[4], 127);

  // Without a triangle model the morph weights stay empty.
  EXPECT_EQ(face.morph[0].diffCount, 0);
  EXPECT_EQ(face.morph[1].statWeights, nullptr);
}

TEST(FaceBytes, RangeToByteClampsAndTruncates) {
  // The arguments are value, low end and high end: 100 in 15 to 60 scales to about 481 and is
  // clamped to 255.
  EXPECT_EQ(ZarnFgFgIns::RangeToByte(15.0f, 15.0f, 60.0f), 0);
  EXPECT_EQ(ZarnFgFgIns::RangeToByte(60.0f, 15.0f, 60.0f), 255);
  EXPECT_EQ(ZarnFgFgIns::RangeToByte(100.0f, 15.0f, 60.0f), 255);
  EXPECT_EQ(ZarnFgFgIns::RangeToByte(-1.0f, 0.0f, 3.0f), 0);
  EXPECT_EQ(ZarnFgFgIns::CoordinateToByte(0.0f), 127);
}

TEST(FaceBytes, WithoutOwnerTheCoordinatesStayZero) {
  ZarnFgFgIns face(nullptr, nullptr);
  for (float v : face.coords->arrays[0].data) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(face.GetAge(), 0.0f);  // no control set: not valid
  // Nothing was read from an owner, so no texture rebuild is flagged.
  EXPECT_EQ(face.textureDirty, 0);
}

}  // namespace
