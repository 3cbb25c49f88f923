/*
 * Turns a character on the spot by deriving its yaw each update from how far its turn animation
 * has played. Update lets the skipped first call pass, then has Step read the animation and write
 * the rotation. Step returns true on the update that completes the turn, and Update then fires the
 * event; the ends that Step handles itself return false.
 */
#include "Source/Event/ZarnEventConditionTurn.h"

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventMan.h"

namespace NS_ZARN {

namespace {

template <class T>
void TurnDebugLine(std::u16string* text, const tl_wchar* format, T value) {
  tl_wchar line[64];
  TLFormatWUnchecked(line, 63, format, value);
  *text = line;
}

}  // namespace

tl_int32 ZarnEventConditionTurn::AnimationForYaw(tl_float32 yaw) {
  // Strict here and inclusive at the positive end, so an exact quarter turn either way takes the
  // smaller animation: -pi/2 gives 7411 and pi/2 gives 7412.
  if (yaw < -1.5707964f) return 7413;
  if (yaw < 0.0f) return 7411;
  if (yaw == 0.0f) return 0;
  if (yaw <= 1.5707964f) return 7412;
  return 7414;
}

ZarnEventConditionTurn::ZarnEventConditionTurn(ZarnEventObserver* owner, tl_int32 eventId, tl_int32 mainChrId,
                                               tl_int32 targetChrId, const tl_float32 angles[4],
                                               tl_float32 angleInterval, tl_int32 animId, bool pushFunc)
    : ZarnEventCondition(owner, eventId, kMode, true, 0),
      mainChrId(mainChrId),
      targetChrId(targetChrId),
      angleInterval(angleInterval),
      m_nAnimID(animId),
      m_bIsPushFunc(pushFunc ? 1 : 0) {
  for (int i = 0; i < 4; ++i) startAngles[i] = angles[i];
}

bool ZarnEventConditionTurn::Step(ZarnEventProxy* proxy) {
  if (!ZarnEventMan::GetInstance()) return false;
  EventConditionLinks& world = EventConditionLinks::Get();
  EventConditionLinks::TurnAnim anim;
  if (!world.GetChrTurnAnim(mainChrId, m_nAnimID, &anim)) return false;  // waits for the character
  // With no animation there is no progress to follow, so the condition finishes without writing a
  // yaw or firing.
  if (m_nAnimID == 0) {
    finished = 1;
    return false;
  }
  // The animation has left its slot, so the last written yaw stays. The event is fired here
  // because the false result keeps Update from firing it as well.
  if (!anim.slotActive) {
    if (m_bIsPushFunc) Fire(proxy, kMode, mainChrId, targetChrId);
    finished = 1;
    return false;
  }
  // Without a duration (0, or -1 for a missing animation) the turn ends at its target yaw
  // instead of dividing by zero.
  const bool noDuration = !(anim.duration > 0.0f);
  const tl_float32 share = noDuration ? 1.0f : anim.localTime / anim.duration;
  tl_float32 yaw = share * angleInterval + startAngles[1];
  // A start of 3.0 with an interval of 1.6 at a quarter of the animation gives 3.4, which wraps to
  // about -2.883. One correction is enough while the sum stays within three pi.
  if (yaw > 3.1415927f) yaw -= 6.2831855f;
  if (yaw < -3.1415927f) yaw += 6.2831855f;
  const tl_float32 angles[4] = {startAngles[0], yaw, startAngles[2], startAngles[3]};
  world.SetChrRotationAngles(mainChrId, angles);
  endFrame = anim.duration;
  return noDuration || !anim.running;
}

bool ZarnEventConditionTurn::Update(ZarnEventProxy* proxy, tl_float32 dt) {
  if (m_nSkipFrame > 0) {
    --m_nSkipFrame;
    timeCount += dt;
    return false;
  }
  const bool complete = Step(proxy);
  if (complete) {
    if (m_bIsPushFunc) Fire(proxy, kMode, mainChrId, targetChrId);
    finished = 1;
  }
  timeCount += dt;
  return complete;
}

void ZarnEventConditionTurn::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  // Cleared first, so a line number past the last case yields an empty text.
  text->clear();
  switch (line) {
    case 0:
      *text = u"Condition:Turn";
      break;
    case 1:
      TurnDebugLine(text, u"MainChrEventID:<%d>", mainChrId);
      break;
    case 2:
      TurnDebugLine(text, u"TargetChrEventID:<%d>", targetChrId);
      break;
    case 3:
      TurnDebugLine(text, u"TimeCount:<%.3f>", static_cast<double>(timeCount));
      break;
    case 4:
      TurnDebugLine(text, u"EndFrame:<%.3f>", static_cast<double>(endFrame));
      break;
    case 5:
      TurnDebugLine(text, u"AngleInterval:<%.3f>", static_cast<double>(angleInterval));
      break;
    case 6:
      TurnDebugLine(text, u"m_nAnimID:<%d>", m_nAnimID);
      break;
    case 7:
      TurnDebugLine(text, u"m_nSkipFrame:<%d>", static_cast<tl_int32>(m_nSkipFrame));
      break;
    case 8:
      TurnDebugLine(text, u"m_bIsPushFunc:<%d>", static_cast<tl_int32>(m_bIsPushFunc));
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
