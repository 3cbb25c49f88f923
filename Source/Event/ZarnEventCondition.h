// The base of every condition that an event script registers with the observer. The
// observer tests each condition once a frame (Update); a met condition fires its message
// through the proxy (ZarnEventProxy::StartEventMessage), which calls the Lua handlers
// registered under (event mode, event id, ...) and, with the send switch on, tells the
// other players. A one-shot condition then sets finished and the observer destroys it.
//
// Conditions are created on the event heap and owned by the observer; nothing else frees
// them. Main thread only.
#pragma once

#include <string>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ZarnEventObserver;
class ZarnEventProxy;

// The condition classes (ZarnEventCondition followed by the name) with the message kinds
// they fire: the one list that the registrations, the built-ins and the debug pages go by.
struct EventConditionClass {
  const char* name;
  tl_int8 kinds[6];     // the kinds stored at creation, -1 ends the list
  tl_int8 firedKind;    // the kind fired in place of the stored one, -1: the stored one
  tl_int8 promptKind;   // the action-button prompt kind a built-in offers, 0: none
};
constexpr tl_int32 kEventConditionClassCount = 41;
extern const EventConditionClass kEventConditionClasses[kEventConditionClassCount];
// The class of the name, or null.
const EventConditionClass* FindEventConditionClass(const char* name);

class ZarnEventCondition {
 public:
  ZarnEventCondition(ZarnEventObserver* owner, tl_int32 eventId, tl_int32 eventMode, bool once, tl_int32 actionKind)
      : owner(owner), eventId(eventId), eventMode(eventMode), once(once ? 1 : 0), actionKind(actionKind) {}
  virtual ~ZarnEventCondition() {}
  ZarnEventCondition(const ZarnEventCondition&) = delete;
  ZarnEventCondition& operator=(const ZarnEventCondition&) = delete;

  // Tests the condition for this frame and fires when the test passes; true when it
  // fired (the observer ignores the result).
  virtual bool Update(ZarnEventProxy* proxy, tl_float32 dt) = 0;
  // A message another player fired: true, with finished set, when it names this
  // condition. The base answers for the classes that take part: a one-shot condition
  // whose mode, event id and compared parameters are the message's.
  virtual bool MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3);
  virtual void DrawDebug() {}
  // Line `line` (0-7) of the debug text into `text`, first emptied; line 0 is the title.
  virtual void PrintDebug(std::u16string* text, tl_int8 line) = 0;
  // Fires as if the test had passed and sets finished to once; false (without firing)
  // when there is no event manager, and for classes without it.
  virtual bool ForceSuccess() { return false; }

  // The parameters a received message is compared with (param2, param3); a class that
  // takes part in network matching answers true and fills them.
  virtual bool GetNetMatchParams(tl_int32* param2, tl_int32* param3) const {
    return (void)param2, (void)param3, false;
  }

  // Fires (eventMode or the outcome's kind, eventId, param2, param3) through the proxy;
  // a one-shot condition then sets finished. False without a proxy.
  bool Fire(ZarnEventProxy* proxy, tl_int32 kind, tl_int32 param2, tl_int32 param3);

  ZarnEventObserver* owner;
  tl_int32 eventId;
  tl_int32 eventMode;
  tl_uint8 finished = 0;
  tl_uint8 once;
  tl_uint8 deleteRequested = 0;
  tl_int32 actionKind;
  // One of the observer's own five (event id -1): "DeleteEvent" never flags it.
  tl_uint8 builtIn = 0;
};

// A condition that never fires: the stand-in of a class whose test is not built in this
// program. Its title line names the class it stands for.
class ZarnEventConditionNeutral : public ZarnEventCondition {
 public:
  ZarnEventConditionNeutral(ZarnEventObserver* owner, const char* className, tl_int32 eventId, tl_int32 eventMode,
                            bool once, tl_int32 actionKind)
      : ZarnEventCondition(owner, eventId, eventMode, once, actionKind), className_(className) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override { return (void)proxy, (void)dt, false; }
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  const char* GetClassName() const { return className_; }

 private:
  const char* className_;
};

}  // namespace NS_ZARN
