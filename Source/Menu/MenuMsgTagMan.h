// The menus' write-through cache in front of the message tag manager: a value (or its
// colour) is passed on only when it changed, so the tag manager reformats a tag's text
// only on a change. Rows 0..501; 254 cache entries, handed out on first use and kept
// until the cache is destroyed.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuNode;
class DbgMenuStaticLabelNode;

class MenuMsgTagMan {
 public:
  MenuMsgTagMan();
  ~MenuMsgTagMan();

  static constexpr tl_int32 kRows = 502;
  static constexpr tl_int32 kEntries = 254;
  static constexpr tl_uint8 kNoEntry = 255;

  static MenuMsgTagMan* GetInstance();
  // True when it made the cache; false when one exists or the allocation failed. The
  // debug page goes under the node (none without one).
  static bool Create(DbgMenuNode* debugNode = nullptr);
  static void Destroy();

  // A row outside 0..501 is ignored. Nothing reaches the tag manager when the row has
  // no entry or the entry already holds the colour and the value (a NaN always passes).
  void SetTagFloat(tl_int32 row, tl_float32 value, tl_int32 colourId);
  void SetTagInt(tl_int32 row, tl_int32 value, tl_int32 colourId);

  void SetDisabled(bool disabled) { disabled_ = disabled; }
  bool IsDisabled() const { return disabled_; }
  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode_; }
  // The entry number of the row, or 255.
  tl_uint8 GetRowEntry(tl_int32 row) const { return row >= 0 && row < kRows ? rowIndex_[row] : kNoEntry; }

 private:
  struct Entry {
    union {
      tl_float32 f;
      tl_int32 i;
    } value;
    tl_int16 colourId;
    tl_uint8 flags;
  };

  Entry* EntryOf(tl_int32 row);
  void BuildDebugPage(DbgMenuNode* parent);
  static void DrawEntryLine(MenuMsgTagMan* cache, DbgMenuDraw& draw, tl_int32 n);

  tl_uint8 rowIndex_[kRows];
  Entry entries_[kEntries];
  bool disabled_ = false;
  DbgMenuStaticLabelNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN
