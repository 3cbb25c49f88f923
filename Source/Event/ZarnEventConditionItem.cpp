/*
 * Walks four map item lists, builds a prompt request for the nearest item of each, and picks the
 * item up in the same update in which the request is granted. Player, menu and session state are
 * read once before the loop, so all lists are judged on the same values. Nothing leaves the loop
 * after a pick-up, and the item is taken before its message starts.
 */
#include "Source/Event/ZarnEventConditionItem.h"

#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {

bool ZarnEventConditionItem::Update(ZarnEventProxy* proxy, tl_float32) {
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Chr player = world.GetChr(10000);
  ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
  if (!player.exists || !prompts) return false;
  const bool menuOpen = world.GetMenuStateFlags() != 0;
  const bool eventAnim = player.playingEventAnimation;
  const tl_uint32 actionFlags = world.GetLocalPlayerActionFlags();
  const bool flagA = (actionFlags & (1u << 20)) != 0, flagB = (actionFlags & (1u << 21)) != 0;
  const tl_int32 sessionState = world.GetSessionState();
  // The lists in their order: treasure, drop, vagrant, corpse.
  static const tl_int32 kLists[] = {3, 1, 2, 4};
  for (tl_int32 list : kLists) {
    // During an event animation lists 1 and 2 are passed over, but 3 and 4 go on if bit 20 or 21
    // is set; bit 21 alone marks the request as suppressed.
    const bool heldByAnimation = list == 3 || list == 4 ? eventAnim && !flagA && !flagB : eventAnim;
    if (menuOpen || heldByAnimation) continue;
    tl_uint32 flags = 0;
    const tl_int32 key = world.FindNearestMapItem(list, 1.0f, 1.0f, &flags);
    if (key == 0) continue;
    tl_int32 kind = 15, message = 10010103, enable = 1, value = 1;
    bool forced = false, suppressed = false;
    if (list == 3 || list == 4) {
      forced = true;
      suppressed = eventAnim && !flagA && flagB;
      value = eventAnim && flagA ? 2 : 1;
    }
    if (list == 3) {
      kind = 18;
      // Flags 0x10 give 1 and message 10010104, 0x00 gives 10010102, and 0x20 or 0x30 give -1.
      const tl_uint32 bits = (flags >> 4) & 3;
      message = bits == 1 ? 10010104 : bits == 0 ? 10010102 : -1;
    } else if (list == 2) {
      kind = 16;
    } else if (list == 4) {
      kind = 17;
      const bool marked = (flags & (1u << 18)) != 0;
      message = marked ? 10010107 : 10010101;
      // A marked entry taken during an event animation with bit 20 set sends 2 + 10 = 12.
      if (marked) value += 10;
      if (sessionState >= 1 && sessionState <= 3) enable = 0;
    }
    if (!prompts->RequestActionButton(255, kind, 0, message, enable, 0, forced, suppressed)) continue;
    world.PickUpMapItem(key);
    if (proxy) proxy->StartEventMessage(12, kPickUpEventId, value, 0);
  }
  return false;
}

void ZarnEventConditionItem::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:Item";
}

}  // namespace NS_ZARN
