// Pad profiles written as data: the mapping contexts of a profile as a list of entries
// added in order under the mapper's lock, and its extension settings as small tables
// that the profile's builder applies in its own order under the traits' lock.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputFwd.h"

namespace NS_ZARN {

class PadConfig;
class PadProf;

// Physical key codes and analogs by the names the pad profiles use.
namespace PadSource {
enum : tl_int16 {
  kMouseLeft = 0, kMouseRight = 1, kMouseMiddle = 2,
  kUp = 40, kDown, kLeft, kRight, kStart, kBack, kLThumb, kRThumb, kLB, kRB, kA, kB, kX, kY,
  kLeftShift = 95, kRightShift = 107,
  kMouseX = 0, kMouseY = 1, kWheel = 2,
  kAxisX = 3, kAxisY = 4, kAxisZ = 5, kRx = 6, kRy = 7, kRz = 8, kPovX = 9, kPovY = 10, kLT = 11, kRT = 12,
};
// DirectInput button n.
constexpr tl_int16 DI(int n) { return static_cast<tl_int16>(8 + n); }
}  // namespace PadSource

struct PadMapEntry {
  enum Op : tl_uint8 {
    kD2D,        // target bit from key a
    kD2A,        // target analog from key a, giving value
    kA2A,        // target analog from analog a
    kA2D,        // target bit while analog a lies in value .. high
    kFourWay,    // bits target (up), b (down), c (left), d (right) from the pair (a x, e y)
    kHorizontal, // bits target (left), b (right) from axis a (as both axes)
    kVertical,   // bits target (up), b (down) from axis a (as both axes)
    kKey,        // target bit from key binding (group a, index b)
    kKeyAnalog,  // target analog from key binding (group a, index b), giving value
  };
  tl_uint8 op;
  tl_int16 target;
  tl_int16 a;
  tl_int16 b;
  tl_int16 c;
  tl_int16 d;
  tl_int16 e;
  float value;
  float high;
};

constexpr PadMapEntry MapD2D(int bit, int key) {
  return {PadMapEntry::kD2D, tl_int16(bit), tl_int16(key), 0, 0, 0, 0, 0.0f, 0.0f};
}
constexpr PadMapEntry MapD2A(int analog, int key, float value = 1.0f) {
  return {PadMapEntry::kD2A, tl_int16(analog), tl_int16(key), 0, 0, 0, 0, value, 0.0f};
}
constexpr PadMapEntry MapA2A(int analog, int source) {
  return {PadMapEntry::kA2A, tl_int16(analog), tl_int16(source), 0, 0, 0, 0, 0.0f, 0.0f};
}
// A trigger threshold: the analog from 0.5 to 1.0.
constexpr PadMapEntry MapTrigger(int bit, int analog) {
  return {PadMapEntry::kA2D, tl_int16(bit), tl_int16(analog), 0, 0, 0, 0, 0.5f, 1.0f};
}
constexpr PadMapEntry MapFourWay(int up, int down, int left, int right, int x, int y) {
  return {PadMapEntry::kFourWay, tl_int16(up), tl_int16(x), tl_int16(down), tl_int16(left), tl_int16(right),
          tl_int16(y), 0.0f, 0.0f};
}
constexpr PadMapEntry MapHorizontal(int left, int right, int axis) {
  return {PadMapEntry::kHorizontal, tl_int16(left), tl_int16(axis), tl_int16(right), 0, 0, 0, 0.0f, 0.0f};
}
constexpr PadMapEntry MapVertical(int up, int down, int axis) {
  return {PadMapEntry::kVertical, tl_int16(up), tl_int16(axis), tl_int16(down), 0, 0, 0, 0.0f, 0.0f};
}
constexpr PadMapEntry MapKey(int bit, int group, int index) {
  return {PadMapEntry::kKey, tl_int16(bit), tl_int16(group), tl_int16(index), 0, 0, 0, 0.0f, 0.0f};
}
constexpr PadMapEntry MapKeyAnalog(int analog, int group, int index, float value) {
  return {PadMapEntry::kKeyAnalog, tl_int16(analog), tl_int16(group), tl_int16(index), 0, 0, 0, value, 0.0f};
}

// A physical analog modifier; partner -1: the single form.
struct PadPhysicalModifier {
  tl_int16 analog;
  float deadZone;
  tl_int16 partner;
  float partnerDeadZone;
  float scale;
  float limit;
  bool rescale;
};
struct PadVirtualModifier {
  tl_int16 analog;
  float threshold;
  float offset;
  float scale;
  float limit;
};
struct PadBitPair {
  tl_int16 a;
  tl_int16 b;
};
struct PadRepeat {
  tl_int16 bit;
  float interval;
  float firstDelay;
};
struct PadHold {
  tl_int16 bit;
  float seconds;
};

template <class T>
struct PadTable {
  const T* entries;
  tl_int32 count;
};
template <class T, int N>
constexpr PadTable<T> MakePadTable(const T (&entries)[N]) {
  return {entries, N};
}

// Adds the mapping entries in order under the mapper's lock; key entries only with a
// configuration.
void AddPadMappings(PadProf* profile, PadTable<PadMapEntry> mappings, PadConfig* config);

// The traits' settings, each applied by its own call (the builder holds the traits' lock
// around them: see PadTraitsLock).
void ApplyPhysicalModifiers(TLUID::InputTraits* traits, PadTable<PadPhysicalModifier> table);
void ApplyVirtualModifiers(TLUID::InputTraits* traits, PadTable<PadVirtualModifier> table);
void ApplySuppressions(TLUID::InputTraits* traits, PadTable<PadBitPair> table);
void ApplyPresses(TLUID::InputTraits* traits, PadTable<tl_int16> bits);
void ApplyRepeats(TLUID::InputTraits* traits, PadTable<PadRepeat> table);
void ApplyHolds(TLUID::InputTraits* traits, PadTable<PadHold> table);

// Holds the profile's traits lock for its lifetime (nothing without traits).
class PadTraitsLock {
 public:
  explicit PadTraitsLock(PadProf* profile);
  ~PadTraitsLock();
  PadTraitsLock(const PadTraitsLock&) = delete;
  PadTraitsLock& operator=(const PadTraitsLock&) = delete;
  TLUID::InputTraits* traits() const { return traits_; }

 private:
  TLUID::InputTraits* traits_;
};

// A physical analog modifier without dead zone or partner, limit 1.0, rescaled.
constexpr PadPhysicalModifier Plain(int analog, float scale = 1.0f) {
  return {tl_int16(analog), 0.0f, -1, 0.0f, scale, 1.0f, true};
}
// The stick shaping of the pads' virtual analogs: threshold 0.37, offset -0.37, scale
// 1.5873016 (full scale at 1.0), limit 1.0.
constexpr PadVirtualModifier StickModifier(int analog) {
  return {tl_int16(analog), 0.37f, -0.37f, 1.5873016f, 1.0f};
}
// The repeat of the pads' menu directions and buttons.
constexpr PadRepeat Repeat(int bit) { return {tl_int16(bit), 0.06666667f, 0.20000002f}; }

// The four-way and two-way mappings of every profile: threshold 0.5, outer bound 1.0,
// band 0.5.
constexpr float kPadDirectionThreshold = 0.5f;
constexpr float kPadDirectionOuter = 1.0f;
constexpr float kPadDirectionBand = 0.5f;

}  // namespace NS_ZARN
