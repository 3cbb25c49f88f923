// The online platform's statistics (leaderboards) and title storage calls, served by the
// local session service (XLiveSession.h): in process, or by the broker so that every
// instance of one machine sees the same boards.
//
// A board (a leaderboard view) holds one entry per player: the player's name and the
// properties written for it, in the order each was first written (a later write of a
// property id replaces its value in place). The service has no title configuration that
// would map property ids to leaderboard columns; it numbers the columns by that order:
// the first property is the rating (read as a 64-bit integer), the next column 1, and so
// on. Entries are ranked by rating, highest first, ties by the player's id, lowest first.
// A read asks for columns by column id; a column the entry has not got answers data type
// XUSER_DATA_TYPE_NULL.
//
// Storage items are named by server paths this service builds itself (an opaque text
// naming the owner, the facility and 4 bytes of facility information); every path given
// back to it is parsed strictly and mapped to a file name it makes from those numbers.
// A player uploads only to its own paths; anybody downloads.
//
// Boards and storage items are kept in files under the platform's data folder (the
// service's: the broker's when instances share one), "stats/" and "storage/"; a damaged
// board file is set aside under the same name with ".bad" and the board starts empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Live/XLive.h"
#include "Platform/Live/XLiveBytes.h"

// ---- records ----

constexpr DWORD XUSER_STATS_MAX_COLUMNS = 64;
constexpr DWORD XUSER_STATS_MAX_VIEWS = 5;
constexpr DWORD XUSER_STATS_MAX_PLAYERS = 101;
constexpr DWORD XUSER_STATS_MAX_RANKS = 100;
// The largest text (UTF-16 units) a statistics property carries.
constexpr DWORD XUSER_STATS_MAX_TEXT = 64;
// The most properties one view record of a write carries.
constexpr DWORD XUSER_STATS_MAX_PROPERTIES = 64;
// The largest storage item.
constexpr DWORD XSTORAGE_MAX_ITEM = 60000;
constexpr DWORD XSTORAGE_MAX_PATH = 1024;
constexpr int XSTORAGE_FACILITY_PER_USER_TITLE = 1;

struct XUSER_STATS_SPEC {
  DWORD dwViewId;
  DWORD dwNumColumnIds;
  std::uint16_t rgwColumnIds[XUSER_STATS_MAX_COLUMNS];
};

struct XUSER_STATS_COLUMN {
  std::uint16_t wColumnId;
  XUSER_DATA Value;
};

struct XUSER_STATS_ROW {
  XUID xuid;
  DWORD dwRank;  // 0: the player has no entry
  LONGLONG i64Rating;
  char szGamertag[XUSER_NAME_SIZE];
  DWORD dwNumColumns;
  XUSER_STATS_COLUMN* pColumns;
};

struct XUSER_STATS_VIEW {
  DWORD dwViewId;
  DWORD dwTotalViewRows;
  DWORD dwNumRows;
  XUSER_STATS_ROW* pRows;
};

// A read fills this header, then the views, rows, columns and texts behind it.
struct XUSER_STATS_READ_RESULTS {
  DWORD dwNumViews;
  XUSER_STATS_VIEW* pViews;
};

struct XSESSION_VIEW_PROPERTIES {
  DWORD dwViewId;
  DWORD dwNumProperties;
  XUSER_PROPERTY* pProperties;
};

// 20 bytes: the item's whole size (also when the buffer was too small), its owner and
// two words of creation time (0).
struct XSTORAGE_DOWNLOAD_TO_MEMORY_RESULTS {
  DWORD dwBytesTotal;
  DWORD xuidOwner[2];  // low word first
  DWORD ftCreated[2];
};
static_assert(sizeof(XSTORAGE_DOWNLOAD_TO_MEMORY_RESULTS) == 20);

// ---- statistics ----

// Writes the views of one player through a session the caller is in and the player is
// in (ERROR_ACCESS_DENIED otherwise). Integer, 64-bit, double and float properties and
// texts of at most XUSER_STATS_MAX_TEXT units are kept; a property of data type
// XUSER_DATA_TYPE_NULL removes the property.
DWORD XUserWriteStats(HANDLE session, XUID xuid, DWORD numViews, const XSESSION_VIEW_PROPERTIES* views,
                      XOVERLAPPED* overlapped);
// The rows of the players (at most XUSER_STATS_MAX_PLAYERS) in each view of the specs
// (at most XUSER_STATS_MAX_VIEWS). With results null or *resultsSize too small: the bytes
// needed in *resultsSize and ERROR_INSUFFICIENT_BUFFER (asynchronous calls too, at once).
DWORD XUserReadStats(DWORD titleId, DWORD numXuids, const XUID* xuids, DWORD numSpecs, const XUSER_STATS_SPEC* specs,
                     DWORD* resultsSize, XUSER_STATS_READ_RESULTS* results, XOVERLAPPED* overlapped);
// An enumerator of numRows rows (at most XUSER_STATS_MAX_RANKS) from rank rankStart
// (1 and up) of each view; *bufferSize is the size XEnumerate needs.
DWORD XUserCreateStatsEnumeratorByRank(DWORD titleId, DWORD rankStart, DWORD numRows, DWORD numSpecs,
                                       const XUSER_STATS_SPEC* specs, DWORD* bufferSize, HANDLE* enumerator);
// Fills the buffer with an XUSER_STATS_READ_RESULTS of the enumerator's rows; a second
// enumeration (or an unknown handle) answers ERROR_NO_MORE_FILES. Close the handle with
// CloseHandle.
DWORD XEnumerate(HANDLE enumerator, void* buffer, DWORD bufferSize, DWORD* itemCount, XOVERLAPPED* overlapped);

// ---- storage ----

// The server path of an item of the signed-in user (or of a given player): the facility
// must be XSTORAGE_FACILITY_PER_USER_TITLE, the information 4 bytes and the item name
// empty. *pathLength holds the buffer's room in characters and gets the path's length
// with its zero.
DWORD XStorageBuildServerPath(DWORD userIndex, int facility, const void* info, DWORD infoSize,
                              const WCHAR* itemName, WCHAR* path, DWORD* pathLength);
DWORD XStorageBuildServerPathByXuid(XUID owner, int facility, const void* info, DWORD infoSize,
                                    const WCHAR* itemName, WCHAR* path, DWORD* pathLength);
// Stores the bytes (1 to XSTORAGE_MAX_ITEM) under a path of the signed-in user.
DWORD XStorageUploadFromMemory(DWORD userIndex, const WCHAR* path, DWORD size, const std::uint8_t* bytes,
                               XOVERLAPPED* overlapped);
// Copies the item into the buffer: ERROR_INSUFFICIENT_BUFFER (results filled with the
// whole size, nothing copied) when it does not fit; ERROR_FILE_NOT_FOUND without item.
DWORD XStorageDownloadToMemory(DWORD userIndex, const WCHAR* path, DWORD bufferSize, std::uint8_t* buffer,
                               DWORD resultsSize, XSTORAGE_DOWNLOAD_TO_MEMORY_RESULTS* results,
                               XOVERLAPPED* overlapped);

// Forgets the boards and items held in memory (the files stay), for tests.
void XLiveLocalResetStats();

// ---- internal: the service side, and the client's calls ----

namespace xlive_stats {

constexpr std::uint8_t kFirstKind = 16;
constexpr std::uint8_t kLastKind = 21;

// Who makes a request, as the session service knows it.
struct Writer {
  XUID xuid = 0;
  char name[XUSER_NAME_SIZE] = {};
  // Whether the session lets the writer write for the player.
  std::function<bool(std::uint64_t session, XUID player)> mayWrite;
  // The name of a player the service knows (false when it knows none).
  std::function<bool(XUID player, char* name)> nameOf;
};

// One statistics or storage request body; every count, size and text is checked, a
// malformed request answers ERROR_INVALID_PARAMETER and changes nothing.
DWORD HandleRequest(const Writer& writer, std::uint8_t kind, xlive_bytes::ByteIn& in, xlive_bytes::ByteOut& out);

// The board file reader: the entries of a board file, false when it is damaged.
struct StoredProperty {
  DWORD id = 0;
  std::uint8_t type = XUSER_DATA_TYPE_NULL;
  std::uint64_t bits = 0;
  std::u16string text;
};
struct StoredEntry {
  XUID xuid = 0;
  char name[XUSER_NAME_SIZE] = {};
  std::vector<StoredProperty> properties;  // in the order first written; the first is the rating
};
// The platform's data folder (empty when there is none) and its folder maker.
std::string DataFolder();
bool MakeFolders(const std::string& path);

bool ParseBoardFile(const std::uint8_t* bytes, std::size_t size, std::vector<StoredEntry>* entries);
std::vector<std::uint8_t> WriteBoardFile(const std::vector<StoredEntry>& entries);

}  // namespace xlive_stats

namespace xlive_session {
// A request to the service (in process or the broker): the result and the reply body.
DWORD CallService(std::uint8_t kind, const std::vector<std::uint8_t>& body, std::vector<std::uint8_t>& reply);
// The same, completing the overlapped record; apply writes the outputs from the reply.
DWORD SubmitService(XOVERLAPPED* overlapped, std::uint8_t kind, std::vector<std::uint8_t> body,
                    std::function<DWORD(DWORD, xlive_bytes::ByteIn&)> apply);
bool SessionIdOf(HANDLE session, std::uint64_t* id);
}  // namespace xlive_session
