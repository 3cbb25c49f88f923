// Datagrams from arbitrary senders through a datagram socket's transform stage, with a
// listener that answers and sizes its results from the input (lengths past its block
// included), and packets of a channel going out the same way. Input: one byte of
// settings (mode, overhead, announcing), then records of a sender byte, an answer byte
// (the listener's next answer and the length it claims) and, unless the answer byte's
// top bit is set, a length byte and a datagram; with the top bit a packet is written to
// the sender's channel instead.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>

#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/Network/tests/FakeUDPSocket.h"

namespace {

class Listener : public TLNW::TLSocketCryptoListener {
 public:
  tl_int32 TransformIncoming(tl_uint32, tl_uint16, tl_uint16, tl_uint8* input, tl_uint32 inputCapacity,
                             tl_uint32 inputLength, tl_uint8* output, tl_uint32 outputCapacity,
                             tl_uint32& outputLength, bool) override {
    return Answer(input, inputCapacity, inputLength, output, outputCapacity, outputLength);
  }
  tl_int32 TransformOutgoing(tl_uint32, tl_uint16, tl_uint16, tl_uint8* input, tl_uint32 inputCapacity,
                             tl_uint32 inputLength, tl_uint8* output, tl_uint32 outputCapacity,
                             tl_uint32& outputLength, bool) override {
    return Answer(input, inputCapacity, inputLength, output, outputCapacity, outputLength);
  }
  std::deque<std::uint8_t> answers;

 private:
  tl_int32 Answer(tl_uint8* input, tl_uint32 inputCapacity, tl_uint32 inputLength, tl_uint8* output,
                  tl_uint32 outputCapacity, tl_uint32& outputLength) {
    std::uint8_t answer = 0;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    // The blocks handed out must be whole: touch every byte of them.
    for (tl_uint32 i = 0; i < inputCapacity; ++i) input[i] ^= 0x5A;
    for (tl_uint32 i = 0; output && i < outputCapacity; ++i) output[i] = static_cast<tl_uint8>(i);
    if (output) std::memcpy(output, input, inputLength < outputCapacity ? inputLength : outputCapacity);
    for (tl_uint32 i = 0; i < inputLength; ++i) input[i] ^= 0x5A;
    tl_uint32 room = output ? outputCapacity : inputCapacity;
    // Mostly a length inside the block, sometimes one past it.
    outputLength = (answer & 0x40) ? room + (answer & 0x0F) : room - (room ? (answer & 0x0F) % room : 0);
    return (answer & 0x30) == 0x30 ? (answer & 0x07) : (answer >> 4) & 3;
  }
};

class Sink : public TLNW::TLSocketEventListener {
 public:
  tl_int32 OnSocketEvent(TLNW::TLSocket*, const TLNW::TLSocketEvent& event) override {
    const auto* bytes = static_cast<const std::uint8_t*>(event.data);
    for (tl_uint32 i = 0; bytes && i < event.length; ++i) sum += bytes[i];
    return event.kind == TLNW::SOCKET_EVENT_UNKNOWN_PEER ? (event.length & 1) : 0;
  }
  unsigned sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = TLNW::InitializeNetwork(nullptr);
  if (!started || size == 0) return 0;
  Sink sink;
  Listener listener;
  gwtest::FakeUDPSocket socket(64 + (data[0] & 0x0F) * 8);
  socket.SetEventListener(&sink, false);
  tl_int32 atOnce = data[0] >> 7, length = 4;
  socket.SetOption(49, &atOnce, &length);
  if (!socket.SetCryptoListener(&listener, (data[0] >> 4) % 3, 512, 512, (data[0] >> 2) & 3)) return 0;
  if (!socket.Bind(0, 5000)) return 0;
  std::size_t at = 1;
  int batch = 0;
  while (at + 2 <= size) {
    std::uint8_t sender = data[at++];
    std::uint8_t answer = data[at++];
    listener.answers.push_back(answer);
    sockaddr_in from = gwtest::Addr(0x0A000000u | (sender & 3), static_cast<tl_uint16>(1000 + (sender >> 6)));
    std::size_t n = at < size ? data[at++] : 0;
    if (n > size - at) n = size - at;
    if (answer & 0x80) {
      tl_int32 channel = socket.Connect(0x0A000000u | (sender & 3), static_cast<tl_uint16>(1000 + (sender >> 6)));
      if (TLIO::TLOutputStream* out = socket.AcquireOutputStream(channel)) {
        out->Write(data + at, static_cast<tl_int32>(n));
        socket.ReleaseOutputStream(channel);
      }
    } else {
      socket.Receive(from, std::vector<tl_uint8>(data + at, data + at + n));
    }
    at += n;
    if (++batch % 3 == 0 && !socket.Update()) return 0;
    for (tl_int32 id = 0; id < 16; ++id) {
      if (TLIO::TLInputStream* in = socket.AcquireInputStream(id)) {
        std::uint8_t buffer[256];
        while (in->Read(buffer, sizeof buffer) > 0) {
        }
        socket.ReleaseInputStream(id);
      }
    }
  }
  for (int i = 0; i < 4; ++i) socket.Update();
  return 0;
}
