// The cluster billboard: its block (shape, builder, life-span rates), the rotation
// channels its update keeps, and the vertex and index bytes it builds: counts, sprite
// cells, repeatability, depth order and defined bytes for non-finite inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectImage.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "tools/fxrwrite/FxrWriter.h"

namespace clusterbillboardtest {

using namespace QFX;
// Names the byte offsets of the block's slots. Tests read values through them, and a sub-slot is
// reached by adding to an offset, as with kRotationSpeed + 16 for the Z channel.
typedef FXClusterBillboardBlock CB;

// The empty Draw lets the tests create the appearance and call its Init, Update and build methods
// directly on plain memory, without a draw context.
struct DrawnClusterBillboard : FXClusterAppearance_Billboard {
  using FXClusterAppearance_Billboard::FXClusterAppearance_Billboard;
  void Draw(void*, const FXCluster&, const FXExternalValues*) override {}
};

// Carries each test along one path: List makes the parameters, Block turns them into a block,
// Cluster fills the particle arrays, and an appearance built on that block is then initialised,
// updated and asked for vertices or indices. The vectors keep whatever the helpers create, so
// pointers handed to a test stay valid until TearDown.
class ClusterBillboard : public qfxtest::StartedLibrary {
 protected:
  // The cluster arrays and the parts were made with the library's heap, so they are released
  // before the base fixture is torn down. The base call has to stay last.
  void TearDown() override {
    cluster.FreeArrays();
    for (FXClusterPart* p : parts) TLDelete(p);
    for (FXParamSet* s : sets) delete s;
    for (FXParam* p : loose) FXParam::Delete(p);
    qfxtest::StartedLibrary::TearDown();
  }
  // Deletes the entry it replaces, because List has already put a parameter in each slot and the
  // slot holds the pointer to it.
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
  // Not static like the other makers: the two elements, low end then high end, need storage from
  // the fixture's heap.
  FXFloatArrayParamReal* MakeRange(tl_float32 lo, tl_float32 hi) {
    auto* p = new FXFloatArrayParamReal();
    EXPECT_TRUE(p->Allocate(2, heap.Get()));
    p->SetElement(nullptr, 0, lo);
    p->SetElement(nullptr, 1, hi);
    return p;
  }
  // A list of 36 entries: plain quads (no second texture, wrap -1), 8 columns of 8
  // frames, current scales 1, a white current colour, the frame term given.
  FXParamSet* List(tl_float32 frame = 0.0f) {
    FXParamSet* s = new FXParamSet();
    s->Allocate(nullptr, 36, 0);
    for (tl_int32 i = 0; i < 36; ++i) s->params[i] = MakeFloat(0.0f);
    // The slots that tests replace later: 2 second texture, 3 life span, 4 orientation type, 9
    // frame term, 13 colour range, 16 initial rotation Z, 21 rotation speed Z, 29 octagon flag, 30
    // wrap. A changed slot order has to be followed here and in each Set call.
    Set(s, 2, MakeInt(0));
    Set(s, 3, MakeRange(1.0f, 1.0f));
    Set(s, 4, MakeInt(0));
    Set(s, 6, MakeInt(8));
    Set(s, 7, MakeInt(8));
    Set(s, 9, MakeFloat(frame));
    Set(s, 10, MakeFloat(1.0f));
    Set(s, 11, MakeFloat(1.0f));
    Set(s, 12, MakeColour({1.0f, 1.0f, 1.0f, 1.0f}));
    Set(s, 13, MakeFloat(1.0f));
    Set(s, 29, MakeInt(0));
    Set(s, 30, MakeFloat(-1.0f));
    sets.push_back(s);
    return s;
  }
  // The returned struct holds plain pointers, so the three parameters also go into loose, which
  // deletes them at TearDown.
  FXClusterInitialParams Initial(tl_float32 w, tl_float32 h) {
    FXClusterInitialParams in;
    in.initialScaleX = MakeFloat(w);
    in.initialScaleY = MakeFloat(h);
    in.initialColour = MakeColour({1.0f, 0.5f, 0.25f, 1.0f});
    loose.push_back(in.initialScaleX);
    loose.push_back(in.initialScaleY);
    loose.push_back(in.initialColour);
    return in;
  }
  // Returns null when the parameters are refused. Otherwise the part is kept in parts, because the
  // returned pointer is obtained from it and has to outlive the appearance built on it.
  const void* Block(FXParamSet* list, tl_float32 w = 2.0f, tl_float32 h = 3.0f) {
    const FXClusterInitialParams in = Initial(w, h);
    FXClusterPart* part = FXClusterAppearance_Billboard::CreateParameterBlock(list, &in, heap.Get());
    if (!part) return nullptr;
    parts.push_back(part);
    return part->GetBlock();
  }
  // live particles at (i, 0, i + 1), born at 0, seen at tick 1.
  void Cluster(tl_uint32 live, tl_uint32 capacity = 8) {
    // Allocates afresh on each call, so a test that calls this in a loop calls FreeArrays first.
    ASSERT_TRUE(cluster.AllocateArrays(heap.Get(), capacity, true));
    cluster.capacity = capacity;
    cluster.liveCount = live;
    cluster.currentTick = 1.0f;
    // Together with the current tick of 1 this gives a step of 0.5, which the rotation test relies
    // on.
    cluster.previousTick = 0.5f;
    cluster.particleToWorldMat = Mtx34Identity;
    // Fills up to the capacity, not just the live count, because the vertex build also reads the
    // spare lanes behind the last live particle.
    for (tl_uint32 i = 0; i < capacity; ++i) {
      cluster.positionX[i] = static_cast<tl_float32>(i);
      cluster.positionY[i] = 0.0f;
      cluster.positionZ[i] = static_cast<tl_float32>(i + 1);
      cluster.birthTick[i] = 0.0f;
      cluster.lifeSeed[i] = 0x1234567u * (i + 1);
    }
  }
  std::vector<FXBillboardVertex> Build(const FXClusterAppearance_Billboard& a) {
    // Four vertices more than the capacity, filled with 0xCD, so a write past the end shows up and
    // a build with no particles still has memory to compare.
    std::vector<FXBillboardVertex> out(a.VertexCapacity(cluster) + 4);
    std::memset(out.data(), 0xCD, out.size() * sizeof(FXBillboardVertex));
    const Vec4 lighting[3] = {{0.1f, 0.1f, 0.1f, 0}, {0.2f, 0.2f, 0.2f, 0}, {0.7f, 0.7f, 0.7f, 0}};
    a.BuildVertices(out.data(), cluster, nullptr, Mtx44Identity, Vec4{0, 1, 0, 0}, lighting);
    return out;
  }

  FXCluster cluster;
  std::vector<FXParamSet*> sets;
  std::vector<FXClusterPart*> parts;
  std::vector<FXParam*> loose;
};

TEST_F(ClusterBillboard, BlockChoosesShapeBuilderAndLifeSpanRates) {
  // The octagon flag does not give eight corners by itself: with no second texture the shape has 5
  // vertices, and with one it has 8. A wrap of -1 without either selects the plain four-corner
  // quad.
  struct Case {
    tl_int32 secondTexture;
    tl_int32 octagon;
    tl_float32 wrap;
    tl_uint32 shape;
    FXClusterAppearance_Billboard::Builder builder;
  } cases[] = {
      {0, 1, 0.5f, 5, FXClusterAppearance_Billboard::Builder::kLit},
      {3, 1, 0.5f, 8, FXClusterAppearance_Billboard::Builder::kTangent},
      {0, 0, -1.0f, 4, FXClusterAppearance_Billboard::Builder::kPlain},
  };
  for (const Case& c : cases) {
    FXParamSet* list = List();
    Set(list, 2, MakeInt(c.secondTexture));
    Set(list, 29, MakeInt(c.octagon));
    Set(list, 30, MakeFloat(c.wrap));
    const void* block = Block(list);
    ASSERT_NE(nullptr, block);
    DrawnClusterBillboard a(block);
    EXPECT_EQ(a.GetShapeVertexCount(), c.shape);
    EXPECT_EQ(a.GetBuilder(), c.builder);
    EXPECT_EQ(FXParamBlockView(block).GetTypeCode(), 71);
  }
  // The stored seconds are the middle of the range and the rates are relative to it: for 2 to 4
  // the middle is 3, the low end gives 2 / 3 and the width (4 - 2) / 3. A 0 to 0 range has no
  // middle to divide by, so the fixed rates 0 and 1 are expected.
  struct Span {
    tl_float32 lo, hi, sec, rateMin, rateRange;
  } spans[] = {{2.0f, 4.0f, 3.0f, 0.6666667f, 0.6666667f}, {0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
  for (const Span& s : spans) {
    FXParamSet* list = List();
    Set(list, 3, MakeRange(s.lo, s.hi));
    const FXParamBlockView view(Block(list));
    EXPECT_EQ(view.Float(CB::kLifeSpanSec), s.sec);
    EXPECT_EQ(view.Float(CB::kLifeSpanRateMin), s.rateMin);
    EXPECT_EQ(view.Float(CB::kLifeSpanRateRange), s.rateRange);
  }
  // Refused: a short list and an orientation type outside 0-5.
  FXParamSet* shortList = new FXParamSet();
  shortList->Allocate(nullptr, 20, 0);
  for (tl_int32 i = 0; i < 20; ++i) shortList->params[i] = MakeFloat(0.0f);
  sets.push_back(shortList);
  EXPECT_EQ(nullptr, Block(shortList));
  FXParamSet* badOrientation = List();
  // 6 is the first value past the accepted range, so this pins the upper limit.
  Set(badOrientation, 4, MakeInt(6));
  EXPECT_EQ(nullptr, Block(badOrientation));
  EXPECT_EQ(nullptr, FXClusterAppearance_Billboard::CreateParameterBlock(nullptr, nullptr, heap.Get()));
}

TEST_F(ClusterBillboard, UpdateKeepsRotationChannelsAndWidensBounds) {
  FXParamSet* list = List();
  Set(list, 16, MakeFloat(0.25f));  // initial rotation Z
  Set(list, 21, MakeFloat(2.0f));   // rotation speed Z
  const void* block = Block(list);
  ASSERT_NE(nullptr, block);
  Cluster(0);
  DrawnClusterBillboard a(block);
  ASSERT_TRUE(a.Init(cluster, heap.Get()));
  // Only Z was given a rotation and a speed, so no array is kept for X. With no ranged parameter
  // there are no seeds either.
  EXPECT_EQ(nullptr, a.GetRotation(0));
  EXPECT_EQ(nullptr, a.GetAppearSeeds());
  ASSERT_NE(nullptr, a.GetRotation(2));
  cluster.boundsMin = Vec4{0, 0, 0, 1};
  cluster.boundsMax = Vec4{1, 1, 1, 1};
  FXBounds box;
  // The last argument counts new particles, placed behind the live ones. With a live count of 0,
  // places 0 to 2 are born and receive the initial rotation.
  a.Update(&box, cluster, nullptr, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.GetRotation(2)[i], 0.25f);
  // The caller raises the live count after the update that bore the particles. The next update
  // then advances places 0 to 2 and starts place 3 at the initial 0.25.
  cluster.liveCount = 3;
  a.Update(&box, cluster, nullptr, 1);
  EXPECT_EQ(a.GetRotation(2)[0], 1.25f);  // 0.25 + 2 x 0.5
  EXPECT_EQ(a.GetRotation(2)[3], 0.25f);
  // Destination first, then source: place 0 takes over the 0.25 of place 3 and loses its own 1.25.
  a.CopyParticle(0, 3);
  EXPECT_EQ(a.GetRotation(2)[0], 0.25f);
  // Widened by half the diagonal of the 2 x 3 size.
  const tl_float32 r = 0.5f * std::sqrt(13.0f);
  // The half diagonal is 0.5 x sqrt(4 + 9), about 1.803, so the unit box grows to about -1.803 and
  // 2.803.
  EXPECT_NEAR(box.min.x, -r, 1e-6f);
  EXPECT_NEAR(box.max.z, 1.0f + r, 1e-6f);
}

TEST_F(ClusterBillboard, VerticesAndIndicesOfFiveQuads) {
  const void* block = Block(List());
  ASSERT_NE(nullptr, block);
  Cluster(5);
  DrawnClusterBillboard a(block);
  ASSERT_TRUE(a.Init(cluster, heap.Get()));
  // Vertices are built in lanes of four particles, so 5 rounds up to 8 and 8 x 4 corners make 32.
  // Indices are not rounded: 5 x 6 = 30.
  EXPECT_EQ(a.VertexCapacity(cluster), 32u);
  EXPECT_EQ(a.IndexCapacity(cluster), 30u);
  const std::vector<FXBillboardVertex> v = Build(a);
  // Particle 2 at (2, 0, 3); the quad's first corner (-0.5, 0.5) scaled by 2 x 3.
  EXPECT_EQ(v[8].x, 1.0f);
  // The corner is scaled and then added to the position: x is 2 - 0.5 x 2 = 1 and y is 0 + 0.5 x 3
  // = 1.5.
  EXPECT_EQ(v[8].y, 1.5f);
  EXPECT_EQ(v[8].z, 3.0f);
  // Alpha is in the top byte, then red, green and blue. Fractions are cut off, not rounded: 0.5 x
  // 255 = 127.5 gives 7F and 0.25 x 255 = 63.75 gives 3F.
  EXPECT_EQ(v[8].colour, 0xFFFF7F3Fu);  // the initial colour times white
  EXPECT_EQ(v[8].meanSize, 2.5f);
  EXPECT_EQ(v[8].normal, 0u);
  // The spare lanes' vertices are written too; nothing beyond them.
  EXPECT_EQ(v[31].z, 8.0f);
  tl_uint8 guard[48];
  std::memset(guard, 0xCD, sizeof(guard));
  EXPECT_EQ(0, std::memcmp(&v[32], guard, sizeof(guard)));
  // One entry more than the 30 needed, as a marker that has to survive the build.
  std::vector<tl_uint16> indices(31, 0xABCD);
  a.BuildIndexList(indices.data(), cluster);
  const tl_uint16 first[12] = {0, 1, 3, 1, 2, 3, 4, 5, 7, 5, 6, 7};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(indices[i], first[i]) << i;
  EXPECT_EQ(indices[29], 19);
  EXPECT_EQ(indices[30], 0xABCD);
  a.BuildIndexStrips(indices.data(), cluster);
  // A strip also takes six indices per quad. The sixth is the 0xFFFF strip cut, so the next quad
  // starts at entry 6 with vertex 4.
  EXPECT_EQ(indices[5], 0xFFFF);
  EXPECT_EQ(indices[6], 4);
  // Far to near: particle 4 (view depth 5) first.
  cluster.boundsMin = Vec4{0, 0, 1, 1};
  cluster.boundsMax = Vec4{4, 0, 5, 1};
  a.BuildSortedIndexList(indices.data(), cluster, Mtx44Identity, heap.Get());
  // Particle 4 starts at vertex 4 x 4 = 16. The nearest, particle 0, comes last, after four quads
  // of six indices, at entry 24.
  EXPECT_EQ(indices[0], 16);
  EXPECT_EQ(indices[24], 0);
  // No key memory: the unsorted layout.
  a.BuildSortedIndexList(indices.data(), cluster, Mtx44Identity, nullptr);
  EXPECT_EQ(indices[0], 0);
  // No live particles: nothing written.
  cluster.liveCount = 0;
  std::vector<FXBillboardVertex> none = Build(a);
  EXPECT_EQ(0, std::memcmp(none.data(), guard, sizeof(guard)));
}

TEST_F(ClusterBillboard, SpriteCellsWrapAndBuildsRepeat) {
  // With 8 columns a cell is 0.125 wide: frame 3 starts at 0.375, frame -1 wraps round to column 7
  // at 0.875, and 8.5 lands in column 1.
  struct Case {
    tl_float32 frame;
    tl_float32 u0;
  } cases[] = {{-1.0f, 0.875f}, {8.5f, 0.125f}, {3.0f, 0.375f}};
  for (const Case& c : cases) {
    FXParamSet* list = List(c.frame);
    Set(list, 13, MakeRange(0.5f, 1.0f));  // a ranged current colour: per-particle seeds
    const void* block = Block(list);
    ASSERT_NE(nullptr, block);
    cluster.FreeArrays();
    Cluster(5);
    DrawnClusterBillboard a(block);
    ASSERT_TRUE(a.Init(cluster, heap.Get()));
    a.Update(nullptr, cluster, nullptr, 0);
    // Setting the count to 0 lets the next update bear all five particles, which gives them their
    // seeds before anything is built.
    cluster.liveCount = 0;
    a.Update(nullptr, cluster, nullptr, 5);
    cluster.liveCount = 5;
    // Two builds from the same state have to match byte for byte, so a build may not draw new
    // random values or leave part of a vertex unwritten in a varying state.
    const std::vector<FXBillboardVertex> one = Build(a), two = Build(a);
    EXPECT_EQ(one[0].u, c.u0) << c.frame;
    EXPECT_EQ(one[0].v, 0.0f);
    EXPECT_EQ(0, std::memcmp(one.data(), two.data(), one.size() * sizeof(FXBillboardVertex))) << c.frame;
  }
}

TEST_F(ClusterBillboard, NonFiniteInputsGiveDefinedBytes) {
  // The two wraps select different builders, plain for -1 and lit for 0.5, so both meet the bad
  // inputs.
  for (tl_float32 wrap : {-1.0f, 0.5f}) {
    FXParamSet* list = List(std::numeric_limits<tl_float32>::quiet_NaN());
    Set(list, 30, MakeFloat(wrap));
    Set(list, 16, MakeFloat(std::numeric_limits<tl_float32>::infinity()));
    const void* block = Block(list, std::numeric_limits<tl_float32>::infinity(), -0.0f);
    ASSERT_NE(nullptr, block);
    cluster.FreeArrays();
    Cluster(6);
    // 1e38 is finite but close to the float limit of about 3.4e38, so scaling it by 4 already
    // overflows.
    const tl_float32 odd[] = {std::numeric_limits<tl_float32>::quiet_NaN(), std::numeric_limits<tl_float32>::infinity(),
                              -std::numeric_limits<tl_float32>::infinity(), 1e38f};
    // The shifted indices mix the bad values: particle 2 has x at minus infinity, z at infinity
    // and a NaN birth tick, while particle 5 has only an odd birth tick.
    for (int i = 0; i < 4; ++i) {
      cluster.positionX[i] = odd[i];
      cluster.positionZ[i + 1] = odd[i];
      cluster.birthTick[i + 2] = odd[i];
    }
    DrawnClusterBillboard a(block);
    ASSERT_TRUE(a.Init(cluster, heap.Get()));
    cluster.liveCount = 0;
    FXBounds box;
    a.Update(&box, cluster, nullptr, 6);
    cluster.liveCount = 6;
    cluster.boundsMin = Vec4{-std::numeric_limits<tl_float32>::infinity(), 0, 0, 1};
    cluster.boundsMax = Vec4{std::numeric_limits<tl_float32>::quiet_NaN(), 0, 0, 1};
    const std::vector<FXBillboardVertex> v = Build(a);
    tl_uint8 guard[4 * 48];
    std::memset(guard, 0xCD, sizeof(guard));
    // The guard covers the four spare vertices that Build adds, so bad inputs must not move a
    // write past the capacity.
    EXPECT_EQ(0, std::memcmp(&v[a.VertexCapacity(cluster)], guard, sizeof(guard)));
    std::vector<tl_uint16> indices(a.IndexCapacity(cluster));
    a.BuildSortedIndexStrips(indices.data(), cluster, Mtx44Identity, heap.Get());
    // The order is left open, since NaN depths have none. What must hold is that each index is a
    // strip cut or lies inside the vertex buffer.
    for (tl_uint16 i : indices) EXPECT_TRUE(i == 0xFFFF || i < a.VertexCapacity(cluster));
  }
}

// A cluster-billboard list written by the effect-image writer and loaded back: its block
// is the lit, sorted octagon-free cloud the description asks for, and it draws.
TEST_F(ClusterBillboard, AWrittenListBuildsItsBlock) {
  GWTools::FxrImage image;
  std::string error;
  ASSERT_TRUE(GWTools::WriteFxr("type cloudy group=0\n"
                                "real texture FXIntParamReal 5\n"
                                "array life FXFloatArrayParamReal 0.5 1.5\n"
                                "real columns FXIntParamReal 4\n"
                                "real frames FXIntParamReal 6\n"
                                "real one FXFloatParamReal 1\n"
                                "real one2 FXFloatParamReal 1\n"
                                "real spin2 FXFloatParamReal 1\n"
                                "array spread2 FXFloatArrayParamReal 0.5 1\n"
                                "real tint FXRGBAParamReal 1 0.5 0.25 1\n"
                                "array spread FXFloatArrayParamReal 0.5 1\n"
                                "real spin FXFloatParamReal 1\n"
                                "real on FXIntParamReal 1\n"
                                "real wrap FXFloatParamReal 0.5\n"
                                "appearance cloud cluster-billboard texture=texture lifeSpan=life columns=columns "
                                "frames=frames scaleX=one scaleY=one2 colour=tint colourRange=spread rotationZ=spin "
                                "speedZ=spin2 speedRangeZ=spread2 depthSort=on translucent=wrap\n"
                                "state drifting cloudy action=71:cloud\n",
                                &image, &error))
      << error;
  static const int kSecondWord = 0;
  QFX::FXEffectImage* loaded = QFX::FXLoadEffectImage(image.bytes.data(), static_cast<tl_uint32>(image.bytes.size()),
                                                      &kSecondWord, heap.Get());
  ASSERT_NE(nullptr, loaded);
  QFX::FXObjectType* type = loaded->GetDefinition()->GetObjectType(nullptr);
  ASSERT_NE(nullptr, type);
  // The list belongs to the loaded image, so it is not added to sets, which would delete it a
  // second time.
  QFX::FXParamSet* list = &type->stateArray.At(0)->actions[0].params;
  // The description names far fewer parameters, yet the list has the full length that
  // CreateParameterBlock accepts.
  EXPECT_EQ(36, list->count);
  const void* block = Block(list);
  ASSERT_NE(nullptr, block);
  const FXParamBlockView view(block);
  EXPECT_EQ(view.Float(CB::kLifeSpanSec), 1.0f);
  EXPECT_EQ(view.Int(CB::kTexture), 5);
  EXPECT_EQ(view.Int(CB::kDepthSort), 1);
  // Channels are 8 bytes apart, so + 16 is Z, the one given both speedZ and speedRangeZ.
  EXPECT_EQ(view.Int(CB::kRotationSpeed + 16), 25);  // a constant with a random factor
  DrawnClusterBillboard a(block);
  Cluster(3);
  ASSERT_TRUE(a.Init(cluster, heap.Get()));
  EXPECT_NE(nullptr, a.GetAppearSeeds());
  EXPECT_EQ(a.GetBuilder(), FXClusterAppearance_Billboard::Builder::kLit);
  EXPECT_EQ(a.GetShapeVertexCount(), 5u);
  // Three live particles round up to one lane group of four, and 4 x 5 vertices make 20.
  EXPECT_EQ(a.VertexCapacity(cluster), 20u);
  EXPECT_NE(Build(a)[0].colour, 0xCDCDCDCDu);
  cluster.FreeArrays();
  // type and list point into the image, so nothing may use them after this. TearDown frees the
  // cluster arrays once more, which therefore has to be harmless when repeated.
  QFX::FXReleaseEffectImage(loaded);
}

}  // namespace clusterbillboardtest
