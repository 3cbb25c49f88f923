// Arbitrary datagrams into a reliable socket's channels in every state. Two sockets are
// joined by a link on a stepped clock; the input is a script of operations on them: a
// datagram for the first socket from its peer or from another address (raw, or behind a
// valid mark and a chosen type), steps of the clock, connecting, closing, writing,
// reading and option changes. The protocol must read nothing past a datagram and its
// window arithmetic must never wrap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ClassLibrary/Extended/Network/tests/QvdpTestSupport.h"

namespace {

void CheckWindows(gwtest::QvdpEndpoint& endpoint) {
  for (tl_int32 i = 0; i < 4; ++i) {
    TLNWD::QVDPChannel* channel = endpoint.Channel(i);
    if (!channel) continue;
    // A wrapped subtraction shows as a window near 2^64.
    if (channel->congestionWindow() > (1ull << 48) || channel->targetWindow() > (1ull << 48) ||
        channel->threshold() > (1ull << 48) || channel->rto() > 60000)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = [] {
    if (!TLNW::InitializeNetwork(nullptr)) return false;
    TLNWD::GetNetworkService()->SetClock(&gwtest::QvdpClock);
    return true;
  }();
  if (!started) return 0;
  gwtest::QvdpEndpoint a(0x0A000001, 4000), b(0x0A000002, 5000);
  gwtest::QvdpLink link(a, b);
  if (!b.socket->Bind(0, 5000)) return 0;
  tl_int32 first = a.socket->Connect(0x0A000002, 5000);
  (void)first;
  std::size_t at = 0;
  int operations = 0;
  while (at < size && ++operations < 400) {
    std::uint8_t op = data[at++];
    std::uint8_t arg = at < size ? data[at++] : 0;
    const tl_int32 channel = (op >> 3) & 3;
    switch (op & 7) {
      case 0:
      case 1: {
        // A datagram: raw, or marked with a type from the argument's low bits.
        std::size_t n = arg;
        if (n > size - at) n = size - at;
        std::vector<tl_uint8> bytes;
        if (op & 1) {
          static const tl_uint8 kTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 49, 50, 52, 54, 56, 0, 9, 255};
          bytes = {0xF5, 0x02};
          bytes.insert(bytes.end(), data + at, data + at + n);
          if (bytes.size() > 5) bytes[5] = kTypes[arg & 15];
        } else {
          bytes.assign(data + at, data + at + n);
        }
        at += n;
        tl_uint32 sender = (op & 0x20) ? 0x0A000003 : 0x0A000002;
        a.udp->Receive(gwtest::Addr(sender, static_cast<tl_uint16>((op & 0x40) ? 5001 : 5000)), std::move(bytes));
        break;
      }
      case 2:
        link.Step(1 + arg * 40u);
        break;
      case 3:
        a.socket->Connect((op & 0x20) ? 0x0A000003 : 0x0A000002, 5000);
        break;
      case 4:
        ((op & 0x20) ? b.socket : a.socket)->Close((op & 0x40) ? -1 : channel);
        break;
      case 5: {
        std::string text(arg * 23u, static_cast<char>('a' + (arg & 15)));
        ((op & 0x20) ? b : a).Write(channel, text);
        break;
      }
      case 6:
        for (tl_int32 i = 0; i < 4; ++i) {
          while (!a.Read(i).empty()) {
          }
          while (!b.Read(i).empty()) {
          }
        }
        break;
      case 7: {
        static const tl_int32 kKinds[] = {14, 37, 38, 39, 40, 41, 42, 47, 48, 50, 35, 36};
        tl_int32 kind = kKinds[(op >> 3) % 12];
        tl_int32 value = arg * ((op & 0x80) ? 97 : 3);
        ((op & 0x40) ? b : a).SetInt(kind, value);
        break;
      }
    }
    CheckWindows(a);
    CheckWindows(b);
  }
  for (int i = 0; i < 20; ++i) link.Step(500);
  CheckWindows(a);
  return 0;
}
