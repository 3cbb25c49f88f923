/*
 * Follows parameter tables from their bytes to their release: the checks on an image, the id index
 * behind it, the routing by type name, and the files that reload or capture it. Tests build tables
 * with paramgen, load them through the manager and read them with the free ParamGet and ParamFind
 * functions. RecordingLinks takes the place of the draw-parameter and solo managers and records
 * their calls, so it has to be set before the tables are loaded. The ParamFiles tests also work on
 * a scratch folder behind the "cap_param" alias.
 */
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "Source/Res/Param/tests/ParamTestSupport.h"

using namespace NS_ZARN;
using namespace paramtest;

namespace {

class ParamTable : public ParamTest {};

// Adding 15 and clearing the low four bits rounds up to a multiple of 16: 65 gives 80, while 64
// stays 64.
std::uint32_t IndexOffset(const ParamResCap* t) { return (t->GetFileSize() + 15u) & ~15u; }

}  // namespace

TEST_F(ParamTable, RowsAreFoundByUnsignedIdThroughTheIndexBehindTheImage) {
  // Rows out of id order, with the top bit set on one id and a repeated id.
  ParamResCap* t = Load(u"EquipParamWeapon", Table("EQUIP_PARAM_WEAPON_ST", {0x80000001u, 7, 1, 7}));
  ASSERT_NE(nullptr, t);
  const tl_uint8* data = t->GetData();
  ASSERT_NE(nullptr, data);
  EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(data) % 16);
  // The 16 bytes before the image begin with the file size, so code that holds only the data
  // pointer can still find the end of the image and the index.
  EXPECT_EQ(t->GetFileSize(), GetU32(data - 16, 0));
  EXPECT_EQ(4, t->GetRowCount());
  // The index: ids ascending as unsigned numbers, equal ids in file order.
  const std::uint32_t at = IndexOffset(t);
  // Each pair is an id and its place in the file. Id 1 was written third, so it carries place 2;
  // the two 7s keep places 1 and 3 in that order.
  const std::uint32_t expected[4][2] = {{1, 2}, {7, 1}, {7, 3}, {0x80000001u, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(expected[i][0], GetU32(data, at + 8 * i)) << i;
    EXPECT_EQ(expected[i][1], GetU32(data, at + 8 * i + 4)) << i;
  }
  // Lookups answer the row's place in the file's row table.
  EXPECT_EQ(2, ParamFindRowIndexById(data, 1));
  EXPECT_EQ(0, ParamFindRowIndexById(data, 0x80000001u));
  const tl_int32 seven = ParamFindRowIndexById(data, 7);
  // Either of the repeated rows is a valid answer, so callers must not count on getting the first.
  EXPECT_TRUE(seven == 1 || seven == 3);
  EXPECT_EQ(-1, ParamFindRowIndexById(data, 2));
  EXPECT_EQ(-1, ParamFindRowIndexById(data, 0xFFFFFFFFu));
  EXPECT_EQ(1001u, GetU32(ParamGetRowById(data, 1), 0));
  EXPECT_EQ(0x80000001u + 1000u, GetU32(ParamGetRowById(data, 0x80000001u), 0));
  EXPECT_EQ(nullptr, ParamGetRowById(data, 3));
  EXPECT_EQ(7, ParamGetRowIdAt(data, 1));
  // Positions follow the file and not the index: place 2 holds id 1.
  EXPECT_STREQ("row1", ParamGetRowNameAt(data, 2));
  // Place 4 is one past the last row. The answer -1 is also what a stored id of 0xFFFFFFFF reads
  // as, so the row count is the surer bound for a loop.
  EXPECT_EQ(-1, ParamGetRowIdAt(data, 4));
  EXPECT_EQ(nullptr, ParamGetRowAt(data, -1));
  EXPECT_EQ(nullptr, ParamGetRowNameAt(data, 4));
  EXPECT_STREQ("EQUIP_PARAM_WEAPON_ST", t->GetTypeName());
}

TEST_F(ParamTable, TheIndexStartsAtTheImageSizeRoundedUpToSixteen) {
  // A one-row table of 65 bytes (16 x 4 + 1): the index starts 80 bytes after the image.
  paramgen::ParamTable desc;
  desc.typeName = "T";
  // The 65 bytes are a 48-byte header, one 12-byte row entry, 4 bytes of data and the terminator
  // of the empty name.
  desc.rows.push_back({5, "", Bytes(4, 0)});
  Bytes bytes = paramgen::WriteParamTable(desc);
  ASSERT_EQ(65u, bytes.size());
  ParamResCap* t = Load(u"Odd", bytes);
  ASSERT_NE(nullptr, t->GetData());
  EXPECT_EQ(80u, IndexOffset(t));
  EXPECT_EQ(5u, GetU32(t->GetData(), 80));
  EXPECT_EQ(0u, GetU32(t->GetData(), 84));
  EXPECT_EQ(0, ParamFindRowIndexById(t->GetData(), 5));
}

TEST_F(ParamTable, EmptyTablesAndAbsentDataAnswerNothing) {
  ParamResCap* empty = Load(u"Empty", Table("EMPTY_ST", {}));
  ASSERT_NE(nullptr, empty->GetData());
  EXPECT_EQ(0, empty->GetRowCount());
  EXPECT_EQ(-1, ParamFindRowIndexById(empty->GetData(), 0));
  EXPECT_EQ(nullptr, ParamGetRowById(empty->GetData(), 0));
  EXPECT_EQ(-1, ParamFindRowIndexById(nullptr, 0));
  EXPECT_EQ(0, ParamGetRowCount(nullptr));
  // No bytes: the table stays unrouted with no data.
  ParamResCap* none = ParamMan::GetInstance()->LoadParam(u"None", nullptr, 0);
  EXPECT_EQ(kParamUnrouted, none->GetKind());
  EXPECT_EQ(nullptr, none->GetData());
}

TEST_F(ParamTable, ASecondLoadOfANameIgnoresItsBytes) {
  ParamMan* man = ParamMan::GetInstance();
  ParamResCap* first = Load(u"NpcParam", Table("NPC_PARAM_ST", {1, 2}));
  // Names match without regard to case, so this load returns the first table with one more
  // reference, and row 3 is never seen.
  ParamResCap* again = Load(u"npcparam", Table("NPC_PARAM_ST", {3}));
  EXPECT_EQ(first, again);
  EXPECT_EQ(2, first->GetRefCount());
  EXPECT_EQ(2, first->GetRowCount());
  EXPECT_EQ(first, man->FindParam(u"NPCPARAM"));
  // Two loads need two releases; the table stays findable after the first.
  man->ReleaseParam(first);
  EXPECT_EQ(first, man->FindParam(u"NpcParam"));
  man->ReleaseParam(first);
  EXPECT_EQ(nullptr, man->FindParam(u"NpcParam"));
}

TEST_F(ParamTable, TypeNamesRouteTablesCaseSensitively) {
  RecordingLinks links;
  ParamSetDrawBankLink(&links);
  ParamSetSoloLink(&links);
  const struct {
    const char* type;
    tl_int32 kind;
  } cases[] = {
      {"LIGHT_BANK", 0},      {"FOG_BANK", 1},         {"LIGHT_SCATTERING_BANK", 2}, {"POINT_LIGHT_BANK", 3},
      {"LENS_FLARE_BANK", 4}, {"DOF_BANK", 5},         {"TONE_MAP_BANK", 6},         {"TONE_CORRECT_BANK", 7},
      {"SHADOW_BANK", 8},     {"LENS_FLARE_EX_BANK", 9}, {"ENV_LIGHT_TEX_BANK", 10}, {"LOD_BANK", 11},
      {"ENEMY_STANDARD_INFO_BANK", 12}, {"AI_STANDARD_INFO_BANK", 13}, {"THROW_INFO_BANK", 14},
      {"MISSILE_PARAM_ST", 15}, {"light_bank", 16},    {"LIGHT_BANK ", 16},          {"LIGHT", 16},
  };
  int n = 0;
  for (const auto& c : cases) {
    // The two numbers differ for an unknown type name: ParamKindOfTypeName answers 17, while a
    // table the solo manager accepts ends up with kind 16.
    EXPECT_EQ(c.kind == 16 ? 17 : c.kind, ParamKindOfTypeName(c.type)) << c.type;
    // Names run tA, tB and so on in the order of the cases, and the checks below depend on it: tM,
    // tN and tO are the enemy, AI and throw banks, tQ is "light_bank".
    const std::u16string name = u"t" + std::u16string(1, static_cast<char16_t>(u'A' + n++));
    // Every table gets rows of the throw bank's size, because that bank refuses shorter ones and
    // its case would then end unrouted.
    ParamResCap* t = Load(name.c_str(), Table(c.type, {1}, ThrowBankMan::kRowSize));
    EXPECT_EQ(c.kind, t->GetKind()) << c.type;
  }
  // Kinds 0-11 reach the draw-parameter manager, every other name the solo manager.
  ASSERT_EQ(12u, links.attached.size());
  for (int k = 0; k < 12; ++k) EXPECT_EQ(k, links.attached[k].first);
  // The three are the names that miss a known type by case, by a trailing space or by being cut
  // short. The missile table reaches neither link.
  ASSERT_EQ(3u, links.registered.size());
  EXPECT_EQ(ParamMan::GetInstance()->FindParam(u"tQ"), links.registered[0].second);  // "light_bank"
  EXPECT_EQ(ParamMan::GetInstance()->FindParam(u"tO"), ThrowBankMan::GetInstance()->GetTable());
  EXPECT_EQ(ParamMan::GetInstance()->FindParam(u"tN"), AIBankMan::GetInstance()->GetTable());
  EXPECT_EQ(ParamMan::GetInstance()->FindParam(u"tM"), EnemyBankMan::GetInstance()->GetTable());

  // A solo manager whose list is full leaves the table unrouted; without one, too.
  links.acceptSolo = false;
  EXPECT_EQ(kParamUnrouted, Load(u"Refused", Table("SOLO_ST", {1}))->GetKind());
  ParamSetSoloLink(nullptr);
  EXPECT_EQ(kParamUnrouted, Load(u"Alone", Table("SOLO_ST", {1}))->GetKind());
}

TEST_F(ParamTable, DestructionUndoesTheRoutingWithTheBankSlots) {
  RecordingLinks links;
  ParamSetDrawBankLink(&links);
  ParamSetSoloLink(&links);
  ParamMan* man = ParamMan::GetInstance();
  const char* banks[] = {"FOG_BANK",      "LIGHT_SCATTERING_BANK", "POINT_LIGHT_BANK", "LENS_FLARE_BANK",
                         "DOF_BANK",      "TONE_MAP_BANK",         "TONE_CORRECT_BANK", "SHADOW_BANK",
                         "LENS_FLARE_EX_BANK", "ENV_LIGHT_TEX_BANK", "LOD_BANK"};
  // Entry i is the slot that banks[i] leaves. Slots are numbered apart from kinds: FOG_BANK is
  // kind 1 but slot 2.
  const int slots[] = {2, 7, 9, 3, 0, 12, 11, 10, 4, 1, 8};
  for (int i = 0; i < 11; ++i) {
    // The name is used again on each pass. That works only because the release below drops the
    // last reference; otherwise the next load would return the old table and ignore the new bytes.
    ParamResCap* t = Load(u"bank", Table(banks[i], {1}));
    man->ReleaseParam(t);
    ASSERT_EQ(static_cast<std::size_t>(i + 1), links.detached.size());
    EXPECT_EQ(slots[i], links.detached.back().first) << banks[i];
    // The table is gone by now, so only its address is compared.
    EXPECT_EQ(t, links.detached.back().second);
  }
  // Light banks leave slot 6 when their name begins with 's', else 5.
  man->ReleaseParam(Load(u"s10_00_light", Table("LIGHT_BANK", {1})));
  man->ReleaseParam(Load(u"m10_00_light", Table("LIGHT_BANK", {1})));
  // The test for 's' is case sensitive although table names are matched without case, so a capital
  // S goes to slot 5.
  man->ReleaseParam(Load(u"S10_00_light", Table("LIGHT_BANK", {1})));
  ASSERT_EQ(3u, links.lightDetached.size());
  EXPECT_EQ(6, links.lightDetached[0].first);
  EXPECT_EQ(5, links.lightDetached[1].first);
  EXPECT_EQ(5, links.lightDetached[2].first);
  // Light banks are reported through their own call and add nothing to the general list.
  EXPECT_EQ(11u, links.detached.size());

  // Solo tables leave the solo manager; the missile table clears the missile slot.
  ParamResCap* solo = Load(u"Magic", Table("MAGIC_PARAM_ST", {1}));
  man->ReleaseParam(solo);
  ASSERT_EQ(1u, links.unregistered.size());
  EXPECT_EQ(solo, links.unregistered[0].second);
  GameBankMan::GetInstance()->GetSlots()[0] = Load(u"Missile", Table("MISSILE_PARAM_ST", {1}));
  man->ReleaseParam(GameBankMan::GetInstance()->GetSlots()[0]);
  // The release sets the slot to null but does not remove it, so the size stays 1 and other
  // positions would not shift.
  EXPECT_EQ(nullptr, GameBankMan::GetInstance()->GetSlots()[0]);
  EXPECT_EQ(1u, GameBankMan::GetInstance()->GetSlots().size());
}

TEST_F(ParamTable, BankTablesClearTheirManagersPointerOnlyWhileTheyHoldIt) {
  ParamMan* man = ParamMan::GetInstance();
  ParamResCap* older = Load(u"ThrowA", Table("THROW_INFO_BANK", {1}, ThrowBankMan::kRowSize));
  ParamResCap* newer = Load(u"ThrowB", Table("THROW_INFO_BANK", {2}, ThrowBankMan::kRowSize));
  // The latest load takes the bank's pointer while the older table lives on. Releasing the older
  // one must therefore compare pointers before clearing, or the bank would lose the newer table.
  EXPECT_EQ(newer, ThrowBankMan::GetInstance()->GetTable());
  man->ReleaseParam(older);
  EXPECT_EQ(newer, ThrowBankMan::GetInstance()->GetTable());
  man->ReleaseParam(newer);
  EXPECT_EQ(nullptr, ThrowBankMan::GetInstance()->GetTable());
  for (const char* type : {"ENEMY_STANDARD_INFO_BANK", "AI_STANDARD_INFO_BANK"}) {
    ParamResCap* t = Load(u"Bank", Table(type, {1}));
    man->ReleaseParam(t);
  }
  EXPECT_EQ(nullptr, EnemyBankMan::GetInstance()->GetTable());
  EXPECT_EQ(nullptr, AIBankMan::GetInstance()->GetTable());
  // Without its bank manager a table routes nowhere and dies quietly.
  ThrowBankMan::Destroy();
  man->ReleaseParam(Load(u"ThrowC", Table("THROW_INFO_BANK", {3}, ThrowBankMan::kRowSize)));
  ASSERT_TRUE(ThrowBankMan::Create());
}

TEST_F(ParamTable, ThrowTableWhoseRowsAreShorterThanAThrowRowIsNotTaken) {
  // Without a definition only the rows' starts are checked; the throw bank's readers read
  // whole 192-byte rows.
  ParamResCap* shortRows = Load(u"ThrowShort", Table("THROW_INFO_BANK", {1, 2}, 40));
  ASSERT_NE(nullptr, shortRows->GetData());
  EXPECT_EQ(nullptr, ThrowBankMan::GetInstance()->GetTable());
  EXPECT_EQ(kParamUnrouted, shortRows->GetKind());
  // The span may be 0 or a multiple of 192, which rules out a 40-byte row being handed out.
  EXPECT_EQ(0u, ThrowBankMan::GetInstance()->FindThrowParam(1).GetSpan() % 192u);
  // One short row is enough: the last row ends the image.
  ParamResCap* lastShort = Load(u"ThrowLast", Table("THROW_INFO_BANK", {1, 2}, 150));
  EXPECT_EQ(nullptr, ThrowBankMan::GetInstance()->GetTable());
  EXPECT_EQ(kParamUnrouted, lastShort->GetKind());
  ParamResCap* whole = Load(u"ThrowWhole", Table("THROW_INFO_BANK", {1, 2}, ThrowBankMan::kRowSize));
  EXPECT_EQ(whole, ThrowBankMan::GetInstance()->GetTable());
  // Every row handed out says how much of it lies inside the image.
  for (tl_int32 i = 0; i < 2; ++i) {
    const SoloRow row = ThrowBankMan::GetInstance()->GetRowAt(i);
    // A span runs past the row's own size when more of the image follows, hence at least and not
    // exactly 192.
    EXPECT_LE(static_cast<tl_uint32>(ThrowBankMan::kRowSize), row.GetSpan());
    EXPECT_EQ(row.GetSpan(), ParamGetRowSpan(whole->GetData(), row.Get()));
    // Offset GetSpan() lies just past the end, so S32 answers its second argument instead of
    // reading.
    EXPECT_EQ(-1, row.S32(row.GetSpan(), -1));
  }
}

TEST_F(ParamTable, TheThrowBankAnswersTheZeroRowUntilATableIsLoaded) {
  // With no table loaded every id, negative ones too, gets the same row of 192 zero bytes, so a
  // reader needs no null check in this state. The row count stays 0 all the same.
  const SoloRow zero = ThrowBankMan::GetInstance()->FindThrowParam(42);
  ASSERT_NE(nullptr, zero.Get());
  EXPECT_EQ(192u, zero.GetSpan());
  EXPECT_EQ(zero.Get(), ThrowBankMan::GetInstance()->FindThrowParam(-1).Get());
  EXPECT_TRUE(std::all_of(zero.Get(), zero.Get() + 192, [](tl_uint8 b) { return b == 0; }));
  EXPECT_EQ(0, ThrowBankMan::GetInstance()->GetRowCount());
  EXPECT_EQ(-1, ThrowBankMan::GetInstance()->GetRowIdAt(0));

  Load(u"ThrowParam", Table("THROW_INFO_BANK", {20, 10}, ThrowBankMan::kRowSize));
  ThrowBankMan* bank = ThrowBankMan::GetInstance();
  // Once a table is loaded, a missing id gives an empty row and no longer the zero row, so callers
  // must check it before using Get().
  EXPECT_EQ(nullptr, bank->FindThrowParam(42).Get());
  EXPECT_EQ(1010u, bank->FindThrowParam(10).U32(0, 0));
  EXPECT_LE(192u, bank->FindThrowParam(10).GetSpan());
  EXPECT_EQ(1020u, ThrowBankMan::FindThrowParamSafe(20).U32(0, 0));
  EXPECT_EQ(2, bank->GetRowCount());
  EXPECT_EQ(20, bank->GetRowIdAt(0));
  EXPECT_EQ(10, bank->GetRowIdAt(1));
  EXPECT_EQ(-1, bank->GetRowIdAt(bank->GetRowCount()));
  EXPECT_EQ(nullptr, bank->GetRowAt(2).Get());
  EXPECT_EQ(1010u, bank->GetRowAt(1).U32(0, 0));

  ThrowBankMan::Destroy();
  // The static lookup also works without a manager and answers the same address as before, so the
  // zero row outlives the manager.
  EXPECT_EQ(zero.Get(), ThrowBankMan::FindThrowParamSafe(10).Get());
  ASSERT_TRUE(ThrowBankMan::Create());
}

TEST_F(ParamTable, TablesThatReachOutsideTheirBytesAreRefusedAndHarmNothing) {
  ParamResCap* good = Load(u"Good", Table("GOOD_ST", {1, 2}));
  const Bytes base = Table("SOME_ST", {1, 2});
  // Row entries start here and take 12 bytes each, with the data offset at +4 and the name offset
  // at +8. So row0 + 12 + 8 is the name offset of the second row.
  const std::size_t row0 = 0x30;
  // A nonzero keep cuts the image to that many bytes, and a nonzero at is the place to overwrite
  // with value. Keeping 0x30 + 12 bytes leaves room for one of the two row entries.
  const struct {
    const char* what;
    std::size_t keep;
    std::size_t at;
    std::uint32_t value;
  } cases[] = {
      {"17 bytes", 17, 0, 0},
      {"header only", 0x2F, 0, 0},
      {"row table past the end", 0x30 + 12, 0, 0},
      {"row count too large", 0, 0x0A, 100},
      {"row data outside", 0, row0 + 4, 0x1000},
      {"row data at the end", 0, row0 + 4, static_cast<std::uint32_t>(base.size())},
      {"row name outside", 0, row0 + 12 + 8, 0xFFFFFFFF},
      {"row name without terminator", 0, row0 + 12 + 8, static_cast<std::uint32_t>(base.size() - 1)},
      {"type name without terminator", 0, 0x0C, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    Bytes bytes = base;
    if (c.keep) bytes.resize(c.keep);
    // The row count is 16 bits wide, so a 32-bit write would also spoil the type name after it.
    // The type name case fills all 36 bytes from 0x0C to the row table, leaving no terminator.
    if (c.at == 0x0A) PutU16(bytes, c.at, static_cast<std::uint16_t>(c.value));
    else if (c.at == 0x0C) std::memset(bytes.data() + 0x0C, 'A', 0x30 - 0x0C);
    else if (c.at) PutU32(bytes, c.at, c.value);
    // The name offset in this case points at the last byte of the image. Overwriting that byte
    // takes away the terminator, so the name would run on past the end.
    if (std::string(c.what) == "row name without terminator") bytes.back() = 'x';
    const std::u16string name = u"Bad" + std::u16string(1, static_cast<char16_t>(u'A' + n++));
    ParamResCap* t = Load(name.c_str(), bytes);
    ASSERT_NE(nullptr, t) << c.what;
    EXPECT_EQ(nullptr, t->GetData()) << c.what;
    EXPECT_EQ(kParamUnrouted, t->GetKind()) << c.what;
    EXPECT_EQ(0, t->GetRowCount()) << c.what;
  }
  EXPECT_EQ(2, good->GetRowCount());
  EXPECT_EQ(1, ParamFindRowIndexById(good->GetData(), 2));
}

TEST_F(ParamTable, RowsAreCheckedAgainstTheDefinitionsRowSize) {
  paramgen::Paramdef def;
  def.typeName = "WIDE_ST";
  def.fields.resize(2);
  def.fields[0].internalName = "a";
  def.fields[1].internalName = "b";
  ParamdefResCap* d = LoadDef(u"WideDef", paramgen::WriteParamdef(def));
  // Two default fields make 8 bytes a row, twice what Table writes.
  ASSERT_EQ(8, d->GetRowSize());
  // Rows of 4 bytes: the last row (just before the names) overlaps the names, still
  // inside; one moved to 4 bytes before the end is refused.
  Bytes bytes = Table("wide_st", {1, 2});
  ParamResCap* fits = Load(u"Fits", bytes);
  ASSERT_NE(nullptr, fits->GetData());
  EXPECT_EQ(d, fits->GetDefinition());
  // This moves the second row's data so that 4 bytes remain where the definition asks for 8.
  PutU32(bytes, 0x30 + 12 + 4, static_cast<std::uint32_t>(bytes.size() - 4));
  EXPECT_EQ(nullptr, Load(u"Short", bytes)->GetData());
  // A table without a definition keeps none; a definition that dies is forgotten.
  EXPECT_EQ(nullptr, Load(u"NoDef", Table("NODEF_ST", {1}))->GetDefinition());
  ParamdefMan::GetInstance()->ReleaseParamdef(d);
  EXPECT_EQ(nullptr, fits->GetDefinition());
  EXPECT_EQ(2, fits->GetRowCount());
}

TEST_F(ParamTable, TheClassRegistersBelowResCap) {
  TLRF::TLRuntimeClass* record = TLRF::TLRuntimeClass::FindByName("ParamResCap");
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(ResCap::GetRuntimeClassStatic(), record->GetBaseClass());
  EXPECT_EQ(record, Load(u"Rt", Table("RT_ST", {}))->GetRuntimeClass());
}

// ---- reload and capture --------------------------------------------------------------

namespace {

// Reload tests open files by the full path from Z, while captures reach the same folder through
// the "cap_param" alias.
class ParamFiles : public ParamTest {
 protected:
  void SetUp() override {
    ParamTest::SetUp();
    char pattern[] = "/tmp/gw-param-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root_ = pattern;
    TLDestroyFileDeviceManager();
    // An empty name makes Z answer the folder itself, without a backslash at the end.
    ASSERT_TRUE(TLSetFileAlias(u"cap_param", Z("").c_str()));
  }
  void TearDown() override {
    TLDestroyFileDeviceManager();
    const std::string command = "rm -rf '" + root_ + "'";
    (void)!system(command.c_str());
    ParamTest::TearDown();
  }
  // "Z:\tmp\...\name" for a file of the scratch folder.
  std::u16string Z(const std::string& name) const {
    std::u16string w = u"Z:";
    for (char c : name.empty() ? root_ : root_ + "/" + name) w.push_back(c == '/' ? u'\\' : static_cast<char16_t>(c));
    return w;
  }
  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream out(root_ + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A missing file reads as empty bytes, so a comparison with an image fails instead of stopping
  // the test.
  Bytes Read(const std::string& name) {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string root_;
};

}  // namespace

TEST_F(ParamFiles, AReloadTakesOnlyAWholeSoundImageOfTheSameSize) {
  ParamResCap* t = Load(u"AtkParam_Pc", Table("ATK_PARAM_ST", {1, 2}));
  // This has to be a copy: comparing the table's data with itself would hide a change made by a
  // refused reload.
  const Bytes before(t->GetData(), t->GetData() + t->GetFileSize());

  // Another size: refused, image unchanged.
  Write("longer.param", Table("ATK_PARAM_ST", {1, 2, 3}));
  EXPECT_FALSE(t->ReloadFromFile(Z("longer.param").c_str()));
  EXPECT_FALSE(t->ReloadFromFile(Z("missing.param").c_str()));
  EXPECT_FALSE(t->ReloadFromFile(nullptr));
  // The same size with a row outside the file: refused, image unchanged.
  Bytes broken = before;
  // This is the data offset of the first row, now far outside the file; the size stays right, so
  // only the row check can refuse it.
  PutU32(broken, 0x30 + 4, 0x7FFFFFFF);
  Write("broken.param", broken);
  EXPECT_FALSE(t->ReloadFromFile(Z("broken.param").c_str()));
  EXPECT_TRUE(std::equal(before.begin(), before.end(), t->GetData()));

  // The same size and shape: new values, and the ids are indexed again.
  paramgen::ParamTable desc;
  desc.typeName = "ATK_PARAM_ST";
  // The names keep their length, so the size matches. The old index had id 1 at place 0, where 77
  // now lies; reading 88 for id 1 shows that the index was rebuilt.
  desc.rows = {{9, "row1", paramgen::RowBuilder().U32(77).Get()}, {1, "row2", paramgen::RowBuilder().U32(88).Get()}};
  const Bytes changed = paramgen::WriteParamTable(desc);
  ASSERT_EQ(before.size(), changed.size());
  Write("changed.param", changed);
  EXPECT_TRUE(t->ReloadFromFile(Z("changed.param").c_str()));
  EXPECT_EQ(88u, GetU32(ParamGetRowById(t->GetData(), 1), 0));
  EXPECT_EQ(77u, GetU32(ParamGetRowById(t->GetData(), 9), 0));
  EXPECT_EQ(nullptr, ParamGetRowById(t->GetData(), 2));
}

TEST_F(ParamFiles, CapturesGoToCapParamUnderTheTableName) {
  ParamResCap* t = Load(u"LockCamParam", Table("LOCK_CAM_PARAM_ST", {4, 5}));
  // The copy ends at the file size, so a capture must hold the image alone, without the index
  // behind it.
  const Bytes image(t->GetData(), t->GetData() + t->GetFileSize());
  ASSERT_TRUE(t->SaveCapture(u"260101_093000"));
  EXPECT_EQ(image, Read("LockCamParam_260101_093000.param"));
  // A null suffix leaves out the underscore as well.
  ASSERT_TRUE(t->SaveCapture(nullptr));
  EXPECT_EQ(image, Read("LockCamParam.param"));

  // A capture of the same shape reloads over the table.
  paramgen::ParamTable desc;
  desc.typeName = "LOCK_CAM_PARAM_ST";
  // Equal ids and name lengths keep the file size, without which the reload would be refused. Row
  // 5 goes from 1005 to 2.
  desc.rows = {{4, "row4", paramgen::RowBuilder().U32(1).Get()}, {5, "row5", paramgen::RowBuilder().U32(2).Get()}};
  Write("LockCamParam_edit.param", paramgen::WriteParamTable(desc));
  EXPECT_TRUE(t->ReloadCapture(u"edit"));
  EXPECT_EQ(2u, GetU32(ParamGetRowById(t->GetData(), 5), 0));
  EXPECT_FALSE(t->ReloadCapture(u"absent"));

  // Names and suffixes that would lead out of the capture folder are refused.
  EXPECT_FALSE(t->SaveCapture(u"..\\..\\x"));
  EXPECT_FALSE(t->SaveCapture(u"a/b"));
  EXPECT_FALSE(t->ReloadCapture(u"c:d"));
  // A table without data has nothing to write, so saving fails even with no suffix.
  EXPECT_FALSE(Load(u"none", Bytes())->SaveCapture(nullptr));
}
