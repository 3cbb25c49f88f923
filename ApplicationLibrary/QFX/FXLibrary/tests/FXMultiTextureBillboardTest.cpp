// The cluster multi-texture billboard: its block (radian rotations, octagon choice, third
// layer), the one allocation of its channels, the layer offsets its update integrates and
// the vertices and indices it builds from them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParameterUtility.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxBillboardBuilders.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_MultiTextureBillboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectImage.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "tools/fxrwrite/FxrWriter.h"

namespace multitexturetest {

using namespace QFX;
// Used for its offsets into the block, which the tests hand to FXParamBlockView.
typedef FXMultiTextureBillboardBlock MB;

// Draw is left empty, so the tests call Init, Update and the vertex and index builders themselves
// and look at what these write.
struct DrawnMultiTexture : FXClusterAppearance_MultiTextureBillboard {
  using FXClusterAppearance_MultiTextureBillboard::FXClusterAppearance_MultiTextureBillboard;
  void Draw(void*, const FXCluster&, const FXExternalValues*) override {}
};

// Keeps the lists, parts and loose parameters of a test until teardown. The usual path is List,
// Set for the entries under test, Block, Cluster, and then Init on the appearance.
class MultiTexture : public qfxtest::StartedLibrary {
 protected:
  // Also runs when Cluster was never called or its arrays are already freed, so FreeArrays must
  // accept a cluster without arrays.
  void TearDown() override {
    cluster.FreeArrays();
    for (FXClusterPart* p : parts) TLDelete(p);
    for (FXParamSet* s : sets) delete s;
    for (FXParam* p : loose) FXParam::Delete(p);
    qfxtest::StartedLibrary::TearDown();
  }
  // Deletes the filler that List put there and keeps the new pointer itself; the index is not
  // checked here.
  static void Set(FXParamSet* s, tl_int32 i, FXParam* p) {
    FXParam::Delete(s->params[i]);
    s->params[i] = p;
  }
  static FXFloatParamReal* MakeFloat(tl_float32 v) {
    auto* p = new FXFloatParamReal();
    p->value = v;
    return p;
  }
  static FXIntParamReal* MakeInt(tl_int32 v) {
    auto* p = new FXIntParamReal();
    p->value = v;
    return p;
  }
  static FXRGBAParamReal* MakeColour(FXColorRGBA c) {
    auto* p = new FXRGBAParamReal();
    p->value = c;
    return p;
  }
  // Two elements, the lower and the upper bound. Used as a range entry it makes the appearance
  // keep a seed per particle.
  FXFloatArrayParamReal* MakeRange(tl_float32 lo, tl_float32 hi) {
    auto* p = new FXFloatArrayParamReal();
    EXPECT_TRUE(p->Allocate(2, heap.Get()));
    p->SetElement(nullptr, 0, lo);
    p->SetElement(nullptr, 1, hi);
    return p;
  }
  // A list of 45 entries: quads facing the world, two layers, current scales 1, a white
  // current colour without a range, nothing animated.
  FXParamSet* List() {
    FXParamSet* s = new FXParamSet();
    s->Allocate(nullptr, 45, 0);
    for (tl_int32 i = 0; i < 45; ++i) s->params[i] = MakeFloat(0.0f);
    Set(s, 1, MakeInt(11));
    Set(s, 2, MakeInt(12));
    // Texture 0 as the third one means that there is no third layer.
    Set(s, 3, MakeInt(0));
    Set(s, 4, MakeRange(1.0f, 1.0f));
    Set(s, 5, MakeInt(0));
    Set(s, 19, MakeFloat(1.0f));
    // Scales and colour have to be 1 here, as the filler 0 would shrink the quads to a point and
    // blacken them.
    Set(s, 20, MakeFloat(1.0f));
    Set(s, 22, MakeColour({1.0f, 1.0f, 1.0f, 1.0f}));
    Set(s, 23, MakeFloat(1.0f));
    Set(s, 40, MakeInt(0));
    Set(s, 41, MakeFloat(0.75f));
    sets.push_back(s);
    return s;
  }
  // Builds a block with initial scales 2 x 2 in white, or returns null when the list is refused.
  // The part is kept in parts, so the block stays valid until teardown.
  const void* Block(FXParamSet* list) {
    FXClusterInitialParams in;
    in.initialScaleX = MakeFloat(2.0f);
    in.initialScaleY = MakeFloat(2.0f);
    in.initialColour = MakeColour({1.0f, 1.0f, 1.0f, 1.0f});
    // Recorded before the builder runs, so a refused list leaves nothing behind.
    loose.push_back(in.initialScaleX);
    loose.push_back(in.initialScaleY);
    loose.push_back(in.initialColour);
    FXClusterPart* part = FXClusterAppearance_MultiTextureBillboard::CreateParameterBlock(list, &in, heap.Get());
    if (!part) return nullptr;
    parts.push_back(part);
    return part->GetBlock();
  }
  // live particles at (i, 0, 0), born at 0, seen at tick 1.
  void Cluster(tl_uint32 live, tl_uint32 capacity = 8) {
    // Arrays are sized by capacity, not by the live count, so a test may raise liveCount later up
    // to that limit. A failed ASSERT leaves only this helper.
    ASSERT_TRUE(cluster.AllocateArrays(heap.Get(), capacity, true));
    cluster.capacity = capacity;
    cluster.liveCount = live;
    cluster.currentTick = 1.0f;
    // Together with the current tick this makes a step of 0.5, by which the scroll speeds are
    // multiplied.
    cluster.previousTick = 0.5f;
    cluster.particleToWorldMat = Mtx34Identity;
    cluster.packedColor = 0xFFFFFFFFu;
    cluster.scaleX = cluster.scaleY = cluster.scaleZ = 1.0f;
    // Fills the whole capacity, as particles beyond the live count may become live or be processed
    // as part of a group of four.
    for (tl_uint32 i = 0; i < capacity; ++i) {
      cluster.positionX[i] = static_cast<tl_float32>(i);
      cluster.positionY[i] = cluster.positionZ[i] = 0.0f;
      cluster.birthTick[i] = 0.0f;
      // A different seed for each particle.
      cluster.lifeSeed[i] = 0x1234567u * (i + 1);
    }
  }

  FXCluster cluster;
  std::vector<FXParamSet*> sets;
  std::vector<FXClusterPart*> parts;
  std::vector<FXParam*> loose;
};

// Reads the built block word by word, then compares quads with octagons in their vertex and index
// counts.
TEST_F(MultiTexture, BlockStoresRadiansShapeAndLayers) {
  FXParamSet* list = List();
  Set(list, 25, MakeFloat(180.0f));  // initial rotation X, degrees
  Set(list, 28, MakeFloat(90.0f));   // rotation speed X, degrees
  const void* block = Block(list);
  ASSERT_NE(nullptr, block);
  const FXParamBlockView view(block);
  EXPECT_EQ(70, view.GetTypeCode());
  const FXCurveRecord initial = view.Slot(MB::kInitialRotation);
  // Converting degrees to radians happens while the block is built and leaves a constant a
  // constant: 180 becomes 3.1415927 and 90 becomes 1.5707964.
  EXPECT_EQ(kFXCurveConstant, initial.type);
  tl_float32 radians;
  // The record points to raw bytes of the block, so the float is copied out instead of being read
  // through a cast pointer.
  std::memcpy(&radians, initial.data, 4);
  EXPECT_EQ(3.1415927f, radians);
  const FXCurveRecord speed = view.Slot(MB::kRotationSpeed);
  std::memcpy(&radians, speed.data, 4);
  EXPECT_EQ(1.5707964f, radians);
  EXPECT_EQ(11, view.Int(MB::kTexture));
  EXPECT_EQ(12, view.Int(MB::kTexture + 4));
  EXPECT_EQ(0.75f, view.Float(MB::kTranslucent));
  // Four words that the builder must leave at 0.
  for (tl_uint32 k = 0; k < 4; ++k) EXPECT_EQ(0, view.Int(MB::kRuntimeWords + 4 * k));
  DrawnMultiTexture quads(block);
  EXPECT_EQ(4u, quads.GetShapeVertexCount());
  // Two triangles of three indices each.
  EXPECT_EQ(6, quads.GetShapeIndexCount());
  EXPECT_FALSE(quads.HasThirdLayer());

  FXParamSet* octagons = List();
  // Entry 40 selects the octagon, entry 3 gives the third texture and with it the third layer.
  Set(octagons, 40, MakeInt(1));
  Set(octagons, 3, MakeInt(13));
  const void* octagonBlock = Block(octagons);
  ASSERT_NE(nullptr, octagonBlock);
  DrawnMultiTexture octagon(octagonBlock);
  EXPECT_EQ(8u, octagon.GetShapeVertexCount());
  // A convex shape of 8 corners splits into 8 - 2 = 6 triangles, so 6 x 3 = 18 indices.
  EXPECT_EQ(18, octagon.GetShapeIndexCount());
  EXPECT_TRUE(octagon.HasThirdLayer());
  Cluster(3);
  ASSERT_TRUE(octagon.Init(cluster, heap.Get()));
  // Vertices are written for groups of four particles: 3 live ones round up to 4, and 4 x 8 = 32.
  EXPECT_EQ(32u, octagon.VertexCapacity(cluster));
  // Indices are not rounded up: 3 x 18 = 54, so the unused particle of the group is never drawn.
  EXPECT_EQ(54u, octagon.IndexCapacity(cluster));
  std::vector<tl_uint16> indices(54);
  octagon.BuildIndexList(indices.data(), cluster);
  // Each particle takes 18 indices and 8 vertices, so index 18 opens particle 1 at vertex 8, and
  // index 53 closes particle 2 at vertex 16 + 7 = 23.
  EXPECT_EQ(8 + 0, indices[18]);   // the second particle's first index
  EXPECT_EQ(16 + 7, indices[53]);  // the third particle's last

  // Refused: a short list, an orientation type outside 0-5, no list.
  FXParamSet* shortList = new FXParamSet();
  // Built by hand because List makes 45 entries; 44 is one too few.
  shortList->Allocate(nullptr, 44, 0);
  for (tl_int32 i = 0; i < 44; ++i) shortList->params[i] = MakeFloat(0.0f);
  sets.push_back(shortList);
  EXPECT_EQ(nullptr, Block(shortList));
  FXParamSet* badOrientation = List();
  Set(badOrientation, 5, MakeInt(6));
  EXPECT_EQ(nullptr, Block(badOrientation));
  EXPECT_EQ(nullptr, FXClusterAppearance_MultiTextureBillboard::CreateParameterBlock(nullptr, nullptr, heap.Get()));
}

// Init makes a single allocation holding just the arrays that the block calls for. Each case
// animates one entry and expects one channel, and the last part adds a range.
TEST_F(MultiTexture, InitAllocatesOnlyWhatTheBlockAnimates) {
  struct Case {
    const char* what;
    tl_int32 entry;     // set to 0.5 (-1: nothing)
    int channel;        // the one channel expected (-1: none)
  } cases[] = {
      {"nothing animated", -1, -1},
      {"layer 2 V speed", 12, 6},
      {"layer 1 initial U", 9, 3},
      {"rotation Z initial", 27, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FXParamSet* list = List();
    // A non-zero constant is already enough to need a channel; the filler 0 is not.
    if (c.entry >= 0) Set(list, c.entry, MakeFloat(0.5f));
    const void* block = Block(list);
    ASSERT_NE(nullptr, block);
    // No live particle is needed: the arrays are sized by the capacity of 8.
    Cluster(0);
    DrawnMultiTexture a(block);
    ASSERT_TRUE(a.Init(cluster, heap.Get()));
    // Seeds come only with a ranged slot, and none of these cases has one.
    EXPECT_EQ(nullptr, a.GetAppearSeeds());
    // The cases show the order of the channels: rotation X, Y and Z in 0 to 2, then a U and V pair
    // for each layer, so V of layer 2 is 3 + 2 + 1 = 6.
    for (int k = 0; k < FXClusterAppearance_MultiTextureBillboard::kChannelCount; ++k) {
      if (k == c.channel) {
        // The only piece of the allocation.
        EXPECT_EQ(a.GetArrays(), a.GetChannel(k));
      } else {
        EXPECT_EQ(nullptr, a.GetChannel(k)) << k;
      }
    }
    if (c.channel < 0) {
      // Without animation nothing is allocated, and Init still reports success.
      EXPECT_EQ(nullptr, a.GetArrays());
    }
    // The next round allocates the arrays again.
    cluster.FreeArrays();
  }
  // A ranged slot brings the seeds, last in the allocation after the channels.
  FXParamSet* list = List();
  Set(list, 28, MakeFloat(10.0f));
  // The range belongs to the rotation speed in entry 28, so the block needs rotation channel 0 and
  // the seeds.
  Set(list, 29, MakeRange(0.5f, 2.0f));
  const void* block = Block(list);
  ASSERT_NE(nullptr, block);
  Cluster(0);
  DrawnMultiTexture a(block);
  ASSERT_TRUE(a.Init(cluster, heap.Get()));
  ASSERT_NE(nullptr, a.GetChannel(0));
  ASSERT_NE(nullptr, a.GetAppearSeeds());
  // The seeds start exactly one array after channel 0, which shows that no other channel lies
  // between them.
  EXPECT_EQ(reinterpret_cast<const tl_uint8*>(a.GetChannel(0)) + FXCluster::ArrayBytes(cluster.capacity),
            reinterpret_cast<const tl_uint8*>(a.GetAppearSeeds()));
}

// Follows the offsets from the block through Init and Update into the vertices of six particles.
TEST_F(MultiTexture, LayerOffsetsScrollAndReachTheVertices) {
  FXParamSet* list = List();
  Set(list, 9, MakeFloat(0.25f));   // layer 1 initial U
  Set(list, 8, MakeFloat(2.0f));    // layer 1 V speed
  Set(list, 17, MakeFloat(1.5f));   // layer 3 initial U: written unchanged, not wrapped
  const void* block = Block(list);
  ASSERT_NE(nullptr, block);
  Cluster(0);
  DrawnMultiTexture a(block);
  ASSERT_TRUE(a.Init(cluster, heap.Get()));
  FXBounds box;
  // With a live count of 0 the six particles are new and get their initial offsets. Only then is
  // the count raised, so that the second call treats them as existing ones and moves them on.
  a.Update(&box, cluster, nullptr, 6);
  cluster.liveCount = 6;
  a.Update(&box, cluster, nullptr, 0);  // one step of 0.5: V of layer 1 gains 1.0
  // U has an initial value but no speed, so the step leaves it at 0.25. Index 5 is the last of the
  // six particles.
  EXPECT_EQ(0.25f, a.GetChannel(3)[5]);
  EXPECT_EQ(1.0f, a.GetChannel(4)[5]);
  EXPECT_EQ(1.5f, a.GetChannel(7)[5]);
  // Six particles: two groups, 8 x 4 vertices written, the last two particles' unused.
  const tl_uint32 n = a.VertexCapacity(cluster);
  // 6 particles round up to two groups of four, and 8 x 4 = 32.
  ASSERT_EQ(32u, n);
  std::vector<FXMultiTextureBillboardVertex> out(n + 4);
  // The fill pattern makes any write into the four extra vertices at the end visible.
  std::memset(out.data(), 0xCD, out.size() * sizeof(out[0]));
  a.BuildVertices(out.data(), cluster, nullptr, Mtx44Identity);
  const BillboardShapeVertex* quad = GetBillboardShapeVertices(4);
  for (tl_uint32 p = 0; p < 6; ++p) {
    for (tl_uint32 i = 0; i < 4; ++i) {
      const FXMultiTextureBillboardVertex& v = out[4 * p + i];
      EXPECT_EQ(quad[i].texture[0] + 0.25f, v.uv[0][0]);
      EXPECT_EQ(quad[i].texture[1] + 1.0f, v.uv[0][1]);
      // Layer 2 has no channels, so it shows the shape's own coordinates.
      EXPECT_EQ(quad[i].texture[0], v.uv[1][0]);
      EXPECT_EQ(quad[i].texture[1], v.uv[1][1]);
      // The offset of the third layer is written even though this list has no third texture.
      EXPECT_EQ(quad[i].texture[0] + 1.5f, v.uv[2][0]);
      EXPECT_EQ(0.75f, v.translucent);
      EXPECT_EQ(2.0f, v.rangeZ);  // (2 + 2) / 2
      EXPECT_EQ(0xFFFFFFFFu, v.colour);
      // A quad of 2 x 2 facing the world, about the particle at (p, 0, 0).
      EXPECT_EQ(static_cast<tl_float32>(p) + 2.0f * quad[i].position[0], v.position[0]);
      // Shape corner times scale: the initial 2 times the current 1 times the cluster's 1 gives
      // the factor 2.
      EXPECT_EQ(2.0f * quad[i].position[1], v.position[1]);
    }
  }
  // Nothing past the groups.
  tl_uint8 marker[sizeof(FXMultiTextureBillboardVertex)];
  std::memset(marker, 0xCD, sizeof(marker));
  // Compares whole vertices as bytes, so no field of the extra four may have changed.
  for (tl_uint32 k = n; k < n + 4; ++k) EXPECT_EQ(0, std::memcmp(&out[k], marker, sizeof(marker)));
}

// Without animation there are no channel arrays at all, so BuildVertices has to manage with null
// channels.
TEST_F(MultiTexture, NothingAnimatedDrawsTheShapesOwnCoordinates) {
  const void* block = Block(List());
  ASSERT_NE(nullptr, block);
  Cluster(1);
  DrawnMultiTexture a(block);
  ASSERT_TRUE(a.Init(cluster, heap.Get()));
  // One live particle still needs room for a whole group: 4 x 4 = 16 vertices.
  std::vector<FXMultiTextureBillboardVertex> out(a.VertexCapacity(cluster));
  a.BuildVertices(out.data(), cluster, nullptr, Mtx44Identity);
  const BillboardShapeVertex* quad = GetBillboardShapeVertices(4);
  for (tl_uint32 i = 0; i < 4; ++i) {
    for (int layer = 0; layer < 3; ++layer) {
      EXPECT_EQ(quad[i].texture[0], out[i].uv[layer][0]);
      EXPECT_EQ(quad[i].texture[1], out[i].uv[layer][1]);
    }
  }
}

// Takes a list from its text form through the writer and the loader into the block, and checks
// that the named entries land in the right slots.
TEST_F(MultiTexture, AWrittenListBuildsItsBlock) {
  GWTools::FxrImage image;
  std::string error;
  ASSERT_TRUE(GWTools::WriteFxr("type layered group=0\n"
                                "real first FXIntParamReal 5\n"
                                "real second FXIntParamReal 6\n"
                                "real third FXIntParamReal 7\n"
                                "array life FXFloatArrayParamReal 1 1\n"
                                "real one FXFloatParamReal 1\n"
                                "real one2 FXFloatParamReal 1\n"
                                "real tint FXRGBAParamReal 1 1 1 1\n"
                                "real scroll FXFloatParamReal 0.5\n"
                                "real turn FXFloatParamReal 90\n"
                                "real on FXIntParamReal 1\n"
                                "appearance fog multi-texture texture=first secondTexture=second thirdTexture=third "
                                "lifeSpan=life scaleX=one scaleY=one2 colour=tint speedV2=scroll rotationZ=turn "
                                "octagon=on\n"
                                "state drifting layered action=71:fog\n",
                                &image, &error))
      << error;
  // Static, so it outlives the loaded image whose loader gets its address.
  static const int kSecondWord = 0;
  FXEffectImage* loaded = FXLoadEffectImage(image.bytes.data(), static_cast<tl_uint32>(image.bytes.size()),
                                            &kSecondWord, heap.Get());
  ASSERT_NE(nullptr, loaded);
  FXObjectType* type = loaded->GetDefinition()->GetObjectType(nullptr);
  ASSERT_NE(nullptr, type);
  // Owned by the loaded image, so it is not put into sets and must not be used after the release
  // at the end.
  FXParamSet* list = &type->stateArray.At(0)->actions[0].params;
  EXPECT_EQ(45, list->count);
  const void* block = Block(list);
  ASSERT_NE(nullptr, block);
  const FXParamBlockView view(block);
  EXPECT_EQ(7, view.Int(MB::kTexture + 8));
  // The octagon switch is stored as a vertex count of 8.
  EXPECT_EQ(8, view.Int(MB::kVertexCount));
  tl_float32 turn;
  // Rotation slots are 8 bytes apart, so +16 is Z: the 90 degrees of the text arrive as 1.5707964.
  std::memcpy(&turn, view.Slot(MB::kInitialRotation + 16).data, 4);
  EXPECT_EQ(1.5707964f, turn);
  Cluster(2);
  DrawnMultiTexture a(block);
  ASSERT_TRUE(a.Init(cluster, heap.Get()));
  // rotationZ brings channel 2 and speedV2 channel 6, while U of layer 2, channel 5, stays without
  // an array.
  EXPECT_NE(nullptr, a.GetChannel(2));
  EXPECT_NE(nullptr, a.GetChannel(6));
  EXPECT_EQ(nullptr, a.GetChannel(5));
  FXReleaseEffectImage(loaded);
}

}  // namespace multitexturetest
