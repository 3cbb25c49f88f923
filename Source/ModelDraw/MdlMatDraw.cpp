/*
 * Puts one material's settings onto a draw context: blend and depth states, samplers with their
 * textures, and a shader set. The state and shader methods take a material index, look up its
 * MtdParam and let that decide, with kMtdReflectBand marking water and kMtdSnowColor marking snow.
 * Anisotropy comes from one process-wide table that the debug menu exposes for tuning, so an edit
 * shows at the next bind. BeginSpecialStates and EndSpecialStates bracket a draw; the second
 * writes fixed values and does not restore what was set before the first.
 */
#include "Source/ModelDraw/MdlMatDraw.h"

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"

#include "Source/DrawRender/RenderStateIds.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/Draw/ZarnTextureEntity.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Res/Tex/TexManEntity.h"
#include "Source/Shader/MtdMan.h"
#include "Source/Shader/MtdParam.h"

namespace NS_ZARN {

using namespace rs;

namespace {

// Rows are sampler classes and columns are sampler slots. The row order is relied on elsewhere
// here: ApplyWaterSnowSamplers reads rows 6 and 7 by number, and the debug menu treats row 4 as
// Sfx. Moving a row means changing those too.
tl_int32 gAnisotropy[kSamplerClasses][kSamplerSlots] = {
    {4, 1, 4, 4, 1, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},          // Default
    {4, 1, 4, 4, 1, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},          // Map
    {2, 1, 2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},          // Obj
    {2, 1, 2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},          // Chr
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},          // Sfx
    {16, 16, 16, 16, 16, 16, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},    // Menu
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},          // Water
    {4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},          // Snow
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},          // Depth
};

// Gives null both for an index past the end and for an entry with no param, so one null check in
// the callers covers both.
const MtdParam* Param(const MdlMat& m, tl_uint32 i) { return i < m.count ? m.entries[i].param : nullptr; }

bool TakesBlend(const MtdParam* p) { return p && p->IsParamFound(kMtdBlendMode); }

// The system texture of that name, null when the name is not registered or holds none.
tl_uint32 SystemTexture(ZarnDrawContext* context, const tl_wchar* name) {
  // Any missing link gives 0, which the callers take as "keep the texture already chosen".
  TexManEntity* man = context->GetTexManEntity();
  TexEntResCap* found = man ? man->Find(name) : nullptr;
  return found && found->GetEntity() ? found->GetEntity()->GetHandle() : 0;
}

}  // namespace

// Hands out the live table, not a copy: a write through this reference changes what later binds
// read.
tl_int32 (&MdlMatAnisotropyTable())[kSamplerClasses][kSamplerSlots] { return gAnisotropy; }

// Sets the blend equation only. kBlend, the on/off switch, is not touched here, and a material
// without a blend mode parameter keeps whatever equation is already on the context.
void MdlMat::ApplyBlendStates(tl_uint32 i, TLHG::HGDrawContext* context) const {
  const MtdParam* p = Param(*this, i);
  if (!TakesBlend(p)) return;
  // Operation, factor, source, destination of modes 4-8.
  static const tl_uint32 kRows[5][4] = {
      {0, 0, 4, 1}, {2, 0, 4, 1}, {0, 0, 8, 0}, {0, 0, 8, 1}, {2, 0, 8, 1},
  };
  // The low five bits hold the mode. A BlendMode of 0x26 gives 6, so kRows[2] sets source 8 and
  // destination 0; mode 9 is outside 4-8 and takes kOther, source 4 and destination 5.
  const tl_int32 mode = p->BlendMode & 0x1F;
  static const tl_uint32 kOther[4] = {0, 0, 4, 5};
  const tl_uint32* row = mode >= 4 && mode <= 8 ? kRows[mode - 4] : kOther;
  context->SetRenderState(kBlendOp, row[0]);
  context->SetRenderState(kBlendFactor, row[1]);
  context->SetRenderState(kSrcBlend, row[2]);
  context->SetRenderState(kDestBlend, row[3]);
}

// Unlike ApplyBlendStates this also switches kBlend, but just for modes 3 (off) and 9 (on, source
// and destination both 1). Other modes leave the context as it is.
void MdlMat::ApplyWaterBlendStates(tl_uint32 i, TLHG::HGDrawContext* context) const {
  const MtdParam* p = Param(*this, i);
  if (!TakesBlend(p)) return;
  const tl_int32 mode = p->BlendMode & 0x1F;
  if (mode == 3) {
    context->SetRenderState(kBlend, 0);
  } else if (mode == 9) {
    context->SetRenderState(kBlend, 1);
    context->SetRenderState(kBlendOp, 0);
    context->SetRenderState(kBlendFactor, 0);
    context->SetRenderState(kSrcBlend, 1);
    context->SetRenderState(kDestBlend, 1);
  }
}

// Raises the filtering of slot 2 for water, and stops depth writes for water and snow.
// EndSpecialStates has to follow with the same index, or depth writes stay off for later draws.
void MdlMat::BeginSpecialStates(tl_uint32 i, TLHG::HGDrawContext* context) const {
  const MtdParam* p = Param(*this, i);
  if (!p) return;
  const bool water = p->IsParamFound(kMtdReflectBand);
  if (water) {
    context->SetSamplerState(2, kMinFilter, 3);
    context->SetSamplerState(2, kMagFilter, 3);
    context->SetSamplerState(2, kMipFilter, 2);
    context->SetSamplerState(2, kMaxMipLevel, 0);
  }
  if (water || p->IsParamFound(kMtdSnowColor)) context->SetRenderState(kZWrite, 0);
}

// Repeats the tests of BeginSpecialStates so that the same materials are undone. Blending is
// switched off as well, because ApplyWaterBlendStates may have turned it on in between.
void MdlMat::EndSpecialStates(tl_uint32 i, TLHG::HGDrawContext* context) const {
  const MtdParam* p = Param(*this, i);
  if (!p) return;
  const bool water = p->IsParamFound(kMtdReflectBand);
  if (water) {
    context->SetSamplerState(2, kMinFilter, 1);
    context->SetSamplerState(2, kMagFilter, 1);
    context->SetSamplerState(2, kMipFilter, 2);
    context->SetSamplerState(2, kMaxMipLevel, 0);
  }
  if (water || p->IsParamFound(kMtdSnowColor)) {
    context->SetRenderState(kZWrite, 1);
    context->SetRenderState(kBlend, 0);
  }
}

void MdlMat::BindTextures(tl_uint32 i, const MdlTex& textures, tl_uint32 samplerClass, ZarnDrawContext* context) const {
  // The entry is read directly below, without the bounds check in Param, so the index has to be
  // checked here.
  if (i >= count) return;
  const tl_uint32 cls = samplerClass < kSamplerClasses ? samplerClass : 0;
  const tl_int32 lightOverride = MtdMan::ForceLightMapChangeMode.load(std::memory_order_relaxed);
  const tl_uint32 n = GetTextureCount(i);
  for (tl_uint32 k = 0; k < n; ++k) {
    const tl_uint32 e = entries[i].firstTexture + k;
    // The index only grows with k, so once one is past the end the rest are too.
    if (e >= textures.count) break;
    const MdlTexEntry& entry = textures.entries[e];
    // The cast makes a negative type large: -1 becomes 65535, fails the slot check and is skipped
    // without touching a sampler.
    const tl_uint32 s = static_cast<tl_uint16>(entry.type);
    if (s >= kSamplerSlots) continue;
    context->SetSamplerState(s, kMinFilter, 3);
    context->SetSamplerState(s, kMagFilter, 3);
    context->SetSamplerState(s, kMipFilter, 2);
    context->SetSamplerState(s, kMaxMipLevel, 0);
    context->SetSamplerState(s, kAddressU, 0);
    context->SetSamplerState(s, kAddressV, 0);
    context->SetSamplerState(s, kMaxAnisotropy, static_cast<tl_uint32>(gAnisotropy[cls][s]));
    tl_uint32 handle = 0;
    // Bit 0 of the flags chooses which holder supplies the handle. A null holder gives 0, which
    // still goes to SetTexture below.
    if (entry.flags & 1) {
      handle = entry.capsule ? entry.capsule->GetEntity() : 0;
    } else {
      handle = entry.entity ? entry.entity->GetHandle() : 0;
    }
    // -1 means no override. This sits inside the loop, so it affects only materials that list a
    // texture for slot 6.
    if (s == 6 && lightOverride != -1) {
      // The light-map override reads 0 as white, unlike the two below.
      if (tl_uint32 sys = SystemTexture(context, lightOverride == 0 ? u"SYSTEX_WHITE" : u"SYSTEX_BLACK")) handle = sys;
    }
    context->SetTexture(handle, s);
  }
  const tl_int32 diffuse = MtdMan::ForceDiffuseMapChangeMode.load(std::memory_order_relaxed);
  const tl_int32 specular = MtdMan::ForceSpecularMapChangeMode.load(std::memory_order_relaxed);
  const struct {
    tl_int32 value;
    tl_uint32 slots[2];
  } overrides[2] = {{diffuse, {0, 3}}, {specular, {1, 4}}};
  // Runs after the loop because the loop would otherwise bind the material's own textures over
  // these. Both slots of a pair are replaced whether or not the material uses them; with a value
  // of 0 for diffuse, slots 0 and 3 both get SYSTEX_BLACK.
  for (const auto& o : overrides) {
    if (o.value == -1) continue;
    if (tl_uint32 sys = SystemTexture(context, o.value == 0 ? u"SYSTEX_BLACK" : u"SYSTEX_WHITE")) {
      context->SetTexture(sys, o.slots[0]);
      context->SetTexture(sys, o.slots[1]);
    }
  }
}

}  // namespace NS_ZARN

namespace NS_ZARN {

// Binds the textures passed in by the caller: water takes all three, in slots 1, 0 and 2, while
// snow alone takes just the third. Slot 2's filters are also written by BeginSpecialStates, so the
// later of the two calls decides them.
void MdlMat::ApplyWaterSnowSamplers(tl_uint32 i, tl_uint32 first, tl_uint32 second, tl_uint32 third,
                                    TLHG::HGDrawContext* context) const {
  const MtdParam* p = Param(*this, i);
  if (!p) return;
  const bool water = p->IsParamFound(kMtdReflectBand);
  const bool snow = p->IsParamFound(kMtdSnowColor);
  if (water) {
    for (tl_uint32 s : {1u, 0u}) {
      context->SetSamplerState(s, kMinFilter, 3);
      context->SetSamplerState(s, kMagFilter, 3);
      context->SetSamplerState(s, kMipFilter, 2);
      context->SetSamplerState(s, kMaxMipLevel, 0);
      context->SetSamplerState(s, kAddressU, 2);
      context->SetSamplerState(s, kAddressV, 2);
    }
    context->SetTexture(first, 1);
    context->SetTexture(second, 0);
    for (tl_uint32 s = 0; s < kSamplerSlots; ++s) {
      context->SetSamplerState(s, kMaxAnisotropy, static_cast<tl_uint32>(gAnisotropy[6][s]));
    }
  }
  // Comes after the water block, so a material with both parameters ends up with the snow row in
  // all slots.
  if (snow) {
    for (tl_uint32 s = 0; s < kSamplerSlots; ++s) {
      context->SetSamplerState(s, kMaxAnisotropy, static_cast<tl_uint32>(gAnisotropy[7][s]));
    }
  }
  if (water || snow) {
    context->SetSamplerState(2, kMinFilter, 1);
    context->SetSamplerState(2, kMagFilter, 1);
    context->SetSamplerState(2, kMipFilter, 1);
    context->SetSamplerState(2, kMaxMipLevel, 0);
    context->SetSamplerState(2, kAddressU, 1);
    context->SetSamplerState(2, kAddressV, 1);
    context->SetSamplerState(2, kAddressW, 1);
    context->SetTexture(third, 2);
  }
}

// Without a param the handle is 0, and it is still bound and returned, so the caller can tell that
// no set was found.
tl_uint32 MdlMat::SetShaderSet(tl_uint32 i, ZarnDrawContext* context, tl_int32 variant, tl_int32 pointLights,
                               tl_uint8 option0, tl_uint8 option1, bool idsDiffer, bool dynamic, bool split) const {
  const MtdParam* p = Param(*this, i);
  // option0 wins over option1: (1, 1) gives 2, (0, 1) gives 1 and (0, 0) gives 0.
  const tl_int32 tableVariant = option0 ? 2 : (option1 ? 1 : 0);
  const tl_uint32 handle =
      p ? SelectMaterialShaderSet(pointLights, tableVariant, dynamic ? 1 : 0, idsDiffer, variant, p) : 0;
  context->BindShaderSetWithEdge(handle, split ? 1u : 0u);
  return handle;
}

// Picks from a two-by-two table, alpha test first and dynamic second; point lights and variants
// play no part.
tl_uint32 MdlMat::SetShaderSetSimple(tl_uint32 i, ZarnDrawContext* context, bool dynamic, bool alphaTested,
                                     bool split) const {
  const MtdParam* p = Param(*this, i);
  const tl_uint32 handle = p ? GetMaterialShaderSet2x2(alphaTested ? 1 : 0, dynamic ? 1 : 0, p) : 0;
  context->BindShaderSetWithEdge(handle, split ? 1u : 0u);
  return handle;
}

// Only the dynamic flag chooses here, between the two sets of a pair.
tl_uint32 MdlMat::SetShaderSetVelocity(tl_uint32 i, ZarnDrawContext* context, bool dynamic, bool split) const {
  const MtdParam* p = Param(*this, i);
  const tl_uint32 handle = p ? GetMaterialShaderSetPair(dynamic ? 1 : 0, p) : 0;
  context->BindShaderSetWithEdge(handle, split ? 1u : 0u);
  return handle;
}

}  // namespace NS_ZARN

namespace NS_ZARN {

// Adds one label per class with one tweaker per slot below it. Each tweaker gets the address of
// its table cell, so it works on the values that the binds read.
void MdlMat::AddAnisotropyDebugMenu(DbgMenuNode* node) {
  if (!node) return;
  static const tl_wchar* const kClasses[kSamplerClasses] = {u"Default", u"Map",   u"Obj",  u"Chr",  u"Sfx",
                                                            u"Menu",    u"Water", u"Snow", u"Depth"};
  static const tl_wchar* const kSlots[kSamplerSlots] = {
      u"Dif_0", u"Spc_0", u"Bmp_0",    u"Dif_1",    u"Spc_1",    u"Bmp_1",    u"Lit", u"Sdw",
      u"Env",   u"Gst_0", u"Gst_1", u"EnvDif_0", u"EnvSpc_0", u"EnvDif_1", u"EnvSpc_1", u"None"};
  static const tl_wchar* const kSfxSlots[kSamplerSlots] = {
      u"Diffuse", u"Normal",  u"Depth/FB", u"Reflect", u"Not Use", u"Not Use", u"Not Use", u"Not Use",
      u"Not Use", u"Not Use", u"Not Use",  u"Not Use", u"Not Use", u"Not Use", u"Not Use", u"None"};
  for (tl_uint32 c = 0; c < kSamplerClasses; ++c) {
    DbgMenuNode* child = AddDbgMenuStaticLabelNode(node, kClasses[c]);
    if (!child) return;
    for (tl_uint32 s = 0; s < kSamplerSlots; ++s) {
      const tl_wchar* name = (c == 4 ? kSfxSlots : kSlots)[s];
      tl_wchar label[48] = u"【%02d】<";
      tl_uint32 n = 0;
      while (label[n]) ++n;
      // The bound keeps one element free for the terminator. The prefix takes 7 of the 48, so a
      // name could run to 40 characters before being cut.
      for (tl_uint32 k = 0; name[k] && n + 1 < 48; ++k) label[n++] = name[k];
      label[n] = 0;
      DbgMenuAddOwned(child, new DbgMenuTweaker<tl_int32>(&gAnisotropy[c][s], label, 1, 16, 1, 0, 1.0f));
    }
  }
}

}  // namespace NS_ZARN
