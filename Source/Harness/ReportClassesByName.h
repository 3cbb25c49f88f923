// A report object naming classes made by name in the program: each class is made by its
// registered name and destroyed again; the object holds, under the class's name, the name
// of its registered base ("" when it has none), or null when it cannot be made. The menus'
// destructors hold the talk's input for their closing press; the report's look at them
// leaves the game's hold as it stood, so that a report written in play (an input script's
// shot) does not swallow the player's next presses.
#pragma once

#include <initializer_list>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Event/TalkLinks.h"
#include "Source/Harness/ProgramReport.h"

namespace NS_ZARN {

inline void WriteClassesMadeByName(ReportWriter& out, const char* key, std::initializer_list<const char*> names) {
  out.BeginObject(key);
  TalkManagerLink* talk = TalkLinks::GetTalkManager();
  const float hold = talk ? talk->GetTalkingTime() : 0.0f;
  for (const char* name : names) {
    tl_wchar wide[64] = {};
    for (tl_int32 i = 0; name[i] && i < 63; ++i) wide[i] = static_cast<tl_wchar>(name[i]);
    TLRF::TLRuntimeClass* runtimeClass = TLRF::TLRuntimeClass::FindByName(wide);
    TLRF::TLObjectRef ref;
    if (runtimeClass) {
      TLRF::TLRuntimeConstructionContext context(TLGetDefaultHeap(), false);
      runtimeClass->CreateInstance(ref, &context);
    }
    if (ref.IsEmpty()) {
      out.Null(name);
      continue;
    }
    const TLRF::TLRuntimeClass* base = ref.runtimeClass->GetBaseClass();
    out.Text(name, base && base->GetName() ? base->GetName() : "");
    ref.runtimeClass->DestroyInstance(ref, nullptr);
  }
  if (talk) talk->SetInputHoldTime(hold);
  out.EndObject();
}

}  // namespace NS_ZARN
