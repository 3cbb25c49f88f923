// Every text the program can ask the sample's banks for is there: the ids come from the
// program's own sources (the general dialog's requests of the title road and the menus,
// the character sheet's list table) and from the sample's menu layouts (their message
// texts), and each is looked up in the
// sample's banks as the program reads them (the English binders, unpacked and handed to
// the message manager). A missing one would show as its category's stand-in ("?Dialog?").
#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"
#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"
#include "Source/Res/Msg/MsgMan.h"
#include "tools/sampledata/SampleWriterParts.h"
#include "tools/sampledata/tests/texts/SourceTextIds.h"

namespace sample_text_coverage_test {

using gwtools::SampleFile;
using NS_ZARN::MsgMan;

std::uint32_t BigEndian32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// The bytes of a one-stream DCX container (the sample writer's kind): the zlib stream at
// the data offset, inflated to the size its DCS record gives.
bool Unpack(const std::string& dcx, std::string& out) {
  if (dcx.size() < 40 || dcx.compare(0, 4, std::string("DCX\0", 4)) != 0) return false;
  const std::uint32_t dataAt = BigEndian32(dcx, 20);
  const std::uint32_t size = BigEndian32(dcx, 28);
  if (dataAt > dcx.size()) return false;
  out.assign(size, '\0');
  uLongf produced = size;
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &produced,
                 reinterpret_cast<const Bytef*>(dcx.data() + dataAt), dcx.size() - dataAt) != Z_OK) {
    return false;
  }
  return produced == size;
}

const std::string* FindFile(const std::vector<SampleFile>& files, const std::u16string& path) {
  for (const SampleFile& f : files) {
    if (f.path == path) return &f.data;
  }
  return nullptr;
}

// The sample's English banks, each under its number in the message manager; the binders'
// bytes are kept alive while the manager reads them.
class SampleBanks {
 public:
  bool Load(std::string* why) {
    std::vector<SampleFile> files;
    std::set<tl_uint32> codes;
    std::string error;
    if (!gwtools::sampledata::BuildSampleMessages(files, codes, &error)) return Fail(why, "messages: " + error);
    if (!MsgMan::Create()) return Fail(why, "no message manager");
    for (const char16_t* name : {u"/msg/english/item.msgbnd.dcx", u"/msg/english/menu.msgbnd.dcx"}) {
      const std::string* dcx = FindFile(files, name);
      binders_.emplace_back();
      if (!dcx || !Unpack(*dcx, binders_.back())) return Fail(why, "a binder does not unpack");
      std::string& binder = binders_.back();
      TLIO::TLBinder3Archive archive(binder.data(), static_cast<tl_uint32>(binder.size()), false, nullptr);
      if (!archive.IsAttached()) return Fail(why, "a binder does not read");
      for (tl_uint32 i = 0; i < archive.GetEntryCount(); ++i) {
        TLIO::TLBinder3Entry entry;
        if (archive.GetEntry(i, &entry) != 0) return Fail(why, "a binder entry does not read");
        const tl_uint64 at = entry.GetDataOffset64();
        if (at + entry.GetStoredSize() > binder.size()) return Fail(why, "a bank lies outside its binder");
        if (!MsgMan::GetInstance()->SetBank(static_cast<tl_int32>(entry.GetId()), binder.data() + at,
                                            entry.GetStoredSize(), u"sample")) {
          return Fail(why, "bank " + std::to_string(entry.GetId()) + " is refused");
        }
      }
    }
    return true;
  }
  ~SampleBanks() { MsgMan::Shutdown(); }
  static bool Has(int bank, long long id) {
    return static_cast<bool>(MsgMan::GetInstance()->GetText(bank, static_cast<tl_int32>(id)));
  }

 private:
  static bool Fail(std::string* why, const std::string& what) {
    *why = what;
    return false;
  }
  std::vector<std::string> binders_;
};

// A text the program asks for and where the ask comes from: its category is a bank by
// number ("bank 77") or a message kind ("Dialog"), read as the message manager reads it
// (the kind's patch bank, then its base bank).
struct Wanted {
  std::string category;
  long long id;
  std::string from;
};

std::string Bank(int number) { return "bank " + std::to_string(number); }

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The message texts of the sample's menu layouts: every text shape of the system kind
// (kind 1) names its bank and id, which the menu draws as they stand.
std::vector<Wanted> LayoutTexts(std::string* why) {
  std::vector<Wanted> out;
  std::vector<SampleFile> files;
  std::string error;
  if (!gwtools::sampledata::BuildSampleMenuLayouts(files, &error)) {
    *why = "layouts: " + error;
    return out;
  }
  using EzMenu::DynamicUI::MenuLayoutChunk;
  for (const SampleFile& f : files) {
    if (f.path.size() < 8 || f.path.compare(f.path.size() - 8, 8, u".drb.dcx") != 0) continue;
    std::string bytes;
    if (!Unpack(f.data, bytes)) {
      *why = "a layout does not unpack";
      return out;
    }
    EzMenu::DynamicUI::MenuLayoutData layout;
    if (!layout.Parse(reinterpret_cast<tl_uint8*>(bytes.data()), static_cast<tl_uint32>(bytes.size()))) {
      *why = "a layout does not read";
      return out;
    }
    for (tl_uint32 i = 0; i < layout.GetChunkCount(MenuLayoutChunk::kShap); ++i) {
      const auto record = layout.Resolve(MenuLayoutChunk::kShap, i * EzMenu::DynamicUI::MenuLayoutStride::kShap);
      const auto type = layout.GetString(record.U32(0));
      if (!type.EqualsAscii("Text") && !type.EqualsAscii("ScrollText")) continue;
      const auto block = layout.Resolve(MenuLayoutChunk::kShpr, record.U32(4));
      if (block.U8(23) != 1) continue;
      out.push_back({Bank(static_cast<int>(block.U32(28))), static_cast<long long>(block.U32(32)),
                     std::string(f.path.begin(), f.path.end()) + " text shape " + std::to_string(i)});
    }
  }
  return out;
}

// The character sheet's choice lists: each kind's title and the names of the rows its tags
// are filled with (the name base of either gender plus 0 up to the row bound of the loop
// that fills the tags), menu-other texts (bank 77) as the sheet's table gives them. The
// hair list (kind 6) names its rows by their protector names instead.
std::vector<Wanted> CharacterSheetListTexts(std::string* why) {
  std::vector<Wanted> out;
  const std::string text =
      ReadFile(std::filesystem::path(GW_SOURCE_ROOT) / "Source/Menu/Create/ZarnMenuDlgSelectSeat.cpp");
  std::smatch table, bound;
  if (!std::regex_search(text, table, std::regex(R"(KindTexts kKinds\[\d+\] = \{([^;]*)\};)")) ||
      !std::regex_search(text, bound, std::regex(R"(i < (\d+); \+\+i\) \{\s*if \(kind == 6\))"))) {
    *why = "the sheet's table or its rows' loop is not found";
    return out;
  }
  const int rows = std::stoi(bound[1].str());
  const std::string entries = table[1].str();
  static const std::regex entry(R"(\{(\d+), (\d+), (\d+), (\d+), (\d+)\})");
  int kind = 0;
  for (auto it = std::sregex_iterator(entries.begin(), entries.end(), entry); it != std::sregex_iterator(); ++it, ++kind) {
    const int title = std::stoi((*it)[1].str());
    if (title == 0) continue;
    const std::string from = "the sheet's list of kind " + std::to_string(kind);
    out.push_back({Bank(77), title, from});
    if (kind == 6) continue;
    for (int name : {std::stoi((*it)[4].str()), std::stoi((*it)[5].str())}) {
      for (int row = 0; row < rows; ++row) out.push_back({Bank(77), name + row, from});
    }
  }
  // The hair list's rows: the protector names of the hair parts of either gender, the
  // parts' ids as the character setup gives them (a base per gender, 100 apart).
  const std::string setup = ReadFile(std::filesystem::path(GW_SOURCE_ROOT) / "Source/GameData/CharaInitSetup.h") +
                            ReadFile(std::filesystem::path(GW_SOURCE_ROOT) / "Source/GameData/CharaInitSetup.cpp");
  std::smatch male, female, types;
  if (!std::regex_search(setup, male, std::regex(R"(kMaleHairBase = (\d+);)")) ||
      !std::regex_search(setup, female, std::regex(R"(kFemaleHairBase = (\d+);)")) ||
      !std::regex_search(setup, types, std::regex(R"(kHairTypes = (\d+);)")) ||
      setup.find("return (male ? kMaleHairBase : kFemaleHairBase) + 100 * hairType;") == std::string::npos) {
    *why = "the hair parts' ids are not found";
    return out;
  }
  for (const std::smatch* base : {&male, &female}) {
    for (int type = 0; type < std::stoi(types[1].str()) && type < rows; ++type) {
      out.push_back({"ProtectorName", std::stoll((*base)[1].str()) + 100 * type, "the sheet's hair list"});
    }
  }
  return out;
}

// The message kinds: their numbers by name (kMsgDialog: "Dialog") and the kind each of the
// manager's lookups reads ("Get" + "TestText": "Test"; a kind's own name for GetKindText's
// and the item lookups' categories), from the manager's own list of kinds and lookups.
struct MessageKinds {
  std::map<std::string, int> numbers;
  std::map<std::string, std::string> ofLookup;
};

const MessageKinds& Kinds() {
  static const MessageKinds kinds = [] {
    MessageKinds out;
    const std::string header = ReadFile(std::filesystem::path(GW_SOURCE_ROOT) / "Source/Res/Msg/MsgMan.h");
    std::smatch list;
    if (!std::regex_search(header, list, std::regex(R"(enum MsgKind : tl_int32 \{([^}]*)\})"))) return out;
    const std::string names = list[1].str();
    static const std::regex kind(R"(\bkMsg(\w+))");
    int number = 0;
    for (auto it = std::sregex_iterator(names.begin(), names.end(), kind); it != std::sregex_iterator(); ++it) {
      out.numbers[(*it)[1].str()] = number++;
      out.ofLookup[(*it)[1].str()] = (*it)[1].str();
    }
    static const std::regex lookup(R"(MsgText Get(\w+)\(tl_int32 id\) const \{ return GetKindText\(kMsg(\w+), id\); \})");
    for (auto it = std::sregex_iterator(header.begin(), header.end(), lookup); it != std::sregex_iterator(); ++it) {
      out.ofLookup[(*it)[1].str()] = (*it)[2].str();
    }
    return out;
  }();
  return kinds;
}

// True when the category's banks hold the id: a bank's own lookup, or the kind's patch
// bank and then its base bank.
bool Has(const Wanted& w) {
  if (w.category.compare(0, 5, "bank ") == 0) return SampleBanks::Has(std::stoi(w.category.substr(5)), w.id);
  auto kind = Kinds().numbers.find(w.category);
  if (kind == Kinds().numbers.end()) return false;
  const NS_ZARN::MsgKindBanks* banks = NS_ZARN::MsgGetKindBanks(kind->second);
  if (!banks) return false;
  for (tl_int32 bank : {banks->patchBank, banks->baseBank}) {
    if (bank >= 0 && SampleBanks::Has(bank, w.id)) return true;
  }
  return false;
}

// The names of the sample's own items, as the sample writer's constants give their ids
// ("kSampleSecondWeaponId"): a weapon's name and the weapon info of its base id (the
// weapon panel's caption), an armour piece's, a ring's and a goods item's name.
std::vector<Wanted> SampleItemTexts(std::string* why) {
  std::vector<Wanted> out;
  const std::string header = ReadFile(std::filesystem::path(GW_SOURCE_ROOT) / "tools/sampledata/SampleData.h");
  static const std::regex item(R"(constexpr int (kSample\w*(WeaponId|HelmId|RingId|GoodsId|ShardId)) = (\d+);)");
  for (auto it = std::sregex_iterator(header.begin(), header.end(), item); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1].str(), kind = (*it)[2].str();
    const long long id = std::stoll((*it)[3].str());
    if (name.find("Arena") != std::string::npos) continue;  // the arena's ring is a map part
    if (kind == "WeaponId") {
      out.push_back({"WeaponName", id, name});
      out.push_back({"WeaponInfo", id / 100 * 100, name});
    } else if (kind == "HelmId") {
      out.push_back({"ProtectorName", id, name});
    } else if (kind == "RingId") {
      out.push_back({"AccessoryName", id, name});
    } else {
      out.push_back({"GoodsName", id, name});
    }
  }
  if (out.size() < 10) *why = "the sample's items are not found";
  return out;
}

std::string Missing(const std::vector<Wanted>& wanted) {
  std::map<std::pair<std::string, long long>, std::set<std::string>> missing;
  for (const Wanted& w : wanted) {
    if (!Has(w)) missing[{w.category, w.id}].insert(w.from);
  }
  std::string out;
  for (const auto& [key, from] : missing) {
    out += "\n  " + key.first + " text " + std::to_string(key.second) + " (";
    for (const std::string& f : from) out += (f == *from.begin() ? "" : ", ") + f;
    out += ")";
  }
  return out;
}

class SampleTextCoverageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(banks_.Load(&why)) << why;
  }
  SampleBanks banks_;
};

// The ids the sources ask for, by category, scanned once.
const std::map<std::string, std::vector<Wanted>>& SourceIdsByCategory() {
  static const std::map<std::string, std::vector<Wanted>> byCategory = [] {
    std::set<std::string> lookups;
    for (const auto& [name, kind] : Kinds().ofLookup) lookups.insert(name);
    std::map<std::string, std::vector<Wanted>> out;
    for (const SourceTextId& s : ScanSourceTextIds(GW_SOURCE_ROOT, lookups)) {
      auto kind = Kinds().ofLookup.find(s.category);
      const std::string category = kind != Kinds().ofLookup.end() ? kind->second : s.category;
      out[category].push_back({category, s.id, s.from});
    }
    return out;
  }();
  return byCategory;
}

// Every category the sources ask texts of: each kind, and the banks asked by number.
class SourceTextsTest : public SampleTextCoverageTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(SourceTextsTest, EveryTextTheSourcesAskForIsInTheSample) {
  const auto& byCategory = SourceIdsByCategory();
  auto found = byCategory.find(GetParam());
  ASSERT_NE(found, byCategory.end()) << "the sources ask for no " << GetParam() << " text";
  EXPECT_EQ("", Missing(found->second));
}

std::vector<std::string> ScannedCategories() {
  std::vector<std::string> out;
  for (const auto& [category, ids] : SourceIdsByCategory()) out.push_back(category);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Categories, SourceTextsTest, ::testing::ValuesIn(ScannedCategories()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// The scan follows ids through every form the sources use, and every category it finds
// is one of the checked ones (a scan that found nothing would pass whatever the banks hold).
TEST_F(SampleTextCoverageTest, TheScanFollowsIdsThroughVariablesTablesHeadersAndFunctions) {
  const auto& byCategory = SourceIdsByCategory();
  auto has = [&](const std::string& category, long long id) {
    auto found = byCategory.find(category);
    if (found == byCategory.end()) return false;
    for (const Wanted& w : found->second) {
      if (w.id == id) return true;
    }
    return false;
  };
  // The kinds the program's screens read, each found.
  for (const char* category : {"Dialog", "InGameMenu", "MenuCommon", "MenuOther", "KeyGuide", "LineHelp",
                               "ActionEventInfo", "GoodsName", "WeaponName", "ProtectorName", "AccessoryName",
                               "NpcName", "GoodsCaption", "TagText"}) {
    EXPECT_TRUE(byCategory.count(category)) << "the scan finds no " << category << " text";
  }
  const std::pair<const char*, long long> cases[] = {
      {"Dialog", 45000},           // a request filled field by field
      {"Dialog", 45122},           // a literal of a flow message
      {"Dialog", 65206},           // a variable given one of three values
      {"Dialog", 65230},           // an entry of the network cut's table
      {"Dialog", 16000},           // an option dialog's question
      {"InGameMenu", 7701},        // a literal of a direct lookup
      {"KeyGuide", 45001},         // a choice's arm of the key-guide tags
      {"LineHelp", 16600},         // the key-guide tags' line help
      {"ActionEventInfo", 50000000},  // what a function returns, through a variable
      {"ActionEventInfo", 140002},    // a question's text of a function's choices
      {"GoodsName", 100},             // a packed item id of a table (kGoods | 100)
      {"KeyGuide", 32001},            // a choice nested in a choice
      {"InGameMenu", 142100},         // a sum's base whose offset is a variable
  };
  for (const auto& [category, id] : cases) EXPECT_TRUE(has(category, id)) << "the scan misses " << category << " " << id;
}

TEST_F(SampleTextCoverageTest, EveryMessageTextOfTheSampleLayoutsIsInTheSample) {
  std::string why;
  const std::vector<Wanted> wanted = LayoutTexts(&why);
  ASSERT_EQ("", why);
  // The title's items are layout texts of the menu-other bank.
  bool titleItems = false;
  for (const Wanted& w : wanted) titleItems |= w.category == Bank(77) && w.id == 90002;
  EXPECT_TRUE(titleItems);
  EXPECT_EQ("", Missing(wanted));
}

TEST_F(SampleTextCoverageTest, EveryItemOfTheSampleIsNamed) {
  std::string why;
  const std::vector<Wanted> wanted = SampleItemTexts(&why);
  ASSERT_EQ("", why);
  EXPECT_EQ("", Missing(wanted));
}

TEST_F(SampleTextCoverageTest, EveryNameTheCharacterSheetsListsReadIsInTheSample) {
  std::string why;
  const std::vector<Wanted> wanted = CharacterSheetListTexts(&why);
  ASSERT_EQ("", why);
  // Six lists name their rows (gender, class, gift, build, face, colour), twenty each.
  EXPECT_LE(6u * 2 * 20, wanted.size());
  EXPECT_EQ("", Missing(wanted));
}

}  // namespace sample_text_coverage_test
