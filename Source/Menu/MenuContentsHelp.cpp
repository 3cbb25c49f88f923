/*
 * Keeps the explainable items of the menu screens as a linked list of groups, each with its own
 * linked list of items, and answers lookups by id, by point and by direction. AddItem and
 * ReleaseItem form a counted pair: a record lives until as many releases as adds have come. The
 * query methods go through FindGroup and FindItem, so a missing group and a missing item give the
 * same "not found" answer. The single manager exists between Create and Destroy, while the request
 * record is a separate static that outlives it.
 */
#include "Source/Menu/MenuContentsHelp.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Scalar.h"

namespace NS_ZARN {

namespace {

MenuContentsHelpManImp* g_instance = nullptr;

// The unit directions up, right, down, left (y grows downwards).
constexpr tl_float32 kDirections[4][2] = {{0.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}};

void CentreOf(const ContentsHelpItem& item, tl_float32 (&out)[2]) {
  // The rectangle holds two corners, not a size: 100, 50, 300, 90 has its centre at (200, 70).
  out[0] = (item.rect[0] + item.rect[2]) * 0.5f;
  out[1] = (item.rect[1] + item.rect[3]) * 0.5f;
}

}  // namespace

MenuContentsHelpManImp* MenuContentsHelpManImp::Create() {
  if (!g_instance) g_instance = new (TLGetDefaultHeap()) MenuContentsHelpManImp();
  return g_instance;
}

void MenuContentsHelpManImp::Destroy() {
  if (g_instance) TLDelete(g_instance);
  g_instance = nullptr;
}

MenuContentsHelpManImp* MenuContentsHelpManImp::GetInstance() { return g_instance; }

MenuContentsHelpManImp::~MenuContentsHelpManImp() {
  // The counts are ignored here: whatever is still registered is freed. Each head is unlinked
  // before its record is deleted, because the link to the next record lies inside it.
  while (ContentsHelpGroup* g = groups_) {
    groups_ = g->next;
    while (ContentsHelpItem* i = g->items) {
      g->items = i->next;
      TLDelete(i);
    }
    TLDelete(g);
  }
}

const ContentsHelpGroup* MenuContentsHelpManImp::FindGroup(tl_uint8 group) const {
  for (const ContentsHelpGroup* g = groups_; g; g = g->next) {
    if (g->id == group) return g;
  }
  return nullptr;
}

const ContentsHelpItem* MenuContentsHelpManImp::FindItem(tl_uint8 group, tl_uint8 item) const {
  const ContentsHelpGroup* g = FindGroup(group);
  // A missing group starts the loop at null, so it falls through to the "not found" return.
  for (const ContentsHelpItem* i = g ? g->items : nullptr; i; i = i->next) {
    if (i->id == item) return i;
  }
  return nullptr;
}

tl_int32 MenuContentsHelpManImp::GroupCount() const {
  tl_int32 n = 0;
  for (const ContentsHelpGroup* g = groups_; g; g = g->next) ++n;
  return n;
}

bool MenuContentsHelpManImp::AddItem(const tl_float32 (&rect)[4], tl_uint8 group, tl_uint8 item, tl_int8 up,
                                     tl_int8 right, tl_int8 down, tl_int8 left, tl_int32 messageId) {
  // The lookups are const, but the records belong to this object, so it may write to them.
  ContentsHelpGroup* g = const_cast<ContentsHelpGroup*>(FindGroup(group));
  if (!g) {
    g = new (TLGetDefaultHeap()) ContentsHelpGroup();
    if (!g) return false;
    g->id = group;
    g->next = groups_;
    groups_ = g;
  }
  ContentsHelpItem* i = const_cast<ContentsHelpItem*>(FindItem(group, item));
  if (!i) {
    i = new (TLGetDefaultHeap()) ContentsHelpItem();
    if (!i) {
      // A group just made for this item would stay behind empty. ReleaseItem finds no such item in
      // it and goes on to drop the empty group.
      if (!g->items) ReleaseItem(group, item);
      return false;
    }
    i->id = item;
    i->next = g->items;
    g->items = i;
  }
  // Adding an existing item overwrites its data for all holders; the last registration wins.
  i->neighbours[0] = up;
  i->neighbours[1] = right;
  i->neighbours[2] = down;
  i->neighbours[3] = left;
  for (int k = 0; k < 4; ++k) i->rect[k] = rect[k];
  i->messageId = messageId;
  // A new record starts at 0, so its first registration makes the count 1.
  ++i->refCount;
  return true;
}

void MenuContentsHelpManImp::ReleaseItem(tl_uint8 group, tl_uint8 item) {
  // The walk holds the address of the link rather than the record, so removing the head and
  // removing a middle record are the same assignment.
  for (ContentsHelpGroup** gl = &groups_; *gl; gl = &(*gl)->next) {
    ContentsHelpGroup* g = *gl;
    if (g->id != group) continue;
    for (ContentsHelpItem** il = &g->items; *il; il = &(*il)->next) {
      ContentsHelpItem* i = *il;
      if (i->id != item) continue;
      if (--i->refCount <= 0) {
        *il = i->next;
        TLDelete(i);
      }
      // Stepping on would read through a link that may be null after the removal.
      break;
    }
    if (!g->items) {
      *gl = g->next;
      TLDelete(g);
    }
    return;
  }
}

tl_uint8 MenuContentsHelpManImp::ItemAtPoint(tl_uint8 group, tl_float32 x, tl_float32 y) const {
  const ContentsHelpGroup* g = FindGroup(group);
  for (const ContentsHelpItem* i = g ? g->items : nullptr; i; i = i->next) {
    // Where rectangles overlap, the item added last wins, since new records go to the head.
    if (i->rect[0] <= x && x <= i->rect[2] && i->rect[1] <= y && y <= i->rect[3]) return i->id;
  }
  return kNone;
}

tl_int32 MenuContentsHelpManImp::GetMessageId(tl_uint8 group, tl_uint8 item) const {
  const ContentsHelpItem* i = FindItem(group, item);
  return i ? i->messageId : -1;
}

bool MenuContentsHelpManImp::GetItemRect(tl_uint8 group, tl_uint8 item, tl_float32 (&rect)[4]) const {
  const ContentsHelpItem* i = FindItem(group, item);
  if (!i) return false;
  for (int k = 0; k < 4; ++k) rect[k] = i->rect[k];
  return true;
}

tl_uint8 MenuContentsHelpManImp::NeighbourStep(tl_uint8 group, tl_uint8 item, tl_int32 direction, bool tested) const {
  if (direction < 0 || direction > 3) return item;
  const ContentsHelpItem* from = FindItem(group, item);
  // The links are signed bytes: a negative one means none, and ids above 127 cannot be linked to.
  if (!from || from->neighbours[direction] < 0) return item;
  const tl_uint8 next = static_cast<tl_uint8>(from->neighbours[direction]);
  const ContentsHelpItem* to = FindItem(group, next);
  if (!to) return item;
  if (!tested) return next;
  tl_float32 a[2], b[2];
  CentreOf(*from, a);
  CentreOf(*to, b);
  // The direction is a unit vector, so this is the distance ahead in layout units: from (100, 100)
  // to (150, 300) going down it is 200.
  const tl_float32 projection = (b[0] - a[0]) * kDirections[direction][0] + (b[1] - a[1]) * kDirections[direction][1];
  return projection >= FastCos(180.0f) ? next : item;
}

ContentsHelpRequest& ContentsHelpRequest::Get() {
  static ContentsHelpRequest request;
  return request;
}

}  // namespace NS_ZARN
