// The bank entities: the graphics thread's readers of six kinds of draw-parameter table
// (LOD, fog, light, lens flare, light scattering and point-light banks). The manager
// creates one per filed table from a seed holding the table's image and releases it when
// the table's cell is cleared; the entity reads the rows in place.
//
// Rows are found through the table image's row table. A row index is the low byte of a
// 32-bit value (the LOD bank takes the whole value); a negative value names no row. A
// row exists when it is below the row count and the image holds the bytes the kind
// reads of it; a row that does not gives the kind's defaults.
//
// Colours are four signed 16-bit fields (red, green, blue 0..255, intensity in percent):
// (red x k / 255, green x k / 255, blue x k / 255) with k = intensity x 0.01, in double
// precision. Directions are pitch and yaw in whole degrees: (sin y cos p, -sin p,
// cos p cos y) with the fast sine and cosine. Blends between two rows of two banks take
// the from row for equal rows or a factor at or below 0 (the to row when there is no
// from bank), the to row at or above 1, and otherwise need both banks and rows (else the
// defaults); angles blend along the shorter arc. Graphics thread only.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "Math/MathTypes.h"
#include "Source/Draw/DrawParamBanks.h"
#include "Source/Shader/ShaderConstantLight.h"

namespace NS_ZARN {

class TexHdlResCap;

// A table image's row of at least size bytes, or null (no image, a negative index, an
// index past the rows, a row that runs past the image).
const tl_uint8* DrawParamBankRow(const tl_uint8* image, tl_int32 index, tl_uint32 size);
// Field readers of a row (little-endian).
tl_int16 DrawParamRowS16(const tl_uint8* row, tl_uint32 offset);
tl_float32 DrawParamRowF32(const tl_uint8* row, tl_uint32 offset);
// The colour of four 16-bit fields at offset, with w.
Vec4 DrawParamRowColour(const tl_uint8* row, tl_uint32 offset, tl_float32 w);
// The direction of pitch and yaw in degrees (w 0).
Vec4 DrawParamDirection(tl_float32 pitchDegrees, tl_float32 yawDegrees);
// The direction of two angles in degrees blended along the shorter arc by x.
Vec4 DrawParamBlendDirection(tl_float32 p0, tl_float32 y0, tl_float32 p1, tl_float32 y1, tl_float32 x);

// What every bank entity keeps: the table image it reads.
class DrawParamBankEntity : public TLHG::HGEntity {
 public:
  DrawParamBankEntity(TLHG::HGSystem* owner, tl_uint32 handle, const tl_uint8* image)
      : HGEntity(owner, handle), image_(image) {}
  const tl_uint8* GetImage() const { return image_; }
  tl_int32 GetRowCount() const;

 protected:
  const tl_uint8* image_;
};

// The seeds of the kinds that carry only the image.
template <class E>
class DrawParamBankSeed : public TLHG::HGEntitySeed {
 public:
  explicit DrawParamBankSeed(const tl_uint8* image = nullptr) : image(image) {}
  const tl_uint8* image;
};

struct LodBankParam {
  tl_float32 v[4];  // first switch distance, its margin, second switch distance, its margin
};

class LodBankEntity : public DrawParamBankEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using DrawParamBankEntity::DrawParamBankEntity;
  // The row of that index (the whole value), or (5, 1, 20, 2).
  void GetParam(tl_int32 row, LodBankParam* out) const;
};
class LodBankEntitySeed : public DrawParamBankSeed<LodBankEntity> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using DrawParamBankSeed::DrawParamBankSeed;
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

struct FogBankValue {
  tl_float32 v[8];  // start, end - start, 0, percentage, red, green, blue, percentage
};

class FogBankEntity : public DrawParamBankEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using DrawParamBankEntity::DrawParamBankEntity;
  // A missing row gives (0, 1, 0, 0, 0, 0, 0, 0).
  void GetValue(tl_int32 row, FogBankValue* out) const;
  static void LerpValue(const FogBankEntity* from, tl_int32 fromRow, const FogBankEntity* to, tl_int32 toRow,
                        tl_float32 x, FogBankValue* out);
};
class FogBankEntitySeed : public DrawParamBankSeed<FogBankEntity> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using DrawParamBankSeed::DrawParamBankSeed;
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

// One light row's environment textures as the manager looked them up at registration.
struct LightBankTexRecord {
  const tl_uint8* row;
  tl_int32 diffuseId;
  tl_int32 specularIds[4];
  TexHdlResCap* diffuse;
  TexHdlResCap* specular[4];
};

// Directions 0-2, colours 0-4, direction 3, colour 5 (w 0 each).
struct LightBankValue {
  Vec4 v[10];
};
// Colours 6 and 7, then the same again (blended: the to row's, with w = the factor).
struct LightBankColorPairValue {
  Vec4 v[4];
};

class LightBankEntity : public DrawParamBankEntity, public EnvLightBank {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kRowSize = 90;  // 45 16-bit fields
  LightBankEntity(TLHG::HGSystem* owner, tl_uint32 handle, const tl_uint8* image, const tl_wchar prefix[3],
                  const LightBankTexRecord* records);

  // Rows of a table whose format version is not 4 count as missing: directions
  // (0, 0, 1, 0), colours (1, 0, 0, 1).
  void GetValue(tl_int32 row, LightBankValue* out) const;
  static void LerpValue(const LightBankEntity* from, tl_int32 fromRow, const LightBankEntity* to, tl_int32 toRow,
                        tl_float32 x, LightBankValue* out);
  // A missing row gives (1, 0, 0, 0) four times.
  void GetColorPair(tl_int32 row, LightBankColorPairValue* out) const;
  static void LerpColorPair(const LightBankEntity* from, tl_int32 fromRow, const LightBankEntity* to,
                            tl_int32 toRow, tl_float32 x, LightBankColorPairValue* out);

  // The texture of the row's record while its id is still the recorded one; else null.
  TLHG::HGEntity* GetDiffuseTexture(tl_int32 row) const override;
  TLHG::HGEntity* GetSpecularTexture(tl_int32 row, tl_int32 index) const override;
  void GetDiffuseName(tl_int32 row, tl_wchar* out, tl_int32 capacity) const override;
  void GetSpecularName(tl_int32 row, tl_int32 index, tl_wchar* out, tl_int32 capacity) const override;
  void GetGiDiffuseName(tl_int32 number, tl_wchar* out, tl_int32 capacity) const override;
  void GetGiSpecularName(tl_int32 number, tl_int32 index, tl_wchar* out, tl_int32 capacity) const override;

  const tl_wchar* GetPrefix() const { return prefix_; }
  // The row when the table is of format version 4 and holds it; else null.
  const tl_uint8* Row(tl_int32 row) const;

 private:
  TLHG::HGEntity* TextureOf(tl_int32 row, tl_int32 field) const;
  tl_wchar prefix_[4];
  const LightBankTexRecord* records_;
};
class LightBankEntitySeed : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  LightBankEntitySeed(const tl_uint8* image, const tl_wchar prefix[3], const LightBankTexRecord* records)
      : image(image), prefix{prefix[0], prefix[1], prefix[2]}, records(records) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
  const tl_uint8* image;
  tl_wchar prefix[3];
  const LightBankTexRecord* records;
};

class LensFlareBankEntity : public DrawParamBankEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using DrawParamBankEntity::DrawParamBankEntity;
  // The row (index taken unsigned), or null when it is not below the row count.
  const tl_uint8* GetRow(tl_uint32 row) const;
};
class LensFlareBankEntitySeed : public DrawParamBankSeed<LensFlareBankEntity> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using DrawParamBankSeed::DrawParamBankSeed;
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

struct LightScatteringBankValue {
  Vec4 v[8];
};

class LightScatteringBankEntity : public DrawParamBankEntity, public ShaderScatteringBank {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kRowSize = 38;
  LightScatteringBankEntity(TLHG::HGSystem* owner, tl_uint32 handle, const tl_uint8* image);

  void GetValue(tl_int32 row, LightScatteringBankValue* out) const;
  static void LerpValue(const LightScatteringBankEntity* from, tl_int32 fromRow, const LightScatteringBankEntity* to,
                        tl_int32 toRow, tl_float32 x, LightScatteringBankValue* out);
  void ConvertScatteringRow(tl_uint32 row, ScatteringValues* out) const override;
  // K1 to K4.
  const Vec4* GetCoefficients() const { return k_; }

 private:
  void Compose(tl_float32 g, tl_float32 m1, tl_float32 m2, LightScatteringBankValue* out) const;
  Vec4 k_[4];
};
class LightScatteringBankEntitySeed : public DrawParamBankSeed<LightScatteringBankEntity> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using DrawParamBankSeed::DrawParamBankSeed;
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

class PointLightBankEntity : public DrawParamBankEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kRowSize = 16;
  using DrawParamBankEntity::DrawParamBankEntity;
  // The far range of the row, 0 when it is missing.
  tl_float32 GetFarRange(tl_int32 row) const;
};
class PointLightBankEntitySeed : public DrawParamBankSeed<PointLightBankEntity> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using DrawParamBankSeed::DrawParamBankSeed;
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

// The game thread's records of the bank seeds: a handle and the create command over the
// table's image (the light bank also with the table's three-letter prefix, whose first two
// letters the seed keeps as one word, second << 16 | first, and its texture records).
// The handle is returned even when the stream had no room (traced); without a system (or
// its stream) nothing is recorded and the answer is 0.
tl_uint32 CreateLodBank(TLHG::HGSystem* system, const tl_uint8* image);
tl_uint32 CreateFogBank(TLHG::HGSystem* system, const tl_uint8* image);
tl_uint32 CreateLensFlareBank(TLHG::HGSystem* system, const tl_uint8* image);
tl_uint32 CreateLightScatteringBank(TLHG::HGSystem* system, const tl_uint8* image);
tl_uint32 CreatePointLightBank(TLHG::HGSystem* system, const tl_uint8* image);
tl_uint32 CreateLightBank(TLHG::HGSystem* system, const tl_uint8* image, const tl_wchar prefix[3],
                          const LightBankTexRecord* records);

}  // namespace NS_ZARN
