// Fuzz harness: an arbitrary channel-100 stream from a peer into a started peer link,
// taken in pieces (the first byte of each piece gives its length) over a few hundred
// frames, with the online manager updating the databases behind it. Headers past their
// database's largest packet drop the link; nothing may crash or grow without bound.
#include <cstdint>
#include <cstdlib>

#include "Source/Net/ZarnNetDbIfMan.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/tests/OnlineBytes.h"

using namespace NS_ZARN;

namespace {
class Quiet : public ZarnNetSurveillance {
 public:
  tl_int32 GetLinkState() override { return 0; }
  bool IsCableConnected() override { return true; }
  bool IsSignedIn() override { return true; }
  bool GetOnlineFlag() override { return true; }
  bool IsUserSignedIn() override { return true; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Quiet quiet;
  ZarnNetManImp* manager = ZarnNetManImp::Create(1, &quiet);
  manager->activeChannel = 7;
  {
    testing_bytes::Pipe in;
    testing_bytes::Pipe out;
    testing_bytes::PipeChannel channel(in, out);
    ZarnNetDbIfMan link(*manager, nullptr);
    link.StartFirst();
    std::size_t at = 0;
    for (int frame = 0; frame < 400; ++frame) {
      if (at < size) {
        std::size_t n = data[at++];
        if (n > size - at) n = size - at;
        in.bytes.insert(in.bytes.end(), data + at, data + at + n);
        at += n;
      }
      link.Update(1.0f / 30, channel);
      if (link.IsChannelAccepted()) link.StartAll();
      manager->Update(1.0f / 30);
      for (tl_int32 i = 0; i < ZarnNetDbIfMan::kInterfaceCount; ++i) {
        if (ZarnNetDbIf* face = link.GetInterface(i); face && face->receiveQueue.Count() > 1) std::abort();
      }
      if (link.IsDropped()) break;
    }
  }
  ZarnNetManImp::Destroy();
  return 0;
}
