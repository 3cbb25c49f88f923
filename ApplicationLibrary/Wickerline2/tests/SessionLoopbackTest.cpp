// Two socket managers in one process talk over a real reliable datagram channel on the
// loopback address: the connect, the peer's acceptance and the claim of the connection,
// then a 3000-byte message through the framed streams, seen only whole.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/session/SocketManager.h"
#include "ApplicationLibrary/Wickerline2/tests/SessionTestSupport.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"

namespace {

constexpr tl_uint32 kLoopback = 0x7F000001u;

// The listener given to each manager. It counts connects and disconnects, and lets in loopback
// addresses only.
class Peer : public TLWLD::SocketManager::ManagerListener {
 public:
  // The port isn't looked at: whatever comes from the loopback address is taken for `other`. That
  // is enough with one peer per manager, but `other` has to be filled in before the first
  // connection.
  TLWL::WLRefHandle ResolveMember(const TLNW::TLSocketEvent& event) override {
    return event.remoteAddress == kLoopback ? other : TLWL::WLRefHandle();
  }
  void OnMemberConnected(const TLWL::WLRefHandle&) override { ++connected; }
  void OnMemberDisconnected(const TLWL::WLRefHandle&, tl_uint16, const void*, tl_uint32) override { ++disconnected; }
  bool AcceptConnection(const TLNW::TLSocketEvent& event) override { return event.remoteAddress == kLoopback; }
  void OnMemberNotice(const TLWL::WLRefHandle&) override {}
  TLWL::WLRefHandle other;
  int connected = 0;
  int disconnected = 0;
};

class SessionLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(TLNW::InitializeNetwork(nullptr)); }
  void TearDown() override { TLNW::FinalizeNetwork(false); }
};

// Pumps both managers until the condition holds or about five seconds passed.
bool PumpUntil(TLWLD::SocketManager& a, TLWLD::SocketManager& b, const std::function<bool()>& done,
               const std::function<void()>& each = [] {}) {
  // 2500 passes with a sleep of 2000 microseconds make 5 seconds. `each` runs before `done`, so it
  // also sees the state of the pass that ends the loop.
  for (int i = 0; i < 2500; ++i) {
    a.Update();
    b.Update();
    each();
    if (done()) return true;
    TLSleepMicroseconds(2000);
  }
  return false;
}

TEST_F(SessionLoopbackTest, AFramedMessageCrossesARealChannelWhole) {
  TLWLD::WLSocketDescriptor description;
  description.id = TLWLD::WLSocketDescriptor::kLightSessionId;
  description.kind = TLWLD::WLSocketDescriptor::kKindDatagram;
  description.port = 0;  // the system chooses
  description.flags = TLWLD::WLSocketDescriptor::kFlagQvdp | TLWLD::WLSocketDescriptor::kFlagMessageStreams;
  {
    // Both managers end with this block, before TearDown finalizes the network.
    TLWLD::SocketManager a;
    TLWLD::SocketManager b;
    Peer peerA, peerB;
    ASSERT_TRUE(a.OpenSocket(description));
    ASSERT_TRUE(b.OpenSocket(description));
    ASSERT_TRUE(a.AddListener(description, &peerA));
    ASSERT_TRUE(b.AddListener(description, &peerB));
    // With port 0 in the description the real ports exist only once the sockets are open, so they
    // are read back here to address the peers.
    const tl_uint16 portA = a.FindSocket(0)->GetEngineSocket()->GetLocalPort(-1);
    const tl_uint16 portB = b.FindSocket(0)->GetEngineSocket()->GetLocalPort(-1);
    ASSERT_NE(0, portA);
    ASSERT_NE(0, portB);
    ASSERT_NE(portA, portB);
    // Set crosswise: the peer of a is member 2 at b's port, and the peer of b is member 1 at a's
    // port.
    peerA.other = sessiontest::MakeMember(2, kLoopback, portB);
    peerB.other = sessiontest::MakeMember(1, kLoopback, portA);

    // Only a connects. The side of b comes about through its listener, which accepts the loopback
    // address and names the member.
    ASSERT_TRUE(a.Connect(description, peerA.other));
    ASSERT_TRUE(PumpUntil(a, b, [&] {
      return a.IsConnected(description, peerA.other) && b.IsConnected(description, peerB.other);
    }));
    EXPECT_EQ(1, peerA.connected);
    EXPECT_EQ(1, peerB.connected);

    TLIO::TLOutputStream* out = a.GetOutputStream(description, peerA.other, true, false);
    TLIO::TLInputStream* in = b.GetInputStream(description, peerB.other, true, false);
    ASSERT_NE(nullptr, out);
    ASSERT_NE(nullptr, in);
    const std::vector<tl_uint8> message = sessiontest::Pattern(3000, 5);
    ASSERT_EQ(3000, out->Write(message.data(), 3000));
    bool partSeen = false;
    // The lambda run on each pass samples the input stream; a size other than 0 or 3000 sets
    // partSeen, which then stays set.
    ASSERT_TRUE(PumpUntil(
        a, b, [&] { return in->GetRemaining() == 3000; },
        [&] { partSeen = partSeen || (in->GetRemaining() != 0 && in->GetRemaining() != 3000); }));
    EXPECT_FALSE(partSeen);
    std::vector<tl_uint8> got(3000);
    EXPECT_EQ(1200, in->Read(got.data(), 1200));
    // Asks for 4000 with 3000 - 1200 = 1800 left: a read beyond the rest returns just the rest.
    EXPECT_EQ(1800, in->Read(got.data() + 1200, 4000));
    EXPECT_EQ(message, got);
    EXPECT_EQ(0u, in->GetRemaining());

    // And back the other way, then a clean close on both sides.
    TLIO::TLOutputStream* back = b.GetOutputStream(description, peerB.other, false, false);
    TLIO::TLInputStream* front = a.GetInputStream(description, peerA.other, false, false);
    ASSERT_NE(nullptr, back);
    ASSERT_NE(nullptr, front);
    ASSERT_EQ(5, back->Write("hello", 5));
    ASSERT_TRUE(PumpUntil(a, b, [&] { return front->GetRemaining() == 5; }));

    // These two streams were asked for with true as the third argument and are given back here;
    // the pair for the way back was asked for with false and is not.
    a.ReleaseOutputStreamReference(out);
    b.ReleaseInputStreamReference(in);
    // A socket may still be counted after CloseSocket, so both managers are pumped until their
    // counts reach 0.
    a.CloseSocket(description);
    b.CloseSocket(description);
    EXPECT_TRUE(PumpUntil(a, b, [&] { return a.GetSocketCount() == 0 && b.GetSocketCount() == 0; }));
  }
}

}  // namespace
