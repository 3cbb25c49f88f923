// The HG entity that shows a movie as a texture. It lives on the HG thread and is driven
// by the commands the game thread records: open (0x8072: the movie path), play (0x8073),
// stop (0x8074), 0x8075 (nothing) and update (0x8076: the elapsed time and the address
// of a status record). Each update swaps the frame textures, applies a requested state
// change, adds the time to the state's time and runs the state's handler:
//   0 requests 1; 1 waits for a movie path, makes, opens (1280 x 720, a ring of 4 with
//   a minimum of 2) and starts the player and requests 2 (6 on failure); 2 updates the
//   player and requests 3 once it has started (6 when its start failed); 3 runs it on a
//   play request and requests 4 (also 4 on a stop request); 4 stops it while a stop is
//   requested, requests 5 when the movie has finished and 6 when its decoding failed;
//   5 and 6 stop, close and free the player and request 1 (5 also releases both frames).
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Movie/MVMoviePlayer.h"

namespace TLHG {
class HGCommandWriter;
}

namespace NS_ZARN {

enum : tl_uint32 {
  kMovieCmdOpen = 0x8072,
  kMovieCmdPlay = 0x8073,
  kMovieCmdStop = 0x8074,
  kMovieCmdNothing = 0x8075,
  kMovieCmdUpdate = 0x8076,
};

// What an update command reports back (12 bytes): the state after the update; its
// time, written only while playing (state 4); the play position in seconds while
// playing, else 0.
struct ZarnMovieStatus {
  tl_uint32 state;
  float stateTime;
  float position;
};

// The open command's play parameters (16 bytes): width, height, volume, flag byte.
struct ZarnMoviePlayParam {
  tl_float32 width;
  tl_float32 height;
  tl_float32 volume;
  tl_uint8 flag;
  tl_uint8 pad[3];
};
static_assert(sizeof(ZarnMoviePlayParam) == 16);

class ZarnMovieTextureEntity : public TLHG::HGTextureEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 7;
  typedef void (*StateHandler)(ZarnMovieTextureEntity* entity, float elapsed);

  // fallback: the texture entity shown while there is no movie frame (0: none); the
  // entity keeps a reference of it.
  ZarnMovieTextureEntity(TLHG::HGSystem* owner, tl_uint32 handle, TLGR::TLTextureBase* texture,
                         tl_uint32 fallback = 0);
  // Closes and frees the player, releases the frames and the fallback.
  ~ZarnMovieTextureEntity() override;

  // The per-update step.
  void Update(float elapsed);
  void UpdateWithStatus(ZarnMovieStatus* status, float elapsed);
  bool RequestState(tl_int32 state);
  void SetPlayRequested();
  void SetStopRequested();
  // The movie to open when the entity next waits for one (empty: none), as the open
  // command gives it: play and stop requests are cleared.
  void SetPendingPath(const tl_wchar* path);
  const ZarnMoviePlayParam& GetPlayParam() const { return playParam_; }

  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;

  // The newest frame while there is one, else the fallback entity's texture, else the
  // entity's own.
  TLGR::TLTextureBase* GetTexture() override;
  TLGR::TLTextureBase* GetBindTexture() override { return GetTexture(); }
  TLGR::TLTextureBase* GetDrawTexture() override;
  TLGR::TLTextureBase* GetCaptureTexture() override { return GetDrawTexture(); }
  TLGR::TLTextureBase* GetResolveTexture() override { return GetTexture(); }
  TLGR::TLTextureBase* GetSourceTexture() override { return GetTexture(); }
  TLHG::HGTextureEntity* GetFallback() const { return fallback_; }

  tl_int32 GetState() const { return state_; }
  tl_int32 GetRequestedState() const { return requestedState_; }
  float GetStateTime() const { return stateTime_; }
  bool IsPlayRequested() const { return playRequested_; }
  bool IsStopRequested() const { return stopRequested_; }
  Movie::MVMoviePlayer* GetPlayer() const { return player_; }
  TLGR::TLTextureBase* GetFrameTexture() const { return frameTexture_; }
  TLGR::TLTextureBase* GetPreviousFrameTexture() const { return previousFrameTexture_; }
  const TLTX::TLString& GetCurrentPath() const { return currentPath_; }

 private:
  static void HandleStart(ZarnMovieTextureEntity* entity, float elapsed);
  static void HandleWaitPath(ZarnMovieTextureEntity* entity, float elapsed);
  static void HandleOpening(ZarnMovieTextureEntity* entity, float elapsed);
  static void HandleReady(ZarnMovieTextureEntity* entity, float elapsed);
  static void HandlePlaying(ZarnMovieTextureEntity* entity, float elapsed);
  static void HandleEnded(ZarnMovieTextureEntity* entity, float elapsed);
  static void HandleFailed(ZarnMovieTextureEntity* entity, float elapsed);
  static const StateHandler kHandlers[kStateCount];

  void FreePlayer();
  void ReleaseFrames();

  TLHG::HGTextureEntity* fallback_ = nullptr;
  Movie::MVMoviePlayer* player_ = nullptr;
  ZarnMoviePlayParam playParam_ = {0.0f, 0.0f, 0.0f, 1, {0, 0, 0}};
  TLGR::TLTextureBase* frameTexture_ = nullptr;
  TLGR::TLTextureBase* previousFrameTexture_ = nullptr;
  tl_int32 state_ = 0;
  tl_int32 requestedState_ = 0;
  float stateTime_ = 0.0f;
  ZarnMovieStatus* status_ = nullptr;
  bool playRequested_ = false;
  bool stopRequested_ = true;
  bool pathPending_ = false;
  TLTX::TLString pendingPath_;
  TLTX::TLString currentPath_;
};

// The movie texture entity's seed: a 2D texture entity seed (the entity's own texture)
// with the fallback texture entity's handle.
class ZarnMovieTextureEntitySeed : public TLHG::HGTextureEntitySeed_2D {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The game's movie texture: 16 x 16, format code 14, one level.
  static constexpr tl_uint32 kWidth = 16, kHeight = 16, kFormat = 14, kLevels = 1;
  explicit ZarnMovieTextureEntitySeed(tl_uint32 fallback)
      : HGTextureEntitySeed_2D(kWidth, kHeight, kFormat, kLevels), fallback_(fallback) {}

 protected:
  TLHG::HGTextureEntity* NewTextureEntity(TLHG::HGSystem* system, tl_uint32 handle,
                                          TLGR::TLTextureBase* texture) override;

 private:
  tl_uint32 fallback_;
};

// Game thread: the open command with the movie path (its byte count with the terminator
// first, UTF-16) and the play parameters.
void RecordMovieOpenCommand(TLHG::HGCommandWriter* writer, tl_uint32 entity, const tl_wchar* path,
                            const ZarnMoviePlayParam& param);
// Game thread: the play command, recorded right after the open command.
void RecordMoviePlayCommand(TLHG::HGCommandWriter* writer, tl_uint32 entity);
void RecordMovieStopCommand(TLHG::HGCommandWriter* writer, tl_uint32 entity);
// The update command: the frame time and the status record to fill.
void RecordMovieUpdateCommand(TLHG::HGCommandWriter* writer, tl_uint32 entity, tl_float32 elapsed,
                              ZarnMovieStatus* status);

}  // namespace NS_ZARN
