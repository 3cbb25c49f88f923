/*
 * Plays a movie through a filter graph and hands its frames out as engine textures. Open builds
 * the texture ring, the graph, the renderers and the device-lost handler; Start attaches the
 * source, and Run sets it going. Each Update then handles one graph event or, if there is none,
 * copies a frame into the next ring slot, which GetCurrentTexture lends out. Close takes
 * everything down in dependency order, and failures in Open and Start end there too. The players
 * also stand in a locked list so that CloseAll can reach them.
 */
#include "Source/Movie/MVMoviePlayer.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "Platform/Movie/MovieGraph.h"
#include "Platform/Win32/Win32HostPath.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "Platform/Win32/Win32Timer.h"
#include "Source/Movie/MVTextureRenderer.h"

namespace Movie {

namespace {

// The engine's timer in 100 ns units (the test harness's fixed-step clock when it runs one:
// a movie then plays in the game's frames).
class CounterClock final : public PFMovie::Clock {
 public:
  // Returns 0 while there is no runtime, no timer or no frequency. With a frequency of 3,000,000 a
  // count of 6,000,000 gives 20,000,000 units, or two seconds. The product is taken in floating
  // point because in 64-bit integers it would overflow once the count passed about 922 billion.
  int64_t Now() override {
    TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
    TLSY::TLTimer* timer = runtime ? runtime->GetTimer() : nullptr;
    const tl_int64 count = timer ? timer->GetCounter() : 0;
    const tl_int64 frequency = timer ? timer->GetFrequency() : 0;
    if (frequency <= 0) return 0;
    return static_cast<int64_t>(static_cast<long double>(count) * 10000000.0L / frequency);
  }
};

// Joins surrogate pairs before encoding: D83D DE00 becomes 1F600 and comes out as F0 9F 98 80. A
// surrogate without its partner is encoded by itself in three bytes, and a null path gives an
// empty string.
std::string ToUtf8(const tl_wchar* path) {
  std::string out;
  for (const tl_wchar* c = path; c && *c; ++c) {
    tl_uint32 u = *c;
    // Reading c[1] stays inside the string, as c is not the terminator here and c[1] is at worst
    // the terminator.
    if (u >= 0xD800 && u <= 0xDBFF && c[1] >= 0xDC00 && c[1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (c[1] - 0xDC00);
      ++c;
    }
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | u >> 6));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | u >> 12));
      out.push_back(static_cast<char>(0x80 | (u >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | u >> 18));
      out.push_back(static_cast<char>(0x80 | (u >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

}  // namespace

// One configuration shared by all players. Its fields are read at the moment of use, so a change
// to the heap affects later Create calls, while headless is read again on every Update.
MVMovieConfig& MVGetMovieConfig() {
  static MVMovieConfig config;
  return config;
}

PFMovie::Clock* MVGetMovieClock() {
  // Never destroyed: a streaming thread may read it until its player is closed.
  static CounterClock* const counter = new CounterClock;
  return MVGetMovieConfig().clock ? MVGetMovieConfig().clock : counter;
}

// --- device-lost manager ---

CDeviceLostManager::~CDeviceLostManager() {
  player_ = nullptr;
  ring_ = nullptr;
  renderer_ = nullptr;
}

// Everything here is borrowed from the player, which frees the ring, the renderer and this manager
// in Close.
void CDeviceLostManager::Init(MVMoviePlayer* player, TLGR::TLTexture2D** ring, tl_uint32 count,
                              CTextureRenderer* renderer) {
  player_ = player;
  ring_ = ring;
  count_ = count;
  renderer_ = renderer;
}

void CDeviceLostManager::SetActive(bool active) {
  // Ignored while the device is lost, so OnReset decides by the state the movie had when the loss
  // came.
  if (lost_) return;
  active_ = active;
}

void CDeviceLostManager::OnLost() {
  lost_ = true;
  // The slots wrap frames from the renderer, so they are cleared before it releases its textures.
  for (tl_uint32 i = 0; ring_ && i < count_; ++i) {
    if (ring_[i]) ring_[i]->Clear();
  }
  PFMovie::FilterGraph* graph = player_ ? player_->GetGraph() : nullptr;
  if (active_ && graph) {
    tl_int32 state = PFMovie::kStateStopped;
    // Only a running graph is paused; a stopped one is left stopped and OnReset will not start it.
    if (graph->GetState(0, &state) == PFMovie::kOk && state == PFMovie::kStateRunning) graph->Pause();
  }
  if (renderer_) renderer_->ReleaseTextures();
}

void CDeviceLostManager::OnReset() {
  // The textures must exist again before the graph runs and delivers frames into them.
  if (renderer_) renderer_->RecreateTextures();
  PFMovie::FilterGraph* graph = player_ ? player_->GetGraph() : nullptr;
  if (ring_ && active_ && graph) {
    tl_int32 state = PFMovie::kStateStopped;
    if (graph->GetState(0, &state) == PFMovie::kOk && state == PFMovie::kStatePaused) graph->Run();
  }
  lost_ = false;
}

// --- player ---

namespace {

// The players that exist, for CloseAll (never destroyed, as players may outlive statics).
std::mutex& LivePlayersLock() {
  static std::mutex* const lock = new std::mutex;
  return *lock;
}
std::vector<MVMoviePlayer*>& LivePlayers() {
  static std::vector<MVMoviePlayer*>* const players = new std::vector<MVMoviePlayer*>;
  return *players;
}

}  // namespace

MVMoviePlayer* MVMoviePlayer::Create() {
  // A null heap means the global operator new. The choice is stored in the player, because Destroy
  // must free the block the same way even if the configuration has changed by then.
  TLKR::TLAllocator* heap = MVGetMovieConfig().heap;
  void* block = heap ? heap->AllocateAligned(sizeof(MVMoviePlayer), alignof(MVMoviePlayer))
                     : ::operator new(sizeof(MVMoviePlayer), std::nothrow);
  if (!block) return nullptr;
  MVMoviePlayer* player = new (block) MVMoviePlayer();
  player->heap_ = heap;
  player->value_ = MVGetMovieConfig().value;
  std::lock_guard<std::mutex> hold(LivePlayersLock());
  LivePlayers().push_back(player);
  return player;
}

void MVMoviePlayer::CloseAll() {
  // Works on a copy, since closing can wait on a thread and should not hold the lock meanwhile.
  // The players are closed but not destroyed, so none of them may be destroyed during this call.
  std::vector<MVMoviePlayer*> players;
  {
    std::lock_guard<std::mutex> hold(LivePlayersLock());
    players = LivePlayers();
  }
  for (MVMoviePlayer* player : players) {
    player->Stop();
    player->Close();
  }
}

void MVMoviePlayer::Destroy(MVMoviePlayer* player) {
  if (!player) return;
  {
    // Leaves the list first, so that a later CloseAll cannot pick up a player being torn down.
    std::lock_guard<std::mutex> hold(LivePlayersLock());
    std::vector<MVMoviePlayer*>& players = LivePlayers();
    players.erase(std::remove(players.begin(), players.end(), player), players.end());
  }
  // Read before the destructor runs, as the member is gone afterwards.
  TLKR::TLAllocator* heap = player->heap_;
  player->~MVMoviePlayer();
  if (heap) {
    heap->Free(player);
  } else {
    ::operator delete(player);
  }
}

MVMoviePlayer::~MVMoviePlayer() {
  // Close needs device_ to unregister the handler, so the reference is given up only after it.
  Close();
  if (device_) device_->ReleaseReference();
  device_ = nullptr;
}

bool MVMoviePlayer::Open(const MVOpenParam& param) {
  width_ = param.width;
  height_ = param.height;
  // The new reference is taken before the old one is dropped, so passing the same device again
  // cannot free it in between.
  if (param.device) param.device->AddReference();
  if (device_) device_->ReleaseReference();
  device_ = param.device;
  minimum_ = param.minimum == 0 || param.minimum > 3 ? 3 : param.minimum;
  // The count must exceed the minimum and be at most 6, or it becomes 6. A minimum of 2 with a
  // count of 4 is kept; a minimum of 0 becomes 3, and a count of 3 then becomes 6.
  count_ = param.count <= minimum_ || param.count > 6 ? 6 : param.count;
  if (!device_) return false;
  if (ring_) Close();
  // Value-initialised to null. A slot whose texture could not be made stays null, which Update,
  // GetCurrentTexture and Close allow for.
  ring_ = new (std::nothrow) TLGR::TLTexture2D*[count_]();
  if (!ring_) return false;
  for (tl_uint32 i = 0; i < count_; ++i) ring_[i] = TLGR::TLTexture2D::Create(device_, MVGetMovieConfig().allocator);
  index_ = 0;
  ended_ = stopped_ = running_ = failed_ = false;
  if (!graph_) {
    graph_ = PFMovie::FilterGraph::Create(MVGetMovieClock(), !MVGetMovieConfig().headless);
    renderer_ = graph_ ? new (std::nothrow) CTextureRenderer(device_->GetD3DDevice()) : nullptr;
    // A null renderer also stands for a graph that could not be created.
    if (!renderer_ || graph_->AddFilter(renderer_, u"TEXTURERENDERER") != PFMovie::kOk) {
      Close();
      return false;
    }
    // The sound goes where the configuration says (none when it opens nothing).
    audioOut_ = MVGetMovieConfig().audio;
    // Opening no audio is not a failure: the movie then plays silently. Audio that opens but
    // cannot join the graph is one.
    audio_ = audioOut_ ? audioOut_->OpenAudio() : nullptr;
    if (audio_ && graph_->AddAudioRenderer(audio_) != PFMovie::kOk) {
      Close();
      return false;
    }
    manager_ = new (std::nothrow) CDeviceLostManager();
    if (!manager_) {
      Close();
      return false;
    }
    manager_->Init(this, ring_, count_, renderer_);
    device_->RegisterDeviceLostHandler(manager_);
  }
  return true;
}

bool MVMoviePlayer::Start(const tl_wchar* path, const MVStartParam& param) {
  if (!graph_) return false;
  state_ = kStateStarting;
  // The file system resolves movie paths to Windows paths; the graph reads host files.
  std::string host;
  // If the path cannot be translated it is passed on as plain UTF-8.
  if (path && path[0] && !Win32ToHostPath(reinterpret_cast<LPCWSTR>(path), &host)) host = ToUtf8(path);
  bool ok = path && path[0] && graph_->AddSourceFilter(host.c_str(), u"SOURCE") == PFMovie::kOk;
  for (tl_int32 i = 0; ok && i < graph_->PinCount(); ++i) {
    // Stops at the first pin that fails. The whole player is then closed, so Open has to be called
    // again before another Start.
    ok = graph_->Render(graph_->PinName(i)) == PFMovie::kOk;
  }
  if (!ok) {
    Close();
    return false;
  }
  ended_ = stopped_ = false;
  loop_ = param.loop != 0;
  option_ = param.option;
  state_ = kStateStarted;
  if (manager_) manager_->SetActive(false);
  return true;
}

bool MVMoviePlayer::Run() {
  if (!graph_) return false;
  tl_int32 state = PFMovie::kStateRunning;
  // Starts from the stopped state only; a running or paused graph gives false and is left as it
  // is.
  if (graph_->GetState(0, &state) != PFMovie::kOk || state != PFMovie::kStateStopped) return false;
  if (graph_->Run() != PFMovie::kOk) return false;
  ended_ = stopped_ = false;
  running_ = true;
  if (manager_) manager_->SetActive(true);
  return true;
}

// Sets the range from 0 to the full duration. It does not test graph_, so callers must have done
// so.
bool MVMoviePlayer::Rewind() {
  int64_t duration = 0;
  graph_->GetDuration(&duration);
  return graph_->SetPositions(0, duration) == PFMovie::kOk;
}

bool MVMoviePlayer::Stop() {
  if (!graph_) return false;
  const tl_int32 r = graph_->Stop();
  // Done even when the graph fails to stop, so that a device reset does not resume it. The ended
  // flags change only on success.
  if (manager_) manager_->SetActive(false);
  if (r != PFMovie::kOk) return false;
  Rewind();
  ended_ = stopped_ = true;
  return true;
}

bool MVMoviePlayer::IsFinished() {
  if (!graph_) return true;
  // Starts as running, so a query that leaves it unset reads as not finished.
  tl_int32 state = PFMovie::kStateRunning;
  graph_->GetState(0, &state);
  return ended_ && state == PFMovie::kStateStopped;
}

// Clears flags only; the graph, the ring and the device are untouched.
void MVMoviePlayer::Reset() {
  state_ = kStateClosed;
  ended_ = stopped_ = loop_ = running_ = false;
}

void MVMoviePlayer::Update() {
  if (!graph_) return;
  // In headless mode the graph advances only as this is called, before its events are looked at.
  if (MVGetMovieConfig().headless) graph_->Step();
  tl_int32 code = 0;
  intptr_t p1 = 0, p2 = 0;
  // At most one event is taken per call, and a call that takes one copies no frame.
  if (graph_->GetEvent(&code, &p1, &p2, 0) == PFMovie::kOk) {
    if (code == PFMovie::kEventComplete) {
      if (manager_) manager_->SetActive(false);
      ended_ = stopped_ = true;
      // A looping movie is only moved back to the start, without Stop, and ended_ is cleared again
      // so that IsFinished stays false.
      if (loop_) {
        Rewind();
        if (manager_) manager_->SetActive(true);
        ended_ = stopped_ = false;
      } else {
        Stop();
      }
    } else if (code == PFMovie::kEventErrorAbort) {
      failed_ = true;
      Stop();
    }
    // Needed after every event taken, whichever branch handled it.
    graph_->FreeEventParams(code, p1, p2);
    return;
  }
  if (!renderer_ || !ring_ || count_ == 0) return;
  // Wraps around, from 5 to 0 with six slots. A texture lent out is therefore not cleared until
  // the ring comes round to it again, count_ frame updates later.
  index_ = (index_ + 1) % count_;
  TLGR::TLTexture2D* slot = ring_[index_];
  if (!slot) return;
  slot->Clear();
  if (IDirect3DTexture9* frame = renderer_->CopyFrame()) slot->Wrap(frame);
}

tl_float32 MVMoviePlayer::GetPosition() {
  // Reads 0 before Run and after the end. In between, 25,000,000 units give 2.5 seconds.
  if (!graph_ || !running_ || ended_) return 0.0f;
  int64_t position = 0;
  if (graph_->GetCurrentPosition(&position) != PFMovie::kOk) return 0.0f;
  return static_cast<tl_float32>(static_cast<double>(position) / 10000000.0);
}

bool MVMoviePlayer::GetCurrentTexture(TLGR::TLTexture2D** out) {
  if (!out || !ring_ || count_ == 0) return false;
  TLGR::TLTexture2D* slot = ring_[index_];
  if (!slot || !slot->GetBaseTexture()) return false;
  // The caller gets its own reference and must release it; the texture can then outlive the ring.
  slot->AddReference();
  *out = slot;
  return true;
}

bool MVMoviePlayer::Close() {
  if (!graph_) {
    // Without a graph only a ring can remain, as when creating the graph failed in Open. False
    // means there was no graph to close.
    if (ring_) {
      for (tl_uint32 i = 0; i < count_; ++i) {
        if (ring_[i]) ring_[i]->ReleaseReference();
      }
      delete[] ring_;
      ring_ = nullptr;
    }
    return false;
  }
  graph_->Stop();
  // Our graph stops at once; a graph still stopping is waited for at most 2 s.
  for (int waited = 0; waited < 2000; ++waited) {
    tl_int32 state = PFMovie::kStateRunning;
    if (graph_->GetState(0, &state) != PFMovie::kOk || state == PFMovie::kStateStopped) break;
    Sleep(1);
  }
  graph_.reset();  // joins the streaming thread before the renderers go
  delete renderer_;
  renderer_ = nullptr;
  // Closed after the graph, which was playing into it, and through the output that opened it
  // rather than the one configured now.
  if (audio_ && audioOut_) audioOut_->CloseAudio(audio_);
  audio_ = nullptr;
  audioOut_ = nullptr;
  if (ring_) {
    for (tl_uint32 i = 0; i < count_; ++i) {
      if (ring_[i]) ring_[i]->ReleaseReference();
    }
    delete[] ring_;
    ring_ = nullptr;
  }
  if (manager_) {
    // Unregistered before deletion, or the device would keep a pointer to a dead handler.
    if (device_) device_->UnregisterDeviceLostHandler(manager_);
    delete manager_;
    manager_ = nullptr;
  }
  running_ = false;
  return true;
}

}  // namespace Movie
