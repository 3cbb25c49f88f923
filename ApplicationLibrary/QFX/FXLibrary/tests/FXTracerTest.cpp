// The tracer appearance: its block, the capacity of its history, what each step logs
// (spline, linear and current points, commits, expiry and the bound on the history),
// its bounds and that its ribbon is the single-lane builders' bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxTracerBuilders.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Tracer.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Line.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_PointSprite.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_QuadLine.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectImage.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "tools/fxrwrite/FxrWriter.h"

namespace tracertest {

using namespace QFX;
typedef FXTracerBlock TB;

// Replaces Draw with an empty body, so the tests can drive Init, Update and BuildVertices directly
// without a drawing context.
struct DrawnTracer : FXParticleAppearance_Tracer {
  using FXParticleAppearance_Tracer::FXParticleAppearance_Tracer;
  void Draw(void*, const FXParticle&, const FXExternalValues*) override {}
};

// The values a test varies. List() copies each one into its numbered entry of the parameter list,
// and everything else there stays fixed.
struct Settings {
  tl_float32 interval = 1.0f / 60.0f;
  tl_float32 lifetime = 1.0f;
  // With -1 the commit count sets no limit and the capacity follows from lifetime and interval. A
  // positive value such as 3 limits it instead.
  tl_int32 maximumCommits = -1;
  tl_int32 interpolation = 0;
  tl_int32 facing = 0;
  tl_float32 width = 0.5f;
  tl_float32 backward = 0.0f;
  tl_float32 forward = 0.0f;
  tl_int32 ageFade = 0;
};

// Fixture that owns every list and block the helpers create, so a test may leave early through an
// ASSERT without leaking them.
class Tracer : public qfxtest::StartedLibrary {
 protected:
  void TearDown() override {
    // The blocks were allocated from the fixture's heap, so they are deleted before the base class
    // takes the library down.
    for (FXClusterPart* p : parts) TLDelete(p);
    for (FXParamSet* s : sets) delete s;
    qfxtest::StartedLibrary::TearDown();
  }
  // The caller owns the returned parameter. In List() it passes to the parameter list.
  static FXParam* Float(tl_float32 v) {
    auto* p = new FXFloatParamReal();
    p->value = v;
    return p;
  }
  static FXParam* Int(tl_int32 v) {
    auto* p = new FXIntParamReal();
    p->value = v;
    return p;
  }
  // Builds a tracer list with the given number of entries. A count below 36 cuts off the tail,
  // which is how the tests find out which entries are required.
  FXParamSet* List(const Settings& s, tl_int32 count = 36) {
    FXParamSet* list = new FXParamSet();
    list->Allocate(nullptr, count, 0);
    // Every slot first gets a float 0, so that no entry is null, including those not set below.
    for (tl_int32 i = 0; i < count; ++i) list->params[i] = Float(0.0f);
    // Takes ownership of p on both paths. With a count of 26, for example, the parameter for entry
    // 32 has no slot and is deleted at once; otherwise the placeholder is deleted before p takes
    // its place.
    auto set = [&](tl_int32 i, FXParam* p) {
      if (i >= count) {
        FXParam::Delete(p);
        return;
      }
      FXParam::Delete(list->params[i]);
      list->params[i] = p;
    };
    set(0, Int(7));
    set(2, Int(4));
    set(3, Float(2.0f));
    set(4, Float(100.0f));  // one unit of length per world unit
    set(5, Int(s.facing));
    set(8, Float(s.width));
    set(9, Float(s.interval));
    set(10, Float(s.lifetime));
    set(11, Int(s.maximumCommits));
    set(12, Int(s.interpolation));
    set(13, Float(s.backward));
    set(14, Float(s.forward));
    set(15, Float(0.5f));
    auto* colour = new FXRGBAParamReal();
    colour->value = {1.0f, 0.5f, 0.25f, 1.0f};
    set(17, colour);
    set(18, Float(0.75f));
    set(32, Int(s.ageFade));
    // From here the fixture owns the list. Callers must not delete it.
    sets.push_back(list);
    return list;
  }
  // Returns null when the block can't be built. Otherwise the pointer stays valid until TearDown,
  // because the part that holds it is kept in parts.
  const void* Block(const Settings& s) {
    FXClusterPart* part = FXParticleAppearance_Tracer::CreateParameterBlock(List(s), heap.Get());
    if (!part) return nullptr;
    parts.push_back(part);
    return part->GetBlock();
  }
  // Sets the particle's age and its position. The rotation is reset to identity and the position
  // goes into the fourth column of the 3x4 matrix. Nothing is logged until Update is called.
  void Place(tl_float32 age, tl_float32 x, tl_float32 y, tl_float32 z) {
    particle.currentAge = age;
    particle.particleToWorldMat = Mtx34Identity;
    particle.particleToWorldMat.m[0][3] = x;
    particle.particleToWorldMat.m[1][3] = y;
    particle.particleToWorldMat.m[2][3] = z;
  }
  // A particle at age 0 at the origin, white, of unit scale and with no end time, so that no fade
  // after the end applies unless a test sets one.
  FXParticle Fresh() {
    FXParticle p = {};
    p.particleToWorldMat = Mtx34Identity;
    p.packedColor = 0xFFFFFFFFu;
    p.scaleX = p.scaleY = p.scaleZ = 1.0f;
    p.endTime = kFXNoEndTime;
    return p;
  }

  // Shared by all the tracers of a test. Place() leaves its age and position changed, so a test
  // assigns Fresh() again before it starts another tracer from the origin.
  FXParticle particle = Fresh();
  std::vector<FXParamSet*> sets;
  std::vector<FXClusterPart*> parts;
};

TEST_F(Tracer, BlockAndCapacity) {
  const void* block = Block(Settings());
  ASSERT_NE(nullptr, block);
  const FXParamBlockView view(block);
  EXPECT_EQ(view.GetTypeCode(), 40);
  EXPECT_EQ(view.Int(TB::kTexture), 7);
  EXPECT_EQ(view.Float(TB::kFadeTime), 0.5f);
  // 26 entries are too few and 27 are enough, so indices 0 to 26 are the required ones.
  EXPECT_EQ(nullptr, FXParticleAppearance_Tracer::CreateParameterBlock(List(Settings(), 26), heap.Get()));
  // Entries 27 and on are optional.
  const Settings plain;
  FXClusterPart* shortList = FXParticleAppearance_Tracer::CreateParameterBlock(List(plain, 27), heap.Get());
  ASSERT_NE(nullptr, shortList);
  parts.push_back(shortList);
  // An optional entry that the list lacks reads as 0 in the block.
  EXPECT_EQ(FXParamBlockView(shortList->GetBlock()).Float(TB::kSmoothing), 0.0f);

  // Capacity is the number of live commits times the points per commit (interpolation + 1), plus
  // 2, within a lower and an upper bound. With no lifetime and an interpolation of 2 the lower
  // bound applies: 2 * 3 + 2 = 8. In each row the entries are the capacity plus one, rounded up to
  // a multiple of four: 8 becomes 9, then 12.
  struct Case {
    tl_float32 interval, lifetime;
    tl_int32 maximumCommits, interpolation;
    tl_uint32 capacity, entries;
  } cases[] = {
      {1.0f / 60.0f, 1.0f, -1, 0, 62, 64},  // 60 alive, 2 more
      {0.0f, 1.0f, -1, 0, 62, 64},          // an interval of 0 is 1/60
      {-1.0f, 1.0f, -1, 0, 62, 64},
      {1.0f / 60.0f, 1.0f, 3, 0, 5, 8},     // 3 commits of one point, 2 more
      {1.0f / 60.0f, 0.0f, -1, 2, 8, 12},   // no lifetime: room for two commits' points
      {1e-9f, 1000.0f, -1, 0, 4095, 4096},  // bounded by the library
      {1.0f / 60.0f, 1.0f, -1, 1000000, 4095, 4096},
  };
  for (const Case& c : cases) {
    Settings s;
    s.interval = c.interval;
    s.lifetime = c.lifetime;
    s.maximumCommits = c.maximumCommits;
    s.interpolation = c.interpolation;
    DrawnTracer t(Block(s));
    ASSERT_TRUE(t.Init(particle, heap.Get()));
    EXPECT_EQ(t.GetCapacity(), c.capacity) << c.interval << " " << c.interpolation;
    EXPECT_EQ(t.GetArrayEntries(), c.entries) << c.interval << " " << c.interpolation;
    // Init itself logs the starting position, so the history is never empty afterwards.
    EXPECT_EQ(t.GetPointCount(), 1u);
    // Matters for the row that asks for 1000000 points: the count in use must be cut back until
    // the points of two commits, with their extras, still fit the arrays.
    EXPECT_LE(2 * (t.GetInterpolationNum() + 1) + 3, FXParticleAppearance_Tracer::kMostEntries);
  }
  Settings s;
  s.interval = 0.0f;
  DrawnTracer t(Block(s));
  EXPECT_FLOAT_EQ(t.GetCommitInterval(), 1.0f / 60.0f);
  // Without a heap there is nowhere to put the history, and Init reports that by returning false.
  EXPECT_FALSE(t.Init(particle, nullptr));
}

TEST_F(Tracer, StepsLogCommitAndExpire) {
  Settings s;
  s.interval = 0.1f;
  s.lifetime = 0.35f;
  DrawnTracer t(Block(s));
  ASSERT_TRUE(t.Init(particle, heap.Get()));
  // Standing still: nothing after the first point, and nothing to draw.
  for (int i = 1; i <= 5; ++i) {
    // The five steps reach 0.25 s, past two commit intervals but short of the 0.35 s lifetime. It
    // is the lack of movement that keeps the count at 1, not the clock.
    Place(0.05f * static_cast<tl_float32>(i), 0, 0, 0);
    t.Update(nullptr, particle, nullptr);
    EXPECT_EQ(t.GetPointCount(), 1u) << i;
  }
  std::vector<FXBillboardVertex> none(4);
  // One point makes no ribbon segment, so no vertices are written.
  EXPECT_EQ(0u, t.BuildVertices(none.data(), particle, nullptr, Mtx44Identity, 1.0f, 0));

  // n = 0: moving, each step logs the particle (no linear points); each commit after the
  // second one also commits logA, the one spline point.
  DrawnTracer m(Block(s));
  particle = Fresh();
  ASSERT_TRUE(m.Init(particle, heap.Get()));
  Place(0.05f, 1.0f, 0, 0);
  m.Update(nullptr, particle, nullptr);
  // At 0.05 s the 0.1 s interval has not passed, so only the starting point is committed. The
  // particle's own point is replaced on the next step.
  EXPECT_EQ(m.GetCommittedCount(), 1u);
  EXPECT_EQ(m.GetPointCount(), 2u);  // the particle, temporary
  EXPECT_EQ(m.GetLengths()[1], 1.0f);
  // Index 2 lies one past the two points. It continues the last step, 1 + (1 - 0) = 2, and is why
  // the arrays need an entry more than the capacity.
  EXPECT_EQ(m.GetPositions(0)[2], 2.0f);  // the look-ahead beyond it
  Place(0.15f, 2.0f, 0, 0);             // commit 1 (no spline point yet)
  m.Update(nullptr, particle, nullptr);
  EXPECT_EQ(m.GetCommittedCount(), 1u);
  EXPECT_EQ(m.GetPointCount(), 2u);
  Place(0.30f, 3.0f, 0, 0);  // commit 2: logA (x = 2 at 0.15) is committed
  m.Update(nullptr, particle, nullptr);
  // Commits lag one behind: the step at 0.30 s commits the position seen at 0.15 s. The three
  // points are the start, that one and the particle.
  EXPECT_EQ(m.GetCommittedCount(), 2u);
  EXPECT_EQ(m.GetPositions(0)[1], 2.0f);
  EXPECT_EQ(m.GetTimes()[1], 0.15f);
  EXPECT_EQ(m.GetPointCount(), 3u);
  // Point 0 (logged at 0) expires at 0.35; point 1 (0.15) at 0.5.
  Place(0.40f, 3.0f, 0, 0);
  m.Update(nullptr, particle, nullptr);
  // Expiry removes points from the front and moves the rest down, so the point of 0.15 s is now at
  // index 0. The particle stayed at x = 3, so this step committed nothing new.
  EXPECT_EQ(m.GetTimes()[0], 0.15f);
  EXPECT_EQ(m.GetCommittedCount(), 1u);

  // n = 2: two spline points between the newest commits, two linear points to the
  // particle, all along the straight path.
  Settings smooth = s;
  smooth.interpolation = 2;
  // Long enough that nothing expires during the 0.44 s, which keeps the expected indices fixed.
  smooth.lifetime = 10.0f;
  DrawnTracer c(Block(smooth));
  particle = Fresh();
  ASSERT_TRUE(c.Init(particle, heap.Get()));
  for (int i = 1; i <= 4; ++i) {
    // Each step of 0.11 s exceeds the 0.1 s interval, so every one of the four is a commit.
    Place(0.11f * static_cast<tl_float32>(i), static_cast<tl_float32>(i), 0, 0);
    c.Update(nullptr, particle, nullptr);
  }
  // Commits at 0.11, 0.22, 0.33, 0.44: the steps after the first commit three points
  // each (two spline points and logA); x and the length rise along the log.
  EXPECT_EQ(c.GetCommittedCount(), 1u + 3u * 3u);
  // u = 2/3 of the segment from logA (1) to logB (0) with the tangents 0.5 (logB - Pc)
  // and 0.5 (logC - logA), Pc = 2, logC = 0: 7/27.
  EXPECT_NEAR(c.GetPositions(0)[1], 7.0f / 27.0f, 1e-6f);
  // The log runs from old to new while the spline runs from logA back to logB, so index 1 is u =
  // 2/3, index 2 is u = 1/3 and index 3 is logA itself. At u = 2/3 the position term gives 7/27
  // and the two tangent terms, -2/27 and +2/27, cancel.
  EXPECT_EQ(c.GetPositions(0)[3], 1.0f);
  // Checks the temporary linear points up to the particle as well as the committed ones.
  for (tl_uint32 i = 1; i < c.GetPointCount(); ++i) {
    EXPECT_GT(c.GetPositions(0)[i], c.GetPositions(0)[i - 1]) << i;
    EXPECT_GT(c.GetLengths()[i], c.GetLengths()[i - 1]) << i;
  }
}

TEST_F(Tracer, HistoryStaysWithinItsCapacity) {
  // A lifetime short against the interval: the least capacity (2 np + 2) with n = 3,
  // while every step appends up to 2 np + 1 points.
  Settings s;
  // An interval of 0 is taken as 1/60 s, so each step of 1/30 s below is long enough to commit.
  s.interval = 0.0f;
  s.lifetime = 0.0f;
  s.interpolation = 3;
  DrawnTracer t(Block(s));
  ASSERT_TRUE(t.Init(particle, heap.Get()));
  // np is the interpolation plus one, 4 here, so 2 * 4 + 2 = 10. A single step may append 9
  // points, so old ones have to be dropped nearly every time.
  EXPECT_EQ(t.GetCapacity(), 10u);
  for (int i = 1; i <= 40; ++i) {
    const tl_float32 f = static_cast<tl_float32>(i);
    Place(f / 30.0f, std::sin(f), std::cos(f * 0.5f), f);
    FXBounds box;
    t.Update(&box, particle, nullptr);
    // An ASSERT, because the loop below reads as many entries as the count says.
    ASSERT_LE(t.GetPointCount(), t.GetCapacity()) << i;
    for (tl_uint32 k = 0; k < t.GetPointCount(); ++k) {
      // The box must reach beyond every point by at least the ribbon's width, 0.5 by default. The
      // 1e-4 allows for rounding at coordinates up to 40.
      EXPECT_GE(t.GetPositions(2)[k], box.min.z + 0.5f - 1e-4f);
      EXPECT_LE(t.GetPositions(2)[k], box.max.z - 0.5f + 1e-4f);
    }
  }
}

TEST_F(Tracer, RibbonIsTheSingleLaneBytes) {
  // 0 turns the ribbon towards the camera, 1 uses an axis stored with each point, and 2 and 3 use
  // one fixed axis for the whole ribbon.
  for (tl_int32 facing : {0, 1, 2, 3}) {
    Settings s;
    s.interval = 0.05f;
    s.interpolation = 2;
    s.facing = facing;
    s.backward = 20.0f;
    s.forward = 10.0f;
    s.ageFade = 1;
    DrawnTracer t(Block(s));
    // Each facing replays the same path from a fresh particle.
    particle = Fresh();
    ASSERT_TRUE(t.Init(particle, heap.Get()));
    for (int i = 1; i <= 30; ++i) {
      const tl_float32 f = static_cast<tl_float32>(i);
      Place(f / 30.0f, std::sin(f * 0.3f) * 2.0f, f * 0.1f, std::cos(f * 0.2f));
      t.Update(nullptr, particle, nullptr);
    }
    const tl_uint32 p = t.GetPointCount();
    ASSERT_GT(p, 4u);
    // Two vertices for each point, plus two spare ones that must stay untouched.
    std::vector<FXBillboardVertex> built(2 * p + 2), single(2 * p + 2);
    // Both buffers get the same fill, so bytes that neither builder writes compare equal and the
    // whole buffers can be compared.
    std::memset(built.data(), 0xCD, built.size() * sizeof(FXBillboardVertex));
    std::memset(single.data(), 0xCD, single.size() * sizeof(FXBillboardVertex));
    Mtx44 camera = Mtx44Identity;
    // Row 3 holds the camera position. The single-lane call for facing 0 receives the same 0, 3,
    // -10 as separate numbers.
    camera.Row(3) = Vec4{0.0f, 3.0f, -10.0f, 1.0f};
    const tl_float32 alpha = t.DrawAlpha(particle, nullptr);
    EXPECT_EQ(alpha, 1.0f);
    ASSERT_EQ(2 * p, t.BuildVertices(built.data(), particle, nullptr, camera, alpha, facing));
    // The same ribbon, one entry at a time through the single-lane forms (the slots are
    // constants: the width 0.5, colour (1, 0.5, 0.25), translucent 0.75, row 2 of 4).
    const tl_float32 axes[2][3] = {{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    for (tl_uint32 i = 0; i < p; ++i) {
      // The two settings are percentages of the point count: with 50 points, 20 gives 10 entries
      // and 10 gives 5.
      const tl_float32 backward = 20.0f * static_cast<tl_float32>(p) * 0.01f;
      const tl_float32 forward = 10.0f * static_cast<tl_float32>(p) * 0.01f;
      const tl_float32* x = t.GetPositions(0) + i;
      const tl_float32* y = t.GetPositions(1) + i;
      const tl_float32* z = t.GetPositions(2) + i;
      if (facing == 0) {
        QfxBuildTracerVerticesFacing1(&single[2 * i], 1, t.GetTimes() + i, x, y, z, t.GetLengths() + i,
                                      particle.currentAge, 0.0f, 3.0f, -10.0f, 1.0f, 0.75f, 0.5f, 0.5f, 0.25f, 1.0f,
                                      0.5f, 0.25f, 1.0f, i, p, backward, forward);
      } else if (facing == 1) {
        // Only this facing reads axes from the history, so they must have been stored for it.
        ASSERT_NE(nullptr, t.GetAxes(0));
        // The 1 after the axis pointers goes with one axis per point. The fixed axes below pass 0,
        // since a single axis serves all points.
        QfxBuildTracerVerticesAxis1(&single[2 * i], 1, t.GetTimes() + i, x, y, z, t.GetLengths() + i,
                                    t.GetAxes(0) + i, t.GetAxes(1) + i, t.GetAxes(2) + i, 1, particle.currentAge,
                                    1.0f, 0.75f, 0.5f, 0.5f, 0.25f, 1.0f, 0.5f, 0.25f, 1.0f, i, p, backward, forward);
      } else {
        // Facing 2 picks the y axis and facing 3 the x axis.
        const tl_float32* a = axes[facing - 2];
        QfxBuildTracerVerticesAxis1(&single[2 * i], 1, t.GetTimes() + i, x, y, z, t.GetLengths() + i, &a[0], &a[1],
                                    &a[2], 0, particle.currentAge, 1.0f, 0.75f, 0.5f, 0.5f, 0.25f, 1.0f, 0.5f, 0.25f,
                                    1.0f, i, p, backward, forward);
      }
    }
    // Compared bit for bit, with no tolerance: a change in the order of the floating-point
    // operations in one builder must be made in the other too.
    EXPECT_EQ(0, std::memcmp(built.data(), single.data(), built.size() * sizeof(FXBillboardVertex))) << facing;
    // Nothing beyond the 2 p vertices.
    tl_uint8 guard[2 * sizeof(FXBillboardVertex)];
    std::memset(guard, 0xCD, sizeof(guard));
    EXPECT_EQ(0, std::memcmp(&built[2 * p], guard, sizeof(guard)));
    // 4 is not a known facing, and an unknown one yields no vertices.
    EXPECT_EQ(0u, t.BuildVertices(built.data(), particle, nullptr, camera, alpha, 4));
  }
  // The draw side's alpha fades out over the fade time (0.5 s) after the end.
  DrawnTracer t(Block(Settings()));
  particle = Fresh();
  particle.endTime = 1.0f;
  particle.currentAge = 1.25f;
  // 0.25 s after the end is half of the 0.5 s fade time, which leaves 1 - 0.5 = 0.5. At 2.0 s the
  // same sum would be -1, and it is held at 0.
  EXPECT_EQ(t.DrawAlpha(particle, nullptr), 0.5f);
  particle.currentAge = 2.0f;
  EXPECT_EQ(t.DrawAlpha(particle, nullptr), 0.0f);
}

// Lists written by the effect-image writer and loaded back build their blocks: a tracer,
// a point sprite, a line and a quad line.
TEST_F(Tracer, WrittenListsBuildTheirBlocks) {
  GWTools::FxrImage image;
  std::string error;
  // Every value belongs to one list: each list gets its own.
  std::string text = "type trails group=0\n";
  // One letter per appearance is put before each value name, so the tracer uses thalf and the
  // point sprite phalf. Some generated values are not used by any list.
  for (const char* k : {"t", "p", "l", "q"}) {
    for (const char* v : {"half", "half2", "half3"}) text += std::string("real ") + k + v + " FXFloatParamReal 0.5\n";
    for (const char* v : {"tint", "tint2", "tint3", "tint4"}) {
      text += std::string("real ") + k + v + " FXRGBAParamReal 1 0.5 0.25 1\n";
    }
    // The two numbers average 1, which the life span check at the end relies on.
    text += std::string("array ") + k + "life FXFloatArrayParamReal 0.5 1.5\n";
  }
  text +=
      "real seven FXIntParamReal 7\nreal seven2 FXIntParamReal 7\nreal tick FXFloatParamReal 0.05\n"
      "real two FXIntParamReal 2\n"
      "appearance trail tracer texture=seven width=thalf interval=tick lifetime=thalf2 interpolation=two "
      "colour=ttint\n"
      "appearance sparks point-sprite texture=seven2 lifeSpan=plife size=phalf colour=ptint\n"
      "appearance streak line lifeSpan=llife scale=lhalf colour=ltint frontColour=ltint2 backColour=ltint3 "
      "length=lhalf2 currentColour=ltint4\n"
      "appearance quad quad-line lifeSpan=qlife width=qhalf length=qhalf2 colour=qtint frontColour=qtint2 "
      "backColour=qtint3 currentWidth=qhalf3 currentColour=qtint4\n"
      "state lit trails action=40:trail action=27:sparks action=82:streak action=66:quad\n";
  ASSERT_TRUE(GWTools::WriteFxr(text, &image, &error))
      << error;
  static const int kSecondWord = 0;
  FXEffectImage* loaded =
      FXLoadEffectImage(image.bytes.data(), static_cast<tl_uint32>(image.bytes.size()), &kSecondWord, heap.Get());
  ASSERT_NE(nullptr, loaded);
  FXObjectType* type = loaded->GetDefinition()->GetObjectType(nullptr);
  ASSERT_NE(nullptr, type);
  // The actions keep the order of the state line: the tracer is 0, then the point sprite, the line
  // and the quad line.
  FXEffectAction* actions = type->stateArray.At(0)->actions;
  // The text names only six of the tracer's values, yet the written list has the full 36 entries.
  EXPECT_EQ(36, actions[0].params.count);
  // The parameter list belongs to the loaded image, so unlike those from List() it is not added to
  // sets.
  FXClusterPart* tracer = FXParticleAppearance_Tracer::CreateParameterBlock(&actions[0].params, heap.Get());
  ASSERT_NE(nullptr, tracer);
  parts.push_back(tracer);
  const FXParamBlockView view(tracer->GetBlock());
  EXPECT_EQ(view.Int(TB::kTexture), 7);
  EXPECT_EQ(view.Int(TB::kInterpolationNum), 2);
  EXPECT_EQ(view.Float(TB::kCommitInterval), 0.05f);
  DrawnTracer t(tracer->GetBlock());
  ASSERT_TRUE(t.Init(particle, heap.Get()));
  EXPECT_EQ(t.GetInterpolationNum(), 2u);
  // What differs between the three cluster appearances: the creator, the length of the written
  // list and the type code, which equals the action number in the text.
  struct {
    FXClusterPart* (*create)(FXParamSet*, const FXClusterInitialParams*, TLKR::TLAllocator*);
    tl_int32 entries;
    tl_int32 code;
  } clusters[] = {{&FXClusterAppearance_PointSprite::CreateParameterBlock, 17, 27},
                  {&FXClusterAppearance_Line::CreateParameterBlock, 11, 82},
                  {&FXClusterAppearance_QuadLine::CreateParameterBlock, 13, 66}};
  for (int k = 0; k < 3; ++k) {
    // Action 0 is the tracer checked above, hence the k + 1.
    FXParamSet* list = &actions[k + 1].params;
    EXPECT_EQ(clusters[k].entries, list->count);
    FXClusterPart* block = clusters[k].create(list, nullptr, heap.Get());
    ASSERT_NE(nullptr, block) << clusters[k].code;
    parts.push_back(block);
    const FXParamBlockView v(block->GetBlock());
    EXPECT_EQ(v.GetTypeCode(), clusters[k].code);
    EXPECT_EQ(v.Float(24), 1.0f);  // the life span's mean
  }
  // Released only after the last use of the lists inside it. The blocks built from them stay in
  // parts until TearDown.
  FXReleaseEffectImage(loaded);
}

}  // namespace tracertest
