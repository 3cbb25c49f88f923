/*
 * Holds event conditions that wait for a time, a script's answer, a menu state or a delay, and
 * then send a message carrying the event id. Update does the waiting and sends through the proxy
 * it is given. ForceSuccess, where defined here, skips the waiting and sends the same message
 * through the event manager's proxy. A condition ends by setting finished, and some endings also
 * remove the message handlers registered under the same key.
 */
#include "Source/Event/ZarnEventConditionTimer.h"

#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "ClassLibrary/Extended/Lua/TLLua.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/ScriptCallParam.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {

namespace {

// The value goes to the formatter as it is, so its type must fit the format: callers cast floats
// to double for %f and pass narrow strings for %hS.
template <class T>
void TimerDebugLine(std::u16string* text, const tl_wchar* format, T value) {
  tl_wchar line[96];
  TLFormatWUnchecked(line, 95, format, value);
  *text = line;
}

// Null means either no manager or a manager without a proxy. The ForceSuccess methods test the
// manager separately, so they still return true when only the proxy is missing.
ZarnEventProxy* ManagerProxy() {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man ? man->proxy : nullptr;
}

}  // namespace

// ---- the timer

ZarnEventConditionSecond::ZarnEventConditionSecond(ZarnEventObserver* owner, tl_int32 eventId, bool once,
                                                   tl_float32 keyTime, tl_int32 secKind, tl_int32 param)
    : ZarnEventCondition(owner, eventId, KindOf(secKind), once, 0), keyTime(keyTime), secKind(secKind), param(param) {}

// The count is tested before dt is added. From a count of 0 with keyTime 1.0 and dt 0.5, the
// updates test 0, 0.5 and 1.0: kSecOnce sends in the third only, kSecEvery in all three, and the
// third finishes both.
bool ZarnEventConditionSecond::Update(ZarnEventProxy* proxy, tl_float32 dt) {
  if (!proxy) return false;
  // Messages and handlers are keyed by whole seconds, so a keyTime of 2.9 gives key 2. Sending and
  // removing must use the same truncated value to meet the same handlers.
  const tl_int32 key = static_cast<tl_int32>(keyTime);
  bool fired = false;
  if (secKind == kSecOnce && timeCount >= keyTime) {
    proxy->StartEventMessage(15, eventId, key, param);
    fired = true;
  } else if (secKind == kSecEvery && timeCount <= keyTime) {
    proxy->StartEventMessage(16, eventId, key, param);
    fired = true;
  }
  if (timeCount >= keyTime) {
    // Reaching the time ends the timer whatever once says.
    finished = 1;
    if (secKind == kSecOnce || secKind == kSecEvery) proxy->GetMsgMap().RemoveHandlers(KindOf(secKind), eventId, key, param);
  }
  timeCount += dt;
  return fired;
}

void ZarnEventConditionSecond::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:Second";
  if (line == 1) TimerDebugLine(text, u"KeyTime:<%.3f>", static_cast<double>(keyTime));
  if (line == 2) TimerDebugLine(text, u"TimeCount:<%.3f>", static_cast<double>(timeCount));
  if (line == 3) *text = secKind == kSecOnce ? u"secOnce" : u"secEvery";
  if (line == 4) TimerDebugLine(text, u"param:<%d>", param);
}

bool ZarnEventConditionSecond::ForceSuccess() {
  ZarnEventProxy* proxy = ManagerProxy();
  if (!ZarnEventMan::GetInstance()) return false;
  const tl_int32 key = static_cast<tl_int32>(keyTime);
  if (secKind == kSecOnce) {
    if (proxy) proxy->StartEventMessage(15, eventId, key, param);
    // Only a one-time condition ends here; a repeating one goes on, and timeCount is left
    // untouched in both cases.
    finished = once;
  } else if (secKind == kSecEvery && proxy) {
    proxy->StartEventMessage(16, eventId, key, param);
  }
  return true;
}

// ---- the script test

ZarnEventConditionRegist::ZarnEventConditionRegist(ZarnEventObserver* owner, tl_int32 eventId, bool once,
                                                   const char* funcCondition, const char* funcResult, tl_int32 param)
    : ZarnEventCondition(owner, eventId, kMode, once, 0),
      funcCondition(funcCondition ? funcCondition : ""),
      funcResult(funcResult ? funcResult : ""),
      param(param) {}

bool ZarnEventConditionRegist::Update(ZarnEventProxy* proxy, tl_float32) {
  TLLU::TLLua* lua = proxy ? proxy->GetLua() : nullptr;
  if (!lua || funcCondition.empty()) return false;
  // The parameter block lives in the condition's frame only while the call runs; the test
  // function gets the proxy and the block, like a handler.
  ScriptCallParam block(false, EventManLinks::Get().GetLocalPlayId(), eventId, param, -1);
  bool passed = false;
  bool called = false;
  try {
    // The holders live inside the try block, so they are destroyed before the parameter block they
    // refer to.
    TLKR::TLAllocator* heap = lua->GetHeap();
    TLSC::TLScriptObjectHolder self(heap, lua->CreateObjectProxy(ZarnEventProxy::GetRuntimeClassStatic(), proxy));
    TLSC::TLScriptObjectHolder arg(heap, lua->CreateObjectProxy(ScriptCallParam::GetRuntimeClassStatic(), &block));
    if (self.Get() && arg.Get()) {
      TLSC::TLScriptArgumentList arguments(heap);
      arguments.push_back(self.Get());
      arguments.push_back(arg.Get());
      TLSC::TLScriptCallResult result;
      lua->Call(result, funcCondition.c_str(), arguments);
      // A call that succeeds but returns no value, or two, leaves called true and passed false:
      // the test fails quietly, without the trace below.
      called = result.GetCode() == 0;
      // Exactly one value that converts to true (a boolean true arrives as 1).
      if (called && result.GetCount() == 1 && result.GetValue(0)) passed = result.GetValue(0)->GetNumber() != 0.0;
    }
  } catch (...) {
    called = false;
  }
  // The test runs on each update, so errorTraced limits a broken function to one trace per
  // condition. A script object that could not be created ends up here as well.
  if (!called && !errorTraced) {
    errorTraced = 1;
    TLTrace("event %d: the test function %s failed; it counts as false", eventId, funcCondition.c_str());
  }
  if (!passed) return false;
  proxy->StartEventMessage(kMode, eventId, param, 0);
  if (once) finished = 1;
  return true;
}

bool ZarnEventConditionRegist::MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32) {
  // param is compared too, so tests that share an event id but differ in param are ended
  // separately.
  if (!once || kind != kMode || param1 != eventId || param2 != param) return false;
  finished = 1;
  return true;
}

void ZarnEventConditionRegist::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:RegistFunc";
  if (line == 1) TimerDebugLine(text, u"FuncCondition:<%hS>", funcCondition.c_str());
  if (line == 2) TimerDebugLine(text, u"FuncResult:<%hS>", funcResult.c_str());
  if (line == 3) TimerDebugLine(text, u"param:<%d>", param);
}

bool ZarnEventConditionRegist::ForceSuccess() {
  if (!ZarnEventMan::GetInstance()) return false;
  if (ZarnEventProxy* proxy = ManagerProxy()) proxy->StartEventMessage(kMode, eventId, param, 0);
  finished = once;
  return true;
}

// ---- the yes/no dialog

bool ZarnEventConditionYesNoDialog::Update(ZarnEventProxy* proxy, tl_float32) {
  EventConditionLinks& menu = EventConditionLinks::Get();
  // Both values are written again on each update, before the result is read, including the update
  // that closes the condition.
  menu.SetMenuStateValue(78, -1);
  menu.SetMenuStateValue(79, -1);
  const tl_int32 result = menu.GetYesNoDialogResult();
  if (result == 1) {
    // Without a proxy the condition stays unfinished, so the accepted answer is tried again on the
    // next update.
    if (!proxy) return false;
    Fire(proxy, kMode, msgId, 0);
    finished = 1;
    return true;
  }
  if (result == 0 || result == 2) {
    // No message will come after these results, so the handlers waiting for it are removed. The
    // key must match the one passed to Fire above.
    if (proxy) proxy->GetMsgMap().RemoveHandlers(kMode, eventId, msgId, 0);
    finished = 1;
  }
  return false;  // any other value: the dialog is still open
}

void ZarnEventConditionYesNoDialog::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:SelectMenu";
  if (line == 1) TimerDebugLine(text, u"MsgID:<%f>", static_cast<double>(msgId));
}

// ---- the request menu

bool ZarnEventConditionRequestMenu::Update(ZarnEventProxy* proxy, tl_float32) {
  // Waits until state value 54 is 0, then sends once and finishes, whatever once says.
  if (!proxy || EventConditionLinks::Get().GetMenuStateValue(54) != 0) return false;
  Fire(proxy, kMode, 0, 0);
  finished = 1;
  return true;
}

bool ZarnEventConditionRequestMenu::MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32, tl_int32) {
  if (!once || kind != kMode || param1 != eventId) return false;
  finished = 1;
  return true;
}

void ZarnEventConditionRequestMenu::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:RequestMenu";
}

bool ZarnEventConditionRequestMenu::ForceSuccess() {
  if (!ZarnEventMan::GetInstance()) return false;
  if (ZarnEventProxy* proxy = ManagerProxy()) proxy->StartEventMessage(kMode, eventId, 0, 0);
  finished = once;
  return true;
}

// ---- the text effect

bool ZarnEventConditionTextEffect::Update(ZarnEventProxy* proxy, tl_float32 dt) {
  // The update that uses up the delay goes straight on. With a delay of 0.05 and dt 0.03, the
  // first update leaves 0.02 and returns; the second passes zero and continues to the menu test.
  if (delay > 0.0f) {
    delay -= dt;
    if (delay > 0.0f) return false;
  }
  EventConditionLinks& menu = EventConditionLinks::Get();
  // Held back only while value 53 is nonzero and value 95 names another type; an effect of the
  // same type goes through at once.
  if (textType != menu.GetMenuStateValue(95) && menu.GetMenuStateValue(53) != 0) return false;
  if (!proxy) return false;
  Fire(proxy, kMode, textType, textParam);
  return true;
}

bool ZarnEventConditionTextEffect::MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32) {
  if (!once || kind != kMode || param1 != eventId || param2 != textType) return false;
  finished = 1;
  return true;
}

void ZarnEventConditionTextEffect::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:TextEffect";
  if (line == 1) TimerDebugLine(text, u"nTextType<%d>", textType);
  if (line == 2) TimerDebugLine(text, u"nParam<%d>", textParam);
}

bool ZarnEventConditionTextEffect::ForceSuccess() {
  if (!ZarnEventMan::GetInstance()) return false;
  // Neither the remaining delay nor the menu values are looked at here.
  if (ZarnEventProxy* proxy = ManagerProxy()) proxy->StartEventMessage(kMode, eventId, textType, textParam);
  finished = once;
  return true;
}

}  // namespace NS_ZARN
