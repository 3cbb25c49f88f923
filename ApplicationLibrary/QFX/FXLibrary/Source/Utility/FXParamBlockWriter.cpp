/*
 * Builds a parameter block in two passes: Measure adds up the exact size, then Write allocates it
 * and fills the header, slots and runtime tables. The block holds the fixed part, runtime ids,
 * runtime (kind, offset) pairs, runtime data and sequence data, in that order, with a cursor
 * moving through each of the last two. PutInt and PutFloat fill fixed words between Write and
 * Finish, and Finish hands the part over once both cursors stand on the measured ends. The slot
 * array given to Measure is kept by pointer, so it must live until Write returns.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"

#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/QfxHelpers.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace QFX {

namespace {

constexpr char kWriterSource[] = "ApplicationLibrary\\QFX\\FXLibrary\\Source\\Utility\\FXParamBlockWriter";
// Blocks above this are refused before any allocation.
constexpr tl_uint64 kMostBlockBytes = 1u << 24;

void PutWord(tl_uint8* at, tl_uint32 word) { std::memcpy(at, &word, 4); }

// The runtime records a value adds when written (each advances the counter), and the
// bytes of their data.
tl_uint32 RuntimeSize(FXParam* p, tl_int32* counter) {
  if (!p) return 0;
  switch (p->GetDataType()) {
    case kFXDataIntSequence:
      return static_cast<FXIntSequenceParam*>(p)->GetRuntimeCurveSize(counter);
    case kFXDataFloatSequence:
      return static_cast<FXFloatSequenceParam*>(p)->GetRuntimeCurveSize(counter);
    case kFXDataRGBASequence:
      return static_cast<FXRGBASequenceParam*>(p)->GetRuntimeCurveSize(counter);
    case kFXDataTickSequence:
      return static_cast<FXTickSequenceParam*>(p)->GetRuntimeCurveSize(counter);
    default:
      return 0;
  }
}

// Gives null for a missing parameter and for one of another data type. Measure and WriteSlot both
// choose their branch with it, so the size and the written bytes follow the same path.
FXFloatSequenceParam* AsFloatSequence(FXParam* p) {
  return p && p->GetDataType() == kFXDataFloatSequence ? static_cast<FXFloatSequenceParam*>(p) : nullptr;
}

// Stands in when a caller passes no context, so the curve functions get a valid pointer.
const FXExternalValues kNoContext = {nullptr, 0};

}  // namespace

tl_uint32 FXParamBlockPart::Size() const { return FXParamBlockView(Bytes()).GetSize(); }

// Reverses what WriteSlot stored: the second word is a byte offset from the start of the block,
// not a pointer.
FXCurveRecord FXParamBlockView::Slot(tl_uint32 offset) const {
  const tl_int32 kind = Int(offset);
  const tl_uint32 data = static_cast<tl_uint32>(Int(offset + 4));
  return FXCurveRecord{kind, reinterpret_cast<const tl_uint32*>(bytes_ + data)};
}

tl_float32 QfxEvaluateParamSlot(const FXCurveRecord& slot, tl_float32 time, const FXExternalValues* context,
                                tl_uint32* seed) {
  if (slot.type == kFXCurveZero) return 0.0f;
  // Without a caller's seed the evaluation starts from 0 on each call, and the advanced state is
  // dropped.
  tl_uint32 scratch = 0;
  return EvaluateCurve(&time, &slot, context ? context : &kNoContext, seed ? seed : &scratch);
}

tl_float32 QfxEvaluateParamSlotBound(const FXCurveRecord& slot, const FXExternalValues* context) {
  if (slot.type == kFXCurveZero) return 0.0f;
  return CurveMaximum(&slot, context ? context : &kNoContext);
}

bool FXParamBlockWriter::Measure(tl_uint32 fixedBytes, const FXParamSlotSpec* slots, tl_int32 slotCount) {
  slots_ = slots;
  slotCount_ = slotCount;
  fixed_ = fixedBytes;
  tl_int32 counter = 0;
  tl_uint64 rpData = 0, sequence = 0;
  for (tl_int32 i = 0; i < slotCount; ++i) {
    const FXParamSlotSpec& s = slots[i];
    if (!s.value) continue;
    rpData += RuntimeSize(s.value, &counter);
    tl_uint32 size;
    if (FXFloatSequenceParam* companion = AsFloatSequence(s.companion)) {
      size = companion->GetModifierCurveSize(s.value, s.component);
    } else {
      size = s.value->GetCurveSize(s.component);
      // A range costs two more floats. Equal bounds or an empty curve add nothing, and WriteSlot
      // must skip the ranged form in the same cases or Finish will reject the block.
      if (s.ranged && s.lower != s.upper && size != 0) size += 8;
    }
    sequence += size;
  }
  rpNum_ = static_cast<tl_uint32>(counter);
  if (counter > kMostRuntimeRecords) return false;
  // 12 bytes per runtime record are 4 for the id and 8 for the pair. With 64 fixed bytes, 2
  // records, 40 bytes of runtime data and 24 of sequence data the total is 152: ids at 64, pairs
  // at 72, runtime data at 88, sequence data at 128. The sums are 64-bit so the limit is tested
  // before narrowing.
  const tl_uint64 total = static_cast<tl_uint64>(fixedBytes) + 12ull * rpNum_ + rpData + sequence;
  if (total > kMostBlockBytes) return false;
  rpData_ = static_cast<tl_uint32>(rpData);
  sequenceData_ = static_cast<tl_uint32>(sequence);
  total_ = static_cast<tl_uint32>(total);
  return true;
}

FXParamBlockPart* FXParamBlockWriter::Write(tl_int32 typeCode, TLKR::TLAllocator* heap) {
  part_ = nullptr;
  if (!heap || total_ == 0) return nullptr;
  void* memory = TLAllocate(FXParamBlockPart::kBlockOffset + total_, 16, heap);
  if (!memory) return nullptr;
  // Clearing comes before construction so that it cannot wipe the part's own members; block words
  // nobody writes later read as 0.
  std::memset(memory, 0, FXParamBlockPart::kBlockOffset + total_);
  part_ = new (memory) FXParamBlockPart();
  tl_uint8* b = part_->Bytes();
  const tl_uint32 firstTable = fixed_;
  const tl_uint32 secondTable = fixed_ + 4 * rpNum_;
  PutWord(b + FXParamBlockHeader::kTypeCode, static_cast<tl_uint32>(typeCode));
  PutWord(b + FXParamBlockHeader::kTotalSize, total_);
  PutWord(b + FXParamBlockHeader::kRpNum, rpNum_);
  PutWord(b + FXParamBlockHeader::kFirstTable, firstTable);
  PutWord(b + FXParamBlockHeader::kSecondTable, secondTable);
  pRPData_ = b + secondTable + 8 * rpNum_;
  pSequenceData_ = pRPData_ + rpData_;
  rpIndex_ = 0;
  for (tl_int32 i = 0; i < slotCount_; ++i) {
    if (!WriteSlot(slots_[i])) {
      TLDelete(part_);
      part_ = nullptr;
      return nullptr;
    }
  }
  // The runtime records in their stored form: the ids, then (kind, data offset) pairs.
  for (tl_int32 i = 0; i < rpIndex_; ++i) {
    PutWord(b + firstTable + 4 * i, static_cast<tl_uint32>(runtimeIds_[i]));
    const FXCurveRecord& r = runtimeRecords_[i];
    PutWord(b + secondTable + 8 * i, static_cast<tl_uint32>(r.type));
    // A record without data gets the start of the runtime data, which keeps its offset inside the
    // block.
    const tl_uint8* data = r.data ? reinterpret_cast<const tl_uint8*>(r.data) : b + secondTable + 8 * rpNum_;
    PutWord(b + secondTable + 8 * i + 4, static_cast<tl_uint32>(data - b));
  }
  return part_;
}

bool FXParamBlockWriter::WriteSlot(const FXParamSlotSpec& s) {
  tl_uint8* b = part_->Bytes();
  FXCurveRecord record{kFXCurveZero, nullptr};
  // Holds copies of the cursor and the counter, which is why both are written back below after
  // success. The capacity is the measured count, so a slot cannot reserve more records than
  // Measure found.
  FXRuntimeCurves runtime{runtimeIds_, runtimeRecords_, static_cast<tl_int32>(rpNum_), pRPData_, rpIndex_};
  tl_uint8* const before = pSequenceData_;
  if (s.value) {
    bool ok;
    if (FXFloatSequenceParam* companion = AsFloatSequence(s.companion)) {
      ok = companion->WriteModifierCurve(nullptr, &record, &pSequenceData_, &runtime, s.value, s.component);
    } else {
      ok = s.value->WriteCurve(nullptr, &record, &pSequenceData_, &runtime, s.component);
      if (ok && s.ranged && s.lower != s.upper && record.type != kFXCurveZero) {
        // The ranged form: kind + 1 with (lower, upper - lower), before the trailing
        // external index of the external-factor kinds. A kind that draws already cannot.
        if (record.type < 0 || record.type >= kFXCurveZero || (record.type & 1) != 0) return false;
        record.type += 1;
        // The trailing index belongs to kinds with remainder 3 after the raise: 2 becomes 3 and
        // has one, 4 becomes 5 and has none.
        const bool trailing = record.type % 4 == 3;
        tl_uint32 index = 0;
        if (trailing) {
          // Steps back over the index, so that the two floats take its place and it can be
          // appended again after them. The cursor ends 8 bytes further on, as measured.
          pSequenceData_ -= 4;
          std::memcpy(&index, pSequenceData_, 4);
        }
        // Bounds 2 and 5 are stored as 2 and 3. The subtraction is done in double and rounded to
        // single afterwards.
        const tl_float32 range = static_cast<tl_float32>(static_cast<tl_float64>(s.upper) - s.lower);
        std::memcpy(pSequenceData_, &s.lower, 4);
        std::memcpy(pSequenceData_ + 4, &range, 4);
        pSequenceData_ += 8;
        if (trailing) {
          PutWord(pSequenceData_, index);
          pSequenceData_ += 4;
        }
      }
    }
    if (!ok) return false;
  }
  pRPData_ = runtime.cursor;
  rpIndex_ = runtime.counter;
  // An empty slot still gets an offset inside the block: the place where its sequence data would
  // have begun.
  const tl_uint8* data = record.data ? reinterpret_cast<const tl_uint8*>(record.data) : before;
  PutWord(b + s.offset, static_cast<tl_uint32>(record.type));
  PutWord(b + s.offset + 4, static_cast<tl_uint32>(data - b));
  return true;
}

// Does nothing unless a part is being built. The offset is relative to the block and is not
// checked, so the four bytes must lie inside it.
void FXParamBlockWriter::PutInt(tl_uint32 offset, tl_int32 value) {
  if (part_) PutWord(part_->Bytes() + offset, static_cast<tl_uint32>(value));
}

void FXParamBlockWriter::PutFloat(tl_uint32 offset, tl_float32 value) {
  if (part_) std::memcpy(part_->Bytes() + offset, &value, 4);
}

FXParamBlockPart* FXParamBlockWriter::Finish() { return Finish(kWriterSource, __LINE__); }

// Gives up the writer's hold on the part before checking it, so a second call returns null.
FXParamBlockPart* FXParamBlockWriter::Finish(const char* source, tl_int32 line) {
  FXParamBlockPart* part = part_;
  part_ = nullptr;
  if (!part) return nullptr;
  const tl_uint8* b = part->Bytes();
  // Both cursors and the record count must match exactly. A shortfall counts as an error too,
  // since it means that Measure and WriteSlot disagreed about some slot.
  if (pSequenceData_ != b + total_ || static_cast<tl_uint32>(rpIndex_) != rpNum_ ||
      pRPData_ != b + fixed_ + 12 * rpNum_ + rpData_) {
    TLDelete(part);
    TLPanic(source, line, "!!invalid parameter size!!\n");
  }
  return part;
}

namespace FXBlockArgs {

FXParam* Entry(FXParamSet* list, tl_int32 index) { return list ? list->GetParam(index) : nullptr; }

tl_int32 Kind(FXParamSet* list, tl_int32 index) {
  FXParam* p = Entry(list, index);
  return p ? p->GetDataType() : 0;
}

// Sequences are sampled at time 0 and floats are truncated with saturation. A missing entry or
// another type, such as a float sequence, gives the fallback.
tl_int32 Int(FXParamSet* list, tl_int32 index, tl_int32 fallback) {
  FXParam* p = Entry(list, index);
  if (!p) return fallback;
  switch (p->GetDataType()) {
    case kFXDataInt:
      return static_cast<FXIntParam*>(p)->GetValue(nullptr);
    case kFXDataIntSequence:
      return static_cast<FXIntSequenceParam*>(p)->Evaluate(nullptr, 0.0f);
    case kFXDataFloat:
      return TruncToInt32Saturating(static_cast<FXFloatParam*>(p)->GetValue(nullptr));
    default:
      return fallback;
  }
}

// Takes a tick value as it is, without changing its unit. An int sequence is not converted and
// gives the fallback.
tl_float32 Float(FXParamSet* list, tl_int32 index, tl_float32 fallback) {
  FXParam* p = Entry(list, index);
  if (!p) return fallback;
  switch (p->GetDataType()) {
    case kFXDataFloat:
      return static_cast<FXFloatParam*>(p)->GetValue(nullptr);
    case kFXDataFloatSequence:
      return static_cast<FXFloatSequenceParam*>(p)->Evaluate(nullptr, 0.0f);
    case kFXDataInt:
      return static_cast<tl_float32>(static_cast<FXIntParam*>(p)->GetValue(nullptr));
    case kFXDataTick:
      return static_cast<FXTickParam*>(p)->GetValue(nullptr);
    default:
      return fallback;
  }
}

}  // namespace FXBlockArgs

}  // namespace QFX
