// The movie player: one movie file played through a filter graph of the movie playback
// layer whose video ends in the texture renderer. Each update copies the renderer's
// newest frame into one of its two Direct3D textures and hands it to the next texture of
// a ring of engine textures, which the movie texture entity shows. A device-lost manager
// releases and re-creates the textures around a device loss and pauses and resumes the
// graph. Everything runs on the graphics thread except the graph's sample delivery.
#pragma once

#include <memory>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}
namespace TLGR {
class TLDrawDevice;
class TLTexture2D;
}  // namespace TLGR
namespace PFMovie {
class AudioRenderer;
class Clock;
class FilterGraph;
}  // namespace PFMovie

namespace Movie {

class CTextureRenderer;
class MVMoviePlayer;

// Where a movie's sound goes: each player opens a renderer for its graph and closes it
// once the graph is gone. The totals are the sound's over the run, for the report.
struct MVMovieAudioTotals {
  tl_uint64 written = 0;  // frames handed to the output
  tl_uint64 played = 0;   // frames the output played
  tl_int64 firstMixedFrame = -1;  // the output's frame of the first played, -1: none
  tl_int64 lastMixedFrame = -1;   // the output's frame after the last played
};
class MVMovieAudioOut {
 public:
  virtual ~MVMovieAudioOut() {}
  // Null: the movie plays without sound.
  virtual PFMovie::AudioRenderer* OpenAudio() = 0;
  virtual void CloseAudio(PFMovie::AudioRenderer* renderer) = 0;
  virtual MVMovieAudioTotals GetTotals() = 0;
};

// The movie module's configuration (process-wide). The movie texture entity fills the
// heaps before it makes a player; the clock (null: the engine's performance counter)
// and the device the entity opens players on come from whoever sets up the graphics
// thread. Headless: the graphs have no streaming thread; each update decodes what is due.
struct MVMovieConfig {
  TLKR::TLAllocator* heap = nullptr;
  TLKR::TLAllocator* arrayHeap = nullptr;
  TLKR::TLAllocator* allocator = nullptr;
  tl_uint32 value = 0;
  PFMovie::Clock* clock = nullptr;
  TLGR::TLDrawDevice* device = nullptr;
  bool headless = false;
  // The movies' sound (null: none).
  MVMovieAudioOut* audio = nullptr;
};
MVMovieConfig& MVGetMovieConfig();
// The clock the graphs play against: the configured one or the engine's counter.
PFMovie::Clock* MVGetMovieClock();

struct MVOpenParam {
  tl_uint32 width;
  tl_uint32 height;
  TLGR::TLDrawDevice* device;
  tl_uint32 reserved;
  const void* block;
  tl_uint32 count;    // ring size, 1-6
  tl_uint32 minimum;  // 1-3
};

// 16 bytes: the third word carries the volume, loop flag and option byte at 12 and 13.
struct MVStartParam {
  tl_uint32 words[2];
  tl_float32 volume;
  tl_uint8 loop;
  tl_uint8 option;
  tl_uint8 pad[2];
};
static_assert(sizeof(MVStartParam) == 16);

class CDeviceLostManager {
 public:
  virtual ~CDeviceLostManager();
  void Init(MVMoviePlayer* player, TLGR::TLTexture2D** ring, tl_uint32 count, CTextureRenderer* renderer);
  void OnLost();
  void OnReset();
  // What the device's handler calls.
  void OnDeviceLost() { OnLost(); }
  void OnDeviceReset() { OnReset(); }
  // Ignored while a loss is in progress.
  void SetActive(bool active);
  bool IsActive() const { return active_; }
  bool IsLost() const { return lost_; }

 private:
  MVMoviePlayer* player_ = nullptr;
  TLGR::TLTexture2D** ring_ = nullptr;
  tl_uint32 count_ = 0;
  CTextureRenderer* renderer_ = nullptr;
  bool active_ = false;
  bool lost_ = false;
};

class MVMoviePlayer {
 public:
  enum : tl_int32 { kStateClosed = 0, kStateStarted = 1, kStateStarting = 2 };

  virtual ~MVMoviePlayer();
  // From the configuration's heap; null when that fails.
  static MVMoviePlayer* Create();
  static void Destroy(MVMoviePlayer* player);
  // Stops and closes every player that exists (their streaming threads joined), for the
  // end of the graphics system: a player its texture entity never destroys must not stream
  // on into the program's exit.
  static void CloseAll();

  bool Open(const MVOpenParam& param);
  bool Start(const tl_wchar* path, const MVStartParam& param);
  bool Run();
  bool Stop();
  bool IsFinished();
  void Reset();
  void Update();
  tl_float32 GetPosition();
  // The ring's current texture with a reference added; false when it holds no frame.
  bool GetCurrentTexture(TLGR::TLTexture2D** out);
  bool Close();

  // The graph reported a decoding error: the movie cannot go on.
  bool HasFailed() const { return failed_; }
  tl_int32 GetPlayerState() const { return state_; }
  bool IsEnded() const { return ended_; }
  bool IsStopped() const { return stopped_; }
  bool IsRunning() const { return running_; }
  tl_uint32 GetRingSize() const { return count_; }
  tl_uint32 GetMinimumCount() const { return minimum_; }
  tl_uint32 GetRingIndex() const { return index_; }
  CTextureRenderer* GetRenderer() const { return renderer_; }
  CDeviceLostManager* GetDeviceLostManager() const { return manager_; }
  PFMovie::FilterGraph* GetGraph() const { return graph_.get(); }

 private:
  MVMoviePlayer() = default;
  bool Rewind();

  TLKR::TLAllocator* heap_ = nullptr;
  tl_int32 state_ = kStateClosed;
  bool ended_ = false;
  bool stopped_ = false;
  bool running_ = false;
  bool loop_ = false;
  tl_uint8 option_ = 0;
  bool failed_ = false;
  tl_uint32 width_ = 0;
  tl_uint32 height_ = 0;
  TLGR::TLDrawDevice* device_ = nullptr;
  TLGR::TLTexture2D** ring_ = nullptr;
  tl_uint32 index_ = 0;
  tl_uint32 count_ = 0;
  tl_uint32 minimum_ = 0;
  CDeviceLostManager* manager_ = nullptr;
  std::unique_ptr<PFMovie::FilterGraph> graph_;
  CTextureRenderer* renderer_ = nullptr;
  PFMovie::AudioRenderer* audio_ = nullptr;
  MVMovieAudioOut* audioOut_ = nullptr;
  tl_uint32 value_ = 0;
};

}  // namespace Movie
