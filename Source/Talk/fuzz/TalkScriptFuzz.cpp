// Fuzz harness: arbitrary bytes read as a talk script (a VaRerez project) and run as the
// talk unit of a character runs it: its machine of state group 1 (else 0) with the talk
// environment and the talk event listener over a talk instance, under a bare talk
// manager, for a bounded number of cycles. Any query number with any argument count and
// any talk event must answer or do nothing.
#include <cstdint>
#include <cstdlib>

#include "ApplicationLibrary/VaRerez/VaRerezMachine.h"
#include "ApplicationLibrary/VaRerez/VaRerezManager.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/NpcTalkIns.h"
#include "Source/Event/VaRerezTalkEvent.h"
#include "Source/Talk/VaRerezTalkEnv.h"
#include "Source/Talk/WorldTalkManImpl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace NS_ZARN;
  using VaRerez::detail::VaRerezMachineImpl;
  using VaRerez::detail::VaRerezManagerImpl;
  TLIO::TLMemoryInputStream in(data, static_cast<tl_uint32>(size));
  const VaRerez::VaRerezProjectImage image = VaRerezManagerImpl::LoadProject(TLGetDefaultHeap(), &in);
  if (!image) return 0;
  if (!WorldTalkManImpl::Create()) std::abort();
  {
    TalkSlotRecord unit;
    NpcTalkIns talk(0, 100000);
    VaRerezTalkEnv environment(&unit, 100000, 0, &talk);
    VaRerezTalkEvent listener(&unit, &talk, 100000, 0);
    VaRerezMachineImpl* machine = VaRerezMachineImpl::CreateMachineForMap(image, 1, &unit, false);
    if (!machine) machine = VaRerezMachineImpl::CreateMachineForMap(image, 0, &unit, false);
    if (machine) {
      machine->SetEnvironment(&environment);
      machine->AddEventListener(&listener);
      for (int frame = 0; frame < 16; ++frame) {
        environment.Refresh();
        machine->Step(1);
        talk.Update(1.0f / 30.0f);
      }
      TLDelete(machine);
    }
  }
  WorldTalkManImpl::Destroy();
  VaRerezManagerImpl::ReleaseProject(image);
  return 0;
}
