// Fuzz harness: ranking answers through the board manager and the ranking database's rows,
// and detail records and script rows through their readers. The bytes give the answer's
// kind and view, then its rows: rank (4 bytes), value count (1 byte, at most 8) and the
// values (kind byte, then 4 or 8 bytes, or a length byte and that many text units or
// bytes, times 8 for bytes). The whole input is also read as a detail record and as a
// script row. Rows of any shape are stored or dropped; nothing crashes.
#include <cstdint>
#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ApplicationLibrary/Wickerline2/source/ranking/RankingScore.h"
#include "Source/Net/RankingBoardMan.h"
#include "Source/Net/ZarnNetRankingDb.h"

namespace {

using namespace NS_ZARN;

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool Has(std::size_t n) const { return size - at >= n; }
  std::uint32_t U8() { return Has(1) ? data[at++] : 0; }
  std::uint64_t Bytes(int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n && Has(1); ++i) v |= static_cast<std::uint64_t>(data[at++]) << (8 * i);
    return v;
  }
};

RankingBoardServices Accepting() {
  RankingBoardServices s;
  s.readRange = [](const TLString&, tl_int32, tl_int32) { return true; };
  s.readMember = [](const TLString&, const TLWL::WLRankingTarget&) { return true; };
  s.canRequest = [] { return true; };
  s.ownPlayer = [] { return TLWL::WLRefHandle(); };
  s.saveSlot = [] { return 0; };
  return s;
}

const char16_t* const kViews[] = {u"A_RL_RANKING_VID_BOUNTY", u"A_RD_RANKING_VID_BOUNTY", u"A_RM_RANKING_VID_BOUNTY",
                                  u"RD_RANKING_VID_ONE_A",    u"B_RL_RANKING_VID_BOUNTY", u"",
                                  u"DBG_RL_RANKING_VID_BOUNTY"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x8000) return 0;
  RankingDetailFields fields;
  ParseRankingDetail(data, size, &fields);
  RankingRowRecord script;
  script.ReadScript(data, size);

  Reader in{data, size};
  const tl_int32 kind = (in.U8() & 1) ? 23 : 22;
  const char16_t* view = kViews[in.U8() % (sizeof kViews / sizeof kViews[0])];
  ZarnNetRankingDb db(Accepting());
  db.listenToMiddleware = false;
  RankingRowRecord rows[12];
  for (int frame = 0; frame < 25; ++frame) {
    db.GetBountyRows(0, 12, rows, 12, false);
    db.GetBountyRows(-1, 1, rows, 1, false);
    db.Boards().RequestRows(0, 3, 1, true, nullptr, 0, nullptr);
    db.Update(0.1f);
  }
  TLWLD::RankingScoreInputCollection answer;
  TLString name;
  name.SetEncoding(kTLTextEncodingUtf16);
  name.append(view);
  answer.SetName(name);
  for (int row = 0; row < 64 && in.Has(5); ++row) {
    TLWLD::RankingScoreInput input;
    const tl_int32 rank = static_cast<tl_int32>(in.Bytes(4));
    input.SetRanks(rank, rank);
    input.SetName(name);
    const std::uint32_t count = in.U8() % 9;
    for (std::uint32_t v = 0; v < count && in.Has(1); ++v) {
      switch (in.U8() % 6) {
        case 1: input.AppendValue(TLWLD::RankingScoreValue(static_cast<tl_int32>(in.Bytes(4)))); break;
        case 2: input.AppendValue(TLWLD::RankingScoreValue(static_cast<tl_int64>(in.Bytes(8)))); break;
        case 3: {
          const std::uint64_t bits = in.Bytes(8);
          double d;
          std::memcpy(&d, &bits, 8);
          input.AppendValue(TLWLD::RankingScoreValue(d));
          break;
        }
        case 4: {
          TLString text;
          text.SetEncoding(kTLTextEncodingUtf16);
          const std::uint32_t n = in.U8() % 40;
          for (std::uint32_t i = 0; i < n && in.Has(2); ++i) text.push_back(static_cast<tl_wchar>(in.Bytes(2)));
          input.AppendValue(TLWLD::RankingScoreValue(text));
          break;
        }
        case 5: {
          const std::size_t wanted = static_cast<std::size_t>(in.U8()) * 8;
          const std::size_t n = wanted < in.size - in.at ? wanted : in.size - in.at;
          input.AppendValue(TLWLD::RankingScoreValue(in.data + in.at, static_cast<tl_uint32>(n)));
          in.at += n;
          break;
        }
        default: input.AppendValue(TLWLD::RankingScoreValue()); break;
      }
    }
    answer.AppendInput(input);
  }
  db.OnRankingEvent(TLWL::WLEvent(kind, answer));
  for (int frame = 0; frame < 20; ++frame) {
    db.GetBountyRows(0, 12, rows, 12, false);
    db.Boards().RequestRows(0, 3, 1, true, nullptr, 0, nullptr);
    db.Update(0.5f);
  }
  return 0;
}
