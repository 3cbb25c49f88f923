// Material resources: one capsule per material definition (MTD), named by the file's
// base name, holding the definition read into its chunk document. The material
// parameters that drawing uses are filled from that document by the material layer.
#pragma once

#include "Source/LibBin/LibBinMtd.h"
#include "Source/Res/ResKindMan.h"

namespace NS_ZARN {

class MtdResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Reads the definition; a file that is not one leaves the document empty (with a
  // trace).
  void LoadImage(const void* bytes, tl_uint32 size);
  MTD::MTDFile& GetFile() { return file_; }
  const MTD::MTDFile& GetFile() const { return file_; }
  bool IsLoaded() const { return file_.GetRoot() != nullptr; }

 private:
  MTD::MTDFile file_;
};

class MtdMan : public ResKindMan<MtdMan, MtdResCap> {
 public:
  static bool Create() { return CreateInstance(509); }
  static void Destroy() { DestroyInstance(); }

  MtdResCap* LoadMtd(const tl_wchar* name, const void* bytes, tl_uint32 size);
  MtdResCap* FindMtd(const tl_wchar* name) const { return FindCap(name); }
  void ReleaseMtd(MtdResCap* capsule) { ReleaseCap(capsule); }

 private:
  friend class ResKindMan<MtdMan, MtdResCap>;
  MtdMan() {}
};

}  // namespace NS_ZARN
