// Fuzz harness: a material definition from outside, loaded from memory (an exact-size
// copy, so a read past the caller's bytes shows); when it loads, every accessor is
// called on every entry and one past the end. Whatever was parsed then goes through the
// game's material set-up, with a shader manager that knows every name (at a base taken
// from the name) and traps on a shader-set slot outside its table.
#include <cstdint>
#include <vector>

#include "Source/LibBin/LibBinMtd.h"
#include "Source/Shader/MtdParam.h"
#include "Source/Shader/ShaderMan.h"

namespace {

class CheckingShaders : public NS_ZARN::MaterialShaderSource {
 public:
  tl_uint32 FindShaderBase(const tl_wchar* name) const override {
    tl_uint32 h = 0;
    for (const tl_wchar* p = name; *p; ++p) h = h * 31 + *p;
    return h % 400;  // lit bases lie below 338, snow at 70 and above, both sides covered
  }
  tl_uint32 UseShaderSet(tl_uint32 index) override {
    if (index >= NS_ZARN::kShaderManShaderSets) __builtin_trap();
    return index + 1;
  }
};

void SetUpMaterial(MTD::MTDFile* file) {
  static CheckingShaders shaders;
  NS_ZARN::MtdParam::SetShaderSource(&shaders);
  NS_ZARN::MtdParam param;
  param.Setup(file, u"Fuzz");
  if (param.TexmapCount < 0 || param.TexmapCount > NS_ZARN::MtdParam::kMaxTexmaps) __builtin_trap();
  for (int d = 0; d < 6; ++d) {
    for (int mode = -1; mode < 10; ++mode) NS_ZARN::SelectMaterialShaderSet(d, d % 3, d & 1, d & 1, mode, &param);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  MTD::MTDFile file;
  if (!file.LoadFromMemory(bytes.empty() ? nullptr : bytes.data(), bytes.size())) {
    if (file.GetRoot() != nullptr || file.GetStatus() != MTD::MTDFile::kStatusParseFailed) __builtin_trap();
    SetUpMaterial(&file);
    return 0;
  }
  QVLibBin::CFString text;
  file.GetShaderName(&text);
  file.GetDescription(&text);
  const tl_int32 texmaps = file.GetTexmapCount();
  for (tl_int32 i = -1; i <= texmaps; ++i) {
    const MTD::MTDTexmapAccessor texmap = file.GetTexmapAccessor(i);
    (void)texmap.GetFirstInt();
    (void)texmap.GetSecondInt();
  }
  for (tl_int32 i = -1;; ++i) {
    const MTD::MTDParamAccessor param = file.GetParamAccessor(i);
    if (param.IsEmpty() && i >= 0) break;
    if (param.GetName(&text)) {
      file.FindParamIndex(text.GetText());
    }
    (void)param.GetValueType();
    tl_uint8 b[4];
    tl_int32 n[4];
    float f[4];
    tl_uint32 w[4];
    param.GetBool4(&b[0], &b[1], &b[2], &b[3]);
    param.GetInt4(&n[0], &n[1], &n[2], &n[3]);
    param.GetFloat4(&f[0], &f[1], &f[2], &f[3]);
    param.GetValue4(w);
  }
  file.FindParamIndex(u"g_DiffuseMapColor");
  SetUpMaterial(&file);
  file.Release();
  return 0;
}
