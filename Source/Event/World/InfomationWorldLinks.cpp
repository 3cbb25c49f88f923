/*
 * Supplies the information buffer with message texts and expands their tags. There are two
 * fallbacks: without a message manager the base class answers, and with one but no such message a
 * visible marker such as ?Dialog? is returned.
 */
#include "Source/Event/World/InfomationWorldLinks.h"

#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Msg/Tag/MsgTagMan.h"

namespace NS_ZARN {

namespace {

std::u16string InfoTextOf(const MsgText& text, const char16_t* fallback) {
  if (!text) return fallback;
  std::u16string out;
  for (tl_size i = 0, n = text.Length(); i < n; ++i) out.push_back(text.At(i));
  return out;
}

class WorldInfomationLinks : public InfomationLinks {
 public:
  std::u16string GetActionEventInfoText(tl_int32 id) override {
    const MsgMan* messages = MsgMan::GetInstance();
    return messages ? InfoTextOf(messages->GetActionEventInfo(id), u"?ActionEventInfo?")
                    : InfomationLinks::GetActionEventInfoText(id);
  }
  std::u16string GetDialogText(tl_int32 id) override {
    const MsgMan* messages = MsgMan::GetInstance();
    return messages ? InfoTextOf(messages->GetDialog(id), u"?Dialog?") : InfomationLinks::GetDialogText(id);
  }
  // Without a tag manager the text stays unexpanded, while a null expansion empties it. The local
  // buffer is declared outside the call so that it outlives the copy back into the text.
  void ExpandTags(std::u16string* text) override {
    MsgTagManImp* tags = MsgTagManImp::GetInstance();
    if (!tags || !text) return;
    TLString expanded;
    const tl_wchar* result = tags->ExpandTags(text->c_str(), expanded);
    *text = result ? result : u"";
  }
};

}  // namespace

InfomationLinks& GetInfomationWorldLinks() {
  static WorldInfomationLinks links;
  return links;
}

}  // namespace NS_ZARN
