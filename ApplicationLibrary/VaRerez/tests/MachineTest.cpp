/*
 * Runs whole projects through machines and compares what comes out: states, raised events,
 * environment calls and debugger attachments. A test assembles a project from text, starts a
 * machine on one of its maps and calls Step; the fixture's listener logs events as "id(arguments)"
 * and its environment logs the queries. Within a cycle, pending entry events come first and
 * transitions are tested next. A transition that fires runs the exit, pass and entry events, and
 * the while events of the state then current close the cycle. Children and callees are machines of
 * their own, stepped by the machine that made them. Most expected lists depend on this order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "ApplicationLibrary/VaRerez/tests/MachineTestSupport.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

using namespace VaRerez;
using vrztest::MachinePtr;
using vrztest::VaRerezMachineImpl;
using vrztest::VaRerezManagerImpl;

namespace machine_test {

// The state callback is a plain function that gets only the machine, so its count has to be
// global. SetUp sets it back to 0 for each test.
int gStateChanges = 0;
void CountStateChange(VaRerezMachine*) { ++gStateChanges; }

// The chain of children (or callees) below a machine.
int ChainLength(VaRerezMachineImpl* machine, bool callees) {
  // The machine itself is not counted, so a chain of kMostNesting machines gives kMostNesting - 1.
  int n = 0;
  for (VaRerezMachineImpl* m = callees ? machine->GetCallee() : machine->GetChild(); m;
       m = callees ? m->GetCallee() : m->GetChild()) {
    ++n;
  }
  return n;
}

}  // namespace machine_test

class VaRerezMachineTest : public vrztest::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    machine_test::gStateChanges = 0;
  }
  typedef std::vector<std::string> Lines;
};

TEST_F(VaRerezMachineTest, EntryEventsWaitForTheFirstStep) {
  const VaRerezProjectImage image = Load("map 1\nstate a\nentry External 10\nwhile External 20\n");
  ASSERT_TRUE(image);
  // Started with false, a machine treats its first state as already entered: event 10 is not
  // raised, and the step shows just the while event.
  MachinePtr quiet = Start(image, 1, false);
  quiet->Step(1);
  EXPECT_EQ(Lines({"20()"}), listener.events);
  listener.events.clear();
  MachinePtr pending = Start(image, 1, true);
  // Step(0) runs no cycle but still raises pending entry events, and does so once: the second
  // Step(0) adds nothing.
  EXPECT_TRUE(pending->Step(0));
  EXPECT_EQ(Lines({"10()"}), listener.events);
  pending->Step(0);
  pending->Step(1);
  EXPECT_EQ(Lines({"10()", "20()"}), listener.events);
  // The project has no map 2, so no machine is made.
  EXPECT_EQ(nullptr, VaRerezMachineImpl::CreateMachineForMap(image, 2, nullptr, true));
}

TEST_F(VaRerezMachineTest, StepMinusOneFollowsAChainOneStatePerCycle) {
  const VaRerezProjectImage image = Load(
      "map 1\nstate a\ngo ab\nwhile External 1\nstate b\ngo bc\nwhile External 1\nstate c\ngo cd\n"
      "while External 1\nstate d\ngo never\nwhile External 1\n"
      "transition ab b\ntransition bc c\ntransition cd d\ntransition never a\nwhen 0\n");
  MachinePtr m = Start(image, 1);
  m->SetStateCallback(&machine_test::CountStateChange);
  // Step(-1) goes on while transitions fire: a to b, b to c and c to d, each cycle ending with the
  // new state's while event.
  EXPECT_TRUE(m->Step(-1));
  EXPECT_EQ(3, machine_test::gStateChanges);
  EXPECT_EQ(4, listener.Count("1()"));  // the fourth cycle fires nothing and ends the step
  EXPECT_EQ(3, VaRerezMachineImpl::GetCurrentStateId(m.get()));
  // d still has a transition, and that counts as running even though its condition is the constant
  // 0.
  EXPECT_TRUE(m->IsRunning());
  // Counts of 0 and below -1 run no cycle.
  m->Step(-2);
  m->Step(0);
  EXPECT_EQ(4, listener.Count("1()"));
}

TEST_F(VaRerezMachineTest, StepMinusOneOnACycleStopsAtItsBound) {
  const VaRerezProjectImage image = Load("map 1\nstate a\ngo ab\nstate b\ngo ba\ntransition ab b\ntransition ba a\n");
  MachinePtr m = Start(image, 1);
  m->SetStateCallback(&machine_test::CountStateChange);
  EXPECT_TRUE(m->Step(-1));
  // A transition fires in every cycle here, so the step would not end by itself; the bound on
  // cycles ends it.
  EXPECT_EQ(VaRerezMachineImpl::kMostCyclesPerStep, machine_test::gStateChanges);
  machine_test::gStateChanges = 0;
  // A positive count is exact: three cycles run although more transitions could fire.
  m->Step(3);
  EXPECT_EQ(3, machine_test::gStateChanges);
}

TEST_F(VaRerezMachineTest, TransitionsFireOnTheirIntegerTruth) {
  const VaRerezProjectImage image = Load(
      "map 1\nstate a\ngo t1\ngo t2\ngo t3\nstate b\nstate c\nstate d\n"
      "transition t1 b\nwhen f32:0.9\ntransition t2 c\nwhen f32:-1.5\ntransition t3 d\nwhen 5 env0\n");
  MachinePtr m = Start(image, 1);
  EXPECT_TRUE(m->IsRunning());
  m->Step(1);
  // 0.9 is cut to 0 and fails, while -1.5 is cut to -1, which is not zero, so t2 wins and leads to
  // c.
  EXPECT_EQ(2, VaRerezMachineImpl::GetCurrentStateId(m.get()));
  EXPECT_TRUE(environment.calls.empty());  // conditions after the winner are not evaluated
  // c has no outgoing transitions.
  EXPECT_FALSE(m->IsRunning());
}

TEST_F(VaRerezMachineTest, OnlyTheWinningSubTransitionsPassEventsRun) {
  const VaRerezProjectImage image = Load(
      "map 1\nstate a\ngo parent\nexit External 1\nstate b\nstate c\nentry External 5\n"
      "transition parent none\npass External 2\nsub s1\nsub s2\n"
      "transition s1 b\nwhen 0\npass External 3\ntransition s2 c\npass External 4\n");
  MachinePtr m = Start(image, 1, false);
  m->Step(1);
  // The parent groups s1 and s2. s1 fails on its 0, s2 has no condition and wins, so events 2 and
  // 3 are missing: neither the parent nor the losing sub-transition runs its pass events.
  EXPECT_EQ(Lines({"1()", "4()", "5()"}), listener.events);
  EXPECT_EQ(2, VaRerezMachineImpl::GetCurrentStateId(m.get()));
}

TEST_F(VaRerezMachineTest, ATransitionWithoutTargetReentersTheState) {
  const VaRerezProjectImage image = Load(
      "map 1\nstate a\ngo self\nentry External 10\nexit External 11\nwhile External 13\n"
      "transition self none\npass External 12\n");
  MachinePtr m = Start(image, 1, false);
  m->SetStateCallback(&machine_test::CountStateChange);
  m->Step(1);
  // The state is left and entered again in full, and the callback counts this as a change although
  // the index stays the same.
  EXPECT_EQ(Lines({"11()", "12()", "10()", "13()"}), listener.events);
  EXPECT_EQ(1, machine_test::gStateChanges);
}

TEST_F(VaRerezMachineTest, EventPhasesFollowTheEventLists) {
  const VaRerezProjectImage image = Load(
      "map 1\nstate a\ngo t\nentry External 0 : 0 env0\nexit External 1 : 0 env0\nwhile External 2 : 0 env0\n"
      "state b\ntransition t b\npass External 3 : 0 env0\n");
  std::vector<tl_int32> phases;
  environment.answer = [&](const VaRerezEnvironmentQuery&) { return VaRerezValue(0); };
  // Reads the phase at the moment an event is delivered; after the step it would be back at 3.
  struct PhaseListener : VaRerezEventListener {
    std::vector<tl_int32>* phases;
    void OnEvent(const detail::VaRerezExternalEventTemp&, VaRerezMachine* sender) override {
      phases->push_back(sender->GetEventPhase());
    }
  } phaseListener;
  phaseListener.phases = &phases;
  MachinePtr m = Start(image, 1);
  m->AddEventListener(&phaseListener);
  EXPECT_EQ(3, m->GetEventPhase());
  m->Step(1);
  // Entry events run in phase 0, exit events in 1 and pass events in 3, which is also the value
  // outside a step. Event 2 is absent because the transition leaves a before its while events get
  // a turn.
  EXPECT_EQ(std::vector<tl_int32>({0, 1, 3}), phases);
  EXPECT_EQ(3, m->GetEventPhase());
}

TEST_F(VaRerezMachineTest, ACalleeStepsFromTheNextCycleUntilItHasAResult) {
  const VaRerezProjectImage image = Load(
      "map 1\nstate s\ngo done\nwhile Call 8 : 42 , \"x\"\nstate end\nentry External 2 : result\n"
      "transition done end\nwhen result 5 ==\n"
      "map 8\nstate c\nentry External 80 : 0 arg , 1 arg , 2 arg\nwhile SetResult : 5\nwhile External 81\n");
  MachinePtr m = Start(image, 1);
  m->Step(1);
  // The while event at the end of the first cycle only makes the callee. It is not stepped until
  // the caller's next cycle, so it has logged nothing and has no result yet.
  ASSERT_NE(nullptr, m->GetCallee());
  EXPECT_TRUE(listener.events.empty());
  EXPECT_EQ(VaRerezMachineImpl::kNoResult, m->GetCalleeResult().GetInt());
  // Now the callee raises its entry event and then runs its while events in list order. Two
  // arguments were given, so the third reads as 0.
  m->Step(1);
  EXPECT_EQ(Lines({"80(i:42, s:x, i:0)", "81()"}), listener.events);
  EXPECT_EQ(5, m->GetCalleeResult().GetInt());
  // The caller stayed in s during the cycle that produced the result; the condition "result 5 =="
  // fires one cycle later.
  m->Step(1);
  EXPECT_EQ(1, VaRerezMachineImpl::GetCurrentStateId(m.get()));
  EXPECT_EQ(nullptr, m->GetCallee());
  // The new state's entry ran after the callee was gone: result reads "no result".
  EXPECT_EQ(Lines({"80(i:42, s:x, i:0)", "81()", "2(i:2147483647)"}), listener.events);
}

TEST_F(VaRerezMachineTest, AMachineWithAResultEntersStatesSilently) {
  const VaRerezProjectImage image =
      Load("map 1\nstate a\ngo t\nentry SetResult : 5\nstate b\nentry External 9\nwhile External 8\ntransition t b\n");
  MachinePtr m = Start(image, 1);
  m->Step(1);
  // The entry event of a sets the result before the transition is tested. The machine still moves
  // to b, but event 9 is left out, while b's while event 8 runs as usual.
  EXPECT_TRUE(m->HasResult());
  EXPECT_EQ(5, m->GetResult().GetInt());
  EXPECT_EQ(Lines({"8()"}), listener.events);
}

TEST_F(VaRerezMachineTest, SetCurrentStateIndexChecksItsRange) {
  const VaRerezProjectImage image =
      Load("map 1\nstate a\nentry External 1\nexit External 2\nstate b\nentry External 3\nstate c\n");
  MachinePtr m = Start(image, 1);
  // Three states allow the indexes 0 to 2. A refused index must not raise the exit event either,
  // hence the empty list.
  EXPECT_FALSE(VaRerezMachineImpl::SetCurrentStateIndex(m.get(), 3));  // the state count
  EXPECT_FALSE(VaRerezMachineImpl::SetCurrentStateIndex(m.get(), -1));
  EXPECT_TRUE(listener.events.empty());
  // Setting a state runs the old state's exit and the new state's entry events at once, without
  // waiting for a step. The entry event of a, still pending, is not made up for.
  EXPECT_TRUE(VaRerezMachineImpl::SetCurrentStateIndex(m.get(), 1));
  EXPECT_EQ(Lines({"2()", "3()"}), listener.events);
  m->Step(0);  // entry still pending: the new state's entry runs again
  EXPECT_EQ(Lines({"2()", "3()", "3()"}), listener.events);
  EXPECT_TRUE(VaRerezMachineImpl::SetCurrentStateIndex(m.get(), 2));
  EXPECT_EQ(2, VaRerezMachineImpl::GetCurrentStateId(m.get()));
  // Without a machine the answer is -1.
  EXPECT_EQ(-1, VaRerezMachineImpl::GetCurrentStateId(nullptr));
}

TEST_F(VaRerezMachineTest, RegistersKeepToTheirEightValues) {
  const VaRerezProjectImage image = Load(
      "map 1\nstate a\nentry RegisterSet : 9 , 5\nentry RegisterSet : -1 , 5\nentry RegisterSet : 2 , \"x\"\n"
      "entry RegisterSet : f32:3.9 , 7\nwhile External 1 : 2 reg , 3 reg , 9 reg , -1 reg , i32:4294967 8 * reg\n");
  MachinePtr m = Start(image, 1);
  m->Step(1);
  // Writes to 9 and -1 are dropped, and 3.9 is cut to register 3. Reading 2 and 3 finds "x" and 7;
  // the indexes 9, -1 and 4294967 * 8 lie outside 0 to 7 and read as 0.
  EXPECT_EQ(Lines({"1(s:x, i:7, i:0, i:0, i:0)"}), listener.events);
  EXPECT_EQ(8, m->GetRegisters().GetCount());
}

TEST_F(VaRerezMachineTest, EnvironmentCallsCarryTheIdAndSevenArguments) {
  const VaRerezProjectImage image = Load(
      "map 1\nstate a\nentry External 1 : 5 10 20 env2\nentry External 2 : f32:3.7 env0\n"
      "entry External 3 : \"s\" 1.5 env1\nentry External 4 : 1 2 3 4 5 6 7 8 env7\n");
  environment.answer = [](const VaRerezEnvironmentQuery& call) { return VaRerezValue(call.GetFunctionId() * 100); };
  MachinePtr m = Start(image, 1);
  m->Step(0);
  // The first value is the function id and the number after env counts the rest, so "5 10 20 env2"
  // is logged as function 5 with three values, the id included. An id of 3.7 is cut to 3, and a
  // string used as id gives 0.
  EXPECT_EQ(Lines({"5/3(i:10, i:20)", "3/1()", "0/2(f:1.5)", "1/8(i:2, i:3, i:4, i:5, i:6, i:7, i:8)"}),
            environment.calls);
  EXPECT_EQ(Lines({"1(i:500)", "2(i:300)", "3(i:0)", "4(i:100)"}), listener.events);
  listener.events.clear();
  // With no environment set, a call yields 0 as a float. Setting the state that is already current
  // runs its entry events again, which is what raises event 1 here.
  m->SetEnvironment(nullptr);
  VaRerezMachineImpl::SetCurrentStateIndex(m.get(), 0);
  EXPECT_EQ("1(f:0)", listener.events.at(0));
}

TEST_F(VaRerezMachineTest, AConditionalEventChecksItsConditionFirst) {
  const VaRerezProjectImage image =
      Load("map 1\nstate a\nentry ConditionalExternal 5 : 0 , 1 env0\nentry ConditionalExternal 6 : 1 , 2 env0 , 7\n");
  MachinePtr m = Start(image, 1);
  m->Step(0);
  // The first argument is the condition and is not passed on: event 6 delivers only the
  // environment's 0 and the 7. Event 5 fails on its 0, and its "1 env0" is not evaluated, so a
  // single query is logged.
  EXPECT_EQ(Lines({"6(i:0, i:7)"}), listener.events);
  EXPECT_EQ(Lines({"2/1()"}), environment.calls);
}

TEST_F(VaRerezMachineTest, AnUnknownEventKindPanics) {
  const gwtools::VaRerezAssembly assembly = vrztest::Assemble("map 1\nstate a\nentry 9 : 1\n");
  // Loads the image without the verifying reader, since event kind 9 would not get past it, to
  // reach the machine's own check.
  TLSL::TLSerializeLightLoader loader(TLGetDefaultHeap(), 1, 1, kVaRerezImageLayoutCount);
  VaRerezRegisterImageLayouts(&loader);
  TLIO::TLMemoryInputStream in(assembly.image.data(), static_cast<tl_uint32>(assembly.image.size()));
  void* block = loader.LoadObject(TLGetDefaultHeap(), VaRerezImageLayoutKey(kVaRerezProjectImageLayout), &in);
  ASSERT_NE(nullptr, block);  // the light loader takes it; only the verifier would refuse it
  {
    MachinePtr m(VaRerezMachineImpl::CreateMachineForMap(VaRerezProjectImage(block), 1, nullptr, true));
    ASSERT_NE(nullptr, m);
    EXPECT_EQ("logic error: invalid event type", gwtest::PanicText([&] { m->Step(0); }));
  }
  // The machine works on this block, so the block is freed only after the inner scope has
  // destroyed the machine.
  TLDeallocateToHeap(block, TLGetDefaultHeap());
}

TEST_F(VaRerezMachineTest, ChildEventsReachTheParentAndItsListeners) {
  const VaRerezProjectImage image = Load(
      "map 1\nstate p\nentry SpawnChild 2\ngo t\nwhile KillChild\nstate q\ntransition t q\nwhen 9 env0\n"
      "map 2\nstate c\nwhile External 77\n");
  MachinePtr m = Start(image, 1);
  std::vector<int> received;
  // The transition's condition calls the environment, which makes this a probe that runs while
  // transitions are tested. -1 would mean that nothing had been received by then.
  environment.answer = [&](const VaRerezEnvironmentQuery&) {
    received.push_back(m->GetReceivedEventCount() ? *m->GetReceivedEvent(0) : -1);
    return VaRerezValue(0);
  };
  // One cycle covers it all: the entry event spawns the child, the child steps and raises 77, the
  // transition is tested, and the while event kills the child.
  m->Step(1);
  EXPECT_EQ(Lines({"77()"}), listener.events);
  EXPECT_EQ(std::vector<int>({77}), received);  // present while transitions are tested
  EXPECT_EQ(0, m->GetReceivedEventCount());     // gone before the while events
  EXPECT_EQ(nullptr, m->GetChild());            // killed by the while event
  ASSERT_EQ(1u, listener.senders.size());
  // The parent's listener hears the event, but the sender is the child.
  EXPECT_NE(m.get(), listener.senders[0]);
}

TEST_F(VaRerezMachineTest, ListenersAreRemovedOneOccurrenceAtATime) {
  const VaRerezProjectImage image = Load("map 1\nstate a\nwhile External 1\n");
  vrztest::RecordingListener other;
  MachinePtr m = Start(image, 1);
  m->AddEventListener(&other);
  // The fixture's listener was there from the start, so it is now listed twice, with other in
  // between. Removing it takes the first occurrence, which puts other at index 0 and leaves one
  // entry to hear the event.
  m->AddEventListener(&listener);
  m->RemoveEventListener(&listener);
  // An address that was never added removes nothing.
  m->RemoveEventListener(reinterpret_cast<VaRerezEventListener*>(&environment));
  m->Step(1);
  EXPECT_EQ(1u, listener.events.size());
  EXPECT_EQ(1u, other.events.size());
  EXPECT_EQ(&other, m->GetListener(0));
}

TEST_F(VaRerezMachineTest, SpawnAndCallChainsStopAtTheirBound) {
  const VaRerezProjectImage image = Load("map 1\nstate a\nentry SpawnChild 1\nmap 2\nstate b\nentry Call 2\n");
  MachinePtr spawner = Start(image, 1);
  // Each new child runs its own entry event within the same step and spawns the next, so one step
  // builds the chain up to its bound.
  spawner->Step(1);
  EXPECT_EQ(VaRerezMachineImpl::kMostNesting - 1, machine_test::ChainLength(spawner.get(), false));
  MachinePtr caller = Start(image, 2);
  // A callee waits for its caller's next cycle, so this chain grows over several steps. The loop
  // runs longer than the bound needs, to show that the growth has stopped.
  for (int i = 0; i < 2 * VaRerezMachineImpl::kMostNesting + 4; ++i) caller->Step(1);
  EXPECT_EQ(VaRerezMachineImpl::kMostNesting - 1, machine_test::ChainLength(caller.get(), true));
}

TEST_F(VaRerezMachineTest, MachinesAttachToDebuggers) {
  const VaRerezProjectImage image = Load("map 1\nstate a\nwhile Call 2\nmap 2\nstate b\n");
  // Declared before the machines, so they are destroyed first and can still detach from it.
  vrztest::RecordingDebugger debugger;
  MachinePtr first = Start(image, 1);
  MachinePtr second = Start(image, 1);
  first->SetDebugger(&debugger, nullptr);
  second->SetDebugger(&debugger, nullptr);
  // Without a name of their own, machines get numbered ones in the order in which they attach.
  EXPECT_EQ(Lines({"DebuggerInstance0", "DebuggerInstance1"}), debugger.names);
  // Given the debugger it already has, a machine stays attached.
  first->SetDebugger(&debugger, u"again");
  EXPECT_TRUE(debugger.Lists(first.get()));
  EXPECT_EQ(&debugger, first->GetDebugger());
  EXPECT_EQ(0, debugger.detaches);
  // A callee joins its caller's debugger unnamed.
  first->Step(1);
  ASSERT_NE(nullptr, first->GetCallee());
  EXPECT_EQ(1, debugger.unnamed);
  EXPECT_TRUE(debugger.Lists(first->GetCallee()));
  EXPECT_EQ(&debugger, first->GetCallee()->GetDebugger());
  // Destruction detaches (the callee with its caller).
  first.reset();
  EXPECT_EQ(2u, debugger.names.size());
  // Just second is left: first is gone and took its callee with it.
  EXPECT_EQ(1u, debugger.attached.size());
  second->SetDebugger(nullptr, nullptr);
  EXPECT_TRUE(debugger.attached.empty());
  EXPECT_EQ(nullptr, second->GetDebugger());
  // The image's debugger reaches every machine made from it afterwards.
  VaRerezManagerImpl::GetInstance()->SetProjectDebugger(image, &debugger);
  // Attached while it is being made, without a SetDebugger call. The numbering goes on at 2
  // although the earlier machines have left.
  MachinePtr third = Start(image, 1);
  EXPECT_TRUE(debugger.Lists(third.get()));
  EXPECT_EQ("DebuggerInstance2", debugger.names.back());
}

TEST_F(VaRerezMachineTest, TheStateCallbackFollowsCallees) {
  const VaRerezProjectImage image =
      Load("map 1\nstate a\nentry Call 2\nmap 2\nstate b\ngo t\nstate c\ntransition t c\n");
  MachinePtr m = Start(image, 1);
  m->Step(1);
  ASSERT_NE(nullptr, m->GetCallee());
  // Set on the caller once the callee exists. The caller's state has no transitions, so the one
  // change counted must be the callee's.
  m->SetStateCallback(&machine_test::CountStateChange);
  m->Step(1);  // the callee moves to c
  EXPECT_EQ(1, machine_test::gStateChanges);
}

TEST_F(VaRerezMachineTest, AForeignOrderTwinBehavesAsTheNativeProject) {
  // Every immediate form, strings and formats, sub-transitions, a child and a callee.
  const std::string text = R"(project "twin"
map 7
state idle
go toWalk
go toRun
entry External 100 : 1 , "start" , 2.5 , f64:0.25 , i32:-100000
while RegisterSet : 0 , 0 reg 1 +
while External 102 : 0 reg , "%d-%s" 0 reg "x\u00e9" format3
state walk
go toRun
go back
entry SpawnChild 8
exit KillChild
while RegisterSet : 0 , 0 reg 1 +
state run
go back
entry Call 8 : 1 , 2 , f64:1e10
while ConditionalExternal 200 : result invalid != , 0 arg , result
while RegisterSet : 0 , 0 reg 1 +
transition toWalk walk
when 3 4 env1 fail_if_false 0 reg 2 >= &&
pass External 101 : "walk %d" 7 format2
transition toRun none
when 0 reg 4 >= push_cache0 pop_cache0 &&
sub fast
sub slow
transition fast run
when 5 env0 >0
transition slow none
when 0
sub fast
transition back idle
when 0 reg 7 >=
pass RegisterSet : 0 , -3
map 8
state child
go childDone
while External 300 : f32:-0.5 abs , 0 arg , f64:-1e10 , 2 arg
transition childDone child
when 1 2 3 format3 ==0
pass SetResult : 4
)";
  // Runs the project in one byte order and returns everything observable as one list: the state
  // after each step, the events, the environment calls and the registers. The logs belong to the
  // fixture and are cleared, so the second run does not carry the first.
  auto run = [&](bool foreign) {
    const VaRerezProjectImage image = Load(text, foreign);
    EXPECT_TRUE(image) << foreign;
    listener.events.clear();
    environment.calls.clear();
    int step = 0;
    // Answers depend only on the function id and the step, so both runs get the same ones while
    // conditions still vary: function 3 answers 3, 4, 5 and then 3 again.
    environment.answer = [&step](const VaRerezEnvironmentQuery& call) {
      return VaRerezValue(call.GetFunctionId() + step % 3);
    };
    MachinePtr m = Start(image, 7);
    std::vector<std::string> log;
    for (step = 0; step < 24; ++step) {
      m->Step(1);
      log.push_back("state " + std::to_string(VaRerezMachineImpl::GetCurrentStateId(m.get())));
    }
    log.insert(log.end(), listener.events.begin(), listener.events.end());
    log.insert(log.end(), environment.calls.begin(), environment.calls.end());
    for (tl_int32 i = 0; i < 8; ++i) log.push_back(vrztest::Describe(m->GetRegister(i)));
    return log;
  };
  const std::vector<std::string> native = run(false);
  const std::vector<std::string> foreign = run(true);
  EXPECT_EQ(native, foreign);
  // Equal logs would prove little if both runs stood still, so this checks that the interesting
  // parts were reached: all three states, a formatted pass event, map 8 run as a child without
  // arguments and as a callee with 1 and 1e10, and the callee's result 4 back in the caller.
  for (const char* seen : {"state 0", "state 1", "state 2", "101(s:walk 7)", "300(f:0.5, i:0, f:-1e+10, i:0)",
                           "300(f:0.5, i:1, f:-1e+10, f:1e+10)", "200(i:0, i:4)"}) {
    EXPECT_NE(native.end(), std::find(native.begin(), native.end(), seen)) << seen;
  }
}
