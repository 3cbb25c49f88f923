// The source path of a parameter table and the reload by path.
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/ZarnFilePath.h"

namespace NS_ZARN {

void ParamResCap::SetSourcePath(const tl_wchar* path) {
  TLString().swap(sourcePath_);
  if (GetDebugEntry() && path) sourcePath_ = path;
}

bool ParamReloadByPath(const tl_wchar* path) {
  ParamMan* man = ParamMan::GetInstance();
  if (!man || !path) return false;
  ParamResCap* table = man->FindParam(ZarnTempFileName(path).c_str());
  return table && table->ReloadFromFile(path);
}

}  // namespace NS_ZARN
