/*
 * Replays a recorded block of menu commands as quads, frames and text on the game draw context.
 * ExecuteGameCommand checks the block and lends it to the playback buffer; a later Draw in the
 * matching stage wraps the context in a ContextTarget, which ReplayMenuDrawCommands calls back
 * into. The target keeps state between callbacks: the texture bound last decides which shader set
 * the next quad gets, and drawing text clears it. The block is borrowed, so it must stay readable
 * until another hand-over replaces it.
 */
#include "Source/DrawRender/MenuDrawEntity.h"

#include <atomic>
#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "Math/Matrix.h"
#include "Source/DrawRender/RenderStateIds.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Shader/ShaderConstantTransform.h"
#include "Source/Shader/ShaderMan.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(MenuDrawEntity, "MenuDrawEntity");
TL_RUNTIME_BASE_CLASS(MenuDrawEntity, ZarnDrawSceneEntity);
TL_IMPLEMENT_RUNTIME_CLASS(MenuDrawEntitySeed, "MenuDrawEntitySeed");
TL_RUNTIME_BASE_CLASS(MenuDrawEntitySeed, ZarnDrawSceneEntitySeed);

namespace menu_entity {

// The entity factory builds the menu draw entity's seed through this.
void ConstructMenuSeed(void* slot, tl_uint32 sceneHandle) {
  ::new (slot) MenuDrawEntitySeed(MenuDrawEntity::kStageMask, 0xFFFFFFFFu, sceneHandle);
}
// The alignment is given as 8 or 16: a seed type aligned to 4 reports 8, one aligned to 16 reports
// 16. ConstructMenuSeed allocates nothing, so the slot it is handed must already have this size
// and alignment.
const MenuDrawEntitySeedMaker kMenuSeedMaker = {sizeof(MenuDrawEntitySeed),
                                                alignof(MenuDrawEntitySeed) > 8 ? 16u : 8u, &ConstructMenuSeed};
// The comma expression turns the registration into a side effect of initialising a bool, so it
// runs during static initialisation. It must stay below kMenuSeedMaker, whose address it passes
// on.
[[maybe_unused]] const bool g_menuSeedMakerInstalled = (SetMenuDrawEntitySeedMaker(&kMenuSeedMaker), true);

// The text batches the menu text renderers have drawn, for the report.
std::atomic<tl_uint32> g_textBatches{0};

constexpr tl_uint32 kSetFont = 1, kSetPlain = 2, kSetTextured = 3;
constexpr tl_uint32 kTriangleStrip = 4, kTriangleFan = 5;
const Mtx34 kIdentity34 = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};

// Eight floats without gaps. The draw calls pass raw arrays of this with sizeof(Vertex) as the
// stride, so adding or reordering a field changes what the shaders are fed.
struct Vertex {
  tl_float32 position[3];
  tl_float32 normal[3];
  tl_float32 uv[2];
};

// Unpacks alpha, red, green and blue from the top byte down into red, green, blue, alpha order.
// For example 0x80FF0000 becomes (1, 0, 0, 0.502).
Vec4 ColourOf(tl_uint32 c) {
  return Vec4{static_cast<tl_float32>((c >> 16) & 0xFFu) / 255.0f, static_cast<tl_float32>((c >> 8) & 0xFFu) / 255.0f,
              static_cast<tl_float32>(c & 0xFFu) / 255.0f, static_cast<tl_float32>(c >> 24) / 255.0f};
}

// Recorded positions count eighths of a unit and texture coordinates count 1/4096: x = 100 gives
// 12.5 and u = 2048 gives 0.5. Depth is 0 for every vertex, so only drawing order decides what
// covers what.
Vertex ToVertex(const MenuDrawVertex& v) {
  return Vertex{{static_cast<tl_float32>(v.x) / 8.0f, static_cast<tl_float32>(v.y) / 8.0f, 0.0f},
                {0.0f, 0.0f, -1.0f},
                {static_cast<tl_float32>(v.u) / 4096.0f, static_cast<tl_float32>(v.v) / 4096.0f}};
}

// The replay's device side over the game draw context.
class ContextTarget : public MenuDrawTarget {
 public:
  ContextTarget(ZarnDrawContext* context, TLHG::HGSystem* system, MenuDrawTextRenderer* text)
      : context_(context), system_(system), text_(text) {
    ShaderManEntity* shaders = context_->GetShaderManEntity();
    // Keeps the first constant of each type. An empty slot casts to null and is passed over, and a
    // type that is not found leaves its pointer null, which the drawing code tests before use.
    for (tl_uint32 slot = 0; shaders && slot < kShaderManConstants; ++slot) {
      TLHG::HGEntity* c = shaders->GetConstant(slot);
      if (!prim_) prim_ = dynamic_cast<ShaderConstant_DbgPrimEntity*>(c);
      if (!font_) font_ = dynamic_cast<ShaderConstant_DbgFontEntity*>(c);
    }
  }

  void SetRenderState(MenuRenderState state, tl_uint32 value) override {
    // Indexed by the value of MenuRenderState, so the entries must stand in the same order as its
    // enumerators.
    static const tl_uint32 kStates[] = {rs::kAlphaTest, rs::kAlphaRef,  rs::kAlphaFunc, rs::kBlend,
                                        rs::kBlendOp,   rs::kSrcBlend, rs::kDestBlend};
    context_->SetRenderState(kStates[static_cast<tl_uint32>(state)], value);
    // Switching blending on also resets the blend factor, so one left by earlier drawing does not
    // carry over.
    if (state == MenuRenderState::kBlend && value) context_->SetRenderState(rs::kBlendFactor, 0);
  }
  void RestoreDefaultState() override {
    context_->BeginStage();
    // Set after BeginStage so that these two values are the ones in force when the replay starts.
    // With culling off, either winding of a quad is visible.
    context_->SetRenderState(rs::kCull, 0);  // none
    context_->SetRenderState(rs::kZEnable, 0);
  }
  // The size is zeroed first, so handle 0, an entity that is not found and one without a texture
  // all report 0 by 0. The handle is remembered for Bind even when no size could be read.
  void BindTexture(tl_uint32 handle, tl_uint32* width, tl_uint32* height) override {
    *width = *height = 0;
    texture_ = handle;
    if (!handle) {
      context_->SetTexture(0, 0);
      return;
    }
    context_->SetSamplerState(0, rs::kMagFilter, 3);  // anisotropic
    context_->SetSamplerState(0, rs::kMinFilter, 3);
    context_->SetSamplerState(0, rs::kMipFilter, 2);  // linear
    context_->SetSamplerState(0, rs::kMaxMipLevel, 0);
    context_->SetSamplerState(0, rs::kAddressU, 0);  // wrap
    context_->SetSamplerState(0, rs::kAddressV, 0);
    context_->SetSamplerState(0, rs::kMaxAnisotropy, 1);
    // The handle comes first and the stage second here, whereas SetSamplerState takes the stage
    // first.
    context_->SetTexture(handle, 0);
    if (auto* entity = TLHG::HGRememberedCast<TLHG::HGTextureEntity>(LookupEntity(system_, handle))) {
      if (TLGR::TLTextureBase* t = entity->GetBindTexture()) {
        *width = t->GetWidth();
        *height = t->GetHeight();
      }
    }
  }
  void DrawQuad(const MenuDrawVertex (&v)[4], bool textured) override {
    // Only the first corner's colour is used; the whole quad gets it as a shader constant. The
    // corners must run around the outline, since the fan makes triangles 0-1-2 and 0-2-3.
    if (!Bind(textured, v[0].colour)) return;
    Vertex out[4];
    for (int i = 0; i < 4; ++i) out[i] = ToVertex(v[i]);
    context_->DrawPrimitiveUP(kTriangleFan, 4, out, sizeof(Vertex));
  }
  void DrawFrame(const MenuDrawVertex (&v)[8]) override {
    if (!Bind(false, v[0].colour)) return;
    Vertex out[8];
    for (int i = 0; i < 8; ++i) out[i] = ToVertex(v[i]);
    // Joins each corner 0 to 3 with its partner 4 to 7. Ten indices give eight triangles, two per
    // side: 0-4-1 and 4-1-5 form the first. The repeated 0, 4 closes the ring; without it the side
    // between corners 3 and 0 would be missing.
    static const tl_uint16 kStrip[10] = {0, 4, 1, 5, 2, 6, 3, 7, 0, 4};
    context_->DrawIndexedPrimitiveUP(kTriangleStrip, 7, 10, kStrip, out, sizeof(Vertex));
  }
  void BeginFont(const MenuTextSettings&) override {
    ShaderManEntity* shaders = context_->GetShaderManEntity();
    TLHG::HGEntity* set = shaders ? shaders->GetShaderSet(kSetFont) : nullptr;
    if (!set) return;
    context_->SetShaderSet(set->GetHandle());
    if (font_) {
      font_->SetMatrix44(ViewProjection());
      font_->SetWorldMatrix(kIdentity34);
    }
    context_->CommitShaderConstants();
  }
  void DrawText(const MenuTextSettings& s, const tl_wchar* text) override {
    TLGR::TLTextDrawer* drawer = system_ ? system_->GetTextDrawer() : nullptr;
    if (!drawer || !text || !text_) return;
    BeginFont(s);
    // The text in its layout rectangle as its alignment codes place it, in the font of
    // the font row at the row's size; the drawer's context is shared, so what the menu
    // text sets is put back afterwards.
    TLGR::TLTextDrawContext& c = drawer->GetContext();
    // A full copy, because c refers to the shared context itself. It is written back before Flush,
    // as the settings matter only while the text is laid out.
    const TLGR::TLTextDrawContext saved = c;
    c.penX = s.origin[0];
    c.penY = s.origin[1];
    c.boxLeft = s.layout[0];
    c.boxTop = s.layout[1];
    c.boxRight = s.layout[2];
    c.boxBottom = s.layout[3];
    c.horizontalAlign = s.alignment[0];
    c.verticalAlign = s.alignment[1];
    c.scaleX = s.scaleX;
    c.scaleY = s.scaleY;
    c.size = s.baseSize;
    c.fontId = s.fontKind;
    c.colour = s.colour;
    c.lineHeight = s.height;
    // Laid out now under that context, with the menus' inline tags read as tags (the
    // menu renderer lays out tagged), and queued; drawn at once, so that what the replay
    // draws next lies over it as the commands order it.
    text_->SetDrawer(drawer);
    text_->DrawText(text);
    c = saved;
    // Text that queued nothing is neither flushed nor counted.
    if (text_->GetPendingCount() > 0) {
      text_->Flush();
      g_textBatches.fetch_add(1, std::memory_order_relaxed);
    }
    // The font renderer binds its pages at the device, behind the context, whose record
    // of stage 0 would then name a texture no longer bound: the context forgets it, so
    // that the replay's next bind of that texture reaches the device.
    context_->SetTexture(0, 0);
    // A textured quad that follows without a new BindTexture therefore falls back to the plain
    // shader set.
    texture_ = 0;
  }

 private:
  Mtx44 ViewProjection() const {
    Mtx44 vp = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // View is applied first, then projection. Without a camera the result stays identity, and
    // positions reach the shader unchanged.
    if (auto* camera = TLHG::HGRememberedCast<TLHG::HGCameraEntity>(context_->GetCamera())) {
      Mtx44Multiply(&vp, &camera->GetViewMatrix(), &camera->GetProjectionMatrix());
    }
    return vp;
  }
  // Chooses the shader set, fills its constants and commits them, in that order, before the caller
  // draws. A textured request falls back to the plain set when no texture is bound or the textured
  // set is absent. It returns false only without a shader manager or plain set, and the caller
  // then skips the draw.
  bool Bind(bool textured, tl_uint32 colour) {
    ShaderManEntity* shaders = context_->GetShaderManEntity();
    if (!shaders) return false;
    TLHG::HGEntity* set = textured && texture_ ? shaders->GetShaderSet(kSetTextured) : nullptr;
    if (!set) set = shaders->GetShaderSet(kSetPlain);
    if (!set) return false;
    context_->SetShaderSet(set->GetHandle());
    if (prim_) {
      prim_->SetMatrix44(ViewProjection());
      prim_->SetWorldMatrix(kIdentity34);
      const Vec4 c = ColourOf(colour);
      prim_->SetColors(c, c);
    }
    context_->CommitShaderConstants();
    return true;
  }

  ZarnDrawContext* context_;
  TLHG::HGSystem* system_;
  MenuDrawTextRenderer* text_;
  ShaderConstant_DbgPrimEntity* prim_ = nullptr;
  ShaderConstant_DbgFontEntity* font_ = nullptr;
  tl_uint32 texture_ = 0;
};

}  // namespace menu_entity

MenuDrawEntity::MenuDrawEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask,
                               tl_uint32 sceneHandle)
    : ZarnDrawSceneEntity(owner, handle, stageMask, groupMask, sceneHandle) {
  // Overrides the mask handed to the base class, so the entity stays in the menu stage whatever
  // mask its seed carried.
  SetStageMask(kStageMask);
}

tl_uint32 MenuDrawEntity::GetTextBatchCount() { return menu_entity::g_textBatches.load(std::memory_order_relaxed); }

void MenuDrawEntity::WriteAttachCommand(TLHG::HGCommandWriter* w, tl_uint32 entity, tl_uint32 capacity,
                                        const void* block, const void* end) {
  HGCommandWriter::MenuDrawHandOver(w, entity, capacity, block, end);
}

bool MenuDrawEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  if (code != kCmdMenuDrawHandOver) return false;
  // All three arguments are read before any check, so a rejected block still leaves the reader at
  // the next command.
  const tl_uint32 capacity = reader->ReadU32();
  void* block = reader->ReadAddress();
  void* end = reader->ReadAddress();
  const tl_uint8* b = static_cast<const tl_uint8*>(block);
  const tl_uint8* e = static_cast<const tl_uint8*>(end);
  // With a block at 0x1000 and a capacity of 0x100, an end from 0x1000 to 0x1100 inclusive is
  // accepted; an end equal to the block is an empty recording. A rejected hand-over also detaches
  // the previous block, so old commands are not replayed, and it still counts as handled.
  if (!block || !end || e < b || e > b + capacity) {
    playback_.SetBuffer(0, nullptr, nullptr);
    return true;
  }
  // The recorded end is where the replay stops.
  playback_.SetBuffer(capacity, block, end);
  return true;
}

void MenuDrawEntity::OfferTo(TLHG::HGDrawEntitySelector* selector) { selector->MatchCollectors(this, 0); }

void MenuDrawEntity::Draw(TLHG::HGDrawContext* context, tl_uint32) {
  if ((context->stageMask & GetStageMask()) == 0) return;
  auto* game = TLHG::HGRememberedCast<ZarnDrawContext>(context);
  if (!game || !playback_.GetMemory()) return;
  menu_entity::ContextTarget target(game, GetOwner(), &text_);
  target.RestoreDefaultState();
  // The clip commands clamp to the device's drawing area.
  TLHG::HGViewportRect viewport = {};
  // Starting values, for the case that the call below leaves the rectangle untouched.
  viewport.right = 1280;
  viewport.bottom = 720;
  context->GetViewportRect(&viewport);
  playback_.SetClip(viewport.left, viewport.top, viewport.right, viewport.bottom);
  playback_.SetDrawContext(context);
  ReplayMenuDrawCommands(&playback_, &target);
  // The playback buffer outlives this call, so it must not keep a pointer to the context.
  playback_.SetDrawContext(nullptr);
  game->BeginStage();
}

TLHG::HGEntity* MenuDrawEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeSceneEntity<MenuDrawEntity>(system, handle, *this);
}

}  // namespace NS_ZARN
