/*
 * Fits the HG effects manager with the game's own adapter, entity factory and collector factory,
 * and adds effect creation through handles, a debug page and on-screen labels. Set-up fills the
 * word record params_, partly from a renderer callback shared by the whole program; the record is
 * kept so that the renderer's words can be read again and handed over later. The debug page edits
 * the shared stand-by values and this object's label flag in place, so both must outlive the page.
 * At shutdown the effects go before the base is finalized.
 */
#include "Source/Sfx/zarnFxManagerBase.h"

#include <cstdio>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstanceBudget.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGForceManagerProxy.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Sfx/QfxEffectHandle.h"
#include "Source/Sfx/ZarnFxEntityFactory.h"

namespace NS_ZARN {

namespace {

// While this is null, the renderer's words in the set-up record are written as 0.
ZarnFxRendererEntries g_rendererEntries = nullptr;

// The load-information entry: its text is the eleven lines of PrintLoadInfo.
void DrawLoadInfo(zarnFxManagerBase* manager, DbgMenuDraw& draw, tl_int32) {
  // PrintLoadInfo takes a plain function pointer, so the lambda captures nothing and receives the
  // draw object as its context.
  manager->PrintLoadInfo(
      [](void* context, const char* text) {
        tl_wchar wide[160];
        // At most 159 bytes are taken, which leaves room for the terminator; a longer line is cut,
        // and the closing newline is dropped.
        tl_int32 n = 0;
        // The line's bytes as they are (its digits and punctuation are what the page shows).
        for (const char* at = text; *at && *at != '\n' && n < 159; ++at) wide[n++] = static_cast<tl_uint8>(*at);
        wide[n] = 0;
        static_cast<DbgMenuDraw*>(context)->PrintLine(wide);
      },
      &draw);
}

}  // namespace

ZarnFxDebugValues& ZarnFxStandByDebugValues() {
  // Made at the first call and kept until the program ends, so the menu items can hold pointers to
  // its fields.
  static ZarnFxDebugValues values;
  return values;
}

void ZarnFxSetRendererEntries(ZarnFxRendererEntries entries) { g_rendererEntries = entries; }

zarnFxManagerBase::zarnFxManagerBase(DbgMenuNode* debugRoot) { BuildDebugMenu(debugRoot); }

// The page's items point at this object and its showIds_, so they have to go with it. Without a
// root, debugRoot_ is still null here.
zarnFxManagerBase::~zarnFxManagerBase() { DbgMenuRemoveOwned(debugRoot_); }

void zarnFxManagerBase::BuildDebugMenu(DbgMenuNode* root) {
  showIds_ = false;
  if (!root) return;
  debugRoot_ = AddDbgMenuStaticLabelNode(root, u"QFX MAN");
  if (!debugRoot_) return;
  ZarnFxDebugValues& v = ZarnFxStandByDebugValues();
  if (DbgMenuStaticLabelNode* info = AddDbgMenuStaticLabelNode(debugRoot_, u"パーティクル情報")) {
    AddDbgMenuCallbackItem<zarnFxManagerBase>(info, this, nullptr, nullptr, -1);
  }
  DbgMenuAddOwned(debugRoot_, new DbgMenuTweaker_Bool<15>(u"パーティクルID表示 %s", &showIds_, 1));
  if (DbgMenuStaticLabelNode* load = AddDbgMenuStaticLabelNode(debugRoot_, u"負荷管理情報")) {
    AddDbgMenuTweaker<tl_float32>(load, &v.systemStress, u"システムストレス:%0.2f", 0.0f, 1.0f, 0.02f, 0, 1.0f);
    AddDbgMenuCallbackItem<zarnFxManagerBase>(load, this, nullptr, &DrawLoadInfo, -1);
  }
  if (DbgMenuStaticLabelNode* wind = AddDbgMenuStaticLabelNode(debugRoot_, u"風")) {
    DbgMenuAddOwned(wind, new DbgMenuTweaker_Bool<15>(u"デバッグ風を有効にするか:%s", &v.debugWind, 1));
    AddDbgMenuTweaker<tl_float32>(wind, &v.wind[0], u"風X軸:%0.1f", -50.0f, 50.0f, 0.2f, 0, 1.0f);
    AddDbgMenuTweaker<tl_float32>(wind, &v.wind[1], u"風Y軸:%0.1f", -50.0f, 50.0f, 0.2f, 0, 1.0f);
    AddDbgMenuTweaker<tl_float32>(wind, &v.wind[2], u"風Z軸:%0.1f", -50.0f, 50.0f, 0.2f, 0, 1.0f);
  }
  if (DbgMenuStaticLabelNode* region = AddDbgMenuStaticLabelNode(debugRoot_, u"リージョン")) {
    DbgMenuAddOwned(region, new DbgMenuTweaker_Bool<3>(u"デバッグリージョンを有効にするか:%s", &v.debugRegion, 1));
    AddDbgMenuTweaker<tl_uint32>(region, &v.region, u"リージョン:%d", 0u, 10u, 1u, 0, 1.0f);
  }
}

ZE4VA::FXHGEntityFactory* zarnFxManagerBase::CreateEntityFactory(TLKR::TLAllocator* heap, TLHG::HGSystem* system) {
  return new (4, heap) ZarnFxEntityFactory(system);
}

ZE4VA::FXHGAdapterBase* zarnFxManagerBase::CreateAdapter(TLKR::TLAllocator* heap) {
  heap_ = heap;
  return new (16, heap) ZarnFxAdapterBase;
}

QFX::FXManager* zarnFxManagerBase::CreateFxManager(TLKR::TLAllocator* heap) { return new (16, heap) QFX::FXManager; }

// The record's order differs from the callback's: entries 0-1 go to words 6-7, 2-7 to words 10-15,
// 8 to word 16, 16 to word 17, 9-14 to words 18-23 and 15 to word 24. Words 8 and 9 are left
// alone. Entry 16 therefore comes before entry 9 in the record.
void zarnFxManagerBase::CopyRendererEntries() {
  tl_uint32 renderer[17] = {};
  if (g_rendererEntries) g_rendererEntries(renderer);
  tl_uint32* w = params_.words;
  w[6] = renderer[0];
  w[7] = renderer[1];
  for (int i = 0; i < 6; ++i) w[10 + i] = renderer[2 + i];
  w[16] = renderer[8];
  w[17] = renderer[16];
  for (int i = 0; i < 6; ++i) w[18 + i] = renderer[9 + i];
  w[24] = renderer[15];
}

void zarnFxManagerBase::RefreshRendererEntries() {
  ZarnFxAdapterBase* adapter = GetGameAdapter();
  // An adapter without a system has not been set up yet; InitializeAdapter will copy the entries
  // itself when it runs.
  if (!adapter || !adapter->GetSystem()) return;
  CopyRendererEntries();
  // The textures given since set-up stay.
  ZarnFxGraphicsResourceManager* resources = adapter->GetGraphicsResources();
  // These have to be read before Initialize and set again after it, so that whatever it does to
  // the three textures is undone.
  const tl_uint32 second = resources->GetSecondTexture(), third = resources->GetThirdTexture();
  const tl_uint32 depth = resources->GetDepthTexture();
  resources->Initialize(adapter->GetSystem(), params_.words);
  resources->SetSecondTexture(second);
  resources->SetThirdTexture(third);
  resources->SetDepthTexture(depth);
}

void zarnFxManagerBase::InitializeAdapter(TLKR::TLAllocator* heap, tl_uint32 value1, tl_uint32 value2,
                                          tl_uint32 value3) {
  // Starts from a fresh record, so nothing of an earlier set-up remains and the words not written
  // below keep their defaults.
  params_ = FxAdapterInitParams();
  tl_uint32* w = params_.words;
  w[0] = 7500;
  w[1] = GetFirstScene();
  w[2] = GetSecondScene();
  w[3] = value1;
  w[4] = value2;
  w[5] = value3;
  CopyRendererEntries();
  w[29] = 0x4000000;
  if (ZarnFxAdapterBase* adapter = GetGameAdapter()) {
    adapter->Initialize(heap, GetHGSystem(), GetEntityFactory(), &params_);
  }
}

void zarnFxManagerBase::Initialize(TLKR::TLAllocator* heap, TLHG::HGSystem* system, tl_uint32 value1,
                                   tl_uint32 value2, tl_uint32 value3) {
  system_ = system;
  ZE4VA::FXHGManagerBase::Initialize(heap, system, value1, value2, value3);
  if (!system) return;
  // A collector factory left by the base is released through the writer before its handle is
  // overwritten; afterwards the handle would be lost. 0 stands for none.
  if (GetCollectorFactory()) {
    TLHG::HGCommandWriter::ReleaseEntity(system->GetWriter(), GetCollectorFactory());
    SetCollectorFactory(0);
  }
  // Only a helper for making the entity: it ends with this function, while the handle it returns
  // is kept by the manager.
  ZarnFxEntityFactory factory(system);
  SetCollectorFactory(factory.CreateCollectorFactoryEntity());
}

void zarnFxManagerBase::BeginFrame() {
  ZE4VA::FXHGManagerBase::BeginFrame();
  if (ZarnFxAdapterBase* adapter = GetGameAdapter()) adapter->OnFrameSubmitted();
}

void zarnFxManagerBase::Finalize() {
  ZarnFxAdapterBase* adapter = GetGameAdapter();
  // Every instance goes first; the two empty frames of the base's Finalize then let the
  // graphics thread finish with what they named.
  DeleteAllEffects();
  // Comes after the deletion, so that releases put off by the deleted instances are included.
  if (adapter) adapter->ReleaseDeferred();
  ZE4VA::FXHGManagerBase::Finalize();
}

void zarnFxManagerBase::Update(tl_float32 frameTime) {
  ZE4VA::FXHGManagerBase::Update(frameTime);
  // Drawn after the step, so the labels use the positions of this update.
  if (showIds_) DrawEffectIdLabels(labelDrawer_);
}

void zarnFxManagerBase::CreateAtPlacement(QfxEffectHandle* handle, tl_int32 effectId, const QFX::FXPosDir& placement) {
  // Without a handle the effect is still created, but the caller gets nothing to reach it by.
  QFX::FXInstance* made = Create(effectId, placement, nullptr, 0, 0, 0);
  if (handle) handle->Bind(GetFxManager(), made);
}

void zarnFxManagerBase::CreateAtMatrix(QfxEffectHandle* handle, tl_int32 effectId, const Mtx34& transform) {
  tl_float32 scale = 0.0f;
  QFX::FXInstance* made = CreateScaled(effectId, transform, nullptr, 0, 0, 0, &scale);
  QfxEffectHandle own;
  // The scale is applied through a handle, so a local one stands in when the caller passes none.
  // When nothing was made, the handle is bound to null and no scale is set.
  QfxEffectHandle* h = handle ? handle : &own;
  h->Bind(GetFxManager(), made);
  if (made) h->SetUniformScale(scale);
}

void zarnFxManagerBase::PrintLoadInfo(void (*line)(void* context, const char* text), void* context) {
  QFX::FXManager* manager = GetFxManager();
  for (tl_int32 i = 0; i <= 10; ++i) {
    // These values are printed as they stand when there is no manager: eleven lines, each with
    // group -1 and zero counts.
    QFX::FXInstanceBudgetStats s = {-1, 0.0f, 0, 0, 0, 0};
    if (manager) manager->GetGroupStatistics(i, &s);
    // The emission and long-lived shares in double: count x 100 never wraps.
    const double emitted = s.requests ? static_cast<double>(s.admitted) * 100.0 / s.requests : 0.0;
    // The share is taken of hidden and shown together: 30 hidden and 10 shown make 25.0 percent of
    // 40.
    const tl_uint32 sum = s.hidden + s.shown;
    const double lived = sum ? static_cast<double>(s.shown) * 100.0 / sum : 0.0;
    char text[256];
    std::snprintf(text, sizeof(text),
                  "%d：対象%.2f, エミット許可:%.1f%% (%d/%d), 長寿命エフェクト描画許可:%.1f%% (%d/%d)\n",
                  static_cast<int>(s.group), static_cast<double>(s.fraction), emitted, static_cast<int>(s.admitted),
                  static_cast<int>(s.requests), lived, static_cast<int>(s.shown), static_cast<int>(sum));
    // The text is a local buffer overwritten for the next group, so a callback that wants to keep
    // it must copy it.
    if (line) line(context, text);
  }
}

void zarnFxManagerBase::DrawEffectIdLabels(EzDraw* drawer) {
  if (!drawer) return;
  EzDrawState* state = drawer->GetState();
  state->Reset();
  // The value and its dirty bit change together, and only when the state after Reset does not
  // already hold the wanted value.
  if (state->textSize != 28.0f) {
    state->textSize = 28.0f;
    state->dirty |= EzDrawState::kDirtyTextSize;
  }
  if (state->textMode != 2) {
    state->textMode = 2;
    state->dirty |= EzDrawState::kDirtyTextMode;
  }
  QFX::FXManager* manager = GetFxManager();
  if (!manager) return;
  for (QFX::FXInstanceGroup* g = manager->GetFirstRootRecord(); g; g = g->nextRecord) {
    // One label for each group, at its first root; a group without a root is skipped.
    const QFX::FXInstance* root = g->firstRoot;
    if (!root) continue;
    const QFX::FXObjectType* type = root->GetDefinition();
    char narrow[32];
    // A root without a definition is labelled "Sfx -1".
    std::snprintf(narrow, sizeof(narrow), "Sfx %d", type ? static_cast<int>(type->effectId) : -1);
    tl_wchar label[32] = {};
    // The text is plain ASCII, so each character widens unchanged; stopping at 31 keeps the last
    // zero of the array as terminator.
    for (int i = 0; i < 31 && narrow[i]; ++i) label[i] = static_cast<tl_wchar>(narrow[i]);
    const Mtx34& world = root->GetWorldMatrix();
    drawer->DrawText3D(Vec4{world.m[0][3], world.m[1][3], world.m[2][3], 1.0f}, label);
  }
}

ZE4VA::FXHGForceManagerProxy* zarnFxManagerBase::CreateForceManagerProxy(TLHG::HGSystem* system,
                                                                        TLKR::TLAllocator* heap) {
  // Needed only while the proxy makes its entity, so it can live on the stack. The entity is made
  // before the proxy is attached to the system.
  ZE4VA::FXHGEntityFactory factory(system);
  auto* proxy = new (16, heap) ZE4VA::FXHGForceManagerProxy;
  if (!proxy) return nullptr;
  proxy->CreateEntity(&factory);
  proxy->Attach(system);
  return proxy;
}

}  // namespace NS_ZARN
