// The debug pages of the databases that carry the peers' links and the world's signs,
// stains, invitations and event ids, under the online manager's page. Lists that come and
// go are shown through fixed slots: each slot finds its record by position when it is
// drawn, so a page never holds a record that may have gone.
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Net/ZarnNetBloodStainDb.h"
#include "Source/Net/ZarnNetConnectDb.h"
#include "Source/Net/ZarnNetDbIfMan.h"
#include "Source/Net/ZarnNetInvitationDbs.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetNodeDb.h"
#include "Source/Net/ZarnNetSosDb.h"

namespace NS_ZARN {

namespace link_pages {

// This is 180 / pi, used where signs and stains print an angle held in radians: 1.5708 shows as
// 90.0.
constexpr tl_float32 kLinkDegreesPerRadian = 57.29578f;

// The label doubles as the print format of the value, so its conversion must suit T: %d for
// tl_int32, %0.3f or the like for tl_float32. The tweaker works on the address it is given, so
// callers pass members or shared settings that outlast the page, not locals.
template <class T>
void AddLinkTweaker(DbgMenuNode* node, T* value, const tl_wchar* label, T minimum, T maximum, T step) {
  DbgMenuAddOwned(node, NewDbgMenuTweaker<T>(value, label, minimum, maximum, step, 0, 1.0f));
}

// The label needs one %s, where the switch's state is printed.
void AddLinkSwitch(DbgMenuNode* node, const tl_wchar* label, bool* value) {
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<3>(label, value, 1));
}

// A node whose title the owner's callback writes (kind 2 only).
template <class T>
DbgMenuNode* AddTitledNode(DbgMenuNode* parent, T* owner, typename DbgMenuEzCbExStaticLabelNode<T>::Callback title,
                           tl_int32 param) {
  // The fixed label is empty, so whatever the title callback appends is the whole title. A
  // callback that appends nothing leaves the node untitled, which is how a slot without a record
  // looks.
  return DbgMenuAddOwned(parent, new DbgMenuEzCbExStaticLabelNode<T>(u"", owner, title, param));
}

// A 64-bit serial as text, high word first (17 units).
void LinkSerialText(tl_uint32 high, tl_uint32 low, tl_wchar out[17]) {
  static const char kDigits[] = "0123456789ABCDEF";
  // One pass fills both halves, taking four bits at a time from the top: i = 0 reads bits 28-31
  // and i = 7 reads bits 0-3. Leading zeros stay, so high 0x1 and low 0xAB give
  // "00000001000000AB".
  for (int i = 0; i < 8; ++i) {
    out[i] = static_cast<tl_wchar>(kDigits[(high >> (28 - 4 * i)) & 15u]);
    out[8 + i] = static_cast<tl_wchar>(kDigits[(low >> (28 - 4 * i)) & 15u]);
  }
  // The callers print the text through %s, so the 17th unit must end it.
  out[16] = 0;
}

// ---- the connect database

// The i-th attached interface of a database (null past the last).
ZarnNetDbIf* AttachedAt(const ZarnNetDb* db, tl_int32 i) {
  // The index counts down as the walk goes on: for i = 2 the third node is the one met at 0. A
  // negative index never meets 0 and ends in null like one past the end.
  for (ZarnNetPtrList::Node* n = db->Interfaces().First(); n; n = n->next, --i) {
    if (i == 0) return static_cast<ZarnNetDbIf*>(n->value);
  }
  return nullptr;
}

// The cast answers null both for an empty slot and for an interface of another type, so one null
// test in the callers covers both cases.
ZarnNetConnectDbIf* ConnectFaceAt(const ZarnNetConnectDb* db, tl_int32 slot) {
  return dynamic_cast<ZarnNetConnectDbIf*>(AttachedAt(db, slot));
}

// The unnamed last parameter is there only to fit the callback's signature.
void DrawTotals(ZarnNetConnectDb* db, DbgMenuDraw& draw, tl_int32) {
  // The last whole second (entry 0 is the second being filled).
  const ZarnNetTrafficTriple& sent = db->sendTotals.Second(1);
  const ZarnNetTrafficTriple& received = db->recvTotals.Second(1);
  // Bytes come first and packets stand in brackets. The casts match the arguments to %d: 1200
  // bytes in 8 packets sent and 96 bytes in 2 received print ":S1200(008)/R0096(002)".
  draw.PrintLineF(u":S%04d(%03d)/R%04d(%03d)", static_cast<tl_int32>(sent.bytes), static_cast<tl_int32>(sent.packets),
                  static_cast<tl_int32>(received.bytes), static_cast<tl_int32>(received.packets));
}

// The title follows whatever peer holds this position now, so it can change to another peer when
// an earlier interface detaches. An interface without a link gets no title, just like an empty
// slot.
tl_int32 PeerSlotTitle(ZarnNetConnectDb* db, DbgMenuCbRecord& record, tl_int32 slot) {
  if (record.kind != 2 || !record.text) return 0;
  const ZarnNetConnectDbIf* face = ConnectFaceAt(db, slot);
  if (!face || !face->link) return 0;
  tl_wchar label[96];
  FormatConnectNodeLabel(face->link->remoteNode, label, 96);
  record.text->append(label);
  return 0;
}

// Lines 0-2 the peer's node, 3-5 the own node, 6 the time left to the next node record.
void DrawPeerSlot(ZarnNetConnectDb* db, DbgMenuDraw& draw, tl_int32 param) {
  const ZarnNetConnectDbIf* face = ConnectFaceAt(db, param / 10);
  if (!face || !face->link) return;
  const tl_int32 line = param % 10;
  if (line < 3) {
    DrawConnectNodeLine(face->link->remoteNode, draw, line);
  } else if (line < 6) {
    DrawConnectNodeLine(face->link->ownNode, draw, line - 3);
  } else {
    draw.PrintLineF(u"《%0.3f[sec]》<位置情報送信要求残り時間", static_cast<double>(face->nodeInfoTimer));
  }
}

// ---- the node database

const ZarnNetNodeDbItem* NodeItemAt(const ZarnNetNodeDb* db, tl_int32 slot) { return db->GetItem(slot); }

// The slot is looked up again at each call, and a null item, meaning no record at that position,
// leaves the title empty.
tl_int32 NodeSlotTitle(ZarnNetNodeDb* db, DbgMenuCbRecord& record, tl_int32 slot) {
  if (record.kind != 2 || !record.text) return 0;
  const ZarnNetNodeDbItem* item = NodeItemAt(db, slot);
  if (!item) return 0;
  tl_wchar id[17], map[17], line[96];
  NetIdText(item->record.playerId, id);
  NetMapText(item->record.mapId, map);
  // The figure after the slash is this database's ownTickets setting, shown for comparison; it is
  // not part of the record.
  TLFormatW(line, 96, u"%s@%s<%0.3f[sec] %d/%d", static_cast<const tl_wchar*>(id), static_cast<const tl_wchar*>(map),
            static_cast<double>(item->record.lifetime), static_cast<tl_int32>(item->record.tickets), db->ownTickets);
  record.text->append(line);
  return 0;
}

// Copies a node record into the form the connect database's pages use, so that DrawConnectNodeLine
// serves both and the two pages look alike. A field added to that line must be copied here too.
void DrawNodeRecordLine(const ZarnNetNodeRecord& r, DbgMenuDraw& draw, tl_int32 line) {
  ZarnNetConnectNodeInfo node;
  // Initialise goes before the copies so that nothing it sets can replace them.
  Initialise(node, r.playerId);
  node.mapId = r.mapId;
  for (int i = 0; i < 3; ++i) node.position[i] = r.position[i];
  node.angle = r.angle;
  node.chrType = r.chrType;
  node.vow = r.vow;
  node.level = r.level;
  node.region = r.playArea;
  DrawConnectNodeLine(node, draw, line);
}

// param: slot * 10 + line (0 the place, 1 the player).
void DrawNodeSlot(ZarnNetNodeDb* db, DbgMenuDraw& draw, tl_int32 param) {
  const ZarnNetNodeDbItem* item = NodeItemAt(db, param / 10);
  if (item) DrawNodeRecordLine(item->record, draw, param % 10);
}

// The four lines under the own node share this callback: 0 is the time to the next publish, 1 the
// connected maps, 2 and 3 the place and player lines of a record built from the manager's current
// state.
void DrawOwnNode(ZarnNetNodeDb* db, DbgMenuDraw& draw, tl_int32 which) {
  const ZarnNetManImp& m = db->GetManager();
  if (which == 0) {
    draw.PrintLineF(u"《%0.3f[sec]》<自分の配信更新残り時間", static_cast<double>(db->publishTimer));
    return;
  }
  if (which == 1) {
    // The connected maps by area and block.
    tl_wchar line[160];
    tl_int32 at = TLFormatW(line, 160, u"接続マップ:");
    // At most 16 map uids are read, whatever the manager's count says.
    const tl_int32 count = m.connectMapUidCount < 16 ? m.connectMapUidCount : 16;
    // The loop stops once 150 units are used, so an entry starts with at least 11 units left. The
    // heading takes 6 units and an entry usually 5, so 16 maps need about 86 of the 160. A failed
    // heading gives a negative position and skips the loop.
    for (tl_int32 i = 0; i < count && at >= 0 && at < 150; ++i) {
      const tl_uint32 uid = static_cast<tl_uint32>(m.connectMapUids[i]);
      // The top byte is the area and the next one the block, joined as area * 100 + block: uid
      // 0x0A010000 prints "1001 ".
      const tl_int32 n = TLFormatW(line + at, 160 - at, u"%04d ", static_cast<tl_int32>((uid >> 24) * 100 + ((uid >> 16) & 0xFFu)));
      // A negative length must not be added to the position, or the next entry would be written at
      // the wrong place.
      if (n < 0) break;
      at += n;
    }
    // The text is already formatted, so it goes out through PrintLine and is not read as a format
    // again.
    draw.PrintLine(line);
    return;
  }
  // This record lives only for the one draw; it is not the item the database publishes. The casts
  // below narrow the manager's values to the record's field widths.
  ZarnNetNodeRecord own;
  own.mapId = m.current.mapUid;
  for (int i = 0; i < 3; ++i) own.position[i] = m.current.position[i];
  own.angle = m.current.angle;
  own.chrType = static_cast<tl_uint8>(m.current.chrType);
  own.vow = static_cast<tl_uint8>(m.current.vowType);
  own.level = static_cast<tl_int16>(m.current.level);
  own.playArea = m.current.regionId;
  DrawNodeRecordLine(own, draw, which - 2);
}

void DrawBomb(ZarnNetNodeDb* db, DbgMenuDraw& draw, tl_int32 which) {
  if (which == 0) {
    draw.PrintLineF(u"《%0.3f[sec]》<ロビーボムカウントアップ時間", static_cast<double>(db->bomb.elapsed));
  } else {
    draw.PrintLineF(u"《%0.3f[sec]》<爆発時間", static_cast<double>(db->bomb.threshold));
  }
}

// ---- the summon-sign database

const tl_wchar* SignTypeName(tl_int32 type) {
  // The sign type is the index into this table, so the order is part of its meaning: 0 is the
  // first name and 18 the last. A new type's name goes at the position of its number.
  static const tl_wchar* const kNames[] = {
      u"青瞳",           u"黒瞳",           u"赤瞳",           u"探知",
      u"白救援",         u"黒救援",         u"ニト侵入",       u"ニト招待状",
      u"盗賊団",         u"王母弟アンバサ", u"ドラゴンニュート", u"賞金首侵入",
      u"闘技場１対１B",  u"闘技場２対２A2", u"闘技場２対２B1", u"闘技場２対２B2",
      u"闘技場バトルロイヤルB", u"闘技場バトルロイヤルC", u"闘技場バトルロイヤルD"};
  // The bound comes from the table's own size and grows with it. With 19 names, -1 and 19 both
  // answer "謎".
  return type >= 0 && type < static_cast<tl_int32>(sizeof kNames / sizeof kNames[0]) ? kNames[type] : u"謎";
}

// Gives the sizes of the database's four lists: signs, candidates, own requests and outgoing
// summon requests.
void DrawSosCounts(ZarnNetSosDb* db, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"サイン:%d 候補:%d 自分:%d 召喚要求:%d", db->GetSignCount(), db->GetCandidateCount(),
                  db->GetOwnRequestCount(), db->GetOutgoingCount());
}

// Signs have no titled nodes: each line stands for one position, and a position without a sign
// prints nothing.
void DrawSosSign(ZarnNetSosDb* db, DbgMenuDraw& draw, tl_int32 i) {
  const ZarnNetSosDbItem* sign = db->GetSignAt(i);
  if (!sign) return;
  tl_wchar owner[17], map[17], serial[17];
  NetIdText(sign->ownerName, owner);
  NetMapText(sign->mapUid, map);
  LinkSerialText(sign->serialHigh, sign->serialLow, serial);
  // The pair after the lifetime is the tickets and the held value. The bracket holds the position
  // and then the angle in degrees.
  draw.PrintLineF(u"%s@%s<%0.3f[sec] %d/%d %s ネットSN:%s 世代:%d (%0.1f %0.1f %0.1f :%0.1f) Lv:%d", owner, map,
                  static_cast<double>(sign->lifetime), static_cast<tl_int32>(sign->tickets),
                  static_cast<tl_int32>(sign->held), SignTypeName(sign->signType), serial,
                  static_cast<tl_int32>(sign->generation), static_cast<double>(sign->position[0]),
                  static_cast<double>(sign->position[1]), static_cast<double>(sign->position[2]),
                  static_cast<double>(sign->angle * kLinkDegreesPerRadian), sign->level);
}

// ---- the bloodstain database

// The four labels of a stain: 0 map and serial, 1 the place, 2 and 3 the replay's sizes;
// "不明" for a stain that went.
void DrawStainLine(const ZarnNetBloodStainDbItem* item, DbgMenuDraw& draw, tl_int32 line) {
  // DrawOwnStain passes its lookup straight in and relies on this test. DrawStainSlot returns on
  // null before it calls, so its empty slots stay blank instead.
  if (!item) {
    draw.PrintLine(u"不明");
    return;
  }
  const BloodStainNetRecord& r = item->record;
  tl_wchar map[17], serial[17];
  NetMapText(static_cast<tl_int32>(r.mapBlockId), map);
  LinkSerialText(r.serialHigh, r.serialLow, serial);
  switch (line) {
    case 0: draw.PrintLineF(u"マップUID:%s ネットSN:%s", map, serial); break;
    case 1:
      draw.PrintLineF(u"位置:(%0.3f, %0.3f, %0.3f) Y軸角度:%0.3f[deg]", static_cast<double>(r.position[0]),
                      static_cast<double>(r.position[1]), static_cast<double>(r.position[2]),
                      static_cast<double>(r.angle * kLinkDegreesPerRadian));
      break;
    case 2: draw.PrintLineF(u"《%d[byte]》<未圧縮リプレイデータサイズ", r.uncompressedSize); break;
    default: draw.PrintLineF(u"《%d[byte]》<圧縮リプレイデータサイズ", r.compressedSize); break;
  }
}

// Each of the four lines looks up the latest own stain for itself, so they move to a newer stain
// without the page being rebuilt.
void DrawOwnStain(ZarnNetBloodStainDb* db, DbgMenuDraw& draw, tl_int32 line) {
  DrawStainLine(db->GetLatestOwnItem(), draw, line);
}

tl_int32 StainSlotTitle(ZarnNetBloodStainDb* db, DbgMenuCbRecord& record, tl_int32 slot) {
  // The title is the same for each stain and only shows that the slot is filled; the details are
  // in the lines below it.
  if (record.kind == 2 && record.text && db->GetItem(slot)) record.text->append(u"ZarnNetBloodStainDbItem");
  return 0;
}

// param: slot * 10 + line (0 the summary, 1 the place, 2 and 3 the sizes).
void DrawStainSlot(ZarnNetBloodStainDb* db, DbgMenuDraw& draw, tl_int32 param) {
  const ZarnNetBloodStainDbItem* item = db->GetItem(param / 10);
  if (!item) return;
  const tl_int32 line = param % 10;
  if (line != 0) {
    DrawStainLine(item, draw, line);
    return;
  }
  const BloodStainNetRecord& r = item->record;
  tl_wchar map[17], serial[17];
  NetMapText(static_cast<tl_int32>(r.mapBlockId), map);
  LinkSerialText(r.serialHigh, r.serialLow, serial);
  // The flags print as three digits in the order placed, own, marked: a placed stain of one's own
  // that is not marked shows 1:1:0.
  const tl_uint32 f = item->flags;
  draw.PrintLineF(u"マップUID:%s ネットSN:%s %d:%d:%d <%0.1f[sec]>", map, serial,
                  (f & ZarnNetBloodStainDbItem::kPlaced) ? 1 : 0, (f & ZarnNetBloodStainDbItem::kOwn) ? 1 : 0,
                  (f & ZarnNetBloodStainDbItem::kMarked) ? 1 : 0, static_cast<double>(item->lifetime));
}

// ---- the event-interference database

// 0 sends its id, 1 takes its id as received; each on the two-button decide, and steps its
// id otherwise.
void UpdateMeddleTest(ZarnNetEventMeddleDb* db, const DbgMenuInput& input, tl_int32 which) {
  // The reference lets both test lines share one body while the step below still writes to the
  // database's own field.
  tl_int32& id = which == 0 ? db->debugSendId : db->debugReceiveId;
  // The return keeps the press that sends or injects from also stepping the id in the same update.
  if (input.IsHeldDecide()) {
    if (which == 0) {
      db->Broadcast(id);
    } else {
      db->Inject(id);
    }
    return;
  }
  // The id is stepped with 0 and kMaxDebugId as its bounds.
  DbgMenuStepValue(input, 0, 1, &id, 0, ZarnNetEventMeddleDb::kMaxDebugId, 0);
}

// The meaning of which must match UpdateMeddleTest, as both are registered with the same number.
void DrawMeddleTest(ZarnNetEventMeddleDb* db, DbgMenuDraw& draw, tl_int32 which) {
  if (which == 0) {
    draw.PrintLineF(u"【%d】<デバッグ送信(□+○)", db->debugSendId);
  } else {
    draw.PrintLineF(u"【%d】<デバッグ受信(□+○)", db->debugReceiveId);
  }
}

tl_int32 MeddleSlotTitle(ZarnNetEventMeddleDb* db, DbgMenuCbRecord& record, tl_int32 slot) {
  if (record.kind != 2 || !record.text) return 0;
  if (const ZarnNetEventMeddleDbItem* item = db->GetItemAt(slot)) {
    // The label takes 9 units and a tl_int32 at most 11, so 48 units hold the line and its end.
    tl_wchar line[48];
    TLFormatW(line, 48, u"イベント干渉ID:%d", item->eventId);
    record.text->append(line);
  }
  return 0;
}

void DrawMeddleSlot(ZarnNetEventMeddleDb* db, DbgMenuDraw& draw, tl_int32 slot) {
  if (const ZarnNetEventMeddleDbItem* item = db->GetItemAt(slot)) draw.PrintLineF(u"《%d》<イベント干渉ID", item->eventId);
}

// ---- the invitation database

void DrawTendency(ZarnNetDazuInvitationDb* db, DbgMenuDraw& draw, tl_int32 which) {
  // The three values belong to the present world, one's own world and the host's world, in that
  // order.
  switch (which) {
    case 0: draw.PrintLineF(u"≪%d≫<ニト傾向値(今の世界用)", db->tendencyNow); break;
    case 1: draw.PrintLineF(u"≪%d≫<ニト傾向値(自分世界用)", db->tendencyOwn); break;
    default: draw.PrintLineF(u"≪%d≫<ニト傾向値(ホスト世界用)", db->tendencyHost); break;
  }
}

// The lookup is by position at each draw, and a position without an invitation leaves its line
// out.
void DrawInvitation(ZarnNetDazuInvitationDb* db, DbgMenuDraw& draw, tl_int32 i) {
  const ZarnNetDazuInvitationDbItem* item = db->GetInvitationAt(i);
  if (!item) return;
  tl_wchar owner[17], map[17];
  NetIdText(item->senderName, owner);
  NetMapText(item->mapUid, map);
  draw.PrintLineF(u"%s(%s)(%0.1f %0.1f %0.1f :%0.1f)%d<%0.2f>", owner, map, static_cast<double>(item->position[0]),
                  static_cast<double>(item->position[1]), static_cast<double>(item->position[2]),
                  static_cast<double>(item->angle), item->ownerValue, static_cast<double>(item->lifetime));
}

}  // namespace link_pages

void ZarnNetConnectDb::BuildDebugPage(DbgMenuNode* root) {
  // A page that is already there makes a further call do nothing, so the items are not added
  // twice.
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"接続 DB");
  // If the node could not be made, debugPage_ stays null and a later call tries again.
  if (!debugPage_) return;
  AddDbgMenuCallbackItem<ZarnNetConnectDb>(debugPage_, this, nullptr, &link_pages::DrawTotals, 0);
  // NodeInterval returns a reference, so the tweaker changes the live interval and not a copy.
  link_pages::AddLinkTweaker<tl_float32>(debugPage_, &NodeInterval(), u"【%0.3f[sec]】位置情報送信要求間隔", 1.0f, 99.0f, 0.1f);
  for (tl_int32 slot = 0; slot < kPageSlots; ++slot) {
    DbgMenuNode* node = link_pages::AddTitledNode<ZarnNetConnectDb>(debugPage_, this, &link_pages::PeerSlotTitle, slot);
    // Slot 2 registers 20 to 26. A slot has room for ten lines; an eleventh would be read by
    // DrawPeerSlot as the next slot's first.
    for (tl_int32 line = 0; line < 7; ++line)
      AddDbgMenuCallbackItem<ZarnNetConnectDb>(node, this, nullptr, &link_pages::DrawPeerSlot, slot * 10 + line);
  }
}

void ZarnNetNodeDb::BuildDebugPage(DbgMenuNode* root) {
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"ノード DB");
  if (!debugPage_) return;
  if (DbgMenuNode* own = AddDbgMenuStaticLabelNode(debugPage_, u"自分の配信用データ")) {
    link_pages::AddLinkTweaker<tl_float32>(own, &ownLifetime, u"【%0.3f[sec]】<自分の配信寿命", 1.0f, 255.0f, 1.0f);
    link_pages::AddLinkTweaker<tl_int32>(own, &ownTickets, u"【%d】<自分の配信チケット数", 1, 63, 1);
    link_pages::AddLinkTweaker<tl_float32>(own, &publishInterval, u"【%0.3f[sec]】<自分の配信更新間隔時間", 1.0f, 999.0f, 1.0f);
    // DrawOwnNode gives each of these four numbers its own meaning, so the count and that method
    // change together.
    for (tl_int32 which = 0; which < 4; ++which) AddDbgMenuCallbackItem<ZarnNetNodeDb>(own, this, nullptr, &link_pages::DrawOwnNode, which);
  }
  if (DbgMenuNode* page = AddDbgMenuStaticLabelNode(debugPage_, u"ロビーボム")) {
    // The four tweakers edit the bomb settings behind GetSettings, while the two lines below them
    // read the bomb of this database.
    LobbyBomb::Settings& s = LobbyBomb::GetSettings();
    link_pages::AddLinkTweaker<tl_float32>(page, &s.baseTime, u"【%0.3f[sec]】<爆発基本時間", 1.0f, 999.0f, 1.0f);
    link_pages::AddLinkTweaker<tl_float32>(page, &s.nodeTime, u"【%0.3f[sec]】<爆発ノード時間", 1.0f, 999.0f, 1.0f);
    link_pages::AddLinkTweaker<tl_float32>(page, &s.decreaseRate, u"【%0.3f】<爆発ノード時間減少率", 0.0f, 1.0f, 0.001f);
    link_pages::AddLinkTweaker<tl_float32>(page, &s.noThrowBaseTime, u"【%0.3f[sec]】<投げるの禁止基本時間", 1.0f, 999.0f, 1.0f);
    AddDbgMenuCallbackItem<ZarnNetNodeDb>(page, this, nullptr, &link_pages::DrawBomb, 0);
    AddDbgMenuCallbackItem<ZarnNetNodeDb>(page, this, nullptr, &link_pages::DrawBomb, 1);
  }
  for (tl_int32 slot = 0; slot < kPageSlots; ++slot) {
    DbgMenuNode* node = link_pages::AddTitledNode<ZarnNetNodeDb>(debugPage_, this, &link_pages::NodeSlotTitle, slot);
    // Slot 4 registers 40 for the place and 41 for the player.
    AddDbgMenuCallbackItem<ZarnNetNodeDb>(node, this, nullptr, &link_pages::DrawNodeSlot, slot * 10);
    AddDbgMenuCallbackItem<ZarnNetNodeDb>(node, this, nullptr, &link_pages::DrawNodeSlot, slot * 10 + 1);
  }
}

void ZarnNetSosDb::BuildDebugPage(DbgMenuNode* root) {
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"SOS DB");
  if (!debugPage_) return;
  link_pages::AddLinkTweaker<tl_float32>(debugPage_, &refreshInterval, u"【%0.3f[sec]】<自分のサイン配信更新間隔時間", 5.0f, 99.0f, 1.0f);
  link_pages::AddLinkTweaker<tl_float32>(debugPage_, &initialLifetime, u"【%0.3f[sec]】<自分のサイン配信寿命", 5.0f, 99.0f, 1.0f);
  link_pages::AddLinkTweaker<tl_int32>(debugPage_, &initialTickets, u"【%d】<自分のサイン配信チケット数", 1, 99, 1);
  AddDbgMenuCallbackItem<ZarnNetSosDb>(debugPage_, this, nullptr, &link_pages::DrawSosCounts, 0);
  // There are as many lines as candidates allowed, made once; signs that come and go later need no
  // change to the page.
  for (tl_int32 i = 0; i < kMaxCandidates; ++i) AddDbgMenuCallbackItem<ZarnNetSosDb>(debugPage_, this, nullptr, &link_pages::DrawSosSign, i);
}

void ZarnNetBloodStainDb::BuildDebugPage(DbgMenuNode* root) {
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"血痕 DB");
  if (!debugPage_) return;
  if (DbgMenuNode* own = AddDbgMenuStaticLabelNode(debugPage_, u"MyBloodStainRequest")) {
    // The page number is the line number itself here, since there is one own stain and no slot to
    // pack.
    for (tl_int32 line = 0; line < 4; ++line) AddDbgMenuCallbackItem<ZarnNetBloodStainDb>(own, this, nullptr, &link_pages::DrawOwnStain, line);
  }
  for (tl_int32 slot = 0; slot < kPageSlots; ++slot) {
    DbgMenuNode* node = link_pages::AddTitledNode<ZarnNetBloodStainDb>(debugPage_, this, &link_pages::StainSlotTitle, slot);
    for (tl_int32 line = 0; line < 4; ++line)
      AddDbgMenuCallbackItem<ZarnNetBloodStainDb>(node, this, nullptr, &link_pages::DrawStainSlot, slot * 10 + line);
  }
}

void ZarnNetEventMeddleDb::BuildDebugPage(DbgMenuNode* root) {
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"イベント干渉 DB");
  if (!debugPage_) return;
  // These two items have an update callback and so react to input; the slots below pass null for
  // it and only display.
  AddDbgMenuCallbackItem<ZarnNetEventMeddleDb>(debugPage_, this, &link_pages::UpdateMeddleTest, &link_pages::DrawMeddleTest, 0);
  AddDbgMenuCallbackItem<ZarnNetEventMeddleDb>(debugPage_, this, &link_pages::UpdateMeddleTest, &link_pages::DrawMeddleTest, 1);
  for (tl_int32 slot = 0; slot < kPageSlots; ++slot) {
    DbgMenuNode* node = link_pages::AddTitledNode<ZarnNetEventMeddleDb>(debugPage_, this, &link_pages::MeddleSlotTitle, slot);
    AddDbgMenuCallbackItem<ZarnNetEventMeddleDb>(node, this, nullptr, &link_pages::DrawMeddleSlot, slot);
  }
}

void ZarnNetDazuInvitationDb::BuildDebugPage(DbgMenuNode* root) {
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"ニトの招待状 DB");
  if (!debugPage_) return;
  // Both settings are taken by reference, so a change on the page reaches the code that reads
  // them.
  Settings& s = GetSettings();
  // The peers' interfaces read the delivery setting at every credit step.
  ZarnNetCreditDbIf::Setting& delivery = ZarnNetDbIfMan::DazuInvitationDelivery();
  link_pages::AddLinkTweaker<tl_float32>(debugPage_, &s.lifetime, u"【%0.1f】<初期寿命[sec]", 0.0f, 999.0f, 1.0f);
  link_pages::AddLinkTweaker<tl_float32>(debugPage_, &delivery.period, u"【%0.1f】<配信間隔[sec]", 0.0f, 999.0f, 1.0f);
  link_pages::AddLinkTweaker<tl_int32>(debugPage_, &delivery.maximum, u"【%d】<配信可能最大数", 0, 9, 1);
  // This is the running countdown, not a setting: editing it moves the next delivery, while the
  // period above sets the interval.
  link_pages::AddLinkTweaker<tl_float32>(debugPage_, &deliveryTimer, u"【%0.1f】<再配信残り時間[sec]", 0.0f, 999.0f, 1.0f);
  link_pages::AddLinkTweaker<tl_int32>(debugPage_, &s.maxPlaced, u"【%d】<招待状具現化最大数", 0, 10, 1);
  for (tl_int32 which = 0; which < 3; ++which)
    AddDbgMenuCallbackItem<ZarnNetDazuInvitationDb>(debugPage_, this, nullptr, &link_pages::DrawTendency, which);
  // The two switches are separate flags, so delivery can be stopped while the display goes on, or
  // the other way round.
  link_pages::AddLinkSwitch(debugPage_, u"【%s】<ニトサイン配信停止", &deliveryStopped);
  link_pages::AddLinkSwitch(debugPage_, u"【%s】<ニトサイン表示停止", &displayStopped);
  for (tl_int32 i = 0; i < kMaxInvitations; ++i)
    AddDbgMenuCallbackItem<ZarnNetDazuInvitationDb>(debugPage_, this, nullptr, &link_pages::DrawInvitation, i);
}

}  // namespace NS_ZARN
