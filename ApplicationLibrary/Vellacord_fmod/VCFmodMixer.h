// Mixer buses. A bus is one kit event, started once and kept: cues route their output
// into its input unit, and its head feeds other buses or the kit's master channel group
// through connections whose 8x8 speaker matrices hold fixed levels or levels that RPC
// variables drive through curves.
//
// The mixer data file (".mix"), all little-endian, offsets from the start of the image:
//
//   header       0 magic 0x5643464D (bytes M F C V), 4 version 0x00010000,
//                8 mixer entry count, 12 unused, 16 route group count,
//                20 mixer entry table, 24 route group table
//   mixer entry  0 id (16-bit), 2 has-name byte, 3 unused, 4 event name offset
//   route group  0 id (16-bit, a mixer's id), 2 route count (8-bit), 3 unused, 4 route table
//   route        0 target mixer id (16-bit, 0 = the kit's master group), 2 item count,
//                3 unused, 4 item table
//   item         0 input channel, 1 output speaker, 2 kind (0 fixed, else RPC),
//                3 curve group index, 4 fixed level (float)
//
// The image stays as loaded while mixers read it: it is checked whole when it arrives
// (tables, names and items inside it, channels and speakers 0 to 7, curve groups inside
// the RPC data) and read through offsets; nothing is written into it.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Platform/Sound/SoundKit.h"

namespace TLVC {

class VCParameter;
class VCFmodSoundManager;

constexpr tl_uint32 kVCMixerMagic = 0x5643464D;
constexpr tl_uint32 kVCMixerVersion = 0x00010000;
constexpr tl_uint32 kVCMixerHeaderSize = 28;
constexpr tl_uint32 kVCMixerRecordSize = 8;
// The most route and item records a mixer file may lead the mixers to make (its tables
// may share records, so a small file could otherwise ask for millions).
constexpr tl_uint32 kVCMixerMaxLevels = 65536;

// Why a mixer image is refused; null when it is sound. Curve groups of RPC items must
// lie below curveGroups.
const char* VCCheckMixerImage(const void* image, tl_uint32 size, tl_uint32 curveGroups);

class VCFmodMixerManger;

class VCFmodMixer {
 public:
  VCFmodMixer(TLKR::TLAllocator* heap, const tl_uint8* image, tl_uint32 entry);
  virtual ~VCFmodMixer();
  // Binds the bus event and builds one parameter list per route of the group at
  // routeGroup (an offset into the image). True.
  virtual bool Setup(tl_uint32 routeGroup, VCFmodSoundManager* manager);

  // Connects every route to its target and sets its levels (after all mixers exist).
  void Connect(VCFmodMixerManger& owner, FMOD::System* system);
  // Updates the RPC-driven levels; the routes' matrices are sent again when one changed.
  void Refresh();
  tl_uint32 AddReference() { return ++references_; }
  tl_uint32 RemoveReference() { return --references_; }
  tl_uint32 GetReferences() const { return references_; }
  tl_uint16 GetId() const;
  FMOD::DSP* GetInputUnit() const { return inputUnit_; }
  FMOD::DSP* GetHead() const { return head_; }
  FMOD::Event* GetEvent() const { return event_; }
  bool HasRpc() const { return hasRpc_ != 0; }
  tl_uint32 GetRouteCount() const { return static_cast<tl_uint32>(routes_.size()); }
  FMOD::DSPConnection* GetRouteConnection(tl_uint32 route) const;
  void DetachKit();
  // New RPC settings replaced the curves and variables: the parameters are made again
  // from them and every route's levels sent.
  void RebuildParameters(VCFmodSoundManager* manager);
  // The matrix of a route as its parameters give it now (64 floats, row = speaker).
  void BuildMatrix(tl_uint32 route, tl_float32* matrix) const;

 private:
  struct Route {
    std::vector<VCParameter*, TLKR::TLStdAllocator<VCParameter*>> parameters;  // one slot per item
    FMOD::DSPConnection* connection = nullptr;
    explicit Route(TLKR::TLAllocator* heap) : parameters(TLKR::TLStdAllocator<VCParameter*>(heap)) {}
  };
  bool Bind(VCFmodSoundManager* manager);
  void MakeParameters(VCFmodSoundManager* manager);
  void DestroyRoutes();
  void SendLevels(tl_uint32 route);
  tl_uint32 RouteAt(tl_uint32 route) const;  // the route record's offset

  TLKR::TLAllocator* heap_;
  const tl_uint8* image_;
  FMOD::Event* event_ = nullptr;
  tl_uint32 entry_;
  tl_uint32 routeGroup_ = 0;
  tl_uint32 references_ = 0;
  tl_uint8 hasRpc_ = 0;
  std::vector<Route*, TLKR::TLStdAllocator<Route*>> routes_;
  FMOD::DSP* inputUnit_ = nullptr;
  FMOD::DSP* head_ = nullptr;
  FMOD::ChannelGroup* channelGroup_ = nullptr;
};

// The spelling of the class name is the library's own.
class VCFmodMixerManger {
 public:
  VCFmodMixerManger(TLKR::TLAllocator* heap, VCFmodSoundManager* manager);
  virtual ~VCFmodMixerManger();

  // Takes the image (a block of an engine heap). A damaged one, or one of another magic
  // or version, is freed: false, the mixers stay. While a cue feeds a mixer the load is
  // posted again (manager command 10) and the answer is true.
  bool Load(void* image, tl_uint32 size);
  // Destroys the mixers from the last; stops at one that still has references (false).
  bool Clear();
  void Refresh(tl_float32 elapsed);
  // Sets the named parameter of every mixer event; whether any took the value.
  bool SetEventParameter(const char* name, tl_float32 value);
  VCFmodMixer* FindMixer(tl_uint16 id);
  // Before the kit goes: the mixers left (still fed by cues) forget their kit objects.
  void DetachKit();
  // After new RPC settings: every mixer's parameters are made from them again.
  void RebuildParameters();
  tl_uint32 GetMixerCount() const { return static_cast<tl_uint32>(mixers_.size()); }
  VCFmodMixer* GetMixer(tl_uint32 index) const { return index < mixers_.size() ? mixers_[index] : nullptr; }
  const void* GetImage() const { return image_; }

 private:
  void RebuildIndex();

  TLKR::TLAllocator* heap_;
  VCFmodSoundManager* manager_;
  std::vector<VCFmodMixer*, TLKR::TLStdAllocator<VCFmodMixer*>> mixers_;
  std::vector<VCFmodMixer*, TLKR::TLStdAllocator<VCFmodMixer*>> index_;  // by id, then file order
  tl_uint8* image_ = nullptr;
  tl_uint32 imageSize_ = 0;
};

}  // namespace TLVC
