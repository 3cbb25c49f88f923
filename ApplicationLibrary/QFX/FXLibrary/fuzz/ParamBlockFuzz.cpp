// Fuzz harness: arbitrary bytes as a stored parameter block. A refused block must be
// left as it was; an accepted one has every record of its table and of its kind
// evaluated (one value, four lanes and the maximum) and the first converted from degrees,
// which reads only inside the block (the records are bounded by the input's size). The curve bound check also runs on the raw words.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlock.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParameterUtility.h"

namespace {

volatile tl_float32 gSink;

void Exercise(const QFX::FXCurveRecord& record, const QFX::FXExternalValues& externals) {
  tl_uint32 seed = 12345;
  tl_uint32 seeds[4] = {1, 2, 3, 4};
  const tl_float32 times[] = {-1.0f, 0.0f, 0.5f, 3.0f, 1e30f};
  for (tl_float32 t : times) gSink = gSink + QFX::EvaluateCurve(&t, &record, &externals, &seed);
  const Vec4 four = {-1.0f, 0.25f, 7.0f, 100.0f};
  const Vec4 out = QFX::EvaluateCurve4(&four, &record, &externals, seeds);
  gSink = gSink + out.x + out.w + QFX::CurveMaximum(&record, &externals);
  gSink = gSink + (QFX::CurveUsesRandom(&record) ? 1.0f : 0.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  // A block of exactly the input's size, word-aligned.
  std::vector<tl_uint32> words((size + 3) / 4 + 1);
  tl_uint8* bytes = reinterpret_cast<tl_uint8*>(words.data());
  std::memcpy(bytes, data, size);
  std::vector<tl_uint8> before(bytes, bytes + size);
  const tl_float32 externalValues[2] = {0.5f, 2.0f};
  const QFX::FXExternalValues externals = {externalValues, 2};

  // The bound check on the words alone.
  if (size >= 8) {
    tl_int32 type;
    std::memcpy(&type, data, 4);
    const tl_uint32 available = static_cast<tl_uint32>((size - 4) / 4);
    const tl_uint32* body = reinterpret_cast<const tl_uint32*>(bytes + 4);
    if (QFX::FXCurveRecordWords(type, body, available) >= 0) {
      const QFX::FXCurveRecord record = {type, body};
      Exercise(record, externals);
    }
  }

  QFX::FXParamBlock block;
  if (!block.Attach(bytes, static_cast<tl_uint32>(size))) {
    if (size > 0 && std::memcmp(before.data(), bytes, size) != 0) std::abort();  // a refusal changes nothing
    return 0;
  }
  for (tl_uint32 i = 0; i < block.GetRecordCount(); ++i) Exercise(block.GetRecord(i), externals);
  tl_uint32 offsets[40];
  const tl_uint32 n = QFX::FXParamBlock::GetEmbeddedOffsets(block.GetKind(), offsets, 40);
  for (tl_uint32 i = 0; i < n && i < 40; ++i) Exercise(block.GetEmbeddedRecord(offsets[i]), externals);
  // Records may share words (or lie over the header), so converting one changes what the
  // others read: only the first is converted, after everything was evaluated.
  if (block.GetRecordCount() > 0) {
    QFX::FXCurveRecord first = block.GetRecord(0);
    QFX::ConvertCurveDegreesToRadians(&first);
  }
  return 0;
}
