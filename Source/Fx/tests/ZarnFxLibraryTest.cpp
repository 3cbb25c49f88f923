#include <gtest/gtest.h>

#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterAppearance.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Distortion.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Fx/ZarnFxParticleAppearances.h"
#include "Source/Fx/ZarnFxAppearances.h"
#include "Source/Fx/ZarnFxLibrary.h"

namespace zarn_fx_library_test {

TEST(ZarnFxLibrary, StartsTheLibraryAndRegistersTheGameKindsIntoIt) {
  QFX::FXSystemShutdown();
  // Without the library the game's registrations are refused.
  EXPECT_FALSE(NS_ZARN::ZarnFxAfterLibraryStartup());
  NS_ZARN::ZarnFxBeforeLibraryShutdown();
  ASSERT_TRUE(QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr));
  EXPECT_TRUE(NS_ZARN::ZarnFxAfterLibraryStartup());
  for (const NS_ZARN::ZarnFxAppearanceRow& row : NS_ZARN::kZarnFxAppearanceTable) {
    EXPECT_EQ(row.cluster, QFX::FXIsObjectType(row.typeId)) << row.typeId;
    EXPECT_EQ(!row.cluster, QFX::FXIsParticleAppearanceRegistered(row.typeId)) << row.typeId;
  }
  // The kinds are known; their creators come with the appearances.
  EXPECT_EQ(nullptr, QFX::FXCreateObject(27, nullptr, nullptr, nullptr));
  // The cluster kinds' block builders: the cluster billboard's 71 from a list of 33
  // entries (the current colour an RGBA value), the point sprite's 27 from 17, the line's
  // 82 from 11, the quad line's 66 from 13 and the multi-texture billboard's 70 from 45
  // (their colours RGBA values).
  struct {
    tl_int32 code;
    tl_int32 entries;
    std::vector<tl_int32> colours;
  } clusterKinds[] = {{71, 33, {12}}, {27, 17, {7}}, {82, 11, {4, 6, 7, 9}}, {66, 13, {5, 7, 8, 11}}, {70, 45, {22}},
                      {108, 37, {6}}};
  for (const auto& k : clusterKinds) {
    QFX::FXParamSet list;
    ASSERT_TRUE(list.Allocate(nullptr, k.entries, 0));
    for (tl_int32 i = 0; i < k.entries; ++i) {
      auto* value = new QFX::FXIntParamReal();
      value->value = 0;
      list.params[i] = value;
    }
    for (tl_int32 e : k.colours) {
      auto* colour = new QFX::FXRGBAParamReal();
      colour->value = QFX::FXColorRGBA{1.0f, 1.0f, 1.0f, 1.0f};
      QFX::FXParam::Delete(list.params[e]);
      list.params[e] = colour;
    }
    QFX::FXClusterPart* block = QFX::FXCreateObject(k.code, &list, nullptr, TLGetDefaultHeap());
    ASSERT_NE(nullptr, block) << k.code;
    EXPECT_EQ(k.code, QFX::FXParamBlockView(block->GetBlock()).GetTypeCode());
    // The game's creator makes the draw-side appearance for a cluster; its Draw fills
    // the stream it is given.
    QFX::FXCluster cluster;
    ASSERT_TRUE(cluster.AllocateArrays(TLGetDefaultHeap(), 4, true));
    cluster.capacity = 4;
    cluster.liveCount = 3;
    cluster.particleToWorldMat = Mtx34Identity;
    QFX::FXClusterPart* made = QFX::FXCreateClusterObject(block->GetBlock(), &cluster, nullptr, TLGetDefaultHeap());
    ASSERT_NE(nullptr, made) << k.code;
    if (k.code != 71 && k.code != 108) {
      std::vector<tl_uint8> stream(16 * 48);
      std::vector<tl_uint16> indices(24);
      NS_ZARN::ZarnFxClusterBillboardDraw draw;
      draw.stream = stream.data();
      draw.streamRoom = static_cast<tl_uint32>(stream.size());
      draw.indices = indices.data();
      draw.indexRoom = static_cast<tl_uint32>(indices.size());
      static_cast<QFX::FXClusterAppearance*>(made)->Draw(&draw, cluster, nullptr);
      // The multi-texture billboard: 3 quads of 48-byte vertices, room for a group of four.
      EXPECT_EQ(draw.streamBytes, k.code == 70 ? 16u * 48u : 3u * (k.code == 27 ? 20u : k.code == 82 ? 32u : 64u))
          << k.code;
      EXPECT_EQ(draw.indexCount, k.code == 66 || k.code == 70 ? 18u : 0u) << k.code;
    }
    TLDelete(made);
    cluster.FreeArrays();
    TLDelete(block);
  }
  // The library's registries refuse a second registration of the game's kinds.
  EXPECT_FALSE(NS_ZARN::ZarnFxRegisterAppearances());
  EXPECT_FALSE(NS_ZARN::ZarnFxRegisterModelAppearances());
  NS_ZARN::ZarnFxBeforeLibraryShutdown();
  QFX::FXSystemShutdown();
  EXPECT_FALSE(QFX::FXIsObjectType(27));
  EXPECT_FALSE(NS_ZARN::ZarnFxRegisterAppearances());  // no registry installed any more
}

// The registered particle kinds are the library's appearances: each builds its block from
// a list and the game's creator makes the appearance, whose Draw (a billboard's) builds
// the vertices.
TEST(ZarnFxLibrary, TheParticleKindsBuildBlocksAndAppearances) {
  QFX::FXSystemShutdown();
  ASSERT_TRUE(QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr));
  ASSERT_TRUE(NS_ZARN::ZarnFxAfterLibraryStartup());
  struct {
    tl_int32 code;
    tl_int32 entries;
    tl_int32 colourEntry;
  } kinds[] = {{59, 18, 8}, {20, 15, 5}, {43, 22, 16}, {107, 7, 5}, {40, 27, 17}, {61, 35, 9}, {3, 8, 5}};
  for (const auto& k : kinds) {
    QFX::FXParamSet list;
    ASSERT_TRUE(list.Allocate(nullptr, k.entries, 0));
    for (tl_int32 i = 0; i < k.entries; ++i) {
      auto* one = new QFX::FXFloatParamReal();
      one->value = 1.0f;
      list.params[i] = one;
    }
    auto* colour = new QFX::FXRGBAParamReal();
    colour->value = QFX::FXColorRGBA{1.0f, 1.0f, 1.0f, 1.0f};
    QFX::FXParam::Delete(list.params[k.colourEntry]);
    list.params[k.colourEntry] = colour;
    QFX::FXClusterPart* block = QFX::FXCreateParticleAppearanceParamBlock(k.code, &list, TLGetDefaultHeap());
    ASSERT_NE(nullptr, block) << k.code;
    const tl_int32 stored = k.code == 20 ? 59 : k.code == 3 ? 61 : k.code;
    EXPECT_EQ(stored, QFX::FXParamBlockView(block->GetBlock()).GetTypeCode());
    QFX::FXParticle particle;
    particle.Init(nullptr, block->GetBlock(), 0.0f, 1);
    auto* appearance = static_cast<QFX::FXParticleAppearance*>(
        QFX::FXCreateParticleAppearance(block->GetBlock(), nullptr, &particle, TLGetDefaultHeap()));
    ASSERT_NE(nullptr, appearance) << k.code;
    if (stored == 59) {
      NS_ZARN::ZarnFxBillboardDraw draw;
      appearance->Draw(&draw, particle, nullptr);
      EXPECT_EQ(4, draw.count);
    }
    if (k.code == 40) {  // one point: nothing to draw yet
      NS_ZARN::ZarnFxTracerDraw draw;
      QFX::FXBillboardVertex vertices[8];
      draw.vertices = vertices;
      draw.room = 8;
      appearance->Draw(&draw, particle, nullptr);
      EXPECT_EQ(0u, draw.count);
    }
    if (stored == 61) {  // a model: its bounds are its place widened by half its size
      QFX::FXBounds box;
      particle.currentAge = 1.0f;
      appearance->Update(&box, particle, nullptr);
      EXPECT_EQ(-0.5f, box.min.x) << k.code;
      EXPECT_EQ(0.5f, box.max.z) << k.code;
    }
    if (k.code == 43) {  // entry 0 gives type 1: shader value 3 starts at 1
      EXPECT_EQ(1.0f, static_cast<QFX::FXParticleAppearance_Distortion*>(appearance)->GetShaderValue(2));
    }
    TLDelete(appearance);
    TLDelete(block);
  }
  EXPECT_TRUE(QFX::FXParticleAppearanceBuildsBlocks(40));
  NS_ZARN::ZarnFxBeforeLibraryShutdown();
  QFX::FXSystemShutdown();
}

}  // namespace zarn_fx_library_test
