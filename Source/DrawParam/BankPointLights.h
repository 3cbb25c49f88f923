// The point lights that read point-light banks: a bank light shows one row of one bank;
// a lerp-bank light names rows through the draw-parameter entity's table by their
// 16-bit ids (slot and row; a slot without a point-light bank, or an empty id, uses the
// default slot's) and blends from one row to the next over time. Graphics thread only.
#pragma once

#include "Source/DrawParam/ParamBlend.h"
#include "Source/DrawParam/PointLightManEntity.h"

namespace NS_ZARN {

class DrawParamManEntity;
class PointLightBankEntity;

// The values of a bank row for a light (out[0] x, y, z already hold the position): with
// a bank and its row, the reciprocal range, the colour and the far range; else slots 0-6
// 0 and slot 7 1.
void PointLightBankValue(const PointLightBankEntity* bank, tl_int32 rowId, Vec4 out[2]);

class BankPointLightEntity : public PointLightEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  BankPointLightEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 bank, tl_int32 rowId, const Vec4& position);
  void SetPosition(const Vec4& p) override { position = p; }
  void SetBankIdNow(tl_int32 id) override { rowId = id; }
  void SetBankId(tl_int32 id, tl_float32) override { rowId = id; }
  void Step(tl_float32) override {}
  void GetLightValue(Vec4 out[2]) override;
  void GetBounds(Vec4* boxMin, Vec4* boxMax) override;

  const PointLightBankEntity* bank;  // null when the seed's handle named none
  tl_int32 rowId;
  Vec4 position;
};

class alignas(16) BankPointLightEntitySeed : public PointLightEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  BankPointLightEntitySeed(tl_uint32 bank, tl_int32 rowId, const Vec4& position)
      : bank(bank), rowId(rowId), position(position) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 bank;
  tl_int32 rowId;
  Vec4 position;
};

class LerpBankPointLightEntity : public PointLightEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  LerpBankPointLightEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 table, tl_int16 id,
                           const Vec4& position);
  void SetPosition(const Vec4& p) override { position = p; }
  // At once (time -1) or over the time, by the blend's set-target rules.
  void SetBankIdNow(tl_int32 id) override { blend.RequestTarget(static_cast<tl_int16>(id), -1.0f); }
  void SetBankId(tl_int32 id, tl_float32 time) override { blend.RequestTarget(static_cast<tl_int16>(id), time); }
  void Step(tl_float32 dt) override { blend.Advance(dt); }
  void GetLightValue(Vec4 out[2]) override;
  void GetBounds(Vec4* boxMin, Vec4* boxMax) override;
  // The far range of the blend (0 for a missing bank or row).
  tl_float32 GetFarRange() const;

  const DrawParamManEntity* table;  // null when the seed's handle named none
  ParamBlend blend;
  Vec4 position;

 private:
  const PointLightBankEntity* BankOf(tl_int16 id) const;
};

class alignas(16) LerpBankPointLightEntitySeed : public PointLightEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  LerpBankPointLightEntitySeed(tl_uint32 table, tl_int16 id, const Vec4& position)
      : table(table), id(id), position(position) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 table;
  tl_int32 id;
  Vec4 position;
};

// The game thread's records of the two bank lights (as CreateDirectPointLight records
// its seed): the bank entity, the row and the position; the draw-parameter manager's
// entity, the id and the position.
tl_uint32 CreateBankPointLight(TLHG::HGSystem* system, tl_uint32 bank, tl_int32 rowId, const Vec4& position);
tl_uint32 CreateLerpBankPointLight(TLHG::HGSystem* system, tl_uint32 table, tl_int16 id, const Vec4& position);

}  // namespace NS_ZARN
