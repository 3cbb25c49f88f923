// Fuzz harness: arbitrary bytes read as VaRerez project images (loaded, verified and
// fixed up). An image that passes is walked through every view a machine uses, each
// expression to its end byte, and its fix-up run twice more must give its bytes back.
// Then it is loaded through the manager and a machine of each map runs for a bounded
// number of cycles with an environment whose answers follow the call.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/VaRerez/VaRerezBytecode.h"
#include "ApplicationLibrary/VaRerez/VaRerezImageVerifier.h"
#include "ApplicationLibrary/VaRerez/VaRerezMachine.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/SerializeLight/TLSerializeLightLoader.h"

namespace {

using namespace VaRerez;

void Expression(const VaRerezExpression& x) {
  const tl_uint8* code = x.GetCode();
  tl_uint32 at = 0;
  while (code[at] != kVaRerezOpEnd) ++at;  // verified: the end byte lies within the size
  if (at >= x.GetSize()) std::abort();
}

void Events(const VaRerezEventRecord& e) {
  for (tl_uint32 i = 0; i < e.GetArgCount(); ++i) Expression(e.GetArg(i));
}

void Walk(const VaRerezProjectImage& image) {
  for (tl_uint32 m = 0; m < image.GetMapCount(); ++m) {
    const VaRerezMapRecord map = image.GetMap(m);
    if (!image.ContainsMap(map) || image.IndexOfMap(map.GetId()) < 0) std::abort();
    if (map.IndexOfState(map.GetInitialState()) < 0) std::abort();
    for (tl_uint32 s = 0; s < map.GetStateCount(); ++s) {
      const VaRerezStateRecord state = map.GetState(static_cast<tl_int32>(s));
      if (map.IndexOfState(state) != static_cast<tl_int32>(s)) std::abort();
      for (tl_uint32 t = 0; t < state.GetTransitionCount(); ++t) {
        const VaRerezTransitionRecord tr = state.GetTransition(t);
        const VaRerezStateRecord target = tr.GetTarget();
        if (target && map.IndexOfState(target) < 0) std::abort();
        Expression(tr.GetCondition());
        for (tl_uint32 p = 0; p < tr.GetPassEventCount(); ++p) Events(tr.GetPassEvent(p));
        for (tl_uint32 u = 0; u < tr.GetSubTransitionCount(); ++u) Expression(tr.GetSubTransition(u).GetCondition());
      }
      for (tl_uint32 e = 0; e < state.GetEntryEventCount(); ++e) Events(state.GetEntryEvent(e));
      for (tl_uint32 e = 0; e < state.GetExitEventCount(); ++e) Events(state.GetExitEvent(e));
      for (tl_uint32 e = 0; e < state.GetWhileEventCount(); ++e) Events(state.GetWhileEvent(e));
    }
  }
  for (tl_uint32 i = 0; i < image.GetNameLength(); ++i) image.GetNameUnit(i);
}

// Answers from the call: the id plus the first argument, a string for id 1.
class FuzzEnvironment : public VaRerezEnvironment {
 public:
  VaRerezValue Query(const VaRerezEnvironmentQuery& call, VaRerezMachine*) override {
    const auto& record = static_cast<const VaRerezEnvironmentQueryImpl&>(call);
    if (call.GetFunctionId() == 1) return VaRerezMakeStringValue(nullptr, u"%d%s");
    return VaRerezValue::FromNumber(call.GetFunctionId() + record.GetArgument(1).AsNumber());
  }
};

class FuzzListener : public VaRerezEventListener {
 public:
  void OnEvent(const detail::VaRerezExternalEventTemp& event, VaRerezMachine*) override {
    for (tl_int32 i = 0; i < event.GetArgumentCount(); ++i) event.GetArgument(i);
  }
};

void Run(const std::uint8_t* data, std::size_t size) {
  using detail::VaRerezMachineImpl;
  using detail::VaRerezManagerImpl;
  TLIO::TLMemoryInputStream in(data, static_cast<tl_uint32>(size));
  const VaRerezProjectImage image = VaRerezManagerImpl::LoadProject(TLGetDefaultHeap(), &in);
  if (!image) std::abort();  // the same bytes passed the reading above
  FuzzEnvironment environment;
  FuzzListener listener;
  for (tl_uint32 m = 0; m < image.GetMapCount(); ++m) {
    VaRerezMachineImpl* machine = VaRerezMachineImpl::CreateMachineForMap(image, image.GetMap(m).GetId(), nullptr, true);
    if (!machine) std::abort();
    machine->SetEnvironment(&environment);
    machine->AddEventListener(&listener);
    for (int cycle = 0; cycle < 8; ++cycle) machine->Step(1);
    machine->Step(-1);
    VaRerezMachineImpl::SetCurrentStateIndex(machine, 0);
    TLDelete(machine);
  }
  VaRerezManagerImpl::ReleaseProject(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  TLSL::TLSerializeLightLoader loader(heap, 1, 1, kVaRerezImageLayoutCount);
  VaRerezRegisterImageLayouts(&loader);
  TLIO::TLMemoryInputStream in(data, static_cast<tl_uint32>(size));
  VaRerezImageCheck check;
  void* block = VaRerezReadProjectImage(&loader, heap, &in, &check);
  if (!block) return 0;
  const VaRerezProjectImage image(block);
  Walk(image);
  const std::vector<std::uint8_t> fixed(static_cast<std::uint8_t*>(block), static_cast<std::uint8_t*>(block) + check.size);
  image.FixByteOrder(heap);
  image.FixByteOrder(heap);
  if (std::memcmp(fixed.data(), block, check.size) != 0) std::abort();
  TLDeallocateToHeap(block, heap);
  Run(data, size);
  return 0;
}
