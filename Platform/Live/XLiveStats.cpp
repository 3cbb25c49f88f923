// Not in a unity build: its helpers share names with the session service's.
#include "Platform/Live/XLiveStats.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "Platform/Live/XLiveSession.h"
#include "Platform/Win32/Win32Sync.h"

using xlive_bytes::ByteIn;
using xlive_bytes::ByteOut;

// Everything of this file's own sits in a named namespace: the module is built in one
// unit with the session service.
namespace xlive_stats_impl {

// Keeps leaderboards and small stored items per player, and serves them both as a service and as
// the client calls that ask it. A client call checks its arguments, packs a byte body and passes
// it through Request to the session layer; HandleRequest unpacks such a body, works on the one
// Store under its lock and packs a reply. Replies to reads are then laid out as linked records
// inside the caller's buffer. Boards and items are loaded from the data folder on first use and
// written back on change, or live in memory alone when there is no folder. Packing and unpacking
// code must be changed in pairs, since both sides rely on the same field order.
enum StatsKind : std::uint8_t {
  kWrite = xlive_stats::kFirstKind,
  kRead = 17,
  kEnumerate = 18,
  kUpload = 19,
  kDownload = 20,
};
// Stops the build if the last kind outgrows the range reserved for this service.
static_assert(kDownload <= xlive_stats::kLastKind);

// ---- properties on the wire and in files ----

bool KeptType(std::uint8_t type) {
  return type == XUSER_DATA_TYPE_INT32 || type == XUSER_DATA_TYPE_INT64 || type == XUSER_DATA_TYPE_DOUBLE ||
         type == XUSER_DATA_TYPE_FLOAT || type == XUSER_DATA_TYPE_UNICODE;
}

// The type byte decides what follows it. NULL ends after id and type, 5 bytes in all; a number
// adds 8 bytes, even a 32-bit one; text adds a count of units and then 2 bytes per unit, high byte
// first. GetProperty relies on exactly this layout.
void PutProperty(ByteOut& out, const xlive_stats::StoredProperty& p) {
  out.U32(p.id);
  out.U8(p.type);
  if (p.type == XUSER_DATA_TYPE_UNICODE) {
    out.U32(static_cast<std::uint32_t>(p.text.size()));
    for (char16_t c : p.text) {
      out.U8(static_cast<std::uint8_t>(c >> 8));
      out.U8(static_cast<std::uint8_t>(c));
    }
  } else if (p.type != XUSER_DATA_TYPE_NULL) {
    out.U64(p.bits);
  }
}

// A property as written: a kept type or NULL (removal).
bool GetProperty(ByteIn& in, xlive_stats::StoredProperty* p) {
  p->id = in.U32();
  p->type = static_cast<std::uint8_t>(in.U8());
  if (!in.Ok()) return false;
  // NULL carries no value, so reading on here would eat the start of the next property.
  if (p->type == XUSER_DATA_TYPE_NULL) return true;
  if (!KeptType(p->type)) return false;
  if (p->type == XUSER_DATA_TYPE_UNICODE) {
    std::uint32_t n = 0;
    // The count is in UTF-16 units, hence 2 bytes each, and is checked before the text is resized
    // to it.
    if (!in.Count(XUSER_STATS_MAX_TEXT, 2, &n)) return false;
    p->text.resize(n);
    for (auto& c : p->text) c = static_cast<char16_t>((in.U8() << 8) | in.U8());
    return in.Ok();
  }
  p->bits = in.U64();
  return in.Ok();
}

// The rating: the first property read as a 64-bit integer.
LONGLONG RatingOf(const xlive_stats::StoredEntry& e) {
  if (e.properties.empty()) return 0;
  const auto& p = e.properties.front();
  switch (p.type) {
    // Narrowing first brings the sign back: the bits are stored zero-extended, so
    // 0x00000000FFFFFFFF becomes -1 and not 4294967295.
    case XUSER_DATA_TYPE_INT32: return static_cast<std::int32_t>(p.bits);
    case XUSER_DATA_TYPE_INT64: return static_cast<LONGLONG>(p.bits);
    case XUSER_DATA_TYPE_DOUBLE: {
      double d;
      std::memcpy(&d, &p.bits, 8);
      // The limits lie just inside the 64-bit range, about 9.22e18, because converting a larger
      // double is undefined. NaN fails both comparisons and so also rates 0.
      return d >= -9.2e18 && d <= 9.2e18 ? static_cast<LONGLONG>(d) : 0;
    }
    case XUSER_DATA_TYPE_FLOAT: {
      float f;
      // A float sits in the low 32 bits, where XUserWriteStats put it.
      const std::uint32_t low = static_cast<std::uint32_t>(p.bits);
      std::memcpy(&f, &low, 4);
      return f >= -9.2e18f && f <= 9.2e18f ? static_cast<LONGLONG>(f) : 0;
    }
    // Text has no numeric reading, so a board whose first property is text ranks its entries by
    // xuid alone.
    default: return 0;
  }
}

// ---- the store ----

struct Board {
  // Set once loading was tried, even if no file was found, so that an absent file is not looked
  // for on each request.
  bool loaded = false;
  std::vector<xlive_stats::StoredEntry> entries;  // in rank order
};

// The lock covers both maps and everything in them. The handlers take a Store that is already
// locked and don't lock it themselves.
struct Store {
  std::mutex lock;
  std::map<DWORD, Board> boards;
  // Keyed by owner, facility and information, the same three values that make up the file name.
  std::map<std::tuple<XUID, DWORD, DWORD>, std::vector<std::uint8_t>> items;
};

Store& TheStore() {
  // Allocated once and never deleted, so it stays usable while other static objects are being
  // destroyed at exit.
  static Store* store = new Store;
  return *store;
}

// One file per view, named by its id in hex: view 26 gives "/stats/view-0000001a.gwst" under the
// data folder. An empty result means there is no folder, and callers then work in memory alone.
std::string StatsFile(DWORD view) {
  const std::string folder = xlive_stats::DataFolder();
  if (folder.empty()) return std::string();
  char name[40];
  std::snprintf(name, sizeof name, "/stats/view-%08x.gwst", static_cast<unsigned>(view));
  return folder + name;
}

// Like StatsFile, returns an empty string when there is no data folder. The longest name, with a
// ten-digit facility, takes 49 characters and fits the buffer.
std::string ItemFile(XUID owner, DWORD facility, DWORD info) {
  const std::string folder = xlive_stats::DataFolder();
  if (folder.empty()) return std::string();
  char name[64];
  std::snprintf(name, sizeof name, "/storage/%016llx-%u-%08x.bin", static_cast<unsigned long long>(owner),
                static_cast<unsigned>(facility), static_cast<unsigned>(info));
  return folder + name;
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>* bytes, std::size_t limit) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes->clear();
  std::uint8_t chunk[4096];
  bool ok = true;
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
    if (n == 0) break;
    // Tested before the chunk is added, so memory use stays within the limit however long the file
    // is. On failure the vector may hold the first part of the file.
    if (bytes->size() + n > limit) {
      ok = false;
      break;
    }
    bytes->insert(bytes->end(), chunk, chunk + n);
  }
  std::fclose(f);
  return ok;
}

// Writes beside the file and renames, so that a reader never sees half a file.
bool WriteFileWhole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || !xlive_stats::MakeFolders(path.substr(0, slash))) return false;
  // The temporary file is in the target's own folder because rename can't move between file
  // systems. The process id keeps two processes from writing to the same temporary file.
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered data may reach the disk only at fclose, so a full disk can show up here after fwrite
  // has reported success.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

// 64 MiB, or 67108864 bytes. LoadBoard treats a larger file like an absent one.
constexpr std::size_t kMaxBoardFile = 64u << 20;
// 1048576 entries, enforced both when a player is added and when a file is parsed.
constexpr std::size_t kMaxEntries = 1u << 20;

// Returns the view's board, reading its file the first time. The reference stays good while other
// boards are added, since std::map doesn't move its elements, but not past XLiveLocalResetStats.
// Entries keep the file's order, which is rank order because HandleWrite sorts before saving.
Board& LoadBoard(Store& store, DWORD view) {
  Board& board = store.boards[view];
  if (board.loaded) return board;
  board.loaded = true;
  const std::string path = StatsFile(view);
  std::vector<std::uint8_t> bytes;
  if (path.empty() || !ReadFile(path, &bytes, kMaxBoardFile)) return board;
  if (!xlive_stats::ParseBoardFile(bytes.data(), bytes.size(), &board.entries)) {
    // An unreadable file leaves an empty board. It is renamed first, so the next write to this
    // view creates a new file and doesn't overwrite the old bytes.
    board.entries.clear();
    std::rename(path.c_str(), (path + ".bad").c_str());  // kept for whoever looks into it
  }
  return board;
}

// Highest rating first, and equal ratings by lower xuid, so that ranks don't depend on who wrote
// first. Ratings 500 (xuid 7), 500 (xuid 3) and 900 (xuid 9) come out as xuids 9, 3, 7.
void SortBoard(Board& board) {
  std::stable_sort(board.entries.begin(), board.entries.end(), [](const auto& a, const auto& b) {
    const LONGLONG ra = RatingOf(a), rb = RatingOf(b);
    return ra != rb ? ra > rb : a.xuid < b.xuid;
  });
}

// Writes one row in the order PlaceResults reads it. An index at or past the end stands for a
// player without an entry: the row then carries the xuid passed in, rank 0, rating 0 and an empty
// name.
void PutRow(ByteOut& out, const Board& board, std::size_t index, XUID xuid, const std::vector<std::uint32_t>& columns) {
  const xlive_stats::StoredEntry* e = index < board.entries.size() ? &board.entries[index] : nullptr;
  out.U64(e ? e->xuid : xuid);
  // Ranks count from 1, which leaves 0 free to mean unranked.
  out.U32(e ? static_cast<std::uint32_t>(index + 1) : 0);
  out.U64(static_cast<std::uint64_t>(e ? RatingOf(*e) : 0));
  char name[XUSER_NAME_SIZE] = {};
  if (e) std::memcpy(name, e->name, XUSER_NAME_SIZE);
  out.Raw(name, XUSER_NAME_SIZE);
  out.U32(static_cast<std::uint32_t>(columns.size()));
  for (std::uint32_t column : columns) {
    xlive_stats::StoredProperty none;
    none.id = column;
    const xlive_stats::StoredProperty* found = &none;
    // A column number is a position in the entry's property list, not a property id. Position 0 is
    // the rating, which the row already carries, so it is not served as a column.
    if (e && column != 0 && column < e->properties.size()) found = &e->properties[column];
    xlive_stats::StoredProperty shown = *found;
    // The reply names the column by the number asked for: column 2 returns the third property's
    // value under id 2, whatever id it was written with.
    shown.id = column;
    PutProperty(out, shown);
  }
}

// Specs on the wire: count, then view id, column count and columns.
bool GetSpecs(ByteIn& in, std::vector<std::pair<DWORD, std::vector<std::uint32_t>>>* specs) {
  std::uint32_t n = 0;
  // 8 bytes is the least a spec takes: its view id and a column count of zero.
  if (!in.Count(XUSER_STATS_MAX_VIEWS, 8, &n)) return false;
  specs->resize(n);
  for (auto& [view, columns] : *specs) {
    view = in.U32();
    std::uint32_t c = 0;
    if (!in.Count(XUSER_STATS_MAX_COLUMNS, 4, &c)) return false;
    columns.resize(c);
    for (auto& column : columns) {
      column = in.U32();
      // Column ids end up in a 16-bit field in PlaceResults, so a larger one would come back as a
      // different column.
      if (column > 0xFFFF) return false;
    }
  }
  return in.Ok();
}

// Merges a player's properties into each view named. The whole request is read and checked before
// any board is touched, so a malformed one changes nothing.
DWORD HandleWrite(Store& store, const xlive_stats::Writer& writer, ByteIn& in) {
  const std::uint64_t session = in.U64();
  const XUID player = in.U64();
  std::uint32_t n = 0;
  if (!in.Count(XUSER_STATS_MAX_VIEWS, 8, &n)) return ERROR_INVALID_PARAMETER;
  std::vector<std::pair<DWORD, std::vector<xlive_stats::StoredProperty>>> views(n);
  for (auto& [view, properties] : views) {
    view = in.U32();
    std::uint32_t count = 0;
    // 5 bytes is the smallest property, a NULL with its id and type.
    if (!in.Count(XUSER_STATS_MAX_PROPERTIES, 5, &count)) return ERROR_INVALID_PARAMETER;
    properties.resize(count);
    for (auto& p : properties) {
      if (!GetProperty(in, &p)) return ERROR_INVALID_PARAMETER;
    }
  }
  if (!in.AtEnd() || player == 0) return ERROR_INVALID_PARAMETER;
  // Without a mayWrite check from the caller, the write is denied rather than allowed.
  if (!writer.mayWrite || !writer.mayWrite(session, player)) return ERROR_ACCESS_DENIED;
  char name[XUSER_NAME_SIZE] = {};
  // The writer's own name is at hand; another player's must be looked up through nameOf. The comma
  // expression copies the name and yields true. If no name is found, the entry keeps the one it
  // had.
  const bool named = player == writer.xuid ? (std::memcpy(name, writer.name, XUSER_NAME_SIZE), true)
                                           : writer.nameOf && writer.nameOf(player, name);
  for (auto& [view, properties] : views) {
    Board& board = LoadBoard(store, view);
    auto it = std::find_if(board.entries.begin(), board.entries.end(), [&](const auto& e) { return e.xuid == player; });
    if (it == board.entries.end()) {
      if (board.entries.size() >= kMaxEntries) return ERROR_NOT_ENOUGH_MEMORY;
      xlive_stats::StoredEntry e;
      e.xuid = player;
      board.entries.push_back(e);
      // push_back may move the entries, so the iterator is taken again afterwards.
      it = board.entries.end() - 1;
    }
    if (named) std::memcpy(it->name, name, XUSER_NAME_SIZE);
    for (const auto& p : properties) {
      auto kept = std::find_if(it->properties.begin(), it->properties.end(), [&](const auto& q) { return q.id == p.id; });
      if (p.type == XUSER_DATA_TYPE_NULL) {
        // Later properties move down by one. If the first is removed, the next one becomes the
        // rating.
        if (kept != it->properties.end()) it->properties.erase(kept);
      } else if (kept != it->properties.end()) {
        *kept = p;
      } else if (it->properties.size() < XUSER_STATS_MAX_PROPERTIES) {
        // New properties go to the end, so the first one a player ever wrote stays the rating
        // until it is removed. Once the list is full, further ids are dropped without an error.
        it->properties.push_back(p);
      }
    }
    // Must come after the merge, which may have changed the rating. From here on the iterator no
    // longer points at this player's entry.
    SortBoard(board);
    const std::string path = StatsFile(view);
    // The whole board is written again for each view changed. Without a data folder it stays in
    // memory.
    if (!path.empty()) WriteFileWhole(path, xlive_stats::WriteBoardFile(board.entries));
  }
  return ERROR_SUCCESS;
}

// Returns, for each view, one row per requested player in the order asked, including players
// without an entry. The reply therefore has as many rows per view as the request has players.
DWORD HandleRead(Store& store, ByteIn& in, ByteOut& out) {
  std::uint32_t n = 0;
  if (!in.Count(XUSER_STATS_MAX_PLAYERS, 8, &n)) return ERROR_INVALID_PARAMETER;
  std::vector<XUID> players(n);
  for (auto& x : players) x = in.U64();
  std::vector<std::pair<DWORD, std::vector<std::uint32_t>>> specs;
  if (!GetSpecs(in, &specs) || !in.AtEnd()) return ERROR_INVALID_PARAMETER;
  out.U32(static_cast<std::uint32_t>(specs.size()));
  for (const auto& [view, columns] : specs) {
    Board& board = LoadBoard(store, view);
    out.U32(view);
    out.U32(static_cast<std::uint32_t>(board.entries.size()));
    out.U32(n);
    for (XUID x : players) {
      // Starts one past the last entry, which PutRow takes as not found.
      std::size_t index = board.entries.size();
      for (std::size_t i = 0; i < board.entries.size(); ++i) {
        if (board.entries[i].xuid == x) index = i;
      }
      PutRow(out, board, index, x, columns);
    }
  }
  return ERROR_SUCCESS;
}

// Returns a run of ranks from each view, starting at a rank that counts from 1.
DWORD HandleEnumerate(Store& store, ByteIn& in, ByteOut& out) {
  const std::uint32_t first = in.U32(), count = in.U32();
  std::vector<std::pair<DWORD, std::vector<std::uint32_t>>> specs;
  // Rank 0 is refused because first - 1 would wrap around to a huge index.
  if (!GetSpecs(in, &specs) || !in.AtEnd() || first == 0 || count > XUSER_STATS_MAX_RANKS) {
    return ERROR_INVALID_PARAMETER;
  }
  out.U32(static_cast<std::uint32_t>(specs.size()));
  for (const auto& [view, columns] : specs) {
    Board& board = LoadBoard(store, view);
    // Both ends are clamped to the board. With 10 entries, first 9 and count 5 give indexes 8 and
    // 9, so two rows; first 20 gives no rows, though the total of 10 is still reported.
    const std::size_t begin = std::min<std::size_t>(first - 1, board.entries.size());
    const std::size_t end = std::min<std::size_t>(begin + count, board.entries.size());
    out.U32(view);
    out.U32(static_cast<std::uint32_t>(board.entries.size()));
    out.U32(static_cast<std::uint32_t>(end - begin));
    // The index is always in range here, so the xuid argument of 0 is not used.
    for (std::size_t i = begin; i < end; ++i) PutRow(out, board, i, 0, columns);
  }
  return ERROR_SUCCESS;
}

// An item's key: owner, facility, information.
bool GetItemKey(ByteIn& in, std::tuple<XUID, DWORD, DWORD>* key) {
  const XUID owner = in.U64();
  const DWORD facility = in.U32(), info = in.U32();
  if (!in.Ok() || owner == 0 || facility != XSTORAGE_FACILITY_PER_USER_TITLE) return false;
  *key = {owner, facility, info};
  return true;
}

// Looks in memory, then on disk, and keeps what it finds. The pointer leads into the store, so use
// it under the lock and before the item is replaced. A miss is not remembered, so the next request
// tries the file again.
std::vector<std::uint8_t>* LoadItem(Store& store, const std::tuple<XUID, DWORD, DWORD>& key) {
  auto it = store.items.find(key);
  if (it != store.items.end()) return &it->second;
  const std::string path = ItemFile(std::get<0>(key), std::get<1>(key), std::get<2>(key));
  std::vector<std::uint8_t> bytes;
  // An empty file counts as no item, which agrees with HandleUpload refusing a size of 0.
  if (path.empty() || !ReadFile(path, &bytes, XSTORAGE_MAX_ITEM) || bytes.empty()) return nullptr;
  return &(store.items[key] = std::move(bytes));
}

// Replaces an item as a whole; nothing is stored unless the body holds exactly the announced
// number of bytes.
DWORD HandleUpload(Store& store, const xlive_stats::Writer& writer, ByteIn& in) {
  std::tuple<XUID, DWORD, DWORD> key;
  if (!GetItemKey(in, &key)) return ERROR_INVALID_PARAMETER;
  std::uint32_t size = 0;
  if (!in.Count(XSTORAGE_MAX_ITEM, 1, &size) || size == 0) return ERROR_INVALID_PARAMETER;
  std::vector<std::uint8_t> bytes(size);
  in.Raw(bytes.data(), size);
  if (!in.AtEnd()) return ERROR_INVALID_PARAMETER;
  if (std::get<0>(key) != writer.xuid) return ERROR_ACCESS_DENIED;  // only one's own items
  const std::string path = ItemFile(std::get<0>(key), std::get<1>(key), std::get<2>(key));
  // The file is written before memory is changed, so a failed write leaves the former item in both
  // places.
  if (!path.empty() && !WriteFileWhole(path, bytes)) return ERROR_FUNCTION_FAILED;
  store.items[key] = std::move(bytes);
  return ERROR_SUCCESS;
}

// Takes no Writer, because an item may be read whoever owns it.
DWORD HandleDownload(Store& store, ByteIn& in, ByteOut& out) {
  std::tuple<XUID, DWORD, DWORD> key;
  if (!GetItemKey(in, &key) || !in.AtEnd()) return ERROR_INVALID_PARAMETER;
  const std::vector<std::uint8_t>* item = LoadItem(store, key);
  if (!item) return ERROR_FILE_NOT_FOUND;
  out.U32(static_cast<std::uint32_t>(item->size()));
  out.Raw(item->data(), item->size());
  return ERROR_SUCCESS;
}

// ---- the client side ----

// Places records in a caller's buffer, each aligned for its type.
class Arena {
 public:
  // Borrows the buffer. It must outlive the arena and the records placed in it.
  Arena(void* base, std::size_t size) : base_(static_cast<std::uint8_t*>(base)), size_(size) {}
  // Rounds the next free address up to T's alignment: with the base at 0x1000, 5 bytes used and an
  // alignment of 8, the record goes to 0x1008. Returns null and uses up nothing if the records
  // don't fit. The memory is neither cleared nor constructed, so the caller must fill each field.
  template <class T>
  T* Take(std::size_t count) {
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(base_) + used_ + alignof(T) - 1) & ~(alignof(T) - 1);
    const std::size_t offset = at - reinterpret_cast<std::uintptr_t>(base_);
    // Divides the space left rather than multiplying the count, so a huge count can't overflow and
    // appear to fit.
    if (offset > size_ || count > (size_ - offset) / sizeof(T)) return nullptr;
    used_ = offset + count * sizeof(T);
    return reinterpret_cast<T*>(at);
  }

 private:
  std::uint8_t* base_;
  std::size_t size_;
  std::size_t used_ = 0;
};

// The buffer a result of the specs needs for rows rows per view, at most.
DWORD ResultsBound(DWORD rows, DWORD numSpecs, const XUSER_STATS_SPEC* specs) {
  // The extra 16 and 8 bytes cover what Take may skip to align each array. If PlaceResults takes a
  // further array or string, it must be added to this sum as well.
  std::size_t size = sizeof(XUSER_STATS_READ_RESULTS) + 16 + numSpecs * (sizeof(XUSER_STATS_VIEW) + 8);
  for (DWORD s = 0; s < numSpecs; ++s) {
    const std::size_t columns = std::min<DWORD>(specs[s].dwNumColumnIds, XUSER_STATS_MAX_COLUMNS);
    // Each column is counted as if it held the longest text with its terminator, since the types
    // are unknown before the reply arrives.
    size += rows * (sizeof(XUSER_STATS_ROW) + 8 +
                    columns * (sizeof(XUSER_STATS_COLUMN) + 8 + 2 * (XUSER_STATS_MAX_TEXT + 1)));
  }
  return static_cast<DWORD>(size);
}

// The counterpart of GetSpecs. Callers run SpecsValid first, because this copies as many column
// ids as each spec claims to have.
void PutSpecs(ByteOut& out, DWORD numSpecs, const XUSER_STATS_SPEC* specs) {
  out.U32(numSpecs);
  for (DWORD s = 0; s < numSpecs; ++s) {
    out.U32(specs[s].dwViewId);
    out.U32(specs[s].dwNumColumnIds);
    for (DWORD c = 0; c < specs[s].dwNumColumnIds; ++c) out.U32(specs[s].rgwColumnIds[c]);
  }
}

// Bounds the number of specs before reading any, and the column counts before ResultsBound and
// PutSpecs use them.
bool SpecsValid(DWORD numSpecs, const XUSER_STATS_SPEC* specs) {
  if (numSpecs == 0 || numSpecs > XUSER_STATS_MAX_VIEWS || !specs) return false;
  for (DWORD s = 0; s < numSpecs; ++s) {
    if (specs[s].dwNumColumnIds > XUSER_STATS_MAX_COLUMNS) return false;
  }
  return true;
}

// Lays a reply out as read results; every count is checked against what was asked.
DWORD PlaceResults(ByteIn& in, DWORD maxRows, DWORD numSpecs, const XUSER_STATS_SPEC* specs, void* buffer,
                   DWORD size) {
  Arena arena(buffer, size);
  auto* results = arena.Take<XUSER_STATS_READ_RESULTS>(1);
  const std::uint32_t views = in.U32();
  if (!results || !in.Ok() || views != numSpecs) return ERROR_FUNCTION_FAILED;
  results->dwNumViews = views;
  results->pViews = arena.Take<XUSER_STATS_VIEW>(views);
  if (!results->pViews) return ERROR_FUNCTION_FAILED;
  for (std::uint32_t v = 0; v < views; ++v) {
    XUSER_STATS_VIEW& view = results->pViews[v];
    view.dwViewId = in.U32();
    view.dwTotalViewRows = in.U32();
    view.dwNumRows = in.U32();
    // Views must come back in the order asked. More rows than maxRows would go beyond what
    // ResultsBound allowed for.
    if (!in.Ok() || view.dwViewId != specs[v].dwViewId || view.dwNumRows > maxRows) return ERROR_FUNCTION_FAILED;
    view.pRows = arena.Take<XUSER_STATS_ROW>(view.dwNumRows);
    // Null is an error only when rows were expected; with no rows left to place, a null array does
    // no harm.
    if (view.dwNumRows && !view.pRows) return ERROR_FUNCTION_FAILED;
    for (DWORD r = 0; r < view.dwNumRows; ++r) {
      XUSER_STATS_ROW& row = view.pRows[r];
      row.xuid = in.U64();
      row.dwRank = in.U32();
      row.i64Rating = static_cast<LONGLONG>(in.U64());
      in.Raw(row.szGamertag, XUSER_NAME_SIZE);
      row.dwNumColumns = in.U32();
      if (!in.Ok() || row.dwNumColumns != specs[v].dwNumColumnIds) return ERROR_FUNCTION_FAILED;
      row.pColumns = arena.Take<XUSER_STATS_COLUMN>(row.dwNumColumns);
      if (row.dwNumColumns && !row.pColumns) return ERROR_FUNCTION_FAILED;
      for (DWORD c = 0; c < row.dwNumColumns; ++c) {
        xlive_stats::StoredProperty p;
        if (!GetProperty(in, &p)) return ERROR_FUNCTION_FAILED;
        XUSER_STATS_COLUMN& column = row.pColumns[c];
        column.wColumnId = static_cast<std::uint16_t>(p.id);
        column.Value.type = p.type;
        if (p.type == XUSER_DATA_TYPE_UNICODE) {
          WCHAR* text = arena.Take<WCHAR>(p.text.size() + 1);
          if (!text) return ERROR_FUNCTION_FAILED;
          std::copy(p.text.begin(), p.text.end(), text);
          text[p.text.size()] = 0;
          // A size in bytes that includes the terminator: "abc" gives 8.
          column.Value.string.cbData = static_cast<DWORD>((p.text.size() + 1) * 2);
          column.Value.string.pwszData = text;
        } else if (p.type == XUSER_DATA_TYPE_INT32 || p.type == XUSER_DATA_TYPE_FLOAT) {
          // 32-bit types use only the low half of the bits. Copying through nData fills the same
          // four bytes for an integer and a float.
          const std::uint32_t low = static_cast<std::uint32_t>(p.bits);
          std::memcpy(&column.Value.nData, &low, 4);
        } else {
          column.Value.i64Data = static_cast<LONGLONG>(p.bits);
        }
      }
    }
  }
  // Bytes left over mean the two sides disagree about the layout, so the result is a failure even
  // though the buffer is already filled.
  return in.AtEnd() ? ERROR_SUCCESS : ERROR_FUNCTION_FAILED;
}

// Sends a request and lets apply turn the reply into the call's result. With an overlapped, body
// and apply are handed to the session layer; without one, the call is made here and apply runs
// before this returns. Anything apply captures must therefore be able to outlive the calling
// function.
DWORD Request(XOVERLAPPED* overlapped, std::uint8_t kind, std::vector<std::uint8_t> body,
              std::function<DWORD(DWORD, ByteIn&)> apply) {
  if (overlapped) return xlive_session::SubmitService(overlapped, kind, std::move(body), std::move(apply));
  std::vector<std::uint8_t> reply;
  const DWORD result = xlive_session::CallService(kind, body, reply);
  // Reads from reply in place, so reply must stay alive until apply is done.
  ByteIn in(reply.data(), reply.size());
  return apply(result, in);
}

// What XEnumerate needs to build its request, kept from creation until the first enumeration.
struct Enumerator {
  DWORD first = 0;
  DWORD rows = 0;
  std::vector<XUSER_STATS_SPEC> specs;
};
// Guards g_enumerators and is held just for the map access, not during a request.
std::mutex g_enumLock;
std::map<HANDLE, Enumerator> g_enumerators;

// Server paths: "gwstore:" + owner (16 hex digits) + ":" + facility + ":" + information
// (8 hex digits).
constexpr char kPathPrefix[] = "gwstore:";

// Writes the path for an item, or reports the length needed. The information must be exactly 4
// bytes, and an item name must be null or empty because the path has no place for one.
DWORD BuildPath(XUID owner, int facility, const void* info, DWORD infoSize, const WCHAR* itemName, WCHAR* path,
                DWORD* pathLength) {
  if (!info || infoSize != 4 || !path || !pathLength || owner == 0 || facility != XSTORAGE_FACILITY_PER_USER_TITLE ||
      (itemName && itemName[0] != 0)) {
    return ERROR_INVALID_PARAMETER;
  }
  std::uint32_t word = 0;
  std::memcpy(&word, info, 4);
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%s%016llx:%d:%08x", kPathPrefix,
                              static_cast<unsigned long long>(owner), facility, static_cast<unsigned>(word));
  // The length includes the terminator. Owner 0xff, facility 1 and information 0x2a give
  // "gwstore:00000000000000ff:1:0000002a", 35 characters, so 36 units are needed.
  if (n <= 0 || static_cast<DWORD>(n) + 1 > *pathLength) {
    *pathLength = static_cast<DWORD>(n + 1);
    return ERROR_INSUFFICIENT_BUFFER;
  }
  // Runs up to and including n, so the terminator is copied too.
  for (int i = 0; i <= n; ++i) path[i] = static_cast<WCHAR>(static_cast<unsigned char>(text[i]));
  *pathLength = static_cast<DWORD>(n + 1);
  return ERROR_SUCCESS;
}

// The key of a path this service built; false for anything else.
bool ParsePath(const WCHAR* path, XUID* owner, DWORD* facility, DWORD* info) {
  if (!path) return false;
  char text[64] = {};
  std::size_t n = 0;
  for (; path[n] != 0; ++n) {
    // Keeps the last byte of text zero and refuses characters outside printable ASCII, which
    // narrowing to char could otherwise turn into valid ones.
    if (n + 1 >= sizeof text || path[n] > 0x7E || path[n] < 0x20) return false;
    text[n] = static_cast<char>(path[n]);
  }
  const std::size_t prefix = sizeof kPathPrefix - 1;
  // The fixed length of 35 makes the positions below certain: owner at 8 to 23, a colon at 24,
  // facility at 25, a colon at 26 and information at 27 to 34.
  if (n != prefix + 16 + 3 + 8 || std::strncmp(text, kPathPrefix, prefix) != 0 || text[prefix + 16] != ':' ||
      text[prefix + 18] != ':') {
    return false;
  }
  auto hex = [&](std::size_t at, std::size_t digits, std::uint64_t* value) {
    *value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
      const char c = text[at + i];
      // Accepts lowercase digits alone, as BuildPath writes them, so each item has a single
      // spelling of its path.
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      *value = (*value << 4) | static_cast<unsigned>(d);
    }
    return true;
  };
  std::uint64_t o = 0, i = 0;
  if (!hex(prefix, 16, &o) || !hex(prefix + 19, 8, &i) || text[prefix + 17] != '1') return false;
  *owner = o;
  *facility = 1;
  *info = static_cast<DWORD>(i);
  // BuildPath refuses owner 0, so such a path can't have come from it.
  return o != 0;
}

// Returns 0 if the index is out of range or the user has no online xuid; callers take 0 as not
// signed in.
XUID SignedInXuid(DWORD userIndex) {
  XUSER_SIGNIN_INFO info{};
  if (userIndex >= XUSER_MAX_COUNT ||
      XUserGetSigninInfo(userIndex, XUSER_GET_SIGNIN_INFO_ONLINE_XUID_ONLY, &info) != ERROR_SUCCESS) {
    return 0;
  }
  return info.xuid;
}

}  // namespace xlive_stats_impl

using namespace xlive_stats_impl;

// ---- the service ----

DWORD xlive_stats::HandleRequest(const Writer& writer, std::uint8_t kind, ByteIn& in, ByteOut& out) {
  Store& store = TheStore();
  // Held for the whole request, file access included, so requests run one at a time. The mutex is
  // not recursive: the writer's mayWrite and nameOf run under it and must not call back into this
  // function.
  std::lock_guard<std::mutex> guard(store.lock);
  switch (kind) {
    case kWrite: return HandleWrite(store, writer, in);
    case kRead: return HandleRead(store, in, out);
    case kEnumerate: return HandleEnumerate(store, in, out);
    case kUpload: return HandleUpload(store, writer, in);
    case kDownload: return HandleDownload(store, in, out);
    default: return ERROR_INVALID_PARAMETER;
  }
}

namespace xlive_stats_impl {
// Four plain bytes without a terminator, so compare them with memcmp and not as a string.
const char kBoardMagic[4] = {'G', 'W', 'S', 'T'};
// Raise this when the layout changes. A file with another version fails to parse, and LoadBoard
// then sets it aside and starts with an empty board.
constexpr std::uint32_t kBoardVersion = 1;
}  // namespace xlive_stats_impl

// All or nothing: entries are read into a local vector and handed over at the very end, so a
// damaged file leaves the caller with an empty list and not part of a board.
bool xlive_stats::ParseBoardFile(const std::uint8_t* bytes, std::size_t size, std::vector<StoredEntry>* entries) {
  entries->clear();
  ByteIn in(bytes, size);
  char magic[4] = {};
  in.Raw(magic, 4);
  const std::uint32_t version = in.U32();
  std::uint32_t n = 0;
  // The least an entry takes is its xuid, its fixed-size name and a property count of zero.
  if (!in.Ok() || std::memcmp(magic, kBoardMagic, 4) != 0 || version != kBoardVersion ||
      !in.Count(kMaxEntries, 8 + XUSER_NAME_SIZE + 4, &n)) {
    return false;
  }
  std::vector<StoredEntry> read(n);
  for (auto& e : read) {
    e.xuid = in.U64();
    in.Raw(e.name, XUSER_NAME_SIZE);
    std::uint32_t count = 0;
    if (!in.Count(XUSER_STATS_MAX_PROPERTIES, 5, &count) || e.xuid == 0) return false;
    e.properties.resize(count);
    for (auto& p : e.properties) {
      // NULL is an order to remove a property, which HandleWrite carries out and never stores, so
      // it has no place in a file.
      if (!GetProperty(in, &p) || p.type == XUSER_DATA_TYPE_NULL) return false;
    }
    for (char& c : e.name) {
      // An unprintable character becomes a terminator, so the name ends just before it.
      if (c < 0x20 || c > 0x7E) c = 0;
    }
  }
  if (!in.AtEnd()) return false;
  *entries = std::move(read);
  return true;
}

// Writes what ParseBoardFile reads, keeping the order of the entries. That order is the ranking,
// so sort the board first.
std::vector<std::uint8_t> xlive_stats::WriteBoardFile(const std::vector<StoredEntry>& entries) {
  std::vector<std::uint8_t> bytes;
  ByteOut out(bytes);
  out.Raw(kBoardMagic, 4);
  out.U32(kBoardVersion);
  out.U32(static_cast<std::uint32_t>(entries.size()));
  for (const auto& e : entries) {
    out.U64(e.xuid);
    out.Raw(e.name, XUSER_NAME_SIZE);
    out.U32(static_cast<std::uint32_t>(e.properties.size()));
    for (const auto& p : e.properties) PutProperty(out, p);
  }
  return bytes;
}

// ---- the calls ----

DWORD XUserWriteStats(HANDLE session, XUID xuid, DWORD numViews, const XSESSION_VIEW_PROPERTIES* views,
                      XOVERLAPPED* overlapped) {
  std::uint64_t id = 0;
  // The service is told the session's id, since the handle has meaning to the caller's side alone.
  if (!xlive_session::SessionIdOf(session, &id)) return ERROR_INVALID_HANDLE;
  if (numViews == 0 || numViews > XUSER_STATS_MAX_VIEWS || !views || xuid == 0) return ERROR_INVALID_PARAMETER;
  std::vector<std::uint8_t> body;
  ByteOut out(body);
  out.U64(id);
  out.U64(xuid);
  out.U32(numViews);
  for (DWORD v = 0; v < numViews; ++v) {
    const XSESSION_VIEW_PROPERTIES& view = views[v];
    if (view.dwNumProperties > XUSER_STATS_MAX_PROPERTIES || (view.dwNumProperties && !view.pProperties)) {
      return ERROR_INVALID_PARAMETER;
    }
    out.U32(view.dwViewId);
    out.U32(view.dwNumProperties);
    for (DWORD p = 0; p < view.dwNumProperties; ++p) {
      const XUSER_PROPERTY& property = view.pProperties[p];
      xlive_stats::StoredProperty stored;
      stored.id = property.dwPropertyId;
      stored.type = property.value.type;
      switch (stored.type) {
        case XUSER_DATA_TYPE_INT32:
        case XUSER_DATA_TYPE_FLOAT: {
          // Clears the upper half, so that just the four bytes that belong to the value are sent.
          std::uint32_t low = 0;
          std::memcpy(&low, &property.value.nData, 4);
          stored.bits = low;
          break;
        }
        case XUSER_DATA_TYPE_INT64:
        case XUSER_DATA_TYPE_DOUBLE: stored.bits = static_cast<std::uint64_t>(property.value.i64Data); break;
        case XUSER_DATA_TYPE_UNICODE: {
          const WCHAR* text = property.value.string.pwszData;
          const DWORD units = property.value.string.cbData / 2;
          // Stops at the first zero or after cbData bytes, whichever comes first: "abc" with
          // cbData 8 allows 4 units and sends 3. A null pointer is sent as empty text.
          for (DWORD i = 0; text && i < units && text[i]; ++i) stored.text.push_back(text[i]);
          if (stored.text.size() > XUSER_STATS_MAX_TEXT) return ERROR_INVALID_PARAMETER;
          break;
        }
        // Sent with no value; the service removes the property with this id.
        case XUSER_DATA_TYPE_NULL: break;
        default: return ERROR_INVALID_PARAMETER;
      }
      PutProperty(out, stored);
    }
  }
  return Request(overlapped, kWrite, std::move(body), [](DWORD result, ByteIn&) { return result; });
}

// Called with no results buffer, or one that is too small, it sets the size needed and sends
// nothing. Otherwise the buffer must stay valid until the request completes, as the reply is
// written straight into it.
DWORD XUserReadStats(DWORD, DWORD numXuids, const XUID* xuids, DWORD numSpecs, const XUSER_STATS_SPEC* specs,
                     DWORD* resultsSize, XUSER_STATS_READ_RESULTS* results, XOVERLAPPED* overlapped) {
  if (!resultsSize || numXuids == 0 || numXuids > XUSER_STATS_MAX_PLAYERS || !xuids || !SpecsValid(numSpecs, specs)) {
    return ERROR_INVALID_PARAMETER;
  }
  const DWORD needed = ResultsBound(numXuids, numSpecs, specs);
  if (!results || *resultsSize < needed) {
    *resultsSize = needed;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  std::vector<std::uint8_t> body;
  ByteOut out(body);
  out.U32(numXuids);
  for (DWORD i = 0; i < numXuids; ++i) out.U64(xuids[i]);
  PutSpecs(out, numSpecs, specs);
  // The specs and the size are copied because an overlapped request may finish after the caller's
  // own variables are gone.
  std::vector<XUSER_STATS_SPEC> kept(specs, specs + numSpecs);
  const DWORD size = *resultsSize;
  return Request(overlapped, kRead, std::move(body), [=](DWORD result, ByteIn& in) {
    if (result != ERROR_SUCCESS) return result;
    return PlaceResults(in, numXuids, numSpecs, kept.data(), results, size);
  });
}

// Sends nothing yet: it stores the query and tells the caller how large a buffer XEnumerate will
// need.
DWORD XUserCreateStatsEnumeratorByRank(DWORD, DWORD rankStart, DWORD numRows, DWORD numSpecs,
                                       const XUSER_STATS_SPEC* specs, DWORD* bufferSize, HANDLE* enumerator) {
  if (!bufferSize || !enumerator || rankStart == 0 || numRows == 0 || numRows > XUSER_STATS_MAX_RANKS ||
      !SpecsValid(numSpecs, specs)) {
    return ERROR_INVALID_PARAMETER;
  }
  // The event serves here as a unique handle value to look the query up by.
  HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!handle) return ERROR_NOT_ENOUGH_MEMORY;
  Enumerator e;
  e.first = rankStart;
  e.rows = numRows;
  e.specs.assign(specs, specs + numSpecs);
  {
    std::lock_guard<std::mutex> guard(g_enumLock);
    g_enumerators[handle] = std::move(e);  // a handle value closed before and made again replaces its entry
  }
  *bufferSize = ResultsBound(numRows, numSpecs, specs);
  *enumerator = handle;
  return ERROR_SUCCESS;
}

// Each enumerator yields one result: its entry is taken out of the map at the start, so a second
// call returns ERROR_NO_MORE_FILES. Moving it out under the lock also means that two threads can't
// run the same query.
DWORD XEnumerate(HANDLE enumerator, void* buffer, DWORD bufferSize, DWORD* itemCount, XOVERLAPPED* overlapped) {
  Enumerator e;
  {
    std::lock_guard<std::mutex> guard(g_enumLock);
    auto it = g_enumerators.find(enumerator);
    if (it == g_enumerators.end()) return ERROR_NO_MORE_FILES;
    e = std::move(it->second);
    g_enumerators.erase(it);
  }
  if (!buffer || bufferSize < ResultsBound(e.rows, static_cast<DWORD>(e.specs.size()), e.specs.data())) {
    return ERROR_INSUFFICIENT_BUFFER;
  }
  std::vector<std::uint8_t> body;
  ByteOut out(body);
  out.U32(e.first);
  out.U32(e.rows);
  PutSpecs(out, static_cast<DWORD>(e.specs.size()), e.specs.data());
  return Request(overlapped, kEnumerate, std::move(body), [=](DWORD result, ByteIn& in) {
    if (result != ERROR_SUCCESS) return result;
    const DWORD placed = PlaceResults(in, e.rows, static_cast<DWORD>(e.specs.size()), e.specs.data(), buffer, bufferSize);
    // Counts views, not rows, and is set only on success. With an overlapped, it may be written
    // after this function has returned.
    if (placed == ERROR_SUCCESS && itemCount) *itemCount = static_cast<DWORD>(e.specs.size());
    return placed;
  });
}

// Builds a path for the signed-in user's own items, so it fails when nobody is signed in at that
// index.
DWORD XStorageBuildServerPath(DWORD userIndex, int facility, const void* info, DWORD infoSize, const WCHAR* itemName,
                              WCHAR* path, DWORD* pathLength) {
  const XUID owner = SignedInXuid(userIndex);
  if (owner == 0) return ERROR_NOT_LOGGED_ON;
  return BuildPath(owner, facility, info, infoSize, itemName, path, pathLength);
}

// Names the owner directly and needs no sign-in, which allows paths to other players' items.
DWORD XStorageBuildServerPathByXuid(XUID owner, int facility, const void* info, DWORD infoSize,
                                    const WCHAR* itemName, WCHAR* path, DWORD* pathLength) {
  return BuildPath(owner, facility, info, infoSize, itemName, path, pathLength);
}

DWORD XStorageUploadFromMemory(DWORD userIndex, const WCHAR* path, DWORD size, const std::uint8_t* bytes,
                               XOVERLAPPED* overlapped) {
  XUID owner = 0;
  DWORD facility = 0, info = 0;
  if (!ParsePath(path, &owner, &facility, &info) || size == 0 || size > XSTORAGE_MAX_ITEM || !bytes) {
    return ERROR_INVALID_PARAMETER;
  }
  // Refuses another player's path before anything is sent; HandleUpload makes the same check
  // against the writer's xuid.
  if (SignedInXuid(userIndex) != owner) return ERROR_ACCESS_DENIED;
  std::vector<std::uint8_t> body;
  ByteOut out(body);
  out.U64(owner);
  out.U32(facility);
  out.U32(info);
  out.U32(size);
  out.Raw(bytes, size);
  return Request(overlapped, kUpload, std::move(body), [](DWORD result, ByteIn&) { return result; });
}

DWORD XStorageDownloadToMemory(DWORD userIndex, const WCHAR* path, DWORD bufferSize, std::uint8_t* buffer,
                               DWORD resultsSize, XSTORAGE_DOWNLOAD_TO_MEMORY_RESULTS* results,
                               XOVERLAPPED* overlapped) {
  XUID owner = 0;
  DWORD facility = 0, info = 0;
  if (!ParsePath(path, &owner, &facility, &info) || !buffer || !results ||
      resultsSize < sizeof(XSTORAGE_DOWNLOAD_TO_MEMORY_RESULTS)) {
    return ERROR_INVALID_PARAMETER;
  }
  // The user must be signed in but need not be the owner, which matches HandleDownload.
  if (SignedInXuid(userIndex) == 0) return ERROR_NOT_LOGGED_ON;
  std::vector<std::uint8_t> body;
  ByteOut out(body);
  out.U64(owner);
  out.U32(facility);
  out.U32(info);
  return Request(overlapped, kDownload, std::move(body), [=](DWORD result, ByteIn& in) {
    if (result != ERROR_SUCCESS) return result;
    std::uint32_t size = 0;
    if (!in.Count(XSTORAGE_MAX_ITEM, 1, &size)) return ERROR_FUNCTION_FAILED;
    *results = {};
    // Filled in before the size is compared, so that after ERROR_INSUFFICIENT_BUFFER the caller
    // knows how much to allocate.
    results->dwBytesTotal = size;
    // Low half first: owner 0x0009000000000001 gives 0x00000001 and then 0x00090000.
    results->xuidOwner[0] = static_cast<DWORD>(owner);
    results->xuidOwner[1] = static_cast<DWORD>(owner >> 32);
    if (size > bufferSize) return ERROR_INSUFFICIENT_BUFFER;
    if (!in.Raw(buffer, size) || !in.AtEnd()) return ERROR_FUNCTION_FAILED;
    return ERROR_SUCCESS;
  });
}

// Clears memory but leaves the files alone. With a data folder, boards and items are read from
// disk again at their next use; without one, they are gone.
void XLiveLocalResetStats() {
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  store.boards.clear();
  store.items.clear();
}
