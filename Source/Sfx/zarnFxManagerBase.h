// The game's effects manager: the HG effects manager over the game's adapter, entity
// factory and effect collector factory, with the "QFX MAN" debug page and the effect-id
// labels. The effect spawning layer makes one at start-up, owns it and steps it every
// frame; right after making it, it makes the force-manager proxy through it.
//
// Main thread only.
#pragma once

#include <map>

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "Source/Sfx/ZarnFxAdapter.h"

namespace ZE4VA {
class FXHGForceManagerProxy;
}

namespace NS_ZARN {

class DbgMenuItemNode;
class DbgMenuNode;
class DbgMenuStaticLabelNode;
class EzDraw;
class QfxEffectHandle;

// The values the debug page edits while the spawning layer does not exist yet; the
// spawning layer binds its own when it comes.
struct ZarnFxDebugValues {
  tl_float32 systemStress = 0.0f;
  bool debugWind = false;
  tl_float32 wind[3] = {0.0f, 0.0f, 0.0f};
  bool debugRegion = false;
  tl_uint32 region = 0;
};
ZarnFxDebugValues& ZarnFxStandByDebugValues();

// The 17 handles of the game renderer the adapter's set-up record carries (0 where the
// renderer has none); the program installs the renderer's, else they are 0.
typedef void (*ZarnFxRendererEntries)(tl_uint32 out[17]);
void ZarnFxSetRendererEntries(ZarnFxRendererEntries entries);

class zarnFxManagerBase : public ZE4VA::FXHGManagerBase {
 public:
  // Builds the debug page under the root (none: no page).
  explicit zarnFxManagerBase(DbgMenuNode* debugRoot);
  ~zarnFxManagerBase() override;

  // The base initialisation, then the base collector factory replaced by the game's
  // (collector mask 0x7000000).
  void Initialize(TLKR::TLAllocator* heap, TLHG::HGSystem* system, tl_uint32 value1, tl_uint32 value2,
                  tl_uint32 value3) override;
  // The adapter's pre-update hook, the step, then the labels when effect ids are shown.
  void Update(tl_float32 frameTime) override;
  // The frame's start (the base's trim) and the adapter's deferred releases.
  void BeginFrame() override;
  void Finalize() override;

  // An effect at a placement or a 3x4 transform (its uniform scale applied through the
  // handle); the handle is empty when none was made.
  void CreateAtPlacement(QfxEffectHandle* handle, tl_int32 effectId, const QFX::FXPosDir& placement);
  void CreateAtMatrix(QfxEffectHandle* handle, tl_int32 effectId, const Mtx34& transform);

  // The eleven lines of the budget groups' load figures.
  void PrintLoadInfo(void (*line)(void* context, const char* text), void* context);
  // "Sfx %d" at each effect's root instance through the drawer.
  void DrawEffectIdLabels(EzDraw* drawer);
  void SetLabelDrawer(EzDraw* drawer) { labelDrawer_ = drawer; }

  // The force-manager proxy over the HG system, on the heap; made the library's force
  // manager. Null when the heap gives nothing.
  ZE4VA::FXHGForceManagerProxy* CreateForceManagerProxy(TLHG::HGSystem* system, TLKR::TLAllocator* heap);

  ZarnFxAdapterBase* GetGameAdapter() const { return static_cast<ZarnFxAdapterBase*>(GetAdapter()); }
  const FxAdapterInitParams& GetInitParams() const { return params_; }
  // Reads the renderer's entries into words 6 to 24 again and hands the record to the
  // adapter's graphics resources (for a manager set up before the renderer's shader sets
  // were made), keeping the textures given to them since; nothing before InitializeAdapter.
  void RefreshRendererEntries();
  DbgMenuStaticLabelNode* GetDebugRoot() const { return debugRoot_; }
  bool& ShowEffectIds() { return showIds_; }

 protected:
  ZE4VA::FXHGEntityFactory* CreateEntityFactory(TLKR::TLAllocator* heap, TLHG::HGSystem* system) override;
  ZE4VA::FXHGAdapterBase* CreateAdapter(TLKR::TLAllocator* heap) override;
  void InitializeAdapter(TLKR::TLAllocator* heap, tl_uint32 value1, tl_uint32 value2, tl_uint32 value3) override;
  QFX::FXManager* CreateFxManager(TLKR::TLAllocator* heap) override;
  bool IsGameManager() const override { return true; }

 private:
  void BuildDebugMenu(DbgMenuNode* root);

  DbgMenuStaticLabelNode* debugRoot_ = nullptr;
  bool showIds_ = false;
  TLKR::TLAllocator* heap_ = nullptr;
  TLHG::HGSystem* system_ = nullptr;
  // Words 6 to 24 from the renderer's entries.
  void CopyRendererEntries();
  FxAdapterInitParams params_;
  EzDraw* labelDrawer_ = nullptr;
};

}  // namespace NS_ZARN
