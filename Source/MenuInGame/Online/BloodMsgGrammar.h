// The grammar of written messages. A message is one template sentence of the written-
// message bank, optionally completed by one word of one of nine word categories; the
// template's first insertion mark ("<?low?>", "<?upr?>", "<?job@...?>" ...) gives the word
// offset, so that the same word can stand in templates of different forms. The chosen
// word shows at the template's "bmsg" mark (tag slot 3).
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN {

inline constexpr tl_int32 kBloodMsgFirstTemplate = 10000;
inline constexpr tl_int32 kBloodMsgLastTemplate = 29999;
inline constexpr tl_int32 kBloodMsgCategoryCount = 9;
inline constexpr tl_int32 kBloodMsgFirstCategory = 30000;
inline constexpr tl_int32 kBloodMsgCategoryStep = 1000;
// The words of a category: category + offset + 1 .. category + offset + 999.
inline constexpr tl_int32 kBloodMsgWordsPerCategory = 999;
// The text shown at the word's place while templates are listed.
inline constexpr tl_int32 kBloodMsgPlaceholder = 20;
// The tag slot of the "bmsg" mark.
inline constexpr tl_int32 kBloodMsgWordTag = 3;
// The base bank of written messages (templates, categories and words).
inline constexpr tl_int32 kBloodMsgBaseBank = 2;

// The text of an id: the patch bank, then bank 2, then "?BloodMsg?".
MsgText BloodMsgText(tl_int32 id);
// Whether bank 2 itself (not the patch bank) holds a text for the id.
bool BloodMsgBaseHolds(tl_int32 id);
// The word offset of a template (its text's first insertion mark); -1 for a template
// without one, an id without a text, or without a tag manager.
tl_int32 BloodMsgTemplateOffset(tl_int32 templateId);
// The template ids bank 2 holds, ascending.
void CollectBloodMsgTemplates(std::vector<tl_int32>& out);
// The word ids of a category for a template offset, ascending: first = category + offset
// + 1 up to first + 998 that bank 2 holds; nothing for an offset of -1 or a first id of -1.
void CollectBloodMsgWords(tl_int32 category, tl_int32 offset, std::vector<tl_int32>& out);
// Checks of stored message ids that came from outside before they become texts: a
// template id must lie in 10000..29999 (else -1, which shows "?BloodMsg?"); a stored
// word (the word less its template's offset) must be a word of one of the nine
// categories: 30001..30999, 31001..31999, ... 38001..38999.
tl_int32 CheckedBloodMsgTemplate(tl_int32 templateId);
bool IsBloodMsgStoredWord(tl_int32 word);
// The template's text with its marks expanded (the word tag as it stands); "?BloodMsg?"
// for a missing text. Texts are read at most 1023 units long.
TLString ExpandBloodMsgText(tl_int32 id);

}  // namespace NS_ZARN
