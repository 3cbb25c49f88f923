// The sound kit the sound library expects: an event system over a software mixer of our
// own, with output through SDL2 audio (none when the output type is "no sound").
//
// What it is made of:
// - Event projects (".fev" images, our own format, see SoundKitData.h) with categories,
//   event groups, events, parameters, user properties and sync points; sample banks
//   (".fsb", our own format: a sample table of 16-bit PCM, mono or stereo).
// - One float mix graph at 48 kHz: an event instance's voice (its Channel) feeds the head
//   unit of the instance's channel group, which feeds its category's group, and so on up
//   to the master channel group; every link is a DSPConnection with an 8x8 level matrix
//   (rows are output speakers, columns input channels) and a mix factor. The master is
//   laid out on the speakers (mono, stereo, quad, 5.1, 7.1; the matrix surround mode 7
//   mixes as stereo).
// - 3D: the gain of a 3D event (one whose minimum distance is above 0) is
//   min distance / distance from listener 0, the distance clamped between the event's
//   minimum and maximum distances; an event's audibility is that gain (1 for 2D events).
// - Without a device (output type "no sound", and in tests), EventSystem::update mixes the
//   time elapsed since the last update into the capture buffer (when capture is on). With
//   a device, SDL2 pulls blocks in its audio callback and update only changes state; both
//   take the system's own lock.
// - Event callbacks (0 sync point, 4 finished, 9 started) come from the mixing side (the
//   thread that ran the mix: the updating thread, or SDL2's audio thread), never while the
//   kit holds its lock. setCallback, freeEventData and releases wait for a callback of the
//   same event that runs on another thread.
// - Memory comes only through the memory callbacks (FMOD_Memory_Initialize; the C
//   library's allocator until they are set) and files only through the file callbacks
//   (System::setFileSystem; the host file system until they are set). Every block the kit
//   allocates starts with a 16-byte header: word 0 is the payload size (the request less
//   16); the allocate callback stores the memory type in the low 24 bits of the word at
//   byte 12.
// - A loaded project's objects stay addressable until the event system is released: calls
//   on an event of an unloaded project, or on an instance given back with freeEventData,
//   answer FMOD_ERR_INVALID_HANDLE (36). Channel groups, units and connections are freed
//   when they are released or disconnected.
#pragma once

#include <cstdint>

enum FMOD_RESULT : int {
  FMOD_OK = 0,
  FMOD_ERR_DSP_CONNECTION = 8,
  FMOD_ERR_FORMAT = 19,
  FMOD_ERR_FILE_BAD = 22,
  FMOD_ERR_FILE_NOTFOUND = 23,
  FMOD_ERR_INITIALIZED = 30,
  FMOD_ERR_INVALID_HANDLE = 36,
  FMOD_ERR_INVALID_PARAM = 37,
  FMOD_ERR_MEMORY = 44,
  FMOD_ERR_OUTPUT_INIT = 51,
  FMOD_ERR_UNINITIALIZED = 76,
  FMOD_ERR_UNSUPPORTED = 79,
  FMOD_ERR_EVENT_FAILED = 81,
  FMOD_ERR_EVENT_INFOONLY = 82,
  FMOD_ERR_EVENT_INTERNAL = 83,
  FMOD_ERR_EVENT_NOTFOUND = 86,
  // What the sound library's event callback answers when it has no user data.
  FMOD_ERR_EVENT_NOUSERDATA = 85,
};

// The text of a result code (never null).
const char* FMOD_ErrorString(FMOD_RESULT result);

// ---- memory

typedef unsigned int FMOD_MEMORY_TYPE;
// Memory types the kit's allocations carry.
constexpr FMOD_MEMORY_TYPE FMOD_MEMORY_NORMAL = 0x0;
constexpr FMOD_MEMORY_TYPE FMOD_MEMORY_STREAM_FILE = 0x1;
constexpr FMOD_MEMORY_TYPE FMOD_MEMORY_STREAM_DECODE = 0x2;
constexpr FMOD_MEMORY_TYPE FMOD_MEMORY_PHYSICAL = 0x100000;
constexpr FMOD_MEMORY_TYPE FMOD_MEMORY_PERSISTENT = 0x200000;
constexpr FMOD_MEMORY_TYPE FMOD_MEMORY_SECONDARY = 0x400000;
constexpr FMOD_MEMORY_TYPE FMOD_MEMORY_ALL = 0xFFFFFFFF;

typedef void* (*FMOD_MEMORY_ALLOCCALLBACK)(unsigned int size, FMOD_MEMORY_TYPE type);
typedef void* (*FMOD_MEMORY_REALLOCCALLBACK)(void* block, unsigned int size, FMOD_MEMORY_TYPE type);
typedef void (*FMOD_MEMORY_FREECALLBACK)(void* block, FMOD_MEMORY_TYPE type);

// Routes the kit's memory through the three callbacks (all three, or none to go back to
// the C library's allocator). No pool memory is supported: poolmem must be null and
// poollen 0. memtypeflags selects the types routed; others use the C library's allocator.
// FMOD_ERR_INITIALIZED while kit blocks are live.
FMOD_RESULT FMOD_Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOCCALLBACK useralloc,
                                   FMOD_MEMORY_REALLOCCALLBACK userrealloc, FMOD_MEMORY_FREECALLBACK userfree,
                                   FMOD_MEMORY_TYPE memtypeflags);
// Blocks the kit holds now (for leak checks).
unsigned int FMOD_Memory_GetLiveBlocks();

// Debug output level (stored; the kit prints nothing).
FMOD_RESULT FMOD_Debug_SetLevel(unsigned int level);
FMOD_RESULT FMOD_Debug_GetLevel(unsigned int* level);

// ---- files

// The open callback gets the name (or, for a project loaded from memory, the image itself,
// whose first five bytes are "FEV1" and a zero; the kit passes the image's length in the
// size slot then, and refuses an image that does not start so); it writes the size and
// its handle.
typedef FMOD_RESULT (*FMOD_FILE_OPENCALLBACK)(const char* name, int unicode, unsigned int* filesize, void** handle,
                                              void** userdata);
typedef FMOD_RESULT (*FMOD_FILE_CLOSECALLBACK)(void* handle, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_READCALLBACK)(void* handle, void* buffer, unsigned int sizebytes,
                                              unsigned int* bytesread, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_SEEKCALLBACK)(void* handle, unsigned int pos, void* userdata);

// ---- common records

struct FMOD_VECTOR {
  float x, y, z;
};

// Speaker modes.
enum FMOD_SPEAKERMODE : int {
  FMOD_SPEAKERMODE_RAW = 0,
  FMOD_SPEAKERMODE_MONO = 1,
  FMOD_SPEAKERMODE_STEREO = 2,
  FMOD_SPEAKERMODE_QUAD = 3,
  FMOD_SPEAKERMODE_SURROUND = 4,
  FMOD_SPEAKERMODE_5POINT1 = 5,
  FMOD_SPEAKERMODE_7POINT1 = 6,
  FMOD_SPEAKERMODE_PROLOGIC = 7,  // matrix-encoded surround: mixed as stereo
};

enum FMOD_OUTPUTTYPE : int {
  FMOD_OUTPUTTYPE_AUTODETECT = 0,  // an SDL2 audio device
  FMOD_OUTPUTTYPE_NOSOUND = 2,     // no device: update mixes into the capture buffer
};

typedef unsigned int FMOD_CAPS;
constexpr FMOD_CAPS FMOD_CAPS_HARDWARE_EMULATED = 0x2;

// 18 words; the kit keeps them and uses the decode buffer size for nothing else.
struct FMOD_ADVANCEDSETTINGS {
  int cbsize;
  int maxMPEGcodecs;
  int maxADPCMcodecs;
  int maxXMAcodecs;
  int maxPCMcodecs;
  int reserved5[9];
  unsigned int defaultDecodeBufferSize;  // milliseconds
  int reserved15[3];
};

// Sound creation modes.
typedef unsigned int FMOD_MODE;
constexpr FMOD_MODE FMOD_CREATESTREAM = 0x80;
constexpr FMOD_MODE FMOD_CREATECOMPRESSEDSAMPLE = 0x200;
constexpr FMOD_MODE FMOD_OPENMEMORY = 0x800;
constexpr FMOD_MODE FMOD_IGNORETAGS = 0x2000000;
constexpr FMOD_MODE FMOD_LOWMEM = 0x8000000;
constexpr FMOD_MODE FMOD_LOADSECONDARYRAM = 0x20000000;

enum FMOD_SOUND_TYPE : int { FMOD_SOUND_TYPE_UNKNOWN = 0, FMOD_SOUND_TYPE_FSB = 7 };

struct FMOD_CREATESOUNDEXINFO {
  int cbsize;
  unsigned int length;  // bytes of a memory image
  int suggestedsoundtype;
};

enum FMOD_TIMEUNIT : unsigned int { FMOD_TIMEUNIT_MS = 1, FMOD_TIMEUNIT_RAWBYTES = 8 };

// ---- events

typedef unsigned int FMOD_EVENT_MODE;
constexpr FMOD_EVENT_MODE FMOD_EVENT_DEFAULT = 0x0;
constexpr FMOD_EVENT_MODE FMOD_EVENT_NONBLOCKING = 0x1;
constexpr FMOD_EVENT_MODE FMOD_EVENT_INFOONLY = 0x4;
constexpr FMOD_EVENT_MODE FMOD_EVENT_USERDSP = 0x8;

typedef unsigned int FMOD_EVENT_STATE;
constexpr FMOD_EVENT_STATE FMOD_EVENT_STATE_READY = 0x1;
constexpr FMOD_EVENT_STATE FMOD_EVENT_STATE_LOADING = 0x2;
constexpr FMOD_EVENT_STATE FMOD_EVENT_STATE_ERROR = 0x4;
constexpr FMOD_EVENT_STATE FMOD_EVENT_STATE_PLAYING = 0x8;
constexpr FMOD_EVENT_STATE FMOD_EVENT_STATE_INFOONLY = 0x20;

enum FMOD_EVENT_CALLBACKTYPE : int {
  FMOD_EVENT_CALLBACKTYPE_SYNCPOINT = 0,    // param1: the sync point's name, param2: its index
  FMOD_EVENT_CALLBACKTYPE_EVENTFINISHED = 4,
  FMOD_EVENT_CALLBACKTYPE_EVENTSTARTED = 9,
};

// Built-in event properties by index; user properties follow from 64 in file order.
enum FMOD_EVENT_PROPERTY : int {
  FMOD_EVENTPROPERTY_NAME = 0,               // char*
  FMOD_EVENTPROPERTY_VOLUME = 1,             // float, linear
  FMOD_EVENTPROPERTY_PITCH = 2,              // float, frequency ratio
  FMOD_EVENTPROPERTY_3D_MINDISTANCE = 3,     // float
  FMOD_EVENTPROPERTY_3D_MAXDISTANCE = 4,     // float
  FMOD_EVENTPROPERTY_PRIORITY = 14,          // int, as authored
  FMOD_EVENTPROPERTY_ONESHOT = 35,           // int, as authored
  FMOD_EVENTPROPERTY_USER_BASE = 64,
};

enum FMOD_EVENTPROPERTY_TYPE : int { FMOD_EVENTPROPERTY_TYPE_INT = 0, FMOD_EVENTPROPERTY_TYPE_FLOAT = 1,
                                     FMOD_EVENTPROPERTY_TYPE_STRING = 2 };

struct FMOD_EVENT_WAVEBANKINFO {
  char name[256];
  int streamed;  // 1 for a bank marked streamed
  int loaded;    // 1 once its samples are in memory
};

struct FMOD_EVENT_INFO {
  int memoryused;
  int positionms;
  int lengthms;
  int channelsplaying;
  int instancesactive;  // playing instances of this event
  int maxwavebanks;     // in: room in wavebankinfo; out: the number of banks the event uses
  FMOD_EVENT_WAVEBANKINFO* wavebankinfo;
  unsigned int projectid;
  unsigned int systemid;  // unique in the system; its low 16 bits too
  float audibility;
};

struct FMOD_EVENT_PROJECTINFO {
  int index;
  char name[256];
  int numevents;
  int numinstances;
  int numplayingevents;
};

// The load record; a non-zero loadfrommemory_length loads the image passed as the name.
struct FMOD_EVENT_LOADINFO {
  unsigned int size;
  char* encryptionkey;
  float sounddefentrylimit;
  unsigned int loadfrommemory_length;
  unsigned int reserved0;
  unsigned int reserved1;
};

struct FMOD_REVERB_PROPERTIES {
  int Instance;
  int Environment;
  float EnvSize;
  float EnvDiffusion;
  int Room;
  int RoomHF;
  int RoomLF;
  float DecayTime;
  float DecayHFRatio;
  float DecayLFRatio;
  int Reflections;
  float ReflectionsDelay;
  float ReflectionsPan[3];
  int Reverb;
  float ReverbDelay;
  float ReverbPan[3];
  float EchoTime;
  float EchoDepth;
  float ModulationTime;
  float ModulationDepth;
  float AirAbsorptionHF;
  float HFReference;
  float LFReference;
  float RoomRolloffFactor;
  float Diffusion;
  float Density;
  unsigned int Flags;
};

namespace FMOD {
class Event;
}
typedef FMOD_RESULT (*FMOD_EVENT_CALLBACK)(FMOD::Event* event, FMOD_EVENT_CALLBACKTYPE type, void* param1,
                                           void* param2, void* userdata);

namespace FMOD {

class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class DSPConnection;
class EventSystem;
class EventProject;
class EventGroup;
class EventCategory;
class EventParameter;
class PcmFeed;

// The low-level system: output, mixer, channel groups and sounds.
class System {
 public:
  FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output);
  FMOD_RESULT getOutput(FMOD_OUTPUTTYPE* output);
  FMOD_RESULT setFileSystem(FMOD_FILE_OPENCALLBACK useropen, FMOD_FILE_CLOSECALLBACK userclose,
                            FMOD_FILE_READCALLBACK userread, FMOD_FILE_SEEKCALLBACK userseek, int blockalign);
  FMOD_RESULT setAdvancedSettings(FMOD_ADVANCEDSETTINGS* settings);
  FMOD_RESULT getAdvancedSettings(FMOD_ADVANCEDSETTINGS* settings);
  // Driver 0 only: no capabilities, the speaker mode of the device (stereo without one).
  FMOD_RESULT getDriverCaps(int id, FMOD_CAPS* caps, int* minfrequency, int* maxfrequency,
                            FMOD_SPEAKERMODE* controlpanelspeakermode);
  FMOD_RESULT setSpeakerMode(FMOD_SPEAKERMODE mode);
  FMOD_RESULT getSpeakerMode(FMOD_SPEAKERMODE* mode);
  FMOD_RESULT setDSPBufferSize(unsigned int bufferlength, int numbuffers);
  FMOD_RESULT getDSPBufferSize(unsigned int* bufferlength, int* numbuffers);
  FMOD_RESULT setStreamBufferSize(unsigned int filebuffersize, FMOD_TIMEUNIT unit);
  FMOD_RESULT getStreamBufferSize(unsigned int* filebuffersize, FMOD_TIMEUNIT* unit);
  FMOD_RESULT getMasterChannelGroup(ChannelGroup** group);
  FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** group);
  // The output's handle (the SDL2 device id's address); null without a device.
  FMOD_RESULT getOutputHandle(void** handle);
  // 48000 Hz, float samples (format 5), the speaker mode's channel count, 8 input channels,
  // linear resampling (1), 32 bits.
  FMOD_RESULT getSoftwareFormat(int* samplerate, int* format, int* numoutputchannels, int* maxinputchannels,
                                int* resamplemethod, int* bits);
  // A sample bank, from memory (FMOD_OPENMEMORY with exinfo->length) or from a file.
  FMOD_RESULT createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);

  // Of this layer, for hosts without a device and for tests:
  // the clock update reads (seconds; the monotonic clock when null).
  FMOD_RESULT setMixClock(double (*now)(void* user), void* user);
  // Keeps every mixed frame (interleaved, the speaker mode's channel count) until read.
  FMOD_RESULT setCaptureEnabled(bool enabled);
  // Takes up to maxframes frames of the capture (oldest first).
  FMOD_RESULT readCapture(float* out, unsigned int maxframes, unsigned int* frames);
  // Mixes frames now, as an update after frames / 48000 s would (no device only).
  FMOD_RESULT mixFrames(unsigned int frames);
  // Frames mixed since init.
  FMOD_RESULT getMixedFrames(uint64_t* frames);
  // A feed of the host's own samples (a movie's sound) into the master channel group:
  // 48 kHz float frames of 1 or 2 interleaved channels. FMOD_ERR_UNINITIALIZED before
  // init.
  FMOD_RESULT createPcmFeed(int channels, PcmFeed** feed);
};

// Samples the host writes, played in the order written as the mixer reaches them (with
// silence while none are queued). It holds at most kPcmFeedFrames frames; a write takes
// what fits. The feed outlives its system: once the system is released it takes nothing
// more, and release() still frees it. Every call may come from any thread.
constexpr unsigned int kPcmFeedFrames = 48000 / 2;  // half a second: the kit's heap is small
struct PcmFeedStats {
  uint64_t written;  // frames taken by writes
  uint64_t played;   // frames the mixer took
  int64_t firstMixedFrame;  // the mix's frame (as getMixedFrames counts) of the first frame played, -1: none
  int64_t lastMixedFrame;   // the mix's frame after the last frame played, -1: none
};
class PcmFeed {
 public:
  FMOD_RESULT write(const float* frames, unsigned int count, unsigned int* taken);
  // Drops the queued frames.
  FMOD_RESULT clear();
  // A linear gain, 0 to 1.
  FMOD_RESULT setVolume(float volume);
  FMOD_RESULT getStats(PcmFeedStats* stats);
  FMOD_RESULT release();
};

// A sample bank.
class Sound {
 public:
  FMOD_RESULT release();
  FMOD_RESULT getNumSubSounds(int* count);
};

// The voice of an event instance.
class Channel {
 public:
  // The levels of the voice's link into its event's channel group, for one speaker row.
  FMOD_RESULT setSpeakerLevels(int speaker, float* levels, int numlevels);
  FMOD_RESULT getSpeakerLevels(int speaker, float* levels, int numlevels);
};

class ChannelGroup {
 public:
  FMOD_RESULT release();
  // Links the group's head into this group's head.
  FMOD_RESULT addGroup(ChannelGroup* group);
  FMOD_RESULT getNumGroups(int* count);
  FMOD_RESULT getGroup(int index, ChannelGroup** group);
  FMOD_RESULT setVolume(float volume);
  FMOD_RESULT getVolume(float* volume);
  FMOD_RESULT getDSPHead(DSP** dsp);
  FMOD_RESULT getNumChannels(int* count);
  FMOD_RESULT getChannel(int index, Channel** channel);
  FMOD_RESULT getName(char* name, int namelen);
};

// A unit of the mix graph. A group's head is named "ChannelGroup".
class DSP {
 public:
  // Makes target an input of this unit; refused (FMOD_ERR_DSP_CONNECTION) when it would
  // close a loop or the link exists.
  FMOD_RESULT addInput(DSP* target, DSPConnection** connection);
  FMOD_RESULT disconnectFrom(DSP* target);
  FMOD_RESULT disconnectAll(bool inputs, bool outputs);
  FMOD_RESULT getNumInputs(int* count);
  FMOD_RESULT getNumOutputs(int* count);
  FMOD_RESULT getInput(int index, DSP** input, DSPConnection** connection);
  FMOD_RESULT getOutput(int index, DSP** output, DSPConnection** connection);
  FMOD_RESULT getInfo(char* name, unsigned int* version, int* channels, int* configwidth, int* configheight);
};

// A link between two units. Until a level row is set, a mono input goes to speakers 0
// and 1 and other inputs channel to channel; once one is set, the 8x8 matrix (zero where
// not set) routes.
class DSPConnection {
 public:
  FMOD_RESULT setLevels(int speaker, float* levels, int numlevels);
  FMOD_RESULT getLevels(int speaker, float* levels, int numlevels);
  FMOD_RESULT setMix(float volume);
  FMOD_RESULT getMix(float* volume);
  FMOD_RESULT getInputUnit(DSP** unit);
  FMOD_RESULT getOutputUnit(DSP** unit);
};

class EventParameter {
 public:
  FMOD_RESULT getInfo(int* index, char** name);
  FMOD_RESULT getRange(float* rangemin, float* rangemax);
  // Stored and clamped to the range; the mixer reads no parameter.
  FMOD_RESULT setValue(float value);
  FMOD_RESULT getValue(float* value);
};

class Event {
 public:
  FMOD_RESULT start();
  FMOD_RESULT stop(bool immediate = false);
  FMOD_RESULT setPaused(bool paused);
  FMOD_RESULT getPaused(bool* paused);
  FMOD_RESULT setVolume(float volume);
  FMOD_RESULT getVolume(float* volume);
  // unit 0: frequency ratio; 1 octaves; 2 semitones; 3 tones.
  FMOD_RESULT setPitch(float pitch, int unit);
  FMOD_RESULT getPitch(float* pitch);
  FMOD_RESULT setMute(bool mute);
  FMOD_RESULT getMute(bool* mute);
  FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity,
                              const FMOD_VECTOR* orientation = nullptr);
  FMOD_RESULT get3DAttributes(FMOD_VECTOR* position, FMOD_VECTOR* velocity);
  FMOD_RESULT getState(FMOD_EVENT_STATE* state);
  FMOD_RESULT getInfo(int* index, char** name, FMOD_EVENT_INFO* info);
  FMOD_RESULT getParameter(const char* name, EventParameter** parameter);
  FMOD_RESULT getParameterByIndex(int index, EventParameter** parameter);
  FMOD_RESULT getNumParameters(int* count);
  // User properties by name (int, float or char* by their type); FMOD_ERR_EVENT_NOTFOUND
  // when the event has none of that name.
  FMOD_RESULT getProperty(const char* name, void* value, bool this_instance = false);
  FMOD_RESULT getPropertyByIndex(int index, void* value, bool this_instance = false);
  FMOD_RESULT setPropertyByIndex(int index, void* value, bool this_instance = false);
  FMOD_RESULT setCallback(FMOD_EVENT_CALLBACK callback, void* userdata);
  FMOD_RESULT getCategory(EventCategory** category);
  FMOD_RESULT getParentGroup(EventGroup** group);
  FMOD_RESULT getChannelGroup(ChannelGroup** group);
};

class EventCategory {
 public:
  FMOD_RESULT getInfo(int* index, char** name);
  FMOD_RESULT getCategory(const char* name, EventCategory** category);
  FMOD_RESULT getCategoryByIndex(int index, EventCategory** category);
  FMOD_RESULT getNumCategories(int* count);
  FMOD_RESULT getParentCategory(EventCategory** category);
  FMOD_RESULT stopAllEvents();
  FMOD_RESULT setVolume(float volume);
  FMOD_RESULT getVolume(float* volume);
  FMOD_RESULT setPaused(bool paused);
  FMOD_RESULT getPaused(bool* paused);
  FMOD_RESULT getChannelGroup(ChannelGroup** group);
};

class EventGroup {
 public:
  FMOD_RESULT getInfo(int* index, char** name);
  FMOD_RESULT getGroup(const char* name, bool cacheevents, EventGroup** group);
  FMOD_RESULT getGroupByIndex(int index, bool cacheevents, EventGroup** group);
  FMOD_RESULT getNumGroups(int* count);
  FMOD_RESULT getParentGroup(EventGroup** group);
  FMOD_RESULT getParentProject(EventProject** project);
  // mode FMOD_EVENT_INFOONLY gives the event's info-only object (properties, no sound);
  // other modes a playable instance.
  FMOD_RESULT getEvent(const char* name, FMOD_EVENT_MODE mode, Event** event);
  FMOD_RESULT getEventByIndex(int index, FMOD_EVENT_MODE mode, Event** event);
  FMOD_RESULT getNumEvents(int* count);
  FMOD_RESULT getProperty(const char* name, void* value);
  // Loads the samples of the group's events.
  FMOD_RESULT loadEventData(int resource = 0, FMOD_EVENT_MODE mode = FMOD_EVENT_DEFAULT);
  // With an instance: gives it back (it stops, its handle dies until it is handed out
  // again). Without: gives back every instance of the group's events.
  FMOD_RESULT freeEventData(Event* event = nullptr, bool waituntilready = true);
};

class EventProject {
 public:
  // Unloads the project: its events stop and their handles die.
  FMOD_RESULT release();
  FMOD_RESULT getInfo(FMOD_EVENT_PROJECTINFO* info);
  FMOD_RESULT getGroup(const char* name, bool cacheevents, EventGroup** group);
  FMOD_RESULT getGroupByIndex(int index, bool cacheevents, EventGroup** group);
  FMOD_RESULT getNumGroups(int* count);
  FMOD_RESULT getEventByProjectIndex(int index, FMOD_EVENT_MODE mode, Event** event);
  FMOD_RESULT getNumEvents(int* count);
};

class EventSystem {
 public:
  // Opens the output (none for FMOD_OUTPUTTYPE_NOSOUND) and starts the mixer.
  FMOD_RESULT init(int maxchannels, unsigned int flags, void* extradriverdata, unsigned int eventflags = 0);
  // Stops the output and frees everything the system holds.
  FMOD_RESULT release();
  FMOD_RESULT update();
  FMOD_RESULT setMediaPath(const char* path);
  FMOD_RESULT getSystemObject(System** system);
  FMOD_RESULT load(const char* name_or_data, FMOD_EVENT_LOADINFO* loadinfo, EventProject** project);
  FMOD_RESULT unload();
  FMOD_RESULT getProject(const char* name, EventProject** project);
  FMOD_RESULT getProjectByIndex(int index, EventProject** project);
  FMOD_RESULT getNumProjects(int* count);
  // "master", a path below it ("a/x") or one that starts with it ("master/a/x").
  FMOD_RESULT getCategory(const char* name, EventCategory** category);
  // Every category in creation order, "master" first.
  FMOD_RESULT getCategoryByIndex(int index, EventCategory** category);
  FMOD_RESULT getNumCategories(int* count);
  // "project/group/subgroup".
  FMOD_RESULT getGroup(const char* name, bool cacheevents, EventGroup** group);
  // "project/group/.../event".
  FMOD_RESULT getEvent(const char* name, FMOD_EVENT_MODE mode, Event** event);
  // By the whole system id, or by its low 16 bits when the high ones are 0.
  FMOD_RESULT getEventBySystemID(unsigned int systemid, FMOD_EVENT_MODE mode, Event** event);
  FMOD_RESULT set3DNumListeners(int numlisteners);
  FMOD_RESULT get3DNumListeners(int* numlisteners);
  FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel,
                                      const FMOD_VECTOR* forward, const FMOD_VECTOR* up);
  FMOD_RESULT get3DListenerAttributes(int listener, FMOD_VECTOR* pos, FMOD_VECTOR* vel, FMOD_VECTOR* forward,
                                      FMOD_VECTOR* up);
  // Stored; the mixer adds no reverb.
  FMOD_RESULT setReverbProperties(const FMOD_REVERB_PROPERTIES* props);
  FMOD_RESULT getReverbProperties(FMOD_REVERB_PROPERTIES* props);
  // Projects carry no reverb presets: FMOD_ERR_EVENT_NOTFOUND.
  FMOD_RESULT getReverbPreset(const char* name, FMOD_REVERB_PROPERTIES* props, int* index = nullptr);
  FMOD_RESULT getReverbPresetByIndex(int index, FMOD_REVERB_PROPERTIES* props, char** name = nullptr);
  // Events of banks of that name (".fsb" may follow) play from the sound.
  FMOD_RESULT preloadFSB(const char* filename, int streaminstance, Sound* sound, bool unloadprevious = false);
  FMOD_RESULT unloadFSB(const char* filename, int streaminstance);
};

}  // namespace FMOD

// The "off" reverb preset.
extern const FMOD_REVERB_PROPERTIES FMOD_PRESET_OFF;

FMOD_RESULT FMOD_EventSystem_Create(FMOD::EventSystem** eventsystem);
