// The lens flare: a chain of textured sprites along the line from the projected light
// source through the centre of the screen, faded by how much of a small patch around the
// source the scene leaves visible.
//
// LensFlare lives on the game thread, owned by the game renderer, which fills its public
// fields every frame from the area's lens-flare values and calls Update with the game
// camera. It records two draw plans once: the occlusion plan (scene colour A with depth
// Z, a perspective camera matching the game camera's) and the flare plan (the frame's
// output surface, the 1280 x 720 screen camera). Each holds one LensFlareDrawEntity:
// the query entity draws an invisible quad around the source inside an occlusion query;
// the drawing entity reads that query's result (never waiting for it: an unready
// result keeps the last count) as the visible fraction and draws the rows of the slot's
// lens-flare bank additively over the frame.
//
// The entities run on the graphics thread and only read their own commands (0x805D,
// 0x805E) and the draw environment's shader, texture-table and draw-parameter entities.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Draw/ZarnDrawEntity.h"

namespace TLGR {
class TLQuery;
}
namespace TLHG {
class HGCommandReader;
class HGCommandWriter;
class HGDrawContext;
class HGDrawEntitySelector;
class HGSystem;
}  // namespace TLHG

namespace NS_ZARN {

class LensFlareBankEntity;
class ZarnDrawContext;
class ZarnPersCam;

enum : tl_uint32 {
  kCmdLensFlareSetParams = 0x805D,
  kCmdLensFlareSetScreenPosition = 0x805E,
};

// One row of a lens-flare bank as the flare reads it (20 bytes).
struct LensFlareRow {
  static constexpr tl_uint32 kSize = 20;
  tl_int8 texture;  // "lensflare_%02d"; negative: the row is off
  tl_uint8 centreOriented;
  tl_uint8 aligned;
  tl_uint8 visibilitySized;
  tl_float32 axisPosition;  // 0 at the source, 1 at the centre, 2 mirrored
  tl_float32 scale;
  tl_int16 red, green, blue, alpha;  // 0-255 scale

  // The row's fields from its bytes (little-endian, field by field).
  static LensFlareRow Read(const tl_uint8* bytes);
};

// A sprite vertex (12 bytes): position in virtual-screen pixels times 8, the packed
// A8R8G8B8 colour, texture coordinates with 4096 = 1.0. The sprite shader set's
// declaration reads them in this order.
struct LensFlareVertex {
  tl_int16 x, y;
  tl_uint32 colour;
  tl_uint16 u, v;
};
static_assert(sizeof(LensFlareVertex) == 12, "the sprite vertex is 12 bytes");

// The four corners of one element (a triangle fan), from the row, the source position
// (normalised device coordinates, y up), the visibility, the colour multipliers and the
// element texture's size.
void LensFlareElementVertices(const LensFlareRow& row, tl_float32 sx, tl_float32 sy, tl_float32 visibility,
                              const Vec4& colour, tl_uint32 width, tl_uint32 height, LensFlareVertex out[4]);
// The element's centre in 1280 x 720 pixels with the origin at the top left.
void LensFlareElementPosition(tl_float32 axisPosition, tl_float32 sx, tl_float32 sy, tl_float32* x, tl_float32* y);
// The element texture's name for a row's texture number ("lensflare_%02d"; 32
// characters are room enough).
void LensFlareTextureName(tl_int32 number, tl_wchar out[32]);
// Each of the four components clamped to 0..1, times 255, rounded half away from zero.
tl_uint32 LensFlarePackColour(tl_float32 r, tl_float32 g, tl_float32 b, tl_float32 a);

class LensFlareDrawEntity : public ZarnDrawSceneEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kStageMask = 0x1000000u;

  // With ownsQuery the entity makes its occlusion query on the system's draw device (a
  // device that refuses one leaves the entity without: it then measures nothing and the
  // flare stays hidden).
  LensFlareDrawEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask,
                      tl_uint32 sceneHandle, tl_uint32 partner, tl_uint8 ownsQuery);
  ~LensFlareDrawEntity() override;

  // 0x805D (colour, occlusion width, height, distance, slot) and 0x805E (source x, y,
  // visibility, field of view, aspect, near, far); other codes are not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  void OfferTo(TLHG::HGDrawEntitySelector* selector) override;
  // In its stage and while the source is visible: the query entity draws the occlusion
  // quad, the drawing entity reads its partner's visibility and draws the elements.
  void Draw(TLHG::HGDrawContext* context, tl_uint32 value) override;

  // The query's answer as the visible fraction (0..1) of the expected pixel count. Not
  // ready: the last accepted count stands; device lost: the count is 0.
  tl_float32 ReadVisibility();
  // Step 4 of the read: a count below trunc(expected x 1.5) (unsigned) becomes the last
  // count; a larger one is ignored. Answers the fraction.
  tl_float32 TakeCount(tl_uint32 count);
  void DrawOcclusion(ZarnDrawContext* context);
  void DrawElements(ZarnDrawContext* context);
  // The occlusion quad's four view-space corners (x, y, z).
  void OcclusionQuad(Vec4 out[4]) const;
  // The lens-flare bank the elements come from: the slot's, else the default slot's.
  static LensFlareBankEntity* FindTable(TLHG::HGEntity* drawParam, tl_int32 slot);

  TLGR::TLQuery* GetQuery() const { return query_; }
  tl_uint32 GetLastPixelCount() const { return lastPixels_; }
  tl_uint32 GetPartner() const { return partner_; }
  bool OwnsQuery() const { return ownsQuery_ != 0; }
  const Vec4& GetColour() const { return colour_; }
  tl_float32 GetOcclusionWidth() const { return occlusionWidth_; }
  tl_float32 GetOcclusionHeight() const { return occlusionHeight_; }
  tl_float32 GetOcclusionDistance() const { return occlusionDistance_; }
  tl_int32 GetSlot() const { return slot_; }
  tl_float32 GetSourceX() const { return sourceX_; }
  tl_float32 GetSourceY() const { return sourceY_; }
  tl_float32 GetVisibility() const { return visibility_; }
  void SetVisibility(tl_float32 v) { visibility_ = v; }
  // How many elements the entity drew and how many occlusion quads it issued (any
  // thread may read them).
  static tl_uint32 GetElementsDrawn();
  static tl_uint32 GetQueriesIssued();
  // The visibility the last drawing entity's Draw measured (any thread).
  static tl_float32 GetLastMeasuredVisibility();

 private:
  TLGR::TLQuery* query_ = nullptr;
  tl_uint32 lastPixels_ = 0;
  tl_uint32 partner_;
  tl_uint8 ownsQuery_;
  Vec4 colour_ = {1.0f, 1.0f, 1.0f, 1.0f};
  tl_float32 occlusionWidth_ = 24.0f, occlusionHeight_ = 24.0f;
  tl_float32 occlusionDistance_ = 300.0f;
  tl_int32 slot_ = 11;
  tl_float32 sourceX_ = 0.0f, sourceY_ = 0.0f;
  tl_float32 visibility_ = 0.0f;
  tl_float32 fov_ = 1.0f, aspect_ = 1.0f, near_ = 1.0f, far_ = 10.0f;
};

class LensFlareDrawEntitySeed : public ZarnDrawSceneEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  LensFlareDrawEntitySeed(tl_uint32 stage, tl_uint32 group, tl_uint32 scene, tl_uint32 partnerHandle,
                          tl_uint8 ownsQuery)
      : ZarnDrawSceneEntitySeed(stage, group, scene), partner(partnerHandle), query(ownsQuery) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 partner;
  tl_uint8 query;
};

class LensFlare {
 public:
  // Records the two cameras, the two entities and the two plans into the system's
  // current frame (nothing without a system or its stream). The occlusion plan draws
  // into scene colour A with depth Z, or, with sceneTarget, into whatever target the plan
  // it is nested in has begun (the renderer nests it inside its scene's target pair, so
  // that the test sees the depth of the multisampled scene as well).
  explicit LensFlare(TLHG::HGSystem* system, bool sceneTarget = false);
  virtual ~LensFlare();
  LensFlare(const LensFlare&) = delete;
  LensFlare& operator=(const LensFlare&) = delete;

  // Projects the source with the camera (while enabled) and sends both entities the
  // parameters and the screen position.
  void Update(const ZarnPersCam* camera);

  // The source's position for a camera: false (and (0, 0)) when it lies behind the
  // camera, outside the 1.1 margin or projects to no number.
  static bool ProjectSource(const Mtx44& view, const Mtx44& world, const Mtx44& projection, const Vec4& direction,
                            tl_float32* x, tl_float32* y);

  tl_uint8 enabled = 0;
  tl_int32 slot = 11;
  Vec4 direction = {0.0f, 1.0f, 0.0f, 0.0f};
  Vec4 colour = {1.0f, 1.0f, 1.0f, 1.0f};
  tl_float32 occlusionWidth = 24.0f;
  tl_float32 occlusionHeight = 24.0f;
  tl_float32 occlusionDistance = 300.0f;

  tl_uint32 GetQueryEntity() const { return queryEntity_; }
  tl_uint32 GetDrawEntity() const { return drawEntity_; }
  tl_uint32 GetOcclusionPlan() const { return occlusionPlan_; }
  tl_uint32 GetFlarePlan() const { return flarePlan_; }
  tl_uint32 GetOcclusionCamera() const { return occlusionCamera_; }
  tl_uint32 GetFlareCamera() const { return flareCamera_; }
  // What the last update sent: the source position and whether it was visible.
  tl_float32 GetLastX() const { return lastX_; }
  tl_float32 GetLastY() const { return lastY_; }
  tl_float32 GetLastVisible() const { return lastVisible_; }

 private:
  TLHG::HGSystem* system_;
  tl_uint32 queryEntity_ = 0;
  tl_uint32 occlusionPlan_ = 0;
  tl_uint32 occlusionCamera_ = 0;
  tl_uint32 flarePlan_ = 0;
  tl_uint32 flareCamera_ = 0;
  tl_uint32 drawEntity_ = 0;
  tl_float32 lastX_ = 0.0f, lastY_ = 0.0f, lastVisible_ = 0.0f;
};

namespace HGCommandWriterLensFlare {
void SetParams(TLHG::HGCommandWriter* w, tl_uint32 entity, const Vec4& colour, tl_float32 width, tl_float32 height,
               tl_float32 distance, tl_int32 slot);
void SetScreenPosition(TLHG::HGCommandWriter* w, tl_uint32 entity, tl_float32 x, tl_float32 y, tl_float32 visible,
                       tl_float32 fov, tl_float32 aspect, tl_float32 zNear, tl_float32 zFar);
}  // namespace HGCommandWriterLensFlare

}  // namespace NS_ZARN
