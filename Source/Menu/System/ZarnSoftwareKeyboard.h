// The software keyboard of the name entry: the parameters and texts of one text-entry
// request (its caption and maximum length) and the conversion between the player's
// plain text and the escaped form used while editing, in which the five characters that
// the text rendering gives a meaning ("#", "%", "?", "\" and the yen sign) stand as
// harmless look-alikes. Its runtime-class record carries its name only: it has no base
// link and is never made by name.
#pragma once

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace NS_ZARN {

class ZarnSoftwareKeyboard {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kLongestText = 127;

  // Three wide texts and two ints.
  struct ParamRecord {
    TLString texts[3];
    tl_int32 ints[2] = {0, 0};
  };

  // Caption "！！キャプションが設定されていません！！", maximum length 32.
  ZarnSoftwareKeyboard();
  virtual ~ZarnSoftwareKeyboard() {}

  // One on the menu heap; null when it is exhausted.
  static ZarnSoftwareKeyboard* Create();
  static void Destroy(ZarnSoftwareKeyboard* keyboard);

  void SetCaption(const tl_wchar* text);
  const tl_wchar* GetCaption() const { return captionParams.texts[2].c_str(); }
  // n, any n above 126 stored as 127.
  void SetMaxLength(tl_int32 n);
  tl_int32 GetMaxLength() const { return captionParams.ints[1]; }

  // The entered text in plain characters, cut to the longest text the keyboard gives.
  void SetResultText(const tl_wchar* text);
  const TLString& GetResultText() const { return resultText; }
  void SetEditText(const tl_wchar* text);
  const TLString& GetEditText() const { return editText; }
  // editText = resultText with the five characters escaped; resultText = editText with
  // them restored.
  void Escape();
  void Unescape();

  ParamRecord params;
  ParamRecord captionParams;
  TLString resultText;
  TLString editText;
};

}  // namespace NS_ZARN
