// The draw groups over the library's draw bodies: a group draws only an appearance object
// made from a resource record (one of the binding's draw objects); the game's own vertex
// builders, made without a record, read their draw arguments as a record of their own
// and are never handed the binding's.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleAppearance.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceObjects.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGBodyDrawGroups.h"

namespace ze4va_body_draw_groups_test {

using namespace ZE4VA;

constexpr tl_int32 kFakeAppearance = 243;

int g_draws = 0;
// What the object was drawn with and made from (copied while they exist).
tl_uint32 g_lastDrawKind = 0;
bool g_madeWithResources = false;
const void* g_lastRecord = nullptr;

class FakeAppearance : public QFX::FXParticleAppearance {
 public:
  using QFX::FXParticleAppearance::FXParticleAppearance;
  void Update(QFX::FXBounds* box, const QFX::FXParticle&, const QFX::FXExternalValues*) override {
    box->min = {0, 0, 0, 1};
    box->max = {1, 1, 1, 1};
  }
  void Draw(void* arguments, const QFX::FXParticle&, const QFX::FXExternalValues*) override {
    ++g_draws;
    g_lastDrawKind = static_cast<const FXHGDrawArguments*>(arguments)->drawKind;
  }
  bool Query(tl_int32 request, void* data) override {
    g_lastRequest = request;
    const auto* block = static_cast<const QFX::FXParameterBytes*>(data);
    g_lastBytes.assign(static_cast<const tl_uint8*>(block->bytes), static_cast<const tl_uint8*>(block->bytes) + block->size);
    return true;
  }
  static inline tl_int32 g_lastRequest = 0;
  static inline std::vector<tl_uint8> g_lastBytes;
};

void* MakeFake(const void* block, const void* resources, void*, TLKR::TLAllocator* heap) {
  g_madeWithResources = resources != nullptr;
  g_lastRecord = resources ? static_cast<const FXHGAppearanceResources*>(resources)->record : nullptr;
  return new (16, heap) FakeAppearance(block);
}

class BodyDrawGroups : public qfxtest::StartedLibrary {
 protected:
  void SetUp() override {
    qfxtest::StartedLibrary::SetUp();
    g_draws = 0;
    g_lastDrawKind = 0;
    g_madeWithResources = false;
    g_lastRecord = nullptr;
    ASSERT_TRUE(QFX::FXRegisterParticleAppearance(kFakeAppearance, nullptr, &MakeFake, nullptr, nullptr));
    std::memset(block_, 0, sizeof block_);
    const tl_uint32 words[5] = {static_cast<tl_uint32>(kFakeAppearance), 48, 0, 48, 48};
    std::memcpy(block_, words, sizeof words);
  }

  QFX::FXInstance owner_{nullptr};
  alignas(16) tl_uint8 block_[48];
};

TEST_F(BodyDrawGroups, OnlyAnObjectMadeFromAResourceRecordIsDrawn) {
  const FXHGDrawGroupRequest request = {false, &owner_, block_, nullptr, 0.0f, heap.Get(), nullptr};
  auto* group = static_cast<FXHGBodyDrawGroup*>(FXHGMakeBodyDrawGroup(request));
  ASSERT_NE(nullptr, group);
  EXPECT_FALSE(group->IsDrawable());
  FXHGDrawArguments args = {};
  args.drawKind = 3;
  // Without a record the registry makes the game's own object: kept, but never drawn.
  EXPECT_TRUE(group->ReplaceDrawObject(block_, nullptr, 0));
  EXPECT_FALSE(g_madeWithResources);
  EXPECT_FALSE(group->IsDrawable());
  group->Draw(args);
  EXPECT_EQ(0, g_draws);
  // With a record the creator is handed the resources and the object draws with a copy
  // of the arguments.
  alignas(16) const tl_uint8 record[16] = {};
  const tl_uint32 drawsBefore = FXHGBodyDrawGroupDraws();
  EXPECT_TRUE(group->ReplaceDrawObject(block_, record, sizeof record));
  EXPECT_TRUE(g_madeWithResources);
  EXPECT_EQ(record, g_lastRecord);
  EXPECT_TRUE(group->IsDrawable());
  group->Draw(args);
  EXPECT_EQ(1, g_draws);
  EXPECT_EQ(drawsBefore + 1, FXHGBodyDrawGroupDraws());
  EXPECT_EQ(3u, g_lastDrawKind);
  // Replaced again without a record: no longer drawn.
  EXPECT_TRUE(group->ReplaceDrawObject(block_, nullptr, 0));
  group->Draw(args);
  EXPECT_EQ(1, g_draws);
  EXPECT_EQ(drawsBefore + 1, FXHGBodyDrawGroupDraws());
  group->Destroy();
}

// A parameter-block command reaches the particle's appearance object as its query: the
// code word as the request, the block's bytes and their number as the data.
TEST_F(BodyDrawGroups, AParameterBlockReachesTheAppearanceObject) {
  const FXHGDrawGroupRequest request = {false, &owner_, block_, nullptr, 0.0f, heap.Get(), nullptr};
  auto* group = static_cast<FXHGBodyDrawGroup*>(FXHGMakeBodyDrawGroup(request));
  ASSERT_NE(nullptr, group);
  alignas(16) const tl_uint8 record[16] = {};
  ASSERT_TRUE(group->ReplaceDrawObject(block_, record, sizeof record));
  const tl_uint8 bytes[5] = {1, 2, 3, 4, 5};
  group->PassParameterBlock(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(0x8036u)), bytes, 5);
  EXPECT_EQ(0x8036, FakeAppearance::g_lastRequest);
  EXPECT_EQ(std::vector<tl_uint8>(bytes, bytes + 5), FakeAppearance::g_lastBytes);
  group->Destroy();
}

}  // namespace ze4va_body_draw_groups_test
