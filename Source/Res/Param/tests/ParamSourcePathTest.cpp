// The reload of a table by the path of its file, and the source path a table keeps only
// while it has a debug item.
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Res/Param/tests/ParamTestSupport.h"

namespace param_source_path_test {

using namespace NS_ZARN;
using paramtest::Bytes;

// Gives each test a scratch folder and points the "param" alias at it, so that "param:/X.param"
// opens the file X.param put there by Write.
class ParamSourcePath : public paramtest::ParamTest {
 protected:
  void SetUp() override {
    ParamTest::SetUp();
    char pattern[] = "/tmp/gw-param-source-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root_ = pattern;
    TLDestroyFileDeviceManager();
    // The alias takes a drive path with backslashes: "/tmp/a" becomes "Z:\tmp\a". The cast per
    // character is enough because the pattern is plain ASCII.
    std::u16string alias = u"Z:";
    for (char c : root_) alias.push_back(c == '/' ? u'\\' : static_cast<char16_t>(c));
    ASSERT_TRUE(TLSetFileAlias(u"param", alias.c_str()));
  }
  void TearDown() override {
    TLDestroyFileDeviceManager();
    // If SetUp stopped before the folder was made, root_ is empty and the command removes nothing.
    const std::string command = "rm -rf '" + root_ + "'";
    (void)!system(command.c_str());
    ParamTest::TearDown();
  }
  void Write(const std::string& name, const Bytes& bytes) {
    // The stream closes when the function returns, so the whole file is on disk before a test
    // reloads it.
    std::ofstream out(root_ + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string root_;
};

// The same shape as paramtest::Table with other row values.
Bytes Changed(const std::string& type, const std::vector<std::uint32_t>& ids) {
  // Values are id + 5000 where paramtest::Table writes id + 1000, so row 2 reads 5002 after a
  // reload and 1002 before. Ids and names stay alike to keep the file size equal, as a reload
  // requires.
  paramgen::ParamTable t;
  t.typeName = type;
  for (std::uint32_t id : ids) t.rows.push_back({id, "row" + std::to_string(id), paramgen::RowBuilder().U32(id + 5000).Get()});
  return paramgen::WriteParamTable(t);
}

TEST_F(ParamSourcePath, AReloadByPathFindsTheTableByTheBaseName) {
  ParamResCap* weapon = Load(u"EquipParamWeapon", paramtest::Table("EQUIP_PARAM_WEAPON_ST", {1, 2}));
  ParamResCap* other = Load(u"EquipParamGoods", paramtest::Table("EQUIP_PARAM_GOODS_ST", {1, 2}));
  Write("EquipParamWeapon.param", Changed("EQUIP_PARAM_WEAPON_ST", {1, 2}));
  EXPECT_TRUE(ParamReloadByPath(u"param:/EquipParamWeapon.param"));
  EXPECT_EQ(5002u, paramtest::GetU32(ParamGetRowById(weapon->GetData(), 2), 0));
  EXPECT_EQ(1002u, paramtest::GetU32(ParamGetRowById(other->GetData(), 2), 0));
  // No table of that name, no file, no path: nothing happens.
  Write("EquipParamArmor.param", Changed("EQUIP_PARAM_WEAPON_ST", {1, 2}));
  // Armor has a file but no loaded table, while Goods has a table but no file; a reload needs
  // both.
  EXPECT_FALSE(ParamReloadByPath(u"param:/EquipParamArmor.param"));
  EXPECT_FALSE(ParamReloadByPath(u"param:/EquipParamGoods.param"));
  EXPECT_FALSE(ParamReloadByPath(nullptr));
  EXPECT_EQ(1002u, paramtest::GetU32(ParamGetRowById(other->GetData(), 2), 0));
}

TEST_F(ParamSourcePath, WithoutAParameterManagerNothingIsReloaded) {
  DestroyParamManagers();
  EXPECT_FALSE(ParamReloadByPath(u"param:/EquipParamWeapon.param"));
  // The managers are put back so that the fixture's teardown runs with them in place.
  ASSERT_TRUE(CreateParamManagers());
}

TEST_F(ParamSourcePath, TheSourcePathIsKeptOnlyWithADebugItem) {
  ParamResCap* table = Load(u"AtkParam_Pc", paramtest::Table("ATK_PARAM_ST", {1}));
  table->SetSourcePath(u"param:/AtkParam_Pc.param");
  EXPECT_EQ(nullptr, table->GetSourcePath());
  DbgMenuStaticLabelNode root(u"PARAM MAN");
  DbgMenuStaticLabelNode* item = new DbgMenuStaticLabelNode(u"AtkParam_Pc");
  ASSERT_TRUE(root.AddChild(item, true));
  // The entry has to be set before the path: the same SetSourcePath call kept nothing without it.
  table->SetDebugEntry(item);
  table->SetSourcePath(u"param:/AtkParam_Pc.param");
  // This must stop the test on null, since the next line compares a string with the pointer's
  // text.
  ASSERT_NE(nullptr, table->GetSourcePath());
  EXPECT_EQ(std::u16string(u"param:/AtkParam_Pc.param"), table->GetSourcePath());
  // A null path clears the stored one, and a later call can set it again.
  table->SetSourcePath(nullptr);
  EXPECT_EQ(nullptr, table->GetSourcePath());
  table->SetSourcePath(u"param:/again.param");
  EXPECT_EQ(std::u16string(u"param:/again.param"), table->GetSourcePath());
  // The table's end takes its item out of the menu.
  ParamMan::GetInstance()->ReleaseParam(table);
  EXPECT_EQ(0u, root.GetChildCount());
}

}  // namespace param_source_path_test
