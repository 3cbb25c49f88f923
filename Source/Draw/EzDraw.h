// EzDraw, the game's immediate-mode drawer for debug shapes, text and menu sprites. The
// drawer records into one of three command blocks; once a frame FlipBuffers hands the
// finished block to its draw entity (0x805F: block size, block, end of the recorded
// commands), moves on to the next block and resets the draw state. Three blocks keep the
// block being replayed on the graphics thread, the one handed over and the one being
// written apart.
//
// A recorded command is its executor's address followed by its arguments, every item at
// its own alignment (4 for words, 16 for colours, vectors and matrices); a command that
// depends on the drawing state is preceded by an apply-state record of the changed
// fields (mask first, then the present fields in a fixed order). A command that would
// not end strictly below the end of the block is dropped and the recording stops for the
// frame (traced), so the replay never reads past what was recorded.
//
// Recorded so far: the state records, 3D lines, the unit shapes under a 3x4 world
// matrix (sphere, cylinder, box, capsule, axes cross), text at a position (with or
// without a pixel offset) and camera-facing rectangles (billboards, plain or with a
// texture rectangle; on the 1280 x 720 layer these are screen rectangles and pictures).
// Replay walks the stream into an EzDrawReplaySink; drawing on the device comes with the
// EzDraw draw entity.
#pragma once

#include "Math/MathTypes.h"
#include "Source/Draw/ZarnDrawEntity.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

// EzDraw's current drawing state.
class EzDrawState {
 public:
  virtual ~EzDrawState() {}
  enum : tl_uint32 {
    kDirtyReset = 0x1,
    kDirtyTexture = 0x2,
    kDirtyBlendMode = 0x4,
    kDirtyFrameSetting = 0x8,  // wireframe
    kDirtyPrimaryColor = 0x10,
    kDirtySecondaryColor = 0x20,
    kDirtyWorldMatrix = 0x40,
    kDirtyTextMode = 0x80,
    kDirtyTextSize = 0x100,
    kDirtyTextScale = 0x200,
    kDirtyTextColor = 0x400,
    // What the shapes and lines depend on, and what text depends on.
    kShapeFields = 0x7E,
    kTextFields = 0x780,
  };

  EzDrawState() { Reset(); }

  // Every field back to its default; the dirty mask becomes the reset bit alone.
  void Reset();

  // Each setter writes only a changed value and then marks its field dirty, so that
  // only changed fields are flushed into the command buffer. Colours and matrices
  // compare by their bits.
  void SetTexture(tl_uint32 value);
  void SetBlendMode(tl_uint32 value);
  void SetFrameSetting(tl_uint32 value);
  void SetPrimaryColor(const tl_float32 (&color)[4]);
  void SetSecondaryColor(const tl_float32 (&color)[4]);
  // The primary colour, then the secondary.
  void SetColors(const tl_float32 (&primary)[4], const tl_float32 (&secondary)[4]) {
    SetPrimaryColor(primary);
    SetSecondaryColor(secondary);
  }
  void SetWorldMatrix(const Mtx34& m);
  // Frame setting 1 draws the shapes' edges alone (the debug views' wire frames); 0 and
  // the screen-space setting of the HUD's marks (7, the damage ring's dots) fill them.
  static constexpr tl_uint32 kFrameEdges = 1;
  bool DrawsEdges() const { return frameSetting == kFrameEdges; }

  // The record of the dirty fields within the mask (the reset bit added): with a block,
  // written there (16-aligned) with their dirty bits cleared; the record's size either
  // way (without a block nothing changes).
  tl_uint32 WriteRecord(tl_uint32 mask, tl_uint8* block);
  // Reads a record onto this state (defaults first when it carries the reset bit); its
  // size.
  tl_uint32 ReadRecord(const tl_uint8* block);

  tl_uint32 dirty = kDirtyReset;
  tl_uint32 texture = 0;
  tl_uint32 blendMode = 0;
  tl_uint32 frameSetting = 0;
  tl_float32 primaryColor[4] = {1, 1, 1, 1};
  tl_float32 secondaryColor[4] = {1, 1, 1, 1};
  Mtx34 worldMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  tl_uint32 textMode = 0;
  tl_uint32 textColor = 0xFFFFFFFFu;
  tl_float32 textSize = 28.0f;
  tl_float32 textScale[2] = {1.0f, 1.0f};
};

// What a replay of the recorded stream reports: each state record as applied, each line
// and each unit shape with the state it is drawn in.
enum EzDrawShapeKind : tl_int32 {
  kEzDrawSphere = 0,
  kEzDrawCylinder = 3,
  kEzDrawBox = 4,
  kEzDrawCapsule = 5,
  kEzDrawAxes = 6,
};
class EzDrawReplaySink {
 public:
  virtual ~EzDrawReplaySink() {}
  virtual void Line(const Vec4& a, const Vec4& b, const EzDrawState& state) = 0;
  virtual void Shape(EzDrawShapeKind kind, const Mtx34& world, const EzDrawState& state) = 0;
  // Text as recorded: the position (x, y, z, 1), the pixel offset ((0, 0) for text
  // without one) and the characters, used in place.
  virtual void Text(const Vec4& /*position*/, const tl_float32 (& /*offset*/)[2], const tl_wchar* /*text*/,
                    const EzDrawState& /*state*/) {}
  // A billboard: its centre, width and height, and its texture rectangle (u, v, width,
  // height; (0, 0, 1, 1) for a plain one).
  virtual void Billboard(const Vec4& /*centre*/, tl_float32 /*width*/, tl_float32 /*height*/,
                         const tl_float32 (& /*uv*/)[4], const EzDrawState& /*state*/) {}
  // The billboard through the normal-decode shader.
  virtual void BillboardNrmDcd(const Vec4& /*centre*/, tl_float32 /*width*/, tl_float32 /*height*/,
                               const EzDrawState& /*state*/) {}
  // The hexahedron of six planes under a world matrix (identity for the hull recorded
  // without one).
  virtual void Hull(const Vec4 (& /*planes*/)[6], const Mtx34& /*world*/, const EzDrawState& /*state*/) {}
  // A quad of two segments (origin, extent each); the colour form is never textured.
  virtual void Quad(const Vec4 (& /*a*/)[2], const Vec4 (& /*b*/)[2], bool /*colourOnly*/,
                    const EzDrawState& /*state*/) {}
  // A triangle (corner with w 1, two edges with w 0); the plain form has no outline or
  // normal marker.
  virtual void Triangle(const Vec4 (& /*triangle*/)[3], bool /*plain*/, const EzDrawState& /*state*/) {}
  virtual void CubeTexture(const Vec4& /*position*/, tl_float32 /*faceSize*/, const EzDrawState& /*state*/) {}
  virtual void ColorBar(const EzDrawState& /*state*/) {}
  virtual void GammaTest(const Vec4& /*centre*/, tl_int32 /*size*/, const EzDrawState& /*state*/) {}
  // A physics drawing: the object of the kind (kEzDrawPhysIns, kEzDrawPhysSysIns).
  virtual void Physics(tl_int32 /*kind*/, const void* /*object*/, const EzDrawState& /*state*/) {}
};
// The kinds of physics drawing: a physics instance's bodies, a constraint system's.
enum : tl_int32 { kEzDrawPhysIns = 0, kEzDrawPhysSysIns = 1 };

// EzDraw's command buffer: a recording window with its state.
class EzDrawCommandBuffer : public ZarnDrawCommandBuffer {
 public:
  typedef void (*Executor)(EzDrawCommandBuffer* buffer);

  EzDrawCommandBuffer() : ZarnDrawCommandBuffer(0) {}

  // Starts recording afresh into the window (see ZarnDrawCommandBuffer::SetBuffer).
  void Restart(tl_uint32 capacity, void* memory);
  // An apply-state record of the dirty fields within the mask (nothing for mask 0 or
  // when none of them changed).
  void FlushState(tl_uint32 mask);
  void AddLine3DCommand(const Vec4& a, const Vec4& b);
  void AddShapeCommand(EzDrawShapeKind kind, const Mtx34& world);
  // Text at a position (x, y, z): the three floats, the byte length 2 x (characters + 1)
  // and the characters with their terminator at 2-alignment. The offset form records the
  // pixel offset after z. A null text records nothing.
  void AddText3DCommand(const tl_float32* position, const tl_wchar* text);
  void AddText3DOffsetCommand(const tl_float32* offset, const tl_float32* position, const tl_wchar* text);
  // A camera-facing rectangle centred on the position; the texture-rectangle form adds
  // u, v, texture width and height. A rectangle of the current colour and texture is
  // the plain billboard.
  void AddBillboardCommand(const Vec4& position, tl_float32 width, tl_float32 height);
  void AddBillboardUvCommand(const Vec4& position, tl_float32 width, tl_float32 height, tl_float32 u, tl_float32 v,
                             tl_float32 textureWidth, tl_float32 textureHeight);
  void AddRectCommand(const Vec4& centre, tl_float32 width, tl_float32 height) {
    AddBillboardCommand(centre, width, height);
  }
  void AddBillboardNrmDcdCommand(const Vec4& position, tl_float32 width, tl_float32 height);
  // The six-plane hull with its 4x4 world matrix, or without one.
  void AddFrustumMatrixCommand(const Vec4 (&planes)[6], const Mtx44& world);
  void AddFrustumCommand(const Vec4 (&planes)[6]);
  // Quads of two segments (origin and extent each); the colour quad is never textured.
  void AddQuadCommand(const Vec4 (&a)[2], const Vec4 (&b)[2]);
  void AddColorQuadCommand(const Vec4 (&a)[2], const Vec4 (&b)[2]);
  // Triangles of a corner and two edges (48 bytes); the plain one without outline and
  // normal marker.
  void AddTriangleCommand(const Vec4 (&triangle)[3]);
  void AddPlainTriangleCommand(const Vec4 (&triangle)[3]);
  // The cube-texture preview at a position with a face size; the colour-bar screen; the
  // gamma test patch about a centre (always of size 256).
  void AddCubeTextureCommand(const Vec4& position, tl_float32 faceSize);
  void AddColorBarCommand();
  void AddGammaTestCommand(const Vec4& centre);
  // Physics drawings of an object the physics support layer walks on the graphics
  // thread: a physics instance's bodies, a constraint system's (ZarnPhysSysIns). The
  // object must live until the frame has been drawn.
  void AddPhysInsCommand(const void* instance);
  void AddPhysSysInsCommand(const void* system);
  bool IsRecordingStopped() const { return stopped_; }

  // Typed writers: each aligns the cursor to 16 and stores the value there when it ends
  // strictly below the end. One that does not fit stores nothing (the cursor stays at
  // the aligned place) and stops the recording for the frame, traced once: every later
  // write and command of the frame is dropped. False (null) when nothing was stored.
  bool WriteMatrix34(const Mtx34& m) { return WriteMatrix34Copy(m) != nullptr; }
  // The start of the copy.
  Mtx34* WriteMatrix34Copy(const Mtx34& m);
  bool WriteVectors6(const Vec4 (&vectors)[6]);
  bool WriteMatrix44(const Mtx44& m);

  // Replays what was recorded from the start of the memory up to the cursor into the
  // sink, on a state of its own (reset first); the recording stays as it was.
  void Replay(EzDrawReplaySink* sink);

  EzDrawState state;

 private:
  // A command of these item sizes and alignments (the executor first): the address of
  // each item, or false (recording stops) when it does not end strictly below the end.
  bool Place(Executor executor, const tl_size* sizes, const tl_size* alignments, tl_int32 count, tl_uint8** out);
  tl_uint8* WriteAligned(const void* value, tl_size bytes);
  const tl_uint8* Read(tl_size bytes, tl_size alignment);
  static void RunState(EzDrawCommandBuffer* buffer);
  static void RunLine3D(EzDrawCommandBuffer* buffer);
  template <EzDrawShapeKind kKind>
  static void RunShape(EzDrawCommandBuffer* buffer);
  static void RunText3DCommand(EzDrawCommandBuffer* buffer);
  static void RunText3DOffsetCommand(EzDrawCommandBuffer* buffer);
  static void RunBillboardCommand(EzDrawCommandBuffer* buffer);
  static void RunBillboardUvCommand(EzDrawCommandBuffer* buffer);
  static void RunBillboardNrmDcdCommand(EzDrawCommandBuffer* buffer);
  static void RunFrustumMatrixCommand(EzDrawCommandBuffer* buffer);
  static void RunFrustumCommand(EzDrawCommandBuffer* buffer);
  static void RunQuadCommand(EzDrawCommandBuffer* buffer);
  static void RunColorQuadCommand(EzDrawCommandBuffer* buffer);
  static void RunTriangleCommand(EzDrawCommandBuffer* buffer);
  static void RunPlainTriangleCommand(EzDrawCommandBuffer* buffer);
  static void RunCubeTextureCommand(EzDrawCommandBuffer* buffer);
  static void RunColorBarCommand(EzDrawCommandBuffer* buffer);
  static void RunGammaTestCommand(EzDrawCommandBuffer* buffer);
  static void RunPhysInsCommand(EzDrawCommandBuffer* buffer);
  static void RunPhysSysInsCommand(EzDrawCommandBuffer* buffer);
  void AddPointer(Executor executor, const void* pointer);
  void ReplayPhysics(tl_int32 kind);
  void AddVectors(Executor executor, const Vec4* vectors, tl_int32 count);
  void ReadVectors(Vec4* vectors, tl_int32 count);
  void AddText(Executor executor, const tl_float32* offset, const tl_float32* position, const tl_wchar* text);
  void ReplayText(bool withOffset);

  bool stopped_ = false;
  // Replay only.
  tl_uint8* readCursor_ = nullptr;
  EzDrawState* replayState_ = nullptr;
  EzDrawReplaySink* sink_ = nullptr;
};

class EzDraw {
 public:
  static constexpr tl_int32 kBlocks = 3;

  // Three blocks of blockSize bytes from the heap (the draw-command heap when null);
  // records into block 0. Commands go to the draw entity of the handle (0: none yet).
  EzDraw(TLHG::HGSystem* system, tl_uint32 entity, tl_uint32 blockSize, TLKR::TLAllocator* heap = nullptr);
  virtual ~EzDraw();
  EzDraw(const EzDraw&) = delete;
  EzDraw& operator=(const EzDraw&) = delete;

  // With a draw entity: 0x805F with the block just written; then the next block
  // (index + 1 mod 3) is recorded into and the state is reset.
  void FlipBuffers();

  tl_uint32 GetEntity() const { return entity_; }
  void SetEntity(tl_uint32 entity) { entity_ = entity; }
  // The draw plan that draws the drawer's layer (0: none yet); the graphics manager
  // appends it to the frame's root plan.
  tl_uint32 GetPlan() const { return plan_; }
  void SetPlan(tl_uint32 plan) { plan_ = plan; }
  tl_uint32 GetBlockSize() const { return blockSize_; }
  tl_int32 GetBlockIndex() const { return blockIndex_; }
  tl_uint8* GetBlock(tl_int32 i) const { return blocks_[i]; }
  EzDrawCommandBuffer* GetCommandBuffer() { return &buffer_; }
  EzDrawState* GetState() { return &buffer_.state; }

  // Recording, each after flushing the shape fields of the state: a 3D line, and the
  // unit shapes under a world matrix (sphere of radius 1; cylinder and capsule of
  // radius 1 from y = 0 to y = 1; box of edge 1 about the origin; axes cross).
  void DrawLine(const Vec4& a, const Vec4& b);
  void DrawSphere(const Mtx34& world);
  void DrawCylinder(const Mtx34& world);
  void DrawBox(const Mtx34& world);
  void DrawCapsule(const Mtx34& world);
  void DrawAxes(const Mtx34& world);
  // Text, each after flushing the text fields of the state (placement mode, size,
  // scale, colour); nothing at all for a null text.
  void DrawText3D(const Vec4& position, const tl_wchar* text);
  void DrawText3DOffset(const Vec4& position, const tl_float32 (&offset)[2], const tl_wchar* text);
  // Text at the screen position (x, y, 0, 1) of the drawer (none: nothing).
  static void DrawText(tl_float32 x, tl_float32 y, const tl_wchar* text, EzDraw* drawer);
  // Camera-facing rectangles after flushing the shape fields (texture, blend mode,
  // wireframe, colours).
  void DrawBillboard(const Vec4& position, tl_float32 width, tl_float32 height);
  void DrawBillboardUv(const Vec4& position, tl_float32 width, tl_float32 height, tl_float32 u, tl_float32 v,
                       tl_float32 textureWidth, tl_float32 textureHeight);
  void DrawBillboardNrmDcd(const Vec4& position, tl_float32 width, tl_float32 height);
  // Shapes of their own vertices after flushing the shape fields: the six-plane hull
  // under a world matrix, a quad of two segments, a triangle of a corner and two edges.
  void DrawFrustumMatrix(const Vec4 (&planes)[6], const Mtx44& world);
  void DrawQuad(const Vec4 (&a)[2], const Vec4 (&b)[2]);
  void DrawTriangle(const Vec4 (&triangle)[3]);
  // The test patterns of the 1280 x 720 layer: the cube-texture preview, the colour-bar
  // screen and the gamma test patch (size 256).
  void DrawCubeTexture(const Vec4& position, tl_float32 faceSize);
  void DrawColorBar();
  void DrawGammaTest(const Vec4& centre);

 private:
  TLHG::HGSystem* system_;
  tl_uint32 entity_;
  tl_uint32 plan_ = 0;
  tl_uint32 blockSize_;
  tl_uint8* blocks_[kBlocks] = {};
  tl_int32 blockIndex_ = 0;
  EzDrawCommandBuffer buffer_;
  TLKR::TLAllocator* heap_;
};

// A sphere of the radius at the position.
void EzDrawSphere(const Vec4& position, EzDraw* ezDraw, tl_float32 radius);
// A capsule, and a cylinder, of the radius from b to a (length 0 for equal points).
void EzDrawCapsule(const Vec4& a, const Vec4& b, EzDraw* ezDraw, tl_float32 radius);
void EzDrawCylinder(const Vec4& a, const Vec4& b, EzDraw* ezDraw, tl_float32 radius);
// A box of the full extents (x, y, z), turned about the vertical axis by yaw and
// centred at the position.
void EzDrawYawBox(const Vec4& centre, const tl_float32 (&extents)[3], tl_float32 yaw, EzDraw* ezDraw);
// The shape recorders. The record forms write one command (the shape fields of the state
// first) with the 4x4 world matrix (row vectors) as it is. The scaled forms keep the
// frame's translation and replace each basis row (x, y, z) by the row normalised and
// times the dimension (a zero row makes no usable matrix: callers pass valid frames).
// The "At" forms take a 3x4 frame. A box is drawn from half extents under a frame:
// world = scale (2 x half extents) x frame, without normalisation.
void EzDrawRecordSphere(const Mtx44& world, EzDraw* ezDraw);
void EzDrawRecordCylinder(const Mtx44& world, EzDraw* ezDraw);
void EzDrawRecordAxes(const Mtx44& world, EzDraw* ezDraw);
void EzDrawRecordBox(const Mtx44& world, EzDraw* ezDraw);
void EzDrawScaledSphere(const Mtx44& frame, tl_float32 radius, EzDraw* ezDraw);
void EzDrawScaledCylinder(const Mtx44& frame, tl_float32 height, tl_float32 radius, EzDraw* ezDraw);
void EzDrawScaledAxes(const Mtx44& frame, tl_float32 length, EzDraw* ezDraw);
void EzDrawSphereAt(const Mtx34& frame, tl_float32 radius, EzDraw* ezDraw);
void EzDrawCylinderAt(const Mtx34& frame, tl_float32 height, tl_float32 radius, EzDraw* ezDraw);
void EzDrawAxesAt(const Mtx34& frame, tl_float32 length, EzDraw* ezDraw);
void EzDrawBoxAt(const tl_float32 (&halfExtents)[3], const Mtx44& frame, EzDraw* ezDraw);

// A filled rectangle of the size whose top-left corner is at the position (x, y, z, w):
// the billboard centred on the corner plus half the size, in the current colour and
// texture. On the 1280 x 720 layer, a screen rectangle (a picture with a texture).
void EzDrawRect(const Vec4& topLeft, EzDraw* ezDraw, tl_float32 width, tl_float32 height);

// Where the text executors draw: placement modes 0 and 1 take (x, y) as a screen
// position; 2 and 3 project the world position with the view and projection (row
// vectors) onto the viewport rectangle (left, top, right, bottom; only its size counts).
// False (nothing drawn) for other modes and for a point not in front of the camera
// (view z not above 0). The offset is added last.
bool EzDrawTextScreenPosition(tl_uint32 mode, const Vec4& position, const tl_float32 (&offset)[2], const Mtx44& view,
                              const Mtx44& projection, const tl_float32 (&viewport)[4], tl_float32 (&screen)[2]);
// The four corners of a camera-facing rectangle of half extents (hw, hh) about the
// position: into view space (p V), offset by (-hw, -hh), (+hw, -hh), (+hw, +hh),
// (-hw, +hh), and back to the world (k W, no division by w).
void EzDrawBillboardCorners(const Vec4& position, tl_float32 hw, tl_float32 hh, const Mtx44& view,
                            const Mtx44& cameraWorld, Vec4 (&corners)[4]);

// The colour-bar screen: 23 filled rectangles in drawing order, each a centre and half
// extents on the 1280 x 720 layout and a colour (alpha 1).
struct EzDrawColorRect {
  tl_float32 cx, cy, hw, hh;
  tl_float32 colour[4];
};
constexpr tl_int32 kEzDrawColorBarRects = 23;
void EzDrawColorBarRects(EzDrawColorRect (&rects)[kEzDrawColorBarRects]);
// The cube-texture preview's six squares in the order +x, -x, +y, -y, +z, -z: the offset
// of each square's top-left corner in face sizes, and the (unnormalised) texture
// direction of each corner (left top, right top, right bottom, left bottom).
struct EzDrawCubeFace {
  tl_float32 ox, oy;
  tl_float32 directions[4][3];
};
const EzDrawCubeFace (&EzDrawCubeFaces())[6];
// A quad's corners from two segments: A.origin, A.origin + A.extent, B.origin +
// B.extent, B.origin (w 1); its normal (c1 - c0) x (c3 - c0) normalised, a zero one
// staying zero.
void EzDrawQuadCorners(const Vec4 (&a)[2], const Vec4 (&b)[2], Vec4 (&corners)[4], Vec4* normal);

// An arrow from the origin along the direction for the length, with a head of the size.
void EzDrawArrow(const Vec4& origin, const Vec4& direction, tl_float32 length, tl_float32 head, EzDraw* ezDraw);

}  // namespace NS_ZARN
