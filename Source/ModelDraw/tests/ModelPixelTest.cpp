// Drawn pixels of a model draw entity on the OpenGL device (skipped where no GL context
// can be made): a cube written by the FLVER writer, with one "ZARN_Phn_ColDif" material
// from the material writer and a texture from the texture-pack writer, drawn with the
// project's FLVER shaders in a scene pass; a mesh mask hides it; alpha 0.5 in the
// translucent stage blends it over the background. The same cube as the part of an
// assembled model, at a dummy of the body, is drawn where the dummy projects. The whole
// game draw plan of the renderer draws the cube from a block scene into the scene copy.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "Platform/D3D9/D3D9Local.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "Source/Camera/ZarnHgCam.h"
#include "Source/DrawRender/GameRend.h"
#include "Source/DrawRender/RenderTargetMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/ModelDraw/FlverShaders.h"
#include "Source/ModelDraw/ZarnAsmModel.h"
#include "Source/ModelDraw/ZarnAsmModelDrawEntity.h"
#include "Source/ModelDraw/ZarnModelDrawEntity.h"
#include "Source/ModelDraw/tests/ModelDrawTestSupport.h"
#include "Source/Res/Model/FlverResCap.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Shader/MtdMan.h"
#include "tools/flverwrite/FlverWriter.h"
#include "tools/mtdwrite/MtdWriter.h"
#include "tools/tpfwrite/TpfWriter.h"

namespace model_pixel_test {

using namespace modeldrawtest;
using Bytes = std::vector<std::uint8_t>;
using Cmd = NS_ZARN::HGCommandWriter;

constexpr std::uint32_t kTexel = 0xFF80FF40u;     // r 128, g 255, b 64
constexpr std::uint32_t kClear = 0xFF2060A0u;     // r 32, g 96, b 160
constexpr tl_uint32 kOpaqueStage = 8, kOpaqueWord = 0x100u;
constexpr tl_uint32 kTranslucentStage = 24, kTranslucentWord = 0x1000000u;

// A cube of edge 2 about (0, 0, 5): eight corners (x, y, z, u, v), 36 list indices.
GWTools::FlverDescription Cube() {
  GWTools::FlverDescription d;
  GWTools::FlverBone root;
  root.name = u"Root";
  for (int k = 0; k < 3; ++k) {
    root.boxMin[k] = k == 2 ? 4.0f : -1.0f;
    root.boxMax[k] = k == 2 ? 6.0f : 1.0f;
  }
  d.bones.push_back(root);
  d.materials.push_back({u"#3#cube", u"N:\\mtd\\ZARN_Phn_ColDif.mtd", 1, 0});
  d.textures.push_back({u"N:\\tex\\cube_dif.tga", u"g_Diffuse"});
  GWTools::FlverVertexBuffer v;
  v.stride = 20;
  v.count = 8;
  for (int i = 0; i < 8; ++i) {
    const float corner[5] = {(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 6.0f : 4.0f, 0.5f, 0.5f};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(corner);
    v.data.insert(v.data.end(), bytes, bytes + sizeof corner);
  }
  d.vertexBuffers.push_back(v);
  static const std::uint16_t kFaces[36] = {0, 1, 2, 2, 1, 3, 4, 6, 5, 5, 6, 7, 0, 2, 4, 4, 2, 6,
                                           1, 5, 3, 3, 5, 7, 0, 4, 1, 1, 4, 5, 2, 3, 6, 6, 3, 7};
  GWTools::FlverFaceSet f;
  f.indexCount = 36;
  f.indexData.assign(reinterpret_cast<const std::uint8_t*>(kFaces), reinterpret_cast<const std::uint8_t*>(kFaces) + 72);
  d.faceSets.push_back(f);
  GWTools::FlverMesh mesh;
  mesh.boneIndices = {0};
  mesh.faceSets = {0};
  mesh.vertexBuffers = {0};
  d.meshes.push_back(mesh);
  return d;
}

Bytes TexturePack() {
  Bytes png;
  const std::vector<std::uint32_t> pixels(4, kTexel);
  EXPECT_TRUE(D3D9LocalEncodePng(pixels.data(), 2, 2, true, &png));
  GWTools::TpfTexture t;
  t.name = "cube_dif";
  t.image = png;
  Bytes out;
  std::string error;
  EXPECT_TRUE(GWTools::WriteTexturePack(GWTools::TpfOptions(), {t}, &out, &error)) << error;
  return out;
}

class ModelPixelTest : public ModelDrawFixture {
 protected:
  void SetUp() override {
    D3D9LocalSetRenderer(D3D9LocalRenderer::kOpenGl);
    ModelDrawFixture::SetUp();
    D3D9LocalClearRendererSetting();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(MtdMan::Create());
    ASSERT_TRUE(CreateTexMan());
    ASSERT_TRUE(TpfMan::Create());
    Replay();
  }
  void TearDown() override {
    if (model_) FlverModel::Delete(model_);
    if (pack_) TpfMan::GetInstance()->ReleaseTpf(pack_);
    if (material_) MtdMan::GetInstance()->ReleaseResCap(material_);
    Replay();
    TpfMan::Destroy();
    DestroyTexMan();
    MtdMan::Delete();
    Replay();
    ModelDrawFixture::TearDown();
  }
  template <class Shader>
  Shader* FromTokens(Shader* shader, const unsigned int* tokens) {
    EXPECT_TRUE(shader->CreateFromByteCode(tokens));
    return shader;
  }
  // The material, the texture and the cube; the material's shader sets are the FLVER
  // shaders over the FLVER context, for the opaque and the translucent stage.
  // With `given`, that model (owned elsewhere) is the one drawn instead of the cube.
  void Load(FlverModel* given = nullptr) {
    const Bytes mtd = GWTools::MtdFromText(
        "shader ZARN_Phn_ColDif.spx\ndataset\nparam g_BlendMode int s32 0\n"
        "param g_DiffuseMapColor float3 f32 0.5 1 0.25\nparam g_DiffuseMapColorPower float f32 1\n"
        "texmap g_Diffuse 0 0\n");
    material_ = MtdMan::GetInstance()->GetResCap(u"ZARN_Phn_ColDif", mtd.data(), static_cast<tl_uint32>(mtd.size()));
    ASSERT_NE(nullptr, material_);
    const Bytes pack = TexturePack();
    pack_ = TpfMan::GetInstance()->LoadTpf(u"cube", pack.data(), static_cast<tl_uint32>(pack.size()));
    ASSERT_NE(nullptr, pack_);
    Replay();
    FlverModel* model = given;
    if (!model) {
      const Bytes flver = GWTools::WriteFlver(Cube());
      model = model_ = FlverModel::MakeChecked(u"cube", flver.data(), flver.size());
    }
    ASSERT_NE(nullptr, model);
    Replay();
    ASSERT_EQ(1u, model->materials.count);
    ASSERT_NE(nullptr, model->materials.entries[0].param);

    const tl_uint32 vs = Make<HGVertexShaderEntitySeed_TLVertexShader>(
        FromTokens(factory_->CreateVertexShader(device_), kFlverStaticVertexShader));
    const tl_uint32 ps = Make<HGFragmentShaderEntitySeed_TLPixelShader>(
        FromTokens(factory_->CreatePixelShader(device_), kFlverColDifPixelShader));
    TLGR::TLVertexDeclaration* d = factory_->CreateVertexDeclaration(device_);
    const TLGR::TLVertexElement elements[2] = {{0, 0, 2, 0, 0}, {0, 12, 1, 5, 0}};
    ASSERT_TRUE(d->Create(elements, 2));
    const tl_uint32 decl = Make<HGVertexDeclarationEntitySeed>(d);
    const tl_uint32 set = M()->AllocHandle();
    HGShaderSetEntitySeed* seed = W()->CreateSeed<HGShaderSetEntitySeed>(set, man_->GetContext(kShaderContextFlver));
    seed->SetPass(kOpaqueStage, decl, vs, ps, 1.0f);
    seed->SetPass(kTranslucentStage, decl, vs, ps, 1.0f);
    Replay();
    Track(set);
    // The shader step would resolve these from the shader manager's slots.
    auto* param = const_cast<MtdParam*>(model->materials.entries[0].param);
    for (auto& mode : param->ShaderSetTable) {
      for (auto& lights : mode) {
        for (auto& variant : lights) variant[0] = variant[1] = set;
      }
    }
    camera_ = Make<HGCameraEntitySeed>();
    Cmd::SetCameraPerspective(W(), camera_, 1.5707964f, 2.0f, 1.0f, 100.0f);
    Replay();
    ZarnDrawFlags flags = {};
    flags.bytes[0] = 0x02;
    flags.bytes[3] = 0x80;
    entity_ = Make<ZarnModelDrawEntitySeed>(0u, 0xFFFFFFFFu, env_->GetEntityHandle(), flags,
                                            static_cast<const FlverModel*>(model));
  }
  // One stage: clear (unless asked not to), the entity's draw (the model's, unless another
  // is given), the back buffer's pixels.
  void Render(tl_uint32 stage, tl_uint32 word, bool clear = true, TLHG::HGDrawEntity* entity = nullptr) {
    if (clear) D3D()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    ZarnDrawContext* c = Stage(static_cast<tl_int32>(stage), word);
    c->SetCamera(camera_);
    c->BeginStage();
    HGViewportRect viewport;
    c->GetViewportRect(&viewport);
    const RECT scissor = {viewport.left, viewport.top, viewport.right, viewport.bottom};
    D3D()->SetScissorRect(&scissor);
    ASSERT_EQ(S_OK, D3D()->BeginScene());
    (entity ? entity : Get<ZarnModelDrawEntity>(entity_))->Draw(c, 0);
    ASSERT_EQ(S_OK, D3D()->EndScene());
    IDirect3DSurface9* back = nullptr;
    D3D()->GetBackBuffer(0, 0, 0, &back);
    int pitch = 0;
    pixels_.clear();
    EXPECT_TRUE(D3D9LocalPixels(back, &pixels_, &pitch));
    pitch_ = pitch;
    D3DSURFACE_DESC desc = {};
    back->GetDesc(&desc);
    width_ = static_cast<int>(desc.Width);
    height_ = static_cast<int>(desc.Height);
    back->Release();
  }
  std::uint32_t Pixel(int x, int y) const {
    std::uint32_t p = 0;
    std::memcpy(&p, &pixels_[static_cast<size_t>(y * pitch_ + x * 4)], 4);
    return p & 0x00FFFFFFu;
  }
  std::uint32_t Centre() const { return Pixel(width_ / 2, height_ / 2); }
  std::uint32_t Corner() const { return Pixel(1, 1); }
  static bool Near(std::uint32_t a, std::uint32_t b) {
    for (int s = 0; s < 24; s += 8) {
      if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 3) return false;
    }
    return true;
  }

  MtdResCap* material_ = nullptr;
  TpfResCap* pack_ = nullptr;
  FlverModel* model_ = nullptr;
  tl_uint32 camera_ = 0;
  tl_uint32 entity_ = 0;
  std::vector<unsigned char> pixels_;
  int pitch_ = 0, width_ = 0, height_ = 0;
};

TEST_F(ModelPixelTest, TheCubeShowsTexelTimesDiffuseAndAMaskOrHalfAlphaChangeIt) {
  if (!D3D9LocalUsesGl(D3D())) GTEST_SKIP() << "no OpenGL context: " << D3D9LocalGlUnavailableReason();
  Load();
  if (HasFatalFailure()) return;
  // texel (128, 255, 64) x diffuse (0.5, 1, 0.25) = (64, 255, 16).
  const std::uint32_t lit = 0x40FF10u;
  Render(kOpaqueStage, kOpaqueWord);
  EXPECT_TRUE(Near(lit, Centre())) << std::hex << Centre();
  EXPECT_EQ(kClear & 0xFFFFFFu, Corner()) << std::hex << Corner();

  // The material ("#3#") is on bit 3 of the 32-bit mesh mask: masks without it hide the cube.
  Cmd::ModelSetMeshMasks(W(), entity_, 0, 0x4);
  Replay();
  Render(kOpaqueStage, kOpaqueWord);
  EXPECT_EQ(kClear & 0xFFFFFFu, Centre()) << std::hex << Centre();
  Cmd::ModelSetMeshMasks(W(), entity_, 0, 0x8);
  Replay();
  Render(kOpaqueStage, kOpaqueWord);
  EXPECT_TRUE(Near(lit, Centre())) << std::hex << Centre();

  // Half alpha in the translucent stage: the cube is blended over the background. The
  // faces are not culled, so the centre ray crosses two faces, each blended at 0.5:
  // 0.75 of the cube and 0.25 of the background.
  Cmd::ModelSetAlpha(W(), entity_, 0.5f);
  Replay();
  Render(kTranslucentStage, kTranslucentWord);
  const std::uint32_t half = 0x38D734u;  // (0.75 x 64 + 0.25 x 32, ... 255 ... 96, ... 16 ... 160)
  EXPECT_TRUE(Near(half, Centre())) << std::hex << Centre();
  EXPECT_EQ(kClear & 0xFFFFFFu, Corner()) << std::hex << Corner();
}

// A model whose material names a texture no pack provides: once every texture source has
// landed, the model manager's look at its landed models traces one line naming the
// texture and the model, once; a texture whose pack lands after the model but before that
// look is not reported, nor is one provided before. A map piece is looked at when its
// owner says its packs have landed. The cube is drawn all the same, without its texture
// (the texture slot holds the held name's entity, which has none).
TEST_F(ModelPixelTest, AMissingTextureIsReportedOnceItsSourcesLandedAndTheModelDrawsWithoutIt) {
  ASSERT_TRUE(FlverMan::Create());
  static const FlverModelMaker kMaker = {
      [](const tl_wchar* name, const void* bytes, tl_uint32 size) { return FlverModel::MakeChecked(name, bytes, size); },
      &FlverModel::Delete, [](const FlverModel* m, tl_uint32 index) { return m->textures.GetFileTextureName(index); },
      [](const FlverModel* m, const tl_wchar* name, FlverMissingTextureTell tell) {
        return m->ReportMissingTextures(name, tell);
      }};
  FlverMan::SetModelMaker(&kMaker);
  FlverMan* man = FlverMan::GetInstance();
  GWTools::FlverDescription d = Cube();
  // The diffuse slot names the missing texture; the material's range also takes the one
  // provided before (cube_dif, its pack loaded by Load) and the one that lands later.
  d.materials[0].textureCount = 3;
  d.textures = {{u"N:\\tex\\cube_gone.tga", u"g_Diffuse"}, {u"N:\\tex\\cube_late.tga", u"g_Specular"},
                {u"N:\\tex\\cube_dif.tga", u"g_Bumpmap"}};
  const Bytes flver = GWTools::WriteFlver(d);
  // The material first, so that the model finds its definition.
  const Bytes mtd = GWTools::MtdFromText("shader ZARN_Phn_ColDif.spx\ndataset\nparam g_BlendMode int s32 0\n"
                                         "texmap g_Diffuse 0 0\n");
  MtdResCap* early = MtdMan::GetInstance()->GetResCap(u"ZARN_Phn_ColDif", mtd.data(), static_cast<tl_uint32>(mtd.size()));
  const Bytes provided = TexturePack();
  TpfResCap* before = TpfMan::GetInstance()->LoadTpf(u"before", provided.data(), static_cast<tl_uint32>(provided.size()));
  FlverResCap* capsule = man->LoadFlver(u"c4321", flver.data(), static_cast<tl_uint32>(flver.size()));
  ASSERT_NE(nullptr, capsule);
  ASSERT_NE(nullptr, capsule->GetModel());
  EXPECT_EQ(1u, man->GetUncheckedCount());
  Bytes png;
  const std::vector<std::uint32_t> pixels(4, kTexel);
  ASSERT_TRUE(D3D9LocalEncodePng(pixels.data(), 2, 2, true, &png));
  GWTools::TpfTexture late;
  late.name = "cube_late";
  late.image = png;
  Bytes latePack;
  std::string error;
  ASSERT_TRUE(GWTools::WriteTexturePack(GWTools::TpfOptions(), {late}, &latePack, &error)) << error;
  TpfResCap* after = TpfMan::GetInstance()->LoadTpf(u"after", latePack.data(), static_cast<tl_uint32>(latePack.size()));
  Replay();

  testing::internal::CaptureStderr();
  const tl_uint32 reported = man->CheckLandedTextures();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(1u, reported);
  EXPECT_NE(std::string::npos, said.find("c4321")) << said;
  EXPECT_NE(std::string::npos, said.find("cube_gone")) << said;
  EXPECT_EQ(std::string::npos, said.find("cube_late")) << said;
  EXPECT_EQ(std::string::npos, said.find("cube_dif")) << said;
  EXPECT_EQ(1, static_cast<int>(std::count(said.begin(), said.end(), '\n'))) << said;
  EXPECT_EQ(0u, man->GetUncheckedCount());
  // Once: a second look says nothing.
  testing::internal::CaptureStderr();
  EXPECT_EQ(0u, man->CheckLandedTextures());
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  // A map piece takes its packs through its owner's residency: the look at the landed
  // models leaves it to its owner, who tells when its packs have landed.
  FlverResCap* piece = man->LoadFlver(u"m1234B0A10", flver.data(), static_cast<tl_uint32>(flver.size()));
  ASSERT_NE(nullptr, piece);
  EXPECT_TRUE(piece->AreTexturesCheckedByOwner());
  EXPECT_EQ(0u, man->CheckLandedTextures());
  EXPECT_FALSE(piece->AreTexturesChecked());
  testing::internal::CaptureStderr();
  EXPECT_EQ(1u, man->CheckModelTextures(piece));
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, told.find("m1234B0A10")) << told;
  EXPECT_NE(std::string::npos, told.find("cube_gone")) << told;
  EXPECT_EQ(0u, man->CheckModelTextures(piece));
  man->ReleaseFlver(piece);

  if (D3D9LocalUsesGl(D3D())) {
    Load(capsule->GetModel());
    if (!HasFatalFailure()) {
      // Drawn without the texture: the cube covers the centre in a colour of its own.
      Render(kOpaqueStage, kOpaqueWord);
      EXPECT_NE(kClear & 0xFFFFFFu, Centre()) << std::hex << Centre();
      EXPECT_EQ(kClear & 0xFFFFFFu, Corner()) << std::hex << Corner();
    }
  }
  // (The draw entity goes with the fixture, after the model, as the cube's does.)
  man->ReleaseFlver(capsule);
  TpfMan::GetInstance()->ReleaseTpf(after);
  TpfMan::GetInstance()->ReleaseTpf(before);
  MtdMan::GetInstance()->ReleaseResCap(early);
  Replay();
  FlverMan::SetModelMaker(nullptr);
  FlverMan::Destroy();
}

// A body of one bone without meshes and one dummy (id 100) off the view axis.
GWTools::FlverDescription DummyBody() {
  GWTools::FlverDescription d;
  GWTools::FlverBone root;
  root.name = u"Root";
  for (int k = 0; k < 3; ++k) {
    root.boxMin[k] = -1.0f;
    root.boxMax[k] = 1.0f;
  }
  d.bones.push_back(root);
  GWTools::FlverDummy dummy;
  dummy.position[0] = 1.5f;
  dummy.position[1] = 0.5f;
  dummy.id = 100;
  d.dummies.push_back(dummy);
  return d;
}

TEST_F(ModelPixelTest, AnAssembledPartIsDrawnAtItsDummy) {
  if (!D3D9LocalUsesGl(D3D())) GTEST_SKIP() << "no OpenGL context: " << D3D9LocalGlUnavailableReason();
  Load();
  if (HasFatalFailure()) return;
  const Bytes bytes = GWTools::WriteFlver(DummyBody());
  FlverModel* body = FlverModel::MakeChecked(u"body", bytes.data(), bytes.size());
  ASSERT_NE(nullptr, body);
  {
    ZarnDrawFlags flags = {};
    flags.bytes[0] = 0x02;
    flags.bytes[3] = 0x80;
    ZarnAsmModel model(flags, body, 1, &system_);
    ASSERT_NE(0u, model.GetDrawEntity());
    Track(model.GetDrawEntity());
    model.AttachPartToDmyPoly(0, false, model_, 100);
    model.Update(0.0f);
    Replay();
    Mtx34 place;
    ASSERT_TRUE(model.GetPartDmyPolyMatrix34(0, &place));

    Render(kOpaqueStage, kOpaqueWord, true, Get<ZarnAsmModelDrawEntity>(model.GetDrawEntity()));
    // The cube's centre (0, 0, 5) placed at the dummy and projected (90-degree vertical
    // view, aspect 2, looking along +z; screen y grows downwards).
    float centre[3];
    for (int r = 0; r < 3; ++r) centre[r] = place.m[r][2] * 5.0f + place.m[r][3];
    ASSERT_GT(centre[2], 1.0f);
    const float nx = centre[0] / (centre[2] * 2.0f), ny = centre[1] / centre[2];
    ASSERT_GT(nx, 0.1f);  // away from the screen's centre
    const int x = static_cast<int>((nx + 1.0f) * 0.5f * static_cast<float>(width_));
    const int y = static_cast<int>((1.0f - ny) * 0.5f * static_cast<float>(height_));
    const std::uint32_t lit = 0x40FF10u;
    EXPECT_TRUE(Near(lit, Pixel(x, y))) << std::hex << Pixel(x, y);
    EXPECT_EQ(kClear & 0xFFFFFFu, Centre()) << std::hex << Centre();
    EXPECT_EQ(kClear & 0xFFFFFFu, Pixel(width_ - x, y)) << std::hex << Pixel(width_ - x, y);  // not mirrored
  }
  Replay();
  FlverModel::Delete(body);
}

// The renderer's root plan as recorded at construction, after one update: the cube in
// block scene 1 goes through the shadow, reflection and water passes, the depth pre-pass
// and the opaque pass; the scene copy holds it at its projected centre (the view axis)
// over the scene clear (0.25 / colour scale 1.3, alpha 0) everywhere else.
TEST_F(ModelPixelTest, TheRenderersRootPlanDrawsABlockScenesModelIntoTheSceneCopy) {
  if (!D3D9LocalUsesGl(D3D())) GTEST_SKIP() << "no OpenGL context: " << D3D9LocalGlUnavailableReason();
  Load();
  if (HasFatalFailure()) return;
  // The renderer over the render targets, taken down however the test ends.
  using Self = std::remove_pointer_t<decltype(this)>;
  struct Renderer {
    explicit Renderer(Self* t) : test(t) {
      SetCameraHGSystem(&t->system_);
      DrawEnvMan::SetColorScale(1.3f);
      // The OpenGL device draws no 2-sample surface: the manager takes the plain set.
      targets = new RenderTargetManImp(&t->system_);
      RenderTargetManImp::SetInstance(targets);
      GameRend::SetFallbackDrawContextFactory(
          t->Make<ZarnDrawContextFactoryEntitySeed>(t->env_->GetEntityHandle()));
      rend = new GameRend();
      t->Replay();
    }
    ~Renderer() {
      delete rend;
      test->Replay();
      delete targets;
      RenderTargetManImp::SetInstance(nullptr);
      GameRend::SetFallbackDrawContextFactory(0);
      SetCameraHGSystem(nullptr);
      test->Replay();
    }
    Self* test;
    RenderTargetManImp* targets = nullptr;
    GameRend* rend = nullptr;
  } r(this);
  EXPECT_TRUE(r.targets->IsNoMsaaState());
  EXPECT_EQ(0u, r.targets->Get(RenderTargetManImp::kMsaaColor1));
  EXPECT_EQ(0u, r.targets->Get(RenderTargetManImp::kMsaaResolveTexture));
  Cmd::PushCmd56(W(), r.rend->GetBlockScene(0), entity_);
  ZarnPersCam view;
  const float aspect = static_cast<float>(RenderTargetManImp::kWidth) / RenderTargetManImp::kHeight;
  view.SetPerspective(1.5707964f, aspect, 1.0f, 100.0f);
  view.SetMatrix44(Mtx44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}});
  GameRend::CopyCameras(&view, r.rend, &view);
  GameRend::Update(r.rend, 1.0f / 30.0f);
  Replay();

  Get<TLHG::HGDrawPlanEntity>(r.rend->GetRootPlan())->ExecuteNow(1u << 20);
  auto* copy = Get<TLHG::HGTextureEntity>(r.targets->Get(RenderTargetManImp::kSceneCopyTexture));
  ASSERT_NE(nullptr, copy);
  auto* texture = static_cast<TLGR::TLTexture2D*>(copy->GetTexture());
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(S_OK, texture->GetD3DTexture()->GetSurfaceLevel(0, &surface));
  pixels_.clear();
  EXPECT_TRUE(D3D9LocalPixels(surface, &pixels_, &pitch_));
  surface->Release();
  width_ = static_cast<int>(RenderTargetManImp::kWidth);
  height_ = static_cast<int>(RenderTargetManImp::kHeight);
  const std::uint32_t lit = 0x40FF10u, clear = 0x313131u;
  EXPECT_TRUE(Near(lit, Centre())) << std::hex << Centre();
  EXPECT_EQ(clear, Corner()) << std::hex << Corner();
  EXPECT_EQ(clear, Pixel(width_ / 2, height_ / 8)) << std::hex << Pixel(width_ / 2, height_ / 8);
  Cmd::PushCmd57(W(), r.rend->GetBlockScene(0), entity_);
}

}  // namespace model_pixel_test
