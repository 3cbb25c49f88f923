// The talk side's way into the menu manager: the list of choices a talk script offers
// (TalkChoiceList, kept by the menu manager and read by the talk choice menu) and the
// talk link (TalkMenuLink) the menu manager installs while it exists. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;
class MenuMan;
class TalkMenuLink;

// One offered choice (8 bytes): the action-event message of its text and the value it
// answers when chosen. The talk side names them (value, entry id).
struct TalkChoiceEntry {
  tl_int32 msgId = -1;
  tl_int32 value = 0;
};

class TalkChoiceList {
 public:
  TalkChoiceList() {}
  ~TalkChoiceList() { Destroy(); }
  TalkChoiceList(const TalkChoiceList&) = delete;
  TalkChoiceList& operator=(const TalkChoiceList&) = delete;

  // No debug node, no entries, result -1.
  void Init();
  // The result becomes -1 in every case; an entry whose value is listed already is not
  // added (false); otherwise it is appended, the entries made on first use.
  bool Add(const TalkChoiceEntry& entry);
  // The first entry with the value, or null (also while the list is absent).
  const TalkChoiceEntry* FindByValue(tl_int32 value) const;
  // The entries go and the list is absent again.
  void Clear();
  // Clear, and the debug node released.
  void Destroy();

  bool IsAbsent() const { return entries_ == nullptr; }
  tl_int32 GetCount() const { return entries_ ? static_cast<tl_int32>(entries_->size()) : 0; }
  // Null outside 0..count - 1.
  const TalkChoiceEntry* GetAt(tl_int32 i) const {
    return entries_ && i >= 0 && i < GetCount() ? &(*entries_)[static_cast<tl_size>(i)] : nullptr;
  }
  tl_int32 GetResult() const { return result_; }
  void SetResult(tl_int32 value) { result_ = value; }
  DbgMenuStaticLabelNode* debugNode = nullptr;

 private:
  TLUT::TLVector<TalkChoiceEntry>* entries_ = nullptr;
  tl_int32 result_ = -1;
};

// The spell-slot screen's open request, installed by the screen's module (the talk's
// spell-slot command asks for it after setting the lineup range); null removes it, and
// without one the command opens nothing.
void SetSpellSlotScreenRequest(void (*request)());

// The menu manager's talk link (made and installed by the manager, removed with it).
TalkMenuLink* CreateMenuTalkLink(MenuMan& menu);
void DestroyMenuTalkLink(TalkMenuLink* link);

}  // namespace NS_ZARN
