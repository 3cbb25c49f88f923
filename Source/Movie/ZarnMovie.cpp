/*
 * Drives movie playback from the game's side by recording commands and reading back status
 * records. PlayById looks the id up in the list built from the time-act image and builds a path;
 * Play records open and play and marks the start as pending. Only Update, called once per frame,
 * turns a pending start into a playing movie or ends it, from the state it reads back. The entry
 * being played points into the list, so the list is reloaded only while no movie is pending or
 * playing.
 */
#include "Source/Movie/ZarnMovie.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "Source/Anim/TaeEvent.h"

namespace NS_ZARN {

namespace {
// With the mount, the slash and the extension, a name of 64 characters makes a path of 75, which
// fits PlayById's 128-byte buffer.
constexpr size_t kMaxMovieName = 64;
const char kMovieMount[] = "movww:";
}  // namespace

TL_IMPLEMENT_RUNTIME_CLASS(ZarnMovie, "ZarnMovie");

// The pointer leads into entries_, so adding an entry or replacing the list can invalidate it.
const ZarnMovieEntry* ZarnMovieList::Find(tl_int32 id) const {
  const auto at = std::lower_bound(index_.begin(), index_.end(), id, [this](const Key& k, tl_int32 v) {
    ++comparisons_;
    return k.id < v;
  });
  return at != index_.end() && at->id == id ? &entries_[at->index] : nullptr;
}

void ZarnMovieList::Add(ZarnMovieEntry entry) {
  const auto at = std::lower_bound(index_.begin(), index_.end(), entry.id, [this](const Key& k, tl_int32 v) {
    ++comparisons_;
    return k.id < v;
  });
  // The key takes the current size as its index, so it has to be made before the entry is
  // appended. An entry with a repeated id is still stored, but gets no key.
  if (at == index_.end() || at->id != entry.id) index_.insert(at, Key{entry.id, static_cast<tl_uint32>(entries_.size())});
  entries_.push_back(std::move(entry));
}

ZarnMovieList ZarnMovieList::FromTimeAct(const TaeImage& image) {
  ZarnMovieList list;
  if (!image.IsAttached()) return list;
  tl_uint64& comparisons = list.comparisons_;
  // Sorts keys by id, the earlier of equal ids first, and keeps the first of each id.
  auto firstOfEachId = [&comparisons](std::vector<Key>& keys) {
    // std::sort is not stable, so the index breaks ties. Keys (7,0), (3,1), (7,2) sort to (3,1),
    // (7,0), (7,2), and the erase below leaves (3,1), (7,0).
    std::sort(keys.begin(), keys.end(), [&comparisons](const Key& a, const Key& b) {
      ++comparisons;
      return a.id != b.id ? a.id < b.id : a.index < b.index;
    });
    keys.erase(std::unique(keys.begin(), keys.end(),
                           [&comparisons](const Key& a, const Key& b) {
                             ++comparisons;
                             return a.id == b.id;
                           }),
               keys.end());
  };
  // The name table: the first entry of an id names it.
  std::vector<Key> names;
  const tl_uint32 nameCount = image.GetNameCount();
  names.reserve(nameCount);
  for (tl_uint32 i = 0; i < nameCount; ++i) names.push_back(Key{image.GetNameId(i), i});
  firstOfEachId(names);
  // The animations: the first entry of an id holds.
  const tl_uint32 count = image.GetAnimationCount();
  std::vector<Key> animations;
  animations.reserve(count);
  for (tl_uint32 i = 0; i < count; ++i) animations.push_back(Key{image.GetEntryId(image.GetAnimationEntry(i)), i});
  firstOfEachId(animations);
  // The flags carry the choice made in id order back to file order. Since they are set before
  // names are checked, a later animation of the same id does not step in when the first one's name
  // is refused.
  std::vector<tl_uint8> keep(count, 0);
  for (const Key& k : animations) keep[k.index] = 1;
  // In the file's order; both key lists are sorted by id.
  list.entries_.reserve(animations.size());
  for (tl_uint32 i = 0; i < count; ++i) {
    if (!keep[i]) continue;
    const tl_uint32 at = image.GetAnimationEntry(i);
    ZarnMovieEntry entry;
    entry.id = image.GetEntryId(at);
    const auto named = std::lower_bound(names.begin(), names.end(), entry.id, [&comparisons](const Key& k, tl_int32 v) {
      ++comparisons;
      return k.id < v;
    });
    if (named == names.end() || named->id != entry.id) continue;
    if (!image.GetNameAt(named->index, &entry.name) || !ZarnMovieNameIsSafe(entry.name)) continue;
    TaeEventCursor cursor;
    const TaeAnimation animation = image.GetEntryAnimation(at);
    // An animation that tests false adds no subtitles, but its movie still enters the list.
    while (animation && NextEvent(&cursor, animation)) {
      const tl_int32 message = static_cast<tl_int32>(cursor.GetParamWord(0, 0xFFFFFFFFu));
      entry.subtitles.push_back({cursor.GetStart(), cursor.GetEnd(), message});
    }
    list.entries_.push_back(std::move(entry));
  }
  // Ids are unique now: the index is the entries sorted by id.
  list.index_.reserve(list.entries_.size());
  for (tl_uint32 i = 0; i < list.entries_.size(); ++i) list.index_.push_back(Key{list.entries_[i].id, i});
  std::sort(list.index_.begin(), list.index_.end(), [&comparisons](const Key& a, const Key& b) {
    ++comparisons;
    return a.id < b.id;
  });
  return list;
}

bool ZarnMovieNameIsSafe(const std::string& name) {
  if (name.empty() || name.size() > kMaxMovieName) return false;
  if (name.find_first_of("/\\:") != std::string::npos) return false;
  // PlayById formats the name as a C string, which would end at an embedded zero.
  if (name.find('\0') != std::string::npos) return false;
  return name.find("..") == std::string::npos;
}

// Null links are replaced by the member none_, whose default answers let the other methods call
// links_ without a check.
ZarnMovie::ZarnMovie(ZarnMovieLinks* links, tl_uint32 entity) : links_(links ? links : &none_), entity_(entity) {
  LoadList();
}

ZarnMovie::ZarnMovie(ZarnMovieLinks* links, tl_uint32 entity, ZarnMovieList list)
    : links_(links ? links : &none_), entity_(entity), list_(std::move(list)), listLoaded_(true) {}

void ZarnMovie::LoadList() {
  if (listLoaded_) return;
  const TaeImage* image = links_->GetMovieList();
  if (!image) return;
  list_ = ZarnMovieList::FromTimeAct(*image);
  listLoaded_ = true;
  // The old entry pointed into the list just replaced.
  entry_ = nullptr;
}

void ZarnMovie::PlayById(tl_int32 id, tl_float32 width, tl_float32 height, bool muteOtherSound, tl_uint8 flag) {
  LoadList();
  const ZarnMovieEntry* entry = list_.Find(id);
  // The name is checked again because a list passed to the constructor may hold entries put in
  // with Add, which checks nothing.
  if (!entry || !ZarnMovieNameIsSafe(entry->name)) return;
  char virtualPath[128];
  std::snprintf(virtualPath, sizeof virtualPath, "%s/%s.wmv", kMovieMount, entry->name.c_str());
  const std::u16string path = links_->ResolvePath(virtualPath);
  // A name the file system cannot place starts nothing, so nothing waits for it.
  if (path.empty()) return;
  Play(width, path.c_str(), entry, height, muteOtherSound, flag);
}

void ZarnMovie::Play(tl_float32 width, const tl_wchar* path, const ZarnMovieEntry* entry, tl_float32 height,
                     bool muteOtherSound, tl_uint8 flag) {
  if (startPending_ || playing_) return;
  // An empty path would leave the entity idle and the game waiting.
  if (!path || !path[0]) return;
  // Without the entity no status ever comes back: nothing starts.
  TLHG::HGCommandWriter* writer = links_->GetCommandWriter();
  if (!writer || !entity_) return;
  ZarnMoviePlayParam param = {width, height, 1.0f, flag, {0, 0, 0}};
  // Full volume stands when the links report no sound manager.
  tl_float32 volume = 1.0f;
  if (links_->GetSoundVolume(&volume)) param.volume = volume;
  RecordMovieOpenCommand(writer, entity_, path, param);
  RecordMoviePlayCommand(writer, entity_);
  startPending_ = true;
  playing_ = false;
  waitingUpdates_ = 0;
  muteOtherSound_ = muteOtherSound;
  position_ = 0.0f;
  entry_ = entry;
}

// Only sends the request; the flags stay set until Update sees a state that ends the movie.
void ZarnMovie::Stop() {
  TLHG::HGCommandWriter* writer = links_->GetCommandWriter();
  if (writer && entity_) RecordMovieStopCommand(writer, entity_);
}

void ZarnMovie::SubtitleAt(const ZarnMovieEntry* entry, tl_float32 t, tl_float32 dt, tl_int32* messageId,
                           tl_int32* alpha) {
  *messageId = -1;
  *alpha = -1;
  // Written as a negation so that a NaN position also yields no subtitle.
  if (!(t > 0.0f) || !entry) return;
  const tl_float32 from = t - dt;
  for (const ZarnMovieSubtitle& s : entry->subtitles) {
    // The events the interval (t - dt, t] meets.
    if (!(s.start <= t && s.end > from)) continue;
    // Fades in over the first second and out over the last, switching at the midpoint. For a
    // subtitle from 2 to 6, t = 2.5 gives 0.5 and alpha 128, and t = 5.75 gives 0.25 and alpha 64.
    // One lasting a single second peaks at 0.5. When subtitles overlap, the last in the list with
    // a level above zero wins.
    tl_float32 level = (s.start + s.end) * 0.5f > t ? t - s.start : s.end - t;
    level = std::clamp(level, 0.0f, 1.0f);
    if (level > 0.0f) {
      *messageId = s.messageId;
      *alpha = std::clamp(static_cast<tl_int32>(std::lround(level * 255.0f)), 0, 255);
    }
  }
}

bool ZarnMovie::UpdateListReload() {
  if ((!reloadRequested_ && !reloading_) || startPending_ || playing_) return false;
  if (reloadRequested_) {
    list_ = ZarnMovieList();
    listLoaded_ = false;
    entry_ = nullptr;
    links_->ReleaseMovieListFile();
    reloadRequested_ = false;
    reloading_ = true;
    return true;
  }
  // State 4 takes the list, -1 registers the file again, and other states just wait for the next
  // update. If the file is loaded but no image is there yet, the reload stays under way and tries
  // again.
  const tl_int32 state = links_->GetMovieListFileState();
  if (state == 4) {
    LoadList();
    if (listLoaded_) {
      reloading_ = false;
      ++listReloads_;
    }
  } else if (state == -1) {
    links_->RequestMovieListFile();
  }
  return true;
}

void ZarnMovie::Update(tl_float32 dt) {
  if (UpdateListReload()) return;
  LoadList();
  if (entity_) {
    // The slots are written in turn: when slot 2 is handed out, slot 0 is read, and it is handed
    // out again only in the next update.
    statusIndex_ = (statusIndex_ + 1) % 3;
    TLHG::HGCommandWriter* writer = links_->GetCommandWriter();
    if (writer) RecordMovieUpdateCommand(writer, entity_, dt, &status_[statusIndex_]);
  }
  // The record filled two frames earlier.
  const ZarnMovieStatus& seen = status_[(statusIndex_ + 1) % 3];
  seenState_ = seen.state;
  if (playing_) {
    if (seen.state <= 1 || seen.state == 6) {
      startPending_ = playing_ = false;
    } else {
      links_->ThrottleFileReading();
    }
  } else if (startPending_) {
    // The count covers the whole start, not only consecutive updates, and the 31st such update
    // gives up. Until then states 0 and 1 fall through to the next branch and the start stays
    // pending.
    if (seen.state <= 1 && ++waitingUpdates_ > kStartTimeoutUpdates) {
      startPending_ = playing_ = false;
    } else if (seen.state <= 3) {
      playing_ = false;
    } else if (seen.state == 4 || seen.state == 5) {
      // startPending_ stays set while the movie plays; both flags are cleared together at the end.
      playing_ = true;
    } else {
      startPending_ = playing_ = false;
    }
  }
  position_ = seen.position;
  tl_int32 messageId = -1, alpha = -1;
  SubtitleAt(entry_, position_, dt, &messageId, &alpha);
  // Sent even without a subtitle, so that -1, -1 takes the previous one off the screen.
  links_->SetSubtitle(messageId, alpha);
  if (muteOtherSound_ && playing_) links_->RequestOtherSoundFade();
}

}  // namespace NS_ZARN
