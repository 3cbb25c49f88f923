/*
 * Checks how a parameter set allocates, flags, binds, clones and frees its entries, and how its
 * actions lead to cluster parts. The fixture's static helpers build sets on the heap, while
 * creators registered under numeric ids stand in for real emitters, movements and appearances.
 * Those creators, the provider and the part destructor all append to one shared log, so comparing
 * it with an expected list proves what was made, in what order, and what was freed. A test
 * registers its creators or provider before it calls the set, and clears the log between phases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"

namespace {

// File-wide because the creators are passed as plain function pointers and cannot capture a test's
// local state.
std::vector<std::string> g_log;

struct Part : QFX::FXClusterPart {
  explicit Part(std::string name) : name(std::move(name)) {}
  // Logging from the destructor makes ownership visible: a "delete" entry appears only when the
  // code under test lets go of the part.
  ~Part() override { g_log.push_back("delete " + name); }
  std::string name;
};

QFX::FXClusterPart* MakeEmitter(void*, QFX::FXParamSet*, TLKR::TLAllocator*) {
  g_log.push_back("emitter");
  // No test deletes a part itself. It is freed by the set it is bound to, or by the creation call
  // when that fails.
  return new (TLGetDefaultHeap()) Part("emitter");
}
QFX::FXClusterPart* MakeMovement(QFX::FXParamSet*, TLKR::TLAllocator*) {
  g_log.push_back("movement");
  return new (TLGetDefaultHeap()) Part("movement");
}
QFX::FXClusterPart* MakeAppearance(QFX::FXParamSet*, void*, TLKR::TLAllocator*) {
  g_log.push_back("appearance");
  return new (TLGetDefaultHeap()) Part("appearance");
}
QFX::FXClusterPart* FailAppearance(QFX::FXParamSet*, void*, TLKR::TLAllocator*) {
  // Logged before returning null, so a test can tell a creator that ran and failed from one that
  // was not reached.
  g_log.push_back("appearance fails");
  return nullptr;
}
QFX::FXClusterPart* MakeModelBlock(QFX::FXParamSet*, TLKR::TLAllocator*) {
  g_log.push_back("model block");
  return new (TLGetDefaultHeap()) Part("model");
}

// A provider whose flags come from the action id: A for even ids, B for ids above 100.
class Provider : public QFX::FXActionHandlerProvider {
 public:
  // The tests use ids that keep the flags apart: 3 gives neither, 4 gives only A, 101 gives only
  // B.
  bool GetFlagA(tl_int32 id) override { return id % 2 == 0; }
  bool GetFlagB(tl_int32 id) override { return id > 100; }
  QFX::FXActionData* CreateActionHandler(TLKR::TLAllocator*, tl_int32 id, QFX::FXParamSet*) override {
    g_log.push_back("action handler " + std::to_string(id));
    return new (TLGetDefaultHeap()) QFX::FXActionData();
  }
};

class FXParamSetTest : public qfxtest::StartedLibrary {
 protected:
  void SetUp() override {
    qfxtest::StartedLibrary::SetUp();
    // The log outlives each test, so entries left by an earlier one would break the exact
    // comparisons.
    g_log.clear();
  }
  void TearDown() override {
    // Tests register a provider that lives on their own stack. It is gone by now, so the library's
    // pointer to it must be dropped before the base class tears down.
    QFX::FXSetActionHandlerProvider(nullptr);
    qfxtest::StartedLibrary::TearDown();
  }
  // The action takes over the override set: deleting the outer set also deletes the overrides and
  // any part bound to them.
  static QFX::FXActionParamReal* Action(tl_int32 id, QFX::FXParamSet* overrides = nullptr) {
    QFX::FXActionParamReal* a = new QFX::FXActionParamReal();
    a->id = id;
    a->overrides = overrides;
    return a;
  }
  static QFX::FXIntParamReal* Int(tl_int32 v) {
    QFX::FXIntParamReal* p = new QFX::FXIntParamReal();
    p->value = v;
    return p;
  }
  // A heap set of the given entries (the set owns them).
  static QFX::FXParamSet* Set(std::initializer_list<QFX::FXParam*> entries, tl_int32 head = 0) {
    QFX::FXParamSet* set = new QFX::FXParamSet();
    // The first head entries form the head and the rest the tail: two entries with head 1 allocate
    // 1 + 1. The check is non-fatal because gtest's ASSERT macros need a function returning void.
    EXPECT_TRUE(set->Allocate(nullptr, head, static_cast<tl_int32>(entries.size()) - head));
    tl_int32 i = 0;
    for (QFX::FXParam* p : entries) set->params[i++] = p;
    return set;
  }
};

TEST_F(FXParamSetTest, AllocateClearAndCounts) {
  QFX::FXParamSet set;
  EXPECT_FALSE(set.IsValid());
  // Allocating nothing succeeds, yet the set still does not count as valid.
  EXPECT_TRUE(set.Allocate(nullptr, 0, 0));
  EXPECT_FALSE(set.IsValid());
  ASSERT_TRUE(set.Allocate(nullptr, 2, 3));
  EXPECT_EQ(5, set.count);
  EXPECT_EQ(3, set.GetTailCount());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(nullptr, set.params[i]);
  // Only the last of five slots is filled, so Clear also has to cope with null entries.
  set.params[4] = Int(9);
  EXPECT_TRUE(set.Clear());
  EXPECT_EQ(0, set.count);
  EXPECT_EQ(1, set.refreshed);
  // A negative head count is refused even though the total, -1 + 2, would be positive.
  EXPECT_FALSE(set.Allocate(nullptr, -1, 2));
  // A large set comes from the system heap's fallback heap and goes back to it.
  const tl_uint32 before = heap.InUse();
  ASSERT_TRUE(set.Allocate(nullptr, 0, 100));
  EXPECT_EQ(before + 1, heap.InUse());
  set.Clear();
  EXPECT_EQ(before, heap.InUse());
}

TEST_F(FXParamSetTest, FlagsFromActions) {
  // No provider: any stored action gives both flags.
  QFX::FXParamSet* set = Set({Int(1), Action(5)});
  // Set writes straight into params after allocating, so the flags have to be worked out by an
  // explicit call.
  set->RefreshFlags();
  EXPECT_EQ(1, set->flagA);
  EXPECT_EQ(1, set->flagB);
  delete set;
  // A reference as the first action ends the walk: nothing after it counts.
  QFX::FXActionParamRef* ref = new QFX::FXActionParamRef();
  ref->referenceKind = 1;
  set = Set({ref, Action(5)});
  set->RefreshFlags();
  EXPECT_EQ(0, set->flagA);
  EXPECT_EQ(0, set->flagB);
  delete set;
  // With a provider: the action ids, the nested override sets first.
  Provider provider;
  QFX::FXSetActionHandlerProvider(&provider);
  set = Set({Action(3, Set({Action(4)})), Action(101)});
  set->RefreshFlags();
  EXPECT_EQ(1, set->flagA);  // from the nested 4
  EXPECT_EQ(1, set->flagB);  // from 101
  delete set;
  // With a provider, the mere presence of an action is no longer enough: 3 is odd and not above
  // 100.
  set = Set({Action(3)});
  set->RefreshFlags();
  EXPECT_EQ(0, set->flagA);
  EXPECT_EQ(0, set->flagB);
  delete set;
}

TEST_F(FXParamSetTest, HandlersComeFromTheProvider) {
  QFX::FXParamSet set;
  EXPECT_FALSE(set.CreateHandler(QFX::kFXDataAction, 7, nullptr));  // no provider
  Provider provider;
  QFX::FXSetActionHandlerProvider(&provider);
  EXPECT_TRUE(set.CreateHandler(QFX::kFXDataAction, 7, nullptr));
  EXPECT_FALSE(set.CreateHandler(QFX::kFXDataEffect, 8, nullptr));  // the base makes none for effects
  EXPECT_FALSE(set.CreateHandler(QFX::kFXDataCallback, 9, nullptr));
  // The single entry shows that the effect and callback requests did not reach the provider's
  // action method.
  EXPECT_EQ(std::vector<std::string>{"action handler 7"}, g_log);
}

TEST_F(FXParamSetTest, BindToKeepsTheTailAndOwnsTheOwner) {
  QFX::FXParamSet set;
  ASSERT_TRUE(set.Allocate(nullptr, 2, 2));
  QFX::FXParam* tail0 = Int(3);
  QFX::FXParam* tail1 = Int(4);
  set.params[0] = Int(1);
  set.params[1] = Int(2);
  set.params[2] = tail0;
  set.params[3] = tail1;
  Part* owner = new (TLGetDefaultHeap()) Part("owner");
  // Binding drops the head and moves the tail to the front: values 1, 2, 3, 4 with a head of 2
  // become 3, 4 with a head of 0. The link is set in both directions.
  ASSERT_TRUE(set.BindTo(owner));
  EXPECT_EQ(2, set.count);
  EXPECT_EQ(0, set.headCount);
  EXPECT_EQ(tail0, set.params[0]);
  EXPECT_EQ(tail1, set.params[1]);
  EXPECT_EQ(owner, set.boundObject);
  EXPECT_EQ(&set, owner->boundSet);
  set.Clear();
  EXPECT_EQ(std::vector<std::string>{"delete owner"}, g_log);
  // headCount = count: cleared, still bound, count 0.
  ASSERT_TRUE(set.Allocate(nullptr, 2, 0));
  set.params[0] = Int(1);
  Part* second = new (TLGetDefaultHeap()) Part("second");
  ASSERT_TRUE(set.BindTo(second));
  EXPECT_EQ(0, set.count);
  EXPECT_EQ(nullptr, set.params);
  EXPECT_EQ(second, set.boundObject);
}

TEST_F(FXParamSetTest, ClusterPartsNeedAllThreeActions) {
  // The id ties an action to its creator: an action with id 201 leads to MakeEmitter, 202 to
  // MakeMovement, and 203 or 204 to an appearance.
  ASSERT_TRUE(QFX::FXRegisterEmitterCreator(201, &MakeEmitter, nullptr));
  ASSERT_TRUE(QFX::FXRegisterMovementCreator(202, &MakeMovement, nullptr));
  ASSERT_TRUE(QFX::FXRegisterObjectCreator(203, &MakeAppearance, nullptr, nullptr, nullptr));
  ASSERT_TRUE(QFX::FXRegisterObjectCreator(204, &FailAppearance, nullptr, nullptr, nullptr));
  // An emitter and a movement but no appearance: nothing is made.
  QFX::FXParamSet* set = Set({Action(201, Set({})), Action(202, Set({}))});
  // An incomplete trio is not an error: the call returns true and runs no creator.
  EXPECT_TRUE(set->CreateClusterParts(nullptr));
  EXPECT_TRUE(g_log.empty());
  delete set;
  // All three: each part is bound to its action's override set.
  QFX::FXParamSet* e = Set({Int(1)});
  QFX::FXParamSet* m = Set({});
  QFX::FXParamSet* a = Set({});
  // The integer between the actions shows that other entries are passed over.
  set = Set({Action(201, e), Int(0), Action(202, m), Action(203, a)});
  EXPECT_TRUE(set->CreateClusterParts(nullptr));
  EXPECT_EQ((std::vector<std::string>{"emitter", "movement", "appearance"}), g_log);
  ASSERT_NE(nullptr, e->boundObject);
  EXPECT_EQ("emitter", static_cast<Part*>(e->boundObject)->name);
  EXPECT_EQ(e, e->boundObject->boundSet);
  EXPECT_EQ("appearance", static_cast<Part*>(a->boundObject)->name);
  g_log.clear();
  delete set;  // the sets delete their parts
  // Only the number of deletions is checked here, not their order.
  EXPECT_EQ(3u, g_log.size());
  // A failing appearance: the emitter and the movement made are freed, nothing is bound.
  g_log.clear();
  e = Set({});
  set = Set({Action(201, e), Action(202, Set({})), Action(204, Set({}))});
  EXPECT_FALSE(set->CreateClusterParts(nullptr));
  EXPECT_EQ((std::vector<std::string>{"emitter", "movement", "appearance fails", "delete emitter", "delete movement"}),
            g_log);
  EXPECT_EQ(nullptr, e->boundObject);
  delete set;
  // The built-in emitters and movements without a heap make no block: creation fails cleanly.
  g_log.clear();
  set = Set({Action(28, Set({})), Action(55, Set({})), Action(203, Set({}))});
  EXPECT_FALSE(set->CreateClusterParts(nullptr));
  // The empty log also shows that MakeAppearance, registered for 203, was not reached.
  EXPECT_TRUE(g_log.empty());
  delete set;
}

TEST_F(FXParamSetTest, AModelAppearanceActionGetsItsBlock) {
  ASSERT_TRUE(QFX::FXRegisterParticleAppearance(59, &MakeModelBlock, nullptr, nullptr, nullptr));
  QFX::FXParamSet* overrides = Set({});
  // One action is enough on this route, unlike the emitter, movement and appearance trio.
  QFX::FXParamSet* set = Set({Action(59, overrides)});
  EXPECT_TRUE(set->CreateClusterParts(nullptr));
  ASSERT_NE(nullptr, overrides->boundObject);
  EXPECT_EQ("model", static_cast<Part*>(overrides->boundObject)->name);
  delete set;
  // Without an override set the block cannot be bound: it is freed and the call fails.
  g_log.clear();
  set = Set({Action(59)});
  EXPECT_FALSE(set->CreateClusterParts(nullptr));
  // The block is made before the absence of an override set stops the binding, hence a creation
  // followed by a deletion.
  EXPECT_EQ((std::vector<std::string>{"model block", "delete model"}), g_log);
  delete set;
}

TEST_F(FXParamSetTest, CopyFromClonesEveryEntry) {
  QFX::FXParamSet* source = Set({Int(5), Action(7, Set({Int(6)}))}, 1);
  QFX::FXParamSet copy;
  ASSERT_TRUE(copy.CopyFrom(nullptr, nullptr, *source));
  EXPECT_EQ(2, copy.count);
  EXPECT_EQ(1, copy.headCount);
  ASSERT_NE(nullptr, copy.params[1]);
  auto* action = static_cast<QFX::FXActionParam*>(copy.params[1]);
  EXPECT_EQ(7, action->GetValue(nullptr));
  ASSERT_NE(nullptr, action->GetOverrides(nullptr));
  // The nested set must be a separate copy, since each outer set deletes its own overrides and a
  // shared one would be freed twice.
  EXPECT_NE(static_cast<QFX::FXActionParam*>(source->params[1])->GetOverrides(nullptr), action->GetOverrides(nullptr));
  EXPECT_EQ(6, static_cast<QFX::FXIntParam*>(action->GetOverrides(nullptr)->params[0])->GetValue(nullptr));
  EXPECT_EQ(1, copy.flagA);  // refreshed: no provider
  delete source;
}

TEST_F(FXParamSetTest, DefinitionsAndPlaceholders) {
  QFX::FXObjectType* type = new QFX::FXObjectType();
  ASSERT_NE(nullptr, type);
  EXPECT_EQ(type, type->GetObjectType(nullptr));
  QFX::FXParamSet* draw = Set({Int(1)});
  ASSERT_TRUE(type->parameters.Allocate(nullptr, 0, 3));
  QFX::FXActionParamRef* ref = new QFX::FXActionParamRef();
  ref->referenceKind = 2;
  type->parameters.params[0] = ref;  // a reference is no draw set
  // Two actions carry id 119, and the override set of the earlier one is expected as the draw set.
  type->parameters.params[1] = Action(119, draw);
  type->parameters.params[2] = Action(119, Set({}));
  // The two searches treat the leading reference differently: the one for the draw set goes past
  // it, while the one for flags stops there. Without a provider, reaching either action would have
  // added flags.
  type->ComputeFlags();
  EXPECT_EQ(draw, type->drawSet);
  EXPECT_EQ(QFX::FXObjectType::kFlagsComputed, type->flags);  // the reference ends the flag walk
  // Gives the release call something to free. The pointer must be null afterwards, because the
  // type itself is deleted next.
  type->blockC = TLAllocate(32, 4, TLGetDefaultHeap());
  type->ReleaseRuntimeData();
  EXPECT_EQ(nullptr, type->blockC);
  delete type;
  QFX::FXCreatableEffectInvalid invalid;
  EXPECT_EQ(nullptr, invalid.GetObjectType(nullptr));
}

}  // namespace
