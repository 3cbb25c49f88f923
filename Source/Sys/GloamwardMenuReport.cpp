// The report's "menu" object: the menu widget classes the program makes by name (each
// made and destroyed again, with the name of its registered base; null when nothing is
// made) and the menu manager's menu states that are not 0, by index.
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Sys/ProgramReport.h"

namespace NS_ZARN {
namespace {

void WriteMenu(ReportWriter& out) {
  out.BeginObject("menu");
  out.BeginObject("made_by_name");
  const struct {
    const char* key;
    const tl_wchar* name;
  } classes[] = {{"ZarnMenuDlgListbox", u"ZarnMenuDlgListbox"},
                 {"ZarnMenuDlgButtonGroup", u"ZarnMenuDlgButtonGroup"},
                 {"ZarnMenuDlgObjScrollBar", u"ZarnMenuDlgObjScrollBar"},
                 {"ZarnMenuDlgCursor", u"ZarnMenuDlgCursor"}};
  for (const auto& c : classes) {
    TLRF::TLRuntimeClass* runtimeClass = TLRF::TLRuntimeClass::FindByName(c.name);
    TLRF::TLObjectRef ref;
    if (runtimeClass) {
      TLRF::TLRuntimeConstructionContext context(TLGetDefaultHeap(), false);
      runtimeClass->CreateInstance(ref, &context);
    }
    if (ref.IsEmpty()) {
      out.Null(c.key);
      continue;
    }
    const TLRF::TLRuntimeClass* base = ref.runtimeClass->GetBaseClass();
    out.Text(c.key, base && base->GetName() ? base->GetName() : "");
    ref.runtimeClass->DestroyInstance(ref, nullptr);
  }
  out.EndObject();
  const MenuMan* menu = MenuMan::GetInstance();
  if (!menu) {
    out.Null("states");
  } else {
    out.BeginObject("states");
    for (tl_int32 i = 0; i < MenuMan::kStates; ++i) {
      if (menu->GetState(i) != 0) out.Integer(std::to_string(i).c_str(), menu->GetState(i));
    }
    out.EndObject();
  }
  out.EndObject();
}

const bool g_menuReportRegistered = [] {
  AddReportContributor(80, &WriteMenu);
  return true;
}();

}  // namespace
}  // namespace NS_ZARN
