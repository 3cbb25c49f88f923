#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/tests/HGDrawPlanTestSupport.h"

namespace hg_draw_plan_writer_test {

using namespace TLHG;
using hg_draw_plan_support::DrawPlanFixture;

constexpr tl_uint32 kPlanH = 0x80000007u;
constexpr tl_uint32 kOtherEntity = 0x80000003u;
constexpr tl_uint32 kSurfaceA = 0x8100000Au;
constexpr tl_uint32 kSurfaceB = 0x8200000Bu;

class HGDrawPlanWriters : public DrawPlanFixture {
 protected:
  void SetUp() override {
    DrawPlanFixture::SetUp();
    // Padding the writers skip keeps this pattern.
    std::memset(W()->GetBase(), 0xCD, W()->GetSize());
  }
  // Header and target words from the top of the buffer down, as many as were written.
  std::vector<tl_uint32> Headers() {
    const tl_size top = (reinterpret_cast<tl_size>(W()->GetBase()) + W()->GetSize() - 4) & ~tl_size{3};
    std::vector<tl_uint32> words;
    for (tl_uint32* p = reinterpret_cast<tl_uint32*>(top); p > W()->header; --p) words.push_back(*p);
    return words;
  }
  std::vector<tl_uint32> PayloadWords() {
    const tl_uint32* p = reinterpret_cast<const tl_uint32*>(W()->GetBase());
    return std::vector<tl_uint32>(p, p + (W()->cursor - W()->GetBase() + 3) / 4);
  }
};

TEST_F(HGDrawPlanWriters, BeginTargetSurfaceRecordsTheBeginAndTheColourSurfacesViewportAndScissor) {
  HGCommandWriter::ReleaseEntity(W(), kOtherEntity);  // the previous packet went elsewhere
  HGCommandWriter::BeginTargetSurface(W(), kPlanH, kSurfaceA, kSurfaceB);
  EXPECT_EQ((std::vector<tl_uint32>{0x10002, kSurfaceA, kSurfaceB, 0x30014, kSurfaceA, 0x30017, kSurfaceA}),
            PayloadWords());
  EXPECT_EQ((std::vector<tl_uint32>{16, kOtherEntity, 0x60016, kPlanH, 0x50016, 0x50016}), Headers());
}

TEST_F(HGDrawPlanWriters, BeginTargetSurfaceAddsForTheDepthSurfaceAloneAndNothingWithoutSurfaces) {
  HGCommandWriter::BeginTargetSurface(W(), kPlanH, 0, 0);
  EXPECT_EQ((std::vector<tl_uint32>{0x10002, 0, 0}), PayloadWords());
  EXPECT_EQ((std::vector<tl_uint32>{0x60016, kPlanH}), Headers());

  W()->Reset(W()->GetBase(), W()->GetSize());
  HGCommandWriter::BeginTargetSurface(W(), kPlanH, 0, kSurfaceB);
  EXPECT_EQ((std::vector<tl_uint32>{0x10002, 0, kSurfaceB, 0x30014, kSurfaceB, 0x30017, kSurfaceB}), PayloadWords());
}

TEST_F(HGDrawPlanWriters, BeginTargetCameraAddsTheCullingCameraOnlyWithTheFlag) {
  const tl_uint32 camera = 0x80000011u;
  HGCommandWriter::BeginTargetCamera(W(), kPlanH, camera, 0);
  EXPECT_EQ((std::vector<tl_uint32>{0x10004, camera}), PayloadWords());
  EXPECT_EQ((std::vector<tl_uint32>{0x40016, kPlanH}), Headers());

  W()->Reset(W()->GetBase(), W()->GetSize());
  HGCommandWriter::BeginTargetCamera(W(), kPlanH, camera, 1);
  EXPECT_EQ((std::vector<tl_uint32>{0x10004, camera, 0x3000B, camera}), PayloadWords());
  EXPECT_EQ((std::vector<tl_uint32>{0x40016, kPlanH, 0x50016}), Headers());
}

// The writers whose optional items all take their defaults, byte by byte.
TEST_F(HGDrawPlanWriters, DefaultedLayouts) {
  struct Item {
    tl_uint32 offset;
    tl_uint32 size;  // 1 or 4
    tl_uint32 value;
  };
  struct Case {
    const char* name;
    std::function<void(HGCommandWriter*)> write;
    tl_uint32 words;
    std::vector<Item> items;
  };
  const tl_uint32 color = 0x80402010u;
  const tl_float32 depth = 0.75f;
  tl_uint32 depthBits;
  std::memcpy(&depthBits, &depth, 4);
  const std::vector<Case> cases = {
      {"FlushRenderTarget",
       [](HGCommandWriter* w) { HGCommandWriter::FlushRenderTarget(w, kPlanH, kSurfaceA, kSurfaceB); },
       8,
       {{0, 4, 8}, {4, 4, kSurfaceA}, {8, 4, kSurfaceB}, {12, 4, 0}, {16, 1, 1}, {17, 1, 1}, {20, 4, 0},
        {24, 4, 0}, {28, 1, 1}, {29, 1, 1}}},
      {"StretchRect",
       [](HGCommandWriter* w) { HGCommandWriter::StretchRect(w, kPlanH, kSurfaceA, kSurfaceB); },
       7,
       {{0, 4, 27}, {4, 4, kSurfaceA}, {8, 4, kSurfaceB}, {12, 1, 1}, {13, 1, 1}, {16, 4, 0}, {20, 4, 0},
        {24, 4, 2}}},
      {"FlushRenderTargetOwn", [](HGCommandWriter* w) { HGCommandWriter::FlushRenderTargetOwn(w, kPlanH, kSurfaceA); },
       3, {{0, 4, 26}, {4, 4, kSurfaceA}, {8, 1, 1}}},
      {"ClearRenderTarget",
       [&](HGCommandWriter* w) { HGCommandWriter::ClearRenderTarget(w, kPlanH, 5, color, depth, 0x7F); },
       5,
       {{0, 4, 9}, {4, 4, 5}, {8, 4, color}, {12, 4, depthBits}, {16, 4, 0x7F}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    W()->Reset(W()->GetBase(), W()->GetSize());
    std::memset(W()->GetBase(), 0xCD, 64);
    c.write(W());
    EXPECT_EQ((std::vector<tl_uint32>{(c.words << 17) | 22, kPlanH}), Headers());
    EXPECT_EQ(W()->GetBase() + c.words * 4, W()->cursor);
    for (const Item& item : c.items) {
      tl_uint32 value = 0;
      std::memcpy(&value, W()->GetBase() + item.offset, item.size);
      EXPECT_EQ(item.value, value) << "offset " << item.offset;
    }
  }
}

TEST_F(HGDrawPlanWriters, TheOneWordAndBareWritersRecordTheirCode) {
  struct Case {
    std::function<void(HGCommandWriter*)> write;
    std::vector<tl_uint32> words;
  };
  const std::vector<Case> cases = {
      {[](HGCommandWriter* w) { HGCommandWriter::BeginDrawPlan(w, kPlanH); }, {0x10001}},
      {[](HGCommandWriter* w) { HGCommandWriter::EndDrawPlan(w, kPlanH); }, {0x20001}},
      {[](HGCommandWriter* w) { HGCommandWriter::AddDrawPlan(w, kPlanH, 0x80000020u); }, {0x30001, 0x80000020u, 0, 0}},
      {[](HGCommandWriter* w) { HGCommandWriter::EndTargetSurface(w, kPlanH); }, {0x20002}},
      {[](HGCommandWriter* w) { HGCommandWriter::EndTargetCamera(w, kPlanH); }, {0x20004}},
      {[](HGCommandWriter* w) { HGCommandWriter::BeginTargetScene(w, kPlanH, 0x80000021u); }, {0x10005, 0x80000021u}},
      {[](HGCommandWriter* w) { HGCommandWriter::EndTargetScene(w, kPlanH); }, {0x20005}},
      {[](HGCommandWriter* w) { HGCommandWriter::AddCullingCamera(w, kPlanH, 0x80000022u); }, {0x3000B, 0x80000022u}},
      {[](HGCommandWriter* w) { HGCommandWriter::AddDrawContextFactory(w, kPlanH, 0x80000023u); },
       {0x3000D, 0x80000023u}},
      {[](HGCommandWriter* w) { HGCommandWriter::AddDrawStageMask(w, kPlanH, 0xF0F0F0F0u); }, {0x3000F, 0xF0F0F0F0u}},
      {[](HGCommandWriter* w) { HGCommandWriter::AddSurfaceViewportRect(w, kPlanH, kSurfaceA); }, {0x30014, kSurfaceA}},
      {[](HGCommandWriter* w) { HGCommandWriter::AddSurfaceScissorBox(w, kPlanH, kSurfaceA); }, {0x30017, kSurfaceA}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0]);
    W()->Reset(W()->GetBase(), W()->GetSize());
    c.write(W());
    EXPECT_EQ(c.words, PayloadWords());
    EXPECT_EQ((std::vector<tl_uint32>{(static_cast<tl_uint32>(c.words.size()) << 17) | 22, kPlanH}), Headers());
  }
}

TEST_F(HGDrawPlanWriters, ViewportThenScissorForOnePlanRecordsTheSecondAsARepeat) {
  const HGDrawPlanRect rect = {0, 0, 1024, 512};
  HGCommandWriter::AddViewportRect(W(), kPlanH, rect);
  HGCommandWriter::AddScissorBox(W(), kPlanH, rect);
  EXPECT_EQ((std::vector<tl_uint32>{0x30012, 0, 0, 1024, 512, 0x30016, 0, 0, 1024, 512}), PayloadWords());
  // Five payload words each; the second header has kind field 0x10016 and no handle.
  EXPECT_EQ((std::vector<tl_uint32>{(5u << 17) | 22, kPlanH, (5u << 17) | 0x10016}), Headers());

  // A negative coordinate travels as its 32-bit pattern.
  W()->Reset(W()->GetBase(), W()->GetSize());
  HGCommandWriter::AddScissorBox(W(), kPlanH, HGDrawPlanRect{-4, 2, 8, 9});
  EXPECT_EQ((std::vector<tl_uint32>{0x30016, 0xFFFFFFFCu, 2, 8, 9}), PayloadWords());
}

TEST_F(HGDrawPlanWriters, MaskValueWritersAddressTheirCommandEntity) {
  const tl_uint32 group = 0x80000030u, stage = 0x80000031u;
  HGCommandWriter::SetDrawGroupMaskValue(W(), group, 0x0000FF00u);
  HGCommandWriter::SetDrawStageMaskValue(W(), stage, 0x12345678u);
  HGCommandWriter::SetDrawStageMaskValue(W(), stage, 0x1u);
  EXPECT_EQ((std::vector<tl_uint32>{0x0000FF00u, 0x12345678u, 0x1u}), PayloadWords());
  EXPECT_EQ((std::vector<tl_uint32>{(1u << 17) | 45, group, (1u << 17) | 44, stage, (1u << 17) | 0x10000 | 44}),
            Headers());
}

}  // namespace hg_draw_plan_writer_test
