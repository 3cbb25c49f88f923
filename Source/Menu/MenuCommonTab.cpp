// The tab keys of the menus and the common tab's request through them.
#include "Source/Menu/MenuMan.h"

namespace NS_ZARN {

namespace {

struct TabKeyRow {
  tl_int32 key;
  tl_int32 iconId;
  tl_int32 msgId;
};

constexpr TabKeyRow kTabKeys[] = {
    {11, 5006, 20001}, {12, 5005, 20002}, {13, 5005, 20003}, {23, 5010, 14000}, {24, 5007, 20006},
    {25, 5007, 14002}, {26, 5000, 14004}, {45, 5009, 14001}, {46, 5009, 20005}, {49, 5000, 14003},
};

tl_int32 tabDelayOverride = 0;

}  // namespace

bool CommonTabLookup(tl_int32 tabKey, tl_int32& iconId, tl_int32& msgId) {
  // The override is written before the search, so looking up another key, even one absent from the
  // table, puts it back to 0; after key 24 it stays 15 until the next lookup.
  tabDelayOverride = tabKey == 24 ? 15 : 0;
  for (const TabKeyRow& row : kTabKeys) {
    if (row.key != tabKey) continue;
    iconId = row.iconId;
    msgId = row.msgId;
    return true;
  }
  return false;
}

tl_int32 GetTabDelayOverride() { return tabDelayOverride; }

void MenuMan::RequestCommonTab(tl_int32 tabKey) {
  // The members serve as starting values; an unknown key makes no request.
  tl_int32 icon = commonTabIcon_;
  tl_int32 msg = commonTabMsg_;
  if (CommonTabLookup(tabKey, icon, msg)) RequestCommonTab(icon, msg);
}

}  // namespace NS_ZARN
