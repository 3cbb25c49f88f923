// The profile selection over the game manager's save and load jobs, and the report's
// "profile_list" object: the rows the list showed the last time it was up (their profile,
// name, level and play time), the frames in which the scene state (menu state 29)
// changed, and the list's leave reason (267) and chosen profile (89) when it was left;
// per shown row its preview: whether the model instance built a model, the first frame
// it was ready and the lowest plate alpha seen.
#include <string>
#include <vector>

#include "Source/GameData/CharaInitSetup.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/GameData/ProfileSummary.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/System/ZarnMenuDc.h"
#include "Source/Menu/Model/MenuMdlIns.h"
#include "Source/Menu/Profile/ZarnMenuDlgProfileList.h"
#include "Source/Menu/Profile/ZarnMenuDlgProfileSelect.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"
#include "Source/Task/TitleMenuStep.h"

namespace NS_ZARN {
namespace {

class GameManProfileJobs : public ProfileSelectLinks {
 public:
  bool RequestProfileEntrySave() override {
    GameMan* game = GameMan::GetInstance();
    return game && game->RequestOptionSave(1, 0);
  }
  bool RequestCharacterSlotClear(tl_int32 slot) override {
    GameMan* game = GameMan::GetInstance();
    return game && game->RequestSlotSave(slot, 0, 1);
  }
  bool RequestProfileLoad(tl_int32 slot) override {
    GameMan* game = GameMan::GetInstance();
    return game && game->RequestSlotLoad(slot);
  }
  tl_int32 PollSaveJob() override {
    GameMan* game = GameMan::GetInstance();
    return game ? game->PollSaveDefault() : 4;
  }
  tl_int32 PollLoadJob() override {
    GameMan* game = GameMan::GetInstance();
    return game ? game->PollLoad(0, 0) : 4;
  }
  bool TakeLoadedImage() override {
    GameMan* game = GameMan::GetInstance();
    if (!game) return false;
    std::vector<tl_uint8> image(GameMan::kSlotImageSize);
    return game->FinishSaveLoadJob(image.data()) && game->DeserializeSaveSlot(image.data());
  }
  // The local player's item box, play state, profile state and equipment go, the
  // character starts anew from class row 0, the event flags are cleared with the two
  // area-change values back to 50, and the return point and both blood stains go.
  void DropPreviewedProfile() override {
    GameDataMan* data = GameDataMan::GetInstance();
    PlayerGameData* player = data ? data->GetLocalPlayerGameData() : nullptr;
    RepositoryData* box = player ? player->GetItemBox() : nullptr;
    if (!box) return;
    box->Clear();
    if (GameMan* game = GameMan::GetInstance()) game->ResetPlayState();
    data->ClearProfileState();
    player->equipGameData.UnequipAndRemoveAll();
    StartNewCharacter(player, 0, 0);
    FlowLinks().ClearAllEventFlags();
    if (GameMan* game = GameMan::GetInstance()) game->returnPointEntityId = -1;
    data->ClearOwnBloodStain();
    data->ClearSecondBloodStain();
  }
};
GameManProfileJobs g_jobs;

// The summary of a save takes its play time from the game data's clock.
class GameDataSummarySources : public ProfileSummarySources {
 public:
  tl_uint32 GetPlayTimeMs() override {
    const GameDataMan* data = GameDataMan::GetInstance();
    return data ? data->GetPlayTimeSeconds() * 1000u : 0u;
  }
};
GameDataSummarySources g_summarySources;
[[maybe_unused]] const bool g_summarySourcesLinked = (SetProfileSummarySources(&g_summarySources), true);
[[maybe_unused]] const bool g_profileJobsLinked = (SetProfileSelectLinks(&g_jobs), true);

struct ShownRow {
  tl_int32 profile;
  std::string name, level, hours, minutes, seconds, place;
};
struct PreviewSeen {
  bool built = false;
  long readyFrame = -1;
  tl_float32 lowestAlpha = 1.0f;
};
PreviewSeen g_previews[ZarnMenuDlgProfileSelectList::kProfiles];
std::vector<ShownRow> g_rows;
std::vector<std::pair<long, tl_int32>> g_sceneStates;
tl_int32 g_lastScene = 0;
// Why the list was left (267) and the profile chosen (263), as they stood when the scene
// state became 6.
tl_int32 g_leaveReason = 0;
tl_int32 g_chosen = -1;

std::string Ascii(const EzMenu::EzMenuDlgObj* object) {
  tl_wchar text[64] = {};
  if (object) object->GetText(text, 64);
  std::string out;
  for (const tl_wchar* p = text; *p; ++p) out += *p < 0x80 ? static_cast<char>(*p) : '?';
  return out;
}

const ZarnMenuSys* ProfileSystem() {
  const TaskManImp* tasks = TaskManImp::GetInstance();
  for (tl_int32 line = 0; tasks && line < TaskManImp::kLineCount; ++line) {
    const TaskLine* l = tasks->GetLine(line);
    for (const TaskItem* item = l ? l->GetHead() : nullptr; item; item = item->GetNext()) {
      const Task* task = item->GetTask();
      if (!task || item->IsFinished() || task->GetRuntimeClass() != TitleMenuStep::GetRuntimeClassStatic()) continue;
      return static_cast<const TitleMenuStep*>(task)->GetSystem(1);
    }
  }
  return nullptr;
}

void TrackProfileList(long frame) {
  const MenuMan* menu = MenuMan::GetInstance();
  const tl_int32 scene = menu ? menu->GetState(29) : 0;
  if (scene != g_lastScene && g_sceneStates.size() < 200) g_sceneStates.push_back({frame, scene});
  if (scene == 6 && g_lastScene != 6 && menu) {
    g_leaveReason = menu->GetState(267);
    g_chosen = menu->GetState(89);
  }
  g_lastScene = scene;
  const ZarnMenuSys* system = ProfileSystem();
  auto* list = system ? dynamic_cast<ZarnMenuDlgProfileSelectList*>(system->FindDialog(u"plist")) : nullptr;
  if (!list || !list->IsVisible()) return;
  std::vector<ShownRow> rows;
  tl_wchar name[] = u"Ins_button0_0";
  for (tl_int32 i = 0; i < ZarnMenuDlgProfileSelectList::kRows; ++i) {
    name[10] = static_cast<tl_wchar>(u'0' + i);
    auto* row = dynamic_cast<ZarnMenuDlgProfileSelectListItem*>(system->FindDialog(name));
    if (!row || !row->IsVisible()) continue;
    rows.push_back({row->profileIndex, Ascii(row->FindDlgObj(u"text_param_player")),
                    Ascii(row->FindDlgObj(u"text_param_level")), Ascii(row->FindDlgObj(u"text_param_time")),
                    Ascii(row->FindDlgObj(u"text_param_minute")), Ascii(row->FindDlgObj(u"text_param_second")),
                    Ascii(row->FindDlgObj(u"text_param_block"))});
  }
  g_rows = rows;
  // The previews of the shown rows: the row's instance is the list's row position.
  const MenuRend* rend = GetMenuRend();
  for (tl_int32 i = 0; i < ZarnMenuDlgProfileSelectList::kRows; ++i) {
    const tl_int32 n = list->m_scrollTop + i;
    if (n < 0 || n >= ZarnMenuDlgProfileSelectList::kProfiles) continue;
    const auto& preview = list->GetPreview(n);
    if (!preview.inUse) continue;
    PreviewSeen& seen = g_previews[n];
    const MenuProfMdlIns* instance = rend ? rend->GetProfileModel(i) : nullptr;
    if (instance && instance->GetModel()) seen.built = true;
    if (instance && !instance->IsNotReady() && seen.readyFrame < 0) seen.readyFrame = frame;
    if (preview.alpha < seen.lowestAlpha) seen.lowestAlpha = preview.alpha;
  }
}

void WriteProfileList(ReportWriter& out) {
  out.BeginObject("profile_list");
  out.BeginArray("rows");
  for (const ShownRow& row : g_rows) {
    out.BeginObject(nullptr);
    out.Integer("profile", row.profile);
    out.Text("name", row.name);
    out.Text("level", row.level);
    out.Text("hours", row.hours);
    out.Text("minutes", row.minutes);
    out.Text("seconds", row.seconds);
    out.Text("place", row.place);
    if (row.profile >= 0 && row.profile < ZarnMenuDlgProfileSelectList::kProfiles) {
      const PreviewSeen& seen = g_previews[row.profile];
      out.BeginObject("preview");
      out.Boolean("model_built", seen.built);
      out.Integer("ready_frame", seen.readyFrame);
      out.Number("lowest_alpha", seen.lowestAlpha);
      out.EndObject();
    }
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("scene_states");
  for (const auto& [frame, value] : g_sceneStates) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, frame);
    out.Integer(nullptr, value);
    out.EndArray();
  }
  out.EndArray();
  // The menu manager's slot list as the game flow last filled it: the used slots.
  out.BeginArray("slot_list");
  if (const MenuMan* menu = MenuMan::GetInstance()) {
    for (tl_int32 slot = 0; slot < MenuMan::kSlotListEntries; ++slot) {
      const MenuMan::SlotListEntry& e = menu->GetSlotListEntry(slot);
      if (!e.used) continue;
      out.BeginObject(nullptr);
      out.Integer("slot", slot);
      out.WideText("name", e.name);
      out.Integer("soul_lv", e.soulLv);
      out.Integer("map_id", e.mapId);
      out.EndObject();
    }
  }
  out.EndArray();
  out.Integer("leave_reason", g_leaveReason);
  out.Integer("chosen", g_chosen);
  out.EndObject();
}

const bool g_profileReportRegistered = [] {
  AddReportContributor(84, &WriteProfileList);
  AddReportFrameObserver(&TrackProfileList);
  return true;
}();

}  // namespace
}  // namespace NS_ZARN
