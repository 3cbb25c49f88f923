/*
 * Turns recorded movie commands into a texture that follows a movie player. The Record functions
 * write packets that ExecuteGameCommand reads back field by field, so both sides must keep the
 * same order and sizes. Commands other than update only store a path, parameters or flags; the
 * work happens in Update, which runs one state handler and then takes the player's newest frame.
 * Handlers move on through RequestState, whose value takes effect at the next Update. The texture
 * getters hand out that frame, or turn to the fallback when there is none.
 */
#include "Source/Movie/ZarnMovieTextureEntity.h"

#include <cstring>
#include <string>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"

namespace NS_ZARN {

namespace {
// Drops one reference of a frame texture and clears the slot.
void ReleaseTexture(TLGR::TLTextureBase*& texture) {
  if (!texture) return;
  TLGR::TLTextureBase* old = texture;
  texture = nullptr;
  old->ReleaseReference();
}
}  // namespace

// Indexed by state number, so the order must match the numbers given to RequestState:
// HandleWaitPath is 1, HandlePlaying 4, HandleFailed 6.
const ZarnMovieTextureEntity::StateHandler ZarnMovieTextureEntity::kHandlers[kStateCount] = {
    HandleStart, HandleWaitPath, HandleOpening, HandleReady, HandlePlaying, HandleEnded, HandleFailed,
};

TL_IMPLEMENT_RUNTIME_CLASS(ZarnMovieTextureEntity, "ZarnMovieTextureEntity");
TL_RUNTIME_BASE_CLASS(ZarnMovieTextureEntity, TLHG::HGTextureEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnMovieTextureEntitySeed, "ZarnMovieTextureEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnMovieTextureEntitySeed, TLHG::HGTextureEntitySeed_2D);

ZarnMovieTextureEntity::ZarnMovieTextureEntity(TLHG::HGSystem* owner, tl_uint32 handle, TLGR::TLTextureBase* texture,
                                               tl_uint32 fallback)
    : HGTextureEntity(owner, handle, texture) {
  if (fallback && owner && owner->GetEntityManager()) {
    fallback_ = dynamic_cast<TLHG::HGTextureEntity*>(owner->GetEntityManager()->FindLiveEntity(fallback));
    // As its own fallback the entity would call itself without end in GetTexture, and its
    // reference to itself would keep it alive.
    if (fallback_ == this) fallback_ = nullptr;
    if (fallback_) fallback_->AddReference();
  }
}

ZarnMovieTextureEntity::~ZarnMovieTextureEntity() {
  FreePlayer();
  ReleaseFrames();
  if (fallback_) {
    TLHG::HGTextureEntity* fallback = fallback_;
    fallback_ = nullptr;
    fallback->Release();
  }
}

TLHG::HGTextureEntity* ZarnMovieTextureEntitySeed::NewTextureEntity(TLHG::HGSystem* system, tl_uint32 handle,
                                                                    TLGR::TLTextureBase* texture) {
  return MakeEntity<ZarnMovieTextureEntity>(system, handle, texture, fallback_);
}

void ZarnMovieTextureEntity::FreePlayer() {
  if (!player_) return;
  Movie::MVMoviePlayer* player = player_;
  player_ = nullptr;
  player->Stop();
  player->Close();
  Movie::MVMoviePlayer::Destroy(player);
}

void ZarnMovieTextureEntity::ReleaseFrames() {
  ReleaseTexture(previousFrameTexture_);
  ReleaseTexture(frameTexture_);
}

// A frame normally lasts two updates: taken at the end of update 1, it moves to the previous slot
// in update 2 and is released in update 3. Without a player nothing is shifted; HandleEnded
// releases both slots sooner.
void ZarnMovieTextureEntity::Update(float elapsed) {
  if (player_) {
    ReleaseTexture(previousFrameTexture_);
    if (frameTexture_) {
      previousFrameTexture_ = frameTexture_;
      frameTexture_ = nullptr;
    }
  }
  // Zero means no request, so state 0 is only ever the initial state. Asking for the current state
  // leaves its time running.
  if (requestedState_ != 0) {
    if (requestedState_ != state_) {
      state_ = requestedState_;
      stateTime_ = 0.0f;
    }
    requestedState_ = 0;
  }
  stateTime_ = static_cast<float>(static_cast<double>(stateTime_) + elapsed);
  // The state is always one of the seven: only the handlers request states.
  if (state_ >= 0 && state_ < kStateCount) kHandlers[state_](this, elapsed);
  if (player_) {
    TLGR::TLTexture2D* frame = nullptr;
    if (player_->GetCurrentTexture(&frame) && frame) {
      // A frame taken twice in one update would lose its first reference.
      ReleaseTexture(frameTexture_);
      frameTexture_ = frame;
    }
  }
}

// The state reported is the one whose handler just ran: when HandleWaitPath starts a movie, this
// update still reports 1 and the next one 2. The record is written through the given address, so
// it must stay valid until the recorded command has run.
void ZarnMovieTextureEntity::UpdateWithStatus(ZarnMovieStatus* status, float elapsed) {
  status_ = status;
  Update(elapsed);
  if (!status_) return;
  status_->state = static_cast<tl_uint32>(state_);
  status_->position = player_ ? player_->GetPosition() : 0.0f;
  if (state_ == 4) {
    status_->stateTime = stateTime_;
  } else {
    status_->position = 0.0f;
  }
}

bool ZarnMovieTextureEntity::RequestState(tl_int32 state) {
  requestedState_ = state;
  return true;
}

void ZarnMovieTextureEntity::SetPlayRequested() {
  playRequested_ = true;
  stopRequested_ = false;
}

void ZarnMovieTextureEntity::SetStopRequested() {
  stopRequested_ = true;
  playRequested_ = false;
}

// Because play and stop requests are cleared, a play must follow the path it belongs to. A path
// given while a movie runs waits until the entity is back in state 1.
void ZarnMovieTextureEntity::SetPendingPath(const tl_wchar* path) {
  pendingPath_.assign(path ? path : u"");
  pathPending_ = !pendingPath_.empty();
  playRequested_ = false;
  stopRequested_ = false;
}

bool ZarnMovieTextureEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  switch (code) {
    case kMovieCmdOpen: {
      const tl_uint32 bytes = reader->ReadU32();
      const tl_wchar* units = static_cast<const tl_wchar*>(reader->ReadBytes(bytes));
      // The path "ab" arrives as (2 + 1) * 2 = 6 bytes, so 3 units; dropping the terminator leaves
      // 2. A lone terminator leaves 0, and no path is pending.
      tl_uint32 length = bytes / 2;
      while (length > 0 && units[length - 1] == 0) --length;
      pendingPath_.assign(units, length);
      pathPending_ = length > 0;
      std::memcpy(&playParam_, reader->ReadBytes(sizeof playParam_), sizeof playParam_);
      playRequested_ = false;
      stopRequested_ = false;
      return true;
    }
    case kMovieCmdPlay:
      SetPlayRequested();
      return true;
    case kMovieCmdStop:
      SetStopRequested();
      return true;
    case kMovieCmdNothing:
      return true;
    case kMovieCmdUpdate: {
      const float elapsed = reader->ReadF32();
      ZarnMovieStatus* status = static_cast<ZarnMovieStatus*>(reader->ReadAddress());
      UpdateWithStatus(status, elapsed);
      return true;
    }
    default:
      return false;
  }
}

TLGR::TLTextureBase* ZarnMovieTextureEntity::GetTexture() {
  if (frameTexture_) return frameTexture_;
  if (fallback_) return fallback_->GetBindTexture();
  return HGTextureEntity::GetTexture();
}

TLGR::TLTextureBase* ZarnMovieTextureEntity::GetDrawTexture() {
  if (frameTexture_) return frameTexture_;
  if (fallback_) return fallback_->GetCaptureTexture();
  return HGTextureEntity::GetDrawTexture();
}

void ZarnMovieTextureEntity::HandleStart(ZarnMovieTextureEntity* e, float) { e->RequestState(1); }

// A path is used up even when the player can't be opened or started: the entity then waits for a
// new path and does not try again. At the soonest, a path found here in update 1 leads to state 2
// in update 2, Run in update 3 and state 4 in update 4.
void ZarnMovieTextureEntity::HandleWaitPath(ZarnMovieTextureEntity* e, float) {
  if (!e->pathPending_) return;
  e->currentPath_ = e->pendingPath_;
  e->pendingPath_.clear();
  e->pathPending_ = false;
  Movie::MVMovieConfig& config = Movie::MVGetMovieConfig();
  Movie::MVMoviePlayer* player = Movie::MVMoviePlayer::Create();
  const Movie::MVOpenParam open = {1280, 720, config.device, 0, nullptr, 4, 2};
  if (!player || !player->Open(open)) {
    Movie::MVMoviePlayer::Destroy(player);
    e->RequestState(6);
    return;
  }
  e->player_ = player;
  Movie::MVStartParam start = {};
  start.volume = e->playParam_.volume;
  start.loop = 0;
  start.option = e->playParam_.flag;
  if (!player->Start(e->currentPath_.c_str(), start)) {
    // Cleared before the player is destroyed, since Update asks player_ for a frame right after
    // this handler returns.
    e->player_ = nullptr;
    player->Close();
    Movie::MVMoviePlayer::Destroy(player);
    e->RequestState(6);
    return;
  }
  e->RequestState(2);
}

void ZarnMovieTextureEntity::HandleOpening(ZarnMovieTextureEntity* e, float) {
  if (!e->player_) {
    e->RequestState(6);
    return;
  }
  e->player_->Update();
  if (e->player_->GetPlayerState() == Movie::MVMoviePlayer::kStateStarted) {
    e->RequestState(3);
  } else if (e->player_->GetPlayerState() == Movie::MVMoviePlayer::kStateStarting) {
    // A player still at kStateStarting after its Update counts as a failed start; in states other
    // than this and kStateStarted the handler looks again at the next update.
    e->FreePlayer();
    e->RequestState(6);
  }
}

void ZarnMovieTextureEntity::HandleReady(ZarnMovieTextureEntity* e, float) {
  if (e->player_) e->player_->Update();
  if (e->playRequested_) {
    if (e->player_) e->player_->Run();
    e->RequestState(4);
  } else if (e->stopRequested_) {
    e->RequestState(4);
  }
}

void ZarnMovieTextureEntity::HandlePlaying(ZarnMovieTextureEntity* e, float) {
  if (!e->player_) {
    e->RequestState(5);
    return;
  }
  e->player_->Update();
  if (e->player_->HasFailed()) {
    // A movie whose decoding failed ends as failed, not as finished.
    e->RequestState(6);
  } else if (e->player_->IsFinished()) {
    e->RequestState(5);
  } else if (e->stopRequested_) {
    e->player_->Stop();
  }
}

void ZarnMovieTextureEntity::HandleEnded(ZarnMovieTextureEntity* e, float) {
  if (e->player_) e->player_->Update();
  e->FreePlayer();
  // The player is gone by now, so Update can't fetch another frame into the slots emptied here,
  // and the getters turn to the fallback at once.
  e->ReleaseFrames();
  e->currentPath_.clear();
  e->RequestState(1);
}

// Leaves the frames alone, unlike HandleEnded, so the last picture stays up until a later player
// shifts it out.
void ZarnMovieTextureEntity::HandleFailed(ZarnMovieTextureEntity* e, float) {
  e->FreePlayer();
  e->currentPath_.clear();
  e->RequestState(1);
}

void RecordMovieOpenCommand(TLHG::HGCommandWriter* writer, tl_uint32 entity, const tl_wchar* path,
                            const ZarnMoviePlayParam& param) {
  // A null path is recorded like an empty one: length 0, so 2 bytes holding just the terminator.
  tl_uint32 length = 0;
  while (path && path[length]) ++length;
  const std::u16string units(path ? path : u"", length);
  writer->BeginPacket(kMovieCmdOpen, entity);
  writer->PutU32((length + 1) * 2);
  writer->PutBytes(units.c_str(), (length + 1) * 2);  // with the terminator
  writer->PutBytes(&param, sizeof param);
  writer->EndPacket();
}

void RecordMoviePlayCommand(TLHG::HGCommandWriter* writer, tl_uint32 entity) {
  writer->BeginPacket(kMovieCmdPlay, entity);
  writer->EndPacket();
}

void RecordMovieStopCommand(TLHG::HGCommandWriter* writer, tl_uint32 entity) {
  writer->BeginPacket(kMovieCmdStop, entity);
  writer->EndPacket();
}

void RecordMovieUpdateCommand(TLHG::HGCommandWriter* writer, tl_uint32 entity, tl_float32 elapsed,
                              ZarnMovieStatus* status) {
  writer->BeginPacket(kMovieCmdUpdate, entity);
  writer->PutF32(elapsed);
  writer->PutAddress(status);
  writer->EndPacket();
}

}  // namespace NS_ZARN
