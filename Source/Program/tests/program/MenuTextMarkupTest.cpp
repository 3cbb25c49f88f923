// The menus' texts as the menu draw lays them out: every text of the sample's message
// banks, its message tags expanded, then laid out with the tagged text processor over the
// game's fonts, as the menu draw entity hands it to the text drawer. No run drawn holds a
// "#" of markup: the inline tags ("#c[..]" colours, "#a[..]" alpha, "#i", "#b", ...)
// are read as tags, never drawn as letters. The same holds for the markup the menus write
// themselves: the name entry's blinking caret and a colour-tagged text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "ClassLibrary/Core/Graphics/Font/TLGlyphVector.h"
#include "ClassLibrary/Core/Graphics/Font/TLTextProcessor.h"
#include "ClassLibrary/Core/System/Files/TLEngineRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "Platform/Live/XLiveInitialize.h"
#include "Platform/Stats/SteamStats.h"
#include "Source/Res/Font/FontMan.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Program/ZarnHeadlessWindow.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Program/tests/program/ProgramTestClock.h"

namespace NS_ZARN {
namespace {

void ResetMarkupProgram() {
  ZarnSystem::DeleteForTesting();
  SteamLocalReset();
  XLiveLocalResetInitialize();
}

tl_uint32 ReadU32(const tl_uint8* p) {
  return static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8 | static_cast<tl_uint32>(p[2]) << 16 |
         static_cast<tl_uint32>(p[3]) << 24;
}

// Every id a bank holds a text for, from its groups (the bank passed the manager's check).
std::vector<tl_uint32> BankIds(const MsgBank& bank) {
  std::vector<tl_uint32> ids;
  const tl_uint8* data = bank.GetData();
  const tl_uint32 groups = ReadU32(data + 0x0C);
  for (tl_uint32 g = 0; g < groups && 0x1Cu + 12u * (g + 1) <= bank.GetSize(); ++g) {
    const tl_uint8* group = data + 0x1C + 12 * g;
    for (tl_uint32 id = ReadU32(group + 4), last = ReadU32(group + 8); id <= last; ++id) {
      if (bank.FindText(id)) ids.push_back(id);
      if (id == 0xFFFFFFFFu) break;
    }
  }
  return ids;
}

std::u16string Text(const MsgText& text) {
  std::u16string s;
  for (tl_size i = 0; i < text.Length(); ++i) s += static_cast<char16_t>(text.At(i));
  return s;
}

// The characters of the glyphs a layout draws.
std::u16string Drawn(TLGR::TLFontSystem& fonts, const tl_wchar* text, bool tagged) {
  TLGR::TLTaggedTextProcessor& processor = fonts.GetProcessor();
  TLGR::TLGlyphVector* v =
      tagged ? processor.MakeGlyphVector(text) : processor.TLGR::TLTextProcessor::MakeGlyphVector(text);
  std::u16string s;
  if (!v) return s;
  for (tl_size i = 0; i < v->Size(); ++i) s += static_cast<char16_t>((*v)[i].code);
  v->ReleaseReference();
  return s;
}

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

TEST(MenuTextMarkupTest, NoSampleTextNorTheMenusOwnMarkupIsDrawnWithItsTags) {
  ResetMarkupProgram();
  TLSY::TLInstallEngineRuntimeFileSystem();
  TLRuntimeStartupFromProcessCommandLine();
  ZarnHeadlessWindow window(-1);
  ZarnSystem::CreateManagers(&window);
  // Up to the title: the message banks and the menu fonts are loaded by then.
  TLGR::TLFontSystem* fonts = nullptr;
  tl_int32 fontId = 0;
  const double deadline = ProgramTestDeadline();
  for (int frame = 1; frame <= 3000 && ProgramTestSeconds() < deadline; ++frame) {
    ASSERT_TRUE(ZarnSystem::Frame());
    const MsgMan* msg = MsgMan::GetInstance();
    FontMan* fontMan = FontMan::GetInstance();
    fonts = fontMan ? fontMan->GetFontSystem() : nullptr;
    bool found = false;
    if (fonts) {
      fonts->GetRegistry().ForEach([&](tl_int32 id, TLGR::TLFontData*) {
        if (!found && id >= 0) fontId = id, found = true;
      });
    }
    if (found && msg && msg->GetBank(77) && msg->GetBank(78)) break;
    fonts = nullptr;
  }
  ASSERT_NE(nullptr, fonts) << "no menu font and message banks by the title";
  TLGR::TLTextDrawContext& context = fonts->GetContext();
  context.fontId = fontId;
  context.flags &= ~0x08u;  // one line, no wrapping: every letter is drawn

  // The check sees markup where it is drawn: the caret laid out as plain text keeps its "#".
  const tl_wchar* caret = u"Wren#a[00]_#a";
  ASSERT_NE(std::u16string::npos, Drawn(*fonts, caret, false).find(u'#')) << "the font draws no '#' to find";
  EXPECT_EQ(u"Wren_", Drawn(*fonts, caret, true));
  // A colour-tagged text as the menus write one ("#c[aarrggbb]text#c").
  EXPECT_EQ(u"Sample", Drawn(*fonts, u"#c[ffff8000]Sample#c", true));

  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  ASSERT_NE(nullptr, tags);
  const MsgMan* msg = MsgMan::GetInstance();
  std::vector<std::string> marked;
  bool anyText = false;
  for (tl_int32 n = 0; n < MsgMan::kBankCount; ++n) {
    const MsgBank* bank = msg->GetBank(n);
    if (!bank) continue;
    for (tl_uint32 id : BankIds(*bank)) {
      const std::u16string text = Text(bank->FindText(id));
      if (text.empty()) continue;
      anyText = true;
      TLString expanded;
      const tl_wchar* shown = tags->ExpandTags(text.c_str(), expanded);
      const std::u16string drawn = Drawn(*fonts, shown, true);
      // "##" stands for one "#" drawn on purpose; any other "#" drawn is markup left.
      tl_size literal = 0;
      for (tl_size at = text.find(u"##"); at != std::u16string::npos; at = text.find(u"##", at + 2)) ++literal;
      tl_size hashes = 0;
      for (char16_t c : drawn) hashes += c == u'#' ? 1 : 0;
      if (hashes > literal) marked.push_back(std::to_string(n) + ":" + std::to_string(id) + " " + Narrow(drawn));
    }
  }
  EXPECT_TRUE(anyText);
  EXPECT_TRUE(marked.empty()) << marked.size() << " texts drawn with markup, the first: " << marked.front();
  ResetMarkupProgram();
}

}  // namespace
}  // namespace NS_ZARN
