// For the draw-parameter tests: the draw fixture with the parameter managers beside it,
// tables written by paramgen and loaded under a name, and rows built field by field.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Draw/tests/DrawTestSupport.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Paramdef.h"
#include "Source/Res/Param/Paramtdf.h"
#include "tools/paramgen/ParamWriter.h"

namespace drawparamtest {

using paramgen::Bytes;
using paramgen::RowBuilder;

class ParamFixture : public drawtest::DrawFixture {
 protected:
  void SetUp() override {
    drawtest::DrawFixture::SetUp();
    ASSERT_TRUE(NS_ZARN::CreateParamManagers());
  }
  void TearDown() override {
    NS_ZARN::ParamSetDrawBankLink(nullptr);
    NS_ZARN::ResNameHashTable& t = const_cast<NS_ZARN::ResNameHashTable&>(NS_ZARN::ParamMan::GetInstance()->GetTable());
    t.ForEach([&t](NS_ZARN::ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    NS_ZARN::DestroyParamManagers();
    drawtest::DrawFixture::TearDown();
  }
  // A table of that type and format version with rows 0, 1, ... (ids 0, 1, ...).
  NS_ZARN::ParamResCap* Load(const std::u16string& name, const std::string& type, const std::vector<Bytes>& rows,
                             std::uint16_t version = 1) {
    paramgen::ParamTable table;
    table.typeName = type;
    table.version = version;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      table.rows.push_back({static_cast<std::uint32_t>(i), "r" + std::to_string(i), rows[i]});
    }
    const Bytes bytes = paramgen::WriteParamTable(table);
    return NS_ZARN::ParamMan::GetInstance()->LoadParam(name.c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size()));
  }
  // Destroys a loaded table (its capsule goes, as at a binder's release).
  void Drop(NS_ZARN::ParamResCap* table) {
    NS_ZARN::ResNameHashTable& t = const_cast<NS_ZARN::ResNameHashTable&>(NS_ZARN::ParamMan::GetInstance()->GetTable());
    t.Remove(table);
    TLDelete(table);
  }
};

// A row of 16-bit fields.
inline Bytes S16Row(const std::vector<std::int16_t>& fields) {
  RowBuilder r;
  for (std::int16_t v : fields) r.S16(v);
  return r.Get();
}

}  // namespace drawparamtest
