// The binder capsules over the scripted pipeline: binders written with the archive
// writer are delivered as one file and their entries reach the managers.
#include <string>
#include <vector>

#include "Source/ResFileKind/BinderFileCaps.h"
#include "Source/Res/File/tests/FileTestSupport.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Script/LuaResCap.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/paramgen/ParamWriter.h"

namespace filetest {

namespace {

// The default options put headers and entry data together in the first output, so only that string
// is returned and the second one is dropped. A writer that fails marks the test as failed but does
// not stop it.
std::string Binder(const std::vector<gwtools::Bnd3Entry>& entries) {
  std::string file, data, error;
  EXPECT_TRUE(gwtools::WriteBnd3(entries, gwtools::Bnd3Options(), file, data, &error)) << error;
  return file;
}

std::string AsString(const paramgen::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Each word goes in as its four raw bytes in the byte order of the machine. The explicit length of
// 4 matters: most words used here contain zero bytes, and an append without a length would stop at
// the first of them.
std::string Words(std::initializer_list<std::uint32_t> words) {
  std::string out;
  for (std::uint32_t w : words) out.append(reinterpret_cast<const char*>(&w), 4);
  return out;
}

}  // namespace

class BinderFileCapsTest : public FileManFixture {
 protected:
  template <class Kind>
  Kind* LoadBinder(const tl_wchar* path, const std::string& bytes) {
    // Registering alone asks for nothing. The first update has to start the request before there
    // is anything for the port to answer, and the second one parses what was delivered. Completion
    // is expected here for every input, including bytes that are no binder.
    Kind* capsule = static_cast<Kind*>(man_->RegisterFileCap(path, new (ResGetHeap()) Kind()));
    man_->Update();
    port_.Deliver(capsule, bytes);
    man_->Update();
    EXPECT_TRUE(capsule->IsComplete());
    return capsule;
  }
  // The capsule pointer is dead after this call. The update gives the file manager its chance to
  // finish the removal, so the callers can look straight into the resource managers for what went
  // with the binder.
  void Drop(FileCap* capsule) {
    man_->ReleaseFileCap(capsule);
    man_->Update();
  }
};

TEST_F(BinderFileCapsTest, MessageBanksTakeTheirIdAsNumberAndRefuseTakenOrTooHighOnes) {
  ASSERT_TRUE(MsgMan::Create());
  paramgen::MsgBankFile bank;
  bank.entries.push_back({7, true, "seven"});
  const std::string bytes = AsString(paramgen::WriteMsgBank(bank));
  // All four entries carry the same bytes, so only the id can decide the outcome. The first 10
  // gets its bank, the second finds the number taken, 511 is still accepted and 512 is one too
  // high.
  MsgbndFileCap* binder = LoadBinder<MsgbndFileCap>(
      u"msg:/ENGLISH/item.msgbnd",
      Binder({{u"a.fmg", bytes, 10}, {u"b.fmg", bytes, 10}, {u"c.fmg", bytes, 511}, {u"d.fmg", bytes, 512}}));
  // Refused entries are counted too. The index therefore follows the order of the binder's
  // entries, and -1 marks the ones that got no bank.
  ASSERT_EQ(4, binder->GetCount());
  EXPECT_EQ(10, binder->GetBankNumber(0));
  EXPECT_EQ(-1, binder->GetBankNumber(1));
  EXPECT_EQ(511, binder->GetBankNumber(2));
  EXPECT_EQ(-1, binder->GetBankNumber(3));
  EXPECT_NE(nullptr, MsgMan::GetInstance()->GetBank(10));
  Drop(binder);
  EXPECT_EQ(nullptr, MsgMan::GetInstance()->GetBank(10));
  EXPECT_EQ(nullptr, MsgMan::GetInstance()->GetBank(511));
  MsgMan::Shutdown();
}

TEST_F(BinderFileCapsTest, AParameterTableInAFolderLoadsUnderItsBaseName) {
  ASSERT_TRUE(CreateParamManagers());
  paramgen::ParamTable table;
  table.typeName = "EQUIP_PARAM_WEAPON_ST";
  table.rows.push_back({1, "", paramgen::Bytes(8, 0)});
  // The entry name has a backslash folder and an extension, and the lookup below uses neither.
  // "GameParam\EquipParamWeapon.param" has to become "EquipParamWeapon" for the table to be found.
  ParambndFileCap* binder = LoadBinder<ParambndFileCap>(
      u"param:/GameParam/GameParam.parambnd",
      Binder({{u"GameParam\\EquipParamWeapon.param", AsString(paramgen::WriteParamTable(table)), 0}}));
  ASSERT_EQ(1, binder->GetCount());
  ParamResCap* param = binder->GetResource(0);
  ASSERT_NE(nullptr, param);
  EXPECT_EQ(param, ParamMan::GetInstance()->FindParam(u"EquipParamWeapon"));
  // The table keeps its source path only while it has a debug menu item; none here.
  EXPECT_EQ(nullptr, param->GetSourcePath());
  Drop(binder);
  EXPECT_EQ(nullptr, ParamMan::GetInstance()->FindParam(u"EquipParamWeapon"));
  DestroyParamManagers();
}

TEST_F(BinderFileCapsTest, ScriptBindersCountTheirIdsAndKeepTheirTables) {
  ASSERT_TRUE(LuaMan::Create());
  // One record whose offsets 4 and 8 point at the record itself and at nothing.
  const std::string table = Words({0, 0, 1, 0, 0xAB, 16, 0, 0xCD});
  // The ids choose what happens to an entry: 5 counts as a low script and 1200 as a high one,
  // while 1000000 is the info block and 1000001 the table. The last two count as neither and leave
  // a null script at their index.
  LuabndFileCap* binder = LoadBinder<LuabndFileCap>(
      u"luascript:/aiCommon.luabnd", Binder({{u"a.lua", "script a", 5},
                                             {u"b.lua", "script b", 1200},
                                             {u"info.bin", "info", 1000000},
                                             {u"table.bin", table, 1000001}}));
  ASSERT_EQ(4, binder->GetCount());
  EXPECT_EQ(1, binder->GetLowIdCount());
  EXPECT_EQ(1, binder->GetHighIdCount());
  EXPECT_NE(nullptr, binder->GetScript(0));
  EXPECT_NE(nullptr, binder->GetScript(1));
  EXPECT_EQ(nullptr, binder->GetScript(2));
  EXPECT_EQ(nullptr, binder->GetScript(3));
  ASSERT_NE(nullptr, binder->GetInfoCopy());
  // The entry holds four characters and no terminator, so the comparison is limited to exactly
  // those bytes.
  EXPECT_EQ(0, std::memcmp("info", binder->GetInfoCopy(), 4));
  // The third word of the table, 1, is the record count, and the records start at byte 16, behind
  // four header words. Record 0 is {0xAB, 16, 0, 0xCD}: its offset 4 holds 16, which becomes the
  // address copy + 16, and its offset 8 holds 0, which becomes null.
  ASSERT_EQ(1u, binder->GetTableRecordCount());
  const char* copy = static_cast<const char*>(binder->GetTableCopy());
  EXPECT_EQ(copy + 16, binder->GetTablePointer(0, 4));
  EXPECT_EQ(nullptr, binder->GetTablePointer(0, 8));
  // An index equal to the record count gives null instead of a read behind the table.
  EXPECT_EQ(nullptr, binder->GetTablePointer(1, 4));
  EXPECT_NE(nullptr, LuaMan::GetInstance()->FindLua(u"a"));
  Drop(binder);
  EXPECT_EQ(nullptr, LuaMan::GetInstance()->FindLua(u"a"));
  LuaMan::Destroy();
}

TEST_F(BinderFileCapsTest, DamagedTablesAndFilesThatAreNoBindersKeepNothing) {
  ASSERT_TRUE(LuaMan::Create());
  // Both tables are 32 bytes long, which is room for the header and one record. The first claims
  // nine records, and the second has one record whose offset 400 points far behind the end. Either
  // fault makes the capsule refuse the whole table, not just the bad part.
  const std::string tooMany = Words({0, 0, 9, 0, 0, 16, 0, 0});
  const std::string outside = Words({0, 0, 1, 0, 0, 400, 0, 0});
  LuabndFileCap* a = LoadBinder<LuabndFileCap>(u"luascript:/a.luabnd", Binder({{u"t", tooMany, 1000001}}));
  LuabndFileCap* b = LoadBinder<LuabndFileCap>(u"luascript:/b.luabnd", Binder({{u"t", outside, 1000001}}));
  LuabndFileCap* c = LoadBinder<LuabndFileCap>(u"luascript:/c.luabnd", "not a binder at all");
  EXPECT_EQ(nullptr, a->GetTableCopy());
  EXPECT_EQ(nullptr, b->GetTableCopy());
  EXPECT_EQ(0, c->GetCount());
  for (FileCap* capsule : {static_cast<FileCap*>(a), static_cast<FileCap*>(b), static_cast<FileCap*>(c)}) {
    Drop(capsule);
  }
  LuaMan::Destroy();
}

}  // namespace filetest
