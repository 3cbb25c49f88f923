/*
 * Checks how the manager registers loaded images, finds them by map id and releases them. Project
 * texts are assembled and loaded through the fixture, and load order decides which image answers
 * for a map that several contain. The fixture resets the manager around each test, so project
 * counts start from zero. Machines started on the images test the opposite search, from a machine
 * to its image.
 */
#include <gtest/gtest.h>

#include "ApplicationLibrary/VaRerez/tests/MachineTestSupport.h"

using namespace VaRerez;
using vrztest::VaRerezManagerImpl;

namespace manager_test {

// Map 7 is in both texts, map 3 only in the first and map 9 only in the second, so a search for 7
// shows which image is tried first. Entering b1 spawns a child on map 7.
const char kFirst[] = "project \"a\"\nmap 3\nstate a0\nmap 7\nstate a1\n";
const char kSecond[] = "project \"b\"\nmap 7\nstate b0\nmap 9\nstate b1\nentry SpawnChild 7\n";

}  // namespace manager_test

class VaRerezManager : public vrztest::ManagerTest {};

TEST_F(VaRerezManager, FindsTheFirstLoadedImageWithAMap) {
  const VaRerezProjectImage a = Load(manager_test::kFirst);
  const VaRerezProjectImage b = Load(manager_test::kSecond);
  ASSERT_TRUE(a && b);
  VaRerezManagerImpl* manager = VaRerezManagerImpl::GetInstance();
  EXPECT_EQ(2, manager->GetProjectCount());
  EXPECT_EQ(TLGetDefaultHeap(), manager->GetProjectHeap(a));
  EXPECT_TRUE(VaRerezManagerImpl::FindProjectWithMap(7) == a);
  EXPECT_TRUE(VaRerezManagerImpl::FindProjectWithMap(9) == b);
  EXPECT_TRUE(VaRerezManagerImpl::FindProjectWithMap(4).IsNone());
  // With the first image gone, the same search for map 7 falls through to the second one, and the
  // released image no longer has a heap.
  VaRerezManagerImpl::ReleaseProject(a);
  EXPECT_EQ(1, manager->GetProjectCount());
  EXPECT_TRUE(VaRerezManagerImpl::FindProjectWithMap(7) == b);
  EXPECT_EQ(nullptr, manager->GetProjectHeap(a));
}

TEST_F(VaRerezManager, ReleasingTheLastImageKeepsLoaderAndStack) {
  const VaRerezProjectImage a = Load(manager_test::kFirst);
  VaRerezManagerImpl* manager = VaRerezManagerImpl::GetInstance();
  // Both pointers are taken before the release, so the comparisons after the second load show that
  // the same objects are still in use.
  TLSL::TLSerializeLightLoader* loader = manager->GetLoader();
  VaRerezEvaluationStack* stack = manager->GetEvaluationStack();
  ASSERT_NE(nullptr, loader);
  ASSERT_NE(nullptr, stack);
  VaRerezManagerImpl::ReleaseProject(a);
  EXPECT_EQ(0, manager->GetProjectCount());
  EXPECT_TRUE(VaRerezManagerImpl::FindProjectWithMap(7).IsNone());
  const VaRerezProjectImage again = Load(manager_test::kSecond);
  ASSERT_TRUE(again);
  EXPECT_EQ(1, manager->GetProjectCount());
  EXPECT_EQ(loader, manager->GetLoader());
  EXPECT_EQ(stack, manager->GetEvaluationStack());
}

TEST_F(VaRerezManager, ReleasingAnUnknownImageDoesNothing) {
  const VaRerezProjectImage a = Load(manager_test::kFirst);
  VaRerezManagerImpl::ReleaseProject(VaRerezProjectImage());
  VaRerezManagerImpl::ReleaseProject(a);
  VaRerezManagerImpl::ReleaseProject(a);  // no longer registered
  EXPECT_EQ(0, VaRerezManagerImpl::GetInstance()->GetProjectCount());
}

TEST_F(VaRerezManager, ADamagedImageIsRefusedAndRegistersNothing) {
  // This good image stays registered although its handle is dropped at once, which is why the
  // final count is 1 and not 0.
  ASSERT_TRUE(Load(manager_test::kFirst));
  struct Case {
    const char* text;
    tl_int32 fault;
  } cases[] = {
      {"map 1\nstate s\nentry 9 : 1\n", kVaRerezEventKindUnknown},
      {"map 1\nstate s\ngo t\ntransition t none\nwhen raw 40 40 a1\n", kVaRerezExpressionResultCount},
      {"map 1\ninitial none\nstate s\n", kVaRerezInitialStateNone},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Load(c.text).IsNone()) << c.text;
    EXPECT_EQ(c.fault, check.fault) << c.text;
  }
  // Half a container already fails in the loader, so the fault is the general "not loaded" one and
  // not a fault in some record.
  std::vector<std::uint8_t> bytes = vrztest::Assemble(manager_test::kSecond).image;
  bytes.resize(bytes.size() / 2);
  TLIO::TLMemoryInputStream in(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  EXPECT_TRUE(VaRerezManagerImpl::LoadProject(TLGetDefaultHeap(), &in, &check).IsNone());
  EXPECT_EQ(kVaRerezImageNotLoaded, check.fault);
  EXPECT_EQ(1, VaRerezManagerImpl::GetInstance()->GetProjectCount());
}

TEST_F(VaRerezManager, FindsTheImageOfAMachineByItsMap) {
  const VaRerezProjectImage a = Load(manager_test::kFirst);
  const VaRerezProjectImage b = Load(manager_test::kSecond);
  vrztest::MachinePtr inB = Start(b, 7);
  // Both machines run map 7, so the map id alone could not tell their images apart.
  vrztest::MachinePtr inA = Start(a, 7);
  VaRerezManagerImpl* manager = VaRerezManagerImpl::GetInstance();
  EXPECT_TRUE(manager->FindProjectOfMachine(inB.get()) == b);
  EXPECT_TRUE(manager->FindProjectOfMachine(inA.get()) == a);
  EXPECT_TRUE(manager->FindProjectOfMachine(nullptr).IsNone());
  // A machine of B spawning map 7 finds B's own map 7 before A's.
  vrztest::MachinePtr spawner = Start(b, 9);
  // The entry event of b1 is still pending after Start, so this first step runs it and creates the
  // child.
  spawner->Step(0);
  ASSERT_NE(nullptr, spawner->GetChild());
  EXPECT_TRUE(manager->FindProjectOfMachine(spawner->GetChild()) == b);
}

TEST_F(VaRerezManager, TheInstanceIsOneAcrossThreads) {
  VaRerezManagerImpl* seen[4] = {};
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, and the slots are read after every join.
  for (auto& s : seen) threads.emplace_back([&s] { s = VaRerezManagerImpl::GetInstance(); });
  for (auto& t : threads) t.join();
  for (auto* s : seen) EXPECT_EQ(VaRerezManagerImpl::GetInstance(), s);
}
