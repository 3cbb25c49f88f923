// The particle and cluster draw bodies: the cluster step (retiring in place, the order of
// the CopyParticle calls, the life comparison, the emission request cut to the room), an
// inert particle body, repeatable runs under an injected seed and the clamp of a
// capacity from the data.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXRandom.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterAppearance.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterEmitter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterMovement.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXDrawBodies.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectImage.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "tools/fxrwrite/FxrWriter.h"

namespace drawbodytest {

using namespace QFX;
// Its constants serve as byte offsets into a cluster appearance's block: Block writes plain values
// at them, and the image test reads slots and floats back through them.
typedef FXClusterBillboardBlock CB;

// Type codes the fakes are registered under in SetUp. Block writes one as the first word of a
// block, and the body's Set calls find the creator by it, so a code without a registration, such
// as 999, is refused.
constexpr tl_int32 kFakeEmitter = 240, kFakeMovement = 241, kFakeAppearance = 242;

// Call log shared by the three fakes, one line a call, so that a test can compare the order of
// calls across objects. It is global and outlives a test, so SetUp empties it.
std::vector<std::string> g_log;
// The birth ticks the fake emitter gives its particles, in turn (the current tick after).
std::vector<tl_float32> g_births;

// Stands in for an emitter with births and positions the test can predict. It keeps no particle
// data of its own, so moving a particle only leaves a log line.
struct FakeEmitter : FXClusterEmitter {
  using FXClusterEmitter::FXClusterEmitter;
  // The first number is the place written to and the second the place read from: "emitter 2 4"
  // means that the particle at place 4 now belongs at place 2.
  void CopyParticle(tl_uint32 d, tl_uint32 s) override {
    g_log.push_back("emitter " + std::to_string(d) + " " + std::to_string(s));
  }
  // Fills the places from liveCount upward and leaves liveCount alone; the body raises it by the
  // number returned. Nothing is checked against the capacity here, since the request arrives
  // already cut to the room.
  tl_uint32 Emit(FXCluster& c, const FXExternalValues*, tl_uint32 requested) override {
    g_log.push_back("emit live " + std::to_string(c.liveCount) + " asked " + std::to_string(requested));
    for (tl_uint32 k = 0; k < requested; ++k) {
      // The index restarts at 0 with each call, so a test that emits twice with g_births filled
      // gets the same first ticks again.
      c.birthTick[c.liveCount + k] = k < g_births.size() ? g_births[k] : c.currentTick;
      // Each particle carries the place it was born in as its x, so a moved particle can be
      // recognised afterwards: 4 found at place 2 came from place 4.
      c.positionX[c.liveCount + k] = static_cast<tl_float32>(c.liveCount + k);
    }
    return requested;
  }
};
// Leaves positions and velocities as emitted, so a change in the cluster's arrays under the fakes
// comes from the body itself.
struct FakeMovement : FXClusterMovement {
  FakeMovement(const void* block, TLKR::TLAllocator* heap) : FXClusterMovement(block, heap) {}
  void CopyParticle(tl_uint32 d, tl_uint32 s) override {
    g_log.push_back("movement " + std::to_string(d) + " " + std::to_string(s));
  }
  void Move(FXCluster&, const FXExternalValues*) override {}
  tl_uint32 NextSeed() override { return 0; }
};
// Draws nothing and hands the cluster's own bounds on as its box, which keeps the body's bounds
// free of any size an appearance might add.
struct FakeAppearance : FXClusterAppearance {
  using FXClusterAppearance::FXClusterAppearance;
  void CopyParticle(tl_uint32 d, tl_uint32 s) override {
    g_log.push_back("appearance " + std::to_string(d) + " " + std::to_string(s));
  }
  void Update(FXBounds* box, const FXCluster& c, const FXExternalValues*, tl_uint32) override {
    box->min = c.boundsMin;
    box->max = c.boundsMax;
  }
  void Draw(void*, const FXCluster&, const FXExternalValues*) override {}
};

// The creators place their object at a 16-byte boundary in the heap they are handed. The fixture
// keeps no pointer to these objects, unlike the parts given to Keep.
FXClusterPart* MakeFakeEmitter(const void* block, const void*, TLKR::TLAllocator* heap) {
  return new (16, heap) FakeEmitter(block);
}
FXClusterPart* MakeFakeMovement(const void* block, const void*, TLKR::TLAllocator* heap) {
  return new (16, heap) FakeMovement(block, heap);
}
// Takes one more pointer than the other two because appearances are registered through
// FXRegisterObjectCreator, whose creator has this signature.
FXClusterPart* MakeFakeAppearance(const void* block, const void*, const void*, TLKR::TLAllocator* heap) {
  return new (16, heap) FakeAppearance(block);
}

// Supplies bodies built from the fakes, hand-made blocks and parameter lists, and keeps what
// bodies only borrow (blocks, built parts, lists) alive until the test ends.
class DrawBodies : public qfxtest::StartedLibrary {
 protected:
  // The base goes first because it brings up the library that the registrations need. A failed
  // ASSERT here makes the test framework skip the test's body, so no test runs with a fake
  // missing.
  void SetUp() override {
    qfxtest::StartedLibrary::SetUp();
    g_log.clear();
    g_births.clear();
    ASSERT_TRUE(FXRegisterEmitterCreator(kFakeEmitter, nullptr, &MakeFakeEmitter));
    ASSERT_TRUE(FXRegisterMovementCreator(kFakeMovement, nullptr, &MakeFakeMovement));
    ASSERT_TRUE(FXRegisterObjectCreator(kFakeAppearance, nullptr, &MakeFakeAppearance, nullptr, nullptr));
    // A constant takes the place of the timer as the source of seeds; without it two runs in the
    // same test could differ.
    QfxSetTimerSeedSource([]() -> tl_uint32 { return 4242u; });
  }
  // The seed source is global and is reset for later tests. The parts came from the base's heap,
  // so they are deleted before the base's TearDown; the lists were made with plain new and get
  // plain delete.
  void TearDown() override {
    QfxSetTimerSeedSource(nullptr);
    for (FXClusterPart* p : parts) TLDelete(p);
    for (FXParamSet* s : sets) delete s;
    qfxtest::StartedLibrary::TearDown();
  }
  // A block of a type code with no slots: the header, and for an appearance the life span
  // (seconds, rate minimum, rate range) and the follow flag.
  const void* Block(tl_int32 code, tl_float32 life = 1.0f, tl_float32 rateRange = 0.0f, tl_int32 follow = 0) {
    // Takes the next of eight rows without checking for a ninth. A test that loops has to hand
    // rows back by lowering blockCount, which only moves the index: the bytes stay readable until
    // the next call reuses the row.
    tl_uint8* b = blocks[blockCount++];
    std::memset(b, 0, 48);
    const tl_uint32 words[5] = {static_cast<tl_uint32>(code), 48, 0, 48, 48};
    std::memcpy(b, words, sizeof(words));
    const tl_float32 one = 1.0f;
    // With a rate minimum of 1 and a rate range of 0 the life is exactly the given seconds, with
    // no random spread. The tests that name an exact last tick depend on this.
    std::memcpy(b + CB::kLifeSpanSec, &life, 4);
    std::memcpy(b + CB::kLifeSpanRateMin, &one, 4);
    std::memcpy(b + CB::kLifeSpanRateRange, &rateRange, 4);
    std::memcpy(b + CB::kFollow, &follow, 4);
    return b;
  }
  // Uses three of the eight block rows. The same appearance block goes to Create and to
  // SetAppearance, so both work from one life span. The caller destroys the body.
  FXClusterDrawBody* FakeBody(tl_int32 capacity, tl_float32 life = 1.0f) {
    const void* appearance = Block(kFakeAppearance, life);
    FXClusterDrawBody* body = FXClusterDrawBody::Create(&owner, appearance, capacity, 0.0f, heap.Get());
    EXPECT_NE(nullptr, body);
    EXPECT_TRUE(body->SetEmitter(Block(kFakeEmitter)));
    EXPECT_TRUE(body->SetMovement(Block(kFakeMovement)));
    EXPECT_TRUE(body->SetAppearance(appearance, nullptr));
    return body;
  }
  // Runs one update at an absolute time, not a time difference, so a test passes rising values.
  // The request is the number of particles asked for, before the body cuts it, and x is the body's
  // translation along the x axis.
  static void Step(FXClusterDrawBody* body, tl_float32 time, tl_uint32 request, tl_float32 x = 0.0f) {
    FXUpdateInfo info = {};
    std::memcpy(info.world, Mtx34Identity.m, sizeof(info.world));
    info.world[0][3] = x;
    info.time = time;
    info.packedColor = 0xFFFFFFFFu;
    info.scale[0] = info.scale[1] = info.scale[2] = 1.0f;
    info.emissionRequest = request;
    body->Update(info);
  }
  static FXParam* Float(tl_float32 v) {
    auto* p = new FXFloatParamReal();
    p->value = v;
    return p;
  }
  // Fills n entries with zero floats, then overwrites the named ones: List(5, {{0, 9.8f}}) holds
  // 9.8, 0, 0, 0, 0. Each index must be below n, and the cast holds because every entry is still a
  // float here. The fixture deletes the list, so a caller must not.
  FXParamSet* List(tl_int32 n, std::initializer_list<std::pair<tl_int32, tl_float32>> entries) {
    FXParamSet* s = new FXParamSet();
    s->Allocate(nullptr, n, 0);
    for (tl_int32 i = 0; i < n; ++i) s->params[i] = Float(0.0f);
    for (const auto& e : entries) static_cast<FXFloatParamReal*>(s->params[e.first])->value = e.second;
    sets.push_back(s);
    return s;
  }
  // Takes over a part made by a builder and gives back its block. Bodies are handed only the
  // block, so the part has to outlive them; it is deleted in TearDown, after the tests have
  // destroyed their bodies.
  const void* Keep(FXClusterPart* part) {
    EXPECT_NE(nullptr, part);
    if (part) parts.push_back(part);
    return part ? part->GetBlock() : nullptr;
  }

  FXInstance owner{nullptr};
  // Aligned to 16 bytes because the parts read these rows as parameter blocks in place.
  alignas(16) tl_uint8 blocks[8][48];
  int blockCount = 0;
  std::vector<FXClusterPart*> parts;
  std::vector<FXParamSet*> sets;
};

// Births are 0.5, 0.5, 0, 0.5, 0.5 with a life of 1, so at tick 1 only place 2 has reached its
// end. The last live place, 4, is copied over it by each object in turn, and the emitter runs
// after that with the lowered count.
TEST_F(DrawBodies, RetiringMovesTheLastParticleIntoTheHole) {
  FXClusterDrawBody* body = FakeBody(8);
  g_births = {0.5f, 0.5f, 0.0f, 0.5f, 0.5f};
  Step(body, 0.0f, 5);
  ASSERT_EQ(5u, body->GetRecord().liveCount);
  g_log.clear();
  Step(body, 1.0f, 0);  // place 2 (born at 0, life 1) dies at tick 1
  EXPECT_EQ((std::vector<std::string>{"emitter 2 4", "movement 2 4", "appearance 2 4", "emit live 4 asked 0"}), g_log);
  EXPECT_EQ(4u, body->GetRecord().liveCount);
  // The fakes only log their copies, so the 4 at place 2 shows that the body moves the cluster's
  // own arrays itself.
  EXPECT_EQ(4.0f, body->GetRecord().positionX[2]);
  // All dying in one step: the live count is 0 before the emitter runs.
  g_log.clear();
  // The four particles left were born at 0.5 and are 1.5 old at tick 2, past their life of 1.
  Step(body, 2.0f, 0);
  EXPECT_EQ("emit live 0 asked 0", g_log.back());
  EXPECT_EQ(0u, body->GetRecord().liveCount);
  FXClusterDrawBody::Destroy(body);
}

// Born at 1.0 with a life of 0.5, the particle is alive at ages 0.25 and 0.4999 and gone at 0.5.
// Tick, birth and life are exact in binary, so the last step really compares equal values.
TEST_F(DrawBodies, ALifeEndsAtTheFirstTickPastIt) {
  FXClusterDrawBody* body = FakeBody(4, 0.5f);
  g_births = {1.0f};
  Step(body, 1.0f, 1);
  Step(body, 1.25f, 0);
  EXPECT_EQ(1u, body->GetRecord().liveCount);
  Step(body, 1.4999f, 0);
  EXPECT_EQ(1u, body->GetRecord().liveCount);
  Step(body, 1.5f, 0);  // the comparison includes equality
  EXPECT_EQ(0u, body->GetRecord().liveCount);
  FXClusterDrawBody::Destroy(body);
}

// The life of 100 keeps particles from retiring, so the room depends on emission alone: 8 of 10
// places are taken, a request for 5 becomes 2, and the next becomes 0. The emitter is still called
// with 0.
TEST_F(DrawBodies, TheEmissionRequestIsCutToTheRoom) {
  FXClusterDrawBody* body = FakeBody(10, 100.0f);
  Step(body, 0.0f, 8);
  g_log.clear();
  Step(body, 0.1f, 5);
  EXPECT_EQ("emit live 8 asked 2", g_log.back());
  EXPECT_EQ(10u, body->GetRecord().liveCount);
  Step(body, 0.2f, 5);
  EXPECT_EQ("emit live 10 asked 0", g_log.back());
  FXClusterDrawBody::Destroy(body);
}

// One missing object stops the whole step: the movement and appearance that were accepted are not
// called either, so the log stays empty.
TEST_F(DrawBodies, ABodyStepsOnlyWithAllThreeObjects) {
  const void* appearance = Block(kFakeAppearance);
  FXClusterDrawBody* body = FXClusterDrawBody::Create(&owner, appearance, 4, 0.0f, heap.Get());
  ASSERT_NE(nullptr, body);
  EXPECT_FALSE(body->SetEmitter(Block(999)));  // not registered: the slot stays empty
  EXPECT_TRUE(body->SetMovement(Block(kFakeMovement)));
  EXPECT_TRUE(body->SetAppearance(appearance, nullptr));
  Step(body, 0.5f, 3);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(0u, body->GetRecord().liveCount);
  // Without a step the bounds stay infinite, so the body counts as being everywhere and not as an
  // empty box at the origin.
  EXPECT_EQ(-std::numeric_limits<tl_float32>::infinity(), body->GetRecord().boundsMin.x);
  FXClusterDrawBody::Destroy(body);
  // Create needs both an owner and an appearance block; either one null gives no body.
  EXPECT_EQ(nullptr, FXClusterDrawBody::Create(nullptr, appearance, 4, 0.0f, heap.Get()));
  EXPECT_EQ(nullptr, FXClusterDrawBody::Create(&owner, nullptr, 4, 0.0f, heap.Get()));
}

// An emitter whose emission (or emit) type its Emit does not know would panic on the
// drawing thread at the cluster's first step: the body refuses it and the cluster steps
// nothing; the same emitter with a known type is taken and steps.
TEST_F(DrawBodies, AnEmitterOfAnUnknownEmissionTypeIsRefused) {
  // The five emitter builders share this signature, which lets one table drive them. The
  // movement's builder takes only a list and a heap and is called separately.
  typedef FXClusterPart* (*Builder)(FXClusterInitialParams*, FXParamSet*, TLKR::TLAllocator*);
  struct {
    const char* name;
    Builder build;
    // The length of the builder's list, the index of its type entry and the value put there. The
    // index differs by kind: 13 for the box, 12 for the trail, 7 for circle and square, 6 for the
    // cone.
    tl_int32 entries, typeEntry, type;
    bool known;
  } cases[] = {
      {"box", &FXClusterEmitter_Box::CreateParameterBlock, 15, 13, 7, false},
      {"box", &FXClusterEmitter_Box::CreateParameterBlock, 15, 13, -1, false},
      {"box", &FXClusterEmitter_Box::CreateParameterBlock, 15, 13, 6, true},
      {"trail", &FXClusterEmitter_EqualDistance::CreateParameterBlock, 15, 12, 9, false},
      {"trail", &FXClusterEmitter_EqualDistance::CreateParameterBlock, 15, 12, 0, true},
      {"circle", &FXClusterEmitter_Circle::CreateParameterBlock, 13, 7, 4, false},
      {"circle", &FXClusterEmitter_Circle::CreateParameterBlock, 13, 7, 3, true},
      {"square", &FXClusterEmitter_Square::CreateParameterBlock, 12, 7, 4, false},
      {"square", &FXClusterEmitter_Square::CreateParameterBlock, 12, 7, 0, true},
      {"cone", &FXClusterEmitter_Cone::CreateParameterBlock, 10, 6, -1, false},
      {"cone", &FXClusterEmitter_Cone::CreateParameterBlock, 10, 6, 2, true},
  };
  // A list of zeros gives a movement without acceleration. It is built once, and its block serves
  // the body of every case.
  const void* still = Keep(FXClusterMovement_Acceleration::CreateParameterBlock(List(5, {}), heap.Get()));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(c.type));
    FXParamSet* list = List(c.entries, {{1, 1.0f}, {2, 1.0f}, {3, 1.0f}});
    // List made this entry a float, but the type is an integer parameter. The old one is deleted
    // before its pointer is overwritten, or nothing would own it any more.
    FXParam::Delete(list->params[c.typeEntry]);
    auto* type = new FXIntParamReal();
    type->value = c.type;
    list->params[c.typeEntry] = type;
    // The builder accepts an unknown type and returns a block; the refusal comes later, from
    // SetEmitter.
    const void* emitter = Keep(c.build(nullptr, list, heap.Get()));
    ASSERT_NE(nullptr, emitter);
    const void* appearance = Block(kFakeAppearance, 5.0f);
    FXClusterDrawBody* body = FXClusterDrawBody::Create(&owner, appearance, 8, 0.0f, heap.Get());
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(c.known, body->SetEmitter(emitter));
    EXPECT_TRUE(body->SetMovement(still));
    EXPECT_TRUE(body->SetAppearance(appearance, nullptr));
    // Three frames a thirtieth of a second apart, with x at 1, 2 and 3, so the body also travels
    // between steps. An unknown type must not panic, because its emitter was not taken.
    EXPECT_EQ(gwtest::kNoPanic, gwtest::PanicText([&] {
      for (int frame = 0; frame < 3; ++frame) Step(body, static_cast<tl_float32>(frame) / 30.0f, 3, 1.0f + frame);
    }));
    if (!c.known) {
      EXPECT_EQ(0u, body->GetRecord().liveCount);
    } else if (std::string(c.name) == "box") {
      // Only the box is required to have live particles after three frames; for the other known
      // kinds the test asks just that they are accepted and step without a panic.
      EXPECT_GT(body->GetRecord().liveCount, 0u);
    }
    // Gives back the one row used by the appearance; the table has more cases than there are rows.
    // The emitter and movement blocks live in their parts and are not affected.
    blockCount = 0;
    FXClusterDrawBody::Destroy(body);
  }
}

// A negative or zero capacity still gives a body, one without places, while 0x7FFFFFFF is cut to
// kMostCapacity before it can size an allocation.
TEST_F(DrawBodies, CapacitiesFromTheDataAreClampedBeforeAllocating) {
  struct {
    tl_int32 asked;
    tl_uint32 places;
  } cases[] = {{-1, 0}, {0, 0}, {7, 7}, {0x7FFFFFFF, FXClusterDrawBody::kMostCapacity}};
  for (const auto& c : cases) {
    FXClusterDrawBody* body = FXClusterDrawBody::Create(&owner, Block(kFakeAppearance), c.asked, 0.0f, heap.Get());
    ASSERT_NE(nullptr, body) << c.asked;
    EXPECT_EQ(c.places, body->GetRecord().capacity);
    // The arrays take seven times ArrayBytes of the clamped capacity, and a body without places
    // takes no bytes at all.
    EXPECT_EQ(c.places ? FXCluster::ArrayBytes(c.places) * 7 : 0u, body->GetRecord().GetArraysBytes());
    blockCount = 0;
    FXClusterDrawBody::Destroy(body);
  }
}

// Update, Draw and a command are all accepted without an appearance and change nothing: the age
// stays 0 though the time given is 2, and the bounds stay infinite.
TEST_F(DrawBodies, AParticleBodyWithoutAppearanceIsInert) {
  const void* block = Block(59);
  FXParticleDrawBody* body = FXParticleDrawBody::Create(&owner, block, 0.5f, heap.Get());
  ASSERT_NE(nullptr, body);
  FXUpdateInfo info = {};
  std::memcpy(info.world, Mtx34Identity.m, sizeof(info.world));
  info.time = 2.0f;
  body->Update(info);
  body->Draw(nullptr);
  EXPECT_FALSE(body->HandleCommand(1, nullptr));
  EXPECT_EQ(0.0f, body->GetRecord().currentAge);
  EXPECT_EQ(std::numeric_limits<tl_float32>::infinity(), body->GetRecord().boundsMax.y);
  EXPECT_FALSE(body->SetAppearance(block, nullptr));  // no appearance registered for 59 here
  body->SetEndTime(3.0f);
  // The end time is kept relative to the 0.5 given to Create: 3.0 - 0.5 = 2.5.
  EXPECT_EQ(2.5f, body->GetRecord().endTime);
  FXParticleDrawBody::Destroy(body);
  EXPECT_EQ(nullptr, FXParticleDrawBody::Create(&owner, nullptr, 0.0f, heap.Get()));
}

// A box emitter with the acceleration movement under gravity: with one injected seed two
// runs of the same commands give the same arrays; the live count stays within the
// capacity and the bounds hold every particle.
TEST_F(DrawBodies, RunsRepeatUnderAnInjectedSeed) {
  // Box 2 x 2 x 2, a 30 degree cone, speed 3, emit type 6 (about +Z).
  FXParamSet* boxList = List(15, {{1, 2.0f}, {2, 2.0f}, {3, 2.0f}, {4, 30.0f}, {6, 3.0f}});
  // The emit type has to be an integer parameter, so the float that List put at entry 13 is
  // deleted and replaced.
  FXParam::Delete(boxList->params[13]);
  auto* emitType = new FXIntParamReal();
  emitType->value = 6;
  boxList->params[13] = emitType;
  const void* box = Keep(FXClusterEmitter_Box::CreateParameterBlock(nullptr, boxList, heap.Get()));
  const void* gravity = Keep(FXClusterMovement_Acceleration::CreateParameterBlock(List(5, {{0, 9.8f}}), heap.Get()));
  // Makes a new body for each run, so nothing but the shared parameter blocks carries over. Three
  // particles a frame with a life of 0.4 s (about 12 frames) would come to about 36, more than the
  // 24 places, so the run covers both a full cluster and the reuse of places.
  auto run = [&](std::vector<tl_float32>* out, tl_uint32* most) {
    FXClusterDrawBody* body = FXClusterDrawBody::Create(&owner, Block(kFakeAppearance, 0.4f), 24, 0.0f, heap.Get());
    EXPECT_TRUE(body->SetEmitter(box));
    EXPECT_TRUE(body->SetMovement(gravity));
    EXPECT_TRUE(body->SetAppearance(Block(kFakeAppearance, 0.4f), nullptr));
    *most = 0;
    for (int frame = 0; frame < 60; ++frame) {
      Step(body, static_cast<tl_float32>(frame) / 30.0f, 3, 5.0f);
      const FXCluster& r = body->GetRecord();
      EXPECT_LE(r.liveCount, r.capacity);
      if (r.liveCount > *most) *most = r.liveCount;
      for (tl_uint32 i = 0; i < r.liveCount; ++i) {
        EXPECT_LE(r.boundsMin.x, r.positionX[i]);
        EXPECT_GE(r.boundsMax.y, r.positionY[i]);
      }
    }
    const FXCluster& r = body->GetRecord();
    // Copies whole arrays up to the capacity, not just the live part, so what retired particles
    // leave behind must match between the runs too.
    for (const tl_float32* a : {r.birthTick, r.positionX, r.positionY, r.positionZ, r.velocityX, r.velocityY, r.velocityZ}) {
      out->insert(out->end(), a, a + r.capacity);
    }
    // Hands back the two appearance rows taken in this run.
    blockCount -= 2;
    FXClusterDrawBody::Destroy(body);
  };
  std::vector<tl_float32> first, second;
  tl_uint32 mostFirst = 0, mostSecond = 0;
  run(&first, &mostFirst);
  run(&second, &mostSecond);
  // Exact equality, with no tolerance. A NaN in either run would fail it as well, since a NaN is
  // not equal to itself.
  EXPECT_EQ(first, second);
  // A step adds at most 3, so more than 3 live at once shows that particles last beyond the step
  // that made them.
  EXPECT_GT(mostFirst, 3u);
  EXPECT_LE(mostFirst, 24u);
}

// An image whose definition names an emitter, a movement and a cluster billboard among its
// parameters: loading builds the three blocks in place, the emitter's initial values in
// the appearance's block; a list a builder refuses fails the image.
TEST_F(DrawBodies, AWrittenClusterImageBuildsItsThreeBlocks) {
  // Only the block builder is registered. Loading an image builds blocks and makes no drawing
  // object, so the other creators can stay null.
  ASSERT_TRUE(FXRegisterObjectCreator(71, &FXClusterAppearance_Billboard::CreateObjectBlock, nullptr, nullptr, nullptr));
  // Writes the same effect with the given orientation value and loads it. The out pointer becomes
  // null when the loader refuses the image.
  auto load = [&](const std::string& orientation, FXEffectImage** out) {
    GWTools::FxrImage image;
    std::string error;
    EXPECT_TRUE(GWTools::WriteFxr("type cloudy group=0 params=params\n"
                                  "real size FXFloatParamReal 2\n"
                                  "real width FXFloatParamReal 0.5\n"
                                  "emitter puffs box sizeX=size scaleX=width\n"
                                  "real gravity FXFloatParamReal 9.8\n"
                                  "movement falling acceleration gravity=gravity\n"
                                  "array life FXFloatArrayParamReal 0.5 1.5\n"
                                  "real orientation FXIntParamReal " + orientation + "\n"
                                  "appearance cloud cluster-billboard lifeSpan=life orientation=orientation\n"
                                  "definition emit FXActionParamReal 32 overrides=puffs\n"
                                  "definition move FXActionParamReal 55 overrides=falling\n"
                                  "definition draw FXActionParamReal 71 overrides=cloud\n"
                                  "set params emit move draw\n",
                                  &image, &error))
        << error;
    // Static storage keeps the address valid after load has returned.
    static const int kSecondWord = 0;
    *out = FXLoadEffectImage(image.bytes.data(), static_cast<tl_uint32>(image.bytes.size()), &kSecondWord, heap.Get());
  };
  FXEffectImage* loaded = nullptr;
  load("0", &loaded);
  ASSERT_NE(nullptr, loaded);
  FXObjectType* type = loaded->GetDefinition()->GetObjectType(nullptr);
  ASSERT_NE(nullptr, type);
  // The ids of the three actions in the order of the params set; each built block must carry the
  // id of its own action as its type code.
  const tl_int32 codes[3] = {32, 55, 71};
  for (tl_int32 i = 0; i < 3; ++i) {
    FXParamSet* overrides = static_cast<FXActionParam*>(type->parameters.GetParam(i))->GetOverrides(nullptr);
    ASSERT_NE(nullptr, overrides);
    ASSERT_NE(nullptr, overrides->GetPrimitive()) << i;
    EXPECT_EQ(codes[i], FXParamBlockView(overrides->GetPrimitive()).GetTypeCode());
  }
  FXParamSet* cloud = static_cast<FXActionParam*>(type->parameters.GetParam(2))->GetOverrides(nullptr);
  EXPECT_EQ(36, cloud->count);  // the entries stay as loaded
  const FXParamBlockView drawn(cloud->GetPrimitive());
  tl_uint32 seed = 0;
  // The text gives the width 0.5 only to the emitter, as scaleX, so finding it in the appearance's
  // block shows that loading passed it on.
  EXPECT_EQ(0.5f, QfxEvaluateParamSlot(drawn.Slot(CB::kInitialScaleX), 0.0f, nullptr, &seed));  // the emitter's entry 7
  // Worked out from the pair 0.5 and 1.5 in the life array; neither number is stored here as it
  // stands.
  EXPECT_EQ(1.0f, drawn.Float(CB::kLifeSpanSec));
  FXReleaseEffectImage(loaded);
  // Orientation type 9: the billboard refuses its list and the image fails.
  load("9", &loaded);
  EXPECT_EQ(nullptr, loaded);
}

}  // namespace drawbodytest
