#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "Source/Movie/ZarnMovie.h"
#include "Source/Anim/TaeDat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Movie/tests/MovieTestSupport.h"
#include "tools/taewrite/TaeWriter.h"

namespace zarn_movie_test {

using namespace NS_ZARN;

// The game's side as the movie sees it, with the frame's command block; each frame the
// test replays the block on a real movie texture entity.
class TestLinks : public ZarnMovieLinks {
 public:
  TLHG::HGCommandWriter* GetCommandWriter() override { return &writer; }
  std::u16string ResolvePath(const std::string& virtualPath) override {
    resolved.push_back(virtualPath);
    const std::string prefix = "movww:/";
    if (virtualPath.rfind(prefix, 0) != 0) return std::u16string();
    const std::string name = virtualPath.substr(prefix.size());
    if (name == "sample.wmv") return movietest::Wide(movietest::SampleClipPath());
    return movietest::Wide("/nonexistent/" + name);
  }
  bool GetSoundVolume(tl_float32* v) override {
    *v = 0.75f;
    return true;
  }
  void RequestOtherSoundFade() override { ++fades; }
  void ThrottleFileReading() override { ++throttles; }
  void SetSubtitle(tl_int32 id, tl_int32 alpha) override {
    subtitleId = id;
    subtitleAlpha = alpha;
  }
  alignas(16) tl_uint8 block[4096];
  TLHG::HGCommandWriter writer;
  std::vector<std::string> resolved;
  int fades = 0, throttles = 0;
  tl_int32 subtitleId = -2, subtitleAlpha = -2;
};

class ZarnMovieTest : public movietest::MovieFixture {
 protected:
  ZarnMovieTest() { links.writer.Reset(links.block, sizeof links.block); }
  static ZarnMovieList List() {
    ZarnMovieList list;
    list.Add(ZarnMovieEntry{1, "sample", {{0.2f, 0.8f, 5000}}});
    list.Add(ZarnMovieEntry{2, "missing", {}});
    list.Add(ZarnMovieEntry{3, "../sample", {}});
    list.Add(ZarnMovieEntry{4, std::string(65, 'a'), {}});
    list.Add(ZarnMovieEntry{5, "c:sample", {}});
    return list;
  }
  // Runs what the game recorded this frame on the entity, then starts the next frame.
  void Graphics() {
    links.writer.WriteEndPacket();
    TLHG::HGCommandReader reader;
    reader.Reset(links.block, sizeof links.block);
    while (reader.NextPacket()) {
      written.push_back(reader.code);
      EXPECT_TRUE(entity.ExecuteGameCommand(reader.code, &reader));
    }
    links.writer.Reset(links.block, sizeof links.block);
  }
  void Frame(tl_float32 dt = 0.1f) {
    clock_.Advance(dt);
    movie.Update(dt);
    Graphics();
  }

  TestLinks links;
  ZarnMovieTextureEntity entity{nullptr, 7, nullptr};
  ZarnMovie movie{&links, 7, List()};
  std::vector<tl_uint32> written;
};

TEST_F(ZarnMovieTest, PlaysTheSampleByIdThroughItsStatesAndBackToIdle) {
  Frame();
  movie.PlayById(1, 1280.0f, 720.0f, true, 1);
  EXPECT_EQ(std::vector<std::string>{"movww:/sample.wmv"}, links.resolved);
  EXPECT_TRUE(movie.IsStartPending());
  Graphics();
  EXPECT_EQ(0.75f, entity.GetPlayParam().volume);
  movie.PlayById(1, 1280.0f, 720.0f, true, 1);  // pending: ignored
  EXPECT_EQ(2u, links.resolved.size()) << "resolved again but not sent";
  written.clear();
  Graphics();
  EXPECT_TRUE(written.empty()) << "a second Play while pending sends nothing";

  std::vector<tl_uint32> seen;
  bool sawSubtitle = false;
  float lastPosition = 0.0f;
  for (int i = 0; i < 40; ++i) {
    const int fadesBefore = links.fades;
    Frame();
    seen.push_back(movie.GetSeenState());
    if (movie.IsPlaying()) {
      EXPECT_EQ(fadesBefore + 1, links.fades) << "mute while playing fades other sound";
    }
    // While playing the position grows (the update that sees the end reports 0).
    if (movie.GetSeenState() == 4u && movie.GetPosition() > 0.0f) {
      EXPECT_GT(movie.GetPosition(), lastPosition);
      lastPosition = movie.GetPosition();
    }
    if (links.subtitleId == 5000) {
      sawSubtitle = true;
      EXPECT_GT(links.subtitleAlpha, 0);
    }
  }
  EXPECT_GT(lastPosition, 0.8f);
  EXPECT_TRUE(sawSubtitle);
  for (tl_uint32 s : {2u, 3u, 4u, 5u, 1u}) {
    EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), s)) << s;
  }
  EXPECT_FALSE(movie.IsPlayingOrPreparing());
  EXPECT_GT(links.throttles, 0);
  EXPECT_EQ(-1, links.subtitleId);
}

TEST_F(ZarnMovieTest, UnknownUnsafeAndMissingMoviesNeverLeaveTheGameWaiting) {
  Frame();
  for (tl_int32 id : {99, 3, 4, 5}) {
    movie.PlayById(id, 1280.0f, 720.0f, false, 1);
    EXPECT_FALSE(movie.IsStartPending()) << id;
  }
  EXPECT_TRUE(links.resolved.empty()) << "unsafe names never reach a path";

  movie.PlayById(2, 1280.0f, 720.0f, false, 1);
  ASSERT_TRUE(movie.IsStartPending());
  Graphics();
  std::vector<tl_uint32> seen;
  int frames = 0;
  while (movie.IsPlayingOrPreparing() && frames < 10) {
    Frame();
    seen.push_back(movie.GetSeenState());
    ++frames;
  }
  EXPECT_FALSE(movie.IsPlayingOrPreparing());
  EXPECT_FALSE(movie.IsPlaying());
  EXPECT_EQ(6u, seen.back()) << "the failed state clears the flags when it arrives";
  EXPECT_LE(frames, 4);
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(1u, movie.GetSeenState());
  EXPECT_EQ(1, entity.GetState());

  // An empty path starts nothing; nor does a movie without its entity or commands.
  movie.Play(1280.0f, u"", nullptr, 720.0f, false, 1);
  EXPECT_FALSE(movie.IsStartPending());
  ZarnMovie noEntity(&links, 0, List());
  noEntity.PlayById(1, 1280.0f, 720.0f, false, 1);
  EXPECT_FALSE(noEntity.IsStartPending());
  ZarnMovie noLinks(nullptr, 7, List());
  noLinks.Play(1280.0f, u"/x.wmv", nullptr, 720.0f, false, 1);
  EXPECT_FALSE(noLinks.IsStartPending());
}

// An entity that never takes the movie (its commands never run, so its records keep
// their first state) does not leave the game waiting: the start ends after the bound.
TEST_F(ZarnMovieTest, AStartTheEntityNeverTakesEndsAfterItsBound) {
  movie.PlayById(1, 1280.0f, 720.0f, false, 1);
  ASSERT_TRUE(movie.IsStartPending());
  tl_uint32 updates = 0;
  while (movie.IsStartPending() && updates < 100) {
    movie.Update(0.1f);  // nothing runs the recorded commands
    links.writer.Reset(links.block, sizeof links.block);
    ++updates;
  }
  EXPECT_FALSE(movie.IsPlayingOrPreparing());
  EXPECT_EQ(ZarnMovie::kStartTimeoutUpdates + 1, updates);
  // A movie the entity takes is not cut short by the bound: the sample opens, plays and
  // ends as before.
  Frame();
  movie.PlayById(1, 1280.0f, 720.0f, false, 1);
  Graphics();
  bool played = false;
  for (int frame = 0; frame < 200 && movie.IsPlayingOrPreparing(); ++frame) {
    Frame(1.0f / 30.0f);
    played = played || movie.IsPlaying();
  }
  EXPECT_TRUE(played);
}

TEST_F(ZarnMovieTest, TheRecordReadIsNeverTheOneWrittenThisFrame) {
  for (int i = 0; i < 7; ++i) {
    movie.Update(0.1f);
    const tl_uint32 written = movie.GetStatusIndex();
    links.writer.WriteEndPacket();
    TLHG::HGCommandReader reader;
    reader.Reset(links.block, sizeof links.block);
    ASSERT_TRUE(reader.NextPacket());
    EXPECT_EQ(kMovieCmdUpdate, reader.code & 0xFFFF);
    reader.ReadF32();
    EXPECT_EQ(movie.GetStatusRecord(written), reader.ReadAddress());
    links.writer.Reset(links.block, sizeof links.block);
  }
  // Filling the record of this frame changes nothing the movie reads this frame.
  movie.Update(0.1f);
  movie.GetStatusRecord(movie.GetStatusIndex())->state = 4;
  movie.GetStatusRecord(movie.GetStatusIndex())->position = 9.0f;
  EXPECT_EQ(0.0f, movie.GetPosition());
  movie.Update(0.1f);
  EXPECT_EQ(0.0f, movie.GetPosition()) << "one frame later it is still not read";
  movie.Update(0.1f);
  EXPECT_EQ(9.0f, movie.GetPosition()) << "two frames later it is";
}

TEST(ZarnMovieSubtitleTest, FadesInAndOutOverOneSecond) {
  ZarnMovieEntry entry{1, "m", {{10.0f, 14.0f, 77}}};
  struct Case {
    tl_float32 t, dt;
    tl_int32 id, alpha;
  };
  const Case cases[] = {
      {10.5f, 0.1f, 77, 128}, {11.0f, 0.1f, 77, 255}, {12.0f, 0.1f, 77, 255}, {13.0f, 0.1f, 77, 255},
      {13.5f, 0.1f, 77, 128}, {10.0f, 0.1f, -1, -1},  {9.0f, 0.1f, -1, -1},   {15.0f, 0.1f, -1, -1},
      {0.0f, 0.1f, -1, -1},
  };
  for (const Case& c : cases) {
    tl_int32 id = 0, alpha = 0;
    ZarnMovie::SubtitleAt(&entry, c.t, c.dt, &id, &alpha);
    EXPECT_EQ(c.id, id) << c.t;
    EXPECT_EQ(c.alpha, alpha) << c.t;
  }
  tl_int32 id = 0, alpha = 0;
  ZarnMovie::SubtitleAt(nullptr, 10.5f, 0.1f, &id, &alpha);
  EXPECT_EQ(-1, id);
  // A later event overrides an earlier one.
  ZarnMovieEntry two{1, "m", {{10.0f, 14.0f, 77}, {10.2f, 12.0f, 78}}};
  ZarnMovie::SubtitleAt(&two, 10.5f, 0.1f, &id, &alpha);
  EXPECT_EQ(78, id);
  EXPECT_EQ(77, std::lround(0.3f * 255.0f));
  EXPECT_EQ(77, alpha);
}

TEST(ZarnMovieNameTest, OnlyPlainShortNamesBecomePaths) {
  const std::pair<std::string, bool> cases[] = {
      {"sample", true},         {"opening_01", true}, {std::string(64, 'a'), true}, {std::string(65, 'a'), false},
      {"", false},              {"a/b", false},       {"a\\b", false},              {"c:x", false},
      {"..", false},            {"a..b", false},      {std::string("a\0b", 3), false},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(safe, ZarnMovieNameIsSafe(name)) << name;
}

// The movie list file: each animation a movie (its id, its name in the auxiliary table),
// each event a subtitle with the message id in its first parameter word. Animations
// without a name, with an unsafe name or with an id already listed stay out.
TEST(ZarnMovieListTest, TheListIsReadFromATimeActFile) {
  gwtools::TaeFileDesc d;
  std::string error;
  ASSERT_TRUE(gwtools::ParseTaeText("anim 1 name title\n event 10 14 0 5000\n event 20 22 0 5001\n"
                                    "anim 2 name ../up\nanim 3\nanim 4 name opening\n nobody 1 2\n"
                                    "anim 5 name a:b\nanim 6 name " + std::string(65, 'n') + "\n"
                                    "anim 7 name " + std::string(64, 'n') + "\n",
                                    d, &error))
      << error;
  std::string bytes = gwtools::WriteTae(d);
  TimeActDat dat(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_TRUE(dat.IsLoaded());
  const ZarnMovieList list = ZarnMovieList::FromTimeAct(dat.GetImage());
  ASSERT_EQ(3u, list.GetCount());
  const ZarnMovieEntry* title = list.Find(1);
  ASSERT_NE(nullptr, title);
  EXPECT_EQ("title", title->name);
  ASSERT_EQ(2u, title->subtitles.size());
  EXPECT_EQ(10.0f, title->subtitles[0].start);
  EXPECT_EQ(14.0f, title->subtitles[0].end);
  EXPECT_EQ(5000, title->subtitles[0].messageId);
  EXPECT_EQ(5001, title->subtitles[1].messageId);
  const ZarnMovieEntry* opening = list.Find(4);
  ASSERT_NE(nullptr, opening);
  ASSERT_EQ(1u, opening->subtitles.size());
  EXPECT_EQ(-1, opening->subtitles[0].messageId) << "an event without parameters shows no message";
  EXPECT_NE(nullptr, list.Find(7));
  for (tl_int32 id : {2, 3, 5, 6, 8}) EXPECT_EQ(nullptr, list.Find(id)) << id;
  EXPECT_EQ(0u, ZarnMovieList::FromTimeAct(TaeImage()).GetCount());
}

// A list of 32,000 movies in no order of id, with ids repeated further on: read and
// searched with a bounded number of key comparisons (n log n to read, log n to find),
// where a scan per movie would take about n * n / 2.
TEST(ZarnMovieListTest, AListOf32000MoviesIsReadAndSearchedInLogWork) {
  constexpr tl_int32 kMovies = 32000;
  gwtools::TaeFileDesc d;
  auto idOf = [](tl_int32 i) { return static_cast<tl_int32>((static_cast<tl_int64>(i) * 7919) % kMovies) + 1; };
  for (tl_int32 i = 0; i < kMovies; ++i) {
    gwtools::TaeAnimDesc a;
    a.id = idOf(i);
    a.named = true;
    a.name = "m" + std::to_string(a.id);
    a.events.push_back({1.0f, 2.0f, 0, {static_cast<std::uint32_t>(a.id)}});
    d.anims.push_back(a);
  }
  // Later animations of ids already listed, under other names: the first ones hold.
  for (tl_int32 i = 0; i < 500; ++i) {
    gwtools::TaeAnimDesc a;
    a.id = idOf(i * 61);
    a.named = true;
    a.name = "late";
    d.anims.push_back(a);
  }
  std::string bytes = gwtools::WriteTae(d);
  TimeActDat dat(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_TRUE(dat.IsLoaded());
  const ZarnMovieList list = ZarnMovieList::FromTimeAct(dat.GetImage());
  ASSERT_EQ(static_cast<tl_uint32>(kMovies), list.GetCount());
  const tl_uint64 log2n = 15;  // 2^15 = 32768
  const tl_uint64 read = list.GetComparisons();
  EXPECT_LE(read, 12 * static_cast<tl_uint64>(kMovies) * log2n);
  // In the file's order, each with its own name and subtitle.
  for (tl_int32 i = 0; i < kMovies; i += 997) {
    EXPECT_EQ(idOf(i), list.GetEntry(static_cast<tl_uint32>(i)).id) << i;
  }
  for (tl_int32 id = 1; id <= kMovies; ++id) {
    const ZarnMovieEntry* e = list.Find(id);
    ASSERT_NE(nullptr, e) << id;
    ASSERT_EQ("m" + std::to_string(id), e->name);
    ASSERT_EQ(1u, e->subtitles.size());
    ASSERT_EQ(id, e->subtitles[0].messageId);
  }
  EXPECT_EQ(nullptr, list.Find(0));
  EXPECT_EQ(nullptr, list.Find(kMovies + 1));
  EXPECT_LE(list.GetComparisons() - read, static_cast<tl_uint64>(kMovies + 2) * (log2n + 1));
}

// Entries added one by one: Find answers the first entry of an id.
TEST(ZarnMovieListTest, AddedEntriesAreFoundByIdAndTheFirstOfAnIdHolds) {
  ZarnMovieList list;
  for (const auto& [id, name] : std::vector<std::pair<tl_int32, std::string>>{
           {5, "five"}, {-3, "minus"}, {9, "nine"}, {5, "again"}, {0, "zero"}}) {
    ZarnMovieEntry e;
    e.id = id;
    e.name = name;
    list.Add(e);
  }
  ASSERT_EQ(5u, list.GetCount());
  EXPECT_EQ("again", list.GetEntry(3).name);
  for (const auto& [id, name] : std::vector<std::pair<tl_int32, std::string>>{
           {5, "five"}, {-3, "minus"}, {9, "nine"}, {0, "zero"}}) {
    ASSERT_NE(nullptr, list.Find(id)) << id;
    EXPECT_EQ(name, list.Find(id)->name);
  }
  EXPECT_EQ(nullptr, list.Find(1));
  list.Clear();
  EXPECT_EQ(nullptr, list.Find(5));
  EXPECT_EQ(0u, list.GetCount());
}

// The list comes from the links once its file is there; until then no id plays.
class LateListLinks : public TestLinks {
 public:
  const TaeImage* GetMovieList() override { return image; }
  const TaeImage* image = nullptr;
};

TEST_F(ZarnMovieTest, TheListIsTakenOnceItsFileHasArrived) {
  LateListLinks late;
  late.writer.Reset(late.block, sizeof late.block);
  ZarnMovie m(&late, 7);
  EXPECT_FALSE(m.IsListLoaded());
  m.PlayById(1, 1280.0f, 720.0f, false, 1);
  EXPECT_FALSE(m.IsStartPending());
  gwtools::TaeFileDesc d;
  std::string error;
  ASSERT_TRUE(gwtools::ParseTaeText("anim 1 name sample\n", d, &error)) << error;
  std::string bytes = gwtools::WriteTae(d);
  TimeActDat dat(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  late.image = &dat.GetImage();
  m.Update(0.1f);
  EXPECT_TRUE(m.IsListLoaded());
  late.image = nullptr;  // read once: the list is the movie's own copy
  m.PlayById(1, 1280.0f, 720.0f, false, 1);
  EXPECT_TRUE(m.IsStartPending());
  EXPECT_EQ("movww:/sample.wmv", late.resolved.back());
}

// The lines a debug page prints.
class Lines : public DbgMenuDraw {
 public:
  tl_int32 GetKind() override { return 0; }
  void Tick(tl_float32) override {}
  void MoveByPad(tl_int32) override {}
  void BeginDraw() override {}
  void SetDrawLayer(tl_int32) override {}
  void ResetDrawLayer() override {}
  void DrawBackground() override {}
  void DrawCursor() override {}
  void DrawScrollArrows(bool, bool) override {}
  void DrawScrollBar(tl_int32, tl_int32, tl_int32) override {}
  void PrintHeaderF(const tl_wchar*, ...) override {}
  void PrintLineAt(tl_int32, tl_int32, const tl_wchar* text) override { lines.emplace_back(text); }
  void PrintLine(const tl_wchar* text) override { lines.emplace_back(text); }
  tl_int32 GetVisibleRows() override { return 20; }
  std::vector<std::u16string> lines;
};

class PreviewLinks : public TestLinks {
 public:
  void DrawPreview(tl_uint32 entity, tl_float32 scale) override { previews.push_back({entity, scale}); }
  std::vector<std::pair<tl_uint32, tl_float32>> previews;
};

// The page "Movie": its lines in order, the selection cycling over the list and playing
// or stopping on decide, the stop request, the preview scale in its range drawing the
// preview while above 0.0001; the page goes with the movie.
TEST_F(ZarnMovieTest, TheDebugPageShowsTheMovieAndPlaysTheSelection) {
  PreviewLinks preview;
  preview.writer.Reset(preview.block, sizeof preview.block);
  DbgMenuStaticLabelNode parent(u"HG MAN");
  auto m = std::make_unique<ZarnMovie>(&preview, 7, List());
  m->BuildDebugMenu(&parent);
  m->BuildDebugMenu(&parent);  // once only
  ASSERT_EQ(1u, parent.GetChildCount());
  DbgMenuItemNode* page = m->GetDebugNode();
  ASSERT_NE(nullptr, page);
  ASSERT_EQ(7u, page->GetChildCount());
  auto input = [](tl_uint32 flags) {
    DbgMenuInput in;
    in.flags = flags;
    return in;
  };
  Lines lines;
  for (tl_size i = 0; i < page->GetChildCount(); ++i) page->GetChild(i)->Draw(lines, 0);
  EXPECT_EQ((std::vector<std::u16string>{u"※Push【○】Play [0(1):sample]", u"《0[0:0]》<MOVIE_STATE",
                                         u"《0.000》[sec]<PlayTime", u"《0》<IsOtherSoundMute",
                                         u"※Push【○】StopRequest", u"【1.000】<PreviewScale",
                                         u"※Push【□+○】デバッグmovtaeリロード"}),
            lines.lines);
  ASSERT_EQ(1u, preview.previews.size());
  EXPECT_EQ(7u, preview.previews[0].first);
  EXPECT_EQ(1.0f, preview.previews[0].second);

  DbgMenuItem* select = page->GetChild(0);
  select->Update(input(DbgMenuInput::kDecrease), 0);  // wraps to the last of the five
  EXPECT_EQ(4, m->GetDebugIndex());
  select->Update(input(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(0, m->GetDebugIndex());
  select->Update(input(DbgMenuInput::kIncrease), 0);
  select->Update(input(DbgMenuInput::kReset), 0);
  EXPECT_EQ(0, m->GetDebugIndex());
  select->Update(input(DbgMenuInput::kDecide), 0);
  EXPECT_TRUE(m->IsStartPending()) << "decide plays the selected movie";
  EXPECT_EQ("movww:/sample.wmv", preview.resolved.back());
  select->Update(input(DbgMenuInput::kDecide), 0);  // while it is pending: the stop request
  page->GetChild(4)->Update(input(DbgMenuInput::kDecide), 0);
  std::vector<tl_uint32> codes;
  preview.writer.WriteEndPacket();
  TLHG::HGCommandReader reader;
  reader.Reset(preview.block, sizeof preview.block);
  while (reader.NextPacket()) codes.push_back(reader.code & 0xFFFF);
  EXPECT_EQ((std::vector<tl_uint32>{kMovieCmdOpen, kMovieCmdPlay, kMovieCmdStop, kMovieCmdStop}), codes);

  DbgMenuItem* scale = page->GetChild(5);
  scale->Update(input(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(1.0f, m->GetPreviewScale()) << "at most 1";
  for (int i = 0; i < 150; ++i) scale->Update(input(DbgMenuInput::kDecrease), 0);
  EXPECT_EQ(0.0f, m->GetPreviewScale()) << "at least 0";
  preview.previews.clear();
  scale->Draw(lines, 0);
  EXPECT_TRUE(preview.previews.empty()) << "no preview at scale 0";
  m.reset();
  EXPECT_EQ(0u, parent.GetChildCount());
}

// The movie list's file as the reload sees it: a capsule with a state under the path, its
// releases and new registrations, and the list image once it is loaded.
class ReloadLinks : public TestLinks {
 public:
  const TaeImage* GetMovieList() override { return state == 4 ? image : nullptr; }
  void ReleaseMovieListFile() override {
    ++releases;
    state = -1;
  }
  tl_int32 GetMovieListFileState() override { return state; }
  void RequestMovieListFile() override {
    ++requests;
    state = 1;
  }
  const TaeImage* image = nullptr;
  tl_int32 state = 4;
  int releases = 0, requests = 0;
};

// Item 10000 asks for the reload on the two-button decide only; the reload waits for a
// playing movie, forgets the list and releases its capsule, registers a new one when the
// path has none, and takes the new list once that is loaded; each such update does
// nothing else.
TEST_F(ZarnMovieTest, TheDebugReloadReleasesTheListsCapsuleAndTakesTheListAgain) {
  gwtools::TaeFileDesc first, second;
  std::string error;
  ASSERT_TRUE(gwtools::ParseTaeText("anim 1 name sample\n", first, &error)) << error;
  ASSERT_TRUE(gwtools::ParseTaeText("anim 1 name sample\nanim 9 name other\n", second, &error)) << error;
  std::string firstBytes = gwtools::WriteTae(first), secondBytes = gwtools::WriteTae(second);
  TimeActDat firstDat(firstBytes.data(), static_cast<tl_uint32>(firstBytes.size()));
  TimeActDat secondDat(secondBytes.data(), static_cast<tl_uint32>(secondBytes.size()));
  ReloadLinks reload;
  reload.writer.Reset(reload.block, sizeof reload.block);
  reload.image = &firstDat.GetImage();
  DbgMenuStaticLabelNode parent(u"HG MAN");
  ZarnMovie m(&reload, 7);
  m.BuildDebugMenu(&parent);
  ASSERT_TRUE(m.IsListLoaded());
  ASSERT_EQ(1u, m.GetList().GetCount());
  DbgMenuItem* item = m.GetDebugNode()->GetChild(6);
  DbgMenuInput in;
  in.flags = DbgMenuInput::kDecide;  // the decide alone asks for nothing
  item->Update(in, 0);
  EXPECT_FALSE(m.IsListReloadRequested());
  in.flags = DbgMenuInput::kHeldDecide;
  item->Update(in, 0);
  EXPECT_TRUE(m.IsListReloadRequested());
  // A movie pending: the reload waits, the movie's update runs.
  m.PlayById(1, 1280.0f, 720.0f, false, 1);
  ASSERT_TRUE(m.IsStartPending());
  const tl_uint32 index = m.GetStatusIndex();
  m.Update(0.1f);
  EXPECT_EQ(0, reload.releases);
  EXPECT_EQ((index + 1) % 3, m.GetStatusIndex());
  m.Stop();
  m.ForgetEntity();  // nothing pending any more
  // The request: the list forgotten, its capsule released, nothing else this update.
  m.Update(0.1f);
  EXPECT_EQ(1, reload.releases);
  EXPECT_FALSE(m.IsListLoaded());
  EXPECT_EQ(0u, m.GetList().GetCount());
  EXPECT_TRUE(m.IsListReloading());
  // No capsule under the path: a new one is registered; while it loads nothing is taken.
  reload.image = &secondDat.GetImage();
  m.Update(0.1f);
  EXPECT_EQ(1, reload.requests);
  EXPECT_TRUE(m.IsListReloading());
  m.Update(0.1f);
  EXPECT_EQ(1, reload.requests) << "the capsule is there, loading";
  EXPECT_FALSE(m.IsListLoaded());
  reload.state = 4;
  m.Update(0.1f);
  EXPECT_FALSE(m.IsListReloading());
  EXPECT_EQ(1, m.GetListReloads());
  ASSERT_TRUE(m.IsListLoaded());
  EXPECT_EQ(2u, m.GetList().GetCount());
  EXPECT_NE(nullptr, m.GetList().Find(9));
  EXPECT_EQ(1, reload.releases);
}

}  // namespace zarn_movie_test

