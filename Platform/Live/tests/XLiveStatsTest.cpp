/*
 * Drives the statistics boards and storage items from two sides: the public calls made by user 0,
 * and the request handlers fed with raw bytes as a client would send them. The fixture points the
 * data folder at a scratch folder, clears the service's state and signs user 0 in online, so a
 * test starts from empty boards. Scores go in through a joined session and come back through Ranks
 * or a read by players. XLiveLocalResetStats plays the part of a restart: it drops what is held in
 * memory, so a later answer has to come from the files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Live/XLiveSession.h"
#include "Platform/Live/XLiveStats.h"
#include "Platform/TestSupport/PlatformTestSupport.h"
#include "Platform/Win32/Win32Sync.h"

namespace {

// The members are built before SetUp runs, so the resets there already see the scratch data folder
// and not the real one of the account running the tests.
class XLiveStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the variable set in the caller's environment the service might not run in process, and
    // the checks that expect calls to complete at once count on that.
    unsetenv("GLOAMWARD_LIVE_BROKER");
    XLiveLocalReset();
    XLiveLocalResetSessions();
    XLiveLocalResetStats();
    ASSERT_EQ(XLiveLocalSetOnline(0, TRUE), ERROR_SUCCESS);
    // Read after going online, so that me_ is the id under which the online user's writes are
    // stored and their rows come back.
    ASSERT_EQ(XUserGetXUID(0, &me_), ERROR_SUCCESS);
  }
  void TearDown() override {
    // Covers the clients 100 to 102 that the board test introduces through Hello.
    for (std::uint32_t c = 100; c < 104; ++c) xlive_session::DropClient(c);
    XLiveLocalResetStats();
    XLiveLocalResetSessions();
    XLiveLocalReset();
  }
  // A statistics session of user 0: made without the host flag and without a session id.
  HANDLE StatsSession() {
    // The user has to join before writing, since a write for a player outside the session is
    // refused. The caller owns the returned handle, and must delete the session and then close the
    // handle.
    ULONGLONG nonce = 0;
    XSESSION_INFO info{};
    HANDLE session = nullptr;
    EXPECT_EQ(XSessionCreate(4, 0, 1, 0, &nonce, &info, nullptr, &session), ERROR_SUCCESS);
    const DWORD user = 0;
    const BOOL publicSlot = FALSE;
    EXPECT_EQ(XSessionJoinLocal(session, 1, &user, &publicSlot, nullptr), ERROR_SUCCESS);
    return session;
  }
  // The order of the two properties matters to the readers: the first one comes back as the row's
  // rating, the second one as column 1. A score of 500 with a second value of 7 therefore reads as
  // rating 500 and column 7. Without an overlapped structure the write is finished on return,
  // which it must be because the record points at arrays on this stack frame.
  static DWORD WriteScore(HANDLE session, XUID xuid, DWORD view, LONGLONG score, LONGLONG second) {
    XUSER_PROPERTY properties[2]{};
    properties[0].dwPropertyId = 0x20000027;
    properties[0].value.type = XUSER_DATA_TYPE_INT64;
    properties[0].value.i64Data = score;
    properties[1].dwPropertyId = 0x20000026;
    properties[1].value.type = XUSER_DATA_TYPE_INT64;
    properties[1].value.i64Data = second;
    XSESSION_VIEW_PROPERTIES record{view, 2, properties};
    return XUserWriteStats(session, xuid, 1, &record, nullptr);
  }
  // The ids are copied into the fixed array inside the structure without a check, so the caller
  // has to keep the list within XUSER_STATS_MAX_COLUMNS.
  static XUSER_STATS_SPEC Spec(DWORD view, std::vector<std::uint16_t> columns) {
    XUSER_STATS_SPEC spec{};
    spec.dwViewId = view;
    spec.dwNumColumnIds = static_cast<DWORD>(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) spec.rgwColumnIds[i] = columns[i];
    return spec;
  }
  // The rows of ranks first.. of the view: (xuid, rank, rating, first column as int64).
  static std::vector<std::tuple<XUID, DWORD, LONGLONG, LONGLONG>> Ranks(DWORD first, DWORD count, DWORD view,
                                                                        DWORD* total = nullptr) {
    // Column 1 is what WriteScore stores as its second property; the rating needs no column, as
    // each row carries it anyway.
    XUSER_STATS_SPEC spec = Spec(view, {1});
    DWORD size = 0;
    HANDLE enumerator = nullptr;
    EXPECT_EQ(XUserCreateStatsEnumeratorByRank(0, first, count, 1, &spec, &size, &enumerator), ERROR_SUCCESS);
    // Words of 64 bits keep the structures aligned, and the extra one covers the remainder of the
    // division: 20 bytes give 20 / 8 + 1 = 3 words, or 24 bytes.
    std::vector<std::uint64_t> buffer(size / 8 + 1);
    XOVERLAPPED o{};
    EXPECT_EQ(XEnumerate(enumerator, buffer.data(), size, nullptr, &o), ERROR_IO_PENDING);
    EXPECT_EQ(XGetOverlappedExtendedError(&o), ERROR_SUCCESS);  // in process: complete at once
    // The first call has taken the whole range, so nothing is left for a second. The rows are
    // parsed after this call, so it must also leave the buffer as it was.
    EXPECT_EQ(XEnumerate(enumerator, buffer.data(), size, nullptr, nullptr), ERROR_NO_MORE_FILES);
    CloseHandle(enumerator);
    std::vector<std::tuple<XUID, DWORD, LONGLONG, LONGLONG>> rows;
    auto* results = reinterpret_cast<XUSER_STATS_READ_RESULTS*>(buffer.data());
    // Without a view the caller gets no rows, and its total keeps the value it had.
    if (results->dwNumViews != 1) return rows;
    if (total) *total = results->pViews[0].dwTotalViewRows;
    for (DWORD r = 0; r < results->pViews[0].dwNumRows; ++r) {
      const XUSER_STATS_ROW& row = results->pViews[0].pRows[r];
      EXPECT_EQ(row.dwNumColumns, 1u);
      // A column without an int64 value is reported as -1, so a test should not store -1 as a real
      // second value.
      rows.emplace_back(row.xuid, row.dwRank, row.i64Rating,
                        row.pColumns[0].Value.type == XUSER_DATA_TYPE_INT64 ? row.pColumns[0].Value.i64Data : -1);
    }
    return rows;
  }
  // A remote player said hello to the service as client c.
  static void Hello(std::uint32_t client, XUID xuid, const char* name) {
    std::vector<std::uint8_t> body, reply;
    xlive_bytes::ByteOut out(body);
    out.U64(xuid);
    // The name travels as a field of 16 bytes padded with zeros, so a name given to Hello may have
    // at most 16 characters.
    char field[16] = {};
    std::memcpy(field, name, std::strlen(name));
    out.Raw(field, 16);
    XNADDR address{};
    out.Raw(&address, sizeof address);
    // A failed assertion here leaves Hello only; the test that called it goes on.
    ASSERT_EQ(xlive_session::HandleRequest(client, 1, body.data(), body.size(), reply), ERROR_SUCCESS);
  }

  // The order of these two matters: dataHome_ takes its value from scratch_, and as members are
  // destroyed in reverse, the environment object goes before the folder does.
  gwtest::ScratchFolder scratch_{"gw_stats"};
  gwtest::ScopedEnvironment dataHome_{"XDG_DATA_HOME", scratch_.Path()};
  XUID me_ = 0;
};

TEST_F(XLiveStatsTest, BoardsRankByRatingThenByIdAndKeepTheirEntriesInAFile) {
  HANDLE session = StatsSession();
  ASSERT_EQ(WriteScore(session, me_, 1, 500, 7), ERROR_SUCCESS);
  // A statistics session is never found by searches.
  DWORD size = 0;
  // Without a result buffer the search only reports the size it needs; the second call then fills
  // a buffer of that size.
  ASSERT_EQ(XSessionSearch(0, 0, 8, 0, 0, nullptr, nullptr, &size, nullptr, nullptr), ERROR_INSUFFICIENT_BUFFER);
  std::vector<std::uint64_t> found(size / 8 + 1);
  auto* header = reinterpret_cast<XSESSION_SEARCHRESULT_HEADER*>(found.data());
  ASSERT_EQ(XSessionSearch(0, 0, 8, 0, 0, nullptr, nullptr, &size, header, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(header->dwSearchResults, 0u);

  // Other players write through their own sessions (as broker clients).
  struct Other {
    std::uint32_t client;
    XUID xuid;
    const char* name;
    LONGLONG score;
  };
  // The player with id 0x30 writes before the one with 0x10 and both score 900, so a board that
  // kept ties in the order of arrival would fail the checks below.
  const Other others[] = {{100, 0x30, "Third", 900}, {101, 0x10, "First", 900}, {102, 0x20, "Low", 100}};
  for (const Other& o : others) {
    Hello(o.client, o.xuid, o.name);
    xlive_stats::Writer writer;
    writer.xuid = o.xuid;
    std::memcpy(writer.name, o.name, std::strlen(o.name));
    // Permission is granted to everyone here, because these players have no session that could be
    // asked; the refusal is tested through XUserWriteStats elsewhere.
    writer.mayWrite = [](std::uint64_t, XUID) { return true; };
    std::vector<std::uint8_t> body, reply;
    xlive_bytes::ByteOut out(body);
    // The request is built by hand: a 64-bit number, the player's id, a count of one view, and in
    // it a single property with its id, type and value. Only the rating is sent, so these players
    // have no second column.
    out.U64(1);
    out.U64(o.xuid);
    out.U32(1);
    out.U32(1);
    out.U32(1);
    out.U32(0x20000027);
    out.U8(XUSER_DATA_TYPE_INT64);
    out.U64(static_cast<std::uint64_t>(o.score));
    // The reader takes the address and size of the body, so it is made after the last field is
    // written; a growing vector may move its bytes.
    xlive_bytes::ByteIn in(body.data(), body.size());
    xlive_bytes::ByteOut replyOut(reply);
    ASSERT_EQ(xlive_stats::HandleRequest(writer, xlive_stats::kFirstKind, in, replyOut), ERROR_SUCCESS);
  }
  DWORD total = 0;
  auto rows = Ranks(1, 10, 1, &total);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(total, 4u);
  // 900 twice (lower id first), then 500 with its second column, then 100.
  EXPECT_EQ(rows[0], std::make_tuple(XUID(0x10), 1u, LONGLONG(900), LONGLONG(-1)));
  // The -1 is what Ranks gives for the second property that this player did not write.
  EXPECT_EQ(rows[1], std::make_tuple(XUID(0x30), 2u, LONGLONG(900), LONGLONG(-1)));
  EXPECT_EQ(rows[2], std::make_tuple(me_, 3u, LONGLONG(500), LONGLONG(7)));
  EXPECT_EQ(std::get<0>(rows[3]), XUID(0x20));
  // A range past the end answers the rows there are.
  EXPECT_EQ(Ranks(4, 10, 1).size(), 1u);
  // A start behind the last entry is no error: with four entries, rank 9 still gets an enumerator,
  // and it yields nothing.
  EXPECT_TRUE(Ranks(9, 10, 1).empty());

  // A later write of the rating moves the entry; the store survives a restart of the
  // service through its file.
  ASSERT_EQ(WriteScore(session, me_, 1, 1000, 8), ERROR_SUCCESS);
  XLiveLocalResetStats();
  rows = Ranks(1, 2, 1);
  ASSERT_EQ(rows.size(), 2u);
  // The entry went from rank 3 to rank 1 and its column from 7 to 8, so the write replaced both
  // values.
  EXPECT_EQ(rows[0], std::make_tuple(me_, 1u, LONGLONG(1000), LONGLONG(8)));

  // A damaged file is set aside and the board starts empty.
  const std::string file = scratch_.Path() + "/Gloamward/Live/stats/view-00000001.gwst";
  // This mode opens the existing file without emptying it, so just the first byte is overwritten
  // and the rest stays intact.
  std::FILE* f = std::fopen(file.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fputc('X', f);
  std::fclose(f);
  // Needed after the damage, or the board still in memory would answer and the file would not be
  // read again.
  XLiveLocalResetStats();
  EXPECT_TRUE(Ranks(1, 10, 1).empty());
  EXPECT_EQ(access((file + ".bad").c_str(), F_OK), 0);
  XSessionDelete(session, nullptr);
  CloseHandle(session);
}

TEST_F(XLiveStatsTest, ReadsByPlayersAnswerEveryAskedPlayerInOrder) {
  HANDLE session = StatsSession();
  ASSERT_EQ(WriteScore(session, me_, 3, 42, 5), ERROR_SUCCESS);
  // The player without an entry is asked for first, so rows sorted by rank or limited to known
  // players would be noticed.
  const XUID players[2] = {0x999, me_};
  XUSER_STATS_SPEC spec = Spec(3, {1, 2});
  DWORD size = 0;
  ASSERT_EQ(XUserReadStats(0, 2, players, 1, &spec, &size, nullptr, nullptr), ERROR_INSUFFICIENT_BUFFER);
  std::vector<std::uint64_t> buffer(size / 8 + 1);
  auto* results = reinterpret_cast<XUSER_STATS_READ_RESULTS*>(buffer.data());
  XOVERLAPPED o{};
  ASSERT_EQ(XUserReadStats(0, 2, players, 1, &spec, &size, results, &o), ERROR_IO_PENDING);
  ASSERT_EQ(XGetOverlappedExtendedError(&o), ERROR_SUCCESS);
  ASSERT_EQ(results->dwNumViews, 1u);
  const XUSER_STATS_VIEW& view = results->pViews[0];
  // The total counts the entries on the board, here one, while dwNumRows counts the players asked
  // for, here two.
  EXPECT_EQ(view.dwTotalViewRows, 1u);
  ASSERT_EQ(view.dwNumRows, 2u);
  EXPECT_EQ(view.pRows[0].xuid, XUID(0x999));
  EXPECT_EQ(view.pRows[0].dwRank, 0u);  // no entry
  EXPECT_EQ(view.pRows[1].dwRank, 1u);
  EXPECT_EQ(view.pRows[1].i64Rating, 42);
  ASSERT_EQ(view.pRows[1].dwNumColumns, 2u);
  EXPECT_EQ(view.pRows[1].pColumns[0].Value.i64Data, 5);
  EXPECT_EQ(view.pRows[1].pColumns[1].Value.type, XUSER_DATA_TYPE_NULL);  // no third property
  // Too many players, views or columns are refused before anything is sent.
  std::vector<XUID> many(XUSER_STATS_MAX_PLAYERS + 1, me_);
  EXPECT_EQ(XUserReadStats(0, static_cast<DWORD>(many.size()), many.data(), 1, &spec, &size, results, nullptr),
            ERROR_INVALID_PARAMETER);
  XUSER_STATS_SPEC wide = spec;
  // Just the count is raised, with no ids behind it; the call has to refuse it before it uses the
  // list.
  wide.dwNumColumnIds = XUSER_STATS_MAX_COLUMNS + 1;
  EXPECT_EQ(XUserReadStats(0, 1, players, 1, &wide, &size, results, nullptr), ERROR_INVALID_PARAMETER);
  // Nobody writes for a player outside the session.
  EXPECT_EQ(WriteScore(session, 0x999, 3, 1, 1), ERROR_ACCESS_DENIED);
  XSessionDelete(session, nullptr);
  CloseHandle(session);
}

TEST_F(XLiveStatsTest, StorageItemsAreOwnedByTheirUploaderAndNamedByOpaquePaths) {
  const std::uint32_t view = 1;
  WCHAR path[XSTORAGE_MAX_PATH];
  // The length holds the room in the buffer on entry and may be changed by the call, so it is set
  // again before each use.
  DWORD length = XSTORAGE_MAX_PATH;
  ASSERT_EQ(XStorageBuildServerPath(0, 1, &view, 4, u"", path, &length), ERROR_SUCCESS);
  const std::uint8_t bytes[5] = {1, 2, 3, 4, 5};
  XOVERLAPPED o{};
  ASSERT_EQ(XStorageUploadFromMemory(0, path, 5, bytes, &o), ERROR_IO_PENDING);
  ASSERT_EQ(XGetOverlappedExtendedError(&o), ERROR_SUCCESS);

  WCHAR byOwner[XSTORAGE_MAX_PATH];
  length = XSTORAGE_MAX_PATH;
  ASSERT_EQ(XStorageBuildServerPathByXuid(me_, 1, &view, 4, u"", byOwner, &length), ERROR_SUCCESS);
  // Both ways of naming an item must agree, or an upload under one path could not be found by its
  // owner's id.
  EXPECT_EQ(std::u16string(byOwner), std::u16string(path));
  std::uint8_t small[3] = {};
  XSTORAGE_DOWNLOAD_TO_MEMORY_RESULTS results{};
  EXPECT_EQ(XStorageDownloadToMemory(0, byOwner, 3, small, sizeof results, &results, nullptr),
            ERROR_INSUFFICIENT_BUFFER);
  // The failed download still reports the full size, from which a caller can size its next buffer.
  EXPECT_EQ(results.dwBytesTotal, 5u);
  std::uint8_t got[8] = {};
  XLiveLocalResetStats();  // from the file now
  ASSERT_EQ(XStorageDownloadToMemory(0, byOwner, 8, got, sizeof results, &results, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::memcmp(got, bytes, 5), 0);

  // Another owner's path may be read but not written; a path the service did not build,
  // or one that climbs out of its folder, is refused.
  WCHAR other[XSTORAGE_MAX_PATH];
  length = XSTORAGE_MAX_PATH;
  // Building a path needs no stored item. That is why the download below answers that the file is
  // not found, not that access is denied.
  ASSERT_EQ(XStorageBuildServerPathByXuid(0x77, 1, &view, 4, u"", other, &length), ERROR_SUCCESS);
  EXPECT_EQ(XStorageUploadFromMemory(0, other, 5, bytes, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(XStorageDownloadToMemory(0, other, 8, got, sizeof results, &results, nullptr), ERROR_FILE_NOT_FOUND);
  // The second path has dots in place of the owner's 16 hex digits, the third has upper case
  // digits, and the fourth names facility 2 where the calls above use 1.
  const char16_t* forged[] = {u"../../etc/passwd", u"gwstore:../../../../../../:1:00000001",
                              u"gwstore:00000000000000AB:1:00000001", u"gwstore:00000000000000ab:2:00000001", u""};
  for (const char16_t* p : forged) {
    EXPECT_EQ(XStorageDownloadToMemory(0, p, 8, got, sizeof results, &results, nullptr), ERROR_INVALID_PARAMETER);
  }
  length = 4;
  EXPECT_EQ(XStorageBuildServerPath(0, 1, &view, 4, u"", path, &length), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(XStorageBuildServerPath(0, 1, &view, 4, u"name", path, &length), ERROR_INVALID_PARAMETER);
  // One byte over the limit, sent to the user's own path so that ownership cannot be the reason
  // for the refusal.
  std::vector<std::uint8_t> huge(XSTORAGE_MAX_ITEM + 1);
  EXPECT_EQ(XStorageUploadFromMemory(0, byOwner, static_cast<DWORD>(huge.size()), huge.data(), nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(XLiveStatsTest, MalformedRequestsAreRefusedAndChangeNothing) {
  xlive_stats::Writer writer;
  writer.xuid = 5;
  // The permission check lets everything pass, so a refusal has to come from reading the body.
  writer.mayWrite = [](std::uint64_t, XUID) { return true; };
  struct Case {
    const char* what;
    std::uint8_t kind;
    std::vector<std::uint8_t> body;
  };
  // Numbers are sent with the highest byte first. The last upload reads as owner 5, facility 1,
  // view 0 and a length of 9, followed by one byte only. Owner 5 is the writer itself, so the
  // uploads do not fail over ownership.
  const Case cases[] = {
      {"empty write", 16, {}},
      {"six views", 16, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 6}},
      {"view count past the body", 16, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 1}},
      {"read without specs", 17, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5}},
      {"enumerate from rank 0", 18, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
      {"upload of nothing", 19, {0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"upload past its body", 19, {0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 1}},
      {"download of facility 2", 20, {0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> reply;
    xlive_bytes::ByteIn in(c.body.data(), c.body.size());
    xlive_bytes::ByteOut out(reply);
    EXPECT_EQ(xlive_stats::HandleRequest(writer, c.kind, in, out), ERROR_INVALID_PARAMETER) << c.what;
  }
  EXPECT_TRUE(Ranks(1, 10, 0).empty());
  // A board file's entries round-trip; damaged ones are refused.
  std::vector<xlive_stats::StoredEntry> entries(1);
  entries[0].xuid = 9;
  std::memcpy(entries[0].name, "Nine", 4);
  entries[0].properties.resize(1);
  entries[0].properties[0].id = 0x40000001;
  entries[0].properties[0].type = XUSER_DATA_TYPE_UNICODE;
  entries[0].properties[0].text = u"text";
  auto bytes = xlive_stats::WriteBoardFile(entries);
  std::vector<xlive_stats::StoredEntry> back;
  ASSERT_TRUE(xlive_stats::ParseBoardFile(bytes.data(), bytes.size(), &back));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].properties[0].text, u"text");
  // Tries each shorter length from 0 to one byte less than the whole, so a file cut off at
  // whatever point is refused and not loaded in part.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_FALSE(xlive_stats::ParseBoardFile(bytes.data(), cut, &back)) << cut;
  }
}

}  // namespace
