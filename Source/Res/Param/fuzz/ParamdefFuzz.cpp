// Fuzz harness: a paramdef file from outside, loaded and walked: every field in file
// order with all its texts, every laid-out item, and the lookup by type name.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Paramdef.h"

using namespace NS_ZARN;

namespace {

unsigned Texts(const ParamdefField& f) {
  unsigned n = static_cast<unsigned>(std::strlen(f.GetDisplayName()) + std::strlen(f.GetDisplayType()) +
                                     std::strlen(f.GetDisplayFormat()) + std::strlen(f.GetInternalName()));
  if (f.GetDescription()) n += static_cast<unsigned>(std::strlen(f.GetDescription()));
  return n + static_cast<unsigned>(f.GetEditorValue(2) > 0) + f.GetEditFlags() + static_cast<unsigned>(f.GetSortId());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);  // refusals are expected here by the thousand
  if (!CreateParamManagers()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ParamdefMan* man = ParamdefMan::GetInstance();
  ParamdefResCap* def = man->LoadParamdef(u"FuzzDef", data, static_cast<tl_uint32>(size));
  if (!def) std::abort();
  unsigned sum = 0;
  if (def->IsLoaded()) {
    for (tl_int32 i = 0; i < def->GetFieldCount(); ++i) sum += Texts(def->GetField(i));
    for (tl_int32 i = 0; i < def->GetItemCount(); ++i) {
      const ParamdefItem* item = def->GetItem(i);
      if (item->offset > def->GetRowSize()) std::abort();
      sum += Texts(def->GetItemField(*item));
    }
    if (man->FindByTypeName(def->GetWideTypeName()) != def) std::abort();
  }
  (void)sum;
  man->ReleaseParamdef(def);
  if (man->GetTypeCount() != 0) std::abort();
  return 0;
}
