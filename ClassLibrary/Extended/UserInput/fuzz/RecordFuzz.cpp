// Plays a byte script (RecordFuzzScript.h) on input records: a loose record gets the
// script's raw times and reads (any float, NaN included, any index), two ordered
// records get strictly increasing times. One ordered record is read wherever the
// script seeks; the other is replayed from nothing to the same time each time, and
// from the oldest entry kept on both must agree. Every record stays within its capacity.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputRecord.h"
#include "ClassLibrary/Extended/UserInput/fuzz/RecordFuzzScript.h"

namespace {

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  float Float() {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

bool SameValue(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckSamePlayback(const TLUI::TLUserInputRecord& a, const TLUI::TLUserInputRecord& b) {
  for (tl_int32 i = 0; i < TLUID::kVirtualAnalogCount; ++i) {
    Check(SameValue(a.GetPlayback().GetAnalog(i), b.GetPlayback().GetAnalog(i)));
  }
  Check(a.GetPlayback().bits == b.GetPlayback().bits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 14) return 0;  // keeps each run short; longer scripts find nothing new
  Reader in(data, size);
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  TLUI::TLUserInputRecord loose(heap), walked(heap), replayed(heap);
  const tl_int32 capacity = static_cast<std::int8_t>(in.Byte());
  for (TLUI::TLUserInputRecord* r : {&loose, &walked, &replayed}) r->SetCapacity(capacity);
  TLUID::VirtualInputData layer(heap);
  layer.Clear();
  float orderedTime = 0.0f;

  while (in.More()) {
    switch (in.Byte() % recordfuzz::kOpCount) {
      case recordfuzz::kSetAnalog: {
        const tl_int32 index = in.Byte() % TLUID::kVirtualAnalogCount;
        layer.SetAnalog(index, in.Float());
        break;
      }
      case recordfuzz::kToggleBit: {
        const tl_int32 bit = in.Byte();
        layer.bits.Assign(bit, !layer.bits.Test(bit));
        break;
      }
      case recordfuzz::kAppend: {
        loose.Append(in.Float(), layer);
        orderedTime += recordfuzz::OrderedStep(in.Byte());
        walked.Append(orderedTime, layer);
        replayed.Append(orderedTime, layer);
        break;
      }
      case recordfuzz::kSeek: {
        loose.Seek(in.Float());
        const float t = recordfuzz::OrderedTime(in.Byte());
        walked.Seek(t);
        replayed.Seek(-1.0f);
        replayed.Seek(t);
        // Before the oldest entry kept, only a record that never dropped one replays
        // what a walk saw.
        if (replayed.GetEntryCount() == 0 || t >= replayed.GetEntry(0).GetTime()) CheckSamePlayback(walked, replayed);
        break;
      }
      case recordfuzz::kSetCapacity: {
        const tl_int32 c = static_cast<std::int8_t>(in.Byte());
        for (TLUI::TLUserInputRecord* r : {&loose, &walked, &replayed}) r->SetCapacity(c);
        break;
      }
      case recordfuzz::kSeekEnd: {
        loose.SeekEnd();
        walked.SeekEnd();
        replayed.SeekEnd();
        CheckSamePlayback(walked, replayed);
        break;
      }
      case recordfuzz::kRead: {
        const tl_int32 index = static_cast<std::int8_t>(in.Byte()) * 2;  // -256 .. 254
        const tl_int32 bit = static_cast<std::int8_t>(in.Byte()) * 3;    // -384 .. 381
        const float t = in.Float();
        const float value = loose.GetAnalogAt(index, t);
        const bool on = loose.GetBitAt(bit, t);
        if (index < 0 || index >= TLUID::kVirtualAnalogCount) Check(value == 0.0f);
        if (bit < 0 || bit >= TLUID::kVirtualKeyCount) Check(!on);
        break;
      }
    }
    for (TLUI::TLUserInputRecord* r : {&loose, &walked, &replayed}) {
      Check(r->GetEntryCount() <= r->GetCapacity() && r->GetCapacity() >= 1);
    }
  }
  return 0;
}
