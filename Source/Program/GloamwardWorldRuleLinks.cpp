// The game rules' view of the game data and the field: the clear count (New Game+ scaling
// of the special effects), the world-tendency data and its judgement rows (the tendency
// effects' variants), the block the field stands in and a player's equipment; and the
// tutorial sign's record, which the event layer asks to be a sign of this world.
#include <optional>

#include "Source/Chr/ChrAsm.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/QwcData.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgSOSMsgDisplay.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Task/FieldFlowHooks.h"

namespace NS_ZARN {
namespace {

class ProgramRuleGameDataLink : public RuleGameDataLink {
 public:
  tl_int32 GetClearCount() override {
    const GameDataMan* data = GameDataMan::GetInstance();
    return data ? data->m_clearCount : 0;
  }
  const QwcData* GetQwcData() override {
    GameDataMan* data = GameDataMan::GetInstance();
    return data ? data->GetQwcData() : nullptr;
  }
  // The judgement row's bounds against the character's tendency and the settled tendency
  // of the map id's area.
  bool IsInsideParamArea(const QwcData* qwc, tl_int32 areaRowId, tl_int32 mapId) override {
    return qwc && qwc->TestParamRow(areaRowId, mapId);
  }
  // The map id of the block the running field area stands in; -1 without one.
  tl_int32 GetCurrentBlockMapId() override {
    const FieldFlowHooks* hooks = GetFieldFlowHooks();
    FieldArea* area = FieldArea::GetInstance();
    return hooks && hooks->getCurrentBlockMapId && area ? hooks->getCurrentBlockMapId(area) : -1;
  }
  // The assembly of the game data's equipment block, as the rules read it.
  const RuleEquipAssembly* GetEquipAssembly(const PlayerGameData* data) override {
    if (!data) return nullptr;
    view_.Bind(&data->equipGameData.GetAssembly());
    return &view_;
  }

 private:
  ChrAsmRuleView view_;
};

ProgramRuleGameDataLink g_ruleGameDataLink;

// A sign of this world with no owner's name, no plays and no grades.
void ResetTutorialSignRecord() { MakeSosSignRecord(GetSosSignRecord(), u"", 0, true); }

}  // namespace
namespace programlinks {

void InstallRuleGameDataLink() { SetRuleGameDataLink(&g_ruleGameDataLink); }
bool RuleGameDataLinkInstalled() { return &GetRuleGameDataLink() == &g_ruleGameDataLink; }
void InstallTutorialSignRecordReset() { EventWorldLinks::SetTutorialSignRecordReset(&ResetTutorialSignRecord); }
bool TutorialSignRecordResetInstalled() {
  return EventWorldLinks::TutorialSignRecordResetSlot() == &ResetTutorialSignRecord;
}

}  // namespace programlinks
}  // namespace NS_ZARN
