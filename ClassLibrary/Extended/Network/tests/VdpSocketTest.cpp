#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/Network/Source/Win32/Win32TCPSocket.h"
#include "ClassLibrary/Extended/Network/Source/Xbox360/vdp/VDPSocket.h"

namespace vdp_test {

constexpr tl_uint32 kLoopback = 0x7F000001;

class Recorder : public TLNW::TLSocketEventListener {
 public:
  tl_int32 OnSocketEvent(TLNW::TLSocket*, const TLNW::TLSocketEvent& event) override {
    events.push_back(event);
    return 0;
  }
  std::vector<TLNW::TLSocketEvent> events;
};

bool SetInt(TLNW::TLSocket& socket, tl_int32 kind, tl_int32 value) {
  tl_int32 length = 4;
  return socket.SetOption(kind, &value, &length);
}

// A plain socket standing for the peer, so the test sees and shapes the raw datagrams.
class VdpSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TLNW::InitializeNetwork(nullptr));
    socket_ = TLNW::CreateNetworkSocket(TLNW::kProtocolWinLiveVDP, 0);
    ASSERT_NE(socket_, nullptr);
    socket_->SetEventListener(&sink_, false);
    ASSERT_TRUE(SetInt(*socket_, 49, 1));
    ASSERT_TRUE(socket_->Bind(kLoopback, 0));
    peer_ = Winsock::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(kLoopback);
    ASSERT_EQ(Winsock::bind(peer_, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    int length = sizeof peerAddress_;
    Winsock::getsockname(peer_, reinterpret_cast<sockaddr*>(&peerAddress_), &length);
    target_ = any;
    target_.sin_port = htons(socket_->GetLocalPort(-1));
  }
  void TearDown() override {
    TLNWD::NetworkDelete(socket_);
    TLNWD::CloseSocketHandle(peer_);
    TLNW::FinalizeNetwork(false);
  }
  void PeerSends(const std::vector<tl_uint8>& bytes) {
    ASSERT_EQ(Winsock::sendto(peer_, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
                              reinterpret_cast<sockaddr*>(&target_), sizeof target_),
              static_cast<int>(bytes.size()));
    for (int i = 0; i < 20; ++i) {
      socket_->Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::vector<tl_uint8> PeerReceives() {
    char buffer[2048];
    for (int i = 0; i < 200; ++i) {
      sockaddr_in from{};
      int length = sizeof from;
      int got = Winsock::recvfrom(peer_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (got > 0) return std::vector<tl_uint8>(buffer, buffer + got);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {};
  }
  std::string Read(tl_int32 streamId) {
    TLIO::TLInputStream* in = socket_->GetInputStream(streamId);
    if (!in) return "<none>";
    char buffer[512];
    tl_int32 n = in->Read(buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, n) : std::string();
  }

  Recorder sink_;
  TLNW::TLSocket* socket_ = nullptr;
  SOCKET peer_ = INVALID_SOCKET;
  sockaddr_in peerAddress_{};
  sockaddr_in target_{};
};

std::vector<tl_uint8> Datagram(const std::string& data, const std::string& voice) {
  std::vector<tl_uint8> bytes;
  tl_uint32 d = data.empty() ? 0 : static_cast<tl_uint32>(data.size()) + 2;
  bytes.push_back(static_cast<tl_uint8>(d));
  bytes.push_back(static_cast<tl_uint8>(d >> 8));
  if (d) {
    bytes.push_back(0xF5);
    bytes.push_back(0x02);
    bytes.insert(bytes.end(), data.begin(), data.end());
  }
  bytes.insert(bytes.end(), voice.begin(), voice.end());
  return bytes;
}

TEST_F(VdpSocketTest, DatagramsSplitIntoDataAndVoice) {
  PeerSends(Datagram("data-only", ""));
  ASSERT_TRUE(socket_->IsConnected(0));
  EXPECT_EQ(Read(0), "data-only");
  EXPECT_EQ(Read(0x20000), "");
  PeerSends(Datagram("", "voice-only"));
  EXPECT_EQ(Read(0), "");
  EXPECT_EQ(Read(0x20000), "voice-only");
  PeerSends(Datagram("both", "parts"));
  EXPECT_EQ(Read(0), "both");
  EXPECT_EQ(Read(0x20000), "parts");
  // Malformed: D = L - 1, too short, D beyond the datagram. Ignored without an event.
  size_t before = sink_.events.size();
  PeerSends({0x02, 0x00, 0xF5});
  PeerSends({0x01});
  PeerSends({0xFF, 0xFF, 0xF5, 0x02, 'x'});
  EXPECT_EQ(sink_.events.size(), before);
  EXPECT_EQ(Read(0), "");
  EXPECT_EQ(Read(0x20000), "");
  // Stream kinds other than data and voice name nothing.
  EXPECT_EQ(socket_->GetInputStream(0x10000), nullptr);
  EXPECT_EQ(socket_->GetOutputStream(0x30000), nullptr);
  EXPECT_EQ(socket_->AcquireInputStream(0x30000), nullptr);
  EXPECT_EQ(socket_->GetInputStream(-1), nullptr);
  EXPECT_TRUE(socket_->IsConnected(0x20000));
}

TEST_F(VdpSocketTest, NewPeerTooShortForItsLengthWordIsNotAnnounced) {
  PeerSends({0x01});
  PeerSends({0x00, 0x00});
  EXPECT_TRUE(sink_.events.empty());
  EXPECT_FALSE(socket_->IsConnected(0));
  PeerSends(Datagram("hi", ""));
  ASSERT_FALSE(sink_.events.empty());
  EXPECT_EQ(sink_.events[0].kind, TLNW::SOCKET_EVENT_UNKNOWN_PEER);
  EXPECT_EQ(sink_.events[0].length, 4u);  // the datagram without its length word
}

TEST_F(VdpSocketTest, MessageSizeOptionCountsThePayload) {
  tl_int32 value = 0, length = 4;
  ASSERT_TRUE(socket_->GetOption(14, &value, &length));
  EXPECT_EQ(value, 1230);
  ASSERT_TRUE(SetInt(*socket_, 14, 1000));
  ASSERT_TRUE(socket_->GetOption(14, &value, &length));
  EXPECT_EQ(value, 1002);
  ASSERT_TRUE(SetInt(*socket_, 14, 5000));
  ASSERT_TRUE(socket_->GetOption(14, &value, &length));
  EXPECT_EQ(value, 1230);
  EXPECT_EQ(socket_->GetProtocolId(), 0x2000u);
}

TEST_F(VdpSocketTest, DataAndVoiceTooLargeTogetherGoInTwoDatagrams) {
  ASSERT_TRUE(SetInt(*socket_, 14, 100));  // 102-byte datagrams
  tl_int32 channel = socket_->Connect(kLoopback, ntohs(peerAddress_.sin_port));
  ASSERT_EQ(channel, 0);
  std::string data(60, 'd'), voice(60, 'v');
  TLIO::TLOutputStream* out = socket_->AcquireOutputStream(channel);
  ASSERT_EQ(out->Write(data.data(), 60), 60);
  socket_->ReleaseOutputStream(channel);
  out = socket_->AcquireOutputStream(channel | 0x20000);
  ASSERT_EQ(out->Write(voice.data(), 60), 60);
  socket_->ReleaseOutputStream(channel | 0x20000);
  socket_->Update();
  EXPECT_EQ(PeerReceives(), Datagram(data, ""));
  socket_->Update();
  EXPECT_EQ(PeerReceives(), Datagram("", voice));
}

TEST_F(VdpSocketTest, RefusedVoiceNamesTheVoiceChannel) {
  ASSERT_TRUE(SetInt(*socket_, 35, 24));  // small input rings for channels opened now
  PeerSends(Datagram("", "short"));
  PeerSends(Datagram("", std::string(40, 'v')));
  bool droppedVoice = false, receivedPlain = false;
  for (const auto& e : sink_.events) {
    droppedVoice = droppedVoice || (e.kind == TLNW::SOCKET_EVENT_DROPPED && e.channel == 0x20000);
    receivedPlain = receivedPlain || (e.kind == TLNW::SOCKET_EVENT_RECEIVED && e.channel == 0);
  }
  EXPECT_TRUE(droppedVoice);
  EXPECT_TRUE(receivedPlain);
  EXPECT_EQ(Read(0x20000), "short");
}

}  // namespace vdp_test
