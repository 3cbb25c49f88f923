// Not in a unity build: the module's units stay as they were grouped before the rankings came.
#include "Source/Net/RankingBoardMan.h"

#include <atomic>
#include <cstring>
#include <new>

#include "ApplicationLibrary/Wickerline2/source/WLCommon.h"
#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"
#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveSessionLight.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/ZarnNetRankingDb.h"

namespace NS_ZARN {

namespace {

// Each byte becomes one UTF-16 unit. The step through unsigned char keeps bytes above 0x7F from
// being sign-extended, but multi-byte text is not decoded, so this suits the ASCII view names
// built here. The text must not be null.
TLString Wide(const char* text) {
  TLString out;
  out.SetEncoding(kTLTextEncodingUtf16);
  for (const char* p = text; *p; ++p) out.push_back(static_cast<tl_wchar>(static_cast<unsigned char>(*p)));
  return out;
}

// Indexed by RankingViewPrefix, so the order here must follow the enumerators. The detail and
// own-row prefixes are told apart only by this text.
const char* const kPrefixes[4] = {"RL", "RD", "RM", "WD"};
const char* const kArenaFamilies[3] = {"ONE", "TWO", "BR"};

// The family of a kind: 0 bounty, 1 Zuvaze, 2 + c arena; its bracket; and which use.
struct KindShape {
  tl_int32 family = -1;
  tl_int32 bracket = 0;
  tl_int32 use = -1;  // 0 read (RL, RD), 1 own row (RM), 2 write (WD)
};

// Decodes the flat kind number. Kind 31 lies in 23 to 37, and 31 - 23 = 8 gives family 2 + 8 / 5 =
// 3 and bracket 8 % 5 = 3 with use 1, which names RM_RANKING_VID_TWO_D. A number outside 0 to 52
// keeps family and use at -1, which callers test for.
KindShape ShapeOf(tl_int32 kind) {
  KindShape s;
  if (kind == 0 || kind == 1) s = {kind, 0, 0};
  else if (kind == 2 || kind == 3) s = {kind - 2, 0, 1};
  else if (kind == 4 || kind == 5) s = {0, 0, 2};
  else if (kind == 6 || kind == 7) s = {1, 0, 2};
  else if (kind >= 8 && kind < 23) s = {2 + (kind - 8) / 5, (kind - 8) % 5, 0};
  else if (kind >= 23 && kind < 38) s = {2 + (kind - 23) / 5, (kind - 23) % 5, 1};
  else if (kind >= 38 && kind < 53) s = {2 + (kind - 38) / 5, (kind - 38) % 5, 2};
  return s;
}

// A read kind serves two views, the list (RL) and the detail (RD), so a kind alone does not tell
// which of them answered; IsRankingDetailView settles that.
bool PrefixServes(tl_int32 use, RankingViewPrefix prefix) {
  switch (use) {
    case 0: return prefix == kViewRL || prefix == kViewRD;
    case 1: return prefix == kViewRM;
    case 2: return prefix == kViewWD;
    default: return false;
  }
}

// "RL_RANKING_VID_BOUNTY", "WD_RANKING_VID_ONE_C": the name without its form.
std::string BaseName(tl_int32 family, tl_int32 bracket, tl_int32 prefix) {
  std::string name = kPrefixes[prefix];
  name += "_RANKING_VID_";
  if (family == 0) return name + "BOUNTY";
  if (family == 1) return name + "ZUVAZE";
  name += kArenaFamilies[family - 2];
  name += '_';
  // Brackets 0 to 4 become the letters A to E.
  name += static_cast<char>('A' + bracket);
  return name;
}

// The form of a name: "A_" for the bounty and Zuvaze boards, nothing for the arena, and
// "DBG_" for either while the debug boards are used.
std::string FormedName(tl_int32 family, tl_int32 bracket, tl_int32 prefix, const char* form) {
  return std::string(form) + BaseName(family, bracket, prefix);
}

// Bounty is 1, Zuvaze 2, and the arenas fill 3 to 17: family 3 with bracket 2 gives 3 + 5 + 2 =
// 10. Neither prefix nor form takes part, so all views of a family and bracket share one board
// number.
tl_int32 BoardNumber(tl_int32 family, tl_int32 bracket) { return family < 2 ? family + 1 : 3 + (family - 2) * 5 + bracket; }

const char* ColumnsOf(tl_int32 family, tl_int32 prefix) {
  // Three columns for a write, the same count that FillScores adds to each output: score,
  // sequence, attachment. Change the two together.
  if (prefix == kViewWD) return "0x20000027,0x20000026,BIN";
  if (prefix == kViewRL) return family == 0 ? "I64,2" : "I64,1";
  return family == 0 ? "I64,2,BIN" : "I64,1,BIN";
}

// Sets three properties for one view. The board carries the same name as the view, so the ID and
// Column keys are built from the view name too.
void AddView(TLSystemProperties& p, const std::string& view, tl_int32 family, tl_int32 bracket, tl_int32 prefix) {
  char number[16];
  std::snprintf(number, sizeof number, "%d", static_cast<int>(BoardNumber(family, bracket)));
  p.Set(Wide(("Live.View." + view + ".Board").c_str()), Wide(view.c_str()));
  p.Set(Wide(("Live.Board." + view + ".ID").c_str()), Wide(number));
  p.Set(Wide(("Live.Board." + view + ".Column").c_str()), Wide(ColumnsOf(family, prefix)));
}

// Widens each character the same way Wide does, so a name made by RankingViewName compares equal
// here without building a second string.
bool SameText(const TLString& text, const std::string& name) {
  if (text.size() != name.size()) return false;
  for (tl_size i = 0; i < name.size(); ++i) {
    if (text[i] != static_cast<tl_wchar>(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

const tl_int32 kWritePrefixOrder[4] = {kViewWD, kViewRL, kViewRD, kViewRM};

template <class T>
T* ItemAt(const ZarnNetPtrList& list, tl_int32 index) {
  tl_int32 i = 0;
  for (ZarnNetPtrList::Node* n = list.First(); n; n = n->next, ++i) {
    if (i == index) return static_cast<T*>(n->value);
  }
  return nullptr;
}

// The 16 bytes of a player's name: its printable characters, others as '?'.
void NameBytes(const TLWL::WLRefHandle& player, char (&out)[16]) {
  // The buffer is cleared first, so short names are zero-padded and a player without data gives
  // all zeros. A name of 16 or more characters fills the buffer and leaves no terminator.
  std::memset(out, 0, sizeof out);
  TLWLD::PlayerData* data = player.GetReferent();
  if (!data) return;
  const TLString name = data->GetDisplayName();
  for (tl_size i = 0; i < name.size() && i < sizeof out; ++i) {
    const tl_wchar c = name[i];
    out[i] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
}

bool DefaultCanRequest() { return TLWL::WLIsSignedIn(); }
TLWL::WLRefHandle DefaultOwnPlayer() {
  TLWL::WLRefHandle own;
  TLWL::WLGetLocalPlayer(own);
  // Until the sign-in makes the local player's data, the signed-in user's live data.
  return own.IsValid() ? own : TLWLD::EnsureOwnLivePlayer();
}
tl_int32 DefaultSaveSlot() { return 0; }

// The release store in SetRankingFlagReader pairs with the acquire load below, so a thread that
// sees the reader also sees what was written before it was set. With no reader set, reads report
// failure.
std::atomic<bool (*)(tl_int32, tl_uint32, tl_uint32*)> g_flagReader{nullptr};
bool DefaultReadFlagBits(tl_int32 flag, tl_uint32 width, tl_uint32* value) {
  auto* reader = g_flagReader.load(std::memory_order_acquire);
  return reader && reader(flag, width, value);
}

}  // namespace

// The inverse of ShapeOf for arena reads: category 1 with bracket 2 gives 8 + 5 + 2 = 15, and
// ShapeOf(15) yields family 3, bracket 2. The three functions differ only in their base, 8, 23 or
// 38, which must match the ranges in ShapeOf.
tl_int32 ArenaReadKind(tl_int32 c, tl_int32 b) {
  return c < 0 || c > 2 || b < 0 || b > 4 ? kRankingBoardNone : 8 + 5 * c + b;
}
tl_int32 ArenaOwnKind(tl_int32 c, tl_int32 b) {
  return c < 0 || c > 2 || b < 0 || b > 4 ? kRankingBoardNone : 23 + 5 * c + b;
}
tl_int32 ArenaWriteKind(tl_int32 c, tl_int32 b) {
  return c < 0 || c > 2 || b < 0 || b > 4 ? kRankingBoardNone : 38 + 5 * c + b;
}

// Upper bounds are inclusive: 50 gives 0, 51 gives 1, 200 gives 2 and 201 gives 3. Bracket 4 is
// never returned; UploadArenaScore uses it for the board that takes scores of every level.
tl_int32 RankingBracketOfLevel(tl_int32 level) { return level <= 50 ? 0 : level <= 100 ? 1 : level <= 200 ? 2 : 3; }

TLString RankingViewName(tl_int32 kind, RankingViewPrefix prefix, bool debugBoards) {
  const KindShape s = ShapeOf(kind);
  // An unknown kind, or a prefix the kind does not serve, gives an empty name. AskList, AskDetail
  // and SendUploads test for that before calling a service.
  if (s.family < 0 || !PrefixServes(s.use, prefix)) return TLString();
  const char* form = debugBoards ? "DBG_" : s.family < 2 ? "A_" : "";
  return Wide(FormedName(s.family, s.bracket, prefix, form).c_str());
}

// Finds the kind by rebuilding candidate names and comparing. Both the normal and the debug form
// match, whichever the manager currently uses. Write kinds are skipped, so a WD name gives
// kRankingBoardNone.
tl_int32 RankingKindOfView(const TLString& view) {
  for (tl_int32 kind = 0; kind < kRankingBoardKinds; ++kind) {
    const KindShape s = ShapeOf(kind);
    if (s.use == 2) continue;
    for (tl_int32 prefix = kViewRL; prefix <= kViewRM; ++prefix) {
      if (!PrefixServes(s.use, static_cast<RankingViewPrefix>(prefix))) continue;
      if (SameText(view, FormedName(s.family, s.bracket, prefix, s.family < 2 ? "A_" : "")) ||
          SameText(view, FormedName(s.family, s.bracket, prefix, "DBG_"))) {
        return kind;
      }
    }
  }
  return kRankingBoardNone;
}

bool IsRankingDetailView(const TLString& view) {
  const tl_int32 kind = RankingKindOfView(view);
  if (kind == kRankingBoardNone) return false;
  const KindShape s = ShapeOf(kind);
  // The kind is shared by the RL and RD views, so the name is compared once more with the RD
  // prefix alone.
  return SameText(view, FormedName(s.family, s.bracket, kViewRD, s.family < 2 ? "A_" : "")) ||
         SameText(view, FormedName(s.family, s.bracket, kViewRD, "DBG_"));
}

// Registers 3 forms x 2 families x 4 prefixes = 24 views for bounty and Zuvaze, and 2 x 3 x 5 x 4
// = 120 for the arenas. The names come from FormedName, as in RankingViewName, so requests and
// registration agree.
void FillRankingProperties(TLSystemProperties& p) {
  for (const char* form : {"A_", "B_", "DBG_"}) {
    for (tl_int32 family = 0; family < 2; ++family) {
      for (tl_int32 prefix : kWritePrefixOrder) AddView(p, FormedName(family, 0, prefix, form), family, 0, prefix);
    }
  }
  for (const char* form : {"", "DBG_"}) {
    for (tl_int32 family = 2; family < 5; ++family) {
      for (tl_int32 bracket = 0; bracket < 5; ++bracket) {
        for (tl_int32 prefix : kWritePrefixOrder) {
          AddView(p, FormedName(family, bracket, prefix, form), family, bracket, prefix);
        }
      }
    }
  }
}

// ---- sets and instances ----

RankingBoardSet::~RankingBoardSet() {
  if (entries) {
    // The rows were built by placement new in a raw block, so they are destroyed by hand before
    // the block is returned. The count comes from first and last, which therefore must not change
    // once entries exist.
    for (tl_int32 i = 0; i <= last - first; ++i) entries[i].~RankingRow();
    TLDeallocateToHeap(entries, GetNetHeap());
  }
}

// Maps a rank to its block of ten: 17 gives (16 / 10) * 10 + 1 = 11, so 11 to 20, and rank 20
// falls in the same block. RequestRows calls this only for ranks above 0.
void RankingBoardSet::RangeOf(tl_int32 rank, tl_int32* first, tl_int32* last) {
  tl_int32 f = ((rank - 1) / 10) * 10 + 1;
  if (f < 0) f = 0;
  tl_int32 l = f + 9;
  if (l < f) l = f;
  *first = f;
  *last = l;
}

// Calling again with entries present changes nothing. On failure entries stays null, which AskList
// takes as not asked yet.
bool RankingBoardSet::AllocateEntries() {
  if (entries) return true;
  const tl_int32 count = last - first + 1;
  if (count <= 0) return false;
  void* block = TLAllocate(sizeof(RankingRow) * static_cast<tl_size>(count), alignof(RankingRow), GetNetHeap());
  if (!block) return false;
  entries = static_cast<RankingRow*>(block);
  for (tl_int32 i = 0; i < count; ++i) new (&entries[i]) RankingRow();
  return true;
}

RankingBoardIns::~RankingBoardIns() { FreeDetail(); }

void RankingBoardIns::FreeDetail() {
  if (detail) TLDeallocateToHeap(detail, GetNetHeap());
  detail = nullptr;
  detailSize = 0;
}

// The old bytes are released first, so a null or empty input clears the detail and returns false.
// For the same reason bytes must not point into this instance's own detail. The data is copied,
// and the caller keeps its buffer.
bool RankingBoardIns::SetDetail(const void* bytes, tl_int32 size) {
  FreeDetail();
  if (size <= 0 || !bytes) return false;
  detail = static_cast<tl_uint8*>(TLAllocate(static_cast<tl_size>(size), 16, GetNetHeap()));
  if (!detail) return false;
  std::memcpy(detail, bytes, static_cast<tl_size>(size));
  detailSize = size;
  return true;
}

// The manager checks each of these pointers before calling it. A missing canRequest counts as
// permission, while a missing saveSlot gives -1, which keeps SendUploads from writing.
RankingBoardServices DefaultRankingBoardServices() {
  RankingBoardServices s;
  s.readRange = &TLWL::WLRankingReadRange;
  s.readMember = &TLWL::WLRankingReadMember;
  s.write = &TLWL::WLRankingWrite;
  s.addBoards = &TLWL::WLRankingAddBoard;
  s.canRequest = &DefaultCanRequest;
  s.ownPlayer = &DefaultOwnPlayer;
  s.saveSlot = &DefaultSaveSlot;
  s.readFlagBits = &DefaultReadFlagBits;
  return s;
}

void SetRankingFlagReader(bool (*reader)(tl_int32 flag, tl_uint32 width, tl_uint32* value)) {
  g_flagReader.store(reader, std::memory_order_release);
}

tl_uint64 NextRankingUploadSequence() {
  static std::atomic<tl_uint64> counter{0};
  static std::atomic<bool> seeded{false};
  // The first call seeds the counter from the clock. The shift leaves room for 256 numbers per
  // millisecond, so a later run starts above an earlier one while the clock moves forward: a clock
  // of 1000 gives 256000, and the first number returned is 256001.
  if (!seeded.exchange(true)) counter.store(TLWLD::GetConfiguration()->GetNowMilliseconds() << 8);
  return counter.fetch_add(1) + 1;
}

// ---- the write callback ----

RankingBoardListener& RankingBoardListener::Shared() {
  // The listener is built in static storage and never destroyed, so a write that is still pending
  // during shutdown keeps a valid pointer to it.
  alignas(RankingBoardListener) static unsigned char storage[sizeof(RankingBoardListener)];
  static RankingBoardListener* listener = new (storage) RankingBoardListener();
  return *listener;
}

void RankingBoardListener::FillScores(const TLString&, void* context,
                                      const TLWL::WLVector<TLWL::WLScoreOutput*>& outputs) {
  auto* upload = static_cast<RankingBoardIns*>(context);
  if (!upload) return;
  // Joins the two halves that QueueUpload split. Going through tl_uint32 matters: a low half with
  // its top bit set is stored as a negative value, and widening it directly would fill the high
  // half with ones.
  const tl_uint64 sequence = (static_cast<tl_uint64>(static_cast<tl_uint32>(upload->row.values[3])) << 32) |
                             static_cast<tl_uint32>(upload->row.values[2]);
  for (TLWL::WLScoreOutput* output : outputs) {
    output->AddInt64(static_cast<tl_int64>(upload->row.values[1]));
    output->AddInt64(static_cast<tl_int64>(sequence));
    output->AddBinary(upload->detail, upload->detail ? static_cast<tl_uint32>(upload->detailSize) : 0);
  }
  // The context is the instance SendUploads handed over, and its ownership ends here. It comes
  // after the loop because each output reads the detail bytes, and it means one upload can be
  // filled only once.
  TLDelete(upload);
}

// ---- the manager ----

RankingBoardMan::RankingBoardMan(const RankingBoardServices& services) : services_(services) {}

// Uploads still queued are dropped unsent. Those already handed to a write are no longer in
// uploads_ and belong to the listener.
RankingBoardMan::~RankingBoardMan() {
  for (ZarnNetPtrList* list : {&instances_, &uploads_}) {
    while (!list->Empty()) TLDelete(static_cast<RankingBoardIns*>(list->PopFront()));
  }
  while (!sets_.Empty()) TLDelete(static_cast<RankingBoardSet*>(sets_.PopFront()));
}

RankingBoardIns* RankingBoardMan::FindInstance(tl_int32 kind, tl_int32 rank) const {
  for (ZarnNetPtrList::Node* n = instances_.First(); n; n = n->next) {
    auto* ins = static_cast<RankingBoardIns*>(n->value);
    if (ins->kind == kind && ins->rank == rank) return ins;
  }
  return nullptr;
}

RankingBoardSet* RankingBoardMan::FindSet(tl_int32 kind, tl_int32 rank) const {
  for (ZarnNetPtrList::Node* n = sets_.First(); n; n = n->next) {
    auto* set = static_cast<RankingBoardSet*>(n->value);
    if (set->kind == kind && set->Contains(rank)) return set;
  }
  return nullptr;
}

// The queue keeps ownership; the pointer is good only until the upload is sent or deleted.
RankingBoardIns* RankingBoardMan::GetQueuedUpload(tl_int32 index) const {
  return ItemAt<RankingBoardIns>(uploads_, index);
}

// Marks ranks as wanted for the coming Update and creates what is missing. StepInstance clears the
// flags every time, so a caller has to repeat the request each frame for as long as it shows the
// rows.
void RankingBoardMan::RequestRows(tl_int32 kind, tl_int32 first, tl_int32 count, bool detail, RankingBoardIns** out,
                                  tl_int32 capacity, tl_int32* filled) {
  tl_int32 placed = 0;
  for (tl_int32 r = first; r < first + count; ++r) {
    RankingBoardIns* ins = FindInstance(kind, r);
    if (!ins) {
      RankingBoardSet* set = nullptr;
      // Only list rows with a positive rank share a set, so ten neighbours cost one read. Detail
      // requests and the own row (rank 0) get no set and are read singly. An instance that already
      // exists keeps whatever set it has.
      if (!detail && r > 0) {
        set = FindSet(kind, r);
        if (!set) {
          set = NetNew<RankingBoardSet>();
          if (!set) continue;
          set->kind = kind;
          RankingBoardSet::RangeOf(r, &set->first, &set->last);
          if (!sets_.PushBack(set)) {
            TLDelete(set);
            continue;
          }
        }
      }
      ins = NetNew<RankingBoardIns>();
      if (!ins) continue;
      ins->kind = kind;
      ins->rank = r;
      ins->set = set;
      ins->row.rank = -1;
      if (!instances_.PushBack(ins)) {
        TLDelete(ins);
        continue;
      }
    }
    ins->listWanted = true;
    if (detail) ins->detailWanted = true;
    // Ranks that could not be created are skipped without a gap, so out[i] need not be rank first
    // + i; check ins->rank. The manager owns the instances and deletes them in Update once they
    // fall idle.
    if (out && placed < capacity) out[placed++] = ins;
  }
  if (filled) *filled = placed;
}

void RankingBoardMan::RequestArenaRows(tl_int32 category, bool read, tl_int32 count, tl_int32 bracket,
                                       RankingBoardIns** out, tl_int32 capacity, tl_int32* filled, bool detail) {
  const tl_int32 kind = read ? ArenaReadKind(category, bracket) : ArenaOwnKind(category, bracket);
  if (kind == kRankingBoardNone) {
    if (filled) *filled = 0;
    return;
  }
  // Own-row kinds start at rank 0, the rank OnRankingEvent files own rows under; read boards start
  // at rank 1.
  RequestRows(kind, read ? 1 : 0, count, detail, out, capacity, filled);
}

// Keeps at most one waiting upload per kind: a newer score overwrites the older one and moves to
// the back of the queue.
bool RankingBoardMan::QueueUpload(tl_int32 kind, tl_int32 score, const tl_uint8* detail, tl_int32 detailSize) {
  if (kind < 0 || kind >= kRankingBoardKinds) return false;
  RankingBoardIns* ins = nullptr;
  for (ZarnNetPtrList::Node* n = uploads_.First(); n; n = n->next) {
    auto* queued = static_cast<RankingBoardIns*>(n->value);
    if (queued->kind == kind) ins = queued;
  }
  if (ins) {
    // Unlinked first because the same instance is pushed again below; otherwise the list would
    // hold it twice and it would be deleted twice.
    uploads_.Remove(ins);
  } else {
    ins = NetNew<RankingBoardIns>();
    if (!ins) return false;
    ins->kind = kind;
    ins->rank = -1;
  }
  const tl_uint64 sequence = NextRankingUploadSequence();
  ins->row.values[1] = score;
  // Row values are 32 bits wide, so the sequence is stored in halves: 0x180000005 puts 0x80000005
  // in values[2] and 1 in values[3].
  ins->row.values[2] = static_cast<tl_int32>(static_cast<tl_uint32>(sequence));
  ins->row.values[3] = static_cast<tl_int32>(static_cast<tl_uint32>(sequence >> 32));
  // The result is not checked: if the copy fails, the score still goes out, with an empty
  // attachment.
  ins->SetDetail(detail, detailSize);
  if (!uploads_.PushBack(ins)) {
    TLDelete(ins);
    return false;
  }
  return true;
}

bool RankingBoardMan::UploadBountyScore(tl_int32 points, const tl_uint8 (&detail)[kRankingDetailBytes]) {
  // Both calls run before the results are combined, so a failure of the first does not stop the
  // second from being queued.
  const bool a = QueueUpload(4, points, detail, kRankingDetailBytes);
  const bool b = QueueUpload(5, points, detail, kRankingDetailBytes);
  return a && b;
}

bool RankingBoardMan::UploadZuvazeScore(tl_int32 points, const tl_uint8 (&detail)[kRankingDetailBytes]) {
  const bool a = QueueUpload(6, points, detail, kRankingDetailBytes);
  const bool b = QueueUpload(7, points, detail, kRankingDetailBytes);
  return a && b;
}

bool RankingBoardMan::UploadArenaScore(tl_int32 category, tl_int32 soulLevel,
                                       const tl_uint8 (&detail)[kRankingDetailBytes]) {
  if (category < 0 || category > 2) return false;
  // The score goes to two boards, the bracket's own and bracket 4. For category 1 at level 120 the
  // bracket is 2: kind 45 takes its score from flag 6000 + 250 + 100 = 6350, and kind 47 from flag
  // 6200 + 250 = 6450.
  const tl_int32 bracket = RankingBracketOfLevel(soulLevel);
  auto score = [this](tl_int32 flag) {
    tl_uint32 value = 0;
    // An unreadable flag counts as 0, and that score is still queued.
    if (!services_.readFlagBits || !services_.readFlagBits(flag, kArenaScoreBits, &value)) return tl_int32(0);
    return static_cast<tl_int32>(value & ((1u << kArenaScoreBits) - 1));
  };
  const bool own = QueueUpload(ArenaWriteKind(category, bracket), score(6000 + 250 * category + 50 * bracket), detail,
                               kRankingDetailBytes);
  const bool all = QueueUpload(ArenaWriteKind(category, 4), score(6200 + 250 * category), detail, kRankingDetailBytes);
  return own && all;
}

void RankingBoardMan::RegisterRankingProperties() {
  if (!services_.addBoards) return;
  TLSystemProperties table(TLGetDefaultHeap());
  FillRankingProperties(table);
  services_.addBoards(table);
}

// Reads the columns in their stored order, so the sequence of Read calls matters. Values the row
// does not carry stay 0.
void RankingBoardMan::StoreRow(TLWL::WLScoreInput& input, bool detailView, RankingRow& row, RankingBoardIns* ins) {
  input.Rewind();
  row.rank = input.GetRank();
  tl_int64 rating = 0;
  input.ReadInt64(&rating);
  row.values[0] = static_cast<tl_int32>(rating);
  row.values[1] = row.values[2] = row.values[3] = 0;
  if (detailView) {
    // A detail view has its attachment after this value, so only one integer is read, leaving the
    // input positioned for ReadBinary.
    input.ReadInt32(&row.values[1]);
  } else {
    for (tl_int32 i = 1; i < 4 && !input.IsAtEnd(); ++i) input.ReadInt32(&row.values[i]);
  }
  row.player = input.GetPlayer();
  NameBytes(row.player, row.idText);
  row.userValue = input.GetUserValue();
  if (!ins || !detailView) return;
  // The attachment: exactly one detail record, else nothing usable.
  tl_uint32 size = 0;
  // The first call passes no buffer and only learns the size; the bytes are fetched when it equals
  // kRankingDetailBytes exactly. If copying them fails, the instance is marked kNoData like one
  // with no attachment.
  if (input.ReadBinary(nullptr, 0, &size) && size == static_cast<tl_uint32>(kRankingDetailBytes)) {
    tl_uint8 bytes[kRankingDetailBytes];
    input.ReadBinary(bytes, sizeof bytes, &size);
    ins->arrival = ins->SetDetail(bytes, kRankingDetailBytes) ? RankingBoardIns::kArrived : RankingBoardIns::kNoData;
  } else {
    ins->FreeDetail();
    ins->arrival = RankingBoardIns::kNoData;
  }
}

void RankingBoardMan::OnRankingEvent(const TLWL::WLEvent& event) {
  const tl_int32 type = event.GetKind();
  if (type == 21) {
    ++writesAnswered_;
    if (!event.GetResult()) ++writesFailed_;
    return;
  }
  // Failed reads are dropped without telling anyone; the instances waiting for them leave through
  // kAnswerTimeout in StepInstance.
  if ((type != 22 && type != 23) || !event.GetResult()) return;
  TLWL::WLRankingResult result;
  event.FillRankingResult(result);
  const TLString view = result.GetBoardName();
  const tl_int32 kind = RankingKindOfView(view);
  if (kind == kRankingBoardNone) return;
  const bool detailView = IsRankingDetailView(view);
  const bool ownRow = ShapeOf(kind).use == 1;
  for (TLWL::WLScoreInput* input : result.GetEntries()) {
    if (!input) continue;
    // The own row is filed under 0 whatever its real place, since it was requested as rank 0.
    // StoreRow still keeps the real rank in the row.
    const tl_int32 rank = ownRow ? 0 : input->GetRank();
    RankingBoardSet* set = type == 22 && !detailView && rank > 0 ? FindSet(kind, rank) : nullptr;
    // Rows go into the shared set when it has been allocated: in a set of 11 to 20, rank 17 lands
    // in entries[6]. Each waiting instance copies its row from there in StepInstance. Otherwise
    // the row goes straight to the instance with that rank.
    if (set && set->entries) {
      StoreRow(*input, false, set->entries[rank - set->first], nullptr);
      continue;
    }
    RankingBoardIns* ins = FindInstance(kind, rank);
    if (!ins) continue;  // nobody asked for it
    // Set before StoreRow, which replaces it with kNoData when a detail row brings no usable
    // attachment. The other order would hide that failure.
    ins->arrival = RankingBoardIns::kArrived;
    StoreRow(*input, detailView, ins->row, ins);
  }
  if (type == 22 && !detailView) {
    // The answered set: the one holding the first row's rank, else (no rows) the one of
    // the board asked for first; reads run one at a time, in the order asked.
    RankingBoardSet* answered = nullptr;
    const tl_int32 firstRank = result.GetEntries().empty() || !result.GetEntries()[0]
                                   ? 0 : result.GetEntries()[0]->GetRank();
    for (ZarnNetPtrList::Node* n = sets_.First(); n; n = n->next) {
      auto* set = static_cast<RankingBoardSet*>(n->value);
      if (set->kind != kind || set->askedAs == 0) continue;
      // An askedAs of 0 means no read is outstanding. With no rows to go by, the lowest number
      // wins: of sets asked as 4 and 7, an empty answer settles 4.
      if (firstRank > 0 ? set->Contains(firstRank) : !answered || set->askedAs < answered->askedAs) answered = set;
    }
    if (answered) {
      // Lets ranks with no row in the answer, such as those past the end of the board, fail at
      // once instead of waiting for the timeout.
      answered->answered = true;
      answered->askedAs = 0;
    }
  }
}

void RankingBoardMan::SetState(RankingBoardIns& ins, RankingBoardIns::State state) {
  // The timer restarts only on a real change of state. Code that wants to restart it within a
  // state writes timeInState directly.
  if (ins.state != state) ins.timeInState = 0.0f;
  ins.state = state;
}

bool RankingBoardMan::AskList(RankingBoardIns& ins) {
  if (ins.rank == 0) {
    const TLString view = RankingViewName(ins.kind, kViewRM, debugBoards_);
    if (view.empty() || !services_.readMember) return false;
    TLWL::WLRankingTarget target;
    target.member = services_.ownPlayer ? services_.ownPlayer() : TLWL::WLRefHandle();
    target.value = services_.saveSlot ? services_.saveSlot() : -1;
    return services_.readMember(view, target);
  }
  const TLString view = RankingViewName(ins.kind, kViewRL, debugBoards_);
  if (view.empty() || !services_.readRange) return false;
  // Without a set, because the row was first asked for with detail or its set has expired, a range
  // of one rank is read.
  if (!ins.set) return services_.readRange(view, ins.rank, ins.rank);
  if (ins.set->entries) return true;  // the set's read is on its way already
  // Room is made before the read because OnRankingEvent stores into the set only when entries
  // exist.
  if (!ins.set->AllocateEntries()) return false;
  if (services_.readRange(view, ins.set->first, ins.set->last)) {
    ins.set->askedAs = nextAsk_++;
    return true;
  }
  // Refused: the set is asked for again next time.
  RankingBoardSet* set = ins.set;
  // Entries must go back to null, since their presence is what tells the other instances of the
  // set that a read is under way.
  for (tl_int32 i = 0; i <= set->last - set->first; ++i) set->entries[i].~RankingRow();
  TLDeallocateToHeap(set->entries, GetNetHeap());
  set->entries = nullptr;
  set->answered = false;
  return false;
}

bool RankingBoardMan::AskDetail(RankingBoardIns& ins) {
  const TLString view = RankingViewName(ins.kind, kViewRD, debugBoards_);
  if (view.empty() || !services_.readMember) return false;
  TLWL::WLRankingTarget target;
  // The player and user value come from the row the list read stored, so detail can be asked for
  // only after the list has arrived. StepInstance ensures this by reaching the detail states only
  // through kListComplete.
  target.member = ins.row.player;
  target.value = ins.row.userValue;
  return services_.readMember(view, target);
}

// Moves one instance through its states, at most one change per call. The list part must complete
// before the detail part starts, and detail states fall back to kListComplete rather than to idle.
void RankingBoardMan::StepInstance(RankingBoardIns& ins, tl_float32 dt) {
  using S = RankingBoardIns;
  ins.timeInState += dt;
  const bool any = ins.listWanted || ins.detailWanted;
  const bool ready = !services_.canRequest || services_.canRequest();
  switch (ins.state) {
    case S::kIdle:
      if (any) SetState(ins, S::kListRequested);
      break;
    case S::kListRequested:
      if (!any) {
        SetState(ins, S::kIdle);
        break;
      }
      // A row must stay wanted for kRequestDelay before anything is sent, so rows that are merely
      // scrolled past cost no read.
      if (ins.timeInState < kRequestDelay) break;
      // Cleared before asking, so that an earlier answer is not taken for the new one.
      ins.arrival = S::kWaiting;
      if (!ready) {
        SetState(ins, S::kIdle);
        break;
      }
      SetState(ins, AskList(ins) ? S::kListWaiting : S::kIdle);
      break;
    case S::kListWaiting:
      // A positive rank in the set's entry shows that this row has arrived. It is copied, so the
      // instance keeps its row after the set expires.
      if (ins.set && ins.set->entries && ins.set->Contains(ins.rank) && ins.set->entries[ins.rank - ins.set->first].rank > 0) {
        ins.row = ins.set->entries[ins.rank - ins.set->first];
        ins.FreeDetail();
        ins.arrival = S::kArrived;
      } else if (ins.set && ins.set->answered && ins.set->Contains(ins.rank)) ins.arrival = S::kNoData;
      if (ins.arrival == S::kArrived) SetState(ins, S::kListComplete);
      else if (ins.arrival == S::kNoData || ins.timeInState > kAnswerTimeout) SetState(ins, S::kListFailed);
      break;
    case S::kListComplete:
      // Detail bytes are kept only during the detail states; returning here releases them.
      ins.FreeDetail();
      if (!any) {
        if (ins.timeInState >= kIdleDelay) SetState(ins, S::kIdle);
      } else if (ins.detailWanted) {
        SetState(ins, S::kDetailRequested);
      } else {
        // Holding the timer at zero while the row is wanted makes kIdleDelay count from the last
        // request.
        ins.timeInState = 0.0f;
      }
      break;
    case S::kListFailed:
      // A failed row is not retried while it is still wanted. Requests must stop for
      // kRequestDelay; the instance then goes idle, is deleted, and a later request starts afresh.
      if (any) ins.timeInState = 0.0f;
      else if (ins.timeInState >= kRequestDelay) SetState(ins, S::kIdle);
      break;
    case S::kDetailRequested:
      if (!ins.detailWanted) {
        SetState(ins, S::kListComplete);
        break;
      }
      if (ins.timeInState < kRequestDelay) break;
      ins.arrival = S::kWaiting;
      if (!ready) {
        SetState(ins, S::kListComplete);
        break;
      }
      SetState(ins, AskDetail(ins) ? S::kDetailWaiting : S::kListComplete);
      break;
    case S::kDetailWaiting:
      // An arrived row without bytes counts as a failure, so kDetailComplete always begins with
      // detail present.
      if (ins.arrival == S::kArrived && ins.detail) SetState(ins, S::kDetailComplete);
      else if (ins.arrival == S::kNoData || (ins.arrival == S::kArrived && !ins.detail) ||
               ins.timeInState > kAnswerTimeout) {
        SetState(ins, S::kDetailFailed);
      }
      break;
    case S::kDetailComplete:
    case S::kDetailFailed:
      if (ins.detailWanted) ins.timeInState = 0.0f;
      else if (ins.timeInState >= kIdleDelay) SetState(ins, S::kListComplete);
      break;
  }
  // The requests are copied before being cleared, so others can still see what was wanted in this
  // step.
  ins.listShown = ins.listWanted;
  ins.detailShown = ins.detailWanted;
  ins.listWanted = ins.detailWanted = false;
}

void RankingBoardMan::SendUploads() {
  while (!uploads_.Empty()) {
    // Taken off the queue before the attempt, so an upload that cannot be sent is deleted and not
    // tried again.
    auto* ins = static_cast<RankingBoardIns*>(uploads_.PopFront());
    const TLString view = RankingViewName(ins->kind, kViewWD, debugBoards_);
    const tl_int32 slot = services_.saveSlot ? services_.saveSlot() : -1;
    bool handed = false;
    if (!view.empty() && slot >= 0 && services_.write && (!services_.canRequest || services_.canRequest())) {
      TLWL::WLRankingTarget target;
      target.member = services_.ownPlayer ? services_.ownPlayer() : TLWL::WLRefHandle();
      target.value = slot;
      // From here on the write owns the instance and its listener destroys it.
      handed = services_.write(view, target, &RankingBoardListener::Shared(), ins);
    }
    if (!handed) TLDelete(ins);
  }
}

void RankingBoardMan::Update(tl_float32 dt) {
  // Uploads leave in batches at least kUploadPeriod apart. Scores queued in between wait, and a
  // repeat for the same kind replaces the waiting one.
  uploadTimer_ -= dt;
  if (uploadTimer_ < 0.0f) uploadTimer_ = 0.0f;
  if (uploadTimer_ <= 0.0f && !uploads_.Empty()) {
    SendUploads();
    uploadTimer_ = kUploadPeriod;
  }
  for (ZarnNetPtrList::Node* n = sets_.First(); n;) {
    auto* set = static_cast<RankingBoardSet*>(n->value);
    // The next node is fetched first, because the current one may be removed below.
    n = n->next;
    // The flag was raised by the instance loop of the previous Update, so a set's timer runs down
    // only once no instance refers to it.
    if (set->keepAlive) {
      set->keepAlive = false;
      set->keepAliveTimer = kSetKeepAlive;
      continue;
    }
    set->keepAliveTimer -= dt;
    if (set->keepAliveTimer <= 0.0f) {
      // An instance may have picked up this set since the last Update, so pointers to it are
      // cleared before it is deleted.
      for (ZarnNetPtrList::Node* i = instances_.First(); i; i = i->next) {
        auto* ins = static_cast<RankingBoardIns*>(i->value);
        if (ins->set == set) ins->set = nullptr;
      }
      sets_.Remove(set);
      TLDelete(set);
    }
  }
  for (ZarnNetPtrList::Node* n = instances_.First(); n;) {
    auto* ins = static_cast<RankingBoardIns*>(n->value);
    n = n->next;
    if (ins->set) ins->set->keepAlive = true;
    StepInstance(*ins, dt);
    // A new, wanted instance has already left kIdle in its first step, so only finished or refused
    // ones are deleted here. Pointers handed out by RequestRows must not be kept across an Update
    // without asking again.
    if (ins->state == RankingBoardIns::kIdle) {
      instances_.Remove(ins);
      TLDelete(ins);
    }
  }
}

// ---- revenge ----

RevengeRankingMan::~RevengeRankingMan() {
  for (ZarnNetPtrList* list : {&owners_, &targets_}) {
    while (!list->Empty()) TLDelete(static_cast<Record*>(list->PopFront()));
  }
}

// Returns a record only if the player was already listed. A newly added player gives null, as does
// a failed allocation, so null means not known before this call. A hit does not renew the timers.
RevengeRankingMan::Record* RevengeRankingMan::FindOrAdd(ZarnNetPtrList& list, const tl_uint8 (&player)[16],
                                                       tl_float32 repeat) {
  for (ZarnNetPtrList::Node* n = list.First(); n; n = n->next) {
    auto* record = static_cast<Record*>(n->value);
    if (std::memcmp(record->player, player, 16) == 0) return record;
  }
  Record* record = NetNew<Record>();
  if (!record) return nullptr;
  std::memcpy(record->player, player, 16);
  record->repeat = repeat;
  if (!list.PushBack(record)) TLDelete(record);
  return nullptr;
}

RevengeRankingMan::Record* RevengeRankingMan::FindOrAddOwner(const tl_uint8 (&player)[16]) {
  return FindOrAdd(owners_, player, kOwnerRepeat);
}

RevengeRankingMan::Record* RevengeRankingMan::FindOrAddTarget(const tl_uint8 (&player)[16]) {
  return FindOrAdd(targets_, player, kTargetRepeat);
}

void RevengeRankingMan::Update(tl_float32 dt, ZarnNetRankingDb* db) {
  for (ZarnNetPtrList::Node* n = owners_.First(); n;) {
    auto* record = static_cast<Record*>(n->value);
    n = n->next;
    record->lifetime -= dt;
    record->repeat -= dt;
    // Expiry is checked before the repeat, so a record whose time is up sends nothing more.
    if (record->lifetime <= 0.0f) {
      owners_.Remove(record);
      TLDelete(record);
      continue;
    }
    if (record->repeat <= 0.0f) {
      if (db) db->SendRevengeState(record->player, record->state);
      // Restarted even when there is no db, so a missed send is skipped rather than made up later.
      record->repeat = kOwnerRepeat;
    }
  }
  pending -= dt;
  if (pending < 0.0f) pending = 0.0f;
  for (ZarnNetPtrList::Node* n = targets_.First(); n;) {
    auto* record = static_cast<Record*>(n->value);
    n = n->next;
    record->lifetime -= dt;
    record->repeat -= dt;
    // Targets send nothing. Either timer ends the record, after which FindOrAddTarget treats the
    // player as new again.
    if (record->lifetime <= 0.0f || record->repeat <= 0.0f) {
      targets_.Remove(record);
      TLDelete(record);
    }
  }
}

}  // namespace NS_ZARN
