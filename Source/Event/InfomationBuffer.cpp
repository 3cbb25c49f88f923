/*
 * Collects one pending dialog message and passes it to a free menu slot. Begin or BeginForItems
 * makes the message, the text, item and line calls fill it and set its kind, and the next Update
 * tries once to put it into a slot in the way of that kind. The message then stays until the menu
 * state kClosedState is nonzero, or until Discard or a new message replaces it. The filling calls
 * do nothing while no message is pending. The item notice is separate: a timed record that writes
 * two menu state values while it lives.
 */
#include "Source/Event/InfomationBuffer.h"

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/EventConditionLinks.h"

namespace NS_ZARN {

namespace {

InfomationLinks g_infoBaseLinks;
InfomationLinks* g_infoLinks = &g_infoBaseLinks;

// Owned here; a pointer taken from GetPending is dead once the message is freed or replaced.
InfomationMessage* g_infoPending = nullptr;
// Set from the begin calls until the next Update: the message still awaits its hand-over.
bool g_infoPendingFlag = false;
tl_int32 g_infoPendingKind = InfomationBuffer::kKindNone;

void FreeInfoPending() {
  if (!g_infoPending) return;
  TLDelete(g_infoPending);
  g_infoPending = nullptr;
}

// A new pending message with the five dialog parameters; none when the heap refuses.
void CreateInfoPending(tl_int32 p1, tl_int32 p2, tl_int32 p3, tl_int32 p4, tl_int32 p5) {
  // The old message goes first, so a refused allocation leaves none pending and the begin calls
  // then clear the flag.
  FreeInfoPending();
  InfomationMessage* message = nullptr;
  if (!TLKR::TLAllocationTransaction::Run([&] {
        message = new (alignof(InfomationMessage), TLGetDefaultHeap()) InfomationMessage();
      }) ||
      !message) {
    return;
  }
  const tl_int32 header[5] = {p1, p2, p3, p4, p5};
  for (int i = 0; i < 5; ++i) message->header[i] = header[i];
  g_infoPending = message;
}

bool AppendInfoLine(const InfomationLine& line) {
  if (!g_infoPending) return false;
  return TLKR::TLAllocationTransaction::Run([&] { g_infoPending->lines.push_back(line); });
}

void SetInfoPendingText(const std::u16string& text) {
  if (!g_infoPending) return;
  // Tags are expanded in place, so a copy is worked on; the slot later receives the finished text.
  std::u16string expanded = text;
  g_infoLinks->ExpandTags(&expanded);
  g_infoPending->text = expanded;
}

// The first slot whose busy byte is clear, or -1.
tl_int32 FindFreeInfoSlot() {
  for (tl_int32 i = 0; i < InfomationLinks::kSlotCount; ++i) {
    const InfomationLinks::Slot* slot = g_infoLinks->GetSlot(i);
    if (slot && !slot->busy) return i;
  }
  return -1;
}

void CopyInfoHeader(InfomationLinks::Slot& slot, const InfomationMessage& message) {
  for (int i = 0; i < 5; ++i) slot.header[i] = message.header[i];
}

void FillInfoList(InfomationLinks::Slot& slot, const InfomationMessage& message) {
  CopyInfoHeader(slot, message);
  slot.busy = true;
  // A message with text takes the slot with its header alone; its lines are not listed.
  if (!message.text.empty()) return;
  for (const InfomationLine& line : message.lines) {
    // A negative value gives 1, a line without a count 2, a counted one 4. An item line (value 10
    // to 13, count above 0) gets 4; a failure line with value -1 gets 1.
    const tl_int32 values = line.value < 0 ? 1 : line.count <= 0 ? 2 : 4;
    TLKR::TLAllocationTransaction::Run([&] { slot.entries.push_back({line, values}); });
  }
}

void FillInfoText(InfomationLinks::Slot& slot, const InfomationMessage& message) {
  // Without text the slot is left free, unlike the other two fills, which mark it busy in every
  // case.
  if (message.text.empty()) return;
  slot.text = message.text;
  CopyInfoHeader(slot, message);
  slot.busy = true;
}

void FillInfoTyped(InfomationLinks::Slot& slot, const InfomationMessage& message) {
  // The dialog is opened even when the text is empty; text, selection and result are set only when
  // it opened and there is text.
  if (g_infoLinks->OpenTypedDialog(slot, message.dialogTypeId) && !message.text.empty()) {
    slot.text = message.text;
    slot.shown = true;
    slot.busy = true;
    for (tl_int32& s : slot.selection) s = -1;
    slot.result = 1;
  }
  slot.dialogTypeId = message.dialogTypeId;
  slot.busy = true;
}

void HandOverInfo(tl_int32 kind) {
  if (kind < InfomationBuffer::kKindMessageLines || kind > InfomationBuffer::kKindTypedText) return;
  const tl_int32 free = FindFreeInfoSlot();
  // With every slot busy nothing is filled, and Update still clears the flag, so the hand-over is
  // not repeated.
  if (free < 0) return;
  InfomationLinks::Slot* slot = g_infoLinks->GetSlot(free);
  const tl_int32 current = g_infoLinks->GetCurrentSlot();
  // The free slot is the current one only while it is filled; the earlier choice is put back
  // below.
  g_infoLinks->SetCurrentSlot(free);
  if (kind == InfomationBuffer::kKindMessageLines || kind == InfomationBuffer::kKindItemLines) {
    FillInfoList(*slot, *g_infoPending);
  } else if (kind == InfomationBuffer::kKindActionEventText) {
    FillInfoText(*slot, *g_infoPending);
  } else {
    FillInfoTyped(*slot, *g_infoPending);
  }
  g_infoLinks->SetCurrentSlot(current);
}

// ---- the item notice
struct ItemNoticeRecord {
  tl_int32 value1 = -1;
  tl_int32 value2 = 0;
  tl_float32 remaining = 0.0f;
};
ItemNoticeRecord* g_itemNotice = nullptr;

}  // namespace

InfomationMessage::InfomationMessage() : lines(TLKR::TLStdAllocator<InfomationLine>(TLGetDefaultHeap())) {}

std::u16string InfomationLinks::GetActionEventInfoText(tl_int32 id) { return (void)id, u"?ActionEventInfo?"; }
std::u16string InfomationLinks::GetDialogText(tl_int32 id) { return (void)id, u"?Dialog?"; }

InfomationLinks& InfomationLinks::Get() { return *g_infoLinks; }
void InfomationLinks::Set(InfomationLinks* links) { g_infoLinks = links ? links : &g_infoBaseLinks; }

void InfomationBuffer::Begin(tl_int32 p1, tl_int32 p2, tl_int32 p3, tl_int32 p4, tl_int32 p5) {
  // Any other p1 leaves the kind as it was until a text, item or line call sets it.
  if (p1 == 1) g_infoPendingKind = kKindMessageLines;
  CreateInfoPending(p1, p2, p3, p4, p5);
  g_infoPendingFlag = g_infoPending != nullptr;
}

void InfomationBuffer::BeginForItems() {
  // A pending item message is kept, so items from several calls gather in one list. The kind alone
  // would not do as the test, since Discard frees the message but leaves the kind. After a
  // hand-over the kind is none, so a new message starts.
  if (!(g_infoPendingKind == kKindItemLines && g_infoPending)) CreateInfoPending(0, 0, 30, 0, 1);
  g_infoPendingFlag = g_infoPending != nullptr;
}

void InfomationBuffer::SetText(tl_int32 textId, tl_int32 bank) {
  if (!g_infoPending) return;
  // Banks other than the two have no text of their own: the dialog fallback shows.
  SetInfoPendingText(bank == 30 ? g_infoLinks->GetActionEventInfoText(textId)
                 : bank == 78 ? g_infoLinks->GetDialogText(textId)
                              : std::u16string(u"?Dialog?"));
  g_infoPendingKind = kKindTypedText;
}

void InfomationBuffer::SetActionEventText(tl_int32 textId) {
  if (!g_infoPending) return;
  SetInfoPendingText(g_infoLinks->GetActionEventInfoText(textId));
  g_infoPendingKind = kKindActionEventText;
}

bool RecallMenuEvent(tl_int32 value, tl_int32 messageId) {
  // Goes straight to the links: neither the pending message nor a slot is involved.
  std::u16string text = g_infoLinks->GetActionEventInfoText(messageId);
  g_infoLinks->ExpandTags(&text);
  return g_infoLinks->ShowRecallText(value, text);
}

// Puts the item into the inventory first and adds its line only on success. 0 means added but also
// nothing done (no message, count not positive, unknown category, no item row); -1 to -3 are
// refusals, in the form ReportAddItemFailure takes.
tl_int32 InfomationBuffer::AddItem(tl_int32 category, tl_int32 itemId, tl_int32 count) {
  if (!g_infoPending || count <= 0) return 0;
  tl_int32 lineKind = 0;
  tl_uint32 inventory = 0;
  // Each item class is accepted as a short number or as its inventory value: 12 and 0x10000000
  // both give line kind 12 and inventory 0x10000000.
  switch (static_cast<tl_uint32>(category)) {
    case 0:
    case 11: lineKind = 11, inventory = 0; break;
    case 12:
    case 0x10000000: lineKind = 12, inventory = 0x10000000; break;
    case 13:
    case 0x20000000: lineKind = 13, inventory = 0x20000000; break;
    case 10:
    case 0x40000000: lineKind = 10, inventory = 0x40000000; break;
    default: return 0;
  }
  tl_int32 icon = -1;
  tl_float32 unitValue = 0.0f;
  if (!g_infoLinks->GetItemRow(inventory, itemId, &icon, &unitValue)) return 0;
  const tl_int32 code = g_infoLinks->AddInventoryItem(inventory, itemId, count);
  if (code != InfomationLinks::kAddItemOk) {
    // Only the stored answer is a success: an unknown refusal counts as a full inventory.
    return code == 1 ? -1 : code == 2 ? -2 : -3;
  }
  InfomationLine line;
  line.form = 2;
  line.id = itemId;
  line.value = lineKind;
  line.count = count;
  // The total covers the whole count: 3 items of unit value 0.5 give 1.5.
  line.total = static_cast<tl_float32>(count) * unitValue;
  line.icon = icon;
  AppendInfoLine(line);
  g_infoPendingKind = kKindItemLines;
  return 0;
}

void InfomationBuffer::AddMessageLine(tl_int32 lineKind, tl_int32 value, tl_int32 messageId) {
  if (!g_infoPending) return;
  InfomationLine line;
  line.form = lineKind;
  line.id = messageId;
  line.value = value;
  AppendInfoLine(line);
  // The last filling call decides the kind, so a line added after a text makes this a line
  // message.
  g_infoPendingKind = kKindMessageLines;
}

tl_int32 InfomationBuffer::ReportAddItemFailure(tl_int32 code) {
  // Codes -1, -2 and -3 become message ids 8001, 8002 and 8003; other codes add no line. The code
  // is returned unchanged, so the call can wrap AddItem.
  if (g_infoPending && code <= -1 && code >= -3) AddMessageLine(70, -1, 8000 - code);
  return code;
}

void InfomationBuffer::SetDialogTypeId(tl_int32 id) {
  if (g_infoPending) g_infoPending->dialogTypeId = id;
}

void InfomationBuffer::Update() {
  if (!g_infoPending) return;
  if (g_infoPendingFlag) {
    // The hand-over comes before the closed test, so a message begun while that state is already
    // nonzero still gets its try at a slot before it is freed.
    HandOverInfo(g_infoPendingKind);
    g_infoPendingFlag = false;
    g_infoPendingKind = kKindNone;
  }
  if (EventConditionLinks::Get().GetMenuStateValue(kClosedState) != 0) FreeInfoPending();
}

void InfomationBuffer::Discard() {
  FreeInfoPending();
  g_infoPendingFlag = false;
}

InfomationMessage* InfomationBuffer::GetPending() { return g_infoPending; }
bool InfomationBuffer::IsPendingFlagSet() { return g_infoPendingFlag; }
tl_int32 InfomationBuffer::GetPendingKind() { return g_infoPendingKind; }

void GetItemNotice::Start(tl_int32 value1, tl_int32 value2) {
  // A running notice is reused: new values replace the old and the time starts again in full.
  if (!g_itemNotice) {
    g_itemNotice = new (alignof(ItemNoticeRecord), TLGetDefaultHeap()) ItemNoticeRecord();
    if (!g_itemNotice) return;
  }
  g_itemNotice->value1 = value1;
  g_itemNotice->value2 = value2;
  g_itemNotice->remaining = kSeconds;
}

void GetItemNotice::Update(tl_float32 dt) {
  if (!g_itemNotice) return;
  EventConditionLinks& menu = EventConditionLinks::Get();
  // Both values are written again on each update, so they hold against other writers while the
  // notice lives.
  menu.SetMenuStateValue(kValue1State, g_itemNotice->value1);
  menu.SetMenuStateValue(kValue2State, g_itemNotice->value2);
  g_itemNotice->remaining -= dt;
  if (g_itemNotice->remaining > 0.0f) return;
  // The record goes first, then the menu values return to -1 and 0, the same as a fresh record's.
  // Release called alone leaves the menu values as last written.
  Release();
  menu.SetMenuStateValue(kValue1State, -1);
  menu.SetMenuStateValue(kValue2State, 0);
}

void GetItemNotice::Release() {
  if (!g_itemNotice) return;
  TLDelete(g_itemNotice);
  g_itemNotice = nullptr;
}

bool GetItemNotice::IsActive() { return g_itemNotice != nullptr; }
tl_float32 GetItemNotice::GetRemaining() { return g_itemNotice ? g_itemNotice->remaining : 0.0f; }

}  // namespace NS_ZARN
