// Small rules and records the character code applies in many places: the unit float of
// the game's two-word generator, the character-type tables, the character tests over a
// manager entry, the vow rank, the throw-state tests, the per-player claim lists and
// their conflict rule, the packed replay position, the attack-instance lookup and the
// change-tracked draw record of an assembled model. None keeps state of its own.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ChrIns;
struct SimpleRandom;

// One step of the generator as a fraction: (s0' xor s1') x 2^-32, to the nearest float
// (values from 2^32 - 128 give 1.0).
tl_float32 RandomUnitFloat(SimpleRandom& random);

// CHR_TYPE tables (a value above 14, or negative, reads entry 14).
bool IsSpecialChrTypeValue(tl_int32 chrType);  // 3, 4, 10, 11
bool IsChrType8Value(tl_int32 chrType);        // 8

// The entry tests of a character (its WorldChrEntry and the action-flag block).
bool IsChrInactive(const ChrIns& chr);
bool IsChrVisibleAndActive(const ChrIns& chr);
// False without an NPC parameter reference; true without a row; else bit 1 of byte 328
// of the NpcParam row clear.
bool CanChrRespawn(const ChrIns& chr);

// Vow points: below 10 rank 0, 10-29 rank 1, 30-79 rank 2, 80 and more rank 3.
tl_int32 GetVowRank(tl_uint8 points);

// The rank of the character's points in its own vow type (GetVowRank of GetVowPoints of
// GetVowType), and the special-character-type test of its own CHR_TYPE.
tl_int32 GetOwnVowRank(const ChrIns& chr);
bool IsSpecialChrType(const ChrIns& chr);

// Throw roles 0..6: 1, 3, 5 attacker; 2, 4, 6 defender; 3 and 4 escapes.
bool IsThrowAttackerState(tl_uint8 state);
bool IsThrowDefenderState(tl_uint8 state);
bool IsThrowEscapeState(tl_uint8 state);

// A player's claims: key in the low 16 bits, strength in the high 16 bits.
class ClaimRecord {
 public:
  static constexpr tl_int32 kMaxClaims = 64;

  explicit ClaimRecord(tl_uint32 handle = 0xFFFFFFFFu) : handle_(handle) {}

  tl_uint32 GetHandle() const { return handle_; }
  tl_int32 GetCount() const { return count_; }
  tl_uint32 GetClaim(tl_int32 i) const { return i >= 0 && i < count_ ? claims_[i] : 0u; }
  // Clears the list, then appends the claims in order (those past the capacity dropped).
  void SetClaims(tl_int32 count, const tl_uint32* claims);
  // The flat form {count, claims...}; answers its byte size, (count + 1) x 4. `out`
  // holds at least kMaxClaims + 1 words.
  tl_uint32 ToArray(tl_uint32* out) const;
  // Resolves A (this) against B: for each claim of A, B's first claim of its key decides;
  // a stronger or equal-and-not-shorter B takes it from A, otherwise A takes the key
  // from B. Nothing without B.
  void ResolveAgainst(ClaimRecord* other);
  void RemoveKey(tl_uint16 key);

 private:
  void RemoveAt(tl_int32 i);

  tl_uint32 handle_;
  tl_int32 count_ = 0;
  tl_uint32 claims_[kMaxClaims] = {};
};

// The packed replay position: x, y, z in 0.01 steps, the surface step and the heading.
struct ReplayPosition {
  tl_uint32 w0 = 0;
  tl_uint32 w1 = 0;
};

// The appearance record of a player (112 bytes when sent): player number, the game
// data's two attribute bytes, twenty equipment ids in the assembly's slot order, and the
// body-scale record (an identity word the export leaves alone and five factors).
struct PlayerLookRecord {
  static constexpr tl_int32 kEquipIds = 20;
  tl_int32 playerNo;
  tl_uint8 attributeA;
  tl_uint8 attributeB;
  tl_int32 equipIds[kEquipIds];
  tl_uint32 bodyScaleIdentity;
  tl_float32 bodyScale[5];

  PlayerLookRecord() { Init(); }
  // Player number -1, attributes 1 and 0, every id -1, the factors 0.0; the identity word
  // is not touched.
  void Init();
  // Writes the record field by field, little-endian (112 bytes); answers the size.
  tl_uint32 Write(tl_uint8 (&out)[112]) const;
  // Reads the record written so (the identity word is kept as it is).
  void Read(const tl_uint8 (&in)[112]);
};

// One 16-byte sample of a replay: the packed position and yaw, the upper action word
// (a state word, or bits 30-31 10 a throw and 11 an event animation with the id in bits
// 0-27) and the movement machine's state word.
struct ReplaySample {
  ReplayPosition position;
  tl_uint32 upWord = 0;
  tl_uint32 mvWord = 0;
};

// A replay as a ghost plays it: the recording player's number, look and name, the
// player-state word of its first sample and the samples, a third of a second apart. The
// byte image (a replay record, and the debug replay files) is the 12-byte header (count,
// player number, state word), 16 bytes per sample, the 112-byte look record and the
// 34-byte name; a file may end before the look record or the name.
struct ReplayData {
  static constexpr tl_uint32 kHeaderSize = 12;
  static constexpr tl_uint32 kSampleSize = 16;
  static constexpr tl_uint32 kLookSize = 112;
  static constexpr tl_uint32 kNameUnits = 17;
  static constexpr tl_uint32 kTailSize = kLookSize + 2 * kNameUnits;
  // A file names at most this many samples (an hour of recording).
  static constexpr tl_int32 kMostFileSamples = 10800;

  static void PackPosition(const tl_float32 position[3], ReplayPosition& out, tl_float32 surfaceHeight,
                           tl_float32 heading);
  static void UnpackPosition(const ReplayPosition& record, tl_float32 out[3]);
  static tl_float32 UnpackHeading(const ReplayPosition& record);

  // A record of `size` bytes; false (and the data unchanged) when it is null, names a
  // negative count or more samples than 158 + 16 N <= size allows.
  bool LoadRecord(const tl_uint8* record, tl_size size);
  // A replay file through the replay manipulator's file reader; false (and the data
  // unchanged) when it does not open, its header is cut or its count is negative or past
  // kMostFileSamples. Samples the file does not hold are not taken; a missing look
  // record or name leaves those empty.
  bool LoadFile(const char* path);

  tl_int32 GetSampleCount() const { return static_cast<tl_int32>(samples.size()); }
  const ReplaySample* GetSample(tl_int32 i) const {
    return i >= 0 && i < GetSampleCount() ? &samples[static_cast<tl_size>(i)] : nullptr;
  }
  tl_int32 GetEquipId(tl_int32 i) const {
    return i >= 0 && i < PlayerLookRecord::kEquipIds ? look.equipIds[i] : -1;
  }
  tl_uint8 GetGender() const { return look.attributeA; }
  tl_int32 GetArmStyle() const { return static_cast<tl_int32>(stateWord & 15u); }
  bool GetStateBit30() const { return (stateWord >> 30) & 1u; }
  bool GetStateBit31() const { return (stateWord >> 31) & 1u; }

  tl_int32 playerNo = -1;
  PlayerLookRecord look;
  std::vector<ReplaySample> samples;
  tl_uint32 stateWord = 0;
  tl_uint16 name[kNameUnits] = {};

 private:
  bool LoadBytes(const tl_uint8* bytes, tl_size size, bool wholeRecord);
};

// The damage manager's attack instances as the lookup sees them: 128 pooled entries and
// a list of further ones, each a record whose first word is its handle.
struct AttackInstanceTable {
  static constexpr tl_int32 kPooled = 128;
  const tl_int32* pooled[kPooled] = {};
  const tl_int32* const* list = nullptr;
  tl_int32 listCount = 0;
};
// slot = handle >> 16: below 128 the pooled entry of the slot when its first word is the
// handle; exactly 128 the first list entry of the handle; anything else null.
const tl_int32* FindAttackInstance(tl_int32 handle, const AttackInstanceTable& table);

}  // namespace NS_ZARN
