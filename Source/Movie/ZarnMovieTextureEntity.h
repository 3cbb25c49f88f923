// The HG entity that shows a movie as a texture. It lives on the HG thread and is driven
// by the commands the game thread records: open (0x8072: the movie path), play (0x8073),
// stop (0x8074), 0x8075 (nothing) and update (0x8076: the elapsed time and the address
// of a status record). Each update swaps the frame textures, applies a requested state
// change, adds the time to the state's time and runs the state's handler:
//   0 requests 1; 1 waits for a movie path, makes and opens the player and requests 2
//   (6 on failure); 2 waits until the player is ready (3) or has failed (closes it, 6);
//   3 starts the player on a play request and requests 4 (also 4 on a stop request);
//   4 stops the player while a stop is requested and requests 5 when the movie ends;
//   5 and 6 close and free the player and request 1 (5 also releases both frames).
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

class ZarnMovieTextureEntity : public TLHG::HGTextureEntity {
 public:
  static constexpr tl_int32 kStateCount = 7;
  typedef void (*StateHandler)(ZarnMovieTextureEntity* entity, float elapsed);

  ZarnMovieTextureEntity(TLHG::HGSystem* owner, tl_uint32 handle, TLGR::TLTextureBase* texture);
  // Closes and frees the player and releases the frames.
  ~ZarnMovieTextureEntity() override;

  // The per-update step.
  void Update(float elapsed);
  void UpdateWithStatus(ZarnMovieStatus* status, float elapsed);
  bool RequestState(tl_int32 state);
  void SetPlayRequested();
  void SetStopRequested();
  // The movie to open when the entity next waits for one.
  void SetPendingPath(const tl_wchar* path);

  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;

  // The newest frame while there is one, else the base texture.
  TLGR::TLTextureBase* GetTexture() override;
  TLGR::TLTextureBase* GetBindTexture() override { return GetTexture(); }
  TLGR::TLTextureBase* GetDrawTexture() override { return GetTexture(); }
  TLGR::TLTextureBase* GetCaptureTexture() override { return GetTexture(); }
  TLGR::TLTextureBase* GetResolveTexture() override { return GetTexture(); }
  TLGR::TLTextureBase* GetSourceTexture() override { return GetTexture(); }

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

  Movie::MVMoviePlayer* player_ = nullptr;
  Movie::MVMoviePlayerFactory* playerFactory_ = nullptr;
  TLGR::TLTextureBase* frameTexture_ = nullptr;
  TLGR::TLTextureBase* previousFrameTexture_ = nullptr;
  tl_int32 state_ = 0;
  tl_int32 requestedState_ = 0;
  float stateTime_ = 0.0f;
  ZarnMovieStatus* status_ = nullptr;
  bool playRequested_ = false;
  bool stopRequested_ = false;
  bool pathPending_ = false;
  TLTX::TLString pendingPath_;
  TLTX::TLString currentPath_;
};

// Game thread: the open command with the movie path (UTF-16, its length in units first)
// and the 16-byte play record.
void RecordMovieOpenCommand(TLHG::HGCommandWriter* writer, tl_uint32 entity, const tl_wchar* path,
                            const tl_uint8 (&playRecord)[16]);
// Game thread: the play command, recorded right after the open command.
void RecordMoviePlayCommand(TLHG::HGCommandWriter* writer, tl_uint32 entity);

}  // namespace NS_ZARN
