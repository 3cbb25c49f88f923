#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace EzMenu {

namespace {
const tl_wchar kNoText[] = {0};
}

EzMenuDialog::~EzMenuDialog() {
  for (tl_uint32 i = 0; i < objectCount_; ++i) TLDelete(objects_[i]);
  TLDeallocate(objects_);
  if (system_) system_->OnDialogDestroyed(this);
}

void EzMenuDialog::AddDlgObj(EzMenuDlgObj* object) {
  if (!object) return;
  if (objectCount_ == objectCapacity_) {
    const tl_uint32 capacity = objectCapacity_ ? objectCapacity_ * 2 : 8;
    TLKR::TLAllocator* heap = system_ ? system_->GetHeap() : TLGetDefaultHeap();
    EzMenuDlgObj** grown = static_cast<EzMenuDlgObj**>(TLAllocate(capacity * sizeof(EzMenuDlgObj*), 8, heap));
    if (!grown) {
      TLDelete(object);  // the dialog owns what it is given, kept or not
      return;
    }
    for (tl_uint32 i = 0; i < objectCount_; ++i) grown[i] = objects_[i];
    TLDeallocate(objects_);
    objects_ = grown;
    objectCapacity_ = capacity;
  }
  object->SetParentDialog(this);
  objects_[objectCount_++] = object;
}

EzMenuDlgObj* EzMenuDialog::FindDlgObj(const tl_wchar* name) const {
  if (!name) return nullptr;
  tl_uint32 length = 0;
  while (name[length] != 0) ++length;
  for (tl_uint32 i = 0; i < objectCount_; ++i) {
    const VaRerez::VaRerezValue& n = objects_[i]->GetNameValue();
    const tl_uint32 own = n.IsString() ? n.GetString()->GetLength() : 0;
    if (own != length) continue;
    const tl_wchar* text = n.IsString() ? n.GetString()->GetText() : kNoText;
    bool same = true;
    for (tl_uint32 k = 0; k < length && same; ++k) same = text[k] == name[k];
    if (same) return objects_[i];
  }
  return nullptr;
}

DynamicUI::MenuLayoutString EzMenuDialog::GetDataName() const {
  if (!factory_ || !record_) return DynamicUI::MenuLayoutString();
  return factory_->GetLayoutData().GetString(record_.U32(0));
}

bool EzMenuDialog::Setup(const VaRerez::VaRerezValue& name, const DynamicUI::MenuLayoutView& record,
                         DynamicUI::CMenuResourceFactory* factory, detail::EzMenuSystemImpl* system) {
  system_ = system;
  record_ = record;
  factory_ = factory;
  rect_.left = record.I16(40);
  rect_.top = record.I16(42);
  rect_.right = record.I16(44);
  rect_.bottom = record.I16(46);
  name_ = name;
  active_ = false;
  return true;
}

bool EzMenuDialog::SetActive(bool active) {
  const bool changed = active_ != active;
  active_ = active;
  return changed;
}

const tl_wchar* EzMenuDialog::GetName() const { return name_.IsString() ? name_.GetString()->GetText() : kNoText; }

tl_uint32 EzMenuDialog::GetNameLength() const { return name_.IsString() ? name_.GetString()->GetLength() : 0; }

bool EzMenuDialog::SetNameAndSystem(const VaRerez::VaRerezValue& name, detail::EzMenuSystemImpl* system) {
  name_ = name;
  system_ = system;
  return true;
}

bool EzMenuDialog::SetupNested(const DynamicUI::MenuLayoutView& record, DynamicUI::CMenuResourceFactory* factory,
                               detail::EzMenuSystemImpl* system) {
  const VaRerez::VaRerezValue name = system ? system->GetEmptyName() : VaRerez::VaRerezValue();
  return Setup(name, record, factory, system);
}

}  // namespace EzMenu

// The framework's classes by name: the dialog and the dialog object can be made by
// name on a given heap; the shape host, the resource manager and the scene cannot.
using EzMenu::EzMenuDialog;
using EzMenu::EzMenuDlgObj;
using EzMenu::EzMenuResourceManager;
using EzMenu::EzMenuScene;
using EzMenu::detail::MenuShapeHost;

TL_IMPLEMENT_RUNTIME_CLASS(MenuShapeHost, "MenuShapeHost");
TL_IMPLEMENT_RUNTIME_CLASS(EzMenuDialog, "EzMenuDialog");
TL_RUNTIME_BASE_CLASS(EzMenuDialog, MenuShapeHost);
TL_RUNTIME_CONSTRUCTOR(EzMenuDialog, "EzMenuDialog");
TL_IMPLEMENT_RUNTIME_CLASS(EzMenuDlgObj, "EzMenuDlgObj");
TL_RUNTIME_BASE_CLASS(EzMenuDlgObj, MenuShapeHost);
TL_RUNTIME_CONSTRUCTOR(EzMenuDlgObj, "EzMenuDlgObj");
TL_IMPLEMENT_RUNTIME_CLASS(EzMenuResourceManager, "EzMenuResourceManager");
TL_IMPLEMENT_RUNTIME_CLASS(EzMenuScene, "EzMenuScene");
