// The debug pages of the world's online databases under the online manager's page: their
// settings as tweakers, and one line per held record (the first 16 of each list).
#include <cstdio>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Net/ZarnNetBloodMessageDb.h"
#include "Source/Net/ZarnNetBonfireDb.h"
#include "Source/Net/ZarnNetDbIfMan.h"
#include "Source/Net/ZarnNetItemVagrantDb.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetResonanceMagicDb.h"
#include "Source/Net/ZarnNetSpiritualStatueDb.h"

namespace NS_ZARN {

namespace {

// Rows are made once and in a fixed number; a row whose index has no record draws nothing, so the
// lists may grow and shrink under a standing page.
constexpr tl_int32 kLines = 16;

// A 16-byte player id as text (17 units).
struct IdText {
  // The text lives inside the object, so the draw functions keep it as a local until the print
  // call has read it.
  explicit IdText(const tl_uint8 id[16]) { ZarnNetManImp::NetIdToWide(id, text); }
  tl_wchar text[17];
};

// A map id as its area, block and the rest: "m10_00_00_00".
struct MapText {
  // Each part is one byte of the id, the highest first: 0x0A010000 becomes "m10_01_00_00", and the
  // any-map value 0x63636363 of the statues becomes "m99_99_99_99".
  explicit MapText(tl_uint32 id) {
    char narrow[24];
    // The longest result, "m255_255_255_255", has 16 characters and fits the buffer with its
    // terminator.
    std::snprintf(narrow, sizeof narrow, "m%02u_%02u_%02u_%02u", id >> 24, (id >> 16) & 0xFF, (id >> 8) & 0xFF,
                  id & 0xFF);
    int i = 0;
    // The characters are plain ASCII, so widening them one by one is enough. Stopping at 23 leaves
    // room for the terminator.
    for (; narrow[i] && i < 23; ++i) text[i] = static_cast<tl_wchar>(narrow[i]);
    text[i] = 0;
  }
  tl_wchar text[24];
};

// Circle for true, cross for false, as used in the bonfire and vagrant lines.
const tl_wchar* YesNoMark(bool on) { return on ? u"○" : u"×"; }

// The row number reaches `draw` as its last argument. The null in place of an update function
// makes the rows display-only.
template <class Db, class Fn>
void AddLines(DbgMenuNode* node, Db* db, Fn draw) {
  for (tl_int32 i = 0; i < kLines; ++i) AddDbgMenuCallbackItem<Db>(node, db, nullptr, draw, i);
}

// The tweaker edits the value in place through its address, so the value must outlive the page. T
// is used for the value and its bounds alike, which is why calls name it explicitly.
template <class T>
void AddTweaker(DbgMenuNode* node, T* value, const tl_wchar* label, T minimum, T maximum, T step) {
  if (auto* tweaker = NewDbgMenuTweaker<T>(value, label, minimum, maximum, step, 0, 1.0f)) {
    // Once added, the entry belongs to the node; only a refused one is deleted here.
    if (!node->AddChild(tweaker, true)) DbgMenuDeleteEntry(tweaker);
  }
}

// ---- written messages

void DrawMessageCounts(ZarnNetBloodMessageDb* db, DbgMenuDraw& draw, tl_int32) {
  // These totals cover the whole lists, while the rows beneath stop at 16.
  draw.PrintLineF(u"血文字:%d 自分:%d 既読:%d 受信:%d 配置:%d", db->GetItemCount(), db->GetOwnCount(),
                  db->GetReadCount(), db->receivedCount, db->placedCount);
}

void DrawMessageItem(ZarnNetBloodMessageDb* db, DbgMenuDraw& draw, tl_int32 i) {
  const ZarnNetBloodMessageDbItem* item = db->GetItem(i);
  if (!item) return;
  const BloodMessageRecord& r = item->record;
  const IdText author(r.author);
  const MapText map(r.mapBlockId);
  // The four digits after the lifetime are bits 0, 3, 4 and 5 of the flags, in that order: flags
  // of 9 print as 1100.
  const tl_uint32 f = item->flags;
  draw.PrintLineF(u"%s %08X:%08X %s<%0.1f[sec]> %d%d%d%d 本文:%d 挿入:%d 好評:%d 悪評:%d", author.text, r.serialHigh,
                  r.serialLow, map.text, item->lifetime, (f & 1u) ? 1 : 0, (f & 8u) ? 1 : 0, (f & 16u) ? 1 : 0,
                  (f & 32u) ? 1 : 0, r.bodyId, r.insertId, r.good, r.bad);
}

void DrawOwnMessage(ZarnNetBloodMessageDb* db, DbgMenuDraw& draw, tl_int32 i) {
  // Reads the list of own messages, which is separate from GetItem's and has its own indices, so
  // the same row number means different records in the two lists.
  const MyBloodMessageRequest* own = db->GetOwn(i);
  if (!own) return;
  const BloodMessageRecord& r = own->record;
  const MapText map(r.mapBlockId);
  draw.PrintLineF(u"マップUID:%s ネットSN:%08X:%08X 位置:(%0.3f, %0.3f, %0.3f) 名前ID:%d 本文メッセージID:%d 挿入文メッセージID:%d 好評数:%d 悪評数:%d",
                  map.text, r.serialHigh, r.serialLow, r.position[0], r.position[1], r.position[2], own->nameId,
                  r.bodyId, r.insertId, r.good, r.bad);
}

// ---- bonfires

bool Decided(const DbgMenuInput& input, tl_int32* step) {
  *step = (input.flags & DbgMenuInput::kIncrease) ? 1 : (input.flags & DbgMenuInput::kDecrease) ? -1 : 0;
  // Increase wins when both flags are set. A false result means there is nothing to change, and
  // the step is then 0.
  return *step != 0;
}

// Answers a reference into the limits shared through GetLimits, so drawing and changing work on
// the same number. 0 is the base limit, 1 the additional one, and other values fall to the total.
tl_int32& Limit(tl_int32 which) {
  ZarnNetBonfireDb::Limits& l = ZarnNetBonfireDb::GetLimits();
  return which == 0 ? l.baseMax : which == 1 ? l.additionalMax : l.totalMax;
}

void UpdateBonfireLimit(ZarnNetBonfireDb* db, const DbgMenuInput& input, tl_int32 which) {
  tl_int32 step = 0;
  // Without this return, ApplyLimits would run at every update of the row, pressed or not.
  if (!Decided(input, &step)) return;
  tl_int32& limit = Limit(which);
  // Moves by one and stays within 0..9999: at 0 a decrease stays 0, at 9999 an increase stays
  // 9999.
  limit = limit + step < 0 ? 0 : limit + step > 9999 ? 9999 : limit + step;
  // Must follow the write, since the limits are plain numbers and the database is told of a change
  // only here.
  db->ApplyLimits();
}

void DrawBonfireLimit(ZarnNetBonfireDb*, DbgMenuDraw& draw, tl_int32 which) {
  static const tl_wchar* const kLabels[3] = {u"【%d】<基本スポットポイント最大値", u"【%d】<追加スポットポイント最大値",
                                             u"【%d】<合計スポットポイント最大値"};
  // `which` indexes the three labels unchecked, so it has to be 0..2, as the loop in
  // BuildDebugPage passes it.
  draw.PrintLineF(kLabels[which], Limit(which));
}

void DrawBonfire(ZarnNetBonfireDb* db, DbgMenuDraw& draw, tl_int32 i) {
  const ZarnNetBonfireDbItem* b = db->GetItemAt(i);
  if (!b) return;
  draw.PrintLineF(u"エンティティID:%d 基本:%d 追加:%d 親:%s LV:%d 有効か:%s", b->entityId, b->basePoints,
                  b->additionalPoints, YesNoMark(b->parent != 0), b->level, YesNoMark(b->enabled != 0));
}

// ---- statues

// A 64-bit serial as text, high word first.
struct SerialText {
  // High 1 and low 42 give "000000010000002A". The casts to unsigned make negative halves print as
  // their bit pattern, -1 as FFFFFFFF.
  SerialText(tl_int32 high, tl_int32 low) {
    char narrow[20];
    std::snprintf(narrow, sizeof narrow, "%08X%08X", static_cast<tl_uint32>(high), static_cast<tl_uint32>(low));
    // Two halves of 8 digits are always 16 characters, so 17 steps copy the terminator too. The
    // fixed count relies on the zero-padded widths in the format.
    for (int i = 0; i < 17; ++i) text[i] = static_cast<tl_wchar>(narrow[i]);
  }
  tl_wchar text[17];
};

// Statue angles are held in radians and shown in degrees: 1.5708 prints as 90.000.
constexpr tl_float32 kDegreesPerRadian = 57.29578f;

void DrawStatue(ZarnNetSpiritualStatueDb* db, DbgMenuDraw& draw, tl_int32 i) {
  const ZarnNetSpiritualStatueDbItem* item = db->GetItem(i);
  if (!item) return;
  const SpiritualStatueRecord& r = item->record;
  const IdText owner(r.owner);
  const MapText map(static_cast<tl_uint32>(r.mapId));
  const SerialText serial(r.serialHigh, r.serialLow);
  // The three digits parted by colons are inUse, own and dropped; inUse also stands alone after
  // the seconds.
  draw.PrintLineF(u"%s@%s<%0.3f[sec] %d マップUID:%s ネットSN:%s %d:%d:%d 位置:(%0.3f, %0.3f, %0.3f) Y軸角度:%0.3f[deg] "
                  u"石像タイプ:%d 石像ポーズID:%d",
                  owner.text, map.text, item->lifetime, item->inUse ? 1 : 0, map.text, serial.text,
                  item->inUse ? 1 : 0, item->own ? 1 : 0, item->dropped ? 1 : 0, r.position[0], r.position[1],
                  r.position[2], r.angle * kDegreesPerRadian, r.type, r.poseId);
}

void DrawOwnStatue(ZarnNetSpiritualStatueDb* db, DbgMenuDraw& draw, tl_int32 i) {
  const ZarnNetSpiritualStatueDb::OwnStatue* own = db->GetOwn(i);
  if (!own) return;
  // Takes the record kept in the own entry and not the one behind its `item` pointer, so the line
  // needs no item to exist.
  const SpiritualStatueRecord& r = own->record;
  const MapText map(static_cast<tl_uint32>(r.mapId));
  const SerialText serial(r.serialHigh, r.serialLow);
  draw.PrintLineF(u"自分の石像 マップUID:%s ネットSN:%s 位置:(%0.3f, %0.3f, %0.3f) Y軸角度:%0.3f[deg] 石像タイプ:%d "
                  u"石像ポーズID:%d",
                  map.text, serial.text, r.position[0], r.position[1], r.position[2], r.angle * kDegreesPerRadian,
                  r.type, r.poseId);
}

// One entry prints the whole list, unlike the lists made by AddLines, so the row argument goes
// unused and there are no blank rows.
void DrawStatueObjects(ZarnNetSpiritualStatueDb* db, DbgMenuDraw& draw, tl_int32) {
  // The bound by GetObjectCount keeps the index inside the list; the use of `object` without a
  // null test depends on it.
  for (tl_int32 i = 0; i < db->GetObjectCount() && i < kLines; ++i) {
    const ZarnNetSpiritualStatueDb::StatueObject* object = db->GetStatueObject(i);
    const MapText map(static_cast<tl_uint32>(object->mapId));
    const ZarnNetSpiritualStatueDbItem* item = object->item;
    if (!item) {
      // The object holds its type in 32 unsigned bits, a statue record in 16 signed ones.
      // Narrowing first prints it as a record would: 0xFFFF shows as -1.
      draw.PrintLineF(u"登録石像オブジェ エンティティID:%d マップUID:%s 石像タイプ:%d 対応石像>なし", object->entityId,
                      map.text, static_cast<tl_int32>(static_cast<tl_int16>(object->type)));
      continue;
    }
    // Printed beside the object's own map because the two can differ: a statue may have been
    // matched by type instead of by map.
    const MapText shownMap(static_cast<tl_uint32>(item->record.mapId));
    const SerialText serial(item->record.serialHigh, item->record.serialLow);
    draw.PrintLineF(u"登録石像オブジェ エンティティID:%d マップUID:%s 石像タイプ:%d 対応石像>マップUID:%s ネットSN:%s %d",
                    object->entityId, map.text, static_cast<tl_int32>(static_cast<tl_int16>(object->type)),
                    shownMap.text, serial.text, item->own ? 1 : 0);
  }
}

// The test entries act only on the two-button decide ("□+○").
void UpdateStatueTest(ZarnNetSpiritualStatueDb* db, const DbgMenuInput& input, tl_int32 entry) {
  // RunDebugEntry changes the live database, so a plain press or a step left or right on the row
  // does nothing.
  if (input.IsHeldDecide()) db->RunDebugEntry(entry);
}

void DrawStatueTest(ZarnNetSpiritualStatueDb*, DbgMenuDraw& draw, tl_int32 entry) {
  static const tl_wchar* const kLabels[3] = {u"テスト０ ※Push【□+○】", u"テスト１ ※Push【□+○】",
                                             u"テスト２ ※Push【□+○】"};
  // Folds both groups onto the three labels: 100 and 200 give label 0, 101 and 201 label 1, 102
  // label 2. The label is only text; the full entry number is what runs.
  draw.PrintLine(kLabels[entry % 100 % 3]);
}

// Covers first to first + count - 1. The numbers must be ones RunDebugEntry knows, since it
// ignores others.
void AddStatueTests(DbgMenuNode* node, ZarnNetSpiritualStatueDb* db, tl_int32 first, tl_int32 count) {
  for (tl_int32 entry = first; entry < first + count; ++entry)
    AddDbgMenuCallbackItem<ZarnNetSpiritualStatueDb>(node, db, &UpdateStatueTest, &DrawStatueTest, entry);
}

// ---- resonance and arena entrants

// 0 the count, 1 the rate, 2 the level.
void DrawResonanceFigure(ZarnNetResonanceMagicDb* db, DbgMenuDraw& draw, tl_int32 which) {
  // A single draw function serves three separate rows, so the page can place a tweaker between
  // them.
  if (which == 0)
    draw.PrintLineF(u"《%d》<共鳴数", db->count);
  else if (which == 1)
    draw.PrintLineF(u"《%0.3f》<共鳴率", db->rate);
  else
    draw.PrintLineF(u"《%d》<共鳴レベル", db->level);
}

// The i-th placed instance of a manager (null past the last or without a manager).
const PlacedNetIns* PlacedAt(const PlacedNetIns* first, tl_int32 i) {
  // Walks the chain anew at each draw instead of keeping pointers, so instances may come and go
  // between draws. It ends at the wanted place or at the end of the chain, whichever comes first.
  for (; first && i > 0; --i) first = first->next;
  return first;
}

void DrawPlaced(const PlacedNetIns* ins, DbgMenuDraw& draw) {
  // Both callers pass on null for a missing manager or a short chain, and it is caught here once.
  if (!ins) return;
  const MapText map(static_cast<tl_uint32>(ins->blockId));
  draw.PrintLineF(u"%s (%0.1f, %0.1f, %0.1f):%0.1f remain:%0.1f", map.text, ins->position[0], ins->position[1],
                  ins->position[2], ins->angle, ins->lifetime);
}

void DrawResonanceIns(ZarnNetResonanceMagicDb* db, DbgMenuDraw& draw, tl_int32 i) {
  // Asked for at each draw, because the page can outlive the manager or be built before there is
  // one.
  const ResonanceMagicInsMan* man = db->GetInsMan();
  DrawPlaced(man ? PlacedAt(man->First(), i) : nullptr, draw);
}

void DrawEntrantIns(ZarnNetColiseumEntrantDb* db, DbgMenuDraw& draw, tl_int32 i) {
  // Same path as for the resonance instances; both managers chain PlacedNetIns, so PlacedAt and
  // DrawPlaced serve the two.
  const ColiseumEntrantInsMan* man = db->GetInsMan();
  DrawPlaced(man ? PlacedAt(man->First(), i) : nullptr, draw);
}

void DrawResonanceItem(ZarnNetResonanceMagicDb* db, DbgMenuDraw& draw, tl_int32 i) {
  // Lists the records held by the database, whereas DrawResonanceIns shows what is placed in the
  // world.
  const ZarnNetResonanceMagicDbItem* item = db->GetItem(i);
  if (!item) return;
  const IdText caster(item->casterId);
  const MapText map(static_cast<tl_uint32>(item->blockId));
  draw.PrintLineF(u"%s %d %s(%0.1f %0.1f %0.1f :%0.1f)%0.1f", caster.text, item->vowType, map.text,
                  item->position[0], item->position[1], item->position[2], item->angle, item->lifetime);
}

void DrawEntrant(ZarnNetColiseumEntrantDb* db, DbgMenuDraw& draw, tl_int32 i) {
  // The entrant records the database holds; the placed ones come from DrawEntrantIns.
  const ZarnNetColiseumEntrantDbItem* item = db->GetItem(i);
  if (!item) return;
  const IdText owner(item->owner);
  const MapText map(static_cast<tl_uint32>(item->mapId));
  draw.PrintLineF(u"%s %s(%0.1f %0.1f %0.1f :%0.1f)%0.1f", owner.text, map.text, item->position[0], item->position[1],
                  item->position[2], item->angle, item->lifetime);
}

// ---- vagrant items

void DrawVagrant(ZarnNetItemVagrantDb* db, DbgMenuDraw& draw, tl_int32 i) {
  const ZarnNetItemVagrantDbItem* item = db->GetItem(i);
  if (!item) return;
  const VagrantRecord& r = item->record;
  VagrantWorldLinks& links = GetVagrantWorldLinks();
  // Held in locals because the print call gets bare pointers into these strings, which must stay
  // alive until it has returned.
  const std::u16string id = links.ItemIdText(r.itemId), name = links.ItemName(r.itemId),
                       source = links.ItemIdText(r.sourceItemId);
  draw.PrintLineF(u"%s%s(%s)<%s> x%d(%d) %08X(%0.1f %0.1f %0.1f :%0.1f)%d<%0.2f>", YesNoMark(item->Received()),
                  id.c_str(), name.c_str(), source.c_str(), r.Quantity(), r.Durability(),
                  static_cast<tl_uint32>(r.hitId), r.position[0], r.position[1], r.position[2], r.angle,
                  r.WanderCount(), item->cooldown);
}

void DrawVagrantEnemy(ZarnNetItemVagrantDb* db, DbgMenuDraw& draw, tl_int32 i) {
  const ZarnNetItemVagrantDb::EnemySlot* slot = db->GetSlot(i);
  if (!slot) return;
  using Slot = ZarnNetItemVagrantDb::EnemySlot;
  // A slot without a vagrant has no item to name, so only its block and entity are printed and the
  // `vagrant` record is left unread.
  if (!(slot->flags & Slot::kAssigned)) {
    draw.PrintLineF(u"×  wbi:%d entity:%d", slot->block, slot->entityId);
    return;
  }
  // Killed is tested before appeared, so a slot with both bits shows the triangle. The plain
  // circle means assigned but not yet appeared.
  const tl_wchar* state = (slot->flags & Slot::kKilled) ? u"△" : (slot->flags & Slot::kAppeared) ? u"◎" : u"○";
  VagrantWorldLinks& links = GetVagrantWorldLinks();
  const std::u16string id = links.ItemIdText(slot->vagrant.itemId), name = links.ItemName(slot->vagrant.itemId);
  draw.PrintLineF(u"%s%s%s wbi:%d entity:%d drop:%d←%s(%s) Count:%d AppearWait:%0.1f", state,
                  (slot->flags & Slot::kHumanity) ? u"H" : u"I", (slot->flags & Slot::kVariantA) ? u"A" : u"B",
                  slot->block, slot->entityId, slot->dropLot, id.c_str(), name.c_str(), slot->vagrant.WanderCount(),
                  slot->appearWait);
}

}  // namespace

void ZarnNetBloodMessageDb::BuildDebugPage(DbgMenuNode* root) {
  // Shared by all the page builders here: a null root or a page already built ends the call, so
  // repeated calls add no second page.
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"血文字 DB");
  if (!debugPage_) return;
  AddDbgMenuCallbackItem<ZarnNetBloodMessageDb>(debugPage_, this, nullptr, &DrawMessageCounts, 0);
  AddLines(debugPage_, this, &DrawMessageItem);
  // If a sub-node cannot be made, only its own rows are missing and the rest of the page is still
  // built.
  if (DbgMenuNode* own = AddDbgMenuStaticLabelNode(debugPage_, u"自分の血文字")) AddLines(own, this, &DrawOwnMessage);
  if (DbgMenuNode* placed = AddDbgMenuStaticLabelNode(debugPage_, u"配置血文字(配信の)")) {
    // The ranges belong to BloodMessageInsMan and not to this database. Binding by reference
    // matters: a copy would leave the tweakers editing a local that is gone after this call.
    BloodMessageInsMan::Ranges& r = BloodMessageInsMan::GetRanges();
    AddTweaker<tl_float32>(placed, &r.hintStart, u"【%0.1f】<ヒント血文字有効時開始範囲[m]", 0.0f, 10.0f, 0.1f);
    AddTweaker<tl_float32>(placed, &r.hintEnd, u"【%0.1f】<ヒント血文字有効時終了範囲[m]", 0.0f, 10.0f, 0.1f);
    AddTweaker<tl_float32>(placed, &r.plainStart, u"【%0.1f】<ヒント血文字無効時開始範囲[m]", 0.0f, 10.0f, 0.1f);
    AddTweaker<tl_float32>(placed, &r.plainEnd, u"【%0.1f】<ヒント血文字無効時終了範囲[m]", 0.0f, 10.0f, 0.1f);
  }
}

void ZarnNetBonfireDb::BuildDebugPage(DbgMenuNode* root) {
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"篝火 DB");
  if (!debugPage_) return;
  // These rows are callbacks and not tweakers because a tweaker would change the number without
  // calling ApplyLimits. The indices 0..2 must fit both Limit and the labels of DrawBonfireLimit.
  for (tl_int32 which = 0; which < 3; ++which)
    AddDbgMenuCallbackItem<ZarnNetBonfireDb>(debugPage_, this, &UpdateBonfireLimit, &DrawBonfireLimit, which);
  AddLines(debugPage_, this, &DrawBonfire);
}

void ZarnNetSpiritualStatueDb::BuildDebugPage(DbgMenuNode* root) {
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"石像 DB");
  if (!debugPage_) return;
  AddLines(debugPage_, this, &DrawStatue);
  if (DbgMenuNode* own = AddDbgMenuStaticLabelNode(debugPage_, u"自分の石像一覧")) {
    // Entries 100 to 102: register an own statue, release it, receive the five test statues.
    AddStatueTests(own, this, 100, 3);
    AddLines(own, this, &DrawOwnStatue);
  }
  if (DbgMenuNode* objects = AddDbgMenuStaticLabelNode(debugPage_, u"石像オブジェ一覧")) {
    // Entries 200 and 201: register the test objects and unregister them.
    AddStatueTests(objects, this, 200, 2);
    AddDbgMenuCallbackItem<ZarnNetSpiritualStatueDb>(objects, this, nullptr, &DrawStatueObjects, 0);
  }
}

void ZarnNetResonanceMagicDb::BuildDebugPage(DbgMenuNode* root) {
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"共鳴魔法 DB");
  if (!debugPage_) return;
  // The range starts at -1 because that value switches the debug level off; 0 is already a level.
  AddTweaker<tl_int32>(debugPage_, &debugLevel, u"【%d】<デバッグ共鳴レベル(-1:無効)", -1, 9, 1);
  AddDbgMenuCallbackItem<ZarnNetResonanceMagicDb>(debugPage_, this, nullptr, &DrawResonanceFigure, 0);
  AddTweaker<tl_int32>(debugPage_, &resonanceMax, u"【%d】<共鳴最大数", 1, 99, 1);
  AddDbgMenuCallbackItem<ZarnNetResonanceMagicDb>(debugPage_, this, nullptr, &DrawResonanceFigure, 1);
  AddDbgMenuCallbackItem<ZarnNetResonanceMagicDb>(debugPage_, this, nullptr, &DrawResonanceFigure, 2);
  AddLines(debugPage_, this, &DrawResonanceItem);
  // The placed instances of the field's instance manager (none without a field).
  if (DbgMenuNode* placed = AddDbgMenuStaticLabelNode(debugPage_, u"配置共鳴魔法")) {
    // Limit() hands out a reference, so it can be set even while no instance manager exists. Its
    // top of 16 equals kLines, so a list filled up to this setting still fits the rows below it.
    AddTweaker<tl_int32>(placed, &ResonanceMagicInsMan::Limit(), u"【%d】<登録可能数", 0, 16, 1);
    AddLines(placed, this, &DrawResonanceIns);
  }
}

void ZarnNetColiseumEntrantDb::BuildDebugPage(DbgMenuNode* root) {
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"闘技場参加者 DB");
  if (!debugPage_) return;
  // Sixteen rows for the held records here, and sixteen more under the sub-node for the placed
  // instances.
  AddLines(debugPage_, this, &DrawEntrant);
  if (DbgMenuNode* placed = AddDbgMenuStaticLabelNode(debugPage_, u"配置闘技場参加者")) {
    AddTweaker<tl_int32>(placed, &ColiseumEntrantInsMan::Limit(), u"【%d】<登録可能数", 0, 16, 1);
    AddLines(placed, this, &DrawEntrantIns);
  }
}

void ZarnNetItemVagrantDb::BuildDebugPage(DbgMenuNode* root) {
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"アイテムベイグラント DB");
  if (!debugPage_) return;
  // A reference to the shared settings, so the tweakers bound to `s` change the values that
  // GetSettings gives to other callers too.
  Settings& s = GetSettings();
  if (DbgMenuNode* enemies = AddDbgMenuStaticLabelNode(debugPage_, u"ベイグラント敵")) {
    // The four counts start at 1, so none of them can be set to zero wanderings from here.
    AddTweaker<tl_int32>(enemies, &s.itemEnemyA, u"【%d】<アイテム敵A出現ベイグラント回数", 1, 999, 1);
    AddTweaker<tl_int32>(enemies, &s.itemEnemyB, u"【%d】<アイテム敵B出現ベイグラント回数", 1, 999, 1);
    AddTweaker<tl_int32>(enemies, &s.humanityEnemyA, u"【%d】<人間性敵A出現ベイグラント回数", 1, 999, 1);
    AddTweaker<tl_int32>(enemies, &s.humanityEnemyB, u"【%d】<人間性敵B出現ベイグラント回数", 1, 999, 1);
    AddLines(enemies, this, &DrawVagrantEnemy);
  }
  AddTweaker<tl_float32>(debugPage_, &s.redeliveryTime, u"【%0.1f】<アイテム再配信時間[sec]", 0.0f, 999.0f, 1.0f);
  // The peers' interfaces read these at every credit step.
  ZarnNetCreditDbIf::Setting& delivery = ZarnNetDbIfMan::ItemVagrantDelivery();
  AddTweaker<tl_float32>(debugPage_, &delivery.period, u"【%0.1f】<配信間隔[sec]", 0.0f, 999.0f, 1.0f);
  AddTweaker<tl_int32>(debugPage_, &delivery.maximum, u"【%d】<配信可能最大数", 0, 9, 1);
  // Switches need their own helper: the bool tweaker takes no minimum and maximum, so AddTweaker
  // does not fit. Ownership is the same, with a refused entry deleted.
  auto addSwitch = [this](const tl_wchar* label, bool* value) {
    if (auto* item = NewDbgMenuTweaker_Bool<3>(label, value, 1)) {
      if (!debugPage_->AddChild(item, true)) DbgMenuDeleteEntry(item);
    }
  };
  addSwitch(u"【%s】<全アイテムを出現できるようにするか", &allItems);
  addSwitch(u"【%s】<イベント用ベイグラント無効", &eventSuppression);
  // From the two switches on, the values are members of this database, unlike those bound through
  // `s` and `delivery`.
  AddTweaker<tl_int32>(debugPage_, &level, u"【%d】<ベイグラント制限レベル", 0, 10, 1);
  AddTweaker<tl_float32>(debugPage_, &forbidTime, u"【%0.1f】<ベイグラント制限禁止時間[sec]", 0.0f, 3600.0f, 1.0f);
  AddTweaker<tl_float32>(debugPage_, &graceTime, u"【%0.1f】<ベイグラント制限猶予時間[sec]", 0.0f, 3600.0f, 1.0f);
  AddLines(debugPage_, this, &DrawVagrant);
}

}  // namespace NS_ZARN
