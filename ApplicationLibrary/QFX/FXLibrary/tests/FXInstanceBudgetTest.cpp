// The instance budget of an effect group: what it hides and shows as its fraction
// changes (oldest first, the first hidden shown first), its admission over the last ten
// windows, the reasons an instance is hidden for, and its counts as instances leave.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstanceBudget.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/RecordingAdapter.h"

namespace budgettest {

using QFX::FXInstance;
using QFX::FXInstanceBudget;

const char kResource[16] = "budgeted effect";

class Budget : public qfxtest::StartedLibrary {
 protected:
  void SetUp() override {
    qfxtest::StartedLibrary::SetUp();
    manager = new QFX::FXManager();
    ASSERT_TRUE(manager->Initialize(&adapter, heap.Get(), 20, 1000, 10, 20));
    definition = new QFX::FXObjectType();
    definition->resourceKey = kResource;
    adapter.loads[kResource].entry = definition;
  }
  void TearDown() override {
    manager->Finalize();
    delete manager;
    delete definition;
    EXPECT_EQ(0, adapter.liveBlocks);
    qfxtest::StartedLibrary::TearDown();
  }
  FXInstance* Make(FXInstance* parent = nullptr, bool budgeted = true) {
    return manager->SetUpEffectInstance(kResource, nullptr, nullptr, nullptr, parent, budgeted, 0, 0, false, false, 0,
                                        nullptr, nullptr, 0);
  }
  std::vector<FXInstance*> MakeRoots(int n) {
    std::vector<FXInstance*> roots;
    for (int i = 0; i < n; ++i) roots.push_back(Make());
    return roots;
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      manager->Update(1.0f / 30.0f);
      manager->EndUpdate();
    }
  }
  // The hosts of the adapter's Hide (16) or Show (17) calls, in order.
  std::vector<const void*> Calls(tl_int32 slot) const {
    std::vector<const void*> out;
    for (const qfxtest::Call& c : adapter.calls) {
      if (c.slot == slot) out.push_back(c.subject);
    }
    return out;
  }
  static std::vector<const void*> Hosts(const std::vector<FXInstance*>& instances, size_t from, size_t to) {
    std::vector<const void*> out;
    for (size_t i = from; i < to; ++i) out.push_back(instances[i]->GetHost());
    return out;
  }
  FXInstanceBudget* Group() { return manager->GetGroup(0); }

  qfxtest::ManagerRecorder adapter;
  QFX::FXManager* manager = nullptr;
  QFX::FXObjectType* definition = nullptr;
};

TEST_F(Budget, TheResetCurveHidesNothingAndAdmitsEverything) {
  const std::vector<FXInstance*> roots = MakeRoots(10);
  Step(40);
  EXPECT_EQ(10u, Group()->GetShownCount());
  EXPECT_TRUE(Calls(16).empty());
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Group()->Admit(0.0f, false));
  for (FXInstance* r : roots) EXPECT_TRUE(r->IsShown());
}

TEST_F(Budget, FractionsSnapAndClamp) {
  FXInstanceBudget budget;
  budget.Reset(nullptr, nullptr);
  const struct {
    tl_float32 set, fraction;
  } cases[] = {{0.99995f, 1.0f}, {0.00005f, 0.0f}, {0.5f, 0.5f}, {0.3f, 0.3f}, {2.0f, 1.0f}, {-1.0f, 0.0f},
               {std::numeric_limits<tl_float32>::quiet_NaN(), 1.0f}};
  for (const auto& c : cases) {
    ASSERT_TRUE(budget.SetFraction(c.set));
    EXPECT_EQ(c.fraction, budget.GetFraction(12.0f)) << c.set;
  }
  // The curve's value itself is snapped the same way when asked.
  budget.GetCurve()->SetKey(0, 0.0f, 0.99995f);
  EXPECT_EQ(1.0f, budget.GetFraction(0.0f));
  budget.GetCurve()->SetKey(0, 0.0f, 0.00005f);
  EXPECT_EQ(0.0f, budget.GetFraction(0.0f));
}

TEST_F(Budget, FractionZeroHidesEveryShownInstanceOldestFirstAndRefusesRequests) {
  const std::vector<FXInstance*> roots = MakeRoots(4);
  ASSERT_TRUE(Group()->SetFraction(0.0f));
  adapter.calls.clear();
  Step();
  EXPECT_EQ(Hosts(roots, 0, 4), Calls(16));
  EXPECT_EQ(0u, Group()->GetShownCount());
  EXPECT_EQ(4u, Group()->GetRegisteredCount());
  EXPECT_FALSE(Group()->Admit(0.0f, false));
  EXPECT_TRUE(Group()->Admit(0.0f, true));
  // The manager refuses an unforced root and still makes a budgeted one.
  EXPECT_EQ(nullptr, Make(nullptr, false));
  EXPECT_NE(nullptr, Make(nullptr, true));
}

TEST_F(Budget, HalfHidesTheOldestAndFullShowsTheFirstHiddenFirst) {
  const std::vector<FXInstance*> roots = MakeRoots(10);
  ASSERT_TRUE(Group()->SetFraction(0.5f));
  adapter.calls.clear();
  Step();
  EXPECT_EQ(Hosts(roots, 0, 5), Calls(16));
  EXPECT_EQ(5u, Group()->GetShownCount());
  FXInstance* part[10];
  ASSERT_EQ(5u, Group()->ListPart(true, part, 10));
  EXPECT_EQ(roots[5], part[0]);
  ASSERT_EQ(5u, Group()->ListPart(false, part, 10));
  EXPECT_EQ(roots[4], part[0]);  // the most recently hidden first
  EXPECT_EQ(roots[0], part[4]);
  Step(3);  // steady: nothing more
  EXPECT_EQ(5u, Calls(16).size());
  ASSERT_TRUE(Group()->SetFraction(1.0f));
  Step();
  EXPECT_EQ(Hosts(roots, 0, 5), Calls(17));
  EXPECT_EQ(10u, Group()->GetShownCount());
  for (FXInstance* r : roots) EXPECT_TRUE(r->IsShown());
  QFX::FXInstanceBudgetStats stats;
  manager->GetGroupStatistics(0, &stats);
  EXPECT_EQ(10u, stats.shown);
  EXPECT_EQ(0u, stats.hidden);
}

TEST_F(Budget, AdmissionFollowsTheShareOfTheLastWindows) {
  const struct {
    tl_uint32 admittedBefore;
    bool admitted;
  } cases[] = {{3, true}, {4, false}};
  for (const auto& c : cases) {
    FXInstanceBudget budget;
    budget.Reset(nullptr, nullptr);
    // The first request with no history is admitted at any fraction above 0.
    ASSERT_TRUE(budget.SetFraction(0.3f));
    EXPECT_TRUE(budget.Admit(0.0f, false));
    budget.Reset(nullptr, nullptr);  // the window counters stay: one request, admitted
    ASSERT_TRUE(budget.SetFraction(1.0f));
    for (tl_uint32 i = 1; i < c.admittedBefore; ++i) EXPECT_TRUE(budget.Admit(0.0f, false));
    ASSERT_TRUE(budget.SetFraction(0.0f));
    for (tl_uint32 i = c.admittedBefore; i < 10; ++i) EXPECT_FALSE(budget.Admit(0.0f, false));
    budget.Update(0.0f);  // into the sums of the other windows after 30 steps
    QFX::FXInstanceBudgetStats stats;
    budget.GetStats(3, 0.0f, &stats);
    EXPECT_EQ(3, stats.group);
    EXPECT_EQ(10u, stats.requests);
    EXPECT_EQ(c.admittedBefore, stats.admitted);
    ASSERT_TRUE(budget.SetFraction(0.3f));
    EXPECT_EQ(c.admitted, budget.Admit(0.0f, false)) << c.admittedBefore;
  }
}

TEST_F(Budget, ThreeHundredStepsWithoutRequestsEmptyEveryWindow) {
  FXInstanceBudget budget;
  budget.Reset(nullptr, nullptr);
  for (int i = 0; i < 5; ++i) budget.Admit(0.0f, false);
  for (int i = 0; i < 299; ++i) budget.Update(0.0f);
  QFX::FXInstanceBudgetStats stats;
  budget.GetStats(0, 0.0f, &stats);
  EXPECT_EQ(5u, stats.requests);  // the first window is still counted
  budget.Update(0.0f);
  budget.GetStats(0, 0.0f, &stats);
  EXPECT_EQ(0u, stats.requests);
  EXPECT_EQ(0u, stats.admitted);
}

TEST_F(Budget, ReasonsHideOnceAndShowWhenEveryReasonIsGone) {
  FXInstance* root = Make();
  FXInstance* child = Make(root, false);
  ASSERT_NE(nullptr, child);
  adapter.calls.clear();
  Group()->HideTree(root, 5);
  // The child goes before its parent.
  EXPECT_EQ((std::vector<const void*>{child->GetHost(), root->GetHost()}), Calls(16));
  EXPECT_EQ(0u, Group()->GetShownCount());
  Group()->HideTree(root, 31);
  EXPECT_EQ(2u, Calls(16).size());  // no second call
  Group()->ShowTree(root, 5);
  EXPECT_FALSE(root->IsShown());
  EXPECT_TRUE(Calls(17).empty());
  Group()->ShowTree(root, 31);
  EXPECT_TRUE(root->IsShown());
  EXPECT_EQ((std::vector<const void*>{child->GetHost(), root->GetHost()}), Calls(17));
  EXPECT_EQ(1u, Group()->GetShownCount());
  // A reason of 32 or more changes nothing.
  Group()->HideTree(root, 32);
  EXPECT_TRUE(root->IsShown());
}

TEST_F(Budget, AnInstanceHiddenForItsOwnReasonDoesNotStopTheOthersComingBack) {
  const std::vector<FXInstance*> roots = MakeRoots(3);
  manager->HideInstance(roots[0], 5);
  ASSERT_TRUE(Group()->SetFraction(0.0f));
  Step();
  EXPECT_EQ(0u, Group()->GetShownCount());
  ASSERT_TRUE(Group()->SetFraction(1.0f));
  Step();  // roots[0] is the longest hidden, but hidden for reason 5 too
  EXPECT_FALSE(roots[0]->IsShown());
  EXPECT_TRUE(roots[1]->IsShown());
  EXPECT_TRUE(roots[2]->IsShown());
  EXPECT_EQ(2u, Group()->GetShownCount());
  manager->ShowInstance(roots[0], 5);
  EXPECT_EQ(3u, Group()->GetShownCount());
}

TEST_F(Budget, LeavingLowersTheShownCountOnlyFromTheShownPart) {
  // Made outside an update, the instances are shown without their settled bit (their
  // state is not all ones): deleting one still lowers the shown count.
  const std::vector<FXInstance*> roots = MakeRoots(4);
  ASSERT_NE(0xFFFFFFFFu, roots[0]->GetState());
  ASSERT_TRUE(roots[0]->IsShown());
  manager->HideInstance(roots[1], 3);
  EXPECT_EQ(3u, Group()->GetShownCount());
  manager->DeleteInstance(roots[1]);  // from the hidden part
  EXPECT_EQ(3u, Group()->GetShownCount());
  EXPECT_EQ(3u, Group()->GetRegisteredCount());
  manager->DeleteInstance(roots[0]);  // from the shown part
  EXPECT_EQ(2u, Group()->GetShownCount());
  EXPECT_EQ(2u, Group()->GetRegisteredCount());
  // Unregistered roots hold the shared placeholder, which unregisters nothing.
  FXInstance* loose = Make(nullptr, false);
  ASSERT_NE(nullptr, loose);
  EXPECT_EQ(FXInstanceBudget::Placeholder(), loose->GetDrawRecord()->budgetEntry);
  Group()->Unregister(FXInstanceBudget::Placeholder());
  Group()->Unregister(nullptr);
  EXPECT_EQ(2u, Group()->GetRegisteredCount());
  // With the budget's fraction at 0.5 the two left stay as they are wanted: one shown.
  ASSERT_TRUE(Group()->SetFraction(0.5f));
  Step();
  EXPECT_EQ(1u, Group()->GetShownCount());
  EXPECT_FALSE(roots[2]->IsShown());
  EXPECT_TRUE(roots[3]->IsShown());
}

}  // namespace budgettest
