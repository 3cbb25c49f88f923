// The low-level half of the kit: the system, the mix graph (channel groups, units,
// connections, voices), sample banks, file access through the callbacks, and the output.
// Not in a unity build: a file-wide using-directive of the kit's namespace.
#include <SDL.h>

#include <algorithm>
#include <utility>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "Platform/Sound/SoundKitLocal.h"

using namespace soundkit;

namespace {

// The pointers behind the public classes are the kit's own derived objects, so a plain static_cast
// gets back to them. Null stays null, and addGroup and disconnectFrom rely on that when they test
// the result after the cast.
DSPI* Unit(FMOD::DSP* d) { return static_cast<DSPI*>(d); }
ConnectionI* Link(FMOD::DSPConnection* c) { return static_cast<ConnectionI*>(c); }
ChannelGroupI* Group(FMOD::ChannelGroup* g) { return static_cast<ChannelGroupI*>(g); }

// True when target is unit or feeds it (directly or further up).
bool Feeds(const DSPI* target, const DSPI* unit) {
  // A unit counts as feeding itself, which is how Connect comes to refuse a link from a unit to
  // itself.
  if (target == unit) return true;
  // The walk follows inputs only and ends because Connect lets no loop into the graph. With A
  // feeding B and B feeding C, Feeds(A, C) goes from C to B to A and returns true.
  for (const ConnectionI* c : unit->inputs)
    if (Feeds(target, c->input)) return true;
  return false;
}

// The default host file access (no callbacks installed): the C library's stdio.
FMOD_RESULT HostOpen(const char* name, int, unsigned int* size, void** handle, void**) {
  // Binary mode keeps the byte count that ftell gives equal to what fread delivers, on platforms
  // that would otherwise translate line ends.
  FILE* f = std::fopen(name, "rb");
  if (!f) return FMOD_ERR_FILE_NOTFOUND;
  // The size is measured by seeking to the end, so the position has to go back to the start before
  // the first read. Each failure closes the file here, since the caller gets no handle to close.
  if (std::fseek(f, 0, SEEK_END) != 0) {
    std::fclose(f);
    return FMOD_ERR_FILE_BAD;
  }
  long n = std::ftell(f);
  // Files over 0x7FFFFFFF bytes are refused, so the size fits the unsigned int it is reported in
  // even where long has 64 bits.
  if (n < 0 || n > 0x7FFFFFFF || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return FMOD_ERR_FILE_BAD;
  }
  *size = static_cast<unsigned int>(n);
  *handle = f;
  return FMOD_OK;
}
FMOD_RESULT HostClose(void* handle, void*) {
  std::fclose(static_cast<FILE*>(handle));
  return FMOD_OK;
}
FMOD_RESULT HostRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*) {
  size_t n = std::fread(buffer, 1, size, static_cast<FILE*>(handle));
  *read = static_cast<unsigned int>(n);
  // A short read is a success with a smaller count, and ReadWhole asks again for the rest. Only
  // getting nothing at all for a non-empty request is an error.
  return n == 0 && size != 0 ? FMOD_ERR_FILE_BAD : FMOD_OK;
}

// SDL calls this on its audio thread whenever the device wants samples. The length is in bytes and
// the samples are interleaved floats: 4096 bytes for a stereo device are 4096 / (4 * 2) = 512
// frames.
void SdlPull(void* user, Uint8* stream, int len) {
  SystemI* s = static_cast<SystemI*>(user);
  float* out = reinterpret_cast<float*>(stream);
  {
    // The inner block ends this hold before Deliver runs. The mutex is recursive, so a hold kept
    // here would survive the unlock that Deliver does around each callback, and callbacks would
    // run with the system locked.
    std::lock_guard<std::recursive_mutex> hold(s->lock);
    int channels = s->deviceChannels > 0 ? s->deviceChannels : 2;
    unsigned int frames = static_cast<unsigned int>(len) / (sizeof(float) * channels);
    s->Mix(frames, out, channels);
  }
  s->Deliver();
}

}  // namespace

namespace soundkit {

SystemI::SystemI() {}

SystemI::~SystemI() {
  // Output stops first: once the device is closed no SdlPull can walk the graph that is taken
  // apart below.
  StopOutput();
  // Feeds still written to lose their system; released ones go with it.
  for (FeedI* feed : KVec<FeedI*>(feeds)) {
    bool gone;
    {
      std::lock_guard<std::mutex> hold(feed->lock);
      gone = feed->writerGone;
      // From here on write answers FMOD_ERR_UNINITIALIZED, and release finds no system and deletes
      // the feed itself.
      feed->system = nullptr;
    }
    // The unit is part of this system's graph, so it goes now even when the feed object lives on
    // for its writer.
    FreeUnit(feed->unit);
    feed->unit = nullptr;
    if (gone) Delete(feed);
  }
  feeds.clear();
  // FreeGroup erases from groups, so the loop runs over a copy of the list.
  for (ChannelGroupI* g : KVec<ChannelGroupI*>(groups)) FreeGroup(g);
}

// Gives the number of lanes in a mixed frame. The capture's layout and the channel count asked of
// the device both follow from it.
int SystemI::SpeakerCount() const {
  switch (speakerMode) {
    case FMOD_SPEAKERMODE_MONO: return 1;
    case FMOD_SPEAKERMODE_QUAD: return 4;
    case FMOD_SPEAKERMODE_SURROUND: return 5;
    case FMOD_SPEAKERMODE_5POINT1: return 6;
    case FMOD_SPEAKERMODE_7POINT1: return 8;
    // Every other mode, stereo included, is mixed as two speakers.
    default: return 2;
  }
}

DSPI* SystemI::NewUnit(const char* name) {
  DSPI* unit = New<DSPI>(this);
  // Each unit gets room for a full chunk on the largest number of channels, whatever it will
  // carry. Process swaps buffers between units and depends on this one common size.
  unit->buffer = static_cast<float*>(Allocate(sizeof(float) * kChunkFrames * kMaxChannels, FMOD_MEMORY_NORMAL));
  // Allocate reports failure by null; it becomes an exception here so that callers can undo their
  // half-made objects in one catch block.
  if (!unit->buffer) {
    Delete(unit);
    throw std::bad_alloc();
  }
  // A name too long for the field is cut and still ends in a zero. Passing it through "%s" keeps a
  // percent sign in it from being read as a format.
  std::snprintf(unit->name, sizeof unit->name, "%s", name);
  return unit;
}

// Cuts the unit out of the graph before freeing it, so no neighbour keeps a link to it. Disconnect
// removes the link from the lists at both ends, which is what makes the two loops end.
void SystemI::FreeUnit(DSPI* unit) {
  // Null is accepted because the error paths of NewGroup and createPcmFeed call this for units
  // that may not have been made yet.
  if (!unit) return;
  while (!unit->inputs.empty()) Disconnect(unit->inputs.back());
  while (!unit->outputs.empty()) Disconnect(unit->outputs.back());
  // This may not be the buffer the unit was created with, since Process trades buffers. Ownership
  // goes with the pointer: a unit frees the one it holds now.
  Free(unit->buffer);
  Delete(unit);
}

ChannelGroupI* SystemI::NewGroup(const char* name) {
  ChannelGroupI* g = New<ChannelGroupI>(this);
  try {
    g->name = name ? name : "";
    g->head = NewUnit("ChannelGroup");
    // Registered last: if the list cannot grow, it holds no pointer to the group that the handler
    // is about to delete.
    groups.push_back(g);
  } catch (...) {
    FreeUnit(g->head);
    Delete(g);
    throw;
  }
  return g;
}

// Frees one group, not its subtree. The group leaves its parent's list, its head takes the graph
// links with it, and only then is the object deleted.
void SystemI::FreeGroup(ChannelGroupI* g) {
  if (g->parent) {
    auto& siblings = g->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), g), siblings.end());
  }
  // The children live on without a parent. Their links into this group's head go with FreeUnit
  // below, so through this group they are no longer heard.
  for (ChannelGroupI* child : g->children) child->parent = nullptr;
  FreeUnit(g->head);
  groups.erase(std::remove(groups.begin(), groups.end(), g), groups.end());
  Delete(g);
}

// Sound flows from input to output. On success the link stands in both units' lists; on any error
// or exception neither list has changed. The caller must hold the system lock.
FMOD_RESULT SystemI::Connect(DSPI* output, DSPI* input, ConnectionI** connection) {
  if (!output || !input) return FMOD_ERR_INVALID_PARAM;
  // One link per pair: a second one would add the same input twice to the sum.
  for (ConnectionI* c : output->inputs)
    if (c->input == input) return FMOD_ERR_DSP_CONNECTION;
  // The new link would make input feed output, so it closes a loop if output already feeds input.
  // With A feeding B, asking for B as an input of A finds A above B and is refused. Process
  // recurses through inputs and needs a graph without loops.
  if (Feeds(output, input)) return FMOD_ERR_DSP_CONNECTION;
  ConnectionI* c = New<ConnectionI>();
  c->input = input;
  c->output = output;
  try {
    // The two lists must agree. If the second push_back throws, the first entry is taken back
    // before the link is deleted.
    output->inputs.push_back(c);
    try {
      input->outputs.push_back(c);
    } catch (...) {
      output->inputs.pop_back();
      throw;
    }
  } catch (...) {
    Delete(c);
    throw;
  }
  // Written on success only; addInput sets its own pointer to null beforehand.
  if (connection) *connection = c;
  return FMOD_OK;
}

void SystemI::Disconnect(ConnectionI* c) {
  // A voice cut from its event's group: the event forgets the link (a fresh instance
  // links its voice again).
  if (c->input->voiceOf && c->input->voiceOf->voiceLink == c) c->input->voiceOf->voiceLink = nullptr;
  // Both ends drop the link before it is deleted. Since this changes the lists, a caller that
  // loops over one of them works on a copy or keeps taking the last entry until none is left.
  auto& ins = c->output->inputs;
  ins.erase(std::remove(ins.begin(), ins.end(), c), ins.end());
  auto& outs = c->input->outputs;
  outs.erase(std::remove(outs.begin(), outs.end(), c), outs.end());
  Delete(c);
}

namespace {

// Unit buffers are planar: channel ch's samples start at ch * kChunkFrames.
inline float* Lane(float* buffer, int ch) { return buffer + ch * kChunkFrames; }
inline const float* Lane(const float* buffer, int ch) { return buffer + ch * kChunkFrames; }

// Zeroes the unit's channels from its current count up to n (the others hold sums).
void Widen(DSPI* unit, int frames, int n) {
  // The channel count only grows here; a request for fewer lanes leaves the sums alone.
  if (n <= unit->channels) return;
  // Lanes hold leftovers from earlier chunks until they are cleared. Going from 2 channels to 6
  // clears lanes 2 to 5, so that AddInput can add to all six.
  for (int ch = unit->channels; ch < n; ++ch) std::memset(Lane(unit->buffer, ch), 0, sizeof(float) * frames);
  unit->channels = n;
}

// out[f] (+)= in[f] * level.
inline void Put(float* __restrict out, const float* __restrict in, float level, int frames, bool add) {
  // The __restrict promise holds because the two lanes come from the buffers of different units:
  // Connect lets no unit be its own input.
  if (add) {
    for (int f = 0; f < frames; ++f) out[f] += in[f] * level;
  } else {
    for (int f = 0; f < frames; ++f) out[f] = in[f] * level;
  }
}

// Adds the input's channels through the connection; into a unit nothing has reached yet
// it writes instead (no clearing first).
void AddInput(DSPI* unit, const ConnectionI* c, int frames) {
  const DSPI* in = c->input;
  const float mix = c->mix;
  if (c->levelsSet) {
    // top is one past the highest speaker that gets anything. With levels on speaker 2 alone it is
    // 3: lanes 0 to 2 come into use, and 0 and 1 are silence unless other inputs have filled them.
    int top = 0;
    for (int s = 0; s < kMaxChannels; ++s)
      for (int ch = 0; ch < in->channels; ++ch)
        if (c->levels[s][ch] != 0) top = s + 1;
    // All levels zero: the unit is left as it was, so it may stay at 0 channels and count as
    // silent further down.
    if (top == 0) return;
    Widen(unit, frames, top);
    for (int s = 0; s < top; ++s) {
      for (int ch = 0; ch < in->channels; ++ch) {
        // The table is indexed by output speaker first, then by input channel. The link's mix
        // scales every entry.
        const float level = c->levels[s][ch] * mix;
        if (level != 0) Put(Lane(unit->buffer, s), Lane(in->buffer, ch), level, frames, true);
      }
    }
    return;
  }
  // Without levels a mono input reaches both front speakers, others go channel to channel.
  const bool mono = in->channels == 1;
  // A mono input goes to both front lanes at the full mix, without any reduction for being heard
  // twice.
  const int n = mono ? 2 : in->channels;
  // Taken before the count is raised below. With 2 lanes in use and an input of 6, lanes 0 and 1
  // are added to and lanes 2 to 5 are overwritten.
  const int fresh = unit->channels;  // channels below this hold sums already
  // Lanes from `fresh` up are written, not added to: no clearing needed.
  if (n > unit->channels) unit->channels = n;
  for (int ch = 0; ch < n; ++ch)
    Put(Lane(unit->buffer, ch), Lane(in->buffer, mono ? 0 : ch), mix, frames, ch < fresh);
}

}  // namespace

// Pulls one chunk through the graph, depth first: the unit's own source, then each input after
// that input has been processed, then the gain. The result is left in the unit's buffer for
// whoever reads it. Frames must not exceed kChunkFrames, the length of a lane.
void SystemI::Process(DSPI* unit, int frames) {
  // A unit can feed several outputs and can be reached again from the voice list in Mix. The stamp
  // makes it render once per chunk; a second render would move a voice or a feed on twice.
  if (unit->stamp == stamp) return;
  unit->stamp = stamp;
  // Only the first `channels` channels of a unit's buffer hold this chunk's samples.
  unit->channels = 0;
  if (unit->voiceOf) events->Render(unit->voiceOf, unit, frames);
  if (unit->feedOf) RenderFeed(unit->feedOf, unit, frames);
  for (ConnectionI* c : unit->inputs) {
    Process(c->input, frames);
    // Tested after Process, not before: an input muted with mix 0 still renders, so the voices and
    // feeds behind it keep advancing.
    if (c->input->channels == 0 || c->mix == 0) continue;
    // A unit fed only by one plain link (no levels, full mix, not mono) from a unit that
    // feeds nothing else takes that unit's samples as they are: the buffers trade places
    // (every unit's buffer has the same size, and the input is not read again this chunk).
    DSPI* in = c->input;
    // The input may have no other output, as that one would find the traded buffer instead of the
    // samples. Mono is left out because AddInput has to spread it over two lanes.
    if (unit->inputs.size() == 1 && !c->levelsSet && c->mix == 1 && in->channels > 1 && in->outputs.size() == 1) {
      std::swap(unit->buffer, in->buffer);
      unit->channels = in->channels;
      continue;
    }
    AddInput(unit, c, frames);
  }
  // Applied after everything has been summed, so a group's volume covers all that is routed into
  // it. A gain of 1, the usual case, costs nothing.
  if (unit->gain != 1) {
    for (int ch = 0; ch < unit->channels; ++ch) {
      float* lane = Lane(unit->buffer, ch);
      for (int f = 0; f < frames; ++f) lane[f] *= unit->gain;
    }
  }
}

// Runs the graph in chunks and hands the master's bus to the capture, the output, or both. The
// caller must hold the system lock. With out null the mix still advances, which is how mixFrames
// uses it.
void SystemI::Mix(unsigned int frames, float* out, int outChannels) {
  int speakers = SpeakerCount();
  while (frames > 0) {
    // A request for two and a half chunks runs as two full ones and a half one.
    int n = static_cast<int>(std::min<unsigned int>(frames, kChunkFrames));
    // The new stamp marks all units as not yet rendered. It has to change before the first Process
    // of the chunk, or the units would keep the previous samples.
    ++stamp;
    Process(master->head, n);
    // Voices routed nowhere still play on (and end).
    for (DSPI* v : voices)
      if (v->voiceOf->playing) Process(v, n);
    const float* bus = master->head->buffer;
    const int busChannels = master->head->channels;
    // Speaker s of the layout: bus lane s (silence past the bus's lanes); mono is the mean
    // of the two front lanes.
    auto sample = [&](int s, int f) -> float {
      if (speakers == 1) {
        // The mean keeps a mono sound at its level: AddInput puts it on both front lanes, and half
        // of their sum is the sound itself.
        if (busChannels >= 2) return 0.5f * (Lane(bus, 0)[f] + Lane(bus, 1)[f]);
        return busChannels == 1 ? Lane(bus, 0)[f] : 0.0f;
      }
      return s < busChannels ? Lane(bus, s)[f] : 0.0f;
    };
    if (capture) {
      // Captured frames are interleaved and appended, one float per speaker. 100 frames of stereo
      // add 200 floats.
      size_t base = captured.size();
      captured.resize(base + static_cast<size_t>(n) * speakers, 0.0f);
      float* dst = captured.data() + base;
      for (int f = 0; f < n; ++f)
        for (int s = 0; s < speakers; ++s) dst[f * speakers + s] = sample(s, f);
    }
    // The device may have another channel count than the speaker layout. Two speakers on a
    // 6-channel device leave channels 2 to 5 silent; six speakers on a 2-channel device play only
    // the first two lanes.
    if (out) {
      for (int f = 0; f < n; ++f)
        for (int s = 0; s < outChannels; ++s) out[f * outChannels + s] = s < speakers ? sample(s, f) : 0.0f;
      out += static_cast<size_t>(n) * outChannels;
    }
    // Advanced after the chunk, so that RenderFeed sees the position of the chunk's first frame
    // while it renders.
    mixedFrames += n;
    frames -= n;
  }
  // Done after the last chunk, when no walk through the graph is under way that could still reach
  // a freed unit.
  FreeReleasedFeeds();
}

void SystemI::RenderFeed(FeedI* feed, DSPI* unit, int frames) {
  // Taken while the system lock is held. The feed's own methods take only this lock, so a writer
  // waits for one copy out of the ring at most, not for a whole mix.
  std::lock_guard<std::mutex> hold(feed->lock);
  const int channels = feed->channels;
  // Set even for an empty ring: the unit then delivers silence on its channels.
  unit->channels = channels;
  const size_t capacity = FMOD::kPcmFeedFrames;
  const int take = static_cast<int>(std::min<size_t>(feed->queued, static_cast<size_t>(frames)));
  for (int f = 0; f < take; ++f) {
    // Ring positions count frames and wrap at the capacity. With the head two frames before the
    // end, f = 3 lands on frame 1.
    const float* frame = feed->ring.data() + ((feed->head + static_cast<size_t>(f)) % capacity) * channels;
    // The ring is interleaved and the unit's buffer planar. Volume is applied here, as frames
    // leave the ring, so a change also reaches frames queued earlier.
    for (int ch = 0; ch < channels; ++ch) Lane(unit->buffer, ch)[f] = frame[ch] * feed->volume;
  }
  for (int ch = 0; ch < channels; ++ch) {
    // When the writer falls behind, the rest of the chunk is silence in place of old samples.
    if (take < frames) std::memset(Lane(unit->buffer, ch) + take, 0, sizeof(float) * (frames - take));
  }
  // A chunk without any queued frame leaves the statistics alone, so the mixed positions speak of
  // real frames only.
  if (take == 0) return;
  feed->head = (feed->head + static_cast<size_t>(take)) % capacity;
  feed->queued -= static_cast<size_t>(take);
  feed->played += static_cast<uint64_t>(take);
  // A negative value means that nothing has been played yet; the first chunk with data sets it for
  // good.
  if (feed->firstMixed < 0) feed->firstMixed = static_cast<int64_t>(mixedFrames);
  // One past the last frame played: 200 frames taken in a chunk that starts at 1000 give 1200.
  feed->lastMixed = static_cast<int64_t>(mixedFrames) + take;
}

// Second half of PcmFeed::release: the writer only marks the feed, and it is taken out of the
// graph and deleted here, under the system lock.
void SystemI::FreeReleasedFeeds() {
  // The index moves on only past feeds that stay. Erasing slides the next feed into the same slot.
  for (size_t i = 0; i < feeds.size();) {
    FeedI* feed = feeds[i];
    bool gone;
    {
      // The block ends this hold before the feed is deleted: the mutex is part of the feed, and
      // destroying a locked mutex is undefined.
      std::lock_guard<std::mutex> hold(feed->lock);
      gone = feed->writerGone;
    }
    if (!gone) {
      ++i;
      continue;
    }
    FreeUnit(feed->unit);
    feeds.erase(feeds.begin() + static_cast<std::ptrdiff_t>(i));
    Delete(feed);
  }
}

// Blocks until no other thread is inside a callback for the event, or, with a null event, until
// the whole delivery is over. The wait unlocks the mutex once, so hold must be the calling
// thread's only hold on it; with a second one the delivering thread could not lock again to
// finish.
void SystemI::WaitForDelivery(std::unique_lock<std::recursive_mutex>& hold, EventI* event) {
  // The delivering thread itself does not wait: called from inside a callback, it would wait for
  // its own end. A null deliveringEvent means that the deliverer is between callbacks and its next
  // event is not known yet.
  while (deliveryRunning && deliveringThread != std::this_thread::get_id() &&
         (event == nullptr || deliveringEvent == event || deliveringEvent == nullptr)) {
    delivered.wait(hold);
  }
}

// Runs the queued event callbacks without the system lock held. Callers must have given up their
// own holds first.
void SystemI::Deliver() {
  std::unique_lock<std::recursive_mutex> hold(lock);
  // One thread delivers at a time, in queue order.
  while (deliveryRunning && deliveringThread != std::this_thread::get_id()) delivered.wait(hold);
  if (deliveryRunning) return;  // a callback that updated: its own delivery goes on
  deliveryRunning = true;
  deliveringThread = std::this_thread::get_id();
  while (!pending.empty()) {
    // The swap leaves pending empty for callbacks that queue more while this batch runs. The outer
    // loop picks those up, so they come after the current batch.
    delivering.swap(pending);
    for (size_t i = 0; i < delivering.size(); ++i) {
      PendingCallback p = delivering[i];
      EventI* e = p.event;
      // Checked anew for each entry and under the lock, since an earlier callback may have ended
      // this event or taken its callback away.
      if (!e || e->dead || (!e->handedOut && !e->infoOnly) || !e->callback) continue;
      // Callback and user data are copied before unlocking, so both belong together even if
      // another thread sets new ones meanwhile.
      FMOD_EVENT_CALLBACK cb = e->callback;
      void* user = e->userData;
      // Set before the lock is given up: WaitForDelivery reads it to see whether the event it
      // cares about is in its callback.
      deliveringEvent = e;
      hold.unlock();
      cb(e, p.type, p.param1, p.param2, user);
      hold.lock();
      deliveringEvent = nullptr;
      // Wakes threads waiting for this one event; they need not sit through the rest of the batch.
      delivered.notify_all();
    }
    delivering.clear();
  }
  deliveryRunning = false;
  deliveringThread = std::thread::id();
  // Wakes those waiting for the whole delivery, among them other threads at the top of Deliver,
  // which then look at the queue themselves.
  delivered.notify_all();
}

// Time in seconds, from the host's clock if one is set. The default is steady_clock, which does
// not jump when the system time is changed.
double SystemI::Now() {
  if (clock) return clock(clockUser);
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

FMOD_RESULT SystemI::StartOutput() {
  // Called without the lock: SDL2 holds its device lock while it calls SdlPull, which
  // takes ours, so ours is never held around a call that takes SDL2's.
  SDL_AudioSpec want{}, have{};
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (output == FMOD_OUTPUTTYPE_NOSOUND) return FMOD_OK;
    want.channels = static_cast<Uint8>(SpeakerCount());
    // The SDL field has 16 bits while setDSPBufferSize allows 65536, which would turn into 0 in
    // the cast. The limit keeps the value in range.
    want.samples = static_cast<Uint16>(std::min(dspBufferLength, 4096u));
  }
  want.freq = kMixRate;
  want.format = AUDIO_F32SYS;
  want.callback = SdlPull;
  want.userdata = this;
  SDL_AudioDeviceID id = 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    // Only the channel count may differ from the request. SDL converts rate and format if the
    // device needs others, so SdlPull can count on floats at kMixRate.
    id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    // SDL counts the starts of a subsystem, so a successful start without a device is given back
    // here, and StopOutput gives back the one that goes with an open device.
    if (id == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // A missing device is not an error for the caller. mixFrames still works then, because it asks
    // only that no device is open.
    if (id == 0) {
      // No device: the mixer runs without output, as with "no sound".
      output = FMOD_OUTPUTTYPE_NOSOUND;
      return FMOD_OK;
    }
    // Both fields are in place before the device is unpaused, so the first SdlPull already splits
    // its buffer by the real channel count.
    device = id;
    deviceChannels = have.channels;
  }
  // The device opened paused: SdlPull runs from here on.
  SDL_PauseAudioDevice(id, 0);
  return FMOD_OK;
}

void SystemI::StopOutput() {
  // Without the lock (see StartOutput); closing waits for a running SdlPull.
  uint32_t id;
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    id = device;
  }
  // Nothing is open, or it was closed before: device goes back to 0 below, so a second call does
  // nothing.
  if (id == 0) return;
  SDL_CloseAudioDevice(id);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  std::lock_guard<std::recursive_mutex> hold(lock);
  device = 0;
}

// Reads a whole file, or a project image in memory, into out. A memoryLength of 0 means that name
// is a file name; any other value means that name points to that many bytes.
FMOD_RESULT SystemI::ReadWhole(const char* name, unsigned int memoryLength, KBytes* out) {
  // Testing fileOpen alone is enough for all three, because setFileSystem accepts either the full
  // set of callbacks or none.
  FMOD_FILE_OPENCALLBACK open = fileOpen ? fileOpen : HostOpen;
  FMOD_FILE_CLOSECALLBACK close = fileOpen ? fileClose : HostClose;
  FMOD_FILE_READCALLBACK read = fileOpen ? fileRead : HostRead;
  // A memory image goes to the open callback in place of a name: only a project image,
  // which starts with "FEV1" and a zero, may (anything else would be read as a name).
  if (memoryLength != 0 && (memoryLength < 5 || std::memcmp(name, "FEV1", 5) != 0)) return FMOD_ERR_FORMAT;
  if (memoryLength != 0 && !fileOpen) {
    // A memory image without callbacks is read in place.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
    out->assign(p, p + memoryLength);
    return FMOD_OK;
  }
  // For a memory image the open callback gets the length along with the data pointer.
  unsigned int size = memoryLength;
  void* handle = nullptr;
  void* user = nullptr;
  FMOD_RESULT r = open(name, 0, &size, &handle, &user);
  if (r != FMOD_OK) return r;
  // The length of an image is known from the caller and wins over whatever the callback put into
  // size.
  if (memoryLength != 0) size = memoryLength;
  try {
    // Growing the buffer can throw after the file was opened, so the handle is closed before the
    // exception goes on.
    out->resize(size);
  } catch (...) {
    close(handle, user);
    throw;
  }
  unsigned int done = 0;
  // The callback may deliver in parts: 10 bytes can come as 6 and then 4. An empty file skips the
  // loop and succeeds with an empty buffer.
  while (done < size) {
    unsigned int got = 0;
    r = read(handle, out->data() + done, size - done, &got, user);
    // A read of 0 bytes would keep this loop going for ever, and a count above what was asked
    // would push done past the size. Both end as FMOD_ERR_FILE_BAD.
    if (r != FMOD_OK || got == 0 || got > size - done) {
      close(handle, user);
      return r != FMOD_OK ? r : FMOD_ERR_FILE_BAD;
    }
    done += got;
  }
  close(handle, user);
  return FMOD_OK;
}

}  // namespace soundkit

// ---- System

FMOD_RESULT FMOD::System::setOutput(FMOD_OUTPUTTYPE output) {
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  // StartOutput goes by this setting when it decides whether to open a device, so it is fixed once
  // the system is initialised.
  if (s->initialised) return FMOD_ERR_INITIALIZED;
  if (output != FMOD_OUTPUTTYPE_AUTODETECT && output != FMOD_OUTPUTTYPE_NOSOUND) return FMOD_ERR_INVALID_PARAM;
  s->output = output;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::getOutput(FMOD_OUTPUTTYPE* output) {
  if (!output) return FMOD_ERR_INVALID_PARAM;
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  *output = s->output;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::setFileSystem(FMOD_FILE_OPENCALLBACK useropen, FMOD_FILE_CLOSECALLBACK userclose,
                                        FMOD_FILE_READCALLBACK userread, FMOD_FILE_SEEKCALLBACK userseek,
                                        int blockalign) {
  // A partial set is refused, since a file opened by the host could not be read or closed by
  // stdio. Passing no callback at all brings the stdio functions back.
  bool some = useropen || userclose || userread || userseek;
  bool all = useropen && userclose && userread && userseek;
  if ((some && !all) || blockalign < 0) return FMOD_ERR_INVALID_PARAM;
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  s->fileOpen = useropen;
  s->fileClose = userclose;
  s->fileRead = userread;
  s->fileSeek = userseek;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::setAdvancedSettings(FMOD_ADVANCEDSETTINGS* settings) {
  if (!settings || settings->cbsize < 4) return FMOD_ERR_INVALID_PARAM;
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  s->advanced = *settings;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::getAdvancedSettings(FMOD_ADVANCEDSETTINGS* settings) {
  if (!settings) return FMOD_ERR_INVALID_PARAM;
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  *settings = s->advanced;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::getDriverCaps(int id, FMOD_CAPS* caps, int* minfrequency, int* maxfrequency,
                                        FMOD_SPEAKERMODE* controlpanelspeakermode) {
  if (id != 0) return FMOD_ERR_INVALID_PARAM;
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  if (caps) *caps = 0;
  // The mixer runs at one rate, so minimum and maximum are the same.
  if (minfrequency) *minfrequency = kMixRate;
  if (maxfrequency) *maxfrequency = kMixRate;
  if (controlpanelspeakermode) *controlpanelspeakermode = s->deviceMode;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::setSpeakerMode(FMOD_SPEAKERMODE mode) {
  if (mode < FMOD_SPEAKERMODE_MONO || mode > FMOD_SPEAKERMODE_PROLOGIC) return FMOD_ERR_INVALID_PARAM;
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  if (mode != s->speakerMode) {
    // The capture holds frames of one layout only.
    s->captured.clear();
    s->captureRead = 0;
  }
  // An open device keeps the channel count it was opened with; Mix fits the new layout to it by
  // dropping lanes or adding silence.
  s->speakerMode = mode;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::getSpeakerMode(FMOD_SPEAKERMODE* mode) {
  if (!mode) return FMOD_ERR_INVALID_PARAM;
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  *mode = s->speakerMode;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::setDSPBufferSize(unsigned int bufferlength, int numbuffers) {
  if (bufferlength < 64 || bufferlength > 65536 || numbuffers < 2) return FMOD_ERR_INVALID_PARAM;
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  if (s->initialised) return FMOD_ERR_INITIALIZED;
  s->dspBufferLength = bufferlength;
  s->dspBufferCount = numbuffers;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::getDSPBufferSize(unsigned int* bufferlength, int* numbuffers) {
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  if (bufferlength) *bufferlength = s->dspBufferLength;
  if (numbuffers) *numbuffers = s->dspBufferCount;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::setStreamBufferSize(unsigned int filebuffersize, FMOD_TIMEUNIT unit) {
  if (unit != FMOD_TIMEUNIT_MS && unit != FMOD_TIMEUNIT_RAWBYTES) return FMOD_ERR_INVALID_PARAM;
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  s->streamBufferSize = filebuffersize;
  s->streamBufferUnit = unit;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::getStreamBufferSize(unsigned int* filebuffersize, FMOD_TIMEUNIT* unit) {
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  if (filebuffersize) *filebuffersize = s->streamBufferSize;
  if (unit) *unit = s->streamBufferUnit;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::getMasterChannelGroup(ChannelGroup** group) {
  if (!group) return FMOD_ERR_INVALID_PARAM;
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  *group = s->master;
  // Before there is a master the caller gets null along with the error.
  return s->master ? FMOD_OK : FMOD_ERR_UNINITIALIZED;
}

FMOD_RESULT FMOD::System::createChannelGroup(const char* name, ChannelGroup** group) {
  if (!group) return FMOD_ERR_INVALID_PARAM;
  *group = nullptr;
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  // The new group has no parent and no link yet. It is heard once addGroup or a DSP link leads it
  // to the master.
  return Guarded([&] {
    *group = s->NewGroup(name);
    return FMOD_OK;
  });
}

FMOD_RESULT FMOD::System::getOutputHandle(void** handle) {
  if (!handle) return FMOD_ERR_INVALID_PARAM;
  SystemI* s = Sys(this);
  // The handle is a pointer to the system's own device id, not the id itself. It points into the
  // system and reads 0 after the output has stopped.
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  *handle = s->device ? &s->device : nullptr;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::getSoftwareFormat(int* samplerate, int* format, int* numoutputchannels,
                                            int* maxinputchannels, int* resamplemethod, int* bits) {
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  if (samplerate) *samplerate = kMixRate;
  if (format) *format = 5;
  // Follows the speaker mode, which may differ from the channel count of the open device.
  if (numoutputchannels) *numoutputchannels = s->SpeakerCount();
  if (maxinputchannels) *maxinputchannels = kMaxChannels;
  if (resamplemethod) *resamplemethod = 1;
  if (bits) *bits = 32;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                      Sound** sound) {
  if (!name_or_data || !sound) return FMOD_ERR_INVALID_PARAM;
  *sound = nullptr;
  unsigned int length = 0;
  if (mode & FMOD_OPENMEMORY) {
    // Data in memory carries no end mark, so its length has to come from exinfo.
    if (!exinfo || exinfo->length == 0) return FMOD_ERR_INVALID_PARAM;
    length = exinfo->length;
  }
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  return Guarded([&] {
    SoundI* made = New<SoundI>();
    made->system = s;
    FMOD_RESULT r;
    if (mode & FMOD_OPENMEMORY) {
      // A memory image is the caller's: it is copied, never read through the callbacks.
      const unsigned char* p = reinterpret_cast<const unsigned char*>(name_or_data);
      made->image.assign(p, p + length);
      r = FMOD_OK;
    } else {
      r = s->ReadWhole(name_or_data, 0, &made->image);
    }
    // Parsed only after a good read, so a file error keeps its own code and FMOD_ERR_FORMAT means
    // that the bytes were there but did not parse.
    if (r == FMOD_OK && !ReadSampleBank(made->image.data(), made->image.size(), &made->samples)) r = FMOD_ERR_FORMAT;
    if (r != FMOD_OK) {
      Delete(made);
      return r;
    }
    *sound = made;
    return FMOD_OK;
  });
}

FMOD_RESULT FMOD::System::setMixClock(double (*now)(void* user), void* user) {
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  s->clock = now;
  s->clockUser = user;
  // The last time and the frame debt belong to the old clock, whose readings cannot be compared
  // with those of the new one.
  s->lastTime = -1;
  s->frameDebt = 0;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::setCaptureEnabled(bool enabled) {
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  s->capture = enabled;
  if (!enabled) {
    s->captured.clear();
    s->captureRead = 0;
  }
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::readCapture(float* out, unsigned int maxframes, unsigned int* frames) {
  if (!frames || (!out && maxframes)) return FMOD_ERR_INVALID_PARAM;
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  // captureRead counts floats, not frames. With stereo, 1000 floats captured and 200 read, 400
  // frames are available; asking for 256 moves captureRead to 712. Whole frames are taken each
  // time, so the position stays on a frame boundary.
  size_t channels = s->SpeakerCount();
  size_t available = (s->captured.size() - s->captureRead) / channels;
  size_t n = std::min<size_t>(available, maxframes);
  std::copy_n(s->captured.data() + s->captureRead, n * channels, out);
  s->captureRead += n * channels;
  // Once all is read the buffer starts again from zero. Until then the part already read stays in
  // front, and new frames are appended behind it.
  if (s->captureRead == s->captured.size()) {
    s->captured.clear();
    s->captureRead = 0;
  }
  *frames = static_cast<unsigned int>(n);
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::mixFrames(unsigned int frames) {
  SystemI* s = Sys(this);
  FMOD_RESULT r;
  {
    std::lock_guard<std::recursive_mutex> hold(s->lock);
    if (!s->initialised) return FMOD_ERR_UNINITIALIZED;
    // With a device open, SdlPull drives the mix. Frames mixed by hand would be missing from what
    // the device plays.
    if (s->device) return FMOD_ERR_UNSUPPORTED;
    r = Guarded([&] {
      s->Mix(frames, nullptr, 0);
      return FMOD_OK;
    });
  }
  // Called after the block has given up the lock, as Deliver needs, and also when the mix failed.
  s->Deliver();
  return r;
}

FMOD_RESULT FMOD::System::getMixedFrames(uint64_t* frames) {
  if (!frames) return FMOD_ERR_INVALID_PARAM;
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  *frames = s->mixedFrames;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::createPcmFeed(int channels, PcmFeed** feed) {
  if (!feed) return FMOD_ERR_INVALID_PARAM;
  *feed = nullptr;
  if (channels < 1 || channels > 2) return FMOD_ERR_INVALID_PARAM;
  SystemI* s = Sys(this);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  if (!s->initialised || !s->master) return FMOD_ERR_UNINITIALIZED;
  return Guarded([&] {
    FeedI* f = New<FeedI>();
    try {
      f->ring.assign(static_cast<size_t>(FMOD::kPcmFeedFrames) * static_cast<size_t>(channels), 0.0f);
      f->unit = s->NewUnit("PcmFeed");
      f->unit->feedOf = f;
      f->channels = channels;
      f->system = s;
      ConnectionI* link = nullptr;
      const FMOD_RESULT r = s->Connect(s->master->head, f->unit, &link);
      // A fresh unit can neither be linked already nor close a loop, so no error is expected.
      // Throwing sends one through the same cleanup as a failed allocation.
      if (r != FMOD_OK) throw std::bad_alloc();
      // Listed last, so the handler below deletes a feed that the system does not know about.
      s->feeds.push_back(f);
    } catch (...) {
      s->FreeUnit(f->unit);
      Delete(f);
      throw;
    }
    *feed = f;
    return FMOD_OK;
  });
}

// ---- PcmFeed

FMOD_RESULT FMOD::PcmFeed::write(const float* frames, unsigned int count, unsigned int* taken) {
  FeedI* f = static_cast<FeedI*>(this);
  if (taken) *taken = 0;
  if (!frames && count) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::mutex> hold(f->lock);
  if (!f->system || f->writerGone) return FMOD_ERR_UNINITIALIZED;
  const size_t capacity = FMOD::kPcmFeedFrames;
  // Takes what fits and leaves the rest to the caller: with 100 free frames in the ring, a write
  // of 256 takes 100 and reports that in taken.
  const size_t n = std::min<size_t>(count, capacity - f->queued);
  const size_t channels = static_cast<size_t>(f->channels);
  for (size_t i = 0; i < n; ++i) {
    // The write position is not stored; it is head plus queued, wrapped. It meets the head again
    // only when the ring is full, and n stops short of that.
    float* slot = f->ring.data() + ((f->head + f->queued + i) % capacity) * channels;
    for (size_t ch = 0; ch < channels; ++ch) slot[ch] = frames[i * channels + ch];
  }
  f->queued += n;
  f->written += n;
  if (taken) *taken = static_cast<unsigned int>(n);
  return FMOD_OK;
}

FMOD_RESULT FMOD::PcmFeed::clear() {
  FeedI* f = static_cast<FeedI*>(this);
  std::lock_guard<std::mutex> hold(f->lock);
  // Drops what is queued without moving the head; the next write begins there. Dropped frames stay
  // counted as written but not as played.
  f->queued = 0;
  return FMOD_OK;
}

FMOD_RESULT FMOD::PcmFeed::setVolume(float volume) {
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (!(volume >= 0.0f && volume <= 1.0f)) return FMOD_ERR_INVALID_PARAM;
  FeedI* f = static_cast<FeedI*>(this);
  std::lock_guard<std::mutex> hold(f->lock);
  f->volume = volume;
  return FMOD_OK;
}

FMOD_RESULT FMOD::PcmFeed::getStats(PcmFeedStats* stats) {
  if (!stats) return FMOD_ERR_INVALID_PARAM;
  FeedI* f = static_cast<FeedI*>(this);
  std::lock_guard<std::mutex> hold(f->lock);
  *stats = PcmFeedStats{f->written, f->played, f->firstMixed, f->lastMixed};
  return FMOD_OK;
}

FMOD_RESULT FMOD::PcmFeed::release() {
  FeedI* f = static_cast<FeedI*>(this);
  bool orphan;
  {
    std::lock_guard<std::mutex> hold(f->lock);
    orphan = f->system == nullptr;
    f->writerGone = true;
    // With the queue empty, the mix that finally frees the feed gets only silence from it.
    f->queued = 0;
  }
  // Without a system nobody else holds it; with one, its next mix frees it.
  if (orphan) Delete(f);
  return FMOD_OK;
}

// ---- Sound

FMOD_RESULT FMOD::Sound::release() {
  SoundI* s = static_cast<SoundI*>(this);
  SystemI* sys = s->system;
  std::lock_guard<std::recursive_mutex> hold(sys->lock);
  if (sys->events) {
    // A bank still preloaded under a name stays until it is unloaded by name.
    for (BankEntry& b : sys->events->banks)
      if (b.sound == s) return FMOD_ERR_INVALID_PARAM;
  }
  Delete(s);
  return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getNumSubSounds(int* count) {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  SoundI* s = static_cast<SoundI*>(this);
  std::lock_guard<std::recursive_mutex> hold(s->system->lock);
  *count = static_cast<int>(s->samples.size());
  return FMOD_OK;
}

// ---- Channel

FMOD_RESULT FMOD::Channel::setSpeakerLevels(int speaker, float* levels, int numlevels) {
  ChannelI* c = static_cast<ChannelI*>(this);
  EventI* e = c->event;
  std::lock_guard<std::recursive_mutex> hold(e->owner->system.lock);
  // The channel object is part of its event, so the handle is good for as long as the event is.
  if (e->dead || !e->handedOut) return FMOD_ERR_INVALID_HANDLE;
  if (!e->voiceLink) return FMOD_ERR_DSP_CONNECTION;
  // setLevels takes the system lock again, which works because the mutex is recursive.
  return e->voiceLink->setLevels(speaker, levels, numlevels);
}

FMOD_RESULT FMOD::Channel::getSpeakerLevels(int speaker, float* levels, int numlevels) {
  ChannelI* c = static_cast<ChannelI*>(this);
  EventI* e = c->event;
  std::lock_guard<std::recursive_mutex> hold(e->owner->system.lock);
  if (e->dead || !e->handedOut) return FMOD_ERR_INVALID_HANDLE;
  if (!e->voiceLink) return FMOD_ERR_DSP_CONNECTION;
  return e->voiceLink->getLevels(speaker, levels, numlevels);
}

// ---- ChannelGroup

FMOD_RESULT FMOD::ChannelGroup::release() {
  ChannelGroupI* g = Group(this);
  SystemI* s = g->system;
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  // The master and the groups that belong to events are not the caller's to free; the system and
  // the events still use them.
  if (g == s->master || g->eventOf) return FMOD_ERR_INVALID_PARAM;
  s->FreeGroup(g);
  return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::addGroup(ChannelGroup* group) {
  ChannelGroupI* g = Group(this);
  ChannelGroupI* child = Group(group);
  if (!child || child == g) return FMOD_ERR_INVALID_PARAM;
  SystemI* s = g->system;
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  return Guarded([&] {
    // A group has one parent: adding it elsewhere moves it.
    if (child->parent) {
      // Only the link to the old parent's head is cut; other links made through the DSP calls
      // stay. Disconnect edits the list, hence the copy.
      for (ConnectionI* c : KVec<ConnectionI*>(child->head->outputs))
        if (c->output == child->parent->head) s->Disconnect(c);
      auto& siblings = child->parent->children;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
      child->parent = nullptr;
    }
    // Refused if the child already has g somewhere below it, since that would close a loop. Adding
    // a child to its present parent works: the old link was cut above, so it is not met here as a
    // duplicate.
    FMOD_RESULT r = s->Connect(g->head, child->head, nullptr);
    if (r != FMOD_OK) return r;
    // The tree lists change only once the graph link stands, so they do not name a child that is
    // not connected.
    g->children.push_back(child);
    child->parent = g;
    return FMOD_OK;
  });
}

FMOD_RESULT FMOD::ChannelGroup::getNumGroups(int* count) {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  ChannelGroupI* g = Group(this);
  std::lock_guard<std::recursive_mutex> hold(g->system->lock);
  *count = static_cast<int>(g->children.size());
  return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getGroup(int index, ChannelGroup** group) {
  if (!group) return FMOD_ERR_INVALID_PARAM;
  ChannelGroupI* g = Group(this);
  std::lock_guard<std::recursive_mutex> hold(g->system->lock);
  if (index < 0 || index >= static_cast<int>(g->children.size())) return FMOD_ERR_INVALID_PARAM;
  *group = g->children[index];
  return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::setVolume(float volume) {
  // NaN fails the comparison and is refused with the negative values. There is no upper limit:
  // values above 1 amplify.
  if (!(volume >= 0)) return FMOD_ERR_INVALID_PARAM;
  ChannelGroupI* g = Group(this);
  std::lock_guard<std::recursive_mutex> hold(g->system->lock);
  g->volume = volume;
  // getVolume reads the group's copy while Process uses the gain of the head unit, so both have to
  // change together.
  g->head->gain = volume;
  return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getVolume(float* volume) {
  if (!volume) return FMOD_ERR_INVALID_PARAM;
  ChannelGroupI* g = Group(this);
  std::lock_guard<std::recursive_mutex> hold(g->system->lock);
  *volume = g->volume;
  return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getDSPHead(DSP** dsp) {
  if (!dsp) return FMOD_ERR_INVALID_PARAM;
  ChannelGroupI* g = Group(this);
  std::lock_guard<std::recursive_mutex> hold(g->system->lock);
  *dsp = g->head;
  return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getNumChannels(int* count) {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  ChannelGroupI* g = Group(this);
  std::lock_guard<std::recursive_mutex> hold(g->system->lock);
  *count = g->eventOf && g->eventOf->playing ? 1 : 0;
  return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getChannel(int index, Channel** channel) {
  if (!channel) return FMOD_ERR_INVALID_PARAM;
  ChannelGroupI* g = Group(this);
  std::lock_guard<std::recursive_mutex> hold(g->system->lock);
  if (index != 0 || !g->eventOf || !g->eventOf->playing) return FMOD_ERR_INVALID_PARAM;
  *channel = &g->eventOf->channel;
  return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getName(char* name, int namelen) {
  if (!name || namelen <= 0) return FMOD_ERR_INVALID_PARAM;
  ChannelGroupI* g = Group(this);
  std::lock_guard<std::recursive_mutex> hold(g->system->lock);
  std::snprintf(name, static_cast<size_t>(namelen), "%s", g->name.c_str());
  return FMOD_OK;
}

// ---- DSP

FMOD_RESULT FMOD::DSP::addInput(DSP* target, DSPConnection** connection) {
  DSPI* u = Unit(this);
  if (!target) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> hold(u->system->lock);
  ConnectionI* c = nullptr;
  FMOD_RESULT r = Guarded([&] { return u->system->Connect(u, Unit(target), &c); });
  if (connection) *connection = r == FMOD_OK ? c : nullptr;
  return r;
}

FMOD_RESULT FMOD::DSP::disconnectFrom(DSP* target) {
  DSPI* u = Unit(this);
  DSPI* t = Unit(target);
  std::lock_guard<std::recursive_mutex> hold(u->system->lock);
  // A null target means all links in both directions. disconnectAll locks again, which the
  // recursive mutex allows.
  if (!t) return disconnectAll(true, true);
  // The target may stand on either side, so both lists are searched, each as a copy because
  // Disconnect edits the original. A target that is not linked is no error.
  for (ConnectionI* c : KVec<ConnectionI*>(u->inputs))
    if (c->input == t) u->system->Disconnect(c);
  for (ConnectionI* c : KVec<ConnectionI*>(u->outputs))
    if (c->output == t) u->system->Disconnect(c);
  return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::disconnectAll(bool inputs, bool outputs) {
  DSPI* u = Unit(this);
  std::lock_guard<std::recursive_mutex> hold(u->system->lock);
  while (inputs && !u->inputs.empty()) u->system->Disconnect(u->inputs.back());
  while (outputs && !u->outputs.empty()) u->system->Disconnect(u->outputs.back());
  return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getNumInputs(int* count) {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  DSPI* u = Unit(this);
  std::lock_guard<std::recursive_mutex> hold(u->system->lock);
  *count = static_cast<int>(u->inputs.size());
  return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getNumOutputs(int* count) {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  DSPI* u = Unit(this);
  std::lock_guard<std::recursive_mutex> hold(u->system->lock);
  *count = static_cast<int>(u->outputs.size());
  return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getInput(int index, DSP** input, DSPConnection** connection) {
  DSPI* u = Unit(this);
  std::lock_guard<std::recursive_mutex> hold(u->system->lock);
  if (index < 0 || index >= static_cast<int>(u->inputs.size())) return FMOD_ERR_INVALID_PARAM;
  if (input) *input = u->inputs[index]->input;
  if (connection) *connection = u->inputs[index];
  return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getOutput(int index, DSP** output, DSPConnection** connection) {
  DSPI* u = Unit(this);
  std::lock_guard<std::recursive_mutex> hold(u->system->lock);
  if (index < 0 || index >= static_cast<int>(u->outputs.size())) return FMOD_ERR_INVALID_PARAM;
  if (output) *output = u->outputs[index]->output;
  if (connection) *connection = u->outputs[index];
  return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getInfo(char* name, unsigned int* version, int* channels, int* configwidth,
                               int* configheight) {
  DSPI* u = Unit(this);
  std::lock_guard<std::recursive_mutex> hold(u->system->lock);
  // Copies the whole fixed-size field, so the caller's buffer must be at least that large, however
  // short the name is.
  if (name) std::memcpy(name, u->name, sizeof u->name);
  if (version) *version = 1;
  // The most a unit can carry, not the number of channels in use at the moment.
  if (channels) *channels = kMaxChannels;
  if (configwidth) *configwidth = 0;
  if (configheight) *configheight = 0;
  return FMOD_OK;
}

// ---- DSPConnection (connections hold no system pointer: their units do)

FMOD_RESULT FMOD::DSPConnection::setLevels(int speaker, float* levels, int numlevels) {
  ConnectionI* c = Link(this);
  if (speaker < 0 || speaker >= kMaxChannels || numlevels < 0 || numlevels > kMaxChannels || (!levels && numlevels))
    return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> hold(c->output->system->lock);
  // Sets the speaker's whole row: inputs beyond numlevels become 0. One level of 0.5 gives this
  // speaker half of input channel 0 and nothing from the others.
  for (int i = 0; i < kMaxChannels; ++i) c->levels[speaker][i] = i < numlevels ? levels[i] : 0.0f;
  // From the first call on, AddInput goes by the table for every speaker, and the default routing
  // of this link, mono to both fronts or channel to channel, no longer applies.
  c->levelsSet = true;
  return FMOD_OK;
}

FMOD_RESULT FMOD::DSPConnection::getLevels(int speaker, float* levels, int numlevels) {
  ConnectionI* c = Link(this);
  if (speaker < 0 || speaker >= kMaxChannels || numlevels < 0 || numlevels > kMaxChannels || (!levels && numlevels))
    return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> hold(c->output->system->lock);
  // Returns the table as stored, also while no levels were set and AddInput does not use it.
  for (int i = 0; i < numlevels; ++i) levels[i] = c->levels[speaker][i];
  return FMOD_OK;
}

FMOD_RESULT FMOD::DSPConnection::setMix(float volume) {
  if (!(volume >= 0)) return FMOD_ERR_INVALID_PARAM;
  ConnectionI* c = Link(this);
  std::lock_guard<std::recursive_mutex> hold(c->output->system->lock);
  // At 0 the link adds nothing, but Process still runs the input. At exactly 1 and without levels,
  // the buffer trade in Process becomes possible.
  c->mix = volume;
  return FMOD_OK;
}

FMOD_RESULT FMOD::DSPConnection::getMix(float* volume) {
  if (!volume) return FMOD_ERR_INVALID_PARAM;
  ConnectionI* c = Link(this);
  std::lock_guard<std::recursive_mutex> hold(c->output->system->lock);
  *volume = c->mix;
  return FMOD_OK;
}

// Needs no lock: a link's two ends are set once, in Connect, before anyone is given the link.
FMOD_RESULT FMOD::DSPConnection::getInputUnit(DSP** unit) {
  if (!unit) return FMOD_ERR_INVALID_PARAM;
  *unit = Link(this)->input;
  return FMOD_OK;
}

FMOD_RESULT FMOD::DSPConnection::getOutputUnit(DSP** unit) {
  if (!unit) return FMOD_ERR_INVALID_PARAM;
  *unit = Link(this)->output;
  return FMOD_OK;
}

// ---- result texts

const char* FMOD_ErrorString(FMOD_RESULT result) {
  // The texts are string literals: they stay valid for the whole run and are not to be freed.
  switch (result) {
    case FMOD_OK: return "No errors.";
    case FMOD_ERR_DSP_CONNECTION: return "The units cannot be connected: the link exists or would close a loop.";
    case FMOD_ERR_FORMAT: return "The data is damaged or not of a supported format.";
    case FMOD_ERR_FILE_BAD: return "The file could not be read or seeked.";
    case FMOD_ERR_FILE_NOTFOUND: return "The file was not found.";
    case FMOD_ERR_INITIALIZED: return "Not allowed once initialised.";
    case FMOD_ERR_INVALID_HANDLE: return "The object is no longer valid.";
    case FMOD_ERR_INVALID_PARAM: return "An invalid parameter was passed.";
    case FMOD_ERR_MEMORY: return "Not enough memory.";
    case FMOD_ERR_OUTPUT_INIT: return "The output could not be opened.";
    case FMOD_ERR_UNINITIALIZED: return "The system is not initialised.";
    case FMOD_ERR_UNSUPPORTED: return "The operation is not supported.";
    case FMOD_ERR_EVENT_FAILED: return "No free instance of the event.";
    case FMOD_ERR_EVENT_INFOONLY: return "The event is an info-only event: it cannot play.";
    case FMOD_ERR_EVENT_INTERNAL: return "The event's samples are missing.";
    case FMOD_ERR_EVENT_NOUSERDATA: return "The event callback has no user data.";
    case FMOD_ERR_EVENT_NOTFOUND: return "The event, group, category, project or property was not found.";
  }
  // Reached by values without a case above, so the caller gets a text and not null for any code.
  return "Unknown error.";
}
