/*
 * Polls menus, animations, pad input and save state through EventConditionLinks and turns what it
 * finds into event messages or into the end of a condition. The return value and the finished flag
 * are separate results: an Update that returns false may still be waiting or may just have ended
 * its condition. When the select menu or the animation condition ends without its message, it
 * takes its handlers out of the message map, with the same mode, event id and parameters it would
 * have fired. Several conditions keep a small flag between updates because they react to a change,
 * not to a state.
 */
#include "Source/Event/ZarnEventConditionMenus.h"

#include <cmath>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {

namespace {

template <class... T>
void MenuDebugLine(std::u16string* text, const tl_wchar* format, T... values) {
  // The limit passed below is one less than this size, so the two numbers have to change together.
  tl_wchar line[96];
  TLFormatWUnchecked(line, 95, format, values...);
  *text = line;
}

tl_float32 Distance4(const Vec4& a, const Vec4& b) {
  // All four components count, so the result is the plain distance in space only while both points
  // carry the same w.
  const tl_float32 x = a.x - b.x, y = a.y - b.y, z = a.z - b.z, w = a.w - b.w;
  return std::sqrt(x * x + y * y + z * z + w * w);
}

}  // namespace

// ---- the select menu

bool ZarnEventConditionSelectMenu::Update(ZarnEventProxy* proxy, tl_float32) {
  EventConditionLinks& world = EventConditionLinks::Get();
  world.SetMenuStateValue(78, -1);
  world.SetMenuStateValue(79, -1);
  // The answer is read before anything below can close the dialog, and is used only if the range
  // and action tests leave valid set.
  const tl_int32 choice = world.GetSelectDialogResult();
  bool removed = false, valid = true;
  auto remove = [&] {
    // The removed flag lets several of the tests below ask for the removal in one update while the
    // message map is called once.
    if (!removed && proxy) proxy->GetMsgMap().RemoveHandlers(kMode, eventId, messageId, objectEntityId);
    removed = true;
  };
  Vec4 target = anchor;
  // An object id replaces the fixed anchor with the object's present position, so the range
  // follows an object that moves. While the object is missing the condition waits and does not
  // end.
  if (objectEntityId != -1) {
    const EventConditionLinks::Obj obj = world.GetObj(objectEntityId);
    if (!obj.exists) return false;
    target = obj.position;
  }
  const EventConditionLinks::Chr player = world.GetChr(10000);
  if (!ZarnEventMan::GetInstance() || !player.exists) return false;
  // Written as a negated comparison, so a distance equal to the range, or one that is not a
  // number, counts as out of range.
  if (!(range > Distance4(player.position, target))) {
    finished = 1;
    valid = false;
    remove();
    if (world.GetMenuStateValue(17) != 0) {
      world.SetMenuStateValue(102, -1);
      world.SetMenuStateValue(17, 0);
    }
  }
  // Leaving the idle state also withdraws the question, and an answer given in the same update is
  // dropped because valid is cleared.
  if (!world.IsLocalPlayerActionIdle()) {
    finished = 1;
    valid = false;
    remove();
    world.CloseGeneralDialog();
  }
  if (valid) {
    // Only the dialog's three answers count; any other value is the dialog still open.
    if (choice == 0 || choice == 2) {
      finished = 1;
      remove();
    } else if (choice == 1) {
      // This path returns without calling remove, so the handlers stay in the map for the message
      // just fired. Falling through to the end of the method could take them out.
      Fire(proxy, kMode, messageId, objectEntityId);
      finished = 1;
      return true;
    }
  }
  // With bit 0x100 set the condition goes on waiting. Once it is clear the condition ends, even if
  // no answer was seen.
  if (world.GetMenuStateFlags() & 0x100) return false;
  finished = 1;
  remove();
  return false;
}

void ZarnEventConditionSelectMenu::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:SelectMenu";
  // The format uses %f, so the integer id has to be passed as a double; an int would not match the
  // format.
  if (line == 1) MenuDebugLine(text, u"MsgID:<%f>", static_cast<double>(messageId));
}

// ---- the warp, revenge and briefing menus

bool ZarnEventConditionWarpMenu::Update(ZarnEventProxy* proxy, tl_float32) {
  const bool wasClosed = closed != 0;
  // The flag is taken and cleared in one step, so one closing gives one message.
  closed = 0;
  if (!wasClosed) return false;
  Fire(proxy, kMode, areaNum, 0);
  finished = 1;
  return true;
}

void ZarnEventConditionWarpMenu::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:WarpMenu";
  if (line == 1) MenuDebugLine(text, u"areaNum:<%f>", static_cast<double>(areaNum));
}

bool ZarnEventConditionRevengeMenu::Update(ZarnEventProxy* proxy, tl_float32) {
  // Value 16 at zero is a state and not an edge: this Update sets no flag of its own, so it calls
  // Fire again at each update for as long as the value stays 0.
  if (!proxy || EventConditionLinks::Get().GetMenuStateValue(16) != 0) return false;
  return Fire(proxy, kMode, value, 0);
}

void ZarnEventConditionRevengeMenu::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:RevengeMenu";
}

bool ZarnEventConditionBriefingMenu::Update(ZarnEventProxy*, tl_float32) {
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Chr player = world.GetChr(10000);
  // leftRange makes this a single step: the first update farther than 5.0 from the anchor sets
  // value 219 if value 56 is nonzero, and later ones skip it even if the player comes back and
  // leaves again.
  if (ZarnEventMan::GetInstance() && player.exists && !leftRange && Distance4(player.position, anchor) > 5.0f) {
    if (world.GetMenuStateValue(56) != 0) world.SetMenuStateValue(219, 1);
    leftRange = 1;
  }
  // Tested at each update, in range or not, so the condition ends as soon as value 56 is 0. It
  // never fires a message.
  if (world.GetMenuStateValue(56) == 0) finished = 1;
  return false;
}

void ZarnEventConditionBriefingMenu::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:BriefingMenu";
  if (line == 1)
    MenuDebugLine(text, u"menu pos: <%.3f> , <%.3f> , <%.3f>", static_cast<double>(anchor.x),
                  static_cast<double>(anchor.y), static_cast<double>(anchor.z));
  if (line == 2) {
    const EventConditionLinks::Chr player = EventConditionLinks::Get().GetChr(10000);
    if (!ZarnEventMan::GetInstance() || !player.exists)
      *text = u"Length : None ";
    else
      MenuDebugLine(text, u"Length : <%.3f> ", static_cast<double>(Distance4(player.position, anchor)));
  }
}

// ---- an animation's end

void ZarnEventConditionAnime::Withdraw(ZarnEventProxy* proxy) {
  // Ends the condition without a message, so the handlers waiting for exactly this event, target
  // and animation are taken out first.
  if (proxy) proxy->GetMsgMap().RemoveHandlers(kMode, eventId, targetEntityId, animId);
  finished = 1;
}

bool ZarnEventConditionAnime::Update(ZarnEventProxy* proxy, tl_float32) {
  EventConditionLinks& world = EventConditionLinks::Get();
  EventConditionLinks::Obj obj;
  EventConditionLinks::Chr chr;
  // The kind is settled once and then kept, which saves the second lookup. Objects are tried
  // before characters here, so an id naming both is treated as an object.
  if (targetKind == 0) {
    obj = world.GetObj(targetEntityId);
    if (obj.exists) {
      targetKind = 3;
    } else if (ZarnEventMan::GetInstance() && (chr = world.GetChr(targetEntityId)).exists) {
      targetKind = 1;
    } else {
      return false;
    }
  } else if (targetKind == 3) {
    obj = world.GetObj(targetEntityId);
  } else {
    chr = world.GetChr(targetEntityId);
  }
  // A target that is gone is looked up afresh next time.
  if ((targetKind == 3 && !obj.exists) || (targetKind == 1 && !chr.exists)) {
    targetKind = 0;
    return false;
  }
  bool result = false;
  if (targetKind == 3) {
    // With plus set, the object's animation is not looked at until the object is in action state
    // 6; until then the condition neither fires nor withdraws.
    if (!plus || world.IsObjActionState6(targetEntityId)) {
      if (obj.animId != -1) {
        // The end is either a stop or a change to another animation. When waiting for animation
        // 20, an object playing 20 gives nothing, one that has gone on to 21 fires, and one
        // reporting -1 is withdrawn.
        if (obj.animId != animId || !obj.animPlaying) {
          result = Fire(proxy, kMode, targetEntityId, animId);
          if (result && once) finished = 1;
        }
      } else {
        Withdraw(proxy);
      }
    }
    return result;
  }
  const bool playing = chr.playingEventAnimation;
  // Fires on the change from playing to not playing. wasPlaying starts at 0, so a character that
  // was never seen playing cannot fire, and animId is only passed along, not compared.
  if (!playing && playing != (wasPlaying != 0)) result = Fire(proxy, kMode, targetEntityId, animId);
  // For character 10000 the wait is given up if nothing plays. The started flag spares the first
  // update: not playing at update 1 only sets it, and still not playing at update 2 withdraws the
  // condition.
  if (started && !result && !playing && targetEntityId == 10000) Withdraw(proxy);
  wasPlaying = playing ? 1 : 0;
  started = 1;
  if (result && once) finished = 1;
  return result;
}

bool ZarnEventConditionAnime::MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) {
  // All three parameters have to match, so a message about another animation of the same target
  // does not end this condition.
  if (!once || kind != kMode || param1 != eventId || param2 != targetEntityId || param3 != animId) return false;
  finished = 1;
  return true;
}

void ZarnEventConditionAnime::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:Anime";
  if (line == 1) MenuDebugLine(text, u"m_nObvTargetID:<%d>", targetEntityId);
  if (line == 2) MenuDebugLine(text, u"m_nAnimID:<%d>", animId);
  if (line == 3) MenuDebugLine(text, u"m_bIsPlay<%d>", static_cast<tl_int32>(wasPlaying));
}

bool ZarnEventConditionAnime::ForceSuccess() {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man) return false;
  if (man->proxy) man->proxy->StartEventMessage(kMode, eventId, targetEntityId, animId);
  finished = once;
  return true;
}

// ---- a pad input during an event action

bool ZarnEventConditionAction::Update(ZarnEventProxy* proxy, tl_float32) {
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Chr chr = world.GetChr(targetEntityId);
  tl_int32 value = 0;
  // The pad is read only while the character's event action holds stateValue and its eventMsgId is
  // -1. While this gate is shut, triggered keeps its old value.
  if (!proxy || !chr.exists || !world.GetChrEventActionValue(targetEntityId, &value) || value != stateValue ||
      chr.eventMsgId != -1)
    return false;
  const EventConditionLinks::Pad pad = world.GetLocalPad();
  bool fire = false;
  switch (actionKey) {
    case 0:
    case 5: {
      const bool down = actionKey == 0 ? pad.action : pad.second;
      // The two buttons fire on the press only: held for three updates they fire once, and
      // triggered must drop to 0 before the next one.
      if (down && !triggered) fire = true;
      triggered = down ? 1 : 0;
      break;
    }
    case 1:
      // The stick directions have no such memory. A stick held at 0.6 fires at each update, and
      // exactly 0.5 does not count.
      fire = pad.vertical > 0.5f;
      break;
    case 2:
      fire = pad.vertical < -0.5f;
      break;
    case 3:
      fire = pad.horizontal < -0.5f;
      break;
    case 4:
      fire = pad.horizontal > 0.5f;
      break;
    default:
      break;
  }
  if (!fire) return false;
  return Fire(proxy, kMode, 0, 0);
}

void ZarnEventConditionAction::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  static const tl_wchar* const kKeys[] = {u"Action", u"Up", u"Down", u"Left", u"Right"};
  if (line == 0) *text = u"Condition:Action";
  if (line == 1) MenuDebugLine(text, u"TargetID:<%d>", targetEntityId);
  if (line == 2) MenuDebugLine(text, u"EventMode:<%d>", stateValue);
  if (line == 3) {
    *text = u"actionKey:";
    // The bounds keep the index inside the table of five names; other keys show the label alone.
    if (actionKey >= 0 && actionKey <= 4) *text += kKeys[actionKey];
    if (actionKey == -1) *text += u"None";
  }
  if (line == 4) MenuDebugLine(text, u"Trigger:<%d>", static_cast<tl_int32>(triggered));
}

bool ZarnEventConditionAction::ForceSuccess() {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man) return false;
  if (man->proxy) man->proxy->StartEventMessage(kMode, eventId, 0, 0);
  return true;
}

// ---- the end of the game flow

bool ZarnEventConditionEndFlow::Update(ZarnEventProxy* proxy, tl_float32) {
  EventConditionLinks& world = EventConditionLinks::Get();
  // The request is made in the first update and the save/load state is read from the second on, so
  // the state from before the request is not mistaken for the finished flow.
  if (!requested) {
    if (ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance()) flags->ClearAllKeeping6000();
    world.StartEndFlow();
    requested = 1;
  } else if (!received && world.GetSaveLoadState() == 0) {
    received = 1;
  }
  // Without a proxy the condition stays alive with received set, and the message goes out at the
  // first update that has one.
  if (!requested || !received || !proxy) return false;
  proxy->StartEventMessage(kMode, eventId, 0, 0);
  finished = 1;
  return true;
}

void ZarnEventConditionEndFlow::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:EndFlow";
  if (line == 1) MenuDebugLine(text, u"IsRequest:<%d>", static_cast<tl_int32>(requested));
  if (line == 2) MenuDebugLine(text, u"IsReceived:<%d>", static_cast<tl_int32>(received));
}

// ---- keeping a commanded action

bool ZarnEventConditionKeepAction::Update(ZarnEventProxy*, tl_float32 dt) {
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Chr chr = world.GetChr(targetEntityId);
  if (!chr.exists) return true;
  tl_int32 value = 0;
  // A character whose event action value cannot be read keeps the condition waiting, with no
  // command given in that update.
  if (!world.GetChrEventActionValue(targetEntityId, &value)) return false;
  if (chr.eventMsgId == 10000 || value == 0) {
    finished = 1;
    return true;
  }
  // The command is given again at each update for as long as the action's value is nonzero.
  world.KeepChrCommand(targetEntityId, commandId, commandIndex);
  waitTime -= dt;
  return false;
}

void ZarnEventConditionKeepAction::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:KeepAction";
  if (line == 1) MenuDebugLine(text, u"TargetID:<%d>", targetEntityId);
  if (line == 2) MenuDebugLine(text, u"ResultID:<%d>", resultId);
  if (line == 3) MenuDebugLine(text, u"CommandID:<%d>", commandId);
  if (line == 4) MenuDebugLine(text, u"nCommandIndex:<%d>", commandIndex);
  if (line == 5) MenuDebugLine(text, u"fWaitTime:<%.3f>", static_cast<double>(waitTime));
}

// ---- the wandering fade and the wandering demon

bool ZarnEventConditionWanderFade::Update(ZarnEventProxy*, tl_float32 dt) {
  EventConditionLinks& world = EventConditionLinks::Get();
  if (!world.GetChr(targetId).exists) return false;
  // The countdown stands still while the target is missing, because the return above comes before
  // it.
  nowTime -= dt;
  if (nowTime > 0.0f) return false;
  switch (fadeState) {
    case kHide:
      nowTime = fadeInTime;
      fadeState = kFadeIn;
      world.StartChrFade(targetId, true, fadeInTime);
      break;
    case kFadeIn:
      // The middle phase is what the two fades leave of the life: life 10 with fades of 1 and 2
      // gives 7. If the fades are longer than the life the result is negative and the next update
      // goes straight to the fade-out.
      nowTime = lifeTime - fadeInTime - fadeOutTime;
      fadeState = kNormal;
      break;
    case kNormal:
      nowTime = fadeOutTime;
      fadeState = kFadeOut;
      world.StartChrFade(targetId, false, fadeOutTime);
      break;
    default:
      // Reached when the fade-out has run its time. The target stays hidden for repeatTime before
      // the next round, unless once ends the condition here.
      nowTime = repeatTime;
      fadeState = kHide;
      if (once) finished = 1;
      break;
  }
  return false;
}

void ZarnEventConditionWanderFade::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  // The names stand in the order of the State values, which are used as the index.
  static const tl_wchar* const kStates[] = {u"State:FadeIn", u"State:Normal", u"State:FadeOut", u"State:Hide"};
  switch (line) {
    case 0: *text = u"Condition:WanderFade"; break;
    case 1: MenuDebugLine(text, u"EventId:<%d>", eventId); break;
    case 2: MenuDebugLine(text, u"TargetId:<%d>", targetId); break;
    case 3: MenuDebugLine(text, u"NowTime:<%f>", static_cast<double>(nowTime)); break;
    case 4: if (fadeState >= 0 && fadeState <= 3) *text = kStates[fadeState]; break;
    case 5: MenuDebugLine(text, u"FadeInTime:<%f>", static_cast<double>(fadeInTime)); break;
    case 6: MenuDebugLine(text, u"FadeOutTime:<%f>", static_cast<double>(fadeOutTime)); break;
    // Shows the length of the middle phase, not the stored lifeTime.
    case 7: MenuDebugLine(text, u"LifeTime:<%f>", static_cast<double>(lifeTime - fadeInTime - fadeOutTime)); break;
    case 8: MenuDebugLine(text, u"RepeatTime:<%f>", static_cast<double>(repeatTime)); break;
    default: break;
  }
}

void ZarnEventConditionWanderingDemon::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  // The text is cleared first, so a line number outside 0 to 4 gives an empty string.
  text->clear();
  if (line == 0) *text = u"Condition:WandriongDemon";
  if (line == 1) MenuDebugLine(text, u"DemonEventId:<%d>", demonEventId);
  if (line == 2) MenuDebugLine(text, u"RegistEventId:<%d>", registEventId);
  if (line == 3) MenuDebugLine(text, u"Timer:<%.3f>", static_cast<double>(timer));
  if (line == 4) MenuDebugLine(text, u"IsPop:<%d>", static_cast<tl_int32>(isPop));
}

}  // namespace NS_ZARN
