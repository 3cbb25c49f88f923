// The world AI manager's debug side: its root page with the drawing switches, the
// measuring tables, the AI Lua manager's page and the common goal list; the area nodes
// and the block pages with their script lists and selected AI; and the per-frame
// highlighting of the selected AIs' characters.
#include <new>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Ai/AiLuaMan.h"
#include "Source/Ai/AiScriptPerf.h"
#include "Source/Ai/AiSoundTargets.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/GoalImpl.h"
#include "Source/Ai/WorldAiManImpl.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Field/WorldInfo.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Field/ObjActInfo.h"

namespace NS_ZARN {

namespace {

// Handed in through SetDebugCharacterLinks and not deleted here. While it is null no character is
// highlighted and no local player is reported.
AiDebugCharacterLinks* g_characterLinks = nullptr;

// A plain function over the links' GetLocalPlayer, so that the sound targets' debug page can take
// its address; false without links.
bool DebugLocalPlayer(tl_float32 position[4], tl_int32* handle) {
  return g_characterLinks && g_characterLinks->GetLocalPlayer(position, handle);
}

struct DrawBitToggle {
  const tl_wchar* label;
  tl_int32 bit;
};
// The order here is the order in the menu, while bit is a position in debugDrawBits and not a
// mask: the first line has position 1 and so mask 2, the ladder line position 4 and mask 16.
const DrawBitToggle kDrawBitToggles[] = {
    {u"Draw Goal On Chr:%d", 1},
    {u"Draw Battle State On Chr:%d", 0},
    {u"Draw Entity ID On Chr:%d", 2},
    {u"Draw Ladder Flg On Chr:%d", 4},
};

// Each input flips the toggle's bit; a reset input clears it.
void UpdateDrawBit(WorldAiManImpl* man, const DbgMenuInput& input, tl_int32 which) {
  const tl_int32 bit = 1 << kDrawBitToggles[which].bit;
  // Reset is tested first, so an input that carries both reset and increase clears the bit instead
  // of flipping it.
  if (input.flags & DbgMenuInput::kReset) {
    man->debugDrawBits &= ~bit;
  } else if ((input.flags & DbgMenuInput::kIncrease) != 0 || (input.flags & DbgMenuInput::kDecrease) != 0) {
    man->debugDrawBits ^= bit;
  }
}

void DrawDrawBit(WorldAiManImpl* man, DbgMenuDraw& draw, tl_int32 which) {
  draw.PrintLineF(kDrawBitToggles[which].label, (man->debugDrawBits >> kDrawBitToggles[which].bit) & 1);
}

// The text is asked of the goal at each draw and the menu item holds the bare pointer, so the goal
// must be alive whenever the page is drawn.
void DrawGoalLine(GoalImpl* goal, DbgMenuDraw& draw, tl_int32) {
  TLString line;
  goal->DebugLine(line);
  draw.PrintLine(line.c_str());
}

}  // namespace

// ---- area nodes

WorldAreaAi::~WorldAreaAi() { DeleteDebugNode(); }

void WorldAreaAi::BuildDebugNode() {
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  // The node hangs under the manager's root page, so an area started before that page exists gets
  // no node, and neither do its blocks. An existing node is kept.
  if (debugNode_ || !man || !man->GetDebugRoot()) return;
  debugNode_ = AddDbgMenuLabelNodeF(man->GetDebugRoot(), u"World Area Ai[AreaNo:%d]", info_ ? info_->GetAreaNo() : -1);
}

void WorldAreaAi::DeleteDebugNode() {
  if (!debugNode_) return;
  // The blocks' pages hang under this node: they go first.
  for (tl_int32 i = 0; i < blockCount_; ++i) firstBlock_[i].DeleteDebugPage();
  DbgMenuRemoveOwned(debugNode_);
}

// ---- block pages

void WorldBlockAi::BuildDebugPage(DbgMenuNode* parent) {
  if (debugNode_ || !parent || !info_) return;
  debugNode_ = AddDbgMenuLabelNodeF(parent, u"WorldBlockAi≪m%02d_%02d≫", info_->GetAreaNo(), info_->GetBlockNo());
  if (!debugNode_) return;
  scriptList_ = AddDbgMenuStaticLabelNode(debugNode_, u"Script List");
  for (TeamAi* team : teams_)
    if (team) team->BuildDebugPage(debugNode_);
  if (platoons_) platoons_->BuildDebugPage(debugNode_);
  if (objActs_) objActs_->BuildDebugPage(debugNode_);
  if (sounds_) sounds_->BuildDebugPage(debugNode_, &DebugLocalPlayer);
  // -1 selects nothing. The upper limit does not follow the number of thinks, which is why
  // GetSelectedThink checks the index at each read.
  AddDbgMenuTweaker<tl_int32>(debugNode_, &selectedAi_, u"Select AiVector Idx:%d", -1, 9999, 1, 0, 1.0f);
}

void WorldBlockAi::DeleteDebugPage() {
  // The pages of the teams, platoons, object acts and sounds hang under the block's node, so they
  // are taken down before it.
  for (TeamAi* team : teams_)
    if (team) team->DeleteDebugPage();
  if (platoons_) platoons_->DeleteDebugPage();
  if (objActs_) objActs_->RemoveDebugPage();
  if (sounds_) sounds_->DeleteDebugPage();
  scriptList_ = nullptr;  // deleted with the block's node
  DbgMenuRemoveOwned(debugNode_);
}

AiThink* WorldBlockAi::GetSelectedThink() const {
  // With three thinks, 0 to 2 yield one and 3 yields null. The index is a position in the list, so
  // removing an earlier think makes it point at the next one.
  return selectedAi_ >= 0 && selectedAi_ < static_cast<tl_int32>(thinks_.size()) ? thinks_[selectedAi_] : nullptr;
}

void WorldBlockAi::AddScriptListLine(tl_int32 id, const char* name) {
  if (!scriptList_) return;
  tl_wchar label[160];
  TLFormatW(label, 160, u"%hS≪%d≫", name ? name : "", id);
  DbgMenuAddOwned(scriptList_, NewDbgMenuLabel(label));
}

// ---- the manager

void WorldAiManImpl::SetDebugCharacterLinks(AiDebugCharacterLinks* links) { g_characterLinks = links; }

void WorldAiManImpl::BuildDebugPage(DbgMenuNode* parent) {
  // The early return on an existing root also keeps the measuring tables below from being
  // allocated a second time.
  if (debugRoot_ || !parent) return;
  debugRoot_ = AddDbgMenuStaticLabelNode(parent, u"WorldAiMan");
  if (!debugRoot_) return;
  DbgMenuAddOwned(debugRoot_, NewDbgMenuTweaker_Bool<4>(u"Un Use hi quality path find:%s", &unUseHiQualityPathFind, 1));
  AddDbgMenuStaticLabel(debugRoot_, u"LUAグローバル名管理デバッグ表示(□+○)");
  if (DbgMenuItemNode* onChr = AddDbgMenuStaticLabelNode(debugRoot_, u"OnChr")) {
    AddDbgMenuTweaker<tl_float32>(onChr, &debugDrawDistance, u"Distance Draw on chr:%.1f", -1.0f, 100.0f, 0.1f, 0,
                                  1.0f);
    DbgMenuAddOwned(onChr, NewDbgMenuTweaker_Bool<4>(u"Only Enable Draw on chr:%s", &onlyEnableDrawOnChr, 1));
    for (tl_int32 i = 0; i < 4; ++i)
      AddDbgMenuCallbackItem<WorldAiManImpl>(onChr, this, &UpdateDrawBit, &DrawDrawBit, i);
  }
  static const tl_wchar* const kTitles[kPerfTables] = {u"AI Script Perf", u"Path Perf", u"AI Total  Perf"};
  for (tl_int32 i = 0; i < kPerfTables; ++i) perf_[i] = new (std::nothrow) AiScriptPerf(kTitles[i]);
  // The titles above follow the table numbers; this list alone sets the order in the menu: total,
  // script, path. A table that could not be allocated is skipped.
  for (tl_int32 i : {kPerfTotal, kPerfScript, kPerfPath}) {
    if (perf_[i]) perf_[i]->BuildDebugPage(debugRoot_);
  }
  if (lua_) lua_->BuildDebugPage(debugRoot_);
  commonGoals_ = AddDbgMenuStaticLabelNode(debugRoot_, u"Common Goals");
  AddDbgMenuStaticLabel(commonGoals_, u"GoalID|Update(rate min-max)|Interrupt|ComboAttackCancel|Name");
}

void WorldAiManImpl::DeleteDebugPage() {
  // The pointers are set to null, not just deleted, so that later BeginPerf, EndPerf and
  // RecordTotalPerf calls find no table and do nothing.
  for (AiScriptPerf*& perf : perf_) {
    delete perf;
    perf = nullptr;
  }
  if (lua_) lua_->DeleteDebugPage();
  commonGoals_ = nullptr;  // deleted with the root
  DbgMenuRemoveOwned(debugRoot_);
}

void WorldAiManImpl::AddCommonGoalLine(tl_int32 id) {
  GoalImpl* goal = FindCommonGoal(id);
  // Goals entered before the page was built get no line, as nothing goes back over the table
  // later.
  if (commonGoals_ && goal) AddDbgMenuCallbackItem<GoalImpl>(commonGoals_, goal, nullptr, &DrawGoalLine, 0);
}

void WorldAiManImpl::DebugDraw() {
  CheckThread();
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    AiThink* selected = GetBlockAi(i)->GetSelectedThink();
    // Only the marking needs the links and a selection; the sounds below are drawn for each block
    // that has a sound manager.
    void* character = selected && g_characterLinks ? g_characterLinks->GetCharacter(*selected) : nullptr;
    if (character) g_characterLinks->MarkDebugSelected(character);
    if (AiSoundTargetManager* sounds = GetBlockAi(i)->GetSoundTargets()) sounds->DrawSounds(GetWorldDebugEzDraw());
  }
}

bool WorldAiManImpl::IsDebugSelected(AiThink* think) {
  if (!think || !g_characterLinks) return false;
  WorldBlockAi* block = GetBlockAi(think->GetWorldBlockIndex());
  AiThink* selected = block ? block->GetSelectedThink() : nullptr;
  if (!selected) return false;
  void* character = g_characterLinks->GetCharacter(*think);
  // Characters are compared, not thinks, so another think that resolves to the same character as
  // the selected one counts as selected too.
  return character && character == g_characterLinks->GetCharacter(*selected);
}

AiScriptPerf* WorldAiManImpl::GetPerf(PerfTable table) const {
  return table >= 0 && table < kPerfTables ? perf_[table] : nullptr;
}

void WorldAiManImpl::BeginPerf(PerfTable table, tl_int32 key, const char* name) {
  // The total table takes no begin and end pairs: it is filled through RecordTotalPerf with ticks
  // already measured. EndPerf makes the same test, so a pair is either kept or dropped as a whole.
  if (AiScriptPerf* perf = table != kPerfTotal ? GetPerf(table) : nullptr) perf->Begin(key, name);
}

void WorldAiManImpl::EndPerf(PerfTable table, tl_int32 key) {
  if (AiScriptPerf* perf = table != kPerfTotal ? GetPerf(table) : nullptr) perf->End(key);
}

void WorldAiManImpl::RecordTotalPerf(tl_int32 key, const char* name, tl_int64 ticks) {
  if (AiScriptPerf* perf = GetPerf(kPerfTotal)) perf->Record(key, name, ticks);
}

}  // namespace NS_ZARN
