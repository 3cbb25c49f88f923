// The network steps over scripted middleware: the system step's round of states, the
// connection slots' targets and teardowns, the connection manager's pool, tickets,
// drops and counters, and the steps' registration.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Net/Steps/ZarnNetSteps.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {
namespace {

class Quiet : public ZarnNetSurveillance {
 public:
  tl_int32 GetLinkState() override { return 0; }
  bool IsCableConnected() override { return true; }
  bool IsSignedIn() override { return true; }
  bool GetOnlineFlag() override { return true; }
  bool IsUserSignedIn() override { return true; }
};

struct FakeConnection : ZarnNetPeerConnection {
  explicit FakeConnection(tl_int32 n, std::vector<FakeConnection*>* list) : number(n), all(list) {}
  tl_int32 GetState() override { return state; }
  tl_int32 GetNumber() override { return number; }
  bool Listen() override {
    if (state != kIdle) return false;
    state = kListening;
    return true;
  }
  bool Disconnect() override {
    ++disconnects;
    state = kIdle;
    return true;
  }
  bool GetPeerId(tl_uint8 out[16]) override {
    if (!peer[0]) return false;
    std::memcpy(out, peer, 16);
    return true;
  }
  void Release() override {
    for (auto& c : *all) {
      if (c == this) c = nullptr;
    }
    delete this;
  }
  TLIO::TLInputStream* OpenInputStream(tl_int32) override { return nullptr; }
  void ReleaseInputStream(tl_int32, TLIO::TLInputStream*) override {}
  TLIO::TLOutputStream* OpenOutputStream(tl_int32) override { return nullptr; }
  void ReleaseOutputStream(tl_int32, TLIO::TLOutputStream*) override {}

  tl_int32 state = kIdle;
  tl_int32 number;
  tl_uint8 peer[16] = {};
  int disconnects = 0;
  std::vector<FakeConnection*>* all;
};

struct FakeRequest : ZarnNetConnectRequest {
  explicit FakeRequest(FakeConnection* c) : connection(c) {}
  bool Start(const tl_uint8 id[16]) override {
    std::memcpy(connection->peer, id, 16);
    connection->state = ZarnNetPeerConnection::kConnecting;
    return true;
  }
  bool IsPending() override { return false; }
  FakeConnection* connection;
};

class FakeServices : public ZarnNetStepServices {
 public:
  bool StartP2PSystem(const tl_uint32 config[7]) override {
    ++starts;
    std::memcpy(lastConfig, config, sizeof lastConfig);
    return acceptStart;
  }
  bool StopP2PSystem() override {
    ++stops;
    return true;
  }
  void AddListener(ZarnNetEventCallback callback, void* user) override { listeners.push_back({callback, user}); }
  void RemoveListener(ZarnNetEventCallback callback, void* user) override {
    std::erase_if(listeners, [&](const Listener& l) { return l.callback == callback && l.user == user; });
  }
  bool IsSignedIn() override { return signedIn; }
  bool GetLocalAddress(tl_uint8 out[16]) override {
    std::memset(out, 0x7F, 16);
    return true;
  }
  bool GetOnlineName(tl_uint8 out[16]) override {
    std::memset(out, 0, 16);
    std::memcpy(out, "Self", 4);
    return true;
  }
  ZarnNetPeerConnection* CreateConnection() override {
    FakeConnection* c = new FakeConnection(static_cast<tl_int32>(connections.size()), &connections);
    connections.push_back(c);
    return c;
  }
  ZarnNetConnectRequest* CreateConnectRequest(ZarnNetPeerConnection* c, tl_uint8) override {
    return new (alignof(FakeRequest), TLGetDefaultHeap()) FakeRequest(static_cast<FakeConnection*>(c));
  }
  bool IsSessionMember(const tl_uint8 id[16]) override { return member[0] && std::memcmp(id, member, 16) == 0; }
  ZarnNetLobby* CreateLobby() override;
  void Post(tl_int32 kind) {
    TLWL::WLEvent event(kind, true, 0u);
    Post(event);
  }
  void Post(const TLWL::WLEvent& event) {
    const std::vector<Listener> now = listeners;
    for (const Listener& l : now) l.callback(&event, l.user);
  }

  bool acceptStart = true;
  bool signedIn = true;
  int starts = 0;
  int stops = 0;
  tl_uint32 lastConfig[7] = {};
  struct Listener {
    ZarnNetEventCallback callback;
    void* user;
  };
  std::vector<Listener> listeners;
  struct FakeLobby* lobby = nullptr;
  bool lobbyJoins = true;
  tl_uint8 member[16] = {};
  std::vector<FakeConnection*> connections;
};

// The lobby answers nothing by itself: the tests post its events.
struct FakeLobby : ZarnNetLobby {
  explicit FakeLobby(FakeServices* s) : services(s) {}
  bool Join(const ZarnNetProfile& attributes, tl_uint32 tag) override {
    joined = services->lobbyJoins;
    published = attributes;
    joinTag = tag;
    return services->lobbyJoins;
  }
  bool Leave(tl_uint32 tag) override {
    joined = false;
    leaveTag = tag;
    ++leaves;
    return true;
  }
  bool SetAttributes(const ZarnNetProfile& attributes) override {
    published = attributes;
    return true;
  }
  bool SearchMembers(const ZarnNetProfile& query, tl_int32 maximum, tl_uint32 tag) override {
    if (refuseSearches) return false;
    queries.push_back(query);
    tags.push_back(tag);
    EXPECT_EQ(maximum, 50);
    return true;
  }
  bool IsJoined() override { return joined; }
  void Release() override {
    if (services->lobby == this) services->lobby = nullptr;
    delete this;
  }
  FakeServices* services;
  bool joined = false;
  bool refuseSearches = false;
  int leaves = 0;
  tl_uint32 joinTag = 0, leaveTag = 0;
  ZarnNetProfile published;
  std::vector<ZarnNetProfile> queries;
  std::vector<tl_uint32> tags;
};

ZarnNetLobby* FakeServices::CreateLobby() {
  lobby = new FakeLobby(this);
  return lobby;
}

void Id(tl_uint8 out[16], const char* text) {
  std::memset(out, 0, 16);
  std::memcpy(out, text, std::strlen(text));
}

class NetStepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZarnNetStepServices::Set(&services);
    tasks = TaskManImp::Create();
    manager = ZarnNetManImp::Create(7, &quiet);
  }
  void TearDown() override {
    if (manager) ZarnNetManImp::Destroy();
    if (tasks) TaskManImp::Destroy();
    ZarnNetStepServices::Set(nullptr);
    for (FakeConnection* c : services.connections) delete c;
  }
  ZarnNetSysStep* Sys() {
    TaskItem* item = manager->GetSysStepItem();
    return item ? static_cast<ZarnNetSysStep*>(item->GetTask()) : nullptr;
  }
  // One frame as the program runs it: the manager first, then the task lines.
  void Frame(float dt = 1.0f / 30.0f) {
    manager->Update(dt);
    tasks->Update(dt);
  }
  FakeConnection* ConnectionOf(ZarnNetConnectStep* slot) { return static_cast<FakeConnection*>(slot->GetConnection()); }

  Quiet quiet;
  FakeServices services;
  TaskManImp* tasks = nullptr;
  ZarnNetManImp* manager = nullptr;
};

// ---- registration

TEST_F(NetStepsTest, TheStepsAreRegisteredByNameAndTheManagerMakesItsStepByName) {
  struct Row {
    const char* name;
    const char* base;
  };
  const Row rows[] = {{"Step<ZarnNetSysStep>", "Task"},        {"ZarnNetSysStep", "Step<ZarnNetSysStep>"},
                      {"Step<ZarnNetConnectStep>", "Task"},    {"ZarnNetConnectStep", "Step<ZarnNetConnectStep>"},
                      {"Step<ZarnNetConnectManStep>", "Task"}, {"ZarnNetConnectManStep", "Step<ZarnNetConnectManStep>"},
                      {"Step<ZarnNetLobbyStep>", "Task"},      {"ZarnNetLobbyStep", "Step<ZarnNetLobbyStep>"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(row.name);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->GetBaseClass(), nullptr);
    EXPECT_STREQ(c->GetBaseClass()->GetName(), row.base);
  }
  // The manager's step is the one made by name, on line 4 with key 0.
  TaskItem* item = manager->GetSysStepItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetLine(), 4);
  EXPECT_EQ(item->GetKey(), 0);
  ASSERT_NE(item->GetTask(), nullptr);
  EXPECT_TRUE(item->GetTask()->GetRuntimeClass()->IsDerivedFrom(TLRF::TLRuntimeClass::FindByName(
      "Step<ZarnNetSysStep>")));
  EXPECT_NE(manager->GetSysStep(), nullptr);
  EXPECT_EQ(manager->GetSysStep(), &Sys()->control);
  // Without a task manager no item is added.
  TaskManImp::Destroy();
  ZarnNetSysStepControl* control = &Sys()->control;
  EXPECT_EQ(MakeNetSysStep(&control), nullptr);
  EXPECT_EQ(control, nullptr);
  tasks = TaskManImp::Create();
}

// ---- the system step

TEST_F(NetStepsTest, SystemStepConnectsAndAChannelChangeGoesRoundToTheNewChannel) {
  ZarnNetSysStep* sys = Sys();
  ASSERT_NE(sys, nullptr);
  manager->selectedChannel = 7;
  // A refused start is tried again every frame.
  services.acceptStart = false;
  Frame();  // the listener
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(sys->GetState(), 1);
  EXPECT_EQ(services.starts, 3);
  services.acceptStart = true;
  Frame();
  EXPECT_EQ(sys->GetState(), 2);
  const tl_uint32 config[7] = {100, 12288, 6004, 1073741828, 65536, 65536, 262144};
  EXPECT_EQ(std::memcmp(services.lastConfig, config, sizeof config), 0);
  // Another event, and 47 while no stop is asked for, change nothing.
  services.Post(12);
  services.Post(47);
  Frame();
  EXPECT_EQ(sys->GetState(), 2);
  services.Post(46);
  std::vector<tl_int32> states;
  for (int i = 0; i < 10; ++i) {
    Frame();
    if (states.empty() || states.back() != sys->GetState()) states.push_back(sys->GetState());
  }
  EXPECT_EQ(states, (std::vector<tl_int32>{3, 4, 5, 6}));
  EXPECT_TRUE(manager->IsOnline());
  EXPECT_EQ(manager->activeChannel, 7);
  EXPECT_EQ(std::memcmp(manager->ownNetId, "Self", 5), 0);
  ASSERT_NE(sys->GetConnectMan(), nullptr);
  EXPECT_EQ(sys->GetConnectMan()->GetSlotCount(), 32);

  // The channel changes: the step goes down and up again on the new one.
  manager->selectedChannel = 3;
  states.clear();
  bool stopPosted = false, startPosted = false;
  for (int i = 0; i < 200 && !(states.size() > 1 && states.back() == 6); ++i) {
    Frame();
    const tl_int32 s = sys->GetState();
    if (states.empty() || states.back() != s) states.push_back(s);
    if (s == 9 && !stopPosted) {
      services.Post(47);
      stopPosted = true;
    }
    if (s == 2 && !startPosted) {
      services.Post(46);
      startPosted = true;
    }
  }
  EXPECT_EQ(states, (std::vector<tl_int32>{7, 8, 9, 0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(manager->activeChannel, 3);
  EXPECT_EQ(services.stops, 1);
  // Every slot of the first pool was ended and let go.
  int alive = 0;
  for (FakeConnection* c : services.connections) alive += c ? 1 : 0;
  EXPECT_EQ(alive, 32);
}

// The manager goes in the frame its connection manager was made: the step, still queued,
// goes later with the task manager and leaves the gone manager and databases alone.
TEST_F(NetStepsTest, AConnectionManagerStillQueuedWhenTheManagerGoesEndsSafely) {
  ZarnNetSysStep* sys = Sys();
  ASSERT_NE(sys, nullptr);
  Frame();
  Frame();
  services.Post(46);
  for (int i = 0; i < 20 && !sys->GetConnectManItem(); ++i) {
    manager->Update(1.0f / 30.0f);
    tasks->Update(1.0f / 30.0f);
  }
  ASSERT_NE(sys->GetConnectManItem(), nullptr);
  // Made in the last task update: still queued, not yet on line 4.
  ASSERT_EQ(sys->GetConnectManItem()->GetState(), TaskItem::kStateCreated);
  ASSERT_NE(tasks->GetPending(), nullptr);
  ZarnNetManImp::Destroy();
  manager = nullptr;
  TaskManImp::Destroy();
  tasks = nullptr;
  int alive = 0;
  for (FakeConnection* c : services.connections) alive += c ? 1 : 0;
  EXPECT_EQ(alive, 0);
}

TEST_F(NetStepsTest, SigningOutInState3KeepsTheSystemStepWaiting) {
  ZarnNetSysStep* sys = Sys();
  ASSERT_NE(sys, nullptr);
  Frame();
  Frame();
  services.Post(46);
  services.signedIn = false;
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(sys->GetState(), 3);
  EXPECT_EQ(sys->GetConnectManItem(), nullptr);
  EXPECT_FALSE(manager->IsOnline());
  services.signedIn = true;
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(sys->GetState(), 6);
  // Signing out while connected takes the step down to state 0 again.
  services.signedIn = false;
  for (int i = 0; i < 100 && sys->GetState() != 9; ++i) Frame();
  EXPECT_EQ(sys->GetState(), 9);
  services.Post(47);
  Frame();
  Frame();
  EXPECT_LE(sys->GetState(), 3);
  EXPECT_EQ(sys->GetConnectManItem(), nullptr);
}

// The middleware's event thread queues while the main thread takes the queue in its
// frames: every start and stop event arrives once, the others are ignored.
TEST_F(NetStepsTest, EventsFromTheMiddlewaresThreadReachTheMainThreadOnce) {
  ZarnNetSysStep* sys = Sys();
  ASSERT_NE(sys, nullptr);
  Frame();
  Frame();
  ASSERT_EQ(sys->GetState(), 2);
  std::atomic<bool> go{false};
  std::thread poster([&] {
    while (!go.load()) std::this_thread::yield();
    for (int i = 0; i < 200; ++i) {
      TLWL::WLEvent other(12, true, 0u);
      ZarnNetSysStep::OnEvent(&other, sys);
    }
    TLWL::WLEvent start(ZarnNetSysStep::kEventStart, true, 0u);
    ZarnNetSysStep::OnEvent(&start, sys);
  });
  go.store(true);
  for (int i = 0; i < 2000 && sys->GetState() < 6; ++i) Frame();
  poster.join();
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(sys->GetState(), 6);
  EXPECT_FALSE(sys->IsInitRequested());
}

// ---- the connection slots

class SlotTest : public NetStepsTest {
 protected:
  void SetUp() override {
    NetStepsTest::SetUp();
    Fresh();
  }
  // A new slot that has run its first state (idle, waiting for a target).
  void Fresh() {
    if (slot) Task::Release(slot);
    slot = new (alignof(ZarnNetConnectStep), TLGetDefaultHeap()) ZarnNetConnectStep(nullptr);
    connection = ConnectionOf(slot);
    slot->Execute(0.0f, nullptr);
    ASSERT_EQ(slot->GetState(), 1);
  }
  void TearDown() override {
    Task::Release(slot);
    NetStepsTest::TearDown();
  }
  // Runs the slot a frame at a time and records each state it is left in.
  std::vector<tl_int32> Run(int frames, float dt = 0.1f) {
    std::vector<tl_int32> seen;
    for (int i = 0; i < frames; ++i) {
      slot->Execute(dt, nullptr);
      if (seen.empty() || seen.back() != slot->GetState()) seen.push_back(slot->GetState());
    }
    return seen;
  }
  ZarnNetConnectStep* slot = nullptr;
  FakeConnection* connection = nullptr;
};

TEST_F(SlotTest, TargetsNeedAnIdleSlotAndAnIdWithAFirstWord) {
  tl_uint8 id[16];
  Id(id, "Peer");
  tl_uint8 late[16] = {};
  late[4] = 'x';  // only the first word counts
  EXPECT_FALSE(slot->RequestLobby(late));
  EXPECT_FALSE(slot->RequestNode(late));
  EXPECT_FALSE(slot->RequestSos(late));
  EXPECT_EQ(slot->GetKind(), ZarnNetConnectStep::kNone);
  EXPECT_TRUE(slot->RequestLobby(id));
  EXPECT_EQ(slot->GetKind(), ZarnNetConnectStep::kLobby);
  EXPECT_FALSE(slot->RequestPassive());
  EXPECT_FALSE(slot->RequestNode(id));
  // The attempt fails: the slot comes back idle with no kind.
  Run(1);
  EXPECT_EQ(slot->GetState(), 4);
  EXPECT_FALSE(slot->IsIdle());
  Run(1);
  EXPECT_EQ(slot->GetState(), 5);
  EXPECT_EQ(std::memcmp(connection->peer, "Peer", 5), 0);
  connection->state = ZarnNetPeerConnection::kIdle;
  Run(2);
  EXPECT_EQ(slot->GetState(), 1);
  EXPECT_TRUE(slot->IsIdle());
  EXPECT_EQ(slot->GetKind(), ZarnNetConnectStep::kNone);
  EXPECT_TRUE(slot->RequestPassive());
}

TEST_F(SlotTest, APeerConnectingToAPassiveSlotIsNamedInState10) {
  ASSERT_TRUE(slot->RequestPassive());
  EXPECT_EQ(Run(2), (std::vector<tl_int32>{2, 3}));
  EXPECT_EQ(connection->state, ZarnNetPeerConnection::kListening);
  Id(connection->peer, "Incoming");
  connection->state = ZarnNetPeerConnection::kConnected;
  Run(1);
  // State 10 ran in the same frame and the slot waits for the first database's answer.
  EXPECT_EQ(slot->GetState(), 11);
  EXPECT_EQ(std::memcmp(slot->GetPeerId(), "Incoming", 9), 0);
  ASSERT_NE(slot->GetLink(), nullptr);
}

TEST_F(SlotTest, NoFirstAnswerWithin5SecondsDropsTheConnection) {
  ASSERT_TRUE(slot->RequestPassive());
  Run(2);
  Id(connection->peer, "Silent");
  connection->state = ZarnNetPeerConnection::kConnected;
  // 4.9 s in state 11, then the ready timer runs out.
  std::vector<tl_int32> seen = Run(49);
  EXPECT_EQ(seen, (std::vector<tl_int32>{11}));
  seen = Run(4);
  EXPECT_EQ(seen, (std::vector<tl_int32>{11, 14, 0, 1}));
  EXPECT_EQ(slot->GetLink(), nullptr);
  EXPECT_EQ(connection->state, ZarnNetPeerConnection::kIdle);
  EXPECT_TRUE(slot->IsIdle());
}

TEST_F(SlotTest, AnEndRequestFromStates11And13PassesThrough14Then15) {
  for (int target : {11, 13}) {
    SCOPED_TRACE(target);
    Fresh();
    ASSERT_TRUE(slot->RequestPassive());
    Run(2);
    connection->state = ZarnNetPeerConnection::kConnected;
    Run(1);
    ASSERT_EQ(slot->GetState(), 11);
    if (target == 13) {
      // The peer's channel answer is stood in for: the slot starts all and exchanges.
      ZarnNetConnectDbIf* first = static_cast<ZarnNetConnectDbIf*>(slot->GetLink()->GetInterface(0));
      first->answerReceived = true;
      first->channelAccepted = true;
      Run(1);
      ASSERT_EQ(slot->GetState(), 13);
    }
    slot->endRequest = true;
    const int before = connection->disconnects;
    EXPECT_EQ(Run(3), (std::vector<tl_int32>{14, 15, -1}));
    EXPECT_GT(connection->disconnects, before);
    EXPECT_EQ(slot->GetLink(), nullptr);
  }
}

TEST_F(SlotTest, KeepAliveLastsWhileThePeerIsASessionMember) {
  Id(connection->peer, "Friend");
  slot->ArmKeepAlive();
  slot->UpdateKeepAlive(29.0f);
  EXPECT_TRUE(slot->IsKeepAlive());
  Id(services.member, "Friend");
  slot->UpdateKeepAlive(1.0f);
  EXPECT_TRUE(slot->IsKeepAlive());
  EXPECT_FLOAT_EQ(slot->GetKeepAliveTimer(), 30.0f);
  services.member[0] = 0;
  slot->UpdateKeepAlive(30.0f);
  EXPECT_FALSE(slot->IsKeepAlive());
}

// ---- the connection manager

class ManagerTest : public NetStepsTest {
 protected:
  void SetUp() override {
    NetStepsTest::SetUp();
    std::memcpy(manager->ownNetId, "Self", 5);
    man = new (alignof(ZarnNetConnectManStep), TLGetDefaultHeap()) ZarnNetConnectManStep(*manager);
    Pool();
  }
  // A new manager with its pool, every slot idle and waiting for a target.
  void Pool() {
    if (man) Task::Release(man);
    man = new (alignof(ZarnNetConnectManStep), TLGetDefaultHeap()) ZarnNetConnectManStep(*manager);
    man->Execute(0.0f, nullptr);
    for (tl_int32 i = 0; i < man->GetSlotCount(); ++i) man->GetSlot(i)->Execute(0.0f, nullptr);
  }
  void TearDown() override {
    Task::Release(man);
    NetStepsTest::TearDown();
  }
  // Brings an active slot to state 11 with a link to the named peer.
  void Connect(ZarnNetConnectStep* slot, const char* peer) {
    FakeConnection* c = ConnectionOf(slot);
    Listen(slot);
    Id(c->peer, peer);
    c->state = ZarnNetPeerConnection::kConnected;
    slot->Execute(0.0f, nullptr);
    ASSERT_EQ(slot->GetState(), 11);
    ASSERT_NE(slot->GetLink(), nullptr);
  }
  // Runs an active slot until it listens for a peer (state 3).
  void Listen(ZarnNetConnectStep* slot) {
    for (int i = 0; i < 2 && slot->GetState() < 3; ++i) slot->Execute(0.0f, nullptr);
    ASSERT_EQ(slot->GetState(), 3);
  }
  // The slots whose reset request is set, cleared again.
  std::vector<ZarnNetConnectStep*> TakeResets() {
    std::vector<ZarnNetConnectStep*> out;
    for (tl_int32 i = 0; i < man->GetSlotCount(); ++i) {
      ZarnNetConnectStep* s = man->GetSlot(i);
      if (s->resetRequest) out.push_back(s);
      s->resetRequest = false;
    }
    return out;
  }
  ZarnNetConnectManStep* man = nullptr;
};

TEST_F(ManagerTest, ThePoolKeeps26SlotsActiveAndDropsOnePer1200msAboveTheBase) {
  ASSERT_EQ(man->GetSlotCount(), 32);
  EXPECT_TRUE(man->IsAccepting());
  man->Execute(0.1f, nullptr);
  ASSERT_EQ(man->GetActiveCount(), 26);
  EXPECT_EQ(man->GetFreeCount(), 6);
  // 20 connected and 6 waiting passively: 20 in use, nothing is dropped.
  for (tl_int32 i = 0; i < 20; ++i) {
    char name[8] = {'P', static_cast<char>('a' + i), 0};
    Connect(man->GetActiveSlot(i), name);
  }
  for (tl_int32 i = 20; i < 26; ++i) Listen(man->GetActiveSlot(i));
  for (int i = 0; i < 100; ++i) man->Execute(0.1f, nullptr);
  EXPECT_TRUE(TakeResets().empty());
  EXPECT_EQ(man->resultInUse, 20);
  EXPECT_EQ(man->resultActive, 20);

  // One more connected and one gone: 21 in use; the one that is not connected goes first.
  Connect(man->GetActiveSlot(20), "Pz");
  ZarnNetConnectStep* gone = man->GetActiveSlot(21);
  ConnectionOf(gone)->state = ZarnNetPeerConnection::kIdle;
  man->Execute(1.2f, nullptr);
  std::vector<ZarnNetConnectStep*> dropped = TakeResets();
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0], gone);
  // Then one of the others every 1.2 s, and no more often.
  ConnectionOf(gone)->state = ZarnNetPeerConnection::kListening;
  int drops = 0;
  for (int i = 0; i < 120; ++i) {
    man->Execute(0.1f, nullptr);
    drops += static_cast<int>(TakeResets().size());
  }
  EXPECT_EQ(drops, 10);
}

TEST_F(ManagerTest, TicketsRefillToTheMaximumAndSpendDownToItsNegative) {
  tl_int32 highest = 0;
  for (int i = 0; i < 2000; ++i) {
    man->Execute(1.0f, nullptr);
    highest = man->tickets > highest ? man->tickets : highest;
  }
  EXPECT_EQ(highest, 5);
  EXPECT_FLOAT_EQ(man->intervalRatio, 1.0f);
  for (int i = 0; i < 20; ++i) man->ConsumeTicket();
  EXPECT_EQ(man->tickets, -5);
  // The refill interval rises from 18 s to 36 s over the first 600 s.
  Pool();
  man->Execute(1.0f, nullptr);
  EXPECT_EQ(man->tickets, 1);
  EXPECT_FLOAT_EQ(man->refillTimer, 18.0f + 18.0f * (1.0f / 600.0f));
}

TEST_F(ManagerTest, RequestsRefuseOwnHeldAndUnacceptedIds) {
  man->Execute(0.1f, nullptr);
  tl_uint8 peer[16], self[16];
  Id(peer, "Peer");
  Id(self, "Self");
  EXPECT_FALSE(man->RequestNodeConnectionById(self));
  // Every free slot already took a passive target? No: six stay free for requests.
  ASSERT_EQ(man->GetFreeCount(), 6);
  man->tickets = 3;
  EXPECT_TRUE(man->RequestNodeConnectionById(peer));
  EXPECT_EQ(man->tickets, 2);
  EXPECT_EQ(man->GetActiveCount(), 27);
  // Held by an active slot, even one still connecting: refused; a sign request for it
  // arms that slot's keep-alive.
  EXPECT_FALSE(man->RequestLobbyConnection(peer));
  ZarnNetConnectStep* holder = man->GetActiveSlot(26);
  ASSERT_EQ(std::memcmp(holder->GetPeerId(), "Peer", 5), 0);
  EXPECT_FALSE(holder->IsKeepAlive());
  EXPECT_FALSE(man->RequestSosConnection(peer));
  EXPECT_TRUE(holder->IsKeepAlive());
  EXPECT_EQ(man->tickets, 2);
  // A sign request that is taken arms its slot too.
  tl_uint8 other[16];
  Id(other, "Sign");
  EXPECT_TRUE(man->RequestSosConnection(other));
  EXPECT_TRUE(man->GetActiveSlot(27)->IsKeepAlive());
  // After the end request nothing is taken.
  man->endRequest = true;
  man->Execute(0.1f, nullptr);
  Id(other, "Late");
  EXPECT_FALSE(man->RequestNodeConnectionById(other));
}

TEST_F(ManagerTest, TheSkipCountFollowsTheConnectedCounts) {
  struct Row {
    int connected, sameArea, nearBy;
    tl_int32 skip;
  };
  // Base 20 (quarter 5, half 10): fewer than 5 active → 0; fewer than 10 → 4; otherwise
  // 2 × (active part + same-area part + near part), at most 2 × (6 + 8 + 12).
  const Row rows[] = {{4, 0, 0, 0},        {9, 0, 0, 4},         {10, 0, 0, 2 * (4 + 2 + 2)},
                      {15, 0, 0, 2 * (6 + 2 + 2)}, {15, 5, 5, 2 * (6 + 4 + 6)}, {20, 10, 10, 52}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.connected * 100 + row.sameArea * 10 + row.nearBy);
    Pool();
    man->Execute(0.1f, nullptr);
    for (int i = 0; i < row.connected; ++i) {
      char name[8] = {'N', static_cast<char>('a' + i), 0};
      ZarnNetConnectStep* slot = man->GetActiveSlot(i);
      Connect(slot, name);
      slot->GetLink()->sameMap = i < row.sameArea;
      slot->GetLink()->withinReach = i < row.nearBy;
      slot->GetLink()->nearMap = false;
    }
    for (tl_int32 i = row.connected; i < 26; ++i) Listen(man->GetActiveSlot(i));
    man->Execute(1.3f, nullptr);
    EXPECT_EQ(man->resultActive, row.connected);
    EXPECT_EQ(man->resultSkipCount, row.skip);
    EXPECT_EQ(manager->nodeConnectSkipCount, row.skip);
    EXPECT_EQ(manager->activeConnectionCount, row.connected);
  }
}

// ---- the lobby step

TLWL::WLLobbyEntry MemberEntry(const char* name, const char* t1, const char* t2 = "", const char* t3 = "") {
  ZarnNetProfile values;
  TLString text;
  for (const char* p = name; *p; ++p) text.push_back(static_cast<tl_wchar>(*p));
  values.push_back(TLWL::WLValue(static_cast<tl_int32>(kProfileOnlineNameKey), text));
  const char* targets[3] = {t1, t2, t3};
  for (int i = 0; i < 3; ++i) {
    tl_uint8 id[16];
    Id(id, targets[i]);
    SetProfileBytes16(values, ZarnNetLobbyStep::kTargetKeys[i][0], ZarnNetLobbyStep::kTargetKeys[i][1], id);
  }
  SetProfileInt32(values, 0x10000011u, 9);
  return TLWL::WLLobbyEntry(values, nullptr, 0);
}

class LobbyTest : public NetStepsTest {
 protected:
  void SetUp() override {
    NetStepsTest::SetUp();
    std::memcpy(manager->ownNetId, "Self", 5);
    man = new (alignof(ZarnNetConnectManStep), TLGetDefaultHeap()) ZarnNetConnectManStep(*manager);
    man->Execute(0.0f, nullptr);
    for (tl_int32 i = 0; i < man->GetSlotCount(); ++i) man->GetSlot(i)->Execute(0.0f, nullptr);
    step = new (alignof(ZarnNetLobbyStep), TLGetDefaultHeap()) ZarnNetLobbyStep(man, 7);
  }
  void TearDown() override {
    Task::Release(step);
    Task::Release(man);
    NetStepsTest::TearDown();
  }
  // Runs the step until it has joined and waits for its first round.
  void Joined() {
    step->Execute(kDt, nullptr);
    ASSERT_EQ(step->GetState(), 8);
    ASSERT_NE(services.lobby, nullptr);
    services.Post(TLWL::WLEvent(43, true, step->GetTag()));
    step->Execute(kDt, nullptr);
    ASSERT_EQ(step->GetState(), 10);
  }
  // Answers the four searches of a round (request 0 the candidates, 1-3 the choosers).
  void Answer(const std::vector<TLWL::WLLobbyEntry>& candidates, const std::vector<TLWL::WLLobbyEntry>& choosers) {
    for (int i = 0; i < 4; ++i) {
      TLWL::WLVector<TLWL::WLLobbyEntry> list;
      for (const auto& e : i == 0 ? candidates : choosers) list.push_back(e);
      services.Post(TLWL::WLEvent(45, list, step->GetSearch(i).tag));
    }
  }
  static constexpr float kDt = 0.25f;
  ZarnNetConnectManStep* man = nullptr;
  ZarnNetLobbyStep* step = nullptr;
};

TEST_F(LobbyTest, TheFirstRoundComesOneSecondAfterJoiningWithTheFourQueries) {
  Joined();
  // The join published the full profile: the pair, tag, channel, own id, fields, in lobby.
  const ZarnNetProfile& joined = services.lobby->published;
  EXPECT_EQ(GetProfileInt32(joined, 0x800Bu, -5), 0);
  EXPECT_EQ(GetProfileInt32(joined, 0x800Au, -5), 1);
  EXPECT_EQ(GetProfileInt32(joined, 0x1000000Cu, -5), 44);
  EXPECT_EQ(GetProfileInt32(joined, 0x1000000Du, -5), 7);
  EXPECT_EQ(GetProfileInt32(joined, 0x10000011u, 0), -1);
  EXPECT_EQ(GetProfileInt32(joined, 0x10000010u, -5), 1);
  tl_uint8 own[16];
  GetProfileBytes16(joined, 0x2000000Eu, 0x2000000Fu, own);
  EXPECT_EQ(std::memcmp(own, "Self", 5), 0);
  for (int frame = 1; frame < 4; ++frame) {
    step->Execute(kDt, nullptr);
    EXPECT_TRUE(services.lobby->queries.empty()) << "frame " << frame;
  }
  step->Execute(kDt, nullptr);
  ASSERT_EQ(services.lobby->queries.size(), 4u);
  EXPECT_EQ(step->GetState(), 11);
  EXPECT_EQ(step->accessesLeft, 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const ZarnNetProfile& q = services.lobby->queries[i];
    EXPECT_EQ(services.lobby->tags[i], step->GetSearch(i).tag);
    EXPECT_EQ(GetProfileInt32(q, 0x80000008u, -5), i + 1);
    EXPECT_EQ(GetProfileInt32(q, 0x10000023u, -5), 44);
    EXPECT_EQ(GetProfileInt32(q, 0x10000024u, -5), 7);
    tl_uint8 asked[16];
    GetProfileBytes16(q, 0x2000001Du, 0x2000001Eu, asked);
    EXPECT_EQ(std::memcmp(asked, i == 0 ? "\0\0\0\0" : "Self", 4), 0);
  }
  // While a search is out the step waits; the next round waits for the rest time again.
  step->Execute(kDt, nullptr);
  EXPECT_EQ(step->GetState(), 11);
  Answer({}, {});
  step->Execute(kDt, nullptr);
  EXPECT_EQ(step->GetState(), 10);
}

TEST_F(LobbyTest, CandidatesStopAtThreeAndAChooserNamingThePlayerTwiceIsAddedOnce) {
  Joined();
  for (int i = 0; i < 4; ++i) step->Execute(kDt, nullptr);
  ASSERT_EQ(step->GetState(), 11);
  Answer({MemberEntry("Self", ""), MemberEntry("Ann", ""), MemberEntry("Bob", ""), MemberEntry("Ann", ""),
          MemberEntry("Cid", ""), MemberEntry("Dan", "")},
         {MemberEntry("Eve", "Self", "Self"), MemberEntry("Fay", "Other"), MemberEntry("Gus", "x", "y", "Self")});
  step->Execute(kDt, nullptr);
  ASSERT_EQ(step->GetCandidateCount(), 3u);
  const char* names[3] = {"Ann", "Bob", "Cid"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(std::memcmp(step->GetCandidate(i).id, names[i], 4), 0);
    // The own profile names the candidates as its targets and is published.
    EXPECT_EQ(std::memcmp(step->GetOwnProfile().targets[i], names[i], 4), 0);
  }
  tl_uint8 target[16];
  GetProfileBytes16(services.lobby->published, 0x20000015u, 0x20000017u, target);
  EXPECT_EQ(std::memcmp(target, "Ann", 4), 0);
  // Eve was listed by three searches and names the player twice: one chooser. Fay chose
  // someone else.
  ASSERT_EQ(step->GetChooserCount(), 2u);
  EXPECT_EQ(std::memcmp(step->GetChooser(0).id, "Eve", 4), 0);
  EXPECT_EQ(std::memcmp(step->GetChooser(1).id, "Gus", 4), 0);
  EXPECT_EQ(step->GetChooser(0).profile.a, 9);
  // Four more rounds, then each chooser is asked for as a lobby connection and the visit
  // ends with the leave (someone was found: the step ends).
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 8 && step->GetState() != 11; ++i) step->Execute(kDt, nullptr);
    ASSERT_EQ(step->GetState(), 11);
    Answer({MemberEntry("Hal", "")}, {});
    step->Execute(kDt, nullptr);
  }
  EXPECT_EQ(step->GetCandidateCount(), 3u);
  EXPECT_EQ(step->GetState(), 12);
  int lobbySlots = 0;
  for (tl_int32 i = 0; i < man->GetSlotCount(); ++i) {
    if (man->GetSlot(i)->GetKind() == ZarnNetConnectStep::kLobby) ++lobbySlots;
  }
  EXPECT_EQ(lobbySlots, 2);
  step->Execute(kDt, nullptr);
  EXPECT_EQ(step->GetState(), 13);
  EXPECT_EQ(GetProfileInt32(services.lobby->published, 0x10000010u, -5), 0);
  services.Post(TLWL::WLEvent(44, true, step->GetTag()));
  step->Execute(kDt, nullptr);
  EXPECT_LT(step->GetState(), 0);
  EXPECT_TRUE(services.listeners.empty());
}

TEST_F(LobbyTest, AVisitFindingNobodyJoinsAgainAndRefusalsEndTheStep) {
  Joined();
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 8 && step->GetState() != 11; ++i) step->Execute(kDt, nullptr);
    ASSERT_EQ(step->GetState(), 11);
    // Events for other requests and failed searches change nothing.
    services.Post(TLWL::WLEvent(45, TLWL::WLVector<TLWL::WLLobbyEntry>{MemberEntry("Zed", "Self")}, 12345u));
    for (int i = 0; i < 4; ++i) services.Post(TLWL::WLEvent(45, false, 0, step->GetSearch(i).tag));
    step->Execute(kDt, nullptr);
  }
  EXPECT_EQ(step->GetState(), 12);
  EXPECT_TRUE(step->noCandidates);
  EXPECT_EQ(step->GetChooserCount(), 0u);
  step->Execute(kDt, nullptr);
  services.Post(TLWL::WLEvent(44, true, step->GetTag()));
  step->Execute(kDt, nullptr);
  // Nobody found: the visit starts again from the join.
  EXPECT_EQ(step->GetState(), 1);
  step->Execute(kDt, nullptr);
  ASSERT_EQ(step->GetState(), 8);
  // The new visit's lobby refuses searches.
  services.lobby->refuseSearches = true;
  services.Post(TLWL::WLEvent(43, true, step->GetTag()));
  step->Execute(kDt, nullptr);
  for (int i = 0; i < 8 && step->GetState() == 10; ++i) step->Execute(kDt, nullptr);
  // A refused search sets the end request; the visit still leaves the lobby.
  EXPECT_TRUE(step->endRequest);
  EXPECT_EQ(step->GetState(), 12);
  step->Execute(kDt, nullptr);
  services.Post(TLWL::WLEvent(44, true, step->GetTag()));
  step->Execute(kDt, nullptr);
  EXPECT_LT(step->GetState(), 0);
  // A refused join ends the step at once.
  services.lobbyJoins = false;
  ZarnNetLobbyStep* other = new (alignof(ZarnNetLobbyStep), TLGetDefaultHeap()) ZarnNetLobbyStep(man, 7);
  other->Execute(kDt, nullptr);
  other->Execute(kDt, nullptr);
  EXPECT_LT(other->GetState(), 0);
  Task::Release(other);
}

// The middleware's event thread queues the lobby's answers while the main thread runs the
// step: the join arrives once, other steps' and other kinds' events are ignored.
TEST_F(LobbyTest, EventsFromTheMiddlewaresThreadReachTheLobbyStepOnce) {
  step->Execute(kDt, nullptr);
  ASSERT_EQ(step->GetState(), 8);
  std::atomic<bool> go{false};
  const tl_uint32 tag = step->GetTag();
  std::thread poster([&] {
    while (!go.load()) std::this_thread::yield();
    for (int i = 0; i < 200; ++i) {
      TLWL::WLEvent other(43, true, tag + 1000u);
      ZarnNetLobbyStep::OnEvent(&other, step);
      TLWL::WLEvent kind(16, true, tag);
      ZarnNetLobbyStep::OnEvent(&kind, step);
    }
    TLWL::WLEvent joined(43, true, tag);
    ZarnNetLobbyStep::OnEvent(&joined, step);
  });
  go.store(true);
  for (int i = 0; i < 2000 && step->GetState() == 8; ++i) step->Execute(0.0f, nullptr);
  poster.join();
  step->Execute(0.0f, nullptr);
  EXPECT_EQ(step->GetState(), 10);
  EXPECT_FALSE(step->IsJoinPending());
}

// The system step runs the lobby step while its switch is on: on line 4 with key 1, given
// the connection manager; the node database's bomb ends it and the switch goes off.
TEST_F(NetStepsTest, TheLobbyTestSwitchRunsTheLobbyStepUntilTheBombEndsIt) {
  ZarnNetSysStep* sys = Sys();
  ASSERT_NE(sys, nullptr);
  Frame();
  Frame();
  services.Post(46);
  for (int i = 0; i < 10 && sys->GetState() != 6; ++i) Frame();
  ASSERT_EQ(sys->GetState(), 6);
  ZarnNetNodeDb* nodes = dynamic_cast<ZarnNetNodeDb*>(manager->GetDb(1));
  ASSERT_NE(nodes, nullptr);
  EXPECT_EQ(nodes->GetLobby(), sys);
  sys->lobbyTest = true;
  Frame();
  ASSERT_NE(sys->GetLobbyItem(), nullptr);
  EXPECT_EQ(sys->GetLobbyItem()->GetLine(), 4);
  EXPECT_EQ(sys->GetLobbyItem()->GetKey(), 1);
  ZarnNetLobbyStep* lobby = sys->GetLobbyStep();
  ASSERT_NE(lobby, nullptr);
  EXPECT_EQ(lobby->GetOwner(), sys->GetConnectMan());
  for (int i = 0; i < 5 && lobby->GetState() != 8; ++i) Frame();
  ASSERT_EQ(lobby->GetState(), 8);
  services.Post(TLWL::WLEvent(43, true, lobby->GetTag()));
  for (int i = 0; i < 5 && lobby->GetState() != 10; ++i) Frame();
  ASSERT_EQ(lobby->GetState(), 10);
  nodes->SetLobby(sys);
  static_cast<ZarnNetNodeLobby*>(sys)->RequestExit();
  EXPECT_TRUE(lobby->endRequest);
  for (int i = 0; i < 60 && lobby->GetState() != 11; ++i) Frame();
  ASSERT_EQ(lobby->GetState(), 11);
  for (int i = 0; i < 4; ++i) services.Post(TLWL::WLEvent(45, false, 0, lobby->GetSearch(i).tag));
  for (int i = 0; i < 5 && lobby->GetState() != 13; ++i) Frame();
  ASSERT_EQ(lobby->GetState(), 13);
  services.Post(TLWL::WLEvent(44, true, lobby->GetTag()));
  for (int i = 0; i < 5 && sys->GetLobbyItem(); ++i) Frame();
  EXPECT_EQ(sys->GetLobbyItem(), nullptr);
  EXPECT_FALSE(sys->lobbyTest);
  EXPECT_EQ(sys->GetState(), 6);
  // Going offline takes the database's pointer away.
  manager->selectedChannel = 2;
  for (int i = 0; i < 20 && sys->GetState() != 9; ++i) Frame();
  EXPECT_EQ(nodes->GetLobby(), nullptr);
}

// ---- the debug pages

DbgMenuItemNode* ChildPage(DbgMenuItem* parent, const std::u16string& title) {
  auto* node = static_cast<DbgMenuItemNode*>(parent);
  for (tl_size i = 0; node && i < node->GetChildCount(); ++i) {
    auto* child = dynamic_cast<DbgMenuItemNode*>(node->GetChild(i));
    if (child && dbgmenutest::Title(*child) == title) return child;
  }
  return nullptr;
}

bool HasLine(DbgMenuItemNode* page, const std::u16string& line) {
  for (tl_size i = 0; page && i < page->GetChildCount(); ++i) {
    dbgmenutest::RecordingDraw draw;
    page->GetChild(i)->Draw(draw, 0);
    for (const std::u16string& l : draw.lines) {
      if (l == line) return true;
    }
  }
  return false;
}

DbgMenuItem* ItemWithLine(DbgMenuItemNode* page, const std::u16string& line) {
  for (tl_size i = 0; page && i < page->GetChildCount(); ++i) {
    if (dbgmenutest::DrawnLine(*page->GetChild(i)) == line) return page->GetChild(i);
  }
  return nullptr;
}

TEST_F(NetStepsTest, TheStepsHangTheirPagesUnderTheManagersPageAndTakeThemAway) {
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  manager->BuildDebugPage(root);
  DbgMenuNode* managerPage = manager->GetDebugPage();
  ASSERT_NE(managerPage, nullptr);
  ZarnNetSysStep* sys = Sys();
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(sys->GetDebugPage(), nullptr);  // made before the manager's page
  Frame();
  DbgMenuItemNode* sysPage = ChildPage(managerPage, u"ZarnNetSysStep");
  ASSERT_NE(sysPage, nullptr);
  Frame();
  services.Post(46);
  for (int i = 0; i < 10 && sys->GetState() != 6; ++i) Frame();
  ASSERT_EQ(sys->GetState(), 6);
  EXPECT_TRUE(HasLine(sysPage, u"《ON》<ＺＡＲＮネット有効化要求"));
  EXPECT_TRUE(HasLine(sysPage, u"《7》<ＺＡＲＮネット有効化チャンネル"));
  EXPECT_TRUE(HasLine(sysPage, u"《OFF》<P2Pシステム初期化処理を要求中か"));

  // The connection manager's page holds its tweakers and a node per slot.
  DbgMenuItemNode* poolPage = ChildPage(managerPage, u"ZarnNetConnectManStep");
  ASSERT_NE(poolPage, nullptr);
  ZarnNetConnectManStep* pool = sys->GetConnectMan();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->GetDebugPage(), poolPage);
  EXPECT_TRUE(HasLine(poolPage, u"【20】<接続最大数"));
  EXPECT_TRUE(HasLine(poolPage, u"【32】<接続ステップ最大数"));
  DbgMenuItem* base = ItemWithLine(poolPage, u"【20】<接続最大数");
  ASSERT_NE(base, nullptr);
  base->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(pool->baseCount, 21);
  ZarnNetConnectStep* slot = pool->GetSlot(0);
  ASSERT_NE(slot, nullptr);
  auto* slotNode = static_cast<DbgMenuItemNode*>(slot->GetDebugPage());
  ASSERT_NE(slotNode, nullptr);
  const std::u16string title = dbgmenutest::Title(*slotNode);
  EXPECT_NE(title.find(u":---"), std::u16string::npos) << std::string(title.begin(), title.end());
  static const std::u16string kKinds[] = {u"なし", u"パッシブ", u"ロビー", u"ノード", u"SOS"};
  ASSERT_GE(slot->GetKind(), 0);
  ASSERT_LE(slot->GetKind(), 4);
  EXPECT_NE(title.find(u" " + kKinds[slot->GetKind()] + u":"), std::u16string::npos);
  EXPECT_NE(title.find(u":S0000/R0000/SRTT0000[ms]"), std::u16string::npos);

  // The lobby test switch on the page runs the lobby step, whose page comes with it.
  DbgMenuItem* lobbySwitch = ItemWithLine(sysPage, u"【OFF】<ロビーテスト");
  ASSERT_NE(lobbySwitch, nullptr);
  lobbySwitch->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  EXPECT_TRUE(sys->lobbyTest);
  Frame();
  ASSERT_NE(sys->GetLobbyStep(), nullptr);
  DbgMenuItemNode* lobbyPage = ChildPage(managerPage, u"ZarnNetLobbyStep");
  ASSERT_NE(lobbyPage, nullptr);
  EXPECT_TRUE(HasLine(lobbyPage, u"【5】<ロビーアクセス最大回数"));
  EXPECT_TRUE(HasLine(lobbyPage, u"《OFF》<メンバー検索を要求中か(Receive_2)"));
  // The manager's end takes the steps (each its own page first) and then its page away.
  ZarnNetManImp::Destroy();
  manager = nullptr;
  EXPECT_EQ(root->GetChildCount(), 0u);
  delete root;
}

// A connection manager made in the manager's last frame goes after the manager's page:
// it leaves the page that went with it alone.
TEST_F(NetStepsTest, AStepStillQueuedWhenTheManagersPageGoesLeavesItAlone) {
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  manager->BuildDebugPage(root);
  ZarnNetSysStep* sys = Sys();
  Frame();
  Frame();
  services.Post(46);
  for (int i = 0; i < 20 && !sys->GetConnectManItem(); ++i) Frame();
  ASSERT_NE(sys->GetConnectManItem(), nullptr);
  ASSERT_EQ(sys->GetConnectManItem()->GetState(), TaskItem::kStateCreated);
  EXPECT_NE(ChildPage(manager->GetDebugPage(), u"ZarnNetConnectManStep"), nullptr);
  ZarnNetManImp::Destroy();
  manager = nullptr;
  EXPECT_EQ(root->GetChildCount(), 0u);
  TaskManImp::Destroy();  // the queued step goes now
  tasks = nullptr;
  delete root;
}

}  // namespace
}  // namespace NS_ZARN
