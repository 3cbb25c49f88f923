#include "Source/Menu/MenuMsgTagMan.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Menu/MenuManLinks.h"

namespace NS_ZARN {

namespace {
MenuMsgTagMan* g_msgTagMan = nullptr;
}  // namespace

MenuMsgTagMan* MenuMsgTagMan::GetInstance() { return g_msgTagMan; }

bool MenuMsgTagMan::Create(DbgMenuNode* debugNode) {
  if (g_msgTagMan) return false;
  g_msgTagMan = new (GetMenuManLinks().GetMenuHeap()) MenuMsgTagMan();
  if (!g_msgTagMan) return false;
  g_msgTagMan->BuildDebugPage(debugNode);
  return true;
}

void MenuMsgTagMan::Destroy() {
  if (!g_msgTagMan) return;
  DbgMenuRemoveOwned(g_msgTagMan->debugNode_);
  TLDelete(g_msgTagMan);
  g_msgTagMan = nullptr;
}

MenuMsgTagMan::MenuMsgTagMan() {
  for (tl_uint8& index : rowIndex_) index = kNoEntry;
  for (Entry& entry : entries_) {
    entry.value.i = 0x7FFFFFFF;
    entry.colourId = -1;
    entry.flags = 0;
  }
}

MenuMsgTagMan::~MenuMsgTagMan() {}

MenuMsgTagMan::Entry* MenuMsgTagMan::EntryOf(tl_int32 row) {
  if (disabled_ || row < 0 || row >= kRows) return nullptr;
  if (rowIndex_[row] != kNoEntry) return &entries_[rowIndex_[row]];
  for (tl_int32 n = 0; n < kEntries; ++n) {
    if ((entries_[n].flags & 1) == 0) {
      entries_[n].flags |= 1;
      rowIndex_[row] = static_cast<tl_uint8>(n);
      return &entries_[n];
    }
  }
  return nullptr;
}

void MenuMsgTagMan::SetTagFloat(tl_int32 row, tl_float32 value, tl_int32 colourId) {
  Entry* entry = EntryOf(row);
  if (!entry) return;
  const tl_int16 colour = static_cast<tl_int16>(colourId);
  if (entry->colourId == colour && entry->value.f == value) return;
  entry->value.f = value;
  entry->colourId = colour;
  GetMenuManLinks().SetTagFloat(colourId, row, value);
}

void MenuMsgTagMan::SetTagInt(tl_int32 row, tl_int32 value, tl_int32 colourId) {
  Entry* entry = EntryOf(row);
  if (!entry) return;
  const tl_int16 colour = static_cast<tl_int16>(colourId);
  if (entry->colourId == colour && entry->value.i == value) return;
  entry->value.i = value;
  entry->colourId = colour;
  GetMenuManLinks().SetTagInt(colourId, row, value);
}

void MenuMsgTagMan::BuildDebugPage(DbgMenuNode* parent) {
  if (!parent) return;
  debugNode_ = AddDbgMenuStaticLabelNode(parent, u"MenuMsgTagMan");
  if (!debugNode_) return;
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<0>(u"Disable Cache:%s", &disabled_, 1));
  AddDbgMenuStaticLabelNode(debugNode_, u"Cache Idx Array");
  AddDbgMenuStaticLabelNode(debugNode_, u"Cache Array");
}

}  // namespace NS_ZARN
