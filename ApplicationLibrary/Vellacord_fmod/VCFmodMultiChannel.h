// Multichannel speaker maps: sets of levels that map an event's input channels onto the
// output speakers, fixed or driven by RPC variables through curves. An event opts in
// with its integer property "MultichannelID"; its cue then lets the set write the speaker
// levels of the event's channels.
//
// The multichannel data file (".mch"), all little-endian, offsets from the start:
//
//   header   0 magic "VCFC" as a multi-character constant (0x56434643; bytes C F C V),
//            4 version 0x00010000, 8 set count, 12 set table
//   set      0 id (16-bit), 2 row count (8-bit), 3 unused, 4 row table
//   row      0 unused (2 bytes), 2 item count (8-bit), 3 unused, 4 item table
//   item     0 input channel, 1 speaker, 2 kind (0 fixed, else curve), 3 curve id,
//            4 fixed level (float)
//
// The image stays as loaded while the sets read it: it is checked whole when it arrives
// (tables and items inside it, channels and speakers 0 to 7, curve ids inside the RPC
// data) and read through offsets; nothing is written into it.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Platform/Sound/SoundKit.h"

namespace TLVC {

class VCParameter;
class VCFmodSoundManager;

constexpr tl_uint32 kVCMultiChannelMagic = 0x56434643;  // 'VCFC'
constexpr tl_uint32 kVCMultiChannelVersion = 0x00010000;
constexpr tl_uint32 kVCMultiChannelHeaderSize = 16;
constexpr tl_uint32 kVCMultiChannelRecordSize = 8;
// The most set, row and item records a multichannel file may lead the sets to make (its
// tables may share records, so a small file could otherwise ask for millions).
constexpr tl_uint32 kVCMultiChannelMaxLevels = 65536;

// Why a multichannel image is refused; null when it is sound. Curve ids of driven items
// must lie below curveGroups.
const char* VCCheckMultiChannelImage(const void* image, tl_uint32 size, tl_uint32 curveGroups);

class VCFmodMultiChannel {
 public:
  VCFmodMultiChannel(TLKR::TLAllocator* heap, const tl_uint8* image, VCFmodSoundManager* manager);
  virtual ~VCFmodMultiChannel();
  // Keeps the set entry (an offset into the image) and makes one parameter per item of
  // every row. True.
  virtual bool Setup(tl_uint32 entry);

  tl_uint32 AddUse() { return ++uses_; }
  tl_uint32 RemoveUse() { return uses_ ? --uses_ : 0; }
  tl_uint32 GetUses() const { return uses_; }
  tl_uint16 GetId() const;
  tl_uint32 GetEntry() const { return entry_; }
  // With driven levels: whether any parameter changed.
  void Update(tl_float32 value);
  bool IsChanged() const { return changed_ != 0; }
  bool HasDrivenLevels() const { return driven_ != 0; }
  tl_uint32 GetParameterCount() const { return static_cast<tl_uint32>(parameters_.size()); }
  // The matrix row 0 of the set gives (rows are speakers, columns input channels); false
  // when the parameters do not match row 0's items (nothing is applied then).
  bool BuildMatrix(tl_float32 (*levels)[8]) const;
  // Writes the levels onto every channel of the group; nothing without a connection, or
  // when force is clear and nothing changed.
  void Apply(FMOD::DSPConnection* connection, FMOD::ChannelGroup* group, bool force);

 private:
  TLKR::TLAllocator* heap_;
  const tl_uint8* image_;
  VCFmodSoundManager* manager_;
  tl_uint32 entry_ = 0;
  tl_uint32 uses_ = 0;
  tl_uint8 driven_ = 0;
  tl_uint8 changed_ = 0;
  std::vector<VCParameter*, TLKR::TLStdAllocator<VCParameter*>> parameters_;
};

class VCFmodMultiChannelManager {
 public:
  VCFmodMultiChannelManager(TLKR::TLAllocator* heap, VCFmodSoundManager* manager);
  virtual ~VCFmodMultiChannelManager();

  // Takes the image (a block of an engine heap). A damaged one, or one of another magic
  // or version, is freed: false, the sets stay. While a cue uses a set the load is posted
  // again (manager command 20) and the answer is true.
  bool Load(void* image, tl_uint32 size);
  // Destroys the sets from the last; stops at one still in use (false).
  bool Unload();
  VCFmodMultiChannel* Find(tl_uint16 id);
  // After new RPC settings: every set's parameters are made from them again.
  void RebuildParameters();
  void Update(tl_float32 value);
  tl_uint32 GetSetCount() const { return static_cast<tl_uint32>(sets_.size()); }
  VCFmodMultiChannel* GetSet(tl_uint32 index) const { return index < sets_.size() ? sets_[index] : nullptr; }
  const void* GetImage() const { return image_; }

 private:
  TLKR::TLAllocator* heap_;
  VCFmodSoundManager* manager_;
  std::vector<VCFmodMultiChannel*, TLKR::TLStdAllocator<VCFmodMultiChannel*>> sets_;
  tl_uint8* image_ = nullptr;
};

}  // namespace TLVC
