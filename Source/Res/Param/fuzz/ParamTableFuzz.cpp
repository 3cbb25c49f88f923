// Fuzz harness: a parameter table file from outside, loaded as a table of a known type
// (whose definition gives 16-byte rows) and walked by every lookup: rows by position
// and by id, their names and their bytes up to the row size.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/Param/GameBankMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Paramdef.h"

using namespace NS_ZARN;

namespace {

// A definition of type "FUZZ_ST": four s32 fields, 16 bytes a row.
void LoadDefinition() {
  static std::uint8_t def[0x30 + 4 * 176] = {};
  auto put16 = [](std::size_t at, std::uint16_t v) { std::memcpy(def + at, &v, 2); };
  auto put32 = [](std::size_t at, std::uint32_t v) { std::memcpy(def + at, &v, 4); };
  put16(0x04, 0x30);
  put16(0x08, 4);
  put16(0x0A, 176);
  std::memcpy(def + 0x0C, "FUZZ_ST", 8);
  put16(0x2E, 104);
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t d = 0x30 + i * 176;
    std::memcpy(def + d, "f", 2);
    std::memcpy(def + d + 0x40, "s32", 4);
    put32(d + 0x64, 4);
    std::memcpy(def + d + 0x8C, "f", 2);
  }
  ParamdefMan::GetInstance()->LoadParamdef(u"FuzzDef", def, sizeof def);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);  // refusals are expected here by the thousand
  if (!CreateParamManagers()) std::abort();
  ThrowBankMan::Create();
  EnemyBankMan::Create();
  AIBankMan::Create();
  GameBankMan::Create();
  LoadDefinition();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ParamMan* man = ParamMan::GetInstance();
  ParamResCap* table = man->LoadParam(u"FuzzTable", data, static_cast<tl_uint32>(size));
  if (!table) std::abort();
  const tl_uint8* image = table->GetData();
  const tl_int32 span = table->GetDefinition() ? table->GetDefinition()->GetRowSize() : 1;
  unsigned sum = 0;
  const tl_int32 rows = ParamGetRowCount(image);
  for (tl_int32 i = 0; i <= rows; ++i) {
    const tl_int32 id = ParamGetRowIdAt(image, i);
    const tl_uint8* row = ParamGetRowAt(image, i);
    const char* name = ParamGetRowNameAt(image, i);
    if (i == rows) {
      if (id != -1 || row || name) std::abort();
      break;
    }
    for (tl_int32 k = 0; k < span; ++k) sum += row[k];
    sum += static_cast<unsigned>(std::strlen(name));
    const tl_int32 found = ParamFindRowIndexById(image, static_cast<tl_uint32>(id));
    if (found < 0 || ParamGetRowIdAt(image, found) != id) std::abort();
  }
  sum += ThrowBankMan::GetInstance()->GetRowCount();
  ThrowBankMan::FindThrowParamSafe(static_cast<tl_int32>(sum));
  man->ReleaseParam(table);
  if (ThrowBankMan::GetInstance()->GetTable() || EnemyBankMan::GetInstance()->GetTable() ||
      AIBankMan::GetInstance()->GetTable())
    std::abort();
  return 0;
}
