/*
 * Stands in for the game's scripts so that tests can run real menu dialogs over layouts held in
 * memory. Layout bytes go into a map and reach the menu system when it asks for their path;
 * dialogs are then opened from them by name. Frame sets the pad bits, lets the state rules act,
 * updates the system and clears the pad, and RunUntil and Fuzz both step through it. The states in
 * the menu manager tie the parts together: the rules poll them and their actions answer. The
 * manager is created before the menu system is initialized and destroyed after it is terminated.
 */
#include "Source/Menu/TestSupport/MenuScriptDriver.h"

#include <climits>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/Widgets/ZarnMenuDlgKeyGuide.h"

namespace NS_ZARN::menudriver {

// "DIALOG_" and the placement dialog's name in UTF-8 (the layout writer's text).
#define ZARN_DRIVER_PLACEMENT "DIALOG_\xE9\x85\x8D\xE7\xBD\xAE\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0"

// Must spell the same name as ZARN_DRIVER_PLACEMENT: the rules open the placement dialog by this
// string, while the layout text defines it by those UTF-8 bytes.
const tl_wchar* const kPlacementDialog = u"DIALOG_配置ダイアログ";

// "r00" and "i06" here are the layout dialogs that AddStartMenuScripts names as data when it opens
// StartTab and System, so a rename has to be made in both places. R04-02 is both an object of the
// placement dialog and a dialog of its own.
const char kStartMenuLayoutText[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape c0 Null i16:0 i16:0 i16:100 i16:40\n"
    "shape c1 Null i16:100 i16:0 i16:200 i16:40\n"
    "shape c2 Null i16:200 i16:0 i16:300 i16:40\n"
    "shape c3 Null i16:300 i16:0 i16:400 i16:40\n"
    "shape row Null i16:0 i16:100 i16:100 i16:140\n"
    "shape txt Text i16:0 i16:0 i16:400 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:64\n"
    "shape help Dialog i16:0 i16:600 i16:1280 i16:640 u16:2 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
    "control st Static\n"
    "dialog r00 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor c0 st\n"
    "object cursor0_0 c0 st\nobject cursor0_1 c1 st\nobject cursor0_2 c2 st\nobject cursor0_3 c3 st\n"
    "object changeover_0 c0 st\nobject changeover_1 c1 st\nobject changeover_2 c2 st\nobject changeover_3 c3 st\n"
    "dialog " ZARN_DRIVER_PLACEMENT " n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object R04-02 help st\nobject R04-03 help st\nobject category_right c3 st\nobject category_left c0 st\n"
    "dialog R04-02 n st 0 0 1280 40 65535 65535 65535 65535 65535\n"
    "object text_help0 txt st\n"
    "dialog i06 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor row st\nobject grayout_loadgame2 row st\n"
    "object button0_0 row st\nobject button1_0 row st\nobject button2_0 row st\nobject button3_0 row st\n"
    "object button4_0 row st\n"
    "object cursor0_0 row st\nobject cursor1_0 row st\nobject cursor2_0 row st\nobject cursor3_0 row st\n"
    "object cursor4_0 row st\n"
    "scene R00_open_menutab 6\nscene R00_close_menutab 6\nscene R00_open_menu 6\nscene R00_close_menu 6\n"
    "scene I06_open 6\nscene I06_close 6\n";

#undef ZARN_DRIVER_PLACEMENT

// ---- the menu system over memory

namespace {

// A copy of the layout bytes of a path on the system's heap, made into the entry's factory.
bool LoadLayoutFromMemory(EzMenu::EzMenuSystem& system, const std::map<std::u16string, std::vector<std::uint8_t>>& files,
                          EzMenu::detail::EzMenuLayoutEntry* entry, const tl_wchar* path) {
  // A path that was not added and one with no bytes both fail here, before anything is allocated.
  auto it = files.find(path);
  if (it == files.end() || it->second.empty()) return false;
  tl_uint8* block = static_cast<tl_uint8*>(TLAllocate(it->second.size(), 1, system.GetHeap()));
  if (!block) return false;
  std::memcpy(block, it->second.data(), it->second.size());
  // The factory is built on the block itself, so after a success the block has to stay allocated;
  // after a failure it still belongs to this function and is released here.
  if (!system.CreateLayoutFactory(entry, block, static_cast<tl_uint32>(it->second.size()), nullptr, nullptr)) {
    TLDeallocate(block);
    return false;
  }
  return true;
}

}  // namespace

DriverMenuSystem::DriverMenuSystem() : EzMenu::EzMenuSystem(TLGetDefaultHeap()) {}

bool DriverMenuSystem::LoadLayoutData(EzMenu::detail::EzMenuLayoutEntry* entry, const tl_wchar* path) {
  return LoadLayoutFromMemory(*this, files, entry, path);
}

DriverZarnMenuSystem::DriverZarnMenuSystem() : ZarnMenuSys(TLGetDefaultHeap(), u"Driver") {}

bool DriverZarnMenuSystem::LoadLayoutData(EzMenu::detail::EzMenuLayoutEntry* entry, const tl_wchar* path) {
  return LoadLayoutFromMemory(*this, files, entry, path);
}

VCSoundHandle DriverLinks::CreateSoundHandleFromCategoryId(tl_int32 type, tl_int32 number) {
  // Type 2 with number 15 is logged as 2015. The two parts can be told apart only while number
  // stays in 0..999.
  sounds.push_back(type * 1000 + number);
  return VCSoundHandle();
}

// ---- actions

namespace {

MenuScriptAction Make(MenuScriptAction::Kind kind, std::u16string dialog) {
  MenuScriptAction a;
  a.kind = kind;
  a.dialog = std::move(dialog);
  return a;
}

}  // namespace

MenuScriptAction MenuScriptAction::Open(std::u16string dialog, std::u16string data, std::u16string className) {
  MenuScriptAction a = Make(Kind::kOpen, std::move(dialog));
  a.data = std::move(data);
  a.className = std::move(className);
  return a;
}
MenuScriptAction MenuScriptAction::Close(std::u16string dialog) { return Make(Kind::kClose, std::move(dialog)); }
MenuScriptAction MenuScriptAction::Property(std::u16string dialog, tl_int32 id, tl_int32 value) {
  MenuScriptAction a = Make(Kind::kProperty, std::move(dialog));
  a.id = id;
  a.value = value;
  return a;
}
MenuScriptAction MenuScriptAction::ShowActive(std::u16string dialog) {
  return Make(Kind::kShowActive, std::move(dialog));
}
MenuScriptAction MenuScriptAction::SetState(tl_int32 index, tl_int32 value) {
  // A state write has no dialog, so the name stays empty and the state's index travels in id.
  MenuScriptAction a = Make(Kind::kSetState, u"");
  a.id = index;
  a.value = value;
  return a;
}

// ---- the driver

MenuScriptDriver::MenuScriptDriver(DbgMenuNode* debugRoot) {
  // The manager is handed the links first, so they are in place while it is being created.
  SetMenuManLinks(&links);
  MenuMan::Create(debugRoot);
  menu = MenuMan::GetInstance();
  GenDlgCtrl::Get().Init(nullptr);
  system.Initialize(nullptr);
  // The pad points at the driver's own words, and the system is given the pad once. Press only
  // rewrites the words, so both members must stay where they are while the system runs; 8 words of
  // 32 bits give bits 0 to 255.
  pad_.buttons = words_;
  pad_.buttonWordCount = 8;
  system.SetInputPad(&pad_);
}

MenuScriptDriver::~MenuScriptDriver() {
  // The reverse of the set-up: the dialogs go while the manager still exists, and the links
  // pointer is cleared last because links is a member that dies with the driver.
  system.Terminate();
  DestroyMenuManagers();
  SetMenuManLinks(nullptr);
}

bool MenuScriptDriver::AddLayout(const std::u16string& name, const std::vector<std::uint8_t>& bytes) {
  const std::u16string path = u"menu:/" + name + u".drb";
  // The bytes must be in the map before LoadLayout runs, since LoadLayoutData looks them up by
  // this same path. Adding a name again replaces its bytes.
  system.files[path] = bytes;
  return system.LoadLayout(name.c_str(), path.c_str(), u"");
}

EzMenu::EzMenuDialog* MenuScriptDriver::Open(const std::u16string& dialog, const std::u16string& data,
                                            const std::u16string& className) {
  system.OpenDialog(dialog.c_str(), data.c_str(), -1, className.c_str());
  return Find(dialog);
}

void MenuScriptDriver::Close(const std::u16string& dialog) {
  system.CloseDialog(dialog.c_str(), VaRerez::VaRerezValue(), true);
}

void MenuScriptDriver::SendProperty(const std::u16string& dialog, tl_int32 id, tl_int32 value) {
  system.SendDialogEvent(dialog.c_str(), id, VaRerez::VaRerezValue(value));
}

EzMenu::EzMenuDialog* MenuScriptDriver::Find(const std::u16string& dialog) const {
  return system.FindDialog(dialog.c_str());
}

void MenuScriptDriver::WhenState(tl_int32 index, tl_int32 value, std::vector<MenuScriptAction> actions) {
  // The last field starts as the condition's present result, so a rule added while its state
  // already matches does not fire at once. WhenState(42, 1) added with state 42 at 1 waits until
  // 42 leaves 1 and comes back.
  rules_.push_back({index, true, value, std::move(actions), State(index) == value});
}

void MenuScriptDriver::WhenStateNot(tl_int32 index, tl_int32 value, std::vector<MenuScriptAction> actions) {
  rules_.push_back({index, false, value, std::move(actions), State(index) != value});
}

void MenuScriptDriver::AddStartMenuScripts() {
  using A = MenuScriptAction;
  // The other values of state 8 do nothing: going from 7 to 3 leaves both dialogs open, and only 0
  // closes them, in the reverse order of opening.
  WhenState(8, 7, {A::Open(kPlacementDialog, kPlacementDialog, u""), A::Open(u"StartTab", u"r00", u"ZarnMenuDlgStartTab"),
                   A::ShowActive(u"StartTab")});
  WhenState(8, 0, {A::Close(u"StartTab"), A::Close(kPlacementDialog)});
  // Open comes first because RunAction drops property events for a dialog that is not open. For
  // the same reason the rule for 0 sends 1005 before it closes the dialog.
  WhenState(42, 1, {A::Open(u"System", u"i06", u"ZarnMenuDlgSystem"), A::Property(u"System", 1004, 0),
                    A::Property(u"System", 1016, 0), A::ShowActive(u"System")});
  WhenState(42, 3, {A::Property(u"System", 1016, 1)});
  WhenState(42, 4, {A::Property(u"System", 1017, 0)});
  WhenState(42, 0, {A::Property(u"System", 1005, 0), A::Close(u"System")});
}

void MenuScriptDriver::RunAction(const MenuScriptAction& a) {
  switch (a.kind) {
    case MenuScriptAction::Kind::kOpen:
      // Opening an open dialog or closing a missing one does nothing, so rules may overlap without
      // making a second dialog or sending to one that has gone.
      if (!Find(a.dialog)) Open(a.dialog, a.data, a.className);
      break;
    case MenuScriptAction::Kind::kClose:
      if (Find(a.dialog)) Close(a.dialog);
      break;
    case MenuScriptAction::Kind::kProperty:
      if (Find(a.dialog)) SendProperty(a.dialog, a.id, a.value);
      break;
    case MenuScriptAction::Kind::kShowActive:
      system.ShowDialog(a.dialog.c_str(), true);
      system.ActivateDialog(a.dialog.c_str(), true);
      break;
    case MenuScriptAction::Kind::kSetState:
      SetState(a.id, a.value);
      break;
  }
}

void MenuScriptDriver::RunRules() {
  // Each rule looks at the states as they stand when its turn comes, so that one rule's
  // writes are seen by the rules after it in the same frame, as scripts run in turn.
  for (tl_size i = 0; i < rules_.size(); ++i) {
    // The inner comparison is matched against the wanted outcome, which serves both kinds of rule.
    // For a "differs from 7" rule with the state at 3, 3 == 7 is false and equals is false, so the
    // rule holds.
    const bool holds = (State(rules_[i].index) == rules_[i].value) == rules_[i].equals;
    const bool starts = holds && !rules_[i].held;
    // Stored before the actions run, so a rule whose own action moves its state away is seen as
    // ended at the next look and can start again later.
    rules_[i].held = holds;
    if (!starts) continue;
    // Works on a copy, and the loop goes by index, so the list stays valid even if rules_ grows
    // while an action runs.
    const std::vector<MenuScriptAction> actions = rules_[i].actions;
    for (const MenuScriptAction& a : actions) RunAction(a);
  }
}

void MenuScriptDriver::Press(const std::vector<tl_int32>& bits) {
  std::memset(words_, 0, sizeof words_);
  for (tl_int32 bit : bits) {
    // Bit 130 lands in word 4 as bit 2. Bits outside 0..255 are ignored, and a repeated bit
    // changes nothing.
    if (bit >= 0 && bit < 256) words_[bit / 32] |= 1u << (bit % 32);
  }
}

void MenuScriptDriver::Frame(std::initializer_list<tl_int32> bits) { Frame(std::vector<tl_int32>(bits)); }

void MenuScriptDriver::Frame(const std::vector<tl_int32>& bits) {
  Press(bits);
  // The rules run before the update, so dialogs they open are updated in this same frame, while
  // states written during the update are seen by the rules in the next one.
  RunRules();
  system.Update(kFrameStep);
  // No update runs between this release and the next Press, so passing the same bit to two frames
  // in a row shows it set at both updates, as a held button.
  Press({});
  ++frames_;
}

int MenuScriptDriver::RunUntil(const std::function<bool()>& done, int maxFrames) {
  // The check runs once more than the frames: with maxFrames 3, done() is asked up to four times
  // around three frames. A condition that already holds gives 0 and runs none.
  for (int n = 0; n <= maxFrames; ++n) {
    if (done()) return n;
    if (n < maxFrames) Frame();
  }
  return -1;
}

int MenuScriptDriver::RunUntilState(tl_int32 index, tl_int32 value, int maxFrames) {
  return RunUntil([&] { return State(index) == value; }, maxFrames);
}

tl_int32 MenuScriptDriver::State(tl_int32 index) const { return menu ? menu->GetState(index) : 0; }

void MenuScriptDriver::SetState(tl_int32 index, tl_int32 value) {
  if (menu) menu->SetState(index, value);
}

std::u16string MenuScriptDriver::Text(const std::u16string& dialog, const std::u16string& object) const {
  EzMenu::EzMenuDialog* d = Find(dialog);
  EzMenu::EzMenuDlgObj* o = d ? d->FindDlgObj(object.c_str()) : nullptr;
  tl_wchar buffer[512] = {};
  if (!o || !o->GetText(buffer, 512)) return u"";
  return std::u16string(buffer);
}

tl_int32 MenuScriptDriver::MessageId(const std::u16string& dialog, const std::u16string& object) const {
  EzMenu::EzMenuDialog* d = Find(dialog);
  // An object of another class fails the cast and gives -1, just like a missing one.
  auto* text = d ? dynamic_cast<ZarnMenuDlgObjScrollMsg*>(d->FindDlgObj(object.c_str())) : nullptr;
  return text ? text->m_messageId : -1;
}

bool MenuScriptDriver::Visible(const std::u16string& dialog, const std::u16string& object) const {
  EzMenu::EzMenuDialog* d = Find(dialog);
  EzMenu::EzMenuDlgObj* o = d ? d->FindDlgObj(object.c_str()) : nullptr;
  return o && o->IsVisible();
}

int MenuScriptDriver::OpenDialogCount() const { return system.CountOpenDialogs(); }

int MenuScriptDriver::DialogEntryCount() const { return static_cast<int>(system.GetEntryCount()); }

void MenuScriptDriver::AnswerGeneralDialog(tl_int32 answer) {
  // The answer is stored before state 17 changes, so whoever reacts to the state finds it ready.
  GenDlgCtrl::Get().Result_ButtonID = answer;
  SetState(17, 0);
}

// ---- fuzz mode

namespace {

// The observer is a plain function with no context argument, so the running report is reached
// through this pointer. That allows one Fuzz run at a time.
MenuScriptDriver::FuzzReport* gFuzzReport = nullptr;

void CountStateWrite(tl_int32 index, tl_int32) {
  if (!gFuzzReport) return;
  ++gFuzzReport->stateWrites;
  if (index < 0 || index >= MenuMan::kStates) {
    // Tested before the count goes up, so only the first bad index is kept.
    if (gFuzzReport->outOfRangeWrites == 0) gFuzzReport->firstOutOfRange = index;
    ++gFuzzReport->outOfRangeWrites;
  }
}

// A small generator of its own, so that a seed gives the same run everywhere.
struct FuzzRandom {
  std::uint64_t state;
  std::uint32_t Next() {
    // The multiplication wraps at 64 bits by design. Next keeps the upper 31 bits, so its results
    // lie in 0..2147483647 and stay non-negative when cast to tl_int32.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state >> 33);
  }
  std::uint32_t Below(std::uint32_t n) { return n ? Next() % n : 0; }
};

}  // namespace

MenuScriptDriver::FuzzReport MenuScriptDriver::Fuzz(std::uint64_t seed, int frames,
                                                    const std::vector<std::u16string>& dialogs,
                                                    const std::vector<tl_int32>& properties,
                                                    const std::function<void(MenuScriptDriver&)>& reopen) {
  FuzzReport report;
  gFuzzReport = &report;
  MenuMan::SetStateWriteObserver(&CountStateWrite);
  FuzzRandom random{seed ^ 0x9E3779B97F4A7C15ull};
  static const tl_int32 kValues[] = {-1, 0, 1, 2, 3, 4, 5, 7, 8, 10, 21, 42, 136, 499, 500, 501, -500, 100000,
                                     INT_MIN, INT_MAX};
  for (int f = 0; f < frames; ++f) {
    if (reopen) {
      bool anyOpen = false;
      for (const std::u16string& dialog : dialogs) anyOpen = anyOpen || Find(dialog);
      if (!anyOpen) {
        reopen(*this);
        // Counts the calls to reopen, whether or not a dialog came up. Without a reopen function
        // the run goes on with pad bits and state changes alone once the dialogs are closed.
        ++report.reopened;
      }
    }
    // Up to three events this frame, each to an open dialog of the list.
    const std::uint32_t events = random.Below(4);
    for (std::uint32_t e = 0; e < events && !dialogs.empty(); ++e) {
      const std::u16string& dialog = dialogs[random.Below(static_cast<std::uint32_t>(dialogs.size()))];
      // Looked up again for each event, because an earlier one may have closed the dialog. A
      // closed dialog uses up its turn.
      if (!Find(dialog)) continue;
      tl_int32 id = 0;
      if (!properties.empty() && random.Below(4) != 0) {
        id = properties[random.Below(static_cast<std::uint32_t>(properties.size()))];
      } else {
        // Reached about one time in four, or every time when properties is empty; the ids run from
        // -10 to 5989.
        id = static_cast<tl_int32>(random.Below(6000)) - 10;
      }
      // About a third of the values are raw draws, which are never negative; the negative ones
      // come from kValues.
      const tl_int32 value = random.Below(3) == 0 ? static_cast<tl_int32>(random.Next())
                                                   : kValues[random.Below(sizeof kValues / sizeof kValues[0])];
      SendProperty(dialog, id, value);
      ++report.propertyEvents;
    }
    // Now and then a state a script polls moves on its own.
    if (random.Below(16) == 0) {
      static const tl_int32 kPolled[] = {2, 3, 8, 17, 20, 21, 42, 75, 125, 135, 136};
      // Written before Frame, so the rules react in this same frame: state 8 moving to 7 opens the
      // start menu if its scripts were added.
      SetState(kPolled[random.Below(sizeof kPolled / sizeof kPolled[0])],
               kValues[random.Below(sizeof kValues / sizeof kValues[0])]);
    }
    // Pad bits, mostly the menus' own.
    std::vector<tl_int32> bits;
    const std::uint32_t pressed = random.Below(3);
    for (std::uint32_t b = 0; b < pressed; ++b) {
      // Half of the draws fall in 130..185 and the rest anywhere in 0..255.
      bits.push_back(random.Below(2) ? static_cast<tl_int32>(130 + random.Below(56))
                                     : static_cast<tl_int32>(random.Below(256)));
    }
    Frame(bits);
    ++report.frames;
  }
  // The report is a local, so the observer and the pointer to it must both be cleared before it is
  // returned.
  MenuMan::SetStateWriteObserver(nullptr);
  gFuzzReport = nullptr;
  return report;
}

}  // namespace NS_ZARN::menudriver
