// EzDraw's hulls, quads, triangles and test patterns: their recording, their replay into a
// sink and the layouts the executors draw them by.
#include <cmath>
#include <cstring>

#include "Source/Draw/EzDraw.h"

namespace NS_ZARN {

// ---- recording

void EzDrawCommandBuffer::AddVectors(Executor executor, const Vec4* vectors, tl_int32 count) {
  // Ten is the largest payload sent through here, the six planes and four matrix rows of
  // AddFrustumMatrixCommand. A count outside 0 to 10 records nothing, which keeps the fixed arrays
  // in bounds.
  enum : tl_int32 { kMaxVectors = 10 };
  if (count < 0 || count > kMaxVectors) return;
  tl_size sizes[kMaxVectors], alignments[kMaxVectors];
  tl_uint8* at[kMaxVectors];
  // All ten entries are filled, but Place is told to use only the first count of them. Size and
  // alignment 16 match the Read(16, 16) calls in ReadVectors.
  for (tl_int32 i = 0; i < kMaxVectors; ++i) sizes[i] = 16, alignments[i] = 16;
  if (!Place(executor, sizes, alignments, count, at)) return;
  for (tl_int32 i = 0; i < count; ++i) std::memcpy(at[i], &vectors[i], 16);
}

void EzDrawCommandBuffer::AddBillboardNrmDcdCommand(const Vec4& position, tl_float32 width, tl_float32 height) {
  // Replay has no description of the fields, so these sizes, alignments and their order must match
  // the Read calls in RunBillboardNrmDcdCommand one for one.
  const tl_size sizes[3] = {16, 4, 4}, alignments[3] = {16, 4, 4};
  tl_uint8* at[3];
  if (!Place(&RunBillboardNrmDcdCommand, sizes, alignments, 3, at)) return;
  std::memcpy(at[0], &position, 16);
  std::memcpy(at[1], &width, 4);
  std::memcpy(at[2], &height, 4);
}

void EzDrawCommandBuffer::AddFrustumMatrixCommand(const Vec4 (&planes)[6], const Mtx44& world) {
  Vec4 items[10];
  for (int i = 0; i < 6; ++i) items[i] = planes[i];
  // The matrix travels as four more vectors, items 6 to 9, one per row. The command is then a
  // plain run of ten vectors, 160 bytes, that ReadVectors can take back in one call.
  std::memcpy(&items[6], &world, 64);
  AddVectors(&RunFrustumMatrixCommand, items, 10);
}

void EzDrawCommandBuffer::AddFrustumCommand(const Vec4 (&planes)[6]) { AddVectors(&RunFrustumCommand, planes, 6); }

void EzDrawCommandBuffer::AddQuadCommand(const Vec4 (&a)[2], const Vec4 (&b)[2]) {
  // ReplayQuad splits this flat order back into the two pairs, so both places must change
  // together.
  const Vec4 items[4] = {a[0], a[1], b[0], b[1]};
  AddVectors(&RunQuadCommand, items, 4);
}

void EzDrawCommandBuffer::AddColorQuadCommand(const Vec4 (&a)[2], const Vec4 (&b)[2]) {
  const Vec4 items[4] = {a[0], a[1], b[0], b[1]};
  // The payload equals that of AddQuadCommand; only the executor differs, and it alone makes the
  // replay pass colourOnly as true.
  AddVectors(&RunColorQuadCommand, items, 4);
}

void EzDrawCommandBuffer::AddTriangleCommand(const Vec4 (&triangle)[3]) {
  // The w components are copied as given but do not matter: Rebuild overwrites all three at
  // replay.
  AddVectors(&RunTriangleCommand, triangle, 3);
}

void EzDrawCommandBuffer::AddPlainTriangleCommand(const Vec4 (&triangle)[3]) {
  AddVectors(&RunPlainTriangleCommand, triangle, 3);
}

void EzDrawCommandBuffer::AddCubeTextureCommand(const Vec4& position, tl_float32 faceSize) {
  const tl_size sizes[2] = {16, 4}, alignments[2] = {16, 4};
  tl_uint8* at[2];
  if (!Place(&RunCubeTextureCommand, sizes, alignments, 2, at)) return;
  std::memcpy(at[0], &position, 16);
  std::memcpy(at[1], &faceSize, 4);
}

void EzDrawCommandBuffer::AddColorBarCommand() {
  tl_uint8* unused = nullptr;
  // The command has no payload, so the size and alignment arrays may be null with a count of 0,
  // and RunColorBarCommand reads nothing back.
  Place(&RunColorBarCommand, nullptr, nullptr, 0, &unused);
}

void EzDrawCommandBuffer::AddGammaTestCommand(const Vec4& centre) {
  const tl_size sizes[2] = {16, 4}, alignments[2] = {16, 4};
  tl_uint8* at[2];
  if (!Place(&RunGammaTestCommand, sizes, alignments, 2, at)) return;
  std::memcpy(at[0], &centre, 16);
  // The size is fixed while recording and stored in the payload, so the executor passes on the
  // recorded number and needs no constant of its own.
  const tl_int32 size = 256;
  std::memcpy(at[1], &size, 4);
}

void EzDrawCommandBuffer::AddPointer(Executor executor, const void* pointer) {
  const tl_size size = sizeof pointer, alignment = alignof(const void*);
  tl_uint8* at = nullptr;
  if (!Place(executor, &size, &alignment, 1, &at)) return;
  // This stores the address and not the object behind it, so the object must still exist when the
  // replay hands it to the sink.
  std::memcpy(at, &pointer, sizeof pointer);
}

void EzDrawCommandBuffer::AddPhysInsCommand(const void* instance) { AddPointer(&RunPhysInsCommand, instance); }
void EzDrawCommandBuffer::AddPhysSysInsCommand(const void* system) { AddPointer(&RunPhysSysInsCommand, system); }

// ---- replay

void EzDrawCommandBuffer::ReplayPhysics(tl_int32 kind) {
  const void* object = nullptr;
  // Like the other executors with a payload, this reads before it tests sink_. A replay without a
  // sink therefore still steps past the payload and reaches the next command at the right place.
  std::memcpy(&object, Read(sizeof object, alignof(const void*)), sizeof object);
  if (sink_) sink_->Physics(kind, object, *replayState_);
}

void EzDrawCommandBuffer::RunPhysInsCommand(EzDrawCommandBuffer* buffer) { buffer->ReplayPhysics(kEzDrawPhysIns); }
void EzDrawCommandBuffer::RunPhysSysInsCommand(EzDrawCommandBuffer* buffer) {
  buffer->ReplayPhysics(kEzDrawPhysSysIns);
}

void EzDrawCommandBuffer::ReadVectors(Vec4* vectors, tl_int32 count) {
  // The count must be the one the matching Add method recorded; a different one would put every
  // later read out of step.
  for (tl_int32 i = 0; i < count; ++i) std::memcpy(&vectors[i], Read(16, 16), 16);
}

void EzDrawCommandBuffer::RunBillboardNrmDcdCommand(EzDrawCommandBuffer* buffer) {
  Vec4 position;
  std::memcpy(&position, buffer->Read(16, 16), 16);
  tl_float32 size[2];
  std::memcpy(&size[0], buffer->Read(4, 4), 4);
  std::memcpy(&size[1], buffer->Read(4, 4), 4);
  if (buffer->sink_) buffer->sink_->BillboardNrmDcd(position, size[0], size[1], *buffer->replayState_);
}

namespace {

// Lets a hull recorded without a matrix use the same sink call as one with a matrix.
const Mtx34 kIdentity34 = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};

// A row-vector 4x4 (translation in row 3) as a 3x4 (translation in column 3).
Mtx34 ToColumns(const Mtx44& m) {
  Mtx34 out;
  // Transposes and drops the input's fourth column, so only affine matrices survive intact. The
  // translation m.m[3][0], m.m[3][1], m.m[3][2] lands in out.m[0][3], out.m[1][3], out.m[2][3].
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out.m[r][c] = m.m[c][r];
  return out;
}

}  // namespace

void EzDrawCommandBuffer::RunFrustumMatrixCommand(EzDrawCommandBuffer* buffer) {
  Vec4 items[10];
  buffer->ReadVectors(items, 10);
  Vec4 planes[6];
  for (int i = 0; i < 6; ++i) planes[i] = items[i];
  Mtx44 world;
  // Items 6 to 9 are the matrix rows in the order AddFrustumMatrixCommand stored them.
  std::memcpy(&world, &items[6], 64);
  if (buffer->sink_) buffer->sink_->Hull(planes, ToColumns(world), *buffer->replayState_);
}

void EzDrawCommandBuffer::RunFrustumCommand(EzDrawCommandBuffer* buffer) {
  Vec4 planes[6];
  buffer->ReadVectors(planes, 6);
  if (buffer->sink_) buffer->sink_->Hull(planes, kIdentity34, *buffer->replayState_);
}

namespace {

// Shared end of both quad executors. They have already read the payload, so a null sink only skips
// the drawing.
void ReplayQuad(EzDrawCommandBuffer* buffer, EzDrawReplaySink* sink, const EzDrawState* state, bool colourOnly,
                const Vec4 (&items)[4]) {
  const Vec4 a[2] = {items[0], items[1]}, b[2] = {items[2], items[3]};
  (void)buffer;
  if (sink) sink->Quad(a, b, colourOnly, *state);
}

// The triangle as the executors take it: corner (x, y, z, 1), edges (x, y, z, 0).
void Rebuild(Vec4 (&t)[3]) {
  // With row vectors, w = 1 lets a matrix's translation move the corner, while w = 0 keeps it out
  // of the edges, which are differences between points. Whatever w the caller recorded is lost
  // here.
  t[0].w = 1.0f;
  t[1].w = 0.0f;
  t[2].w = 0.0f;
}

}  // namespace

void EzDrawCommandBuffer::RunQuadCommand(EzDrawCommandBuffer* buffer) {
  Vec4 items[4];
  buffer->ReadVectors(items, 4);
  ReplayQuad(buffer, buffer->sink_, buffer->replayState_, false, items);
}

void EzDrawCommandBuffer::RunColorQuadCommand(EzDrawCommandBuffer* buffer) {
  Vec4 items[4];
  buffer->ReadVectors(items, 4);
  ReplayQuad(buffer, buffer->sink_, buffer->replayState_, true, items);
}

void EzDrawCommandBuffer::RunTriangleCommand(EzDrawCommandBuffer* buffer) {
  Vec4 t[3];
  buffer->ReadVectors(t, 3);
  Rebuild(t);
  if (buffer->sink_) buffer->sink_->Triangle(t, false, *buffer->replayState_);
}

void EzDrawCommandBuffer::RunPlainTriangleCommand(EzDrawCommandBuffer* buffer) {
  Vec4 t[3];
  buffer->ReadVectors(t, 3);
  Rebuild(t);
  // The true flag is all that separates this from RunTriangleCommand; payload and rebuilding are
  // the same.
  if (buffer->sink_) buffer->sink_->Triangle(t, true, *buffer->replayState_);
}

void EzDrawCommandBuffer::RunCubeTextureCommand(EzDrawCommandBuffer* buffer) {
  Vec4 position;
  std::memcpy(&position, buffer->Read(16, 16), 16);
  tl_float32 size;
  std::memcpy(&size, buffer->Read(4, 4), 4);
  if (buffer->sink_) buffer->sink_->CubeTexture(position, size, *buffer->replayState_);
}

void EzDrawCommandBuffer::RunColorBarCommand(EzDrawCommandBuffer* buffer) {
  if (buffer->sink_) buffer->sink_->ColorBar(*buffer->replayState_);
}

void EzDrawCommandBuffer::RunGammaTestCommand(EzDrawCommandBuffer* buffer) {
  Vec4 centre;
  std::memcpy(&centre, buffer->Read(16, 16), 16);
  tl_int32 size;
  std::memcpy(&size, buffer->Read(4, 4), 4);
  if (buffer->sink_) buffer->sink_->GammaTest(centre, size, *buffer->replayState_);
}

// ---- EzDraw

void EzDraw::DrawBillboardNrmDcd(const Vec4& position, tl_float32 width, tl_float32 height) {
  // The state goes into the buffer ahead of the command, so that the executor finds it in
  // replayState_. Flushing after the Add call would pair the shape with older state. The other
  // Draw methods keep the same order.
  buffer_.FlushState(EzDrawState::kShapeFields);
  buffer_.AddBillboardNrmDcdCommand(position, width, height);
}

void EzDraw::DrawFrustumMatrix(const Vec4 (&planes)[6], const Mtx44& world) {
  buffer_.FlushState(EzDrawState::kShapeFields);
  buffer_.AddFrustumMatrixCommand(planes, world);
}

void EzDraw::DrawQuad(const Vec4 (&a)[2], const Vec4 (&b)[2]) {
  buffer_.FlushState(EzDrawState::kShapeFields);
  buffer_.AddQuadCommand(a, b);
}

void EzDraw::DrawTriangle(const Vec4 (&triangle)[3]) {
  buffer_.FlushState(EzDrawState::kShapeFields);
  buffer_.AddTriangleCommand(triangle);
}

void EzDraw::DrawCubeTexture(const Vec4& position, tl_float32 faceSize) {
  buffer_.FlushState(EzDrawState::kShapeFields);
  buffer_.AddCubeTextureCommand(position, faceSize);
}

void EzDraw::DrawColorBar() {
  buffer_.FlushState(EzDrawState::kShapeFields);
  buffer_.AddColorBarCommand();
}

void EzDraw::DrawGammaTest(const Vec4& centre) {
  buffer_.FlushState(EzDrawState::kShapeFields);
  buffer_.AddGammaTestCommand(centre);
}

// ---- layouts

void EzDrawColorBarRects(EzDrawColorRect (&rects)[kEzDrawColorBarRects]) {
  // Counts the rectangles written so far. The calls below add up to 1 + 14 + 4 + 3 + 1 = 23, which
  // the array has to hold.
  tl_int32 n = 0;
  auto put = [&](tl_float32 cx, tl_float32 cy, tl_float32 hw, tl_float32 hh, const tl_int32 (&rgb)[3]) {
    // Positions are centres with half sizes, on a 1280 by 720 layout. Colours go from 0-255 to
    // 0-1, so 180 becomes about 0.706, and alpha is 1.
    rects[n++] = EzDrawColorRect{cx, cy, hw, hh,
                                 {static_cast<tl_float32>(rgb[0]) / 255.0f, static_cast<tl_float32>(rgb[1]) / 255.0f,
                                  static_cast<tl_float32>(rgb[2]) / 255.0f, 1.0f}};
  };
  static const tl_int32 kBlack[3] = {0, 0, 0}, kDark[3] = {16, 16, 16};
  static const tl_int32 kBars[7][3] = {{180, 180, 180}, {180, 180, 16}, {16, 180, 180}, {16, 180, 16},
                                       {180, 16, 180},  {180, 16, 16},  {16, 16, 180}};
  // The black rectangle covers the whole layout, 640 +- 640 by 360 +- 360. It comes first so that
  // the rectangles drawn after it in array order lie on top.
  put(640.0f, 360.0f, 640.0f, 360.0f, kBlack);
  for (tl_int32 i = 0; i < 7; ++i) {
    // Each bar is 1280 / 7 = 182.857 wide. Bar 0 spans 0 to 182.857, and bar 6 has its centre at
    // 1188.571 and ends at 1280.
    const tl_float32 x = 91.428571f + 182.857143f * static_cast<tl_float32>(i);
    // The tall bars fill y from 0 to 475.2, which is 66 percent of 720.
    put(x, 237.6f, 91.428571f, 237.6f, kBars[i]);
    // The strip below spans y 475.2 to 535.2. Odd columns are dark and even ones take the bar
    // colours mirrored: column 0 gets kBars[6], column 2 gets kBars[4], column 6 gets kBars[0].
    put(x, 505.2f, 91.428571f, 30.0f, (i & 1) ? kDark : kBars[6 - i]);
  }
  static const tl_int32 kLower[4][3] = {{8, 29, 66}, {235, 235, 235}, {44, 0, 92}, {16, 16, 16}};
  // The bottom row spans y 535.2 to 720. Its first four patches are 228.571 wide and together end
  // at x = 914.286.
  for (tl_int32 j = 0; j < 4; ++j) put(114.285714f + 228.571429f * static_cast<tl_float32>(j), 627.6f, 114.285714f, 92.4f, kLower[j]);
  static const tl_int32 kSteps[3][3] = {{7, 7, 7}, {16, 16, 16}, {24, 24, 24}};
  // Three narrow steps share one bar's width: 3 * 60.952 = 182.857, from x = 914.286 to 1097.143.
  for (tl_int32 k = 0; k < 3; ++k) put(944.761905f + 60.952381f * static_cast<tl_float32>(k), 627.6f, 30.476190f, 92.4f, kSteps[k]);
  // Closes the row from 1097.143 to 1280, exactly under the seventh bar.
  put(1188.571429f, 627.6f, 91.428571f, 92.4f, kDark);
}

// The corners run round each face's edge, so 0, 1, 2 and 0, 2, 3 cover it. The leading pairs place
// the faces as an unfolded cube whose neighbours share corners: +z at 1, 1 has (1, 1, 1) as its
// second corner, and +x at 2, 1 starts there. The array is static, so the returned reference stays
// valid.
const EzDrawCubeFace (&EzDrawCubeFaces())[6] {
  static const EzDrawCubeFace kFaces[6] = {
      {2, 1, {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}},      // +x
      {0, 1, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}}},  // -x
      {1, 0, {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}},      // +y
      {1, 2, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}},  // -y
      {1, 1, {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}},      // +z
      {3, 1, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}}},  // -z
  };
  return kFaces;
}

// Each pair is a start point and an edge vector. With a = (0,0,0), (2,0,0) and b = (0,3,0),
// (2,0,0) the corners are (0,0,0), (2,0,0), (2,3,0), (0,3,0), the cross product is (0,0,6) and the
// normal (0,0,1).
void EzDrawQuadCorners(const Vec4 (&a)[2], const Vec4 (&b)[2], Vec4 (&corners)[4], Vec4* normal) {
  corners[0] = Vec4{a[0].x, a[0].y, a[0].z, 1.0f};
  corners[1] = Vec4{a[0].x + a[1].x, a[0].y + a[1].y, a[0].z + a[1].z, 1.0f};
  corners[2] = Vec4{b[0].x + b[1].x, b[0].y + b[1].y, b[0].z + b[1].z, 1.0f};
  corners[3] = Vec4{b[0].x, b[0].y, b[0].z, 1.0f};
  // Only corners 0, 1 and 3 shape the normal, so for a quad that is not flat it is the normal at
  // corner 0. Swapping a and b flips its sign.
  const tl_float32 ux = corners[1].x - corners[0].x, uy = corners[1].y - corners[0].y, uz = corners[1].z - corners[0].z;
  const tl_float32 vx = corners[3].x - corners[0].x, vy = corners[3].y - corners[0].y, vz = corners[3].z - corners[0].z;
  Vec4 n = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx, 0.0f};
  const tl_float32 length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // A quad without area keeps the zero vector here, where dividing by its length would give
  // not-a-number components.
  if (length > 0.0f) n = Vec4{n.x / length, n.y / length, n.z / length, 0.0f};
  *normal = n;
}

}  // namespace NS_ZARN
