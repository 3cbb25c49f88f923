// Datagrams from a peer into a channel's input stream and read back. The first byte of
// the input chooses the ring size and the header flag; the rest is a series of
// datagrams, each a length byte and its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ClassLibrary/Extended/Network/Source/Common/Udp/UDPStreams.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/Network/Source/TLSocketFactories.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = TLNW::InitializeNetwork(nullptr);
  if (!started || size == 0) return 0;
  TLNWD::UDPIOStreamFactory factory;
  auto* in = static_cast<TLNWD::UDPInputStream*>(factory.CreateInputStream());
  if (!in) return 0;
  in->AddReference();
  in->SetHeaderFlag((data[0] & 1) != 0);
  if (in->Open(16u + (data[0] >> 1) * 8u)) {
    std::vector<std::uint8_t> expected, got(512);
    std::size_t at = 1;
    while (at < size) {
      std::size_t length = data[at++];
      if (length > size - at) length = size - at;
      bool readable = false;
      std::uint32_t stored = in->Deliver(data + at, static_cast<std::uint32_t>(length), &readable);
      if (stored) {
        const std::uint8_t* payload = data + at + (length - stored);
        expected.insert(expected.end(), payload, payload + stored);
      }
      at += length;
      // Read back every other datagram, so the ring both fills and wraps.
      if (at % 2 == 0) {
        std::int32_t n;
        while ((n = in->Read(got.data(), static_cast<std::int32_t>(got.size()))) > 0) {
          if (expected.size() < static_cast<std::size_t>(n) || std::memcmp(expected.data(), got.data(), n) != 0) {
            std::abort();
          }
          expected.erase(expected.begin(), expected.begin() + n);
        }
      }
    }
  }
  in->ReleaseReference();
  return 0;
}
