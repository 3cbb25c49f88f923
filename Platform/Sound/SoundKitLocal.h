// The kit's objects behind the public classes: each public class is the base of one
// record here, and the public calls cast to it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "Platform/Sound/SoundKitData.h"

namespace soundkit {

constexpr int kMixRate = 48000;
constexpr int kChunkFrames = 256;
constexpr int kMaxChannels = 8;
constexpr int kMaxListeners = 4;
// Instances one event hands out at most at a time.
constexpr int kMaxInstancesPerEvent = 256;
// Dead shells of unloaded projects kept so that their handles answer "invalid handle".
constexpr size_t kGraveyardLimit = 4096;

struct SystemI;
struct EventSystemI;
struct EventI;
struct ChannelGroupI;
struct ConnectionI;
struct FeedI;

struct DSPI : FMOD::DSP {
  explicit DSPI(SystemI* s) : system(s) {}
  SystemI* system;
  char name[32] = {};
  KVec<ConnectionI*> inputs;
  KVec<ConnectionI*> outputs;
  float* buffer = nullptr;  // kChunkFrames x kMaxChannels, interleaved
  int channels = 0;         // channels the last chunk filled
  uint64_t stamp = 0;
  float gain = 1;
  EventI* voiceOf = nullptr;  // the voice unit of an event instance
  FeedI* feedOf = nullptr;    // the unit of a host's feed
};

struct ConnectionI : FMOD::DSPConnection {
  DSPI* input = nullptr;
  DSPI* output = nullptr;
  float levels[kMaxChannels][kMaxChannels] = {};
  bool levelsSet = false;
  float mix = 1;
};

struct ChannelGroupI : FMOD::ChannelGroup {
  explicit ChannelGroupI(SystemI* s) : system(s) {}
  SystemI* system;
  KString name;
  DSPI* head = nullptr;
  ChannelGroupI* parent = nullptr;
  KVec<ChannelGroupI*> children;
  float volume = 1;
  EventI* eventOf = nullptr;  // the group of an event instance
  bool released = false;
};

struct ChannelI : FMOD::Channel {
  EventI* event = nullptr;
};

struct SoundI : FMOD::Sound {
  SystemI* system = nullptr;
  KBytes image;
  KVec<SampleData> samples;
};

// A host's feed. Its ring and counters are guarded by its own lock, taken inside the
// system's (the mixer) or alone (the writer); the unit and its link are the system's.
struct FeedI : FMOD::PcmFeed {
  std::mutex lock;
  SystemI* system = nullptr;  // null once the system is gone
  DSPI* unit = nullptr;
  int channels = 2;
  KVec<float> ring;  // kPcmFeedFrames x channels
  size_t head = 0;   // the oldest queued frame
  size_t queued = 0;
  float volume = 1;
  bool writerGone = false;  // released: the system frees it
  uint64_t written = 0;
  uint64_t played = 0;
  int64_t firstMixed = -1;
  int64_t lastMixed = -1;
};

struct PendingCallback {
  EventI* event;
  FMOD_EVENT_CALLBACKTYPE type;
  void* param1;
  void* param2;
};

struct SystemI : FMOD::System {
  SystemI();
  ~SystemI();

  std::recursive_mutex lock;
  std::condition_variable_any delivered;
  EventSystemI* events = nullptr;
  bool initialised = false;
  FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
  FMOD_FILE_OPENCALLBACK fileOpen = nullptr;
  FMOD_FILE_CLOSECALLBACK fileClose = nullptr;
  FMOD_FILE_READCALLBACK fileRead = nullptr;
  FMOD_FILE_SEEKCALLBACK fileSeek = nullptr;
  FMOD_ADVANCEDSETTINGS advanced{};
  FMOD_SPEAKERMODE speakerMode = FMOD_SPEAKERMODE_STEREO;
  FMOD_SPEAKERMODE deviceMode = FMOD_SPEAKERMODE_STEREO;
  unsigned int dspBufferLength = 1024;
  int dspBufferCount = 4;
  unsigned int streamBufferSize = 16384;
  FMOD_TIMEUNIT streamBufferUnit = FMOD_TIMEUNIT_RAWBYTES;
  ChannelGroupI* master = nullptr;
  KVec<ChannelGroupI*> groups;  // every live group
  KVec<DSPI*> voices;           // voice units of live instances
  KVec<FeedI*> feeds;           // the hosts' feeds
  uint64_t stamp = 0;
  uint64_t mixedFrames = 0;
  double (*clock)(void*) = nullptr;
  void* clockUser = nullptr;
  double lastTime = -1;
  double frameDebt = 0;
  bool capture = false;
  KVec<float> captured;
  size_t captureRead = 0;
  uint32_t device = 0;  // the SDL2 device, 0 without one
  int deviceChannels = 0;
  KVec<PendingCallback> pending;
  KVec<PendingCallback> delivering;
  EventI* deliveringEvent = nullptr;
  std::thread::id deliveringThread;
  bool deliveryRunning = false;

  int SpeakerCount() const;
  DSPI* NewUnit(const char* name);
  void FreeUnit(DSPI* unit);
  ChannelGroupI* NewGroup(const char* name);
  void FreeGroup(ChannelGroupI* group);
  FMOD_RESULT Connect(DSPI* output, DSPI* input, ConnectionI** connection);
  void Disconnect(ConnectionI* connection);
  // Mixes frames (speaker layout channels) into out (may be null).
  void Mix(unsigned int frames, float* out, int outChannels);
  void Process(DSPI* unit, int frames);
  // One chunk of a feed into its unit; feeds whose writer is gone are freed after a mix.
  void RenderFeed(FeedI* feed, DSPI* unit, int frames);
  void FreeReleasedFeeds();
  // Waits until no callback of the event (any event when null) runs on another thread.
  void WaitForDelivery(std::unique_lock<std::recursive_mutex>& hold, EventI* event);
  // Runs the queued callbacks; called without the lock.
  void Deliver();
  double Now();
  void StopOutput();
  FMOD_RESULT StartOutput();
  // A whole file (or project image) through the file callbacks.
  FMOD_RESULT ReadWhole(const char* name, unsigned int memoryLength, KBytes* out);
};

struct EventDefI;
struct GroupI;
struct ProjectI;
struct CategoryI;

struct ParameterI : FMOD::EventParameter {
  EventI* owner = nullptr;
  int index = 0;
  float value = 0;
};

struct EventI : FMOD::Event {
  EventSystemI* owner = nullptr;
  EventDefI* def = nullptr;
  bool infoOnly = false;
  bool handedOut = false;  // a playable instance in use
  bool dead = false;       // its project is gone
  float volumeProperty = 1;
  float pitchProperty = 1;
  float userVolume = 1;
  float pitchRatio = 1;
  bool paused = false;
  bool muted = false;
  bool playing = false;
  bool finishQueued = false;
  FMOD_VECTOR position{0, 0, 0};
  FMOD_VECTOR velocity{0, 0, 0};
  double cursor = 0;  // in sample frames
  size_t nextSync = 0;
  FMOD_EVENT_CALLBACK callback = nullptr;
  void* userData = nullptr;
  ChannelGroupI* group = nullptr;
  DSPI* voice = nullptr;
  ConnectionI* voiceLink = nullptr;
  ChannelI channel;
  KVec<ParameterI> parameters;
  SoundI* bank = nullptr;
  const SampleData* sample = nullptr;
};

struct CategoryI : FMOD::EventCategory {
  EventSystemI* system = nullptr;
  KString name;
  KString path;  // below "master": "a/x"; "master" itself: ""
  CategoryI* parent = nullptr;
  KVec<CategoryI*> children;
  int index = 0;
  float volume = 1;
  bool paused = false;
  ChannelGroupI* group = nullptr;
};

struct EventDefI {
  EventData data;
  ProjectI* project = nullptr;
  GroupI* group = nullptr;
  CategoryI* category = nullptr;
  int projectIndex = 0;
  int groupIndex = 0;
  uint32_t systemId = 0;
  EventI* info = nullptr;
  KVec<EventI*> instances;
};

struct GroupI : FMOD::EventGroup {
  ProjectI* project = nullptr;
  GroupI* parent = nullptr;
  KString name;
  int index = 0;
  KVec<UserProperty> properties;
  KVec<GroupI*> groups;
  KVec<EventDefI*> events;
};

struct ProjectI : FMOD::EventProject {
  EventSystemI* system = nullptr;
  KString name;
  uint32_t id = 0;
  bool dead = false;
  KVec<BankRefData> banks;
  KVec<GroupI*> groups;  // top level
  KVec<GroupI*> allGroups;
  KVec<EventDefI*> events;
};

struct BankEntry {
  KString name;  // without ".fsb"
  SoundI* sound = nullptr;
  bool preloaded = false;
};

struct EventSystemI : FMOD::EventSystem {
  EventSystemI();
  ~EventSystemI();

  SystemI system;
  KString mediaPath;
  KVec<ProjectI*> projects;
  KVec<CategoryI*> categories;  // creation order, master first
  KVec<BankEntry> banks;
  KVec<ProjectI*> graveyard;
  int numListeners = 1;
  FMOD_VECTOR listenerPos[kMaxListeners] = {};
  FMOD_VECTOR listenerVel[kMaxListeners] = {};
  FMOD_VECTOR listenerForward[kMaxListeners] = {};
  FMOD_VECTOR listenerUp[kMaxListeners] = {};
  FMOD_REVERB_PROPERTIES reverb{};
  uint16_t nextEventId = 0;
  uint32_t nextProjectId = 0;

  CategoryI* Master() { return categories.empty() ? nullptr : categories[0]; }
  CategoryI* FindCategory(const char* path);
  CategoryI* AddCategory(const KString& name, CategoryI* parent);
  // The bank's samples (loaded on first use); null when it cannot be had.
  SoundI* Bank(const KString& name);
  void UnloadProject(ProjectI* project);
  void FreeProject(ProjectI* project);
  // A playable instance of the event (a free one reused), or null.
  EventI* NewInstance(EventDefI* def, FMOD_RESULT* result);
  void ReleaseInstance(EventI* instance);
  FMOD_RESULT Start(EventI* event);
  void Stop(EventI* event);
  void Queue(EventI* event, FMOD_EVENT_CALLBACKTYPE type, void* p1 = nullptr, void* p2 = nullptr);
  float Gain3D(const EventI* event) const;
  bool CategoryPaused(const EventI* event) const;
  // Renders the instance's voice for one chunk.
  void Render(EventI* event, DSPI* unit, int frames);
};

inline SystemI* Sys(FMOD::System* s) { return static_cast<SystemI*>(s); }

// Runs f; a kit allocation that failed inside it answers FMOD_ERR_MEMORY.
template <class F>
FMOD_RESULT Guarded(F&& f) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return FMOD_ERR_MEMORY;
  }
}

}  // namespace soundkit
