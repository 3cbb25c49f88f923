// The event proxy's registrations of menus, animation ends, pad inputs during event
// actions, the end of the game flow, the wandering fade and the wandering demon.
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventConditionMenus.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyRegistration.h"

namespace NS_ZARN {

namespace {

// The local player's position now, zero without one.
Vec4 LocalPlayerPosition() {
  const EventConditionLinks::Chr player = EventConditionLinks::Get().GetChr(10000);
  return player.exists ? player.position : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
}

}  // namespace

// Opens the dialog itself and then registers the handler for its outcome. It refuses when the
// event's flag is already set or while any menu or dialog is open, so a false from either check
// leaves nothing opened and nothing registered.
bool ZarnEventProxy::OnSelectMenu(int eventId, const char* handler, int messageId, int a, int b, int objectId,
                                  float range, bool once) {
  // A set event flag means the event is already done. The flag is consulted only when a state
  // record exists; without one the registration goes ahead.
  if (stateRecord_ && ZarnEventFlagManImp::GetEventFlagOfStore(eventId)) return false;
  EventConditionLinks& world = EventConditionLinks::Get();
  if (!ZarnEventMan::GetInstance() || world.IsMenuOrDialogOpen()) return false;
  world.OpenSelectDialog(a, b, messageId);
  // An objectId of -1 means there is no object to measure from, so the player's position at this
  // moment becomes the anchor. With a real object the anchor stays zero and the condition gets the
  // object's id.
  const Vec4 anchor = objectId == -1 ? LocalPlayerPosition() : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  // Two halves make up a registration: the observer receives the condition to watch, and Register
  // ties the script handler to the same mode, event id and parameters. The values given to both
  // must agree.
  AddToObserver<ZarnEventConditionSelectMenu>(eventId, once, messageId, objectId, range, anchor);
  return Register(ZarnEventConditionSelectMenu::kMode, handler, once, eventId, messageId, objectId);
}

// Only watches for the close and does not open the menu. The unnamed int parameter is accepted
// from the script and ignored, and areaNum goes to both the condition and the handler's
// registration.
bool ZarnEventProxy::OnWarpMenuClose(int eventId, const char* handler, int areaNum, int, bool once) {
  AddToObserver<ZarnEventConditionWarpMenu>(eventId, once, areaNum);
  return Register(ZarnEventConditionWarpMenu::kMode, handler, once, eventId, areaNum, 0);
}

// Unlike the warp menu's method, this one opens the menu before it starts watching; secondForm
// only chooses how it is opened and is not part of the registration.
bool ZarnEventProxy::OnRevengeMenuClose(int eventId, const char* handler, int value, bool secondForm, bool once) {
  EventConditionLinks::Get().OpenRevengeMenu(secondForm);
  AddToObserver<ZarnEventConditionRevengeMenu>(eventId, once, value);
  return Register(ZarnEventConditionRevengeMenu::kMode, handler, once, eventId, value, 0);
}

void ZarnEventProxy::RequestOpenBriefingMsgPlus(int messageId, bool flag) {
  // Nothing without the event manager (whose observer the briefing's condition needs).
  if (!ZarnEventMan::GetInstance()) return;
  EventConditionLinks& world = EventConditionLinks::Get();
  // The message and the menu state are set only while no menu state flag is up, so an active menu
  // is not disturbed. The condition below is added in either case.
  if (world.GetMenuStateFlags() == 0) {
    world.SetBriefingMessage(messageId, flag);
    world.SetMenuStateValue(56, 1);
  }
  // The player's position is taken now, at the request, and handed to the condition as a fixed
  // value; it is zero when there is no local player.
  AddToObserver<ZarnEventConditionBriefingMenu>(LocalPlayerPosition());
}

// Shared by the five public animation-end methods, which differ only in the plus flag. That flag
// reaches the condition but not Register, so both forms use the same mode and parameters.
bool ZarnEventProxy::RegisterAnimEnd(int eventId, int targetId, int animId, const char* handler, bool once,
                                     bool plus) {
  if (stateRecord_ && ZarnEventFlagManImp::GetEventFlagOfStore(eventId)) return false;
  AddToObserver<ZarnEventConditionAnime>(eventId, once, targetId, animId, plus);
  // Registered in repeat mode whatever the script's bracket says.
  const tl_uint8 repeat = repeatMode_;
  repeatMode_ = 1;
  const bool added = Register(ZarnEventConditionAnime::kMode, handler, once, eventId, targetId, animId);
  repeatMode_ = repeat;
  return added;
}

bool ZarnEventProxy::OnCharacterAnimEnd(int eventId, int targetId, int animId, const char* handler, bool once) {
  return RegisterAnimEnd(eventId, targetId, animId, handler, once, false);
}

bool ZarnEventProxy::OnCharacterAnimEndPlus(int eventId, int targetId, int animId, const char* handler, bool once) {
  return RegisterAnimEnd(eventId, targetId, animId, handler, once, true);
}

// Behaves exactly as OnCharacterAnimEnd. The object forms below also pass their id through the
// same path, and none of them checks that the target exists.
bool ZarnEventProxy::OnChrAnimEnd(int eventId, int targetId, int animId, const char* handler, bool once) {
  return RegisterAnimEnd(eventId, targetId, animId, handler, once, false);
}

bool ZarnEventProxy::OnObjAnimEnd(int eventId, int targetId, int animId, const char* handler, bool once) {
  return RegisterAnimEnd(eventId, targetId, animId, handler, once, false);
}

bool ZarnEventProxy::OnObjAnimEndPlus(int eventId, int targetId, int animId, const char* handler, bool once) {
  return RegisterAnimEnd(eventId, targetId, animId, handler, once, true);
}

// The character, key and state value are held by the condition alone. The handler is registered
// with zeros in their place and with once false, so it is found by mode and event id.
bool ZarnEventProxy::OnActionCheckKey(int eventId, int chrId, const char* handler, int actionKey, int stateValue) {
  if (stateRecord_ && ZarnEventFlagManImp::GetEventFlagOfStore(eventId)) return false;
  AddToObserver<ZarnEventConditionAction>(eventId, chrId, actionKey, stateValue);
  return Register(ZarnEventConditionAction::kMode, handler, false, eventId, 0, 0);
}

// Registered with once fixed to true, and without the event flag check that OnSelectMenu and
// RegisterAnimEnd make.
void ZarnEventProxy::OnEndFlow(int eventId, const char* handler) {
  AddToObserver<ZarnEventConditionEndFlow>(eventId);
  Register(ZarnEventConditionEndFlow::kMode, handler, true, eventId, 0, 0);
}

// No script handler is involved, so Register is not called; success means that the observer was
// given a condition.
bool ZarnEventProxy::OnWanderFade(int eventId, int targetId, float fadeIn, float fadeOut, float life, float repeat,
                                  bool once) {
  return AddToObserver<ZarnEventConditionWanderFade>(eventId, once, targetId, fadeIn, fadeOut, life, repeat) != nullptr;
}

// The character must exist at the time of the call, and a command index above 3 is refused.
// Nothing is registered for a script handler; the condition does the work by itself.
bool ZarnEventProxy::SetKeepCommandIndex(int chrId, int commandId, int commandIndex, float waitTime) {
  if (!ZarnEventMan::GetInstance() || commandIndex > 3 || !EventConditionLinks::Get().GetChr(chrId).exists) return false;
  AddToObserver<ZarnEventConditionKeepAction>(chrId, commandId, commandIndex, waitTime);
  return true;
}

// Like the wandering fade, this adds a condition without a handler. The two further event ids
// travel inside the condition.
void ZarnEventProxy::OnWanderingDemon(int eventId, int demonEventId, int registEventId) {
  AddToObserver<ZarnEventConditionWanderingDemon>(eventId, demonEventId, registEventId);
}

}  // namespace NS_ZARN
