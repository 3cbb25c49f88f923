// Not in a unity build: the module's units stay as they were grouped before the rankings came.
#include "Source/Net/ZarnNetRankingDb.h"

#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"
#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SessionManager.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/ZarnNetConnectNodeInfo.h"

namespace NS_ZARN {

namespace {

// ParseRankingDetail refuses any other number, so a change of the layout needs a new value here.
constexpr tl_int32 kDetailVersion = 2;
constexpr tl_size kDetailNameOffset = 160;
// Sizes the pointer array in Rows, which is why the count is cut to it there.
constexpr tl_int32 kRowsAtOnce = 100;

// Written byte by byte, lowest first, so the result depends neither on the host's byte order nor
// on alignment; WriteScript stores words at offset 82.
void Put32(tl_uint8* at, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<tl_uint8>(v >> (8 * i));
}
void Put16(tl_uint8* at, tl_uint16 v) {
  at[0] = static_cast<tl_uint8>(v);
  at[1] = static_cast<tl_uint8>(v >> 8);
}
tl_uint32 Get32(const tl_uint8* at) {
  return static_cast<tl_uint32>(at[0]) | (static_cast<tl_uint32>(at[1]) << 8) | (static_cast<tl_uint32>(at[2]) << 16) |
         (static_cast<tl_uint32>(at[3]) << 24);
}
tl_uint16 Get16(const tl_uint8* at) { return static_cast<tl_uint16>(at[0] | (at[1] << 8)); }

tl_int32 FillDetail(tl_int32 kind, tl_int32 points, const RankingPlayerSource& player,
                    tl_uint8 (&out)[kRankingDetailBytes]) {
  // Clearing first gives the unused bytes, such as those from 16 up to the name at 160, a fixed
  // value instead of stack contents.
  std::memset(out, 0, sizeof out);
  Put32(out + 0, kDetailVersion);
  Put32(out + 4, static_cast<tl_uint32>(kind));
  Put32(out + 8, static_cast<tl_uint32>(player.soulLevel));
  Put32(out + 12, static_cast<tl_uint32>(points));
  // Sixteen units are stored without a terminator; the parser adds one in its seventeenth place.
  for (tl_size i = 0; i < 16; ++i) Put16(out + kDetailNameOffset + 2 * i, player.name[i]);
  return kRankingDetailBytes;
}

}  // namespace

// ---- rows ----

void RankingRowRecord::Write(tl_uint8 (&out)[kSize]) const {
  std::memset(out, 0, sizeof out);
  Put32(out + 0, static_cast<tl_uint32>(first));
  Put32(out + 4, static_cast<tl_uint32>(second));
  Put16(out + 8, static_cast<tl_uint16>(extra));
  Put16(out + 10, static_cast<tl_uint16>(flags));
  // Each text takes 17 units, or 34 bytes: the first fills 12 to 45 and the second 46 to 79.
  for (int i = 0; i < 17; ++i) {
    Put16(out + 12 + 2 * i, idText[i]);
    Put16(out + 46 + 2 * i, idTextAgain[i]);
  }
}

bool RankingRowRecord::Read(const tl_uint8* bytes, tl_size size) {
  // The size must match exactly, and the check precedes the first assignment, so refused bytes
  // leave the row as it was.
  if (!bytes || size != kSize) return false;
  first = static_cast<tl_int32>(Get32(bytes));
  second = static_cast<tl_int32>(Get32(bytes + 4));
  extra = static_cast<tl_int16>(Get16(bytes + 8));
  flags = static_cast<tl_int16>(Get16(bytes + 10));
  for (int i = 0; i < 17; ++i) {
    idText[i] = Get16(bytes + 12 + 2 * i);
    idTextAgain[i] = Get16(bytes + 46 + 2 * i);
  }
  idText[16] = idTextAgain[16] = 0;  // always terminated
  return true;
}

void RankingRowRecord::WriteScript(tl_uint8 (&out)[kScriptSize]) const {
  tl_uint8 row[kSize];
  Write(row);
  std::memcpy(out, row, kSize);
  // The detail part follows the plain row at byte 80: two bytes of flags, then two words at 82 and
  // 86, ending at 90.
  Put16(out + 80, detailFlags);
  Put32(out + 82, static_cast<tl_uint32>(detailValues[0]));
  Put32(out + 86, static_cast<tl_uint32>(detailValues[1]));
}

bool RankingRowRecord::ReadScript(const tl_uint8* bytes, tl_size size) {
  if (!bytes || size != kScriptSize) return false;
  // Decoding into a local row keeps this one unchanged when the bytes are refused.
  RankingRowRecord read;
  // Read accepts its own size only, so it gets kSize rather than the longer script size.
  if (!read.Read(bytes, kSize)) return false;
  read.detailFlags = Get16(bytes + 80);
  read.detailValues[0] = static_cast<tl_int32>(Get32(bytes + 82));
  read.detailValues[1] = static_cast<tl_int32>(Get32(bytes + 86));
  *this = read;
  return true;
}

// ---- detail records ----

tl_int32 ReadRevengeDetail(const RankingPlayerSource& player, tl_uint8 (&out)[kRankingDetailBytes]) {
  return FillDetail(0, player.bountyPoints, player, out);
}
tl_int32 ReadZuvazeDetail(const RankingPlayerSource& player, tl_uint8 (&out)[kRankingDetailBytes]) {
  return FillDetail(1, player.zuvazePoints, player, out);
}
// This kind has no points of its own and stores 0; UploadArenaScore sends the soul level as the
// score instead.
tl_int32 ReadColiseumDetail(const RankingPlayerSource& player, tl_uint8 (&out)[kRankingDetailBytes]) {
  return FillDetail(2, 0, player, out);
}

// The output is written only after the size, version and kind have passed, so a caller's fields
// survive a refused record.
bool ParseRankingDetail(const tl_uint8* bytes, tl_size size, RankingDetailFields* out) {
  if (!bytes || !out || size != static_cast<tl_size>(kRankingDetailBytes)) return false;
  if (static_cast<tl_int32>(Get32(bytes)) != kDetailVersion) return false;
  RankingDetailFields fields;
  fields.kind = static_cast<tl_int32>(Get32(bytes + 4));
  if (fields.kind < 0 || fields.kind > 2) return false;
  fields.soulLevel = static_cast<tl_int32>(Get32(bytes + 8));
  fields.points = static_cast<tl_int32>(Get32(bytes + 12));
  for (tl_size i = 0; i < 16; ++i) fields.name[i] = Get16(bytes + kDetailNameOffset + 2 * i);
  fields.name[16] = 0;
  *out = fields;
  return true;
}

// ---- the database ----

ZarnNetRankingDb::ZarnNetRankingDb(const RankingBoardServices& services) : boards_(services) {}

ZarnNetRankingDb::~ZarnNetRankingDb() {
  while (!items_.Empty()) TLDelete(static_cast<ZarnNetRankingDbItem*>(items_.PopFront()));
  // Once removed the listener is never called again.
  if (listening_ && TLWLD::IsEventThreadStarted()) TLWL::WLGetEventManager()->RemoveListener(&OnMiddlewareEvent, this);
}

bool ZarnNetRankingDb::OnMiddlewareEvent(const TLWL::WLEvent* event, void* user) {
  if (!event || event->GetKind() < 21 || event->GetKind() > 23) return false;
  auto* db = static_cast<ZarnNetRankingDb*>(user);
  // The callback and ListenToMiddleware share inbox_, so both take this lock.
  std::lock_guard<std::mutex> guard(db->inboxLock_);
  // Between two drains at most 64 events are held; further ones are not stored, which bounds the
  // memory if Update stops running.
  if (db->inbox_.size() < 64) db->inbox_.push_back(*event);  // a copy owns its rows
  return false;
}

// Called from Update while listenToMiddleware is set. Each registration is tried again until its
// middleware thread has started, and its flag then keeps it from being repeated.
void ZarnNetRankingDb::ListenToMiddleware() {
  if (!listening_ && TLWLD::IsEventThreadStarted()) {
    TLWL::WLGetEventManager()->AddListener(&OnMiddlewareEvent, this);
    listening_ = true;
  }
  if (!boardsRegistered_ && TLWLD::IsMainThreadStarted()) {
    boards_.RegisterRankingProperties();
    boardsRegistered_ = true;
  }
  std::vector<TLWL::WLEvent> arrived;
  {
    std::lock_guard<std::mutex> guard(inboxLock_);
    // Swapping empties the inbox in one short step, so the boards handle the events without
    // holding up the callback.
    arrived.swap(inbox_);
  }
  for (const TLWL::WLEvent& event : arrived) boards_.OnRankingEvent(event);
}

bool ZarnNetRankingDb::IsAttachedPeer(const ZarnNetDbIf& face, const tl_uint8 (&player)[16]) {
  return face.IsAttached() && face.remoteNode && std::memcmp(face.remoteNode->onlineId, player, 16) == 0;
}

ZarnNetDbPacket* ZarnNetRankingDb::HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) {
  if (!packet || !from || !from->remoteNode) return packet;
  // Longer payloads are accepted, but only the first four bytes are read.
  if (packet->type != kRevengePacket || packet->size < 4 || !packet->data) return packet;
  const tl_int32 state = static_cast<tl_int32>(Get32(packet->data));
  if (state < RevengeRankingMan::kStarted || state > RevengeRankingMan::kNormal) return packet;  // unknown: dropped
  tl_uint8 player[16];
  // The id comes from the interface and not from the payload, so a peer can report a state only
  // for itself.
  std::memcpy(player, from->remoteNode->onlineId, 16);
  RevengeRankingMan::Record* record = revenge_.FindOrAddTarget(player);
  if (!record) record = revenge_.FindOrAddTarget(player);
  if (record) {
    record->state = state;
    record->repeat = RevengeRankingMan::kTargetRepeat;
  }
  return packet;
}

// Sends the state over each attached interface whose remote id matches. The answer is true if at
// least one packet went out, so a player who is not connected gives false.
bool ZarnNetRankingDb::SendRevengeState(const tl_uint8 (&player)[16], tl_int32 state) {
  bool sent = false;
  tl_uint8 payload[4];
  Put32(payload, static_cast<tl_uint32>(state));
  for (ZarnNetPtrList::Node* n = Interfaces().First(); n; n = n->next) {
    auto* face = static_cast<ZarnNetDbIf*>(n->value);
    if (!IsAttachedPeer(*face, player)) continue;
    // A packet is made for each send instead of one being shared; a failed allocation skips that
    // interface only.
    ZarnNetDbPacket* packet = MakeDbPacket(kRevengePacket, payload, 4);
    if (!packet) continue;
    face->Send(packet);
    sent = true;
  }
  return sent;
}

bool ZarnNetRankingDb::SetOwnerResult(const tl_uint8 (&player)[16], bool confirmed, bool normal) {
  RevengeRankingMan::Record* record = revenge_.FindOrAddOwner(player);
  if (!record) record = revenge_.FindOrAddOwner(player);
  bool attached = false;
  for (ZarnNetPtrList::Node* n = Interfaces().First(); n; n = n->next) {
    // Looked up apart from the record, so the answer tells whether the player is connected even
    // when no record could be made.
    if (IsAttachedPeer(*static_cast<ZarnNetDbIf*>(n->value), player)) attached = true;
  }
  if (!record) return attached;
  // An unconfirmed result is stored as kStarted whatever normal says, and nothing is sent for it;
  // a confirmed one goes to the peer at once.
  record->state = !confirmed ? RevengeRankingMan::kStarted : normal ? RevengeRankingMan::kNormal
                                                                    : RevengeRankingMan::kRevenge;
  if (confirmed) {
    SendRevengeState(player, record->state);
    record->repeat = RevengeRankingMan::kOwnerRepeat;
  }
  return attached;
}

bool ZarnNetRankingDb::AddItem(tl_int32 rankingId) {
  ZarnNetRankingDbItem* item = NetNew<ZarnNetRankingDbItem>();
  if (!item) return false;
  item->rankingId = rankingId;
  if (items_.PushBack(item)) return true;
  // The list did not take the item, so it is freed before the failure is reported.
  TLDelete(item);
  return false;
}

bool ZarnNetRankingDb::HasItem(tl_int32 rankingId) const {
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
    if (static_cast<ZarnNetRankingDbItem*>(n->value)->rankingId == rankingId) return true;
  }
  return false;
}

void ZarnNetRankingDb::Update(tl_float32 dt) {
  ProcessAllReceived();
  for (ZarnNetPtrList::Node* n = items_.First(); n;) {
    auto* item = static_cast<ZarnNetRankingDbItem*>(n->value);
    // Advanced before the item may be removed, so the loop does not step from a node that is gone.
    n = n->next;
    // An item outlives the first Update after it was added and is freed by the second, so HasItem
    // can still find it between the two.
    if (!item->seen) {
      item->seen = true;
    } else {
      items_.Remove(item);
      TLDelete(item);
    }
  }
  // Middleware events reach the boards before boards_.Update runs, so answers that have arrived
  // count in the same frame.
  if (listenToMiddleware) ListenToMiddleware();
  for (tl_int32 board = 0; board < 2; ++board) {
    // With no output array this only keeps ranks 1 to 10 of the board requested while the debug
    // switch is on.
    if (debugReads_[board]) boards_.RequestRows(board, 1, 10, false, nullptr, 0, nullptr);
  }
  boards_.Update(dt);
  revenge_.Update(dt, this);
}

tl_int32 ZarnNetRankingDb::SelectBoard(tl_int32 kind, tl_int32 type) {
  // Values out of range, negative ones included, are mapped to a marker that selects no board.
  const tl_int32 k = kind > 4 || kind < 0 ? 5 : kind;
  const tl_int32 t = type > 2 || type < 0 ? 3 : type;
  if (k == 5 || t == 3) return kRankingBoardNone;
  // Five kinds for each of three types fill boards 8 to 22: kind 3 with type 1 gives 1 * 5 + 3 + 8
  // = 16.
  return t * 5 + k + 8;
}

void ZarnNetRankingDb::FillRow(const RankingBoardIns& ins, tl_int32 requestedRank, RankingRowRecord& row) {
  using S = RankingBoardIns;
  row = RankingRowRecord();
  // These range tests depend on the order of the state enumerators, so a state inserted between
  // them changes which rows count as existing or usable.
  const bool exists = ins.state >= S::kListComplete && ins.state <= S::kDetailFailed;
  const bool usable = ins.state == S::kListComplete || (ins.state >= S::kDetailRequested && ins.state <= S::kDetailFailed);
  // Three levels of fallback: the asked rank, then the rank of an existing row, then the row's own
  // values once it is usable.
  row.first = row.second = requestedRank;
  if (exists) row.first = row.second = ins.row.rank;
  if (usable) {
    row.first = ins.row.values[0];
    row.second = ins.row.values[1];
    row.extra = static_cast<tl_int16>(ins.row.values[2]);
    for (int i = 0; i < 16; ++i) {
      // Going through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes
      // 0x00E9 and not 0xFFE9.
      row.idText[i] = static_cast<tl_wchar>(static_cast<unsigned char>(ins.row.idText[i]));
      row.idTextAgain[i] = row.idText[i];
    }
  }
  row.flags = static_cast<tl_int16>((exists ? 1 : 0) | (usable ? 2 : 0));
  // The value is 0 while no detail has finished, 1 after a failed one and 3 after a complete one.
  row.detailFlags = static_cast<tl_uint16>((ins.state == S::kDetailComplete || ins.state == S::kDetailFailed ? 1 : 0) |
                                           (ins.state == S::kDetailComplete ? 2 : 0));
  RankingDetailFields fields;
  // A complete detail that does not parse leaves the two values at their defaults, although
  // detailFlags still reads 3.
  if (ins.state == S::kDetailComplete && ParseRankingDetail(ins.detail, static_cast<tl_size>(ins.detailSize), &fields)) {
    row.detailValues[0] = fields.soulLevel;
    row.detailValues[1] = fields.points;
  }
}

tl_int32 ZarnNetRankingDb::Rows(tl_int32 kind, tl_int32 ownKind, tl_int32 start, tl_int32 count,
                                RankingRowRecord* out, tl_int32 capacity, bool detail) {
  if (count <= 0 || !out || capacity <= 0) return 0;
  if (count > capacity) count = capacity;
  // found has room for kRowsAtOnce pointers, so this cut must stay ahead of the request.
  if (count > kRowsAtOnce) count = kRowsAtOnce;
  RankingBoardIns* found[kRowsAtOnce];
  tl_int32 filled = 0;
  // A negative start asks for the player's own row: one row from ownKind with rank 0. Otherwise
  // start counts from zero and ranks from one, so start 10 with count 200 and capacity 50 asks for
  // 50 rows from rank 11.
  const bool own = start < 0;
  const tl_int32 first = own ? 0 : start + 1;
  boards_.RequestRows(own ? ownKind : kind, first, own ? 1 : count, detail, found, kRowsAtOnce, &filled);
  // Only the rows that were found are written; entries of out beyond the returned number keep
  // their old contents.
  for (tl_int32 i = 0; i < filled; ++i) FillRow(*found[i], first + i, out[i]);
  return filled;
}

tl_int32 ZarnNetRankingDb::GetBountyRows(tl_int32 start, tl_int32 count, RankingRowRecord* out, tl_int32 capacity,
                                         bool detail) {
  if (dummyBountyRows) {
    // Read already: each asked rank answers as an existing row of its own rank.
    if (count <= 0 || !out || capacity <= 0) return 0;
    if (count > capacity) count = capacity;
    const tl_int32 first = start < 0 ? 0 : start + 1;
    static const char16_t kDummy[] = u"DUMMY";
    for (tl_int32 i = 0; i < count; ++i) {
      RankingRowRecord& row = out[i];
      row = RankingRowRecord();
      row.first = row.second = first + i;
      // Both bits that FillRow sets for an existing and usable row, so callers treat the dummy
      // like a real one.
      row.flags = 3;
      for (int c = 0; kDummy[c]; ++c) row.idText[c] = row.idTextAgain[c] = kDummy[c];
    }
    return count;
  }
  return Rows(0, 2, start, count, out, capacity, detail);
}

tl_int32 ZarnNetRankingDb::GetZuvazeRows(tl_int32 start, tl_int32 count, RankingRowRecord* out, tl_int32 capacity,
                                         bool detail) {
  return Rows(1, 3, start, count, out, capacity, detail);
}

tl_int32 ZarnNetRankingDb::GetArenaRows(tl_int32 kind, tl_int32 type, tl_int32 start, tl_int32 count,
                                        RankingRowRecord* out, tl_int32 capacity, bool detail) {
  const tl_int32 board = SelectBoard(kind, type);
  if (board == kRankingBoardNone) return 0;
  // Own-row boards lie 15 above the arena boards, at 23 to 37: board 16 is paired with 31.
  return Rows(board, board + 15, start, count, out, capacity, detail);
}

// Copies a detail that has already arrived and requests none itself, so the row has to be read
// with detail set beforehand. When the answer is false, out is left untouched.
bool ZarnNetRankingDb::CopyRowDetail(tl_int32 board, tl_int32 rank, tl_uint8 (&out)[kRankingDetailBytes]) const {
  const RankingBoardIns* ins = boards_.FindInstance(board, rank);
  if (!ins || ins->state != RankingBoardIns::kDetailComplete || !ins->detail || ins->detailSize != kRankingDetailBytes) {
    return false;
  }
  std::memcpy(out, ins->detail, kRankingDetailBytes);
  return true;
}

TLWL::WLRefHandle ZarnNetRankingDb::GetBountyRowPlayer(tl_int32 rank) {
  RankingBoardIns* ins = boards_.FindInstance(0, rank);
  // A rank that board 0 does not hold gives an empty handle, which the caller has to check for.
  return ins ? ins->row.player : TLWL::WLRefHandle();
}

bool ZarnNetRankingDb::UploadBountyScore(const RankingPlayerSource& player) {
  // The copy is kept before the upload is tried, so it shows the last player given even when the
  // upload fails.
  debugPlayer = player;
  tl_uint8 detail[kRankingDetailBytes];
  if (ReadRevengeDetail(player, detail) != kRankingDetailBytes) return false;
  return boards_.UploadBountyScore(player.bountyPoints, detail);
}

bool ZarnNetRankingDb::UploadZuvazeScore(const RankingPlayerSource& player) {
  debugPlayer = player;
  tl_uint8 detail[kRankingDetailBytes];
  if (ReadZuvazeDetail(player, detail) != kRankingDetailBytes) return false;
  return boards_.UploadZuvazeScore(player.zuvazePoints, detail);
}

bool ZarnNetRankingDb::UploadArenaScore(tl_int32 category, const RankingPlayerSource& player) {
  debugPlayer = player;
  tl_uint8 detail[kRankingDetailBytes];
  if (ReadColiseumDetail(player, detail) != kRankingDetailBytes) return false;
  // Unlike GetArenaRows, the category goes to the boards as given, without passing through
  // SelectBoard.
  return boards_.UploadArenaScore(category, player.soulLevel, detail);
}

}  // namespace NS_ZARN
