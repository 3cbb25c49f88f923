#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Movie/MovieGraph.h"
#include "tools/moviegen/MovieGen.h"

namespace movie_graph_test {

using namespace PFMovie;

class StepClock : public Clock {
 public:
  int64_t Now() override { return now.load(); }
  std::atomic<int64_t> now{0};
};

class SteadyClock : public Clock {
 public:
  int64_t Now() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() / 100;
  }
};

// Keeps the type it was given and the first and last samples.
class RecordingRenderer : public BaseRenderer {
 public:
  int32_t CheckMediaType(const MediaType* type) override {
    return type->subtype == acceptSubtype ? kOk : kErrFail;
  }
  int32_t SetMediaType(const MediaType* type) override {
    std::lock_guard<std::mutex> lk(mu);
    accepted = *type;
    return kOk;
  }
  int32_t DoRenderSample(const MediaSample* sample) override {
    std::lock_guard<std::mutex> lk(mu);
    if (count == 0) first.assign(sample->data, sample->data + sample->size);
    last.assign(sample->data, sample->data + sample->size);
    starts.push_back(sample->start);
    ++count;
    return kOk;
  }
  int32_t acceptSubtype = kSubRGB24;
  std::mutex mu;
  MediaType accepted;
  std::vector<uint8_t> first, last;
  std::vector<int64_t> starts;
  int count = 0;
};

const std::vector<uint8_t>& SampleClip() {
  static const std::vector<uint8_t> clip = [] {
    std::string error;
    std::vector<uint8_t> bytes = MovieGen::Encode(MovieGen::Params{}, &error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
  }();
  return clip;
}

std::unique_ptr<FilterGraph> OpenClip(Clock* clock, RecordingRenderer* renderer, bool threaded,
                                      const std::vector<uint8_t>& bytes) {
  auto graph = FilterGraph::Create(clock, threaded);
  EXPECT_EQ(kOk, graph->AddFilter(renderer, u"TEXTURERENDERER"));
  EXPECT_EQ(kOk, graph->AddSourceMemory(bytes.data(), bytes.size(), u"SOURCE"));
  for (int32_t i = 0; i < graph->PinCount(); ++i) EXPECT_EQ(kOk, graph->Render(graph->PinName(i)));
  return graph;
}

bool Near(int a, int b) { return std::abs(a - b) <= 24; }

int32_t NextEvent(FilterGraph* graph) {
  int32_t code = 0;
  intptr_t p1 = 0, p2 = 0;
  if (graph->GetEvent(&code, &p1, &p2, 0) != kOk) return 0;
  graph->FreeEventParams(code, p1, p2);
  return code;
}

TEST(MovieGraphTest, HeadlessPlaybackDeliversUprightBarsInBottomUpRowsAndCompletes) {
  StepClock clock;
  RecordingRenderer renderer;
  auto graph = OpenClip(&clock, &renderer, false, SampleClip());
  ASSERT_EQ(2, graph->PinCount());
  EXPECT_EQ(std::u16string(u"Video"), graph->PinName(0));
  EXPECT_EQ(std::u16string(u"Audio"), graph->PinName(1));
  EXPECT_EQ(kMajorVideo, renderer.accepted.major);
  EXPECT_EQ(kFormatVideoInfo, renderer.accepted.formatType);
  EXPECT_EQ(320, renderer.accepted.width);
  EXPECT_EQ(180, renderer.accepted.height);
  int64_t duration = 0;
  ASSERT_EQ(kOk, graph->GetDuration(&duration));
  EXPECT_GE(duration, 9000000);
  EXPECT_LE(duration, 11000000);

  // Nothing before Run.
  graph->Step();
  EXPECT_EQ(0, renderer.count);
  ASSERT_EQ(kOk, graph->Run());
  graph->Step();
  ASSERT_EQ(1, renderer.count);  // only the first frame is due at 0
  const size_t pitch = 960;      // 320 x 3, already a multiple of 4
  ASSERT_EQ(pitch * 180, renderer.first.size());
  // The top-left pixel is the last row's first pixel; blue, green, red.
  const uint8_t* topLeft = &renderer.first[pitch * 179];
  const uint32_t bar = MovieGen::kBarColours[0];
  EXPECT_TRUE(Near(topLeft[2], bar >> 16 & 0xFF) && Near(topLeft[1], bar >> 8 & 0xFF) && Near(topLeft[0], bar & 0xFF))
      << int(topLeft[2]) << "," << int(topLeft[1]) << "," << int(topLeft[0]);
  // The bottom rows hold the grey counter strip.
  const uint8_t* bottomRight = &renderer.first[pitch - 3];
  EXPECT_TRUE(Near(bottomRight[0], 0x80) && Near(bottomRight[1], 0x80) && Near(bottomRight[2], 0x80));

  clock.now = 5000000;  // 0.5 s
  graph->Step();
  EXPECT_GE(renderer.count, 15);
  EXPECT_LE(renderer.count, 16);
  int64_t position = 0;
  graph->GetCurrentPosition(&position);
  EXPECT_EQ(5000000, position);
  EXPECT_EQ(0, NextEvent(graph.get()));

  clock.now = 20000000;
  graph->Step();
  EXPECT_EQ(30, renderer.count);
  EXPECT_EQ(kEventComplete, NextEvent(graph.get()));
  EXPECT_EQ(0, NextEvent(graph.get()));
  for (size_t i = 1; i < renderer.starts.size(); ++i) EXPECT_LT(renderer.starts[i - 1], renderer.starts[i]);

  // Rewinding plays it again from the first frame.
  graph->Stop();
  ASSERT_EQ(kOk, graph->SetPositions(0, duration));
  graph->GetCurrentPosition(&position);
  EXPECT_EQ(0, position);
  graph->Run();
  graph->Step();
  EXPECT_EQ(31, renderer.count);
  int32_t state = -1;
  graph->GetState(0, &state);
  EXPECT_EQ(kStateRunning, state);
  graph->Pause();
  graph->GetState(0, &state);
  EXPECT_EQ(kStatePaused, state);
  clock.now = 40000000;
  graph->Step();
  EXPECT_EQ(31, renderer.count);  // paused: nothing is delivered
}

// Takes the audio it is given.
class RecordingAudio : public AudioRenderer {
 public:
  void DeliverAudio(const float* samples, int32_t frames, int32_t channels) override {
    std::lock_guard<std::mutex> lk(mu);
    this->channels = channels;
    pcm.insert(pcm.end(), samples, samples + static_cast<size_t>(frames) * channels);
  }
  std::mutex mu;
  int channels = 0;
  std::vector<float> pcm;
};

// The sample's tone (440 Hz) reaches the audio renderer resampled to 48 kHz, as the
// pictures of the same time are decoded, about a clip's length of it by the end, at the
// graph's volume; a silent clip gives none.
TEST(MovieGraphTest, AudioPinDeliversTheToneAt48kHzAndTheVolume) {
  for (const int32_t volume : {0, -600}) {
    StepClock clock;
    RecordingRenderer renderer;
    RecordingAudio audio;
    auto graph = FilterGraph::Create(&clock, false);
    ASSERT_EQ(kOk, graph->AddFilter(&renderer, u"TEXTURERENDERER"));
    ASSERT_EQ(kOk, graph->AddAudioRenderer(&audio));
    EXPECT_EQ(kErrUnexpected, graph->AddAudioRenderer(&audio));
    ASSERT_EQ(kOk, graph->AddSourceMemory(SampleClip().data(), SampleClip().size(), u"SOURCE"));
    for (int32_t i = 0; i < graph->PinCount(); ++i) ASSERT_EQ(kOk, graph->Render(graph->PinName(i)));
    ASSERT_EQ(kOk, graph->PutVolume(volume));
    ASSERT_EQ(kOk, graph->Run());
    clock.now = 5000000;
    graph->Step();
    const int64_t early = graph->DeliveredAudioFrames();
    EXPECT_GT(early, kAudioRate / 4) << "no sound by the clip's middle";
    clock.now = 20000000;
    graph->Step();
    EXPECT_EQ(kEventComplete, NextEvent(graph.get()));
    // The graph's count first: the graph delivers under its own lock, which it takes
    // before the renderer's.
    const int64_t delivered = graph->DeliveredAudioFrames();
    std::lock_guard<std::mutex> lk(audio.mu);
    ASSERT_EQ(1, audio.channels);
    const size_t frames = audio.pcm.size();
    EXPECT_EQ(static_cast<int64_t>(frames), delivered);
    EXPECT_GT(frames, static_cast<size_t>(kAudioRate) * 8 / 10);
    EXPECT_LT(frames, static_cast<size_t>(kAudioRate) * 13 / 10);
    // Upward zero crossings in the steady middle: 440 a second.
    size_t crossings = 0;
    float peak = 0.0f;
    const size_t from = kAudioRate / 4, to = from + kAudioRate / 2;
    for (size_t i = from; i < to && i < frames; ++i) {
      if (audio.pcm[i - 1] < 0.0f && audio.pcm[i] >= 0.0f) ++crossings;
      peak = std::max(peak, std::abs(audio.pcm[i]));
    }
    EXPECT_NEAR(220.0, static_cast<double>(crossings), 4.0);
    // 0.25 at full volume, half of it at -6 dB (within the codec's error).
    const float expected = volume == 0 ? 0.25f : 0.25f * 0.501f;
    EXPECT_NEAR(expected, peak, 0.04f) << volume;
  }
  StepClock clock;
  RecordingRenderer renderer;
  RecordingAudio audio;
  MovieGen::Params silent;
  silent.audio = false;
  const std::vector<uint8_t> clip = MovieGen::Encode(silent, nullptr);
  auto graph = FilterGraph::Create(&clock, false);
  ASSERT_EQ(kOk, graph->AddFilter(&renderer, u"TEXTURERENDERER"));
  ASSERT_EQ(kOk, graph->AddAudioRenderer(&audio));
  ASSERT_EQ(kOk, graph->AddSourceMemory(clip.data(), clip.size(), u"SOURCE"));
  ASSERT_EQ(1, graph->PinCount());
  ASSERT_EQ(kOk, graph->Render(graph->PinName(0)));
  ASSERT_EQ(kOk, graph->Run());
  clock.now = 20000000;
  graph->Step();
  EXPECT_EQ(0, graph->DeliveredAudioFrames());
}

TEST(MovieGraphTest, BadSourcesAndRefusedTypesFailTheirCall) {
  StepClock clock;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const std::vector<uint8_t>& clip = SampleClip();
  std::vector<Case> cases = {
      {"empty", {}},
      {"text", std::vector<uint8_t>(400, 'x')},
      {"header cut", std::vector<uint8_t>(clip.begin(), clip.begin() + 40)},
  };
  for (const Case& c : cases) {
    auto graph = FilterGraph::Create(&clock, false);
    EXPECT_NE(kOk, graph->AddSourceMemory(c.bytes.data(), c.bytes.size(), u"SOURCE")) << c.what;
    EXPECT_EQ(0, graph->PinCount()) << c.what;
    EXPECT_NE(kOk, graph->Run()) << c.what;
  }
  auto missing = FilterGraph::Create(&clock, false);
  EXPECT_EQ(kErrNotFound, missing->AddSourceFilter("/nonexistent/movie.wmv", u"SOURCE"));

  RecordingRenderer refusing;
  refusing.acceptSubtype = kSubRGB32;
  auto graph = FilterGraph::Create(&clock, false);
  graph->AddFilter(&refusing, u"TEXTURERENDERER");
  ASSERT_EQ(kOk, graph->AddSourceMemory(clip.data(), clip.size(), u"SOURCE"));
  EXPECT_EQ(kErrFail, graph->Render(u"Video"));
  EXPECT_EQ(kErrNotFound, graph->Render(u"Subtitles"));

  // Video without a renderer cannot be rendered.
  auto bare = FilterGraph::Create(&clock, false);
  ASSERT_EQ(kOk, bare->AddSourceMemory(clip.data(), clip.size(), u"SOURCE"));
  EXPECT_EQ(kErrCannotRender, bare->Render(u"Video"));
}

TEST(MovieGraphTest, DamagedClipsEndWithAnEventNeverACrash) {
  const std::vector<uint8_t>& clip = SampleClip();
  // Cut short, and with bytes flipped through the packet data.
  std::vector<std::vector<uint8_t>> damaged;
  damaged.emplace_back(clip.begin(), clip.begin() + static_cast<long>(clip.size() / 2));
  for (size_t step : {97u, 31u, 7u}) {
    std::vector<uint8_t> b = clip;
    for (size_t i = 5000; i < b.size(); i += step) b[i] ^= 0x5A;
    damaged.push_back(b);
  }
  for (size_t n = 0; n < damaged.size(); ++n) {
    StepClock clock;
    RecordingRenderer renderer;
    auto graph = FilterGraph::Create(&clock, false);
    graph->AddFilter(&renderer, u"TEXTURERENDERER");
    if (graph->AddSourceMemory(damaged[n].data(), damaged[n].size(), u"SOURCE") != kOk) continue;
    bool rendered = true;
    for (int32_t i = 0; i < graph->PinCount(); ++i) rendered = rendered && graph->Render(graph->PinName(i)) == kOk;
    if (!rendered) continue;
    graph->Run();
    int32_t code = 0;
    for (int step = 0; step < 100 && code == 0; ++step) {
      clock.now += 1000000;
      graph->Step();
      code = NextEvent(graph.get());
    }
    EXPECT_TRUE(code == kEventComplete || code == kEventErrorAbort) << n;
    EXPECT_LE(renderer.count, 30) << n;
  }
}

TEST(MovieGraphTest, StreamingThreadDeliversInTimeAndIsJoinedWhenTheGraphGoes) {
  SteadyClock clock;
  for (int round = 0; round < 2; ++round) {
    RecordingRenderer renderer;
    {
      auto graph = OpenClip(&clock, &renderer, true, SampleClip());
      graph->Run();
      if (round == 1) {
        // Destroyed while running: the thread's wait ends and it is joined.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      int32_t code = 0;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (code == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        code = NextEvent(graph.get());
      }
      EXPECT_EQ(kEventComplete, code);
      std::lock_guard<std::mutex> lk(renderer.mu);
      EXPECT_EQ(30, renderer.count);
    }
  }
}

}  // namespace movie_graph_test
