// The object actions (levers, doors and other usable map-object actions) that an
// AI-driven character's area offers it, nearest first: the AI think keeps one list,
// updates it every think step and shows it on its debug page.
//
// The AI think owner and the world AI manager's area lists are reached through the two
// small interfaces below; without a world AI manager there are no areas and the list
// stays empty.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ChrIns;
class DbgMenuItemNode;
class DbgMenuNode;

// What the list reads of the AI think that owns it.
class ObjActCandidateOwner {
 public:
  virtual ~ObjActCandidateOwner() {}
  virtual ChrIns* GetChr() const = 0;
  // The controlling object's area answer; -1 without one.
  virtual tl_int32 QueryControlArea() const { return -1; }
  virtual tl_int32 GetStoredArea() const = 0;
  // The AI think's debug node (the list's page goes under it).
  virtual DbgMenuNode* GetDebugNode() const { return nullptr; }
};

// The world AI manager's area lists and the object-action manager's actions.
class ObjActCandidateLinks {
 public:
  virtual ~ObjActCandidateLinks() {}
  virtual tl_int32 GetAreaCount() { return 0; }
  // The area's object-action list (null when it has none) and its length.
  virtual const tl_int32* GetAreaObjActList(tl_int32 area, tl_int32* count) {
    return (void)area, (void)count, nullptr;
  }
  // Object action i of the area's list: its owner handle and position; false when absent.
  virtual bool GetObjAct(tl_int32 area, tl_int32 i, tl_int32* ownerHandle, tl_float32 position[4]) {
    return (void)area, (void)i, (void)ownerHandle, (void)position, false;
  }
};
ObjActCandidateLinks& GetObjActCandidateLinks();
void SetObjActCandidateLinks(ObjActCandidateLinks* links);  // null restores the base

class ObjActCandidateList {
 public:
  static constexpr tl_int32 kEntries = 5;
  struct Entry {
    tl_int32 actionIndex = -1;
    tl_float32 distanceSq = 0.0f;
  };

  explicit ObjActCandidateList(ObjActCandidateOwner* owner) : owner_(owner) {}
  ~ObjActCandidateList();
  ObjActCandidateList(const ObjActCandidateList&) = delete;
  ObjActCandidateList& operator=(const ObjActCandidateList&) = delete;

  tl_int32 GetActionIndex(tl_int32 i) const { return i < 0 || i >= kEntries ? -1 : entries[i].actionIndex; }
  void SetFlag(bool on) {
    if (on) flag = 1;
  }
  void Update();
  void BuildDebugPage(DbgMenuNode* parent);

  DbgMenuItemNode* debugNode = nullptr;
  Entry entries[kEntries];
  tl_uint8 hasCandidates = 0;
  tl_uint8 flag = 0;
  tl_int32 aiValue = 0;

 private:
  ObjActCandidateOwner* owner_;
};

}  // namespace NS_ZARN
