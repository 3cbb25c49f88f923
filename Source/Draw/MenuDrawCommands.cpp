/*
 * Records menu drawing as routine addresses with packed payloads, then plays the block back
 * through a MenuDrawTarget. A writer in MenuDrawCommands pairs with one Exec routine, and the two
 * must agree on item order, size and alignment, because nothing in the payload describes its
 * layout. During playback the routines share one MenuDrawReplay, found through the buffer, so a
 * state command affects the draws recorded after it. Quads and frames end in DrawQuadWith and
 * DrawFrameWith, which rely on appliedBlendMode being accurate when they leave out invisible
 * shapes.
 */
#include "Source/Draw/MenuDrawCommands.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"

#include <cstring>

namespace NS_ZARN {

namespace {

// Rows 0 to 11 run from 10 to 32 points in steps of two, scaled from the 24-unit base: index 3 is
// 16 points, 16/24. Row 12 has unequal scales, giving 36 by 38 units. Commands record the index,
// so row order matters, and the bound 12 is repeated in GetMenuFontRow and ExecFontSize.
const MenuFontRow kFontRows[13] = {
    {u"日本語_10pt", 1, 24.0f, 10.0f / 24.0f, 10.0f / 24.0f}, {u"日本語_12pt", 1, 24.0f, 12.0f / 24.0f, 12.0f / 24.0f},
    {u"日本語_14pt", 1, 24.0f, 14.0f / 24.0f, 14.0f / 24.0f}, {u"日本語_16pt", 1, 24.0f, 16.0f / 24.0f, 16.0f / 24.0f},
    {u"日本語_18pt", 1, 24.0f, 18.0f / 24.0f, 18.0f / 24.0f}, {u"日本語_20pt", 1, 24.0f, 20.0f / 24.0f, 20.0f / 24.0f},
    {u"日本語_22pt", 1, 24.0f, 22.0f / 24.0f, 22.0f / 24.0f}, {u"日本語_24pt", 1, 24.0f, 24.0f / 24.0f, 24.0f / 24.0f},
    {u"日本語_26pt", 1, 24.0f, 26.0f / 24.0f, 26.0f / 24.0f}, {u"日本語_28pt", 1, 24.0f, 28.0f / 24.0f, 28.0f / 24.0f},
    {u"日本語_30pt", 1, 24.0f, 30.0f / 24.0f, 30.0f / 24.0f}, {u"日本語_32pt", 1, 24.0f, 32.0f / 24.0f, 32.0f / 24.0f},
    {u"日本語字幕", 2, 24.0f, 1.5f, 1.5833334f},
};

MenuDrawReplay* ReplayOf(MenuDrawCommandBuffer* b) { return static_cast<MenuDrawReplay*>(b->GetReplay()); }

// Reads one value at its type's alignment, capped at 4 to match the writers: a 16-bit value reads
// at 2. The bytes are copied out, so the payload is not accessed through a T pointer.
template <class T>
T Take(MenuDrawCommandBuffer* b) {
  T value;
  std::memcpy(&value, b->Read(sizeof(T), alignof(T) < 4 ? alignof(T) : 4), sizeof(T));
  return value;
}

void TakeFloats(MenuDrawCommandBuffer* b, tl_float32* out, int n) { std::memcpy(out, b->Read(4u * n, 4), 4u * n); }
void TakeWords(MenuDrawCommandBuffer* b, tl_uint32* out, int n) { std::memcpy(out, b->Read(4u * n, 4), 4u * n); }

// Payload writer over the room BeginCommand gave: items at their own alignment.
struct Payload {
  tl_uint8* p;
  // Aligns before copying, so p ends directly after the item. The size asked of BeginCommand has
  // to cover the items and the gaps between them.
  void Put(const void* data, tl_size bytes, tl_size alignment) {
    p = TLHG::HGAlignUp(p, alignment);
    std::memcpy(p, data, bytes);
    p += bytes;
  }
};

bool Record(MenuDrawCommandBuffer* b, MenuDrawCommandBuffer::Routine routine, const void* data, tl_size bytes) {
  tl_uint8* room = b->BeginCommand(routine, bytes);
  if (!room) return false;
  // Begin passes a null pointer with zero bytes, which must not reach memcpy.
  if (bytes) std::memcpy(room, data, bytes);
  return true;
}

tl_size TextLength(const tl_wchar* text) {
  tl_size n = 0;
  if (text) {
    while (text[n]) ++n;
  }
  return n;
}

// Refreshes texelScale together with the binding, since it turns texel coordinates into fractions
// of this texture: at 256 texels wide, u 64 becomes 0.25.
void BindCurrentTexture(MenuDrawReplay* r) {
  tl_uint32 w = 0, h = 0;
  r->target->BindTexture(r->texture, &w, &h);
  // An unknown size comes back as 0; using 1 avoids a division by zero and leaves coordinates
  // unscaled.
  const tl_float32 fw = static_cast<tl_float32>(w ? w : 1), fh = static_cast<tl_float32>(h ? h : 1);
  r->texelScale[0] = 1.0f / fw;
  r->texelScale[1] = 1.0f / fh;
  r->texelScale[2] = 1.0f / fw;
  r->texelScale[3] = 1.0f / fh;
}

// The outer corners of a frame are a quad's corners, so both shapes share one transform path.
// Whole vertices are copied, which is why the caller sets colours and u, v afterwards.
void QuadPositions(const MenuDrawReplay* r, const tl_float32 (&rect)[4], MenuDrawVertex (&v)[4]) {
  MenuDrawVertex frame[8];
  MenuDrawBuildFrameVertices(rect, 0.0f, r->transform, frame);
  for (int i = 0; i < 4; ++i) v[i] = frame[i];
}

// A mode applied during the replay, which the replay then knows the target to be in.
void ApplyReplayBlendMode(MenuDrawReplay* r, tl_uint32 mode) {
  ApplyMenuBlendMode(r->target, mode);
  // ApplyMenuBlendMode ignores modes above 4, so after one of those the target is still in the
  // mode noted before.
  if (mode <= 4) r->appliedBlendMode = mode;
}

// Whether drawing in these corner colours would change no pixel (a faded-out plate, a
// hidden icon): their alphas are all 0 and the target's blend mode is known to hide them.
bool DrawsNothing(const MenuDrawReplay* r, const tl_uint32 (&colours)[4]) {
  // Alpha is the top byte: 0x00FFFFFF counts as clear, 0x01000000 does not, and one such corner is
  // enough to draw.
  for (tl_uint32 c : colours) {
    if (c >> 24) return false;
  }
  // While the applied mode is unknown, as after text, clear shapes are still sent to the target.
  return MenuBlendModeHidesClearColour(r->appliedBlendMode);
}

// Common end of the quad executors. The pointers a and c may be null when textured is false, as
// nothing else reads them.
void DrawQuadWith(MenuDrawReplay* r, const tl_float32 (&rect)[4], const tl_uint32 (&colours)[4],
                  const tl_float32* a, const tl_float32* c, bool textured) {
  if (DrawsNothing(r, colours)) return;
  MenuDrawVertex v[4] = {};
  QuadPositions(r, rect, v);
  for (int i = 0; i < 4; ++i) v[i].colour = colours[i];
  if (textured) {
    tl_float32 aa[4], cc[4];
    std::memcpy(aa, a, sizeof aa);
    std::memcpy(cc, c, sizeof cc);
    MenuDrawBuildSpriteUVs(aa, cc, r->texelScale, v);
  }
  r->target->DrawQuad(v, textured);
}

// Texture rectangle (left u, top v, right u, bottom v) to the corner pairs.
void TexRectCorners(const tl_float32 (&t)[4], tl_float32 (&a)[4], tl_float32 (&c)[4]) {
  // Corners go round from the top left, as the vertices do: (0, 0, 32, 16) gives (0, 0), (32, 0)
  // in a and (32, 16), (0, 16) in c.
  a[0] = t[0], a[1] = t[1], a[2] = t[2], a[3] = t[1];
  c[0] = t[2], c[1] = t[3], c[2] = t[0], c[3] = t[3];
}

void DrawFrameWith(MenuDrawReplay* r, const tl_float32 (&rect)[4], const tl_uint32 (&colours)[4], tl_float32 width) {
  if (DrawsNothing(r, colours)) return;
  MenuDrawVertex v[8] = {};
  MenuDrawBuildFrameVertices(rect, width, r->transform, v);
  // Vertices 4 to 7 are the inner corners in the order of 0 to 3, so inner corner 5 takes the
  // colour of outer corner 1.
  for (int i = 0; i < 8; ++i) v[i].colour = colours[i % 4];
  r->target->DrawFrame(v);
}

// ---- executors

void ExecTextHeight(MenuDrawCommandBuffer* b) {
  ReplayOf(b)->text.height = static_cast<tl_float32>(Take<tl_int16>(b));
}
void ExecTextAlignment(MenuDrawCommandBuffer* b) {
  MenuDrawReplay* r = ReplayOf(b);
  r->text.alignment[0] = Take<tl_int32>(b);
  r->text.alignment[1] = Take<tl_int32>(b);
}
void ExecTextColour(MenuDrawCommandBuffer* b) { ReplayOf(b)->text.colour = Take<tl_uint32>(b); }
void ExecTransform(MenuDrawCommandBuffer* b) {
  // The 16 must match the alignment used by MenuDrawCommands::Transform, or the read would start
  // in the gap before the matrix.
  std::memcpy(&ReplayOf(b)->transform, b->Read(sizeof(Mtx44), 16), sizeof(Mtx44));
}
void ExecBlendMode(MenuDrawCommandBuffer* b) {
  const tl_uint32 mode = Take<tl_uint32>(b);
  ApplyReplayBlendMode(ReplayOf(b), mode);
}
void ExecBlendModeIfChanged(MenuDrawCommandBuffer* b) {
  MenuDrawReplay* r = ReplayOf(b);
  const tl_uint32 mode = Take<tl_uint32>(b);
  if (mode == r->blendMode) return;
  r->blendMode = mode;
  ApplyReplayBlendMode(r, mode);
}
void ExecText(MenuDrawCommandBuffer* b) {
  MenuDrawReplay* r = ReplayOf(b);
  tl_float32 rect[4];
  TakeFloats(b, rect, 4);
  const tl_uint32 bytes = Take<tl_uint32>(b);
  const tl_wchar* text = static_cast<const tl_wchar*>(b->Read(bytes, 2));
  r->text.origin[0] = rect[0];
  r->text.origin[1] = rect[1];
  std::memcpy(r->text.layout, rect, sizeof rect);
  // Fewer than two bytes cannot hold even the terminator. Empty text from the writer has exactly
  // two and still reaches DrawText.
  if (bytes < 2) return;
  r->target->DrawText(r->text, text);
  // The text drawer sets blend states of its own.
  r->appliedBlendMode = kMenuBlendModeUnknown;
  // It also binds its font pages to the stage: the current texture goes back, so that a
  // sprite after the text that names the same texture does not draw from a page.
  if (r->texture) BindCurrentTexture(r);
}
void ExecBegin(MenuDrawCommandBuffer* b) {
  MenuDrawReplay* r = ReplayOf(b);
  // The restore comes first, as it could undo a blend mode applied before it. The reset mode then
  // becomes both the current and the applied one. Text settings and the transform keep their
  // values.
  r->target->RestoreDefaultState();
  r->appliedBlendMode = kMenuBlendModeUnknown;
  r->blendMode = r->resetBlendMode;
  ApplyReplayBlendMode(r, r->blendMode);
  if (r->texture) {
    BindCurrentTexture(r);
  } else {
    tl_uint32 w = 0, h = 0;
    r->target->BindTexture(0, &w, &h);
  }
}
void ExecFontSize(MenuDrawCommandBuffer* b) {
  MenuDrawReplay* r = ReplayOf(b);
  const tl_int32 index = Take<tl_int32>(b);
  const MenuFontRow& row = GetMenuFontRow(index);
  MenuTextSettings& t = r->text;
  // Same fallback as GetMenuFontRow, so fontRow names the row the other values came from: index 20
  // stores 0.
  t.fontRow = index >= 0 && index <= 12 ? index : 0;
  // Choosing a font size also resets layout, origin, alignment and colour, so commands that change
  // those must be recorded after it.
  t.layout[0] = 0.0f, t.layout[1] = 0.0f, t.layout[2] = 1280.0f, t.layout[3] = 720.0f;
  t.origin[0] = 96.0f, t.origin[1] = 96.0f;
  t.scaleX = row.scaleX;
  t.scaleY = row.scaleY;
  t.baseSize = row.baseSize;
  t.alignment[0] = t.alignment[1] = 3;
  t.colour = 0xFFFFFFFFu;
  t.fontKind = row.kind;
  // Gives back the point size, 16/24 * 24 = 16 for index 3, until a text height command replaces
  // it.
  t.height = row.scaleY * row.baseSize;
  r->target->BeginFont(t);
}
void ExecTexture(MenuDrawCommandBuffer* b) {
  MenuDrawReplay* r = ReplayOf(b);
  const tl_uint32 handle = Take<tl_uint32>(b);
  // Naming the current texture again costs no bind. That holds because ExecText puts the texture
  // back after the font pages replaced it.
  if (handle == r->texture) return;
  r->texture = handle;
  if (handle) BindCurrentTexture(r);
}
void ExecGradientQuadTextured(MenuDrawCommandBuffer* b) {
  tl_float32 rect[4], a[4], c[4];
  tl_uint32 colours[4];
  // The comma operator runs these reads left to right, in the order the writer laid the items out.
  TakeFloats(b, rect, 4), TakeFloats(b, a, 4), TakeFloats(b, c, 4), TakeWords(b, colours, 4);
  DrawQuadWith(ReplayOf(b), rect, colours, a, c, true);
}
void ExecQuadTextured(MenuDrawCommandBuffer* b) {
  tl_float32 rect[4], a[4], c[4];
  TakeFloats(b, rect, 4), TakeFloats(b, a, 4), TakeFloats(b, c, 4);
  const tl_uint32 colour = Take<tl_uint32>(b);
  const tl_uint32 colours[4] = {colour, colour, colour, colour};
  DrawQuadWith(ReplayOf(b), rect, colours, a, c, true);
}
void ExecGradientQuadTexRect(MenuDrawCommandBuffer* b) {
  tl_float32 rect[4], t[4], a[4], c[4];
  tl_uint32 colours[4];
  TakeFloats(b, rect, 4), TakeFloats(b, t, 4), TakeWords(b, colours, 4);
  TexRectCorners(t, a, c);
  DrawQuadWith(ReplayOf(b), rect, colours, a, c, true);
}
void ExecQuadTexRect(MenuDrawCommandBuffer* b) {
  tl_float32 rect[4], t[4], a[4], c[4];
  TakeFloats(b, rect, 4), TakeFloats(b, t, 4);
  const tl_uint32 colour = Take<tl_uint32>(b);
  const tl_uint32 colours[4] = {colour, colour, colour, colour};
  TexRectCorners(t, a, c);
  DrawQuadWith(ReplayOf(b), rect, colours, a, c, true);
}
void ExecGradientQuad(MenuDrawCommandBuffer* b) {
  tl_float32 rect[4];
  tl_uint32 colours[4];
  TakeFloats(b, rect, 4), TakeWords(b, colours, 4);
  DrawQuadWith(ReplayOf(b), rect, colours, nullptr, nullptr, false);
}
void ExecQuad(MenuDrawCommandBuffer* b) {
  tl_float32 rect[4];
  TakeFloats(b, rect, 4);
  const tl_uint32 colour = Take<tl_uint32>(b);
  const tl_uint32 colours[4] = {colour, colour, colour, colour};
  DrawQuadWith(ReplayOf(b), rect, colours, nullptr, nullptr, false);
}
void ExecGradientFrame(MenuDrawCommandBuffer* b) {
  tl_float32 rect[4];
  tl_uint32 colours[4];
  TakeFloats(b, rect, 4), TakeWords(b, colours, 4);
  // The width comes last in the payload. It is the one buffer read among these arguments, so their
  // evaluation order does not matter.
  DrawFrameWith(ReplayOf(b), rect, colours, Take<tl_float32>(b));
}
void ExecFrame(MenuDrawCommandBuffer* b) {
  tl_float32 rect[4];
  TakeFloats(b, rect, 4);
  const tl_uint32 colour = Take<tl_uint32>(b);
  const tl_uint32 colours[4] = {colour, colour, colour, colour};
  DrawFrameWith(ReplayOf(b), rect, colours, Take<tl_float32>(b));
}
void ExecThinGradientFrame(MenuDrawCommandBuffer* b) {
  tl_float32 rect[4];
  tl_uint32 colours[4];
  TakeFloats(b, rect, 4), TakeWords(b, colours, 4);
  // Thin frames record no width; 1.0 is in the rectangle's units, before the transform.
  DrawFrameWith(ReplayOf(b), rect, colours, 1.0f);
}
void ExecThinFrame(MenuDrawCommandBuffer* b) {
  tl_float32 rect[4];
  TakeFloats(b, rect, 4);
  const tl_uint32 colour = Take<tl_uint32>(b);
  const tl_uint32 colours[4] = {colour, colour, colour, colour};
  DrawFrameWith(ReplayOf(b), rect, colours, 1.0f);
}

}  // namespace

const MenuFontRow& GetMenuFontRow(tl_int32 index) { return kFontRows[index >= 0 && index <= 12 ? index : 0]; }

// Mode 0 is opaque, 1 is alpha tested, 2 is ordinary alpha blending, 3 adds the source times its
// alpha and 4 subtracts that from the target. States a mode has no use for keep their old values,
// because the test or blend they belong to is switched off.
void ApplyMenuBlendMode(MenuDrawTarget* t, tl_uint32 mode) {
  if (!t || mode > 4) return;
  t->SetRenderState(MenuRenderState::kAlphaTest, mode == 1 ? 1u : 0u);
  if (mode == 1) {
    t->SetRenderState(MenuRenderState::kAlphaRef, 128);
    t->SetRenderState(MenuRenderState::kAlphaFunc, kMenuAlphaFuncGreater);
  }
  t->SetRenderState(MenuRenderState::kBlend, mode >= 2 ? 1u : 0u);
  if (mode < 2) return;
  t->SetRenderState(MenuRenderState::kBlendOp, mode == 4 ? kMenuBlendOpRevSubtract : kMenuBlendOpAdd);
  t->SetRenderState(MenuRenderState::kSrcBlend, kMenuBlendSrcAlpha);
  t->SetRenderState(MenuRenderState::kDestBlend, mode == 2 ? kMenuBlendInvSrcAlpha : kMenuBlendOne);
}

// kMenuBlendModeUnknown lies far above 4, so an unknown mode answers false and the draw goes
// ahead.
bool MenuBlendModeHidesClearColour(tl_uint32 mode) { return mode >= 1 && mode <= 4; }

void ReplayMenuDrawCommands(MenuDrawCommandBuffer* buffer, MenuDrawTarget* target) {
  if (!buffer || !target || !buffer->GetMemory()) return;
  // Lives on this stack frame, so a replay starts from the defaults and carries nothing over from
  // the last one. The buffer's pointer to it has to be cleared before returning.
  MenuDrawReplay replay;
  replay.target = target;
  buffer->SetReplay(&replay);
  // Applied before the first command, so the target's mode is known even when the block does not
  // open with Begin.
  ApplyReplayBlendMode(&replay, replay.blendMode);
  tl_uint8* end = buffer->GetRecordedEnd();
  MenuDrawCommandBuffer::Rewind(buffer);
  while (buffer->HasNext()) MenuDrawCommandBuffer::ExecuteNext(buffer);
  buffer->SetCursor(end);
  buffer->SetReplay(nullptr);
}

// ---- writers

bool MenuDrawCommands::TextHeight(MenuDrawCommandBuffer* b, tl_int16 height) {
  return Record(b, &ExecTextHeight, &height, sizeof height);
}
bool MenuDrawCommands::TextAlignment(MenuDrawCommandBuffer* b, tl_int32 horizontal, tl_int32 vertical) {
  const tl_int32 codes[2] = {horizontal, vertical};
  return Record(b, &ExecTextAlignment, codes, sizeof codes);
}
bool MenuDrawCommands::TextColour(MenuDrawCommandBuffer* b, tl_uint32 colour) {
  return Record(b, &ExecTextColour, &colour, sizeof colour);
}
bool MenuDrawCommands::Transform(MenuDrawCommandBuffer* b, const Mtx44& m) {
  // The routine, then the matrix at 16: the payload covers the gap up to the matrix and
  // ends where the matrix ends, where the replay's read leaves its cursor.
  if (!b->GetCursor()) return false;
  // Works out where BeginCommand will place the payload, since the gap depends on the cursor. With
  // 8-byte routine addresses, a cursor at 0x1000 puts the payload at 0x1008 and the matrix at
  // 0x1010, so 8 + 64 = 72 bytes are requested. A cursor at 0x1004 leaves no gap and needs 64.
  tl_uint8* routine = TLHG::HGAlignUp(b->GetCursor(), alignof(MenuDrawCommandBuffer::Routine));
  tl_uint8* data = TLHG::HGAlignUp(routine + sizeof(MenuDrawCommandBuffer::Routine), 4);
  tl_uint8* at = TLHG::HGAlignUp(data, 16);
  tl_uint8* room = b->BeginCommand(&ExecTransform, static_cast<tl_size>(at - data) + sizeof(Mtx44));
  if (!room) return false;
  std::memcpy(TLHG::HGAlignUp(room, 16), &m, sizeof m);
  return true;
}
bool MenuDrawCommands::BlendMode(MenuDrawCommandBuffer* b, tl_uint32 mode) {
  return Record(b, &ExecBlendMode, &mode, sizeof mode);
}
bool MenuDrawCommands::BlendModeIfChanged(MenuDrawCommandBuffer* b, tl_uint32 mode) {
  return Record(b, &ExecBlendModeIfChanged, &mode, sizeof mode);
}
bool MenuDrawCommands::Text(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4], const tl_wchar* text) {
  const tl_size length = TextLength(text);
  // The terminator is counted: two characters make 6 bytes and a payload of 26. Null text is
  // recorded as empty, with 2.
  const tl_uint32 bytes = static_cast<tl_uint32>((length + 1) * 2);
  tl_uint8* room = b->BeginCommand(&ExecText, 16 + 4 + bytes);
  if (!room) return false;
  Payload p{room};
  p.Put(rect, 16, 4);
  p.Put(&bytes, 4, 4);
  if (length) p.Put(text, length * 2, 2);
  const tl_wchar zero = 0;
  p.Put(&zero, 2, 2);
  return true;
}
bool MenuDrawCommands::Begin(MenuDrawCommandBuffer* b) { return Record(b, &ExecBegin, nullptr, 0); }
bool MenuDrawCommands::FontSize(MenuDrawCommandBuffer* b, tl_int32 index) {
  return Record(b, &ExecFontSize, &index, sizeof index);
}
bool MenuDrawCommands::Texture(MenuDrawCommandBuffer* b, tl_uint32 handle) {
  return Record(b, &ExecTexture, &handle, sizeof handle);
}

namespace {
// Writes N items back to back. The plain sum of sizes is enough because the sizes passed are
// multiples of 4; another size would need its padding added to the total.
template <int N>
bool RecordItems(MenuDrawCommandBuffer* b, MenuDrawCommandBuffer::Routine routine, const void* const (&items)[N],
                 const tl_size (&sizes)[N]) {
  tl_size total = 0;
  for (tl_size s : sizes) total += s;
  tl_uint8* room = b->BeginCommand(routine, total);
  if (!room) return false;
  Payload p{room};
  for (int i = 0; i < N; ++i) p.Put(items[i], sizes[i], 4);
  return true;
}
}  // namespace

bool MenuDrawCommands::GradientQuadTextured(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4],
                                            const tl_float32 (&a)[4], const tl_float32 (&c)[4],
                                            const tl_uint32 (&colours)[4]) {
  // Items and byte sizes are parallel lists in the order ExecGradientQuadTextured reads them. A
  // change to one side alone would leave the replay's cursor off for the commands that follow.
  return RecordItems<4>(b, &ExecGradientQuadTextured, {rect, a, c, colours}, {16, 16, 16, 16});
}
bool MenuDrawCommands::QuadTextured(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4], const tl_float32 (&a)[4],
                                    const tl_float32 (&c)[4], tl_uint32 colour) {
  return RecordItems<4>(b, &ExecQuadTextured, {rect, a, c, &colour}, {16, 16, 16, 4});
}
bool MenuDrawCommands::GradientQuadTexRect(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4],
                                           const tl_float32 (&tex)[4], const tl_uint32 (&colours)[4]) {
  return RecordItems<3>(b, &ExecGradientQuadTexRect, {rect, tex, colours}, {16, 16, 16});
}
bool MenuDrawCommands::QuadTexRect(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4], const tl_float32 (&tex)[4],
                                   tl_uint32 colour) {
  return RecordItems<3>(b, &ExecQuadTexRect, {rect, tex, &colour}, {16, 16, 4});
}
bool MenuDrawCommands::GradientQuad(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4],
                                    const tl_uint32 (&colours)[4]) {
  return RecordItems<2>(b, &ExecGradientQuad, {rect, colours}, {16, 16});
}
bool MenuDrawCommands::Quad(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4], tl_uint32 colour) {
  return RecordItems<2>(b, &ExecQuad, {rect, &colour}, {16, 4});
}
bool MenuDrawCommands::GradientFrame(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4],
                                     const tl_uint32 (&colours)[4], tl_float32 width) {
  return RecordItems<3>(b, &ExecGradientFrame, {rect, colours, &width}, {16, 16, 4});
}
bool MenuDrawCommands::Frame(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4], tl_uint32 colour,
                             tl_float32 width) {
  return RecordItems<3>(b, &ExecFrame, {rect, &colour, &width}, {16, 4, 4});
}
bool MenuDrawCommands::ThinGradientFrame(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4],
                                         const tl_uint32 (&colours)[4]) {
  return RecordItems<2>(b, &ExecThinGradientFrame, {rect, colours}, {16, 16});
}
bool MenuDrawCommands::ThinFrame(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4], tl_uint32 colour) {
  // ExecThinFrame supplies the width, so 20 bytes are recorded where Frame takes 24.
  return RecordItems<2>(b, &ExecThinFrame, {rect, &colour}, {16, 4});
}

}  // namespace NS_ZARN
