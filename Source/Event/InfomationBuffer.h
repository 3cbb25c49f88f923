// The one pending information message of the event scripts (a text, or a list of message
// and item lines) and its hand-over to a free information-dialog slot of the menu once a
// frame, and the two-second item notice of the script function "GetItem".
//
// What lies outside the event side goes through InfomationLinks: the message texts with
// their tags, the item parameter rows, the inventory and the menu's five information-
// dialog slots. The base answers with the texts' visible fallbacks, no item rows, an
// inventory that refuses nothing and five slots of its own that nothing takes down; the
// world installs its own. The menu state values go through EventConditionLinks.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// One line of a message: a message line (form = its line kind, id = the message id) or
// an item line (form 2, id = the item id, value = the item's line kind, its count, the
// total value (count times the row's unit value, the item's weight, which the menu shows
// with its decimals) and the icon id).
struct InfomationLine {
  tl_int32 form = 0;
  tl_int32 id = -1;
  tl_int32 value = 0;
  tl_int32 count = 0;
  tl_float32 total = 0.0f;
  tl_int32 icon = -1;
  std::u16string text;
};

// One information message: its text, the five dialog parameters of its header, its lines
// and the dialog type id (-1 at creation).
struct InfomationMessage {
  InfomationMessage();
  std::u16string text;
  tl_int32 header[5] = {};
  std::vector<InfomationLine, TLKR::TLStdAllocator<InfomationLine>> lines;
  tl_int32 dialogParam = 0;
  tl_int32 dialogTypeId = -1;
};

class InfomationLinks {
 public:
  static constexpr tl_int32 kSlotCount = 5;
  // The inventory's answer for a stored item.
  static constexpr tl_int32 kAddItemOk = 0;

  // One information-dialog slot of the menu as the hand-over fills it.
  struct Slot {
    bool busy = false;
    bool shown = false;
    tl_int32 header[5] = {};
    tl_int32 dialogTypeId = -1;
    tl_int32 selection[3] = {-1, -1, -1};
    tl_int32 result = 0;
    std::u16string text;
    // The list entries added, each with the number of the line's values it took (1:
    // the message only, 2: message and value, 4: message, value, count and total).
    struct Entry {
      InfomationLine line;
      tl_int32 values;
    };
    std::vector<Entry> entries;
  };

  virtual ~InfomationLinks() {}

  // Bank 30 (action-event info) and bank 78 (dialogs): the text of the id, or the bank's
  // visible fallback ("?ActionEventInfo?", "?Dialog?").
  virtual std::u16string GetActionEventInfoText(tl_int32 id);
  virtual std::u16string GetDialogText(tl_int32 id);
  // Expands the text's tags in place (the base leaves it).
  virtual void ExpandTags(std::u16string* text) { (void)text; }
  // The item's parameter row for the category (0 weapon, 0x10000000 armour, 0x20000000
  // accessory, 0x40000000 goods): its icon id and unit value (its weight); false without
  // the row.
  virtual bool GetItemRow(tl_uint32 category, tl_int32 itemId, tl_int32* icon, tl_float32* unitValue) {
    return (void)category, (void)itemId, (void)icon, (void)unitValue, false;
  }
  // Stores count items in the player's inventory: kAddItemOk, or the inventory's error
  // code.
  virtual tl_int32 AddInventoryItem(tl_uint32 category, tl_int32 itemId, tl_int32 count) {
    return (void)category, (void)itemId, (void)count, kAddItemOk;
  }
  // The menu's five information-dialog slots and the current-slot index that the filling
  // points at the slot (and restores afterwards).
  virtual Slot* GetSlot(tl_int32 index) { return index >= 0 && index < kSlotCount ? &slots_[index] : nullptr; }
  virtual tl_int32 GetCurrentSlot() { return currentSlot_; }
  virtual void SetCurrentSlot(tl_int32 index) { currentSlot_ = index; }
  // The typed text dialog's opening with the dialog type id; false when it cannot open.
  virtual bool OpenTypedDialog(Slot& slot, tl_int32 dialogTypeId) { return (void)slot, (void)dialogTypeId, true; }
  // The in-game menu's recall window (channel 0 the summon signs', 1 the break-ins'):
  // takes the text into the channel and raises its request; false when it took nothing.
  // The base has no window and keeps the last hand-over for the tests.
  virtual bool ShowRecallText(tl_int32 channel, const std::u16string& text) {
    lastRecall = {channel, text};
    return false;
  }
  struct RecallHandOver {
    tl_int32 channel = -1;
    std::u16string text;
  };
  RecallHandOver lastRecall;

  // The installed links (a base instance until Set gives others; null restores it).
  static InfomationLinks& Get();
  static void Set(InfomationLinks* links);

 private:
  Slot slots_[kSlotCount];
  tl_int32 currentSlot_ = 0;
};

class InfomationBuffer {
 public:
  // Pending kinds.
  static constexpr tl_int32 kKindNone = -1;
  static constexpr tl_int32 kKindMessageLines = 0;
  static constexpr tl_int32 kKindItemLines = 1;
  static constexpr tl_int32 kKindActionEventText = 2;
  static constexpr tl_int32 kKindTypedText = 3;
  // The menu state that tells the information dialog was taken down.
  static constexpr tl_int32 kClosedState = 160;

  static void Begin(tl_int32 p1, tl_int32 p2, tl_int32 p3, tl_int32 p4, tl_int32 p5);
  static void BeginForItems();
  static void SetText(tl_int32 textId, tl_int32 bank);
  static void SetActionEventText(tl_int32 textId);
  // 0, or -1, -2, -3 for the inventory's refusals.
  static tl_int32 AddItem(tl_int32 category, tl_int32 itemId, tl_int32 count);
  static void AddMessageLine(tl_int32 lineKind, tl_int32 value, tl_int32 messageId);
  static tl_int32 ReportAddItemFailure(tl_int32 code);
  static void SetDialogTypeId(tl_int32 id);
  static void Update();
  static void Discard();

  static InfomationMessage* GetPending();
  static bool IsPendingFlagSet();
  static tl_int32 GetPendingKind();
};

// The events' menu-event operation (the script function "RecallMenuEvent" and the event
// files' menu-event instruction): the action-event information text of the message id
// (its patch bank first; "?ActionEventInfo?" without either) with its tags filled in, handed
// with the value to the in-game menu's recall window; the hand-over's result.
bool RecallMenuEvent(tl_int32 value, tl_int32 messageId);

// The two-second notice of an obtained item: menu state values 507 and 508 carry the two
// values every update until the time runs out, then -1 and 0.
class GetItemNotice {
 public:
  static constexpr tl_float32 kSeconds = 2.0f;
  static constexpr tl_int32 kValue1State = 507;
  static constexpr tl_int32 kValue2State = 508;

  static void Start(tl_int32 value1, tl_int32 value2);
  static void Update(tl_float32 dt);
  // Frees the notice without touching the states (the observer's teardown).
  static void Release();
  static bool IsActive();
  static tl_float32 GetRemaining();
};

}  // namespace NS_ZARN
