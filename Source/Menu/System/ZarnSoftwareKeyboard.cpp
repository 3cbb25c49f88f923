/*
 * Keeps the settings and the two texts of one text entry and converts between those texts. Escape
 * rebuilds the edit text from the result text and Unescape goes the other way, both through one
 * pair table. The setters and the conversions stop at 127 characters, whatever maximum length is
 * stored.
 */
#include "Source/Menu/System/ZarnSoftwareKeyboard.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuManLinks.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS(ZarnSoftwareKeyboard, void);

::TLRF::TLRuntimeClass* ZarnSoftwareKeyboard::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnSoftwareKeyboard>();
}
::TLRF::TLRuntimeClass* ZarnSoftwareKeyboard::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

struct EscapePair {
  tl_wchar plain;
  tl_wchar escaped;
};
constexpr EscapePair kEscapes[5] = {
    {u'#', u'\u2472'}, {u'%', u'\u2500'}, {u'?', u'\u2473'}, {u'\\', u'\u2501'}, {u'\u00A5', u'\u250C'}};

// The text with each character mapped, at most the longest text long.
void MapText(const TLString& from, TLString& to, bool escape) {
  // The target is emptied before the source is read, so the two must be different strings. One
  // character gives one character: escaping "a#" yields "a" and U+2472, still two long.
  to.clear();
  for (tl_size i = 0; i < from.size() && to.size() < static_cast<tl_size>(ZarnSoftwareKeyboard::kLongestText); ++i) {
    tl_wchar c = from[i];
    for (const EscapePair& e : kEscapes) {
      if (c == (escape ? e.plain : e.escaped)) {
        c = escape ? e.escaped : e.plain;
        break;
      }
    }
    to.push_back(c);
  }
}

void CopyCut(TLString& to, const tl_wchar* text) {
  to.clear();
  // A null text ends the loop at once and leaves the target empty.
  for (const tl_wchar* p = text; p && *p && to.size() < static_cast<tl_size>(ZarnSoftwareKeyboard::kLongestText); ++p) {
    to.push_back(*p);
  }
}

}  // namespace

ZarnSoftwareKeyboard::ZarnSoftwareKeyboard() {
  captionParams.texts[2] = u"！！キャプションが設定されていません！！";
  captionParams.ints[1] = 32;
}

ZarnSoftwareKeyboard* ZarnSoftwareKeyboard::Create() {
  return new (GetMenuManLinks().GetMenuHeap()) ZarnSoftwareKeyboard();
}

void ZarnSoftwareKeyboard::Destroy(ZarnSoftwareKeyboard* keyboard) {
  if (keyboard) TLDelete(keyboard);
}

void ZarnSoftwareKeyboard::SetCaption(const tl_wchar* text) { captionParams.texts[2] = text ? text : u""; }

// 126 stays 126, while 127 and 200 are both stored as 127; smaller values go in unchanged.
void ZarnSoftwareKeyboard::SetMaxLength(tl_int32 n) { captionParams.ints[1] = n > 126 ? kLongestText : n; }

void ZarnSoftwareKeyboard::SetResultText(const tl_wchar* text) { CopyCut(resultText, text); }
void ZarnSoftwareKeyboard::SetEditText(const tl_wchar* text) { CopyCut(editText, text); }

void ZarnSoftwareKeyboard::Escape() { MapText(resultText, editText, true); }
void ZarnSoftwareKeyboard::Unescape() { MapText(editText, resultText, false); }

}  // namespace NS_ZARN
