/*
 * Runs the action prompts: callers ask for an offer through RequestActionButton, and Update
 * decides which offer is current, how it is shown and whether a press counts. An offer sits in one
 * of three linked lists: it arrives in new_, is merged into the priority-sorted active_, and
 * passes through held_ once it is taken with a hold time or no longer requested. Requests must be
 * repeated between Updates, because Update uses up the request marks and frees offers that were
 * not renewed. Presses are latched in Update but acted on by the following request for the current
 * offer. Menu, session and player state come through the replaceable ActManLinks.
 */
#include "Source/Event/EventLuaHooks.h"
#include "Source/Event/ZarnEventActManImp.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/TalkLinks.h"
#include "Source/Event/WarpDestinations.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {

namespace {

ActManLinks g_noActManLinks;
ActManLinks* g_actManLinks = &g_noActManLinks;
ZarnEventActManImp* g_actMan = nullptr;
ActManPlayerQuery g_playerQuery = nullptr;

// Sorted by kind.
constexpr ActionKindEntry kActionKinds[20] = {
    {0, 9, 1},  {1, 6, 0},  {2, 0, 0},  {3, 7, 0},  {4, 6, 0},  {5, 8, 0},  {6, 7, 0},
    {7, 3, 0},  {8, 1, 1},  {9, 1, 3},  {10, 9, 1}, {11, 2, 0}, {12, 2, 0}, {13, 2, 0},
    {14, 1, 1}, {15, 4, 0}, {16, 4, 0}, {17, 3, 0}, {18, 3, 0}, {19, 5, 0},
};

// The talk side's event link while the prompt manager exists: the talk prompt goes to its
// talk slots, the talk's command and the bonfire's talk events go to the event scripts;
// the rest of the family answers as while it is absent.
class PromptTalkEventLink : public TalkEventLink {
 public:
  // The talk's command is a script call (kind 12) with the value as its event id, which
  // the proxy also sends to the other players while it synchronises; false without one.
  bool SendTalkCommand(tl_int32 value) override {
    ZarnEventMan* events = ZarnEventMan::GetInstance();
    // The result only tells whether there was a proxy to hand the value to; nothing comes back
    // from LuaCallStart itself.
    if (!events || !events->proxy) return false;
    events->proxy->LuaCallStart(value, 0);
    return true;
  }
  void RefreshNetworkEntries() override {}
  void ClearTalkPrompt() override {
    // This link is a static object and outlasts the manager, so each call has to check that a
    // manager exists.
    if (g_actMan) g_actMan->ClearTalkSlots();
  }
  void SetTalkPrompt(tl_int32 talkId, tl_int32 prompt) override {
    if (g_actMan) g_actMan->SetTalkPrompt(talkId, prompt);
  }
  // The bonfire's talk events reach the event scripts.
  void BonfireFirstInjectAnim(tl_int32 bonfire, bool first) override {
    EventLuaHook_BonfireFirstInjectAnim(bonfire, first);
  }
  void BonfireLoopAnimBegin(tl_int32 bonfire) override { EventLuaHook_BonfireLoopAnimBegin(bonfire); }
  void BonfireLoopAnimEnd() override { EventLuaHook_BonfireLoopAnimEnd(); }
  bool ResetLocalPlayerState() override { return false; }
  // The bonfire's warp destination opens with its rest.
  void SetBonfireFlag(tl_int32 bonfire) override { UnlockWarpDestination(bonfire); }
};
PromptTalkEventLink g_promptTalkLink;

// Seconds an offer stays out of active_ after it is taken, indexed by hold type. 0 keeps it
// active, and the negative entry is never counted down, so that offer stays out for as long as it
// keeps being requested.
constexpr tl_float32 kHoldTimes[4] = {0.0f, 3.0f, 5.0f, -1.0f};
constexpr tl_float32 kPostEventAnimTime = 0.05f;
constexpr tl_int32 kObjectActionKind = 8;

}  // namespace

void SetActManPlayerQuery(ActManPlayerQuery query) { g_playerQuery = query; }
ActManLinks::PlayerState ActManLinks::GetPlayer() { return g_playerQuery ? g_playerQuery() : PlayerState(); }
bool ActManLinks::HasEventManager() { return ZarnEventMan::GetInstance() != nullptr; }
bool ActManLinks::HasEventFlags() { return ZarnEventFlagManImp::GetInstance() != nullptr; }
bool ActManLinks::GetEventFlag(tl_int32 id) { return ZarnEventFlagManImp::GetEventFlagOfStore(id); }
ActManLinks& ActManLinks::Get() { return *g_actManLinks; }
// The pointer is kept, not owned, so the links must outlive their use here. Passing null puts the
// defaults back, which keeps Get's dereference valid.
void ActManLinks::Set(ActManLinks* links) { g_actManLinks = links ? links : &g_noActManLinks; }

// Binary search over the half-open range lo to hi, so the table must stay sorted and 20 must match
// its size. Kind 13 probes entry 10, then 15, then 13. An unknown kind gives null.
const ActionKindEntry* FindActionKind(tl_int32 kind) {
  tl_int32 lo = 0, hi = 20;
  while (lo < hi) {
    const tl_int32 mid = (lo + hi) / 2;
    if (kActionKinds[mid].kind == kind) return &kActionKinds[mid];
    if (kActionKinds[mid].kind < kind) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return nullptr;
}

tl_int32 GetActionKindPriority(tl_int32 kind) {
  const ActionKindEntry* entry = FindActionKind(kind);
  // An unknown kind reads as 0, which is also a valid priority; a caller that must tell the two
  // apart needs FindActionKind.
  return entry ? entry->priority : 0;
}

tl_int32 GetActionButtonCategory(tl_int32 parameterId) {
  if (parameterId < 0) return 0;
  // Only the hundreds digit matters: 4350 gives 350, then 3, so category 8; 1642 gives 6, so
  // category 9; 2200 gives 2 and falls to the default 10.
  switch ((parameterId % 1000) / 100) {
    case 1:
      return 7;
    case 3:
    case 4:
    case 5:
      return 8;
    case 6:
      return 9;
    default:
      return 10;
  }
}

ZarnEventActManImp::ZarnEventActManImp(TLKR::TLAllocator* heap) : heap_(heap) {}

ZarnEventActManImp::~ZarnEventActManImp() {
  // Every candidate goes with the manager.
  FreeList(active_);
  FreeList(held_);
  FreeList(new_);
  current_ = nullptr;
  if (g_actMan == this) g_actMan = nullptr;
}

ZarnEventActManImp* ZarnEventActManImp::Create() {
  if (!g_actMan) g_actMan = new (alignof(ZarnEventActManImp), TLGetDefaultHeap()) ZarnEventActManImp(TLGetDefaultHeap());
  // An event link that is already set is left alone. The check also runs when the manager exists,
  // so a repeated Create installs the link again if the place has become empty.
  if (g_actMan && !TalkLinks::GetEvent()) TalkLinks::SetEvent(&g_promptTalkLink);
  return g_actMan;
}

void ZarnEventActManImp::Destroy() {
  ZarnEventActManImp* man = g_actMan;
  // Cleared before the delete, so that a talk call or GetInstance sees no manager rather than one
  // being torn down.
  g_actMan = nullptr;
  // Only this file's own link is taken out; one set by someone else stays.
  if (TalkLinks::GetEvent() == &g_promptTalkLink) TalkLinks::SetEvent(nullptr);
  TLDelete(man);
}

ZarnEventActManImp* ZarnEventActManImp::GetInstance() { return g_actMan; }

void ZarnEventActManImp::FreeList(ActionCandidate*& head) {
  while (head) {
    // Read before the delete, as the node's memory is gone afterwards. Since head is a reference,
    // the caller's list ends up null.
    ActionCandidate* next = head->next;
    TLDeleteToHeap(head, heap_);
    head = next;
  }
}

bool ZarnEventActManImp::RequestActionButton(tl_uint8 situationMask, tl_int32 kind, tl_int32 flagId,
                                             tl_int32 messageId, tl_int32 enableValue, tl_int32 button, bool forced,
                                             bool suppressed) {
  // A refused request returns before the offer is marked as requested, so an offer already listed
  // is dropped by the next Update unless another request gets through.
  if (!CanRequest(situationMask, kind, flagId, forced)) return false;
  const ActionKindEntry* entry = FindActionKind(kind);
  if (!entry) return false;
  ActionCandidate* candidate = FindOrAddCandidate(*entry, flagId, messageId, enableValue, forced, suppressed);
  if (!candidate) return false;
  return TryExecute(candidate, button, enableValue);
}

bool ZarnEventActManImp::CanRequest(tl_uint8 situationMask, tl_int32 kind, tl_int32 flagId, bool forced) {
  ActManLinks& links = ActManLinks::Get();
  if (!enabled_) return false;
  // An offer tied to an event flag ends once that flag is set; -1 means no flag is tied to it.
  if (flagId != -1 && links.HasEventFlags() && links.GetEventFlag(flagId)) return false;
  if (blocked_) return false;
  if (!MatchesSituation(situationMask)) return false;
  const ActManLinks::PlayerState player = links.GetPlayer();
  if (!forced && links.HasEventManager() && player.exists && player.playingEventAnimation) return false;
  // During a special state only the object action may be offered. Unknown kinds pass this test,
  // but RequestActionButton turns them away right after.
  if (player.exists && player.specialStateCount > 0 && FindActionKind(kind) && kind != kObjectActionKind) return false;
  if (links.GetMenuState(35) != 0 || links.GetMenuState(57) != 0) return false;
  if (!player.exists || player.promptsForbidden || !player.actionIdle) return false;
  return true;
}

// One set bit whose condition holds is enough. Mask 0x11, bits 0 and 4, matches in multiplay or
// for character type 0. Mask 0 matches nothing, while 255 matches even when none of the eight
// conditions holds.
bool ZarnEventActManImp::MatchesSituation(tl_uint8 mask) {
  if (mask == 255) return true;
  ActManLinks& links = ActManLinks::Get();
  const ActManLinks::PlayerState player = links.GetPlayer();
  // With no player the type is -1, so the four character bits cannot match.
  const tl_int32 chrType = player.exists ? player.chrType : -1;
  const bool multi = links.IsInMultiplay();
  const bool holds[8] = {
      multi,
      !multi && links.GetSessionState() != 4,
      links.IsMultiplayHost(),
      links.IsMultiplayGuest(),
      chrType == 0,
      chrType == 8,
      chrType == 1,
      chrType == 2,
  };
  for (int bit = 0; bit < 8; ++bit) {
    if ((mask & (1u << bit)) && holds[bit]) return true;
  }
  return false;
}

void ZarnEventActManImp::InsertNew(ActionCandidate* candidate) {
  const tl_int32 key = candidate->EffectivePriority();
  // Keeps new_ ascending by effective priority, with equals in order of arrival: adding a 3 to 1,
  // 3, 5 puts it between the old 3 and the 5. MergeCandidates relies on this order.
  ActionCandidate** link = &new_;
  while (*link && (*link)->EffectivePriority() <= key) link = &(*link)->next;
  candidate->next = *link;
  *link = candidate;
}

ActionCandidate* ZarnEventActManImp::FindOrAddCandidate(const ActionKindEntry& entry, tl_int32 flagId,
                                                        tl_int32 messageId, tl_int32 enableValue, bool forced,
                                                        bool suppressed) {
  ActionCandidate* lists[3] = {active_, held_, new_};
  for (ActionCandidate* c : lists) {
    for (; c; c = c->next) {
      // Priority, flag and message together identify an offer, not the kind. Two kinds of equal
      // priority with the same flag and message therefore share one entry, which keeps the hold
      // type of the first. Held offers are searched too, so one waiting out its hold is renewed
      // instead of added again.
      if (c->keyPriority != entry.priority || c->flagId != flagId || c->messageId != messageId) continue;
      // Cleared first so that the latest request decides both bits, instead of adding to what an
      // earlier one left.
      c->bits &= static_cast<tl_uint8>(~(ActionCandidate::kUsable | ActionCandidate::kForced));
      if (enableValue & 1) c->bits |= ActionCandidate::kUsable;
      if (forced) c->bits |= ActionCandidate::kForced;
      c->bits |= ActionCandidate::kRequested;
      const bool wasSuppressed = (c->bits & ActionCandidate::kSuppressed) != 0;
      if (suppressed) {
        c->bits |= ActionCandidate::kSuppressed;
      } else {
        c->bits &= static_cast<tl_uint8>(~ActionCandidate::kSuppressed);
      }
      // The offer is only marked here; ResortChanged moves it during Update, so the lists are not
      // relinked while requests come in.
      if (wasSuppressed != suppressed) c->bits |= ActionCandidate::kSuppressionChanged;
      return c;
    }
  }
  ActionCandidate* c = new (alignof(ActionCandidate), heap_) ActionCandidate();
  if (!c) return nullptr;
  c->flagId = flagId;
  c->messageId = messageId;
  c->keyPriority = entry.priority;
  // The sort priority is clamped to 0 to 9, while keyPriority keeps the raw value for matching.
  // CycleSelection treats effective priorities of 10 and up as not selectable.
  c->priority = static_cast<tl_int8>(entry.priority < 0 ? 0 : (entry.priority > 9 ? 9 : entry.priority));
  c->holdType = entry.holdType;
  c->bits = ActionCandidate::kRequested;
  if (enableValue & 1) c->bits |= ActionCandidate::kUsable;
  if (forced) c->bits |= ActionCandidate::kForced;
  if (suppressed) c->bits |= ActionCandidate::kSuppressed;
  InsertNew(c);
  return c;
}

bool ZarnEventActManImp::TryExecute(ActionCandidate* candidate, tl_int32 button, tl_int32 enableValue) {
  // MergeCandidates gives out this bit, so a new offer cannot be taken before an Update has made
  // it current.
  if (!(candidate->bits & ActionCandidate::kCurrent)) return false;
  const bool pressed = (button == 0 || button == 2) ? pressA_ != 0 : pressB_ != 0;
  if (!pressed || (candidate->bits & ActionCandidate::kSuppressed)) return false;
  // Set before the enable checks, so a press on a disabled offer is used up as well. The press
  // itself is cleared by the next ReadButtons.
  executed_ = 1;
  if (enableValue == 0) return false;
  // Buttons 0 and 1 need the usable bit, 2 and 3 do not. An enableValue of 2 is nonzero but has
  // bit 0 clear, so button 0 is refused and button 2 is accepted.
  if (!(candidate->bits & ActionCandidate::kUsable) && (button == 0 || button == 1)) return false;
  // A nonzero time makes the next MergeCandidates move the offer to held_, which also takes the
  // current bit from it.
  candidate->holdTime = kHoldTimes[candidate->holdType & 3];
  return true;
}

void ZarnEventActManImp::Update(tl_float32 dt) {
  ActManLinks& links = ActManLinks::Get();
  // All three start allowed, and the checks below only clear them, so a single reason is enough to
  // forbid.
  display_ = action_ = change_ = 1;
  gray_ = 0;
  if (links.IsTalkInProgress()) display_ = action_ = change_ = 0;
  if (links.GetMenuStateFlags() != 0) {
    const tl_int32 state8 = links.GetMenuState(8);
    if (state8 == 3 || state8 == 5 || state8 == 8) {
      action_ = change_ = 0;
    } else if (links.IsTalkMenuShown()) {
      display_ = change_ = 0;
    } else {
      display_ = action_ = change_ = 0;
    }
  }
  const ActManLinks::PlayerState player = links.GetPlayer();
  bool countDown = true;
  if (player.exists) {
    if (player.promptsForbidden) display_ = action_ = change_ = 0;
    if (!player.actionIdle) gray_ = 1;
    if (player.playingEventAnimation) {
      // Restarted on each Update while the event animation plays, so prompts stay gray briefly
      // after it ends. With dt at 0.02, the 0.05 runs 0.03, 0.01, 0, giving two more gray Updates.
      postEventAnimTime_ = kPostEventAnimTime;
      countDown = false;
    }
  }
  if (countDown) {
    postEventAnimTime_ -= dt;
    if (postEventAnimTime_ < 0.0f) postEventAnimTime_ = 0.0f;
  }
  if (postEventAnimTime_ > 0.0f) gray_ = 1;
  // The order matters: cycling moves the current bit and resorting fills new_ before the merge
  // reads both, aging needs the held_ list the merge has filled, and ReadButtons compares against
  // the new current_.
  CycleSelection();
  ResortChanged();
  MergeCandidates();
  AgeHeld(dt);
  ReadButtons();
  if (current_) {
    if (!(current_->bits & ActionCandidate::kUsable)) gray_ = 1;
    // Placed after the other gray checks so that a forced offer overrides them all, including a
    // busy player and the wait after an event animation.
    if (current_->bits & ActionCandidate::kForced) gray_ = 0;
    if (current_->bits & ActionCandidate::kSuppressed) display_ = change_ = 0;
  }
  WriteOutput();
}

void ZarnEventActManImp::WriteOutput() {
  tl_int32& message = output_[kMessageState - kFirstOutputState];
  tl_int32& gray = output_[kGrayState - kFirstOutputState];
  tl_int32& show = output_[kShowState - kFirstOutputState];
  if (display_ && current_) {
    if (current_->messageId >= 1) {
      message = current_->messageId;
      // Only the low byte carries the gray mark; the higher bits are kept, so 0x1200 becomes
      // 0x1201 when gray.
      gray = static_cast<tl_int32>((static_cast<tl_uint32>(gray) & ~0xFFu) | (gray_ ? 1u : 0u));
      show = 1;
    } else {
      // An offer without a message hides the prompt but leaves the last message id in place,
      // unlike the branch below, which resets it.
      show = -1;
    }
  } else {
    show = -1;
    message = -1;
  }
}

tl_int32 ZarnEventActManImp::GetOutputState(tl_int32 index) const {
  if (index < kFirstOutputState || index >= kFirstOutputState + kOutputStateCount) return 0;
  return output_[index - kFirstOutputState];
}

void ZarnEventActManImp::CycleSelection() {
  // A change request made while changing is forbidden is dropped, not saved for later.
  if (!change_) changeRequest_ = 0;
  if (!changeRequest_) return;
  changeRequest_ = 0;
  for (ActionCandidate* c = active_; c; c = c->next) {
    if (!(c->bits & ActionCandidate::kCurrent) || c->EffectivePriority() >= 10) continue;
    c->bits &= static_cast<tl_uint8>(~ActionCandidate::kCurrent);
    ActionCandidate* next = c->next;
    // Selectable offers stand at the front of the sorted list, so the first one at 10 or above, or
    // the end of the list, means wrapping round to the head.
    ActionCandidate* pick = (next && next->EffectivePriority() < 10) ? next : active_;
    if (pick) pick->bits |= ActionCandidate::kCurrent;
    current_ = pick;
    return;
  }
}

void ZarnEventActManImp::ResortChanged() {
  ActionCandidate** link = &active_;
  while (*link) {
    ActionCandidate* c = *link;
    if (c->bits & ActionCandidate::kSuppressionChanged) {
      *link = c->next;
      c->next = nullptr;
      // The offer goes through new_ so that the merge places it by its present effective priority.
      // It keeps its current bit, and a filled new_ also makes the merge select the head of the
      // list.
      InsertNew(c);
    } else {
      link = &c->next;
    }
  }
}

// Merges the two sorted lists into a fresh active_, moves offers that are held or not renewed to
// held_, and settles the current one. An unchanged set keeps its selection; any arrival or
// departure sends it back to the head. With priorities 1 and 3 active and 3 current, a new 5 makes
// 1 current.
void ZarnEventActManImp::MergeCandidates() {
  ActionCandidate* a = active_;
  ActionCandidate* n = new_;
  active_ = nullptr;
  new_ = nullptr;
  current_ = nullptr;
  bool pick = a == nullptr;
  bool changed = n != nullptr;
  ActionCandidate* chosen = nullptr;
  ActionCandidate** tail = &active_;
  while (a || n) {
    ActionCandidate* c;
    // On equal priority the older, active offer goes first, so newcomers do not push it back.
    if (a && (!n || a->EffectivePriority() <= n->EffectivePriority())) {
      c = a;
      a = a->next;
    } else {
      c = n;
      n = n->next;
    }
    c->next = nullptr;
    c->bits &= static_cast<tl_uint8>(~ActionCandidate::kSuppressionChanged);
    // Seeing the old current offer arms pick, and the next offer that stays active takes the bit.
    // That is the same offer if it stays, otherwise the one after it.
    if (c->bits & ActionCandidate::kCurrent) pick = true;
    c->bits &= static_cast<tl_uint8>(~ActionCandidate::kCurrent);
    if (c->bits & ActionCandidate::kRequested) {
      c->bits &= static_cast<tl_uint8>(~ActionCandidate::kRequested);
      if (c->holdTime == 0.0f) {
        *tail = c;
        tail = &c->next;
        if (pick) {
          c->bits |= ActionCandidate::kCurrent;
          chosen = c;
          pick = false;
        }
      } else {
        // The mark is put back because AgeHeld runs next and frees held offers without it.
        c->bits |= ActionCandidate::kRequested;
        c->next = held_;
        held_ = c;
        changed = true;
      }
    } else {
      c->next = held_;
      held_ = c;
      changed = true;
    }
  }
  if (changed && chosen) {
    chosen->bits &= static_cast<tl_uint8>(~ActionCandidate::kCurrent);
    // A chosen offer has been linked into active_, so the head cannot be null here.
    active_->bits |= ActionCandidate::kCurrent;
    current_ = active_;
  } else if (pick) {
    // Reached when pick found no taker, for example when the current offer left from the end of
    // the list. With no active offer left, current_ becomes null.
    if (active_) active_->bits |= ActionCandidate::kCurrent;
    current_ = active_;
  } else {
    current_ = chosen;
  }
}

void ZarnEventActManImp::AgeHeld(tl_float32 dt) {
  ActionCandidate** link = &held_;
  while (*link) {
    ActionCandidate* c = *link;
    bool expired = false;
    if (c->holdTime >= 0.0f) {
      c->holdTime -= dt;
      if (c->holdTime < 0.0f) {
        c->holdTime = 0.0f;
        expired = true;
      }
    }
    // A held offer survives only if it was requested since the last Update and its time has not
    // run out. Once freed, the next request creates it anew with no hold time, and it can become
    // active again.
    if ((c->bits & ActionCandidate::kRequested) && !expired) {
      c->bits &= static_cast<tl_uint8>(~ActionCandidate::kRequested);
      link = &c->next;
    } else {
      *link = c->next;
      // Forgotten before the memory is freed, since a later offer could be allocated at the same
      // address and be taken for the one that was pressed for.
      if (c == pressedFor_) pressedFor_ = nullptr;
      TLDeleteToHeap(c, heap_);
    }
  }
}

void ZarnEventActManImp::ReadButtons() {
  ActManLinks& links = ActManLinks::Get();
  // Presses consumed by TryExecute are cleared before new input is read, so a press arriving in
  // this Update still counts.
  if (executed_) executed_ = pressA_ = pressB_ = 0;
  // A press still standing belongs to the offer whose prompt showed when it came: once
  // another offer is current (that one went, or others came), it is dropped, so that the
  // button never takes an action its prompt did not show.
  if ((pressA_ || pressB_) && current_ != pressedFor_) pressA_ = pressB_ = 0;
  const bool standing = pressA_ || pressB_;
  if (!pressA_) {
    pressA_ = (links.IsActionButtonPressed() && !links.IsCutsceneBusy() && !links.IsMapWalkBit26()) ? 1 : 0;
    pressA_ |= extraPress_;
  }
  if (!pressB_) pressB_ = links.IsMapWalkBit21() ? 1 : 0;
  // Presses are not stored while there is nothing to take or actions are forbidden.
  if (!active_ || !action_) pressA_ = pressB_ = 0;
  // Recorded only for a fresh press; updating it for a standing one would defeat the comparison
  // above.
  if (!standing && (pressA_ || pressB_)) pressedFor_ = current_;
}

tl_int32 ZarnEventActManImp::CountShownCandidates() const {
  tl_int32 n = 0;
  // Offers in new_ and held_ are not counted, so a fresh request shows up here only after the next
  // Update.
  for (const ActionCandidate* c = active_; c; c = c->next) n += (c->bits & ActionCandidate::kSuppressed) ? 0 : 1;
  return n;
}

void ZarnEventActManImp::SetTalkPrompt(tl_int32 talkId, tl_int32 prompt) {
  // A negative prompt empties both slots, whichever talk it came from.
  if (prompt < 0) {
    ClearTalkSlots();
    return;
  }
  TalkSlot& second = talkSlots_[1];
  // With talks 10 and 11 in the slots, 11 rewrites the second, while 10 or a third talk such as 12
  // writes the first.
  const bool toSecond = talkId == second.talkId || (talkSlots_[0].valid && !second.valid);
  TalkSlot& slot = toSecond ? second : talkSlots_[0];
  slot.talkId = talkId;
  slot.helpId = prompt;
  slot.valid = true;
}

void ZarnEventActManImp::ClearTalkSlots() {
  for (TalkSlot& slot : talkSlots_) slot = TalkSlot();
}

}  // namespace NS_ZARN
