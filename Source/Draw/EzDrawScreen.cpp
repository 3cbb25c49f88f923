// EzDraw's text and camera-facing rectangles: their recording, their replay into a sink,
// and the placement rules the executors draw them by.
#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"
#include "Source/Draw/EzDraw.h"

namespace NS_ZARN {

// ---- recording

void EzDrawCommandBuffer::AddText(Executor executor, const tl_float32* offset, const tl_float32* position,
                                  const tl_wchar* text) {
  // A null offset is allowed and selects the shorter layout, but without a text or a position
  // nothing is recorded.
  if (!text || !position) return;
  // Two bytes per character and the terminator; a text longer than any block simply does
  // not fit (the recording stops for the frame).
  const tl_size chars = TLWcslen(text);
  const tl_size bytes = 2 * (chars + 1);
  // Besides catching texts that cannot fit, this bounds bytes by the block capacity before it is
  // narrowed to a 32-bit length below.
  if (bytes > GetCapacity()) {
    const tl_size tooLong = static_cast<tl_size>(GetCapacity()) + 1, alignment = 2;
    tl_uint8* unused;
    Place(executor, &tooLong, &alignment, 1, &unused);  // stops the recording, traced
    return;
  }
  // Position, offset, length and characters, in the order ReplayText reads them. The length must
  // come before the characters, since replay needs it to know how many bytes to take.
  const tl_size sizes[4] = {12, 8, 4, bytes};
  const tl_size alignments[4] = {4, 4, 4, 2};
  tl_uint8* at[4];
  if (offset) {
    if (!Place(executor, sizes, alignments, 4, at)) return;
    std::memcpy(at[1], offset, 8);
  } else {
    const tl_size plainSizes[3] = {12, 4, bytes}, plainAlignments[3] = {4, 4, 2};
    tl_uint8* plain[3];
    if (!Place(executor, plainSizes, plainAlignments, 3, plain)) return;
    // Maps the three places onto the slots of the longer layout so that the copies below serve
    // both. Slot 1 stays unset and is not used on this path.
    at[0] = plain[0];
    at[2] = plain[1];
    at[3] = plain[2];
  }
  std::memcpy(at[0], position, 12);
  // The length is in bytes and includes the terminator: "abc" stores (3 + 1) * 2 = 8.
  const tl_int32 length = static_cast<tl_int32>(bytes);
  std::memcpy(at[2], &length, 4);
  std::memcpy(at[3], text, bytes);
}

void EzDrawCommandBuffer::AddText3DCommand(const tl_float32* position, const tl_wchar* text) {
  AddText(&RunText3DCommand, nullptr, position, text);
}

void EzDrawCommandBuffer::AddText3DOffsetCommand(const tl_float32* offset, const tl_float32* position,
                                                 const tl_wchar* text) {
  // With a null offset AddText would choose the layout without one, while RunText3DOffsetCommand
  // would still read 8 bytes for it and take the length for part of the offset.
  if (!offset) return;
  AddText(&RunText3DOffsetCommand, offset, position, text);
}

void EzDrawCommandBuffer::AddBillboardCommand(const Vec4& position, tl_float32 width, tl_float32 height) {
  // RunBillboardCommand reads these fields back with the same sizes, alignments and order.
  const tl_size sizes[3] = {16, 4, 4}, alignments[3] = {16, 4, 4};
  tl_uint8* at[3];
  if (!Place(&RunBillboardCommand, sizes, alignments, 3, at)) return;
  std::memcpy(at[0], &position, 16);
  std::memcpy(at[1], &width, 4);
  std::memcpy(at[2], &height, 4);
}

void EzDrawCommandBuffer::AddBillboardUvCommand(const Vec4& position, tl_float32 width, tl_float32 height,
                                                tl_float32 u, tl_float32 v, tl_float32 textureWidth,
                                                tl_float32 textureHeight) {
  const tl_size sizes[7] = {16, 4, 4, 4, 4, 4, 4}, alignments[7] = {16, 4, 4, 4, 4, 4, 4};
  tl_uint8* at[7];
  if (!Place(&RunBillboardUvCommand, sizes, alignments, 7, at)) return;
  std::memcpy(at[0], &position, 16);
  const tl_float32 values[6] = {width, height, u, v, textureWidth, textureHeight};
  // Slot 0 holds the position, so value i goes to slot i + 1. The replay loop relies on this order
  // to tell the size from the texture values.
  for (int i = 0; i < 6; ++i) std::memcpy(at[i + 1], &values[i], 4);
}

// ---- replay

void EzDrawCommandBuffer::ReplayText(bool withOffset) {
  Vec4 position = {0, 0, 0, 1};
  std::memcpy(&position, Read(12, 4), 12);
  // Only x, y and z were recorded, so w is set to 1 to make the position a point.
  position.w = 1.0f;
  tl_float32 offset[2] = {0.0f, 0.0f};
  // The read is skipped when no offset was recorded, because every Read has to match a recorded
  // field; the sink then gets a zero offset.
  if (withOffset) std::memcpy(offset, Read(8, 4), 8);
  tl_int32 bytes;
  std::memcpy(&bytes, Read(4, 4), 4);
  // The characters stay where they were recorded.
  const tl_wchar* text = reinterpret_cast<const tl_wchar*>(Read(static_cast<tl_size>(bytes), 2));
  // The text pointer leads into the command buffer, so a sink that needs the characters after the
  // buffer is reused has to copy them.
  if (sink_) sink_->Text(position, offset, text, *replayState_);
}

void EzDrawCommandBuffer::RunText3DCommand(EzDrawCommandBuffer* buffer) { buffer->ReplayText(false); }
void EzDrawCommandBuffer::RunText3DOffsetCommand(EzDrawCommandBuffer* buffer) { buffer->ReplayText(true); }

void EzDrawCommandBuffer::RunBillboardCommand(EzDrawCommandBuffer* buffer) {
  Vec4 position;
  std::memcpy(&position, buffer->Read(16, 16), 16);
  tl_float32 size[2];
  std::memcpy(&size[0], buffer->Read(4, 4), 4);
  std::memcpy(&size[1], buffer->Read(4, 4), 4);
  // Origin 0, 0 and extent 1, 1 select the whole texture, which lets both kinds of billboard share
  // one sink call.
  const tl_float32 uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  if (buffer->sink_) buffer->sink_->Billboard(position, size[0], size[1], uv, *buffer->replayState_);
}

void EzDrawCommandBuffer::RunBillboardUvCommand(EzDrawCommandBuffer* buffer) {
  Vec4 position;
  std::memcpy(&position, buffer->Read(16, 16), 16);
  tl_float32 values[6];
  for (tl_float32& value : values) std::memcpy(&value, buffer->Read(4, 4), 4);
  // The first two values are the size; the other four become the texture origin and extent.
  const tl_float32 uv[4] = {values[2], values[3], values[4], values[5]};
  if (buffer->sink_) buffer->sink_->Billboard(position, values[0], values[1], uv, *buffer->replayState_);
}

// ---- EzDraw

void EzDraw::DrawText3D(const Vec4& position, const tl_wchar* text) {
  // Tested before the flush, so a call without text leaves no state in the buffer either.
  if (!text) return;
  buffer_.FlushState(EzDrawState::kTextFields);
  const tl_float32 p[3] = {position.x, position.y, position.z};
  buffer_.AddText3DCommand(p, text);
}

void EzDraw::DrawText3DOffset(const Vec4& position, const tl_float32 (&offset)[2], const tl_wchar* text) {
  if (!text) return;
  buffer_.FlushState(EzDrawState::kTextFields);
  const tl_float32 p[3] = {position.x, position.y, position.z};
  buffer_.AddText3DOffsetCommand(offset, p, text);
}

void EzDraw::DrawText(tl_float32 x, tl_float32 y, const tl_wchar* text, EzDraw* drawer) {
  if (!drawer || !text) return;
  // x and y travel as an ordinary position with z = 0. They count as screen coordinates only in
  // the modes where EzDrawTextScreenPosition takes the position unprojected.
  drawer->DrawText3D(Vec4{x, y, 0.0f, 1.0f}, text);
}

void EzDraw::DrawBillboard(const Vec4& position, tl_float32 width, tl_float32 height) {
  buffer_.FlushState(EzDrawState::kShapeFields);
  buffer_.AddBillboardCommand(position, width, height);
}

void EzDraw::DrawBillboardUv(const Vec4& position, tl_float32 width, tl_float32 height, tl_float32 u, tl_float32 v,
                             tl_float32 textureWidth, tl_float32 textureHeight) {
  buffer_.FlushState(EzDrawState::kShapeFields);
  buffer_.AddBillboardUvCommand(position, width, height, u, v, textureWidth, textureHeight);
}

void EzDrawRect(const Vec4& topLeft, EzDraw* ezDraw, tl_float32 width, tl_float32 height) {
  if (!ezDraw) return;
  // Billboards are placed by their centre, so half the size is added: a top left of (10, 20) with
  // size 100 by 50 gives (60, 45).
  const Vec4 centre = {topLeft.x + width * 0.5f, topLeft.y + height * 0.5f, topLeft.z, topLeft.w};
  ezDraw->DrawBillboard(centre, width, height);
}

// ---- placement

namespace {

// out = x row0 + (y row1 + (z row2 + w row3)).
Vec4 RowTimes(const Vec4& p, const Mtx44& m) {
  Vec4 out;
  tl_float32* o = &out.x;
  // The brackets fix the order in which the float sums are rounded; regrouping them can change the
  // last bits of the result.
  for (int c = 0; c < 4; ++c) o[c] = p.x * m.m[0][c] + (p.y * m.m[1][c] + (p.z * m.m[2][c] + p.w * m.m[3][c]));
  return out;
}

}  // namespace

bool EzDrawTextScreenPosition(tl_uint32 mode, const Vec4& position, const tl_float32 (&offset)[2], const Mtx44& view,
                              const Mtx44& projection, const tl_float32 (&viewport)[4], tl_float32 (&screen)[2]) {
  // Modes 0 and 1 take x and y as they are, modes 2 and 3 project the position, and higher modes
  // are refused.
  if (mode <= 1) {
    screen[0] = position.x;
    screen[1] = position.y;
  } else if (mode <= 3) {
    const Vec4 p = {position.x, position.y, position.z, 1.0f};
    const Vec4 q = RowTimes(p, view);
    // Leaving here keeps screen as the caller had it, so its values count only when the result is
    // true.
    if (!(q.z > 0.0f)) return false;  // behind, at the camera or not a number
    const Vec4 h = RowTimes(q, projection);
    // Maps -1 to 1 onto 0 to 1, with v flipped so that up becomes a smaller y. For a viewport of
    // 0, 0, 1280, 720, a projected (0.5, 0.5) gives u = 0.75 and v = 0.25, so the text lands at
    // (960, 180).
    const tl_float32 u = h.x / h.w * 0.5f + 0.5f;
    const tl_float32 v = h.y / h.w * -0.5f + 0.5f;
    screen[0] = (viewport[2] - viewport[0]) * u;
    screen[1] = (viewport[3] - viewport[1]) * v;
  } else {
    return false;
  }
  // Added after the projection, so the offset keeps its size on screen at any distance.
  screen[0] += offset[0];
  screen[1] += offset[1];
  return true;
}

void EzDrawBillboardCorners(const Vec4& position, tl_float32 hw, tl_float32 hh, const Mtx44& view,
                            const Mtx44& cameraWorld, Vec4 (&corners)[4]) {
  // The corners are spread out in view space, where the x and y axes are those of the camera, and
  // then taken back. This makes the rectangle face the camera, provided cameraWorld is the inverse
  // of view.
  const Vec4 q = RowTimes(position, view);
  // The order goes round the rectangle: half sizes 2 and 1 give (-2, -1), (2, -1), (2, 1), (-2,
  // 1).
  const tl_float32 dx[4] = {-hw, hw, hw, -hw}, dy[4] = {-hh, -hh, hh, hh};
  for (int i = 0; i < 4; ++i) {
    const Vec4 k = {q.x + dx[i], q.y + dy[i], q.z, q.w};
    corners[i] = RowTimes(k, cameraWorld);
    // Cleared only after the transform, which needed q.w to apply the camera's translation. The
    // results hold a position in x, y and z alone.
    corners[i].w = 0.0f;
  }
}

}  // namespace NS_ZARN
