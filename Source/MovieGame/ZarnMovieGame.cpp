// The movie in the game. The graphics manager makes ZarnMovie with the menu renderer:
// the movie texture entity over the entity of "SYSTEX_BLACK", registered as
// "SYSTEX_MOVIE", and the game's links: the frame's command writer, "movww:" paths
// resolved through the file system, the game sound system's master volume and its
// in-game fade, the file manager's movie flag (the read throttle), the menu manager's
// first subtitle slot and the movie list file "other:/MovTaeZARN.movtae" once it has
// arrived. The movie player opens on the graphics device; headless, its graphs are
// decoded by its updates instead of a streaming thread. A movie's sound plays through
// the sound kit: a feed into its master channel group for each player.
#include <mutex>
#include <string>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodSoundManager.h"
#include "Platform/Movie/MovieGraph.h"
#include "Platform/Sound/SoundKit.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Anim/TaeDat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Movie/MVMoviePlayer.h"
#include "Source/Movie/ZarnMovie.h"
#include "Source/Movie/ZarnMovieTextureEntity.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Sound/ZarnSoundSystem.h"
#include "Source/Task/GameFlowLinks.h"

namespace NS_ZARN {

namespace {

const tl_wchar kMovieListPath[] = u"other:/MovTaeZARN.movtae";

class GameMovieLinks : public ZarnMovieLinks {
 public:
  TLHG::HGCommandWriter* GetCommandWriter() override {
    HgManImp* graphics = HgManImp::GetInstance();
    return graphics ? graphics->GetCommandWriter() : nullptr;
  }
  std::u16string ResolvePath(const std::string& path) override {
    TLIO::TLFileHandle file(path.c_str(), nullptr, 0, false);
    const TLIO::TLWString& resolved = file.GetPath();
    return std::u16string(resolved.c_str(), resolved.size());
  }
  bool GetSoundVolume(tl_float32* volume) override {
    ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance();
    if (!sound) return false;
    *volume = sound->GetChannel(ZarnSoundSystem::kMaster).current;
    return true;
  }
  void RequestOtherSoundFade() override {
    if (ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance()) sound->RequestInGameMasterFadeOut();
  }
  void ThrottleFileReading() override {
    if (FileMan* files = FileMan::GetInstance()) files->SetMoviePlaying();
  }
  void SetSubtitle(tl_int32 messageId, tl_int32 alpha) override {
    if (MenuMan* menus = MenuMan::GetInstance()) {
      menus->SetIdPair(MenuMan::IdPairRecord{messageId, static_cast<tl_int16>(alpha), 0});
    }
  }
  void DrawPreview(tl_uint32 entity, tl_float32 scale) override {
    HgManImp* graphics = HgManImp::GetInstance();
    EzDraw* draw = graphics ? graphics->GetEzDraw(1) : nullptr;
    if (!draw) return;
    EzDrawState* state = draw->GetState();
    const tl_float32 white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    state->SetBlendMode(5);
    state->SetFrameSetting(0);
    state->SetColors(white, white);
    state->SetTexture(entity);
    draw->DrawBillboard(Vec4{640.0f, 360.0f, 0.0f, 1.0f}, 1280.0f * scale, 720.0f * scale);
    state->SetTexture(0);
  }
  // The list's capsule is the one under its path: the root step registered it and
  // releases the one standing there at its end, so the reload's release and new
  // registration keep exactly one reference to the list.
  void ReleaseMovieListFile() override {
    FileMan* files = FileMan::GetInstance();
    if (files) files->ReleaseFileCap(files->FindFileCap(kMovieListPath));
  }
  tl_int32 GetMovieListFileState() override {
    FileMan* files = FileMan::GetInstance();
    const FileCap* capsule = files ? files->FindFileCap(kMovieListPath) : nullptr;
    return capsule ? static_cast<tl_int32>(capsule->GetState()) : -1;
  }
  void RequestMovieListFile() override {
    if (FileMan* files = FileMan::GetInstance()) files->LoadMovtaeFile(nullptr);
  }
  const TaeImage* GetMovieList() override {
    FileMan* files = FileMan::GetInstance();
    const MovtaeFileCap* capsule = files ? dynamic_cast<const MovtaeFileCap*>(files->FindFileCap(kMovieListPath)) : nullptr;
    if (!capsule || !capsule->IsComplete()) return nullptr;
    const TimeActDat* data = capsule->GetTimeActDat();
    if (!data) return &empty_;  // an empty file: a list without movies
    return data->IsLoaded() ? &data->GetImage() : &empty_;
  }

 private:
  TaeImage empty_;
};

GameMovieLinks g_links;
TexHdlResCap* g_capsule = nullptr;

// A player's sound: the decoded frames into a stereo feed of the sound kit (a mono movie
// on both sides). The feed is made on the graphics thread and written on the graph's
// streaming thread; a feed that outlives the kit takes nothing more.
class FeedRenderer : public PFMovie::AudioRenderer {
 public:
  explicit FeedRenderer(FMOD::PcmFeed* feed) : feed_(feed) {}
  ~FeedRenderer() override {
    if (feed_) feed_->release();
  }
  void DeliverAudio(const float* samples, int32_t frames, int32_t channels) override {
    if (!feed_ || frames <= 0 || (channels != 1 && channels != 2)) return;
    if (channels == 1) {
      stereo_.resize(static_cast<size_t>(frames) * 2);
      for (int32_t i = 0; i < frames; ++i) stereo_[2 * i] = stereo_[2 * i + 1] = samples[i];
      samples = stereo_.data();
    }
    // What does not fit (the kit not mixing, or far behind) is dropped.
    unsigned int taken = 0;
    feed_->write(samples, static_cast<unsigned int>(frames), &taken);
  }
  void AddTotals(Movie::MVMovieAudioTotals& t) const {
    FMOD::PcmFeedStats stats{};
    if (!feed_ || feed_->getStats(&stats) != FMOD_OK) return;
    t.written += stats.written;
    t.played += stats.played;
    if (stats.firstMixedFrame >= 0 && (t.firstMixedFrame < 0 || stats.firstMixedFrame < t.firstMixedFrame)) {
      t.firstMixedFrame = stats.firstMixedFrame;
    }
    if (stats.lastMixedFrame > t.lastMixedFrame) t.lastMixedFrame = stats.lastMixedFrame;
  }

 private:
  FMOD::PcmFeed* feed_;
  std::vector<float> stereo_;
};

class KitMovieAudio : public Movie::MVMovieAudioOut {
 public:
  PFMovie::AudioRenderer* OpenAudio() override {
    TLVC::VCFmodSoundManager* sound = TLVC::VCFmodSoundManager::FindInstance();
    FMOD::System* kit = sound ? sound->GetKitSystem() : nullptr;
    if (!kit) return nullptr;
    FMOD::PcmFeed* feed = nullptr;
    if (kit->createPcmFeed(2, &feed) != FMOD_OK) return nullptr;
    std::lock_guard<std::mutex> hold(lock_);
    open_ = new FeedRenderer(feed);
    return open_;
  }
  void CloseAudio(PFMovie::AudioRenderer* renderer) override {
    std::lock_guard<std::mutex> hold(lock_);
    if (renderer == open_) {
      open_->AddTotals(closed_);
      open_ = nullptr;
    }
    delete renderer;
  }
  Movie::MVMovieAudioTotals GetTotals() override {
    std::lock_guard<std::mutex> hold(lock_);
    Movie::MVMovieAudioTotals t = closed_;
    if (open_) open_->AddTotals(t);
    return t;
  }

 private:
  std::mutex lock_;
  FeedRenderer* open_ = nullptr;
  Movie::MVMovieAudioTotals closed_;
};

KitMovieAudio g_audio;

ZarnMovie* CreateMovie(HgManImp* manager) {
  TLHG::HGSystem* system = manager->GetHGSystem();
  ZarnEntityFactory* factory = manager->GetEntityFactory();
  if (!system || !factory) return nullptr;
  Movie::MVMovieConfig& config = Movie::MVGetMovieConfig();
  config.device = system->GetDrawDevice();
  config.headless = WindowLocalIsHeadless();
  config.audio = &g_audio;
  TexMan* textures = TexMan::GetInstance();
  const TexHdlResCap* black = textures ? textures->FindTexture(u"SYSTEX_BLACK") : nullptr;
  const tl_uint32 entity = factory->CreateMovieTextureEntity(black ? black->GetEntity() : 0);
  if (entity && textures) g_capsule = textures->GetTexHdlResCap(u"SYSTEX_MOVIE", entity);
  ZarnMovie* movie = new (16, TLGetDefaultHeap()) ZarnMovie(&g_links, entity);
  if (movie) movie->BuildDebugMenu(manager->GetDbgMenuNode());
  if (!movie) {
    if (g_capsule) {
      textures->ReleaseTexHdlResCap(TexHdlResCap::NoPack(), g_capsule);
      g_capsule = nullptr;
    } else if (entity && manager->GetCommandWriter()) {
      TLHG::HGCommandWriter::ReleaseEntity(manager->GetCommandWriter(), entity);
    }
  }
  return movie;
}

void UpdateMovie(ZarnMovie* movie, tl_float32 elapsed) { movie->Update(elapsed); }

void ReleaseMovie(ZarnMovie* movie) {
  movie->RemoveDebugMenu();
  const tl_uint32 entity = movie->GetEntity();
  movie->ForgetEntity();
  // The capsule holds the entity: releasing it unregisters the name and the entity.
  if (g_capsule) {
    if (TexMan* textures = TexMan::GetInstance()) textures->ReleaseTexHdlResCap(TexHdlResCap::NoPack(), g_capsule);
    g_capsule = nullptr;
  } else if (HgManImp* graphics = HgManImp::GetInstance()) {
    if (entity && graphics->GetCommandWriter()) TLHG::HGCommandWriter::ReleaseEntity(graphics->GetCommandWriter(), entity);
  }
}

void DestroyMovie(ZarnMovie* movie) {
  if (movie->GetEntity()) ReleaseMovie(movie);
  TLDelete(movie);
  // The graphics system and its device are gone: no player streams on without them.
  Movie::MVMoviePlayer::CloseAll();
  Movie::MVGetMovieConfig().device = nullptr;
  Movie::MVGetMovieConfig().audio = nullptr;
}

ZarnMovie* TheMovie() {
  HgManImp* graphics = HgManImp::GetInstance();
  return graphics ? graphics->GetZarnMovie() : nullptr;
}

void PlayMovie(tl_int32 id, tl_float32 width, tl_float32 height, bool muteOtherSound, tl_uint8 flag) {
  if (ZarnMovie* movie = TheMovie()) movie->PlayById(id, width, height, muteOtherSound, flag);
}
bool IsMoviePlayingOrPreparing() {
  const ZarnMovie* movie = TheMovie();
  return movie && movie->IsPlayingOrPreparing();
}
tl_float32 MoviePosition() {
  const ZarnMovie* movie = TheMovie();
  return movie ? movie->GetPosition() : 0.0f;
}
void StopMovie() {
  if (ZarnMovie* movie = TheMovie()) movie->Stop();
}

void ConstructMovieSeed(void* slot, tl_uint32 fallback) { ::new (slot) ZarnMovieTextureEntitySeed(fallback); }

const HgManImp::MovieSide kMovieSide = {&CreateMovie, &UpdateMovie, &ReleaseMovie, &DestroyMovie};
const MovieFlowHooks kMovieHooks = {&PlayMovie, &IsMoviePlayingOrPreparing, &MoviePosition, &StopMovie};
const MovieTextureEntitySeedMaker kSeedMaker = {sizeof(ZarnMovieTextureEntitySeed),
                                                alignof(ZarnMovieTextureEntitySeed) > 8 ? 16u : 8u,
                                                &ConstructMovieSeed};
[[maybe_unused]] const bool g_movieSideInstalled =
    (HgManImp::SetMovieSide(&kMovieSide), SetMovieFlowHooks(&kMovieHooks), SetMovieTextureEntitySeedMaker(&kSeedMaker),
     true);

}  // namespace

}  // namespace NS_ZARN
