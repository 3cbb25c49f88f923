// The event proxy's information menu (the pending information message), general dialogs,
// text effects, the briefing, boss gauges, the tutorial windows, the simple talks' pages
// and validity, movies (the seven-entry table) and cutscene requests. Most of them only
// leave request values for the menu manager, whose state machine acts on them; they act
// without the event manager, except the simple talks' and the cutscene requests.
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/Event/TalkMessageSequence.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyActors.h"

namespace NS_ZARN {

namespace {

using namespace actorsteps;

// The movie of each script index.
constexpr tl_int32 kMovieIds[7] = {0, 1, 2, 3, 4, 5, 3};
// Every script movie is requested at this one size.
constexpr tl_float32 kMovieWidth = 1280.0f;
constexpr tl_float32 kMovieHeight = 720.0f;
// The menu manager's general-dialog bit of its open-or-pending flags.
constexpr tl_uint32 kGenDialogShown = 0x8;
// The information text banks.
constexpr tl_int32 kActionEventInfoBank = 30;

// Tests the dialog's own bit, so other open menus don't count; RequestOpenBriefingMsg, by
// contrast, refuses when any flag is set.
bool GenDialogShown() { return (EventConditionLinks::Get().GetMenuStateFlags() & kGenDialogShown) != 0; }

// The inventory category of an information list item's category (-1: none).
tl_int32 ItemCategory(tl_int32 category) {
  // Both numberings are accepted: the small script numbers and the inventory values themselves, so
  // 10 and 0x40000000 both give 0x40000000. The cast to unsigned matches the type of the large
  // labels, and a negative category falls through to the default.
  switch (static_cast<tl_uint32>(category)) {
    case 0: case 11: return 0;
    case 10: case 0x40000000u: return 0x40000000;
    case 12: case 0x10000000u: return 0x10000000;
    case 13: case 0x20000000u: return 0x20000000;
    default: return -1;
  }
}

// Every simple talk of the id; false when none has it (or there is no list).
template <class Step>
bool ForEachTalk(tl_int32 talkId, Step step) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man || !man->simpleTalks) return false;
  bool matched = false;
  for (SimpleTalkSequence* s : *man->simpleTalks) {
    TalkMessageSequence* talk = dynamic_cast<TalkMessageSequence*>(s);
    // The list can hold other kinds of sequence, for which the cast gives null; they are skipped.
    // The walk goes on after a match, so talks that share an id are all stepped.
    if (!talk || talk->GetKey() != talkId) continue;
    step(*talk);
    matched = true;
  }
  return matched;
}

// Separates a missing list from a list without the id, which ForEachTalk reports alike as false.
// CloseTalk and SetValidTalk need the difference.
bool HasTalkList() {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man && man->simpleTalks;
}

void PlayScriptMovie(tl_int32 index, bool skippable) {
  // Keeps the lookup below inside the seven-entry table; an index outside 0 to 6 plays nothing.
  if (index < 0 || index >= 7) return;
  EventWorldLinks& world = EventWorldLinks::Get();
  // The request records the script's index, while PlayMovie gets the id from the table: index 6 is
  // recorded as 6 but plays movie 3, as index 3 does. The flag is inverted, so true means that the
  // movie can't be skipped.
  world.SetMovieRequest(index, !skippable);
  world.PlayMovie(kMovieIds[index], kMovieWidth, kMovieHeight);
}

}  // namespace

// ---- the information menu
bool ZarnEventProxy::InfomationMenu(int kind, int value1, int value2, int value3, int value4) {
  // Discarding first means that a new message replaces an unfinished one instead of adding to it.
  // The Add methods below then fill the pending message, so this has to be called before them.
  InfomationBuffer::Discard();
  InfomationBuffer::Begin(kind, value1, value2, value3, value4);
  return false;
}

bool ZarnEventProxy::AddInfomationList(int value1, int value2, int value3) {
  // Without a pending message the line is dropped. The fixed false means that a script can't learn
  // this from the result.
  if (InfomationBuffer::GetPending()) InfomationBuffer::AddMessageLine(value1, value2, value3);
  return false;
}

int ZarnEventProxy::AddInfomationListItem(int itemId, int count, int category) {
  // Returns 0 when nothing is pending, when the count is zero or negative, or when the category is
  // unknown; otherwise the buffer's own result is passed on.
  if (!InfomationBuffer::GetPending() || count <= 0) return 0;
  const tl_int32 inventory = ItemCategory(category);
  if (inventory == -1) return 0;
  return InfomationBuffer::AddItem(inventory, itemId, count);
}

bool ZarnEventProxy::AddInfomationBuffer(int textId) {
  if (InfomationBuffer::GetPending()) InfomationBuffer::SetActionEventText(textId);
  return false;
}

bool ZarnEventProxy::AddInfomationBufferTag(int textId, int tagKind, int playerNo) {
  // The tag text is inserted first, and the message is set only if that succeeded, so no message
  // goes out with an unfilled tag.
  if (EventTagInsertString_forPlayerNo(tagKind, playerNo)) AddInfomationBuffer(textId);
  return false;
}

bool ZarnEventProxy::AddInfomationTosBuffer(int textId) { return AddInfomationTosBufferPlus(textId, kActionEventInfoBank); }

bool ZarnEventProxy::AddInfomationTosBufferPlus(int textId, int category) {
  // Unlike AddInfomationBuffer, this answers true even when nothing is pending and the text was
  // dropped.
  if (InfomationBuffer::GetPending()) InfomationBuffer::SetText(textId, category);
  return true;
}

// The namespace qualifier is needed: without it the name would find this method itself, which
// would then call itself without end.
bool ZarnEventProxy::RecallMenuEvent(int value, int messageId) { return NS_ZARN::RecallMenuEvent(value, messageId); }

bool ZarnEventProxy::AddInfomationTimeMsgTag(int textId, int tagKind, int playerNo) {
  if (EventTagInsertString_forPlayerNo(tagKind, playerNo)) AddInfomationTosBuffer(textId);
  return true;
}

int ZarnEventProxy::GetWarpMenuResult() { return 0; }

// ---- general dialogs, text effects and the briefing
void ZarnEventProxy::ShowGenDialog(int messageId, int kind, int buttons, bool) {
  // One dialog at a time: while one is open or pending, a new request is dropped and not queued.
  if (GenDialogShown()) return;
  // The same mapping as in OnYesNoDialog, so a change belongs in both. This form registers no
  // condition, so the script gets no event from the player's answer.
  const tl_int32 type = kind == 1 ? 7 : kind == 2 ? 8 : kind == 6 ? 9 : kind;
  const tl_int32 layout = buttons == 0 ? 3 : buttons == 1 ? 1 : 0;
  const tl_int32 defaultButton = buttons == 0 ? 4 : buttons == 1 ? 2 : 0;
  EventConditionLinks::Get().OpenGeneralDialog(messageId, layout, defaultButton, type);
}

void ZarnEventProxy::CloseGenDialog() {
  if (GenDialogShown()) EventConditionLinks::Get().CloseGeneralDialog();
}

void ZarnEventProxy::SetTextEffect(int code) {
  if (code > 0) EventWorldLinks::Get().PushMenuRequest(code);
}

void ZarnEventProxy::RequestOpenBriefingMsg(int messageId, bool flag) {
  EventConditionLinks& world = EventConditionLinks::Get();
  // Any open or pending menu refuses the briefing, not just another message.
  if (world.GetMenuStateFlags() != 0) return;
  world.SetBriefingMessage(messageId, flag);
  world.SetMenuStateValue(56, 1);
}

void ZarnEventProxy::CroseBriefingMsg() {
  // Asks first whether the briefing is showing, so a script may call this at any time.
  if (IsShowMenu_BriefingMsg()) EventWorldLinks::Get().CloseBriefing();
}

// ---- boss gauges
void ZarnEventProxy::SetBossGauge(int entityId, int slot, int nameId) {
  // There are two gauges, slots 0 and 1. A wrong slot or a missing character leaves the gauges as
  // they are.
  if (slot < 0 || slot > 1) return;
  const EventConditionLinks::Chr chr = FindChr(entityId);
  if (chr.exists) EventWorldLinks::Get().SetBossGauge(slot, chr.handle, nameId);
}

void ZarnEventProxy::ClearBossGauge() {
  EventWorldLinks::Get().ClearBossGauges();
}

// ---- tutorial windows
void ZarnEventProxy::InvalidHintMsgId(int) {}
void ZarnEventProxy::OpenPlayerAssessMenu_Tutorial() {}

void ZarnEventProxy::OpenSOSMsg_Tutorial() {
  EventWorldLinks::Get().OpenTutorialSignMessage();
}

// ---- simple talks
bool ZarnEventProxy::TalkNextPage(int talkId) {
  // True means that at least one talk with the id was moved on. Without a manager, a list or a
  // match the answer is false.
  return HasEventMan() && ForEachTalk(talkId, [](TalkMessageSequence& talk) { talk.Advance(); });
}

bool ZarnEventProxy::CloseTalk(int talkId) {
  if (!HasEventMan()) return false;
  // With no list there is nothing to close, which counts as success; with a list that lacks the id
  // the answer is false.
  if (!HasTalkList()) return true;
  return ForEachTalk(talkId, [](TalkMessageSequence& talk) { talk.Rewind(); });
}

bool ZarnEventProxy::IsValidTalk(int talkId) {
  bool valid = false, first = true;
  if (!HasEventMan()) return false;
  ForEachTalk(talkId, [&](TalkMessageSequence& talk) {
    // When several talks share the id, the first in the list decides. If none matches, valid keeps
    // its starting false.
    if (first) valid = talk.IsActive();
    first = false;
  });
  return valid;
}

bool ZarnEventProxy::SetValidTalk(int talkId, bool flag) {
  if (!HasEventMan() || !HasTalkList()) return false;
  ForEachTalk(talkId, [&](TalkMessageSequence& talk) { talk.SetActive(flag); });
  // True means that the list exists, not that a talk with the id was found; ForEachTalk's own
  // answer is ignored.
  return true;
}

// ---- movies and cutscenes
void ZarnEventProxy::RequestPlayMovie(int index, bool skippable) {
  PlayScriptMovie(index, skippable);
}

void ZarnEventProxy::RequestPlayMoviePlus(int index, bool skippable) {
  // PlayScriptMovie makes the same test but reports nothing back, so it is repeated here to keep
  // movieFlag from being set for a movie that was not requested.
  if (index < 0 || index >= 7) return;
  PlayScriptMovie(index, skippable);
  if (ZarnEventMan* man = ZarnEventMan::GetInstance()) man->movieFlag = 1;
}

bool ZarnEventProxy::IsPlayMovie() { return EventWorldLinks::Get().IsMenuBlockingPlay(); }

bool ZarnEventProxy::RequestRemo(int remoId, int value1, int value2, int value3) {
  // -1 stands for no character, so the request carries no handle.
  return RequestRemoPlus(remoId, value1, value2, value3, -1);
}

bool ZarnEventProxy::RequestRemoPlus(int remoId, int value1, int value2, int value3, int entityId) {
  if (!HasEventMan()) return false;
  const EventConditionLinks::Chr chr = entityId == -1 ? EventConditionLinks::Chr() : FindChr(entityId);
  // An id that names no character does not stop the request; the cutscene is asked for with the
  // handle -1, as if no entity had been given.
  const tl_int32 handle = chr.exists ? chr.handle : -1;
  const bool requested = EventWorldLinks::Get().RequestRemo(remoId, value1, value2, value3, handle);
  // An open general dialog is closed whether or not the request was accepted, which is why the
  // result is kept and returned afterwards.
  CloseGenDialog();
  return requested;
}

}  // namespace NS_ZARN
