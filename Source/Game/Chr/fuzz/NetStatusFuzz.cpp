// Arbitrary status records and network AI table entries fed to the network
// manipulators, with updates in between: damaged records are refused, nothing crashes
// and no position becomes non-finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Source/Game/Chr/NetManipulators.h"

namespace {

using namespace NS_ZARN;

// The flag makes each position a one-shot: the first TakeAiPosition after an entry returns it and
// clears fresh, later calls return false until another entry arrives. TakeAiStates has no such
// gate and answers every time.
class FuzzLinks : public NetManipulatorLinks {
 public:
  bool TakeAiPosition(tl_int32, Vec4* position, Vec4* angles) override {
    if (!fresh) return false;
    fresh = false;
    *position = p;
    *angles = a;
    return true;
  }
  bool TakeAiStates(tl_int32, tl_int32* active, tl_int32* passive) override {
    *active = static_cast<tl_int32>(p.w);
    *passive = 0;
    return true;
  }
  bool fresh = false;
  Vec4 p = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 a = {0.0f, 0.0f, 0.0f, 0.0f};
};

bool Finite(const Vec4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzLinks links;
  SetNetManipulatorLinks(&links);
  NetworkManipulator net;
  NetAIManipulator ai;
  ai.SetOwnerHandle(1);
  ai.chrParamValue = 20.0f;
  tl_float32 dt = 1.0f / 30.0f;
  while (size > 0) {
    const std::uint8_t op = data[0];
    ++data, --size;
    // At most 40 bytes belong to one operation, and n is also what gets skipped at the end, so a
    // shortened record still consumes all of them.
    const std::size_t n = size < 40 ? size : 40;
    if (op & 1) {
      // Bit 1 asks for a short record.
      const std::size_t len = (op & 2) && (op >> 3) < n ? (op >> 3) : n;
      net.OnStatusRecord(data, static_cast<tl_uint32>(len));
    } else if (n >= 28) {
      float f[7];
      std::memcpy(f, data, sizeof(f));
      links.p = Vec4{f[0], f[1], f[2], f[6]};
      links.a = Vec4{f[3], f[4], f[5], 0.0f};
      links.fresh = true;
    }
    if (op & 4) ai.SetSynced(!ai.IsSynced());
    // The top four bits give 0 to 15, so dt runs from 0 to 0.5 s and zero-length updates are
    // covered. It stays in force for later operations.
    if (op & 8) dt = (op >> 4) / 30.0f;
    net.Update(dt, nullptr);
    ai.Update(dt, nullptr);
    if (!Finite(net.netPosition) || !Finite(ai.netTargetPosition) || !Finite(net.positionCorrection)) std::abort();
    data += n, size -= n;
  }
  // links lives on this stack frame, so it has to be unregistered before returning.
  SetNetManipulatorLinks(nullptr);
  return 0;
}
