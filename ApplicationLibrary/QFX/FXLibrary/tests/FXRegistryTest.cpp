#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXBuiltInCreators.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"

namespace {

std::vector<std::string> g_calls;

struct TaggedPart : QFX::FXClusterPart {
  explicit TaggedPart(int tag) : tag(tag) {}
  int tag;
};

QFX::FXClusterPart* EmitterA(void*, QFX::FXParamSet*, TLKR::TLAllocator*) {
  g_calls.push_back("emitter A");
  return nullptr;
}
QFX::FXClusterPart* EmitterB(void*, QFX::FXParamSet*, TLKR::TLAllocator*) {
  g_calls.push_back("emitter B");
  return nullptr;
}
QFX::FXClusterPart* ClusterEmitter(const void* record, const void* data, TLKR::TLAllocator*) {
  g_calls.push_back("cluster emitter " + std::to_string(*static_cast<const tl_int32*>(record)) +
                    (data ? " with data" : ""));
  return nullptr;
}
QFX::FXClusterPart* Appearance(QFX::FXParamSet*, void*, TLKR::TLAllocator*) {
  g_calls.push_back("appearance");
  return nullptr;
}
QFX::FXClusterPart* ClusterAppearance(const void*, const void*, const void* extra, TLKR::TLAllocator*) {
  g_calls.push_back(extra ? "cluster appearance with extra" : "cluster appearance");
  return nullptr;
}
tl_uint32 DrawData(const void*, const void*, tl_uint32 offset, tl_uint32* state1, tl_uint32*) {
  if (offset == 0 && !state1) return 48;  // the measure call
  if (state1) *state1 = offset;
  return 48;
}
tl_uint32 Extra(const void*, TLKR::TLAllocator*) { return 0x1234; }
QFX::FXClusterPart* Block(QFX::FXParamSet*, TLKR::TLAllocator*) { return new (TLGetDefaultHeap()) TaggedPart(3); }
tl_uint32 Describe(const void*, const void*, tl_uint32 offset, tl_uint32*, tl_uint32*) { return offset + 8; }

class FXRegistry : public qfxtest::StartedLibrary {
 protected:
  void SetUp() override {
    qfxtest::StartedLibrary::SetUp();
    g_calls.clear();
  }
};

TEST_F(FXRegistry, StartupRegistersTheNineBuiltInCreators) {
  for (tl_int32 id : {28, 29, 30, 31, 32, 117}) {
    EXPECT_TRUE(QFX::FXIsEmitterType(id)) << id;
    EXPECT_FALSE(QFX::FXIsMovementType(id)) << id;
  }
  for (tl_int32 id : {55, 84, 105}) {
    EXPECT_TRUE(QFX::FXIsMovementType(id)) << id;
    EXPECT_FALSE(QFX::FXIsEmitterType(id)) << id;
  }
  EXPECT_FALSE(QFX::FXIsEmitterType(33));
  EXPECT_FALSE(QFX::FXIsObjectType(28));
  ASSERT_EQ(9, QFX::kFXBuiltInCreatorCount);
  EXPECT_STREQ("FXClusterEmitter_EqualDistance", QFX::kFXBuiltInCreators[5].className);
  EXPECT_STREQ("FXClusterMovement_PartialFollow", QFX::kFXBuiltInCreators[8].className);
}

TEST_F(FXRegistry, ADuplicateIdIsRefusedAndTheFirstCreatorStays) {
  ASSERT_TRUE(QFX::FXRegisterEmitterCreator(200, &EmitterA, &ClusterEmitter));
  EXPECT_FALSE(QFX::FXRegisterEmitterCreator(200, &EmitterB, &ClusterEmitter));
  EXPECT_EQ(nullptr, QFX::FXCreateEmitter(nullptr, 200, nullptr, nullptr));
  EXPECT_EQ(std::vector<std::string>{"emitter A"}, g_calls);
  // A built-in id is taken too.
  EXPECT_FALSE(QFX::FXRegisterEmitterCreator(28, &EmitterB, &ClusterEmitter));
}

TEST_F(FXRegistry, FamiliesDoNotCollide) {
  ASSERT_TRUE(QFX::FXRegisterObjectCreator(28, &Appearance, &ClusterAppearance, &DrawData, nullptr));
  EXPECT_TRUE(QFX::FXIsObjectType(28));
  EXPECT_TRUE(QFX::FXIsEmitterType(28));
  EXPECT_FALSE(QFX::FXIsMovementType(28));
  const tl_int32 record[2] = {28, 0};
  EXPECT_EQ(0u, QFX::FXQueryObjectExtra(record, nullptr));  // registered without an extra query
  EXPECT_EQ(48u, QFX::FXWriteObjectDrawData(record, nullptr, 0, nullptr, nullptr));
  tl_uint32 s1 = 0, s2 = 0;
  EXPECT_EQ(48u, QFX::FXWriteObjectDrawData(record, nullptr, 16, &s1, &s2));
  EXPECT_EQ(16u, s1);
  QFX::FXCreateObject(28, nullptr, nullptr, nullptr);
  int extra = 0;
  QFX::FXCreateClusterObject(record, nullptr, &extra, nullptr);
  ASSERT_TRUE(QFX::FXRegisterEmitterCreator(300, &EmitterA, &ClusterEmitter));
  const tl_int32 emitter[1] = {300};
  QFX::FXCreateClusterEmitter(emitter, &extra, nullptr);
  EXPECT_EQ((std::vector<std::string>{"appearance", "cluster appearance with extra", "cluster emitter 300 with data"}),
            g_calls);
  ASSERT_TRUE(QFX::FXRegisterObjectCreator(29, &Appearance, &ClusterAppearance, &DrawData, &Extra));
  const tl_int32 other[1] = {29};
  EXPECT_EQ(0x1234u, QFX::FXQueryObjectExtra(other, nullptr));
  const tl_int32 unknown[1] = {999};
  EXPECT_EQ(0u, QFX::FXQueryObjectExtra(unknown, nullptr));
  EXPECT_EQ(0u, QFX::FXWriteObjectDrawData(unknown, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(nullptr, QFX::FXCreateClusterObject(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(FXRegistry, InitializeTwiceKeepsTheMaps) {
  EXPECT_FALSE(QFX::FXCreatorRegistry::GetInstance().Initialize(heap.Get()));
  EXPECT_TRUE(QFX::FXIsEmitterType(31));
  EXPECT_FALSE(QFX::FXParticleAppearanceRegistry::Get().Initialize(heap.Get()));
}

class NoHost : public QFX::FXAppearanceHost {
 public:
  void Update(QFX::FXAppearanceHostSink*, QFX::FXUpdateInfo*) override {}
};
NoHost g_host;
QFX::FXAppearanceHost* MakeHost(const void*, TLKR::TLAllocator*) { return &g_host; }

TEST_F(FXRegistry, ModelAppearances) {
  ASSERT_TRUE(QFX::FXRegisterParticleAppearance(20, &Block, nullptr, &Describe, nullptr));
  EXPECT_FALSE(QFX::FXRegisterParticleAppearance(20, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(QFX::FXIsParticleAppearanceRegistered(20));
  EXPECT_FALSE(QFX::FXIsParticleAppearanceRegistered(59));
  QFX::FXClusterPart* block = QFX::FXCreateParticleAppearanceParamBlock(20, nullptr, nullptr);
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(3, static_cast<TaggedPart*>(block)->tag);
  TLDelete(block);
  const tl_int32 record[1] = {20};
  EXPECT_EQ(nullptr, QFX::FXCreateParticleAppearanceHost(record, nullptr));  // no host callback
  // A host creator's host comes back whole (a pointer, not a 32-bit word).
  ASSERT_TRUE(QFX::FXRegisterParticleAppearance(21, &Block, nullptr, nullptr, &MakeHost));
  const tl_int32 hosted[1] = {21};
  EXPECT_EQ(&g_host, QFX::FXCreateParticleAppearanceHost(hosted, nullptr));
  EXPECT_EQ(24u, QFX::FXDescribeParticleAppearanceResources(record, nullptr, 16, nullptr, nullptr));
  EXPECT_EQ(nullptr, QFX::FXCreateParticleAppearance(record, nullptr, nullptr, nullptr));
  QFX::FXSystemShutdown();
  // With no map (before Initialize and after Finalize) nothing registers and every lookup
  // answers null or 0.
  EXPECT_FALSE(QFX::FXRegisterParticleAppearance(59, &Block, nullptr, nullptr, nullptr));
  EXPECT_FALSE(QFX::FXIsParticleAppearanceRegistered(20));
  EXPECT_FALSE(QFX::FXParticleAppearanceBuildsBlocks(20));
  EXPECT_EQ(nullptr, QFX::FXCreateParticleAppearanceParamBlock(20, nullptr, nullptr));
  EXPECT_EQ(0u, QFX::FXDescribeParticleAppearanceResources(record, nullptr, 16, nullptr, nullptr));
}

}  // namespace
