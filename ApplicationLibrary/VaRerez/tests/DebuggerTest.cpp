/*
 * Checks the tie between machines and debuggers: attaching and numbering, detaching from either
 * side, and the reports a log debugger makes about transitions. Reports need debug information
 * whose project key matches the machine's image, so the project text and Source use the same key
 * of 0x11 bytes and the same map 7. The information arrives in two ways. Attaching a machine
 * borrows it from the shared registry until the detach, while LoadDebugInfo reads it from a stream
 * and keeps it until the next load. ReportingDebugger stores what its base class passes to the
 * report methods, and the tests compare that record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/VaRerez/VaRerezDebugger.h"
#include "ApplicationLibrary/VaRerez/tests/DebugInfoTestSupport.h"
#include "ApplicationLibrary/VaRerez/tests/MachineTestSupport.h"

using namespace VaRerez;

namespace debugger_test {

using vrztest::MachinePtr;

// A log debugger that records its reports.
class ReportingDebugger : public VaRerezLogDebugger {
 public:
  using VaRerezLogDebugger::VaRerezLogDebugger;
  void ReportTransition(detail::VaRerezMachineImpl*, tl_int32 source, const tl_wchar* sourceName, tl_int32 target,
                        const tl_wchar* targetName) override {
    transitions.push_back(std::to_string(source) + ":" + Narrow(sourceName) + "->" + std::to_string(target) + ":" +
                          Narrow(targetName));
  }
  // The base class asks this for a reported transition and goes on to ReportConditionTrace only if
  // the answer is true.
  bool WantsConditionTrace(detail::VaRerezMachineImpl*, tl_int32, const tl_wchar*, tl_int32,
                           const tl_wchar*) override {
    return wantTrace;
  }
  void ReportConditionTrace(detail::VaRerezMachineImpl*, tl_int32, const tl_wchar*, tl_int32, const tl_wchar*,
                            const tl_wchar* const* lines, tl_int32 count) override {
    traceCount = count;
    // Only the newest trace is kept, whereas transitions pile up. traceCount starts at -1, so a
    // trace that was never reported differs from one with 0 lines.
    traceLines.clear();
    for (tl_int32 i = 0; i < count; ++i) traceLines.push_back(Narrow(lines[i]));
  }
  // Cuts each character down to a char, which suits the plain ASCII names used here. A null text
  // gives an empty string.
  static std::string Narrow(const tl_wchar* text) {
    std::string s;
    for (; text && *text; ++text) s += static_cast<char>(*text);
    return s;
  }
  bool wantTrace = false;
  std::vector<std::string> transitions;
  std::vector<std::string> traceLines;
  tl_int32 traceCount = -1;
};

// State idle has index 0 and run has index 1, joined by the one transition t. Its condition asks
// the environment for function 12 with the argument 3 and compares the answer with 1.
const char kProject[] =
    "key 11111111111111111111111111111111\nmap 7\nstate idle\ngo t\nstate run\n"
    "transition t run\nwhen 12 3 env1 1 ==\n";

// The names match the project by number: in map 7, state 0 uses name 0, "idle", and state 1 uses
// name 1, "run".
gwtools::VaRerezDebugSource Source() {
  gwtools::VaRerezDebugSource s;
  s.projectKey.fill(0x11);
  s.names = {u"idle", u"run"};
  gwtools::VaRerezDebugSource::MapInfo map;
  map.map = {7, 0};
  map.states = {{0, {0}, {}}, {1, {1}, {}}};
  s.maps.push_back(map);
  return s;
}

class Debugger : public vrztest::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    image_ = Load(kProject);
    ASSERT_FALSE(image_.IsNone());
  }
  // The order matters: machines run on the image's data, so they go before the project is
  // released, and the manager goes last.
  void TearDown() override {
    machines_.clear();
    detail::VaRerezManagerImpl::ReleaseProject(image_);
    ManagerTest::TearDown();
  }
  detail::VaRerezMachineImpl* Make() {
    // The false leaves the entry events out. The raw pointer returned stays good as machines_
    // grows, since the vector moves the owners and not the machines.
    machines_.push_back(Start(image_, 7, false));
    return machines_.back().get();
  }
  VaRerezTransitionRecord TheTransition() const { return image_.GetMap(0).GetState(0).GetTransition(0); }
  VaRerezStateRecord Run() const { return image_.GetMap(0).GetState(1); }

  VaRerezProjectImage image_;
  std::vector<MachinePtr> machines_;
};

TEST_F(Debugger, DebugNumbersAreTheFirstFreeFromTheNextNumber) {
  VaRerezDebugger debugger;
  detail::VaRerezMachineImpl* a = Make();
  detail::VaRerezMachineImpl* b = Make();
  detail::VaRerezMachineImpl* c = Make();
  for (auto* m : {a, b, c}) m->SetDebugger(&debugger, nullptr);
  EXPECT_EQ(0, a->GetDebuggerIndex());
  EXPECT_EQ(1, b->GetDebuggerIndex());
  EXPECT_EQ(2, c->GetDebuggerIndex());
  b->SetDebugger(nullptr, nullptr);
  EXPECT_EQ(-1, b->GetDebuggerIndex());
  EXPECT_EQ(2, debugger.GetMachineCount());
  // Number 1 became free when b was detached, yet the new machine gets 3: the search starts at the
  // next number, not at the lowest free one.
  Make()->SetDebugger(&debugger, nullptr);
  EXPECT_EQ(3, machines_.back()->GetDebuggerIndex());

  // Attaching twice lists once; detaching one not listed changes nothing.
  debugger.Attach(a, nullptr);
  EXPECT_EQ(3, debugger.GetMachineCount());
  EXPECT_EQ(0, a->GetDebuggerIndex());
  // b was detached above, and the second call attaches no machine at all, so the list still holds
  // a, c and the machine made last.
  debugger.Detach(b);
  debugger.Attach(nullptr, nullptr);
  EXPECT_EQ(3, debugger.GetMachineCount());
}

TEST_F(Debugger, NumbersGoOnPastTenAndWrapOnlyAtExactlyTen) {
  VaRerezDebugger debugger;
  // The machines with 0 to 9 are still attached when the eleventh arrives, so it gets 10 and not a
  // number already held.
  for (int i = 0; i < 12; ++i) Make()->SetDebugger(&debugger, nullptr);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(i, machines_[static_cast<std::size_t>(i)]->GetDebuggerIndex());
  // A fresh debugger at 10 starts again at 0.
  VaRerezDebugger other;
  // No machine is attached to this debugger, which leaves 0 free for the eleventh call.
  for (int i = 0; i < 10; ++i) other.NextDebugNumber();
  EXPECT_EQ(0, other.NextDebugNumber());
}

TEST_F(Debugger, DetachAllAndDestructionLeaveNoMachineWithTheDebugger) {
  detail::VaRerezMachineImpl* a = Make();
  detail::VaRerezMachineImpl* b = Make();
  {
    VaRerezDebugger debugger;
    a->SetDebugger(&debugger, nullptr);
    b->SetDebugger(&debugger, nullptr);
    // DetachAll has to clear both sides: the debugger's list, and each machine's pointer and
    // index.
    debugger.DetachAll();
    for (auto* m : {a, b}) {
      EXPECT_EQ(nullptr, m->GetDebugger());
      EXPECT_EQ(-1, m->GetDebuggerIndex());
    }
    EXPECT_EQ(0, debugger.GetMachineCount());
    // Attached again so that the destructor has a machine to detach and is tested apart from
    // DetachAll.
    a->SetDebugger(&debugger, nullptr);
  }
  // The destroyed debugger detached a, so destroying a later calls nothing.
  EXPECT_EQ(nullptr, a->GetDebugger());
  {
    ReportingDebugger log;
    a->SetDebugger(&log, nullptr);
    b->SetDebugger(&log, nullptr);
    EXPECT_EQ(2, log.GetMachineCount());
    log.DetachAll();
    EXPECT_EQ(0, log.GetMachineCount());
    EXPECT_EQ(nullptr, b->GetDebugger());
    // The same for a log debugger: b is still attached when log is destroyed.
    b->SetDebugger(&log, nullptr);
  }
  EXPECT_EQ(nullptr, b->GetDebugger());
}

TEST_F(Debugger, WithoutRegisteredInformationNothingIsReported) {
  ReportingDebugger log;
  log.wantTrace = true;
  detail::VaRerezMachineImpl* m = Make();
  m->SetDebugger(&log, nullptr);
  EXPECT_FALSE(log.HasDebugInfo());
  EXPECT_FALSE(log.MatchesDebugInfo(m));
  // OnTransition answers true even when it has nothing to report, so a caller cannot tell from the
  // result whether a report was made.
  EXPECT_TRUE(log.OnTransition(m, Run(), TheTransition()));
  EXPECT_TRUE(log.transitions.empty());
  // Wanting a trace is not enough; without information the question is not followed by a report.
  EXPECT_EQ(-1, log.traceCount);
  EXPECT_FALSE(log.AcquireDebugInfo(VaRerezProjectImage()));
}

TEST_F(Debugger, BorrowedInformationNamesStatesAndTracesTheCondition) {
  vrzdebugtest::LoadedDebugInfo loaded(gwtools::WriteVaRerezDebugInfo(Source()));
  ASSERT_NE(nullptr, loaded.block);
  VaRerezDebugInfoRegistry* registry = VaRerezDebugInfoRegistry::GetInstance();
  // Registering comes before SetDebugger because attaching is the moment at which the debugger
  // looks for information with the machine's key.
  registry->Register(loaded.Info());
  {
    ReportingDebugger log;
    detail::VaRerezMachineImpl* m = Make();
    m->SetDebugger(&log, nullptr);
    ASSERT_TRUE(log.HasDebugInfo());
    EXPECT_TRUE(log.IsBorrowed());
    EXPECT_EQ(1, registry->GetUseCount(loaded.Info()));
    EXPECT_TRUE(log.MatchesDebugInfo(m));
    // No number is given here, unlike with the plain VaRerezDebugger in the tests above.
    EXPECT_EQ(-1, m->GetDebuggerIndex());

    // With the answer 5 the condition "== 1" is false, yet the transition is reported:
    // OnTransition takes it as given and does not decide whether it fires.
    environment.answer = [](const VaRerezEnvironmentQuery&) { return VaRerezValue(5); };
    EXPECT_TRUE(log.OnTransition(m, Run(), TheTransition()));
    EXPECT_EQ((std::vector<std::string>{"0:idle->1:run"}), log.transitions);
    EXPECT_EQ(-1, log.traceCount);
    log.wantTrace = true;
    EXPECT_TRUE(log.OnTransition(m, Run(), TheTransition()));
    // One line for the condition with its calls written out, then one for the value the
    // environment call gave.
    EXPECT_EQ(2, log.traceCount);
    EXPECT_EQ((std::vector<std::string>{"env(12, 3) == 1", "env(12, 3) = 5"}), log.traceLines);
    // A state outside the map: index -1, no name.
    EXPECT_TRUE(log.OnTransition(m, VaRerezStateRecord(), TheTransition()));
    EXPECT_EQ("0:idle->-1:", log.transitions.back());

    // The next detach gives the information back; the next attach borrows it again.
    m->SetDebugger(nullptr, nullptr);
    EXPECT_FALSE(log.HasDebugInfo());
    EXPECT_EQ(0, registry->GetUseCount(loaded.Info()));
    m->SetDebugger(&log, nullptr);
    EXPECT_EQ(1, registry->GetUseCount(loaded.Info()));
  }
  // m was still attached when log was destroyed, so the destructor gave the information back.
  EXPECT_EQ(0, registry->GetUseCount(loaded.Info()));
  // This must come before loaded frees its block at the end of the test.
  registry->Unregister(loaded.Info());
}

TEST_F(Debugger, LoadedInformationStaysUntilReplaced) {
  const std::vector<std::uint8_t> file = gwtools::WriteVaRerezDebugInfo(Source());
  ReportingDebugger log;
  TLIO::TLMemoryInputStream in(file.data(), static_cast<tl_uint32>(file.size()));
  log.LoadDebugInfo(&in, nullptr);
  ASSERT_TRUE(log.HasDebugInfo());
  EXPECT_FALSE(log.IsBorrowed());
  detail::VaRerezMachineImpl* m = Make();
  // Nothing is registered here, so the match below comes from the loaded information, which
  // attaching leaves in place.
  m->SetDebugger(&log, nullptr);
  EXPECT_TRUE(log.MatchesDebugInfo(m));
  m->SetDebugger(nullptr, nullptr);
  // Loaded information survives the detach, where borrowed information would have been given back.
  EXPECT_TRUE(log.HasDebugInfo());
  TLString name(TLGetDefaultHeap());
  log.StateName(7, 1, name);
  EXPECT_EQ(u"run", std::u16string(name.c_str()));

  // A damaged file leaves the debugger without names.
  const std::vector<std::uint8_t> damaged(file.begin(), file.begin() + 40);
  TLIO::TLMemoryInputStream bad(damaged.data(), static_cast<tl_uint32>(damaged.size()));
  log.LoadDebugInfo(&bad, nullptr);
  // A failed load also drops the information that was there before, so the old names are not kept
  // as a fallback.
  EXPECT_FALSE(log.HasDebugInfo());
  EXPECT_TRUE(log.OnTransition(m, Run(), TheTransition()));
  EXPECT_TRUE(log.transitions.empty());
}

}  // namespace debugger_test
