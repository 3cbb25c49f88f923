/*
 * Checks the byte form of a session description by writing it to memory, reading it back and
 * damaging it in between. A message is the magic, the port, a count byte, the values, a name that
 * ends with a zero unit, the raw online id and the platform data with its size in front. Numbers
 * have their high byte first. Reading is all or nothing: a refused message leaves the target as it
 * was, which is why the tests read into descriptions that already hold something.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"

namespace wl_session_info_test {

using TLWL::WLSessionInfo;
using TLWL::WLValue;
using Bytes = std::vector<tl_uint8>;

const tl_uint8 kPlatform[6] = {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01};
const tl_uint8 kRawId[8] = {1, 2, 3, 4, 5, 6, 7, 8};

TLWL::WLOnlineIdDataRef MakeId() {
  return TLWL::WLOnlineIdDataRef::Adopt(TLWLD::CreateOnlineIdData(kRawId, sizeof(kRawId)));
}

// The values repeat after four, so the default has each kind once: 32-bit, 64-bit, floating point
// and text. Other counts give targets that differ visibly from the message.
WLSessionInfo MakeInfo(tl_size valueCount = 4) {
  TLWL::WLVector<WLValue> values;
  // The key has its top bit set and the numbers are negative, so a lost sign or a cut-off high
  // byte shows in the comparison.
  const WLValue kValues[] = {WLValue(static_cast<tl_int32>(0x80000001u), static_cast<tl_int32>(-3), 0x12),
                             WLValue(1, static_cast<tl_int64>(-0x123456789ll), 0), WLValue(2, 0.25),
                             WLValue(3, TLString(u"Gloam"))};
  for (tl_size i = 0; i < valueCount; ++i) values.push_back(kValues[i % 4]);
  return WLSessionInfo(values, TLString(u"Host room"), MakeId(), kPlatform, sizeof(kPlatform));
}

Bytes Write(const WLSessionInfo& info, bool* ok) {
  tl_uint8 buffer[WLSessionInfo::kMaxBytes];
  TLIO::TLMemoryOutputStream out;
  out.Open(buffer, sizeof(buffer));
  out.Seek(0, 0);
  *ok = info.Write(&out);
  // Returns whatever was written, also when ok is false; callers check ok first.
  return Bytes(buffer, buffer + out.Tell());
}

bool Read(WLSessionInfo& info, const Bytes& bytes) {
  // The stream ends exactly with the given bytes, so a shortened message runs out of input.
  TLIO::TLMemoryInputStream in(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  return info.Read(&in);
}

void ExpectSame(const WLSessionInfo& expected, const WLSessionInfo& actual) {
  const TLWL::WLVector<WLValue> a = expected.GetValues(), b = actual.GetValues();
  // A failed ASSERT leaves only this helper, not the test that called it. It also protects the
  // loop from indexing past the shorter list.
  ASSERT_EQ(a.size(), b.size());
  for (tl_size i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].GetKey(), b[i].GetKey()) << i;
    EXPECT_EQ(a[i].GetKind(), b[i].GetKind()) << i;
    EXPECT_TRUE(a[i].Equals(b[i])) << i;
  }
  EXPECT_EQ(expected.GetName(), actual.GetName());
  EXPECT_EQ(expected.GetOnlineId().GetText(), actual.GetOnlineId().GetText());
  // Only the size of the platform data is compared here; the round trip test compares its bytes.
  EXPECT_EQ(expected.GetPlatformDataSize(), actual.GetPlatformDataSize());
  EXPECT_EQ(expected.GetPort(), actual.GetPort());
}

TEST(WLSessionInfoTest, ARoundTripKeepsEverything) {
  const WLSessionInfo info = MakeInfo();
  bool ok = false;
  const Bytes bytes = Write(info, &ok);
  ASSERT_TRUE(ok);
  ASSERT_GE(bytes.size(), 7u);
  EXPECT_EQ(0, std::memcmp(bytes.data(), "WKLN\x05\x84\x04", 7));  // port 1412, four values
  WLSessionInfo read;
  ASSERT_TRUE(Read(read, bytes));
  ExpectSame(info, read);
  EXPECT_EQ(1412, read.GetPort());
  EXPECT_EQ(0x12, read.GetValues()[0].GetExtra());
  tl_uint8 platform[sizeof(kPlatform)];
  ASSERT_TRUE(read.CopyPlatformData(platform, sizeof(platform)));
  EXPECT_EQ(0, std::memcmp(platform, kPlatform, sizeof(kPlatform)));
  // A buffer one byte too small is refused; the data is not cut to fit.
  EXPECT_FALSE(read.CopyPlatformData(platform, sizeof(platform) - 1));
  EXPECT_EQ(TLString(u"0102030405060708"), read.GetOnlineId().GetText());
}

TEST(WLSessionInfoTest, WrongMagicOrPortIsRefusedAndChangesNothing) {
  const WLSessionInfo info = MakeInfo();
  bool ok = false;
  const Bytes bytes = Write(info, &ok);
  ASSERT_TRUE(ok);
  Bytes magic = bytes;
  magic[3] = 'M';
  Bytes port = bytes;
  // Index 5 is the low byte of the port after four bytes of magic: 0x0584 is 1412, 0x0585 is 1413.
  port[6 - 1] = 0x85;  // 1413
  for (const Bytes* bad : {&magic, &port}) {
    // The target has one value and the message four, so a partly applied read would be noticed.
    WLSessionInfo target = MakeInfo(1);
    EXPECT_FALSE(Read(target, *bad));
    ExpectSame(MakeInfo(1), target);
  }
}

TEST(WLSessionInfoTest, ADamagedMessageFailsAtEveryCutAndChangesNothing) {
  bool ok = false;
  const Bytes bytes = Write(MakeInfo(), &ok);
  ASSERT_TRUE(ok);
  const WLSessionInfo before = MakeInfo(2);
  // Takes each proper prefix, from no bytes at all to all but the last one.
  for (tl_size cut = 0; cut < bytes.size(); ++cut) {
    WLSessionInfo target = MakeInfo(2);
    EXPECT_FALSE(Read(target, Bytes(bytes.begin(), bytes.begin() + cut))) << cut;
    ExpectSame(before, target);
  }
  Bytes badKind = bytes;
  // The first value starts after the 7 header bytes, and its kind follows a 4-byte key. Text is
  // kind 4, and 5 is refused.
  badKind[7 + 4] = 5;  // the first value's kind
  WLSessionInfo target = MakeInfo(2);
  EXPECT_FALSE(Read(target, badKind));
  ExpectSame(before, target);
}

TEST(WLSessionInfoTest, WithoutPlatformDataNothingIsWritten) {
  WLSessionInfo empty;
  tl_uint8 buffer[16] = {};
  TLIO::TLMemoryOutputStream out;
  out.Open(buffer, sizeof(buffer));
  out.Seek(0, 0);
  EXPECT_FALSE(empty.Write(&out));
  // The check comes before any output: not even the magic is in the stream.
  EXPECT_EQ(0, out.Tell());
  EXPECT_FALSE(empty.HasPlatformData());
}

TEST(WLSessionInfoTest, TwoHundredFiftySixValuesAreRefusedByTheWriter) {
  bool ok = false;
  // The count has one byte, so 255 is the most it can say; 256 would become 0.
  TLWL::WLVector<WLValue> values(256, WLValue(0));
  WLSessionInfo info(values, TLString(u""), MakeId(), kPlatform, sizeof(kPlatform));
  Write(info, &ok);
  EXPECT_FALSE(ok);
}

// A message with no values whose name is the given units, unterminated.
Bytes Header(tl_uint8 valueCount) { return Bytes{'W', 'K', 'L', 'N', 0x05, 0x84, valueCount}; }

// Writes 16-bit units high byte first: 'n' becomes 0x00 0x6E.
void PutUnits(Bytes& bytes, tl_size count, tl_uint16 unit) {
  for (tl_size i = 0; i < count; ++i) {
    bytes.push_back(static_cast<tl_uint8>(unit >> 8));
    bytes.push_back(static_cast<tl_uint8>(unit));
  }
}

// Ends a message after its name: 8 raw id bytes, a platform data size of 1 in two bytes, and that
// one byte.
void PutTail(Bytes& bytes) {
  bytes.insert(bytes.end(), kRawId, kRawId + 8);
  bytes.push_back(0);
  bytes.push_back(1);
  bytes.push_back(0x7F);
}

TEST(WLSessionInfoTest, NameAndTextLimits) {
  // A name of 255 units and its zero unit reads back.
  Bytes longest = Header(0);
  PutUnits(longest, 255, 'n');
  PutUnits(longest, 1, 0);
  PutTail(longest);
  WLSessionInfo info;
  ASSERT_TRUE(Read(info, longest));
  EXPECT_EQ(255u, info.GetName().size());
  // No zero unit within 256 units fails.
  Bytes tooLong = Header(0);
  PutUnits(tooLong, 256, 'n');
  PutUnits(tooLong, 1, 0);
  PutTail(tooLong);
  EXPECT_FALSE(Read(info, tooLong));
  // The failed read left the name from the earlier message in place.
  EXPECT_EQ(255u, info.GetName().size());
  // A text value: 511 units and the zero read; 512 units without it fail.
  for (tl_size units : {511u, 512u}) {
    Bytes text = Header(1);
    // Key 9 in four bytes, kind 4 for text, extra 0.
    text.insert(text.end(), {0, 0, 0, 9, 4, 0});
    PutUnits(text, units, 't');
    PutUnits(text, 1, 0);
    PutUnits(text, 1, 0);  // empty name
    PutTail(text);
    WLSessionInfo target;
    EXPECT_EQ(units == 511u, Read(target, text)) << units;
    if (units == 511u) {
      EXPECT_EQ(511u, target.GetValues()[0].GetText()->size());
    }
  }
}

TEST(WLSessionInfoTest, AssignmentAndCopiesDuplicateThePlatformData) {
  WLSessionInfo info = MakeInfo();
  WLSessionInfo copy(info);
  WLSessionInfo assigned;
  assigned = info;
  // Replacing the source must not reach the copies, which would happen if they shared its platform
  // data.
  info = WLSessionInfo();
  ExpectSame(copy, assigned);
  EXPECT_TRUE(assigned.HasPlatformData());
  EXPECT_FALSE(info.HasPlatformData());
}

}  // namespace wl_session_info_test
