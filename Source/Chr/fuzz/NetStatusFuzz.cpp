// Arbitrary status records and network AI table entries fed to the network
// manipulators, with updates in between: damaged records are refused, nothing crashes
// and no position becomes non-finite. A second network form drives a character through
// decoded samples with moving-map-part data, attaching as the bytes decide.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/NetManipulators.h"

namespace {

using namespace NS_ZARN;

class FuzzLinks : public NetManipulatorLinks {
 public:
  bool TakeAiPosition(tl_int32, Vec4* position, Vec4* angles) override {
    if (!fresh) return false;
    fresh = false;
    *position = p;
    *angles = a;
    return true;
  }
  // The table hands out 32-bit state words as they came: any value, -1 included.
  bool TakeAiStates(tl_int32, tl_int32* active, tl_int32* passive) override {
    *active = activeState;
    *passive = 0;
    return true;
  }
  bool AllowsPartAttachment(const ChrIns&) override { return (bits & 1) != 0; }
  const void* GetCarryingPart(const ChrCtrl&) override { return (bits & 2) ? this : nullptr; }
  tl_int32 GetCurrentPartId(const ChrCtrl&) override { return (bits & 4) ? 0 : -1; }
  bool IsOnPart(const void*, tl_int32, tl_float32) override { return (bits & 8) != 0; }
  Vec4 GetAttachPoint(const ChrIns&) override { return attach; }
  void SetAttachPoint(ChrIns&, const Vec4& point) override { attach = point; }
  bool fresh = false;
  std::uint8_t bits = 0;
  tl_int32 activeState = 0;
  Vec4 p = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 a = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 attach = {0.0f, 0.0f, 0.0f, 0.0f};
};

class FuzzCtrl : public ChrCtrl {
 public:
  void UpdateMoveAndTurn(tl_float32, const Vec4&, const Vec4&, const Vec4&, const Vec4&, bool, bool, bool) override {}
  tl_float32 UpdateFoot(tl_float32, void*, const Vec4&) override { return 0.0f; }
};

bool Finite(const Vec4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzLinks links;
  SetNetManipulatorLinks(&links);
  NetworkManipulator net;
  NetAIManipulator ai;
  NetworkManipulator carried;
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 7, nullptr, -1, -1);
  FuzzCtrl* ctrl = new (16, TLGetDefaultHeap()) FuzzCtrl();
  ctrl->chrIns = chr;
  chr->SetCtrl(ctrl);
  ai.SetOwnerHandle(1);
  ai.chrParamValue = 20.0f;
  tl_float32 dt = 1.0f / 30.0f;
  while (size > 0) {
    const std::uint8_t op = data[0];
    ++data, --size;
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
      std::memcpy(&links.activeState, data + 24, sizeof(links.activeState));
      links.fresh = true;
      // The same floats as a decoded sample on a moving part.
      NetStatusSample sample;
      sample.position = Vec4{f[0], f[1], f[2], 0.0f};
      sample.angles = Vec4{f[3], f[4], 0.0f, 0.0f};
      sample.partPoint = Vec4{f[5], f[6], f[0], 0.0f};
      sample.onMovingPart = (op & 2) != 0;
      sample.mapPartIndex = (op & 16) ? 1 : -1;
      sample.flagWord = (op & 32) ? (1u << 18) : 0u;
      sample.hp = static_cast<tl_int32>(op) - 64;
      sample.hpRatio = op >> 2;
      links.bits = op >> 4;
      carried.QueueSample(sample);
    }
    if (op & 4) ai.SetSynced(!ai.IsSynced());
    if (op & 8) dt = (op >> 4) / 30.0f;
    net.Update(dt, nullptr);
    ai.Update(dt, nullptr);
    carried.Update(dt, ctrl);
    if (!Finite(net.netPosition) || !Finite(ai.netTargetPosition) || !Finite(net.positionCorrection)) std::abort();
    if (!Finite(carried.netPosition) || !Finite(carried.positionCorrection) || chr->hp < 0 || chr->hp > chr->maxHp)
      std::abort();
    data += n, size -= n;
  }
  TLDelete(chr);
  SetNetManipulatorLinks(nullptr);
  return 0;
}
