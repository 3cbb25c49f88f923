#include "Source/Movie/ZarnMovieTextureEntity.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"

namespace Movie {

namespace {
MVMoviePlayerFactory* g_factory = nullptr;
}

void MVSetMoviePlayerFactory(MVMoviePlayerFactory* factory) { g_factory = factory; }
MVMoviePlayerFactory* MVGetMoviePlayerFactory() { return g_factory; }

}  // namespace Movie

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

const ZarnMovieTextureEntity::StateHandler ZarnMovieTextureEntity::kHandlers[kStateCount] = {
    HandleStart, HandleWaitPath, HandleOpening, HandleReady, HandlePlaying, HandleEnded, HandleFailed,
};

ZarnMovieTextureEntity::ZarnMovieTextureEntity(TLHG::HGSystem* owner, tl_uint32 handle, TLGR::TLTextureBase* texture)
    : HGTextureEntity(owner, handle, texture) {}

ZarnMovieTextureEntity::~ZarnMovieTextureEntity() {
  FreePlayer();
  ReleaseFrames();
}

void ZarnMovieTextureEntity::FreePlayer() {
  if (!player_) return;
  Movie::MVMoviePlayer* player = player_;
  player_ = nullptr;
  player->Close();
  if (playerFactory_) playerFactory_->DestroyPlayer(player);
  playerFactory_ = nullptr;
}

void ZarnMovieTextureEntity::ReleaseFrames() {
  ReleaseTexture(previousFrameTexture_);
  ReleaseTexture(frameTexture_);
}

void ZarnMovieTextureEntity::Update(float elapsed) {
  if (player_) {
    ReleaseTexture(previousFrameTexture_);
    if (frameTexture_) {
      previousFrameTexture_ = frameTexture_;
      frameTexture_ = nullptr;
    }
  }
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
    TLGR::TLTextureBase* frame = nullptr;
    if (player_->TakeFrameTexture(&frame) && frame) {
      // A frame taken twice in one update would lose its first reference.
      ReleaseTexture(frameTexture_);
      frameTexture_ = frame;
    }
  }
}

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

void ZarnMovieTextureEntity::SetPendingPath(const tl_wchar* path) {
  pendingPath_.assign(path ? path : u"");
  pathPending_ = true;
}

bool ZarnMovieTextureEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  switch (code) {
    case kMovieCmdOpen: {
      const tl_uint32 length = reader->ReadU32();
      const tl_wchar* units = static_cast<const tl_wchar*>(reader->ReadBytes(length * 2));
      pendingPath_.assign(units, length);
      pathPending_ = true;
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
  return frameTexture_ ? frameTexture_ : HGTextureEntity::GetTexture();
}

void ZarnMovieTextureEntity::HandleStart(ZarnMovieTextureEntity* e, float) { e->RequestState(1); }

void ZarnMovieTextureEntity::HandleWaitPath(ZarnMovieTextureEntity* e, float) {
  if (!e->pathPending_) return;
  e->currentPath_ = e->pendingPath_;
  e->pendingPath_.clear();
  e->pathPending_ = false;
  Movie::MVMoviePlayerFactory* factory = Movie::MVGetMoviePlayerFactory();
  Movie::MVMoviePlayer* player = factory ? factory->CreatePlayer() : nullptr;
  if (!player) {
    e->RequestState(6);
    return;
  }
  e->player_ = player;
  e->playerFactory_ = factory;
  e->RequestState(player->Open(e->currentPath_.c_str()) ? 2 : 6);
}

void ZarnMovieTextureEntity::HandleOpening(ZarnMovieTextureEntity* e, float) {
  if (!e->player_) {
    e->RequestState(6);
    return;
  }
  if (e->player_->IsReady()) {
    e->RequestState(3);
  } else if (e->player_->HasFailed()) {
    e->FreePlayer();
    e->RequestState(6);
  }
}

void ZarnMovieTextureEntity::HandleReady(ZarnMovieTextureEntity* e, float) {
  if (e->playRequested_) {
    if (e->player_) e->player_->Start();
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
  if (e->stopRequested_) e->player_->Stop();
  if (e->player_->HasEnded()) e->RequestState(5);
}

void ZarnMovieTextureEntity::HandleEnded(ZarnMovieTextureEntity* e, float) {
  e->FreePlayer();
  e->ReleaseFrames();
  e->currentPath_.clear();
  e->RequestState(1);
}

void ZarnMovieTextureEntity::HandleFailed(ZarnMovieTextureEntity* e, float) {
  e->FreePlayer();
  e->currentPath_.clear();
  e->RequestState(1);
}

void RecordMovieOpenCommand(TLHG::HGCommandWriter* writer, tl_uint32 entity, const tl_wchar* path,
                            const tl_uint8 (&playRecord)[16]) {
  tl_uint32 length = 0;
  while (path && path[length]) ++length;
  writer->BeginPacket(kMovieCmdOpen, entity);
  writer->PutU32(length);
  writer->PutBytes(path, length * 2);
  writer->PutBytes(playRecord, 16);
  writer->EndPacket();
}

void RecordMoviePlayCommand(TLHG::HGCommandWriter* writer, tl_uint32 entity) {
  writer->BeginPacket(kMovieCmdPlay, entity);
  writer->EndPacket();
}

}  // namespace NS_ZARN
