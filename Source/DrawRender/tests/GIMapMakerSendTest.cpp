// The environment-map maker's filter commands: what a capture run and a single capture
// send, and the payload's round trip and its bounds.
#include <gtest/gtest.h>

#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "Source/DrawRender/GIMapMaker.h"

namespace gimap_send_test {

using namespace NS_ZARN;
using TLHG::HGCommandReader;
using TLHG::HGCommandWriter;

// One packet read back from the buffer: code and target as the reader reports them, and the
// payload decoded by ReadGIMapConvolve.
struct Sent {
  tl_uint32 code;
  tl_uint32 target;
  GIMapConvolveCommand command;
};

class GIMapSendTest : public ::testing::Test {
 protected:
  void SetUp() override { writer_.Reset(buffer_, sizeof buffer_); }
  std::vector<Sent> Read() {
    // buffer_ is never cleared, so the end packet is what stops the NextPacket loop before it
    // reaches leftover bytes. Call Read once, after all sends.
    writer_.WriteEndPacket();
    HGCommandReader r;
    r.Reset(buffer_, sizeof buffer_);
    std::vector<Sent> out;
    while (r.NextPacket()) {
      Sent s{r.code, r.target, {}};
      // EXPECT rather than ASSERT, because ASSERT needs a function returning void. A payload that
      // fails to decode is still counted in the result.
      EXPECT_TRUE(ReadGIMapConvolve(&r, &s.command));
      out.push_back(s);
    }
    return out;
  }
  alignas(16) tl_uint8 buffer_[4096];
  HGCommandWriter writer_;
  GIMapMakerImp maker_;
};

TEST_F(GIMapSendTest, SingleCaptureWithBadSlotSendsNothing) {
  maker_.captureRequest = true;
  // One past the last of the five slots, so the request must be dropped and the index put back to
  // 0.
  maker_.slotIndex = 5;
  maker_.SendConvolveCommands(&writer_);
  EXPECT_TRUE(Read().empty());
  EXPECT_EQ(maker_.slotIndex, 0);
  EXPECT_FALSE(maker_.captureRequest);
}

TEST_F(GIMapSendTest, SingleCaptureSendsOneCommandForItsSlot) {
  maker_.captureRequest = true;
  maker_.slotIndex = 2;
  maker_.makerEntity = 77;
  maker_.captureCube = 11;
  maker_.slots[2].cube = 33;
  maker_.slots[2].key = 0x10000005;
  maker_.slots[2].colourScale[0] = 0.5f;  // a single capture ignores the slot's colour scale
  maker_.runTime[2] = 123;
  // The additive map is looked up by the slot's key, so this key must equal slots[2].key. The
  // first cube registered for it, 44, is the one sent.
  maker_.AddGIMap(0x10000005, 44);
  maker_.AddGIMap(0x10000005, 55);  // the first entry stays
  maker_.SendConvolveCommands(&writer_);
  const auto sent = Read();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].code, kCmdGIMapConvolve);
  EXPECT_EQ(sent[0].target, 77u);
  const GIMapConvolveCommand& c = sent[0].command;
  EXPECT_EQ(c.source, 11u);
  EXPECT_EQ(c.additive, 44u);
  EXPECT_EQ(c.destination, 33u);
  EXPECT_EQ(c.edge, 32);
  EXPECT_FLOAT_EQ(c.exponent, 200.0f);
  EXPECT_FLOAT_EQ(c.scale, 2.0f);
  // A single capture has no run number, so number is -1 and slot carries the slot's key. In a
  // capture run slot carries the index instead.
  EXPECT_EQ(c.number, -1);
  EXPECT_EQ(c.slot, 0x10000005);
  EXPECT_EQ(c.runTime[2], 123);
  EXPECT_FLOAT_EQ(c.contrast, 1.44f);
  EXPECT_FLOAT_EQ(c.colourScale[0], 1.0f);
  EXPECT_FALSE(maker_.captureRequest);
}

TEST_F(GIMapSendTest, CaptureRunSendsEverySlotAndMovesOn) {
  maker_.captureIndex = 3;
  maker_.captureId = 10042;
  maker_.captureRequest = true;
  for (int i = 0; i < GIMapMakerImp::kSlotCount; ++i) {
    maker_.slots[i].cube = 100 + i;
    maker_.slots[i].exponent = maker_.slotExponent[i];
    // Slot 0 has the plain key 7 and the others have the specular flag added. The one map
    // registered under 7 therefore matches slot 0 alone, which gives additive 9 there and 0
    // elsewhere.
    maker_.slots[i].key = i == 0 ? 7 : (7 | GIMapMakerImp::kSpecularKeyFlag);
  }
  maker_.slots[4].colourScale[1] = 0.25f;
  maker_.AddGIMap(7, 9);  // only the diffuse map is registered
  maker_.SendConvolveCommands(&writer_);
  const auto sent = Read();
  ASSERT_EQ(sent.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    const GIMapConvolveCommand& c = sent[i].command;
    EXPECT_EQ(c.slot, i);
    EXPECT_EQ(c.number, 10042);
    EXPECT_EQ(c.destination, static_cast<tl_uint32>(100 + i));
    EXPECT_EQ(c.additive, i == 0 ? 9u : 0u);
    EXPECT_FLOAT_EQ(c.exponent, maker_.slotExponent[i]);
    EXPECT_FLOAT_EQ(c.contrast, maker_.contrast[i]);
  }
  EXPECT_FLOAT_EQ(sent[4].command.colourScale[1], 0.25f);
  EXPECT_EQ(maker_.captureIndex, 4);
  EXPECT_EQ(maker_.captureId, -1);
  EXPECT_FALSE(maker_.captureRequest);
}

TEST_F(GIMapSendTest, ShortPayloadIsRefused) {
  writer_.BeginPacket(kCmdGIMapConvolve, 1);
  for (int i = 0; i < 12; ++i) writer_.PutU32(1);  // stops before the colour scale
  writer_.EndPacket();
  writer_.WriteEndPacket();
  HGCommandReader r;
  r.Reset(buffer_, sizeof buffer_);
  ASSERT_TRUE(r.NextPacket());
  GIMapConvolveCommand c;
  // A marker value: a refused read must leave the caller's command as it was.
  c.edge = -5;
  EXPECT_FALSE(ReadGIMapConvolve(&r, &c));
  EXPECT_EQ(c.edge, -5);
}

}  // namespace gimap_send_test
