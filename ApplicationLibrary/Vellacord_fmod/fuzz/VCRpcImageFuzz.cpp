// Fuzz harness: arbitrary bytes read as ".rpc" images of RPC variables and curves. An
// image the check passes is loaded into a global setting, its curve groups are built,
// and every variable is found by name and set, every curve evaluated across its points
// and every level parameter updated; a refused image must leave the earlier one whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ApplicationLibrary/Vellacord_fmod/VCRpc.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

using namespace TLVC;

namespace {

void* Copy(const uint8_t* data, size_t size) {
  void* block = TLAllocate(size ? size : 1, 16, TLGetDefaultHeap());
  if (block && size) std::memcpy(block, data, size);
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const tl_uint32 n = static_cast<tl_uint32>(size);
  const bool sound = VCCheckRpcImage(data, n) == nullptr;
  VCFmodGlobalSetting global;
  if (global.LoadRPC(Copy(data, size), n) != sound) std::abort();
  if (!sound) {
    if (global.GetVariableCount() != 0 || global.GetImage()) std::abort();
    return 0;
  }
  VCRPCManager curves(TLGetDefaultHeap());
  if (!curves.LoadCurves(global.GetImage(), global.GetCurveBlock())) std::abort();
  for (tl_uint32 i = 0; i < global.GetVariableCount(); ++i) {
    VCRPCVariable* v = global.GetVariable(static_cast<tl_uint16>(i));
    if (!v) std::abort();
    if (const char* name = v->GetName()) {
      const tl_uint16 id = global.FindVariableId(name);
      if (id > i) std::abort();  // the first variable of that name
    }
    global.SetVariable(static_cast<tl_uint16>(i), v->GetMaximum());
  }
  for (tl_uint32 g = 0; g < curves.GetGroupCount(); ++g) {
    const VCRPCManager::CurveGroup& group = *curves.GetCurveGroup(g);
    for (const VCRPCCurve& curve : group) {
      VCRPCVariable* v = global.GetVariable(curve.GetVariableId());
      if (!v) std::abort();
      VCRPCParameter parameter(&curve, v);
      parameter.Update(0);
      const tl_uint32 points = curve.GetPointCount() < 64 ? curve.GetPointCount() : 64;
      for (tl_uint32 p = 0; p < points; ++p) {
        Evaluate(curve, curve.GetPointX(p));
        Evaluate(curve, curve.GetPointX(p) + 0.5f);
      }
    }
  }
  global.ClearChanged();
  // A damaged image after a sound one changes nothing.
  const tl_uint32 count = global.GetVariableCount();
  uint8_t bad[4] = {1, 2, 3, 4};
  if (global.LoadRPC(Copy(bad, sizeof bad), sizeof bad) || global.GetVariableCount() != count) std::abort();
  return 0;
}
