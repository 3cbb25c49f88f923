// The event scripts' conditions without geometry: the timer (at or until a key time), the
// script test (a Lua function polled every frame), the yes/no dialog's answer, the request
// menu's end and the text effect's end. The dialog and menus are read through the menu
// manager's words only (EventConditionLinks). Main thread only.
#pragma once

#include <string>

#include "Source/Event/ZarnEventCondition.h"

namespace NS_ZARN {

class ZarnEventConditionSecond : public ZarnEventCondition {
 public:
  enum SecKind : tl_int32 { kSecOnce = 0, kSecEvery = 1 };
  ZarnEventConditionSecond(ZarnEventObserver* owner, tl_int32 eventId, bool once, tl_float32 keyTime, tl_int32 secKind,
                           tl_int32 param);
  // The message kind of the timer kind: 15 for secOnce, 16 otherwise.
  static tl_int32 KindOf(tl_int32 secKind) { return secKind == kSecOnce ? 15 : 16; }
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  bool ForceSuccess() override;

  tl_float32 keyTime;
  tl_float32 timeCount = 0.0f;
  tl_int32 secKind;
  tl_int32 param;
};

class ZarnEventConditionRegist : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 26;
  ZarnEventConditionRegist(ZarnEventObserver* owner, tl_int32 eventId, bool once, const char* funcCondition,
                           const char* funcResult, tl_int32 param);
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) override;
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  bool ForceSuccess() override;

  std::string funcCondition;
  std::string funcResult;
  tl_int32 param;
  // The failing call has been traced (once per condition).
  tl_uint8 errorTraced = 0;
};

class ZarnEventConditionYesNoDialog : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 48;
  ZarnEventConditionYesNoDialog(ZarnEventObserver* owner, tl_int32 eventId, bool once, tl_int32 msgId)
      : ZarnEventCondition(owner, eventId, kMode, once, 0), msgId(msgId) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  tl_int32 msgId;
};

class ZarnEventConditionRequestMenu : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 58;
  ZarnEventConditionRequestMenu(ZarnEventObserver* owner, tl_int32 eventId)
      : ZarnEventCondition(owner, eventId, kMode, true, 0) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) override;
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  bool ForceSuccess() override;
};

class ZarnEventConditionTextEffect : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 57;
  ZarnEventConditionTextEffect(ZarnEventObserver* owner, tl_int32 eventId, tl_int32 textType, tl_int32 textParam)
      : ZarnEventCondition(owner, eventId, kMode, true, 0), textType(textType), textParam(textParam) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) override;
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  bool ForceSuccess() override;

  tl_int32 textType;
  tl_int32 textParam;
  tl_float32 delay = 1.5f;
};

}  // namespace NS_ZARN
