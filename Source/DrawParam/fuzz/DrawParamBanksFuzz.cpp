// Fuzz harness: a draw-parameter table from outside, loaded through the parameter
// manager under a default, an area-set or a second-light name (the input's length
// picks), filed by the draw-parameter manager (without a graphics system: no entities),
// then read through every bank entity kind over its rows and blended between them, and
// through the game thread's five blends. A refused table is skipped (the depth-of-field
// and lens-flare kinds are refused at load for rows cut short or not numbers); rows that
// run past the image read as missing.
#include <cstdint>
#include <cstdlib>

#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "Source/DrawParam/DrawParamBankEntities.h"
#include "Source/DrawParam/DrawParamManImp.h"
#include "Source/Res/Param/ParamTable.h"

namespace {

using namespace NS_ZARN;

DrawParamManImp* Manager() {
  static DrawParamManImp* manager = [] {
    TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap());
    if (!CreateParamManagers()) std::abort();
    DrawParamManImp* m = DrawParamManImp::Create(nullptr);
    static const tl_int32 kAreas[2] = {0x0F000000, 0x0A000000};
    m->BindAreas(kAreas, 2);
    return m;
  }();
  return manager;
}

template <class E, class V>
void ReadAll(const E& bank, tl_int32 rows, void (E::*get)(tl_int32, V*) const,
             void (*lerp)(const E*, tl_int32, const E*, tl_int32, tl_float32, V*)) {
  V v;
  for (tl_int32 r = -1; r <= rows; ++r) {
    (bank.*get)(r, &v);
    lerp(&bank, r, &bank, r + 1, 0.5f, &v);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Manager();
  static const tl_wchar* const kNames[3] = {u"default_fuzz", u"m15_1_fuzz", u"s10_fuzz"};
  ParamResCap* table = ParamMan::GetInstance()->LoadParam(kNames[size % 3], data, static_cast<tl_uint32>(size));
  if (!table) return 0;
  const tl_uint8* image = table->GetData();
  const tl_int32 rows = table->GetRowCount();
  if (image && rows < 300) {
    const tl_wchar prefix[3] = {u'm', u'1', u'5'};
    ReadAll(FogBankEntity(nullptr, 0, image), rows, &FogBankEntity::GetValue, &FogBankEntity::LerpValue);
    const LightBankEntity light(nullptr, 0, image, prefix, nullptr);
    ReadAll(light, rows, &LightBankEntity::GetValue, &LightBankEntity::LerpValue);
    ReadAll(light, rows, &LightBankEntity::GetColorPair, &LightBankEntity::LerpColorPair);
    ReadAll(LightScatteringBankEntity(nullptr, 0, image), rows, &LightScatteringBankEntity::GetValue,
            &LightScatteringBankEntity::LerpValue);
    const LodBankEntity lod(nullptr, 0, image);
    const PointLightBankEntity point(nullptr, 0, image);
    const LensFlareBankEntity flare(nullptr, 0, image);
    for (tl_int32 r = -1; r <= rows; ++r) {
      LodBankParam p;
      lod.GetParam(r, &p);
      point.GetFarRange(r);
      flare.GetRow(static_cast<tl_uint32>(r));
      // A lens-flare row as the flare reads it: its two floats when the row is whole.
      if (const tl_uint8* row = DrawParamBankRow(image, r, 20)) {
        volatile tl_float32 axis = DrawParamRowF32(row, 4);
        volatile tl_float32 scale = DrawParamRowF32(row, 8);
        (void)axis;
        (void)scale;
      }
      ToneMapBankValue tm;
      ToneMapBankMan::Lerp(table, r, table, r + 1, 0.25f, &tm);
      ToneCorrectBankValue tc;
      ToneCorrectBankMan::Lerp(table, r, table, r + 1, 0.25f, &tc);
      DofBankValue dof;
      DofBankMan::Lerp(table, r, table, r + 1, 0.25f, &dof);
      ShadowBankValue shadow;
      ShadowBankMan::Lerp(table, r, table, r + 1, 0.25f, &shadow);
      LensFlareExBankValue ex;
      LensFlareExBankMan::Lerp(table, r, table, r + 1, 0.25f, &ex);
    }
  }
  ParamMan::GetInstance()->ReleaseParam(table);
  return 0;
}
