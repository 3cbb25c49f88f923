/*
 * Turns message ids and outside strings into text the menus can show. The tag setters share one
 * routine that looks a text up, expands its message tags, cuts it to length and stores it in the
 * tag manager. The colour formatter wraps a row's colour around text that has first been made
 * literal, while the option step and the notice request work on their own.
 */
#include "Source/Menu/MenuTextHelpers.h"

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

enum class TagText { kKeyGuide, kLineHelp };

// The text of the id, expanded and cut for its tag, into the tag; -1 empties the tag.
void SetTagFrom(tl_int32 tag, TagText kind, tl_int32 id) {
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return;
  // Handled before the lookup, since a -1 that finds no text would show the placeholder instead of
  // an empty tag.
  if (id == -1) {
    tags->SetTagText(tag, u"");
    return;
  }
  const MsgMan* messages = MsgMan::GetInstance();
  const MsgText found = messages ? (kind == TagText::kKeyGuide ? messages->GetKeyGuide(id) : messages->GetLineHelp(id))
                                 : MsgText();
  TLString text;
  if (found) {
    for (tl_size i = 0, n = found.Length(); i < n; ++i) text.push_back(found.At(i));
  } else {
    text = kind == TagText::kKeyGuide ? u"?KeyGuide?" : u"?LineHelp?";
  }
  TLString expanded;
  const tl_wchar* shown = tags->ExpandTags(text.c_str(), expanded);
  TLString cut(shown);
  // The cut follows the expansion because a tag can grow into longer text. 300 units become 255,
  // or 254 when unit 254 is a high surrogate.
  if (cut.size() > kKeyGuideTagLength) {
    tl_size keep = kKeyGuideTagLength;
    // A high surrogate at the cut would lose its partner.
    if (cut[keep - 1] >= 0xD800 && cut[keep - 1] <= 0xDBFF) --keep;
    cut.resize(keep);
  }
  tags->SetTagText(tag, cut.c_str());
}

}  // namespace

void SetKeyGuideMsgTags(tl_int32 id) {
  SetTagFrom(kKeyGuideTag, TagText::kKeyGuide, id);
  SetTagFrom(kLineHelpTag, TagText::kLineHelp, id);
}

void SetKeyGuideMsgTag399(tl_int32 id) { SetTagFrom(kLineHelpTag, TagText::kLineHelp, id); }

void SetKeyGuideAndLineHelpTags(tl_int32 keyGuideId, tl_int32 lineHelpId) {
  SetTagFrom(kKeyGuideTag, TagText::kKeyGuide, keyGuideId);
  SetTagFrom(kLineHelpTag, TagText::kLineHelp, lineHelpId);
}

void ClearKeyGuideTag() {
  if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagText(kKeyGuideTag, u"");
}

void AppendLiteralMenuText(TLString& out, const tl_wchar* text) {
  for (const tl_wchar* p = text; p && *p; ++p) {
    out.push_back(*p);
    if (*p == u'#') out.push_back(u'#');
    // The "?" itself follows on the next pass, so "a#<?" comes out as "a##<", a carriage return
    // and "?".
    if (p[0] == u'<' && p[1] == u'?') out.push_back(u'\r');
  }
}

// The text must not point into out, which is overwritten before the text is read.
bool FormatColourTaggedText(tl_int32 colourId, const tl_wchar* text, TLString& out) {
  if (colourId == -1) {
    out.clear();
    AppendLiteralMenuText(out, text);
    return true;
  }
  const SoloRow row = colourId >= 0 ? SoloFindRow(kSoloMenuColorTableParam, colourId) : SoloRow();
  if (!row) return false;
  tl_wchar head[16];
  // Alpha sits at 3 in the row but leads the tag: bytes 255, 128, 0, 255 give "#c[ffff8000]", 12
  // units plus the terminator.
  TLFormatW(head, 16, u"#c[%02x%02x%02x%02x]", static_cast<tl_uint32>(row.U8(3, 0)), static_cast<tl_uint32>(row.U8(0, 0)),
            static_cast<tl_uint32>(row.U8(1, 0)), static_cast<tl_uint32>(row.U8(2, 0)));
  out = head;
  AppendLiteralMenuText(out, text);
  out += u"#c";
  return true;
}

tl_int32 StepValue(tl_int32 maximum, tl_int32 direction, tl_int32 step, tl_int32 minimum, tl_int32 value, bool wrap) {
  // In 64 bits: a step never wraps round the integer range.
  if (direction == 0 || direction == 3) {
    // The overshoot is dropped when wrapping: value 3, step 5 in 0..10 goes to 10. Only the end
    // being moved toward is tested, so the value should start in range and the step should not be
    // negative.
    const tl_int64 next = static_cast<tl_int64>(value) - step;
    if (next < minimum) return wrap ? maximum : minimum;
    return static_cast<tl_int32>(next);
  }
  if (direction == 1 || direction == 2) {
    const tl_int64 next = static_cast<tl_int64>(value) + step;
    if (next > maximum) return wrap ? minimum : maximum;
    return static_cast<tl_int32>(next);
  }
  return value;
}

void FillGeneralMessageRequest31002() {
  GenDlgCtrl& request = GenDlgCtrl::Get();
  request.SetTexts(31002, 1, -1);
  request.UI_IsUseEventMsgCate = 0;
  request.trophyError = 0;
  GenDlgCtrl::SetNumberRange(0, 0, 0);
}

}  // namespace NS_ZARN
