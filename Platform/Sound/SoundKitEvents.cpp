// The event half of the kit: the event system, projects, groups, categories, events and
// their parameters, and the voices that play an event's sample.
// Not in a unity build: a file-wide using-directive of the kit's namespace.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/Sound/SoundKitLocal.h"

using namespace soundkit;

namespace {

typedef std::unique_lock<std::recursive_mutex> Hold;

// These casts have no runtime check, so a public handle must really be the matching kit object.
EventI* Ev(FMOD::Event* e) { return static_cast<EventI*>(e); }
GroupI* Grp(FMOD::EventGroup* g) { return static_cast<GroupI*>(g); }
ProjectI* Proj(FMOD::EventProject* p) { return static_cast<ProjectI*>(p); }
CategoryI* Cat(FMOD::EventCategory* c) { return static_cast<CategoryI*>(c); }
EventSystemI* Es(FMOD::EventSystem* s) { return static_cast<EventSystemI*>(s); }

// The lock is reached through the event itself, so the event's memory must still exist. Instances
// of an unloaded project meet this while their shells sit in the graveyard.
std::recursive_mutex& LockOf(EventI* e) { return e->owner->system.lock; }

// Alive and usable: an info-only object or a handed-out instance of a loaded project.
bool Alive(const EventI* e) { return !e->dead && (e->infoOnly || e->handedOut); }

// Gives the name a bank is stored under: "music.fsb" and "music" both become "music". The match is
// case-sensitive, so "music.FSB" stays as it is. Bank() adds the extension back when it opens the
// file.
KString BankName(const char* filename) {
  KString name(filename);
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".fsb") == 0) name.resize(name.size() - 4);
  return name;
}

// The caller's buffer must fit the property's type: an int, a float or a char pointer. memcpy is
// used because value carries no type or alignment.
bool WriteProperty(const UserProperty& p, void* value) {
  if (p.type == FMOD_EVENTPROPERTY_TYPE_INT) {
    std::memcpy(value, &p.i, sizeof p.i);
  } else if (p.type == FMOD_EVENTPROPERTY_TYPE_FLOAT) {
    std::memcpy(value, &p.f, sizeof p.f);
  } else {
    // The pointer is handed out, not the text. It points into the property's own string and lasts
    // no longer than that property.
    const char* text = p.s.c_str();
    std::memcpy(value, &text, sizeof text);
  }
  return true;
}

// The first property with the name wins. A missing one answers with the same code as a missing
// event.
FMOD_RESULT FindProperty(const KVec<UserProperty>& list, const char* name, void* value) {
  if (!name || !value) return FMOD_ERR_INVALID_PARAM;
  for (const UserProperty& p : list)
    if (p.name == name) return WriteProperty(p, value) ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
  return FMOD_ERR_EVENT_NOTFOUND;
}

GroupI* FindChildGroup(const KVec<GroupI*>& list, const char* path) {
  // "a/b/c": each part a subgroup of the one before.
  const char* slash = std::strchr(path, '/');
  // Length of the first path part: 3 for "sfx/guns" and also 3 for "sfx". Comparing sizes before
  // text keeps "sf" from matching "sfx".
  size_t n = slash ? static_cast<size_t>(slash - path) : std::strlen(path);
  for (GroupI* g : list) {
    if (g->name.size() == n && g->name.compare(0, n, path, n) == 0) {
      // The first group with a matching name decides the result. If the rest of the path is not
      // below it, the answer is null and later siblings are not tried.
      return slash ? FindChildGroup(g->groups, slash + 1) : g;
    }
  }
  return nullptr;
}

// The root counts as inside itself, so an event placed directly in a category is found as well as
// those in its subcategories.
bool InCategory(const CategoryI* c, const CategoryI* root) {
  for (; c; c = c->parent)
    if (c == root) return true;
  return false;
}

}  // namespace

namespace soundkit {

// Two groups are made: system.master is the top of the mix, and the master category's group feeds
// into it. The master category must be first in categories, because FindCategory skips entry 0
// when it compares paths.
EventSystemI::EventSystemI() {
  system.events = this;
  system.master = system.NewGroup("master");
  CategoryI* master = New<CategoryI>();
  master->system = this;
  master->name = "master";
  master->group = system.NewGroup("master");
  categories.push_back(master);
  // Connect takes the receiving unit first and the source second. The signal link and the
  // parent/children tree are kept separately, so both must be set together here and wherever a
  // group moves.
  system.Connect(system.master->head, master->group->head, nullptr);
  master->group->parent = system.master;
  system.master->children.push_back(master->group);
  // Listeners start out facing along +z with +y up.
  for (int i = 0; i < kMaxListeners; ++i) {
    listenerForward[i] = {0, 0, 1};
    listenerUp[i] = {0, 1, 0};
  }
}

// The order matters: instances point at bank samples and definitions point at categories, so
// projects go first, then banks, then categories. The loop walks a copy because UnloadProject
// removes each project from the list and moves it to the graveyard, which the next loop empties.
EventSystemI::~EventSystemI() {
  for (ProjectI* p : KVec<ProjectI*>(projects)) UnloadProject(p);
  for (ProjectI* p : graveyard) FreeProject(p);
  graveyard.clear();
  // A preloaded sound was passed in by the caller of preloadFSB and is not deleted here.
  for (BankEntry& b : banks)
    if (!b.preloaded) Delete(static_cast<SoundI*>(b.sound));
  banks.clear();
  for (CategoryI* c : categories) Delete(c);
  categories.clear();
}

// Accepts "master", "music/battle" or "master/music/battle". Stored paths leave out the master
// part, so the prefix is removed before the search.
CategoryI* EventSystemI::FindCategory(const char* path) {
  if (!path) return nullptr;
  if (std::strcmp(path, "master") == 0) return Master();
  if (std::strncmp(path, "master/", 7) == 0) path += 7;
  for (size_t i = 1; i < categories.size(); ++i)
    if (categories[i]->path == path) return categories[i];
  return nullptr;
}

// Returns the existing child when the name is already there, so two projects that name the same
// category path share one object with its volume and pause state.
CategoryI* EventSystemI::AddCategory(const KString& name, CategoryI* parent) {
  for (CategoryI* c : parent->children)
    if (c->name == name) return c;
  CategoryI* c = New<CategoryI>();
  try {
    c->system = this;
    c->name = name;
    // Children of the master carry their bare name: "music", and below it "music/battle".
    // FindCategory depends on this form.
    c->path = parent == Master() ? name : parent->path + "/" + name;
    c->parent = parent;
    // The index is the place in the flat list of all categories, not among the parent's children,
    // so it must be taken before the push_back.
    c->index = static_cast<int>(categories.size());
    c->group = system.NewGroup(name.c_str());
    // Last step in the try: until it succeeds nothing else points at c, so the catch can free the
    // group and the category.
    categories.push_back(c);
  } catch (...) {
    if (c->group) system.FreeGroup(c->group);
    Delete(c);
    throw;
  }
  parent->children.push_back(c);
  system.Connect(parent->group->head, c->group->head, nullptr);
  c->group->parent = parent->group;
  parent->group->children.push_back(c->group);
  return c;
}

// Loads a bank on first use and returns the cached one afterwards. A failed load is not
// remembered, so the next call reads the file again. Null covers both an unreadable file and a
// malformed one.
SoundI* EventSystemI::Bank(const KString& name) {
  for (BankEntry& b : banks)
    if (b.name == name) return b.sound;
  // The media path is put in front as it stands, so it must bring its own separator: "sound/" and
  // "music" give "sound/music.fsb".
  KString path = mediaPath + name + ".fsb";
  SoundI* sound = New<SoundI>();
  sound->system = &system;
  FMOD_RESULT r;
  try {
    // The image stays with the sound after parsing, because Render reads the PCM straight out of
    // it at each sample's offset.
    r = system.ReadWhole(path.c_str(), 0, &sound->image);
    if (r == FMOD_OK && !ReadSampleBank(sound->image.data(), sound->image.size(), &sound->samples)) r = FMOD_ERR_FORMAT;
    if (r == FMOD_OK) {
      BankEntry entry;
      entry.name = name;
      entry.sound = sound;
      banks.push_back(std::move(entry));
    }
  } catch (...) {
    Delete(sound);
    throw;
  }
  if (r != FMOD_OK) {
    Delete(sound);
    return nullptr;
  }
  return sound;
}

// Takes a project out of use but keeps its objects as shells. Callers with the lock held wait for
// running deliveries before coming here.
void EventSystemI::UnloadProject(ProjectI* p) {
  for (EventDefI* d : p->events) {
    for (EventI* e : d->instances) {
      if (e->group) {
        // The voice leaves the system's voice list before it is freed, so the list does not keep a
        // dangling pointer.
        system.voices.erase(std::remove(system.voices.begin(), system.voices.end(), e->voice), system.voices.end());
        system.FreeUnit(e->voice);
        e->voice = nullptr;
        e->voiceLink = nullptr;
        e->group->eventOf = nullptr;
        system.FreeGroup(e->group);
        // Cleared so that later code testing e->group, such as ReleaseInstance, skips the freed
        // group.
        e->group = nullptr;
      }
      e->playing = false;
      // From here Alive() is false, which is what makes old handles answer with an invalid handle.
      e->dead = true;
    }
    // The info object has no group or voice, so marking it is enough.
    d->info->dead = true;
  }
  p->dead = true;
  projects.erase(std::remove(projects.begin(), projects.end(), p), projects.end());
  // The shells stay so that stale handles answer "invalid handle"; the oldest go.
  try {
    graveyard.push_back(p);
  } catch (...) {
    FreeProject(p);
    return;
  }
  // A shell is one event object: the info object plus each instance. A definition with 3 instances
  // counts as 4.
  size_t shells = 0;
  for (ProjectI* g : graveyard)
    for (EventDefI* d : g->events) shells += 1 + d->instances.size();
  // Oldest projects go first until the count fits. The size test keeps the newest project even
  // when it alone is over the limit.
  while (shells > kGraveyardLimit && graveyard.size() > 1) {
    ProjectI* oldest = graveyard.front();
    // The count must be lowered before FreeProject, which deletes the instance lists it is
    // computed from.
    for (EventDefI* d : oldest->events) shells -= 1 + d->instances.size();
    graveyard.erase(graveyard.begin());
    FreeProject(oldest);
  }
}

// Deletes the project and all objects it owns. Queued callbacks must be cleared first, because
// refersTo follows event and def pointers that the loops below delete.
void EventSystemI::FreeProject(ProjectI* p) {
  auto refersTo = [p](const PendingCallback& c) { return c.event && c.event->def->project == p; };
  system.pending.erase(std::remove_if(system.pending.begin(), system.pending.end(), refersTo), system.pending.end());
  // Entries in the list being delivered are blanked rather than erased, so its size and positions
  // do not change under a delivery in progress.
  for (PendingCallback& c : system.delivering)
    if (refersTo(c)) c.event = nullptr;
  for (EventDefI* d : p->events) {
    for (EventI* e : d->instances) Delete(e);
    Delete(d->info);
    Delete(d);
  }
  for (GroupI* g : p->allGroups) Delete(g);
  Delete(p);
}

// Hands out an instance of the event: a released one if there is one, otherwise a newly built one
// up to kMaxInstancesPerEvent. In both cases the lower half resets the state, so a reused instance
// carries nothing over from its last holder.
EventI* EventSystemI::NewInstance(EventDefI* def, FMOD_RESULT* result) {
  EventI* e = nullptr;
  for (EventI* candidate : def->instances) {
    if (!candidate->handedOut) {
      e = candidate;
      break;
    }
  }
  if (!e) {
    if (def->instances.size() >= static_cast<size_t>(kMaxInstancesPerEvent)) {
      *result = FMOD_ERR_EVENT_FAILED;
      return nullptr;
    }
    // Room is made before anything is built, so the push_back after the try cannot fail and leave
    // a wired voice that no list owns.
    def->instances.reserve(def->instances.size() + 1);
    e = New<EventI>();
    try {
      e->owner = this;
      e->def = def;
      e->channel.event = e;
      // The parameters are sized once per instance. getParameter gives out addresses of elements
      // in this vector, so resizing it later would break those handles.
      e->parameters.resize(def->data.parameters.size());
      e->group = system.NewGroup(def->data.name.c_str());
      e->group->eventOf = e;
      e->voice = system.NewUnit("Channel");
      e->voice->voiceOf = e;
      system.voices.push_back(e->voice);
      // The address of voiceLink is passed so that the event can reset or remake the link between
      // voice and group when it is reused.
      system.Connect(e->group->head, e->voice, &e->voiceLink);
    } catch (...) {
      // Undoes a half-built instance. Each member is tested because the exception may have come
      // from any step above.
      if (e->voice) {
        system.voices.erase(std::remove(system.voices.begin(), system.voices.end(), e->voice), system.voices.end());
        system.FreeUnit(e->voice);
      }
      if (e->group) system.FreeGroup(e->group);
      Delete(e);
      throw;
    }
    def->instances.push_back(e);
  }
  // A fresh instance: the event's authored values, routed into its category.
  EventI* info = def->info;
  e->handedOut = true;
  // Volume and pitch come from the info object, not from the authored data, so a change made there
  // through setPropertyByIndex reaches instances handed out later.
  e->volumeProperty = info->volumeProperty;
  e->pitchProperty = info->pitchProperty;
  e->userVolume = 1;
  e->pitchRatio = 1;
  e->paused = e->muted = e->playing = e->finishQueued = false;
  e->position = e->velocity = FMOD_VECTOR{0, 0, 0};
  e->cursor = 0;
  e->nextSync = 0;
  e->callback = nullptr;
  e->userData = nullptr;
  e->bank = nullptr;
  e->sample = nullptr;
  // Owner and index let a parameter handle find its lock and its authored data. Values start at
  // the minimum of their range.
  for (size_t i = 0; i < e->parameters.size(); ++i) {
    e->parameters[i].owner = e;
    e->parameters[i].index = static_cast<int>(i);
    e->parameters[i].value = def->data.parameters[i].minimum;
  }
  while (!e->group->head->outputs.empty()) system.Disconnect(e->group->head->outputs.back());
  // Also leaves the old parent's child list; removing the output links alone would keep the group
  // in the tree.
  if (e->group->parent) {
    auto& siblings = e->group->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), e->group), siblings.end());
    e->group->parent = nullptr;
  }
  // The last holder could reach this group through getChannelGroup, so its volume and gain go back
  // to 1.
  e->group->volume = 1;
  e->group->head->gain = 1;
  // A reused instance may have lost its voice link, which is then made again. A failed connect
  // leaves the pointer null, and the reset below is skipped.
  if (!e->voiceLink && system.Connect(e->group->head, e->voice, &e->voiceLink) != FMOD_OK) e->voiceLink = nullptr;
  if (e->voiceLink) {
    e->voiceLink->levelsSet = false;
    e->voiceLink->mix = 1;
    std::memset(e->voiceLink->levels, 0, sizeof e->voiceLink->levels);
  }
  // The instance feeds its category's group, so category volume is applied there as gain. That is
  // why Render takes no account of it.
  ChannelGroupI* into = def->category->group;
  if (system.Connect(into->head, e->group->head, nullptr) == FMOD_OK) {
    into->children.push_back(e->group);
    e->group->parent = into;
  }
  *result = FMOD_OK;
  return e;
}

// Returns an instance to its definition without deleting it: group, voice and parameters stay for
// NewInstance to reuse. Taking the group out of the category removes it from the mix. The event is
// cut off directly, not through Stop, so no finished callback is queued.
void EventSystemI::ReleaseInstance(EventI* e) {
  e->playing = false;
  e->handedOut = false;
  e->callback = nullptr;
  e->userData = nullptr;
  if (e->group) {
    while (!e->group->head->outputs.empty()) system.Disconnect(e->group->head->outputs.back());
    if (e->group->parent) {
      auto& siblings = e->group->parent->children;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), e->group), siblings.end());
      e->group->parent = nullptr;
    }
  }
}

// Starting an event that already plays rewinds it and queues another started callback, with no
// finished one between. The bank may be read from disk here, while the lock is held.
FMOD_RESULT EventSystemI::Start(EventI* e) {
  const EventData& d = e->def->data;
  e->bank = nullptr;
  e->sample = nullptr;
  // An event without a bank starts normally with a null sample; the next Render that gets past the
  // pause checks stops it, which queues its finished callback.
  if (d.bank >= 0) {
    SoundI* bank = Bank(e->def->project->banks[d.bank].name);
    if (!bank) return FMOD_ERR_FILE_NOTFOUND;
    // The sample index comes from the project and the list from the bank file, so the two are
    // checked against each other before the pointer is taken.
    if (d.sample < 0 || static_cast<size_t>(d.sample) >= bank->samples.size()) return FMOD_ERR_EVENT_INTERNAL;
    e->bank = bank;
    e->sample = &bank->samples[d.sample];
  }
  e->playing = true;
  // Cleared so that the coming Stop can queue one finished callback for this run.
  e->finishQueued = false;
  e->cursor = 0;
  e->nextSync = 0;
  Queue(e, FMOD_EVENT_CALLBACKTYPE_EVENTSTARTED);
  return FMOD_OK;
}

// Does nothing for an event that is not playing, so callers may pass any instance, as
// stopAllEvents does.
void EventSystemI::Stop(EventI* e) {
  if (!e->playing) return;
  e->playing = false;
  if (!e->finishQueued) {
    e->finishQueued = true;
    Queue(e, FMOD_EVENT_CALLBACKTYPE_EVENTFINISHED);
  }
}

// Only records the callback: callers are inside locked work, and update delivers after it has let
// go of the lock.
void EventSystemI::Queue(EventI* e, FMOD_EVENT_CALLBACKTYPE type, void* p1, void* p2) {
  // A callback that cannot be queued is lost rather than the mix stopping.
  try {
    system.pending.push_back(PendingCallback{e, type, p1, p2});
  } catch (const std::bad_alloc&) {
  }
}

// Gain falls with the inverse of distance from listener 0; other listeners do not count. With a
// minimum of 2 and a maximum of 50, distance 1 gives 1, distance 8 gives 0.25, and anything past
// 50 stays at 0.04. A minimum of zero or less turns the effect off.
float EventSystemI::Gain3D(const EventI* e) const {
  const EventData& d = e->def->data;
  if (!(d.minDistance > 0)) return 1.0f;
  const FMOD_VECTOR& l = listenerPos[0];
  double dx = e->position.x - l.x, dy = e->position.y - l.y, dz = e->position.z - l.z;
  double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  // The upper bound is raised to the lower one if needed, because std::clamp requires its bounds
  // in order.
  double maxDistance = std::max(d.minDistance, d.maxDistance);
  distance = std::clamp<double>(distance, d.minDistance, maxDistance);
  return static_cast<float>(d.minDistance / distance);
}

// Any paused ancestor holds the event, so pausing the master category holds every event while the
// children's own flags stay as they were.
bool EventSystemI::CategoryPaused(const EventI* e) const {
  for (const CategoryI* c = e->def->category; c; c = c->parent)
    if (c->paused) return true;
  return false;
}

// Fills the unit's buffer with the next frames of the event's sample, resampled and scaled, and
// queues the sync points it passes. When the event is idle or paused it returns without touching
// the unit or the cursor, so playback resumes at the same place.
void EventSystemI::Render(EventI* e, DSPI* unit, int frames) {
  if (!e->playing || e->paused || CategoryPaused(e)) return;
  const SampleData* s = e->sample;
  const EventData& d = e->def->data;
  if (!s || s->frames == 0) {
    Stop(e);
    return;
  }
  // The samples are interleaved 16-bit values inside the bank's image. The bank must outlive its
  // use here, which is why unloadFSB clears the pointers of events that use it.
  const int16_t* pcm = reinterpret_cast<const int16_t*>(e->bank->image.data() + s->offset);
  const int ch = s->channels;
  const bool loop = (d.flags & kEventLoop) != 0;
  // A looping event turns back at the loop's end and does not reach frames behind it; a one-shot
  // runs through the whole sample.
  const double end = loop ? s->loopEnd : s->frames;
  // Source frames per output frame. A sample at half of kMixRate with both pitches at 1 gives 0.5,
  // so each source frame lasts two output frames.
  const double step = static_cast<double>(s->rate) / kMixRate * e->pitchProperty * e->pitchRatio;
  // Dividing by 32768 maps 16-bit samples to -1..1, so 16384 becomes 0.5. Muting only zeroes the
  // gain: the cursor still moves and sync points still fire. The gain is computed once per call,
  // so a moved event is heard from the next call on.
  const float gain = e->muted ? 0.0f : e->userVolume * e->volumeProperty * Gain3D(e) / 32768.0f;
  const KVec<SyncPointData>& syncs = d.syncPoints;
  // Output is one lane per channel, the second starting kChunkFrames in. This holds for at most
  // two channels and at most kChunkFrames frames per call.
  float* lanes[2] = {unit->buffer, unit->buffer + kChunkFrames};
  unit->channels = ch;
  double cursor = e->cursor;
  int f = 0;
  while (f < frames) {
    // Checked at the top of each run, so a one-shot leaves the loop here while a looping event
    // wraps and carries on filling the chunk.
    if (cursor >= end) {
      if (!loop) break;
      // Back into the loop (a large step may pass it several times).
      cursor = s->loopStart + std::fmod(cursor - s->loopStart, static_cast<double>(s->loopEnd - s->loopStart));
      // Sync points are taken up again from the first one at or after the loop start. Those before
      // it belong to the lead-in and are not repeated.
      e->nextSync = 0;
      while (e->nextSync < syncs.size() && syncs[e->nextSync].frame < s->loopStart) ++e->nextSync;
      continue;
    }
    // Fires the points the cursor has reached, including several at once after a large step. This
    // relies on the points being sorted by frame. The callback gets the name and the index; the
    // name points into the project's data, and FreeProject drops queued entries before that goes.
    while (e->nextSync < syncs.size() && syncs[e->nextSync].frame <= cursor) {
      Queue(e, FMOD_EVENT_CALLBACKTYPE_SYNCPOINT, const_cast<char*>(syncs[e->nextSync].name.c_str()),
            reinterpret_cast<void*>(static_cast<uintptr_t>(e->nextSync)));
      ++e->nextSync;
    }
    // A run of frames up to the next event: the end, or the next sync point.
    double limit = end;
    // The points already reached were consumed above, so the next one lies ahead of the cursor and
    // the limit is always greater than the cursor.
    if (e->nextSync < syncs.size() && syncs[e->nextSync].frame < limit) limit = syncs[e->nextSync].frame;
    // Number of steps needed to reach the limit: from 10 to 13 with step 2 it is ceil(1.5) = 2.
    // The cursor ends at 14 and the point at 13 fires at the top of the next round.
    double span = std::ceil((limit - cursor) / step);
    // The run is at least one frame, so the loop moves on, and no more than the chunk has left.
    // The comparison is made in double before the cast, so a huge span at a tiny step cannot
    // overflow the int.
    int n = span < 1 ? 1 : span > frames - f ? frames - f : static_cast<int>(span);
    // Needs the exact mix rate and a cursor without a fraction; a fractional cursor left by an
    // earlier pitch goes through interpolation even at step 1.
    if (step == 1.0 && cursor == std::floor(cursor)) {
      // The plain copy: every frame lands on a sample.
      const int16_t* src = pcm + static_cast<size_t>(cursor) * ch;
      for (int c = 0; c < ch; ++c) {
        float* o = lanes[c] + f;
        for (int k = 0; k < n; ++k) o[k] = src[k * ch + c] * gain;
      }
      cursor += n;
    } else {
      for (int k = 0; k < n; ++k) {
        // The run's length came from a division; rounding must not take it past its limit.
        if (cursor >= limit) {
          // The run is cut to the frames really written. k is at least 1 here, since the cursor
          // began below the limit.
          n = k;
          break;
        }
        // The whole part picks the source frame and the rest blends towards the next one: at 5.25
        // between 100 and 200 the result is 125 before gain.
        uint32_t i = static_cast<uint32_t>(cursor);
        float frac = static_cast<float>(cursor - i);
        uint32_t next = i + 1;
        // The last frame of the loop blends into its first, so the seam has no jump towards frames
        // behind the loop.
        if (loop && next >= s->loopEnd) next = s->loopStart;
        // Past the last frame of the sample the neighbour counts as zero, which also keeps the
        // read inside the data.
        bool hasNext = next < s->frames;
        for (int c = 0; c < ch; ++c) {
          float a = pcm[i * ch + c];
          float b = hasNext ? pcm[next * ch + c] : 0.0f;
          lanes[c][f + k] = (a + (b - a) * frac) * gain;
        }
        cursor += step;
      }
    }
    f += n;
  }
  // After the end the chunk is silent.
  for (int c = 0; c < ch; ++c)
    for (int k = f; k < frames; ++k) lanes[c][k] = 0.0f;
  // The fraction is kept between calls, so resampled playback runs on smoothly across chunk
  // borders.
  e->cursor = cursor;
  // Also catches a sample that ends exactly with the chunk, so the finished callback is queued now
  // rather than one call later. A looping event wraps at the start of the next call instead.
  if (!loop && cursor >= end) Stop(e);
}

}  // namespace soundkit

// ---- creation

const FMOD_REVERB_PROPERTIES FMOD_PRESET_OFF = {
    0,     -1,   7.5f,    1.0f,   -10000, -10000, 0,  1.0f, 1.0f, 1.0f, -2602, 0.007f, {0, 0, 0}, 200,
    0.011f, {0, 0, 0}, 0.25f, 0.0f, 0.25f,  0.0f,   -5.0f, 5000.0f, 250.0f, 0.0f, 0.0f, 0.0f, 0x33F};

FMOD_RESULT FMOD_EventSystem_Create(FMOD::EventSystem** eventsystem) {
  if (!eventsystem) return FMOD_ERR_INVALID_PARAM;
  *eventsystem = nullptr;
  return Guarded([&] {
    *eventsystem = New<EventSystemI>();
    return FMOD_OK;
  });
}

// ---- EventSystem

FMOD_RESULT FMOD::EventSystem::init(int maxchannels, unsigned int, void*, unsigned int) {
  // The channel count is only checked for its sign, and the other arguments are ignored.
  if (maxchannels < 0) return FMOD_ERR_INVALID_PARAM;
  EventSystemI* es = Es(this);
  {
    // The inner scope lets go of the lock before StartOutput, since the device's callback takes
    // the same lock.
    Hold hold(es->system.lock);
    if (es->system.initialised) return FMOD_ERR_INITIALIZED;
    es->system.initialised = true;
    // A negative time means no clock reading yet; the first update without a device takes its own
    // time as the start.
    es->system.lastTime = -1;
  }
  return es->system.StartOutput();
}

FMOD_RESULT FMOD::EventSystem::release() {
  EventSystemI* es = Es(this);
  // The device's callback takes the lock: the device closes first, outside it.
  es->system.StopOutput();
  {
    Hold hold(es->system.lock);
    // Lets callbacks already being delivered finish, as they may still use the events about to be
    // deleted.
    es->system.WaitForDelivery(hold, nullptr);
  }
  // The lock lives inside es, so the hold must have ended before this delete.
  Delete(es);
  return FMOD_OK;
}

// Without an output device this call drives the mix: it turns the time since the last call into
// frames, mixes them, and delivers the callbacks. With a device it does neither.
FMOD_RESULT FMOD::EventSystem::update() {
  EventSystemI* es = Es(this);
  SystemI& s = es->system;
  FMOD_RESULT r = FMOD_OK;
  {
    Hold hold(s.lock);
    if (!s.initialised) return FMOD_ERR_UNINITIALIZED;
    if (!s.device) {
      double now = s.Now();
      if (s.lastTime < 0) s.lastTime = now;
      // frameDebt carries the part of a frame left over from the last call. If 479.5 frames are
      // due, 479 are mixed and 0.5 is added next time, so short updates do not lose time.
      double frames = (now - s.lastTime) * kMixRate + s.frameDebt;
      s.lastTime = now;
      if (frames < 0) frames = 0;
      // At most one second per update: a stalled caller does not mix for minutes.
      if (frames > kMixRate) frames = kMixRate;
      // A hair below a whole frame counts as the frame (clock sums are not exact).
      unsigned int n = static_cast<unsigned int>(frames + 1e-6);
      // The small nudge can round up, for example 479.9999999 to 480. The remainder is then
      // slightly negative and is held at zero.
      s.frameDebt = std::max(0.0, frames - n);
      r = Guarded([&] {
        s.Mix(n, nullptr, 0);
        return FMOD_OK;
      });
    }
  }
  // With a device the callbacks come from its thread, after the blocks it pulls.
  if (!s.device) s.Deliver();
  return r;
}

FMOD_RESULT FMOD::EventSystem::setMediaPath(const char* path) {
  if (!path) return FMOD_ERR_INVALID_PARAM;
  EventSystemI* es = Es(this);
  Hold hold(es->system.lock);
  return Guarded([&] {
    // Affects only banks loaded from now on; those already cached stay as they are.
    es->mediaPath = path;
    return FMOD_OK;
  });
}

FMOD_RESULT FMOD::EventSystem::getSystemObject(System** system) {
  if (!system) return FMOD_ERR_INVALID_PARAM;
  *system = &Es(this)->system;
  return FMOD_OK;
}

// Reads a project from a file, or from memory when loadinfo gives a nonzero length, and builds its
// objects. The media path is not put in front here, as it is for banks. The caller's project
// pointer stays null unless the whole load succeeds.
FMOD_RESULT FMOD::EventSystem::load(const char* name_or_data, FMOD_EVENT_LOADINFO* loadinfo,
                                    EventProject** project) {
  if (!name_or_data) return FMOD_ERR_INVALID_PARAM;
  if (project) *project = nullptr;
  EventSystemI* es = Es(this);
  Hold hold(es->system.lock);
  return Guarded([&] {
    unsigned int memoryLength = loadinfo ? loadinfo->loadfrommemory_length : 0;
    ProjectData data;
    {
      // The raw bytes live only in this block and are freed once data has been parsed from them.
      KBytes image;
      FMOD_RESULT r = es->system.ReadWhole(name_or_data, memoryLength, &image);
      if (r != FMOD_OK) return r;
      if (!ReadProject(image.data(), image.size(), &data)) return FMOD_ERR_FORMAT;
    }
    // Project names must be unique, because getProject and group paths look projects up by name
    // alone.
    for (ProjectI* p : es->projects)
      if (p->name == data.name) return FMOD_ERR_INVALID_PARAM;

    // Categories merge into the system's tree by path; they stay after an unload.
    KVec<CategoryI*> cats(data.categories.size());
    for (size_t i = 0; i < data.categories.size(); ++i) {
      // A parent is looked up among the entries already handled, so the data must list it before
      // its children. Groups below follow the same rule.
      CategoryI* parent = data.categories[i].parent < 0 ? es->Master() : cats[data.categories[i].parent];
      cats[i] = es->AddCategory(data.categories[i].name, parent);
    }

    ProjectI* p = New<ProjectI>();
    // Everything made from here on belongs to p; FreeProject takes it apart on failure.
    try {
      p->system = es;
      p->name = data.name;
      // The id is kept to 16 bits because it forms the upper half of each event's system id. Zero
      // is skipped: getEventBySystemID takes a zero upper half to mean any project.
      p->id = ++es->nextProjectId & 0xFFFF;
      if (p->id == 0) p->id = ++es->nextProjectId & 0xFFFF;
      p->banks = data.banks;
      // Reserving first means the push_back right after each New cannot fail, so every group is
      // owned by p from the moment it exists. The events below are handled the same way.
      p->allGroups.reserve(data.groups.size());
      for (size_t i = 0; i < data.groups.size(); ++i) {
        GroupI* g = New<GroupI>();
        p->allGroups.push_back(g);
        g->project = p;
        g->name = data.groups[i].name;
        g->properties = data.groups[i].properties;
        KVec<GroupI*>& siblings = data.groups[i].parent < 0 ? p->groups : p->allGroups[data.groups[i].parent]->groups;
        if (data.groups[i].parent >= 0) g->parent = p->allGroups[data.groups[i].parent];
        // Position among the siblings, matching what getGroupByIndex expects.
        g->index = static_cast<int>(siblings.size());
        siblings.push_back(g);
      }
      p->events.reserve(data.events.size());
      for (size_t i = 0; i < data.events.size(); ++i) {
        EventDefI* d = New<EventDefI>();
        p->events.push_back(d);
        d->data = data.events[i];
        d->project = p;
        d->projectIndex = static_cast<int>(i);
        d->group = p->allGroups[d->data.group];
        d->groupIndex = static_cast<int>(d->group->events.size());
        d->category = d->data.category < 0 ? es->Master() : cats[d->data.category];
        if (++es->nextEventId == 0) ++es->nextEventId;
        // Project 3 and event number 7 give 0x00030007.
        d->systemId = (p->id << 16) | es->nextEventId;
        d->info = New<EventI>();
        d->info->owner = es;
        d->info->def = d;
        // The info object describes the event without playing it: it gets no group or voice, and
        // the playing calls refuse it. It also holds the volume and pitch that new instances start
        // from.
        d->info->infoOnly = true;
        d->info->channel.event = d->info;
        d->info->volumeProperty = d->data.volume;
        d->info->pitchProperty = d->data.pitch;
        d->info->parameters.resize(d->data.parameters.size());
        for (size_t j = 0; j < d->info->parameters.size(); ++j) {
          d->info->parameters[j].owner = d->info;
          d->info->parameters[j].index = static_cast<int>(j);
          d->info->parameters[j].value = d->data.parameters[j].minimum;
        }
        d->group->events.push_back(d);
      }
      // The project joins the list only when complete, so lookups do not meet a half-built one.
      es->projects.push_back(p);
    } catch (...) {
      for (EventDefI* d : p->events) {
        // The info object may be missing if the exception came while its definition was being
        // filled.
        if (d->info) Delete(d->info);
        Delete(d);
      }
      p->events.clear();
      for (GroupI* g : p->allGroups) Delete(g);
      p->allGroups.clear();
      Delete(p);
      throw;
    }
    if (project) *project = p;
    return FMOD_OK;
  });
}

// Unloads the projects only; categories and cached banks stay for later loads.
FMOD_RESULT FMOD::EventSystem::unload() {
  EventSystemI* es = Es(this);
  Hold hold(es->system.lock);
  es->system.WaitForDelivery(hold, nullptr);
  // UnloadProject erases from es->projects, so the loop walks a copy.
  for (ProjectI* p : KVec<ProjectI*>(es->projects)) es->UnloadProject(p);
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventSystem::getProject(const char* name, EventProject** project) {
  if (!name || !project) return FMOD_ERR_INVALID_PARAM;
  EventSystemI* es = Es(this);
  Hold hold(es->system.lock);
  for (ProjectI* p : es->projects) {
    if (p->name == name) {
      *project = p;
      return FMOD_OK;
    }
  }
  return FMOD_ERR_EVENT_NOTFOUND;
}

FMOD_RESULT FMOD::EventSystem::getProjectByIndex(int index, EventProject** project) {
  if (!project) return FMOD_ERR_INVALID_PARAM;
  EventSystemI* es = Es(this);
  Hold hold(es->system.lock);
  // Indices shift down when an earlier project is unloaded, so they should not be kept across an
  // unload.
  if (index < 0 || index >= static_cast<int>(es->projects.size())) return FMOD_ERR_INVALID_PARAM;
  *project = es->projects[index];
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventSystem::getNumProjects(int* count) {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  EventSystemI* es = Es(this);
  Hold hold(es->system.lock);
  *count = static_cast<int>(es->projects.size());
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventSystem::getCategory(const char* name, EventCategory** category) {
  if (!name || !category) return FMOD_ERR_INVALID_PARAM;
  EventSystemI* es = Es(this);
  Hold hold(es->system.lock);
  CategoryI* c = es->FindCategory(name);
  if (!c) return FMOD_ERR_EVENT_NOTFOUND;
  *category = c;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventSystem::getCategoryByIndex(int index, EventCategory** category) {
  if (!category) return FMOD_ERR_INVALID_PARAM;
  EventSystemI* es = Es(this);
  Hold hold(es->system.lock);
  if (index < 0 || index >= static_cast<int>(es->categories.size())) return FMOD_ERR_INVALID_PARAM;
  *category = es->categories[index];
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventSystem::getNumCategories(int* count) {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  EventSystemI* es = Es(this);
  Hold hold(es->system.lock);
  *count = static_cast<int>(es->categories.size());
  return FMOD_OK;
}

// The path begins with the project: "game/sfx/guns" looks for "sfx/guns" in project "game". A
// project name alone is not a group and answers not found.
FMOD_RESULT FMOD::EventSystem::getGroup(const char* name, bool, EventGroup** group) {
  if (!name || !group) return FMOD_ERR_INVALID_PARAM;
  EventSystemI* es = Es(this);
  Hold hold(es->system.lock);
  const char* slash = std::strchr(name, '/');
  if (!slash) return FMOD_ERR_EVENT_NOTFOUND;
  for (ProjectI* p : es->projects) {
    if (p->name.size() == static_cast<size_t>(slash - name) && p->name.compare(0, p->name.size(), name, p->name.size()) == 0) {
      GroupI* g = FindChildGroup(p->groups, slash + 1);
      if (!g) return FMOD_ERR_EVENT_NOTFOUND;
      *group = g;
      return FMOD_OK;
    }
  }
  return FMOD_ERR_EVENT_NOTFOUND;
}

// Splits at the last slash: "game/sfx/shot" becomes group "game/sfx" and event "shot". "game/shot"
// is not found, because the part before the slash then names no group.
FMOD_RESULT FMOD::EventSystem::getEvent(const char* name, FMOD_EVENT_MODE mode, Event** event) {
  if (!name || !event) return FMOD_ERR_INVALID_PARAM;
  *event = nullptr;
  const char* last = std::strrchr(name, '/');
  if (!last) return FMOD_ERR_EVENT_NOTFOUND;
  EventSystemI* es = Es(this);
  // getGroup and getEvent below take this lock again, which works because the mutex is recursive.
  Hold hold(es->system.lock);
  return Guarded([&] {
    KString groupPath(name, static_cast<size_t>(last - name));
    FMOD::EventGroup* g = nullptr;
    FMOD_RESULT r = getGroup(groupPath.c_str(), false, &g);
    if (r != FMOD_OK) return r;
    return g->getEvent(last + 1, mode, event);
  });
}

FMOD_RESULT FMOD::EventSystem::getEventBySystemID(unsigned int systemid, FMOD_EVENT_MODE mode, Event** event) {
  if (!event) return FMOD_ERR_INVALID_PARAM;
  *event = nullptr;
  EventSystemI* es = Es(this);
  Hold hold(es->system.lock);
  for (ProjectI* p : es->projects) {
    for (EventDefI* d : p->events) {
      // With a project part the whole id must match. Without one, only the low 16 bits are
      // compared, and the first loaded project with that event number wins.
      bool match = (systemid >> 16) != 0 ? d->systemId == systemid : (d->systemId & 0xFFFF) == systemid;
      if (!match) continue;
      // Info mode returns the definition's single shared info object and uses up no instance.
      if (mode & FMOD_EVENT_INFOONLY) {
        *event = d->info;
        return FMOD_OK;
      }
      return Guarded([&] {
        FMOD_RESULT r;
        *event = es->NewInstance(d, &r);
        return r;
      });
    }
  }
  return FMOD_ERR_EVENT_NOTFOUND;
}

FMOD_RESULT FMOD::EventSystem::set3DNumListeners(int numlisteners) {
  if (numlisteners < 1 || numlisteners > kMaxListeners) return FMOD_ERR_INVALID_PARAM;
  EventSystemI* es = Es(this);
  Hold hold(es->system.lock);
  // Stored and reported back only; Gain3D measures from listener 0 whatever the count is.
  es->numListeners = numlisteners;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventSystem::get3DNumListeners(int* numlisteners) {
  if (!numlisteners) return FMOD_ERR_INVALID_PARAM;
  EventSystemI* es = Es(this);
  Hold hold(es->system.lock);
  *numlisteners = es->numListeners;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventSystem::set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel,
                                                       const FMOD_VECTOR* forward, const FMOD_VECTOR* up) {
  if (listener < 0 || listener >= kMaxListeners) return FMOD_ERR_INVALID_PARAM;
  EventSystemI* es = Es(this);
  Hold hold(es->system.lock);
  // A null argument leaves that attribute unchanged, so a caller may update the position alone.
  if (pos) es->listenerPos[listener] = *pos;
  if (vel) es->listenerVel[listener] = *vel;
  if (forward) es->listenerForward[listener] = *forward;
  if (up) es->listenerUp[listener] = *up;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventSystem::get3DListenerAttributes(int listener, FMOD_VECTOR* pos, FMOD_VECTOR* vel,
                                                       FMOD_VECTOR* forward, FMOD_VECTOR* up) {
  if (listener < 0 || listener >= kMaxListeners) return FMOD_ERR_INVALID_PARAM;
  EventSystemI* es = Es(this);
  Hold hold(es->system.lock);
  if (pos) *pos = es->listenerPos[listener];
  if (vel) *vel = es->listenerVel[listener];
  if (forward) *forward = es->listenerForward[listener];
  if (up) *up = es->listenerUp[listener];
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventSystem::setReverbProperties(const FMOD_REVERB_PROPERTIES* props) {
  if (!props) return FMOD_ERR_INVALID_PARAM;
  EventSystemI* es = Es(this);
  Hold hold(es->system.lock);
  // The settings are kept for getReverbProperties; Render does not read them.
  es->reverb = *props;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventSystem::getReverbProperties(FMOD_REVERB_PROPERTIES* props) {
  if (!props) return FMOD_ERR_INVALID_PARAM;
  EventSystemI* es = Es(this);
  Hold hold(es->system.lock);
  *props = es->reverb;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventSystem::getReverbPreset(const char* name, FMOD_REVERB_PROPERTIES* props, int*) {
  if (!name || !props) return FMOD_ERR_INVALID_PARAM;
  // There are no named presets here, so every valid request answers not found.
  return FMOD_ERR_EVENT_NOTFOUND;
}

FMOD_RESULT FMOD::EventSystem::getReverbPresetByIndex(int, FMOD_REVERB_PROPERTIES* props, char**) {
  if (!props) return FMOD_ERR_INVALID_PARAM;
  return FMOD_ERR_EVENT_NOTFOUND;
}

// Registers a sound made by the caller under the bank's name, so Start and loadEventData use it
// instead of reading a file. The caller keeps ownership: the bank list does not delete it.
FMOD_RESULT FMOD::EventSystem::preloadFSB(const char* filename, int streaminstance, Sound* sound, bool) {
  if (!filename || !sound || streaminstance < 0) return FMOD_ERR_INVALID_PARAM;
  EventSystemI* es = Es(this);
  Hold hold(es->system.lock);
  return Guarded([&] {
    KString name = BankName(filename);
    // A bank already stored under this name is dropped first, which also stops its voices. Not
    // found is the normal case and no error here.
    FMOD_RESULT r = unloadFSB(filename, streaminstance);
    if (r != FMOD_OK && r != FMOD_ERR_EVENT_NOTFOUND) return r;
    BankEntry entry;
    entry.name = name;
    entry.sound = static_cast<SoundI*>(sound);
    entry.preloaded = true;
    es->banks.push_back(std::move(entry));
    return FMOD_OK;
  });
}

FMOD_RESULT FMOD::EventSystem::unloadFSB(const char* filename, int streaminstance) {
  if (!filename || streaminstance < 0) return FMOD_ERR_INVALID_PARAM;
  EventSystemI* es = Es(this);
  Hold hold(es->system.lock);
  return Guarded([&] {
    KString name = BankName(filename);
    for (size_t i = 0; i < es->banks.size(); ++i) {
      if (es->banks[i].name != name) continue;
      SoundI* sound = es->banks[i].sound;
      // Voices of the bank end now.
      for (ProjectI* p : es->projects)
        for (EventDefI* d : p->events)
          for (EventI* e : d->instances)
            if (e->bank == sound) {
              // Stop comes before the pointers are cleared and queues the finished callback. Idle
              // instances lose their pointers as well, since they may still refer to the sample
              // they last played.
              es->Stop(e);
              e->bank = nullptr;
              e->sample = nullptr;
            }
      if (!es->banks[i].preloaded) Delete(sound);
      // The erase shifts the entries behind it, so the function returns at once instead of going
      // on with the loop.
      es->banks.erase(es->banks.begin() + static_cast<std::ptrdiff_t>(i));
      return FMOD_OK;
    }
    return FMOD_ERR_EVENT_NOTFOUND;
  });
}

// ---- EventProject

FMOD_RESULT FMOD::EventProject::release() {
  ProjectI* p = Proj(this);
  Hold hold(p->system->system.lock);
  // A released project stays behind as a shell, so a second release can be answered here.
  if (p->dead) return FMOD_ERR_INVALID_HANDLE;
  p->system->system.WaitForDelivery(hold, nullptr);
  p->system->UnloadProject(p);
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventProject::getInfo(FMOD_EVENT_PROJECTINFO* info) {
  if (!info) return FMOD_ERR_INVALID_PARAM;
  ProjectI* p = Proj(this);
  Hold hold(p->system->system.lock);
  if (p->dead) return FMOD_ERR_INVALID_HANDLE;
  const auto& list = p->system->projects;
  // A project that is not dead is still in the list, so the find succeeds.
  info->index = static_cast<int>(std::find(list.begin(), list.end(), p) - list.begin());
  std::snprintf(info->name, sizeof info->name, "%s", p->name.c_str());
  info->numevents = static_cast<int>(p->events.size());
  info->numinstances = 0;
  info->numplayingevents = 0;
  for (EventDefI* d : p->events) {
    for (EventI* e : d->instances) {
      // Handed-out instances count even when silent; the playing count covers only those started
      // and not yet ended.
      if (e->handedOut) ++info->numinstances;
      if (e->playing) ++info->numplayingevents;
    }
  }
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventProject::getGroup(const char* name, bool, EventGroup** group) {
  if (!name || !group) return FMOD_ERR_INVALID_PARAM;
  ProjectI* p = Proj(this);
  Hold hold(p->system->system.lock);
  if (p->dead) return FMOD_ERR_INVALID_HANDLE;
  // The path is relative to the project, without its name: "sfx/guns", not "game/sfx/guns".
  GroupI* g = FindChildGroup(p->groups, name);
  if (!g) return FMOD_ERR_EVENT_NOTFOUND;
  *group = g;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventProject::getGroupByIndex(int index, bool, EventGroup** group) {
  if (!group) return FMOD_ERR_INVALID_PARAM;
  ProjectI* p = Proj(this);
  Hold hold(p->system->system.lock);
  if (p->dead) return FMOD_ERR_INVALID_HANDLE;
  if (index < 0 || index >= static_cast<int>(p->groups.size())) return FMOD_ERR_INVALID_PARAM;
  *group = p->groups[index];
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventProject::getNumGroups(int* count) {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  ProjectI* p = Proj(this);
  Hold hold(p->system->system.lock);
  if (p->dead) return FMOD_ERR_INVALID_HANDLE;
  *count = static_cast<int>(p->groups.size());
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventProject::getEventByProjectIndex(int index, FMOD_EVENT_MODE mode, Event** event) {
  if (!event) return FMOD_ERR_INVALID_PARAM;
  *event = nullptr;
  ProjectI* p = Proj(this);
  Hold hold(p->system->system.lock);
  if (p->dead) return FMOD_ERR_INVALID_HANDLE;
  // The index runs over all events of the project in file order, unlike the index in
  // EventGroup::getEventByIndex, which counts within one group.
  if (index < 0 || index >= static_cast<int>(p->events.size())) return FMOD_ERR_INVALID_PARAM;
  EventDefI* d = p->events[index];
  if (mode & FMOD_EVENT_INFOONLY) {
    *event = d->info;
    return FMOD_OK;
  }
  return Guarded([&] {
    FMOD_RESULT r;
    *event = p->system->NewInstance(d, &r);
    return r;
  });
}

FMOD_RESULT FMOD::EventProject::getNumEvents(int* count) {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  ProjectI* p = Proj(this);
  Hold hold(p->system->system.lock);
  if (p->dead) return FMOD_ERR_INVALID_HANDLE;
  *count = static_cast<int>(p->events.size());
  return FMOD_OK;
}

// ---- EventGroup

#define GROUP_PROLOGUE           \
  GroupI* g = Grp(this);         \
  EventSystemI* es = g->project->system; \
  Hold hold(es->system.lock);    \
  if (g->project->dead) return FMOD_ERR_INVALID_HANDLE

FMOD_RESULT FMOD::EventGroup::getInfo(int* index, char** name) {
  GROUP_PROLOGUE;
  if (index) *index = g->index;
  // The name points into the group's own string and is valid only as long as the group exists; the
  // caller must not write to it or free it.
  if (name) *name = const_cast<char*>(g->name.c_str());
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventGroup::getGroup(const char* name, bool, EventGroup** group) {
  if (!name || !group) return FMOD_ERR_INVALID_PARAM;
  GROUP_PROLOGUE;
  GroupI* found = FindChildGroup(g->groups, name);
  if (!found) return FMOD_ERR_EVENT_NOTFOUND;
  *group = found;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventGroup::getGroupByIndex(int index, bool, EventGroup** group) {
  if (!group) return FMOD_ERR_INVALID_PARAM;
  GROUP_PROLOGUE;
  if (index < 0 || index >= static_cast<int>(g->groups.size())) return FMOD_ERR_INVALID_PARAM;
  *group = g->groups[index];
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventGroup::getNumGroups(int* count) {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  GROUP_PROLOGUE;
  *count = static_cast<int>(g->groups.size());
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventGroup::getParentGroup(EventGroup** group) {
  if (!group) return FMOD_ERR_INVALID_PARAM;
  GROUP_PROLOGUE;
  *group = g->parent;
  // A top-level group writes null and answers not found, so the caller can tell it from an error
  // in the arguments.
  return g->parent ? FMOD_OK : FMOD_ERR_EVENT_NOTFOUND;
}

FMOD_RESULT FMOD::EventGroup::getParentProject(EventProject** project) {
  if (!project) return FMOD_ERR_INVALID_PARAM;
  GROUP_PROLOGUE;
  *project = g->project;
  return FMOD_OK;
}

// Without the info flag each call takes an instance, which stays in use until freeEventData gives
// it back. Repeated calls therefore reach the instance limit and fail with FMOD_ERR_EVENT_FAILED.
FMOD_RESULT FMOD::EventGroup::getEvent(const char* name, FMOD_EVENT_MODE mode, Event** event) {
  if (!name || !event) return FMOD_ERR_INVALID_PARAM;
  *event = nullptr;
  GROUP_PROLOGUE;
  for (EventDefI* d : g->events) {
    if (d->data.name != name) continue;
    if (mode & FMOD_EVENT_INFOONLY) {
      *event = d->info;
      return FMOD_OK;
    }
    return Guarded([&] {
      FMOD_RESULT r;
      *event = es->NewInstance(d, &r);
      return r;
    });
  }
  return FMOD_ERR_EVENT_NOTFOUND;
}

FMOD_RESULT FMOD::EventGroup::getEventByIndex(int index, FMOD_EVENT_MODE mode, Event** event) {
  if (!event) return FMOD_ERR_INVALID_PARAM;
  *event = nullptr;
  GROUP_PROLOGUE;
  if (index < 0 || index >= static_cast<int>(g->events.size())) return FMOD_ERR_INVALID_PARAM;
  EventDefI* d = g->events[index];
  if (mode & FMOD_EVENT_INFOONLY) {
    *event = d->info;
    return FMOD_OK;
  }
  return Guarded([&] {
    FMOD_RESULT r;
    *event = es->NewInstance(d, &r);
    return r;
  });
}

FMOD_RESULT FMOD::EventGroup::getNumEvents(int* count) {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  GROUP_PROLOGUE;
  *count = static_cast<int>(g->events.size());
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventGroup::getProperty(const char* name, void* value) {
  GROUP_PROLOGUE;
  return FindProperty(g->properties, name, value);
}

// Loads the banks used by this group's own events, not by its subgroups, so a later start need not
// read the disk. It stops at the first bank that fails; those loaded before it stay cached.
FMOD_RESULT FMOD::EventGroup::loadEventData(int, FMOD_EVENT_MODE) {
  GROUP_PROLOGUE;
  return Guarded([&] {
    for (EventDefI* d : g->events) {
      if (d->data.bank < 0) continue;
      if (!es->Bank(g->project->banks[d->data.bank].name)) return FMOD_ERR_FILE_NOTFOUND;
    }
    return FMOD_OK;
  });
}

// Gives back one instance, or all of the group's when event is null. The banks stay loaded;
// unloadFSB is what drops them.
FMOD_RESULT FMOD::EventGroup::freeEventData(Event* event, bool) {
  GROUP_PROLOGUE;
  if (event) {
    EventI* e = Ev(event);
    if (e->dead) return FMOD_ERR_INVALID_HANDLE;
    if (e->def->group != g) return FMOD_ERR_INVALID_PARAM;
    // Info objects are not handed out as instances, and a second free of the same one has nothing
    // to do, so both count as success.
    if (e->infoOnly || !e->handedOut) return FMOD_OK;
    es->system.WaitForDelivery(hold, e);
    es->ReleaseInstance(e);
    return FMOD_OK;
  }
  es->system.WaitForDelivery(hold, nullptr);
  for (EventDefI* d : g->events)
    for (EventI* e : d->instances)
      if (e->handedOut) es->ReleaseInstance(e);
  return FMOD_OK;
}

#undef GROUP_PROLOGUE

// ---- EventCategory

#define CATEGORY_PROLOGUE \
  CategoryI* c = Cat(this); \
  EventSystemI* es = c->system; \
  Hold hold(es->system.lock)

FMOD_RESULT FMOD::EventCategory::getInfo(int* index, char** name) {
  CATEGORY_PROLOGUE;
  // This is the index for EventSystem::getCategoryByIndex. It is not the position among the
  // parent's children that the method of the same name on a category takes.
  if (index) *index = c->index;
  if (name) *name = const_cast<char*>(c->name.c_str());
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventCategory::getCategory(const char* name, EventCategory** category) {
  if (!name || !category) return FMOD_ERR_INVALID_PARAM;
  CATEGORY_PROLOGUE;
  // Compares the names of direct children only; a path such as "music/battle" does not match here.
  for (CategoryI* child : c->children) {
    if (child->name == name) {
      *category = child;
      return FMOD_OK;
    }
  }
  return FMOD_ERR_EVENT_NOTFOUND;
}

FMOD_RESULT FMOD::EventCategory::getCategoryByIndex(int index, EventCategory** category) {
  if (!category) return FMOD_ERR_INVALID_PARAM;
  CATEGORY_PROLOGUE;
  if (index < 0 || index >= static_cast<int>(c->children.size())) return FMOD_ERR_INVALID_PARAM;
  *category = c->children[index];
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventCategory::getNumCategories(int* count) {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  CATEGORY_PROLOGUE;
  *count = static_cast<int>(c->children.size());
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventCategory::getParentCategory(EventCategory** category) {
  if (!category) return FMOD_ERR_INVALID_PARAM;
  CATEGORY_PROLOGUE;
  *category = c->parent;
  return c->parent ? FMOD_OK : FMOD_ERR_EVENT_NOTFOUND;
}

// Covers subcategories and every loaded project, since projects share the category tree.
FMOD_RESULT FMOD::EventCategory::stopAllEvents() {
  CATEGORY_PROLOGUE;
  for (ProjectI* p : es->projects)
    for (EventDefI* d : p->events)
      if (InCategory(d->category, c))
        for (EventI* e : d->instances) es->Stop(e);
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventCategory::setVolume(float volume) {
  // Written as a negated test so that NaN is refused together with negative values. There is no
  // upper limit.
  if (!(volume >= 0)) return FMOD_ERR_INVALID_PARAM;
  CATEGORY_PROLOGUE;
  c->volume = volume;
  c->group->volume = volume;
  // The gain on the group's head is what scales the sound; the other two copies must be kept equal
  // to it.
  c->group->head->gain = volume;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventCategory::getVolume(float* volume) {
  if (!volume) return FMOD_ERR_INVALID_PARAM;
  CATEGORY_PROLOGUE;
  *volume = c->volume;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventCategory::setPaused(bool paused) {
  CATEGORY_PROLOGUE;
  // Only the flag is set. Render looks it up through CategoryPaused, so the events keep their own
  // pause state and their place in the sample.
  c->paused = paused;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventCategory::getPaused(bool* paused) {
  if (!paused) return FMOD_ERR_INVALID_PARAM;
  CATEGORY_PROLOGUE;
  *paused = c->paused;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventCategory::getChannelGroup(ChannelGroup** group) {
  if (!group) return FMOD_ERR_INVALID_PARAM;
  CATEGORY_PROLOGUE;
  *group = c->group;
  return FMOD_OK;
}

#undef CATEGORY_PROLOGUE

// ---- Event

#define EVENT_PROLOGUE          \
  EventI* e = Ev(this);         \
  Hold hold(LockOf(e));         \
  if (!Alive(e)) return FMOD_ERR_INVALID_HANDLE

// For calls that need a real instance: adds the refusal of info objects to the checks of
// EVENT_PROLOGUE, which also declares e and holds the lock.
#define PLAYABLE_PROLOGUE \
  EVENT_PROLOGUE;         \
  if (e->infoOnly) return FMOD_ERR_EVENT_INFOONLY

FMOD_RESULT FMOD::Event::start() {
  PLAYABLE_PROLOGUE;
  return Guarded([&] { return e->owner->Start(e); });
}

// The flag is ignored: the event ends at once in either case.
FMOD_RESULT FMOD::Event::stop(bool) {
  PLAYABLE_PROLOGUE;
  e->owner->Stop(e);
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::setPaused(bool paused) {
  PLAYABLE_PROLOGUE;
  // A paused event still counts as playing in getState and getInfo; Render just stops advancing
  // it.
  e->paused = paused;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::getPaused(bool* paused) {
  if (!paused) return FMOD_ERR_INVALID_PARAM;
  EVENT_PROLOGUE;
  *paused = e->paused;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::setVolume(float volume) {
  if (!(volume >= 0)) return FMOD_ERR_INVALID_PARAM;
  PLAYABLE_PROLOGUE;
  // Separate from the volume property: Render multiplies the two, and getVolume reports only this
  // one.
  e->userVolume = volume;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::getVolume(float* volume) {
  if (!volume) return FMOD_ERR_INVALID_PARAM;
  EVENT_PROLOGUE;
  *volume = e->userVolume;
  return FMOD_OK;
}

// Unit 0 is a plain ratio; the others are steps that double the pitch after 1, 12 or 6 of them. In
// unit 2 a pitch of 12 gives 2 and -12 gives 0.5.
FMOD_RESULT FMOD::Event::setPitch(float pitch, int unit) {
  double ratio;
  switch (unit) {
    case 0: ratio = pitch; break;
    case 1: ratio = std::exp2(pitch); break;
    case 2: ratio = std::exp2(pitch / 12.0); break;
    case 3: ratio = std::exp2(pitch / 6.0); break;
    default: return FMOD_ERR_INVALID_PARAM;
  }
  // Refuses zero, negative values and NaN, and anything more than four octaves up.
  if (!(ratio > 0) || ratio > 16) return FMOD_ERR_INVALID_PARAM;
  PLAYABLE_PROLOGUE;
  e->pitchRatio = static_cast<float>(ratio);
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::getPitch(float* pitch) {
  if (!pitch) return FMOD_ERR_INVALID_PARAM;
  EVENT_PROLOGUE;
  *pitch = e->pitchRatio;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::setMute(bool mute) {
  PLAYABLE_PROLOGUE;
  e->muted = mute;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::getMute(bool* mute) {
  if (!mute) return FMOD_ERR_INVALID_PARAM;
  EVENT_PROLOGUE;
  *mute = e->muted;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity,
                                         const FMOD_VECTOR*) {
  PLAYABLE_PROLOGUE;
  if (position) e->position = *position;
  if (velocity) e->velocity = *velocity;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::get3DAttributes(FMOD_VECTOR* position, FMOD_VECTOR* velocity) {
  EVENT_PROLOGUE;
  if (position) *position = e->position;
  if (velocity) *velocity = e->velocity;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::getState(FMOD_EVENT_STATE* state) {
  if (!state) return FMOD_ERR_INVALID_PARAM;
  EVENT_PROLOGUE;
  if (e->infoOnly) {
    *state = FMOD_EVENT_STATE_INFOONLY;
  } else {
    *state = FMOD_EVENT_STATE_READY | (e->playing ? FMOD_EVENT_STATE_PLAYING : 0);
  }
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::getInfo(int* index, char** name, FMOD_EVENT_INFO* info) {
  EVENT_PROLOGUE;
  EventDefI* d = e->def;
  if (index) *index = d->groupIndex;
  if (name) *name = const_cast<char*>(d->data.name.c_str());
  if (!info) return FMOD_OK;
  const SampleData* s = e->sample;
  info->memoryused = 0;
  // The cursor counts source frames, so dividing by the sample's own rate gives milliseconds:
  // 22050 at 44100 Hz is 500. Before the first start there is no sample, and position and length
  // are zero.
  info->positionms = s ? static_cast<int>(e->cursor * 1000.0 / s->rate) : 0;
  info->lengthms = s ? static_cast<int>(static_cast<double>(s->frames) * 1000.0 / s->rate) : 0;
  info->channelsplaying = e->playing ? 1 : 0;
  info->instancesactive = 0;
  // Counts playing instances of the whole event, not just this one.
  for (EventI* i : d->instances)
    if (i->handedOut && i->playing) ++info->instancesactive;
  // maxwavebanks works both ways: on entry it is the room in the caller's array, on return the
  // number of banks the event uses. It must be read before it is overwritten below.
  int room = info->wavebankinfo ? info->maxwavebanks : 0;
  int count = d->data.bank >= 0 ? 1 : 0;
  if (count && room > 0) {
    FMOD_EVENT_WAVEBANKINFO& w = info->wavebankinfo[0];
    const BankRefData& b = d->project->banks[d->data.bank];
    std::memset(&w, 0, sizeof w);
    std::snprintf(w.name, sizeof w.name, "%s", b.name.c_str());
    w.streamed = b.streamed ? 1 : 0;
    for (const BankEntry& entry : e->owner->banks)
      if (entry.name == b.name) w.loaded = 1;
  }
  info->maxwavebanks = count;
  info->projectid = d->project->id;
  info->systemid = d->systemId;
  // Distance gain only; volume, mute and pause are not part of it.
  info->audibility = e->owner->Gain3D(e);
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::getParameter(const char* name, EventParameter** parameter) {
  if (!name || !parameter) return FMOD_ERR_INVALID_PARAM;
  EVENT_PROLOGUE;
  for (size_t i = 0; i < e->parameters.size(); ++i) {
    // The instance's parameters and the authored ones run in parallel, so the same index serves
    // both.
    if (e->def->data.parameters[i].name == name) {
      *parameter = &e->parameters[i];
      return FMOD_OK;
    }
  }
  return FMOD_ERR_EVENT_NOTFOUND;
}

FMOD_RESULT FMOD::Event::getParameterByIndex(int index, EventParameter** parameter) {
  if (!parameter) return FMOD_ERR_INVALID_PARAM;
  EVENT_PROLOGUE;
  if (index < 0 || index >= static_cast<int>(e->parameters.size())) return FMOD_ERR_INVALID_PARAM;
  *parameter = &e->parameters[index];
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::getNumParameters(int* count) {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  EVENT_PROLOGUE;
  *count = static_cast<int>(e->parameters.size());
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::getProperty(const char* name, void* value, bool) {
  EVENT_PROLOGUE;
  // Properties belong to the definition, so all instances of an event give the same answer.
  return FindProperty(e->def->data.properties, name, value);
}

FMOD_RESULT FMOD::Event::getPropertyByIndex(int index, void* value, bool this_instance) {
  if (!value) return FMOD_ERR_INVALID_PARAM;
  EVENT_PROLOGUE;
  const EventData& d = e->def->data;
  // Matters for volume and pitch only, which each instance holds itself; the other values come
  // from the shared definition.
  const EventI* from = this_instance ? e : e->def->info;
  switch (index) {
    case FMOD_EVENTPROPERTY_NAME: {
      const char* text = d.name.c_str();
      std::memcpy(value, &text, sizeof text);
      return FMOD_OK;
    }
    case FMOD_EVENTPROPERTY_VOLUME: std::memcpy(value, &from->volumeProperty, sizeof(float)); return FMOD_OK;
    case FMOD_EVENTPROPERTY_PITCH: std::memcpy(value, &from->pitchProperty, sizeof(float)); return FMOD_OK;
    case FMOD_EVENTPROPERTY_3D_MINDISTANCE: std::memcpy(value, &d.minDistance, sizeof(float)); return FMOD_OK;
    case FMOD_EVENTPROPERTY_3D_MAXDISTANCE: std::memcpy(value, &d.maxDistance, sizeof(float)); return FMOD_OK;
    case FMOD_EVENTPROPERTY_PRIORITY: std::memcpy(value, &d.property14, sizeof(int32_t)); return FMOD_OK;
    case FMOD_EVENTPROPERTY_ONESHOT: std::memcpy(value, &d.property35, sizeof(int32_t)); return FMOD_OK;
    default: break;
  }
  // User properties follow the built-in ones: the base plus 2 is the third property in the list.
  if (index >= FMOD_EVENTPROPERTY_USER_BASE &&
      index - FMOD_EVENTPROPERTY_USER_BASE < static_cast<int>(d.properties.size())) {
    WriteProperty(d.properties[index - FMOD_EVENTPROPERTY_USER_BASE], value);
    return FMOD_OK;
  }
  return FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT FMOD::Event::setPropertyByIndex(int index, void* value, bool this_instance) {
  if (!value) return FMOD_ERR_INVALID_PARAM;
  EVENT_PROLOGUE;
  // Without this_instance the value goes to the info object: instances handed out later start with
  // it, while those already out keep theirs.
  EventI* to = this_instance ? e : e->def->info;
  float v;
  // Read before the index is looked at, so value must point to at least a float's size of memory
  // for any index.
  std::memcpy(&v, value, sizeof v);
  if (index == FMOD_EVENTPROPERTY_VOLUME) {
    if (!(v >= 0)) return FMOD_ERR_INVALID_PARAM;
    to->volumeProperty = v;
    return FMOD_OK;
  }
  if (index == FMOD_EVENTPROPERTY_PITCH) {
    if (!(v > 0) || v > 16) return FMOD_ERR_INVALID_PARAM;
    to->pitchProperty = v;
    return FMOD_OK;
  }
  return FMOD_ERR_UNSUPPORTED;
}

FMOD_RESULT FMOD::Event::setCallback(FMOD_EVENT_CALLBACK callback, void* userdata) {
  EVENT_PROLOGUE;
  // Waits for a delivery of this event in progress, so the old callback is not still running with
  // its user data when the new pair is set.
  e->owner->system.WaitForDelivery(hold, e);
  // The wait is given the hold and can let go of the lock, so the event may have been released or
  // unloaded since the prologue checked it.
  if (!Alive(e)) return FMOD_ERR_INVALID_HANDLE;
  e->callback = callback;
  e->userData = userdata;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::getCategory(EventCategory** category) {
  if (!category) return FMOD_ERR_INVALID_PARAM;
  EVENT_PROLOGUE;
  *category = e->def->category;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::getParentGroup(EventGroup** group) {
  if (!group) return FMOD_ERR_INVALID_PARAM;
  EVENT_PROLOGUE;
  *group = e->def->group;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::getChannelGroup(ChannelGroup** group) {
  if (!group) return FMOD_ERR_INVALID_PARAM;
  PLAYABLE_PROLOGUE;
  *group = e->group;
  return FMOD_OK;
}

#undef PLAYABLE_PROLOGUE
#undef EVENT_PROLOGUE

// ---- EventParameter

FMOD_RESULT FMOD::EventParameter::getInfo(int* index, char** name) {
  ParameterI* p = static_cast<ParameterI*>(this);
  // A parameter has no lock or dead flag of its own; both come from the event that owns it.
  Hold hold(LockOf(p->owner));
  if (!Alive(p->owner)) return FMOD_ERR_INVALID_HANDLE;
  if (index) *index = p->index;
  if (name) *name = const_cast<char*>(p->owner->def->data.parameters[p->index].name.c_str());
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventParameter::getRange(float* rangemin, float* rangemax) {
  ParameterI* p = static_cast<ParameterI*>(this);
  Hold hold(LockOf(p->owner));
  if (!Alive(p->owner)) return FMOD_ERR_INVALID_HANDLE;
  const ParameterData& d = p->owner->def->data.parameters[p->index];
  if (rangemin) *rangemin = d.minimum;
  if (rangemax) *rangemax = d.maximum;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventParameter::setValue(float value) {
  // NaN must be refused first, because std::clamp would let it through.
  if (std::isnan(value)) return FMOD_ERR_INVALID_PARAM;
  ParameterI* p = static_cast<ParameterI*>(this);
  Hold hold(LockOf(p->owner));
  if (!Alive(p->owner)) return FMOD_ERR_INVALID_HANDLE;
  const ParameterData& d = p->owner->def->data.parameters[p->index];
  // Values outside the range are pulled to its edge without an error: with a range of 0 to 10,
  // setting 12 stores 10.
  p->value = std::clamp(value, d.minimum, d.maximum);
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventParameter::getValue(float* value) {
  if (!value) return FMOD_ERR_INVALID_PARAM;
  ParameterI* p = static_cast<ParameterI*>(this);
  Hold hold(LockOf(p->owner));
  if (!Alive(p->owner)) return FMOD_ERR_INVALID_HANDLE;
  *value = p->value;
  return FMOD_OK;
}
