// The game's menu drawing context: every drawing call of the menu shapes is recorded as
// a menu draw command into one of three rotating 256 KiB command blocks; once a frame
// the graphics step flushes it, handing the block to the menu draw entity, which
// replays it on the graphics thread. With three blocks a block is written again only
// two flushes after its hand-over. ZarnMenuFontPrinter turns the text shapes' printer
// calls into text commands of the same block. Main thread only.
#pragma once

#include "ApplicationLibrary/EzMenu/EzMenuDrawContext.h"
#include "Math/MathTypes.h"
#include "Source/Draw/ZarnDrawEntity.h"

namespace TLHG {
class HGCommandWriter;
}

namespace NS_ZARN {

class ZarnMenuDc;

class ZarnMenuFontPrinter : public EzMenu::EzMenuFontPrinter {
 public:
  explicit ZarnMenuFontPrinter(ZarnMenuDc* dc) : dc_(dc) {}

  // Clip rectangles go through the context's transform and are clamped to its bounds
  // when replayed; the reset clip is the whole bounds.
  void SetClip(const EzMenu::EzMenuRect& rect) override;
  void ResetClip() override;
  void SetColour(tl_uint32 colour) override;
  // Horizontal code from bits 0-1, vertical from bits 2-3, each mapped 1 -> 2, 2 -> 1,
  // other -> 0; recorded in that order.
  void SetAlignment(tl_uint8 alignment) override;
  void SetLineSetting(tl_uint16) override {}
  void SetEffectValue(tl_uint16) override {}
  void SetEffectValue2(tl_uint16) override {}
  bool IsScalable() override { return false; }
  void SetScale(float, float) override {}
  // The text size (a 16-bit value) of the text renderer.
  void SetSizeIndex(tl_uint8 index) override;
  void SetEffectEnabled(bool) override {}
  void SetEffectColour(tl_uint32) override {}
  void SetEffectParams(tl_uint16, tl_uint16, tl_uint16) override {}
  // The text with its message tags expanded (or, for a text from outside, as it stands).
  void Print(const EzMenu::EzMenuRect& rect, const tl_wchar* text, float scale) override;

  // Blend modes 0..3 record {0, 2, 3, 4}; others record nothing.
  void SetBlendMode(tl_int32 mode);
  // The offset of the text origin: always (0, 0).
  void GetTextOffset(float out[2]) const;
  // While set, printed texts are drawn literally: a text that came from outside (a
  // player's name) never has its "<?" marks expanded.
  void SetLiteralText(bool literal) { literal_ = literal; }
  bool IsLiteralText() const { return literal_; }

 private:
  ZarnMenuDc* dc_;
  bool literal_ = false;
};

// The size of a text laid out on one line as the menu font printer's texts are: the font
// of the menu font table's row of the size index (row 0 beyond 12) at its scales and base
// size, a line height of the text size (the row's own height for 0 or less), the text's
// message tags expanded and its inline tags interpreted. Measured on the font manager's
// font system, whose shared text settings it rewrites under their lock; (0, 0) without a
// font system or a text. Main thread only.
void MeasureMenuText(tl_int32 sizeIndex, const tl_wchar* text, tl_int16 size, float* width, float* height);

class ZarnMenuDc : public EzMenu::EzMenuDrawContext {
 public:
  static constexpr tl_uint32 kBlockCapacity = 0x40000;
  static constexpr tl_int32 kBlocks = 3;

  // The three entity handles of the graphics side (0 when absent: nothing is handed
  // over then).
  ZarnMenuDc(tl_uint32 drawEntity, tl_uint32 camera, tl_uint32 plan);
  ~ZarnMenuDc() override;
  ZarnMenuDc(const ZarnMenuDc&) = delete;
  ZarnMenuDc& operator=(const ZarnMenuDc&) = delete;

  // The framework's drawing calls. Every colour is first modulated by the current colour.
  void SetDrawMode(tl_uint8 mode) override;
  void FillRect(const EzMenu::EzMenuRect& rect, tl_uint32 colour) override;
  void FrameRect(const EzMenu::EzMenuRect& rect, tl_uint32 colour, float lineWidth) override;
  void FillRect4(const EzMenu::EzMenuRect& rect, const tl_uint32 colours[4]) override;
  void FrameRect4(const EzMenu::EzMenuRect& rect, const tl_uint32 colours[4], float lineWidth) override;
  void SetTexture(tl_uint32 handle) override;
  void SetTextureEx(tl_uint32 handle, tl_uint32 extra) override;
  void DrawSprite(const EzMenu::EzMenuRect& rect, const float texRect[4], tl_uint32 colour) override;
  void DrawSprite4(const EzMenu::EzMenuRect& rect, const float texRect[4], const tl_uint32 colours[4]) override;
  void DrawSpriteCorners(const EzMenu::EzMenuRect& rect, const tl_uint32 corners[4], tl_uint32 colour) override;
  void DrawSpriteCorners4(const EzMenu::EzMenuRect& rect, const tl_uint32 corners[4],
                          const tl_uint32 colours[4]) override;
  tl_uint32 GetColour() override { return colour_; }
  void SetColour(tl_uint32 colour) override { colour_ = colour; }
  EzMenu::EzMenuMatrix GetTransform() override { return transform_; }
  // Records the matrix only when it differs from the current one.
  void SetTransform(const EzMenu::EzMenuMatrix& transform, bool rotated) override;
  bool IsRotated() override { return true; }
  void PushClip(const EzMenu::EzMenuRect& rect) override;
  void PopClip() override;
  // Begins text with the font number (its font-size command), then draw mode 1; the
  // printer is the context's one.
  EzMenu::EzMenuFontPrinter* GetFontPrinter(tl_uint16 font) override;
  void ReleaseFontPrinter(EzMenu::EzMenuFontPrinter* printer) override;
  // A command without parameters that restores the device state.
  void Reset();

  // Out channel = in channel x current channel / 255, for each of the four.
  tl_uint32 ModulateColour(tl_uint32 in) const;

  // Hands the current block to the draw entity (when there is one), then moves to the
  // next block and records from its start.
  void Flush(TLHG::HGCommandWriter* writer);
  // Releases the three entities through the writer (done once).
  void ReleaseEntities(TLHG::HGCommandWriter* writer);

  MenuDrawCommandBuffer* GetWriter() { return &writer_; }
  tl_int32 GetBlockIndex() const { return blockIndex_; }
  tl_uint8* GetBlock(tl_int32 i) const { return i >= 0 && i < kBlocks ? blocks_[i] : nullptr; }
  bool IsTextMode() const { return textMode_ != 0; }
  void SetTextMode(bool on) { textMode_ = on ? 1 : 0; }
  tl_uint32 GetDrawEntity() const { return drawEntity_; }
  tl_uint32 GetCamera() const { return camera_; }
  tl_uint32 GetPlan() const { return plan_; }
  ZarnMenuFontPrinter* GetPrinter() { return printer_; }
  // The rectangle through the current transform (both corners, z = 0).
  void TransformRect(const EzMenu::EzMenuRect& in, tl_float32 (&out)[4]) const;
  // Records a text command with the rectangle through the current transform; the text's
  // message tags are expanded unless literal.
  void DrawText(const EzMenu::EzMenuRect& rect, const tl_wchar* text, bool literal);

 private:
  void RestartWriter();

  tl_uint32 drawEntity_;
  tl_uint32 camera_;
  tl_uint32 plan_;
  tl_uint8* blocks_[kBlocks] = {};
  tl_int32 blockIndex_ = 0;
  MenuDrawCommandBuffer writer_;
  tl_uint32 colour_ = 0xFFFFFFFFu;
  EzMenu::EzMenuMatrix transform_;
  ZarnMenuFontPrinter* printer_ = nullptr;
  tl_uint8 textMode_ = 0;
};

class MenuPlayerMdlIns;
class MenuFaceMdlIns;
class MenuProfMdlIns;

// The menu renderer: the drawing context, the drawn-this-frame flag and the model
// instances of the menus, made once in this order: the player's body, the face and the
// four profile previews, by the maker the model module installs before the program entry
// (none without it). Owned by the graphics manager.
class MenuRend {
 public:
  struct ModelMaker {
    MenuPlayerMdlIns* (*makePlayer)();
    MenuFaceMdlIns* (*makeFace)();
    MenuProfMdlIns* (*makeProfile)(tl_int32 index);
    void (*destroyPlayer)(MenuPlayerMdlIns*);
    void (*destroyFace)(MenuFaceMdlIns*);
    void (*destroyProfile)(MenuProfMdlIns*);
  };
  static void SetModelMaker(const ModelMaker* maker);

  MenuRend(tl_uint32 drawEntity, tl_uint32 camera, tl_uint32 plan);
  virtual ~MenuRend();
  MenuRend(const MenuRend&) = delete;
  MenuRend& operator=(const MenuRend&) = delete;

  ZarnMenuDc* GetDc() const { return dc_; }
  void SetDrawn() { drawn_ = 1; }
  bool IsDrawn() const { return drawn_ != 0; }
  void ClearDrawn() { drawn_ = 0; }
  MenuPlayerMdlIns* GetPlayerModel() const { return playerModel_; }
  MenuFaceMdlIns* GetFaceModel() const { return faceModel_; }
  // Profile preview 0-3; null outside.
  MenuProfMdlIns* GetProfileModel(tl_int32 i) const { return i >= 0 && i < 4 ? profileModels_[i] : nullptr; }

 private:
  ZarnMenuDc* dc_ = nullptr;
  tl_uint8 drawn_ = 0;
  MenuPlayerMdlIns* playerModel_ = nullptr;
  MenuFaceMdlIns* faceModel_ = nullptr;
  MenuProfMdlIns* profileModels_[4] = {};
};

// The graphics manager's menu renderer; without a graphics manager the one set below
// (null while there is none).
MenuRend* GetMenuRend();
// A renderer of its own for code that runs without the graphics manager (not owned; null
// forgets it).
void SetStandaloneMenuRend(MenuRend* renderer);

}  // namespace NS_ZARN
