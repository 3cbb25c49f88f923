// Message tags. Message texts hold marks "<?name?>" or "<?name@argument?>" that stand for
// the current text of one of 502 named tags: the player's name, a statistic, an item
// count, the name of a button, a text looked up by id. Game code writes the tags before
// it shows a text; ExpandTags puts each tag's text in place of its marks.
//
// A tag has a name, a text and, for many, a buffer of fixed capacity and a kind that
// computes its text from a stored value (integer, float) or from the id after "@"
// (single id). A tag without a buffer keeps the text it was last given by pointer, so
// that text must live as long as the tag may be expanded.
//
// Texts of message banks may lie at odd addresses; tag texts are kept as MsgText views
// for that reason and read unit by unit.
//
// The resource start-up creates the tag manager right after the message manager and
// deletes it just before that one. While it exists it listens to the message manager's
// bank releases, so that no slot keeps a view into a freed bank. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Res/Msg/MsgMan.h"

namespace TLKR {
class TLAllocator;
}

namespace NS_ZARN {

enum MsgTagKind : tl_uint8 {
  kMsgTagNone,
  kMsgTagInteger,
  kMsgTagFloat,
  kMsgTagSingleId,
};

// What the tags ask of the pad manager: whether the confirm and cancel buttons are
// exchanged. The pad code calls SetSystemTagTexts when its configuration changes.
class MsgTagPadLink {
 public:
  virtual ~MsgTagPadLink() {}
  virtual bool IsConfirmCancelSwapped() const = 0;
};

class MsgTagManImp : public MsgBankReleaseListener {
 public:
  enum : tl_int32 {
    kSlotCount = 502,
    kCategoryCount = 15,
    // Tag texts that hold marks are expanded again, down to this depth; a tag met at
    // this depth shows its text as it stands.
    kMaxExpandDepth = 8,
    // Marks resolved in one ExpandTags call before further tag texts are shown as they
    // stand, so that tags naming each other several times cannot multiply without end.
    kMaxExpandMarks = 4096,
  };
  // kBlankFlag: the next computed text is empty. kLiteralFlag: the tag's text is shown as
  // it stands where it is expanded (a name from another player may hold marks).
  enum : tl_uint32 { kBlankFlag = 1, kLiteralFlag = 2 };

  MsgTagManImp(const MsgTagManImp&) = delete;
  MsgTagManImp& operator=(const MsgTagManImp&) = delete;

  static MsgTagManImp* GetInstance() { return instance_; }
  // Made only when it does not exist yet; false when it cannot be made.
  static bool Create();
  // Frees every buffer and deletes the manager.
  static void Destroy();

  // The pad manager's swap flag source (none: not swapped).
  static void SetPadLink(const MsgTagPadLink* link) { padLink_ = link; }

  // The text with every complete mark replaced: a known tag by its text (itself
  // expanded), an unknown one by nothing. Answers the given text itself when no mark was
  // replaced, else out's text.
  const tl_wchar* ExpandTags(const tl_wchar* text, TLString& out);
  // The text of the tag a mark body (name, "@" and argument) names; no text when no tag
  // has that name.
  MsgText ResolveTag(const tl_wchar* body, tl_size length);

  // Slots outside 0..501 are ignored. A slot without a buffer keeps the text itself
  // (an empty text for null); a slot with a buffer gets a copy cut at its capacity.
  // Either clears the slot's literal mark.
  void SetTagText(tl_int32 slot, const tl_wchar* text);
  void SetTagText(tl_int32 slot, MsgText text);
  // The same for a text from outside (another player's name): marked literal, so that the
  // marks it may hold are never expanded.
  void SetLiteralTagText(tl_int32 slot, const tl_wchar* text);
  // "%d" of the value, wrapped in colour markup when the colour id names a row of
  // MenuColorTableParam. Only for a slot with a buffer.
  void SetTagInt(tl_int32 colourId, tl_int32 slot, tl_int32 value);
  // The same with one decimal.
  void SetTagFloat(tl_int32 colourId, tl_int32 slot, float value);
  // The text wrapped in colour markup when the colour id names a colour. A slot without
  // a buffer can keep only the caller's own text: it gets the text without markup.
  void SetTagColouredText(tl_int32 colourId, tl_int32 slot, const tl_wchar* text);
  // The value zero-padded to the width (0 to 32). Only for a slot with a buffer.
  void SetTagZeroPadded(tl_int32 slot, tl_int32 value, tl_int32 width);
  // dataSize (slot 365): the value with one decimal.
  void SetDataSizeTag(float value);
  // The soul cost a talk names (its texts show it through their tag).
  void SetSoulCost(tl_int32 value) { soulCost_ = value; }
  tl_int32 GetSoulCost() const { return soulCost_; }
  // The value the computed kinds read (slots outside 0..501 ignored).
  void SetTagValue(tl_int32 slot, tl_int32 value);
  void SetTagFloatValue(tl_int32 slot, float value);
  // Sets or clears flag bits (kBlankFlag: the next computed text is empty).
  void SetTagFlags(tl_int32 slot, tl_uint32 flags);

  // Mark scanning for callers that walk marks themselves. FindMarkStart answers the
  // position of the next "<?" and moves the cursor past it; SkipMarkEnd answers the
  // position of the next "?>" and moves the cursor past it. Both answer null, the cursor
  // left as it was, when the text ends first.
  static const tl_wchar* FindMarkStart(const tl_wchar*& cursor);
  static const tl_wchar* SkipMarkEnd(const tl_wchar*& cursor);

  // The word offset of a written-message template: the offset of the first mark whose
  // name (the part before its first "@") is one of the 15 insertion categories; -1 when
  // none is.
  tl_int32 FindInsertOffset(const tl_wchar* text) const;

  // Fills the button and operation tags from bank 90 and slots 0, 1 and 4 from bank 500,
  // following the pad manager's swap flag.
  void SetSystemTagTexts();

  // What a slot holds (slots outside 0..501: null name, 0, none, no text).
  const tl_wchar* GetTagName(tl_int32 slot) const;
  tl_int32 GetTagCapacity(tl_int32 slot) const;
  MsgTagKind GetTagKind(tl_int32 slot) const;
  MsgText GetTagText(tl_int32 slot) const;
  tl_uint32 GetTagFlags(tl_int32 slot) const;
  // The categories by index 0..14 (null and -1 outside).
  static const tl_wchar* GetCategoryName(tl_int32 index);
  static tl_int32 GetCategoryBaseId(tl_int32 index);

  // A bank is going: every slot whose text lies in it shows the empty text from now on.
  void OnBankReleased(const tl_uint8* data, tl_uint32 size) override;

 private:
  struct Slot {
    const tl_wchar* name;
    MsgText text;
    tl_wchar* buffer;  // capacity + 1 units, or null
    tl_uint16 capacity;
    tl_uint16 nameLength;
    tl_uint16 nameSum;
    tl_uint32 value;
    tl_uint32 flags;
    MsgTagKind kind;
  };

  explicit MsgTagManImp(TLKR::TLAllocator* heap);
  ~MsgTagManImp() override;
  bool Expand(const tl_wchar* text, TLString& out, tl_int32 depth, tl_int32& budget);
  // ResolveTag that also names the slot found (-1: none).
  MsgText ResolveTagSlot(const tl_wchar* body, tl_size length, tl_int32& slot);
  MsgText ComputeText(tl_int32 slot, const tl_wchar* argument, tl_size argumentLength);
  void SetFormatted(tl_int32 colourId, tl_int32 slot, const tl_wchar* text);

  TLKR::TLAllocator* heap_ = nullptr;  // the manager and its buffers came from it
  Slot slots_[kSlotCount] = {};
  static MsgTagManImp* instance_;
  tl_int32 soulCost_ = 0;
  static const MsgTagPadLink* padLink_;
};

}  // namespace NS_ZARN
