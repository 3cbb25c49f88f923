/*
 * Keeps the one material manager alive and feeds the debug menu with a page of process-wide
 * override switches and a page of editable parameters per opened material. Create makes the
 * manager and hangs its nodes under the debug root; GetResCap files capsules, and loading one
 * makes its MtdParam add an entry under the manager's node. Deciding on that entry builds the page
 * from the parameters found in the material. The menu items point straight into the switches and
 * the MtdParam, so they must be removed before what they edit, which sets the order of teardown.
 */
#include "Source/Shader/MtdMan.h"

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(MtdResCap, "MtdResCap");
TL_RUNTIME_BASE_CLASS(MtdResCap, ResCap);

namespace {

// The menu edits a plain copy that is loaded from the switch before each update and
// stored back after it; the copy is a base so that it exists before the editor reads it.
struct IntCopy {
  tl_int32 copy;
};

// A list box over an atomic switch. The base list box edits through a plain tl_int32 pointer and
// cannot be handed the atomic itself, so Update wraps each edit in a load and a store.
class SwitchListBox : private IntCopy, public DbgMenuListBox<tl_int32> {
 public:
  SwitchListBox(const tl_wchar* label, std::atomic<tl_int32>* target, const DbgMenuListEntry* entries,
                tl_int32 count)
      : IntCopy{target->load(std::memory_order_relaxed)},
        DbgMenuListBox<tl_int32>(label, &copy, entries, count),
        switch_(target) {}
  void Update(const DbgMenuInput& input, tl_uint32 unused) override {
    // Reloading first lets the menu show a value that other code stored since the last update.
    copy = switch_->load(std::memory_order_relaxed);
    DbgMenuListBox<tl_int32>::Update(input, unused);
    // The store happens whether or not the user changed anything, so a value written by another
    // thread between the load and this line would be overwritten with the copy.
    switch_->store(copy, std::memory_order_relaxed);
  }

 private:
  std::atomic<tl_int32>* switch_;
};

struct BoolCopy {
  bool copy;
};

// The same load, edit and store cycle as SwitchListBox, for an on/off switch.
class SwitchBool : private BoolCopy, public DbgMenuTweaker_Bool<0> {
 public:
  SwitchBool(const tl_wchar* label, std::atomic<bool>* target)
      : BoolCopy{target->load(std::memory_order_relaxed)}, DbgMenuTweaker_Bool<0>(label, &copy, 1), switch_(target) {}
  void Update(const DbgMenuInput& input, tl_uint32 unused) override {
    copy = switch_->load(std::memory_order_relaxed);
    DbgMenuTweaker_Bool<0>::Update(input, unused);
    switch_->store(copy, std::memory_order_relaxed);
  }

 private:
  std::atomic<bool>* switch_;
};

// The value picked here replaces the mode in SelectMaterialShaderSet; -1 leaves the requested mode
// alone. The values are not contiguous: no entry has 5, so a list position must not be taken for a
// mode.
const DbgMenuListEntry kShaderModes[] = {
    {u"DEFAULT", -1}, {u"Normal", 0},    {u"Ghost", 1},           {u"HemDir3", 2},     {u"HemEnv", 3},
    {u"HemEnvLerp", 4}, {u"DbgNormal", 6}, {u"DbgNormalErrCheck", 7}, {u"DbgPointNum", 8},
};
const DbgMenuListEntry kMapModes[] = {{u"DEFAULT", -1}, {u"ALL BLACK", 0}, {u"ALL WHITE", 1}};
const DbgMenuListEntry kLightMapModes[] = {{u"DEFAULT", -1}, {u"ALL OFF", 0}, {u"ALL ON", 1}};
// SelectMaterialShaderSet uses this value as a ceiling, not as a fixed count: with 2 chosen, a
// request for 4 point lights drops to 2 and a request for 1 stays at 1.
const DbgMenuListEntry kPointLightModes[] = {
    {u"DEFAULT", -1},     {u"MAX 0 Point", 0}, {u"MAX 1 Point", 1},
    {u"MAX 2 Point", 2}, {u"MAX 3 Point", 3}, {u"MAX 4 Point", 4},
};

// N is deduced from the table, so the entry count passed on cannot disagree with the array. The
// tables have static storage because the list box may read them long after this returns.
template <tl_int32 N>
void AddList(DbgMenuNode* node, const tl_wchar* label, std::atomic<tl_int32>* target,
             const DbgMenuListEntry (&entries)[N]) {
  DbgMenuAddOwned(node, new SwitchListBox(label, target, entries, N));
}

}  // namespace

bool MtdMan::Create(DbgMenuNode* debugRoot) {
  // A second call keeps the existing manager and ignores its debugRoot, so the debug nodes have to
  // be asked for in the call that makes the instance.
  if (GetInstance()) return true;
  if (!CreateInstance(kBuckets)) return false;
  GetInstance()->BuildDebugNodes(debugRoot);
  return true;
}

void MtdMan::Delete() { DestroyInstance(); }

// The table still exists here because base members are destroyed after this body, so the filed
// capsules can be walked. Their destructors call RemoveDebugNode too, but by then the parent node
// would be gone.
MtdMan::~MtdMan() {
  // Materials still filed lose their debug entries before the page that owns them goes.
  table_.ForEach([](ResCap* c) { static_cast<MtdResCap*>(c)->GetParam().RemoveDebugNode(); });
  // The option node is a child of dbgNode_, so its pointer is just dropped and the removal of the
  // parent covers it.
  dbgOptionNode_ = nullptr;
  DbgMenuRemoveOwned(dbgNode_);
}

void MtdMan::BuildDebugNodes(DbgMenuNode* root) {
  // Without a root both node pointers stay null, and MtdParam::AddDebugEntry takes the null
  // dbgNode_ as the sign to add no material entries.
  if (!root) return;
  dbgNode_ = AddDbgMenuStaticLabelNode(root, u"MTD MAN");
  dbgOptionNode_ = AddDbgMenuStaticLabelNode(dbgNode_, u"Option");
  // If the option node could not be made, the switches are left out but dbgNode_ stays, so
  // materials can still hang their entries under it.
  if (!dbgOptionNode_) return;
  DbgMenuNode* o = dbgOptionNode_;
  // The label asks whether the LOD reflection test is enabled.
  DbgMenuAddOwned(o, new SwitchBool(u"【%s】<LOD反射テストが有効か", &LodReflectTestEnabled));
  AddList(o, u"【%s】<ForceShaderChangeMode", &ForceShaderChangeMode, kShaderModes);
  AddList(o, u"【%s】<ForceDiffuseMapChangeMode", &ForceDiffuseMapChangeMode, kMapModes);
  AddList(o, u"【%s】<ForceSpecularMapChangeMode", &ForceSpecularMapChangeMode, kMapModes);
  AddList(o, u"【%s】<ForceLightMapChangeMode", &ForceLightMapChangeMode, kLightMapModes);
  AddList(o, u"【%s】<ForcePointLightTypeChangeMode", &ForcePointLightTypeChangeMode, kPointLightModes);
  // The label says that GI_EnvLight is applied to characters.
  DbgMenuAddOwned(o, new SwitchBool(u"【%s】<EnableChr_GIEnvLight -　キャラにGI_EnvLight適用", &EnableChrGIEnvLight));
}

MtdResCap* MtdMan::GetResCap(const tl_wchar* name, const void* data, tl_uint32 size) {
  // The loader passes the capsule's own name, not the caller's: MtdParam keeps the pointer in
  // ResName without copying the text, and the capsule's string lives as long as the material. The
  // result of LoadFromMemory is dropped, so a refused image still yields a capsule.
  return LoadCap(name, [&](MtdResCap* c) { c->GetParam().LoadFromMemory(data, size, c->GetName()); });
}

void MtdMan::ReleaseResCap(MtdResCap* capsule) {
  if (capsule) ReleaseCap(capsule);
}

// ---- the debug page of one material

namespace {

// The entries from 0x20 up repeat the first ten in the same order with 0x20 added: Water is 3 and
// its LS counterpart is 0x23. The Japanese words give the same meanings as the English ones in
// brackets, starting with opaque, alpha cutout and translucent.
const DbgMenuListEntry kBlendModes[] = {
    {u"不透明(Normal)", 0},           {u"α抜き(TexEdge)", 1},          {u"半透明(Blend)", 2},
    {u"水面(Water)", 3},              {u"加算(Add)", 4},               {u"減算(Sub)", 5},
    {u"乗算(Mul)", 6},                {u"乗算加算(AddMul)", 7},        {u"乗算減算(SubMul)", 8},
    {u"水波紋(WaterWave)", 9},        {u"LS用_不透明(Normal)", 0x20},   {u"LS用_α抜き(TexEdge)", 0x21},
    {u"LS用_半透明(Blend)", 0x22},    {u"LS用_水面(Water)", 0x23},      {u"LS用_加算(Add)", 0x24},
    {u"LS用_減算(Sub)", 0x25},        {u"LS用_乗算(Mul)", 0x26},        {u"LS用_乗算加算(AddMul)", 0x27},
    {u"LS用_乗算減算(SubMul)", 0x28}, {u"LS用_水波紋(WaterWave)", 0x29},
};
// There is no entry for 2 because MtdParam::ReadParams turns a 2 from the file into 1. The labels
// read none, character and environment.
const DbgMenuListEntry kLightingTypes[] = {
    {u"なし(None)", 0}, {u"キャラ(Hem＋DirDifSpcx3)", 1}, {u"環境(Hem＋EnvDifSpc)", 3}};
// The labels read disabled, enabled and alpha cutout.
const DbgMenuListEntry kDepthWriteModes[] = {{u"無効", 0}, {u"有効", 1}, {u"α抜き", 2}};

// The limits and the step are in the units of the stored value, while scale affects the printed
// number. A multiplier of 0.5 with scale 100 therefore reads 50.
void Float(DbgMenuNode* page, tl_float32* value, const tl_wchar* label, tl_float32 lo, tl_float32 hi,
           tl_float32 step, tl_float32 scale = 1.0f) {
  AddDbgMenuTweaker<tl_float32>(page, value, label, lo, hi, step, 0, scale);
}

void Colour(DbgMenuNode* page, tl_float32* rgba, const tl_wchar* const* labels, tl_int32 count) {
  // Channels are stored as 0 to 1 but shown as 0 to 255: one step of 1/255 times the scale 255
  // moves the printed number by exactly 1. The caller must supply at least count labels and count
  // floats.
  for (tl_int32 i = 0; i < count; ++i) Float(page, &rgba[i], labels[i], 0.0f, 1.0f, 1.0f / 255.0f, 255.0f);
}

template <tl_int32 N>
void List(DbgMenuNode* page, const tl_wchar* label, tl_int32* value, const DbgMenuListEntry (&entries)[N]) {
  // Unlike the switches, material fields are plain integers, so the list box edits the field
  // directly and needs no copy.
  DbgMenuAddOwned(page, new DbgMenuListBox<tl_int32>(label, value, entries, N));
}

// One parameter stands for a whole group: if it was found, the related fields are shown too, even
// those the file lacks, which then start from their defaults. If it is missing, its companions
// stay hidden even when present. The items keep pointers into p, so the page must not outlive it.
void FillPage(MtdParam& p, DbgMenuNode* page) {
  auto has = [&](tl_uint32 index) { return p.IsParamFound(index); };
  if (has(kMtdBlendMode)) List(page, u"【%s】<BlendMode", &p.BlendMode, kBlendModes);
  if (has(kMtdLightingType)) List(page, u"【%s】<LightingType", &p.LightingType, kLightingTypes);
  if (has(kMtdDiffuseMapColor)) {
    // The label arrays are local, but they hold pointers to string literals, which stay valid
    // after the page is built.
    const tl_wchar* const labels[] = {u"R【%0.0f】<DiffuseMapColor", u"G【%0.0f】<DiffuseMapColor",
                                      u"B【%0.0f】<DiffuseMapColor"};
    Colour(page, p.DiffuseMapColor, labels, 3);
    Float(page, &p.DiffuseMapColorPower, u"Mul【%0.0f】<DiffuseMapColor", 0.0f, 10.0f, 0.01f, 100.0f);
  }
  // SpecularPower belongs to the colour group when there is a specular colour and otherwise gets a
  // slider of its own, so it is not listed twice.
  if (has(kMtdSpecularMapColor)) {
    const tl_wchar* const labels[] = {u"R【%0.0f】<SpecularMapColor", u"G【%0.0f】<SpecularMapColor",
                                      u"B【%0.0f】<SpecularMapColor"};
    Colour(page, p.SpecularMapColor, labels, 3);
    Float(page, &p.SpecularMapColorPower, u"Mul【%0.0f】<SpecularMapColor", 0.0f, 10.0f, 0.01f, 100.0f);
    Float(page, &p.SpecularPower, u"【%0.3f】<SpecularPower", 0.0f, 100.0f, 0.01f);
    AddDbgMenuTweaker<tl_int32>(page, &p.EnvSpcSlotNo, u"【%d】<EnvSpcSlotNo", 0, 3, 1, 0, 1.0f);
  } else if (has(kMtdSpecularPower)) {
    Float(page, &p.SpecularPower, u"【%0.3f】<SpecularPower", 0.0f, 100.0f, 0.01f);
  }
  // Both the water and the snow group use these labels, so a material with both shows two sets of
  // tile sliders with the same text.
  const tl_wchar* const tileScale[] = {u"Texture【%0.4f】<TileScale_0", u"Texture【%0.4f】<TileScale_1",
                                       u"Texture【%0.4f】<TileScale_2"};
  const tl_wchar* const tileBlend[] = {u"【%0.3f】<TileBlend_0", u"【%0.3f】<TileBlend_1", u"【%0.3f】<TileBlend_2"};
  if (has(kMtdReflectBand)) {
    Float(page, &p.ReflectBand, u"【%0.3f】<ReflectBand", 0.0f, 2.0f, 0.001f);
    Float(page, &p.RefractBand, u"【%0.3f】<RefractBand", 0.0f, 2.0f, 0.001f);
    Float(page, &p.WaterWaveHeight, u"【%0.3f】<WaterWaveHeight", 0.0f, 10.0f, 0.001f);
    const tl_wchar* const water[] = {u"R【%0.0f】<WaterColor", u"G【%0.0f】<WaterColor", u"B【%0.0f】<WaterColor",
                                     u"A【%0.0f】<WaterColor"};
    Colour(page, p.WaterColor, water, 4);
    Float(page, &p.FresnelPow, u"【%0.3f】<FresnelPow", 0.0f, 128.0f, 0.01f);
    Float(page, &p.FresnelBias, u"【%0.3f】<FresnelBias", 0.0f, 1.0f, 0.001f);
    Float(page, &p.FresnelScale, u"【%0.3f】<FresnelScale", 0.0f, 1.0f, 0.001f);
    const tl_wchar* const fresnel[] = {u"R【%0.0f】<FresnelColor", u"G【%0.0f】<FresnelColor",
                                       u"B【%0.0f】<FresnelColor"};
    Colour(page, p.FresnelColor, fresnel, 3);
    Float(page, &p.WaterFadeBegin, u"【%0.3f】<WaterFadeBegin", 0.0f, 100.0f, 0.01f);
    for (tl_int32 i = 0; i < 3; ++i) Float(page, &p.TileScale[i], tileScale[i], 0.0f, 10.0f, 0.0001f);
    for (tl_int32 i = 0; i < 3; ++i) Float(page, &p.TileBlend[i], tileBlend[i], 0.0f, 1.0f, 0.001f);
  }
  if (has(kMtdSnowColor)) {
    const tl_wchar* const snow[] = {u"R【%0.0f】<SnowColor", u"G【%0.0f】<SnowColor", u"B【%0.0f】<SnowColor",
                                    u"A【%0.0f】<SnowColor"};
    Colour(page, p.SnowColor, snow, 4);
    Float(page, &p.SnowHeight, u"【%0.3f】<SnowHeight", -100.0f, 100.0f, 0.01f);
    Float(page, &p.SSSDiffuse, u"【%0.3f】<SubSurfaceScattering Diffuse", 0.0f, 10.0f, 0.001f);
    Float(page, &p.SSSPower, u"【%0.3f】<SubSurfaceScattering Power", 0.0f, 10.0f, 0.001f);
    Float(page, &p.ParallaxScale, u"【%0.3f】<Parallax Scale", 0.0f, 1.0f, 0.001f);
    for (tl_int32 i = 0; i < 3; ++i) Float(page, &p.SnowTileScale[i], tileScale[i], 0.0f, 10.0f, 0.0001f);
    for (tl_int32 i = 0; i < 3; ++i) Float(page, &p.SnowTileBlend[i], tileBlend[i], 0.0f, 1.0f, 0.001f);
    Float(page, &p.SnowDetailBumpPower, u"【%0.3f】<DetailBump Power", 0.0f, 10.0f, 0.001f);
    Float(page, &p.SnowDetailBumpTileScale, u"【%.3f】<DetailBump TileScale", 0.0f, 100.0f, 0.001f);
    Float(page, &p.SnowDiffuseBlendTopHeight, u"【%0.3f】<Diffuse Blend Top Height", -100.0f, 100.0f, 0.01f);
    Float(page, &p.SnowDiffuseBlendBottomHeight, u"【%0.3f】<Diffuse Blend Bottom Height", -100.0f, 100.0f, 0.01f);
    Float(page, &p.SnowDiffuseTileScale, u"【%.3f】<Diffuse Tile Scale ", 0.0f, 100.0f, 0.001f);
    Float(page, &p.SnowSpecularBlendTopHeight, u"【%0.3f】<Specular Blend Top Height", -100.0f, 100.0f, 0.01f);
    Float(page, &p.SnowSpecularBlendBottomHeight, u"【%0.3f】<Specular Blend Bottom Height", -100.0f, 100.0f,
          0.01f);
    Float(page, &p.SnowDeltaHeightLimit, u"【%0.3f】<Delta Height Limit", 0.0f, 10.0f, 0.001f);
  }
  if (has(kMtdTexScrollType)) {
    AddDbgMenuTweaker<tl_int32>(page, &p.TexScrollType, u"Type【%d】<TexScrollType", 0, 10, 1, 0, 1.0f);
    // The rows are the three scroll layers and the columns are U and V, matching TexScroll[i][c].
    const tl_wchar* const scroll[3][2] = {{u"U【%0.5f】<TexScroll_0", u"V【%0.5f】<TexScroll_0"},
                                          {u"U【%0.5f】<TexScroll_1", u"V【%0.5f】<TexScroll_1"},
                                          {u"U【%0.5f】<TexScroll_2", u"V【%0.5f】<TexScroll_2"}};
    for (tl_int32 i = 0; i < 3; ++i) {
      for (tl_int32 c = 0; c < 2; ++c) Float(page, &p.TexScroll[i][c], scroll[i][c], -10.0f, 10.0f, 0.00001f);
    }
  }
  if (has(kMtdShadowPowMul)) Float(page, &p.ShadowPowMul, u"Mul【%0.5f】<ShadowPowMul", 0.0f, 10.0f, 0.00001f);
  if (has(kMtdFaceGenType)) {
    AddDbgMenuTweaker<tl_int32>(page, &p.FaceGenType, u"Type【%d】<FaceGenType", 0, 10, 1, 0, 1.0f);
    AddDbgMenuTweaker<tl_int32>(page, &p.UseHairColor, u"Type【%d】<UseHairColor", 0, 1, 1, 0, 1.0f);
  }
  if (has(kMtdGhostEdgeColor)) {
    const tl_wchar* const edge[] = {u"R【%0.0f】<GhostEdgeColor", u"G【%0.0f】<GhostEdgeColor",
                                    u"B【%0.0f】<GhostEdgeColor", u"A【%0.0f】<GhostEdgeColor"};
    const tl_wchar* const tex[] = {u"R【%0.0f】<GhostTexColor", u"G【%0.0f】<GhostTexColor",
                                   u"B【%0.0f】<GhostTexColor", u"A【%0.0f】<GhostTexColor"};
    Colour(page, p.GhostEdgeColor, edge, 4);
    Colour(page, p.GhostTexColor, tex, 4);
    const tl_wchar* const scroll[2][2] = {{u"U【%0.5f】<GhostTexScroll_0", u"V【%0.5f】<GhostTexScroll_0"},
                                          {u"U【%0.5f】<GhostTexScroll_1", u"V【%0.5f】<GhostTexScroll_1"}};
    for (tl_int32 i = 0; i < 2; ++i) {
      for (tl_int32 c = 0; c < 2; ++c) Float(page, &p.GhostTexScroll[i][c], scroll[i][c], -10.0f, 10.0f, 0.00001f);
    }
    // The label means ghost light position offset. Three sliders are enough because the fourth
    // component is kept at zero.
    const tl_wchar* const offset[] = {u"X【%0.3f】<ゴーストライト位置オプセット", u"Y【%0.3f】<ゴーストライト位置オプセット",
                                      u"Z【%0.3f】<ゴーストライト位置オプセット"};
    for (tl_int32 i = 0; i < 3; ++i) Float(page, &p.GhostLightPosOffset[i], offset[i], -10.0f, 10.0f, 0.001f);
    // The two labels mean the distances, in metres, at which the fade starts and ends.
    Float(page, &p.GhostLightFadeStart, u"減衰開始距離[m]【%0.3f】<ゴーストライト", 0.0f, 100.0f, 0.01f);
    Float(page, &p.GhostLightFadeEnd, u"減衰終了距離[m]【%0.3f】<ゴーストライト", 0.0f, 100.0f, 0.01f);
    const tl_wchar* const light[] = {u"R【%0.0f】<ゴーストライト", u"G【%0.0f】<ゴーストライト", u"B【%0.0f】<ゴーストライト"};
    Colour(page, p.GhostLightColor, light, 3);
    // The fourth component is not alpha but the strength of the light, read from its own
    // parameter. It is shown as a percentage, so 1.0 reads 100%.
    Float(page, &p.GhostLightColor[3], u"RGB倍率【%0.0f%%】<ゴーストライト", 0.0f, 10.0f, 0.01f, 100.0f);
  }
  if (has(kMtdGhostOverrideSpecParamEnable)) {
    // This parameter is checked for presence alone and has no stored value, so a plain label is
    // all there is to show.
    AddDbgMenuStaticLabel(page, u"GhostOverrideSpecParamEnable: ゴースト上書きスペキュラパラム有効");
  }
  if (has(kMtdNormal2AlphaMinAngle)) {
    Float(page, &p.Normal2AlphaMinAngle, u"【%0.3f】<Normal2Alpha_MinAngle", 0.0f, 90.0f, 0.01f);
    Float(page, &p.Normal2AlphaMaxAngle, u"【%0.3f】<Normal2Alpha_MaxAngle", 0.0f, 90.0f, 0.01f);
  }
  if (has(kMtdDetailBumpUVScale)) {
    Float(page, &p.DetailBumpUVScale, u"【%0.2f】<DetailBump UVScale", 0.0f, 100.0f, 0.01f);
    Float(page, &p.DetailBumpBumpPower, u"【%0.2f】<DetailBump BumpPower", 0.0f, 10.0f, 0.01f);
  }
  // One text for each index from kMtdIsGhost to kMtdMotionBlurOff, in that order. A flag added
  // inside that range needs its text at the same position, or the loop below shows wrong labels
  // and reads past the array.
  const tl_wchar* const flags[] = {u"IsGhost: ゴーストシェーダ",
                                   u"IsParamOnly: パラメータ専用",
                                   u"IsWaterWaveSfx: 水面波SFX",
                                   u"IsNew: 新シェーダ",
                                   u"IsUnifyTOD_Skin: TODとSKINを両方対応しているSPX",
                                   u"瞳用のシェーダ",
                                   u"モーションブラーOFF"};
  for (tl_uint32 i = kMtdIsGhost; i <= kMtdMotionBlurOff; ++i) {
    if (has(i)) AddDbgMenuStaticLabel(page, flags[i - kMtdIsGhost]);
  }
  // The label means translucent with the back faces hidden.
  if (has(kMtdIsDepthWriteTrans)) List(page, u"【%s】<裏面非表示半透明", &p.IsDepthWriteTrans, kDepthWriteModes);
  // A material that does not name a limit uses 4 but gets no slider for it.
  if (has(kMtdMaxPntLitNum)) {
    AddDbgMenuTweaker<tl_int32>(page, &p.MaxPntLitNum, u"【%d】<Max PointLigth Num", 0, 4, 1, 0, 1.0f);
  }
}

// The label line: "[name](*)".
void DrawMaterialLine(MtdParam* p, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"[%ls](*)", p->ResName ? p->ResName : u"");
}

// Opened by a decide: the page of the material, built once.
DbgMenuItem* OpenMaterialPage(MtdParam* p, const DbgMenuInput& input, tl_int32) {
  // Building waits for the first decide, so materials that are not opened cost no page. With other
  // input this returns the page built earlier, or null.
  if ((input.flags & DbgMenuInput::kDecide) && !p->DbgItem) {
    DbgMenuStaticLabelNode* page = NewDbgMenuStaticLabelNode(p->ResName ? p->ResName : u"");
    if (page) FillPage(*p, page);
    // If the node could not be made, DbgItem stays null and the next decide tries again. A made
    // page belongs to the material, and RemoveDebugNode removes it.
    p->DbgItem = page;
  }
  return p->DbgItem;
}

}  // namespace

// The entry stores this, so the MtdParam must keep its address while the entry exists. Setup
// removes an older entry before calling here; otherwise debugEntry_ would be overwritten and the
// old entry could no longer be removed.
void MtdParam::AddDebugEntry() {
  MtdMan* man = MtdMan::GetInstance();
  DbgMenuItemNode* node = man ? man->GetDbgNode() : nullptr;
  if (!node) return;
  debugEntry_ = DbgMenuAddOwned(node, new DbgMenuEzReplaceCbItem<MtdParam, tl_int32>(this, OpenMaterialPage,
                                                                                      DrawMaterialLine, 0));
}

}  // namespace NS_ZARN
