// Datagrams from arbitrary senders into a datagram socket's dispatch, with the peer
// accepted or refused and announced at once or later, and the socket's errors between
// them. Input: one byte of settings, then records of a sender byte (address and port are
// picked from it), a kind byte (0-0xEF a datagram, else a receive error) and, for a
// datagram, a length byte and its bytes.
#include <cstddef>
#include <cstdint>

#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/Network/tests/FakeUDPSocket.h"

namespace {

class Sink : public TLNW::TLSocketEventListener {
 public:
  tl_int32 OnSocketEvent(TLNW::TLSocket*, const TLNW::TLSocketEvent& event) override {
    // Touch what the event hands out: the sanitizers catch a read past the datagram.
    const auto* bytes = static_cast<const std::uint8_t*>(event.data);
    for (tl_uint32 i = 0; bytes && i < event.length; ++i) sum += bytes[i];
    return event.kind == TLNW::SOCKET_EVENT_UNKNOWN_PEER ? answer : 0;
  }
  tl_int32 answer = 0;
  unsigned sum = 0;
};

const tl_int32 kErrors[] = {10004, 10035, 10040, 10049, 10052, 10054, 10060, 10065};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = TLNW::InitializeNetwork(nullptr);
  if (!started || size == 0) return 0;
  Sink sink;
  gwtest::FakeUDPSocket socket(64 + (data[0] & 0x3F) * 16);
  sink.answer = (data[0] & 0x40) ? 1 : 3;
  socket.SetEventListener(&sink, false);
  tl_int32 atOnce = data[0] >> 7, length = 4;
  socket.SetOption(49, &atOnce, &length);
  tl_int32 tolerance = 1;
  socket.SetOption(33, &tolerance, &length);
  if (!socket.Bind(0, 5000)) return 0;
  std::size_t at = 1;
  int batch = 0;
  while (at + 2 <= size) {
    std::uint8_t sender = data[at++];
    std::uint8_t kind = data[at++];
    sockaddr_in from = gwtest::Addr(0x0A000000u | (sender & 7), static_cast<tl_uint16>(1000 + (sender >> 3)));
    if (kind >= 0xF0) {
      socket.ReceiveError(from, kErrors[kind & 7]);
    } else {
      std::size_t n = at < size ? data[at++] : 0;
      if (n > size - at) n = size - at;
      socket.Receive(from, std::vector<tl_uint8>(data + at, data + at + n));
      at += n;
    }
    if (++batch % 4 == 0 && !socket.Update()) return 0;
    // Read whatever arrived, so the input rings keep room.
    for (tl_int32 id = 0; id < 8; ++id) {
      if (TLIO::TLInputStream* in = socket.AcquireInputStream(id)) {
        std::uint8_t buffer[256];
        while (in->Read(buffer, sizeof buffer) > 0) {
        }
        socket.ReleaseInputStream(id);
      }
    }
  }
  socket.Update();
  return 0;
}
