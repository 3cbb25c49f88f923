/*
 * Routes each time-act event by its type: 24 becomes a link for the animation queues, 128 to 130
 * become sounds, and other types are refused. A sound's kind and id may be rewritten by the table
 * fields, then go to the process-wide sound link, which is borrowed and may be null.
 */
#include "Source/Anim/ViewerTaeAnimEvent.h"

#include "Source/Anim/AnimQueue.h"

namespace NS_ZARN {

namespace {
TaeSoundLink* g_soundLink = nullptr;
}  // namespace

void SetTaeSoundLink(TaeSoundLink* link) { g_soundLink = link; }
TaeSoundLink* GetTaeSoundLink() { return g_soundLink; }

ViewerTaeAnimEvent::ViewerTaeAnimEvent(AnimCtrl* ctrl_, AnimQueueCtrl* queues_) : ctrl(ctrl_), queues(queues_) {}

bool ViewerTaeAnimEvent::HandleEvent(const TaeEventCursor& cursor) {
  switch (cursor.type) {
    case 24: {
      AnimQueueLink link;
      if (!queues || !AnimQueueLink::FromEvent(cursor, &link)) return false;
      queues->AddLink(link);
      return true;
    }
    case 128:
    case 129:
    case 130:
      return cursor.entered && PlaySound(cursor);
    default:
      return false;
  }
}

bool ViewerTaeAnimEvent::PlaySound(const TaeEventCursor& cursor) {
  // Kind and id are needed; a missing dummy-polygon id falls back to the sound position.
  if (!cursor.params || cursor.paramSize < 8) return false;
  // With no link the table questions count as no, and the event still reports success, only
  // without a sound.
  TaeSoundLink* link = g_soundLink;
  const tl_int32 paramKind = static_cast<tl_int32>(cursor.GetParamWord(0));
  tl_int32 id = static_cast<tl_int32>(cursor.GetParamWord(1));
  tl_int32 kind = paramKind;
  if (soundTableFlag) {
    if (link && link->IsSoundTableSilent(soundTableIndex)) return false;
    if (kind == 1 || kind == 8 || kind == 9) kind = link && link->IsSoundKindRuleMarked(soundTableIndex) ? 10 : 1;
    if (cursor.type == 130) {
      if (link && link->IsSoundTableShifted(soundTableIndex)) id += 100000;
      if (variantFlag == 0) id += 1;
    }
    // Tested on paramKind because kind has already been rewritten above. Only the last two digits
    // change: id 1234 of a type-128 event with soundCode[0] = 5 becomes 1200 + 5 = 1205.
    if (paramKind == 8) id = id / 100 * 100 + (soundCode[0] & 0xFF);
    if (paramKind == 9) id = id / 100 * 100 + soundCode[1];
  }
  Vec4 position = soundPosition;
  if (cursor.type != 128 && model && cursor.paramSize >= 12) {
    Mtx44 m;
    if (model->GetDmyPolyMatrices44(static_cast<tl_int32>(cursor.GetParamWord(2)), 1, &m) > 0)
      position = Vec4{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
  }
  if (link) link->PlayTaeSound(kind, id, position);
  return true;
}

}  // namespace NS_ZARN
