// Screenshots: file names, the high-quality series, report captures and their checks,
// the BMP layout with its padding and gamma, and a capture read back from a surface.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "Platform/D3D9/D3D9.h"
#include "Platform/TestSupport/PlatformTestSupport.h"
#include "Source/DrawRender/ZarnRenderTexture.h"
#include "Source/DrawRender/ZarnScreenShotEntity.h"
#include "Source/DrawRender/tests/RenderTestSupport.h"
#include "Source/Draw/ZarnCommandWriter.h"

namespace screenshot_test {

using namespace rendertest;

// Checks screenshots from the file name to the bytes on disk. The fixture fixes the clock so that
// names are predictable, sends settings to the shot as commands that take effect on Replay(), and
// captures into a scratch folder from which the BMP is read back. Header fields are compared as
// 32-bit words copied out with memcpy, since their offsets are not aligned. The clock and the
// capture location are static, so tests put them back when done.
tl_uint32 U32(const std::string& b, size_t at) {
  tl_uint32 v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

class ScreenShotTest : public drawtest::DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    TLDateTime stamp;
    // The 9, 5 and 7 show up in names as 090507, while the fourth argument, 5, does not appear.
    stamp.Set(2014, 11, 28, 5, 9, 5, 7, 0, false, false);
    ZarnScreenShotEntity::SetClockOverride(&stamp);
  }
  void TearDown() override {
    ZarnScreenShotEntity::SetClockOverride(nullptr);
    DrawFixture::TearDown();
  }
  ZarnScreenShotEntity* Shot() { return Get<ZarnScreenShotEntity>(Make<ZarnScreenShotEntitySeed>()); }
  // More than a read: BuildRequest uses up a pending report name, so a second call can give a
  // different answer. A refused request shows as "(none)".
  std::string Name(ZarnScreenShotEntity* shot) {
    ZarnScreenShotRequest r;
    return shot->BuildRequest(&r) ? Narrow(r.fileName) : std::string("(none)");
  }
  void ReportName(tl_uint32 shot, const tl_wchar* name) {
    NS_ZARN::HGCommandWriter::SetScreenShotReportName(W(), shot, name);
    Replay();
  }
  // A 3 x 2 surface of the format filled with one colour, and a shot of it.
  tl_uint32 Surface(tl_uint32 format, tl_uint32 colour) {
    const ZarnTextureCreateRecord creation = {0, 1, 0, 0};
    ZarnSurfaceRecord record = {};
    record.flags[0] = 1;
    const tl_uint32 texture = CreateRenderTexture(&system_, 3, 2, format, creation, record);
    const tl_uint32 surface = CreateTextureSurface(&system_, texture);
    Replay();
    Track(texture);
    Track(surface);
    EXPECT_EQ(S_OK, D3D()->ColorFill(Get<HGSurfaceEntity>(surface)->GetSurface()->GetD3DSurface(), nullptr, colour));
    return surface;
  }
  // Returns the bytes of the file written, or an empty string if the capture wrote none. The file
  // is looked up by its default name, so this suits only shots without a report name or series
  // index.
  std::string Capture(tl_uint32 surface, float source, float target) {
    const tl_uint32 shot = Make<LocalShotEntitySeed>(&lastName_);
    W()->BeginPacket(70, shot);
    W()->PutU32(surface);
    W()->EndPacket();
    NS_ZARN::HGCommandWriter::SetScreenShotGamma(W(), shot, source, target);
    Replay();
    InFolder in(folder_.Path());
    Get<ZarnScreenShotEntity>(shot)->CaptureScreenShot();
    return gwtest::ReadFile(folder_.Path("win_zarn_141128_090507.bmp"));
  }

  gwtest::ScratchFolder folder_{"gw-zarn-shot"};
  std::string lastName_;
};

TEST_F(ScreenShotTest, NamesCarryTheLocalTimeAndTheSeriesSharesItsStamp) {
  ZarnScreenShotEntity* shot = Shot();
  EXPECT_EQ(2.2f, shot->GetSourceGamma());
  EXPECT_EQ(1.8f, shot->GetTargetGamma());
  EXPECT_EQ(-1, shot->GetHighQualityIndex());
  EXPECT_EQ("cap_scrshot:/win_zarn_141128_090507", Name(shot));

  NS_ZARN::HGCommandWriter::SetScreenShotHighQualityIndex(W(), shot->GetHandle(), 0);
  Replay();
  EXPECT_EQ("cap_scrshot:/win_zarn_141128_090507_HQSS_0", Name(shot));
  TLDateTime later;
  later.Set(2014, 11, 28, 5, 9, 6, 0, 0, false, false);
  // The clock has moved on, yet index 1 must keep the stamp taken at index 0, so that the files of
  // a series sort together.
  ZarnScreenShotEntity::SetClockOverride(&later);
  NS_ZARN::HGCommandWriter::SetScreenShotHighQualityIndex(W(), shot->GetHandle(), 1);
  Replay();
  EXPECT_EQ("cap_scrshot:/win_zarn_141128_090507_HQSS_1", Name(shot));

  ZarnScreenShotEntity::SetCaptureLocation(2);
  // An index of -1 leaves the series, and the name takes the current clock again: 090600.
  NS_ZARN::HGCommandWriter::SetScreenShotHighQualityIndex(W(), shot->GetHandle(), -1);
  Replay();
  EXPECT_EQ("/dev_usb006/capture/win_zarn_141128_090600", Name(shot));
  ZarnScreenShotEntity::SetCaptureLocation(0);
}

TEST_F(ScreenShotTest, AReportWritesOnceUnderItsNameAndRefusesFolders) {
  ZarnScreenShotEntity* shot = Shot();
  ReportName(shot->GetHandle(), u"abc");
  EXPECT_TRUE(shot->IsReportPending());
  EXPECT_EQ("cap_dbgrep:/abc", Name(shot));
  // The first Name() used up the report, so the next shot is back to its default name and folder.
  EXPECT_EQ("cap_scrshot:/win_zarn_141128_090507", Name(shot));
  EXPECT_EQ("abc", Narrow(shot->GetReportName()));  // the name stays stored

  // Separators, a colon and ".." could lead out of the report folder. The request is refused, and
  // the report is dropped instead of staying pending.
  for (const tl_wchar* bad : {u"../x", u"a/b", u"a\\b", u"c:x", u".."}) {
    ReportName(shot->GetHandle(), bad);
    EXPECT_EQ("(none)", Name(shot)) << Narrow(bad);
    EXPECT_FALSE(shot->IsReportPending());
  }
  // A name longer than 64 characters is cut to 64; an empty one sets nothing.
  std::u16string longName(80, u'n');
  ReportName(shot->GetHandle(), longName.c_str());
  EXPECT_EQ(64u, Narrow(shot->GetReportName()).size());
  EXPECT_EQ("cap_dbgrep:/" + std::string(64, 'n'), Name(shot));
  ReportName(shot->GetHandle(), u"");
  EXPECT_FALSE(shot->IsReportPending());
}

TEST(ScreenShotGamma, EqualGammasCopyAndTheDefaultsDarkenMidGrey) {
  tl_uint8 table[256];
  ZarnScreenShotEntity::MakeGammaTable(2.2f, 2.2f, table);
  for (int j = 0; j < 256; ++j) ASSERT_EQ(j, table[j]);
  // Each value becomes 255 * (j / 255) ^ (2.2 / 1.8): for 128 that is 0.502 ^ 1.222 = 0.431, or
  // 109.8, rounded to 110. The ends 0 and 255 do not move.
  ZarnScreenShotEntity::MakeGammaTable(2.2f, 1.8f, table);
  EXPECT_EQ(110, table[128]);
  EXPECT_EQ(0, table[0]);
  EXPECT_EQ(255, table[255]);
}

TEST_F(ScreenShotTest, AThreeByTwoCaptureIsPaddedRowsBottomUp) {
  const tl_uint32 surface = Surface(6, 0xFF804020u);
  const std::string bmp = Capture(surface, 2.2f, 2.2f);
  EXPECT_EQ("cap_scrshot:/win_zarn_141128_090507", lastName_);
  // A row of three pixels is 9 bytes, padded to 12; two rows make 24, and the headers add 14 + 40
  // = 54.
  ASSERT_EQ(78u, bmp.size());
  EXPECT_EQ("BM", bmp.substr(0, 2));
  EXPECT_EQ(78u, U32(bmp, 2));
  EXPECT_EQ(54u, U32(bmp, 10));
  EXPECT_EQ(40u, U32(bmp, 14));
  EXPECT_EQ(3u, U32(bmp, 18));
  EXPECT_EQ(2u, U32(bmp, 22));
  EXPECT_EQ(0x00180001u, U32(bmp, 26));  // one plane, 24 bits
  EXPECT_EQ(24u, U32(bmp, 34));
  EXPECT_EQ(2834u, U32(bmp, 38));
  // The colour 0x804020 is stored blue first, as 20 40 80. The lengths are given explicitly
  // because the padding is zero bytes.
  const std::string row = std::string("\x20\x40\x80\x20\x40\x80\x20\x40\x80", 9) + std::string(3, '\0');
  EXPECT_EQ(row + row, bmp.substr(54));
}

TEST_F(ScreenShotTest, TheDefaultGammaMapsEachChannel) {
  const tl_uint32 surface = Surface(6, 0xFF808080u);
  const std::string bmp = Capture(surface, 2.2f, 1.8f);
  ASSERT_EQ(78u, bmp.size());
  EXPECT_EQ(110, static_cast<unsigned char>(bmp[54]));
  EXPECT_EQ(110, static_cast<unsigned char>(bmp[56]));
}

TEST_F(ScreenShotTest, FormatsWithoutAPixelReaderWriteNothing) {
  // An R32F surface: no reader, no file.
  const tl_uint32 surface = Surface(13, 0);
  EXPECT_EQ("", Capture(surface, 2.2f, 2.2f));

  ZarnScreenShotRequest r;
  r.width = 2;
  r.height = 2;
  r.format = 14;  // L8
  const char name[] = "l8";
  // fileName holds wide characters, so the name is copied one by one; sizeof includes the
  // terminating zero.
  for (size_t i = 0; i < sizeof name; ++i) r.fileName[i] = name[i];
  const tl_uint8 pixels[16] = {};
  {
    InFolder in(folder_.Path());
    EXPECT_FALSE(ZarnScreenShotEntity::WriteBmp(pixels, 8, r));
  }
  // An unsupported format must be refused before a file is created, not leave an empty picture
  // behind.
  EXPECT_EQ("", gwtest::ReadFile(folder_.Path("l8.bmp")));
}

TEST_F(ScreenShotTest, ThreeBytePixelsAreReadInStoredOrderAtThePitch) {
  ZarnScreenShotRequest r;
  r.width = 1;
  r.height = 2;
  r.format = 44;
  // Equal gammas leave the bytes unchanged, so the test sees only their order and position.
  r.sourceGamma = r.targetGamma = 1.0f;
  const char name[] = "rgb";
  for (size_t i = 0; i < sizeof name; ++i) r.fileName[i] = name[i];
  // Two rows 8 bytes apart: blue, green, red as stored.
  const tl_uint8 pixels[16] = {1, 2, 3, 9, 9, 9, 9, 9, 4, 5, 6, 9, 9, 9, 9, 9};
  {
    InFolder in(folder_.Path());
    EXPECT_TRUE(ZarnScreenShotEntity::WriteBmp(pixels, 8, r));
  }
  const std::string bmp = gwtest::ReadFile(folder_.Path("rgb.bmp"));
  ASSERT_EQ(54u + 8, bmp.size());
  // The second stored row, 4 5 6, comes first because a BMP runs bottom up. The 9s lie between the
  // pixel and the pitch and must not appear, and each 3-byte row gets one zero to reach 4.
  EXPECT_EQ(std::string("\x04\x05\x06\x00\x01\x02\x03\x00", 8), bmp.substr(54));
}

TEST_F(ScreenShotTest, NoSourceMeansNoCapture) {
  const tl_uint32 shot = Make<LocalShotEntitySeed>(&lastName_);
  // No packet has given this shot a surface, and the untouched name shows that the capture stopped
  // early.
  Get<ZarnScreenShotEntity>(shot)->CaptureScreenShot();
  EXPECT_EQ("", lastName_);
}

}  // namespace screenshot_test
