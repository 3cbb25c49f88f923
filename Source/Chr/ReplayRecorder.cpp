/*
 * Samples the player into a queue, writes that queue out as bytes, and reads such bytes back as
 * ReplayData. Update packs each input into an entry, keeps the recorded point in step with the
 * front of the queue, and trims the queue when it is full. WriteRecord lays out the header and
 * samples as LoadBytes reads them. LoadRecord and LoadFile share LoadBytes, the first strictly and
 * the second accepting a file cut short. The debug page draws from the live queue through a
 * pointer to the recorder, so the destructor removes the page.
 */
#include "Source/Chr/ReplayRecorder.h"

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"

#include <cstring>

#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ReplayManipulator.h"

namespace NS_ZARN {

namespace {

tl_uint32 RecGet32(const tl_uint8* p) {
  return static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8 | static_cast<tl_uint32>(p[2]) << 16 |
         static_cast<tl_uint32>(p[3]) << 24;
}

void RecPut32(tl_uint8* p, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<tl_uint8>(v >> (8 * i));
}

// The top two bits are 10 for the top digits 8 to 11, which is kThrowForm plus any entry flags.
bool ThrowForm(tl_uint32 up) { return (up >> 30) == 2u; }

}  // namespace

// ---- replay data

bool ReplayData::LoadBytes(const tl_uint8* bytes, tl_size size, bool wholeRecord) {
  // Each refusal comes before the first field is written, so a failed load leaves the object as it
  // was.
  if (!bytes || size < kHeaderSize) return false;
  const tl_int32 count = static_cast<tl_int32>(RecGet32(bytes));
  // A count of 2^31 or more turns negative here and is refused before it is used as a size.
  if (count < 0) return false;
  const tl_size room = size - kHeaderSize;
  tl_size taken = static_cast<tl_size>(count);
  if (wholeRecord) {
    // The samples and the look record and name behind them must all lie in the record.
    if (room < kTailSize || static_cast<tl_size>(count) > (room - kTailSize) / kSampleSize) return false;
  } else {
    if (count > kMostFileSamples) return false;
    // A file that ends early gives the whole samples it holds: a count of 20 with room for 12
    // loads 12.
    if (taken > room / kSampleSize) taken = room / kSampleSize;
  }
  playerNo = static_cast<tl_int32>(RecGet32(bytes + 4));
  stateWord = RecGet32(bytes + 8);
  samples.assign(taken, ReplaySample());
  const tl_uint8* p = bytes + kHeaderSize;
  for (ReplaySample& s : samples) {
    s.position.w0 = RecGet32(p);
    s.position.w1 = RecGet32(p + 4);
    s.upWord = RecGet32(p + 8);
    s.mvWord = RecGet32(p + 12);
    p += kSampleSize;
  }
  // Cannot go below zero, because both branches above limit taken to the samples that fit behind
  // the header.
  const tl_size tail = size - kHeaderSize - taken * kSampleSize;
  look.Init();
  if (tail >= kLookSize) {
    tl_uint8 bytesOfLook[kLookSize];
    std::memcpy(bytesOfLook, p, kLookSize);
    // Init's bodyScaleIdentity is put back after Read, so the loaded bytes never decide it.
    const tl_uint32 identity = look.bodyScaleIdentity;
    look.Read(bytesOfLook);
    look.bodyScaleIdentity = identity;
  }
  std::memset(name, 0, sizeof name);
  if (tail >= kTailSize) {
    for (tl_uint32 i = 0; i < kNameUnits; ++i)
      name[i] = static_cast<tl_uint16>(p[kLookSize + 2 * i] | p[kLookSize + 2 * i + 1] << 8);
    // The last unit is forced to zero, so the name is terminated even when the bytes fill it
    // completely.
    name[kNameUnits - 1] = 0;
  }
  return true;
}

bool ReplayData::LoadRecord(const tl_uint8* record, tl_size size) { return LoadBytes(record, size, true); }

bool ReplayData::LoadFile(const char* path) {
  std::vector<tl_uint8> bytes;
  // Uses the same links object as the manipulator, so replacing the links redirects this read too.
  if (!path || !GetReplayManipulatorLinks().ReadRecordFile(path, &bytes)) return false;
  return LoadBytes(bytes.data(), bytes.size(), false);
}

// ---- the recorder

tl_uint32 ReplayRecorder::FormWord(tl_uint32 base, tl_int32 animId, tl_uint32 entryFlags) {
  // Two flag bits on a base of 8 or 12 give 8-11 or 12-15, so the forms never overlap and both set
  // bit 31. Base 12, flags 1 and id 6000 give 0xD0001770.
  return (base + (entryFlags & 3u)) << 28 | (static_cast<tl_uint32>(animId) & 0x0FFFFFFFu);
}

tl_uint32 ReplayRecorder::UpWordOf(const ChrIns& chr, tl_uint32 machineWord) {
  if (chr.IsPlayingSubEventAnimation()) {
    const ChrPlayHandle& h = chr.subEventAnimHandles[0];
    return FormWord(kThrowForm, h.animId, chr.GetAnimEntryFlags(h));
  }
  if (chr.IsPlayingEventAnimation()) {
    const ChrPlayHandle& h = chr.eventAnimHandles[0];
    return FormWord(kEventForm, h.animId, chr.GetAnimEntryFlags(h));
  }
  return machineWord;
}

void ReplayRecorder::PointFromSample(const Entry& e) {
  tl_float32 p[3];
  ReplayData::UnpackPosition(e.sample.position, p);
  // Bits 21-24 of w1 hold a height offset in steps of 0.07, which is added back here: a stored 5
  // raises the point by 0.35.
  p[1] += static_cast<tl_float32>((e.sample.position.w1 >> 21) & 15u) * 0.07f;
  std::memcpy(pointPosition_, p, sizeof p);
  pointAngles_[0] = 0.0f;
  pointAngles_[1] = ReplayData::UnpackHeading(e.sample.position);
  pointAngles_[2] = 0.0f;
  pointMapId_ = e.mapId;
}

void ReplayRecorder::Update(tl_float32 dt, const ReplaySampleInput& input, tl_int32 mapId, tl_uint32 stateWord,
                            tl_uint32 spare, tl_uint32 animWord) {
  // 1. A sample a third of a second after the last, at once when the state word changed.
  if ((entries_.empty() || entries_.back().stateWord == stateWord) && accumulated_ < kInterval) {
    accumulated_ += dt;
    return;
  }
  // 2. The sample.
  accumulated_ = 0.0f;
  Entry e;
  ReplayData::PackPosition(input.position, e.sample.position, input.referenceHeight, input.angles[1]);
  e.sample.upWord = input.upWord;
  e.sample.mvWord = input.mvWord;
  e.flag = input.grounded && !input.debugSwitch;
  e.mapId = mapId;
  e.stateWord = stateWord;
  e.spare = spare;
  e.animWord = animWord;
  // Stays set once any sample had the debug switch on, even after that sample has left the queue.
  sticky_ = sticky_ || input.debugSwitch;
  // 3. Appended.
  entries_.push_back(e);
  // 4. The first grounded sample is the recorded point.
  if (entries_.size() == 1 && e.flag) {
    std::memcpy(pointPosition_, input.pointPosition, sizeof pointPosition_);
    std::memcpy(pointAngles_, input.angles, sizeof pointAngles_);
    pointMapId_ = mapId;
  }
  // 5. Fewer than 28: the oldest run of one state goes (a throw with the throws after it).
  while (static_cast<tl_int32>(entries_.size()) >= kLimit) {
    // A copy, not a reference: pop_front destroys the front entry, yet the whole run is compared
    // with it.
    const Entry first = entries_.front();
    for (;;) {
      const Entry removed = entries_.front();
      entries_.pop_front();
      if (entries_.empty()) break;
      const Entry& next = entries_.front();
      // The point moves along with the front of the queue. If the entry that ends up in front is
      // not grounded, the point stays at the last grounded one passed on the way.
      if (next.flag) PointFromSample(next);
      const bool same = next.sample.upWord == first.sample.upWord && next.sample.mvWord == first.sample.mvWord &&
                        next.animWord == first.animWord && next.spare == first.spare;
      // Compared with the entry just removed, not with the first, so a chain of throws goes as a
      // whole even when the ids differ. If five equal entries lead a queue of 28, five go and 23
      // stay; if all 28 match, the queue empties.
      const bool throws = ThrowForm(removed.sample.upWord) && ThrowForm(next.sample.upWord);
      if (!same && !throws) break;
    }
  }
}

bool ReplayRecorder::WriteRecord(tl_uint8* buffer, tl_uint32 capacity) const {
  const tl_uint32 n = static_cast<tl_uint32>(entries_.size());
  // The capacity must hold the header as well as the samples. Update leaves at most 27 entries, so
  // the largest output is 12 + 16 * 27 = 444 bytes. LoadRecord takes the result only when a look
  // record and name follow it.
  if (!buffer || 16u * n >= capacity || capacity < ReplayData::kHeaderSize + 16u * n) return false;
  RecPut32(buffer, n);
  RecPut32(buffer + 4, static_cast<tl_uint32>(playerNo_));
  // The header carries the state word of the oldest sample kept, or 0 for an empty queue.
  RecPut32(buffer + 8, entries_.empty() ? 0u : entries_.front().stateWord);
  tl_uint8* p = buffer + ReplayData::kHeaderSize;
  for (const Entry& e : entries_) {
    RecPut32(p, e.sample.position.w0);
    RecPut32(p + 4, e.sample.position.w1);
    RecPut32(p + 8, e.sample.upWord);
    RecPut32(p + 12, e.sample.mvWord);
    p += 16;
  }
  return true;
}

void ReplayRecorder::GetRecordedPosition(tl_float32 out[3]) const { std::memcpy(out, pointPosition_, sizeof pointPosition_); }
void ReplayRecorder::GetRecordedAngles(tl_float32 out[3]) const { std::memcpy(out, pointAngles_, sizeof pointAngles_); }

// ---- the debug page

ReplayRecorder::~ReplayRecorder() { DbgMenuRemoveOwned(debugPage_); }

namespace {

void DrawRecorderLine(ReplayRecorder* self, DbgMenuDraw& draw, tl_int32 index) { self->DrawDebugLine(draw, index); }

}  // namespace

void ReplayRecorder::BuildDebugPage(DbgMenuNode* parent) {
  if (!parent || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(parent, u"ReplayRecorder");
  if (!debugPage_) return;
  // Each item keeps a pointer to this recorder and its queue position. There are 28 lines but at
  // most 27 samples after an Update, so the last line then shows "---".
  for (tl_int32 i = 0; i < kLimit; ++i) AddDbgMenuCallbackItem<ReplayRecorder>(debugPage_, this, nullptr, &DrawRecorderLine, i);
}

void ReplayRecorder::DrawDebugLine(DbgMenuDraw& draw, tl_int32 index) const {
  const ReplaySample* sample = GetSample(index);
  if (!sample) {
    draw.PrintLineF(u"%02d:---", index);
    return;
  }
  // The top seven bits of w1 are the packed heading, 0 to 127, printed in brackets beside the
  // unpacked degrees.
  const tl_int32 raw = static_cast<tl_int32>(sample->position.w1 >> 25);
  const double degrees = static_cast<double>(ReplayData::UnpackHeading(sample->position)) * 180.0 / 3.14159265358979;
  // 3 is the event form and 2 the throw form, labelled in Japanese as event and throw. In other
  // words the low bits are no animation id, so id is left out.
  const tl_uint32 form = sample->upWord >> 30;
  const tl_int32 id = static_cast<tl_int32>(sample->upWord & 0x0FFFFFFFu);
  if (form == 3) {
    draw.PrintLineF(u"%02d:%03.1f(%03d) UP>%08X MV>%08X←イベント:%d", index, degrees, raw, sample->upWord, sample->mvWord, id);
  } else if (form == 2) {
    draw.PrintLineF(u"%02d:%03.1f(%03d) UP>%08X MV>%08X←投げ:%d", index, degrees, raw, sample->upWord, sample->mvWord, id);
  } else {
    draw.PrintLineF(u"%02d:%03.1f(%03d) UP>%08X MV>%08X", index, degrees, raw, sample->upWord, sample->mvWord);
  }
}

}  // namespace NS_ZARN
