// Fuzz harness: a paramtdf text from outside, loaded and walked: the list and type
// names and every entry's name and value.
#include <cstdint>
#include <cstdlib>

#include "ClassLibrary/Core/Text/TLWideCString.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Paramtdf.h"

using namespace NS_ZARN;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);  // refusals are expected here by the thousand
  if (!CreateParamManagers()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ParamtdfMan* man = ParamtdfMan::GetInstance();
  ParamtdfResCap* list = man->LoadParamtdf(u"FuzzList", data, static_cast<tl_uint32>(size));
  if (!list) std::abort();
  tl_size sum = 0;
  if (list->IsLoaded()) {
    sum += TLWcslen(list->GetListName()) + TLWcslen(list->GetTypeName());
    if (TLWcslen(list->GetListName()) > 127) std::abort();
    for (tl_int32 i = 0; i < list->GetEntryCount(); ++i) {
      const ParamtdfEntry* e = list->GetEntry(i);
      sum += TLWcslen(e->name) + e->value.u;
      if (TLWcslen(e->name) > 127) std::abort();
    }
  }
  (void)sum;
  man->ReleaseParamtdf(list);
  if (man->GetListCount() != 0) std::abort();
  return 0;
}
