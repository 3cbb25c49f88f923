#include "Source/Res/Msg/MsgMan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <utility>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/ResCap.h"

namespace NS_ZARN {

MsgMan* MsgMan::instance_ = nullptr;
MsgBankReleaseListener* MsgMan::releaseListener_ = nullptr;

namespace {

enum : tl_uint32 {
  kGroupCountAt = 0x0C,
  kOffsetTableAt = 0x14,
  kGroupsAt = 0x1C,
  kGroupSize = 12,
  kHeaderNeeded = 0x18,  // the header fields read end here
  kBankRecordSize = 16,  // the MsgBank record in front of its copy
};
static_assert(sizeof(MsgBank) <= kBankRecordSize, "the bank record must fit in front of its copy");

// Copies bytes because a table offset taken from a file may have any alignment. Nothing is
// swapped, so the host must be little-endian like the file.
tl_uint32 ReadU32(const tl_uint8* base, tl_uint64 at) {
  tl_uint32 v;
  std::memcpy(&v, base + at, 4);
  return v;
}

tl_wchar ReadUnit(const tl_uint8* at) {
  tl_wchar v;
  std::memcpy(&v, at, 2);
  return v;
}

// Indexed directly by MsgKind, so rows must stay in enum order. A kind added without a row would
// be zero-filled: bank 0 twice and a null fallback, and GetKindText could then answer null.
const MsgKindBanks kKindBanks[kMsgKindCount] = {
    {104, 1, u"?TalkMsg?"},
    {107, 2, u"?BloodMsg?"},
    {-1, 3, u"?MovieSubtitle?"},
    {111, 10, u"?GoodsName?"},
    {115, 11, u"?WeaponName?"},
    {117, 12, u"?ProtectorName?"},
    {113, 13, u"?AccessoryName?"},
    {118, 14, u"?MagicName?"},
    {119, 18, u"?NpcName?"},
    {120, 19, u"?PlaceName?"},
    {110, 20, u"?GoodsInfo?"},
    {114, 21, u"?WeaponInfo?"},
    {116, 22, u"?ProtectorInfo?"},
    {112, 23, u"?AccessoryInfo?"},
    {100, 24, u"?GoodsCaption?"},
    {106, 25, u"?WeaponCaption?"},
    {108, 26, u"?ProtectorCaption?"},
    {109, 27, u"?AccessoryCaption?"},
    {105, 29, u"?MagicCaption?"},
    {101, 30, u"?ActionEventInfo?"},
    {-1, 70, u"?InGameMenu?"},
    {124, 76, u"?MenuCommon?"},
    {123, 77, u"?MenuOther?"},
    {102, 78, u"?Dialog?"},
    {122, 79, u"?KeyGuide?"},
    {121, 80, u"?LineHelp?"},
    {-1, 81, u"?ContentsHelp?"},
    {-1, 90, u"?Tag Error?"},
    {-1, 91, u"?sysmsg?"},
    {103, 92, u"?platmsg?"},
    {-1, 500, u"?Test Error?"},
};

// Item categories 0..4 (3 has no texts).
const MsgKind kItemNameKinds[5] = {kMsgWeaponName, kMsgProtectorName, kMsgAccessoryName, kMsgKindCount, kMsgGoodsName};
const MsgKind kItemInfoKinds[5] = {kMsgWeaponInfo, kMsgProtectorInfo, kMsgAccessoryInfo, kMsgKindCount, kMsgGoodsInfo};
const MsgKind kItemCaptionKinds[5] = {kMsgWeaponCaption, kMsgProtectorCaption, kMsgAccessoryCaption, kMsgKindCount,
                                      kMsgGoodsCaption};

struct EntryRange {
  tl_uint64 first;
  tl_uint64 last;
};

// A missing text shows as its category's stand-in ("?Dialog?"); the first time a
// category and id fall back the program says so on stderr, so the entry can be added.
void SayStandIn(const tl_wchar* standIn, tl_int32 id) {
  static std::mutex guard;
  static std::set<std::pair<const tl_wchar*, tl_int32>> said;
  {
    std::lock_guard<std::mutex> lock(guard);
    if (!said.insert({standIn, id}).second) return;
  }
  char category[48] = {};
  tl_size n = 0;
  for (const tl_wchar* p = standIn; p && *p && n + 1 < sizeof category; ++p) {
    // Question marks are dropped and anything outside printable ASCII becomes an underscore:
    // "?GoodsName?" prints as GoodsName.
    if (*p != u'?') category[n++] = *p >= 0x20 && *p < 0x7F ? static_cast<char>(*p) : '_';
  }
  std::fprintf(stderr, "messages: no text %d of category %s; shown as its stand-in\n", static_cast<int>(id), category);
}

}  // namespace

// ---- texts ----------------------------------------------------------------------------

tl_wchar MsgText::At(tl_size i) const { return bytes_ ? ReadUnit(bytes_ + 2 * i) : 0; }

tl_size MsgText::Length() const {
  if (!bytes_) return 0;
  tl_size n = 0;
  while (ReadUnit(bytes_ + 2 * n) != 0) ++n;
  return n;
}

tl_size MsgText::CopyTo(tl_wchar* out, tl_size capacity) const {
  if (!out || capacity == 0) return 0;
  tl_size n = 0;
  if (bytes_) {
    // Room for the terminator is tested before each read. With capacity 4 a five-unit text gives
    // three units, the zero and the answer 3.
    for (tl_wchar c; n + 1 < capacity && (c = ReadUnit(bytes_ + 2 * n)) != 0; ++n) out[n] = c;
  }
  out[n] = 0;
  return n;
}

// Stops at the first difference, so neither text is read past its terminator. Two missing texts do
// not count as equal.
bool MsgText::Equals(const tl_wchar* text) const {
  if (!bytes_ || !text) return false;
  for (tl_size i = 0;; ++i) {
    const tl_wchar c = ReadUnit(bytes_ + 2 * i);
    if (c != text[i]) return false;
    if (c == 0) return true;
  }
}

// ---- banks ----------------------------------------------------------------------------

MsgText MsgBank::FindText(tl_uint32 id) const {
  // A binary search that needs the groups in ascending id order without overlap. The group count
  // must be tested first, since a bank without groups has no first or last group to read.
  const tl_uint32 n = ReadU32(data_, kGroupCountAt);
  if (n == 0) return MsgText();
  auto group = [this](tl_uint32 i, tl_uint32 field) { return ReadU32(data_, kGroupsAt + i * kGroupSize + field * 4); };
  if (id < group(0, 1) || id > group(n - 1, 2)) return MsgText();
  tl_int64 lo = 0;
  tl_int64 hi = static_cast<tl_int64>(n) - 1;
  while (lo <= hi) {
    const tl_uint32 mid = static_cast<tl_uint32>((lo + hi) / 2);
    if (group(mid, 2) < id) {
      lo = mid + 1;
    } else if (id >= group(mid, 1)) {
      // With groups {0, 100, 109} and {10, 200, 204}, id 202 lands in the second: entry 10 + (202
      // - 200) = 12, whose offset lies 48 bytes into the table.
      const tl_uint64 entry = static_cast<tl_uint64>(group(mid, 0)) + (id - group(mid, 1));
      const tl_uint32 offset = ReadU32(data_, ReadU32(data_, kOffsetTableAt) + entry * 4);
      return offset == 0 ? MsgText() : MsgText(data_ + offset);
    } else {
      hi = static_cast<tl_int64>(mid) - 1;
    }
  }
  return MsgText();
}

const char* MsgBank::Check(const void* bytes, tl_uint32 size) {
  const tl_uint8* in = static_cast<const tl_uint8*>(bytes);
  if (!in || size < kHeaderNeeded) return "shorter than its header";
  const tl_uint32 groups = ReadU32(in, kGroupCountAt);
  // Widened to 64 bits so that a huge group count cannot wrap and pass.
  if (kGroupsAt + static_cast<tl_uint64>(groups) * kGroupSize > size) return "its groups lie outside it";
  // The offset table goes unchecked here, because FindText returns before reading it when there
  // are no groups.
  if (groups == 0) return nullptr;
  // The entries the groups reach, merged, so that each is checked once.
  EntryRange* ranges = static_cast<EntryRange*>(TLAllocate(groups * sizeof(EntryRange), 8, ResGetHeap()));
  if (!ranges) return "no memory to check it";
  tl_uint32 used = 0;
  for (tl_uint32 i = 0; i < groups; ++i) {
    const tl_uint64 at = kGroupsAt + static_cast<tl_uint64>(i) * kGroupSize;
    const tl_uint32 first = ReadU32(in, at + 4);
    const tl_uint32 last = ReadU32(in, at + 8);
    // FindText can never match an id in such a group, so its entries need no check; the
    // subtraction below would also wrap.
    if (last < first) continue;  // covers no id
    ranges[used].first = ReadU32(in, at);
    ranges[used].last = ranges[used].first + (last - first);
    ++used;
  }
  std::sort(ranges, ranges + used, [](const EntryRange& a, const EntryRange& b) { return a.first < b.first; });
  // A text at offset o ends inside the bank exactly when a zero unit lies at or after o
  // at the same parity: the last such unit of each parity settles every text at once.
  tl_int64 lastZero[2] = {-1, -1};
  for (tl_int64 q = static_cast<tl_int64>(size) - 2; q >= 0 && (lastZero[0] < 0 || lastZero[1] < 0); --q) {
    if (lastZero[q & 1] < 0 && ReadUnit(in + q) == 0) lastZero[q & 1] = q;
  }
  const tl_uint64 table = ReadU32(in, kOffsetTableAt);
  const char* why = nullptr;
  tl_uint64 checkedTo = 0;  // entries below this are checked
  for (tl_uint32 r = 0; r < used && !why; ++r) {
    // Must precede the entry reads below. A range ending at entry 14 needs 15 offsets, so 60 bytes
    // from the table's start.
    if (table + (ranges[r].last + 1) * 4 > size) {
      why = "its offset table lies outside it";
      break;
    }
    // Ranges are sorted by first entry, so overlaps are skipped: after 0..9, a range 5..14 starts
    // at entry 10.
    for (tl_uint64 e = std::max(ranges[r].first, checkedTo); e <= ranges[r].last; ++e) {
      const tl_uint32 offset = ReadU32(in, table + e * 4);
      if (offset == 0) continue;
      if (offset >= size) {
        why = "a text lies outside it";
        break;
      }
      if (static_cast<tl_int64>(offset) > lastZero[offset & 1]) {
        why = "a text runs past its end";
        break;
      }
    }
    checkedTo = std::max(checkedTo, ranges[r].last + 1);
  }
  // Failures above leave the loops by break instead of returning, so that this release is always
  // reached.
  TLDeallocate(ranges);
  return why;
}

// ---- the manager ----------------------------------------------------------------------

const MsgKindBanks* MsgGetKindBanks(tl_int32 kind) {
  return kind >= 0 && kind < kMsgKindCount ? &kKindBanks[kind] : nullptr;
}

bool MsgMan::Create() {
  if (instance_) return true;
  void* memory = TLAllocate(sizeof(MsgMan), alignof(MsgMan), ResGetHeap());
  if (!memory) return false;
  instance_ = new (memory) MsgMan();
  return true;
}

void MsgMan::Shutdown() {
  MsgMan* man = instance_;
  if (!man) return;
  // Cleared before the destructor runs, so a release listener called from it already finds no
  // instance.
  instance_ = nullptr;
  man->~MsgMan();
  TLDeallocate(man);
}

MsgMan::~MsgMan() {
  // The listener is still called for each occupied slot, so it must outlive the manager or be
  // unset first.
  for (tl_int32 i = 0; i < kBankCount; ++i) ReleaseBank(i);
}

bool MsgMan::SetBank(tl_int32 number, const void* data, tl_uint32 size, const tl_wchar* name) {
  // An occupied slot is not replaced; ReleaseBank must empty it first.
  if (number < 0 || number >= kBankCount || banks_[number]) return false;
  if (const char* why = MsgBank::Check(data, size)) {
    TLTrace("MsgMan: bank %d (%ls) refused: %s", number, name ? name : u"", why);
    return false;
  }
  // Record and copy share one block. The 16-byte record at its start keeps the copy 16-byte
  // aligned, and freeing the record's address frees both.
  tl_uint8* block = static_cast<tl_uint8*>(TLAllocate(kBankRecordSize + static_cast<tl_size>(size), 16, ResGetHeap()));
  if (!block) {
    TLTrace("MsgMan: bank %d (%ls) refused: no memory for its copy", number, name ? name : u"");
    return false;
  }
  MsgBank* bank = new (block) MsgBank();
  std::memcpy(block + kBankRecordSize, data, size);
  bank->data_ = block + kBankRecordSize;
  bank->size_ = size;
  banks_[number] = bank;
  return true;
}

void MsgMan::ReleaseBank(tl_int32 number) {
  if (number < 0 || number >= kBankCount || !banks_[number]) return;
  MsgBank* bank = banks_[number];
  // The slot is emptied before the listener is told, so lookups made from the callback no longer
  // find the bank, while its bytes remain readable until the block is freed below.
  banks_[number] = nullptr;
  if (releaseListener_) releaseListener_->OnBankReleased(bank->data_, bank->size_);
  bank->~MsgBank();
  TLDeallocate(bank);
}

const MsgBank* MsgMan::GetBank(tl_int32 number) const {
  return number >= 0 && number < kBankCount ? banks_[number] : nullptr;
}

MsgText MsgMan::GetText(tl_int32 number, tl_int32 id) const {
  // These two pairs repeat the kMsgPlatMsg and kMsgMenuCommon rows of kKindBanks and must change
  // with them. Other bank numbers are read without a patch, even where their kind has one.
  const tl_int32 first = number == 92 ? 103 : number == 76 ? 124 : -1;
  if (first >= 0) {
    if (const MsgBank* patch = GetBank(first)) {
      if (MsgText text = patch->FindText(static_cast<tl_uint32>(id))) return text;
    }
  }
  const MsgBank* bank = GetBank(number);
  return bank ? bank->FindText(static_cast<tl_uint32>(id)) : MsgText();
}

MsgText MsgMan::GetKindText(tl_int32 kind, tl_int32 id) const {
  const MsgKindBanks* banks = MsgGetKindBanks(kind);
  if (!banks) return MsgText(kKindBanks[kMsgTest].fallback);
  // A patch bank of -1 gives a null bank and is skipped. A zero-length text is still a text, so an
  // empty patch entry hides the base one.
  for (tl_int32 number : {banks->patchBank, banks->baseBank}) {
    if (const MsgBank* bank = GetBank(number)) {
      if (MsgText text = bank->FindText(static_cast<tl_uint32>(id))) return text;
    }
  }
  SayStandIn(banks->fallback, id);
  return MsgText(banks->fallback);
}

MsgText MsgMan::GetItemText(tl_int32 id, const MsgKind (&kinds)[5], const tl_wchar* fallback) const {
  const tl_uint32 bits = static_cast<tl_uint32>(id);
  const tl_uint32 category = bits >> 28;
  // The range test comes first and keeps the category within the five entries; kMsgKindCount marks
  // a category without texts.
  if (bits >= 0x50000000u || kinds[category] == kMsgKindCount) {
    SayStandIn(fallback, id);
    return MsgText(fallback);
  }
  const tl_uint32 low = bits & 0x0FFFFFFFu;
  // Id 0x40000005 is category 4, number 5, so the name lookup asks for goods name 5. Id 0x0FFFFFFF
  // asks for weapon -1, which FindText compares as 0xFFFFFFFF.
  return GetKindText(kinds[category], low == 0x0FFFFFFFu ? -1 : static_cast<tl_int32>(low));
}

MsgText MsgMan::GetItemName(tl_int32 id) const { return GetItemText(id, kItemNameKinds, u"?ItemName?"); }
MsgText MsgMan::GetItemInfo(tl_int32 id) const { return GetItemText(id, kItemInfoKinds, u"?ItemInfo?"); }
MsgText MsgMan::GetItemCaption(tl_int32 id) const { return GetItemText(id, kItemCaptionKinds, u"?ItemCaption?"); }

}  // namespace NS_ZARN
