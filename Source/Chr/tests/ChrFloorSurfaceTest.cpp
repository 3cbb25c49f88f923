// The floor material's HitMtrlParam row: mode 1 puts values and points on the floor's
// surface height; the row's two special-effect ids.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;

// Runs on the param fixture, whose Load puts the built HitMtrlParam table in place before a
// character looks up its floor material.
class ChrFloorSurfaceTest : public solotest::SoloTest {};

TEST_F(ChrFloorSurfaceTest, FloorMaterialRowsGiveTheSurfaceAndTheEffects) {
  // Builds one 16-byte row: a float at 0, the two effect ids at 4 and 8, the mode byte at 12.
  auto row = [](tl_uint8 mode, tl_int32 a, tl_int32 b) {
    paramgen::RowBuilder r;
    r.Size(16);
    r.At(0).F32(1.0f);
    r.At(4).S32(a);
    r.At(8).S32(b);
    r.At(12).U8(mode);
    return r;
  };
  // Row 5 stores 0x05 and still has to act as mode 1, so bit 2 of that byte must not count towards
  // the mode.
  Load(u"HitMtrlParam", solotest::Table({{5, row(0x05, 700, -1)}, {6, row(0x02, 800, 801)}}));
  EnemyIns* e = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", -1, nullptr, -1, -1);
  e->floorSurfaceHeight = 4.0f;
  const tl_float32 p[4] = {1.0f, 2.0f, 3.0f, 0.0f};
  const struct {
    tl_uint16 material;
    tl_float32 value, y, w;
    tl_int32 effects[2];
  } kCases[] = {{5, 4.0f, 4.0f, 1.0f, {700, -1}},   // mode 1 (byte 0x05)
                {6, 9.0f, 2.0f, 0.0f, {800, 801}},  // mode 2
                {7, 9.0f, 2.0f, 0.0f, {-1, -1}}};   // no row
  ChrUpdateLinks base;
  // With the surface at 4.0, material 5 turns the value 9.0 into 4.0 and the point (1, 2, 3, 0)
  // into y 4 and w 1. Materials 6 and 7 hand back 9.0 and leave y 2 and w 0.
  for (const auto& c : kCases) {
    e->floorMaterial = c.material;
    EXPECT_EQ(e->GetFloorMaterialOverride(9.0f), c.value);
    tl_float32 out[4];
    e->AdjustPointToFloorSurface(p, out);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], c.y);
    EXPECT_EQ(out[3], c.w);
    tl_int32 effects[2];
    base.GetFloorEffects(c.material, effects);
    EXPECT_EQ(effects[0], c.effects[0]);
    EXPECT_EQ(effects[1], c.effects[1]);
  }
  TLDelete(e);
}

}  // namespace chrtest
