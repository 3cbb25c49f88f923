// The base of the game's shader-constant blocks. A block owns a fixed group of vertex
// and pixel registers and the values that go into them, described once by a table of
// values (where each lives in the block, how many registers it fills, its first vertex
// and pixel register). The table gives the block's register masks, the order in which
// WriteConstants fills a store when the block is attached, and the registers each
// setter writes through.
//
// Setters compare first (component by component as floats, so a NaN is always
// rewritten), store, and write through to the attached store only while attached. An
// index outside a block's array is ignored with a trace.
//
// Graphics thread only.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

struct Mtx44;
struct Mtx34;
struct Vec4;

namespace TLHG {
class HGCommandWriter;
}  // namespace TLHG

namespace NS_ZARN {

// Game command kinds of the constant blocks.
enum : tl_uint32 {
  kCmdShaderConstantFrameReset = 0x8023,
  kCmdGhostParamSlot = 0x8024,
};

enum class ConstantKind : tl_uint8 {
  kVectors,   // registers of four floats, copied as stored
  kMatrix44,  // row-major 4x4 matrices, each written transposed (register k = column k)
  kFogRange,  // (begin, range, z, w) written as (begin, 1/range or 0, z, w)
};

// One value of a block: its first float in the block's value storage, its kind, how many
// registers it fills, and its first vertex and pixel register (-1: none). A value with
// both is written to the vertex bank first.
struct ConstantValue {
  tl_uint16 offset;
  ConstantKind kind;
  tl_uint8 registers;
  tl_int16 vertex;
  tl_int16 pixel;
};

class ZarnShaderConstantEntity : public TLHG::HGShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // 0x8023 runs OnFrameReset; every other kind is not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  void OnAttach(TLHG::HGShaderConstantSet* set) override;
  // Every value into the attached store, in table order.
  virtual void WriteConstants();
  virtual void OnFrameReset() {}

  bool IsBound() const { return owner != nullptr; }
  // The table's value i as stored (for tests and derived readers).
  const tl_float32* ValueData(tl_uint32 value) const { return values_ + layout_[value].offset; }

 protected:
  // The layout is static; values is the first float of the block's value storage.
  ZarnShaderConstantEntity(TLHG::HGSystem* owner, tl_uint32 handle, const ConstantValue* layout, tl_uint32 count,
                           tl_float32* values);

  tl_float32* Data(tl_uint32 value) { return values_ + layout_[value].offset; }
  // Whether any of n floats from float at of the value differs from v.
  bool Differs(tl_uint32 value, tl_uint32 at, const tl_float32* v, tl_uint32 n) const;
  // Stores n floats at float at of the value and writes the registers they lie in
  // through to the attached store.
  void Store(tl_uint32 value, tl_uint32 at, const tl_float32* v, tl_uint32 n);
  // Differs, then Store; answers whether it changed.
  bool Change(tl_uint32 value, tl_uint32 at, const tl_float32* v, tl_uint32 n);
  // Writes registers [first, first + count) of the value (relative to its first register)
  // when attached.
  void WriteRegisters(tl_uint32 value, tl_uint32 first, tl_uint32 count);
  // An index check for the array setters: false (traced) when index >= limit.
  bool IndexInRange(const char* setter, tl_uint32 index, tl_uint32 limit) const;

 private:
  const ConstantValue* layout_;
  tl_uint32 count_;
  tl_float32* values_;
};

class ZarnShaderConstantEntitySeed : public TLHG::HGShaderConstantEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();
};

// The writer of 0x8023 (no payload).
void WriteConstantFrameReset(TLHG::HGCommandWriter* writer, tl_uint32 entity);

// Helpers for the members' tables and defaults.
void ConstantSetIdentity44(tl_float32* m);
void ConstantSetIdentity34(tl_float32* m);
void ConstantSet4(tl_float32* v, tl_float32 x, tl_float32 y, tl_float32 z, tl_float32 w);

}  // namespace NS_ZARN

// Declares the seed of a member: Name##Seed builds a Name.
#define GW_DECLARE_CONSTANT_SEED(Name)                                                   \
  class Name##Seed : public ::NS_ZARN::ZarnShaderConstantEntitySeed {                    \
    TL_DECLARE_RUNTIME_CLASS();                                                          \
                                                                                         \
   public:                                                                               \
    ::TLHG::HGEntity* CreateEntity(::TLHG::HGSystem* system, tl_uint32 handle) override; \
  }

// The entity factory's operation for a member's seed: CreateShaderConstant_Kind records
// ShaderConstant_KindEntitySeed (it carries nothing but its class), as RecordGameSeed
// records.
#define GW_DECLARE_CONSTANT_OPERATION(Kind) tl_uint32 CreateShaderConstant_##Kind(::TLHG::HGSystem* system)
#define GW_IMPLEMENT_CONSTANT_OPERATION(Kind)                                \
  tl_uint32 CreateShaderConstant_##Kind(::TLHG::HGSystem* system) {          \
    return ::NS_ZARN::RecordGameSeed<ShaderConstant_##Kind##EntitySeed>(system); \
  }

// In the member's source: the runtime classes of the member and its seed, and the seed's
// creation.
#define GW_IMPLEMENT_CONSTANT(Name)                                                     \
  TL_IMPLEMENT_RUNTIME_CLASS(Name, #Name);                                              \
  TL_RUNTIME_BASE_CLASS(Name, ZarnShaderConstantEntity);                                \
  TL_IMPLEMENT_RUNTIME_CLASS(Name##Seed, #Name "Seed");                                 \
  TL_RUNTIME_BASE_CLASS(Name##Seed, ZarnShaderConstantEntitySeed);                      \
  ::TLHG::HGEntity* Name##Seed::CreateEntity(::TLHG::HGSystem* system, tl_uint32 handle) { \
    return MakeEntity<Name>(system, handle);                                            \
  }
