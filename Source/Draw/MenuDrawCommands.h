// The menu draw commands: what the menu drawing context records into a
// MenuDrawCommandBuffer on the main thread and what each command does when the menu draw
// entity replays the block on the graphics thread. Every record is the routine's
// address followed by its payload, each item at its own alignment (words, colours and
// rectangles 4, 16-bit values 2, the 4x4 transform 16); text is a 32-bit byte count (two
// bytes a character, the terminator included) followed by the characters.
//
// The replay draws through a MenuDrawTarget (the entity's adapter onto the device, or a
// recording target in tests); its state (blend mode, texture, texel scale, transform,
// the text settings) lives in a MenuDrawReplay for the length of one replay.
#pragma once

#include "Math/MathTypes.h"
#include "Source/Draw/MenuDrawVertices.h"
#include "Source/Draw/ZarnDrawEntity.h"

namespace NS_ZARN {

// Device render states the blend modes set; the values are the game draw context's (its
// tables turn them into the device's).
enum class MenuRenderState : tl_uint32 { kAlphaTest, kAlphaRef, kAlphaFunc, kBlend, kBlendOp, kSrcBlend, kDestBlend };
constexpr tl_uint32 kMenuAlphaFuncGreater = 5;
constexpr tl_uint32 kMenuBlendOpAdd = 0, kMenuBlendOpRevSubtract = 2;
constexpr tl_uint32 kMenuBlendOne = 1, kMenuBlendSrcAlpha = 4, kMenuBlendInvSrcAlpha = 5;

// One row of the menu font table (13 rows; any other index uses row 0).
struct MenuFontRow {
  const tl_wchar* name;
  tl_int32 kind;
  tl_float32 baseSize;
  tl_float32 scaleX;
  tl_float32 scaleY;
};
const MenuFontRow& GetMenuFontRow(tl_int32 index);

// The text renderer's settings the text commands write.
struct MenuTextSettings {
  tl_int32 fontRow = 0;
  tl_int32 fontKind = 1;
  tl_float32 baseSize = 24.0f;
  tl_float32 scaleX = 1.0f;
  tl_float32 scaleY = 1.0f;
  tl_float32 height = 24.0f;
  tl_int32 alignment[2] = {3, 3};
  tl_uint32 colour = 0xFFFFFFFFu;
  tl_float32 origin[2] = {96.0f, 96.0f};
  tl_float32 layout[4] = {0.0f, 0.0f, 1280.0f, 720.0f};
};

class MenuDrawTarget {
 public:
  virtual ~MenuDrawTarget() {}
  virtual void SetRenderState(MenuRenderState state, tl_uint32 value) = 0;
  // The draw environment's default device state; the menu shader set bound again.
  virtual void RestoreDefaultState() = 0;
  // Binds the texture to stage 0 with the menu's sampler states (0 unbinds); its size
  // (0 when unknown).
  virtual void BindTexture(tl_uint32 handle, tl_uint32* width, tl_uint32* height) = 0;
  virtual void DrawQuad(const MenuDrawVertex (&v)[4], bool textured) = 0;
  virtual void DrawFrame(const MenuDrawVertex (&v)[8]) = 0;
  virtual void DrawText(const MenuTextSettings& settings, const tl_wchar* text) = 0;
  // The font shader set bound for the row's font.
  virtual void BeginFont(const MenuTextSettings&) {}
};

// What ApplyMenuBlendMode last set through the target during a replay, when the replay
// knows it.
constexpr tl_uint32 kMenuBlendModeUnknown = 0xFFFFFFFFu;

struct MenuDrawReplay {
  MenuDrawTarget* target = nullptr;
  tl_uint32 blendMode = 2;
  tl_uint32 resetBlendMode = 2;
  // The blend mode the target is in (the last one applied; unknown after the target's
  // default state is restored, until a mode is applied again).
  tl_uint32 appliedBlendMode = kMenuBlendModeUnknown;
  tl_uint32 texture = 0;
  tl_float32 texelScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  Mtx44 transform = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  MenuTextSettings text;
};

// Applies a menu blend mode (0-4) through the target; other values change nothing.
void ApplyMenuBlendMode(MenuDrawTarget* target, tl_uint32 mode);

// Whether a quad or frame whose every corner has the colour alpha 0 leaves the target's
// pixels as they are in the blend mode: the alpha-tested mode 1 rejects its pixels, and
// the blended modes 2-4 weigh the source by its alpha (the menu shaders' alpha is the
// draw colour's times the texture's). Mode 0 writes them; an unknown mode may.
bool MenuBlendModeHidesClearColour(tl_uint32 mode);

// Replays the buffer's recorded commands from its start through the target, never past
// the recorded end; the cursor is left at the recorded end.
void ReplayMenuDrawCommands(MenuDrawCommandBuffer* buffer, MenuDrawTarget* target);

// The writers; each is false when the command was not recorded (no room: the recording
// stops for the frame). Rectangles are (left, top, right, bottom), colours 0xAARRGGBB.
struct MenuDrawCommands {
  static bool TextHeight(MenuDrawCommandBuffer* b, tl_int16 height);
  static bool TextAlignment(MenuDrawCommandBuffer* b, tl_int32 horizontal, tl_int32 vertical);
  static bool TextColour(MenuDrawCommandBuffer* b, tl_uint32 colour);
  static bool Transform(MenuDrawCommandBuffer* b, const Mtx44& m);
  static bool BlendMode(MenuDrawCommandBuffer* b, tl_uint32 mode);
  static bool BlendModeIfChanged(MenuDrawCommandBuffer* b, tl_uint32 mode);
  static bool Text(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4], const tl_wchar* text);
  static bool Begin(MenuDrawCommandBuffer* b);
  static bool FontSize(MenuDrawCommandBuffer* b, tl_int32 index);
  static bool Texture(MenuDrawCommandBuffer* b, tl_uint32 handle);
  // a: u, v of corners 0 and 1; c: of corners 2 and 3.
  static bool GradientQuadTextured(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4], const tl_float32 (&a)[4],
                                   const tl_float32 (&c)[4], const tl_uint32 (&colours)[4]);
  static bool QuadTextured(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4], const tl_float32 (&a)[4],
                           const tl_float32 (&c)[4], tl_uint32 colour);
  static bool GradientQuadTexRect(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4], const tl_float32 (&tex)[4],
                                  const tl_uint32 (&colours)[4]);
  static bool QuadTexRect(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4], const tl_float32 (&tex)[4],
                          tl_uint32 colour);
  static bool GradientQuad(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4], const tl_uint32 (&colours)[4]);
  static bool Quad(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4], tl_uint32 colour);
  static bool GradientFrame(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4], const tl_uint32 (&colours)[4],
                            tl_float32 width);
  static bool Frame(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4], tl_uint32 colour, tl_float32 width);
  static bool ThinGradientFrame(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4], const tl_uint32 (&colours)[4]);
  static bool ThinFrame(MenuDrawCommandBuffer* b, const tl_float32 (&rect)[4], tl_uint32 colour);
};

}  // namespace NS_ZARN
