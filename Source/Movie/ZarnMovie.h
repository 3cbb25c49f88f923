// The game thread's side of movie playback. ZarnMovie starts and stops movies by id
// through the commands of the movie texture entity, follows their progress through a
// ring of three status records the graphics thread fills (it reads the record filled
// two frames earlier, never the one being written), passes the current subtitle with
// its fade to the menus, and while a movie plays asks for other sound to fade out (when
// the movie mutes it) and for background file reading to be throttled.
//
// The movie list: one entry per movie id with the movie's file name (no directory, no
// extension) and its subtitles (start and end in seconds, message id). It is read from a
// time-act file ("other:/MovTaeZARN.movtae"): each animation is a movie, its id the
// movie id, its name in the file's auxiliary table the file name, and each of its events
// a subtitle whose first parameter word is the message id. A name reaches a path only
// when it holds no '/', '\', ':' or ".." and has at most 64 characters; otherwise the
// movie is not in the list.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Movie/ZarnMovieTextureEntity.h"

namespace TLHG {
class HGCommandWriter;
}

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuNode;
class DbgMenuStaticLabelNode;
struct DbgMenuInput;
class TaeImage;

struct ZarnMovieSubtitle {
  tl_float32 start;
  tl_float32 end;
  tl_int32 messageId;
};

struct ZarnMovieEntry {
  tl_int32 id = 0;
  std::string name;
  std::vector<ZarnMovieSubtitle> subtitles;
};

// The list keeps its ids in a sorted index, and a time-act file's names are indexed once
// while it is read: reading n movies and finding one take O(n log n) and O(log n) key
// comparisons, which the list counts (GetComparisons) for the debug page and the tests.
class ZarnMovieList {
 public:
  // The movies of a time-act image (none when it is not attached); animations without a
  // safe name are left out.
  static ZarnMovieList FromTimeAct(const TaeImage& image);
  // Appends an entry; the first entry of an id is the one Find answers.
  void Add(ZarnMovieEntry entry);
  void Clear() {
    entries_.clear();
    index_.clear();
  }
  // The entry of the id; null when there is none.
  const ZarnMovieEntry* Find(tl_int32 id) const;
  tl_uint32 GetCount() const { return static_cast<tl_uint32>(entries_.size()); }
  const ZarnMovieEntry& GetEntry(tl_uint32 index) const { return entries_[index]; }
  // The key comparisons the list made, its reading included.
  tl_uint64 GetComparisons() const { return comparisons_; }

 private:
  struct Key {
    tl_int32 id;
    tl_uint32 index;
  };
  std::vector<ZarnMovieEntry> entries_;
  // One key per id, sorted by id: the id's first entry.
  std::vector<Key> index_;
  mutable tl_uint64 comparisons_ = 0;
};

// Whether a movie name may become a file name.
bool ZarnMovieNameIsSafe(const std::string& name);

// What the movie asks of the rest of the game; the defaults answer as if that part
// were absent.
class ZarnMovieLinks {
 public:
  virtual ~ZarnMovieLinks() {}
  // The frame's command writer (null: no graphics system; no movie starts).
  virtual TLHG::HGCommandWriter* GetCommandWriter() { return nullptr; }
  // The file-system path of a virtual path ("movww:/name.wmv"); empty when it has none.
  virtual std::u16string ResolvePath(const std::string&) { return std::u16string(); }
  // The game sound manager's volume, false without a sound manager.
  virtual bool GetSoundVolume(tl_float32*) { return false; }
  // This frame: fade other sound out.
  virtual void RequestOtherSoundFade() {}
  // This frame: throttle background file reading.
  virtual void ThrottleFileReading() {}
  // The subtitle to show (-1, -1: none), every frame.
  virtual void SetSubtitle(tl_int32, tl_int32) {}
  // The movie list's time-act image once its file has arrived (null until then, and
  // when there is none).
  virtual const TaeImage* GetMovieList() { return nullptr; }
  // The movie list's file capsule, for the debug reload: one reference of the capsule
  // that stands for the list's path dropped (nothing when there is none); the state of
  // the capsule under that path (-1: none in the table; 4: loaded); a new capsule for the
  // path registered (its load queued).
  virtual void ReleaseMovieListFile() {}
  virtual tl_int32 GetMovieListFileState() { return -1; }
  virtual void RequestMovieListFile() {}
  // The debug page's preview: the movie texture entity drawn at the screen's centre,
  // 1280 x 720 times the scale.
  virtual void DrawPreview(tl_uint32, tl_float32) {}
};

class ZarnMovie {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // A start whose returned state stays at 0 or 1 (the entity never took the movie: its
  // seed found no room, or its commands never ran) for this many updates ends as not
  // playing; the entity takes a movie within a few frames.
  static constexpr tl_uint32 kStartTimeoutUpdates = 30;

  // entity: the handle of the movie texture entity (0: none, nothing is sent). The list
  // is read from the links' time-act image the first time one is there.
  ZarnMovie(ZarnMovieLinks* links, tl_uint32 entity);
  // With a list of its own.
  ZarnMovie(ZarnMovieLinks* links, tl_uint32 entity, ZarnMovieList list);
  // Removes the debug page.
  virtual ~ZarnMovie();
  ZarnMovie(const ZarnMovie&) = delete;
  ZarnMovie& operator=(const ZarnMovie&) = delete;

  // Plays the movie of the id from the list; nothing when it is not there.
  void PlayById(tl_int32 id, tl_float32 width, tl_float32 height, bool muteOtherSound, tl_uint8 flag);
  // Nothing while a start is pending or a movie plays.
  void Play(tl_float32 width, const tl_wchar* path, const ZarnMovieEntry* entry, tl_float32 height,
            bool muteOtherSound, tl_uint8 flag);
  void Stop();
  // Once per game frame.
  void Update(tl_float32 dt);

  // The debug page "Movie" under the node (nothing without one, or when it exists):
  // the selection line (item -1: left and right choose a movie of the list, reset goes
  // back to the first, decide plays it at 1280 x 720 with other sound on and flag byte
  // 1, or stops the one playing), the state, the position and the mute flag (0 to 2),
  // the stop request (100) and the preview scale (1000: 0 to 1 in steps of 0.01; above
  // 0.0001 the label's drawing also draws the preview) and the list reload (10000: the
  // two-button decide asks for it).
  void BuildDebugMenu(DbgMenuNode* parent);
  void RemoveDebugMenu();
  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode_; }
  static void DbgUpdate(ZarnMovie* movie, const DbgMenuInput& input, tl_int32 item);
  static void DbgDraw(ZarnMovie* movie, DbgMenuDraw& draw, tl_int32 item);
  tl_int32 GetDebugIndex() const { return debugIndex_; }
  tl_float32 GetPreviewScale() const { return previewScale_; }

  // The subtitle of the movie at position t seen over the last dt: message id and
  // alpha (-1, -1: none).
  static void SubtitleAt(const ZarnMovieEntry* entry, tl_float32 t, tl_float32 dt, tl_int32* messageId,
                         tl_int32* alpha);

  bool IsStartPending() const { return startPending_; }
  bool IsPlaying() const { return playing_; }
  bool IsPlayingOrPreparing() const { return startPending_ || playing_; }
  bool IsOtherSoundMuted() const { return muteOtherSound_; }
  tl_float32 GetPosition() const { return position_; }
  tl_uint32 GetStatusIndex() const { return statusIndex_; }
  // The state of the status record read last.
  tl_uint32 GetSeenState() const { return seenState_; }
  ZarnMovieStatus* GetStatusRecord(tl_uint32 index) { return &status_[index % 3]; }
  tl_uint32 GetEntity() const { return entity_; }
  // The entity has been released: nothing more is sent and no movie plays (the status
  // ring stays until the graphics thread has run the commands already sent).
  void ForgetEntity() {
    entity_ = 0;
    startPending_ = playing_ = false;
  }
  const ZarnMovieList& GetList() const { return list_; }
  bool IsListLoaded() const { return listLoaded_; }
  // The debug reload of the movie list: asked for, and under way. While either holds and
  // no movie is pending or playing, an update does only the reload: on the request it
  // forgets the list and releases the list's file capsule; then, each update, it takes the
  // list once the capsule under the path is loaded, or registers a new capsule when there
  // is none.
  void RequestListReload() { reloadRequested_ = true; }
  bool IsListReloadRequested() const { return reloadRequested_; }
  bool IsListReloading() const { return reloading_; }
  // The reloads that took a list again.
  tl_int32 GetListReloads() const { return listReloads_; }

 private:
  ZarnMovieLinks* links_;
  ZarnMovieLinks none_;
  tl_uint32 entity_;
  // Reads the list from the links while it has none.
  void LoadList();

  ZarnMovieList list_;
  bool listLoaded_ = false;
  const ZarnMovieEntry* entry_ = nullptr;
  tl_uint32 statusIndex_ = 0;
  ZarnMovieStatus status_[3] = {};
  bool startPending_ = false;
  bool playing_ = false;
  bool muteOtherSound_ = false;
  tl_float32 position_ = 0.0f;
  tl_uint32 seenState_ = 0;
  tl_uint32 waitingUpdates_ = 0;
  bool reloadRequested_ = false;
  bool reloading_ = false;
  tl_int32 listReloads_ = 0;
  // One update of the list reload; true when the update was the reload's.
  bool UpdateListReload();
  DbgMenuStaticLabelNode* debugNode_ = nullptr;
  tl_int32 debugIndex_ = 0;
  tl_float32 previewScale_ = 1.0f;
};

}  // namespace NS_ZARN
