// The basic action handler: which ids it takes, the child, deletion and flow actions with
// scripted random draws, the integer and clock actions, the action information provider;
// the particle and cluster records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/QfxHelpers.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXActionVectors.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionFamilies.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionHandler.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionInfoProvider.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXDrawEntityHost.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/RecordingAdapter.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace basicactiontest {

using namespace QFX;

// Effect ids 1 to 9 name resources; deletions may be allowed.
class IdAdapter : public qfxtest::ManagerRecorder {
 public:
  void* FindHostResource(void*, tl_int32 id) override {
    auto it = resources.find(id);
    return it == resources.end() ? nullptr : const_cast<void*>(it->second);
  }
  bool CanDeleteInstance(void*, FXManager*) override { return canDelete; }
  tl_int32 GetFrameNumber() override { return 77; }
  void SetFollowOwner(void*, bool follow) override { follows.push_back(follow); }
  void OnBasicAction62(void*, tl_float32 a, tl_float32 b, tl_float32 c, FXParam*, FXParam*, FXParam* o0,
                       tl_int32 one) override {
    request62 = {a, b, c, static_cast<tl_float32>(one)};
    object62 = o0;
  }
  void SetInstanceColor(void*, tl_uint32 colour) override { colours.push_back(colour); }
  // The other requests, each logged as text with its objects by their entry numbers.
  std::string Obj(const FXParam* p) const {
    for (std::size_t k = 0; k < named.size(); ++k) {
      if (named[k] == p) return "o" + std::to_string(k);
    }
    return p ? "o?" : "o-";
  }
  static std::string Num(tl_float64 v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", v);
    return text;
  }
  void CreatePointLight(void*, const void* request) override {
    const auto* r = static_cast<const FXPointLightRequest*>(request);
    std::string line = "24";
    for (FXParam* c : r->curves) line += " " + Obj(c);
    requests.push_back(line + " " + std::to_string(r->int3) + " " + Num(r->float4) + " " + Num(r->clockTime));
  }
  void OnBasicAction37(void*, FXParam* o, tl_int32 one) override {
    requests.push_back("37 " + Obj(o) + " " + std::to_string(one));
  }
  void OnBasicAction38(void*, FXParam* o, tl_int32 one) override {
    requests.push_back("38 " + Obj(o) + " " + std::to_string(one));
  }
  void OnBasicAction42(void*, const void* request) override {
    const auto* r = static_cast<const FXRequest42*>(request);
    requests.push_back("42 " + Num(r->float0) + " " + Num(r->float1) + " " + std::to_string(r->flag2) + " " +
                       Num(r->float3) + " " + Num(r->float4) + " " + Num(r->float5));
  }
  void OnBasicAction44(void*, tl_int32 a, tl_int32 b, const tl_float32* time) override {
    requests.push_back("44 " + std::to_string(a) + " " + std::to_string(b) + " " + Num(*time));
  }
  void OnBasicAction49(void*, const void* request) override {
    const auto* r = static_cast<const FXRequest49*>(request);
    requests.push_back("49 " + std::to_string(r->int0) + " " + std::to_string(r->int1) + " " +
                       std::to_string(r->flag2) + " " + Num(r->startTime) + " " + Num(r->float4) + " " +
                       Num(r->seconds3));
  }
  void OnBasicAction64(void*, tl_float32 a, tl_float32 b, FXParam* o0, FXParam* o1, tl_int32 one) override {
    requests.push_back("64 " + Num(a) + " " + Num(b) + " " + Obj(o0) + " " + Obj(o1) + " " + std::to_string(one));
  }
  void OnBasicAction65(void*, tl_int32 a, tl_int32 b, FXParam* o0, tl_int32 zero) override {
    requests.push_back("65 " + std::to_string(a) + " " + std::to_string(b) + " " + Obj(o0) + " " +
                       std::to_string(zero));
  }
  void PlaySound(void*, const void* request) override {
    const auto* r = static_cast<const FXSoundRequest*>(request);
    requests.push_back("75 " + std::to_string(r->sound) + " " + Num(r->float1) + " " + std::to_string(r->flag));
  }
  void PlaySoundAtWith(void*, const void* request, const tl_float32* at) override {
    const auto* r = static_cast<const FXSoundRequest*>(request);
    requests.push_back("81 " + std::to_string(r->sound) + " " + Num(r->float1) + " " + std::to_string(r->flag) +
                       " (" + Num(at[0]) + " " + Num(at[1]) + " " + Num(at[2]) + " " + Num(at[3]) + ")");
  }
  void OnBasicAction76(void*, void* context) override { requests.push_back(context ? "76 context" : "76 none"); }
  void OnBasicAction80(void*) override { requests.push_back("80"); }
  void OnBasicAction89(void*, FXParam* o0, FXParam* o1, tl_float32 f0, tl_float32 f1, tl_int32 i0,
                       tl_int32 i1) override {
    requests.push_back("89 " + Obj(o0) + " " + Obj(o1) + " " + Num(f0) + " " + Num(f1) + " " + std::to_string(i0) +
                       " " + std::to_string(i1));
  }
  void OnBasicAction90(void*, const tl_float32* v) override {
    requests.push_back("90 " + Num(v[0]) + " " + Num(v[1]) + " " + Num(v[2]) + " " + Num(v[3]));
  }
  void OnBasicAction104(void*, const void* request, bool flag) override {
    const auto* r = static_cast<const FXRequest104*>(request);
    std::string line = "104";
    for (FXParam* c : r->curves) line += " " + Obj(c);
    requests.push_back(line + (flag ? " 1" : " 0"));
  }
  void OnBasicAction115(void*, FXParam* o0, tl_float32 seconds) override {
    requests.push_back("115 " + Obj(o0) + " " + Num(seconds));
  }
  std::vector<FXParam*> named;  // objects known by their entry numbers
  std::vector<std::string> requests;
  void StartMovement(void*, const void* request) override {
    movement = *static_cast<const FXMovementRequest*>(request);
    ++movements;
  }
  void StartCompositeMovement(void*, const void* request, const void* r) override {
    movement = *static_cast<const FXMovementRequest*>(request);
    rotation = *static_cast<const FXRotationRequest*>(r);
    ++movements;
  }
  void StartRotationMovement(void*, const void* r) override { rotation = *static_cast<const FXRotationRequest*>(r); }
  void StartAttachMovementWith(void*, bool a, bool b, const FXParamSet*) override {
    attach = {a, b};
  }
  void StopMovement(void*) override { ++stops; }
  void GetInstanceTransform(tl_float32* out, void*) override { std::memcpy(out, transform, sizeof(transform)); }
  void SetInstanceTransform(void*, const tl_float32* in) override { std::memcpy(transform, in, sizeof(transform)); }
  FXMovementRequest movement;
  FXRotationRequest rotation = {};
  tl_int32 movements = 0;
  tl_int32 stops = 0;
  std::vector<bool> attach;
  tl_float32 transform[8] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  std::map<tl_int32, const void*> resources;
  bool canDelete = false;
  std::vector<bool> follows;
  std::vector<tl_float32> request62;
  FXParam* object62 = nullptr;
  std::vector<tl_uint32> colours;
};

// A draw-entity host that logs what the actions ask of it.
class FakeDrawHost : public FXDrawEntityHost {
 public:
  bool CreateDrawEntity(const void* p, tl_float32 clock, FXParamSet* owner) override {
    log.push_back("create " + std::to_string(clock));
    primitive = p;
    owningList = owner;
    return true;
  }
  void SendFirstUpdate(const void*, tl_int32 frame) override { log.push_back("first " + std::to_string(frame)); }
  bool CreateCountedDrawEntity(const void*, tl_int32 c) override {
    capacities.push_back(c);
    return true;
  }
  bool BindPrimitive(const void*) override {
    ++binds;
    bound = true;
    return true;
  }
  void SendPrimitive(const void*) override { log.push_back("send"); }
  void SendCountedFirstUpdate(const void*, tl_int32 frame) override {
    log.push_back("counted first " + std::to_string(frame));
  }
  void AddEmissions(tl_int32 count) override { emissions += count; }
  bool HasFinished() const override { return false; }
  bool HasDrawEntity() const override { return primitive != nullptr; }
  bool IsBound() const override { return bound; }

  std::vector<std::string> log;
  std::vector<tl_int32> capacities;
  const void* primitive = nullptr;
  FXParamSet* owningList = nullptr;
  tl_int32 binds = 0;
  tl_int32 emissions = 0;
  bool bound = false;
};

// A primitive block of a type code with the three header floats of the capacity.
struct alignas(16) TestPrimitive : FXClusterPart {
  TestPrimitive(tl_int32 code, tl_float32 f1, tl_float32 f2, tl_float32 f3) {
    std::memcpy(bytes, &code, 4);
    std::memcpy(bytes + 24, &f1, 4);
    std::memcpy(bytes + 28, &f2, 4);
    std::memcpy(bytes + 32, &f3, 4);
  }
  const void* GetBlock() const override { return bytes; }
  alignas(16) tl_uint8 bytes[48] = {};
};

// Logs the ids offered to it; takes them all.
class Catcher : public FXHandlerBase {
 public:
  Catcher(FXManager* m, FXAdapter* a) : FXHandlerBase(m, a) {}
  bool Handle(const void* value, FXInstance* instance, FXParamSet*) override {
    ids.push_back(*static_cast<const tl_int32*>(value));
    at.push_back(instance);
    return true;
  }
  std::vector<tl_int32> ids;
  std::vector<FXInstance*> at;
};

const tl_int32 kSeven = 7;
const tl_int32 kTwentyTwo = 22;
const tl_int32 kFiftyTwo = 52;
const char kNames[10][16] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"};

class Actions : public qfxtest::StartedLibrary {
 protected:
  void SetUp() override {
    qfxtest::StartedLibrary::SetUp();
    manager = new FXManager();
    ASSERT_TRUE(manager->Initialize(&adapter, heap.Get(), 20, 1000, 10, 20));
    for (tl_int32 id = 1; id <= 9; ++id) {
      FXObjectType* d = new FXObjectType();
      d->resourceKey = kNames[id];
      definitions.push_back(d);
      adapter.loads[kNames[id]].entry = d;
      adapter.resources[id] = kNames[id];
    }
    handler = new FXBasicActionHandler(manager, &adapter);
    manager->AddHandler(handler, -1);
    catcher = new Catcher(manager, &adapter);
    manager->AddHandler(catcher, -1);
    root = manager->SetUpEffectInstance(kNames[1], nullptr, nullptr, nullptr, nullptr, false, 0, 0, false, false, 0,
                                        nullptr, nullptr, 0);
    ASSERT_NE(nullptr, root);
  }
  void TearDown() override {
    QfxSetRandScript(nullptr, 0);
    manager->Finalize();
    delete manager;
    delete handler;
    delete catcher;
    for (FXObjectType* d : definitions) delete d;
    for (FXParamSet* s : sets) delete s;
    qfxtest::StartedLibrary::TearDown();
  }
  FXParamSet* List(std::vector<FXParam*> entries) {
    FXParamSet* s = new FXParamSet();
    s->Allocate(nullptr, static_cast<tl_int32>(entries.size()), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) s->params[i] = entries[i];
    sets.push_back(s);
    return s;
  }
  static FXEffectParamReal* Effect(tl_int32 id) {
    auto* p = new FXEffectParamReal();
    p->id = id;
    return p;
  }
  static FXActionParamReal* Action(tl_int32 id) {
    auto* p = new FXActionParamReal();
    p->id = id;
    return p;
  }
  static FXIntParamReal* Int(tl_int32 v) {
    auto* p = new FXIntParamReal();
    p->value = v;
    return p;
  }
  static FXTickParamReal* Tick(tl_float32 v) {
    auto* p = new FXTickParamReal();
    p->value = v;
    return p;
  }
  static FXIntArrayParamReal* Weights(std::vector<tl_int32> w) {
    auto* p = new FXIntArrayParamReal();
    p->Allocate(static_cast<tl_int32>(w.size()), nullptr);
    for (std::size_t i = 0; i < w.size(); ++i) p->elements[i] = w[i];
    return p;
  }
  // The resource ids of the instance's children in order.
  std::vector<tl_int32> Children(FXInstance* parent) {
    std::vector<tl_int32> ids;
    for (FXInstance* c = parent->GetFirstChild(); c; c = c->GetNextSibling()) {
      for (tl_int32 id = 1; id <= 9; ++id) {
        if (c->GetResourceKey() == kNames[id]) ids.push_back(id);
      }
    }
    return ids;
  }
  bool Run(tl_uint32 id, FXParamSet* list, FXInstance* at = nullptr) {
    return manager->DispatchToHandlers(at ? at : root, &id, list) && catcher->ids.empty();
  }

  IdAdapter adapter;
  FXManager* manager = nullptr;
  FXBasicActionHandler* handler = nullptr;
  Catcher* catcher = nullptr;
  FXInstance* root = nullptr;
  std::vector<FXObjectType*> definitions;
  std::vector<FXParamSet*> sets;
};

TEST_F(Actions, TheHandlerTakesItsOwnIdsAndRefusesTheRest) {
  for (tl_uint32 id : {0u, 2u, 19u, 60u, 97u, 119u, 125u, 2000u, 4000u}) {
    EXPECT_FALSE(handler->HandleAction(id, root, nullptr)) << id;
    catcher->ids.clear();
    const tl_int32 value = static_cast<tl_int32>(id);
    EXPECT_TRUE(manager->DispatchToHandlers(root, &value, nullptr));
    EXPECT_EQ((std::vector<tl_int32>{value}), catcher->ids) << "passed on: " << id;
  }
  catcher->ids.clear();
  for (tl_uint32 id : {17u, 67u, 68u}) {
    EXPECT_TRUE(handler->HandleAction(id, root, nullptr)) << id;
    EXPECT_TRUE(Run(id, nullptr));
  }
  EXPECT_TRUE(Children(root).empty());
  // A second basic handler behind the first never sees a built-in id, only the others.
  struct Second : FXBasicActionHandler {
    using FXBasicActionHandler::FXBasicActionHandler;
    bool HandleAction(const tl_uint32& id, FXInstance* instance, FXParamSet* params) override {
      seen.push_back(static_cast<tl_int32>(id));
      return FXBasicActionHandler::HandleAction(id, instance, params);
    }
    std::vector<tl_int32> seen;
  } second(manager, &adapter);
  manager->AddHandler(&second, 1);  // between the first and the catcher
  for (tl_int32 id = 0; id < 130; ++id) {
    catcher->ids.clear();
    EXPECT_TRUE(manager->DispatchToHandlers(root, &id, List({})));
    EXPECT_EQ(FXBasicActionHandler::GetActionFunc(static_cast<tl_uint32>(id)) == nullptr, catcher->ids.size() == 1u);
  }
  const std::vector<tl_uint32> empty = {0, 2, 19, 25, 26, 33, 39, 45, 47, 50, 53, 57, 60, 72, 73, 74, 77, 78, 97};
  for (tl_uint32 id = 0; id < 200; ++id) {
    const bool listed = id >= 119 || std::find(empty.begin(), empty.end(), id) != empty.end();
    EXPECT_EQ(listed, FXBasicActionHandler::GetActionFunc(id) == nullptr) << id;
  }
  for (tl_int32 id : second.seen) EXPECT_EQ(nullptr, FXBasicActionHandler::GetActionFunc(static_cast<tl_uint32>(id)));
  EXPECT_EQ(130u - 100u, second.seen.size());  // ids 0-118 with a function: 100 of them
  catcher->ids.clear();
  // The default curve: 0 at every time.
  EXPECT_EQ(0.0f, handler->GetDefaultCurve()->Evaluate(root, 5.0f));
  EXPECT_EQ(1, handler->GetDefaultCurve()->GetKeyCount(root));
}

TEST_F(Actions, ShortListsAreSkipped) {
  // Action 22 reads five entries: with two it does nothing, and still counts as taken.
  FXParamSet* shortList = List({Int(1), Int(1)});
  EXPECT_TRUE(handler->HandleAction(22, root, shortList));
  EXPECT_TRUE(handler->HandleAction(22, root, nullptr));
  EXPECT_TRUE(catcher->ids.empty());
  EXPECT_EQ(3, FXBasicActionHandler::GetMinimumEntries(21));
  EXPECT_EQ(0, FXBasicActionHandler::GetMinimumEntries(4000));
}

TEST_F(Actions, ChildrenAreCreatedFromFilledEntriesInOrder) {
  // Entries 0, 2 and 5 filled, 1 and 3 empty effects, 4 an integer.
  FXParamSet* list = List({Effect(3), Effect(0), Effect(4), Effect(0), Int(7), Effect(5)});
  EXPECT_TRUE(Run(14, list));
  EXPECT_EQ((std::vector<tl_int32>{3, 4, 5}), Children(root));
  // 85 visits entries 0 to 7, here 8 effects: the first eight only.
  FXInstance* other = manager->SetUpEffectInstance(kNames[2], nullptr, nullptr, nullptr, nullptr, false, 0, 0, false,
                                                   false, 0, nullptr, nullptr, 0);
  ASSERT_NE(nullptr, other);
  FXParamSet* nine = List({Effect(1), Effect(2), Effect(3), Effect(4), Effect(5), Effect(6), Effect(7), Effect(8),
                           Effect(9)});
  EXPECT_TRUE(Run(85, nine, other));
  EXPECT_EQ((std::vector<tl_int32>{1, 2, 3, 4, 5, 6, 7, 8}), Children(other));
  // 79: one child; an empty entry none; an id the adapter does not know none.
  FXInstance* third = manager->SetUpEffectInstance(kNames[3], nullptr, nullptr, nullptr, nullptr, false, 0, 0, false,
                                                   false, 0, nullptr, nullptr, 0);
  EXPECT_TRUE(Run(79, List({Effect(0)}), third));
  EXPECT_TRUE(Run(79, List({Effect(77)}), third));
  EXPECT_TRUE(Children(third).empty());
  EXPECT_TRUE(Run(79, List({Effect(6)}), third));
  EXPECT_EQ((std::vector<tl_int32>{6}), Children(third));
  EXPECT_EQ(third, third->GetFirstChild()->GetParent());
}

TEST_F(Actions, WeightedChoicesFollowTheDraw) {
  struct {
    tl_int32 rand;
    tl_int32 child;
  } cases[] = {{11000, 2}, {24000, 3}, {0, 2}, {32767, 3}};
  for (const auto& c : cases) {
    FXInstance* at = manager->SetUpEffectInstance(kNames[9], nullptr, nullptr, nullptr, nullptr, false, 0, 0, false,
                                                  false, 0, nullptr, nullptr, 0);
    // Weights (0, 5, 5) over candidates with ids 1, 2, 3: r = 3 chooses the second
    // (candidate 0's weight is not positive), r = 7 the third.
    FXParamSet* list = List({Weights({0, 5, 5}), Effect(1), Effect(2), Effect(3)});
    QfxSetRandScript(&c.rand, 1);
    EXPECT_TRUE(Run(58, list, at));
    EXPECT_EQ((std::vector<tl_int32>{c.child}), Children(at)) << c.rand;
  }
  // Every candidate empty: nothing; a weight array shorter than the candidates limits them.
  FXInstance* at = manager->SetUpEffectInstance(kNames[8], nullptr, nullptr, nullptr, nullptr, false, 0, 0, false,
                                                false, 0, nullptr, nullptr, 0);
  const tl_int32 any = 20000;
  QfxSetRandScript(&any, 1);
  EXPECT_TRUE(Run(58, List({Weights({5, 5}), Effect(0), Effect(0)}), at));
  EXPECT_TRUE(Children(at).empty());
  // Only candidates 0 and 1 have weights; a draw past them takes candidate 7.
  const tl_int32 top = 32767;
  QfxSetRandScript(&top, 1);
  EXPECT_TRUE(Run(58, List({Weights({1, 1}), Effect(1), Effect(2), Effect(3), Effect(4), Effect(5), Effect(6),
                            Effect(7), Effect(8)}),
                  at));
  EXPECT_EQ((std::vector<tl_int32>{2}), Children(at));  // r = trunc(2 - eps) = 1: the second
  // The weighted action: the chosen action runs through the handlers.
  const tl_int32 draw = 24000;
  QfxSetRandScript(&draw, 1);
  EXPECT_TRUE(manager->DispatchToHandlers(at, &kSeven, List({Weights({0, 5, 5}), Action(2001), Action(2002),
                                                               Action(2003)})));
  EXPECT_EQ((std::vector<tl_int32>{2003}), catcher->ids);
  // Two weights over eight actions: a draw past both runs the last candidate.
  catcher->ids.clear();
  std::vector<FXParam*> eight = {Weights({1, 1})};
  for (tl_int32 k = 0; k < 8; ++k) eight.push_back(Action(2100 + k));
  QfxSetRandScript(&top, 1);
  EXPECT_TRUE(manager->DispatchToHandlers(at, &kSeven, List(eight)));
  EXPECT_EQ((std::vector<tl_int32>{2101}), catcher->ids);  // r = 1: the second
  catcher->ids.clear();
  std::vector<FXParam*> eightAgain = {Weights({0, 0})};
  for (tl_int32 k = 0; k < 8; ++k) eightAgain.push_back(Action(2100 + k));
  QfxSetRandScript(&top, 1);
  EXPECT_TRUE(manager->DispatchToHandlers(at, &kSeven, List(eightAgain)));
  EXPECT_EQ((std::vector<tl_int32>{2107}), catcher->ids);  // no weight: candidate 7
  catcher->ids.clear();
  // Only candidate 3 filled, with weight 0: candidate 7 is chosen, and it is empty.
  FXInstance* lone = manager->SetUpEffectInstance(kNames[7], nullptr, nullptr, nullptr, nullptr, false, 0, 0, false,
                                                  false, 0, nullptr, nullptr, 0);
  QfxSetRandScript(&any, 1);
  EXPECT_TRUE(Run(58, List({Weights({1, 1, 1, 0, 1, 1, 1, 1}), Effect(0), Effect(0), Effect(0), Effect(4), Effect(0),
                            Effect(0), Effect(0), Effect(0)}),
                  lone));
  EXPECT_TRUE(Children(lone).empty());
  // More than 64 candidates.
  FXParamSet* many = List({Weights({1})});
  EXPECT_EQ("ランダム発生の候補は多すぎる", gwtest::PanicText([&] { FXBasicAction_RandomChild(handler, at, many, 65); }));
  EXPECT_EQ("ランダムアクションの候補は多すぎる",
            gwtest::PanicText([&] { FXBasicAction_RandomAction(handler, at, many, 65); }));
  EXPECT_EQ(gwtest::kNoPanic, gwtest::PanicText([&] { FXBasicAction_RandomChild(handler, at, many, 64); }));
}

TEST_F(Actions, FlowActionsChooseWhatRuns) {
  auto branches = [&](std::vector<FXParam*> head) {
    head.push_back(Action(2002));
    head.push_back(Action(2003));
    head.push_back(Action(2004));
    return List(head);
  };
  struct {
    tl_int32 a, b, ran;
  } compares[] = {{5, 2, 2002}, {2, 5, 2003}, {4, 4, 2004}};
  for (const auto& c : compares) {
    catcher->ids.clear();
    EXPECT_TRUE(manager->DispatchToHandlers(root, &kTwentyTwo, branches({Int(c.a), Int(c.b)})));
    EXPECT_EQ((std::vector<tl_int32>{c.ran}), catcher->ids);
  }
  // 23: the time against the clock, at the exact time the first branch.
  root->SetTotalTime(1.5f);
  for (const auto& [t, ran] : std::vector<std::pair<tl_float32, tl_int32>>{{1.5f, 2002}, {1.0f, 2002}, {2.0f, 2003}}) {
    catcher->ids.clear();
    const tl_int32 id = 23;
    EXPECT_TRUE(manager->DispatchToHandlers(root, &id, List({Tick(t), Action(2002), Action(2003)})));
    EXPECT_EQ((std::vector<tl_int32>{ran}), catcher->ids) << t;
  }
  // 103: entry k for k in 1 to 31, nothing for 0 or 32.
  std::vector<FXParam*> entries = {Int(0)};
  for (tl_int32 k = 1; k <= 32; ++k) entries.push_back(Action(3000 + k));
  FXParamSet* sw = List(entries);
  for (const auto& [k, ran] : std::vector<std::pair<tl_int32, tl_int32>>{{0, 0}, {32, 0}, {1, 3001}, {31, 3031}}) {
    catcher->ids.clear();
    static_cast<FXIntParamReal*>(sw->params[0])->value = k;
    const tl_int32 id = 103;
    EXPECT_TRUE(manager->DispatchToHandlers(root, &id, sw));
    EXPECT_EQ(ran == 0 ? std::vector<tl_int32>{} : std::vector<tl_int32>{ran}, catcher->ids) << k;
  }
  // 16: the list's actions in order, built-in ones here and the others through the handlers.
  catcher->ids.clear();
  const tl_int32 list16 = 16;
  EXPECT_TRUE(manager->DispatchToHandlers(
      root, &list16, List({Action(2010), Action(0), Action(17), Action(2011)})));
  EXPECT_EQ((std::vector<tl_int32>{2010, 2011}), catcher->ids);
}

// 98 runs an action, then a second one for every child the first made; 52 and 98 need
// a definition that lets its actions emit.
TEST_F(Actions, RunThenRunOnNewChildren) {
  FXInstance* earlier = manager->SetUpEffectInstance(kNames[2], nullptr, nullptr, nullptr, root, false, 0, 0, true,
                                                     true, 1, nullptr, nullptr, 0);
  ASSERT_NE(nullptr, earlier);
  // Each use gets its own action parameter over a shared inner list (lists own entries).
  FXParamSet* two = List({Effect(3), Effect(4)});
  FXParamSet* none = List({Effect(0)});
  FXParamSet* inner16 = List({Action(2006)});
  std::vector<FXActionParamReal*> made;
  auto Over = [&](tl_int32 id, FXParamSet* inner) {
    FXActionParamReal* a = Action(id);
    a->overrides = inner;
    made.push_back(a);
    return a;
  };
  const tl_int32 id98 = 98;
  EXPECT_TRUE(manager->DispatchToHandlers(root, &id98, List({Over(14, two), Int(1), Action(2005)})));
  EXPECT_EQ((std::vector<tl_int32>{2, 3, 4}), Children(root));
  // The second action ran for the two new children only, each for its own child.
  ASSERT_EQ((std::vector<tl_int32>{2005, 2005}), catcher->ids);
  EXPECT_EQ(earlier->GetNextSibling(), catcher->at[0]);
  EXPECT_EQ(earlier->GetNextSibling()->GetNextSibling(), catcher->at[1]);
  // An inner action that makes no child: the second runs for nobody; entry 1 at 0: nothing.
  catcher->ids.clear();
  EXPECT_TRUE(Run(98, List({Over(14, none), Int(1), Action(2005)})));
  EXPECT_TRUE(Run(98, List({Over(14, two), Int(0), Action(2005)})));
  EXPECT_EQ((std::vector<tl_int32>{2, 3, 4}), Children(root));
  // Without emission neither 98 nor 52 runs anything.
  definitions[0]->emissionEnabled = 0;
  EXPECT_TRUE(Run(98, List({Over(14, two), Int(1), Action(2005)})));
  EXPECT_TRUE(Run(52, List({Over(16, inner16), Int(1)})));
  EXPECT_EQ((std::vector<tl_int32>{2, 3, 4}), Children(root));
  definitions[0]->emissionEnabled = 1;
  EXPECT_TRUE(manager->DispatchToHandlers(root, &kFiftyTwo, List({Over(16, inner16), Int(1)})));
  EXPECT_EQ((std::vector<tl_int32>{2006}), catcher->ids);
  for (FXActionParamReal* a : made) a->overrides = nullptr;
}

TEST_F(Actions, DeletionsAreQueued) {
  FXInstance* kids[3];
  for (FXInstance*& k : kids) {
    k = manager->SetUpEffectInstance(kNames[2], nullptr, nullptr, nullptr, root, false, 0, 0, true, true, 1, nullptr,
                                     nullptr, 0);
    ASSERT_NE(nullptr, k);
  }
  FXInstance* grandchild = manager->SetUpEffectInstance(kNames[3], nullptr, nullptr, nullptr, kids[1], false, 0, 0, true,
                                                        true, 1, nullptr, nullptr, 0);
  kids[1]->SetKeep(true);
  EXPECT_TRUE(Run(99, nullptr));
  manager->Update(1.0f / 30.0f);
  manager->EndUpdate();
  EXPECT_TRUE(kids[0]->IsDead());
  EXPECT_TRUE(kids[1]->IsAlive());
  EXPECT_TRUE(kids[2]->IsDead());
  EXPECT_TRUE(grandchild->IsAlive());
  // 41 asks the adapter; 48 takes every descendant; 5 the instance itself.
  EXPECT_TRUE(Run(41, nullptr, kids[1]));
  manager->Update(1.0f / 30.0f);
  EXPECT_TRUE(kids[1]->IsAlive());
  adapter.canDelete = true;
  EXPECT_TRUE(Run(48, nullptr));
  manager->Update(1.0f / 30.0f);
  EXPECT_TRUE(kids[1]->IsDead());
  EXPECT_TRUE(grandchild->IsDead());
  EXPECT_TRUE(root->IsAlive());
  EXPECT_TRUE(Run(5, nullptr));
  EXPECT_TRUE(Run(5, nullptr));  // a second request does nothing more
  manager->Update(1.0f / 30.0f);
  manager->EndUpdate();
  EXPECT_TRUE(root->IsDead());
}

TEST_F(Actions, IntegerAndClockActions) {
  FXIntParamReal* v = Int(99);
  struct {
    tl_uint32 id;
    tl_int32 a, b, want;
  } cases[] = {
      {21, -5, 2, -1},  {21, 3, 4, 7},       {21, -10, -20, -1},   {21, 2147483647, 1, -1},
      {100, -7, 2, -3}, {101, -7, 2, -1},    {100, 7, 0, 0},       {101, 7, 0, 0},
      {100, -2147483647 - 1, -1, -2147483647 - 1},                 {101, -2147483647 - 1, -1, 0},
      {102, 40, 0, 40}, {112, 12, 0, 12},
  };
  for (const auto& c : cases) {
    v->value = 99;
    const tl_int32 id = static_cast<tl_int32>(c.id);
    EXPECT_TRUE(manager->DispatchToHandlers(root, &id, List({v, Int(c.a), Int(c.b)})));
    EXPECT_EQ(c.want, v->value) << c.id << " " << c.a << " " << c.b;
    sets.back()->params[0] = nullptr;  // the variable is kept across the cases
  }
  // 102 spreads over a to a + b: the largest draw is capped at a + b.
  const tl_int32 draws[] = {0, 32767, 16384};
  QfxSetRandScript(draws, 3);
  const tl_int32 random = 102;
  std::vector<tl_int32> got;
  for (int k = 0; k < 3; ++k) {
    manager->DispatchToHandlers(root, &random, List({v, Int(10), Int(4)}));
    sets.back()->params[0] = nullptr;
    got.push_back(v->value);
  }
  EXPECT_EQ((std::vector<tl_int32>{10, 14, 12}), got);
  // 109 and 88: milliseconds, half away from zero.
  for (const auto& [t, ms] : std::vector<std::pair<tl_float32, tl_int32>>{{0.0015f, 2}, {-0.0015f, -2}, {2.0f, 2000}}) {
    const tl_int32 id = 109;
    manager->DispatchToHandlers(root, &id, List({v, Tick(t)}));
    sets.back()->params[0] = nullptr;
    EXPECT_EQ(ms, v->value) << t;
    const tl_int32 spread = 88;
    manager->DispatchToHandlers(root, &spread, List({v, Tick(t), Tick(0.0f)}));
    sets.back()->params[0] = nullptr;
    EXPECT_EQ(ms, v->value) << t;
  }
  // 63: the clock moves back.
  root->SetTotalTime(5.0f);
  const tl_int32 clock = 63;
  manager->DispatchToHandlers(root, &clock, List({Tick(1.25f)}));
  EXPECT_EQ(1.25f, root->GetTotalTime());
  delete v;
}

TEST_F(Actions, TheProviderPreparesListsAndAnswersStorage) {
  FXBasicActionInfoProvider* provider = FXGetBasicActionInfoProvider();
  struct {
    tl_int32 id;
    bool draw, movement;
  } storage[] = {{3, true, false}, {1, false, true}, {110, false, true}, {108, true, false}, {14, false, false},
                 {119, false, false}, {120, true, true}, {200, true, true}, {-1, true, true}};
  for (const auto& c : storage) {
    EXPECT_EQ(c.draw, provider->NeedsDrawStorage(c.id)) << c.id;
    EXPECT_EQ(c.movement, provider->NeedsMovementStorage(c.id)) << c.id;
    // The manager's slots give the same answers.
    FXActionHandlerProvider* slots = provider;
    EXPECT_EQ(c.draw, slots->GetFlagA(c.id)) << c.id;
    EXPECT_EQ(c.movement, slots->GetFlagB(c.id)) << c.id;
  }
  // The interface's own answers.
  struct Plain : FXActionInfoProvider {
  } plain;
  bool isGame = true, answer = false;
  EXPECT_TRUE(plain.NeedsDrawStorage(14));
  EXPECT_TRUE(plain.NeedsMovementStorage(14));
  EXPECT_EQ(nullptr, plain.CreateActionData(heap.Get(), 14, nullptr));
  EXPECT_TRUE(plain.QueryGameEffect(root, &isGame, &answer));
  EXPECT_FALSE(isGame);
  EXPECT_TRUE(answer);
  // Game data only once game actions are enabled.
  FXParamSet* game = List({Tick(1.5f), Tick(0.25f), Int(3), nullptr, nullptr, nullptr, nullptr, Int(9), Tick(2.0f),
                           Int(0)});
  FXEnableGameActions(false);
  EXPECT_EQ(nullptr, provider->CreateGameActionData(heap.Get(), 2023, game));
  FXEnableGameActions(true);
  FXActionData* made = provider->CreateGameActionData(heap.Get(), 2023, game);
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(2, made->kind);
  auto* record = static_cast<FXActionDataGame*>(made);
  EXPECT_EQ(1.5f, record->times[0]);
  EXPECT_EQ(0.25f, record->times[1]);
  EXPECT_EQ(9, record->integer);
  EXPECT_EQ(2.0f, record->times[2]);
  EXPECT_EQ(1, record->flags[0]);
  EXPECT_EQ(0, record->flags[1]);
  TLDelete(made);
  EXPECT_EQ(nullptr, provider->CreateGameActionData(heap.Get(), 2999, game));
  FXEnableGameActions(false);
  // Kind 0: the last used entry, which action 14 then keeps to.
  FXParamSet* three = List({Effect(3), Effect(0), Effect(4), Effect(0), Int(0), Effect(5), Effect(0), Effect(0)});
  EXPECT_EQ(5, FXFindLastUsedEntry(three, 7));
  EXPECT_EQ(nullptr, FXGetActionInfoProvider());
  FXInstallBasicActionInfoProvider();
  EXPECT_EQ(provider, FXGetActionInfoProvider());
  ASSERT_TRUE(three->CreateHandler(kFXDataAction, 14, heap.Get()));
  ASSERT_EQ(0, three->handler->kind);
  EXPECT_EQ(5, static_cast<FXActionDataLastEntry*>(three->handler)->lastEntry);
  EXPECT_TRUE(Run(14, three));
  EXPECT_EQ((std::vector<tl_int32>{3, 4, 5}), Children(root));
  // A record says how far the action reads: entries past it are not visited.
  FXInstance* other = manager->SetUpEffectInstance(kNames[2], nullptr, nullptr, nullptr, nullptr, false, 0, 0, false,
                                                   false, 0, nullptr, nullptr, 0);
  FXParamSet* cut = List({Effect(6), Effect(7), Effect(8)});
  ASSERT_TRUE(cut->CreateHandler(kFXDataAction, 14, heap.Get()));
  static_cast<FXActionDataLastEntry*>(cut->handler)->lastEntry = 1;
  EXPECT_TRUE(Run(14, cut, other));
  EXPECT_EQ((std::vector<tl_int32>{6, 7}), Children(other));
  EXPECT_EQ(0, FXFindLastUsedEntry(List({Effect(1)}), 7));
  EXPECT_EQ(nullptr, provider->CreateActionData(heap.Get(), 85, three));
  FXSetActionHandlerProvider(nullptr);
  EXPECT_EQ(nullptr, FXGetActionInfoProvider());
}

// The game-effect query, by the definition's id.
TEST_F(Actions, TheProviderTellsGameEffects) {
  FXBasicActionInfoProvider* provider = FXGetBasicActionInfoProvider();
  FXObjectType* d = definitions[3];  // effect 4
  d->parameters.Allocate(nullptr, 10, 0);
  FXFloatParamReal negative;
  negative.value = -0.5f;
  FXTickParamReal positive;
  positive.value = 0.25f;
  d->parameters.params[0] = &negative;
  d->parameters.params[1] = &positive;
  d->parameters.params[9] = &negative;
  FXInstance* at = manager->SetUpEffectInstance(kNames[4], nullptr, nullptr, nullptr, nullptr, false, 0, 0, false,
                                                false, 0, nullptr, nullptr, 0);
  ASSERT_NE(nullptr, at);
  struct {
    tl_uint32 id;
    bool isGame, answer;
  } cases[] = {{2101, true, true}, {2102, true, false}, {2117, true, true}, {2000, true, false},
               {2199, true, false}, {2200, false, true}, {1999, false, true}, {0, false, true}};
  for (const auto& c : cases) {
    d->effectId = c.id;
    bool isGame = !c.isGame, answer = !c.answer;
    EXPECT_EQ(c.answer, provider->QueryGameEffect(at, &isGame, &answer)) << c.id;
    EXPECT_EQ(c.isGame, isGame) << c.id;
    EXPECT_EQ(c.answer, answer) << c.id;
  }
  positive.value = -1.0f;  // 2102 reads its time below 0 now
  d->effectId = 2102;
  EXPECT_TRUE(provider->QueryGameEffect(at, nullptr, nullptr));
  manager->DeleteAllInstances();
  for (tl_int32 k = 0; k < 10; ++k) d->parameters.params[k] = nullptr;
  d->parameters.Clear();
  d->effectId = 0;
}

// 118: the world position into value entries i to i + 5, only when the instance has them.
TEST_F(Actions, TheWorldPositionGoesIntoTheValueEntries) {
  FXObjectType* d = definitions[4];  // effect 5
  for (tl_int32 count : {2, 9, 10}) {
    d->localValues.Clear();
    d->localValues.Allocate(nullptr, count, 0);
    for (tl_int32 k = 0; k < count; ++k) d->localValues.params[k] = Int(k + 1);
    FXInstance* at = manager->SetUpEffectInstance(kNames[5], nullptr, nullptr, nullptr, nullptr, false, 0, 0, false,
                                                  false, 0, nullptr, nullptr, 0);
    ASSERT_NE(nullptr, at);
    ASSERT_EQ(count, at->GetValueEntryCount());
    Mtx34 world = at->GetWorldMatrix();
    world.m[0][3] = 1.5f;
    world.m[1][3] = -2.0f;
    world.m[2][3] = 3.25f;
    at->SetWorldMatrix(world);
    for (tl_int32 i : {-1, 3, 4, 5}) {
      tl_uint8* entries = at->GetValueEntries();
      ASSERT_NE(nullptr, entries);
      std::memset(entries, 0xCD, static_cast<tl_size>(count) * FXInstance::kValueEntryBytes);
      EXPECT_TRUE(Run(118, List({Int(i)}), at));
      const bool fits = i >= 0 && i + 6 <= count;
      for (tl_int32 k = 0; k < count; ++k) {
        tl_float32 word[2];
        std::memcpy(word, entries + k * FXInstance::kValueEntryBytes, sizeof(word));
        const bool written = fits && k >= i && k < i + 6;
        if (!written) {
          tl_uint8 raw[8];
          std::memcpy(raw, word, 8);
          for (tl_uint8 b : raw) EXPECT_EQ(0xCD, b) << count << " " << i << " " << k;
          continue;
        }
        // Each pair: (x, y), then (z, 1).
        const bool firstOfPair = (k - i) % 2 == 0;
        EXPECT_EQ(firstOfPair ? 1.5f : 3.25f, word[0]) << count << " " << i << " " << k;
        EXPECT_EQ(firstOfPair ? -2.0f : 1.0f, word[1]) << count << " " << i << " " << k;
      }
    }
    // The local values themselves are untouched: their variables still read back.
    for (tl_int32 k = 0; k < count; ++k) {
      FXParam* local = at->GetAttachment(k);
      ASSERT_NE(nullptr, local);
      EXPECT_EQ(k + 1, static_cast<FXIntParam*>(local)->GetValue(at)) << k;
    }
    manager->DeleteAllInstances();
  }
  d->localValues.Clear();
}

}  // namespace basicactiontest

namespace basicactiontest {

// 116 creates the context's effect along the path the instance travelled since its last
// run, every D along it, and keeps that path in value entries 3 to 9.
TEST_F(Actions, ThePathSpreadFollowsTheTravelledPath) {
  FXObjectType* d = definitions[4];  // effect 5, with ten local values
  d->localValues.Clear();
  d->localValues.Allocate(nullptr, 10, 0);
  for (tl_int32 k = 0; k < 10; ++k) d->localValues.params[k] = Int(0);
  FXInstance* at = manager->SetUpEffectInstance(kNames[5], nullptr, nullptr, nullptr, nullptr, false, 0, 0, false,
                                                false, 0, nullptr, nullptr, 0);
  ASSERT_NE(nullptr, at);
  auto moveTo = [&](tl_float32 x) {
    Mtx34 world = at->GetWorldMatrix();
    world.m[0][3] = x;
    at->SetWorldMatrix(world);
  };
  auto F = [](tl_float32 v) {
    auto* p = new FXFloatParamReal();
    p->value = v;
    return p;
  };
  // Through 52 with effect 2 as the context: a box of size 0, cone 0, bias 0, spacing D,
  // no depth, mode 3 (no face turn, the rotation not relative).
  auto path = [&](tl_float32 spacing) {
    FXActionParamReal* action = Action(116);
    action->overrides = new FXParamSet();
    FXParam* entries[9] = {Int(0), F(0.0f), F(0.0f), F(0.0f), F(0.0f), F(0.0f), F(spacing), Int(0), Int(3)};
    action->overrides->Allocate(nullptr, 9, 0);
    for (tl_int32 i = 0; i < 9; ++i) action->overrides->params[i] = entries[i];
    EXPECT_TRUE(Run(52, List({action, Effect(2)}), at));
  };
  auto entryFloats = [&](tl_int32 k) {
    std::vector<tl_float32> v(2);
    std::memcpy(v.data(), at->GetValueEntries() + k * FXInstance::kValueEntryBytes, 8);
    return v;
  };
  auto childXs = [&]() {
    std::vector<tl_float32> xs;
    for (FXInstance* c = at->GetFirstChild(); c; c = c->GetNextSibling()) xs.push_back(c->GetWorldMatrix().m[0][3]);
    return xs;
  };
  // 118 sets the history to where the instance is; a step of 3 along x with D = 1: children
  // at 0, 1, 2 and 3 in world space, 1 left over (entry 9 = -r = 1).
  EXPECT_TRUE(Run(118, List({Int(3)}), at));
  moveTo(3.0f);
  path(1.0f);
  EXPECT_EQ((std::vector<tl_float32>{0.0f, 1.0f, 2.0f, 3.0f}), childXs());
  EXPECT_EQ(1.0f, entryFloats(9)[0]);
  EXPECT_EQ((std::vector<tl_float32>{3.0f, 0.0f}), entryFloats(3));  // the newest position
  EXPECT_EQ((std::vector<tl_float32>{0.0f, 0.0f}), entryFloats(5));
  // A step of 0.5 is used up by the leftover: no child, 0.5 left, the history moves on.
  moveTo(3.5f);
  path(1.0f);
  EXPECT_EQ(4u, childXs().size());
  EXPECT_EQ(0.5f, entryFloats(9)[0]);
  EXPECT_EQ((std::vector<tl_float32>{3.5f, 0.0f}), entryFloats(3));
  EXPECT_EQ((std::vector<tl_float32>{3.0f, 0.0f}), entryFloats(5));
  EXPECT_EQ((std::vector<tl_float32>{0.0f, 0.0f}), entryFloats(7));
  // Not moved: nothing, the history stays.
  path(1.0f);
  EXPECT_EQ(4u, childXs().size());
  EXPECT_EQ((std::vector<tl_float32>{3.0f, 0.0f}), entryFloats(5));
  // The next step of 1 starts 0.5 in: a child at 4.0, then 0.5 left again.
  moveTo(4.5f);
  path(1.0f);
  EXPECT_EQ((std::vector<tl_float32>{0.0f, 1.0f, 2.0f, 3.0f, 4.0f}), childXs());
  EXPECT_EQ(0.5f, entryFloats(9)[0]);
  // D = 0: the run stops at its step limit with the distance kept (-r: r never shrinks);
  // the children one action may create are cut as for every action.
  moveTo(6.5f);
  path(0.0f);
  EXPECT_EQ(5u + static_cast<tl_size>(kFXMostCreationsInChain), childXs().size());
  EXPECT_EQ(-1.5f, entryFloats(9)[0]);
  // An instance without entries 3 to 9 keeps no path and creates nothing.
  FXInstance* plain = manager->SetUpEffectInstance(kNames[4], nullptr, nullptr, nullptr, nullptr, false, 0, 0, false,
                                                   false, 0, nullptr, nullptr, 0);
  FXActionParamReal* action = Action(116);
  action->overrides = new FXParamSet();
  action->overrides->Allocate(nullptr, 9, 0);
  for (tl_int32 i = 0; i < 9; ++i) action->overrides->params[i] = Int(0);
  Mtx34 moved = plain->GetWorldMatrix();
  moved.m[0][3] = 2.0f;
  plain->SetWorldMatrix(moved);
  EXPECT_TRUE(Run(52, List({action, Effect(2)}), plain));
  EXPECT_EQ(nullptr, plain->GetFirstChild());
  manager->DeleteAllInstances();
  d->localValues.Clear();
}

// The particle and cluster records.
TEST_F(Actions, ClusterArraysComeInOneAlignedBlock) {
  for (bool withLifeSeed : {true, false}) {
    const tl_uint32 before = heap.InUse();
    QFX::FXCluster cluster;
    ASSERT_TRUE(cluster.AllocateArrays(heap.Get(), 10, withLifeSeed));
    EXPECT_EQ(before + 1, heap.InUse());  // one allocation
    EXPECT_EQ(48u, QFX::FXCluster::ArrayBytes(10));
    EXPECT_EQ(withLifeSeed ? 8u * 48u : 7u * 48u, cluster.GetArraysBytes());
    const auto base = reinterpret_cast<std::uintptr_t>(cluster.birthTick);
    EXPECT_EQ(0u, base % 16);
    const tl_float32* arrays[] = {cluster.birthTick, cluster.positionX, cluster.positionY, cluster.positionZ,
                                  cluster.velocityX, cluster.velocityY, cluster.velocityZ};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(base + 48u * k, reinterpret_cast<std::uintptr_t>(arrays[k])) << k;
    if (withLifeSeed) {
      EXPECT_EQ(base + 48u * 7, reinterpret_cast<std::uintptr_t>(cluster.lifeSeed));
    } else {
      EXPECT_EQ(nullptr, cluster.lifeSeed);
    }
    for (tl_uint32 i = 0; i < 12; ++i) EXPECT_EQ(0.0f, cluster.velocityZ[i]);  // padded places too
    cluster.FreeArrays();
    EXPECT_EQ(before, heap.InUse());
  }
  QFX::FXCluster none;
  EXPECT_FALSE(none.AllocateArrays(heap.Get(), 0, true));
  EXPECT_EQ(nullptr, none.birthTick);
  // A particle starts with open bounds, no end and its owner's matrix.
  QFX::FXParticle p;
  p.Init(root, nullptr, 2.5f, 77u);
  EXPECT_EQ(QFX::kFXNoEndTime, p.endTime);
  EXPECT_EQ(-std::numeric_limits<tl_float32>::infinity(), p.boundsMin.x);
  EXPECT_EQ(std::numeric_limits<tl_float32>::infinity(), p.boundsMax.z);
  EXPECT_EQ(root->GetWorldMatrix().m[0][3], p.particleToWorldMat.m[0][3]);
  EXPECT_EQ(77u, p.seed);
  EXPECT_EQ(128u, sizeof(QFX::FXUpdateInfo));
  EXPECT_EQ(116u, offsetof(QFX::FXUpdateInfo, emissionRequest));
}

}  // namespace basicactiontest

namespace basicactiontest {

// An effect whose first state creates itself stops nesting; one that creates eight of
// itself stops at the chain's limit.
TEST_F(Actions, SelfCreatingEffectsStop) {
  for (tl_uint32 id : {79u, 14u}) {
    FXObjectType* self = definitions[8];  // effect 9
    self->stateArray.Release();
    ASSERT_TRUE(self->stateArray.Allocate(nullptr, 1));
    FXEffectState* state = self->stateArray.At(0);
    state->triggerCount = 0;
    state->actions = FXEffectState::AllocateActions(1);
    ASSERT_NE(nullptr, state->actions);
    state->actionCount = 1;
    state->actions[0].id = static_cast<tl_int32>(id);
    FXParamSet& list = state->actions[0].params;
    const tl_int32 n = id == 79 ? 1 : 8;
    list.Allocate(nullptr, n, 0);
    for (tl_int32 k = 0; k < n; ++k) list.params[k] = Effect(9);
    const tl_int32 before = adapter.liveBlocks;
    FXInstance* top = manager->SetUpEffectInstance(kNames[9], nullptr, nullptr, nullptr, nullptr, false, 0, 0, false,
                                                   false, 0, nullptr, nullptr, 0);
    ASSERT_NE(nullptr, top);
    const tl_int32 made = adapter.liveBlocks - before;
    if (id == 79) {
      EXPECT_EQ(1 + kFXMostNestedCreations, made);
    } else {
      EXPECT_EQ(1 + kFXMostCreationsInChain, made);
    }
    manager->DeleteAllInstances();
    self->stateArray.Release();
  }
}

}  // namespace basicactiontest

namespace basicactiontest {

// ---- draw entities ----

TEST_F(Actions, CapacityAndPacing) {
  // base 3, scale 2.0, f1 = 10, f2 = 1, f3 = 0.5, no limit: trunc(2 x 15 + 1) + 3.
  TestPrimitive p(71, 10.0f, 1.0f, 0.5f);
  struct {
    FXPacingRecord record;
    tl_int32 capacity;
  } capacities[] = {
      {{-1, 2.0f, 3}, 34}, {{20, 2.0f, 3}, 20}, {{-1, 2.0f, -1}, -1}, {{40, 2.0f, -1}, 40},
      {{-1, 3.0e38f, 5}, 2147483647},  // saturates
  };
  for (const auto& c : capacities) {
    EXPECT_EQ(c.capacity, FXBasicAction_ComputeEntityCapacity(c.record, p.bytes)) << c.record.limit;
  }
  // Pacing (entries: action, m, t, rate, unused, e, cap, start): e - start = 0.5 s gives
  // base x 2, e = start base x 30; m and t set limits, a smaller cap wins.
  auto pacing = [&](tl_float32 e, tl_float32 start, tl_int32 m, tl_float32 t, tl_int32 cap) {
    return FXBasicAction_BuildPacing(root, List({Action(27), Int(m), Tick(t), Int(4), Tick(0.0f), Tick(e), Int(cap),
                                                 Tick(start)}),
                                     false);
  };
  FXPacingRecord half = pacing(1.5f, 1.0f, 0, 0.0f, 0);
  EXPECT_EQ(4, half.base);
  EXPECT_EQ(8.0f, half.scale);
  EXPECT_EQ(-1, half.limit);
  EXPECT_EQ(120.0f, pacing(2.0f, 2.0f, 0, 0.0f, 0).scale);
  EXPECT_EQ(12, pacing(1.5f, 1.0f, 3, 0.0f, 0).limit);             // m x base
  EXPECT_EQ(13, pacing(1.5f, 1.0f, 0, 1.0f, 0).limit);             // trunc(1 x 8 + 1) + 4
  EXPECT_EQ(5, pacing(1.5f, 1.0f, 3, 1.0f, 5).limit);              // the cap below both
  // A type-2034 definition: the cap alone, whatever the primitive says.
  FXObjectType* capped = new FXObjectType();
  capped->resourceKey = "capped";
  capped->effectId = 2034;
  definitions.push_back(capped);
  adapter.loads["capped"].entry = capped;
  FXInstance* at = manager->SetUpEffectInstance("capped", nullptr, nullptr, nullptr, nullptr, false, 0, 0, false,
                                                false, 0, nullptr, nullptr, 0);
  ASSERT_NE(nullptr, at);
  FakeDrawHost host;
  at->SetDrawEntityHost(&host);
  FXParamSet* inner = List({});
  inner->BindPrimitive(new (16, heap.Get()) TestPrimitive(71, 10.0f, 1.0f, 0.5f));
  FXActionParamReal* action27 = Action(27);
  action27->overrides = inner;
  FXParamSet* paced = List({action27, Int(0), Tick(0.0f), Int(3), Tick(0.0f), Tick(1.0f), Int(40)});
  EXPECT_TRUE(Run(54, paced, at));
  EXPECT_EQ((std::vector<tl_int32>{40}), host.capacities);
  EXPECT_EQ((std::vector<std::string>{"counted first 77"}), host.log);
  // Capacities past a cluster's index limit are cut to it: 65536 / 8 for a cluster
  // billboard, 65536 for point sprites; below 1 no entity is made.
  host.capacities.clear();
  FXParamSet* big = List({});
  big->BindPrimitive(new (16, heap.Get()) TestPrimitive(71, 1.0e6f, 1.0f, 0.0f));
  FXParamSet* sprites = List({});
  sprites->BindPrimitive(new (16, heap.Get()) TestPrimitive(27, 1.0e6f, 1.0f, 0.0f));
  FXParamSet* empty = List({});
  empty->BindPrimitive(new (16, heap.Get()) TestPrimitive(27, 0.0f, 0.0f, 0.0f));
  FXInstance* plain = manager->SetUpEffectInstance(kNames[4], nullptr, nullptr, nullptr, nullptr, false, 0, 0, false,
                                                   false, 0, nullptr, nullptr, 0);
  plain->SetDrawEntityHost(&host);
  for (FXParamSet* inner27 : {big, sprites, empty}) {
    // Base 1 over 1 s: scale 1, a capacity of 1e6 + 2; base -1 without limits: -1.
    FXActionParamReal* counted = Action(27);
    counted->overrides = inner27;
    EXPECT_TRUE(Run(54, List({counted, Int(0), Tick(0.0f), Int(inner27 == empty ? -1 : 1), Tick(0.0f), Tick(1.0f),
                              Int(0)}),
                    plain));
    counted->overrides = nullptr;
  }
  EXPECT_EQ((std::vector<tl_int32>{8192, 65536}), host.capacities);
  action27->overrides = nullptr;
}

TEST_F(Actions, DrawEntityActions) {
  FakeDrawHost host;
  FXParamSet* withPrimitive = List({});
  withPrimitive->BindPrimitive(new (16, heap.Get()) TestPrimitive(59, 0.0f, 0.0f, 0.0f));
  // Without a host (and without a primitive) the actions do nothing and are taken.
  for (tl_uint32 id : {3u, 20u, 27u, 28u, 55u, 59u, 117u}) EXPECT_TRUE(Run(id, withPrimitive)) << id;
  root->SetDrawEntityHost(&host);
  EXPECT_TRUE(Run(59, List({})));
  EXPECT_TRUE(host.log.empty());
  // 59: created at the clock with the list as the primitive's owner, then its first update.
  root->SetTotalTime(0.5f);
  EXPECT_TRUE(Run(59, withPrimitive));
  EXPECT_EQ((std::vector<std::string>{"create 0.500000", "first 77"}), host.log);
  EXPECT_EQ(withPrimitive->GetPrimitive(), host.primitive);
  EXPECT_EQ(withPrimitive, host.owningList);
  // A counted entity run by the manager (no pacing record) makes nothing.
  EXPECT_TRUE(Run(71, withPrimitive));
  EXPECT_TRUE(host.capacities.empty());
  // 28 on a bound host with a count of 5 (through 56): only the counter grows, twice.
  host.bound = true;
  FXActionParamReal* bind = Action(28);
  bind->overrides = withPrimitive;
  FXParamSet* counted = List({bind, Int(5)});
  EXPECT_TRUE(Run(56, counted));
  EXPECT_TRUE(Run(56, counted));
  EXPECT_EQ(10, host.emissions);
  EXPECT_EQ(0, host.binds);
  // Entry 1 at 0: the inner action still runs, with a count of 0 (an unbound host binds).
  host.bound = false;
  static_cast<FXIntParamReal*>(counted->params[1])->value = 0;
  EXPECT_TRUE(Run(56, counted));
  EXPECT_EQ(1, host.binds);
  EXPECT_EQ(10, host.emissions);
  // Run through 52 the inner action's context is a parameter, not a count: nothing added.
  FXActionParamReal* bindAgain = Action(28);
  bindAgain->overrides = withPrimitive;
  EXPECT_TRUE(Run(52, List({bindAgain, Int(9)})));
  EXPECT_EQ(10, host.emissions);
  bind->overrides = nullptr;
  bindAgain->overrides = nullptr;
  root->SetDrawEntityHost(nullptr);
}

TEST_F(Actions, AdapterRequests) {
  // 12 follows the owner only when the instance is bound to one; 13 and 51 always ask.
  EXPECT_TRUE(Run(12, nullptr));
  EXPECT_TRUE(adapter.follows.empty());
  tl_int32 owner = 1;
  root->SetOwnerBinding(&owner);
  EXPECT_TRUE(Run(12, nullptr));
  EXPECT_TRUE(Run(13, nullptr));
  EXPECT_TRUE(Run(51, List({Int(2)})));
  EXPECT_EQ((std::vector<bool>{true, false, true}), adapter.follows);
  root->SetOwnerBinding(nullptr);
  // 62 with ranges 0: the floats are entries 5, 4 and 3; three draws are still taken.
  auto Float = [](tl_float32 v) {
    auto* p = new FXFloatParamReal();
    p->value = v;
    return p;
  };
  FXFloatParamReal* f = Float(0.0f);
  FXParamSet* list62 = List({f, Int(0), Int(0), Float(3.0f), Float(4.0f), Float(5.0f), Float(0.0f), Float(0.0f),
                             Float(0.0f)});
  const tl_int32 draws[4] = {100, 200, 300, 4321};
  QfxSetRandScript(draws, 4);
  EXPECT_TRUE(Run(62, list62));
  EXPECT_EQ((std::vector<tl_float32>{5.0f, 4.0f, 3.0f, 1.0f}), adapter.request62);
  EXPECT_EQ(f, adapter.object62);
  EXPECT_EQ(4321, QfxRand());
  // 91: components clamped to 0-1, x 255 with a half rounding up.
  auto* colour = new FXRGBAParamReal();
  colour->value = FXColorRGBA{1.5f, -0.2f, 0.5f, 1.0f};
  EXPECT_TRUE(Run(91, List({colour})));
  EXPECT_EQ((std::vector<tl_uint32>{0xFFFF0080u}), adapter.colours);
}

// Which entry goes where, for every other request. Entries are floats (k + 0.5 at entry k),
// ints or ticks; object entries are named by their entry number.
TEST_F(Actions, EveryRequestCarriesItsEntries) {
  auto Float = [](tl_float32 v) {
    auto* p = new FXFloatParamReal();
    p->value = v;
    return p;
  };
  // A list whose entry k is the float k + 0.5 unless given; the adapter knows entry k as ok.
  auto Entries = [&](tl_int32 n, std::map<tl_int32, FXParam*> given) {
    std::vector<FXParam*> entries;
    for (tl_int32 k = 0; k < n; ++k) {
      auto it = given.find(k);
      entries.push_back(it != given.end() ? it->second : Float(static_cast<tl_float32>(k) + 0.5f));
    }
    return List(entries);
  };
  root->SetTotalTime(0.75f);
  Mtx34 world = root->GetWorldMatrix();
  world.m[0][3] = 4.0f;
  world.m[1][3] = 5.0f;
  world.m[2][3] = 6.0f;
  root->SetWorldMatrix(world);
  const tl_int32 draws[3] = {0, 32767, 4321};
  struct {
    tl_uint32 id;
    FXParamSet* list;
    const char* request;
  } cases[] = {
      {24, Entries(12, {{3, Int(7)}}), "24 o2 o0 o1 o6 o7 o8 o9 o10 o11 o5 7 4.5 0.75"},
      {37, Entries(1, {}), "37 o0 1"},
      {38, Entries(1, {}), "38 o0 1"},
      {42, Entries(6, {{2, Int(3)}}), "42 0.5 1.5 1 3.5 4.5 5.5"},
      {44, Entries(3, {{0, Int(3)}, {1, Int(4)}, {2, Tick(0.25f)}}), "44 3 4 0.25"},
      // Five entries: no start time; six: entry 5's.
      {49, Entries(5, {{0, Int(10)}, {1, Int(11)}, {2, Int(5)}, {3, Int(1500)}}), "49 10 11 1 0 4.5 1.5"},
      {49, Entries(6, {{0, Int(10)}, {1, Int(11)}, {2, Int(0)}, {3, Int(-250)}, {5, Tick(2.0f)}}),
       "49 10 11 0 2 4.5 -0.25"},
      // Ranges 0 (entries 4 and 5): the values of entries 2 and 3, two draws taken.
      {64, Entries(6, {{4, Float(0.0f)}, {5, Float(0.0f)}}), "64 2.5 3.5 o0 o1 1"},
      {65, Entries(3, {{1, Int(3)}, {2, Int(4)}}), "65 3 4 o0 0"},
      {75, Entries(3, {{0, Int(1234)}, {2, Int(9)}}), "75 1234 1.5 1"},
      {81, Entries(3, {{0, Int(1234)}, {2, Int(9)}}), "81 1234 1.5 0 (4 5 6 1)"},
      {76, Entries(0, {}), "76 none"},
      {80, Entries(0, {}), "80"},
      {89, Entries(2, {}), "89 o0 o1 1 1 0 0"},
      {90, Entries(6, {}), "90 1.75 6.75 13.75 0"},
      {104, Entries(5, {{4, Int(2)}}), "104 o0 o1 o2 o3 1"},
      {115, Entries(2, {{1, Int(2500)}}), "115 o0 2.5"},
  };
  for (const auto& c : cases) {
    adapter.requests.clear();
    adapter.named.assign(c.list->params, c.list->params + c.list->count);
    QfxSetRandScript(draws, 3);
    EXPECT_TRUE(Run(c.id, c.list)) << c.id;
    EXPECT_EQ((std::vector<std::string>{c.request}), adapter.requests) << c.id;
    if (c.id == 64) {
      EXPECT_EQ(4321, QfxRand());  // both draws were taken
    }
  }
  QfxSetRandScript(nullptr, 0);
  // Run by action 52, 76 hands the adapter the context it was given.
  adapter.requests.clear();
  EXPECT_TRUE(Run(52, List({Action(76), Int(3)})));
  EXPECT_EQ((std::vector<std::string>{"76 context"}), adapter.requests);
}

}  // namespace basicactiontest

namespace basicactiontest {

// ---- movements and transforms ----

FXFloatParamReal* MoveFloatValue(tl_float32 v) {
  auto* p = new FXFloatParamReal();
  p->value = v;
  return p;
}

FXFloatSequenceParamReal* MoveCurve(tl_float32 a, tl_float32 b) {
  auto* p = new FXFloatSequenceParamReal();
  p->Resize(2, nullptr);
  p->SetKey(0, 0.0f, a);
  p->SetKey(1, 1.0f, b);
  return p;
}

FXFloatSequenceParamReal* MoveConstantCurve(tl_float32 v) {
  auto* p = new FXFloatSequenceParamReal();
  p->Resize(1, nullptr);
  p->SetKey(0, 0.0f, v);
  return p;
}

TEST_F(Actions, MovementRequests) {
  // 1 along the instance's axis (identity rotation: +Z) at speed 3; a force id of -3 is
  // none; orient only for exactly 1; the optional curves fall back to the default curve.
  auto along = [&](tl_int32 force, tl_int32 orient) {
    return List({MoveFloatValue(3.0f), MoveFloatValue(0.0f), MoveFloatValue(0.0f), MoveFloatValue(0.0f), Int(force),
                 Int(orient), MoveFloatValue(0.5f)});
  };
  root->SetTotalTime(0.75f);
  EXPECT_TRUE(Run(1, along(-3, 2)));
  EXPECT_EQ(0, adapter.movement.forceIdCount);
  EXPECT_EQ(0u, adapter.movement.orient);
  EXPECT_EQ(3.0f, adapter.movement.velocity.z);
  EXPECT_EQ(1.0f, adapter.movement.direction.z);
  EXPECT_EQ(0.75f, adapter.movement.creationTime);
  EXPECT_EQ(0.5f, adapter.movement.wind);
  EXPECT_EQ(handler->GetDefaultCurve(), adapter.movement.speedCurve);
  EXPECT_TRUE(Run(1, along(4, 1)));
  EXPECT_EQ(1, adapter.movement.forceIdCount);
  EXPECT_EQ(4, adapter.movement.forceIds[0]);
  EXPECT_EQ(1u, adapter.movement.orient);
  EXPECT_TRUE(Run(6, List({MoveFloatValue(1.0f), Int(2)})));  // any non-zero orients
  EXPECT_EQ(1u, adapter.movement.orient);
  // 83: a constant-0 turn curve is no turn curve; 106: a float 0.5 is the ratio, a
  // sequence the curve.
  auto offset = [&](FXParam* turn, FXParam* follow) {
    std::vector<FXParam*> e = {MoveFloatValue(1.0f), MoveFloatValue(0.0f), MoveFloatValue(0.0f),
                               MoveFloatValue(0.0f), Int(1), MoveFloatValue(0.0f), turn, Int(3)};
    if (follow) e.push_back(follow);
    return List(e);
  };
  EXPECT_TRUE(Run(83, offset(MoveConstantCurve(0.0f), nullptr)));
  EXPECT_EQ(nullptr, adapter.movement.turnCurve);
  FXFloatSequenceParamReal* turning = MoveCurve(0.0f, 30.0f);
  EXPECT_TRUE(Run(83, offset(turning, nullptr)));
  EXPECT_EQ(turning, adapter.movement.turnCurve);
  EXPECT_EQ(3, adapter.movement.turnInterval);
  EXPECT_TRUE(Run(106, offset(MoveFloatValue(0.0f), MoveFloatValue(0.5f))));
  EXPECT_EQ(0.5f, adapter.movement.followRatio);
  EXPECT_EQ(nullptr, adapter.movement.followCurve);
  FXFloatSequenceParamReal* ratio = MoveCurve(0.0f, 1.0f);
  EXPECT_TRUE(Run(106, offset(MoveFloatValue(0.0f), ratio)));
  EXPECT_EQ(0.0f, adapter.movement.followRatio);
  EXPECT_EQ(ratio, adapter.movement.followCurve);
  // 86 with no spread: velocity s x d exactly (d not of unit length), one draw taken.
  auto* d = new FXPosParamReal();
  d->value = FXVector4{0.0f, 3.0f, 4.0f, 0.0f};
  const tl_int32 draws[2] = {123, 456};
  QfxSetRandScript(draws, 2);
  EXPECT_TRUE(Run(86, List({d, MoveFloatValue(2.0f), MoveFloatValue(0.0f), MoveFloatValue(0.0f),
                            MoveFloatValue(0.0f), MoveFloatValue(0.0f), Int(0), Int(0), MoveFloatValue(0.0f)})));
  EXPECT_EQ(6.0f, adapter.movement.velocity.y);
  EXPECT_EQ(8.0f, adapter.movement.velocity.z);
  EXPECT_FLOAT_EQ(0.8f, adapter.movement.direction.z);
  EXPECT_EQ(456, QfxRand());
  // 113: the movement with a rotation from entries 6-11 (B = 6, 7; C = 8, 9; A = 10, 11).
  std::vector<FXParam*> composite = {MoveFloatValue(1.0f), MoveFloatValue(0.0f), MoveFloatValue(0.0f),
                                     MoveFloatValue(0.0f), Int(0), MoveFloatValue(0.0f)};
  FXFloatSequenceParamReal* curves[3] = {MoveCurve(1.0f, 1.0f), MoveCurve(2.0f, 2.0f), MoveCurve(3.0f, 3.0f)};
  for (tl_int32 k = 0; k < 3; ++k) {
    composite.push_back(curves[k]);
    composite.push_back(MoveFloatValue(static_cast<tl_float32>(k + 1) * 10.0f));
  }
  EXPECT_TRUE(Run(113, List(composite)));
  EXPECT_EQ(curves[2], adapter.rotation.curveA);
  EXPECT_EQ(curves[0], adapter.rotation.curveB);
  EXPECT_EQ(curves[1], adapter.rotation.curveC);
  EXPECT_EQ(30.0f, adapter.rotation.scaleA);
  EXPECT_EQ(10.0f, adapter.rotation.scaleB);
  EXPECT_EQ(0u, adapter.movement.orient);
  // 46 with one entry: the second flag is false; 11 stops.
  EXPECT_TRUE(Run(46, List({Int(1)})));
  EXPECT_EQ((std::vector<bool>{true, false}), adapter.attach);
  EXPECT_TRUE(Run(11, nullptr));
  EXPECT_EQ(1, adapter.stops);
}

TEST_F(Actions, TransformOffsets) {
  auto six = [&](tl_float32 x, tl_float32 rx, tl_float32 ry, tl_float32 rz) {
    return List({MoveFloatValue(x), MoveFloatValue(0.0f), MoveFloatValue(0.0f), MoveFloatValue(rx),
                 MoveFloatValue(ry), MoveFloatValue(rz)});
  };
  // 35 with no offset and angles: only the rotation changes.
  EXPECT_TRUE(Run(35, six(0.0f, 10.0f, 20.0f, 30.0f)));
  EXPECT_EQ(0.0f, adapter.transform[0]);
  const std::vector<tl_float32> turned(adapter.transform + 4, adapter.transform + 8);
  EXPECT_NE(1.0f, turned[3]);
  // 36 with ranges 0 is 35 with the bases, the first angle not negated.
  tl_float32 reset[8] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  std::memcpy(adapter.transform, reset, sizeof(reset));
  std::vector<FXParam*> twelve = {MoveFloatValue(0.0f),  MoveFloatValue(0.0f),  MoveFloatValue(0.0f),
                                  MoveFloatValue(-10.0f), MoveFloatValue(20.0f), MoveFloatValue(30.0f)};
  for (int i = 0; i < 6; ++i) twelve.push_back(MoveFloatValue(0.0f));
  EXPECT_TRUE(Run(36, List(twelve)));
  EXPECT_EQ(turned, std::vector<tl_float32>(adapter.transform + 4, adapter.transform + 8));
  // An offset of x = 1 under the identity rotation moves the position to x = -1.
  std::memcpy(adapter.transform, reset, sizeof(reset));
  EXPECT_TRUE(Run(35, six(1.0f, 0.0f, 0.0f, 0.0f)));
  EXPECT_EQ(-1.0f, adapter.transform[0]);
  EXPECT_EQ(1.0f, adapter.transform[7]);
}

TEST(ActionVectors, SmallHelpers) {
  tl_float32 s = 1.0f, c = 0.0f;
  QfxSinCosPoly(&s, &c, 0.0f);
  EXPECT_EQ(0.0f, s);
  EXPECT_EQ(1.0f, c);
  QfxSinCosPoly(&s, &c, 1.5707964f);
  EXPECT_NEAR(1.0f, s, 1e-3f);
  EXPECT_NEAR(0.0f, c, 1e-3f);
  Quat q;
  QfxQuaternionFromUnitAxisAngle(&q, Vec4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f);
  EXPECT_EQ(0.0f, q.y);
  EXPECT_EQ(1.0f, q.w);
  QfxQuaternionFromAxisAngle(&q, Vec4{0.0f, 0.0f, 0.0f, 0.0f}, 1.0f);
  EXPECT_EQ(0.0f, q.x + q.y + q.z);
  EXPECT_FLOAT_EQ(static_cast<tl_float32>(std::cos(0.5)), q.w);
  // The forward axis of an unturned instance (and of none) is +Z.
  Vec4 forward;
  FXInstance unturned(nullptr);
  FXPosDir identity = unturned.GetLocalTransform();
  identity.rotation = FXVector4{0.0f, 0.0f, 0.0f, 1.0f};
  unturned.SetLocalTransform(identity);
  QfxInstanceForwardAxis(&unturned, &forward);
  EXPECT_EQ(0.0f, forward.x);
  EXPECT_EQ(0.0f, forward.y);
  EXPECT_EQ(1.0f, forward.z);
  EXPECT_EQ(0.0f, forward.w);
  QfxInstanceForwardAxis(nullptr, &forward);
  EXPECT_EQ(1.0f, forward.z);
  Vec4 p;
  Mtx44 m = Mtx44Identity;
  m.m[3][0] = 5.0f;
  QfxTransformPoint3(&p, Vec4{1.0f, 2.0f, 3.0f, 9.0f}, m);
  EXPECT_EQ(6.0f, p.x);
  EXPECT_EQ(1.0f, p.w);
  EXPECT_EQ(0.0f, QfxZeroVectorRef().x + QfxZeroVectorByValue().w);
}

}  // namespace basicactiontest

namespace basicactiontest {

// ---- spread emissions ----

TEST_F(Actions, SpreadEmissionsPlaceTheirChildren) {
  // Run through 52: entry 0 the spread, entry 1 the effect to emit (the context).
  auto spread = [&](FXInstance* at, tl_int32 id, std::vector<FXParam*> entries) {
    FXActionParamReal* action = Action(id);
    // The action owns its list.
    action->overrides = new FXParamSet();
    action->overrides->Allocate(nullptr, static_cast<tl_int32>(entries.size()), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) action->overrides->params[i] = entries[i];
    EXPECT_TRUE(Run(52, List({action, Effect(2)}), at));
  };
  auto fresh = [&]() {
    return manager->SetUpEffectInstance(kNames[9], nullptr, nullptr, nullptr, nullptr, false, 0, 0, false, false, 0,
                                        nullptr, nullptr, 0);
  };
  auto F = [](tl_float32 v) {
    auto* p = new FXFloatParamReal();
    p->value = v;
    return p;
  };
  auto children = [](FXInstance* parent) {
    std::vector<FXInstance*> all;
    for (FXInstance* c = parent->GetFirstChild(); c; c = c->GetNextSibling()) all.push_back(c);
    return all;
  };
  // 4 with cone 0: each child has the rotation of its mode alone; mode 1 turns about -X.
  FXInstance* at = fresh();
  spread(at, 4, {Int(0), F(0.0f), F(0.0f), Int(3), Int(0)});
  ASSERT_EQ(3u, children(at).size());
  for (FXInstance* c : children(at)) {
    EXPECT_EQ(1.0f, c->GetLocalTransform().rotation.w);
    EXPECT_EQ(0.0f, c->GetLocalTransform().position.x);
  }
  FXInstance* turned = fresh();
  spread(turned, 4, {Int(0), F(0.0f), F(0.0f), Int(1), Int(1)});
  ASSERT_EQ(1u, children(turned).size());
  EXPECT_NEAR(-0.70710677f, children(turned)[0]->GetLocalTransform().rotation.x, 1e-5f);
  // Run by the manager without a context, or with a negative count: nothing.
  FXInstance* none = fresh();
  EXPECT_TRUE(Run(4, List({Int(0), F(0.0f), F(0.0f), Int(3), Int(0)}), none));
  spread(none, 4, {Int(0), F(0.0f), F(0.0f), Int(-4), Int(0)});
  EXPECT_TRUE(children(none).empty());
  // 18 without depth: every child lies on a face of the 2 x 4 x 6 box.
  FXInstance* box = fresh();
  spread(box, 18, {Int(0), F(2.0f), F(4.0f), F(6.0f), F(30.0f), F(0.0f), Int(12), Int(0), Int(0)});
  ASSERT_EQ(12u, children(box).size());
  for (FXInstance* c : children(box)) {
    const FXVector4& p = c->GetLocalTransform().position;
    EXPECT_TRUE(std::fabs(p.x) == 1.0f || std::fabs(p.y) == 2.0f || std::fabs(p.z) == 3.0f)
        << p.x << " " << p.y << " " << p.z;
  }
  // 8: children on the disc of radius 2 in the z = 0 plane; 10 without fill: on the sphere.
  FXInstance* disc = fresh();
  spread(disc, 8, {Int(0), F(2.0f), F(10.0f), F(0.0f), F(0.0f), Int(8), Int(0), Int(1)});
  ASSERT_EQ(8u, children(disc).size());
  for (FXInstance* c : children(disc)) {
    const FXVector4& p = c->GetLocalTransform().position;
    EXPECT_LE(std::sqrt(p.x * p.x + p.y * p.y), 2.0001f);
    EXPECT_EQ(0.0f, p.z);
  }
  FXInstance* sphere = fresh();
  spread(sphere, 10, {Int(0), F(3.0f), F(10.0f), F(0.0f), Int(6), Int(0)});
  ASSERT_EQ(6u, children(sphere).size());
  for (FXInstance* c : children(sphere)) {
    const FXVector4& p = c->GetLocalTransform().position;
    EXPECT_NEAR(3.0f, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1e-4f);
  }
}

}  // namespace basicactiontest
