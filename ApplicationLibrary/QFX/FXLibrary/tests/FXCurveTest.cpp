/*
 * Checks keyframe curve records and billboard shape tables through exact expected values. The
 * `Curve` fixture lays out a record in its own word buffer, and the tests then evaluate it, size
 * it, take its maximum or convert it in place. The words run in a fixed order: key count, times,
 * values, angles for eased kinds, a random factor pair, then an external index. A constant has one
 * value in place of the count and keys. Calls on the fixture must follow that order, because each
 * one appends at a shared cursor.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParameterUtility.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace {

using QFX::FXCurveRecord;

// A record written with the library's writers into words of its own.
struct Curve {
  // Declared before `cursor`, whose initialiser takes this buffer's address. The appending helpers
  // do no bounds check, so a record has to stay within 64 words; the zero fill lets unwritten
  // words read as 0.
  std::vector<tl_uint32> words = std::vector<tl_uint32>(64, 0);
  FXCurveRecord record = {};
  // Next free byte. Every writer advances it, so the order of calls decides the layout.
  tl_uint8* cursor = reinterpret_cast<tl_uint8*>(words.data());

  // The record and the cursor point into this object's own `words`, so a member-wise copy would
  // still refer to the source's buffer.
  Curve(const Curve&) = delete;
  Curve& operator=(const Curve&) = delete;
  // The key count comes from `times` alone, so `values` must hold at least as many entries.
  Curve(tl_int32 type, std::vector<tl_float32> times, std::vector<tl_float32> values) {
    QFX::WriteKeyedCurve(type, &record, &cursor, static_cast<tl_int32>(times.size()), times.data(), values.data());
  }
  explicit Curve(tl_float32 constant) { QFX::WriteConstantCurve(&record, &cursor, constant); }
  Curve() { QFX::WriteZeroCurve(&record, &cursor); }
  // Appends all start angles, then all end angles, one of each per key. It belongs directly after
  // the keys and before any factor.
  Curve& Angles(std::vector<tl_float32> starts, std::vector<tl_float32> ends) {
    Words(starts);
    Words(ends);
    return *this;
  }
  Curve& Factor(tl_float32 base, tl_float32 range) {
    QFX::WriteFactorPair(&cursor, base, range);
    return *this;
  }
  // Stores the index as a raw integer word, not a float. It goes last, behind the random pair when
  // the type has both factors.
  Curve& External(tl_int32 index) {
    const tl_uint32 w = static_cast<tl_uint32>(index);
    std::memcpy(cursor, &w, 4);
    cursor += 4;
    return *this;
  }
  void Words(const std::vector<tl_float32>& v) {
    for (tl_float32 f : v) {
      std::memcpy(cursor, &f, 4);
      cursor += 4;
    }
  }
  tl_uint32 WordsWritten() const { return static_cast<tl_uint32>((cursor - reinterpret_cast<const tl_uint8*>(words.data())) / 4); }
  tl_float32 At(tl_float32 t, const QFX::FXExternalValues* ext = nullptr, tl_uint32* seed = nullptr) const {
    // Stand-alone seed for callers that don't track draws. It is nonzero because xorshift maps 0
    // to 0.
    tl_uint32 own = 1;
    return QFX::EvaluateCurve(&t, &record, ext, seed ? seed : &own);
  }
};

TEST(FXCurve, StepAndLinearKeys) {
  struct Case {
    tl_int32 type;
    tl_float32 t;
    tl_float32 expected;
  };
  // Before the first key a step curve holds its value, while a linear one extends its first
  // segment: at -5 the slope of 0.1 gives 1 - 0.5 = 0.5. Past the last key both hold 2.
  const Case cases[] = {
      {QFX::kFXCurveStep, 5.0f, 1.0f},    {QFX::kFXCurveStep, 10.0f, 2.0f},    {QFX::kFXCurveStep, -1.0f, 1.0f},
      {QFX::kFXCurveStep, 99.0f, 2.0f},   {QFX::kFXCurveLinear, 5.0f, 1.5f},   {QFX::kFXCurveLinear, 10.0f, 2.0f},
      {QFX::kFXCurveLinear, 99.0f, 2.0f}, {QFX::kFXCurveLinear, -5.0f, 0.5f},
  };
  for (const Case& c : cases) {
    Curve curve(c.type, {0.0f, 10.0f}, {1.0f, 2.0f});
    EXPECT_EQ(c.expected, curve.At(c.t)) << c.type << " at " << c.t;
  }
  // A single key has no segment to interpolate or extend, so its value holds at every time.
  Curve one(QFX::kFXCurveLinear, {3.0f}, {7.0f});
  for (tl_float32 t : {-10.0f, 3.0f, 50.0f}) EXPECT_EQ(7.0f, one.At(t));
  // Two keys at one time: the zero span contributes nothing, and no division by zero.
  Curve same(QFX::kFXCurveLinear, {5.0f, 5.0f}, {1.0f, 2.0f});
  EXPECT_EQ(1.0f, same.At(3.0f));
  EXPECT_EQ(2.0f, same.At(7.0f));
  EXPECT_FALSE(std::isnan(same.At(5.0f)));
}

TEST(FXCurve, EasedCyclicConstantAndZero) {
  // A quarter of pi, in radians. With this angle on both sides of each key, the eased curve falls
  // on the straight line, to within rounding.
  const tl_float32 q = 0.78539818525f;
  Curve eased(QFX::kFXCurveEased, {0.0f, 10.0f}, {1.0f, 3.0f});
  eased.Angles({q, q}, {q, q});
  Curve linear(QFX::kFXCurveLinear, {0.0f, 10.0f}, {1.0f, 3.0f});
  for (tl_float32 t : {1.0f, 2.5f, 5.0f, 9.0f}) EXPECT_NEAR(linear.At(t), eased.At(t), 1e-6f) << t;
  EXPECT_EQ(1.0f, eased.At(-4.0f));  // clamped, no extrapolation
  EXPECT_EQ(1.0f, eased.At(0.0f));
  EXPECT_EQ(3.0f, eased.At(10.0f));
  EXPECT_EQ(3.0f, eased.At(12.0f));
  // Angle 0 eases in slowly: below the line early in the segment.
  Curve slow(QFX::kFXCurveEased, {0.0f, 10.0f}, {0.0f, 1.0f});
  // The straight line would give exactly 0.2 at time 2, hence that bound.
  slow.Angles({0.0f, 0.0f}, {q, q});
  EXPECT_LT(slow.At(2.0f), 0.2f);

  // Time wraps over the key span of 10: 25 lands on 5, and 10 lands on 0, giving the first key's
  // value and not the last one's.
  Curve cyclic(QFX::kFXCurveCyclicLinear, {0.0f, 10.0f}, {1.0f, 2.0f});
  Curve plain(QFX::kFXCurveLinear, {0.0f, 10.0f}, {1.0f, 2.0f});
  EXPECT_EQ(plain.At(5.0f), cyclic.At(25.0f));
  EXPECT_EQ(plain.At(0.0f), cyclic.At(10.0f));

  Curve constant(4.5f);
  EXPECT_EQ(4.5f, constant.At(-100.0f));
  EXPECT_EQ(4.5f, constant.At(100.0f));
  Curve zero;
  // The zero curve must leave the caller's seed as it was.
  tl_uint32 seed = 77;
  EXPECT_EQ(0.0f, zero.At(3.0f, nullptr, &seed));
  EXPECT_EQ(77u, seed);
}

TEST(FXCurve, FactorsTouchTheSeedOnlyWhenRandom) {
  const tl_float32 externalValues[2] = {3.0f, 0.0f};
  const QFX::FXExternalValues ext = {externalValues, 2};
  // A type number is a kind times 4 plus a factor code: 0 none, 1 random, 2 external, 3 both. Type
  // 9, for instance, is kind 2, eased, with a random factor.
  for (tl_int32 type = 0; type < QFX::kFXCurveZero; ++type) {
    Curve* curve;
    if (type >= QFX::kFXCurveConstant) {
      curve = new Curve(2.0f);
      // The constant writer stores just the value, so the factor variant is set by hand and its
      // words are appended below.
      curve->record.type = type;
    } else if (((type / 4) % 3) == 2) {
      curve = new Curve(type, {0.0f, 10.0f}, {2.0f, 2.0f});
      curve->Angles({0.5f, 0.5f}, {0.5f, 0.5f});
    } else {
      curve = new Curve(type, {0.0f, 10.0f}, {2.0f, 2.0f});
    }
    const tl_int32 factor = type % 4;
    // Base 1 with range 0 makes the factor 1 whatever is drawn, so the result stays exact while
    // the seed still shows whether a draw took place.
    if (factor == 1 || factor == 3) curve->Factor(1.0f, 0.0f);
    if (factor >= 2) curve->External(0);
    tl_uint32 seed = 12345;
    const tl_float32 v = curve->At(4.0f, &ext, &seed);
    EXPECT_EQ((type & 1) != 0, seed != 12345u) << type;
    // Both keys hold 2 and external value 0 is 3, so an external factor gives 2 * 3 = 6.
    EXPECT_EQ(factor >= 2 ? 6.0f : 2.0f, v) << type;
    EXPECT_EQ((type & 1) != 0, QFX::CurveUsesRandom(&curve->record)) << type;
    delete curve;
  }
  FXCurveRecord zero = {QFX::kFXCurveZero, nullptr};
  EXPECT_FALSE(QFX::CurveUsesRandom(&zero));

  // The external factor scales linearly; 0 gives 0; an index outside the values gives 0.
  Curve scaled(QFX::kFXCurveLinear + QFX::kFXCurveExternalFactor, {0.0f, 10.0f}, {1.0f, 2.0f});
  scaled.External(1);
  EXPECT_EQ(0.0f, scaled.At(5.0f, &ext));
  // This picks the one-argument constructor, so the sum becomes the constant's value. It is
  // nonzero, so the zeros expected below come from the factor.
  Curve outside(QFX::kFXCurveConstant + QFX::kFXCurveExternalFactor);
  outside.record.type = QFX::kFXCurveConstant + QFX::kFXCurveExternalFactor;
  outside.External(2);
  EXPECT_EQ(0.0f, outside.At(0.0f, &ext));
  // Word 0 is the constant and word 1 the external index. A negative index must be refused as well
  // as one past the end.
  outside.words[1] = static_cast<tl_uint32>(-1);
  EXPECT_EQ(0.0f, outside.At(0.0f, &ext));
  EXPECT_EQ(0.0f, outside.At(0.0f, nullptr));

  // The draw: the xorshift of the seed with its low 23 bits as the mantissa.
  tl_uint32 s = 1;
  const tl_float32 r = QFX::XorShiftRandomFloat(&s);
  // Seed 1 becomes 8193, is unchanged by the right shift, and ends as 270369. Used as mantissa
  // bits under the exponent of 1.0, that gives 1.03223, so the draw is about 0.03223.
  tl_uint32 expected = 1;
  expected ^= expected << 13;
  expected ^= expected >> 17;
  expected ^= expected << 5;
  EXPECT_EQ(expected, s);
  EXPECT_EQ(std::bit_cast<tl_float32>(0x3F800000u | (expected & 0x7FFFFFu)) - 1.0f, r);
}

TEST(FXCurve, FourLanesEqualTheScalarResults) {
  const tl_float32 externalValues[1] = {1.5f};
  const QFX::FXExternalValues ext = {externalValues, 1};
  // One time before the first key, one in each segment and one past the end, so the lanes take
  // different paths in a single call.
  const Vec4 times = {-2.0f, 2.5f, 7.0f, 25.0f};
  for (tl_int32 type = 0; type < QFX::kFXCurveTypeCount; ++type) {
    std::unique_ptr<Curve> made;
    if (type >= QFX::kFXCurveConstant && type < QFX::kFXCurveZero) {
      made = std::make_unique<Curve>(3.0f);
      made->record.type = type;
    } else {
      made = std::make_unique<Curve>(type, std::vector<tl_float32>{0.0f, 4.0f, 10.0f},
                                     std::vector<tl_float32>{1.0f, 5.0f, 2.0f});
    }
    Curve& curve = *made;
    if (type < 24 && (type / 4) % 3 == 2) curve.Angles({0.2f, 0.9f, 1.4f}, {0.7f, 0.1f, 1.2f});
    const tl_int32 factor = type < 28 ? type % 4 : 0;
    if (factor == 1 || factor == 3) curve.Factor(0.5f, 0.25f);
    if (factor >= 2 && type < 28) curve.External(0);
    // Each lane draws from its own seed, updated in place. The scalar loop rebuilds the same
    // starting values as 11 * (lane + 1).
    tl_uint32 seeds[4] = {11, 22, 33, 44};
    const Vec4 four = QFX::EvaluateCurve4(&times, &curve.record, &ext, seeds);
    for (int lane = 0; lane < 4; ++lane) {
      tl_uint32 seed = 11 * (lane + 1);
      const tl_float32 one = curve.At(times.Lane(lane), &ext, &seed);
      // Exact equality: the four-lane version has to match the scalar one to the last bit, and
      // leave the same seed behind.
      EXPECT_EQ(one, four.Lane(lane)) << "type " << type << " lane " << lane;
      EXPECT_EQ(seed, seeds[lane]) << "type " << type << " lane " << lane;
    }
  }
}

TEST(FXCurve, Maximum) {
  // Negative keys catch a search that starts from 0, which would wrongly beat them all.
  Curve keyed(QFX::kFXCurveLinear, {0.0f, 10.0f}, {-3.0f, -1.0f});
  EXPECT_EQ(-1.0f, QFX::CurveMaximum(&keyed.record, nullptr));
  Curve random(QFX::kFXCurveStep + QFX::kFXCurveRandomFactor, {0.0f, 10.0f}, {-3.0f, -1.0f});
  random.Factor(0.5f, 0.5f);
  EXPECT_EQ(-1.0f, QFX::CurveMaximum(&random.record, nullptr));
  // An eased record's factor sits behind its angles.
  Curve eased(QFX::kFXCurveEased + QFX::kFXCurveRandomFactor, {0.0f, 1.0f}, {2.0f, 4.0f});
  // The largest key times base plus range: 4 * (1 + 1) = 8. Zero angles expose a factor read from
  // the wrong place, as that would give 0.
  eased.Angles({0.0f, 0.0f}, {0.0f, 0.0f}).Factor(1.0f, 1.0f);
  EXPECT_EQ(8.0f, QFX::CurveMaximum(&eased.record, nullptr));
  Curve zero;
  EXPECT_EQ(0.0f, QFX::CurveMaximum(&zero.record, nullptr));
  // The type lies outside the known range and the data is null, so the result must come without
  // reading the record.
  FXCurveRecord bad = {29, nullptr};
  EXPECT_EQ(0.0f, QFX::CurveMaximum(&bad, nullptr));
  tl_float32 t = 0.0f;
  tl_uint32 seed = 0;
  EXPECT_EQ(0.0f, QFX::EvaluateCurve(&t, &bad, nullptr, &seed));
}

TEST(FXCurve, RecordBoundsRefuseRecordsThatDoNotFit) {
  Curve linear(QFX::kFXCurveLinear + QFX::kFXCurveRandomExternalFactor, {0.0f, 10.0f}, {1.0f, 2.0f});
  linear.Factor(1.0f, 0.0f).External(0);
  const tl_uint32 used = linear.WordsWritten();
  // One count, two times, two values, a factor pair and an index: 1 + 2 + 2 + 2 + 1 = 8.
  EXPECT_EQ(8u, used);
  EXPECT_EQ(8, QFX::FXCurveRecordWords(linear.record.type, linear.record.data, used));
  EXPECT_EQ(-1, QFX::FXCurveRecordWords(linear.record.type, linear.record.data, used - 1));
  linear.words[0] = 0;  // no keys
  EXPECT_EQ(-1, QFX::FXCurveRecordWords(linear.record.type, linear.record.data, 64));
  // Doubling this count already overflows a signed 32-bit integer, so the size check must not
  // trust such arithmetic.
  linear.words[0] = 0x7FFFFFFF;  // a count the record cannot hold
  EXPECT_EQ(-1, QFX::FXCurveRecordWords(linear.record.type, linear.record.data, 64));
  Curve eased(QFX::kFXCurveEased, {0.0f, 1.0f}, {0.0f, 1.0f});
  // The size follows from the type and key count, so the angles needn't have been written: 1 + 4 *
  // 2 = 9.
  EXPECT_EQ(9, QFX::FXCurveRecordWords(eased.record.type, eased.record.data, 9));
  EXPECT_EQ(0, QFX::FXCurveRecordWords(QFX::kFXCurveZero, nullptr, 0));
  // A constant has no key count to read, so its size is known even with null data. With both
  // factors it is 1 + 2 + 1 = 4.
  EXPECT_EQ(1, QFX::FXCurveRecordWords(QFX::kFXCurveConstant, nullptr, 1));
  EXPECT_EQ(4, QFX::FXCurveRecordWords(QFX::kFXCurveConstant + 3, nullptr, 4));
  EXPECT_EQ(-1, QFX::FXCurveRecordWords(29, nullptr, 100));
  EXPECT_EQ(-1, QFX::FXCurveRecordWords(-1, nullptr, 100));
}

TEST(FXParameterUtility, DegreesToRadians) {
  Curve linear(QFX::kFXCurveLinear, {0.0f, 10.0f}, {90.0f, 180.0f});
  QFX::ConvertCurveDegreesToRadians(&linear.record);
  // Words 1 and 2 are times and must keep their values; words 3 and 4 are the key values that get
  // converted.
  EXPECT_EQ(0.0f, std::bit_cast<tl_float32>(linear.words[1]));
  EXPECT_EQ(10.0f, std::bit_cast<tl_float32>(linear.words[2]));
  EXPECT_FLOAT_EQ(1.5707964f, std::bit_cast<tl_float32>(linear.words[3]));
  EXPECT_FLOAT_EQ(3.1415927f, std::bit_cast<tl_float32>(linear.words[4]));

  Curve eased(QFX::kFXCurveEased, {0.0f, 1.0f}, {180.0f, 90.0f});
  eased.Angles({0.5f, 0.5f}, {0.25f, 0.25f});
  QFX::ConvertCurveDegreesToRadians(&eased.record);
  EXPECT_EQ(0.5f, std::bit_cast<tl_float32>(eased.words[5]));  // angles untouched
  EXPECT_EQ(0.25f, std::bit_cast<tl_float32>(eased.words[7]));

  Curve constant(180.0f);
  constant.record.type = QFX::kFXCurveConstant + QFX::kFXCurveRandomFactor;
  constant.Factor(90.0f, 45.0f);
  QFX::ConvertCurveDegreesToRadians(&constant.record);
  EXPECT_FLOAT_EQ(3.1415927f, std::bit_cast<tl_float32>(constant.words[0]));
  // The factor pair multiplies the value, so converting it too would apply the scale twice.
  EXPECT_EQ(90.0f, std::bit_cast<tl_float32>(constant.words[1]));
  EXPECT_EQ(45.0f, std::bit_cast<tl_float32>(constant.words[2]));

  Curve zero;
  QFX::ConvertCurveDegreesToRadians(&zero.record);  // nothing to convert
  // The data pointer is usable here, so the panic comes from the type alone.
  FXCurveRecord bad = {29, linear.record.data};
  EXPECT_EQ("invalid value. ", gwtest::PanicText([&] { QFX::ConvertCurveDegreesToRadians(&bad); }));
}

TEST(FXParameterUtility, BillboardShapes) {
  struct Case {
    tl_int32 shape;
    tl_int32 indices;
  };
  // The shape number doubles as the vertex count, which is why it bounds both the indices and the
  // vertex loop below.
  for (const Case c : {Case{4, 6}, Case{5, 12}, Case{8, 18}}) {
    const QFX::BillboardShapeVertex* v = QFX::GetBillboardShapeVertices(c.shape);
    ASSERT_NE(nullptr, v);
    tl_int32 count = 0, kind = 0;
    const tl_uint16* idx = QFX::GetBillboardShapeIndices(c.shape, &count, &kind);
    ASSERT_NE(nullptr, idx);
    EXPECT_EQ(c.indices, count);
    EXPECT_EQ(3, kind);
    for (tl_int32 i = 0; i < count; ++i) EXPECT_LT(idx[i], c.shape);
    for (tl_int32 i = 0; i < c.shape; ++i) {
      // Texture coordinates follow from the position, with the vertical axis flipped: x =
      // 0.20710666 gives u of about 0.7071, and a higher y gives a smaller v.
      EXPECT_EQ(v[i].position[0] + 0.5f, v[i].texture[0]);
      EXPECT_EQ(0.5f - v[i].position[1], v[i].texture[1]);
      EXPECT_EQ(1.0f, v[i].up[1]);
      EXPECT_EQ(1.0f, v[i].side[0]);
      EXPECT_EQ(1.0f, v[i].colour[3]);
    }
  }
  EXPECT_EQ(0.57735026f, QFX::GetBillboardShapeVertices(5)[2].normal[0]);
  EXPECT_EQ(0.20710666f, QFX::GetBillboardShapeVertices(8)[1].position[0]);
  EXPECT_EQ(nullptr, QFX::GetBillboardShapeVertices(6));
  // An unknown shape yields null vertices, but asking for its indices panics. Starting both
  // outputs at 5 shows that the call still overwrites them.
  tl_int32 count = 5, kind = 5;
  EXPECT_EQ("invalid type.", gwtest::PanicText([&] { QFX::GetBillboardShapeIndices(6, &count, &kind); }));
  EXPECT_EQ(0, count);
  EXPECT_EQ(2147483647, kind);
}

}  // namespace
