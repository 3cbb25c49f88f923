/*
 * Remembers the last value and colour sent for each tag row and forwards a set call to the menu
 * links only when one of them differs. Both setters go through EntryOf, which maps the row to an
 * entry by a one-byte index and claims an unused entry the first time a row is seen. One instance
 * exists at a time, allocated from the menu heap, and its debug page edits and displays the live
 * tables directly.
 */
#include "Source/Menu/MenuMsgTagMan.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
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
  // The page's items hold pointers to the disable flag, the row indices and the object itself, so
  // they have to go before the memory does.
  DbgMenuRemoveOwned(g_msgTagMan->debugNode_);
  TLDelete(g_msgTagMan);
  g_msgTagMan = nullptr;
}

MenuMsgTagMan::MenuMsgTagMan() {
  for (tl_uint8& index : rowIndex_) index = kNoEntry;
  for (Entry& entry : entries_) {
    // Read through the float member these bits are a NaN, which equals nothing, so the first float
    // set on a fresh entry is passed on.
    entry.value.i = 0x7FFFFFFF;
    entry.colourId = -1;
    entry.flags = 0;
  }
}

MenuMsgTagMan::~MenuMsgTagMan() {}

MenuMsgTagMan::Entry* MenuMsgTagMan::EntryOf(tl_int32 row) {
  if (disabled_ || row < 0 || row >= kRows) return nullptr;
  // The debug page edits the row index over 0..255: a number past the entries counts
  // as none, like 255.
  if (rowIndex_[row] < kEntries) return &entries_[rowIndex_[row]];
  // The first entry with bit 0 clear is claimed, and no code here clears that bit again. With 502
  // rows sharing 254 entries, the 255th different row finds none and gets null, which makes the
  // setters return without forwarding.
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
  // The link takes the colour first and the row second, the reverse of this method's order.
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
  // One editor per row ("CacheIdx[7]=%d"; its reset gives 255, the value at start).
  if (DbgMenuStaticLabelNode* rows = AddDbgMenuStaticLabelNode(debugNode_, u"Cache Idx Array")) {
    for (tl_int32 row = 0; row < kRows; ++row) {
      tl_wchar label[32];
      // The doubled percent sign survives this formatting as a plain %d, which the tweaker later
      // fills with the index.
      TLFormatWUnchecked(label, 31, u"CacheIdx[%d]=%%d", row);
      DbgMenuAddOwned(rows, NewDbgMenuTweakerUChar(&rowIndex_[row], label, 0, 255, 1.0f));
    }
  }
  // One line per entry: in use, number, the value as a float and as an integer, colour.
  if (DbgMenuStaticLabelNode* cache = AddDbgMenuStaticLabelNode(debugNode_, u"Cache Array")) {
    for (tl_int32 n = 0; n < kEntries; ++n) {
      DbgMenuAddOwned(cache, new DbgMenuEzCbItem<MenuMsgTagMan>(this, nullptr, &MenuMsgTagMan::DrawEntryLine, n));
    }
  }
}

void MenuMsgTagMan::DrawEntryLine(MenuMsgTagMan* cache, DbgMenuDraw& draw, tl_int32 n) {
  if (n < 0 || n >= kEntries) return;
  const Entry& e = cache->entries_[n];
  // Both numbers are readings of the same four bytes, so only the kind last set is meaningful: an
  // entry holding the integer 100 shows F32:0.0.
  draw.PrintLineF(u"%s|No:%d|F32:%.1f|I32:%d|ColorId:%d", (e.flags & 1) != 0 ? u"\u25CF" : u"\u25CB", n,
                  static_cast<double>(e.value.f), e.value.i, static_cast<tl_int32>(e.colourId));
}

}  // namespace NS_ZARN
