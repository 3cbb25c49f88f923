// The HG effects manager base: it puts the effects library's manager on top of the HG
// framework. It makes the library manager, the entity factory, the effect collector
// factory entity, two effect scene entities and the adapter through hooks a derived class
// supplies, registers the library's basic action handler last, steps the library each
// frame and is the game's one way to create effect instances. Main thread only; every HG
// change is a command in the frame's stream.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXAdapter.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace TLHG {
class HGSystem;
}
namespace TLKR {
class TLAllocator;
}
namespace QFX {
class FXBasicActionHandler;
class FXInstance;
class FXManager;
class FXParamSet;
struct FXPosDir;
}  // namespace QFX

namespace ZE4VA {

class FXHGEntityFactory;

// What the HG layer asks of its adapter beyond the library's interface; the game's adapter
// answers these.
class FXHGAdapterBase : public QFX::FXAdapter {
 public:
  // The current view matrix (identity until the game sets one).
  virtual const Mtx44& GetViewMatrix() const;
  // Called once by the manager's Finalize before the adapter goes.
  virtual void FinalizeAdapter() {}
  // Called by Update before the library steps.
  virtual void BeforeUpdate() {}
  // The definition of an effect id (null when there is none).
  virtual const void* FindEffectResource(tl_int32 /*effectId*/) { return nullptr; }
  // The scene entity an instance's game draw record names as its parent (0: none).
  virtual tl_uint32 GetParentScene(const QFX::FXInstance* /*instance*/) const { return 0; }
  // How many instances the adapter expects at most (a reservation hint).
  virtual tl_uint32 GetInstanceCountHint() const { return 64; }
};

// The placement of a 3x4 transform (basis in the first three columns, translation in the
// fourth): the columns normalised (a zero column stays zero) as the rotation, the
// translation as the position; the uniform scale is the first column's length.
void FXHGPlacementFromMatrix(const Mtx34& transform, QFX::FXPosDir* placement, tl_float32* scale);

class FXHGManagerBase {
 public:
  FXHGManagerBase() = default;
  FXHGManagerBase(const FXHGManagerBase&) = delete;
  FXHGManagerBase& operator=(const FXHGManagerBase&) = delete;
  // Releases nothing: Finalize must have run.
  virtual ~FXHGManagerBase();

  // Panics before the effects library has started. Then: the HG system, the library
  // manager, the entity factory, the collector factory entity (collectors of bit 24), two
  // scene entities, the adapter and its set-up, the library manager's initialisation
  // (20, 1000, 10, 20) and the basic action handler registered last.
  virtual void Initialize(TLKR::TLAllocator* heap, TLHG::HGSystem* system, tl_uint32 value1, tl_uint32 value2,
                          tl_uint32 value3);
  // Every instance deleted; two frames submitted without a plan so the graphics thread is
  // done with every effect entity; then the library manager, the adapter, the handler,
  // the scenes, the entity factory and the collector factory go; every field cleared.
  virtual void Finalize();
  // The collectors' trim (0x8029) and the library manager's stepped-this-frame flag
  // cleared; the start of every frame.
  virtual void BeginFrame();
  // The adapter's view matrix to the first scene entity (0x8005).
  virtual void UploadView();
  // The adapter's pre-update hook, then the step.
  virtual void Update(tl_float32 frameTime);
  // An instance of the effect at a placement or a transform (no parent instance; the
  // parent entity goes to the adapter's binding); null when the adapter knows no such
  // effect or the library made none. The transform's uniform scale comes back through
  // scale (null: not wanted) for the caller's handle to apply. The two words are kept for
  // the library's set-up, which takes none.
  virtual QFX::FXInstance* Create(tl_int32 effectId, const QFX::FXPosDir& placement, QFX::FXParamSet* options,
                                  tl_uint32 parentEntity, tl_uint32 word1, tl_uint32 word2);
  virtual QFX::FXInstance* CreateScaled(tl_int32 effectId, const Mtx34& transform, QFX::FXParamSet* options,
                                        tl_uint32 parentEntity, tl_uint32 word1, tl_uint32 word2, tl_float32* scale);
  virtual void DeleteAllEffects();
  // Every instance (top level and below) whose game draw record names the entity as its
  // parent scene.
  virtual void DeleteEffectsUnder(tl_uint32 parentEntity);

  QFX::FXManager* GetFxManager() const { return manager_; }
  FXHGAdapterBase* GetAdapter() const { return adapter_; }
  FXHGEntityFactory* GetEntityFactory() const { return factory_; }
  tl_uint32 GetFirstScene() const { return scenes_[0]; }
  tl_uint32 GetSecondScene() const { return scenes_[1]; }
  tl_uint32 GetCollectorFactory() const { return collectorFactory_; }
  QFX::FXBasicActionHandler* GetActionHandler() const { return handler_; }

 protected:
  virtual FXHGEntityFactory* CreateEntityFactory(TLKR::TLAllocator* heap, TLHG::HGSystem* system) = 0;
  virtual FXHGAdapterBase* CreateAdapter(TLKR::TLAllocator* heap) = 0;
  virtual void InitializeAdapter(TLKR::TLAllocator* heap, tl_uint32 value1, tl_uint32 value2, tl_uint32 value3) = 0;
  virtual QFX::FXManager* CreateFxManager(TLKR::TLAllocator* heap) = 0;
  virtual bool IsGameManager() const = 0;
  virtual void StepEffects(tl_float32 frameTime);
  virtual QFX::FXInstance* CreateAtPlacement(tl_int32 effectId, const QFX::FXPosDir& placement,
                                             QFX::FXParamSet* options, tl_uint32 parentEntity, bool loadControl,
                                             tl_uint32 word1, tl_uint32 word2);
  // One frame submitted without a draw plan (Finalize's wait for the graphics thread).
  virtual void SubmitEmptyFrame();
  // A derived manager's own collector factory in place of the base one.
  void SetCollectorFactory(tl_uint32 entity) { collectorFactory_ = entity; }
  TLHG::HGSystem* GetHGSystem() const { return system_; }

 private:
  QFX::FXManager* manager_ = nullptr;
  FXHGAdapterBase* adapter_ = nullptr;
  QFX::FXBasicActionHandler* handler_ = nullptr;
  tl_uint32 scenes_[2] = {0, 0};
  FXHGEntityFactory* factory_ = nullptr;
  tl_uint32 collectorFactory_ = 0;
  TLHG::HGSystem* system_ = nullptr;
};

}  // namespace ZE4VA
