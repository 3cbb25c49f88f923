// The model appearances: the cluster model's block, channels, orientation along the
// velocity and bounds sizes; the particle model's two block builders, its values over
// life, its orientation angles and bounds sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Model.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Model.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectImage.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "Math/Matrix.h"
#include "tools/fxrwrite/FxrWriter.h"

namespace modeltest {

using namespace QFX;
// The block type serves as a source of offsets: the tests pass its constants to FXParamBlockView,
// as in view.Int(CM::kModelId), to read single words of a built block.
typedef FXClusterModelBlock CM;
typedef FXParticleModelBlock PM;

// The sizes the library hands the draw side.
struct Sizes {
  // A size of -1 means that no bounds call has arrived; none of the expected sizes is negative, so
  // a skipped call can't pass for a result.
  tl_float32 x = -1.0f, y = -1.0f, z = -1.0f;
};

// Drawing side reduced to a recorder: Draw does nothing, and ComputeModelBounds keeps the three
// sizes that Update computed, so a test can read them from the sizes field afterwards.
struct DrawnClusterModel : FXClusterAppearance_Model {
  using FXClusterAppearance_Model::FXClusterAppearance_Model;
  void Draw(void*, const FXCluster&, const FXExternalValues*) override {}
  void ComputeModelBounds(FXBounds* box, const Vec4& minimum, const Vec4& maximum, const Mtx34&, tl_float32 x,
                          tl_float32 y, tl_float32 z) override {
    sizes = {x, y, z};
    // The two corners go into the box as they come, without being widened by the model's size.
    box->min = minimum;
    box->max = maximum;
  }
  Sizes sizes;
};

// Recorder for the single particle. Unlike the cluster version it gets no corners and never
// touches the box, so only the sizes tell what Update worked out.
struct DrawnParticleModel : FXParticleAppearance_Model {
  using FXParticleAppearance_Model::FXParticleAppearance_Model;
  void Draw(void*, const FXParticle&, const FXExternalValues*) override {}
  void ComputeModelBounds(FXBounds*, const Mtx34&, tl_float32 x, tl_float32 y, tl_float32 z) override {
    sizes = {x, y, z};
  }
  Sizes sizes;
};

// Owns whatever the tests build. List records its sets and ClusterBlock its parts and initial
// parameters, so a test that stops at a failed ASSERT still has them released. A part or parameter
// created directly by a test must be pushed into parts, handed to Set or deleted there.
class Models : public qfxtest::StartedLibrary {
 protected:
  // Runs for tests that never called Cluster too, so FreeArrays also meets a cluster without
  // arrays. The base teardown comes last, after the fixture has given everything back.
  void TearDown() override {
    cluster.FreeArrays();
    for (FXClusterPart* p : parts) TLDelete(p);
    for (FXParamSet* s : sets) delete s;
    for (FXParam* p : loose) FXParam::Delete(p);
    qfxtest::StartedLibrary::TearDown();
  }
  // Deletes the old entry before storing the new one, because List has already filled every slot.
  // The slot keeps the pointer itself, so one parameter must not be put into two slots. The index
  // is not checked here and has to lie below the list's count.
  static void Set(FXParamSet* s, tl_int32 i, FXParam* p) {
    FXParam::Delete(s->params[i]);
    s->params[i] = p;
  }
  // The result has no owner yet: the caller passes it to Set or puts it into loose.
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
  static FXRGBAParamReal* MakeColour() {
    auto* p = new FXRGBAParamReal();
    p->value = FXColorRGBA{1.0f, 1.0f, 1.0f, 1.0f};
    return p;
  }
  // Fills every slot with a constant 0, so no entry is null and a test replaces just the ones it
  // cares about. The set is deleted at teardown.
  FXParamSet* List(tl_int32 n) {
    FXParamSet* s = new FXParamSet();
    s->Allocate(nullptr, n, 0);
    for (tl_int32 i = 0; i < n; ++i) s->params[i] = MakeFloat(0.0f);
    sets.push_back(s);
    return s;
  }
  // A cluster model list: model 7, current scales 1, a white colour.
  FXParamSet* ClusterList(tl_int32 orientation) {
    // 37 entries are enough for the cluster builder; a list of 36 is refused further down.
    FXParamSet* s = List(37);
    Set(s, 1, MakeInt(7));
    // The filler 0 would make every size 0, since the current scale is a factor of the size.
    for (tl_int32 e : {3, 4, 5}) Set(s, e, MakeFloat(1.0f));
    Set(s, 6, MakeColour());
    Set(s, 7, MakeFloat(1.0f));
    Set(s, 23, MakeInt(orientation));
    return s;
  }
  // Builds a block from a list and fixed initial scales 2, 3 and 4, different on each axis so that
  // a swapped axis shows. Returns null when the builder refuses the list. The part goes into
  // parts, which keeps the returned block valid until teardown.
  const void* ClusterBlock(FXParamSet* list, tl_int32 fixedScale = 0) {
    FXClusterInitialParams in;
    in.initialScaleX = MakeFloat(2.0f);
    in.initialScaleY = MakeFloat(3.0f);
    in.initialThird = MakeFloat(4.0f);
    in.initialColour = MakeColour();
    in.fixedScaleSelector = fixedScale;
    // Recorded before the builder runs, so the parameters are released even when it refuses the
    // list.
    for (FXParam* p : {in.initialScaleX, in.initialScaleY, in.initialThird, in.initialColour}) loose.push_back(p);
    FXClusterPart* part = FXClusterAppearance_Model::CreateParameterBlock(list, &in, heap.Get());
    if (!part) return nullptr;
    parts.push_back(part);
    return part->GetBlock();
  }
  // Prepares arrays for particles at rest in the origin. The ticks 0.5 and 1.0 make a step of 0.5,
  // and birth at tick 1.0 gives an age of 0. The live count stays 0, so the particles named by
  // Update's last argument are new ones counted from index 0.
  void Cluster(tl_uint32 capacity = 8) {
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(cluster.AllocateArrays(heap.Get(), capacity, true));
    cluster.capacity = capacity;
    cluster.liveCount = 0;
    cluster.currentTick = 1.0f;
    cluster.previousTick = 0.5f;
    cluster.particleToWorldMat = Mtx34Identity;
    for (tl_uint32 i = 0; i < capacity; ++i) {
      cluster.birthTick[i] = 1.0f;
      cluster.positionX[i] = cluster.positionY[i] = cluster.positionZ[i] = 0.0f;
      cluster.velocityX[i] = cluster.velocityY[i] = cluster.velocityZ[i] = 0.0f;
    }
  }

  FXCluster cluster;
  std::vector<FXParamSet*> sets;
  // Keeps the parts alive as long as the tests use the blocks inside them.
  std::vector<FXClusterPart*> parts;
  // Parameters that sit in no list and so are deleted one by one.
  std::vector<FXParam*> loose;
};

// Checks the velocity orientation in two ways: through the channels Update fills for new
// particles, and by turning +Z with the angles that FXClusterModelAnglesAlong returns.
TEST_F(Models, AClusterModelTurnsNewParticlesAlongTheirVelocity) {
  FXParamSet* list = ClusterList(2);
  // This value reaches channel 0 as 0.25, with no conversion from degrees, unlike the rotations of
  // the multi-texture billboard.
  Set(list, 14, MakeFloat(0.25f));  // initial rotation X
  const void* block = ClusterBlock(list);
  ASSERT_NE(nullptr, block);
  const FXParamBlockView view(block);
  EXPECT_EQ(108, view.GetTypeCode());
  EXPECT_EQ(7, view.Int(CM::kModelId));
  Cluster();
  DrawnClusterModel a(block);
  ASSERT_TRUE(a.Init(cluster, heap.Get()));
  // Orientation type 2 brings all three rotation channels, though only X has a slot.
  for (int k = 0; k < 3; ++k) EXPECT_NE(nullptr, a.GetChannel(k)) << k;
  // Channel 3 is not a rotation, and no entry of this list animates it, so it gets no array.
  EXPECT_EQ(nullptr, a.GetChannel(3));
  // Particle 0 at rest, 1 along +Z, 2 straight up, 3 along +X.
  cluster.velocityZ[1] = 5.0f;
  cluster.velocityY[2] = 3.0f;
  cluster.velocityX[3] = 2.0f;
  FXBounds box;
  // The velocities have to be in place before this call, which initialises four new particles and
  // derives their angles.
  a.Update(&box, cluster, nullptr, 4);
  // A particle at rest has no direction to follow and keeps the initial rotation (0.25, 0, 0).
  EXPECT_EQ(0.25f, a.GetChannel(0)[0]);
  EXPECT_EQ(0.0f, a.GetChannel(1)[0]);
  EXPECT_EQ(0.0f, a.GetChannel(2)[0]);
  // +Z is the direction the angles start from, so the turn is zero and the initial 0.25 about X is
  // all that remains.
  EXPECT_NEAR(0.25f, a.GetChannel(0)[1], 1e-6f);
  EXPECT_NEAR(0.0f, a.GetChannel(1)[1], 1e-6f);
  EXPECT_NEAR(0.0f, a.GetChannel(2)[1], 1e-6f);
  // Straight up leaves the heading about Y undefined, so the test asks only that no angle becomes
  // NaN or infinite.
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(a.GetChannel(k)[2])) << k;
  // The angles carry +Z onto the direction: applied in the builders' order they give it.
  for (const Vec4& d : {Vec4{1.0f, 0.0f, 0.0f, 0.0f}, Vec4{0.0f, 1.0f, 0.0f, 0.0f}, Vec4{0.6f, 0.0f, 0.8f, 0.0f}}) {
    // The product X, then Z, then Y is in row-vector form, so row 2 is what +Z turns into. For
    // (0.6, 0, 0.8) a turn of about 0.6435 around Y is enough: row 2 is then (sin, 0, cos) = (0.6,
    // 0, 0.8). Another order of multiplication would give other directions once two angles are
    // non-zero.
    const Vec4 angles = FXClusterModelAnglesAlong(d);
    Mtx44 rx, ry, rz, xz, r;
    Mtx44RotationX(&rx, angles.x);
    Mtx44RotationY(&ry, angles.y);
    Mtx44RotationZ(&rz, angles.z);
    Mtx44Multiply(&xz, &rx, &rz);
    Mtx44Multiply(&r, &xz, &ry);
    EXPECT_NEAR(d.x, r.m[2][0], 1e-5f);
    EXPECT_NEAR(d.y, r.m[2][1], 1e-5f);
    EXPECT_NEAR(d.z, r.m[2][2], 1e-5f);
  }
  // Sizes: initial x current x the cluster's scale per axis.
  EXPECT_EQ(2.0f, a.sizes.x);
  // Cluster leaves the cluster's own scale as constructed, so these sizes also rely on that scale
  // starting at 1: 3 x 1 x 1 = 3.
  EXPECT_EQ(3.0f, a.sizes.y);
  EXPECT_EQ(4.0f, a.sizes.z);
}

TEST_F(Models, AClusterModelWithTheFixedScaleUsesTheXSize) {
  // Selector 1 asks for one size on all axes; the orientation type is 0 and all rotation entries
  // are the filler 0.
  const void* block = ClusterBlock(ClusterList(0), 1);
  ASSERT_NE(nullptr, block);
  const FXParamBlockView view(block);
  // Slots lie 8 bytes apart, so +8 and +16 are the Y and Z scales. With the fixed scale they are
  // left out of the block although ClusterBlock supplied 3 and 4.
  EXPECT_TRUE(view.IsAbsent(CM::kInitialScale + 8));
  EXPECT_TRUE(view.IsAbsent(CM::kInitialScale + 16));
  Cluster();
  DrawnClusterModel a(block);
  ASSERT_TRUE(a.Init(cluster, heap.Get()));
  // Constant zeros need no storage per particle, and Init still succeeds without a single channel.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(nullptr, a.GetChannel(k)) << k;
  FXBounds box;
  a.Update(&box, cluster, nullptr, 2);
  EXPECT_EQ(2.0f, a.sizes.x);
  // 2 is the X scale; the supplied Y scale of 3 has no effect.
  EXPECT_EQ(2.0f, a.sizes.y);
  EXPECT_EQ(2.0f, a.sizes.z);
  // Refused: an orientation type outside 0-5 and a short list.
  EXPECT_EQ(nullptr, ClusterBlock(ClusterList(6)));
  // One entry fewer than the 37 that ClusterList uses.
  EXPECT_EQ(nullptr, ClusterBlock(List(36)));
}

// The legacy and the current builder must give blocks of the same type code, which one appearance
// class can read; what a list doesn't hold is filled with defaults or marked absent.
TEST_F(Models, TheParticleModelsTwoListsBuildOneBlock) {
  // The legacy list: model, sizes, resource, colour, orientation, entry 7 (absent here).
  FXParamSet* legacy = List(8);
  Set(legacy, 0, MakeInt(12));
  for (tl_int32 e : {1, 2, 3}) Set(legacy, e, MakeFloat(2.0f));
  Set(legacy, 4, MakeInt(5));
  Set(legacy, 5, MakeColour());
  FXClusterPart* old = FXParticleAppearance_Model::CreateLegacyParameterBlock(legacy, heap.Get());
  ASSERT_NE(nullptr, old);
  // This part comes straight from the builder, so it has to be recorded by hand for teardown.
  parts.push_back(old);
  const FXParamBlockView oldView(old->GetBlock());
  EXPECT_EQ(61, oldView.GetTypeCode());
  EXPECT_EQ(12, oldView.Int(PM::kModelId));
  EXPECT_EQ(5, oldView.Int(PM::kResourceId));
  // The legacy list has no counterpart for these two words; the builder writes the defaults 1 and
  // -1.
  EXPECT_EQ(1, oldView.Int(PM::kEntry33));
  EXPECT_EQ(-1, oldView.Int(PM::kEntry19));
  // Two slots for the speeds and two for the initial values, 8 bytes apart: the short list has
  // none of them, so all four are marked absent.
  for (tl_uint32 at : {PM::kValueSpeed, PM::kValueSpeed + 8, PM::kInitialValue, PM::kInitialValue + 8}) {
    EXPECT_TRUE(oldView.IsAbsent(at)) << at;
  }
  FXParticle particle;
  particle.Init(nullptr, old->GetBlock(), 0.0f, 1);
  DrawnParticleModel a(old->GetBlock());
  ASSERT_TRUE(a.Init(particle));
  particle.previousAge = 0.0f;
  particle.currentAge = 2.0f;
  a.Update(nullptr, particle, nullptr);
  // Absent slots count as 0, so two units of age leave both values where they started.
  EXPECT_EQ(0.0f, a.GetValue(0));
  EXPECT_EQ(0.0f, a.GetValue(1));

  // A current list of 32 entries: the defaults of entries 33 and 34.
  FXParamSet* current = List(32);
  Set(current, 1, MakeFloat(2.0f));
  Set(current, 2, MakeFloat(3.0f));
  Set(current, 3, MakeFloat(4.0f));
  Set(current, 9, MakeColour());
  // Value 1 of the list is index 0 in GetValue.
  Set(current, 22, MakeFloat(0.5f));  // speed of value 1
  Set(current, 31, MakeFloat(0.25f));  // initial value 1
  FXClusterPart* part = FXParticleAppearance_Model::CreateParameterBlock(current, heap.Get());
  ASSERT_NE(nullptr, part);
  parts.push_back(part);
  const FXParamBlockView view(part->GetBlock());
  EXPECT_EQ(61, view.GetTypeCode());
  // 32 entries end at index 31, so entries 33 and 34 are not in the list and their defaults 1 and
  // 0 appear.
  EXPECT_EQ(1, view.Int(PM::kEntry33));
  EXPECT_EQ(0.0f, view.Float(PM::kEntry34));
  DrawnParticleModel b(part->GetBlock());
  FXParticle p2;
  p2.Init(nullptr, part->GetBlock(), 0.0f, 1);
  ASSERT_TRUE(b.Init(p2));
  // Init alone sets the starting value, before any Update.
  EXPECT_EQ(0.25f, b.GetValue(0));
  EXPECT_EQ(0.0f, b.GetValue(1));  // entry 32 missing: the zero default
  p2.previousAge = 1.0f;
  p2.currentAge = 3.0f;
  FXBounds box;
  b.Update(&box, p2, nullptr);
  // Start plus speed times the age step: 0.25 + 0.5 x (3 - 1) = 1.25.
  EXPECT_EQ(1.25f, b.GetValue(0));
  EXPECT_EQ(2.0f, b.sizes.x);
  EXPECT_EQ(3.0f, b.sizes.y);
  EXPECT_EQ(4.0f, b.sizes.z);
  EXPECT_EQ(Vec4(0.0f, 0.0f, 0.0f, 0.0f).x, b.GetAngles().y);  // orientation type 0: no angles

  // The fixed-size flag: size X on every axis.
  Set(current, 7, MakeInt(1));
  // The list is used a second time after its entry 7 changed, and the result is a separate part
  // beside the first one.
  FXClusterPart* fixed = FXParticleAppearance_Model::CreateParameterBlock(current, heap.Get());
  ASSERT_NE(nullptr, fixed);
  parts.push_back(fixed);
  DrawnParticleModel c(fixed->GetBlock());
  ASSERT_TRUE(c.Init(p2));
  c.Update(&box, p2, nullptr);
  // Entries 2 and 3 still hold 3 and 4; the flag makes size X replace them.
  EXPECT_EQ(2.0f, c.sizes.y);
  EXPECT_EQ(2.0f, c.sizes.z);
  // Too short lists give no block.
  EXPECT_EQ(nullptr, FXParticleAppearance_Model::CreateParameterBlock(List(30), heap.Get()));
  // A legacy list needs its eight entries; seven are refused, and so is a null list in the next
  // check.
  EXPECT_EQ(nullptr, FXParticleAppearance_Model::CreateLegacyParameterBlock(List(7), heap.Get()));
  EXPECT_EQ(nullptr, FXParticleAppearance_Model::CreateParameterBlock(nullptr, heap.Get()));
}

// Orientation type 2 reads the angles back out of the particle's world matrix.
TEST_F(Models, AParticleModelOfOrientationTwoTakesItsWorldAngles) {
  FXParamSet* list = List(35);
  Set(list, 1, MakeFloat(1.0f));
  Set(list, 21, MakeInt(2));
  Set(list, 9, MakeColour());
  FXClusterPart* part = FXParticleAppearance_Model::CreateParameterBlock(list, heap.Get());
  ASSERT_NE(nullptr, part);
  parts.push_back(part);
  // A world matrix turned about Y by 0.5 (the matrix is stored in its column form).
  Mtx44 ry;
  Mtx44RotationY(&ry, 0.5f);
  FXParticle particle;
  particle.Init(nullptr, part->GetBlock(), 0.0f, 1);
  for (int r = 0; r < 3; ++r) {
    // Row and column are swapped because Mtx44RotationY gives the row-vector form. Copied without
    // the swap, the matrix would describe a turn by -0.5.
    for (int c = 0; c < 3; ++c) particle.particleToWorldMat.m[r][c] = ry.m[c][r];
  }
  DrawnParticleModel a(part->GetBlock());
  // The matrix must be filled before this call: the angles are checked right after Init, without
  // an Update.
  ASSERT_TRUE(a.Init(particle));
  EXPECT_NEAR(0.0f, a.GetAngles().x, 1e-6f);
  EXPECT_NEAR(0.5f, a.GetAngles().y, 1e-6f);
  EXPECT_NEAR(0.0f, a.GetAngles().z, 1e-6f);
}

// Takes three appearances through the whole path, from the text form over the written image and
// the loader to the block builders.
TEST_F(Models, WrittenListsBuildTheirBlocks) {
  GWTools::FxrImage image;
  std::string error;
  // Every item belongs to one set.
  ASSERT_TRUE(GWTools::WriteFxr("type modelled group=0\n"
                                "real m1 FXIntParamReal 7\nreal m2 FXIntParamReal 7\nreal m3 FXIntParamReal 7\n"
                                "real one1 FXFloatParamReal 1\nreal one2 FXFloatParamReal 1\nreal one3 FXFloatParamReal 1\n"
                                "real tint1 FXRGBAParamReal 1 1 1 1\nreal tint2 FXRGBAParamReal 1 1 1 1\n"
                                "real tint3 FXRGBAParamReal 1 1 1 1\n"
                                "real along1 FXIntParamReal 2\nreal along2 FXIntParamReal 2\n"
                                "appearance rock cluster-model model=m1 scaleX=one1 colour=tint1 orientation=along1\n"
                                "appearance shard model model=m2 sizeX=one2 colour=tint2 orientation=along2\n"
                                "appearance pebble model-legacy model=m3 sizeX=one3 colour=tint3\n"
                                "state tumbling modelled action=71:rock action=71:shard action=71:pebble\n",
                                &image, &error))
      << error;
  // Static, so it outlives the loaded image whose loader gets its address.
  static const int kSecondWord = 0;
  FXEffectImage* loaded = FXLoadEffectImage(image.bytes.data(), static_cast<tl_uint32>(image.bytes.size()),
                                            &kSecondWord, heap.Get());
  ASSERT_NE(nullptr, loaded);
  FXObjectType* type = loaded->GetDefinition()->GetObjectType(nullptr);
  ASSERT_NE(nullptr, type);
  const FXEffectState* state = type->stateArray.At(0);
  ASSERT_EQ(3, state->actionCount);
  // The lists belong to the loaded image and therefore don't go into sets. The actions follow the
  // order of the state line: rock, shard, pebble.
  FXParamSet* rock = &state->actions[0].params;
  FXParamSet* shard = &state->actions[1].params;
  FXParamSet* pebble = &state->actions[2].params;
  // The text names only a few entries, yet the lists come out at full length: 37, 35 and 9, each
  // long enough for its builder.
  EXPECT_EQ(37, rock->count);
  EXPECT_EQ(35, shard->count);
  EXPECT_EQ(9, pebble->count);
  const void* block = ClusterBlock(rock);
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(2, FXParamBlockView(block).Int(CM::kOrientationType));
  for (auto build : {&FXParticleAppearance_Model::CreateParameterBlock}) {
    FXClusterPart* part = build(shard, heap.Get());
    ASSERT_NE(nullptr, part);
    EXPECT_EQ(7, FXParamBlockView(part->GetBlock()).Int(PM::kModelId));
    EXPECT_EQ(2, FXParamBlockView(part->GetBlock()).Int(PM::kOrientationType));
    // Deleted here, so it must not be put into parts as well.
    TLDelete(part);
  }
  FXClusterPart* old = FXParticleAppearance_Model::CreateLegacyParameterBlock(pebble, heap.Get());
  ASSERT_NE(nullptr, old);
  EXPECT_EQ(7, FXParamBlockView(old->GetBlock()).Int(PM::kModelId));
  TLDelete(old);
  // From here on rock, shard and pebble point into a released image.
  FXReleaseEffectImage(loaded);
}

}  // namespace modeltest
