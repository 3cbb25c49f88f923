#include "Source/Menu/MenuContentsHelp.h"

namespace NS_ZARN {

void MenuRectMap::Add(tl_uint8 group, const MenuHitRect& rect) {
  for (Group& g : groups_) {
    if (g.group == group) {
      g.rects.push_back(rect);
      return;
    }
  }
  groups_.push_back(Group{group, {rect}});
}

tl_uint8 MenuRectMap::HitTest(tl_uint8 group, tl_float32 x, tl_float32 y) const {
  for (const Group& g : groups_) {
    if (g.group != group) continue;
    for (const MenuHitRect& r : g.rects) {
      if (r.left <= x && x <= r.right && r.top <= y && y <= r.bottom) return r.id;
    }
    return ContentsHelpRequest::kNone;
  }
  return ContentsHelpRequest::kNone;
}

ContentsHelpRequest& ContentsHelpRequest::Get() {
  static ContentsHelpRequest request;
  return request;
}

}  // namespace NS_ZARN
