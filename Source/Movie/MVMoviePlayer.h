// The movie player a movie-texture entity drives: it opens a movie, prepares it, plays
// it into frame textures and reports its position. Players come from the installed
// factory (the movie playback layer); without one no player can be made and every
// movie fails to open.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLGR {
class TLTextureBase;
}

namespace Movie {

class MVMoviePlayer {
 public:
  virtual ~MVMoviePlayer() {}
  // Starts opening the movie; false when it cannot be opened at all.
  virtual bool Open(const tl_wchar* path) = 0;
  // Opening has finished and the movie can start; or it has failed.
  virtual bool IsReady() = 0;
  virtual bool HasFailed() = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool HasEnded() = 0;
  virtual void Close() = 0;
  // True and a new reference to the texture of the current frame; false when none.
  virtual bool TakeFrameTexture(TLGR::TLTextureBase** out) = 0;
  // The play position in seconds; 0 unless the player runs.
  virtual float GetPosition() = 0;
};

class MVMoviePlayerFactory {
 public:
  virtual ~MVMoviePlayerFactory() {}
  // Null when no player can be made.
  virtual MVMoviePlayer* CreatePlayer() = 0;
  virtual void DestroyPlayer(MVMoviePlayer* player) = 0;
};

// The factory the entities make their players with (null: none).
void MVSetMoviePlayerFactory(MVMoviePlayerFactory* factory);
MVMoviePlayerFactory* MVGetMoviePlayerFactory();

}  // namespace Movie
