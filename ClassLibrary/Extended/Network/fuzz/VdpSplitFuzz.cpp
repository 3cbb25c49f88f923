// Datagrams from arbitrary senders into the voice-and-data socket, which splits each into
// its data and voice parts. Input: one byte of settings, then records of a sender byte, a
// length byte and that many bytes of datagram.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/Network/Source/Xbox360/vdp/VDPSocket.h"

namespace {

// Turns each input record into one queued datagram, runs the socket with Update, whose receive
// calls are served from that queue, and then reads out the data and voice streams of ids 0 to 7.
// The listener adds up every byte an event hands it, so a bad pointer or length is touched at
// once. Listener and options are set before Bind, and records follow only if Bind succeeds.
class Sink : public TLNW::TLSocketEventListener {
 public:
  tl_int32 OnSocketEvent(TLNW::TLSocket*, const TLNW::TLSocketEvent& event) override {
    const auto* bytes = static_cast<const std::uint8_t*>(event.data);
    for (tl_uint32 i = 0; bytes && i < event.length; ++i) sum += bytes[i];
    return event.kind == TLNW::SOCKET_EVENT_UNKNOWN_PEER ? answer : 0;
  }
  tl_int32 answer = 0;
  unsigned sum = 0;
};

// The socket's receive call takes the scripted datagrams; nothing goes on the wire.
class ScriptedVdp : public TLNWD::VDPSocket {
 public:
  ScriptedVdp() : VDPSocket(TLNWD::NetworkNew<TLNWD::UDPIOStreamFactory>(8)) {}
  struct Datagram {
    sockaddr_in from;
    std::vector<tl_uint8> bytes;
  };
  std::deque<Datagram> queue;

 protected:
  tl_int32 ReceiveDatagram(void* buffer, tl_uint32 capacity, sockaddr_in* source, tl_int32* error) override {
    // An empty queue is reported as a failed call, -1 with a code, because 0 is the valid result
    // for an empty datagram.
    if (queue.empty()) {
      *error = 10035;
      return -1;
    }
    Datagram next = std::move(queue.front());
    queue.pop_front();
    *source = next.from;
    // A datagram longer than the buffer is cut to capacity without an error, and its tail is lost
    // because the entry has already been popped.
    tl_uint32 n = next.bytes.size() < capacity ? static_cast<tl_uint32>(next.bytes.size()) : capacity;
    if (n) std::memcpy(buffer, next.bytes.data(), n);
    return static_cast<tl_int32>(n);
  }
  tl_int32 SendDatagram(const void*, tl_uint32 length, const sockaddr_in&, tl_int32*) override {
    return static_cast<tl_int32>(length);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = TLNW::InitializeNetwork(nullptr);
  if (!started || size == 0) return 0;
  // Declared before the socket so that it is destroyed after it; the socket holds a pointer to it.
  Sink sink;
  ScriptedVdp socket;
  sink.answer = (data[0] & 1) ? 1 : 3;
  socket.SetEventListener(&sink, false);
  tl_int32 length = 4;
  tl_int32 atOnce = (data[0] >> 1) & 1;
  socket.SetOption(49, &atOnce, &length);
  // The top six bits give 32 to 1040 in steps of 16; a first byte of 0xFF gives 32 + 63 * 16 =
  // 1040.
  tl_int32 ring = 32 + (data[0] >> 2) * 16;
  socket.SetOption(35, &ring, &length);
  if (!socket.Bind(0x7F000001, 0)) return 0;
  std::size_t at = 1;
  while (at + 2 <= size) {
    std::uint8_t sender = data[at++];
    std::size_t n = data[at++];
    // A length byte of 200 with 5 bytes left yields a 5-byte datagram.
    if (n > size - at) n = size - at;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    // Equal sender bytes mean the same peer: 0x2B gives port 2000 + 5 and address 10.0.0.3.
    from.sin_port = htons(static_cast<tl_uint16>(2000 + (sender >> 3)));
    from.sin_addr.s_addr = htonl(0x0A000000u | (sender & 7));
    socket.queue.push_back({from, std::vector<tl_uint8>(data + at, data + at + n)});
    at += n;
    socket.Update();
    for (tl_int32 id = 0; id < 8; ++id) {
      for (tl_int32 kind : {0, 0x20000}) {
        if (TLIO::TLInputStream* in = socket.GetInputStream(id | kind)) {
          std::uint8_t buffer[256];
          while (in->Read(buffer, sizeof buffer) > 0) {
          }
        }
      }
    }
  }
  return 0;
}
