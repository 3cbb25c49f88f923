// The framework's menu classes as the menu system sees them: the shape host, the dialog
// with the operations the system calls in its fixed slots, the dialog object, and the
// resource manager and scene classes that are registered by name. Dialogs and dialog
// objects are created by registered class name only; the game derives from them.
#pragma once

#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"
#include "ApplicationLibrary/VaRerez/VaRerezValue.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace EzMenu {

class EzMenuDialog;
class EzMenuDlgObj;
class EzMenuDrawContext;

namespace DynamicUI {
class CMenuResourceFactory;
}

namespace detail {

class EzMenuSystemImpl;

// Base of everything that carries shapes and plays layout animations on them.
class MenuShapeHost {
  TL_DECLARE_RUNTIME_CLASS();
  MenuShapeHost() {}
  virtual ~MenuShapeHost() {}
  MenuShapeHost(const MenuShapeHost&) = delete;
  MenuShapeHost& operator=(const MenuShapeHost&) = delete;

  // Reorder the host among its siblings (a dialog in the registry, an object in its dialog).
  virtual void BringToFront() {}
  virtual void SendToBack() {}
  virtual EzMenuSystemImpl* GetMenuSystem() const { return nullptr; }
  virtual void Update(float /*dt*/) {}
};

}  // namespace detail

// A rectangle of menu screen space (left, top, right, bottom).
struct EzMenuRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

class EzMenuDlgObj : public detail::MenuShapeHost {
  TL_DECLARE_RUNTIME_CLASS();
  EzMenuDlgObj() {}

  // The dialog the object belongs to, or null.
  EzMenuDialog* GetParentDialog() const { return parent_; }
  void SetParentDialog(EzMenuDialog* parent) { parent_ = parent; }
  // The object's name (from its layout record).
  const VaRerez::VaRerezValue& GetNameValue() const { return name_; }
  void SetNameValue(const VaRerez::VaRerezValue& name) { name_ = name; }
  // The dialog a nested-dialog shape of the object holds, or null.
  virtual EzMenuDialog* GetNestedDialog() const { return nullptr; }
  // Hands a dialog to the object's nested-dialog shape, which replaces the one it held.
  virtual void AttachNestedDialog(EzMenuDialog* /*dialog*/) {}

 private:
  EzMenuDialog* parent_ = nullptr;
  VaRerez::VaRerezValue name_;
};

class EzMenuDialog : public detail::MenuShapeHost {
  TL_DECLARE_RUNTIME_CLASS();
  EzMenuDialog() {}
  // Tells the menu system (OnDialogDestroyed) so that it gives back the layout reference.
  ~EzMenuDialog() override;

  detail::EzMenuSystemImpl* GetMenuSystem() const override { return system_; }
  void Update(float /*dt*/) override {}
  // Keeps the system, the layout record and the instance name; the rectangle comes from
  // the record.
  virtual bool Setup(const VaRerez::VaRerezValue& name, const DynamicUI::MenuLayoutView& record,
                     DynamicUI::CMenuResourceFactory* factory, detail::EzMenuSystemImpl* system);
  virtual void Draw(EzMenuDrawContext* /*dc*/) {}
  // active := argument; whether it changed.
  virtual bool SetActive(bool active);
  virtual bool SetFocus(EzMenuDlgObj* /*object*/) { return false; }
  virtual void SetProperty(tl_int32 /*id*/, VaRerez::VaRerezValue /*value*/) {}
  virtual void SendEvent(tl_int32 id, VaRerez::VaRerezValue value1, VaRerez::VaRerezValue /*value2*/) {
    SetProperty(id, value1);
  }
  virtual void OnOpen() {}
  virtual void OnFocusChanged(bool /*focused*/) {}
  virtual bool IsBusy() { return false; }

  // The name's text (the empty text when the name is not a string) and its length.
  const tl_wchar* GetName() const;
  tl_uint32 GetNameLength() const;
  const VaRerez::VaRerezValue& GetNameValue() const { return name_; }
  // Names the dialog and attaches it to the system (a nested dialog registered by name).
  bool SetNameAndSystem(const VaRerez::VaRerezValue& name, detail::EzMenuSystemImpl* system);
  // Sets the dialog up as the dialog of a nested-dialog shape.
  bool SetupNested(const DynamicUI::MenuLayoutView& record, DynamicUI::CMenuResourceFactory* factory,
                   detail::EzMenuSystemImpl* system);

  bool SetVisible(bool visible) {
    const bool previous = visible_;
    visible_ = visible;
    return previous;
  }
  bool IsVisible() const { return visible_; }
  bool IsActive() const { return active_; }
  const EzMenuRect& GetRect() const { return rect_; }
  void SetRect(const EzMenuRect& rect) { rect_ = rect; }
  const DynamicUI::MenuLayoutView& GetRecord() const { return record_; }
  DynamicUI::CMenuResourceFactory* GetFactory() const { return factory_; }
  // The object whose shape holds this dialog (nested dialogs), or null.
  EzMenuDlgObj* GetOwnerDlgObj() const { return owner_; }
  void SetOwnerDlgObj(EzMenuDlgObj* owner) { owner_ = owner; }
  // The name of the layout record the dialog was set up from (none without a record).
  DynamicUI::MenuLayoutString GetDataName() const;

  // The dialog's objects in draw order; the dialog owns them.
  void AddDlgObj(EzMenuDlgObj* object);
  tl_uint32 GetDlgObjCount() const { return objectCount_; }
  EzMenuDlgObj* GetDlgObjAt(tl_uint32 i) const { return i < objectCount_ ? objects_[i] : nullptr; }
  // The first object whose name has the same code units, or null.
  EzMenuDlgObj* FindDlgObj(const tl_wchar* name) const;

 private:
  detail::EzMenuSystemImpl* system_ = nullptr;
  DynamicUI::CMenuResourceFactory* factory_ = nullptr;
  DynamicUI::MenuLayoutView record_;
  VaRerez::VaRerezValue name_;
  EzMenuDlgObj* owner_ = nullptr;
  EzMenuRect rect_;
  EzMenuDlgObj** objects_ = nullptr;
  tl_uint32 objectCount_ = 0;
  tl_uint32 objectCapacity_ = 0;
  bool visible_ = true;
  bool active_ = false;
};

// The optional shared loader of layout and texture files; the menu system works without one.
class EzMenuResourceManager {
  TL_DECLARE_RUNTIME_CLASS();
  EzMenuResourceManager() {}
  virtual ~EzMenuResourceManager() {}
};

// A scene of a menu layout.
class EzMenuScene {
  TL_DECLARE_RUNTIME_CLASS();
  EzMenuScene() {}
  virtual ~EzMenuScene() {}
};

}  // namespace EzMenu
