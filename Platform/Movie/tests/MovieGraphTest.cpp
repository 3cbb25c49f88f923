#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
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

// A PCM WAV file: a format FFmpeg reads but no movie of the game is.
std::vector<uint8_t> WavFile() {
  std::vector<uint8_t> b;
  auto put = [&b](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const uint32_t data = 48000 * 2;
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put(36 + data, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4), put(1, 2), put(1, 2), put(48000, 4), put(96000, 4), put(2, 2), put(16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put(data, 4);
  b.resize(b.size() + data, 0);
  return b;
}

// The sample clip's audio header rewritten to claim PCM sound at 1 Hz: a codec FFmpeg has
// but no movie of the game uses (every packet decodes as samples, and at 1 Hz each one
// once resampled into gigabytes at 48 kHz).
std::vector<uint8_t> PcmAtOneHertz() {
  MovieGen::Params params;
  params.declaredAudioRate = 1;
  params.frames = 10;
  std::vector<uint8_t> clip = MovieGen::Encode(params, nullptr);
  // The audio stream's wave format: tag 0x161 (WMA 2), one channel, 1 Hz.
  const uint8_t wma[] = {0x61, 0x01, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00};
  const auto at = std::search(clip.begin(), clip.end(), std::begin(wma), std::end(wma));
  if (at == clip.end()) return {};
  const uint8_t pcm[] = {0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 2, 0, 0, 0, 2, 0, 16, 0};
  std::copy(std::begin(pcm), std::end(pcm), at);
  return clip;
}

// Only the game's kind of movie opens: ASF with Windows Media codecs, and sound at a rate a
// movie has. Sound below 8 kHz is refused at Render before any resampler is set up, and
// the same file plays without its sound.
TEST(MovieGraphTest, OtherFormatsCodecsAndSoundRatesAreRefused) {
  StepClock clock;
  const std::vector<uint8_t> wav = WavFile();
  auto graph = FilterGraph::Create(&clock, false);
  EXPECT_EQ(kErrInvalidFile, graph->AddSourceMemory(wav.data(), wav.size(), u"SOURCE"));
  EXPECT_EQ(0, graph->PinCount());

  // The sample clip with its video named as another codec FFmpeg has (MS-MPEG4 v2).
  std::vector<uint8_t> other = SampleClip();
  size_t renamed = 0;
  for (size_t i = 0; i + 4 <= other.size(); ++i) {
    if (std::memcmp(&other[i], "WMV2", 4) == 0) std::memcpy(&other[i], "MP42", 4), ++renamed;
  }
  ASSERT_GT(renamed, 0u);
  RecordingRenderer renderer;
  auto renamedGraph = FilterGraph::Create(&clock, false);
  renamedGraph->AddFilter(&renderer, u"TEXTURERENDERER");
  // Refused when the source opens or when its video pin is rendered.
  const bool rendered = renamedGraph->AddSourceMemory(other.data(), other.size(), u"SOURCE") == kOk &&
                        renamedGraph->Render(u"Video") == kOk;
  EXPECT_FALSE(rendered);

  struct Case {
    const char* what;
    std::vector<uint8_t> clip;
    int32_t audio;
  };
  auto declared = [](int rate) {
    MovieGen::Params params;
    params.declaredAudioRate = rate;
    params.frames = 10;
    return MovieGen::Encode(params, nullptr);
  };
  const Case cases[] = {{"WMA at 2 Hz", declared(2), kErrTypeNotAccepted},
                        {"WMA at 7999 Hz", declared(7999), kErrTypeNotAccepted},
                        {"PCM at 1 Hz", PcmAtOneHertz(), kErrCannotRender}};
  for (const Case& c : cases) {
    ASSERT_FALSE(c.clip.empty()) << c.what;
    RecordingRenderer video;
    RecordingAudio audio;
    auto g = FilterGraph::Create(&clock, false);
    ASSERT_EQ(kOk, g->AddFilter(&video, u"TEXTURERENDERER"));
    ASSERT_EQ(kOk, g->AddAudioRenderer(&audio));
    ASSERT_EQ(kOk, g->AddSourceMemory(c.clip.data(), c.clip.size(), u"SOURCE")) << c.what;
    ASSERT_EQ(2, g->PinCount()) << c.what;
    EXPECT_EQ(kOk, g->Render(u"Video")) << c.what;
    EXPECT_EQ(c.audio, g->Render(u"Audio")) << c.what;
    ASSERT_EQ(kOk, g->Run());
    clock.now += 20000000;
    g->Step();
    EXPECT_EQ(kEventComplete, NextEvent(g.get())) << c.what;
    EXPECT_EQ(10, video.count) << c.what;
    EXPECT_EQ(0, g->DeliveredAudioFrames()) << c.what;
  }
}

// Frames narrower than swscale's vector stores (2 to 14 pixels) convert and play as a
// 16-pixel clip of the same frames does, every sample a whole bottom-up picture.
TEST(MovieGraphTest, NarrowFramesPlay) {
  auto play = [](int width, int height, int* count, size_t* size) {
    MovieGen::Params params;
    params.width = width;
    params.height = height;
    params.frames = 3;
    params.audio = false;
    std::string error;
    const std::vector<uint8_t> clip = MovieGen::Encode(params, &error);
    ASSERT_FALSE(clip.empty()) << error;
    StepClock clock;
    RecordingRenderer renderer;
    auto graph = OpenClip(&clock, &renderer, false, clip);
    ASSERT_EQ(kOk, graph->Run());
    clock.now = 10000000;
    graph->Step();
    EXPECT_EQ(kEventComplete, NextEvent(graph.get())) << width;
    std::lock_guard<std::mutex> lk(renderer.mu);
    *count = renderer.count;
    *size = renderer.last.size();
  };
  int wide = 0;
  size_t wideSize = 0;
  play(16, 4, &wide, &wideSize);
  ASSERT_GT(wide, 0);
  for (const auto& size : {std::pair<int, int>{2, 2}, {6, 4}, {14, 2}}) {
    int count = 0;
    size_t bytes = 0;
    play(size.first, size.second, &count, &bytes);
    EXPECT_EQ(wide, count) << size.first;
    EXPECT_EQ(bytes, static_cast<size_t>((size.first * 3 + 3) & ~3) * static_cast<size_t>(size.second)) << size.first;
  }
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
