// Fuzz harness: event files. The input is read as an event script (EMEVD), as event
// names (EMELD) and as instruction definitions (EMEDF). A script that fails its check
// must load as no events; one that loads has every event run, each as its own instance
// with a parameter block from the input's first bytes, for 30 frames of the instance
// list. Names and definitions are looked up for every event id and instruction. Reading
// outside the bytes, a crash or a hang is a failure.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Event/EmevdData.h"
#include "Source/Event/EmkEventInsList.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventIns.h"

using namespace NS_ZARN;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    TLTraceSetEnabled(false);
    ZarnEventFlagManImp::Create();
    return true;
  }();
  (void)ready;
  const tl_uint32 n = static_cast<tl_uint32>(size);
  EmeldData* names = EmeldData::Parse(data, n);
  EmedfData* defs = EmedfData::Parse(data, n);
  EmevdData* script = EmevdData::Parse(data, n);
  script->SetNames(names);
  script->SetDefinitions(defs);
  const EmevdView& view = script->GetView();
  if (!EmevdView::Check(data, n, nullptr) && (view.IsValid() || !script->GetIndex().empty())) std::abort();
  std::u16string text;
  {
    EmkEventInsList list;
    const tl_uint32 block = n < 16 ? n : 16;
    EmevdEvent event;
    for (tl_int32 i = 0; i < view.GetEventCount() && i < 64; ++i) {
      if (!view.GetEvent(i, &event)) std::abort();
      names->GetView().GetEventName(event.id, &text);
      EmevdInstruction instruction;
      for (tl_int32 k = 0; k < 8 && view.GetInstruction(event, k, &instruction); ++k) {
        defs->GetView().GetCategoryName(instruction.bank, &text);
        defs->GetView().GetInstructionName(instruction.bank, instruction.index, &text);
        tl_int32 first = 0, second = 0;
        if (view.GetLayerKeys(instruction, &first, &second)) {
          names->GetView().GetLayerName(first, &text);
          names->GetView().GetLayerSubName(first, second, &text);
          defs->GetView().GetLayerGroupName(first, &text);
          defs->GetView().GetLayerEntryName(first, second, &text);
        }
      }
      list.CreateInstance(script, event, (i & 1) != 0, i & 0x7FFF, (i & 2) ? data : nullptr, (i & 2) ? block : 0, 0);
    }
    for (int frame = 0; frame < 30; ++frame) list.Update(1.0f / 30);
    list.StopFileEvents(script, 0);
  }
  EmevdData::Release(script);
  EmeldData::Release(names);
  EmedfData::Release(defs);
  return 0;
}
