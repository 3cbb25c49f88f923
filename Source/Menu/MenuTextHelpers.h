// Text helpers many menu dialogs share: the key-guide and line-help message tags of the
// selected item, a text wrapped in a colour tag, the literal form of a text that came
// from outside, and the step of a numeric option value.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace NS_ZARN {

// The tags the key guide and the one-line help show.
inline constexpr tl_int32 kKeyGuideTag = 398;
inline constexpr tl_int32 kLineHelpTag = 399;
// The texts the two tags hold at most.
inline constexpr tl_size kKeyGuideTagLength = 255;

// id -1: both tags empty; otherwise tag 398 the key-guide text and tag 399 the line-help
// text of the id (missing texts show "?KeyGuide?" and "?LineHelp?"), each with its own
// tags expanded and cut to 255 characters (never inside a surrogate pair).
void SetKeyGuideMsgTags(tl_int32 id);
// Only tag 399, as above.
void SetKeyGuideMsgTag399(tl_int32 id);
// Tag 398 from the first id's key-guide text, tag 399 from the second id's line-help
// text (-1: empty).
void SetKeyGuideAndLineHelpTags(tl_int32 keyGuideId, tl_int32 lineHelpId);
// Tag 398 empty.
void ClearKeyGuideTag();

// The text as literal menu text: every "#" doubled (the text processors draw "##" as one
// "#", so no colour, font or other "#" tag starts in it) and every "<?" broken by a
// carriage return (which the text processors skip), so that no message tag expands.
void AppendLiteralMenuText(TLString& out, const tl_wchar* text);

// Colour id -1: out is the text (in its literal form), true. Otherwise the row of that
// id in the menu colour table: out is "#c[AARRGGBB]" + the literal text + "#c", true;
// without the row out is left alone and the answer is false.
bool FormatColourTaggedText(tl_int32 colourId, const tl_wchar* text, TLString& out);

// Rows of the menu colour table the menus name. 65 and 66 go by their codes: the
// equipment and the status menus colour a changed value with them in opposite senses.
inline constexpr tl_int32 kMenuColourCode60 = 60;
inline constexpr tl_int32 kMenuColourCode65 = 65;
inline constexpr tl_int32 kMenuColourCode66 = 66;

// Directions of the button group: 0 up and 3 left step down, 1 right and 2 down step up.
// Past the minimum (maximum) the value wraps to the other end with wrap, else stops at
// the end; any other direction keeps the value.
tl_int32 StepValue(tl_int32 maximum, tl_int32 direction, tl_int32 step, tl_int32 minimum, tl_int32 value, bool wrap);

// The general-dialog request of the notice 31002 with one button (1): its body and button
// ids, the event-category flag and the error code, and the number range (menu states
// 122 to 124) to 0; the type is left to the caller.
void FillGeneralMessageRequest31002();

}  // namespace NS_ZARN
