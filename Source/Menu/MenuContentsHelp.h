// The contents help: the explanations of the items of a menu screen. Each explainable
// item of a layout registers itself with the contents help manager (group, item, its
// four neighbours, its rectangle and its message), counted, so that several objects may
// hold one item; the help dialog steps from item to item along the neighbour links and
// shows the item's text. The request the screens make when they open it (the group and
// the starting item) and the item a pointer chose while it is up (255: none pending) are
// kept beside it. One manager for the whole run, made and destroyed with the menu
// manager's companions; menu thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct ContentsHelpItem {
  tl_uint8 id = 0;
  // Up, right, down, left; -1 for none.
  tl_int8 neighbours[4] = {-1, -1, -1, -1};
  // Left, top, right, bottom in layout units of a 1280-unit-wide screen.
  tl_float32 rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_int32 messageId = -1;
  tl_int32 refCount = 0;
  ContentsHelpItem* next = nullptr;
};

struct ContentsHelpGroup {
  tl_uint8 id = 0;
  ContentsHelpItem* items = nullptr;
  ContentsHelpGroup* next = nullptr;
};

class MenuContentsHelpManImp {
 public:
  static constexpr tl_uint8 kNone = 255;
  enum Direction : tl_int32 { kUp = 0, kRight = 1, kDown = 2, kLeft = 3 };

  static MenuContentsHelpManImp* Create();
  static void Destroy();
  static MenuContentsHelpManImp* GetInstance();

  MenuContentsHelpManImp() {}
  ~MenuContentsHelpManImp();
  MenuContentsHelpManImp(const MenuContentsHelpManImp&) = delete;
  MenuContentsHelpManImp& operator=(const MenuContentsHelpManImp&) = delete;

  // Finds or makes the group and the item (new records go to the head of their list),
  // stores the neighbours, the rectangle and the message and counts the item once more.
  // False, with nothing changed, when no record could be made.
  bool AddItem(const tl_float32 (&rect)[4], tl_uint8 group, tl_uint8 item, tl_int8 up, tl_int8 right, tl_int8 down,
               tl_int8 left, tl_int32 messageId);
  // One count less; at 0 the item goes, and a group left without items goes too.
  void ReleaseItem(tl_uint8 group, tl_uint8 item);
  // The first item of the group (list order) holding the point, its edges inside; 255
  // when none or the group is missing.
  tl_uint8 ItemAtPoint(tl_uint8 group, tl_float32 x, tl_float32 y) const;
  // -1 when the item is missing.
  tl_int32 GetMessageId(tl_uint8 group, tl_uint8 item) const;
  // False when the item is missing.
  bool GetItemRect(tl_uint8 group, tl_uint8 item, tl_float32 (&rect)[4]) const;
  // The item a step in the direction leads to: the neighbour, unless the group, the item
  // or the neighbour is missing; with the test, only when the neighbour's centre lies
  // ahead enough (the projection of the centre-to-centre vector on the direction at
  // least cos 180 rad); otherwise the item itself.
  tl_uint8 NeighbourStep(tl_uint8 group, tl_uint8 item, tl_int32 direction, bool tested) const;

  const ContentsHelpGroup* FindGroup(tl_uint8 group) const;
  const ContentsHelpItem* FindItem(tl_uint8 group, tl_uint8 item) const;
  tl_int32 GroupCount() const;

  // Set by other code to ask the open help to close.
  tl_uint8 closeRequest = 0;

 private:
  ContentsHelpGroup* groups_ = nullptr;
};

// The request of the screens and the pointer's choice.
struct ContentsHelpRequest {
  static constexpr tl_uint8 kNone = MenuContentsHelpManImp::kNone;

  tl_uint8 group = 0;
  tl_uint8 layout = 0;
  tl_uint8 pendingLayout = kNone;

  static ContentsHelpRequest& Get();
};

}  // namespace NS_ZARN
