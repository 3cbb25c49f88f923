// The movie playback layer: a filter graph of our own over FFmpeg (libavformat,
// libavcodec, libswscale) with the calls a DirectShow-style player makes. A graph holds
// one source filter (the movie file, "SOURCE") whose output pins ("Video", "Audio") are
// rendered: video into the renderer filter added under its name, as bottom-up BGR24
// rows with the pitch rounded up to 4 bytes; audio into the audio renderer added to the
// graph, as 48 kHz float frames of one or two interleaved channels at the graph's volume
// (decoded and dropped without one). Media control (Run, Stop, Pause, GetState), seeking in 100 ns
// units and an event queue (completion code 1, error abort 3) complete it.
//
// One streaming thread per graph ("MovieStream") delivers the samples at their
// presentation times read from the clock the graph was given; every wait of that thread
// ends when the graph stops or is destroyed, and the destructor joins it. A headless
// graph has no thread: Step delivers what is due at the clock's current time.
//
// Movie files are untrusted: packets above kMaxPacketBytes, frames above 4096 x 4096 or
// frames whose size differs from the accepted media type end playback with an error
// event; nothing in a file reaches a crash or an endless loop. Only ASF files with Windows
// Media video and audio open; sound below 8 kHz is refused at Render, and a decoded audio
// frame that would give more than a second at 48 kHz is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace PFMovie {

// Result codes, DirectShow's values.
constexpr int32_t kOk = 0;
constexpr int32_t kFalse = 1;
constexpr int32_t kErrFail = static_cast<int32_t>(0x80004005u);
constexpr int32_t kErrPointer = static_cast<int32_t>(0x80004003u);
constexpr int32_t kErrInvalidArg = static_cast<int32_t>(0x80070057u);
constexpr int32_t kErrOutOfMemory = static_cast<int32_t>(0x8007000Eu);
constexpr int32_t kErrUnexpected = static_cast<int32_t>(0x8000FFFFu);
constexpr int32_t kErrTypeNotAccepted = static_cast<int32_t>(0x8004022Au);  // VFW_E_TYPE_NOT_ACCEPTED
constexpr int32_t kErrNotFound = static_cast<int32_t>(0x80040216u);         // VFW_E_NOT_FOUND
constexpr int32_t kErrCannotRender = static_cast<int32_t>(0x80040218u);     // VFW_E_CANNOT_RENDER
constexpr int32_t kErrInvalidFile = static_cast<int32_t>(0x80040241u);      // VFW_E_INVALID_FILE_FORMAT
constexpr int32_t kErrTimeout = static_cast<int32_t>(0x80040227u);          // VFW_E_TIMEOUT
inline bool Succeeded(int32_t r) { return r >= 0; }

constexpr int32_t kMaxFrameEdge = 4096;
constexpr int32_t kMaxPacketBytes = 16 << 20;

// Event codes.
constexpr int32_t kEventComplete = 1;
constexpr int32_t kEventErrorAbort = 3;

enum FilterState : int32_t { kStateStopped = 0, kStatePaused = 1, kStateRunning = 2 };

enum MajorType : int32_t { kMajorNone = 0, kMajorVideo = 1, kMajorAudio = 2 };
enum SubType : int32_t { kSubNone = 0, kSubRGB24 = 1, kSubRGB32 = 2, kSubPCM = 3 };
enum FormatType : int32_t { kFormatNone = 0, kFormatVideoInfo = 1, kFormatWaveFormatEx = 2 };

// A media type: for video the video-info header's width, height (positive: bottom-up
// rows) and bits per pixel.
struct MediaType {
  int32_t major = kMajorNone;
  int32_t subtype = kSubNone;
  int32_t formatType = kFormatNone;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitCount = 0;
};

// One delivered sample: its bytes and presentation times in 100 ns units.
struct MediaSample {
  const uint8_t* data = nullptr;
  size_t size = 0;
  int64_t start = 0;
  int64_t stop = 0;
  // The type the sample is of (the one the renderer accepted; null: that one).
  const MediaType* type = nullptr;
};

// The renderer filter's base: the graph asks it to accept a type, tells it the type it
// settled on and hands it the samples (on the streaming thread).
class BaseRenderer {
 public:
  virtual ~BaseRenderer() {}
  virtual int32_t CheckMediaType(const MediaType* type) = 0;
  virtual int32_t SetMediaType(const MediaType* type) = 0;
  virtual int32_t DoRenderSample(const MediaSample* sample) = 0;
};

// The audio renderer: the graph hands it the movie's sound as it decodes it (on the
// streaming thread, or in Step), a little ahead of the pictures of the same time.
class AudioRenderer {
 public:
  virtual ~AudioRenderer() {}
  // frames x channels interleaved floats at 48 kHz.
  virtual void DeliverAudio(const float* samples, int32_t frames, int32_t channels) = 0;
};
constexpr int32_t kAudioRate = 48000;

// The time the graph plays against, in 100 ns units (the engine's timer).
class Clock {
 public:
  virtual ~Clock() {}
  virtual int64_t Now() = 0;
};

class FilterGraph {
 public:
  // threaded false: a headless graph, decoded by Step.
  static std::unique_ptr<FilterGraph> Create(Clock* clock, bool threaded);
  virtual ~FilterGraph() {}

  // The renderer stays owned by the caller and must outlive the graph's use of it.
  virtual int32_t AddFilter(BaseRenderer* renderer, const char16_t* name) = 0;
  // The audio renderer the "Audio" pin renders into (before Render); it stays owned by
  // the caller and must outlive the graph's use of it.
  virtual int32_t AddAudioRenderer(AudioRenderer* renderer) = 0;
  // The movie file, read through our own reader (no protocols, no other files).
  virtual int32_t AddSourceFilter(const char* path, const char16_t* name) = 0;
  // The same from bytes in memory (copied).
  virtual int32_t AddSourceMemory(const void* data, size_t size, const char16_t* name) = 0;
  // The source filter's output pins.
  virtual int32_t PinCount() const = 0;
  virtual const char16_t* PinName(int32_t index) const = 0;
  virtual int32_t Render(const char16_t* pinName) = 0;

  // Media control.
  virtual int32_t Run() = 0;
  virtual int32_t Pause() = 0;
  virtual int32_t Stop() = 0;
  virtual int32_t GetState(int32_t timeoutMs, int32_t* state) = 0;

  // Seeking, 100 ns units.
  virtual int32_t GetDuration(int64_t* duration) = 0;
  virtual int32_t GetCurrentPosition(int64_t* position) = 0;
  virtual int32_t SetPositions(int64_t current, int64_t stop) = 0;

  // Events: kErrTimeout when none is waiting (only a zero timeout is offered).
  virtual int32_t GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2, int32_t timeoutMs) = 0;
  virtual int32_t FreeEventParams(int32_t code, intptr_t param1, intptr_t param2) = 0;

  // Basic audio: hundredths of a decibel, -10000..0; the delivered samples carry it.
  virtual int32_t PutVolume(int32_t volume) = 0;
  virtual int32_t GetVolume(int32_t* volume) = 0;

  // Headless graphs: delivers every sample due at the clock's time, queues the events.
  virtual void Step() = 0;
  // Counters for tests: samples delivered, packets read, audio frames delivered.
  virtual int64_t DeliveredSamples() const = 0;
  virtual int64_t DeliveredAudioFrames() const = 0;
  virtual int64_t PacketsRead() const = 0;
};

}  // namespace PFMovie
