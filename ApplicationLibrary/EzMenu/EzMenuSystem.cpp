#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"

#include <cstring>

#include "ApplicationLibrary/EzMenu/CMenuShape.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutAnimation.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutScene.h"

#include "ApplicationLibrary/VaRerez/VaRerezMachine.h"
#include "ApplicationLibrary/VaRerez/VaRerezManager.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"

namespace EzMenu::detail {

using VaRerez::VaRerezValue;
using VaRerez::detail::VaRerezMachineImpl;
using VaRerez::detail::VaRerezManagerImpl;

namespace {

// The process-wide object allocator of the menu systems and its use count.
EzMenuObjectAllocator* gSharedAllocator = nullptr;
tl_int32 gSharedUses = 0;

tl_uint32 Length(const tl_wchar* text) {
  tl_uint32 n = 0;
  if (text) {
    while (text[n] != 0) ++n;
  }
  return n;
}

const tl_wchar* TextOf(const VaRerezValue& value) {
  return value.IsString() ? value.GetString()->GetText() : u"";
}

tl_uint32 LengthOf(const VaRerezValue& value) { return value.IsString() ? value.GetString()->GetLength() : 0; }

// Same length and the same code units; null counts as the empty text.
bool SameText(const VaRerezValue& value, const tl_wchar* text) {
  const tl_uint32 length = Length(text);
  if (length != LengthOf(value)) return false;
  const tl_wchar* stored = TextOf(value);
  for (tl_uint32 i = 0; i < length; ++i) {
    if (stored[i] != text[i]) return false;
  }
  return true;
}

template <class T>
T* Make(TLKR::TLAllocator* heap) {
  return new (4, heap) T();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Debugger host, debugger, environment and listener.

EzMenuStateDebuggerHost::~EzMenuStateDebuggerHost() { TLDelete(debugger_); }

EzMenuStateDebugger::EzMenuStateDebugger(EzMenuStateDebuggerHost* host, TLKR::TLAllocator* allocator,
                                         const tl_wchar* name)
    : VaRerezLogDebugger(allocator), host_(host), name_(VaRerez::VaRerezMakeStringValue(allocator, name ? name : u"")) {}

void EzMenuStateDebugger::ReportTransition(VaRerez::detail::VaRerezMachineImpl* /*machine*/, tl_int32 source,
                                           const tl_wchar* sourceName, tl_int32 target, const tl_wchar* targetName) {
  if (host_) host_->OnStateTransition(GetName(), source, sourceName, target, targetName);
}

const tl_wchar* EzMenuStateDebugger::GetName() const { return TextOf(name_); }

namespace {

// The arguments of a query or an event, from index 1 on; the count includes the id.
template <class Call>
class Arguments {
 public:
  explicit Arguments(const Call& call) : call_(call) {}
  tl_int32 Count() const { return call_.GetArgumentCount(); }
  VaRerezValue At(tl_int32 i) const { return call_.GetArgument(i); }
  bool IsString(tl_int32 i) const { return At(i).IsString(); }
  bool IsNumber(tl_int32 i) const { return !At(i).IsString(); }
  tl_int32 Int(tl_int32 i) const { return At(i).AsInt(); }
  float Float(tl_int32 i) const { return static_cast<float>(At(i).AsNumber()); }
  bool Flag(tl_int32 i) const { return At(i).AsInt() != 0; }

 private:
  const Call& call_;
};

// Checks a call: the count (the id included) and the types of its arguments, in order:
// 's' a string, 'n' a number (not a string), '*' any.
template <class Call>
bool Fits(const Arguments<Call>& a, const char* types) {
  const tl_int32 n = static_cast<tl_int32>(std::strlen(types));
  if (a.Count() != n + 1) return false;
  for (tl_int32 i = 0; i < n; ++i) {
    if (types[i] == 's' && !a.IsString(i + 1)) return false;
    if (types[i] == 'n' && !a.IsNumber(i + 1)) return false;
  }
  return true;
}

// The text of a string value (it stays alive in the value).
struct Text {
  explicit Text(const VaRerezValue& v) : value(v) {}
  const tl_wchar* operator*() const { return TextOf(value); }
  VaRerezValue value;
};

}  // namespace

VaRerezValue EzMenuEnvironment::Query(const VaRerez::VaRerezEnvironmentQuery& call, VaRerez::VaRerezMachine* machine) {
  if (!system_) return VaRerezValue();
  const tl_int32 id = call.GetFunctionId();
  if (id < 0) return VaRerezValue();
  if (id >= 1000) return system_->GetValue(call, machine);
  // The framework's queries read the arguments of the runtime's call record.
  const auto* impl = dynamic_cast<const VaRerez::VaRerezEnvironmentQueryImpl*>(&call);
  if (!impl) return VaRerezValue();
  const Arguments<VaRerez::VaRerezEnvironmentQueryImpl> a(*impl);
  EzMenuSystemImpl& m = *system_;
  switch (id) {
    case 0:
      return Fits(a, "") ? m.GetMachineDialogName(machine) : VaRerezValue();
    case 1:
      return Fits(a, "") ? m.GetFocusedDialogName() : VaRerezValue();
    case 2:
      return Fits(a, "sn") ? m.QueryInputButton(*Text(a.At(1)), a.Int(2)) : VaRerezValue();
    case 3:
      return Fits(a, "sn") ? m.QueryInputAnalog(*Text(a.At(1)), a.Int(2)) : VaRerezValue();
    case 4:
      return Fits(a, "s") ? m.QueryDialogFocused(*Text(a.At(1))) : VaRerezValue();
    case 5:
      return Fits(a, "s") ? m.QueryDialogOpen(*Text(a.At(1))) : VaRerezValue();
    case 6:
      return Fits(a, "s") ? m.QueryDialogVisible(*Text(a.At(1))) : VaRerezValue();
    case 7:
      return Fits(a, "s") ? m.QueryDialogShapeAnimating(*Text(a.At(1))) : VaRerezValue();
    case 8:
      return Fits(a, "s") ? m.GetDialogResult(*Text(a.At(1))) : VaRerezValue();
    case 9:
      return Fits(a, "s") ? m.QueryDialogAnimationPlaying(*Text(a.At(1)), -1) : VaRerezValue();
    case 10:
      if (!Fits(a, "*")) return VaRerezValue();
      return a.IsString(1) ? m.GetNamedRegister(*Text(a.At(1))) : m.GetNumberedRegister(a.Int(1));
    case 11:
      return Fits(a, "s") ? m.GetFocusedDlgObjName(*Text(a.At(1))) : VaRerezValue();
    case 12:
      return Fits(a, "ss") ? m.QueryFocusedDlgObjIs(*Text(a.At(1)), *Text(a.At(2))) : VaRerezValue();
    case 13:
      return Fits(a, "ss") ? m.QueryDlgObjVisible(*Text(a.At(1)), *Text(a.At(2))) : VaRerezValue();
    case 14:
      return Fits(a, "ss") ? m.QueryDlgObjExists(*Text(a.At(1)), *Text(a.At(2))) : VaRerezValue();
    case 15:
      return Fits(a, "ss") ? m.QueryDlgObjFlag0(*Text(a.At(1)), *Text(a.At(2))) : VaRerezValue();
    case 16:
      return Fits(a, "ss") ? m.QueryDlgObjShown(*Text(a.At(1)), *Text(a.At(2))) : VaRerezValue();
    case 17:
      return Fits(a, "ss") ? m.QueryDlgObjShapeAnimating(*Text(a.At(1)), *Text(a.At(2))) : VaRerezValue();
    case 18:
      if (!Fits(a, "*")) return VaRerezValue();
      return a.IsString(1) ? m.QueryValueByName(*Text(a.At(1))) : m.QueryValueById(a.Int(1));
    default:
      return VaRerezValue();  // ids 19 to 999 have no query
  }
}

void EzMenuEventListener::OnEvent(const VaRerez::detail::VaRerezExternalEventTemp& event,
                                  VaRerez::VaRerezMachine* sender) {
  if (!system_) return;
  const tl_int32 id = event.GetEventId();
  if (id < 0) return;
  if (id >= 1000) {
    system_->ExecuteCommand(event, sender);
    return;
  }
  const Arguments<VaRerez::detail::VaRerezExternalEventTemp> a(event);
  EzMenuSystemImpl& m = *system_;
  using Mode = EzMenuSystemImpl::SceneMode;
  auto T = [&](tl_int32 i) { return Text(a.At(i)); };
  switch (id) {
    case 1:
      if (Fits(a, "ssns")) m.OpenDialog(*T(1), *T(2), a.Int(3), *T(4));
      break;
    case 2:
      if (Fits(a, "sn")) m.FocusDialog(*T(1), a.Flag(2));
      break;
    case 3:
      if (Fits(a, "sn")) m.ShowDialog(*T(1), a.Flag(2));
      break;
    case 4:
      if (Fits(a, "s*n")) m.CloseDialog(*T(1), a.At(2), a.Flag(3));
      break;
    case 5:
      if (Fits(a, "ssn")) m.PlayDialogShapeAnimation(*T(1), *T(2), a.Float(3), 0);
      break;
    case 6:
      if (Fits(a, "ssn")) m.PlayDialogAnimation(*T(1), *T(2), a.Float(3), 0);
      break;
    case 7:
      if (Fits(a, "sn*")) m.SendDialogEvent(*T(1), a.Int(2), a.At(3));
      break;
    case 8:
      if (Fits(a, "ssn")) m.ShowDlgObj(*T(1), *T(2), a.Flag(3));
      break;
    case 9:
      if (Fits(a, "sssn")) m.PlayDlgObjShapeAnimation(*T(1), *T(2), *T(3), a.Float(4), 0);
      break;
    case 10:
      if (Fits(a, "sss")) m.SetDlgObjText(*T(1), *T(2), *T(3));
      break;
    case 11:
      if (Fits(a, "sss")) m.CopyDlgObjRect(*T(1), *T(2), *T(3));
      break;
    case 12:
      if (Fits(a, "ssss")) m.SetDlgObjTexture(*T(1), *T(2), *T(3));
      break;
    case 13:
      if (Fits(a, "ss")) m.FocusDlgObj(*T(1), *T(2));
      break;
    case 14:
      if (Fits(a, "ssn*")) m.SetDlgObjProperty(*T(1), *T(2), a.Int(3), a.At(4));
      break;
    case 15:
      if (Fits(a, "sss")) m.SetDlgObjClass(*T(1), *T(2), *T(3));
      break;
    case 16:
      if (!Fits(a, "**")) break;
      if (a.IsString(1)) {
        m.SetNamedRegister(*T(1), a.At(2));
      } else {
        m.SetNumberedRegister(a.Int(1), a.At(2));
      }
      break;
    case 17:
      if (Fits(a, "s")) m.SelectLayout(*T(1));
      break;
    case 18:
      if (Fits(a, "sss")) m.LoadLayout(*T(1), *T(2), *T(3));
      break;
    case 19:
      if (Fits(a, "sn**")) m.SendDialogEvent2(*T(1), a.Int(2), a.At(3), a.At(4));
      break;
    case 20:
      if (Fits(a, "sn")) m.ActivateDialog(*T(1), a.Flag(2));
      break;
    case 21:
      if (Fits(a, "ssss")) m.CopyDlgObjImage(*T(1), *T(2), *T(3), *T(4));
      break;
    case 22:
      if (Fits(a, "ss")) m.SetDialogRectFromDialog(*T(1), *T(2));
      break;
    case 23:
      if (Fits(a, "sss")) m.SetDialogRectFromDlgObj(*T(1), *T(2), *T(3));
      break;
    case 24:
      if (Fits(a, "sss")) m.RegisterDlgObjNestedDialog(*T(1), *T(2), *T(3));
      break;
    case 25:
      if (!Fits(a, "**")) break;
      if (a.IsString(1)) {
        m.SetPropertyByName(*T(1), a.At(2));
      } else {
        m.SetPropertyById(a.Int(1), a.At(2));
      }
      break;
    case 26:
      if (Fits(a, "ssn")) m.PlayDialogAnimation(*T(1), *T(2), a.Float(3), 0, Mode::kBlocking);
      break;
    case 27:
      if (Fits(a, "ssss")) m.CreateNestedDialogInDialog(*T(1), *T(2), *T(3), *T(4));
      break;
    case 28:
      if (Fits(a, "s")) m.BringDialogToFront(*T(1));
      break;
    case 29:
      if (Fits(a, "sssss")) m.CreateNestedDialog(*T(1), *T(2), *T(3), *T(4), *T(5));
      break;
    case 30:
      if (Fits(a, "ssn")) m.PlayDialogAnimation(*T(1), *T(2), a.Float(3), 0, Mode::kLooped);
      break;
    case 31:
      if (Fits(a, "s")) m.SendDialogToBack(*T(1));
      break;
    case 32:
      if (Fits(a, "ssnn")) m.PlayDialogShapeAnimation(*T(1), *T(2), a.Float(3), a.Int(4));
      break;
    case 33:
      if (Fits(a, "ssnn")) m.PlayDialogAnimation(*T(1), *T(2), a.Float(3), a.Int(4));
      break;
    case 34:
      if (Fits(a, "sssnn")) m.PlayDlgObjShapeAnimation(*T(1), *T(2), *T(3), a.Float(4), a.Int(5));
      break;
    case 35:
      if (Fits(a, "ssnn")) m.PlayDialogAnimation(*T(1), *T(2), a.Float(3), a.Int(4), Mode::kBlocking);
      break;
    case 36:
      if (Fits(a, "ssnn")) m.PlayDialogAnimation(*T(1), *T(2), a.Float(3), a.Int(4), Mode::kLooped);
      break;
    default:
      break;  // 0 and ids 37 to 999 do nothing
  }
}

// ---------------------------------------------------------------------------------------
// Construction and lifecycle.

bool EzMenuSystemImpl::NameLess::operator()(const NameKey& a, const NameKey& b) const {
  const tl_uint32 n = a.length < b.length ? a.length : b.length;
  for (tl_uint32 i = 0; i < n; ++i) {
    if (a.text[i] != b.text[i]) return a.text[i] < b.text[i];
  }
  return a.length < b.length;
}

EzMenuSystemImpl::EzMenuSystemImpl(TLKR::TLAllocator* heap)
    : heap_(heap),
      layouts_(heap),
      dialogs_(heap),
      dialogIndex_(NameLess(), TLKR::TLStdAllocator<IndexPair>(heap)),
      machines_(heap),
      pending_(heap),
      registers_(heap) {
  emptyName_ = VaRerez::VaRerezMakeStringValue(heap, u"");
  Clear();
  environment_.SetSystem(this);
  eventListener_.SetSystem(this);
}

EzMenuSystemImpl::~EzMenuSystemImpl() {
  Clear();
}

TLKR::TLAllocator* EzMenuSystemImpl::GetAllocator() {
  static TLKR::TLAllocator* const heap = TLGetDefaultHeap();
  return heap;
}

EzMenuObjectAllocator* EzMenuSystemImpl::GetSharedObjectAllocator() { return gSharedAllocator; }

void EzMenuSystemImpl::Initialize(EzMenuObjectAllocator* allocator) {
  if (allocator) {
    objectAllocator_ = allocator;
    // A system handed the shared allocator uses it like one that made it: Terminate
    // gives the use back, so it must be counted here.
    if (allocator == gSharedAllocator) ++gSharedUses;
  } else {
    if (!gSharedAllocator) gSharedAllocator = new (8, heap_) EzMenuObjectAllocator(heap_, 20480, 136, 136, 0);
    objectAllocator_ = gSharedAllocator;
    if (gSharedAllocator) ++gSharedUses;
  }
  initialized_ = true;
  busy_ = false;
}

void EzMenuSystemImpl::Terminate() {
  initialized_ = false;
  Clear();
  if (objectAllocator_ && objectAllocator_ == gSharedAllocator) {
    if (--gSharedUses == 0) {
      TLDelete(gSharedAllocator);
      gSharedAllocator = nullptr;
    }
  }
  objectAllocator_ = nullptr;
}

void EzMenuSystemImpl::Clear() {
  dialogIndex_.clear();
  for (EzMenuDialogEntry* entry : dialogs_) {
    EzMenuDialog* dialog = entry->dialog;
    entry->dialog = nullptr;
    if (dialog && !(entry->flags & EzMenuDialogEntry::kNested)) {
      if (entry->layout) {
        entry->layout->DestroyDialog(dialog);
      } else {
        TLDelete(dialog);
      }
    }
    TLDelete(entry->machine);
    entry->machine = nullptr;
  }
  for (EzMenuDialogEntry* entry : dialogs_) TLDelete(entry);
  dialogs_.clear();
  while (!layouts_.empty()) UnloadLayout(layouts_.back());
  for (EzMenuMachineEntry* entry : machines_) {
    ResetMachineEntry(entry);
    TLDelete(entry);
  }
  machines_.clear();
  for (PendingRequest& request : pending_) DestroyPending(request);
  pending_.clear();
  focused_ = nullptr;
  currentLayout_ = nullptr;
  updatingDialog_ = nullptr;
  busy_ = false;
}

VaRerezValue EzMenuSystemImpl::MakeName(const tl_wchar* text) const {
  return VaRerez::VaRerezMakeStringValue(heap_, text ? text : u"");
}

void EzMenuSystemImpl::DestroyPending(PendingRequest& request) {
  TLDelete(request.close);
  TLDelete(request.open);
  request.close = nullptr;
  request.open = nullptr;
}

void EzMenuSystemImpl::ReleaseTextures(const tl_uint32* handles, tl_uint32 count, void* /*context*/) {
  for (tl_uint32 i = 0; i < count; ++i) ReleaseTexture(handles[i]);
}

// ---------------------------------------------------------------------------------------
// Layouts.

DynamicUI::CMenuResourceFactory* EzMenuSystemImpl::FindLayout(const tl_wchar* name) const {
  for (EzMenuLayoutEntry* entry : layouts_) {
    if (SameText(entry->name, name)) return entry->factory;
  }
  return nullptr;
}

EzMenuLayoutEntry* EzMenuSystemImpl::FindLayoutEntry(DynamicUI::CMenuResourceFactory* factory) const {
  if (!factory) return nullptr;
  for (EzMenuLayoutEntry* entry : layouts_) {
    if (entry->factory == factory) return entry;
  }
  return nullptr;
}

DynamicUI::CMenuResourceFactory* EzMenuSystemImpl::SelectLayout(const tl_wchar* name) {
  currentLayout_ = FindLayout(name);
  return currentLayout_;
}

bool EzMenuSystemImpl::LoadLayout(const tl_wchar* name, const tl_wchar* path, const tl_wchar* textureName) {
  for (EzMenuLayoutEntry* entry : layouts_) {
    if (SameText(entry->name, name)) {
      ++entry->refCount;
      return true;
    }
  }
  EzMenuLayoutEntry* entry = Make<EzMenuLayoutEntry>(heap_);
  if (!entry) return false;
  entry->name = MakeName(name);
  entry->refCount = 1;
  if (!LoadLayoutData(entry, path) || !entry->factory) {
    UnloadLayout(entry);
    return false;
  }
  if (Length(textureName) > 0 && Length(entry->factory->GetTexturePackName()) == 0) {
    if (RequestTexture(entry->factory, textureName)) entry->factory->SetTexturePackName(textureName);
  }
  layouts_.push_back(entry);
  if (!currentLayout_) currentLayout_ = entry->factory;
  return true;
}

bool EzMenuSystemImpl::LoadLayoutData(EzMenuLayoutEntry* entry, const tl_wchar* path) {
  if (!entry || !path) return false;
  TLIO::TLFileHandle file(path, TLGetDefaultHeap(), 0, false);
  TLIO::TLFileInputStream in(&file, false);
  if (!in.IsOpen() || !in.Seek(0, 2)) return false;
  const tl_int64 size = in.Tell();
  if (size < 1 || size > 0x7FFFFFFF || !in.Seek(0, 0)) return false;
  const tl_uint32 total = static_cast<tl_uint32>(size);
  tl_uint8* buffer = static_cast<tl_uint8*>(TLAllocate(total, 1, heap_));
  if (!buffer) return false;
  tl_uint32 got = 0;
  while (got < total) {
    const tl_int32 n = in.Read(buffer + got, static_cast<tl_int32>(total - got));
    if (n <= 0) break;
    got += static_cast<tl_uint32>(n);
  }
  // A short read or a block the walk refuses leaves nothing behind.
  if (got != total || !CreateLayoutFactory(entry, buffer, total, nullptr, nullptr)) {
    TLDeallocateToHeap(buffer, heap_);
    return false;
  }
  return true;
}

DynamicUI::CMenuResourceFactory* EzMenuSystemImpl::CreateLayoutFactory(EzMenuLayoutEntry* entry, tl_uint8* data,
                                                                       tl_uint32 size,
                                                                       DynamicUI::CMenuResourceFactory* factory,
                                                                       void* userData) {
  if (!entry) return nullptr;
  if (!factory) {
    factory = new (8, heap_) DynamicUI::CMenuResourceFactory(heap_, this);
    if (!factory) return nullptr;
    if (!factory->Load(data, size)) {
      TLDelete(factory);
      return nullptr;
    }
  }
  factory->SetTextureReleaseCallback(textureCallback_, textureContext_);
  entry->factory = factory;
  entry->userData = userData;
  return factory;
}

bool EzMenuSystemImpl::ReleaseLayoutData(void* data, tl_uint32 /*size*/, void* /*userData*/) {
  TLDeallocate(data);
  return true;
}

void EzMenuSystemImpl::UnloadLayout(EzMenuLayoutEntry* entry) {
  DynamicUI::CMenuResourceFactory* factory = entry->factory;
  if (factory) {
    if (currentLayout_ == factory) currentLayout_ = nullptr;
    if (ReleaseLayoutData(factory->GetBlock(), factory->GetBlockSize(), entry->userData)) TLDelete(factory);
    entry->factory = nullptr;
  }
  for (tl_uint32 i = 0; i < layouts_.size(); ++i) {
    if (layouts_[i] == entry) {
      layouts_.erase(layouts_.begin() + i);
      break;
    }
  }
  TLDelete(entry);
}

bool EzMenuSystemImpl::AddLayoutRef(DynamicUI::CMenuResourceFactory* factory) {
  EzMenuLayoutEntry* entry = FindLayoutEntry(factory);
  if (!entry) return false;
  ++entry->refCount;
  return true;
}

bool EzMenuSystemImpl::ReleaseLayoutRef(DynamicUI::CMenuResourceFactory* factory) {
  EzMenuLayoutEntry* entry = FindLayoutEntry(factory);
  if (!entry) return false;
  if (--entry->refCount < 1) UnloadLayout(entry);
  return true;
}

bool EzMenuSystemImpl::SetLayoutKeyedValue(const tl_wchar* layoutName, tl_int32 key, tl_uint32 a, tl_uint32 b) {
  DynamicUI::CMenuResourceFactory* factory = FindLayout(layoutName);
  if (!factory) return false;
  factory->SetExtraTexture(key, a, b);
  return true;
}

bool EzMenuSystemImpl::TakeLayoutKeyedValue(const tl_wchar* layoutName, tl_int32 key, tl_uint32& a, tl_uint32& b) {
  a = 0;
  b = 0;
  DynamicUI::CMenuResourceFactory* factory = FindLayout(layoutName);
  if (!factory) return false;
  factory->TakeExtraTexture(key, a, b);
  return true;
}

void EzMenuSystemImpl::SetLayoutTextureCount(DynamicUI::CMenuResourceFactory* factory, tl_uint32 count, void* owner) {
  if (!factory) return;
  factory->SetTextureCount(count);
  factory->SetTextureOwner(owner);
}

void EzMenuSystemImpl::SetLayoutTextureAt(DynamicUI::CMenuResourceFactory* factory, tl_uint32 index,
                                          tl_uint32 texture) {
  if (factory) factory->SetTextureHandle(index, texture);
}

void EzMenuSystemImpl::ReleaseLayoutTextures(DynamicUI::CMenuResourceFactory* factory) {
  if (factory) factory->SetTexturesReady();
}

// ---------------------------------------------------------------------------------------
// Machines.

void EzMenuSystemImpl::BindMachine(VaRerezMachineImpl* machine) {
  machine->SetEnvironment(&environment_);
  machine->AddEventListener(&eventListener_);
}

void EzMenuSystemImpl::ResetMachineEntry(EzMenuMachineEntry* entry) {
  TLDelete(entry->machine);
  entry->machine = nullptr;
  // The project forgets this system's debugger: machines made from it later must not
  // attach to a debugger that goes away with the system.
  if (debugger_ && entry->project) {
    VaRerezManagerImpl* manager = VaRerezManagerImpl::GetInstance();
    if (manager->GetProjectDebugger(entry->project) == debugger_) manager->SetProjectDebugger(entry->project, nullptr);
  }
  if (entry->owned && entry->project) VaRerezManagerImpl::ReleaseProject(entry->project);
  entry->project = VaRerez::VaRerezProjectImage();
  entry->owned = false;
}

void EzMenuSystemImpl::AddStateMachine(const VaRerez::VaRerezProjectImage& project, const tl_wchar* name,
                                       tl_int32 key, bool owned, const char* debugTag) {
  EzMenuMachineEntry* entry = nullptr;
  for (EzMenuMachineEntry* e : machines_) {
    if (e->key == key) {
      entry = e;
      break;
    }
  }
  if (entry) {
    ResetMachineEntry(entry);
  } else {
    entry = Make<EzMenuMachineEntry>(heap_);
    if (!entry) return;
    entry->key = key;
    machines_.push_back(entry);
  }
  entry->project = project;
  entry->owned = owned;
  if (key == 0 && (!debugTag || debugTag[0] != 0)) AttachStateDebugger(project, heap_, name, debugTag != nullptr);
}

bool EzMenuSystemImpl::StartStateMachine(tl_int32 mapId, tl_int32 key) {
  for (EzMenuMachineEntry* entry : machines_) {
    if (entry->key != key) continue;
    if (!entry->project || entry->machine) return false;
    VaRerezMachineImpl* machine = VaRerezMachineImpl::CreateMachineForMap(entry->project, mapId, this, true);
    if (!machine) return false;
    BindMachine(machine);
    entry->machine = machine;
    return true;
  }
  return false;
}

VaRerez::VaRerezProjectImage EzMenuSystemImpl::GetMenuProject() const {
  for (EzMenuMachineEntry* entry : machines_) {
    if (entry->key == 0) return entry->project;
  }
  return VaRerez::VaRerezProjectImage();
}

bool EzMenuSystemImpl::IsStateMachineRunning(tl_int32 key) {
  for (EzMenuMachineEntry* entry : machines_) {
    if (entry->key == key) return entry->machine && entry->machine->IsRunning();
  }
  return false;
}

bool EzMenuSystemImpl::IsAnyStateMachineRunning() {
  for (EzMenuMachineEntry* entry : machines_) {
    if (entry->machine && entry->machine->IsRunning()) return true;
  }
  return false;
}

void EzMenuSystemImpl::AttachStateDebugger(const VaRerez::VaRerezProjectImage& project, TLKR::TLAllocator* heap,
                                           const tl_wchar* name, bool force) {
  if (!name || !project) return;
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSystemProperties* properties = runtime ? runtime->GetSystemProperties() : nullptr;
  const bool wanted = force || (properties && properties->GetBool(u"EzMenu.Debugger.Enabled", false));
  if (!wanted || !properties) return;
  TLSystemProperties::String key = properties->MakeString(u"EzMenu.Debugger.AutoLoad.");
  key += name;
  TLSystemProperties::String path = properties->MakeString();
  properties->GetString(path, key, u"");
  if (path.empty()) return;
  if (!debugger_) debugger_ = new (8, heap) EzMenuStateDebugger(this, heap, name);
  if (!debugger_) return;
  TLIO::TLFileHandle file(path.c_str(), TLGetDefaultHeap(), 0, false);
  TLIO::TLFileInputStream in(&file, false);
  if (!in.IsOpen()) return;
  debugger_->LoadDebugInfo(&in, heap);
  VaRerezManagerImpl::GetInstance()->SetProjectDebugger(project, debugger_);
}

// ---------------------------------------------------------------------------------------
// The frame.

void EzMenuSystemImpl::Update(float dt) {
  busy_ = false;
  for (EzMenuDialogEntry* entry : dialogs_) {
    if (entry->dialog && entry->dialog->IsBusy()) {
      busy_ = true;
      break;
    }
  }
  if (!busy_) {
    for (tl_uint32 i = 0; i < machines_.size(); ++i) {
      if (machines_[i]->machine) machines_[i]->machine->Step(1);
    }
  }
  // Entries registered during the loop are updated in the same frame.
  for (tl_uint32 i = 0; i < dialogs_.size(); ++i) {
    EzMenuDialogEntry* entry = dialogs_[i];
    if (entry->machine) entry->machine->Step(1);
    if (entry->dialog && !(entry->flags & EzMenuDialogEntry::kNested)) {
      updatingDialog_ = entry->dialog;
      entry->dialog->Update(dt);
      updatingDialog_ = nullptr;
    }
  }
  // The deferred opens and closes, those queued while draining included.
  while (!pending_.empty()) {
    PendingRequest request = pending_.front();
    if (request.close) {
      CloseDialog(TextOf(request.close->name), request.close->result, request.close->destroy);
    } else if (request.open) {
      OpenDialog(TextOf(request.open->name), TextOf(request.open->dataName), request.open->mapId,
                 TextOf(request.open->className));
    }
    pending_.erase(pending_.begin());
    DestroyPending(request);
  }
  // Sweep the entries whose dialog is gone.
  tl_uint32 kept = 0;
  for (tl_uint32 i = 0; i < dialogs_.size(); ++i) {
    EzMenuDialogEntry* entry = dialogs_[i];
    if (entry->dialog) {
      dialogs_[kept++] = entry;
      continue;
    }
    TLDelete(entry->machine);
    auto it = dialogIndex_.find(NameKey{TextOf(entry->name), LengthOf(entry->name)});
    if (it != dialogIndex_.end() && it->second == entry) dialogIndex_.erase(it);
    // A swept entry never stays focused.
    if (focused_ == entry) focused_ = nullptr;
    TLDelete(entry);
  }
  dialogs_.resize(kept);
}

void EzMenuSystemImpl::DrawDialogs(EzMenuDrawContext* dc) {
  for (tl_uint32 i = 0; i < dialogs_.size(); ++i) {
    EzMenuDialogEntry* entry = dialogs_[i];
    if (entry->dialog && !(entry->flags & EzMenuDialogEntry::kNested)) entry->dialog->Draw(dc);
  }
}

// ---------------------------------------------------------------------------------------
// Dialog registry.

EzMenuDialogEntry* EzMenuSystemImpl::FindDialogEntry(const tl_wchar* name) const {
  auto it = dialogIndex_.find(NameKey{name ? name : u"", Length(name)});
  return it == dialogIndex_.end() ? nullptr : it->second;
}

EzMenuDialogEntry* EzMenuSystemImpl::RegisterDialogEntry(const tl_wchar* name,
                                                         DynamicUI::CMenuResourceFactory* layout) {
  EzMenuDialogEntry* entry = FindDialogEntry(name);
  bool fresh = false;
  if (!entry) {
    entry = Make<EzMenuDialogEntry>(heap_);
    if (!entry) return nullptr;
    entry->name = MakeName(name);
    if (!entry->name.IsString()) {
      TLDelete(entry);
      return nullptr;
    }
    dialogIndex_.emplace(NameKey{TextOf(entry->name), LengthOf(entry->name)}, entry);
    dialogs_.push_back(entry);
    fresh = true;
  }
  if (fresh || !entry->dialog) {
    if (layout) AddLayoutRef(layout);
    entry->layout = layout;
  }
  return entry;
}

void EzMenuSystemImpl::OpenDialog(const tl_wchar* name, const tl_wchar* dataName, tl_int32 mapId,
                                  const tl_wchar* className) {
  if (!currentLayout_) return;
  if (IsClosePending(name)) {
    EzMenuOpenRequest* request = Make<EzMenuOpenRequest>(heap_);
    if (!request) return;
    request->name = MakeName(name);
    request->dataName = MakeName(dataName);
    request->mapId = mapId;
    request->className = MakeName(className);
    pending_.push_back(PendingRequest{nullptr, request});
    return;
  }
  DynamicUI::CMenuResourceFactory* layout = currentLayout_;
  EzMenuDialogEntry* entry = RegisterDialogEntry(name, layout);
  if (!entry) return;
  if (!entry->dialog) {
    TLRF::TLRuntimeClass* runtimeClass =
        Length(className) > 0 ? TLRF::TLRuntimeClass::FindByName(className) : defaultDialogClass_;
    if (!layout->FindDialogRecord(dataName)) return;
    entry->dialog = layout->CreateDialog(entry->name, dataName, this, runtimeClass);
  }
  const VaRerez::VaRerezProjectImage project = GetMenuProject();
  if (!entry->machine && mapId >= 0 && project) {
    VaRerezMachineImpl* machine = VaRerezMachineImpl::CreateMachineForMap(project, mapId, entry->dialog, true);
    if (machine) {
      entry->machine = machine;
      BindMachine(machine);
    }
  }
  entry->result = VaRerezValue();
  if (entry->dialog) {
    entry->dialog->SetVisible(true);
    entry->dialog->OnOpen();
  }
}

void EzMenuSystemImpl::CloseDialog(const tl_wchar* name, const VaRerezValue& result, bool destroy) {
  EzMenuDialogEntry* entry = FindDialogEntry(name);
  if (!entry || !entry->dialog) return;
  if (IsInUpdatingDialog(entry->dialog)) {
    EzMenuCloseRequest* request = Make<EzMenuCloseRequest>(heap_);
    if (!request) return;
    request->name = MakeName(name);
    request->result = result;
    request->destroy = destroy;
    pending_.push_back(PendingRequest{request, nullptr});
    return;
  }
  entry->result = result;
  ClearFocusIf(entry);
  if (destroy) {
    EzMenuDialog* dialog = entry->dialog;
    entry->dialog = nullptr;
    if (entry->layout) {
      entry->layout->DestroyDialog(dialog);
    } else {
      TLDelete(dialog);
    }
  }
}

bool EzMenuSystemImpl::IsInUpdatingDialog(EzMenuDialog* dialog) const {
  if (!updatingDialog_) return false;
  while (dialog) {
    if (dialog == updatingDialog_) return true;
    EzMenuDlgObj* owner = dialog->GetOwnerDlgObj();
    if (!owner) return false;
    dialog = owner->GetParentDialog();
  }
  return false;
}

bool EzMenuSystemImpl::IsClosePending(const tl_wchar* name) const {
  for (const PendingRequest& request : pending_) {
    if (request.close && SameText(request.close->name, name)) return true;
  }
  return false;
}

bool EzMenuSystemImpl::IsOpenPending(const tl_wchar* name) const {
  for (const PendingRequest& request : pending_) {
    if (request.open && SameText(request.open->name, name)) return true;
  }
  return false;
}

EzMenuDialog* EzMenuSystemImpl::FindDialog(const tl_wchar* name) const {
  if (IsClosePending(name) || IsOpenPending(name)) return nullptr;
  EzMenuDialogEntry* entry = FindDialogEntry(name);
  return entry ? entry->dialog : nullptr;
}

bool EzMenuSystemImpl::RegisterNestedDialog(EzMenuDialog* dialog, const tl_wchar* name,
                                            DynamicUI::CMenuResourceFactory* layout) {
  if (!dialog) return false;
  EzMenuDialogEntry* entry = RegisterDialogEntry(name, layout);
  if (!entry || entry->dialog) return false;
  entry->flags |= EzMenuDialogEntry::kNested;
  entry->dialog = dialog;
  return dialog->SetNameAndSystem(entry->name, this);
}

bool EzMenuSystemImpl::HoldsDialog(const EzMenuDialog* dialog) const {
  for (EzMenuDialogEntry* entry : dialogs_) {
    if (entry->dialog == dialog) return true;
  }
  return false;
}

EzMenuDialog* EzMenuSystemImpl::MakeDialog(TLRF::TLRuntimeClass* runtimeClass) {
  if (!runtimeClass) return nullptr;
  TLRF::TLRuntimeConstructionContext context(heap_, false);
  TLRF::TLObjectRef ref;
  runtimeClass->CreateInstance(ref, &context);
  if (ref.IsEmpty()) return nullptr;
  EzMenuDialog* dialog = TLRF::TLRuntimeClassDynamicCast<EzMenuDialog>(ref.runtimeClass, ref.object);
  if (!dialog) ref.runtimeClass->DestroyInstance(ref, nullptr);
  return dialog;
}

EzMenuDlgObj* EzMenuSystemImpl::FindNestedDialogObj(EzMenuDialog* dialog, const tl_wchar* objName,
                                                   const tl_wchar* dataName) const {
  if (!dialog) return nullptr;
  const bool anyObject = Length(objName) == 0;
  for (tl_uint32 i = 0; i < dialog->GetDlgObjCount(); ++i) {
    EzMenuDlgObj* object = dialog->GetDlgObjAt(i);
    EzMenuDialog* nested = object->GetNestedDialog();
    if (!nested) continue;
    if (nested->GetDataName().Equals(dataName ? dataName : u"") && !HoldsDialog(nested) &&
        (anyObject || object->NameEquals(objName ? objName : u"", Length(objName))))
      return object;
    if (EzMenuDlgObj* found = FindNestedDialogObj(nested, objName, dataName)) return found;
  }
  return nullptr;
}

bool EzMenuSystemImpl::RegisterDlgObjNestedDialog(const tl_wchar* dialogName, const tl_wchar* objName,
                                                  const tl_wchar* newName) {
  EzMenuDialogEntry* entry = FindDialogEntry(dialogName);
  if (!entry || !entry->dialog) return false;
  EzMenuDlgObj* object = entry->dialog->FindDlgObj(objName);
  if (!object || !object->GetNestedDialog()) return false;
  return RegisterNestedDialog(object->GetNestedDialog(), newName, entry->layout);
}

void EzMenuSystemImpl::CreateNestedDialog(const tl_wchar* dialogName, const tl_wchar* objName,
                                          const tl_wchar* dataName, const tl_wchar* newName,
                                          const tl_wchar* className) {
  EzMenuDialogEntry* entry = FindDialogEntry(dialogName);
  if (!entry || !entry->dialog) return;
  EzMenuDlgObj* object = FindNestedDialogObj(entry->dialog, objName, dataName);
  if (!object) return;
  const bool withClass = Length(className) > 0;
  // The new dialog is set up from the record of the dialog the object holds now.
  // A dialog that fails its set-up, or that the object does not take, is deleted.
  auto replace = [&](EzMenuDialog* dialog) {
    if (!dialog->SetupNested(object->GetNestedDialog()->GetRecord(), entry->layout, this)) {
      TLDelete(dialog);
      return false;
    }
    object->AttachNestedDialog(dialog);
    if (object->GetNestedDialog() == dialog) return true;
    TLDelete(dialog);
    return false;
  };
  if (withClass) {
    if (TLRF::TLRuntimeClass* runtimeClass = TLRF::TLRuntimeClass::FindByName(className)) {
      // A registered class that is no dialog class ends the operation.
      EzMenuDialog* dialog = MakeDialog(runtimeClass);
      if (!dialog || !replace(dialog)) return;
    }
  }
  EzMenuDialog* nested = object->GetNestedDialog();
  if (RegisterNestedDialog(nested, newName, entry->layout)) {
    if (withClass) nested->OnOpen();
    return;
  }
  if (!withClass) return;
  // newName already holds a dialog: the object gets an unregistered dialog of the
  // default class.
  TLRF::TLRuntimeClass* fallback =
      defaultDialogClass_ ? defaultDialogClass_ : TLRF::TLRuntimeClass::FindByName(u"EzMenuDialog");
  if (EzMenuDialog* dialog = MakeDialog(fallback)) replace(dialog);
}

void EzMenuSystemImpl::DetachDialog(EzMenuDialog* dialog) {
  if (!dialog) return;
  EzMenuDialogEntry* entry = FindDialogEntry(dialog->GetName());
  // Only the entry that holds this very dialog lets it go.
  if (!entry || entry->dialog != dialog) return;
  entry->dialog = nullptr;
  entry->flags &= ~static_cast<tl_uint32>(EzMenuDialogEntry::kNested);
}

void EzMenuSystemImpl::OnDialogDestroyed(EzMenuDialog* dialog) {
  if (!dialog) return;
  EzMenuDialogEntry* entry = FindDialogEntry(dialog->GetName());
  if (entry && entry->layout) ReleaseLayoutRef(entry->layout);
}

tl_int32 EzMenuSystemImpl::CountOpenDialogs() const {
  tl_int32 n = 0;
  for (EzMenuDialogEntry* entry : dialogs_) n += entry->dialog ? 1 : 0;
  return n;
}

EzMenuDialog* EzMenuSystemImpl::GetDialogAt(tl_int32 n) const {
  if (n < 0) return nullptr;
  for (EzMenuDialogEntry* entry : dialogs_) {
    if (!entry->dialog) continue;
    if (n-- > 0) continue;
    const tl_wchar* name = TextOf(entry->name);
    if (IsClosePending(name) || IsOpenPending(name)) return nullptr;
    return entry->dialog;
  }
  return nullptr;
}

void EzMenuSystemImpl::BringDialogToFront(const tl_wchar* name) {
  EzMenuDialogEntry* entry = FindDialogEntry(name);
  if (!entry || !entry->dialog) return;
  if (entry->flags & EzMenuDialogEntry::kNested) {
    if (EzMenuDlgObj* owner = entry->dialog->GetOwnerDlgObj()) owner->BringToFront();
    return;
  }
  for (tl_uint32 i = 0; i < dialogs_.size(); ++i) {
    if (dialogs_[i] == entry) {
      dialogs_.erase(dialogs_.begin() + i);
      dialogs_.push_back(entry);
      return;
    }
  }
}

void EzMenuSystemImpl::SendDialogToBack(const tl_wchar* name) {
  EzMenuDialogEntry* entry = FindDialogEntry(name);
  if (!entry || !entry->dialog) return;
  if (entry->flags & EzMenuDialogEntry::kNested) {
    if (EzMenuDlgObj* owner = entry->dialog->GetOwnerDlgObj()) owner->SendToBack();
    return;
  }
  for (tl_uint32 i = 0; i < dialogs_.size(); ++i) {
    if (dialogs_[i] == entry) {
      dialogs_.erase(dialogs_.begin() + i);
      dialogs_.insert(dialogs_.begin(), entry);
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Focus and input.

void EzMenuSystemImpl::SetFocusedEntry(EzMenuDialogEntry* entry) {
  if (entry == focused_) return;
  if (focused_ && focused_->dialog) focused_->dialog->OnFocusChanged(false);
  if (entry && entry->dialog) entry->dialog->OnFocusChanged(true);
  focused_ = entry;
}

void EzMenuSystemImpl::ClearFocusIf(EzMenuDialogEntry* entry) {
  if (!entry || entry != focused_) return;
  if (entry->dialog) entry->dialog->OnFocusChanged(false);
  focused_ = nullptr;
}

void EzMenuSystemImpl::FocusDialog(const tl_wchar* name, bool show) {
  EzMenuDialogEntry* entry = FindDialogEntry(name);
  if (!entry || !entry->dialog) return;
  if (show) entry->dialog->SetVisible(true);
  entry->result = VaRerezValue();
  SetFocusedEntry(entry);
}

bool EzMenuSystemImpl::NameMatchesInput(const tl_wchar* name) const {
  if (Length(name) == 0) return true;
  return focused_ && SameText(focused_->name, name);
}

VaRerezValue EzMenuSystemImpl::QueryInputButton(const tl_wchar* name, tl_int32 bit) const {
  if (!NameMatchesInput(name) || !inputPad_ || !inputPad_->buttons || bit < 0) return VaRerezValue();
  const tl_uint32 word = static_cast<tl_uint32>(bit) / 32;
  if (word >= inputPad_->buttonWordCount) return VaRerezValue();
  return VaRerezValue(static_cast<tl_int32>((inputPad_->buttons[word] >> (bit % 32)) & 1u));
}

VaRerezValue EzMenuSystemImpl::QueryInputAnalog(const tl_wchar* name, tl_int32 index) const {
  if (!NameMatchesInput(name) || !inputPad_ || !inputPad_->analogs || index < 0 ||
      static_cast<tl_uint32>(index) >= inputPad_->analogCount)
    return VaRerezValue(0.0f);
  return VaRerezValue(inputPad_->analogs[index]);
}

VaRerezValue EzMenuSystemImpl::QueryDialogFocused(const tl_wchar* name) const {
  return VaRerezValue(focused_ && SameText(focused_->name, name) ? 1 : 0);
}

VaRerezValue EzMenuSystemImpl::GetFocusedDialogName() const { return focused_ ? focused_->name : emptyName_; }

VaRerezValue EzMenuSystemImpl::GetMachineDialogName(VaRerez::VaRerezMachine* machine) const {
  if (machine) {
    for (EzMenuDialogEntry* entry : dialogs_) {
      if (entry->machine == machine) return entry->name;
    }
  }
  return emptyName_;
}

// ---------------------------------------------------------------------------------------
// Operations on a named dialog.

EzMenuDialog* EzMenuSystemImpl::DialogOf(const tl_wchar* name) const {
  EzMenuDialogEntry* entry = FindDialogEntry(name);
  return entry ? entry->dialog : nullptr;
}

void EzMenuSystemImpl::ShowDialog(const tl_wchar* name, bool visible) {
  if (EzMenuDialog* dialog = DialogOf(name)) dialog->SetVisible(visible);
}

void EzMenuSystemImpl::ActivateDialog(const tl_wchar* name, bool active) {
  EzMenuDialogEntry* entry = FindDialogEntry(name);
  if (!entry || !entry->dialog) return;
  if (active) {
    entry->flags |= EzMenuDialogEntry::kActive;
  } else {
    entry->flags &= ~static_cast<tl_uint32>(EzMenuDialogEntry::kActive);
  }
  entry->dialog->SetActive(active);
}

void EzMenuSystemImpl::SendDialogEvent(const tl_wchar* name, tl_int32 id, const VaRerezValue& value) {
  if (EzMenuDialog* dialog = DialogOf(name)) dialog->SendEvent(id, value, VaRerezValue());
}

void EzMenuSystemImpl::SendDialogEvent2(const tl_wchar* name, tl_int32 id, const VaRerezValue& value1,
                                        const VaRerezValue& value2) {
  if (EzMenuDialog* dialog = DialogOf(name)) dialog->SendEvent(id, value1, value2);
}

void EzMenuSystemImpl::SetDialogRectFromDialog(const tl_wchar* nameA, const tl_wchar* nameB) {
  EzMenuDialog* a = DialogOf(nameA);
  EzMenuDialog* b = DialogOf(nameB);
  if (a && b) a->SetRect(b->GetRect());
}

namespace {
EzMenuDlgObj* ObjectOf(EzMenuDialog* dialog, const tl_wchar* objName) {
  return dialog && objName ? dialog->FindDlgObj(objName) : nullptr;
}
}  // namespace

void EzMenuSystemImpl::ShowDlgObj(const tl_wchar* name, const tl_wchar* objName, bool visible) {
  if (EzMenuDlgObj* object = ObjectOf(DialogOf(name), objName)) object->SetVisible(visible);
}

void EzMenuSystemImpl::SetDlgObjText(const tl_wchar* name, const tl_wchar* objName, const tl_wchar* text) {
  if (EzMenuDlgObj* object = ObjectOf(DialogOf(name), objName)) object->SetText(text ? text : u"");
}

void EzMenuSystemImpl::SetDlgObjTexture(const tl_wchar* name, const tl_wchar* objName, const tl_wchar* textureName) {
  EzMenuDialog* dialog = DialogOf(name);
  EzMenuDlgObj* object = ObjectOf(dialog, objName);
  if (!object || !object->GetShape()) return;
  const tl_int32 index = dialog->GetFactory() && textureName ? dialog->GetFactory()->FindTextureIndex(textureName) : -1;
  object->GetShape()->SetTextureIndex(index);
}

void EzMenuSystemImpl::CopyDlgObjImage(const tl_wchar* nameA, const tl_wchar* objA, const tl_wchar* nameB,
                                       const tl_wchar* objB) {
  EzMenuDlgObj* a = ObjectOf(DialogOf(nameA), objA);
  EzMenuDlgObj* b = ObjectOf(DialogOf(nameB), objB);
  if (!a || !b || !a->GetShape() || !b->GetShape()) return;
  DynamicUI::CMenuShape* to = a->GetShape();
  const DynamicUI::CMenuShape* from = b->GetShape();
  to->SetTextureIndex(from->GetTextureIndex());
  tl_uint32 leftTop = 0;
  tl_uint32 rightBottom = 0;
  from->GetTextureRect(leftTop, rightBottom);
  to->SetTextureRect(leftTop, rightBottom);
  to->SetTextureSource(from->GetTextureSource());
}

void EzMenuSystemImpl::FocusDlgObj(const tl_wchar* name, const tl_wchar* objName) {
  EzMenuDialog* dialog = DialogOf(name);
  if (EzMenuDlgObj* object = ObjectOf(dialog, objName)) dialog->SetFocus(object);
}

void EzMenuSystemImpl::SetDlgObjProperty(const tl_wchar* name, const tl_wchar* objName, tl_int32 id,
                                         const VaRerezValue& value) {
  if (EzMenuDlgObj* object = ObjectOf(DialogOf(name), objName)) object->SetProperty(id, value);
}

void EzMenuSystemImpl::SetDlgObjClass(const tl_wchar* name, const tl_wchar* objName, const tl_wchar* className) {
  EzMenuDialog* dialog = DialogOf(name);
  if (!dialog || !objName || !className) return;
  TLRF::TLRuntimeClass* runtimeClass = TLRF::TLRuntimeClass::FindByName(className);
  if (runtimeClass) dialog->ReplaceDlgObj(objName, dialog->GetFactory(), runtimeClass);
}

void EzMenuSystemImpl::CopyDlgObjRect(const tl_wchar* name, const tl_wchar* objA, const tl_wchar* objB) {
  EzMenuDialog* dialog = DialogOf(name);
  EzMenuDlgObj* a = ObjectOf(dialog, objA);
  EzMenuDlgObj* b = ObjectOf(dialog, objB);
  if (a && b) a->SetRect(b->GetRect());
}

void EzMenuSystemImpl::SetDialogRectFromDlgObj(const tl_wchar* nameA, const tl_wchar* nameB, const tl_wchar* objB) {
  EzMenuDialog* a = DialogOf(nameA);
  EzMenuDlgObj* b = ObjectOf(DialogOf(nameB), objB);
  if (a && b) a->SetRect(b->GetRect());
}

VaRerezValue EzMenuSystemImpl::QueryFocusedDlgObjIs(const tl_wchar* name, const tl_wchar* objName) const {
  EzMenuDialog* dialog = DialogOf(name);
  const EzMenuDlgObj* focused = dialog ? dialog->GetFocusedObject() : nullptr;
  return VaRerezValue(focused && focused->NameEquals(objName ? objName : u"", Length(objName)) ? 1 : 0);
}

VaRerezValue EzMenuSystemImpl::GetFocusedDlgObjName(const tl_wchar* name) const {
  EzMenuDialog* dialog = DialogOf(name);
  const EzMenuDlgObj* focused = dialog ? dialog->GetFocusedObject() : nullptr;
  if (!focused) return emptyName_;
  const tl_uint32 length = focused->GetNameLength();
  tl_wchar stack[128];
  tl_wchar* text = stack;
  if (length >= 128) {
    text = static_cast<tl_wchar*>(TLAllocate(static_cast<tl_size>(length + 1) * sizeof(tl_wchar), 8, heap_));
    if (!text) return emptyName_;
  }
  for (tl_uint32 i = 0; i < length; ++i) text[i] = focused->GetNameUnit(i);
  text[length] = 0;
  VaRerezValue value = VaRerez::VaRerezMakeStringValue(heap_, text);
  if (text != stack) TLDeallocateToHeap(text, heap_);
  return value;
}

VaRerezValue EzMenuSystemImpl::QueryDlgObjVisible(const tl_wchar* name, const tl_wchar* objName) const {
  const EzMenuDlgObj* object = ObjectOf(DialogOf(name), objName);
  return VaRerezValue(object && object->IsVisible() ? 1 : 0);
}

VaRerezValue EzMenuSystemImpl::QueryDlgObjExists(const tl_wchar* name, const tl_wchar* objName) const {
  return VaRerezValue(ObjectOf(DialogOf(name), objName) ? 1 : 0);
}

VaRerezValue EzMenuSystemImpl::QueryDlgObjFlag0(const tl_wchar* name, const tl_wchar* objName) const {
  const EzMenuDlgObj* object = ObjectOf(DialogOf(name), objName);
  return VaRerezValue(object && object->GetFlag0() ? 1 : 0);
}

VaRerezValue EzMenuSystemImpl::QueryDlgObjShown(const tl_wchar* name, const tl_wchar* objName) const {
  const EzMenuDlgObj* object = ObjectOf(DialogOf(name), objName);
  return VaRerezValue(object && object->IsShown() ? 1 : 0);
}

VaRerezValue EzMenuSystemImpl::QueryDlgObjShapeAnimating(const tl_wchar* name, const tl_wchar* objName) const {
  const EzMenuDlgObj* object = ObjectOf(DialogOf(name), objName);
  return VaRerezValue(object && object->IsAnimating() ? 1 : 0);
}

VaRerezValue EzMenuSystemImpl::QueryDialogShapeAnimating(const tl_wchar* name) const {
  const EzMenuDialog* dialog = DialogOf(name);
  return VaRerezValue(dialog && dialog->IsAnimating() ? 1 : 0);
}

VaRerezValue EzMenuSystemImpl::QueryDialogAnimationPlaying(const tl_wchar* name, tl_int32 slot) const {
  const EzMenuDialog* dialog = DialogOf(name);
  return VaRerezValue(dialog && dialog->IsAnimationPlaying(slot) ? 1 : 0);
}

namespace {

bool AnimationSlot(tl_int32 slot) { return slot >= 0 && slot < MenuShapeHost::kAnimationSlots; }

void PlayOnHost(MenuShapeHost* host, const DynamicUI::MenuLayoutAnimation* animation, float speed, tl_int32 slot) {
  if (!host || !animation || speed == 0.0f || !AnimationSlot(slot)) return;
  host->PlayAnimation(animation, speed > 0.0f ? 0.0 : animation->GetLength() / 60.0, speed, slot);
}

}  // namespace

void EzMenuSystemImpl::PlayDialogShapeAnimation(const tl_wchar* name, const tl_wchar* animation, float speed,
                                                tl_int32 slot) {
  EzMenuDialogEntry* entry = FindDialogEntry(name);
  if (!entry || !entry->dialog || !entry->layout) return;
  PlayOnHost(entry->dialog, entry->layout->FindAnimationObject(animation), speed, slot);
}

void EzMenuSystemImpl::PlayDlgObjShapeAnimation(const tl_wchar* name, const tl_wchar* objName,
                                                const tl_wchar* animation, float speed, tl_int32 slot) {
  EzMenuDialogEntry* entry = FindDialogEntry(name);
  if (!entry || !entry->dialog || !entry->layout) return;
  PlayOnHost(ObjectOf(entry->dialog, objName), entry->layout->FindAnimationObject(animation), speed, slot);
}

void EzMenuSystemImpl::PlayDialogAnimation(const tl_wchar* name, const tl_wchar* sceneName, float speed,
                                           tl_int32 slot, SceneMode mode) {
  EzMenuDialogEntry* entry = FindDialogEntry(name);
  if (!entry || !entry->dialog || !entry->layout || speed == 0.0f) return;
  if (slot < 0 || slot >= EzMenuDialog::kSceneSlots) return;
  const DynamicUI::MenuLayoutScene* scene = entry->layout->FindSceneObject(sceneName);
  if (!scene) return;
  const double start = speed > 0.0f ? 0.0 : scene->GetLength() / 60.0;
  switch (mode) {
    case SceneMode::kBlocking:
      entry->dialog->PlayAnimationBlocking(scene, start, speed, slot);
      break;
    case SceneMode::kLooped:
      entry->dialog->PlayAnimationLooped(scene, start, speed, slot);
      break;
    default:
      entry->dialog->PlayAnimation(scene, start, speed, slot);
      break;
  }
}

VaRerezValue EzMenuSystemImpl::QueryDialogOpen(const tl_wchar* name) const {
  return VaRerezValue(DialogOf(name) ? 1 : 0);
}

VaRerezValue EzMenuSystemImpl::QueryDialogVisible(const tl_wchar* name) const {
  EzMenuDialog* dialog = DialogOf(name);
  return VaRerezValue(dialog && dialog->IsVisible() ? 1 : 0);
}

VaRerezValue EzMenuSystemImpl::GetDialogResult(const tl_wchar* name) const {
  EzMenuDialogEntry* entry = FindDialogEntry(name);
  return entry && entry->dialog ? entry->result : VaRerezValue();
}

}  // namespace EzMenu::detail
