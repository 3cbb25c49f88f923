// The targeting's debug pages, prints and drawing: the targeting system's page "Targeting"
// with the list's page "TargetSearchSys" (and the think's additions), the target bank's
// page "TargetBankMan" with its scheduler's page "Time Schedular", the text the targeting
// system prints about its entries and the lines and capsules it draws.
#include <cmath>
#include <cstdio>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/AiTarget/TargetBankManImpl.h"
#include "Source/AiTarget/TargetingSystem.h"
#include "Source/AiTarget/TargetingSystemOwner.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Chr/ChrDebugDraw.h"
#include "Source/Havok/QVHKPlusGraphics.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"

namespace NS_ZARN {

namespace {

// Both line buffers have this many characters, and DebugText and TLFormatW receive the same number
// as their limit, so buffer and limit change together here.
constexpr tl_int32 kLine = 256;

// ---- the targeting system's page

const tl_wchar* const kDrawBitLabels[] = {
    u"Draw Top Enemy Target : %s",  u"Draw Searching Area : %s",        u"Draw Last Sight Pos : %s",
    u"Draw Last Target : %s",       u"Draw Low HP Friend Target : %s", u"Draw Near Corpse Pos : %s",
};

// Bit n of the flags: any left, right or confirm input flips it; the label shows it.
void UpdateDrawBit(TargetingSystemBase* t, const DbgMenuInput& input, tl_int32 bit) {
  if (input.flags & (DbgMenuInput::kIncrease | DbgMenuInput::kDecrease | DbgMenuInput::kDecide)) {
    // The exclusive or touches this one bit: debugFlags 0x05 with bit 2 becomes 0x01, and a second
    // input brings 0x05 back.
    t->debugFlags = static_cast<tl_uint16>(t->debugFlags ^ (1u << bit));
  }
}
void DrawDrawBit(TargetingSystemBase* t, DbgMenuDraw& draw, tl_int32 bit) {
  // Label and flag share one index, so the order of kDrawBitLabels fixes what the bits mean. A
  // label inserted in the middle would shift the later switches away from the bits that DebugDraw
  // and DebugPrint test.
  draw.PrintLineF(kDrawBitLabels[bit], DbgMenuBoolText(1, (t->debugFlags >> bit) & 1));
}

void DrawLadder(TargetingSystem* t, DbgMenuDraw& draw, tl_int32) {
  // A missing owner shows 0, the same as an owner that is off the ladder.
  draw.PrintLineF(u"はしご中か:%d", t->GetOwner() && t->GetOwner()->IsOnLadder() ? 1 : 0);
}

// ---- the list's page

void UpdateListCommand(TargetList* list, const DbgMenuInput& input, tl_int32 which) {
  // Left and right inputs do nothing here, unlike on the flag items, so that browsing cannot empty
  // the list by accident.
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
  // At most one step is taken per call: reset wins over increase, and increase over decrease. The
  // wrap flags choose between stepping round at the ends and stopping there.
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
  // Pages count from 0. With 25 characters the second number is 2, and page 2 lists the indices 20
  // to 24.
  draw.PrintLineF(u"%d/%d Num:%d\n", bank->debugPageNumber, count / 10, count);
  if (count == 0) {
    draw.PrintLine(u"Empty");
    return;
  }
  // The page number stays while characters come and go. The test against count therefore also
  // covers a page that now lies past the end, which lists nothing.
  for (tl_int32 i = bank->debugPageNumber * 10; i < count && i < bank->debugPageNumber * 10 + 10; ++i) {
    // A character's handle is its instance id in the manager's tables.
    const ChrIns* chr = bank->GetCharacters()[static_cast<std::size_t>(i)];
    draw.PrintLineF(u"ChrInsID:%d\n", chr ? chr->GetHandle() : -1);
  }
}

void DrawSlots(RefreshScheduler* s, DbgMenuDraw& draw, tl_int32) {
  for (tl_int32 k = 0; k < 20; ++k) {
    // The listing starts at the cursor and the modulo carries it over the end of the ring: with
    // the cursor on the last slot, the second line is slot 0.
    const tl_int32 slot = (s->GetCursor() + k) % RefreshScheduler::kSlots;
    draw.PrintLineF(u"Idx:%d = %d\n", slot, static_cast<tl_int32>(s->GetSlot(slot)));
  }
}

// ---- drawing

const tl_float32 kRecordColour[4] = {0.945f, 0.411f, 0.101f, 1.0f};
const tl_float32 kSightColour[4] = {0.2f, 0.8f, 0.2f, 1.0f};
const tl_float32 kParryColour[4] = {1.0f, 1.0f, 0.0f, 1.0f};
constexpr tl_float32 kDrawRadiansPerDegree = 0.017453292f;

// The parameter is a reference to an array of exactly four floats, so an array of another length
// does not compile. Callers set the colour once ahead of a group of lines.
void DrawColour(EzDraw* ez, const tl_float32 (&c)[4]) { ez->GetState()->SetColors(c, c); }

// The point at `distance` from p in the horizontal direction of heading `yaw` (a heading
// of 0 looks along -z, as the owners' rotations do).
Vec4 DrawAlong(const Vec4& p, tl_float32 yaw, tl_float32 distance) {
  // A growing heading turns towards -x: with yaw at 90 degrees and distance 2 the point is (p.x -
  // 2, p.y, p.z). The height stays that of p, so a caller that wants a tilted line changes y
  // afterwards.
  return Vec4{p.x - std::sin(yaw) * distance, p.y, p.z - std::cos(yaw) * distance, 1.0f};
}

// The heading of a facing vector.
tl_float32 DrawHeadingOf(const Vec4& f) { return std::atan2(-f.x, -f.z); }

// The owner's field of view: the horizontal edges at the half-angle, the arc between them
// in chords of 10 degrees at most, and the two vertical edges straight ahead.
void DrawFieldOfView(EzDraw* ez, const TargetingSystemOwner& owner) {
  const Vec4 p = owner.GetPosition();
  const Vec4 eye{p.x, p.y + owner.GetEyeHeight(), p.z, 1.0f};
  // The body radius is added as in SenseTest. The candidate's own radius and sight multiplier are
  // not known here, so the drawn edge is the limit for a candidate of radius 0 and multiplier 1.
  const tl_float32 reach = static_cast<tl_float32>(owner.ThinkU16(npcthink::kEyeDistance)) + owner.GetBodyRadius();
  // The parameter counts whole degrees from straight ahead to one edge, so 45 gives a view 90
  // degrees wide.
  const tl_float32 h = static_cast<tl_float32>(owner.ThinkU8(npcthink::kSightHorizontalHalfAngle)) * kDrawRadiansPerDegree;
  const tl_float32 v = static_cast<tl_float32>(owner.ThinkU8(npcthink::kSightVerticalHalfAngle)) * kDrawRadiansPerDegree;
  // DrawHeadingOf undoes DrawAlong: forward (0, 0, -1) gives heading 0, and forward (-1, 0, 0)
  // gives 90 degrees, which DrawAlong sends to -x again.
  const tl_float32 yaw = DrawHeadingOf(owner.GetForward());
  DrawColour(ez, kSightColour);
  ez->DrawLine(eye, DrawAlong(eye, yaw - h, reach));
  ez->DrawLine(eye, DrawAlong(eye, yaw + h, reach));
  // A half-angle of 42 degrees spans 84, which gives 1 + 8 = 9 chords of about 9.3 degrees. The
  // added one also keeps the divisions below from dividing by zero when the half-angle is 0.
  const tl_int32 chords = 1 + static_cast<tl_int32>(2.0f * h / (10.0f * kDrawRadiansPerDegree));
  for (tl_int32 i = 0; i < chords && i < 36; ++i) {
    const tl_float32 a0 = yaw - h + 2.0f * h * static_cast<tl_float32>(i) / static_cast<tl_float32>(chords);
    const tl_float32 a1 = yaw - h + 2.0f * h * static_cast<tl_float32>(i + 1) / static_cast<tl_float32>(chords);
    ez->DrawLine(DrawAlong(eye, a0, reach), DrawAlong(eye, a1, reach));
  }
  for (tl_float32 s : {-1.0f, 1.0f}) {
    // Horizontal part reach * cos(v) and vertical part reach * sin(v) keep the tilted edge at
    // length reach. For reach 10 and 30 degrees the ends lie 8.66 ahead and 5 above or below the
    // eye.
    Vec4 q = DrawAlong(eye, yaw, reach * std::cos(v));
    q.y += s * reach * std::sin(v);
    ez->DrawLine(eye, q);
  }
}

// ---- prints

void PrintEntry(const TargetInfo* info, const tl_wchar* prefix, TargetingPrintSink sink, void* context) {
  tl_wchar line[kLine];
  // The sink is called even when info is null, so the buffer has to hold a valid empty string by
  // then. A kind without an entry thus prints its empty line.
  line[0] = 0;
  if (info) info->DebugText(line, kLine, prefix);
  sink(context, line);
}

}  // namespace

void TargetingSystemBase::BuildDebugMenu(DbgMenuNode* parent) {
  // A set debugNode_ marks the page as built, so a repeated call adds nothing. The items below
  // work on this object and its fields by address, which means the page has to go before the
  // object does.
  if (!parent || debugNode_) return;
  debugNode_ = AddDbgMenuStaticLabelNode(parent, u"Targeting");
  if (!debugNode_) return;
  // The count matches kDrawBitLabels, and the bit given to an item comes back to both callbacks as
  // their last argument.
  for (tl_int32 bit = 0; bit < 6; ++bit) {
    AddDbgMenuCallbackItem<TargetingSystemBase>(debugNode_, this, &UpdateDrawBit, &DrawDrawBit, bit);
  }
  // The two tweakers write straight into the request fields that Update reads. A requested rebuild
  // ignores the timer but still waits while an enemy is locked or the owner cannot search, and the
  // request stays set until then.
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
  // The three sound kinds print whatever debugFlags holds. The sections further down depend on
  // their bits.
  for (const auto& s : kSounds) PrintEntry(list_.FirstOfKind(s.kind), s.name, sink, context);
  const struct {
    tl_int32 bit, kind;
    const tl_wchar* title;
  } kSections[] = {{2, kTargetLastSightPos, u"======ラストサイトターゲット======"},
                   {4, kTargetLowHpFriend, u"======HP低い味方ターゲット======"},
                   {5, kTargetNearCorpsePos, u"======近い死体位置ターゲット======"}};
  for (const auto& s : kSections) {
    // These are bit numbers, while DebugDraw uses masks: 2, 4 and 5 here are 0x04, 0x10 and 0x20
    // there. One switch therefore turns on both the text and the shape of an entry, and the two
    // tables have to agree.
    if (!((debugFlags >> s.bit) & 1)) continue;
    sink(context, s.title);
    PrintEntry(list_.FirstOfKind(s.kind), nullptr, sink, context);
  }
}

void TargetingSystemBase::DebugDraw(EzDraw* ez) const {
  if (!ez || !owner_) return;
  const Vec4 from = owner_->GetPosition();
  if (debugFlags & 0x01) {
    if (const TargetInfo* top = list_.TopEnemy()) top->DebugDraw(ez, from);
  }
  if (debugFlags & 0x02) DrawFieldOfView(ez, *owner_);
  const struct {
    tl_uint16 bit;
    tl_int32 kind;
  } kEntries[] = {{0x04, kTargetLastSightPos}, {0x10, kTargetLowHpFriend}, {0x20, kTargetNearCorpsePos}};
  for (const auto& e : kEntries) {
    if (!(debugFlags & e.bit)) continue;
    if (const TargetInfo* info = list_.FirstOfKind(e.kind)) info->DebugDraw(ez, from);
  }
  // The list's own switch is independent of debugFlags, so its lines can appear with all the bits
  // off.
  if (list_.drawLines) list_.DebugDrawLines(ez);
}

void TargetingSystem::DebugDraw(EzDraw* ez) const {
  TargetingSystemBase::DebugDraw(ez);
  // The base has made its own checks by now, so this return skips the parry region alone.
  if (!ez || !owner_ || !drawParryRegion) return;
  const Vec4 p = owner_->GetPosition();
  const tl_float32 yaw = DrawHeadingOf(owner_->GetForward());
  DrawColour(ez, kParryColour);
  // The angle counts degrees to one side, so 30 draws a region 60 degrees wide. CheckParryTiming
  // measures its angle in space and not on the ground, so an attacker much higher or lower than
  // the owner can fail although it stands between the two lines.
  ez->DrawLine(p, DrawAlong(p, yaw + parryAngle * kDrawRadiansPerDegree, parryDistance));
  ez->DrawLine(p, DrawAlong(p, yaw - parryAngle * kDrawRadiansPerDegree, parryDistance));
}

void TargetInfo::DebugDraw(EzDraw* ez, const Vec4& ownerPosition) const {
  const ITargetCharaAccessor* a = GetAccessor();
  DbgDrawCapsuleSink* sink = GetEzDrawCapsuleSink(ez);
  // An accessor may exist and still no longer be valid, so both are tested before its position is
  // read.
  if (!a || !a->IsValid() || !sink) return;
  Vec4 at{0.0f, 0.0f, 0.0f, 0.0f};
  a->GetPosition(&at);
  DrawColour(ez, kRecordColour);
  DbgDrawShapeBetweenPoints(hkVector4(at.x, at.y, at.z, 0.0f),
                            hkVector4(ownerPosition.x, ownerPosition.y, ownerPosition.z, 0.0f), sink, 0.3f);
}

void TargetList::DebugDrawLines(EzDraw* ez) const {
  if (!ez) return;
  // A list without an owner draws its lines from the world's origin.
  const Vec4 from = owner_ ? owner_->GetPosition() : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  DrawColour(ez, kRecordColour);
  for (const TargetEntry* e = head_; e; e = e->next) {
    const tl_int32 kind = e->Kind();
    // The marker comes before the accessor test because its place and direction live in the entry
    // itself and not in the target record.
    if (kind == kTargetMarker) {
      const Vec4& m = e->markerPos;
      // The direction is added unscaled, so its length is the length of the line: from (1, 0, 0)
      // with direction (0, 0, 2) it ends at (1, 0, 2).
      ez->DrawLine(m, Vec4{m.x + e->markerDir.x, m.y + e->markerDir.y, m.z + e->markerDir.z, 1.0f});
      continue;
    }
    // SoulCoin, Hallucination, LastTarget, LowHpFriend and NearCorpsePos entries get no line here.
    if (kind != kTargetEnemy && kind != kTargetFriend && kind != kTargetNormalSound && kind != kTargetLastSightPos) continue;
    const ITargetCharaAccessor* a = e->info.GetAccessor();
    if (!a || !a->IsValid()) continue;
    Vec4 at{0.0f, 0.0f, 0.0f, 0.0f};
    a->GetPosition(&at);
    ez->DrawLine(from, at);
  }
}

void TargetingSystem::BuildDebugMenu(DbgMenuNode* parent) {
  TargetingSystemBase::BuildDebugMenu(parent);
  // The additions hang under the page the base has just built, so the base call has to come first.
  // With no page there is nothing to attach them to.
  DbgMenuItemNode* node = GetDebugMenuNode();
  if (!node) return;
  // A null update callback makes this a line that shows a value and takes no input.
  AddDbgMenuCallbackItem<TargetingSystem>(node, this, nullptr, &DrawLadder, 0);
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<4>(u"パリィタイミング有効領域描画 Draw Target Parry Timing Region %s",
                                                  &drawParryRegion, 1));
  AddDbgMenuTweaker<tl_float32>(node, &parryDistance, u"パリィタイミング有効距離 %.1f", 0.0f, 20.0f, 0.1f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(node, &parryAngle, u"パリィタイミング有効角度 %.1f", 0.0f, 90.0f, 0.1f, 0, 1.0f);
}

void TargetingSystem::DebugPrint(TargetingPrintSink sink, void* context) const {
  if (!sink) return;
  // The raw accessor is tested here and not GetEventTarget, so an event target whose accessor has
  // turned invalid is still printed.
  if (eventTarget.GetAccessor()) {
    sink(context, u"======イベントターゲットリスト======");
    PrintEntry(&eventTarget, nullptr, sink, context);
    sink(context, u"==================================");
  }
  tl_wchar line[kLine];
  // O stands for a state that differs from the previous one. Update moves the previous state along
  // with each new one, so the mark normally lasts from one update to the next.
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
  // One pair of callbacks serves both commands: the last argument picks label and action, 0 for
  // emptying the list and 1 for adopting the local player.
  AddDbgMenuCallbackItem<TargetList>(page, this, &UpdateListCommand, &DrawListCommand, 0);
  AddDbgMenuCallbackItem<TargetList>(page, this, &UpdateListCommand, &DrawListCommand, 1);
}

bool TargetList::AdoptLocalPlayer() {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  // Without a world manager, or before there is a local player, null goes on to AdoptEnemy, so
  // null has to stay an accepted argument there.
  return AdoptEnemy(man ? static_cast<const ChrIns*>(man->localPlayer) : nullptr);
}

void TargetBankManImpl::BuildDebugPage(DbgMenuNode* parent) {
  // As with the targeting page, the node is the mark that the page exists; RemoveDebugPage clears
  // it, after which the page can be built again.
  if (!parent || debugNode_) return;
  debugNode_ = AddDbgMenuStaticLabelNode(parent, u"TargetBankMan");
  if (!debugNode_) return;
  AddDbgMenuTweaker<tl_float32>(debugNode_, &rebuildInterval, u"ターゲット一覧更新頻度:%.3f", 0.0f, 10.0f, 0.1f, 0, 1.0f);
  DbgMenuAddOwned(debugNode_, new DbgMenuStaticValLabel<tl_float32>(u"現在の更新時間:%.3f", &sinceRebuild));
  AddDbgMenuCallbackItem<TargetBankManImpl>(debugNode_, this, &UpdateBankList, &DrawBankList, 0);
  RefreshScheduler& s = scheduler_;
  s.debugNode = AddDbgMenuStaticLabelNode(debugNode_, u"Time Schedular");
  // If the scheduler's node cannot be made, the bank's page stays with the items added so far.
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
  // The index of the last page: 25 characters give 2.
  const tl_int32 last = static_cast<tl_int32>(characters_.size()) / 10;
  tl_int32& page = debugPageNumber;
  switch (command) {
    // From page 2 of 2 this goes round to 0, while the clamped step stays on 2. Testing with >=
    // also brings back a page left beyond the end after characters have gone: page 5 with last 2
    // becomes 0 here and 2 in the clamped step.
    case kPageNext: page = page >= last ? 0 : page + 1; break;
    case kPagePrevious: page = page <= 0 ? last : page - 1; break;
    case kPageNextClamped: page = page >= last ? last : page + 1; break;
    case kPagePreviousClamped: page = page <= 0 ? 0 : page - 1; break;
    // kPageFirst has no case of its own and lands here, as an unknown command would.
    default: page = 0; break;
  }
}

}  // namespace NS_ZARN
