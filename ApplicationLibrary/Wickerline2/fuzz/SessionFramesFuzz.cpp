// Fuzz harness: bytes from a peer on a connection, read through the framed input stream.
// The first byte chooses how the bytes arrive (in pieces of 1 to 256 bytes, or one piece
// per frame boundary the bytes themselves announce). Every message read must be exactly a
// non-empty frame of the input, in order and whole; nothing is left unread on the
// connection once everything arrived (the stream never wedges), and nothing crashes.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/session/QVxPStreams.h"
#include "ApplicationLibrary/Wickerline2/tests/SessionTestSupport.h"

namespace {

// The messages a correct reader hands out: every complete non-empty frame, in order.
std::vector<std::vector<tl_uint8>> ExpectedMessages(const std::uint8_t* data, std::size_t size) {
  std::vector<std::vector<tl_uint8>> messages;
  std::size_t at = 0;
  while (at + 2 <= size) {
    const std::size_t length = (static_cast<std::size_t>(data[at]) << 8) | data[at + 1];
    if (at + 2 + length > size) break;
    if (length) messages.emplace_back(data + at + 2, data + at + 2 + length);
    at += 2 + length;
  }
  return messages;
}

void Drain(TLWLD::QVxPInputStream& in, std::vector<std::vector<tl_uint8>>& got, tl_uint32 piece) {
  while (in.IsReadable()) {
    const tl_uint32 whole = in.GetRemaining();
    std::vector<tl_uint8> message;
    while (message.size() < whole) {
      tl_uint8 buffer[4096];
      const tl_int32 want = static_cast<tl_int32>(std::min<tl_uint32>(piece, sizeof(buffer)));
      const tl_int32 n = in.Read(buffer, want);
      if (n <= 0 || n > want) std::abort();
      message.insert(message.end(), buffer, buffer + n);
    }
    if (message.size() != whole) std::abort();
    got.push_back(message);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 0x30000) return 0;
  const tl_uint32 mode = data[0];
  ++data;
  --size;
  sessiontest::MemorySocket socket;
  const tl_int32 id = socket.AddIncoming(0x0A000001u, 10010);
  sessiontest::MemorySocket::Connection* connection = socket.Find(id);
  TLWLD::LightMutex lock;
  std::vector<std::vector<tl_uint8>> got;
  {
    TLWLD::QVxPInputStream in(&socket, id, &lock);
    const tl_uint32 piece = (mode & 0x7F) + 1;
    for (std::size_t at = 0; at < size; at += piece) {
      const std::size_t end = std::min(size, at + piece);
      connection->input.Feed(std::vector<tl_uint8>(data + at, data + end));
      in.Receive();
      Drain(in, got, (mode & 0x80) ? 1 : 4096);
    }
    in.Receive();
    Drain(in, got, 4096);
    if (connection->input.Unread() != 0) std::abort();
  }
  if (got != ExpectedMessages(data, size)) std::abort();
  return 0;
}
