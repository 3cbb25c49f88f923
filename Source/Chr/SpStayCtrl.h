// The special stay of a character: a stay animation that replaces its idle, with its own
// animations for being hit, cancelling, dying in it and returning from it. The control
// only stores the five ids and whether the character still has to change into the stay;
// the action scripts read them through their queries, play the animations and
// acknowledge the change. The record is made on first need.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuNode;
class SoloRow;

struct SpStayRecord {
  tl_int32 stayAnimId = -1;
  tl_int32 damageAnimId = -1;
  tl_int32 cancelAnimId = -1;
  tl_int32 deathAnimId = -1;
  tl_int32 returnAnimId = -1;
  bool changeRequested = false;
};

class SpStayCtrl {
 public:
  SpStayCtrl() {}
  ~SpStayCtrl() { Destroy(); }
  SpStayCtrl(const SpStayCtrl&) = delete;
  SpStayCtrl& operator=(const SpStayCtrl&) = delete;

  // A fresh record in place of any old one; false without memory.
  bool CreateRecord();
  bool EnsureRecord() { return record || CreateRecord(); }
  bool Set(tl_int32 stay, tl_int32 damage, tl_int32 cancel, tl_int32 death, tl_int32 ret);
  // From the character's parameter row: a stay id above 0 sets the stay and damage ids
  // and asks for the change; true also when there was nothing to apply.
  bool SetFromParam(tl_int32 stayId, tl_int32 damageId);
  // The same from the character's parameter row (stay id at 56, damage id at 60); a
  // holder without a loaded row has nothing to apply.
  bool SetFromParam(const SoloRow& row);
  // Ends the stay (only when a record exists).
  void ClearStay();
  void Acknowledge();
  bool IsChangeRequested() const { return record && record->changeRequested; }
  tl_int32 GetDamageAnimId() const { return record ? record->damageAnimId : -1; }
  tl_int32 GetCancelAnimId() const { return record ? record->cancelAnimId : -1; }
  tl_int32 GetDeathAnimId() const { return record ? record->deathAnimId : -1; }
  void Destroy();
  // The page "SpStayCtrl(特殊待機)" under the controller's page: the record's six live
  // values, then the test values that the separator item applies through `Set`.
  void BuildDebugMenu(DbgMenuNode* parent);

  // The test values of the page, shared by every character.
  struct TestValues {
    tl_int32 stay = -1, damage = -1, cancel = -1, death = -1, ret = -1;
  };
  static TestValues s_test;

  SpStayRecord* record = nullptr;  // owned
  DbgMenuNode* debugNode = nullptr;
};

}  // namespace NS_ZARN
