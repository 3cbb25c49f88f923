// Point lights on the graphics thread: the light entities and the point-light manager's
// entity that keeps them in four type lists.
//
// Every light entity answers how far it reaches (a box) and its shader values (position
// with the reciprocal range, colour with the far range). The manager entity keeps, per
// type 0 to 3, a visible and a culled list linked through the lights themselves: 0x802A
// adds a light at the tail of its type's visible list, 0x802B takes it out of whichever
// list holds it, and 0x802C culls the lists against a camera's frustum and sorts the
// visible ones by distance from the camera (equal distances keep their order). The model
// draw entities pick at most four lights whose stored boxes touch a model's box.
//
// Of the light kinds this holds the direct light (own colour and ranges); the bank and
// lerp-bank kinds, which read the point-light banks, come with those banks. Graphics
// thread only.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "Math/MathTypes.h"
#include "Source/Shader/ShaderContext.h"

namespace NS_ZARN {

class PointLightManEntity;

class PointLightEntity : public TLHG::HGEntity, public ShaderPointLightSource {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint8 kNoList = 255;

  PointLightEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  // A light released while listed leaves its list first.
  ~PointLightEntity() override;

  // 0x802D position, 0x802E bank id now, 0x802F bank id over a time, 0x8030 step; other
  // kinds are not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;

  virtual void SetPosition(const Vec4& position) = 0;
  virtual void SetBankIdNow(tl_int32 id) = 0;
  virtual void SetBankId(tl_int32 id, tl_float32 time) = 0;
  virtual void Step(tl_float32 step) = 0;
  // Position x, y, z and the reciprocal range; colour r, g, b and the far range.
  virtual void GetLightValue(Vec4 out[2]) = 0;
  virtual void GetBounds(Vec4* boxMin, Vec4* boxMax) = 0;

  void GetPointLight(Vec4 out[2]) override { GetLightValue(out); }

  // 1 / (far - near), or 100000 when the two are at most 0.00001 apart.
  static tl_float32 ReciprocalRange(tl_float32 nearRange, tl_float32 farRange);

  // The manager's list links: the type (kNoList when in no list), the neighbours and the
  // box of the last cull.
  tl_uint8 type = kNoList;
  PointLightManEntity* manager = nullptr;
  PointLightEntity* previous = nullptr;
  PointLightEntity* next = nullptr;
  Vec4 boxMin;
  Vec4 boxMax;
};

// A light with its own colour and ranges.
class DirectPointLightEntity : public PointLightEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  DirectPointLightEntity(TLHG::HGSystem* owner, tl_uint32 handle, const Vec4& positionFar, const Vec4& colourNear);

  // 0x8031 both vectors; the rest as the base.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;

  // Keeps the far range.
  void SetPosition(const Vec4& position) override;
  void SetBankIdNow(tl_int32) override {}
  void SetBankId(tl_int32, tl_float32) override {}
  void Step(tl_float32) override {}
  void GetLightValue(Vec4 out[2]) override;
  void GetBounds(Vec4* boxMin, Vec4* boxMax) override;

  Vec4 positionFar;
  Vec4 colourNear;
};

class PointLightEntitySeed : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();
};

class alignas(16) DirectPointLightEntitySeed : public PointLightEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  DirectPointLightEntitySeed() {}
  DirectPointLightEntitySeed(const Vec4& positionFar, const Vec4& colourNear)
      : positionFar(positionFar), colourNear(colourNear) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  Vec4 positionFar = {0, 0, 0, 0};
  Vec4 colourNear = {0, 0, 0, 0};
};

// The game thread's records of these seeds: a handle and the create command. The direct
// light keeps (a.x, a.y, a.z, d) and (b.x, b.y, b.z, c): position and far range, colour
// and near range. When the stream has no room nothing is recorded and the handle is
// returned all the same; without a system (or its stream) nothing is recorded and the
// answer is 0 (traced).
tl_uint32 CreateDirectPointLight(TLHG::HGSystem* system, const Vec4& a, const Vec4& b, tl_float32 c, tl_float32 d);
tl_uint32 CreatePointLightMan(TLHG::HGSystem* system);

class PointLightManEntity : public TLHG::HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kTypes = 4;
  static constexpr tl_int32 kMaxPicked = 4;

  struct Group {
    PointLightEntity* visibleHead = nullptr;
    PointLightEntity* visibleTail = nullptr;
    PointLightEntity* culledHead = nullptr;
    PointLightEntity* culledTail = nullptr;
  };

  PointLightManEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  // Lights still listed are left in no list.
  ~PointLightManEntity() override;

  // 0x802A, 0x802B, 0x802C; other kinds are not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;

  // A light of type 255 named by the handle goes to the tail of the type's visible list;
  // a type above 3, a handle that names no light or a listed light change nothing.
  void AddPointLight(tl_uint32 type, tl_uint32 light);
  // A listed light leaves its list; anything else changes nothing.
  void RemovePointLight(tl_uint32 light);
  void Remove(PointLightEntity* light);
  // Culled lists back to the visible ones, types out of the mask to the culled lists;
  // then, with a camera, every visible light's box is refreshed and the lights outside
  // the camera's frustum go to the culled list, the others sorted by the squared distance
  // of their box centre from the camera.
  void CullPointLights(tl_uint32 camera, tl_uint32 typeMask);
  // At most four handles of visible lights whose last boxes overlap the box, for the
  // types of the mask's low four bits in order, each list from its head; the count.
  tl_int32 PickLights(const Vec4& boxMin, const Vec4& boxMax, tl_uint32 typeMask, tl_uint32 out[kMaxPicked]) const;
  // How many picks since start-up found at least one light (the program's report reads
  // it from the main thread).
  static tl_uint32 GetLitPickCount();
  tl_int32 FindOverlapping(tl_uint32 out[kMaxPicked], const Vec4& boxMin, const Vec4& boxMax,
                           tl_uint32 typeMask) const {
    return PickLights(boxMin, boxMax, typeMask, out);
  }

  const Group& GetGroup(tl_uint32 type) const { return groups_[type & 3]; }

 private:
  Group groups_[kTypes];
};

class PointLightManEntitySeed : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

}  // namespace NS_ZARN
