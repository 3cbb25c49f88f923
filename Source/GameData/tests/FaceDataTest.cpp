/*
 * Checks how a face block turns colour channel ids into float colours, passes other ids to the
 * next accessor and saves itself to bytes. The recording accessor ends the chain, so a test can
 * see which id and value reached it. The save tests use in-memory streams and compare raw bytes,
 * which pins the saved layout.
 */
#include <gtest/gtest.h>

#include "Source/GameData/FaceData.h"
#include "Source/GameData/tests/GameDataTestSupport.h"

using namespace NS_ZARN;
using gamedatatest::MemoryIn;
using gamedatatest::MemoryOut;

namespace facedatatest {

class RecordingAccessor : public FaceChannelAccessor {
 public:
  // Returning id + 1 marks the answer as this accessor's: channel 40 reads as 41.
  tl_uint8 GetColorChannel(tl_int32 id) override { return static_cast<tl_uint8>(id + 1); }
  void SetColorChannel(tl_int32 id, tl_uint8 value) override {
    lastId = id;
    lastValue = value;
  }
  tl_int32 lastId = -1;
  tl_int32 lastValue = -1;
};

TEST(FaceData, ChannelsOfANewBlock) {
  FaceData face;
  // A stored 0.5 reads as 127, because 0.5 * 255 = 127.5 is truncated. Ids 34, 40 and 96 are not
  // colour channels here and read 0.
  const struct {
    tl_int32 id;
    tl_uint8 value;
  } cases[] = {{93, 127}, {94, 127}, {95, 127}, {35, 127}, {36, 165}, {37, 178}, {40, 0}, {34, 0}, {96, 0}};
  for (const auto& c : cases) EXPECT_EQ(c.value, face.GetColorChannel(c.id)) << c.id;
  EXPECT_EQ(-1, face.GetSelectedSlot());
  EXPECT_EQ(128, face.Shape()[0]);
  EXPECT_EQ(128, face.Texture()[49]);
}

TEST(FaceData, SettingAChannelSetsItsColourAndAlpha) {
  FaceData face;
  // Alpha is lowered first, so the 1.0 read back below must come from setting channel 95.
  face.SetHair(3, 0.25f);
  face.SetColorChannel(95, 255);
  EXPECT_EQ(1.0f, face.GetHair(2));
  EXPECT_EQ(1.0f, face.GetHair(3));
  EXPECT_EQ(0.5f, face.GetHair(0));
  EXPECT_EQ(1.0f, face.GetEye(3));
  face.SetColorChannel(35, 51);
  EXPECT_EQ(static_cast<tl_float32>(51.0 / 255.0), face.GetEye(0));
  EXPECT_EQ(51, face.GetColorChannel(35));

  // Another id changes nothing without a next accessor and reaches it when set.
  const FaceData before = face;
  face.SetColorChannel(40, 9);
  EXPECT_EQ(0, std::memcmp(before.bytes, face.bytes, FaceData::kSize));
  RecordingAccessor next;
  face.next = &next;
  face.SetColorChannel(40, 9);
  EXPECT_EQ(40, next.lastId);
  EXPECT_EQ(9, next.lastValue);
  EXPECT_EQ(41, face.GetColorChannel(40));
  EXPECT_EQ(0, std::memcmp(before.bytes, face.bytes, FaceData::kSize));
}

TEST(FaceData, SavedFormIs148BytesAndRestoresEveryByte) {
  FaceData face;
  for (tl_uint32 i = 0; i < FaceData::kSize; ++i) face.bytes[i] = static_cast<tl_uint8>(i * 7 + 3);
  MemoryOut out;
  ASSERT_TRUE(face.Write(out));
  ASSERT_EQ(148u, out.bytes.size());
  // Block bytes 4 to 15 are not saved: block byte 16 follows the first four, giving 4 + 144 = 148
  // bytes.
  EXPECT_EQ(face.bytes[0], out.bytes[0]);
  EXPECT_EQ(face.bytes[16], out.bytes[4]);
  EXPECT_EQ(face.bytes[159], out.bytes[147]);
  FaceData back;
  RecordingAccessor next;
  back.next = &next;
  MemoryIn in(out.bytes);
  ASSERT_TRUE(back.Read(in, 58));
  EXPECT_EQ(0, std::memcmp(face.bytes, back.bytes, 4));
  EXPECT_EQ(0, std::memcmp(face.bytes + 16, back.bytes + 16, 144));
  EXPECT_EQ(&next, back.next);  // not saved
  // A new block's tail is zero, so equal faces give equal bytes.
  MemoryOut a;
  MemoryOut b;
  FaceData().Write(a);
  FaceData().Write(b);
  EXPECT_EQ(a.bytes, b.bytes);
  for (size_t i = 136; i < 148; ++i) EXPECT_EQ(0, a.bytes[i]) << i;
}

TEST(FaceData, SavedColoursOutsideTheByteRangeReadAsTheNearestByte) {
  std::vector<std::uint8_t> bytes(148, 0);
  // NaN needs its own case, since converting it to an integer is undefined in C++; here it must
  // give 0.
  const tl_float32 values[4] = {-3.0f, 7.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f};
  std::memcpy(bytes.data() + 4, values, sizeof values);
  FaceData face;
  MemoryIn in(bytes);
  ASSERT_TRUE(face.Read(in, 50));
  EXPECT_EQ(0, face.GetColorChannel(93));
  EXPECT_EQ(255, face.GetColorChannel(94));
  EXPECT_EQ(0, face.GetColorChannel(95));
}

}  // namespace facedatatest
