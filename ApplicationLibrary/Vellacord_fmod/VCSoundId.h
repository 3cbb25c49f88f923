// Sound ids and the value handles of the sound library.
//
// Game code names a sound by a sound id (a narrow name looked up among the events of
// the loaded bank packs) and controls what it started through value handles: a 32-bit
// id with the table slot in bits 0-15 and the slot's generation in bits 16-31 (1 to
// 0xFFFF, one counter per kind of object). Id 0 is the invalid handle. Holding a handle
// keeps nothing alive; a stale one stops resolving. Changes are posted as messages to
// the sound thread; the three cue queries read the cue table under its lock.
#pragma once

#include "ApplicationLibrary/Vellacord_fmod/VCInterfaces.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Math/Primitives.h"

namespace TLVC {

class VCSoundID {
 public:
  static constexpr tl_uint32 kNameBytes = 256;  // at most 255 bytes and the terminator

  VCSoundID() { name_[0] = 0; }
  // Copies at most 255 bytes of the text; null gives an empty name.
  explicit VCSoundID(const char* name);
  // Converts at most 255 wide characters to the engine's narrow encoding, then copies
  // as above; null gives an empty name.
  explicit VCSoundID(const tl_wchar* name);
  VCSoundID(const VCSoundID& other);
  VCSoundID& operator=(const VCSoundID& other);
  virtual ~VCSoundID() {}

  const char* GetName() const { return name_; }

 private:
  void AssignNarrow(const char* name);
  char name_[kNameBytes];
};

// One category letter of "acfopsmvxbgy" ("?" for a category of 12 or more) and the
// nine least significant decimal digits of number, zero-padded.
VCSoundID FormatSoundIdName(tl_int32 number, tl_uint32 category);

template <class T>
class VCHandle {
 public:
  static const VCHandle kInvalid;

  VCHandle() : id_(0) {}
  explicit VCHandle(tl_uint32 id) : id_(id) {}
  VCHandle(const VCHandle& other) : id_(other.id_) {}
  VCHandle& operator=(const VCHandle& other) {
    id_ = other.id_;
    return *this;
  }
  virtual ~VCHandle() {}

  tl_uint32 GetId() const { return id_; }
  tl_uint16 GetIndex() const { return static_cast<tl_uint16>(id_ & 0xFFFF); }
  tl_uint16 GetGeneration() const { return static_cast<tl_uint16>(id_ >> 16); }
  bool IsInvalid() const { return id_ == kInvalid.id_; }
  bool operator==(const VCHandle& other) const { return id_ == other.id_; }
  bool operator!=(const VCHandle& other) const { return id_ != other.id_; }

  // Cue handles: each posts one cue message (false for the invalid handle or when the
  // message was not queued).
  bool Play() const;
  bool Stop() const;
  bool SendCommand9() const;
  bool SendCommand10() const;
  bool SetVolume(tl_float32 volume) const;
  bool StopIfLooping() const;
  // Cue queries, answered at once under the cue table's lock.
  bool IsStopped() const;
  bool HasStarted() const;
  bool IsPlaying() const;

  // Emitter handles: posts the position (under the force rule of the posting front end).
  bool SetPosition(const Point3& position, bool force) const;

 private:
  tl_uint32 id_;
};

template <class T>
const VCHandle<T> VCHandle<T>::kInvalid{0};

// The operations each kind of handle has.
template <>
bool VCHandle<IVCCue*>::Play() const;
template <>
bool VCHandle<IVCCue*>::Stop() const;
template <>
bool VCHandle<IVCCue*>::SendCommand9() const;
template <>
bool VCHandle<IVCCue*>::SendCommand10() const;
template <>
bool VCHandle<IVCCue*>::SetVolume(tl_float32 volume) const;
template <>
bool VCHandle<IVCCue*>::StopIfLooping() const;
template <>
bool VCHandle<IVCCue*>::IsStopped() const;
template <>
bool VCHandle<IVCCue*>::HasStarted() const;
template <>
bool VCHandle<IVCCue*>::IsPlaying() const;
template <>
bool VCHandle<IVCEmitter*>::SetPosition(const Point3& position, bool force) const;

typedef VCHandle<IVCCue*> VCCueHandle;
typedef VCHandle<IVCEmitter*> VCEmitterHandle;
typedef VCHandle<IVCBankPack*> VCBankPackHandle;

}  // namespace TLVC

// What creating or playing a sound hands back: the cue and the emitter it follows
// (invalid when it has none).
class VCSoundHandle {
 public:
  VCSoundHandle() {}
  VCSoundHandle(tl_uint32 cue, tl_uint32 emitter) : cue_(cue), emitter_(emitter) {}
  VCSoundHandle(const VCSoundHandle& other) : cue_(other.cue_), emitter_(other.emitter_) {}
  VCSoundHandle& operator=(const VCSoundHandle& other) {
    Assign(other);
    return *this;
  }
  ~VCSoundHandle() {}

  void Reset() {
    cue_ = TLVC::VCCueHandle::kInvalid;
    emitter_ = TLVC::VCEmitterHandle::kInvalid;
  }
  void Assign(const VCSoundHandle& other) {
    cue_ = other.cue_;
    emitter_ = other.emitter_;
  }
  bool Equals(const VCSoundHandle& other) const { return cue_ == other.cue_ && emitter_ == other.emitter_; }
  bool NotEquals(const VCSoundHandle& other) const { return !Equals(other); }

  const TLVC::VCCueHandle& GetCue() const { return cue_; }
  const TLVC::VCEmitterHandle& GetEmitter() const { return emitter_; }

  static const VCSoundHandle kInvalid;

 private:
  TLVC::VCCueHandle cue_;
  TLVC::VCEmitterHandle emitter_;
};

// ---- map regions as emitter shapes ----

// A map region as the area sounds read it: shape 2 a sphere, 5 a box; its position;
// the dimensions of its shape (a sphere's radius first; a box's width, depth and
// height); its rotation angles (radians, about X, Y and Z).
struct ZarnRegion {
  tl_int32 shape = 0;
  Point3 position = {0, 0, 0};
  const tl_float32* dimensions = nullptr;
  Point3 angles = {0, 0, 0};
};
// An object's placement: its position and its three Euler angles.
struct ZarnPlacement {
  const Point3* position = nullptr;
  Point3 angles = {0, 0, 0};
};

namespace TLVC {
// (x, y, z, radius).
Vec4 SphereFromRegion(const ZarnRegion& region);
// (x, y, z, 0).
Vec4 RegionPosition(const ZarnRegion& region);
// Rotation about X, then Z, then Y, then the translation.
Mtx44 MatrixFromPlacement(const ZarnPlacement& object);
// A box standing on the region's point: half extents (d0 / 2, d2 / 2, d1 / 2, 0),
// frame = translation (0, d2 / 2, 0), then the region's rotations Z, X, Y and its
// translation.
Obb BoxFromRegion(const ZarnRegion& region);
}  // namespace TLVC
