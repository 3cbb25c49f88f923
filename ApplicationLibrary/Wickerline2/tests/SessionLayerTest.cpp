/*
 * Exercises the session networking layer from its reference counts up to the middleware main
 * thread, with in-memory sockets in place of network ones. The tests drive it from both ends:
 * calls on the manager or a stream come from above, while Raise injects engine events, Feed
 * supplies incoming bytes and a connection's free field sets the room for outgoing ones. Up to the
 * last test, time and the manager's Update are stepped by hand; there a second thread does the
 * pumping. The clock and the system properties are global, so tests that depend on their values
 * set them first, and the one that changes the properties puts them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ClassLibrary/Core/tests/TestSupport.h"
#include "ApplicationLibrary/Wickerline2/source/session/OutputMultiStream.h"
#include "ApplicationLibrary/Wickerline2/source/session/QVxPStreams.h"
#include "ApplicationLibrary/Wickerline2/source/session/ReferenceCountObject.h"
#include "ApplicationLibrary/Wickerline2/source/session/SocketManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/TaskManager.h"
#include "ApplicationLibrary/Wickerline2/tests/SessionTestSupport.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SessionManager.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Platform/Live/XLive.h"

using sessiontest::Frame;
using sessiontest::MakeMember;
using sessiontest::MemorySocket;
using sessiontest::Pattern;

namespace {

// ---- counted objects ----

class Counted : public TLWLD::ReferenceCountObject {
 public:
  int disposed = 0;

 protected:
  // Dispose only counts, so these objects can live on the stack and still be inspected after their
  // last release.
  void Dispose() override { ++disposed; }
};

TEST(SessionReferenceCountTest, TheLastReleaseDisposesAndAReleaseAtZeroStillDoesOnce) {
  Counted fresh;
  EXPECT_EQ(0, fresh.GetReferenceCount());
  fresh.AddReference();
  fresh.AddReference();
  fresh.ReleaseReference();
  EXPECT_EQ(0, fresh.disposed);
  fresh.ReleaseReference();
  EXPECT_EQ(1, fresh.disposed);

  // The count starts at 0, and a release without a matching AddReference is not ignored: it
  // disposes the object. Code that took no reference must therefore not release one.
  Counted never;
  never.ReleaseReference();
  EXPECT_EQ(1, never.disposed);
}

// ---- task manager ----

tl_uint64 g_clock = 1000;
// The task manager takes a plain function as its clock, so the time sits in a global. Deadlines
// are computed from this clock, whereas the time of a pass is the separate argument of Run.
tl_uint64 TestClock() { return g_clock; }

// Task manager whose steps write their names into trace, so a test can see which steps ran and in
// what order. A step ends its task with FinishTask, moves on with SetStep, or does neither and
// stays installed.
class Owner : public TLWLD::TaskManager {
 public:
  explicit Owner(bool keep) : TaskManager(keep, &TestClock) {}
  void TwoSteps() {
    trace.push_back("two");
    // Replaced by the next line before it can run: SetStep holds one step, not a queue of them.
    SetStep(&Owner::Skipped);
    SetStep(&Owner::Last);
  }
  void Skipped() { trace.push_back("skipped"); }
  void Last() {
    trace.push_back("last");
    FinishTask();
  }
  // Sets a step after its task has ended. When no other task is queued, that step must not run.
  void FinishThenStep() {
    trace.push_back("finish-then-step");
    FinishTask();
    SetStep(&Owner::Skipped);
  }
  void Waiting() { trace.push_back("waiting"); }
  std::vector<std::string> trace;
};

// Builds a task in the middleware heap and hands it over: the tests do not delete it after
// AddTask. A false result from AddTask means that the task waits behind another one, not that it
// was refused, so the caller must not free it then either.
TLWLD::TaskManager::TaskInfo* NewTask() {
  return new (alignof(TLWLD::TaskManager::TaskInfo), TLWLD::GetMiddlewareHeap()) TLWLD::TaskManager::TaskInfo();
}

TEST(SessionTaskManagerTest, StepsRunFrontFirstWithTheirChanges) {
  g_clock = 1000;
  Owner owner(false);
  EXPECT_TRUE(owner.AddTask(NewTask()));
  EXPECT_FALSE(owner.AddTask(NewTask()));  // waits behind the first
  owner.SetStep(&Owner::TwoSteps);
  owner.Run(1000);
  // Only the last step installed ran, in the same pass, and ended the first task.
  EXPECT_EQ((std::vector<std::string>{"two", "last"}), owner.trace);
  EXPECT_EQ(1u, owner.GetQueuedCount());
  // Serials count from 1 in the order of adding. They identify a task in IsTaskFinished,
  // FindFinishedTask and DeleteFinishedTask.
  EXPECT_EQ(2u, owner.GetFrontTask()->serial);

  owner.trace.clear();
  // The second task reached the front without a step of its own, so it needs one before the next
  // pass can do anything for it.
  owner.SetStep(&Owner::FinishThenStep);
  owner.Run(1001);
  EXPECT_EQ((std::vector<std::string>{"finish-then-step"}), owner.trace);
  EXPECT_EQ(0u, owner.GetQueuedCount());
  // The answer depends on the serial alone: this owner was made with keep set to false, so the
  // task object is already gone.
  EXPECT_TRUE(owner.IsTaskFinished(2));
  EXPECT_EQ(nullptr, owner.FindFinishedTask(2));  // not kept
}

TEST(SessionTaskManagerTest, AStepThatChangesNothingRunsAgainNextPass) {
  Owner owner(false);
  owner.AddTask(NewTask());
  owner.SetStep(&Owner::Waiting);
  // Waiting neither ends the task nor sets a step, so a pass runs it once and returns instead of
  // looping. Two passes therefore leave two entries in the trace.
  owner.Run(1);
  owner.Run(2);
  EXPECT_EQ(2u, owner.trace.size());
  EXPECT_FALSE(owner.IsTaskFinished(1));
}

TEST(SessionTaskManagerTest, KeptFinishedTasksStayUntilTheClockPassesTheirDeadline) {
  g_clock = 5000;
  Owner owner(true);
  owner.SetTaskTimeout(250);
  owner.AddTask(NewTask());
  TLWLD::TaskManager::TaskInfo* task = owner.GetFrontTask();
  // The deadline is the clock at the time of adding plus the timeout, 5000 + 250.
  EXPECT_EQ(5250u, task->deadline);
  owner.SetStep(&Owner::Last);
  owner.Run(5250);  // finishes; its deadline equals now: it stays
  EXPECT_EQ(task, owner.FindFinishedTask(1));
  owner.Run(5250);
  EXPECT_EQ(1u, owner.GetFinishedCount());
  // 5251 is the first pass time past the deadline of 5250, so this pass deletes the kept task. The
  // pointer in task must not be used from here on.
  owner.Run(5251);
  EXPECT_EQ(0u, owner.GetFinishedCount());
  EXPECT_EQ(nullptr, owner.FindFinishedTask(1));
}

TEST(SessionTaskManagerTest, DeadlinesComeFromTheClockAndATimeoutOfZeroExpiresAfterOneMillisecond) {
  g_clock = 0x100000000ull;  // beyond 32 bits
  // No timeout is set, so the deadline equals the clock, 0x100000000. Were it cut to 32 bits it
  // would be 0, and the first pass would already report a timeout. The comparison is strict: an
  // equal time is still in time, one millisecond more is not.
  Owner owner(false);
  owner.AddTask(NewTask());
  owner.SetStep(&Owner::Waiting);
  owner.Run(0x100000000ull);
  EXPECT_FALSE(owner.IsFrontTaskTimedOut());
  owner.Run(0x100000001ull);
  EXPECT_TRUE(owner.IsFrontTaskTimedOut());
}

TEST(SessionTaskManagerTest, FinishedTasksAreFoundAndDeletedBySerial) {
  Owner owner(true);
  for (int i = 0; i < 3; ++i) owner.AddTask(NewTask());
  owner.SetStep(&Owner::Last);
  // Each pair of SetStep and Run ends the task at the front, so two pairs finish serials 1 and 2
  // and leave 3 queued. A pass time of 0 is not past any deadline, so the kept tasks do not expire
  // in between.
  owner.Run(0);
  owner.SetStep(&Owner::Last);
  owner.Run(0);
  EXPECT_NE(nullptr, owner.FindFinishedTask(1));
  EXPECT_NE(nullptr, owner.FindFinishedTask(2));
  EXPECT_EQ(nullptr, owner.FindFinishedTask(3));  // still queued
  owner.DeleteFinishedTask(1);
  EXPECT_EQ(nullptr, owner.FindFinishedTask(1));
  EXPECT_NE(nullptr, owner.FindFinishedTask(2));
}

// ---- framed message streams ----

struct FramedFixture {
  // Sets up one connection and keeps a direct pointer to it, so a test can look at its output and
  // feed its input behind the stream's back. Streams are given the addresses of the socket and the
  // lock, so the fixture must be declared before them and outlive them.
  FramedFixture() {
    id = socket.AddIncoming(0x0A000001u, 10010);
    connection = socket.Find(id);
  }
  MemorySocket socket;
  tl_int32 id;
  MemorySocket::Connection* connection;
  TLWLD::LightMutex lock;
};

TEST(SessionFramedStreamTest, WritesGoOutWholeOrStayPendingUntilFlushed) {
  FramedFixture f;
  TLWLD::QVxPOutputStream out(&f.socket, f.id, &f.lock);
  std::vector<tl_uint8> payload = Pattern(300);
  EXPECT_EQ(0, out.Write(payload.data(), 0));
  // A null buffer is treated like an empty message: nothing is taken and no length field goes out.
  EXPECT_EQ(0, out.Write(nullptr, 5));
  EXPECT_TRUE(f.connection->output.sent.empty());

  // A frame is two length bytes plus the payload, so 198 payload bytes fill the 200 free bytes
  // exactly.
  const tl_uint32 free = 200;
  f.connection->output.free = free;
  f.connection->output.consumeFree = true;
  // free - 2 bytes: at once, the big-endian length and the payload in one write.
  EXPECT_EQ(static_cast<tl_int32>(free - 2), out.Write(payload.data(), static_cast<tl_int32>(free - 2)));
  ASSERT_EQ(1u, f.connection->output.writes.size());
  EXPECT_EQ(Frame(std::vector<tl_uint8>(payload.begin(), payload.begin() + free - 2)), f.connection->output.writes[0]);
  EXPECT_EQ(TLWLD::kFrameStatusWritable, out.GetStatus());

  // One byte more: accepted, but pending; the next write takes nothing until it is gone.
  f.connection->output.sent.clear();
  f.connection->output.free = free;
  // 199 payload bytes make a frame of 201, one more than fits. The call still returns 199, because
  // the stream has taken the message over; a caller that sent it again would duplicate it.
  EXPECT_EQ(static_cast<tl_int32>(free - 1), out.Write(payload.data(), static_cast<tl_int32>(free - 1)));
  EXPECT_EQ(0u, out.GetStatus());
  // A result of 0 here means that nothing was taken and the caller has to offer the message again
  // later.
  EXPECT_EQ(0, out.Write(payload.data(), 10));
  f.connection->output.free = 100;
  out.FlushPending();
  EXPECT_EQ(TLWLD::kFrameStatusWritable, out.GetStatus());
  // The peer sees one intact frame, however the bytes were split between the write and the flush.
  EXPECT_EQ(Frame(std::vector<tl_uint8>(payload.begin(), payload.begin() + free - 1)), f.connection->output.sent);
  EXPECT_EQ(10, out.Write(payload.data(), 10));
}

TEST(SessionFramedStreamTest, MessagesLargerThanTheLengthFieldAreRefused) {
  FramedFixture f;
  // Far more room than either message needs, so the refusal can only come from the two-byte
  // length, whose largest value is 65535.
  f.connection->output.free = 200000;
  TLWLD::QVxPOutputStream out(&f.socket, f.id, &f.lock);
  std::vector<tl_uint8> big(65536);
  EXPECT_EQ(0, out.Write(big.data(), 65536));
  EXPECT_TRUE(f.connection->output.sent.empty());
  EXPECT_EQ(65535, out.Write(big.data(), 65535));
  // 65535 payload bytes plus the two length bytes.
  EXPECT_EQ(65537u, f.connection->output.sent.size());
}

TEST(SessionFramedStreamTest, AReaderSeesAMessageOnlyWhenItsLastByteArrived) {
  FramedFixture f;
  TLWLD::QVxPInputStream in(&f.socket, f.id, &f.lock);
  const std::vector<tl_uint8> payload = Pattern(3000, 9);
  const std::vector<tl_uint8> frame = Frame(payload);
  std::vector<tl_uint8> got(3000);
  // The loop stops one byte short of the 3002-byte frame. Up to there neither the length nor the
  // partial payload may make the stream readable.
  for (size_t i = 0; i + 1 < frame.size(); ++i) {
    f.connection->input.Feed({frame[i]});
    in.Receive();
    ASSERT_FALSE(in.IsReadable()) << i;
    ASSERT_EQ(0, in.Read(got.data(), 3000));
  }
  f.connection->input.Feed({frame.back()});
  in.Receive();
  ASSERT_TRUE(in.IsReadable());
  EXPECT_EQ(3000u, in.GetRemaining());
  EXPECT_EQ(1000, in.Read(got.data(), 1000));
  EXPECT_EQ(500, in.Skip(500) + 0);
  // Asks for more than is left and gets the rest: 3000 - 1000 - 500 = 1500. The skipped range of
  // got is not written, which is why the comparisons below leave it out.
  EXPECT_EQ(1500, in.Read(got.data() + 1500, 5000));
  EXPECT_TRUE(std::equal(payload.begin(), payload.begin() + 1000, got.begin()));
  EXPECT_TRUE(std::equal(payload.begin() + 1500, payload.end(), got.begin() + 1500));
  EXPECT_FALSE(in.IsReadable());
}

TEST(SessionFramedStreamTest, EmptyFramesAreDroppedAndNothingIsReadPastAFrame) {
  FramedFixture f;
  TLWLD::QVxPInputStream in(&f.socket, f.id, &f.lock);
  std::vector<tl_uint8> bytes;
  // An empty frame is only its two length bytes. Reporting it as a message would make the stream
  // readable with nothing to read, so it is counted and dropped.
  sessiontest::AppendFrame(bytes, {});
  sessiontest::AppendFrame(bytes, {});
  sessiontest::AppendFrame(bytes, {1, 2, 3});
  sessiontest::AppendFrame(bytes, {4, 5});
  f.connection->input.Feed(bytes);
  in.Receive();
  ASSERT_TRUE(in.IsReadable());
  EXPECT_EQ(2u, in.GetDroppedEmptyFrames());
  EXPECT_EQ(3u, in.GetRemaining());
  // The second message is still on the connection: only its frame's bytes were taken.
  EXPECT_EQ(4u, f.connection->input.Unread());
  tl_uint8 got[8] = {};
  // A read stops at the end of its message even if the buffer has room, so message boundaries
  // survive.
  EXPECT_EQ(3, in.Read(got, 8));
  // The next message is available without another call of Receive.
  EXPECT_EQ(2, in.Read(got + 3, 8));
  EXPECT_EQ(5, got[4]);
  EXPECT_EQ(0, in.Read(got, 8));
}

TEST(SessionFramedStreamTest, AFullLengthFrameArrivesWhole) {
  FramedFixture f;
  TLWLD::QVxPInputStream in(&f.socket, f.id, &f.lock);
  const std::vector<tl_uint8> frame = Frame(Pattern(65535, 3));
  for (size_t at = 0; at < frame.size(); at += 1000)
    f.connection->input.Feed(std::vector<tl_uint8>(frame.begin() + static_cast<long>(at),
                                                   frame.begin() + static_cast<long>(std::min(frame.size(), at + 1000))));
  // A single call has to gather the whole frame of 65537 bytes, which was fed as 65 pieces of 1000
  // bytes and one of 537.
  in.Receive();
  EXPECT_EQ(65535u, in.GetRemaining());
}

// ---- multi-member output stream ----

TEST(SessionMultiStreamTest, AMessageGoesToEveryTargetOrToNone) {
  // Comes from the middleware heap and is held by one reference, which the ReleaseReference at the
  // end gives back.
  TLWLD::OutputMultiStream* multi = new (alignof(TLWLD::OutputMultiStream), TLWLD::GetMiddlewareHeap()) TLWLD::OutputMultiStream();
  multi->AddReference();
  tl_uint8 data[100] = {};
  // Without targets a write takes nothing, yet the stream counts as open, so IsOpen does not tell
  // whether anyone is listening.
  EXPECT_EQ(0, multi->Write(data, 10));
  EXPECT_TRUE(multi->IsOpen());
  sessiontest::MemoryOutput a, b;
  a.free = 100;
  b.free = 40;
  TLWL::WLVector<TLIO::TLOutputStream*> targets;
  targets.push_back(&a);
  targets.push_back(&b);
  ASSERT_TRUE(multi->SetTargetStreams(targets));
  // The writable size is that of the target with the least room, the smaller of 100 and 40.
  EXPECT_EQ(40u, multi->GetWritableSize());
  // 50 bytes would fit a but not b. Writing to a alone would let the members' streams drift apart,
  // so neither gets anything.
  EXPECT_EQ(0, multi->Write(data, 50));
  EXPECT_TRUE(a.writes.empty());
  EXPECT_TRUE(b.writes.empty());
  EXPECT_EQ(40, multi->Write(data, 40));
  EXPECT_EQ(1u, a.writes.size());
  EXPECT_EQ(1u, b.writes.size());
  b.open = false;
  // One closed target is enough to make the whole stream count as closed.
  EXPECT_FALSE(multi->IsOpen());
  multi->ReleaseReference();
}

// ---- socket manager ----

class RecordingListener : public TLWLD::SocketManager::ManagerListener {
 public:
  // Names the member an opened connection belongs to. As long as claim is empty, nobody claims the
  // connection.
  TLWL::WLRefHandle ResolveMember(const TLNW::TLSocketEvent&) override { return claim; }
  void OnMemberConnected(const TLWL::WLRefHandle&) override { ++connected; }
  void OnMemberDisconnected(const TLWL::WLRefHandle&, tl_uint16 port, const void* bytes, tl_uint32 count) override {
    ++disconnected;
    lastPort = port;
    hadBytes = bytes != nullptr;
    lastCount = count;
  }
  bool AcceptConnection(const TLNW::TLSocketEvent&) override { return accept; }
  void OnMemberNotice(const TLWL::WLRefHandle&) override {}
  TLWL::WLRefHandle claim;
  bool accept = false;
  int connected = 0;
  int disconnected = 0;
  tl_uint16 lastPort = 0;
  bool hadBytes = false;
  // Starts at a value no test expects, so a reported count of 0 can be told from no report at all.
  tl_uint32 lastCount = 0xFFFFFFFFu;
};

// Answers every requested kind with the same number, which keeps these tests independent of the
// platform's own translation.
tl_uint32 DatagramKind(tl_int32) { return 4097; }

struct ManagerFixture {
  // Both hooks must be in place before the first OpenSocket, because opening a socket translates
  // its kind and makes its engine socket.
  ManagerFixture() {
    manager.SetEngineSocketFactory({&sessiontest::CreateMemorySocket, &sessiontest::DestroyMemorySocket});
    manager.SetKindTranslator(&DatagramKind);
  }
  static TLWLD::WLSocketDescriptor Description(tl_uint16 port, tl_uint32 flags = 0x80000004u) {
    TLWLD::WLSocketDescriptor description;
    description.id = 1;
    description.kind = 4097;
    description.port = port;
    description.flags = flags;
    return description;
  }
  // Returns the in-memory socket behind a port, or null when no socket is open there. The cast
  // holds only because the fixture's factory makes nothing but MemorySocket objects. The pointer
  // ends with the socket, so it must not be used after the Update that removes it.
  MemorySocket* Engine(tl_uint16 port) {
    TLWLD::Socket* socket = manager.FindSocket(port);
    return socket ? static_cast<MemorySocket*>(socket->GetEngineSocket()) : nullptr;
  }
  TLWLD::SocketManager manager;
};

TEST(SessionSocketManagerTest, ASocketLivesWhileItHasUsersAndGoesOnceItsSlotsAreIdle) {
  ManagerFixture f;
  const TLWLD::WLSocketDescriptor description = f.Description(10010);
  RecordingListener listener;
  ASSERT_TRUE(f.manager.OpenSocket(description));
  // Opening the same description again adds a user rather than a second socket, so two calls of
  // CloseSocket are needed later.
  ASSERT_TRUE(f.manager.OpenSocket(description));
  ASSERT_TRUE(f.manager.AddListener(description, &listener));
  EXPECT_EQ(1u, f.manager.GetSocketCount());
  MemorySocket* engine = f.Engine(10010);
  ASSERT_NE(nullptr, engine);
  EXPECT_EQ(10010, engine->localPort);

  TLWL::WLRefHandle member = MakeMember(2);
  ASSERT_TRUE(f.manager.Connect(description, member));
  ASSERT_EQ(1u, engine->connects.size());
  // While connecting, a member is neither connected nor disconnected, so one answer cannot be
  // derived by negating the other.
  EXPECT_FALSE(f.manager.IsConnected(description, member));  // still connecting
  EXPECT_FALSE(f.manager.IsDisconnected(description, member));
  engine->Raise(TLNW::SOCKET_EVENT_OPEN, 0);
  EXPECT_TRUE(f.manager.IsConnected(description, member));
  EXPECT_EQ(1, listener.connected);

  // The first close only gives up one user: the socket and its connection go on as before.
  f.manager.CloseSocket(description);
  f.manager.Update();
  EXPECT_EQ(1u, f.manager.GetSocketCount());
  EXPECT_TRUE(engine->closes.empty());
  EXPECT_TRUE(f.manager.IsConnected(description, member));

  f.manager.CloseSocket(description);
  // The last user's close asks the engine to close connection 0. The slot stays busy until the
  // close event arrives, and only an Update after that removes the socket together with its
  // listener.
  EXPECT_EQ((std::vector<tl_int32>{0}), engine->closes);
  f.manager.Update();  // the slot is still closing
  EXPECT_EQ(1u, f.manager.GetSocketCount());
  engine->Raise(TLNW::SOCKET_EVENT_CLOSE, 0);
  EXPECT_EQ(1, listener.disconnected);
  f.manager.Update();
  EXPECT_EQ(0u, f.manager.GetSocketCount());
  EXPECT_EQ(0u, f.manager.GetListenerCount());
  EXPECT_TRUE(sessiontest::MadeSockets().empty());
  EXPECT_EQ(0, f.manager.GetUsedSlotCount());
}

TEST(SessionSocketManagerTest, ASocketOpenedAgainBeforeItsRemovalStays) {
  ManagerFixture f;
  const TLWLD::WLSocketDescriptor description = f.Description(10010);
  ASSERT_TRUE(f.manager.OpenSocket(description));
  ASSERT_TRUE(f.manager.Connect(description, MakeMember(2)));
  f.manager.CloseSocket(description);  // the slot is closing: not removed yet
  // The new user arrives while the old connection is still closing. The update must therefore look
  // at the users as well as at the idle slots, or it would remove a socket that has just been
  // opened.
  ASSERT_TRUE(f.manager.OpenSocket(description));
  f.Engine(10010)->Raise(TLNW::SOCKET_EVENT_CLOSE, 0);
  f.manager.Update();
  EXPECT_EQ(1u, f.manager.GetSocketCount());
  f.manager.CloseSocket(description);
  f.manager.Update();
  EXPECT_EQ(0u, f.manager.GetSocketCount());
}

TEST(SessionSocketManagerTest, TheLocalPlayerIsConnectedWithoutAConnection) {
  ManagerFixture f;
  const TLWLD::WLSocketDescriptor description = f.Description(10010);
  ASSERT_TRUE(f.manager.OpenSocket(description));
  // A local player. It counts as connected although it uses no slot and makes no engine
  // connection.
  TLWL::WLRefHandle self = MakeMember(1, 0x7F000001u, 0, true);
  TLWLD::WLSocketDescriptorList list;
  list.push_back(description);
  EXPECT_TRUE(f.manager.Connect(description, self));
  EXPECT_TRUE(f.manager.ConnectAll(list, self));
  EXPECT_TRUE(f.manager.IsConnected(description, self));
  EXPECT_TRUE(f.manager.IsConnectedOnAll(list, self));
  EXPECT_FALSE(f.manager.IsDisconnected(description, self));
  // Being connected does not guarantee a stream: for the local player both getters return null, so
  // callers have to check.
  EXPECT_EQ(nullptr, f.manager.GetOutputStream(description, self, false, false));
  EXPECT_EQ(nullptr, f.manager.GetInputStream(description, self, false, false));
  EXPECT_TRUE(f.Engine(10010)->connects.empty());
  EXPECT_EQ(0, f.manager.GetUsedSlotCount());
}

TEST(SessionSocketManagerTest, SixtyFourMembersFillTheSlotsAndEqualHandlesShareOne) {
  ManagerFixture f;
  const TLWLD::WLSocketDescriptor description = f.Description(10010);
  ASSERT_TRUE(f.manager.OpenSocket(description));
  MemorySocket* engine = f.Engine(10010);
  std::vector<TLWL::WLRefHandle> members;
  for (int i = 0; i < 64; ++i) {
    members.push_back(MakeMember(100 + i));
    ASSERT_TRUE(f.manager.Connect(description, members.back())) << i;
  }
  // The same member through another handle: its slot, its connection, no second use.
  TLWL::WLRefHandle again = MakeMember(100);
  // Slots are found by comparing members, not handles, so this new handle leads to slot 0, taken
  // by the first member.
  EXPECT_EQ(0, f.manager.FindMemberSlot(again));
  EXPECT_TRUE(f.manager.Connect(description, again));
  EXPECT_EQ(64u, engine->connects.size());
  EXPECT_EQ(1, f.manager.FindSocket(10010)->GetSlotUseCount(0));

  TLWL::WLRefHandle extra = MakeMember(500);
  EXPECT_FALSE(f.manager.Connect(description, extra));
  EXPECT_EQ(64, f.manager.GetUsedSlotCount());
  // An update frees only slots whose connections have ended. All 64 are still in use, so the extra
  // member is refused again.
  f.manager.Update();
  EXPECT_FALSE(f.manager.Connect(description, extra));

  // One disconnect closes the shared connection; once it ended the update frees the slot.
  f.manager.Disconnect(description, again);
  EXPECT_EQ((std::vector<tl_int32>{0}), engine->closes);
  engine->Raise(TLNW::SOCKET_EVENT_CLOSE, 0);
  f.manager.Update();
  EXPECT_EQ(63, f.manager.GetUsedSlotCount());
  EXPECT_TRUE(f.manager.Connect(description, extra));
  // The newcomer takes over the slot just freed, so a slot number identifies a member only as long
  // as that member holds it.
  EXPECT_EQ(0, f.manager.FindMemberSlot(extra));
}

TEST(SessionSocketManagerTest, ConnectAllRollsBackWhenAPortHasNoSocket) {
  ManagerFixture f;
  TLWLD::WLSocketDescriptorList list;
  list.push_back(f.Description(10010));
  list.push_back(f.Description(10020));
  list.push_back(f.Description(10030));
  ASSERT_TRUE(f.manager.OpenSocket(list[0]));
  ASSERT_TRUE(f.manager.OpenSocket(list[2]));
  TLWL::WLRefHandle member = MakeMember(7);
  // The list is worked in order. Port 10010 connects, port 10020 has no socket and fails, so the
  // first connection is closed again and port 10030 is not tried.
  EXPECT_FALSE(f.manager.ConnectAll(list, member));
  MemorySocket* first = f.Engine(10010);
  EXPECT_EQ(1u, first->connects.size());
  EXPECT_EQ((std::vector<tl_int32>{0}), first->closes);
  EXPECT_TRUE(f.Engine(10030)->connects.empty());
  first->Raise(TLNW::SOCKET_EVENT_CLOSE, 0);
  EXPECT_TRUE(f.manager.IsDisconnected(list[0], member));
  // A port without a socket counts as disconnected, so the answer holds for the whole list
  // although 10020 was not opened.
  EXPECT_TRUE(f.manager.IsDisconnectedOnAll(list, member));
  EXPECT_FALSE(f.manager.IsConnectedOnAll(list, member));
}

TEST(SessionSocketManagerTest, TheRemotePortWordAndThePortOffsetChooseWhereToConnect) {
  EXPECT_EQ(10010u, TLWLD::RemotePortWord(10010, 0));
  // The remote port sits in the upper 16 bits and the local one in the lower: 7 is 0x0007 and
  // 10010 is 0x271A.
  EXPECT_EQ(0x0007271Au, TLWLD::RemotePortWord(10010, 7));
  ManagerFixture f;
  ASSERT_TRUE(f.manager.OpenSocket(f.Description(10010)));
  ASSERT_TRUE(f.manager.OpenSocket(f.Description(10011)));
  // With a remote port of 0 the connection goes to the port of the local socket, here 10010. The
  // next member names port 7 and is reached there.
  ASSERT_TRUE(f.manager.Connect(f.Description(10010), MakeMember(2, 0x0A000002u, 0)));
  ASSERT_TRUE(f.manager.Connect(f.Description(10010), MakeMember(3, 0x0A000003u, 7)));
  // The offset of 1 moves the member from port 10010 to 10011, both for the local socket and for
  // the target. The socket on 10011 therefore has to be open too, although the description names
  // 10010.
  ASSERT_TRUE(f.manager.Connect(f.Description(10010), MakeMember(4, 0x0A000004u, 0, false, 1)));
  using Target = std::pair<tl_uint32, tl_uint16>;
  EXPECT_EQ((std::vector<Target>{{0x0A000002u, 10010}, {0x0A000003u, 7}}), f.Engine(10010)->connects);
  EXPECT_EQ((std::vector<Target>{{0x0A000004u, 10011}}), f.Engine(10011)->connects);
}

TEST(SessionSocketManagerTest, OptionsFollowTheFlagsAndTheHeartBeatSetting) {
  TLSystemProperties* properties = TLSY::TLGetRuntime()->GetSystemProperties();
  ASSERT_NE(nullptr, properties);
  // The properties belong to the whole process, so a copy is taken here and written back at the
  // end.
  TLSystemProperties saved(*properties, TLWLD::GetMiddlewareHeap());
  using Option = std::pair<tl_int32, tl_int32>;
  {
    ManagerFixture f;
    TLWLD::WLSocketDescriptor description = f.Description(10010, 0x40000004u);
    description.bufferSizeA = 111;
    description.bufferSizeB = 222;
    description.receiveBuffer = 333;
    ASSERT_TRUE(f.manager.OpenSocket(description));
    // The comparison covers the order as well. The last three entries carry the description's
    // sizes: the receive buffer as option 9, size A as 35 and size B as 36.
    EXPECT_EQ((std::vector<Option>{{42, 15000}, {48, 1}, {9, 333}, {35, 111}, {36, 222}}), f.Engine(10010)->options);
    TLWLD::WLSocketDescriptor plain = f.Description(10020, 0);
    plain.bufferSizeB = 5;
    ASSERT_TRUE(f.manager.OpenSocket(plain));
    // Sizes left at their default set no option, so the one size given is all that reaches the
    // engine.
    EXPECT_EQ((std::vector<Option>{{36, 5}}), f.Engine(10020)->options);
  }
  // Changed before the next socket is opened, because the options are set during OpenSocket.
  properties->Set(u"Wickerline2.Socket.HeartBeat", u"false");
  {
    ManagerFixture f;
    ASSERT_TRUE(f.manager.OpenSocket(f.Description(10010, 0x20u)));
    EXPECT_EQ((std::vector<Option>{{41, 0}, {42, 0}}), f.Engine(10010)->options);
  }
  // Clearing first also removes the key set above, which the saved copy may not contain.
  properties->Clear();
  saved.ForEach([properties](const TLSystemProperties::String& key, const TLSystemProperties::String& value) {
    properties->Set(key, value);
    return true;
  });
}

TEST(SessionSocketManagerTest, RefusedFlagsAndFailedOpensLeaveNoSocket) {
  ManagerFixture f;
  EXPECT_FALSE(f.manager.OpenSocket(f.Description(10010, 0x08u)));
  EXPECT_EQ(0u, f.manager.GetSocketCount());
  // A translated kind of 0 makes the open fail, and no engine socket may be left behind.
  f.manager.SetKindTranslator([](tl_int32) { return 0u; });
  EXPECT_FALSE(f.manager.OpenSocket(f.Description(10010)));
  EXPECT_TRUE(sessiontest::MadeSockets().empty());
}

TEST(SessionSocketManagerTest, PeersAreAcceptedOnlyByAListenerAndClaimedOnlyByAMember) {
  ManagerFixture f;
  const TLWLD::WLSocketDescriptor description = f.Description(10010);
  ASSERT_TRUE(f.manager.OpenSocket(description));
  MemorySocket* engine = f.Engine(10010);
  // The result of Raise is the manager's answer to the engine: 2 refuses the peer and 1 accepts
  // it.
  EXPECT_EQ(2, engine->Raise(TLNW::SOCKET_EVENT_UNKNOWN_PEER, 0));  // no listener
  RecordingListener listener;
  f.manager.AddListener(description, &listener);
  EXPECT_EQ(2, engine->Raise(TLNW::SOCKET_EVENT_UNKNOWN_PEER, 0));
  listener.accept = true;
  EXPECT_EQ(1, engine->Raise(TLNW::SOCKET_EVENT_UNKNOWN_PEER, 0));
  EXPECT_EQ(2, engine->Raise(TLNW::SOCKET_EVENT_UNKNOWN_PEER, 0, 0, 0));  // no peer information

  // An accepted connection nobody claims is ignored; a claimed one takes the member's slot.
  tl_int32 stranger = engine->AddIncoming(0x0A000009u, 10010);
  engine->Raise(TLNW::SOCKET_EVENT_OPEN, stranger);
  EXPECT_EQ(0, listener.connected);
  EXPECT_EQ(0, f.manager.GetUsedSlotCount());
  listener.claim = MakeMember(9, 0x0A000009u);
  // Comes from the same address as the stranger before. What differs is the listener's claim, so
  // it is that answer and not the address that gives the connection a slot.
  tl_int32 known = engine->AddIncoming(0x0A000009u, 10010);
  engine->Raise(TLNW::SOCKET_EVENT_OPEN, known);
  EXPECT_EQ(1, listener.connected);
  EXPECT_TRUE(f.manager.IsConnected(description, listener.claim));
  EXPECT_EQ(1, f.manager.FindSocket(10010)->GetSlotUseCount(0));
  TLWL::WLVector<TLWL::WLRefHandle> members;
  f.manager.CollectMembers(description, members);
  ASSERT_EQ(1u, members.size());
  EXPECT_TRUE(members[0].Equals(listener.claim));
}

TEST(SessionSocketManagerTest, TheBytesLeftAtADisconnectAreCapped) {
  struct Case {
    tl_uint32 chunks;
    tl_uint32 chunkSize;
    tl_uint32 expected;
    bool buffer;
  };
  // Unread data is handed over in whole chunks, up to 65536 bytes. Of 70 chunks of 1000 bytes, 65
  // fit, since a 66th would make 66000. A single chunk of 65536 just fits; one of 65537 does not,
  // so the listener gets a null buffer and a count of 0.
  const Case cases[] = {{70, 1000, 65000, true}, {0, 0, 0, false}, {1, 65536, 65536, true}, {1, 65537, 0, false}};
  for (const Case& c : cases) {
    ManagerFixture f;
    const TLWLD::WLSocketDescriptor description = f.Description(10010, 0x04u);
    ASSERT_TRUE(f.manager.OpenSocket(description));
    RecordingListener listener;
    f.manager.AddListener(description, &listener);
    TLWL::WLRefHandle member = MakeMember(2);
    ASSERT_TRUE(f.manager.Connect(description, member));
    MemorySocket* engine = f.Engine(10010);
    engine->Raise(TLNW::SOCKET_EVENT_OPEN, 0);
    for (tl_uint32 i = 0; i < c.chunks; ++i) engine->Find(0)->input.Feed(Pattern(c.chunkSize));
    engine->Raise(TLNW::SOCKET_EVENT_CLOSE, 0);
    EXPECT_EQ(1, listener.disconnected) << c.chunks;
    EXPECT_EQ(c.expected, listener.lastCount) << c.chunks;
    EXPECT_EQ(c.buffer, listener.hadBytes) << c.chunks;
    EXPECT_EQ(10010, listener.lastPort);
    EXPECT_FALSE(f.manager.IsConnected(description, member));
  }
}

TEST(SessionSocketManagerTest, MessageStreamsOfAConnectionCarryFramesAndSurviveTheirConnection) {
  ManagerFixture f;
  const TLWLD::WLSocketDescriptor description = f.Description(10010, 0xC0000004u);
  ASSERT_TRUE(f.manager.OpenSocket(description));
  TLWL::WLRefHandle member = MakeMember(2);
  TLWL::WLRefHandle absent = MakeMember(3);
  RecordingListener listener;
  f.manager.AddListener(description, &listener);
  ASSERT_TRUE(f.manager.Connect(description, member));
  MemorySocket* engine = f.Engine(10010);
  engine->Raise(TLNW::SOCKET_EVENT_OPEN, 0);
  EXPECT_EQ(nullptr, f.manager.GetOutputStream(description, member, false, true));  // no channel form
  // Both streams are held across the end of the connection and given back at the end of the test,
  // each through its own release call.
  TLIO::TLOutputStream* out = f.manager.GetOutputStream(description, member, true, false);
  TLIO::TLInputStream* in = f.manager.GetInputStream(description, member, true, false);
  ASSERT_NE(nullptr, out);
  ASSERT_NE(nullptr, in);
  EXPECT_NE(nullptr, dynamic_cast<TLWLD::QVxPOutputStream*>(out));

  // The multi stream over two members of which one has no connection has one target.
  TLWLD::OutputMultiStream multi;
  TLWL::WLVector<TLWL::WLRefHandle> members;
  members.push_back(member);
  members.push_back(absent);
  // The absent member is left out instead of making the call fail, so the target count can be
  // smaller than the member list.
  multi.SetTargets(&f.manager, description, members, false);
  EXPECT_EQ(1u, multi.GetTargetCount());
  const std::vector<tl_uint8> payload = Pattern(40);
  EXPECT_EQ(40, multi.Write(payload.data(), 40));
  // The multi stream passes on the bare payload; the connection's own stream adds the length, so
  // the frame has exactly one.
  EXPECT_EQ(Frame(payload), engine->Find(0)->output.sent);

  engine->Find(0)->input.Feed(Frame({7, 8, 9}));
  f.manager.Update();  // the pump receives
  EXPECT_EQ(3u, in->GetRemaining());

  TLNW::TLChannelStatistics statistics{};
  EXPECT_TRUE(f.manager.GetConnectionStatistics(description, member, &statistics));
  EXPECT_EQ(100u, statistics.values[0]);

  // The connection ends while both streams are held: the unread message goes to the
  // listener, writes take nothing, and both references can still be given back.
  engine->Raise(TLNW::SOCKET_EVENT_CLOSE, 0);
  // Counts the three payload bytes only: the length field was consumed when the pump took in the
  // frame.
  EXPECT_EQ(3u, listener.lastCount);
  EXPECT_EQ(0u, in->GetRemaining());
  EXPECT_EQ(0, out->Write(payload.data(), 10));
  EXPECT_FALSE(out->IsOpen());
  f.manager.ReleaseOutputStreamReference(out);
  f.manager.ReleaseInputStreamReference(in);
}

TEST(SessionSocketManagerTest, ASocketThatGoesDownDisconnectsItsSlotsOnce) {
  ManagerFixture f;
  const TLWLD::WLSocketDescriptor description = f.Description(10010);
  ASSERT_TRUE(f.manager.OpenSocket(description));
  ASSERT_TRUE(f.manager.Connect(description, MakeMember(2)));
  MemorySocket* engine = f.Engine(10010);
  engine->Raise(TLNW::SOCKET_EVENT_OPEN, 0);
  // The socket goes down without any close event. The first update has to notice it and close the
  // connection, and the second must not close it again.
  engine->up = false;
  f.manager.Update();
  f.manager.Update();
  EXPECT_EQ((std::vector<tl_int32>{0}), engine->closes);
}

// ---- the session manager's pass ----

TEST(SessionSocketManagerTest, TheMiddlewareMainThreadAcquiresPumpsAndReleasesTheManager) {
  // Puts the platform layer back to its start, so that the next check really runs without a
  // matching system.
  XLiveLocalReset();
  EXPECT_EQ(4097u, TLWLD::TranslateSocketKind(8192));  // no matching system yet
  ASSERT_TRUE(TLWL::WLStartMainThread(true, true));
  TLWLD::SocketManager* sockets = TLWLD::SocketManager::Peek();
  ASSERT_NE(nullptr, sockets);
  EXPECT_TRUE(sockets->IsAcquired());
  // The platform's transports through the live matching system.
  EXPECT_EQ(0x4000u, TLWLD::TranslateSocketKind(4097));
  EXPECT_EQ(0x4001u, TLWLD::TranslateSocketKind(8192));
  // Stream sockets have no platform transport: asking for one is a fatal error.
  EXPECT_EQ("G4WL版はTCP未対応。", gwtest::PanicText([] { TLWLD::TranslateSocketKind(4096); }));

  // Replaced before the first OpenSocket, so the running manager makes in-memory sockets and the
  // cast below holds.
  sockets->SetEngineSocketFactory({&sessiontest::CreateMemorySocket, &sessiontest::DestroyMemorySocket});
  TLWLD::WLSocketDescriptor description;
  description.id = 1;
  description.kind = 4097;
  description.port = 10010;
  description.flags = 0x80000004u;
  ASSERT_TRUE(sockets->OpenSocket(description));
  MemorySocket* engine = static_cast<MemorySocket*>(sockets->FindSocket(10010)->GetEngineSocket());
  // Session code on another thread works the manager while the main thread pumps it.
  std::vector<TLWL::WLRefHandle> members;
  for (int i = 0; i < 8; ++i) members.push_back(MakeMember(10 + i));
  const std::vector<tl_uint8> payload = Pattern(100);
  for (int round = 0; round < 50; ++round) {
    for (const TLWL::WLRefHandle& member : members) {
      sockets->Connect(description, member);
      sockets->IsConnected(description, member);
      // Results are not checked in this loop, since the state at any moment depends on how the two
      // threads interleave. A stream may be null; one that was obtained is given back before the
      // next call.
      if (TLIO::TLOutputStream* out = sockets->GetOutputStream(description, member, true, false)) {
        out->Write(payload.data(), 100);
        sockets->ReleaseOutputStreamReference(out);
      }
    }
    TLWL::WLVector<TLWL::WLRefHandle> collected;
    sockets->CollectMembers(description, collected);
    // True in rounds 9, 19, 29, 39 and 49, so connections are also closed while the pump is
    // working on them.
    if (round % 10 == 9) {
      for (const TLWL::WLRefHandle& member : members) sockets->Disconnect(description, member);
    }
  }
  // Waits until the main thread has pumped the socket three times, for at most 500 sleeps of 2 ms,
  // about a second. The counter is read with load because the other thread changes it.
  for (int i = 0; i < 500 && engine->updates.load() < 3; ++i) TLSleepMicroseconds(2000);
  EXPECT_GE(engine->updates.load(), 3);
  // Stopping the thread releases the manager and with it the socket, which was not closed
  // explicitly. The pointers in sockets and engine must not be used after this.
  TLWL::WLStopMainThread();
  EXPECT_EQ(nullptr, TLWLD::SocketManager::Peek());
  EXPECT_TRUE(sessiontest::MadeSockets().empty());
}

}  // namespace
