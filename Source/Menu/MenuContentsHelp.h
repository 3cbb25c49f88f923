// What the contents help (the help pages of the status, inventory, equipment, shop and
// option screens) takes from the screens that call it: the request it reads when it opens
// (the group of pages and the layout within it), the layout a pointer chose while it is
// up (255: none pending), and the map of hit rectangles, by group, through which a point
// on the screen chooses a layout. One record for the whole run; menu thread only.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct MenuHitRect {
  tl_float32 left, top, right, bottom;
  tl_uint8 id;
};

class MenuRectMap {
 public:
  // Appends a rectangle to the group (made on first use).
  void Add(tl_uint8 group, const MenuHitRect& rect);
  void Clear() { groups_.clear(); }
  // The id of the group's first rectangle holding the point, its edges inside; 255 when
  // the map has no such group or no rectangle of it holds the point.
  tl_uint8 HitTest(tl_uint8 group, tl_float32 x, tl_float32 y) const;

 private:
  struct Group {
    tl_uint8 group;
    std::vector<MenuHitRect> rects;
  };
  std::vector<Group> groups_;
};

struct ContentsHelpRequest {
  static constexpr tl_uint8 kNone = 255;

  tl_uint8 group = 0;
  tl_uint8 layout = 0;
  tl_uint8 pendingLayout = kNone;
  MenuRectMap rects;

  static ContentsHelpRequest& Get();
};

}  // namespace NS_ZARN
