// The game flow's part of the report: the loading screen between maps ("loading_screen":
// the menu manager's loading state as it went, the picture and the tip it named), the
// placed sounds of the world and the sound kit's master volume ("world_sound"), and the
// event system's request word and the file manager's read-error flag ("flow_requests"), and
// the enemy data manager's common data as the game holds it ("enemy_common").
#include <string>
#include <vector>

#include "Source/Chr/ChrRes.h"
#include "Source/Chr/EneDatMan.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Field/WorldSoundMan.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Res/File/FileMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Sound/ZarnSoundSystem.h"

namespace NS_ZARN {
namespace {

constexpr std::size_t kChangesKept = 64;

struct Tip {
  long frame = 0;
  std::string name, caption;
};

struct SoundChange {
  long frame = 0;
  long instances = 0, active = 0;
  bool allowed = false;
};

struct FlowRecord {
  long loadingState = 0, picture = -1;
  std::vector<std::pair<long, long>> loadingChanges;
  std::vector<Tip> tips;
  bool soundMan = false;
  SoundChange sound;
  std::vector<SoundChange> soundChanges;
  double master = -1.0;
  std::vector<std::pair<long, double>> masterChanges;
  long requestWord = 0;
  std::vector<std::pair<long, long>> requestChanges;
  bool readError = false;
  // The common data's users and readiness, and their changes [frame, users, ready].
  long commonUsers = 0;
  bool commonReady = false;
  struct CommonChange {
    long frame, users;
    bool ready;
  };
  std::vector<CommonChange> commonChanges;
} g_flow;

std::string Ascii(const MsgText& text) {
  std::string out;
  if (!text) return out;
  for (tl_size i = 0, n = text.Length(); i < n; ++i) {
    const tl_wchar c = text.At(i);
    out += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return out;
}

template <class T>
void Keep(std::vector<T>& list, const T& value) {
  if (list.size() < kChangesKept) list.push_back(value);
}

void ObserveFlow(long frame) {
  FlowRecord& r = g_flow;
  const MenuMan* menu = MenuMan::GetInstance();
  const long state = menu ? menu->GetNowLoadingState() : 0;
  if (state != r.loadingState) Keep(r.loadingChanges, {frame, state});
  r.loadingState = state;
  if (menu && state >= 1 && state <= 3) {
    r.picture = menu->GetNowLoadingScreenId();
    if (const MsgTagManImp* tags = MsgTagManImp::GetInstance()) {
      Tip tip{frame, Ascii(tags->GetTagText(400)), Ascii(tags->GetTagText(401))};
      if (!tip.name.empty() && (r.tips.empty() || r.tips.back().name != tip.name)) Keep(r.tips, tip);
    }
  }
  const WorldSoundManImp* sounds = WorldSoundManImp::GetInstance();
  SoundChange now{frame, sounds ? sounds->GetMaxNum() : 0, sounds ? sounds->GetReadyNum() : 0,
                  sounds && sounds->GetPlayAllowed() != 0};
  if (now.instances != r.sound.instances || now.active != r.sound.active || now.allowed != r.sound.allowed ||
      (sounds != nullptr) != r.soundMan) {
    Keep(r.soundChanges, now);
  }
  r.soundMan = sounds != nullptr;
  r.sound = now;
  if (const ZarnSoundSystem* kit = ZarnSoundSystem::GetInstance()) {
    const double master = kit->GetChannel(ZarnSoundSystem::kMaster).current;
    // Recorded at the ends of a change: where it stops moving and where it starts again.
    if ((master == 0.0 || master == 1.0) && master != r.master) Keep(r.masterChanges, {frame, master});
    r.master = master;
  }
  const EventPlayState* play = EventPlayState::GetInstance();
  const long word = play ? play->playState : 0;
  if (word != r.requestWord) Keep(r.requestChanges, {frame, word});
  r.requestWord = word;
  const FileMan* files = FileMan::GetInstance();
  r.readError = r.readError || (files && files->HasReadError());
  const EneDatManImp* enemies = ChrResGetLinks().GetEneDatMan();
  const long users = enemies ? enemies->GetPlayerDataUsers() : 0;
  const bool ready = enemies && enemies->IsPlayerDataReady();
  if (users != r.commonUsers || ready != r.commonReady) Keep(r.commonChanges, {frame, users, ready});
  r.commonUsers = users;
  r.commonReady = ready;
}

void WritePairs(ReportWriter& out, const char* name, const std::vector<std::pair<long, long>>& list) {
  out.BeginArray(name);
  for (const auto& [frame, value] : list) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, frame);
    out.Integer(nullptr, value);
    out.EndArray();
  }
  out.EndArray();
}

void WriteFlow(ReportWriter& out) {
  const FlowRecord& r = g_flow;
  // "loading_screen": state (0 closed, 1 opening, 2 open, 3 closing, 4 closed by the
  // screen), the picture of the last one shown (-1: none yet), the state's changes
  // [frame, state], the last tip named (tags 400 and 401) and every tip named while a
  // loading screen was up (states 1 to 3) {frame, name, caption}.
  out.BeginObject("loading_screen");
  out.Integer("state", r.loadingState);
  out.Integer("picture", r.picture);
  WritePairs(out, "changes", r.loadingChanges);
  out.Text("tip_name", r.tips.empty() ? std::string() : r.tips.back().name);
  out.Text("tip_caption", r.tips.empty() ? std::string() : r.tips.back().caption);
  out.BeginArray("tips");
  for (const Tip& t : r.tips) {
    out.BeginObject(nullptr);
    out.Integer("frame", t.frame);
    out.Text("name", t.name);
    out.Text("caption", t.caption);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
  // "world_sound": the world sound manager's placed sounds now (instances, active: sent
  // to play and not stopped since, allowed: its play-allowed byte; all 0 and false
  // without a manager), their changes {frame, instances, active, allowed}, and the sound
  // kit's master volume at the ends of its changes [frame, volume].
  out.BeginObject("world_sound");
  out.Boolean("manager", r.soundMan);
  out.Integer("instances", r.sound.instances);
  out.Integer("active", r.sound.active);
  out.Boolean("allowed", r.sound.allowed);
  out.BeginArray("changes");
  for (const SoundChange& c : r.soundChanges) {
    out.BeginObject(nullptr);
    out.Integer("frame", c.frame);
    out.Integer("instances", c.instances);
    out.Integer("active", c.active);
    out.Boolean("allowed", c.allowed);
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("master");
  for (const auto& [frame, volume] : r.masterChanges) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, frame);
    out.Number(nullptr, volume);
    out.EndArray();
  }
  out.EndArray();
  out.EndObject();
  // "flow_requests": the event system's request word now and its changes [frame, word]
  // (1 a scripted restart, 2 a return to the title), and whether the file manager's
  // read-error flag was raised during the run.
  out.BeginObject("flow_requests");
  out.Integer("request_word", r.requestWord);
  WritePairs(out, "request_word_changes", r.requestChanges);
  out.Boolean("file_read_error", r.readError);
  out.EndObject();
  // "enemy_common": the enemy data manager's common data (the player model's, "c0000"):
  // its users now, whether it exists and is ready, and their changes {frame, users, ready}
  // (0 and false without the manager).
  out.BeginObject("enemy_common");
  out.Integer("users", r.commonUsers);
  out.Boolean("ready", r.commonReady);
  out.BeginArray("changes");
  for (const FlowRecord::CommonChange& c : r.commonChanges) {
    out.BeginObject(nullptr);
    out.Integer("frame", c.frame);
    out.Integer("users", c.users);
    out.Boolean("ready", c.ready);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

const bool g_flowReportRegistered = [] {
  AddReportFrameObserver(&ObserveFlow);
  AddReportContributor(26, &WriteFlow);
  return true;
}();

}  // namespace
}  // namespace NS_ZARN
