// The targeting's debug pages and prints: the targeting system's page "Targeting" with
// the list's page "TargetSearchSys" (and the think's additions), the target bank's page
// "TargetBankMan" with its scheduler's page "Time Schedular", and the text the targeting
// system prints about its entries.
#include <cstdio>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/AiTarget/TargetBankManImpl.h"
#include "Source/AiTarget/TargetingSystem.h"
#include "Source/AiTarget/TargetingSystemOwner.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Game/Chr/ChrIns.h"
#include "Source/Game/Chr/PlayerIns.h"
#include "Source/Game/Chr/WorldChrManImp.h"

namespace NS_ZARN {

namespace {

constexpr tl_int32 kLine = 256;

// ---- the targeting system's page

const tl_wchar* const kDrawBitLabels[] = {
    u"Draw Top Enemy Target : %s",  u"Draw Searching Area : %s",        u"Draw Last Sight Pos : %s",
    u"Draw Last Target : %s",       u"Draw Low HP Friend Target : %s", u"Draw Near Corpse Pos : %s",
};

// Bit n of the flags: any left, right or confirm input flips it; the label shows it.
void UpdateDrawBit(TargetingSystemBase* t, const DbgMenuInput& input, tl_int32 bit) {
  if (input.flags & (DbgMenuInput::kIncrease | DbgMenuInput::kDecrease | DbgMenuInput::kDecide)) {
    t->debugFlags = static_cast<tl_uint16>(t->debugFlags ^ (1u << bit));
  }
}
void DrawDrawBit(TargetingSystemBase* t, DbgMenuDraw& draw, tl_int32 bit) {
  draw.PrintLineF(kDrawBitLabels[bit], DbgMenuBoolText(1, (t->debugFlags >> bit) & 1));
}

void DrawLadder(TargetingSystem* t, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"はしご中か:%d", t->GetOwner() && t->GetOwner()->IsOnLadder() ? 1 : 0);
}

// ---- the list's page

void UpdateListCommand(TargetList* list, const DbgMenuInput& input, tl_int32 which) {
  if (!(input.flags & DbgMenuInput::kDecide)) return;
  if (which == 0) {
    list->RemoveAll();
  } else {
    list->AdoptLocalPlayer();
  }
}
void DrawListCommand(TargetList*, DbgMenuDraw& draw, tl_int32 which) {
  draw.PrintLine(which == 0 ? u"Force Remove All Target[push enter]" : u"Force Add Local Player[push enter]");
}

// ---- the bank's pages

void UpdateBankList(TargetBankManImpl* bank, const DbgMenuInput& input, tl_int32) {
  if (input.flags & DbgMenuInput::kReset) {
    bank->StepDebugPage(TargetBankManImpl::kPageFirst);
  } else if (input.flags & DbgMenuInput::kIncrease) {
    bank->StepDebugPage(input.flags & DbgMenuInput::kWrapUp ? TargetBankManImpl::kPageNext
                                                            : TargetBankManImpl::kPageNextClamped);
  } else if (input.flags & DbgMenuInput::kDecrease) {
    bank->StepDebugPage(input.flags & DbgMenuInput::kWrapDown ? TargetBankManImpl::kPagePrevious
                                                              : TargetBankManImpl::kPagePreviousClamped);
  }
}
void DrawBankList(TargetBankManImpl* bank, DbgMenuDraw& draw, tl_int32) {
  const tl_int32 count = static_cast<tl_int32>(bank->GetCharacters().size());
  draw.PrintLineF(u"%d/%d Num:%d\n", bank->debugPageNumber, count / 10, count);
  if (count == 0) {
    draw.PrintLine(u"Empty");
    return;
  }
  for (tl_int32 i = bank->debugPageNumber * 10; i < count && i < bank->debugPageNumber * 10 + 10; ++i) {
    // A character's handle is its instance id in the manager's tables.
    const ChrIns* chr = bank->GetCharacters()[static_cast<std::size_t>(i)];
    draw.PrintLineF(u"ChrInsID:%d\n", chr ? chr->GetHandle() : -1);
  }
}

void DrawSlots(RefreshScheduler* s, DbgMenuDraw& draw, tl_int32) {
  for (tl_int32 k = 0; k < 20; ++k) {
    const tl_int32 slot = (s->GetCursor() + k) % RefreshScheduler::kSlots;
    draw.PrintLineF(u"Idx:%d = %d\n", slot, static_cast<tl_int32>(s->GetSlot(slot)));
  }
}

// ---- prints

void PrintEntry(const TargetInfo* info, const tl_wchar* prefix, TargetingPrintSink sink, void* context) {
  tl_wchar line[kLine];
  line[0] = 0;
  if (info) info->DebugText(line, kLine, prefix);
  sink(context, line);
}

}  // namespace

void TargetingSystemBase::BuildDebugMenu(DbgMenuNode* parent) {
  if (!parent || debugNode_) return;
  debugNode_ = AddDbgMenuStaticLabelNode(parent, u"Targeting");
  if (!debugNode_) return;
  for (tl_int32 bit = 0; bit < 6; ++bit) {
    AddDbgMenuCallbackItem<TargetingSystemBase>(debugNode_, this, &UpdateDrawBit, &DrawDrawBit, bit);
  }
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<4>(u"Request Flag Reupdate Target List : %s", &refreshRequest, 1));
  DbgMenuAddOwned(debugNode_,
                  NewDbgMenuTweaker_Bool<4>(u"Request Flag All Remove Target List : %s", &removeAllRequest, 1));
  list_.BuildDebugMenu(debugNode_);
}

void TargetingSystemBase::DebugPrint(TargetingPrintSink sink, void* context) const {
  if (!sink) return;
  sink(context, u"======音ターゲットリスト======");
  const struct {
    tl_int32 kind;
    const tl_wchar* name;
  } kSounds[] = {{kTargetNormalSound, u"NormalSound"}, {kTargetSoulCoin, u"SoulCoin"}, {kTargetHallucination, u"Hallucination"}};
  for (const auto& s : kSounds) PrintEntry(list_.FirstOfKind(s.kind), s.name, sink, context);
  const struct {
    tl_int32 bit, kind;
    const tl_wchar* title;
  } kSections[] = {{2, kTargetLastSightPos, u"======ラストサイトターゲット======"},
                   {4, kTargetLowHpFriend, u"======HP低い味方ターゲット======"},
                   {5, kTargetNearCorpsePos, u"======近い死体位置ターゲット======"}};
  for (const auto& s : kSections) {
    if (!((debugFlags >> s.bit) & 1)) continue;
    sink(context, s.title);
    PrintEntry(list_.FirstOfKind(s.kind), nullptr, sink, context);
  }
}

void TargetingSystem::BuildDebugMenu(DbgMenuNode* parent) {
  TargetingSystemBase::BuildDebugMenu(parent);
  DbgMenuItemNode* node = GetDebugMenuNode();
  if (!node) return;
  AddDbgMenuCallbackItem<TargetingSystem>(node, this, nullptr, &DrawLadder, 0);
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<4>(u"パリィタイミング有効領域描画 Draw Target Parry Timing Region %s",
                                                  &drawParryRegion, 1));
  AddDbgMenuTweaker<tl_float32>(node, &parryDistance, u"パリィタイミング有効距離 %.1f", 0.0f, 20.0f, 0.1f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(node, &parryAngle, u"パリィタイミング有効角度 %.1f", 0.0f, 90.0f, 0.1f, 0, 1.0f);
}

void TargetingSystem::DebugPrint(TargetingPrintSink sink, void* context) const {
  if (!sink) return;
  if (eventTarget.GetAccessor()) {
    sink(context, u"======イベントターゲットリスト======");
    PrintEntry(&eventTarget, nullptr, sink, context);
    sink(context, u"==================================");
  }
  tl_wchar line[kLine];
  TLFormatW(line, kLine, u"Total State : %S <Change : %S>", TargetStateName(totalState),
            totalState != previousTotalState ? u"O" : u"x");
  sink(context, line);
  TargetingSystemBase::DebugPrint(sink, context);
}

void TargetList::BuildDebugMenu(DbgMenuNode* parent) {
  DbgMenuItemNode* page = parent ? AddDbgMenuStaticLabelNode(parent, u"TargetSearchSys") : nullptr;
  if (!page) return;
  DbgMenuAddOwned(page, NewDbgMenuTweaker_Bool<4>(u"リスト内ターゲットへのライン描画 : %s", &drawLines, 1));
  DbgMenuAddOwned(page, NewDbgMenuTweaker_Bool<4>(u"リスト内ターゲットへのテキスト描画 : %s", &drawTexts, 1));
  AddDbgMenuCallbackItem<TargetList>(page, this, &UpdateListCommand, &DrawListCommand, 0);
  AddDbgMenuCallbackItem<TargetList>(page, this, &UpdateListCommand, &DrawListCommand, 1);
}

bool TargetList::AdoptLocalPlayer() {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  return AdoptEnemy(man ? static_cast<const ChrIns*>(man->localPlayer) : nullptr);
}

void TargetBankManImpl::BuildDebugPage(DbgMenuNode* parent) {
  if (!parent || debugNode_) return;
  debugNode_ = AddDbgMenuStaticLabelNode(parent, u"TargetBankMan");
  if (!debugNode_) return;
  AddDbgMenuTweaker<tl_float32>(debugNode_, &rebuildInterval, u"ターゲット一覧更新頻度:%.3f", 0.0f, 10.0f, 0.1f, 0, 1.0f);
  DbgMenuAddOwned(debugNode_, new DbgMenuStaticValLabel<tl_float32>(u"現在の更新時間:%.3f", &sinceRebuild));
  AddDbgMenuCallbackItem<TargetBankManImpl>(debugNode_, this, &UpdateBankList, &DrawBankList, 0);
  RefreshScheduler& s = scheduler_;
  s.debugNode = AddDbgMenuStaticLabelNode(debugNode_, u"Time Schedular");
  if (!s.debugNode) return;
  DbgMenuAddOwned(s.debugNode, NewDbgMenuTweakerUChar(&s.maxPerSlot, u"Max Reserve Size : %d", 1, 100, 1.0f));
  DbgMenuAddOwned(s.debugNode, NewDbgMenuTweaker_Bool<4>(u"Disable System : %s", &s.disabled, 1));
  AddDbgMenuCallbackItem<RefreshScheduler>(s.debugNode, &s, nullptr, &DrawSlots, 0);
}

void TargetBankManImpl::RemoveDebugPage() {
  scheduler_.debugNode = nullptr;  // goes with the bank's page
  if (debugNode_) DbgMenuRemoveOwned(debugNode_);
  debugNode_ = nullptr;
}

void TargetBankManImpl::StepDebugPage(tl_int32 command) {
  const tl_int32 last = static_cast<tl_int32>(characters_.size()) / 10;
  tl_int32& page = debugPageNumber;
  switch (command) {
    case kPageNext: page = page >= last ? 0 : page + 1; break;
    case kPagePrevious: page = page <= 0 ? last : page - 1; break;
    case kPageNextClamped: page = page >= last ? last : page + 1; break;
    case kPagePreviousClamped: page = page <= 0 ? 0 : page - 1; break;
    default: page = 0; break;
  }
}

}  // namespace NS_ZARN
