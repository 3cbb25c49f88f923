/*
 * Looks up blood message templates and words by id in the message bank, lists the ids that exist
 * and expands tags in their texts. A template's insert offset selects which ids of a category are
 * listed as words. Nothing is cached here, so each call asks the message and tag managers again.
 */
#include "Source/MenuInGame/Online/BloodMsgGrammar.h"

#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

namespace {

constexpr tl_size kTextUnits = 1024;

// The bank's text as an aligned, terminated copy (bank texts may lie at odd addresses).
TLString CopyText(const MsgText& text) {
  TLString out;
  if (!text) return out;
  const tl_size n = text.Length();
  // Keeps at most 1023 units, leaving room for the terminator; longer text is cut.
  for (tl_size i = 0; i < n && i + 1 < kTextUnits; ++i) out.push_back(text.At(i));
  return out;
}

}  // namespace

MsgText BloodMsgText(tl_int32 id) {
  const MsgMan* messages = MsgMan::GetInstance();
  return messages ? messages->GetBloodMsg(id) : MsgText(u"?BloodMsg?");
}

bool BloodMsgBaseHolds(tl_int32 id) {
  const MsgMan* messages = MsgMan::GetInstance();
  const MsgBank* bank = messages ? messages->GetBank(kBloodMsgBaseBank) : nullptr;
  return bank && !bank->FindText(static_cast<tl_uint32>(id)).IsNull();
}

// Returns -1 without a tag manager, for a negative id or for empty text; CollectBloodMsgWords
// answers that offset with an empty list.
tl_int32 BloodMsgTemplateOffset(tl_int32 templateId) {
  const MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags || templateId < 0) return -1;
  const MsgMan* messages = MsgMan::GetInstance();
  const MsgText text = messages ? messages->GetBloodMsg(templateId) : MsgText();
  if (!text) return -1;
  const TLString copy = CopyText(text);
  return tags->FindInsertOffset(copy.c_str());
}

void CollectBloodMsgTemplates(std::vector<tl_int32>& out) {
  out.clear();
  for (tl_int32 id = kBloodMsgFirstTemplate; id <= kBloodMsgLastTemplate; ++id) {
    if (BloodMsgBaseHolds(id)) out.push_back(id);
  }
}

void CollectBloodMsgWords(tl_int32 category, tl_int32 offset, std::vector<tl_int32>& out) {
  out.clear();
  if (offset == -1) return;
  // Summed in 64 bits so large inputs cannot overflow: category 1000 with offset 100 starts at
  // 1101.
  const tl_int64 first = static_cast<tl_int64>(category) + offset + 1;
  if (first == -1) return;
  for (tl_int64 id = first; id < first + kBloodMsgWordsPerCategory; ++id) {
    if (id < 0 || id > 0x7FFFFFFF) continue;
    if (BloodMsgBaseHolds(static_cast<tl_int32>(id))) out.push_back(static_cast<tl_int32>(id));
  }
}

tl_int32 CheckedBloodMsgTemplate(tl_int32 templateId) {
  return templateId >= kBloodMsgFirstTemplate && templateId <= kBloodMsgLastTemplate ? templateId : -1;
}

// Accepts ids above the first category's base up to the last category's final word, except
// multiples of the category step.
bool IsBloodMsgStoredWord(tl_int32 word) {
  const tl_int32 last = kBloodMsgFirstCategory + (kBloodMsgCategoryCount - 1) * kBloodMsgCategoryStep +
                        kBloodMsgWordsPerCategory;
  return word > kBloodMsgFirstCategory && word <= last && word % kBloodMsgCategoryStep != 0;
}

// Without a tag manager the text comes back with its tags unexpanded.
TLString ExpandBloodMsgText(tl_int32 id) {
  TLString raw = CopyText(BloodMsgText(id));
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return raw;
  TLString expanded;
  return TLString(tags->ExpandTags(raw.c_str(), expanded));
}

}  // namespace NS_ZARN
