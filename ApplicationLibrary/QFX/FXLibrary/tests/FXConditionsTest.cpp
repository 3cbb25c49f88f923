// Trigger conditions: the expression nodes with an instance and its manager, the code
// pairs of serialized nodes, the state array and the trigger check, instance groups and
// creation notices, parent references with their empty defaults, runtime values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamSequences.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamTypeRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXAdapter.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectImage.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/RecordingAdapter.h"
#include "tools/fxrwrite/FxrWriter.h"

namespace conditionstest {

using namespace QFX;

// The integer expected from the nodes when a value is NaN or does not fit 32 bits, whichever its
// sign.
constexpr tl_int32 kIntMin = std::numeric_limits<tl_int32>::min();

// The recorder with a camera and an emitter answer of the test's choosing.
class CameraAdapter : public qfxtest::ManagerRecorder {
 public:
  // The manager gets a pointer to the live array, so a later PlaceCamera is seen by the next
  // evaluation without any notice.
  tl_float32* GetCameraMatrix() override { return camera; }
  bool AreEmittersRunning(void*) override { return emittersRunning; }
  // Elements 12 to 14 hold the translation of this 16-float matrix. The rest stays identity, so
  // only the camera's position varies between cases.
  void PlaceCamera(tl_float32 x, tl_float32 y, tl_float32 z) {
    camera[12] = x;
    camera[13] = y;
    camera[14] = z;
  }
  tl_float32 camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool emittersRunning = true;
};

// A node that logs its evaluation and its destruction.
struct Logged : FXEvaluatable<tl_int32> {
  // The log is borrowed, not owned, and is written again by the destructor, so it must outlive the
  // node.
  Logged(std::vector<std::string>* log, std::string name, tl_int32 value) : log(log), name(name), value(value) {}
  ~Logged() override { log->push_back("~" + name); }
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override { return nullptr; }
  tl_int32 Evaluate(FXInstance*, FXManager*) override {
    log->push_back(name);
    return value;
  }
  std::vector<std::string>* log;
  std::string name;
  tl_int32 value;
};
// An integer parameter that logs being read.
class LoggedInt : public FXIntParamReal {
 public:
  // Adds the entry and then defers to the base class, so the value read is the ordinary one.
  // Without a log it behaves as a plain integer parameter.
  tl_int32 GetValue(FXInstance* instance) override {
    if (log) log->push_back("param");
    return FXIntParamReal::GetValue(instance);
  }
  std::vector<std::string>* log = nullptr;
};

// Holds a manager running on the recording adapter, plus the definitions and option sets that its
// instances refer to. Instances belong to the manager; definitions and sets belong to the fixture.
class Conditions : public qfxtest::StartedLibrary {
 protected:
  void SetUp() override {
    qfxtest::StartedLibrary::SetUp();
    manager = new FXManager();
    ASSERT_TRUE(manager->Initialize(&adapter, heap.Get(), 20, 1000, 10, 20));
  }
  void TearDown() override {
    // Finalizing comes before the deletes because instances still alive refer to the definitions
    // and option sets. One test finalizes the manager itself before this point, so a second call
    // has to be harmless.
    manager->Finalize();
    delete manager;
    for (FXObjectType* d : definitions) delete d;
    for (FXParamSet* s : sets) delete s;
    qfxtest::StartedLibrary::TearDown();
  }
  // Registers a definition under the resource's address, which is how Make's request later finds
  // it through the adapter. The definition takes over the parameter pointers, and they become the
  // scope-2 parameters of its instances, in the order given.
  FXObjectType* Define(const void* resource, std::vector<FXParam*> parameters = {}) {
    FXObjectType* d = new FXObjectType();
    d->resourceKey = resource;
    d->parameters.Allocate(nullptr, static_cast<tl_int32>(parameters.size()), 0);
    for (std::size_t i = 0; i < parameters.size(); ++i) d->parameters.params[i] = parameters[i];
    definitions.push_back(d);
    adapter.loads[resource].entry = d;
    return d;
  }
  // Options, the instance's scope-1 parameters (owned by the test).
  FXParamSet* Options(std::vector<FXParam*> parameters) {
    FXParamSet* s = new FXParamSet();
    s->Allocate(nullptr, static_cast<tl_int32>(parameters.size()), 0);
    for (std::size_t i = 0; i < parameters.size(); ++i) s->params[i] = parameters[i];
    sets.push_back(s);
    return s;
  }
  // Supplies fixed values for the arguments that no test varies. A null parent gives a top-level
  // instance. The keys and values arrays run in parallel and must both have keyCount entries.
  FXInstance* Make(const void* resource, FXInstance* parent = nullptr, FXParamSet* options = nullptr,
                   const FXPosDir* placement = nullptr, const tl_int32* keys = nullptr,
                   const tl_float32* values = nullptr, tl_int32 keyCount = 0) {
    return manager->SetUpEffectInstance(resource, options, placement, nullptr, parent, false, 0, 0, false, false, 0,
                                        keys, values, keyCount);
  }
  static FXIntParamReal* Int(tl_int32 v) {
    FXIntParamReal* p = new FXIntParamReal();
    p->value = v;
    return p;
  }
  static FXTickParamReal* Tick(tl_float32 v) {
    FXTickParamReal* p = new FXTickParamReal();
    p->value = v;
    return p;
  }

  // A member and not a local, so it is still there when TearDown finalizes the manager that was
  // given its address.
  CameraAdapter adapter;
  FXManager* manager = nullptr;
  std::vector<FXObjectType*> definitions;
  std::vector<FXParamSet*> sets;
};

// Serves as a resource key by its address; the text is never compared in these tests.
const char kA[16] = "effect a";

TEST_F(Conditions, TickNodesGiveMillisecondsHalfAwayFromZero) {
  Define(kA);
  FXInstance* i = Make(kA);
  ASSERT_NE(nullptr, i);
  FXEvaluatableCurrentTick<tl_int32> current;
  FXEvaluatableTotalTick<tl_int32> totalMs;
  FXEvaluatableTotalTick<tl_float32> total;
  const tl_float32 nan = std::numeric_limits<tl_float32>::quiet_NaN();
  // The float nearest 0.0015 lies slightly above it, so it gives just over 1.5 ms and rounds to 2,
  // while the float nearest 0.0025 lies slightly below and gives 2.4999999 ms, so 2 is right and 3
  // would be wrong. Three million seconds are 3,000,000,000 ms, more than the 2,147,483,647 an
  // integer holds, so both signs end at the minimum.
  struct {
    tl_float32 seconds;
    tl_int32 ms;
  } cases[] = {{0.0015f, 2}, {-0.0015f, -2}, {0.0025f, 2}, {1.2345f, 1235}, {nan, kIntMin}, {3.0e6f, kIntMin},
               {-3.0e6f, kIntMin}};
  for (const auto& c : cases) {
    // Both clocks are set because the two integer nodes read different ones: the time in the
    // current state and the instance's total time.
    i->SetStateTime(c.seconds);
    i->SetTotalTime(c.seconds);
    EXPECT_EQ(c.ms, current.Evaluate(i, manager)) << c.seconds;
    EXPECT_EQ(c.ms, totalMs.Evaluate(i, manager)) << c.seconds;
  }
  i->SetTotalTime(0.0015f);
  // The float form gives the seconds back unchanged, without the conversion to milliseconds, so
  // exact equality is right.
  EXPECT_EQ(0.0015f, total.Evaluate(i, manager));
}

TEST_F(Conditions, EndSystemEffectEndsAtItsTimeOrOnParentLoss) {
  Define(kA);
  FXEvaluatableEndSystemEffect end;
  end.endScope = 0x70001;  // only the low 16 bits count: scope 1
  end.endIndex = 0;
  end.flagIndex = 1;
  // The times are compared in whole milliseconds: 1.999 s is 1999 and too early, while 1.9996 s
  // rounds to 2000 and ends. A negative or NaN end time is not reached even after a long run.
  // Losing the parent ends the effect at time 0 only when the permission is 1; the same loss with
  // permission 0 changes nothing.
  struct {
    tl_float32 endTime;
    tl_int32 permission;
    tl_float32 total;
    bool loseParent;
    tl_int32 want;
  } cases[] = {
      {2.0f, 0, 1.999f, false, 0},  {2.0f, 0, 1.9996f, false, 1}, {2.0f, 0, 2.0f, false, 1},
      {-1.0f, 0, 0.0f, false, 0},   {-1.0f, 0, 1000.0f, false, 0}, {-1.0f, 0, 1000.0f, true, 0},
      {2.0f, 1, 0.0f, true, 1},     {2.0f, 1, 0.0f, false, 0},     {2.0f, 0, 0.0f, true, 0},
      {std::numeric_limits<tl_float32>::quiet_NaN(), 0, 1.0e5f, false, 0},
  };
  for (const auto& c : cases) {
    FXInstance* root = Make(kA);
    // Option 0 is the end time and option 1 the permission, matching endIndex 0 and flagIndex 1 of
    // the node.
    FXInstance* i = Make(kA, root, Options({Tick(c.endTime), Int(c.permission)}));
    ASSERT_NE(nullptr, i);
    // Deleting the root before the evaluation leaves the instance alive without its parent. In the
    // other cases the root goes only afterwards, so each case starts without instances left over
    // from the last.
    if (c.loseParent) manager->DeleteInstance(root);
    i->SetTotalTime(c.total);
    EXPECT_EQ(c.want, end.Evaluate(i, manager)) << c.endTime << " " << c.permission << " " << c.total;
    if (!c.loseParent) manager->DeleteInstance(root);
    manager->DeleteInstance(i);
  }
}

TEST_F(Conditions, CameraDistanceAndTheLevelTests) {
  Define(kA);
  FXInstance* i = Make(kA, nullptr, Options({Int(10), Int(5), Int(20)}));
  ASSERT_NE(nullptr, i);
  FXEvaluatableDistanceFromCamera distance;
  adapter.PlaceCamera(3.0f, 4.0f, 0.0f);
  // From the origin to (3, 4, 0) is sqrt(9 + 16) = 5. The node yields an integer, so the level
  // tests below work on whole units.
  EXPECT_EQ(5, distance.Evaluate(i, manager));
  adapter.PlaceCamera(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(0, distance.Evaluate(i, manager));
  adapter.PlaceCamera(std::numeric_limits<tl_float32>::quiet_NaN(), 0.0f, 0.0f);
  EXPECT_EQ(kIntMin, distance.Evaluate(i, manager));
  // A distance of 1e10 is finite but too large for 32 bits, and it gives the same minimum as NaN.
  adapter.PlaceCamera(1.0e10f, 0.0f, 0.0f);
  EXPECT_EQ(kIntMin, distance.Evaluate(i, manager));
  // The instance's own position counts: placed at (3, 4, 0) under a camera at the origin.
  FXPosDir placement = {};
  placement.position = {3.0f, 4.0f, 0.0f, 1.0f};
  placement.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
  FXInstance* placed = Make(kA, nullptr, nullptr, &placement);
  ASSERT_NE(nullptr, placed);
  adapter.PlaceCamera(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(5, distance.Evaluate(placed, manager));

  FXEvaluatableCheckLevel check;  // level: option 0 (10)
  FXEvaluatableResetLevelSingle single;
  FXEvaluatableResetLevel range;  // bounds: options 1 and 2 (5 and 20)
  range.lowIndex = 1;
  range.highIndex = 0xFFFF0002u;  // the upper half is never read
  // The distance is cut to a whole number before each comparison. At 10.9 it counts as 10, which
  // is neither below nor above level 10, so both single tests give 0, and 11.0 is the first to
  // exceed it. The range test fires outside 5 to 20 with both bounds included in the quiet zone:
  // 4.9 becomes 4 and fires, 20.9 becomes 20 and does not.
  struct {
    tl_float32 x;
    tl_int32 check, single, range;
  } cases[] = {{9.99f, 1, 0, 0}, {10.0f, 0, 0, 0}, {10.9f, 0, 0, 0}, {11.0f, 0, 1, 0},
               {4.9f, 1, 0, 1},  {5.0f, 1, 0, 0},  {20.9f, 0, 1, 0}, {21.0f, 0, 1, 1}};
  for (const auto& c : cases) {
    adapter.PlaceCamera(c.x, 0.0f, 0.0f);
    EXPECT_EQ(c.check, check.Evaluate(i, manager)) << c.x;
    EXPECT_EQ(c.single, single.Evaluate(i, manager)) << c.x;
    EXPECT_EQ(c.range, range.Evaluate(i, manager)) << c.x;
  }
}

TEST_F(Conditions, EmittersChildrenAndParentNodes) {
  Define(kA);
  FXInstance* root = Make(kA);
  ASSERT_NE(nullptr, root);
  FXEvaluatableEmittersStopped stopped;
  adapter.emittersRunning = true;
  EXPECT_EQ(0, stopped.Evaluate(root, manager));
  adapter.emittersRunning = false;
  EXPECT_EQ(1, stopped.Evaluate(root, manager));
  EXPECT_EQ(1, stopped.Evaluate(root, nullptr));  // no adapter: nothing runs

  FXEvaluatableEndParticle endParticle;
  EXPECT_EQ(1, endParticle.Evaluate(root, manager));  // no child
  FXInstance* child = Make(kA, root);
  FXInstance* grandchild = Make(kA, child);
  ASSERT_NE(nullptr, grandchild);
  EXPECT_EQ(0, endParticle.Evaluate(root, manager));
  // The child has both a parent and a child of its own here, so neither of the two reasons for
  // ending applies.
  EXPECT_EQ(0, endParticle.Evaluate(child, manager));
  manager->DeleteInstance(root);  // the child becomes top-level: its parent is lost
  // The grandchild is still there, so this result comes from the lost parent alone.
  EXPECT_EQ(1, endParticle.Evaluate(child, manager));
  FXEvaluatableParentExists parent;
  EXPECT_EQ(0, parent.Evaluate(child, manager));
  EXPECT_EQ(1, parent.Evaluate(grandchild, manager));
  // ChildExists counts; compared with 1 it is false for three children.
  FXInstance* top = Make(kA);
  // Three children separate a count from a yes or no: the count node gives 3, and 3 == 1 is 0,
  // where a plain existence flag would have compared equal.
  for (int k = 0; k < 3; ++k) ASSERT_NE(nullptr, Make(kA, top));
  FXEvaluatableOperatorEQ<tl_int32> one;
  one.left = new FXEvaluatableChildExists();
  auto* constant = new FXEvaluatableConstant<tl_int32>();
  constant->value = 1;
  one.right = constant;
  EXPECT_EQ(3, one.left->Evaluate(top, manager));
  EXPECT_EQ(0, one.Evaluate(top, manager));
}

TEST_F(Conditions, OperatorsWrapRoundOnceAndReadTheRightOperandFirst) {
  auto intConstant = [](tl_int32 v) {
    auto* n = new FXEvaluatableConstant<tl_int32>();
    n->value = v;
    return n;
  };
  auto floatConstant = [](tl_float32 v) {
    auto* n = new FXEvaluatableConstant<tl_float32>();
    n->value = v;
    return n;
  };
  FXEvaluatableOperatorAdd<tl_int32> add;
  // 2147483647 + 1 must wrap to -2147483648. Signed overflow is undefined in C++, so the node
  // cannot rely on a plain signed addition for this.
  add.left = intConstant(2147483647);
  add.right = intConstant(1);
  EXPECT_EQ(kIntMin, add.Evaluate(nullptr, manager));
  FXEvaluatableOperatorDiv<tl_float32> div;
  div.left = floatConstant(1.0f);
  div.right = floatConstant(0.0f);
  EXPECT_EQ(std::numeric_limits<tl_float32>::infinity(), div.Evaluate(nullptr, manager));
  // The divisor stays 0 and only the dividend changes, turning 1 / 0, which is infinity, into 0 /
  // 0, which is NaN. Neither may stop the evaluation.
  static_cast<FXEvaluatableConstant<tl_float32>*>(div.left)->value = 0.0f;
  EXPECT_TRUE(std::isnan(div.Evaluate(nullptr, manager)));
  // One rounding: 16777216 + 1 in double is exact, then rounds to 16777216 as a float.
  FXEvaluatableOperatorAdd<tl_float32> big;
  big.left = floatConstant(16777216.0f);
  big.right = floatConstant(1.0f);
  EXPECT_EQ(16777216.0f, big.Evaluate(nullptr, manager));

  // The right operand, a reference, is looked up and read before the left is evaluated.
  std::vector<std::string> log;
  LoggedInt* seven = new LoggedInt();
  seven->value = 7;
  seven->log = &log;
  // From here the definition owns the parameter. The log pointer was set before the instance is
  // made, and the exact log expected below means that creating the instance must not read the
  // value.
  Define(kA, {seven});
  FXInstance* i = Make(kA);
  ASSERT_NE(nullptr, i);
  FXEvaluatableOperatorGE<tl_int32> ge;
  ge.left = new Logged(&log, "left", 9);
  auto* reference = new FXEvaluatableIntReference();
  // Kind 2 with index 0 names the first parameter of the definition, the 7 logged as "param".
  reference->referenceKind = 2;
  reference->index = 0;
  ge.right = reference;
  EXPECT_EQ(1, ge.Evaluate(i, manager));
  // The order shows here and not in the result, since 9 >= 7 holds either way. Swapping the two
  // reads would give "left" first.
  EXPECT_EQ((std::vector<std::string>{"param", "left"}), log);
}

TEST_F(Conditions, LookupsStayInsideTheInstanceTables) {
  FXFloatParamReal* aFloat = new FXFloatParamReal();
  aFloat->value = 2.5f;
  Define(kA, {Int(41), aFloat});
  FXInstance* i = Make(kA, nullptr, Options({Int(5)}));
  ASSERT_NE(nullptr, i);
  // Scope 1 holds one option and scope 2 two definition parameters, so (1, 0) and (2, 0) are the
  // only places with an integer. The pair (2, 1) exists but holds a float. Indices 0x8000 and
  // 0xFFFF would turn negative if read as signed 16-bit numbers, so both the lower and the upper
  // bound matter. Unknown scopes give 0 as well.
  struct {
    tl_uint16 scope;
    tl_uint16 index;
    tl_int32 want;
  } cases[] = {{1, 0, 5}, {1, 1, 0}, {1, 0xFFFF, 0}, {2, 0, 41}, {2, 1, 0}, {2, 2, 0},
               {2, 0x8000, 0}, {3, 0, 0}, {3, 7, 0}, {0, 0, 0}, {4, 0, 0}, {0xFFFF, 0, 0}};
  for (const auto& c : cases) {
    FXEvaluatableIntReference r;
    r.referenceKind = c.scope;
    r.index = c.index;
    EXPECT_EQ(c.want, r.Evaluate(i, manager)) << c.scope << "/" << c.index;
    FXEvaluatableTickToMillisecondReference t;
    t.referenceKind = c.scope;
    t.index = c.index;
    // The tick reference runs through the same table, including the two places that do hold an
    // integer, so a wrong parameter type must also give 0.
    EXPECT_EQ(0, t.Evaluate(i, manager));  // no tick parameter anywhere
  }
  // A float parameter read through an integer reference counts as none, and the reverse.
  FXEvaluatableFloatReference f;
  f.referenceKind = 2;
  f.index = 1;
  EXPECT_EQ(2.5f, f.Evaluate(i, manager));
  f.index = 0;
  EXPECT_EQ(0.0f, f.Evaluate(i, manager));
  // These go to the lookup directly: one past the two definition parameters, a negative index, and
  // a scope without a table.
  EXPECT_EQ(nullptr, i->FindParam(2, 2));
  EXPECT_EQ(nullptr, i->FindParam(1, -1));
  EXPECT_EQ(nullptr, i->FindParam(3, 0));
}

TEST_F(Conditions, CodePairsNameTheirClassesPerSlot) {
  // Each pair is a node code and an operand code. The same node code can be valid in one slot and
  // not in the other, as 4 is for integers and 6 for floats, so the two lists are kept apart.
  std::vector<std::pair<tl_int32, tl_int32>> intPairs = {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {8, 1}, {9, 1},
                                                         {20, 1}, {21, 3}, {22, 3}, {23, 3}, {24, 3}};
  // These six codes take either operand type and still fill an integer slot, so each appears with
  // operand 1 and with operand 2.
  for (tl_int32 c = 10; c <= 15; ++c) {
    intPairs.push_back({c, 1});
    intPairs.push_back({c, 2});
  }
  for (tl_int32 c = 16; c <= 19; ++c) intPairs.push_back({c, 1});
  std::vector<std::pair<tl_int32, tl_int32>> floatPairs = {{1, 3}, {2, 3}, {3, 3}, {6, 3}, {7, 3}};
  // Codes 16 to 19 follow their slot: operand 1 in an integer slot, operand 2 in a float slot,
  // with no mixed form.
  for (tl_int32 c = 16; c <= 19; ++c) floatPairs.push_back({c, 2});
  for (bool floatSlot : {false, true}) {
    const auto& accepted = floatSlot ? floatPairs : intPairs;
    // The ranges run past the valid codes on both sides, so refusals are checked as closely as
    // acceptances. A negative index and a null node must always go together.
    for (tl_int32 node = -1; node <= 30; ++node) {
      for (tl_int32 operand = 0; operand <= 4; ++operand) {
        const bool want = std::find(accepted.begin(), accepted.end(), std::make_pair(node, operand)) != accepted.end();
        const tl_int32 index = FXFindNodeClassIndex(floatSlot, node, operand);
        EXPECT_EQ(want, index >= 0) << floatSlot << " " << node << "/" << operand;
        FXEvaluatableNode* made = FXCreateSerializableNode(floatSlot, node, operand);
        EXPECT_EQ(want, made != nullptr);
        if (!made) continue;
        // The node is of the class the pair names, and yields the slot's kind.
        const FXParamClassInfo* info = FXGetParamClassInfo(index);
        ASSERT_NE(nullptr, info);
        EXPECT_STREQ(info->name, made->GetRuntimeClass()->GetName());
        EXPECT_EQ(floatSlot ? FXNodeType::kFloat : FXNodeType::kInt, info->nodeResult);
        // Operand codes 1 and 2 stand for integer and float operands. Pairs with code 3 name
        // neither, so no operand type is compared for them.
        if (operand != 3) {
          EXPECT_EQ(operand == 1 ? FXNodeType::kInt : FXNodeType::kFloat, info->nodeOperand);
        }
        // A created node belongs to the caller, so each one is deleted before the next pair is
        // tried.
        delete made;
      }
    }
  }
  // The composite tests have no pair: no slot names classes 136 to 140.
  for (bool floatSlot : {false, true}) {
    for (tl_int32 node = 0; node <= 40; ++node) {
      // A pair without a class gives a negative index, which also passes this bound, so the whole
      // grid can be checked without a list of valid codes.
      for (tl_int32 operand = 0; operand <= 4; ++operand) EXPECT_LT(FXFindNodeClassIndex(floatSlot, node, operand), 133);
    }
  }
}

TEST_F(Conditions, StateArrayAllocatesBuildsAndReleases) {
  // A second heap with its own usage count. Passing it to Allocate and finding the count unchanged
  // shows that the table was not taken from it.
  qfxtest::TestHeap other;
  const tl_uint32 otherBefore = other.InUse();
  FXEffectStateArray array;
  // Release reports whether there was a table to give back, so it is false on a cleared array and
  // again after a first release.
  array.Clear();
  EXPECT_FALSE(array.Release());
  ASSERT_TRUE(array.Allocate(other.Get(), 3));
  EXPECT_EQ(otherBefore, other.InUse());  // the table comes from the library's heap
  EXPECT_EQ(3, array.count);
  ASSERT_NE(nullptr, array.table);
  for (tl_int32 k = 0; k < 3; ++k) {
    // The free helper and At must give the same address as plain indexing, and IndexOf must invert
    // them. At also checks its bounds and gives null at 3 and at -1.
    FXEffectState* s = QfxArrayElementAt16(&array, k);
    EXPECT_EQ(array.table + k, s);
    EXPECT_EQ(s, array.At(k));
    EXPECT_EQ(nullptr, s->triggers);
    EXPECT_EQ(nullptr, s->actions);
    // A count of -1 marks a record that is not loaded, as distinct from 0, which is a loaded state
    // without triggers or actions.
    EXPECT_EQ(-1, s->triggerCount);
    EXPECT_EQ(-1, s->actionCount);
    EXPECT_FALSE(s->IsLoaded());
    EXPECT_EQ(k, array.IndexOf(s));
  }
  EXPECT_EQ(nullptr, array.At(3));
  EXPECT_EQ(nullptr, array.At(-1));
  // Records 0 and 2 loaded with a trigger each: released in ascending order.
  std::vector<std::string> log;
  for (tl_int32 k : {0, 2}) {
    FXEffectState& s = array.table[k];
    s.triggers = FXEffectState::AllocateTriggers(1);
    ASSERT_NE(nullptr, s.triggers);
    // The node is built by placement new in memory from the library, aligned to 16 bytes. Its name
    // is the record's index, so the destructor's log entry tells which record was released.
    s.triggers[0].condition = new (QfxAlloc(sizeof(Logged), 16)) Logged(&log, std::to_string(k), 0);
    s.triggerCount = 1;
    s.actionCount = 0;
  }
  EXPECT_TRUE(array.Release());
  // Record 1 still has its counts of -1 and null pointers, so the release has to pass over it
  // without touching anything.
  EXPECT_EQ((std::vector<std::string>{"~0", "~2"}), log);
  EXPECT_EQ(nullptr, array.table);
  // Releasing clears the table but keeps the count, so code must look at the table and not the
  // count to know whether records exist.
  EXPECT_EQ(3, array.count);
  EXPECT_FALSE(array.Release());
  // Counts that give no table, and no heap request.
  for (tl_int32 bad : {0, -1, -5, 1 << 28, std::numeric_limits<tl_int32>::max()}) {
    EXPECT_FALSE(array.Allocate(other.Get(), bad)) << bad;
    EXPECT_EQ(nullptr, array.table);
    EXPECT_EQ(bad, array.count);
    EXPECT_FALSE(array.Release());
  }
  EXPECT_EQ(otherBefore, other.InUse());
}

// Offers every action to the test: its id.
class ActionLog : public FXHandlerBase {
 public:
  ActionLog(FXManager* m, FXAdapter* a) : FXHandlerBase(m, a) {}
  bool Handle(const void* value, FXInstance*, FXParamSet*) override {
    // Reads the id as the first integer of the value passed in, so the layout must begin with it.
    // Returning true reports the action as handled.
    ids.push_back(*static_cast<const tl_int32*>(value));
    return true;
  }
  std::vector<tl_int32> ids;
};

TEST_F(Conditions, TriggersNameTheNextStateAndItsActionsRun) {
  ActionLog actions(manager, &adapter);
  manager->AddHandler(&actions, -1);
  FXObjectType* d = Define(kA, {Tick(2.0f), Int(0)});
  ASSERT_TRUE(d->stateArray.Allocate(nullptr, 2));
  FXEffectState* first = d->stateArray.At(0);
  FXEffectState* second = d->stateArray.At(1);
  // State 0: a trigger that never fires, then the end-time test leading to state 1.
  first->triggers = FXEffectState::AllocateTriggers(2);
  ASSERT_NE(nullptr, first->triggers);
  first->triggerCount = 2;
  auto* never = new FXEvaluatableConstant<tl_int32>();
  never->value = 0;
  // Triggers are tried in array order, so the one that always gives 0 shows that the check goes on
  // to the next when a condition is not met. It names its own state as target, which would leave
  // the instance in state 0 if it were taken by mistake.
  first->triggers[0] = {never, first};
  auto* end = new FXEvaluatableEndSystemEffect();
  // Scope 2 reads the end time from the definition's parameters, where Define put the tick 2.0 at
  // index 0, so the instance needs no options.
  end->endScope = 2;
  end->endIndex = 0;
  end->flagIndex = 5;  // no option there: no permission
  first->triggers[1] = {end, second};
  first->actions = FXEffectState::AllocateActions(1);
  ASSERT_NE(nullptr, first->actions);
  first->actions[0].id = 14;
  first->actionCount = 1;
  // Zero triggers make state 1 final: nothing leads out of it, and the last step of the test
  // relies on that.
  second->triggerCount = 0;
  second->actions = FXEffectState::AllocateActions(2);
  ASSERT_NE(nullptr, second->actions);
  second->actions[0].id = 99;
  second->actions[1].id = 7;
  second->actionCount = 2;
  EXPECT_EQ(nullptr, second->CheckTriggers(manager, nullptr));
  // A default record, not yet loaded, must also give no next state, although its trigger count is
  // not set to 0.
  EXPECT_EQ(nullptr, FXEffectState().CheckTriggers(manager, nullptr));

  FXInstance* i = Make(kA);
  ASSERT_NE(nullptr, i);
  EXPECT_EQ((std::vector<tl_int32>{14}), actions.ids);  // entering state 0
  EXPECT_EQ(first, i->GetCurrentState());
  // 1/30 s steps: the check sees the total before each step, so the state changes in
  // the step that starts at 2.0 s (frame 60), and its time starts again at 0.
  tl_int32 changedAt = -1;
  // The limit of 70 frames ends the loop if the state never changes; changedAt then stays -1 and
  // the check below fails instead of hanging.
  for (tl_int32 frame = 1; frame <= 70 && changedAt < 0; ++frame) {
    const tl_float32 before = i->GetTotalTime();
    i->Start(manager, 1.0f / 30.0f, 0.0f);
    if (i->GetCurrentState() == second) {
      changedAt = frame;
      // Compares in milliseconds because sixty float additions of 1/30 need not give exactly 2.0.
      // The rounding absorbs the error, as it does in the condition itself.
      EXPECT_GE(FXToMillisecondsInt(before), 2000);
      // The new state's clock restarts at 0 and then takes in the current step, so it holds one
      // step and not two seconds.
      EXPECT_EQ(1.0f / 30.0f, i->GetStateTime());
    }
  }
  // Frame n starts with a total of (n - 1) / 30 seconds, so 2.0 seconds are first seen by frame
  // 61, where 60 / 30 = 2.
  EXPECT_EQ(61, changedAt);
  EXPECT_EQ((std::vector<tl_int32>{14, 99, 7}), actions.ids);
  i->Start(manager, 1.0f / 30.0f, 0.0f);
  EXPECT_EQ(second, i->GetCurrentState());
  // Actions run on entering a state and not on each step in it, so another step must leave the
  // list at three.
  EXPECT_EQ(3u, actions.ids.size());
}

TEST_F(Conditions, GroupsKeepTheirTopLevelList) {
  FXInstanceGroup group;
  EXPECT_EQ(0, group.instanceCount);
  EXPECT_EQ(1.0f, group.infoFloat);
  EXPECT_EQ(1, group.infoFlag);
  EXPECT_EQ(nullptr, group.firstRoot);
  EXPECT_EQ(nullptr, group.lastRoot);
  EXPECT_EQ(nullptr, group.nextRecord);
  EXPECT_EQ(0u, group.definitionWord);
  // These instances have no definition and live on the stack. The group only links them through
  // their sibling pointers, so removing them again leaves nothing for it to free.
  FXInstance a(nullptr), b(nullptr), c(nullptr), parent(nullptr), stray(nullptr);
  EXPECT_FALSE(group.RemoveTopInstance(&a));
  a.SetParent(&parent);
  // The constructor takes the flag before the two words, and the checks below make sure that 0 and
  // 7 do not change places.
  FXInstanceCreateNotice notice(&a, true, 0, 7);
  EXPECT_EQ(&a, notice.instance);
  EXPECT_EQ(0, notice.wordA);
  EXPECT_EQ(1, notice.GetFlag());
  EXPECT_EQ(7, notice.wordB);
  const bool lostBefore = b.GetParentChanged();
  // Becoming top-level cuts the link to the parent and records the loss in the flag. That flag is
  // what marks a lost parent as opposed to an instance that had none.
  group.AddTopInstance(&a);
  EXPECT_EQ(nullptr, a.GetParent());
  EXPECT_TRUE(a.GetParentChanged());
  group.AddTopInstance(&b);
  EXPECT_EQ(lostBefore, b.GetParentChanged());  // no parent before: the flag keeps its value
  group.AddTopInstance(&c);
  EXPECT_EQ(&a, group.firstRoot);
  EXPECT_EQ(&c, group.lastRoot);
  EXPECT_FALSE(group.RemoveTopInstance(&stray));
  // The three removals cover the tail, the head and the only member. Taking the tail has to move
  // the end pointer back to b and clear b's link, or the list would still lead to c.
  EXPECT_TRUE(group.RemoveTopInstance(&c));
  EXPECT_EQ(&b, group.lastRoot);
  EXPECT_EQ(nullptr, b.GetNextSibling());
  EXPECT_TRUE(group.RemoveTopInstance(&a));
  EXPECT_EQ(&b, group.firstRoot);
  // With the only member gone both ends must be null together; a leftover end pointer would make
  // the next addition link onto a removed instance.
  EXPECT_TRUE(group.RemoveTopInstance(&b));
  EXPECT_EQ(nullptr, group.firstRoot);
  EXPECT_EQ(nullptr, group.lastRoot);
  // The manager counts the instances set up in a group.
  Define(kA);
  FXInstance* root = Make(kA);
  ASSERT_NE(nullptr, Make(kA, root));
  // A child is counted in its root's group although it is not in the top-level list, so the count
  // and the length of that list can differ.
  EXPECT_EQ(2, root->GetDrawRecord()->instanceCount);
}

TEST_F(Conditions, ParentReferencesClimbAndFallBackOnTheEmptyDefaults) {
  Define(kA, {Int(11)});
  FXInstance* root = Make(kA);
  FXInstance* child = Make(kA, root);
  FXInstance* grandchild = Make(kA, child);
  ASSERT_NE(nullptr, grandchild);
  FXIntParamParentRef ref;
  // The arguments are kind, index and levels to climb. With 0 levels the reference reads the
  // instance itself, which is why it must agree with the plain reference below.
  ASSERT_TRUE(ref.Set(2, 0, 0));
  FXIntParamRef plain;
  plain.referenceKind = 2;
  plain.index = 0;
  EXPECT_EQ(plain.GetValue(grandchild), ref.GetValue(grandchild));
  EXPECT_EQ(11, ref.GetValue(grandchild));
  // Two levels lead from the grandchild over the child to the root. All three share one
  // definition, so the value 11 is the same on each level.
  ref.Set(2, 0, 2);
  EXPECT_EQ(11, ref.GetValue(grandchild));
  // The climb runs out of parents after two steps and must stop there with the default, not go on
  // for the four billion levels asked for.
  ref.Set(2, 0, 4294967295u);
  EXPECT_EQ(FXGetEmptyIntParam(), ref.Resolve(grandchild));
  EXPECT_EQ(0, ref.GetValue(grandchild));
  EXPECT_EQ(FXGetEmptyIntParam(), ref.Resolve(nullptr));
  // A target the instance does not have (the lookup checks the index) is the default too.
  ref.Set(2, 5, 1);
  EXPECT_EQ(FXGetEmptyIntParam(), ref.Resolve(grandchild));
  ref.Set(9, 0, 0);
  EXPECT_EQ(FXGetEmptyIntParam(), ref.Resolve(grandchild));
  // The unknown kind is stored as given. It is refused when the reference is resolved, not when it
  // is set.
  EXPECT_EQ(9u, ref.GetReferenceKind());
  // The defaults of every kind.
  FXRGBAParamParentRef colour;
  // A colour falls back on opaque white, where the number and resource kinds below fall back on 0.
  colour.Set(2, 0, 9);
  const FXColorRGBA white = colour.GetValue(root);
  EXPECT_EQ(1.0f, white.r);
  EXPECT_EQ(1.0f, white.g);
  EXPECT_EQ(1.0f, white.b);
  EXPECT_EQ(1.0f, white.a);
  FXFloatParamParentRef f;
  f.Set(2, 0, 0);  // an integer parameter there: another family, the default
  EXPECT_EQ(0.0f, f.GetValue(root));
  FXTickParamParentRef t;
  // The root was made without options, so scope 1 is empty, and one level up there is no instance
  // at all. Either way the tick default answers.
  t.Set(1, 0, 1);
  EXPECT_EQ(0.0f, t.GetValue(root));
  FXBillboardParamParentRef bb;
  FXSoundParamParentRef snd;
  FXRenderModelParamParentRef model;
  bb.Set(1, 0, 3);
  snd.Set(1, 0, 3);
  model.Set(1, 0, 3);
  EXPECT_EQ(0u, bb.GetValue(root));
  EXPECT_EQ(0u, snd.GetValue(root));
  EXPECT_EQ(0u, model.GetValue(root));
  EXPECT_EQ(static_cast<FXParam*>(FXGetEmptyRenderModelParam()), model.Resolve(root));
  // The defaults are shared and writable: a value stored through one is seen by the next.
  FXIntParamParentRef other;
  other.Set(1, 0, 100);
  ref.Set(1, 0, 100);
  // Climbing 100 levels from the root finds no instance, so the write lands in the shared integer
  // default, where the second reference reads the 42.
  other.SetValue(root, 42);
  EXPECT_EQ(42, ref.GetValue(root));
  // Puts the shared default back to 0. Without this the 42 would remain for whatever reads the
  // integer default later in the same process.
  ref.SetValue(root, 0);
  // CopyTo only into the same class.
  FXIntParamParentRef target;
  // The index is kept in 16 bits, so -2 is stored as 65534 and has to be copied in that form.
  ref.Set(3, -2, 7);
  EXPECT_TRUE(ref.CopyTo(&target, nullptr));
  EXPECT_EQ(3u, target.referenceKind);
  EXPECT_EQ(static_cast<tl_uint16>(-2), target.index);
  EXPECT_EQ(7u, target.levels);
  // A reference of another class and a null target are both refused by returning false, so the
  // result must be checked before the target is used.
  EXPECT_FALSE(ref.CopyTo(&f, nullptr));
  EXPECT_FALSE(ref.CopyTo(nullptr, nullptr));
}

TEST_F(Conditions, RuntimeValuesTakeTheTableBeforeThePairs) {
  Define(kA);
  // Key 3 is listed twice with 2.0 and then 3.0. The later value replaces the earlier one in the
  // first pair, so a lookup of 3 finds 3.0.
  const tl_int32 keys[] = {1, 2, 3, 3};
  const tl_float32 values[] = {4.0f, 1.0f, 2.0f, 3.0f};
  FXInstance* i = Make(kA, nullptr, nullptr, nullptr, keys, values, 4);
  ASSERT_NE(nullptr, i);
  // A step sequence whose value is its key time: keys at 0, 0.75, 1, 3 and 4 seconds.
  auto* s = new FXFloatSequenceParamRuntime();
  ASSERT_TRUE(s->Setup(nullptr, 1, 5, nullptr));
  const tl_float32 times[] = {0.0f, 0.75f, 1.0f, 3.0f, 4.0f};
  // With the value equal to the key time, each result shows directly which tick the sequence was
  // evaluated at.
  for (tl_int32 k = 0; k < 5; ++k) s->SetKey(k, times[k], times[k]);
  // The tick passed in is 0, but the result is the value of the key at 4.0. The tick therefore
  // comes from the runtime value with id 1 and not from the argument.
  EXPECT_EQ(4.0f, s->Evaluate(i, 0.0f));  // the pair (1, 4.0)
  manager->SetFloatSlot(1, 0.75f);
  EXPECT_EQ(0.75f, s->Evaluate(i, 0.0f));  // the table wins
  manager->SetFloatSlot(1, static_cast<tl_float32>(FXManager::kUnsetFloatSlot));
  EXPECT_EQ(4.0f, s->Evaluate(i, 0.0f));  // unset: the pairs answer
  manager->SetFloatSlot(1, std::numeric_limits<tl_float32>::quiet_NaN());
  EXPECT_NE(4.0f, s->Evaluate(i, 0.0f));  // a NaN entry is a value, not the unset marker
  // No table entry was set for id 2, so its pair (2, 1.0) supplies the tick and the key at 1.0 is
  // hit.
  s->id = 2;
  EXPECT_EQ(1.0f, s->Evaluate(i, 0.0f));
  // A key listed twice at set-up: its first pair received both values in turn.
  s->id = 3;
  EXPECT_EQ(3.0f, s->Evaluate(i, 0.0f));
  s->id = 77;
  EXPECT_EQ(0.0f, s->Evaluate(i, 0.0f));  // no value anywhere: tick 0
  FXParam::Delete(s);
  // An integer form with a multiplier: 7 at the runtime tick times 3 at the caller's.
  auto* ints = new FXIntSequenceParamRuntime();
  auto* factor = new FXIntSequenceParamReal();
  ASSERT_TRUE(factor->Resize(2, nullptr));
  // The multiplier steps from 1 to 3 at 0.5, so its result depends on the tick the caller passes.
  factor->SetKey(0, 0.0f, 1);
  factor->SetKey(1, 0.5f, 3);
  ASSERT_TRUE(ints->Setup(factor, 1, 1, nullptr));
  ints->SetKey(0, 0.0f, 7);
  manager->SetFloatSlot(1, 10.0f);
  // The sequence and its multiplier use different clocks. The sequence takes the table's tick 10
  // and gives 7; the multiplier takes 0.5 and gives 3, so the product is 21. At a caller's tick of
  // 0 the multiplier is 1 and the product 7.
  EXPECT_EQ(21, ints->Evaluate(i, 0.5f));
  EXPECT_EQ(7, ints->Evaluate(i, 0.0f));
  FXParam::Delete(ints);
}

// Two states: state 0 ends at the end time (option 0 of the definition's parameters)
// and leads to state 1, which runs action 99 with its set.
const char kTwoStates[] =
    "type fx group=0 params=params\n"
    "real end FXTickParamReal 2.0\n"
    "real keep FXIntParamReal 1\n"
    "node ending FXEvaluatableEndSystemEffect 2 0 7\n"
    "node near FXEvaluatableCheckLevel 1\n"
    "node far FXEvaluatableResetLevel 1 0xFFFF0002\n"
    "set params end keep\n"
    "real what FXIntParamReal 5\n"
    "set deleteSet what\n"
    "state start fx when=ending:finish action=14\n"
    "state finish fx when=near:- action=99:deleteSet action=7\n";

// Turns the text into image bytes, by default the two-state text. A writer error is reported with
// its message as a test failure, but the bytes are still returned.
std::vector<tl_uint8> TwoStateImage(std::string text = kTwoStates) {
  GWTools::FxrImage image;
  std::string error;
  EXPECT_TRUE(GWTools::WriteFxr(text, &image, &error)) << error;
  return image.bytes;
}

const char kSecond = 0;

TEST_F(Conditions, ImagesCarryStatesTriggersAndActions) {
  const std::vector<tl_uint8> bytes = TwoStateImage();
  FXEffectImage* image = FXLoadEffectImage(bytes.data(), static_cast<tl_uint32>(bytes.size()), &kSecond, heap.Get());
  ASSERT_NE(nullptr, image);
  FXObjectType* type = image->GetDefinition()->GetObjectType(nullptr);
  ASSERT_NE(nullptr, type);
  ASSERT_EQ(2, type->stateArray.count);
  const FXEffectState* start = type->stateArray.At(0);
  const FXEffectState* finish = type->stateArray.At(1);
  ASSERT_EQ(1, start->triggerCount);
  // After loading, the target is the address of the record in the state array, so it can be
  // compared with At(1) directly.
  EXPECT_EQ(finish, start->triggers[0].target);
  // The class is asserted before the cast below, since the static cast would accept any other
  // condition without complaint.
  ASSERT_EQ(FXEvaluatableEndSystemEffect::GetRuntimeClassStatic(), start->triggers[0].condition->GetRuntimeClass());
  auto* ending = static_cast<FXEvaluatableEndSystemEffect*>(start->triggers[0].condition);
  EXPECT_EQ(2u, ending->endScope);
  EXPECT_EQ(7u, ending->flagIndex);
  ASSERT_EQ(1, start->actionCount);
  EXPECT_EQ(14, start->actions[0].id);
  // An action written without a set gets an empty parameter list, while deleteSet gives action 99
  // its single entry.
  EXPECT_EQ(0, start->actions[0].params.count);
  ASSERT_EQ(2, finish->actionCount);
  EXPECT_EQ(99, finish->actions[0].id);
  ASSERT_EQ(1, finish->actions[0].params.count);
  EXPECT_EQ(7, finish->actions[1].id);
  // The dash in the text stands for no target and loads as null; the condition itself is still
  // there.
  EXPECT_EQ(nullptr, finish->triggers[0].target);
  EXPECT_EQ(FXEvaluatableCheckLevel::GetRuntimeClassStatic(), finish->triggers[0].condition->GetRuntimeClass());

  // Run by the manager: state 1 comes in the step that starts at the end time.
  ActionLog actions(manager, &adapter);
  manager->AddHandler(&actions, -1);
  // The image's address acts as the resource key here, so the manager is led to the definition
  // inside the loaded image.
  adapter.loads[image].entry = image->GetDefinition();
  FXInstance* i = Make(image);
  ASSERT_NE(nullptr, i);
  // At distance 100 the level test compares with 1, the second parameter, and gives 0, so it does
  // not interfere once state 1 is reached.
  adapter.PlaceCamera(100.0f, 0.0f, 0.0f);  // far: the near test stays 0
  tl_int32 frame = 0;
  while (i->GetCurrentState() != finish && frame < 100) {
    i->Start(manager, 1.0f / 30.0f, 0.0f);
    ++frame;
  }
  // The same count as with the hand-built states: the step that starts at 60 / 30 = 2 seconds is
  // the 61st.
  EXPECT_EQ(61, frame);
  EXPECT_EQ((std::vector<tl_int32>{14, 99, 7}), actions.ids);
  // The order matters: the instance and the manager use the definition stored in the image, so
  // both must be done before the image is released. TearDown then finalizes the manager a second
  // time.
  manager->DeleteInstance(i);
  manager->Finalize();
  FXReleaseEffectImage(image);
}

TEST_F(Conditions, ImagesWithBadStatesAreRefused) {
  // The writer keeps to the same rules: a float condition, a target of another type.
  GWTools::FxrImage refused;
  std::string why;
  // A trigger condition has to yield an integer, so a float constant is refused already at
  // writing.
  EXPECT_FALSE(GWTools::WriteFxr("type fx\nnode f FXEvaluatableConstant<tl_float32> 1\nstate s fx when=f:-\n", &refused,
                                 &why));
  // State t exists but belongs to type b, and a trigger of type a may only lead to states of its
  // own type.
  EXPECT_FALSE(GWTools::WriteFxr("type a\ntype b\nnode i FXEvaluatableConstant<tl_int32> 1\nstate s a when=i:t\n"
                                 "state t b\n",
                                 &refused, &why));
  // Damaged copies of the two-state image: counts, links and targets that do not fit.
  GWTools::FxrImage written;
  std::string error;
  ASSERT_TRUE(GWTools::WriteFxr(kTwoStates, &written, &error)) << error;
  // The writer reports where each named item begins, so the damage can be placed by name and field
  // offset instead of by fixed positions.
  const tl_uint32 type = written.offsets["fx"];
  const tl_uint32 start = written.offsets["start"];
  const tl_uint32 finish = written.offsets["finish"];
  // Reads four bytes with the lowest first, and put writes them in the same order. The value 1000
  // is stored as E8 03 00 00.
  auto word = [&](const std::vector<tl_uint8>& b, tl_uint32 at) {
    return static_cast<tl_uint32>(b[at]) | static_cast<tl_uint32>(b[at + 1]) << 8 |
           static_cast<tl_uint32>(b[at + 2]) << 16 | static_cast<tl_uint32>(b[at + 3]) << 24;
  };
  auto put = [](std::vector<tl_uint8>& b, tl_uint32 at, tl_uint32 v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<tl_uint8>(v >> (8 * k));
  };
  // The trigger records lie apart from the state record, so their place is read from the link
  // stored in the state before any damage is done.
  const tl_uint32 triggers = word(written.bytes, start + kFXStateTriggers);
  // Each row overwrites one 32-bit word. With two states and finish the second, finish + 4 points
  // into the middle of a record, and finish plus one record size is where a third state would
  // begin; both look plausible but are not records of the table. The last two rows aim a condition
  // at a real object of the wrong kind, and then at a place four bytes into it.
  struct {
    const char* what;
    tl_uint32 at;
    tl_uint32 value;
  } damages[] = {
      {"state count -1", type + kFXObjectTypeStateCount, 0xFFFFFFFFu},
      {"state count above the most", type + kFXObjectTypeStateCount, 0x10000000u},
      {"state table past the block", type + kFXObjectTypeStateCount, 1000u},
      {"trigger count past the block", start + kFXStateTriggerCount, 1000000u},
      {"negative action count", finish + kFXStateActionCount, 0x80000000u},
      {"target inside a record", triggers + kFXTriggerTarget, finish + 4},
      {"target past the table", triggers + kFXTriggerTarget, finish + kFXStateStoredSize},
      {"condition that is a parameter", triggers + kFXTriggerCondition, written.offsets["end"]},
      {"condition that is no object", triggers + kFXTriggerCondition, written.offsets["end"] + 4},
  };
  for (const auto& d : damages) {
    // A fresh copy for each row keeps the damages apart, so a refusal can be put down to the one
    // word changed.
    std::vector<tl_uint8> bad = written.bytes;
    put(bad, d.at, d.value);
    // The loader has to answer damage with null. The text in each row names the case that was
    // accepted if this fails.
    EXPECT_EQ(nullptr, FXLoadEffectImage(bad.data(), static_cast<tl_uint32>(bad.size()), &kSecond, heap.Get()))
        << d.what;
  }
}

}  // namespace conditionstest
