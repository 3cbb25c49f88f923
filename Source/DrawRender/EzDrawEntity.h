// The graphics-thread side of EzDraw: the draw entity that takes each frame's recorded
// block (0x805F) and replays it whenever its plan draws it, and the per-replay draw
// context (EzDrawDc) whose executors draw the recorded lines, unit shapes, billboards
// and text on the device through the game draw context: the debug-primitive shader sets
// of the shader manager (2 plain, 3 textured), its debug-primitive constants, the draw
// environment's unit shapes and the HG system's text drawer.
#pragma once

#include "Source/Draw/EzDraw.h"
#include "Source/DrawRender/EzDrawText.h"
#include "Source/Draw/ZarnDrawEntity.h"

namespace TLHG {
class HGCommandReader;
class HGDrawContext;
class HGDrawEntitySelector;
}  // namespace TLHG

namespace NS_ZARN {

class ShaderConstant_DbgPrimEntity;
class ZarnDrawContext;

// One replay's executors. Opaque blend modes draw in stages 0x1 and 0x100, modes 5 and 6
// in 0x100 only, blended ones in 0x1000000; text draws in the text stage 0x10000000 only.
// What the physics support layer's debug drawing reaches of a replay (the physics
// drawing library adapts its debug-draw interface to these): a unit shape under a world
// matrix, a batch of triangles (three 32-byte vertices each: position, normal, texture
// coordinates) under a matrix, one triangle in world space.
class EzDrawPhysicsTarget {
 public:
  virtual ~EzDrawPhysicsTarget() {}
  virtual void DrawShapeAt(EzDrawShapeKind kind, const Mtx34& world) = 0;
  virtual void DrawTriangleBatch(const void* triangles, tl_int32 count, const Mtx34& world) = 0;
  virtual void DrawHkTriangle(const Vec4& a, const Vec4& b, const Vec4& c) = 0;
};
// Walks the object of a physics command into the target; installed by the physics
// drawing library (none: physics commands draw nothing).
typedef void (*EzDrawPhysicsDisplay)(tl_int32 kind, const void* object, EzDrawPhysicsTarget* target);
void SetEzDrawPhysicsDisplay(EzDrawPhysicsDisplay display);
EzDrawPhysicsDisplay GetEzDrawPhysicsDisplay();

class EzDrawDc : public EzDrawReplaySink, public EzDrawPhysicsTarget {
 public:
  // With a text renderer, text commands queue their glyphs and the end of the context
  // draws them in one batch; without one each text is drawn at once.
  EzDrawDc(ZarnDrawContext* context, TLHG::HGSystem* system, EzDrawTextRenderer* text = nullptr);
  ~EzDrawDc() override;
  EzDrawDc(const EzDrawDc&) = delete;
  EzDrawDc& operator=(const EzDrawDc&) = delete;

  void Line(const Vec4& a, const Vec4& b, const EzDrawState& state) override;
  void Shape(EzDrawShapeKind kind, const Mtx34& world, const EzDrawState& state) override;
  void Billboard(const Vec4& centre, tl_float32 width, tl_float32 height, const tl_float32 (&uv)[4],
                 const EzDrawState& state) override;
  void Text(const Vec4& position, const tl_float32 (&offset)[2], const tl_wchar* text,
            const EzDrawState& state) override;
  void BillboardNrmDcd(const Vec4& centre, tl_float32 width, tl_float32 height, const EzDrawState& state) override;
  void Hull(const Vec4 (&planes)[6], const Mtx34& world, const EzDrawState& state) override;
  void Quad(const Vec4 (&a)[2], const Vec4 (&b)[2], bool colourOnly, const EzDrawState& state) override;
  void Triangle(const Vec4 (&triangle)[3], bool plain, const EzDrawState& state) override;
  void CubeTexture(const Vec4& position, tl_float32 faceSize, const EzDrawState& state) override;
  void ColorBar(const EzDrawState& state) override;
  void GammaTest(const Vec4& centre, tl_int32 size, const EzDrawState& state) override;
  void Physics(tl_int32 kind, const void* object, const EzDrawState& state) override;
  // The physics walk's drawing, in the state of the physics command being replayed.
  void DrawShapeAt(EzDrawShapeKind kind, const Mtx34& world) override;
  void DrawTriangleBatch(const void* triangles, tl_int32 count, const Mtx34& world) override;
  void DrawHkTriangle(const Vec4& a, const Vec4& b, const Vec4& c) override;

  // The draw pass mask of a blend mode; the previous one for a mode outside 0-9.
  static tl_uint32 PassMaskOf(tl_uint32 blendMode, tl_uint32 previous);

 private:
  // Re-establishes the primitive set-up after text (or at the first command) and applies
  // the state's blend mode when it changed; false when the state is not in this stage.
  bool BeginPrimitive(const EzDrawState& state);
  void ApplyBlendMode(tl_uint32 mode);
  // Binds shader set 2 (or the textured 3 when textured and present); false without the
  // set (nothing is drawn then).
  bool BindSet(bool textured, tl_uint32 texture) { return BindEntry(textured ? 3 : 2, texture); }
  // Binds a textured entry (3, 4 or 5) with the texture in sampler 0 when the texture is
  // set and the entry exists, else the plain entry 2.
  bool BindEntry(tl_uint32 entry, tl_uint32 texture);
  // A camera-facing rectangle through the layer's camera: filled, or the closed outline.
  void DrawRect(const Vec4& centre, tl_float32 hw, tl_float32 hh, const tl_float32 (&uv)[4], bool outline);
  void SetColors(const tl_float32 (&a)[4], const tl_float32 (&b)[4]);
  void SetWorld(const Mtx34& world);
  void DrawUnitShape(tl_int32 kind, bool lines);

 public:
  // Once (the destructor runs it too): the queued text drawn, the stage's states set up
  // again and the last applied blend mode applied to them.
  void Finish();

 private:

  ZarnDrawContext* context_;
  TLHG::HGSystem* system_;
  EzDrawTextRenderer* text_;
  ShaderConstant_DbgPrimEntity* constants_ = nullptr;
  // Set while the device holds the primitive set-up: from creation (the plan's stage
  // set-up) and again after a primitive re-establishes it. The first text command of a
  // replay, or the first after a primitive, makes the text set-up and clears it.
  bool begun_ = true;
  bool finished_ = false;
  bool textQueued_ = false;  // a text went to the text renderer, whose end binds its pages
  tl_uint32 passMask_ = 0x101u;
  tl_uint32 appliedBlendMode_ = ~0u;
  const EzDrawState* physicsState_ = nullptr;
};

class EzDrawEntity : public ZarnDrawSceneEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kStageMask = 0x11000101u;
  static constexpr tl_uint32 kGroupMask = 0x80000000u;

  EzDrawEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask,
               tl_uint32 sceneHandle);
  // 0x805F: block size, block, end of the recorded commands; the playback buffer borrows
  // the block (nothing is copied). Any other code is not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  void OfferTo(TLHG::HGDrawEntitySelector* selector) override;
  // In a stage of its mask, with a game draw context: replays the block through an
  // EzDrawDc.
  void Draw(TLHG::HGDrawContext* context, tl_uint32 value) override;

  EzDrawCommandBuffer* GetPlayback() { return &playback_; }
  EzDrawTextRenderer* GetTextRenderer() { return &text_; }

 private:
  EzDrawCommandBuffer playback_;
  EzDrawTextRenderer text_;
};

class EzDrawEntitySeed : public ZarnDrawSceneEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using ZarnDrawSceneEntitySeed::ZarnDrawSceneEntitySeed;
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

}  // namespace NS_ZARN
