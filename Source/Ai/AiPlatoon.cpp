// Platoons and the block's platoon manager (AiPlatoon.h).
#include "Source/Ai/AiPlatoon.h"

#include <algorithm>
#include <new>
#include <random>

#include "ClassLibrary/Core/System/TLDateTime.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Ai/AiThink.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"

namespace NS_ZARN {

namespace {

// Read at the moment a platoon is made, so installing another maker leaves existing platoons as
// they are.
AiPlatoonMaker g_platoonMaker = nullptr;

constexpr tl_int32 kPerPage = 10;

void RequestTest(AiPlatoonBase* platoon, tl_int32) { platoon->RequestRandomStates(); }
void ResetSoundTargetPos(AiPlatoonBase*, tl_int32) {}  // offered, but does nothing

void DrawPlatoon(AiPlatoonBase* platoon, DbgMenuDraw& draw, tl_int32) {
  tl_wchar text[1024];
  platoon->DebugText(text, 1024);
  draw.PrintLine(text);
}

void StepPage(AiPlatoonMan* man, const DbgMenuInput& input, tl_int32) {
  // The last page's index, as pages count from 0: 25 platoons give 25 / 10 = 2, so stepping up
  // from page 2 wraps to 0 and stepping down from 0 goes to 2.
  const tl_int32 last = static_cast<tl_int32>(man->GetPlatoons().size()) / kPerPage;
  // When several flags come together, reset wins over increase and increase over decrease.
  if (input.flags & DbgMenuInput::kReset) man->debugPage = 0;
  else if (input.flags & DbgMenuInput::kIncrease) man->debugPage = man->debugPage >= last ? 0 : man->debugPage + 1;
  else if (input.flags & DbgMenuInput::kDecrease) man->debugPage = man->debugPage <= 0 ? last : man->debugPage - 1;
}

void DrawPage(AiPlatoonMan* man, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"現在のページ[%d]", man->debugPage);
  tl_wchar text[4096];
  man->DebugText(text, 4096);
  draw.PrintLine(text);
}

}  // namespace

void SetAiPlatoonMaker(AiPlatoonMaker maker) { g_platoonMaker = maker; }

// ---- the platoon

AiPlatoonBase::~AiPlatoonBase() { DeleteDebugPage(); }

const AiPlatoonBase::Member* AiPlatoonBase::FindMember(const AiThink* think) const {
  for (const Member& m : members_)
    if (m.think == think) return &m;
  return nullptr;
}

bool AiPlatoonBase::AddMember(AiThink* think) {
  // Refusing a duplicate keeps one entry per think, which lets the searches here stop at the first
  // match.
  if (!think || FindMember(think)) return false;
  Member m;
  m.think = think;
  // Taken before the insertion, so the first member gets 0. If members 0, 1 and 2 lose member 0,
  // the next to join gets 2 as well: the think pointer identifies a member, the number does not.
  m.number = static_cast<tl_uint8>(members_.size());
  try {
    // The vector may fail to grow; the list is then unchanged and the failure becomes a plain
    // false.
    members_.push_back(m);
  } catch (...) {
    return false;
  }
  return true;
}

tl_int32 AiPlatoonBase::RemoveMember(AiThink* think) {
  // A null think matches no entry, since AddMember refuses null; Join uses that to clear away an
  // empty platoon through Leave.
  auto at = std::find_if(members_.begin(), members_.end(), [think](const Member& m) { return m.think == think; });
  if (at != members_.end()) members_.erase(at);
  return GetMemberCount();
}

bool AiPlatoonBase::RequestState(AiThink* think, tl_int32 state) {
  for (Member& m : members_) {
    if (m.think != think) continue;
    // The latest request replaces an earlier one of the same frame, even a higher one: asking for
    // 4 and then 1 leaves 1.
    m.requested = static_cast<tl_int8>(state);
    return true;
  }
  return false;
}

void AiPlatoonBase::AggregateState() {
  if (members_.empty()) return;
  // Starting from the current state is what keeps it from falling. State 1 with requests 0, 3 and
  // 2 becomes 3, and a following frame without requests leaves it at 3.
  tl_int8 top = state_;
  for (Member& m : members_) {
    top = std::max(top, m.requested);
    // Reset so that a request counts for one aggregation and has to be made again in the next
    // frame.
    m.requested = 0;
  }
  state_ = top;
}

const tl_wchar* AiPlatoonBase::StateName(tl_int32 state) {
  static const tl_wchar* const kNames[] = {u"通常", u"警戒", u"発見", u"応答", u"戦闘"};
  return state >= 0 && state <= 4 ? kNames[state] : kNames[0];
}

void AiPlatoonBase::RequestRandomStates() {
  std::mt19937 generator(static_cast<std::mt19937::result_type>(TLDateTime::GetLocalNow().GetTicks()));
  std::uniform_int_distribution<tl_int32> pick(1, 4);
  // Both ends of the range can be drawn. The picks are ordinary requests, so the platoon's state
  // changes at the next AggregateState, not here.
  for (Member& m : members_) m.requested = static_cast<tl_int8>(pick(generator));
}

void AiPlatoonBase::BuildDebugPage(DbgMenuNode* parent) {
  if (debugNode_ || !parent) return;
  debugNode_ = AddDbgMenuStaticLabelNode(parent, u"Platoon");
  if (!debugNode_) return;
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<4>(u"Draw Visual Platoon : %s", &drawVisualPlatoon, 1));
  DbgMenuAddOwned(debugNode_, new DbgMenuCbLabel<AiPlatoonBase, tl_int32>(u"Platoon state request test[push enter]",
                                                                           this, &RequestTest, 0));
  DbgMenuAddOwned(debugNode_, new DbgMenuCbLabel<AiPlatoonBase, tl_int32>(u"Reset Sound Target Pos[push enter]", this,
                                                                           &ResetSoundTargetPos, 0));
  AddDbgMenuCallbackItem<AiPlatoonBase>(debugNode_, this, nullptr, &DrawPlatoon, 0);
}

void AiPlatoonBase::DeleteDebugPage() { DbgMenuRemoveOwned(debugNode_); }

void AiPlatoonBase::DebugText(tl_wchar* out, tl_int32 capacity) const {
  if (!out || capacity <= 0) return;
  out[0] = 0;
  tl_int32 used = TLFormatW(out, capacity, u"[ID:%04d][NumMember:%03d][State:%s]\n", id_, GetMemberCount(),
                            StateName(state_));
  for (const Member& m : members_) {
    // Checked before the buffer is advanced: a negative length, or one that leaves room for no
    // more than the terminator, ends the list instead of giving a bad pointer or size.
    if (used < 0 || used >= capacity - 1) break;
    const tl_int32 n = TLFormatW(out + used, capacity - used, u"[handle:%p][memberId:%d][reqState:%s]\n",
                                 static_cast<const void*>(m.think), static_cast<tl_int32>(m.number),
                                 StateName(m.requested));
    if (n < 0) break;
    used += n;
  }
}

// ---- the manager

AiPlatoonMan::~AiPlatoonMan() {
  // The debug items hold pointers to the platoons and to this manager, so they go while those
  // objects still exist.
  DeleteDebugPage();
  for (AiPlatoonBase* platoon : platoons_) {
    for (const AiPlatoonBase::Member& m : platoon->GetMembers())
      if (m.think && m.think->platoon == platoon) m.think->platoon = nullptr;
    delete platoon;
  }
}

AiPlatoonBase* AiPlatoonMan::Find(tl_int32 id) const {
  for (AiPlatoonBase* platoon : platoons_)
    if (platoon->GetId() == id) return platoon;
  return nullptr;
}

// Neither Join nor Leave writes think->platoon. The caller keeps that field in step, above all
// after Leave, which may have deleted the platoon.
AiPlatoonBase* AiPlatoonMan::Join(AiThink* think, tl_int32 worldBlockIndex, tl_int32 id) {
  if (!think || id <= 0) return nullptr;
  AiPlatoonBase* platoon = Find(id);
  if (!platoon) {
    // The manager owns the result in both cases and frees it with delete, so an installed maker
    // has to return an object made with new, or null.
    platoon = g_platoonMaker ? g_platoonMaker(worldBlockIndex, id)
                             : new (std::nothrow) AiPlatoonBase(worldBlockIndex, id);
    if (!platoon) return nullptr;
    try {
      platoons_.push_back(platoon);
    } catch (...) {
      // Not in the list yet, so nothing else would free it.
      delete platoon;
      return nullptr;
    }
    // Does nothing while the manager has no page; the manager's BuildDebugPage later gives such
    // platoons theirs.
    platoon->BuildDebugPage(debugParent_);
  }
  // AddMember answers false both for a present member and for a failed insertion. The second
  // search separates them: joining again returns the platoon, a real failure returns null.
  if (!platoon->AddMember(think) && !platoon->FindMember(think)) {
    // A platoon made just now for this think would stay behind without members; Leave with a null
    // think removes nobody, finds the count at 0 and deletes it.
    if (platoon->GetMemberCount() == 0) Leave(nullptr, platoon);
    return nullptr;
  }
  return platoon;
}

void AiPlatoonMan::Leave(AiThink* think, AiPlatoonBase* platoon) {
  // The pointer is looked up in the list before it is followed, so a null or unlisted platoon is
  // ignored.
  auto at = std::find(platoons_.begin(), platoons_.end(), platoon);
  if (at == platoons_.end()) return;
  if (platoon->RemoveMember(think) > 0) return;
  // Erased before the delete, so the list does not hold a dangling pointer.
  platoons_.erase(at);
  delete platoon;
}

void AiPlatoonMan::Update() {
  for (AiPlatoonBase* platoon : platoons_) platoon->Update();
}

void AiPlatoonMan::BuildDebugPage(DbgMenuNode* parent) {
  if (debugNode_ || !parent) return;
  debugNode_ = AddDbgMenuStaticLabelNode(parent, u"AiPlatoonMan");
  if (!debugNode_) return;
  debugParent_ = debugNode_;
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<4>(u"Disable Platoon : %s", &disablePlatoon, 1));
  AddDbgMenuCallbackItem<AiPlatoonMan>(debugNode_, this, &StepPage, &DrawPage, 0);
  // Platoons that joined before the page existed get their pages now.
  for (AiPlatoonBase* platoon : platoons_) platoon->BuildDebugPage(debugParent_);
}

void AiPlatoonMan::DeleteDebugPage() {
  // The platoons' nodes hang under the manager's node, so they go first. Clearing debugParent_
  // then keeps platoons made later from building under a node that is gone.
  for (AiPlatoonBase* platoon : platoons_) platoon->DeleteDebugPage();
  debugParent_ = nullptr;
  DbgMenuRemoveOwned(debugNode_);
}

void AiPlatoonMan::DebugText(tl_wchar* out, tl_int32 capacity) const {
  if (!out || capacity <= 0) return;
  out[0] = 0;
  tl_int32 used = 0;
  // A negative page counts as 0, because converting it to the unsigned index would give a huge
  // number. Page 2 starts at 20 and shows indexes 20 to 29.
  const size_t first = static_cast<size_t>(std::max(debugPage, 0)) * kPerPage;
  for (size_t i = first; i < platoons_.size() && i < first + kPerPage; ++i) {
    if (used >= capacity - 1) break;
    // The platoon's DebugText returns no length, so the loop after it walks to the terminator to
    // find where the next text goes.
    platoons_[i]->DebugText(out + used, capacity - used);
    while (used < capacity - 1 && out[used]) ++used;
  }
}

}  // namespace NS_ZARN
