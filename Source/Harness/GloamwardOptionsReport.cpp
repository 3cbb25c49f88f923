// The option dialogs' part of the report: the "options" object: every change of the
// option block's camera speed, brightness and volumes, of the sound system's music,
// effect and voice targets, of the option dialogs' states (19, 59, 176, 177), of the PC
// options' window mode and of the PC display settings' result, each with the frame it was
// first seen on, and the settings file's key bindings at the end. The sound options' state
// (66) and the values their three volume bars show are tracked the same way, and so are
// the key configuration's page (213), the row its arrow marks and the notes of the key
// configuration's and the PC display settings' helper dialogs that show, and the fill of
// the environment options' music gauge, the row arrows of the environment options and the
// brightness slider's arrows, the sound options' note in their frame; "texts" keeps the
// changes of the option screens' text tags and those of the character sheet's choice list.
#include <cmath>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/OptionData.h"
#include "Source/MenuInGame/Option/ZarnMenuDlgObjOptionBar.h"
#include "Source/MenuInGame/Option/ZarnMenuDlgPcOption.h"
#include "Source/MenuInGame/OptionContexts.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/ZarnMenuDlgObjects.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Sound/ZarnSoundSystem.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ReportSteps.h"
#include "Source/Harness/ProgramFigures.h"
#include "Source/Task/CommonMenuStep.h"

namespace NS_ZARN {
namespace {

constexpr std::size_t kMaxChanges = 256;
struct Change {
  long frame;
  double value;
};
struct Track {
  const char* name;
  double last;
  std::vector<Change> changes;
};

Track g_tracks[] = {
    {"camera_speed", -1, {}}, {"brightness", -1, {}}, {"music_volume", -1, {}}, {"se_volume", -1, {}},
    {"voice_volume", -1, {}}, {"sound_bgm", -1, {}},  {"sound_se", -1, {}},     {"sound_voice", -1, {}},
    {"state_19", 0, {}},      {"state_59", 0, {}},    {"state_176", 0, {}},     {"state_177", 0, {}},
    {"windowed", -1, {}},     {"pc_option_result", -1, {}},
    {"state_66", 0, {}},      {"sound_bar_0", -1, {}}, {"sound_bar_1", -1, {}},  {"sound_bar_2", -1, {}},
    {"state_213", 0, {}},     {"key_arrow", -2, {}},   {"key_notes", -1, {}},    {"pc_notes", -1, {}},
    {"env_music_gauge", -1, {}}, {"env_arrow_row", -2, {}}, {"env_arrow_sides", -1, {}},
    {"brightness_arrow_sides", -1, {}}, {"sound_note", -1, {}},
};

// The option screens' texts as their tags hold them: the PC display settings' values
// (289-294), the key configuration's page title (296), its ten bindings (297-306) and
// their actions (307-316), and the environment options' value texts of the camera rows
// (474, 475), lock-on (478) and blood (480). Each change is kept with its frame.
struct TextTrack {
  tl_int32 tag;
  std::string last;
  std::vector<std::pair<long, std::string>> changes;
};
TextTrack g_texts[] = {{289, {}, {}}, {290, {}, {}}, {291, {}, {}}, {292, {}, {}}, {293, {}, {}}, {294, {}, {}},
                       {296, {}, {}}, {297, {}, {}}, {298, {}, {}}, {299, {}, {}}, {300, {}, {}}, {301, {}, {}},
                       {302, {}, {}}, {303, {}, {}}, {304, {}, {}}, {305, {}, {}}, {306, {}, {}}, {307, {}, {}},
                       {308, {}, {}}, {309, {}, {}}, {310, {}, {}}, {311, {}, {}}, {312, {}, {}}, {313, {}, {}},
                       {314, {}, {}}, {315, {}, {}}, {316, {}, {}}, {474, {}, {}}, {475, {}, {}}, {478, {}, {}},
                       {480, {}, {}},
                       // The character sheet's choice list: its title, the chosen row's
                       // line and its first ten rows.
                       {366, {}, {}}, {367, {}, {}}, {368, {}, {}}, {369, {}, {}}, {370, {}, {}},
                       {371, {}, {}}, {372, {}, {}}, {373, {}, {}}, {374, {}, {}}, {375, {}, {}},
                       {376, {}, {}}, {377, {}, {}}};

// A dialog of the common menu step's systems by its instance name, null when none is open.
EzMenu::EzMenuDialog* FindOptionDialog(const tl_wchar* name) {
  const CommonMenuStep* common = FindRunningReportStep<CommonMenuStep>();
  for (tl_int32 i = 0; common && i < CommonMenuStep::kSystemCount; ++i) {
    const ZarnMenuSys* system = common->GetSystem(i);
    if (EzMenu::EzMenuDialog* dialog = system ? system->FindDialog(name) : nullptr) return dialog;
  }
  return nullptr;
}

// Bit k - 1 for each object "<prefix>k" (k = 1..count) of the dialog that is visible; -1
// without the dialog.
double VisibleNotes(const tl_wchar* dialogName, const tl_wchar* prefix, tl_int32 count) {
  const EzMenu::EzMenuDialog* dialog = FindOptionDialog(dialogName);
  if (!dialog) return -1;
  tl_int32 bits = 0;
  for (tl_int32 k = 1; k <= count; ++k) {
    tl_wchar name[16];
    TLFormatW(name, 16, u"%s%d", prefix, k);
    const EzMenu::EzMenuDlgObj* o = dialog->FindDlgObj(name);
    if (o && o->IsVisible()) bits |= 1 << (k - 1);
  }
  return bits;
}

// The environment options' music gauge's fill in tenths: -1 while they are not open or the
// row's bar is not a gauge.
double EnvMusicGauge() {
  const EzMenu::EzMenuDialog* dialog = FindOptionDialog(u"EnvOption");
  const auto* gauge = dialog ? dynamic_cast<const ZarnMenuDlgObjGauge*>(dialog->FindDlgObj(u"bar9_0")) : nullptr;
  return gauge ? static_cast<double>(std::lround(gauge->m_fillX * 10.0f)) : -1;
}

// The row whose arrow the key configuration shows: -1 none, -2 while it is not open.
double KeyArrowRow() {
  const EzMenu::EzMenuDialog* dialog = FindOptionDialog(u"KeyOption");
  if (!dialog) return -2;
  for (tl_int32 r = 0; r < 10; ++r) {
    tl_wchar name[16];
    TLFormatW(name, 16, u"arrow%d_0", r);
    const EzMenu::EzMenuDlgObj* o = dialog->FindDlgObj(name);
    if (o && o->IsVisible()) return r;
  }
  return -1;
}

// The sides of an arrow dialog that show (1 left, 2 right); -1 without the dialog.
double ArrowSides(const tl_wchar* instance) {
  const EzMenu::EzMenuDialog* arrows = FindOptionDialog(instance);
  if (!arrows) return -1;
  const EzMenu::EzMenuDlgObj* left = arrows->FindDlgObj(u"arrow_left");
  const EzMenu::EzMenuDlgObj* right = arrows->FindDlgObj(u"arrow_right");
  return (left && left->IsVisible() ? 1 : 0) + (right && right->IsVisible() ? 2 : 0);
}

// The environment options' row whose arrow dialog shows an arrow (-1 none, -2 while they
// are not open) and the sides it shows (-1 with no such row).
std::pair<double, double> EnvArrows() {
  if (!FindOptionDialog(u"EnvOption")) return {-2, -1};
  for (tl_int32 r = 0; r < 13; ++r) {
    tl_wchar name[24];
    TLFormatW(name, 24, u"INS_arrow%d_0", r);
    const double sides = ArrowSides(name);
    if (sides > 0) return {r, sides};
  }
  return {-1, -1};
}

std::string TagText(const MsgTagManImp* tags, tl_int32 tag) {
  const MsgText text = tags->GetTagText(tag);
  std::string out;
  for (tl_size i = 0, n = text ? text.Length() : 0; i < n && i < 96; ++i) {
    const tl_wchar c = text.At(i);
    out.push_back(c >= 32 && c < 127 ? static_cast<char>(c) : '?');
  }
  return out;
}

// The value the sound options' bar of that row shows: -1 while the dialog is not open or
// the bar is not an option bar.
tl_int32 SoundBarValue(tl_int32 row) {
  const EzMenu::EzMenuDialog* dialog = FindOptionDialog(u"SoundOption");
  if (!dialog) return -1;
  tl_wchar name[16];
  TLFormatW(name, 16, u"bar%d_0", row);
  const auto* bar = dynamic_cast<const ZarnMenuDlgObjOptionBar*>(dialog->FindDlgObj(name));
  return bar ? bar->m_value : -1;
}

void See(Track& t, long frame, double value) {
  if (value != t.last && t.changes.size() < kMaxChanges) t.changes.push_back({frame, value});
  t.last = value;
}

void ObserveOptions(long frame) {
  if (const OptionData* options = FindOptionData()) {
    See(g_tracks[0], frame, options->bytes[OptionData::kCameraSpeed]);
    See(g_tracks[1], frame, options->bytes[OptionData::kBrightness]);
    See(g_tracks[2], frame, options->bytes[OptionData::kMusicVolume]);
    See(g_tracks[3], frame, options->bytes[OptionData::kSeVolume]);
    See(g_tracks[4], frame, options->bytes[OptionData::kVoiceVolume]);
  }
  if (const ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance()) {
    See(g_tracks[5], frame, sound->GetChannel(ZarnSoundSystem::kBgm).target);
    See(g_tracks[6], frame, sound->GetChannel(ZarnSoundSystem::kSe).target);
    See(g_tracks[7], frame, sound->GetChannel(ZarnSoundSystem::kVoice).target);
  }
  if (const MenuMan* menu = MenuMan::GetInstance()) {
    See(g_tracks[8], frame, menu->GetState(19));
    See(g_tracks[9], frame, menu->GetState(59));
    See(g_tracks[10], frame, menu->GetState(176));
    See(g_tracks[11], frame, menu->GetState(177));
  }
  if (GameDataMan* data = GameDataMan::GetInstance()) {
    if (const PcOptionData* pc = data->GetPcOptionData()) See(g_tracks[12], frame, pc->windowed);
  }
  See(g_tracks[13], frame, PcOptionResult);
  if (const MenuMan* menu = MenuMan::GetInstance()) See(g_tracks[14], frame, menu->GetState(66));
  for (tl_int32 row = 0; row < 3; ++row) See(g_tracks[15 + row], frame, SoundBarValue(row));
  if (const MenuMan* menu = MenuMan::GetInstance()) See(g_tracks[18], frame, menu->GetState(213));
  See(g_tracks[19], frame, KeyArrowRow());
  See(g_tracks[20], frame, VisibleNotes(u"DIALOG_R13\u914D\u7F6E\u30C0\u30A4\u30A2\u30ED\u30B0", u"R13-0", 7));
  See(g_tracks[21], frame, VisibleNotes(u"DIALOG_R14\u914D\u7F6E\u30C0\u30A4\u30A2\u30ED\u30B0", u"R14-0", 2));
  See(g_tracks[22], frame, EnvMusicGauge());
  const std::pair<double, double> arrows = EnvArrows();
  See(g_tracks[23], frame, arrows.first);
  See(g_tracks[24], frame, arrows.second);
  See(g_tracks[25], frame, FindOptionDialog(u"DispOption") ? ArrowSides(u"INS_arrow0_0") : -1);
  See(g_tracks[26], frame, VisibleNotes(u"SoundOptionFrame", u"R12-0", 1));
  if (const MsgTagManImp* tags = MsgTagManImp::GetInstance()) {
    for (TextTrack& t : g_texts) {
      std::string text = TagText(tags, t.tag);
      if (text == t.last) continue;
      if (t.changes.size() < kMaxChanges) t.changes.push_back({frame, text});
      t.last = std::move(text);
    }
  }
}

void WriteOptions(ReportWriter& out) {
  out.BeginObject("options");
  out.BeginObject("changes");
  for (const Track& t : g_tracks) {
    out.BeginArray(t.name);
    for (const Change& c : t.changes) {
      out.BeginArray(nullptr);
      out.Integer(nullptr, c.frame);
      out.Number(nullptr, c.value);
      out.EndArray();
    }
    out.EndArray();
  }
  out.EndObject();
  out.BeginObject("texts");
  for (const TextTrack& t : g_texts) {
    const std::string name = std::to_string(t.tag);
    out.BeginArray(name.c_str());
    for (const auto& [frame, text] : t.changes) {
      out.BeginArray(nullptr);
      out.Integer(nullptr, frame);
      out.Text(nullptr, text);
      out.EndArray();
    }
    out.EndArray();
  }
  out.EndObject();
  out.Integer("env_cancelled", EnvOptionCancelled);
  out.Integer("key_exit_type", KeyOptionExitType);
  if (std::u16string file; GetProgramFigures().settingsFile(&file, nullptr)) {
    std::string name;
    for (char16_t c : file) name.push_back(c < 128 ? static_cast<char>(c) : '?');
    out.Text("settings_file", name);
  } else {
    out.Null("settings_file");
  }
  out.EndObject();
}

// After the HUD's part, which shares its order.
const bool g_optionsReported = [] {
  AddReportFrameObserver(&ObserveOptions);
  AddReportContributor(82, 2, &WriteOptions);
  return true;
}();

}  // namespace
}  // namespace NS_ZARN
