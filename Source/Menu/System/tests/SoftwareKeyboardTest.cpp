// The software keyboard's request: its defaults, the maximum length's limit, and the
// escaped form's round trip, the result's length limit among them.
#include <gtest/gtest.h>

#include <string>

#include "Source/Menu/System/ZarnSoftwareKeyboard.h"

namespace NS_ZARN {
namespace {

std::u16string KeyboardText(const TLString& text) { return std::u16string(text.c_str()); }

TEST(SoftwareKeyboard, DefaultsAndTheMaximumLength) {
  ZarnSoftwareKeyboard* keyboard = ZarnSoftwareKeyboard::Create();
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(std::u16string(keyboard->GetCaption()), u"！！キャプションが設定されていません！！");
  EXPECT_EQ(keyboard->GetMaxLength(), 32);
  for (const auto& [given, kept] : {std::pair{200, 127}, {127, 127}, {126, 126}, {14, 14}}) {
    keyboard->SetMaxLength(given);
    EXPECT_EQ(keyboard->GetMaxLength(), kept) << given;
  }
  keyboard->SetCaption(u"Name");
  EXPECT_EQ(std::u16string(keyboard->GetCaption()), u"Name");
  ZarnSoftwareKeyboard::Destroy(keyboard);
}

TEST(SoftwareKeyboard, EscapingAndUnescapingGiveTheTextBack) {
  ZarnSoftwareKeyboard keyboard;
  const char16_t* const texts[] = {u"Oscar", u"#%?\\\u00A5", u"a#b%c?d\\e\u00A5f", u"", u"\u2472 plain look-alike"};
  for (const char16_t* text : texts) {
    keyboard.SetResultText(text);
    keyboard.Escape();
    for (tl_wchar c : KeyboardText(keyboard.GetEditText())) {
      EXPECT_TRUE(c != u'#' && c != u'%' && c != u'?' && c != u'\\' && c != u'\u00A5');
    }
    keyboard.SetResultText(u"");
    keyboard.Unescape();
    // A look-alike typed as such comes back as the character it stands for.
    const std::u16string expected = text[0] == u'\u2472' ? std::u16string(u"# plain look-alike") : std::u16string(text);
    EXPECT_EQ(KeyboardText(keyboard.GetResultText()), expected);
  }
  keyboard.SetResultText(u"#%?\\\u00A5");
  keyboard.Escape();
  EXPECT_EQ(KeyboardText(keyboard.GetEditText()), u"\u2472\u2500\u2473\u2501\u250C");
  // A result is never longer than 127 characters.
  const std::u16string many(300, u'x');
  keyboard.SetResultText(many.c_str());
  EXPECT_EQ(keyboard.GetResultText().size(), 127u);
  keyboard.SetEditText(many.c_str());
  keyboard.Unescape();
  EXPECT_EQ(keyboard.GetResultText().size(), 127u);
}

}  // namespace
}  // namespace NS_ZARN
