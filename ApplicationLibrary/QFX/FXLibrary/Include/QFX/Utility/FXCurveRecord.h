// Evaluator records: the form parameters compile into for the simulation and drawing
// loops. A record is a type code (0-28) and the first of a short run of 32-bit words;
// the type alone selects the evaluation function, so evaluation is one indexed call.
//
// Types 0-23 are 12 x time mode (plain, cyclic) + 4 x interpolation (step, linear,
// eased) + factor (none, random, external, random x external); 24-27 a constant with
// those four factors; 28 zero. Data: n, n key times, n key values (eased records add n
// start and n end angles), or the one constant; then the factor's base and range and/or
// its external index.
//
// Records made from effect data are bounded before use (FXCurveRecordWords): an
// evaluator never reads past its record. External values carry their count; an index
// outside them gives the value 0.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace QFX {

enum FXCurveType : tl_int32 {
  kFXCurveStep = 0,
  kFXCurveLinear = 4,
  kFXCurveEased = 8,
  kFXCurveCyclicStep = 12,
  kFXCurveCyclicLinear = 16,
  kFXCurveCyclicEased = 20,
  kFXCurveConstant = 24,
  kFXCurveZero = 28,
  // Add to a base type.
  kFXCurveRandomFactor = 1,
  kFXCurveExternalFactor = 2,
  kFXCurveRandomExternalFactor = 3,
};
constexpr tl_int32 kFXCurveTypeCount = 29;

struct FXCurveRecord {
  tl_int32 type;
  const tl_uint32* data;
};

// The runtime curves of a compiled block: runtime curve i (records[i], its data at the
// runtime cursor) is over the runtime value ids[i]; counter is the next index, capacity
// the room of both arrays.
struct FXRuntimeCurves {
  tl_int32* ids;
  FXCurveRecord* records;
  tl_int32 capacity;
  tl_uint8* cursor;
  tl_int32 counter;
};

// The external values an evaluation may scale by.
struct FXExternalValues {
  const tl_float32* values;
  tl_uint32 count;
};

typedef tl_float32 (*FXCurveFunction)(const tl_float32* time, const FXCurveRecord* record,
                                      const FXExternalValues* externals, tl_uint32* seed);
typedef Vec4 (*FXCurveFunction4)(const Vec4* times, const FXCurveRecord* record, const FXExternalValues* externals,
                                 tl_uint32* seeds);
typedef tl_float32 (*FXCurveMaximumFunction)(const FXCurveRecord* record, const FXExternalValues* externals);

// The three tables, indexed by the record type.
extern const FXCurveFunction kFXCurveEvaluators[kFXCurveTypeCount];
extern const FXCurveFunction4 kFXCurveEvaluators4[kFXCurveTypeCount];
extern const FXCurveMaximumFunction kFXCurveMaximums[kFXCurveTypeCount];

// One value at a time; 0.0 for a type outside 0-28.
tl_float32 EvaluateCurve(const tl_float32* time, const FXCurveRecord* record, const FXExternalValues* externals,
                         tl_uint32* seed);
// Four lanes at once, each with its own time and seed (seeds: four words).
Vec4 EvaluateCurve4(const Vec4* times, const FXCurveRecord* record, const FXExternalValues* externals,
                    tl_uint32* seeds);
// The largest value the record can give.
tl_float32 CurveMaximum(const FXCurveRecord* record, const FXExternalValues* externals);

// Advances the seed (xorshift 13, 17, 5) and gives a float in [0, 1 - 2^-23].
tl_float32 XorShiftRandomFloat(tl_uint32* seed);

// The words a record of this type takes at `data`, when they fit in `available` words;
// -1 for an unknown type, a key count below 1 or a record that does not fit.
tl_int32 FXCurveRecordWords(tl_int32 type, const tl_uint32* data, tl_uint32 available);

// Writers for the parameters' WriteCurve; each advances the cursor past what it wrote.
bool WriteZeroCurve(FXCurveRecord* record, tl_uint8** cursor);
bool WriteConstantCurve(FXCurveRecord* record, tl_uint8** cursor, tl_float32 value);
bool WriteKeyedCurve(tl_int32 type, FXCurveRecord* record, tl_uint8** cursor, tl_int32 n, const tl_float32* times,
                     const tl_float32* values);
bool WriteFactorPair(tl_uint8** cursor, tl_float32 base, tl_float32 range);

}  // namespace QFX
