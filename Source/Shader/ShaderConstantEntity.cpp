/*
 * Keeps a block's constants as plain floats and turns them into register contents on the way to
 * the attached store. The layout table drives this: the constructor derives the register masks
 * from it, and Change runs Differs, then Store, which ends in WriteRegisters, where matrices are
 * transposed and fog ranges inverted. Values stored while detached stay in the block until
 * OnAttach sends them.
 */
#include "Source/Shader/ShaderConstantEntity.h"

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace NS_ZARN {

using TLHG::HGSetBitRange;

TL_IMPLEMENT_RUNTIME_CLASS(ZarnShaderConstantEntity, "ZarnShaderConstantEntity");
TL_RUNTIME_BASE_CLASS(ZarnShaderConstantEntity, TLHG::HGShaderConstantEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnShaderConstantEntitySeed, "ZarnShaderConstantEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnShaderConstantEntitySeed, TLHG::HGShaderConstantEntitySeed);

ZarnShaderConstantEntity::ZarnShaderConstantEntity(TLHG::HGSystem* owner, tl_uint32 handle,
                                                   const ConstantValue* layout, tl_uint32 count, tl_float32* values)
    : HGShaderConstantEntity(owner, handle), layout_(layout), count_(count), values_(values) {
  // The values pointer is kept here but not read, because a derived block may pass storage it
  // fills only after this constructor returns, as the ghost block does with v_.
  for (tl_uint32 i = 0; i < count; ++i) {
    const ConstantValue& v = layout[i];
    if (v.vertex >= 0) HGSetBitRange(vertexMask, static_cast<tl_uint32>(v.vertex), v.registers);
    if (v.pixel >= 0) HGSetBitRange(pixelMask, static_cast<tl_uint32>(v.pixel), v.registers);
  }
}

bool ZarnShaderConstantEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  (void)reader;
  if (code != kCmdShaderConstantFrameReset) return false;
  OnFrameReset();
  return true;
}

void ZarnShaderConstantEntity::OnAttach(TLHG::HGShaderConstantSet* set) {
  (void)set;
  // Setters reach no registers while detached, so the whole block is sent here. The owner must
  // already be set, or WriteRegisters returns without writing.
  WriteConstants();
}

void ZarnShaderConstantEntity::WriteConstants() {
  for (tl_uint32 i = 0; i < count_; ++i) WriteRegisters(i, 0, layout_[i].registers);
}

bool ZarnShaderConstantEntity::Differs(tl_uint32 value, tl_uint32 at, const tl_float32* v, tl_uint32 n) const {
  const tl_float32* stored = values_ + layout_[value].offset + at;
  for (tl_uint32 i = 0; i < n; ++i) {
    // 0.0 and -0.0 compare equal, so a change of sign on a zero is neither stored nor sent.
    if (!(stored[i] == v[i])) return true;
  }
  return false;
}

void ZarnShaderConstantEntity::Store(tl_uint32 value, tl_uint32 at, const tl_float32* v, tl_uint32 n) {
  std::memcpy(values_ + layout_[value].offset + at, v, n * sizeof(tl_float32));
  // Rounds the changed floats out to whole units: one register for vectors, four for a matrix,
  // since transposing spreads one stored row over all four. For vectors, at 5 with n 4 gives units
  // 1 up to but excluding 3, so registers 1 and 2 are written.
  const tl_uint32 regsPer = layout_[value].kind == ConstantKind::kMatrix44 ? 4 : 1;
  const tl_uint32 floatsPer = regsPer * 4;
  const tl_uint32 firstUnit = at / floatsPer;
  const tl_uint32 lastUnit = (at + n + floatsPer - 1) / floatsPer;
  WriteRegisters(value, firstUnit * regsPer, (lastUnit - firstUnit) * regsPer);
}

bool ZarnShaderConstantEntity::Change(tl_uint32 value, tl_uint32 at, const tl_float32* v, tl_uint32 n) {
  if (!Differs(value, at, v, n)) return false;
  Store(value, at, v, n);
  return true;
}

void ZarnShaderConstantEntity::WriteRegisters(tl_uint32 value, tl_uint32 first, tl_uint32 count) {
  TLHG::HGShaderConstantSet* set = owner;
  if (!set || count == 0) return;
  const ConstantValue& v = layout_[value];
  // A range that runs past the value's registers is dropped whole, so it cannot spill into
  // registers of another value.
  if (first + count > v.registers) return;
  const tl_float32* data = values_ + v.offset + first * 4;
  alignas(16) tl_float32 temp[4][4];
  const tl_float32(*regs)[4] = reinterpret_cast<const tl_float32(*)[4]>(data);
  auto put = [&](tl_uint32 reg, const tl_float32(*values)[4], tl_uint32 n) {
    if (v.vertex >= 0) set->WriteVertex(static_cast<tl_uint32>(v.vertex) + reg, values, n);
    if (v.pixel >= 0) set->WritePixel(static_cast<tl_uint32>(v.pixel) + reg, values, n);
  };
  switch (v.kind) {
    case ConstantKind::kVectors:
      put(first, regs, count);
      break;
    case ConstantKind::kMatrix44:
      // Steps by whole matrices, so first and count must be multiples of 4, as Store's rounding
      // makes them. Stored float 1 (row 0, column 1) lands in component 0 of register 1.
      for (tl_uint32 m = first; m < first + count; m += 4) {
        const tl_float32* src = values_ + v.offset + m * 4;
        for (tl_uint32 r = 0; r < 4; ++r) {
          for (tl_uint32 c = 0; c < 4; ++c) temp[r][c] = src[c * 4 + r];
        }
        put(m, temp, 4);
      }
      break;
    case ConstantKind::kFogRange: {
      const tl_float32 range = data[1];
      temp[0][0] = data[0];
      // Only the copy that is sent holds the reciprocal; the block keeps the range itself, so
      // Differs compares like with like. A range of 50 goes out as 0.02.
      temp[0][1] = range != 0.0f ? static_cast<tl_float32>(1.0 / static_cast<double>(range)) : 0.0f;
      temp[0][2] = data[2];
      temp[0][3] = data[3];
      put(first, temp, 1);
      break;
    }
  }
}

// Also catches a negative index that the caller has cast to unsigned: -1 becomes 4294967295 and
// fails the same test.
bool ZarnShaderConstantEntity::IndexInRange(const char* setter, tl_uint32 index, tl_uint32 limit) const {
  if (index < limit) return true;
  TLTrace("%s: index %u outside 0..%u; ignored", setter, index, limit - 1);
  return false;
}

void WriteConstantFrameReset(TLHG::HGCommandWriter* writer, tl_uint32 entity) {
  writer->BeginPacket(kCmdShaderConstantFrameReset, entity);
  writer->EndPacket();
}

void ConstantSetIdentity44(tl_float32* m) {
  for (tl_uint32 i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Twelve floats make three rows of four, so the step of 5 puts the ones at 0, 5 and 10.
void ConstantSetIdentity34(tl_float32* m) {
  for (tl_uint32 i = 0; i < 12; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void ConstantSet4(tl_float32* v, tl_float32 x, tl_float32 y, tl_float32 z, tl_float32 w) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
  v[3] = w;
}

}  // namespace NS_ZARN
