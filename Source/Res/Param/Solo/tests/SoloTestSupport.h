// Fresh parameter managers (the solo manager among them) and a message manager for every
// test, with tables built by paramgen and loaded under their capsule names.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"

namespace solotest {

using paramgen::Bytes;
using paramgen::RowBuilder;

struct Row {
  std::uint32_t id;
  RowBuilder data;
};

inline Bytes Table(const std::vector<Row>& rows, std::uint16_t version = 3, const char* type = "SOLO_TEST_ST") {
  paramgen::ParamTable t;
  t.typeName = type;
  t.version = version;
  for (const Row& r : rows) t.rows.push_back({r.id, "r" + std::to_string(r.id), r.data.Get()});
  return paramgen::WriteParamTable(t);
}

// A weapon row: number, reinforcement type, level entries 0..15 (at 0x5C), text index,
// the flag byte 0x102 and the value word at 0x58.
inline RowBuilder WeaponRow(std::int32_t number, std::int16_t reinforceType, const std::vector<std::int32_t>& levels,
                            std::uint8_t textIndex = 0, std::uint8_t flags = 0, std::int32_t valueWord = 0) {
  RowBuilder r;
  r.Size(0x104);
  r.At(0x04).S32(number);
  r.At(0x58).S32(valueWord);
  for (std::size_t k = 0; k < 16; ++k) r.At(0x5C + 4 * k).S32(k < levels.size() ? levels[k] : -1);
  r.At(0xD6).S16(reinforceType);
  r.At(0x102).U8(flags);
  r.At(0x103).U8(textIndex);
  return r;
}

class SoloTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(NS_ZARN::CreateParamManagers());
    ASSERT_TRUE(NS_ZARN::MsgMan::Create());
    ASSERT_EQ(NS_ZARN::ParamGetSoloLink(), NS_ZARN::SoloParamMan::GetInstance());
  }
  void TearDown() override {
    NS_ZARN::ResNameHashTable& t = const_cast<NS_ZARN::ResNameHashTable&>(NS_ZARN::ParamMan::GetInstance()->GetTable());
    t.ForEach([&t](NS_ZARN::ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    NS_ZARN::MsgMan::Shutdown();
    NS_ZARN::DestroyParamManagers();
  }
  static NS_ZARN::ParamResCap* Load(const tl_wchar* name, const Bytes& bytes) {
    return NS_ZARN::ParamMan::GetInstance()->LoadParam(name, bytes.data(), static_cast<tl_uint32>(bytes.size()));
  }
  static NS_ZARN::SoloParamMan& Solo() { return *NS_ZARN::SoloParamMan::GetInstance(); }
};

}  // namespace solotest
