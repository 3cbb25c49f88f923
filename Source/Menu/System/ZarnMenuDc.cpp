/*
 * Records the menu's shape, text and state calls as commands in one memory block, and on Flush
 * hands that block over and goes on in the next of the ring. The font printer writes through the
 * same writer as the shape calls, so state such as texture, blend mode or colour must be recorded
 * before the shapes that need it. Shape rectangles are recorded as given beside separate transform
 * commands, while text and printer clip rectangles are transformed before they are recorded.
 * MenuRend owns the context and the model instances, and GetMenuRend is the way to reach it.
 */
#include "Source/Menu/System/ZarnMenuDc.h"

#include <cstring>

#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Draw/MenuDrawCommands.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Res/Font/FontMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

namespace {

// Swaps 1 and 2 and turns 0 and 3 into 0. An alignment byte of 6 has horizontal field 2, recorded
// as 1, and vertical field 1, recorded as 2.
tl_int32 AlignCode(tl_int32 field) { return field == 1 ? 2 : field == 2 ? 1 : 0; }

// The -1 for a mode outside 0..3 is a signal to the callers, which then record nothing, so the
// blend mode recorded before stays in force.
tl_int32 BlendOfMode(tl_int32 mode) {
  static const tl_int32 kModes[4] = {0, 2, 3, 4};
  return mode >= 0 && mode <= 3 ? kModes[mode] : -1;
}

void RectOf(const EzMenu::EzMenuRect& r, tl_float32 (&out)[4]) {
  out[0] = r.left;
  out[1] = r.top;
  out[2] = r.right;
  out[3] = r.bottom;
}

// Corners packed (u low 16 bits, v high 16 bits) to the two pairs of the command.
void CornerPairs(const tl_uint32 corners[4], tl_float32 (&a)[4], tl_float32 (&c)[4]) {
  tl_float32 uv[8];
  for (int i = 0; i < 4; ++i) {
    // Each half is read as a signed 16-bit number: 0xFFFF0010 gives u = 16 and v = -1. Corners 0
    // and 1 end up in the first pair, corners 2 and 3 in the second.
    uv[i * 2] = static_cast<tl_float32>(static_cast<tl_int16>(corners[i] & 0xFFFFu));
    uv[i * 2 + 1] = static_cast<tl_float32>(static_cast<tl_int16>(corners[i] >> 16));
  }
  std::memcpy(a, uv, sizeof a);
  std::memcpy(c, uv + 4, sizeof c);
}

Mtx44 ToMtx(const EzMenu::EzMenuMatrix& m) {
  Mtx44 out;
  // A raw copy of the elements, so both matrix types must keep the same size and element order.
  std::memcpy(&out, m.m, sizeof out);
  return out;
}

}  // namespace

// ---- the font printer

void ZarnMenuFontPrinter::SetClip(const EzMenu::EzMenuRect& rect) {
  tl_float32 r[4];
  // The matrix current at this call is applied now, so a later SetTransform does not move a clip
  // already recorded. PushClip, in contrast, records its rectangle as given.
  dc_->TransformRect(rect, r);
  MenuDrawCommandBuffer::WriteSetClampedScissor(dc_->GetWriter(), r);
}

void ZarnMenuFontPrinter::ResetClip() { MenuDrawCommandBuffer::WriteSetScissorFromClip(dc_->GetWriter()); }

void ZarnMenuFontPrinter::SetColour(tl_uint32 colour) { MenuDrawCommands::TextColour(dc_->GetWriter(), colour); }

void ZarnMenuFontPrinter::SetAlignment(tl_uint8 alignment) {
  MenuDrawCommands::TextAlignment(dc_->GetWriter(), AlignCode(alignment & 3), AlignCode((alignment >> 2) & 3));
}

void ZarnMenuFontPrinter::SetSizeIndex(tl_uint8 index) {
  MenuDrawCommands::TextHeight(dc_->GetWriter(), static_cast<tl_int16>(index));
}

void ZarnMenuFontPrinter::Print(const EzMenu::EzMenuRect& rect, const tl_wchar* text, float) {
  // The scale argument is ignored. The literal flag decides whether tags are expanded and stays
  // set until ReleaseFontPrinter clears it.
  dc_->DrawText(rect, text, literal_);
}

void ZarnMenuFontPrinter::SetBlendMode(tl_int32 mode) {
  const tl_int32 blend = BlendOfMode(mode);
  if (blend >= 0) MenuDrawCommands::BlendMode(dc_->GetWriter(), static_cast<tl_uint32>(blend));
}

void ZarnMenuFontPrinter::GetTextOffset(float out[2]) const {
  out[0] = 0.0f;
  out[1] = 0.0f;
}

void MeasureMenuText(tl_int32 sizeIndex, const tl_wchar* text, tl_int16 size, float* width, float* height) {
  // Zeroed first, so that the early return leaves a size of 0 by 0. Either output pointer may be
  // null.
  if (width) *width = 0.0f;
  if (height) *height = 0.0f;
  FontMan* man = FontMan::GetInstance();
  TLGR::TLFontSystem* fonts = man ? man->GetFontSystem() : nullptr;
  if (!fonts || !text) return;
  TLGR::TLTextDrawContext& c = fonts->GetContext();
  const MenuFontRow& row = GetMenuFontRow(sizeIndex);
  // One line from the top left of the layout, every inline tag interpreted.
  fonts->Lock(-1);
  c.flags &= ~0x18u;
  // The low 14 bits become seven two-bit fields that each hold 1; the bits above them are kept.
  c.tagModes = (c.tagModes & ~0x3FFFu) | 0x1555u;
  fonts->Unlock();
  fonts->Lock(-1);
  c.clip[0] = 0, c.clip[1] = 0, c.clip[2] = 1280, c.clip[3] = 720;
  c.boxLeft = 0.0f, c.boxTop = 0.0f, c.boxRight = 1280.0f, c.boxBottom = 720.0f;
  c.penX = 0.0f, c.penY = 0.0f;
  c.offsetX = 0.0f, c.offsetY = 0.0f;
  fonts->Unlock();
  fonts->Lock(-1);
  c.scaleX = row.scaleX;
  c.scaleY = row.scaleY;
  c.size = row.baseSize;
  c.fontId = row.kind;
  fonts->Unlock();
  fonts->Lock(-1);
  c.horizontalAlign = 3;
  c.verticalAlign = 3;
  // The given size changes the line height but not the glyph scale, which stays that of the row.
  // With size 0, a base size of 20 and a scaleY of 1.5 the line height is 30.
  c.lineHeight = size > 0 ? static_cast<tl_float32>(size) : row.baseSize * row.scaleY;
  c.filterMode = 2;
  fonts->Unlock();
  // Declared out here so that it lives until MeasureText, since the text to show may point into
  // it.
  TLString expanded;
  const tl_wchar* shown = text;
  if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) shown = tags->ExpandTags(text, expanded);
  TLGR::TLGlyphRect r = {0.0f, 0.0f, 0.0f, 0.0f};
  fonts->GetProcessor().MeasureText(&r, &shown, false);
  if (width) *width = r.right - r.left;
  if (height) *height = r.bottom - r.top;
}

// ---- the drawing context

ZarnMenuDc::ZarnMenuDc(tl_uint32 drawEntity, tl_uint32 camera, tl_uint32 plan)
    : drawEntity_(drawEntity), camera_(camera), plan_(plan) {
  for (tl_uint8*& block : blocks_) {
    block = static_cast<tl_uint8*>(TLAllocate(kBlockCapacity, 16, ZarnDrawCommandBuffer::GetHeap()));
  }
  // Needs the blocks allocated above, because the writer starts at the start of block 0.
  RestartWriter();
  printer_ = new (ZarnDrawCommandBuffer::GetHeap()) ZarnMenuFontPrinter(this);
}

ZarnMenuDc::~ZarnMenuDc() {
  if (printer_) TLDelete(printer_);
  printer_ = nullptr;
  // The writer lets go of its block before the blocks are freed, because the writer member is
  // itself destroyed only after this body has run.
  writer_.SetBuffer(0, nullptr, nullptr);
  for (tl_uint8*& block : blocks_) {
    if (block) TLDeallocate(block);
    block = nullptr;
  }
}

void ZarnMenuDc::RestartWriter() {
  // A missing block: the writer owns a block of its own until the next flush.
  writer_.SetBuffer(kBlockCapacity, blocks_[blockIndex_], nullptr);
}

tl_uint32 ZarnMenuDc::ModulateColour(tl_uint32 in) const {
  tl_uint32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Integer division rounds down: 128 by 128 gives 64. A current channel of 255 leaves the input
    // channel as it is, and no product exceeds 255, so nothing spills into the next channel.
    const tl_uint32 c = ((in >> shift) & 0xFFu) * ((colour_ >> shift) & 0xFFu) / 255u;
    out |= c << shift;
  }
  return out;
}

void ZarnMenuDc::TransformRect(const EzMenu::EzMenuRect& in, tl_float32 (&out)[4]) const {
  // The results are not sorted: with a mirroring transform, a rectangle from 10 to 20 can come out
  // as -10 to -20, left beyond right.
  float x0 = in.left, y0 = in.top, x1 = in.right, y1 = in.bottom;
  transform_.Apply(x0, y0);
  transform_.Apply(x1, y1);
  out[0] = x0;
  out[1] = y0;
  out[2] = x1;
  out[3] = y1;
}

void ZarnMenuDc::SetDrawMode(tl_uint8 mode) {
  const tl_int32 blend = BlendOfMode(mode);
  if (blend >= 0) MenuDrawCommands::BlendMode(&writer_, static_cast<tl_uint32>(blend));
}

void ZarnMenuDc::FillRect(const EzMenu::EzMenuRect& rect, tl_uint32 colour) {
  tl_float32 r[4];
  RectOf(rect, r);
  // The current colour is applied at recording time, so a later SetColour does not touch shapes
  // already in the block.
  MenuDrawCommands::Quad(&writer_, r, ModulateColour(colour));
}

void ZarnMenuDc::FrameRect(const EzMenu::EzMenuRect& rect, tl_uint32 colour, float lineWidth) {
  tl_float32 r[4];
  RectOf(rect, r);
  MenuDrawCommands::Frame(&writer_, r, ModulateColour(colour), lineWidth);
}

void ZarnMenuDc::FillRect4(const EzMenu::EzMenuRect& rect, const tl_uint32 colours[4]) {
  tl_float32 r[4];
  RectOf(rect, r);
  const tl_uint32 c[4] = {ModulateColour(colours[0]), ModulateColour(colours[1]), ModulateColour(colours[2]),
                          ModulateColour(colours[3])};
  MenuDrawCommands::GradientQuad(&writer_, r, c);
}

void ZarnMenuDc::FrameRect4(const EzMenu::EzMenuRect& rect, const tl_uint32 colours[4], float lineWidth) {
  tl_float32 r[4];
  RectOf(rect, r);
  const tl_uint32 c[4] = {ModulateColour(colours[0]), ModulateColour(colours[1]), ModulateColour(colours[2]),
                          ModulateColour(colours[3])};
  MenuDrawCommands::GradientFrame(&writer_, r, c, lineWidth);
}

void ZarnMenuDc::SetTexture(tl_uint32 handle) { MenuDrawCommands::Texture(&writer_, handle); }

void ZarnMenuDc::SetTextureEx(tl_uint32 handle, tl_uint32) {
  // Handle 0 records nothing here and keeps the texture recorded before, whereas SetTexture
  // records whatever handle it gets.
  if (handle) MenuDrawCommands::Texture(&writer_, handle);
}

void ZarnMenuDc::DrawSprite(const EzMenu::EzMenuRect& rect, const float texRect[4], tl_uint32 colour) {
  tl_float32 r[4], t[4];
  RectOf(rect, r);
  // Sized by the local array, since the parameter is really a pointer; the caller must supply four
  // floats.
  std::memcpy(t, texRect, sizeof t);
  MenuDrawCommands::QuadTexRect(&writer_, r, t, ModulateColour(colour));
}

void ZarnMenuDc::DrawSprite4(const EzMenu::EzMenuRect& rect, const float texRect[4], const tl_uint32 colours[4]) {
  tl_float32 r[4], t[4];
  RectOf(rect, r);
  std::memcpy(t, texRect, sizeof t);
  const tl_uint32 c[4] = {ModulateColour(colours[0]), ModulateColour(colours[1]), ModulateColour(colours[2]),
                          ModulateColour(colours[3])};
  MenuDrawCommands::GradientQuadTexRect(&writer_, r, t, c);
}

void ZarnMenuDc::DrawSpriteCorners(const EzMenu::EzMenuRect& rect, const tl_uint32 corners[4], tl_uint32 colour) {
  tl_float32 r[4], a[4], c[4];
  RectOf(rect, r);
  CornerPairs(corners, a, c);
  MenuDrawCommands::QuadTextured(&writer_, r, a, c, ModulateColour(colour));
}

void ZarnMenuDc::DrawSpriteCorners4(const EzMenu::EzMenuRect& rect, const tl_uint32 corners[4],
                                    const tl_uint32 colours[4]) {
  tl_float32 r[4], a[4], c[4];
  RectOf(rect, r);
  CornerPairs(corners, a, c);
  const tl_uint32 k[4] = {ModulateColour(colours[0]), ModulateColour(colours[1]), ModulateColour(colours[2]),
                          ModulateColour(colours[3])};
  MenuDrawCommands::GradientQuadTextured(&writer_, r, a, c, k);
}

void ZarnMenuDc::SetTransform(const EzMenu::EzMenuMatrix& transform, bool) {
  // The comparison is by bytes, so 0.0 and -0.0 count as different, which costs no more than one
  // extra command.
  if (std::memcmp(transform.m, transform_.m, sizeof transform_.m) == 0) return;
  transform_ = transform;
  MenuDrawCommands::Transform(&writer_, ToMtx(transform));
}

void ZarnMenuDc::PushClip(const EzMenu::EzMenuRect& rect) {
  tl_float32 r[4];
  RectOf(rect, r);
  MenuDrawCommandBuffer::WriteSetClampedScissor(&writer_, r);
}

// No stack of rectangles is kept here, so one pop records the full clip however many pushes came
// before it.
void ZarnMenuDc::PopClip() { MenuDrawCommandBuffer::WriteSetScissorFromClip(&writer_); }

EzMenu::EzMenuFontPrinter* ZarnMenuDc::GetFontPrinter(tl_uint16 font) {
  // Callers must be ready for null. A successful call is to be paired with ReleaseFontPrinter,
  // which ends text mode.
  if (!printer_) return nullptr;
  textMode_ = 1;
  MenuDrawCommands::FontSize(&writer_, font);
  SetDrawMode(1);
  return printer_;
}

void ZarnMenuDc::ReleaseFontPrinter(EzMenu::EzMenuFontPrinter* printer) {
  // Null or a printer of another context is ignored. For its own printer, the literal flag is
  // cleared so that the next user's texts get their tags expanded again, and the same command as
  // in Reset follows.
  if (printer != printer_ || !printer_) return;
  printer_->SetLiteralText(false);
  textMode_ = 0;
  MenuDrawCommands::Begin(&writer_);
}

void ZarnMenuDc::Reset() { MenuDrawCommands::Begin(&writer_); }

void ZarnMenuDc::DrawText(const EzMenu::EzMenuRect& rect, const tl_wchar* text, bool literal) {
  if (!text) return;
  tl_float32 r[4];
  TransformRect(rect, r);
  TLString expanded;
  const tl_wchar* shown = text;
  if (!literal) {
    // Without a tag manager the text is recorded as it stands.
    if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) shown = tags->ExpandTags(text, expanded);
  }
  MenuDrawCommands::Text(&writer_, r, shown);
}

void ZarnMenuDc::Flush(TLHG::HGCommandWriter* writer) {
  // Without a draw entity, a writer or a block nothing is handed over, yet the ring still moves on
  // (0, 1, 2, 0), so the commands of that frame are dropped rather than kept for the next one.
  if (drawEntity_ && writer && writer_.GetMemory()) {
    HGCommandWriter::MenuDrawHandOver(writer, drawEntity_, writer_.GetCapacity(), writer_.GetMemory(),
                                      writer_.GetRecordedEnd());
  }
  blockIndex_ = (blockIndex_ + 1) % kBlocks;
  RestartWriter();
}

void ZarnMenuDc::ReleaseEntities(TLHG::HGCommandWriter* writer) {
  // The handles are cleared even when there is no writer, so a second call does nothing and a
  // later Flush hands nothing over.
  for (tl_uint32* handle : {&drawEntity_, &camera_, &plan_}) {
    if (*handle && writer) HGCommandWriter::ReleaseEntity(writer, *handle);
    *handle = 0;
  }
}

// ---- the renderer

namespace {
// Not owned. It must be installed before a MenuRend is built and stay valid until that one is
// destroyed, because the destructor calls through it again.
const MenuRend::ModelMaker* g_modelMaker = nullptr;
MenuRend* g_standaloneRend = nullptr;
}  // namespace

MenuRend::MenuRend(tl_uint32 drawEntity, tl_uint32 camera, tl_uint32 plan) {
  dc_ = new (16, ZarnDrawCommandBuffer::GetHeap()) ZarnMenuDc(drawEntity, camera, plan);
  if (const ModelMaker* maker = g_modelMaker) {
    playerModel_ = maker->makePlayer();
    faceModel_ = maker->makeFace();
    for (tl_int32 i = 0; i < 4; ++i) profileModels_[i] = maker->makeProfile(i);
  }
}

MenuRend::~MenuRend() {
  if (const ModelMaker* maker = g_modelMaker) {
    // Taken down in the reverse order of creation: profiles 3 to 0, then the face, then the
    // player, and the drawing context last.
    for (tl_int32 i = 3; i >= 0; --i) {
      if (profileModels_[i]) maker->destroyProfile(profileModels_[i]);
      profileModels_[i] = nullptr;
    }
    if (faceModel_) maker->destroyFace(faceModel_);
    if (playerModel_) maker->destroyPlayer(playerModel_);
  }
  faceModel_ = nullptr;
  playerModel_ = nullptr;
  if (dc_) TLDelete(dc_);
  dc_ = nullptr;
}

void MenuRend::SetModelMaker(const ModelMaker* maker) { g_modelMaker = maker; }

MenuRend* GetMenuRend() {
  HgManImp* graphics = HgManImp::GetInstance();
  // While a graphics manager exists its answer counts, even if that is null; the standalone
  // renderer is used only when there is no manager.
  return graphics ? graphics->GetMenuRend() : g_standaloneRend;
}

void SetStandaloneMenuRend(MenuRend* renderer) { g_standaloneRend = renderer; }

}  // namespace NS_ZARN
