// The menu system: the root of the menu framework. It keeps the registry of open dialogs
// by name (update and draw order, back to front), the loaded layouts with reference
// counts, the menu machines (one global machine per registered project key and one per
// dialog), the opens and closes that wait for the end of the frame, the focused dialog,
// the script registers and the pad record the input queries read.
//
// The game's sequence: construct, SetTextureCallback, Initialize (null); AddStateMachine
// and StartStateMachine for its menu script; every frame SetInputPad, Update and
// DrawDialogs; at the end Terminate and delete. Main thread only; no locks.
#pragma once

#include <map>

#include "ApplicationLibrary/EzMenu/CMenuResourceFactory.h"
#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"
#include "ApplicationLibrary/EzMenu/EzMenuRegisterSet.h"
#include "ApplicationLibrary/VaRerez/VaRerezDebugger.h"
#include "ApplicationLibrary/VaRerez/VaRerezInterfaces.h"
#include "ApplicationLibrary/VaRerez/VaRerezProjectImage.h"
#include "ClassLibrary/Core/Kernel/Heap/TLSmallObjectAllocator.h"

namespace VaRerez::detail {
class VaRerezMachineImpl;
}

namespace EzMenu {

// The active pad's state as the game hands it over each frame (not owned): button n is
// bit n mod 32 of word n / 32; one float per analog input.
struct EzMenuInputPad {
  const tl_uint32* buttons = nullptr;
  tl_uint32 buttonWordCount = 0;
  const float* analogs = nullptr;
  tl_uint32 analogCount = 0;
};

typedef TLKR::TLSmallObjectAllocator<TLKR::TLSingleThreadingPolicy> EzMenuObjectAllocator;

namespace detail {

class EzMenuSystemImpl;
class EzMenuStateDebugger;

class EzMenuStateDebuggerHost {
 public:
  EzMenuStateDebuggerHost() {}
  // Deletes the debugger.
  virtual ~EzMenuStateDebuggerHost();
  EzMenuStateDebuggerHost(const EzMenuStateDebuggerHost&) = delete;
  EzMenuStateDebuggerHost& operator=(const EzMenuStateDebuggerHost&) = delete;

  virtual void OnDebugOutput(const tl_wchar* /*machineName*/, const VaRerez::VaRerezValue& /*a*/,
                             const VaRerez::VaRerezValue& /*b*/, const VaRerez::VaRerezValue& /*c*/,
                             const VaRerez::VaRerezValue& /*d*/) {}
  virtual void OnStateTransition(const tl_wchar* /*machineName*/, tl_int32 /*fromStateId*/,
                                 const tl_wchar* /*fromStateName*/, tl_int32 /*toStateId*/,
                                 const tl_wchar* /*toStateName*/) {}

  EzMenuStateDebugger* GetStateDebugger() const { return debugger_; }

 protected:
  EzMenuStateDebugger* debugger_ = nullptr;
};

// Reports the transitions of the menu machines to the host's OnStateTransition.
class EzMenuStateDebugger : public VaRerez::VaRerezLogDebugger {
 public:
  EzMenuStateDebugger(EzMenuStateDebuggerHost* host, TLKR::TLAllocator* allocator, const tl_wchar* name);
  ~EzMenuStateDebugger() override {}

  void ReportTransition(VaRerez::detail::VaRerezMachineImpl* machine, tl_int32 source, const tl_wchar* sourceName,
                        tl_int32 target, const tl_wchar* targetName) override;
  const tl_wchar* GetName() const;

 private:
  EzMenuStateDebuggerHost* host_;
  VaRerez::VaRerezValue name_;
};

// Answers the menu machines' environment calls: ids from 1000 up go to the system's
// GetValue; the framework's own queries answer through the system.
class EzMenuEnvironment : public VaRerez::VaRerezEnvironment {
 public:
  void SetSystem(EzMenuSystemImpl* system) { system_ = system; }
  VaRerez::VaRerezValue Query(const VaRerez::VaRerezEnvironmentQuery& call, VaRerez::VaRerezMachine* machine) override;

 private:
  EzMenuSystemImpl* system_ = nullptr;
};

// Receives the menu machines' events: ids from 1000 up go to the system's ExecuteCommand.
class EzMenuEventListener : public VaRerez::VaRerezEventListener {
 public:
  void SetSystem(EzMenuSystemImpl* system) { system_ = system; }
  void OnEvent(const VaRerez::detail::VaRerezExternalEventTemp& event, VaRerez::VaRerezMachine* sender) override;

 private:
  EzMenuSystemImpl* system_ = nullptr;
};

struct EzMenuDialogEntry {
  enum : tl_uint32 { kActive = 1, kNested = 2 };
  VaRerez::VaRerezValue name;
  VaRerez::VaRerezValue result;
  EzMenuDialog* dialog = nullptr;
  VaRerez::detail::VaRerezMachineImpl* machine = nullptr;
  DynamicUI::CMenuResourceFactory* layout = nullptr;
  tl_uint32 flags = 0;
};

struct EzMenuLayoutEntry {
  VaRerez::VaRerezValue name;
  DynamicUI::CMenuResourceFactory* factory = nullptr;
  void* userData = nullptr;
  tl_int32 refCount = 0;
};

struct EzMenuMachineEntry {
  tl_int32 key = 0;
  VaRerez::VaRerezProjectImage project;
  VaRerez::detail::VaRerezMachineImpl* machine = nullptr;
  bool owned = false;
};

struct EzMenuOpenRequest {
  VaRerez::VaRerezValue name;
  VaRerez::VaRerezValue dataName;
  tl_int32 mapId = -1;
  VaRerez::VaRerezValue className;
};

struct EzMenuCloseRequest {
  VaRerez::VaRerezValue name;
  VaRerez::VaRerezValue result;
  bool destroy = false;
};

class EzMenuSystemImpl : public EzMenuStateDebuggerHost {
 public:
  // Every container on the heap, which must serve containers.
  explicit EzMenuSystemImpl(TLKR::TLAllocator* heap);
  ~EzMenuSystemImpl() override;

  virtual bool IsStateMachineRunning(tl_int32 key);
  virtual bool IsAnyStateMachineRunning();
  virtual void Update(float dt);
  virtual const tl_wchar* GetText(tl_int32 /*category*/, tl_int32 /*id*/) { return u""; }
  virtual void ReleaseTextures(const tl_uint32* handles, tl_uint32 count, void* context);
  virtual void ReleaseTexture(tl_uint32 /*handle*/) {}
  virtual void OnDialogDestroyed(EzMenuDialog* dialog);
  virtual void Reserved10(void* /*a*/, void* /*b*/) {}
  virtual bool RequestTexture(DynamicUI::CMenuResourceFactory* /*factory*/, const tl_wchar* /*textureName*/) {
    return false;
  }
  virtual bool LoadLayoutData(EzMenuLayoutEntry* entry, const tl_wchar* path);
  virtual bool ReleaseLayoutData(void* data, tl_uint32 size, void* userData);
  virtual void SetPropertyById(tl_int32 /*id*/, VaRerez::VaRerezValue /*value*/) {}
  virtual void SetPropertyByName(const tl_wchar* /*name*/, VaRerez::VaRerezValue /*value*/) {}
  virtual VaRerez::VaRerezValue QueryValueById(tl_int32 /*id*/) { return VaRerez::VaRerezValue(); }
  virtual VaRerez::VaRerezValue QueryValueByName(const tl_wchar* /*name*/) { return VaRerez::VaRerezValue(); }
  // The game's commands and values (ids from 1000 up), colours and allocator.
  virtual void ExecuteCommand(const VaRerez::detail::VaRerezExternalEventTemp& /*event*/,
                              VaRerez::VaRerezMachine* /*machine*/) {}
  virtual VaRerez::VaRerezValue GetValue(const VaRerez::VaRerezEnvironmentQuery& /*query*/,
                                         VaRerez::VaRerezMachine* /*machine*/) {
    return VaRerez::VaRerezValue();
  }
  // Opaque magenta.
  virtual tl_uint32 GetColour(tl_int32 /*id*/) { return 0xFFFF00FFu; }
  virtual TLKR::TLAllocator* GetAllocator();

  // Lifecycle.
  void Initialize(EzMenuObjectAllocator* allocator);
  void Terminate();
  void Clear();
  void SetTextureCallback(void* context, EzMenuTextureReleaseCallback callback) {
    textureContext_ = context;
    textureCallback_ = callback;
  }
  void SetInputPad(const EzMenuInputPad* pad) { inputPad_ = pad; }
  EzMenuObjectAllocator* GetObjectAllocator() const { return objectAllocator_; }
  TLRF::TLRuntimeClass* GetDefaultDialogClass() const { return defaultDialogClass_; }
  void SetDefaultDialogClass(TLRF::TLRuntimeClass* runtimeClass) { defaultDialogClass_ = runtimeClass; }
  void SetBusy() { busy_ = true; }
  bool IsBusy() const { return busy_; }
  bool IsInitialized() const { return initialized_; }
  TLKR::TLAllocator* GetHeap() const { return heap_; }
  // The process-wide object allocator while any system uses it, else null.
  static EzMenuObjectAllocator* GetSharedObjectAllocator();

  // Layouts.
  bool LoadLayout(const tl_wchar* name, const tl_wchar* path, const tl_wchar* textureName);
  DynamicUI::CMenuResourceFactory* SelectLayout(const tl_wchar* name);
  DynamicUI::CMenuResourceFactory* FindLayout(const tl_wchar* name) const;
  DynamicUI::CMenuResourceFactory* GetCurrentLayout() const { return currentLayout_; }
  bool AddLayoutRef(DynamicUI::CMenuResourceFactory* factory);
  bool ReleaseLayoutRef(DynamicUI::CMenuResourceFactory* factory);
  DynamicUI::CMenuResourceFactory* CreateLayoutFactory(EzMenuLayoutEntry* entry, tl_uint8* data, tl_uint32 size,
                                                       DynamicUI::CMenuResourceFactory* factory, void* userData);
  bool SetLayoutKeyedValue(const tl_wchar* layoutName, tl_int32 key, tl_uint32 a, tl_uint32 b);
  bool TakeLayoutKeyedValue(const tl_wchar* layoutName, tl_int32 key, tl_uint32& a, tl_uint32& b);
  void SetLayoutTextureCount(DynamicUI::CMenuResourceFactory* factory, tl_uint32 count, void* owner);
  void SetLayoutTextureAt(DynamicUI::CMenuResourceFactory* factory, tl_uint32 index, tl_uint32 texture);
  void ReleaseLayoutTextures(DynamicUI::CMenuResourceFactory* factory);
  tl_uint32 GetLayoutCount() const { return static_cast<tl_uint32>(layouts_.size()); }

  // Machines.
  void AddStateMachine(const VaRerez::VaRerezProjectImage& project, const tl_wchar* name, tl_int32 key, bool owned,
                       const char* debugTag);
  bool StartStateMachine(tl_int32 mapId, tl_int32 key);
  VaRerez::VaRerezProjectImage GetMenuProject() const;

  // Dialog registry.
  void OpenDialog(const tl_wchar* name, const tl_wchar* dataName, tl_int32 mapId, const tl_wchar* className);
  void CloseDialog(const tl_wchar* name, const VaRerez::VaRerezValue& result, bool destroy);
  EzMenuDialog* FindDialog(const tl_wchar* name) const;
  EzMenuDialogEntry* FindDialogEntry(const tl_wchar* name) const;
  EzMenuDialogEntry* RegisterDialogEntry(const tl_wchar* name, DynamicUI::CMenuResourceFactory* layout);
  bool RegisterNestedDialog(EzMenuDialog* dialog, const tl_wchar* name, DynamicUI::CMenuResourceFactory* layout);
  bool RegisterDlgObjNestedDialog(const tl_wchar* dialogName, const tl_wchar* objName, const tl_wchar* newName);
  // Depth first through the objects' nested dialogs: the object whose nested dialog was
  // built from the record dataName, belongs to no entry yet and (with a non-empty
  // objName) has that name; null when none.
  EzMenuDlgObj* FindNestedDialogObj(EzMenuDialog* dialog, const tl_wchar* objName, const tl_wchar* dataName) const;
  void CreateNestedDialog(const tl_wchar* dialogName, const tl_wchar* objName, const tl_wchar* dataName,
                          const tl_wchar* newName, const tl_wchar* className);
  void CreateNestedDialogInDialog(const tl_wchar* dialogName, const tl_wchar* dataName, const tl_wchar* newName,
                                  const tl_wchar* className) {
    CreateNestedDialog(dialogName, u"", dataName, newName, className);
  }
  void DetachDialog(EzMenuDialog* dialog);
  tl_int32 CountOpenDialogs() const;
  EzMenuDialog* GetDialogAt(tl_int32 n) const;
  bool IsClosePending(const tl_wchar* name) const;
  bool IsOpenPending(const tl_wchar* name) const;
  void BringDialogToFront(const tl_wchar* name);
  void SendDialogToBack(const tl_wchar* name);
  void DrawDialogs(EzMenuDrawContext* dc);
  bool IsInUpdatingDialog(EzMenuDialog* dialog) const;
  tl_uint32 GetEntryCount() const { return static_cast<tl_uint32>(dialogs_.size()); }
  // The n-th registry entry in update order, or null.
  EzMenuDialogEntry* GetEntryAt(tl_uint32 n) const { return n < dialogs_.size() ? dialogs_[n] : nullptr; }

  // Focus and input.
  void SetFocusedEntry(EzMenuDialogEntry* entry);
  void ClearFocusIf(EzMenuDialogEntry* entry);
  void FocusDialog(const tl_wchar* name, bool show);
  VaRerez::VaRerezValue QueryInputButton(const tl_wchar* name, tl_int32 bit) const;
  VaRerez::VaRerezValue QueryInputAnalog(const tl_wchar* name, tl_int32 index) const;
  VaRerez::VaRerezValue QueryDialogFocused(const tl_wchar* name) const;
  VaRerez::VaRerezValue GetFocusedDialogName() const;
  VaRerez::VaRerezValue GetMachineDialogName(VaRerez::VaRerezMachine* machine) const;

  // Registers.
  void SetNamedRegister(const tl_wchar* name, VaRerez::VaRerezValue value) { registers_.SetNamed(name, value); }
  void SetNumberedRegister(tl_int32 key, VaRerez::VaRerezValue value) { registers_.SetNumbered(key, value); }
  VaRerez::VaRerezValue GetNamedRegister(const tl_wchar* name) const { return registers_.GetNamed(name); }
  VaRerez::VaRerezValue GetNumberedRegister(tl_int32 key) const { return registers_.GetNumbered(key); }

  // Operations on a named dialog; nothing (or the integer 0) when it has no dialog.
  void ShowDialog(const tl_wchar* name, bool visible);
  void ActivateDialog(const tl_wchar* name, bool active);
  void SendDialogEvent(const tl_wchar* name, tl_int32 id, const VaRerez::VaRerezValue& value);
  void SendDialogEvent2(const tl_wchar* name, tl_int32 id, const VaRerez::VaRerezValue& value1,
                        const VaRerez::VaRerezValue& value2);
  void SetDialogRectFromDialog(const tl_wchar* nameA, const tl_wchar* nameB);
  VaRerez::VaRerezValue QueryDialogOpen(const tl_wchar* name) const;
  VaRerez::VaRerezValue QueryDialogVisible(const tl_wchar* name) const;
  VaRerez::VaRerezValue GetDialogResult(const tl_wchar* name) const;

  // Operations on a named object of a named dialog; nothing (or the integer 0) when either
  // is missing. Textures and classes come from the layout the dialog was built from.
  void ShowDlgObj(const tl_wchar* name, const tl_wchar* objName, bool visible);
  void SetDlgObjText(const tl_wchar* name, const tl_wchar* objName, const tl_wchar* text);
  void SetDlgObjTexture(const tl_wchar* name, const tl_wchar* objName, const tl_wchar* textureName);
  void CopyDlgObjImage(const tl_wchar* nameA, const tl_wchar* objA, const tl_wchar* nameB, const tl_wchar* objB);
  void FocusDlgObj(const tl_wchar* name, const tl_wchar* objName);
  void SetDlgObjProperty(const tl_wchar* name, const tl_wchar* objName, tl_int32 id,
                         const VaRerez::VaRerezValue& value);
  void SetDlgObjClass(const tl_wchar* name, const tl_wchar* objName, const tl_wchar* className);
  void CopyDlgObjRect(const tl_wchar* name, const tl_wchar* objA, const tl_wchar* objB);
  void SetDialogRectFromDlgObj(const tl_wchar* nameA, const tl_wchar* nameB, const tl_wchar* objB);
  VaRerez::VaRerezValue QueryFocusedDlgObjIs(const tl_wchar* name, const tl_wchar* objName) const;
  VaRerez::VaRerezValue GetFocusedDlgObjName(const tl_wchar* name) const;
  VaRerez::VaRerezValue QueryDlgObjVisible(const tl_wchar* name, const tl_wchar* objName) const;
  VaRerez::VaRerezValue QueryDlgObjExists(const tl_wchar* name, const tl_wchar* objName) const;
  VaRerez::VaRerezValue QueryDlgObjFlag0(const tl_wchar* name, const tl_wchar* objName) const;
  VaRerez::VaRerezValue QueryDlgObjShown(const tl_wchar* name, const tl_wchar* objName) const;
  VaRerez::VaRerezValue QueryDlgObjShapeAnimating(const tl_wchar* name, const tl_wchar* objName) const;
  VaRerez::VaRerezValue QueryDialogShapeAnimating(const tl_wchar* name) const;
  VaRerez::VaRerezValue QueryDialogAnimationPlaying(const tl_wchar* name, tl_int32 slot) const;

  // Animations by name from the layout of the dialog's entry: a layout animation on the
  // dialog or an object as a shape host, or a layout scene in a scene slot of the dialog.
  // A positive speed starts at the beginning, a negative one at the end running
  // backwards; a speed of 0 or a slot outside 0 to 7 starts nothing.
  enum class SceneMode { kPlain, kBlocking, kLooped };
  void PlayDialogShapeAnimation(const tl_wchar* name, const tl_wchar* animation, float speed, tl_int32 slot);
  void PlayDlgObjShapeAnimation(const tl_wchar* name, const tl_wchar* objName, const tl_wchar* animation, float speed,
                                tl_int32 slot);
  void PlayDialogAnimation(const tl_wchar* name, const tl_wchar* scene, float speed, tl_int32 slot,
                           SceneMode mode = SceneMode::kPlain);

  // The state debugger: attached to the project when the settings ask for one.
  void AttachStateDebugger(const VaRerez::VaRerezProjectImage& project, TLKR::TLAllocator* heap,
                           const tl_wchar* name, bool force);

  const VaRerez::VaRerezValue& GetEmptyName() const { return emptyName_; }
  EzMenuEnvironment* GetEnvironment() { return &environment_; }
  EzMenuEventListener* GetEventListener() { return &eventListener_; }

 private:
  struct NameKey {
    const tl_wchar* text;
    tl_uint32 length;
  };
  struct NameLess {
    bool operator()(const NameKey& a, const NameKey& b) const;
  };
  typedef std::pair<const NameKey, EzMenuDialogEntry*> IndexPair;
  typedef std::map<NameKey, EzMenuDialogEntry*, NameLess, TLKR::TLStdAllocator<IndexPair>> DialogIndex;

  struct PendingRequest {
    EzMenuCloseRequest* close;
    EzMenuOpenRequest* open;
  };

  bool HoldsDialog(const EzMenuDialog* dialog) const;
  // An instance of the class made on the system heap when the class is a dialog class;
  // null otherwise (an instance of another class is destroyed).
  EzMenuDialog* MakeDialog(TLRF::TLRuntimeClass* runtimeClass);
  EzMenuLayoutEntry* FindLayoutEntry(DynamicUI::CMenuResourceFactory* factory) const;
  void UnloadLayout(EzMenuLayoutEntry* entry);
  void BindMachine(VaRerez::detail::VaRerezMachineImpl* machine);
  void ResetMachineEntry(EzMenuMachineEntry* entry);
  EzMenuDialog* DialogOf(const tl_wchar* name) const;
  bool NameMatchesInput(const tl_wchar* name) const;
  void DestroyPending(PendingRequest& request);
  VaRerez::VaRerezValue MakeName(const tl_wchar* text) const;

  bool initialized_ = false;
  bool busy_ = false;
  TLKR::TLAllocator* heap_;
  TLUT::TLVector<EzMenuLayoutEntry*> layouts_;
  TLUT::TLVector<EzMenuDialogEntry*> dialogs_;
  DialogIndex dialogIndex_;
  TLUT::TLVector<EzMenuMachineEntry*> machines_;
  TLUT::TLVector<PendingRequest> pending_;
  EzMenuDialogEntry* focused_ = nullptr;
  EzMenuSystemRegisterSet registers_;
  const EzMenuInputPad* inputPad_ = nullptr;
  VaRerez::VaRerezValue emptyName_;
  DynamicUI::CMenuResourceFactory* currentLayout_ = nullptr;
  EzMenuEnvironment environment_;
  EzMenuEventListener eventListener_;
  TLRF::TLRuntimeClass* defaultDialogClass_ = nullptr;
  EzMenuTextureReleaseCallback textureCallback_ = nullptr;
  void* textureContext_ = nullptr;
  EzMenuObjectAllocator* objectAllocator_ = nullptr;
  EzMenuDialog* updatingDialog_ = nullptr;
};

}  // namespace detail

class EzMenuSystem : public detail::EzMenuSystemImpl {
 public:
  explicit EzMenuSystem(TLKR::TLAllocator* heap) : EzMenuSystemImpl(heap) {}
};

}  // namespace EzMenu
