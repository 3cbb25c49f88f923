// The save-slot image: an 84-byte header of 21 little-endian words, then the game data,
// the event flags, the world states, the kept positions, the online records and the
// later additions (return point from version 53, 12 game-data bytes from 54, the
// discard byte from 55, the downloadable-content byte from 57).
#include <cstring>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Sys/GameMan/GameManLinks.h"
#include "Source/Sys/GameMan/SaveSlotIO.h"

namespace NS_ZARN {

namespace {

// Header words of the sections' offsets and sizes.
constexpr tl_int32 kGameDataWord = 3;
constexpr tl_int32 kEventFlagWord = 13;
constexpr tl_int32 kWorldStateWord = 15;
constexpr tl_int32 kKeptPosWord = 17;
constexpr tl_int32 kOnlineWord = 19;

constexpr tl_int32 kNewGameMap18 = 0x12010000;
constexpr tl_int32 kNewGameReturn18 = 1812100;
constexpr tl_int32 kNewGameMap10 = 0x0A020000;
constexpr tl_int32 kNewGameReturn10 = 1022100;

// The profile copy before the digest: "PCPY", the length of the values, the local time's
// ticks, then the values (the option bytes and the grade as the game data writes them).
constexpr tl_uint32 kProfileCopyTag = 0x59504350u;
constexpr tl_uint32 kProfileCopyHead = 16;
constexpr tl_uint32 kProfileCopyValuesRoom = GameMan::kProfileCopySize - kProfileCopyHead;

// Set when an image older than the downloadable content is read.
constexpr tl_int32 kPreDlcFlags[] = {11217060, 11217070, 11217080, 11217090};

// A buffer of the default heap, freed unless taken.
struct HeapBlock {
  tl_uint8* data = nullptr;
  tl_int32 size = 0;
  HeapBlock() = default;
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  ~HeapBlock() { Reset(); }
  bool Allocate(tl_int32 n) {
    Reset();
    data = static_cast<tl_uint8*>(TLGetDefaultHeap()->Allocate(static_cast<tl_size>(n)));
    size = data ? n : 0;
    return data != nullptr;
  }
  void Reset() {
    if (data) TLGetDefaultHeap()->Free(data);
    data = nullptr;
    size = 0;
  }
};

// One live state block (characters or objects): its size, then its bytes.
bool WriteLiveBlock(SlotWriter& out, tl_int32 size, void (*fill)(GameManLinks&, void*), GameManLinks& links) {
  if (size <= 0) return out.I32(0);
  HeapBlock block;
  if (!block.Allocate(size)) return false;
  std::memset(block.data, 0, static_cast<tl_size>(size));
  fill(links, block.data);
  return out.I32(size) && out.Bytes(block.data, static_cast<tl_uint32>(size));
}

// Reads one state block: its size, then that many bytes when it is above 0 and no more
// than what is left.
bool ReadStateBlock(SlotReader& in, HeapBlock& block) {
  block.Reset();
  tl_int32 size = 0;
  if (!in.I32(&size)) return false;
  if (size <= 0) return true;
  if (static_cast<tl_uint32>(size) > in.Remaining()) return false;
  return block.Allocate(size) && in.Bytes(block.data, static_cast<tl_uint32>(size));
}

// Everything of this record that a slot read changes, taken in only when the whole
// image was read.
struct SlotReadResult {
  tl_int32 resumeMapUid = -1;
  SlotGameDataMarks marks;
  HeapBlock chr;
  HeapBlock obj;
  Vec4 resumePos = {};
  Vec4 resumeDir = {};
  tl_uint8 hasResume = 0;
  tl_uint8 applyResume = 0;
  tl_uint8 oneShotFlag = 0;
  Vec4 keptPos = {};
  Vec4 keptDir = {};
  tl_uint8 startAtKeptPos = 0;
  bool hasReturnPoint = false;
  tl_uint8 startAtReturnPoint = 0;
  tl_int32 returnPointEntityId = -1;
  tl_int32 returnPointOverrideId = -1;
  tl_uint8 savedDlcFlag = 0;
  bool setPreDlcFlags = false;
};

bool ReadImage(GameManLinks& links, const void* buffer, tl_uint32 size, SlotReadResult& r, tl_uint8 startAtKeptPos) {
  TLIO::TLMemoryInputStream stream(buffer, size);
  SlotReader in(stream);
  // 1: the header.
  tl_int32 header[GameMan::kSlotHeaderWords];
  for (tl_int32& word : header) {
    if (!in.I32(&word)) return false;
  }
  const tl_int32 version = header[0];
  if (version > GameMan::kSlotVersion) return false;
  // 2: the start map and the game data.
  r.resumeMapUid = header[1];
  if (!links.ReadSaveSection(version, stream, r.marks)) return false;
  // 3: the event flags.
  if (!links.HasEventSystemState() || !links.ReadEventFlags(version, stream)) return false;
  // 4: the world states.
  if (!ReadStateBlock(in, r.chr) || !ReadStateBlock(in, r.obj)) return false;
  // 5: the kept positions: the resume record as it lies in the manager, then the kept
  // own-world position.
  tl_int32 resumeMapUid = -1;
  if (!in.Vector(&r.resumePos) || !in.Vector(&r.resumeDir) || !in.U8(&r.hasResume) || !in.Skip(3) ||
      !in.I32(&resumeMapUid) || !in.U8(&r.applyResume) || !in.U8(&r.oneShotFlag) || !in.Skip(6) ||
      !in.Vector(&r.keptPos) || !in.Vector(&r.keptDir)) {
    return false;
  }
  r.resumeMapUid = resumeMapUid;
  r.applyResume = r.hasResume;
  r.startAtKeptPos = startAtKeptPos;
  if (r.marks.savedWhileVisiting) {
    r.applyResume = 0;
    r.startAtKeptPos = 1;
  }
  // 6-7: the online records and two game-data values.
  if (!links.ReadNetSaveData(version, stream) || !links.ReadSaveExtra(version, stream)) return false;
  // 8: the return point and the discard byte.
  if (version >= 53) {
    r.hasReturnPoint = true;
    if (!in.U8(&r.startAtReturnPoint) || !in.I32(&r.returnPointEntityId) || !in.I32(&r.returnPointOverrideId)) {
      return false;
    }
    if (version >= 55) {
      tl_uint8 discard = 0;
      if (!in.U8(&discard)) return false;
      if (discard) {
        r.chr.Reset();
        r.obj.Reset();
      }
    }
  }
  // 9: 12 bytes of the game data.
  if (version >= 54 && !links.ReadSaveExtra2(stream)) return false;
  // 10: the downloadable-content byte.
  if (version >= 57) {
    if (!in.U8(&r.savedDlcFlag)) return false;
  } else {
    r.setPreDlcFlags = true;
  }
  return in.Good();
}

// The profile copy's head at its place in an image: false for an image without a copy
// (or with one of another shape: the bytes come from a file).
bool ReadProfileCopyHead(const tl_uint8* at, tl_uint32* length, tl_uint64* ticks) {
  TLIO::TLMemoryInputStream stream(at, kProfileCopyHead);
  SlotReader in(stream);
  tl_uint32 tag = 0;
  if (!in.U32(&tag) || !in.U32(length) || !in.U64(ticks)) return false;
  return tag == kProfileCopyTag && *length > 0 && *length <= kProfileCopyValuesRoom && *ticks != 0;
}

void TakeBlock(HeapBlock& block, tl_uint8*& buffer, tl_int32& size) {
  buffer = block.data;
  size = block.size;
  block.data = nullptr;
  block.size = 0;
}

}  // namespace

bool GameMan::SerializeSaveSlot(void* buffer) {
  GameManLinks& links = Links();
  // 1: refusals.
  if (!buffer || saveBlockA || saveBlockB || !links.HasEventSystemState()) return false;
  // 2-3: the stream and the start map.
  // The last 16 bytes are the save library's digest of the rest: content that would
  // reach them fails the save instead of being overwritten.
  TLIO::TLMemoryOutputStream stream(buffer, kSlotContentCapacity);
  SlotWriter out(stream);
  tl_int32 map = -1;
  if (links.HasLocalPlayer()) map = resumeMapUid;
  if (!inOwnWorld) map = keptMapUid;
  if (map == -1) {
    if (newGameInArea18) {
      returnPointEntityId = kNewGameReturn18;
      map = kNewGameMap18;
    } else {
      returnPointEntityId = kNewGameReturn10;
      map = kNewGameMap10;
    }
  }
  // 4: a header of zero words.
  tl_int32 header[kSlotHeaderWords] = {};
  header[0] = kSlotVersion;
  header[1] = map;
  for (tl_int32 word : header) out.I32(word);
  if (!out.Good()) return false;
  // 5: the sections with header words, each recorded as it is written.
  auto section = [&](tl_int32 word, auto write) {
    const tl_int64 start = stream.Tell();
    if (!write()) return false;
    header[word] = static_cast<tl_int32>(start);
    header[word + 1] = static_cast<tl_int32>(stream.Tell() - start);
    return true;
  };
  bool ok = section(kGameDataWord, [&] { return links.WriteSaveSection(stream, header, *this); }) &&
            section(kEventFlagWord, [&] { return links.WriteEventFlags(stream); }) &&
            section(kWorldStateWord, [&] {
              if (!inOwnWorld) {
                return out.I32(ownChrStateSize) && out.Bytes(ownChrState, static_cast<tl_uint32>(ownChrStateSize)) &&
                       out.I32(ownObjStateSize) && out.Bytes(ownObjState, static_cast<tl_uint32>(ownObjStateSize));
              }
              const tl_int32 chrSize = links.HasWorldChrMan() ? links.SerializeChrState(nullptr) : 0;
              const tl_int32 objSize = links.HasWorldObjMan() ? links.GetObjSaveDataSize() : 0;
              return WriteLiveBlock(
                         out, chrSize, [](GameManLinks& l, void* p) { l.SerializeChrState(p); }, links) &&
                     WriteLiveBlock(
                         out, objSize, [](GameManLinks& l, void* p) { l.WriteObjSaveData(p); }, links);
            }) &&
            section(kKeptPosWord, [&] {
              return out.Vector(resumePos) && out.Vector(resumeDir) && out.U8(hasResume) && out.Zeros(3) &&
                     out.I32(resumeMapUid) && out.U8(applyResume) && out.U8(oneShotFlag) && out.Zeros(6) &&
                     out.Vector(keptPos) && out.Vector(keptDir);
            }) &&
            section(kOnlineWord, [&] { return links.WriteNetSaveData(stream); });
  // 6: the sections without header words.
  ok = ok && links.WriteSaveExtra(stream) && out.U8(startAtReturnPoint) && out.I32(returnPointEntityId) &&
       out.I32(returnPointOverrideId) && out.U8(discardWorldStates) && links.WriteSaveExtra2(stream) &&
       out.U8(links.IsDlcPresent() ? 1 : 0);
  // 7: the completed header over the first 84 bytes.
  stream.Close();
  if (!ok) return false;
  TLIO::TLMemoryOutputStream headerStream(buffer, kSlotHeaderSize);
  SlotWriter headerOut(headerStream);
  for (tl_int32 word : header) headerOut.I32(word);
  if (!headerOut.Good()) return false;
  // 8: the profile copy; a slot without one (no game data to copy) is still a slot.
  WriteProfileCopy(static_cast<tl_uint8*>(buffer) + kProfileCopyOffset);
  return true;
}

void GameMan::WriteProfileCopy(tl_uint8* at) {
  tl_uint8 values[kProfileCopyValuesRoom] = {};
  TLIO::TLMemoryOutputStream valueStream(values, kProfileCopyValuesRoom);
  const bool copied = Links().WriteProfileCopy(valueStream);
  const tl_int64 length = valueStream.Tell();
  valueStream.Close();
  if (!copied || length <= 0) return;
  if (profileCopyTicks == 0 || std::memcmp(values, profileCopyValues, kProfileCopyValuesRoom) != 0) {
    std::memcpy(profileCopyValues, values, kProfileCopyValuesRoom);
    const tl_uint64 now = Links().GetLocalNow().GetTicks();
    // Later than any copy this run wrote before, whatever the clock did.
    profileCopyTicks = now > profileCopyTicks ? now : profileCopyTicks + 1;
  }
  TLIO::TLMemoryOutputStream out(at, kProfileCopySize);
  SlotWriter copy(out);
  copy.U32(kProfileCopyTag);
  copy.U32(static_cast<tl_uint32>(length));
  copy.U64(profileCopyTicks);
  copy.Bytes(profileCopyValues, static_cast<tl_uint32>(length));
  out.Close();
}

bool GameMan::TakeProfileCopy(const void* buffer, tl_uint64* newest) {
  if (!buffer || !newest) return false;
  const tl_uint8* at = static_cast<const tl_uint8*>(buffer) + kProfileCopyOffset;
  tl_uint32 length = 0;
  tl_uint64 ticks = 0;
  if (!ReadProfileCopyHead(at, &length, &ticks) || ticks <= *newest) return false;
  TLIO::TLMemoryInputStream values(at + kProfileCopyHead, length);
  if (!Links().ReadProfileCopy(values)) return false;
  *newest = ticks;
  return true;
}

bool GameMan::DeserializeSaveSlot(const void* buffer, tl_uint32 size) {
  if (!buffer || size == 0) return false;
  GameManLinks& links = Links();
  SlotReadResult r;
  links.BeginSlotRead();
  const bool ok = ReadImage(links, buffer, size, r, startAtKeptPos);
  links.EndSlotRead(ok);
  if (!ok) return false;
  // Every step succeeded: take the image in.
  saveValueSet = 0;
  visitValueSet = 0;
  returnPointEntityId = r.marks.returnPointEntityId;
  ReleaseChrState(true);
  ReleaseObjState(true);
  TakeBlock(r.chr, ownChrState, ownChrStateSize);
  TakeBlock(r.obj, ownObjState, ownObjStateSize);
  resumePos = r.resumePos;
  resumeDir = r.resumeDir;
  hasResume = r.hasResume;
  resumeMapUid = r.resumeMapUid;
  applyResume = r.applyResume;
  oneShotFlag = r.oneShotFlag;
  keptPos = r.keptPos;
  keptDir = r.keptDir;
  startAtKeptPos = r.startAtKeptPos;
  if (r.hasReturnPoint) {
    startAtReturnPoint = r.startAtReturnPoint;
    returnPointEntityId = r.returnPointEntityId;
    returnPointOverrideId = r.returnPointOverrideId;
  }
  discardWorldStates = 0;
  savedDlcFlag = r.savedDlcFlag;
  // The slot's profile copy becomes the one the next image carries while its values stay,
  // so the loaded character written again unchanged is the same image.
  tl_uint32 copyLength = 0;
  tl_uint64 copyTicks = 0;
  const tl_uint8* copy = static_cast<const tl_uint8*>(buffer) + kProfileCopyOffset;
  if (size == kSlotImageSize && ReadProfileCopyHead(copy, &copyLength, &copyTicks)) {
    std::memset(profileCopyValues, 0, sizeof profileCopyValues);
    std::memcpy(profileCopyValues, copy + kProfileCopyHead, copyLength);
    profileCopyTicks = copyTicks;
  }
  if (r.setPreDlcFlags && links.IsEventFlagManActive()) {
    for (tl_int32 flag : kPreDlcFlags) links.SetEventFlag(flag);
  }
  return true;
}

}  // namespace NS_ZARN
