/*
 * Lights a point from rows of point-light banks, either one row of one bank or a blend between two
 * rows. Both kinds of light read through ReadRow, which turns a missing bank or row into zeros,
 * and PointLightBankValue, which packs one row into the two output vectors. The position goes into
 * out[0] first, because a found row adds just the w lane there. The blended light resolves its ids
 * to banks on each query through BankOf, so a bank changed in the table shows at the next query.
 * The bounds use the far range of the same rows.
 */
#include "Source/DrawParam/BankPointLights.h"

#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "Source/Draw/ZarnDrawEntity.h"
#include "Source/DrawParam/DrawParamBankEntities.h"
#include "Source/DrawParam/DrawParamManEntity.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(BankPointLightEntity, "BankPointLightEntity");
TL_RUNTIME_BASE_CLASS(BankPointLightEntity, PointLightEntity);
TL_IMPLEMENT_RUNTIME_CLASS(BankPointLightEntitySeed, "BankPointLightEntitySeed");
TL_RUNTIME_BASE_CLASS(BankPointLightEntitySeed, PointLightEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(LerpBankPointLightEntity, "LerpBankPointLightEntity");
TL_RUNTIME_BASE_CLASS(LerpBankPointLightEntity, PointLightEntity);
TL_IMPLEMENT_RUNTIME_CLASS(LerpBankPointLightEntitySeed, "LerpBankPointLightEntitySeed");
TL_RUNTIME_BASE_CLASS(LerpBankPointLightEntitySeed, PointLightEntitySeed);

namespace {

// The kind asked of the table in BankOf, where the cast turns a bank of another type into null.
constexpr tl_uint32 kPointLightKind = 9;

// Near, far, red, green, blue (colour already times intensity / 255) of a row; zeros for
// a missing bank or row.
struct RowLight {
  tl_float32 nearRange = 0.0f, farRange = 0.0f;
  Vec4 colour = {0, 0, 0, 0};
  bool found = false;
};

// Takes a whole 16-bit id, as the low byte picks the row: 0x0305 reads row 5. The sign is tested
// before masking, since -1 & 0xFF would name row 255.
RowLight ReadRow(const PointLightBankEntity* bank, tl_int32 rowId) {
  RowLight l;
  const tl_uint8* row =
      bank && rowId >= 0 ? DrawParamBankRow(bank->GetImage(), rowId & 0xFF, PointLightBankEntity::kRowSize) : nullptr;
  if (!row) return l;
  l.nearRange = DrawParamRowF32(row, 0);
  l.farRange = DrawParamRowF32(row, 4);
  l.colour = DrawParamRowColour(row, 8, 0.0f);
  l.found = true;
  return l;
}

// A cube around the position: (1, 2, 3) with reach 4 gives (-3, -2, -1) to (5, 6, 7). A reach of 0
// shrinks it to the point itself.
void BoxOfReach(const Vec4& p, tl_float32 r, Vec4* boxMin, Vec4* boxMax) {
  *boxMin = {p.x - r, p.y - r, p.z - r, 1.0f};
  *boxMax = {p.x + r, p.y + r, p.z + r, 1.0f};
}

tl_float32 BlendLane(tl_float32 a, tl_float32 b, tl_float32 x) { return a + (b - a) * x; }

}  // namespace

void PointLightBankValue(const PointLightBankEntity* bank, tl_int32 rowId, Vec4 out[2]) {
  const RowLight l = ReadRow(bank, rowId);
  if (!l.found) {
    // Clears the position lanes too, so a light without a row is black and sits at the origin.
    out[0] = {0, 0, 0, 0};
    out[1] = {0, 0, 0, 1.0f};
    return;
  }
  out[0].w = PointLightEntity::ReciprocalRange(l.nearRange, l.farRange);
  out[1] = {l.colour.x, l.colour.y, l.colour.z, l.farRange};
}

// ---- one row

BankPointLightEntity::BankPointLightEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 bankHandle,
                                           tl_int32 row, const Vec4& p)
    : PointLightEntity(owner, handle),
      bank(dynamic_cast<const PointLightBankEntity*>(LookupEntity(owner, bankHandle))),
      rowId(row),
      position(p) {}

void BankPointLightEntity::GetLightValue(Vec4 out[2]) {
  // Must come before PointLightBankValue, which fills w and leaves x, y and z as they are when the
  // row exists.
  out[0] = {position.x, position.y, position.z, 0.0f};
  PointLightBankValue(bank, rowId, out);
}

void BankPointLightEntity::GetBounds(Vec4* lo, Vec4* hi) {
  BoxOfReach(position, ReadRow(bank, rowId).farRange, lo, hi);
}

TLHG::HGEntity* BankPointLightEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  // The handle is resolved once, in the constructor, so the bank entity has to exist by now.
  return MakeEntity<BankPointLightEntity>(system, handle, bank, rowId, position);
}

// ---- blended rows

LerpBankPointLightEntity::LerpBankPointLightEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 tableHandle,
                                                   tl_int16 id, const Vec4& p)
    : PointLightEntity(owner, handle),
      table(dynamic_cast<const DrawParamManEntity*>(LookupEntity(owner, tableHandle))),
      position(p) {
  // Equal ends make one row answer whatever the factor is, until a new target is requested.
  blend.fromId = blend.toId = id;
}

// Splits an id into slot and row: 0x0305 asks slot 3, and ReadRow later takes row 5. A negative id
// becomes 255, which fails the slot test and leads to default slot 11, as do slots 12 to 127 and
// slots without a bank.
const PointLightBankEntity* LerpBankPointLightEntity::BankOf(tl_int16 id) const {
  if (!table) return nullptr;
  const tl_uint32 slot = id < 0 ? 255u : (static_cast<tl_uint32>(id) >> 8) & 0x7Fu;
  TLHG::HGEntity* bank = slot <= 11 ? table->GetBankEntity(slot, kPointLightKind) : nullptr;
  if (!bank) bank = table->GetBankEntity(11, kPointLightKind);
  return dynamic_cast<const PointLightBankEntity*>(bank);
}

void LerpBankPointLightEntity::GetLightValue(Vec4 out[2]) {
  out[0] = {position.x, position.y, position.z, 0.0f};
  const tl_int16 f = blend.fromId, t = blend.toId;
  const tl_float32 x = blend.factor;
  const PointLightBankEntity* from = BankOf(f);
  const PointLightBankEntity* to = BankOf(t);
  // At an end of the blend one row answers alone. If that side has no bank, control falls through
  // to the mix below.
  if ((f == t || x <= 0.0f) && from) return PointLightBankValue(from, f, out);
  if ((f == t || x >= 1.0f) && to) return PointLightBankValue(to, t, out);
  // A missing side counts as zeros, so the light shrinks and darkens towards it: far range 10
  // blended to a missing row gives 7.5 at x = 0.25.
  const RowLight a = ReadRow(from, f), b = ReadRow(to, t);
  const tl_float32 nearRange = BlendLane(a.nearRange, b.nearRange, x), farRange = BlendLane(a.farRange, b.farRange, x);
  out[0].w = ReciprocalRange(nearRange, farRange);
  out[1] = {BlendLane(a.colour.x, b.colour.x, x), BlendLane(a.colour.y, b.colour.y, x), BlendLane(a.colour.z, b.colour.z, x), farRange};
}

// Takes the same branches as GetLightValue; keep the two in step, or the box no longer fits the
// light.
tl_float32 LerpBankPointLightEntity::GetFarRange() const {
  const tl_int16 f = blend.fromId, t = blend.toId;
  const tl_float32 x = blend.factor;
  const PointLightBankEntity* from = BankOf(f);
  const PointLightBankEntity* to = BankOf(t);
  if ((f == t || x <= 0.0f) && from) return ReadRow(from, f).farRange;
  if ((f == t || x >= 1.0f) && to) return ReadRow(to, t).farRange;
  return BlendLane(ReadRow(from, f).farRange, ReadRow(to, t).farRange, x);
}

void LerpBankPointLightEntity::GetBounds(Vec4* lo, Vec4* hi) { BoxOfReach(position, GetFarRange(), lo, hi); }

TLHG::HGEntity* LerpBankPointLightEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  // The seed stores 32 bits, the light works with the 16-bit id that BankOf splits.
  return MakeEntity<LerpBankPointLightEntity>(system, handle, table, static_cast<tl_int16>(id), position);
}

}  // namespace NS_ZARN
