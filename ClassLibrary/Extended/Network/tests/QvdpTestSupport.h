// Two reliable sockets over scripted datagram sockets, joined by a link that can drop,
// change, reorder or hold datagrams, on a clock the test steps: the protocol runs
// without a network and without waiting.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ClassLibrary/Extended/Network/Source/Common/Qvdp/QVDPSocket.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/Network/tests/FakeUDPSocket.h"

namespace gwtest {

// A static local in an inline function is one object for the whole program, so all endpoints and
// links share this clock. No code here resets it: a later test starts where an earlier one
// stopped, so measure differences rather than absolute times.
inline tl_uint64& QvdpNow() {
  static tl_uint64 now = 1000000;
  return now;
}
inline tl_uint64 QvdpClock() { return QvdpNow(); }

// The type is what byte 5 leaves after division by 48: a byte of 53 gives type 5. A datagram of
// five bytes or fewer gives 0, which can't be told from a real type 0.
inline tl_uint8 WireType(const std::vector<tl_uint8>& bytes) {
  return bytes.size() > 5 ? static_cast<tl_uint8>(bytes[5] % 48) : 0;
}
inline tl_uint16 WireSeq(const std::vector<tl_uint8>& bytes) {
  return bytes.size() > 4 ? TLNWD::QvdpSequenceOf(bytes.data()) : 0;
}

class QvdpRecorder : public TLNW::TLSocketEventListener {
 public:
  struct Event {
    tl_uint32 kind;
    tl_int32 channel;
    std::vector<tl_uint8> data;
  };
  // Copies the payload so that a test can examine it after the call, whatever becomes of the
  // event's buffer. The kind indexes answers, so it must stay below 8; an entry left alone answers
  // 0.
  tl_int32 OnSocketEvent(TLNW::TLSocket*, const TLNW::TLSocketEvent& event) override {
    const auto* bytes = static_cast<const tl_uint8*>(event.data);
    events.push_back({event.kind, event.channel,
                      bytes ? std::vector<tl_uint8>(bytes, bytes + event.length) : std::vector<tl_uint8>()});
    return answers[event.kind];
  }
  int Count(tl_uint32 kind) const {
    int n = 0;
    for (const Event& e : events) n += e.kind == kind;
    return n;
  }
  std::vector<Event> events;
  tl_int32 answers[8] = {};
};

struct QvdpEndpoint {
  // The seed comes from address and port, so sequence numbers repeat from run to run. A
  // receiveBuffer of 0 leaves option 35 untouched.
  QvdpEndpoint(tl_uint32 ip, tl_uint16 port, tl_uint32 receiveBuffer = 0) : ip(ip), port(port) {
    udp = TLNWD::NetworkNew<FakeUDPSocket>(8, 1232u, TLNWD::NetworkNew<TLNWD::QVDPIOStreamFactory>(8));
    udp->localIp = ip;
    udp->localPort = port;
    socket = TLNWD::NetworkNew<TLNWD::QVDPSocket>(8, udp);
    socket->SetEventListener(&events, false);
    socket->SetSequenceSeed(ip + port);
    if (receiveBuffer) SetInt(35, static_cast<tl_int32>(receiveBuffer));
  }
  // The body runs before the members are destroyed, so events still exists for whatever the socket
  // reports while it is deleted.
  ~QvdpEndpoint() { TLNWD::NetworkDelete(socket); }
  // A copy would delete the same socket twice, and its listener would still be the first
  // endpoint's events.
  QvdpEndpoint(const QvdpEndpoint&) = delete;
  QvdpEndpoint& operator=(const QvdpEndpoint&) = delete;

  bool SetInt(tl_int32 kind, tl_int32 value) {
    tl_int32 length = 4;
    return socket->SetOption(kind, &value, &length);
  }
  // False means no stream or a short write; the stream is released in both outcomes of the write,
  // to pair with the acquire.
  bool Write(tl_int32 channel, const std::string& message) {
    TLIO::TLOutputStream* out = socket->AcquireOutputStream(channel);
    if (!out) return false;
    bool ok = out->Write(message.data(), static_cast<tl_int32>(message.size())) ==
              static_cast<tl_int32>(message.size());
    socket->ReleaseOutputStream(channel);
    return ok;
  }
  // The next whole message, or "" when none is complete.
  std::string Read(tl_int32 channel) {
    TLIO::TLInputStream* in = socket->AcquireInputStream(channel);
    if (!in) return "";
    std::string message(in->GetRemaining(), '\0');
    if (!message.empty()) message.resize(static_cast<size_t>(in->Read(message.data(), static_cast<tl_int32>(message.size()))));
    socket->ReleaseInputStream(channel);
    return message;
  }
  TLNWD::QVDPChannel* Channel(tl_int32 index = 0) { return socket->ChannelAt(index); }
  tl_uint8 State(tl_int32 index = 0) {
    TLNWD::QVDPChannel* channel = Channel(index);
    // 0xFF stands for a channel that does not exist.
    return channel ? channel->state() : 0xFF;
  }
  // Searches what was sent, not what arrived: dropped datagrams are included, with their bytes as
  // they were before pass changed them. Datagrams appear here only once a link step has carried
  // them.
  std::vector<std::vector<tl_uint8>> SentOfType(tl_uint8 type) const {
    std::vector<std::vector<tl_uint8>> found;
    for (const auto& bytes : wire)
      if (WireType(bytes) == type) found.push_back(bytes);
    return found;
  }

  tl_uint32 ip;
  tl_uint16 port;
  QvdpRecorder events;
  FakeUDPSocket* udp;
  TLNWD::QVDPSocket* socket;
  std::vector<std::vector<tl_uint8>> wire;  // every datagram it sent
};

class QvdpLink {
 public:
  QvdpLink(QvdpEndpoint& a, QvdpEndpoint& b) : a_(a), b_(b) {}

  // Decides each datagram (false drops it; it may change the bytes).
  std::function<bool(bool aToB, std::vector<tl_uint8>& bytes)> pass;
  // Five datagrams 1 2 3 4 5 arrive as 2 1 4 3 5; a batch of one is unchanged.
  bool reorder = false;  // swaps neighbours of each batch
  bool cut = false;      // nothing gets through

  // Both ends update before anything is carried, so a datagram sent in this step is handled by the
  // peer's Update in the next one. A round trip therefore takes at least two steps.
  void Step(tl_uint64 ms = 10) {
    QvdpNow() += ms;
    a_.socket->Update();
    b_.socket->Update();
    Carry(a_, b_, true);
    Carry(b_, a_, false);
  }
  template <class Done>
  bool RunUntil(Done done, int maxSteps, tl_uint64 ms = 10) {
    // The condition is tested before each step and once more after the last, so one that already
    // holds costs no time. With 200 steps of 10 ms the clock moves at most 2000 ms.
    for (int i = 0; i < maxSteps; ++i) {
      if (done()) return true;
      Step(ms);
    }
    return done();
  }
  // a connects to b (bound); true once both channels are established.
  bool Connect(tl_int32* channelA = nullptr) {
    if (!b_.socket->IsConnected(-1) && !b_.socket->Bind(0, b_.port)) return false;
    tl_int32 id = a_.socket->Connect(b_.ip, b_.port);
    if (channelA) *channelA = id;
    // Looks at channel 0 of b, so a has to be the first peer b takes in.
    return id >= 0 && RunUntil([&] { return a_.socket->IsConnected(id) && b_.socket->IsConnected(0); }, 200);
  }

 private:
  void Carry(QvdpEndpoint& from, QvdpEndpoint& to, bool aToB) {
    std::vector<std::vector<tl_uint8>> out;
    for (auto& sent : from.udp->sent) {
      // Recorded before cut and pass are consulted, and pass gets its own copy, so wire keeps the
      // original bytes.
      from.wire.push_back(sent.bytes);
      std::vector<tl_uint8> bytes = sent.bytes;
      if (cut || (pass && !pass(aToB, bytes))) continue;
      out.push_back(std::move(bytes));
    }
    // Cleared even when the link is cut: a dropped datagram is gone, and only a resend by the
    // protocol can replace it.
    from.udp->sent.clear();
    if (reorder)
      for (size_t i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
    for (auto& bytes : out) to.udp->Receive(Addr(from.ip, from.port), std::move(bytes));
  }

  QvdpEndpoint& a_;
  QvdpEndpoint& b_;
};

}  // namespace gwtest
