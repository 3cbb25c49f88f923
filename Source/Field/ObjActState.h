// The object action state kinds: everything that differs between a one-shot action, a
// door and a one-shot loop action (a lever that toggles a flag). Each state object
// belongs to one ObjActInfo record (ObjActInfo.h) and answers from the record's
// parameter row, its position in its group (relIdx) and its event flag.
//
// Door records (state type 1) come four to a layout entry: relIdx 0 and 1 open the door
// from two sides, 2 and 3 close it; the door's flag is off while it is closed. Flags go
// through the object action links (ObjActLinks.h): without the event flag store every
// flag reads off and writes are skipped; writes are skipped while the flag id is -1.
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuItem;
class DbgMenuItemNode;
class FieldInsBase;
struct DbgMenuInput;
class ObjActInfo;

class ObjActState {
 public:
  explicit ObjActState(ObjActInfo* info = nullptr) : info_(info) {}
  ObjActState(const ObjActState&) = delete;
  ObjActState& operator=(const ObjActState&) = delete;
  virtual ~ObjActState() {}  // slot 0

  virtual bool IsLoop() const = 0;  // 1
  virtual tl_int32 GetKind() const = 0;
  virtual bool HasNavMeshLink() const = 0;  // 3
  virtual void ToggleEventFlag() = 0;
  virtual void SetEventFlagValue(bool on) = 0;  // 5
  virtual tl_int32 GetEventFlagValue() const = 0;
  virtual tl_int32 GetChrAnimOffset(FieldInsBase* chr) const = 0;  // 7
  virtual tl_int32 GetObjAnimOffset(bool replay, tl_int32 flagValue) const = 0;
  virtual tl_int32 GetStandDmyPolyId() const = 0;  // 9
  virtual bool IsInitialState() const = 0;
  virtual tl_int32 GetOriginDmyPolyId(FieldInsBase* chr) const = 0;  // 11
  virtual tl_int32 GetDirectionDmyPolyId(FieldInsBase* chr) const = 0;
  virtual bool IsEventFlagOff() const = 0;  // 13
  virtual void SetEventFlagId(tl_int32 id) = 0;
  virtual tl_int32 GetEventFlagId() const = 0;  // 15
  virtual tl_int32 GetPromptMessageId() const = 0;
  virtual void CreateDebugMenu(DbgMenuItemNode* parent) { (void)parent; }  // 17
  virtual void DestroyDebugMenu() {}

  ObjActInfo* GetInfo() const { return info_; }
  void SetInfo(ObjActInfo* info) { info_ = info; }

 protected:
  // Row fields of the owning record (0 without a record or row; the prompt -1).
  tl_int32 RowDmyPolyBase() const;
  tl_int32 RowPrompt() const;

  ObjActInfo* info_;
};

class ObjActOneState : public ObjActState {
 public:
  using ObjActState::ObjActState;
  bool IsLoop() const override { return false; }
  tl_int32 GetKind() const override { return 0; }
  bool HasNavMeshLink() const override { return false; }
  void ToggleEventFlag() override {}
  void SetEventFlagValue(bool) override {}
  tl_int32 GetEventFlagValue() const override { return 0; }
  tl_int32 GetChrAnimOffset(FieldInsBase*) const override { return 0; }
  tl_int32 GetObjAnimOffset(bool, tl_int32) const override { return 0; }
  tl_int32 GetStandDmyPolyId() const override { return RowDmyPolyBase(); }
  bool IsInitialState() const override { return true; }
  tl_int32 GetOriginDmyPolyId(FieldInsBase*) const override { return 0; }
  tl_int32 GetDirectionDmyPolyId(FieldInsBase*) const override { return RowDmyPolyBase(); }
  bool IsEventFlagOff() const override { return true; }
  void SetEventFlagId(tl_int32) override {}
  tl_int32 GetEventFlagId() const override { return -1; }
  tl_int32 GetPromptMessageId() const override { return RowPrompt(); }
};

// The flag operations the door and the loop kinds share.
class ObjActFlagState : public ObjActState {
 public:
  using ObjActState::ObjActState;
  void ToggleEventFlag() override;
  void SetEventFlagValue(bool on) override;
  tl_int32 GetEventFlagValue() const override;
  bool IsEventFlagOff() const override;
  void SetEventFlagId(tl_int32 id) override { flagId_ = id; }
  tl_int32 GetEventFlagId() const override { return flagId_; }

 protected:
  tl_int32 flagId_ = -1;
};

class ObjActDoorState : public ObjActFlagState {
 public:
  using ObjActFlagState::ObjActFlagState;
  bool IsLoop() const override { return false; }
  tl_int32 GetKind() const override { return 1; }
  bool HasNavMeshLink() const override { return true; }
  tl_int32 GetChrAnimOffset(FieldInsBase* chr) const override;
  tl_int32 GetObjAnimOffset(bool replay, tl_int32 flagValue) const override;
  tl_int32 GetStandDmyPolyId() const override;
  bool IsInitialState() const override { return IsEventFlagOff(); }
  tl_int32 GetOriginDmyPolyId(FieldInsBase* chr) const override;
  tl_int32 GetDirectionDmyPolyId(FieldInsBase* chr) const override;
  tl_int32 GetPromptMessageId() const override;

  // The 0..1 value only the debug page edits.
  tl_int32 recordedFlagValue = 0;

 private:
  // relIdx 0..3 while the record's state type is 1; -1 otherwise.
  tl_int32 DoorIndex() const;
};

class ObjActOneLoopState : public ObjActFlagState {
 public:
  using ObjActFlagState::ObjActFlagState;
  bool IsLoop() const override { return true; }
  tl_int32 GetKind() const override { return 2; }
  bool HasNavMeshLink() const override { return false; }
  tl_int32 GetChrAnimOffset(FieldInsBase*) const override { return 0; }
  tl_int32 GetObjAnimOffset(bool, tl_int32) const override { return 0; }
  tl_int32 GetStandDmyPolyId() const override { return RowDmyPolyBase(); }
  bool IsInitialState() const override { return true; }
  tl_int32 GetOriginDmyPolyId(FieldInsBase*) const override { return 0; }
  tl_int32 GetDirectionDmyPolyId(FieldInsBase*) const override { return RowDmyPolyBase(); }
  tl_int32 GetPromptMessageId() const override { return RowPrompt(); }
  // One line item under the parent: "EventFlg:%d=>%d" (the flag and the value a toggle
  // gives it); the decide input toggles the flag (ObjActLoopStateDebug.cpp).
  void CreateDebugMenu(DbgMenuItemNode* parent) override;
  void DestroyDebugMenu() override;
  // The item's callbacks: line 0 only.
  static void PrintDebugLine(ObjActOneLoopState* state, DbgMenuDraw& draw, tl_int32 line);
  static void RunDebugAction(ObjActOneLoopState* state, const DbgMenuInput& input, tl_int32 line);

 private:
  DbgMenuItem* debugItem_ = nullptr;
};

// A new state object of a layout kind code (0 one-shot, 1 door, 2 loop), null for any
// other code or when memory is short; DestroyObjActState deletes one (null is fine).
ObjActState* CreateObjActState(tl_int32 kindCode, ObjActInfo* info);
void DestroyObjActState(ObjActState* state);

}  // namespace NS_ZARN
