// Every text the program can ask the sample's banks for is there: the ids come from the
// program's own sources (the general dialog's requests of the title road and the menus,
// the character sheet's list table) and from the sample's menu layouts (their message
// texts), and each is looked up in the
// sample's banks as the program reads them (the English binders, unpacked and handed to
// the message manager). A missing one would show as its category's stand-in ("?Dialog?").
#include <gtest/gtest.h>
#include <zlib.h>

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

namespace sample_text_coverage_test {

using gwtools::SampleFile;
using NS_ZARN::MsgMan;

constexpr int kDialogBank = 78;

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
  static bool Has(int bank, int id) { return static_cast<bool>(MsgMan::GetInstance()->GetText(bank, id)); }

 private:
  static bool Fail(std::string* why, const std::string& what) {
    *why = what;
    return false;
  }
  std::vector<std::string> binders_;
};

// A text the program asks for and where the ask comes from.
struct Wanted {
  int bank;
  int id;
  std::string from;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The integer values an argument of a call can take: its literals (both arms of a choice)
// and the constants of its file it names ("kQuestionText"), a table's every entry.
std::vector<int> ArgumentValues(const std::string& argument, const std::string& file) {
  std::vector<int> values;
  static const std::regex token(R"(\b(\d+)\b|\b(k[A-Z]\w*)\b)");
  for (auto it = std::sregex_iterator(argument.begin(), argument.end(), token); it != std::sregex_iterator(); ++it) {
    if ((*it)[1].matched) {
      values.push_back(std::stoi((*it)[1].str()));
      continue;
    }
    const std::regex constant("\\b" + (*it)[2].str() + R"(\s*=\s*(\d+)\s*;)");
    const std::regex table("\\b" + (*it)[2].str() + R"(\[\w*\]\s*=\s*\{([^}]*)\})");
    std::smatch m;
    if (std::regex_search(file, m, constant)) {
      values.push_back(std::stoi(m[1].str()));
    } else if (std::regex_search(file, m, table)) {
      // A table the call indexes: each of its entries.
      const std::string entries = m[1].str();
      static const std::regex number(R"(\b\d+\b)");
      for (auto e = std::sregex_iterator(entries.begin(), entries.end(), number); e != std::sregex_iterator(); ++e) {
        values.push_back(std::stoi(e->str()));
      }
    }
  }
  return values;
}

// The first `count` arguments of the call whose argument list starts at `open` (just past
// its parenthesis), split at the commas of its own level.
std::vector<std::string> CallArguments(const std::string& text, std::size_t open, std::size_t count) {
  std::vector<std::string> out(1);
  int depth = 0;
  for (std::size_t i = open; i < text.size() && out.size() <= count; ++i) {
    const char c = text[i];
    if (c == '(') ++depth;
    if (c == ')' && depth-- == 0) break;
    if (c == ',' && depth == 0) {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  if (out.size() > count) out.resize(count);
  return out;
}

// The general dialog's texts the program's sources request: the body and the two button
// captions of every title-road message (ShowFlowMessage), every request a menu fills
// (GenDlgCtrl::SetMessage) and every option dialog's question (AskQuestion), and the
// requests whose text is set on its own (`textId`). All of them are read from the dialog
// bank; 0 names no text.
std::vector<Wanted> DialogRequestsOfTheSources() {
  std::vector<Wanted> out;
  const std::filesystem::path root = std::filesystem::path(GW_SOURCE_ROOT) / "Source";
  static const std::regex call(R"(\b(ShowFlowMessage|SetMessage|AskQuestion)\s*\()");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    if (entry.path().extension() != ".cpp" || path.find("/tests/") != std::string::npos ||
        path.find("/fuzz/") != std::string::npos) {
      continue;
    }
    const std::string text = ReadFile(entry.path());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
      const std::size_t open = static_cast<std::size_t>(it->position(0) + it->length(0));
      // A definition or declaration names its parameters' types, not values.
      const std::vector<std::string> arguments = CallArguments(text, open, 3);
      if (arguments.empty() || arguments[0].find("tl_int32") != std::string::npos) continue;
      const std::string from = entry.path().filename().string() + " " + (*it)[1].str();
      for (const std::string& argument : arguments) {
        for (int id : ArgumentValues(argument, text)) {
          if (id != 0) out.push_back({kDialogBank, id, from});
        }
      }
    }
    // A request filled field by field (the title flow's first notice).
    static const std::regex field(R"(\.textId\s*=\s*(\d+)\s*;)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), field); it != std::sregex_iterator(); ++it) {
      out.push_back({kDialogBank, std::stoi((*it)[1].str()), entry.path().filename().string() + " textId"});
    }
  }
  return out;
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
      out.push_back({static_cast<int>(block.U32(28)), static_cast<int>(block.U32(32)),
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
    out.push_back({77, title, from});
    if (kind == 6) continue;
    for (int name : {std::stoi((*it)[4].str()), std::stoi((*it)[5].str())}) {
      for (int row = 0; row < rows; ++row) out.push_back({77, name + row, from});
    }
  }
  return out;
}

std::string Missing(const std::vector<Wanted>& wanted) {
  std::map<std::pair<int, int>, std::set<std::string>> missing;
  for (const Wanted& w : wanted) {
    if (!SampleBanks::Has(w.bank, w.id)) missing[{w.bank, w.id}].insert(w.from);
  }
  std::string out;
  for (const auto& [key, from] : missing) {
    out += "\n  bank " + std::to_string(key.first) + " text " + std::to_string(key.second) + " (";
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

TEST_F(SampleTextCoverageTest, EveryGeneralDialogTextTheProgramRequestsIsInTheSample) {
  const std::vector<Wanted> wanted = DialogRequestsOfTheSources();
  // The scan finds the title road's questions and the menus' (a scan that found nothing
  // would pass whatever the banks hold).
  std::set<int> ids;
  for (const Wanted& w : wanted) ids.insert(w.id);
  for (int id : {45000, 45122, 45300, 16000, 16500, 18000}) EXPECT_TRUE(ids.count(id)) << "the scan misses " << id;
  EXPECT_EQ("", Missing(wanted));
}

TEST_F(SampleTextCoverageTest, EveryMessageTextOfTheSampleLayoutsIsInTheSample) {
  std::string why;
  const std::vector<Wanted> wanted = LayoutTexts(&why);
  ASSERT_EQ("", why);
  // The title's items are layout texts of the menu-other bank.
  bool titleItems = false;
  for (const Wanted& w : wanted) titleItems |= w.bank == 77 && w.id == 90002;
  EXPECT_TRUE(titleItems);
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
