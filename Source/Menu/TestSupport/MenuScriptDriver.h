// The menu-script driver: drives menu dialogs as the game's menu scripts do, in a real
// menu system over layouts the tests write with the layout writer. It opens dialogs by
// name, plays the scripts' part (rules that open and close dialogs and send property
// events when the menu states the scripts poll reach given values), presses pad bits
// frame by frame at the fixed step, and reads menu states, texts, visibility and the
// sound log. Its fuzz mode sends random property events, values and pad bits.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuSys.h"

namespace NS_ZARN {
class DbgMenuNode;
}

namespace NS_ZARN::menudriver {

// The fixed step the driver's frames advance by.
inline constexpr float kFrameStep = 1.0f / 30.0f;

// A menu system whose layouts come from memory: "menu:/<name>.drb" for each added layout.
class DriverMenuSystem : public EzMenu::EzMenuSystem {
 public:
  DriverMenuSystem();
  bool LoadLayoutData(EzMenu::detail::EzMenuLayoutEntry* entry, const tl_wchar* path) override;
  std::map<std::u16string, std::vector<std::uint8_t>> files;
};

// The game's menu system over layouts from memory, for what only it holds (the pointer
// regions): "menu:/<name>.drb" for each entry of `files`.
class DriverZarnMenuSystem : public ZarnMenuSys {
 public:
  DriverZarnMenuSystem();
  bool LoadLayoutData(EzMenu::detail::EzMenuLayoutEntry* entry, const tl_wchar* path) override;
  std::map<std::u16string, std::vector<std::uint8_t>> files;
};

// What the driven menus ask of the game: the sound log (type x 1000 + number), the save
// requests, and the answers a test sets.
class DriverLinks : public MenuManLinks {
 public:
  VCSoundHandle CreateSoundHandleFromCategoryId(tl_int32 type, tl_int32 number) override;
  bool HasGameData() override { return gameData; }
  bool IsTutorialRunning() override { return tutorial; }
  bool IsQuitAvailable() override { return quitAvailable; }
  void SaveRequest(tl_uint8 kind) override { saves.push_back(kind); }
  void SaveRequestProfile() override { ++profileSaves; }

  std::vector<tl_int32> sounds;
  std::vector<tl_int32> saves;
  int profileSaves = 0;
  bool gameData = true;
  bool tutorial = false;
  bool quitAvailable = true;
};

// One thing a menu script does.
struct MenuScriptAction {
  enum class Kind { kOpen, kClose, kProperty, kShowActive, kSetState };
  Kind kind = Kind::kSetState;
  std::u16string dialog;
  std::u16string data;       // kOpen: the layout's dialog
  std::u16string className;  // kOpen: the class made by name ("" the default)
  tl_int32 id = 0;           // kProperty: the event; kSetState: the state
  tl_int32 value = 0;

  static MenuScriptAction Open(std::u16string dialog, std::u16string data, std::u16string className);
  static MenuScriptAction Close(std::u16string dialog);
  static MenuScriptAction Property(std::u16string dialog, tl_int32 id, tl_int32 value);
  // Shown and reading input.
  static MenuScriptAction ShowActive(std::u16string dialog);
  static MenuScriptAction SetState(tl_int32 index, tl_int32 value);
};

// When a menu state starts to equal (or to differ from) a value.
struct MenuScriptRule {
  tl_int32 index;
  bool equals;
  tl_int32 value;
  std::vector<MenuScriptAction> actions;
  bool held;  // the condition held at the last look
};

// The placement dialog the start menu and its screens share.
extern const tl_wchar* const kPlacementDialog;
// A layout of the start menu ("r00", its placement dialog with the line help and the key
// guide) and the system menu ("i06"), as text for the layout writer.
extern const char kStartMenuLayoutText[];

class MenuScriptDriver {
 public:
  // The menu manager's debug pages go under debugRoot when one is given.
  explicit MenuScriptDriver(DbgMenuNode* debugRoot = nullptr);
  ~MenuScriptDriver();
  MenuScriptDriver(const MenuScriptDriver&) = delete;
  MenuScriptDriver& operator=(const MenuScriptDriver&) = delete;

  // ---- layouts and dialogs
  // Loads written layout bytes under the name; false when the menu system refuses them.
  bool AddLayout(const std::u16string& name, const std::vector<std::uint8_t>& bytes);
  EzMenu::EzMenuDialog* Open(const std::u16string& dialog, const std::u16string& data,
                             const std::u16string& className);
  void Close(const std::u16string& dialog);
  void SendProperty(const std::u16string& dialog, tl_int32 id, tl_int32 value);
  EzMenu::EzMenuDialog* Find(const std::u16string& dialog) const;
  template <class T>
  T* Find(const std::u16string& dialog) const {
    return dynamic_cast<T*>(Find(dialog));
  }

  // ---- the scripts' part
  // Runs the actions, in order, each time state `index` starts to equal `value`.
  void WhenState(tl_int32 index, tl_int32 value, std::vector<MenuScriptAction> actions);
  // Likewise each time it starts to differ from `value`.
  void WhenStateNot(tl_int32 index, tl_int32 value, std::vector<MenuScriptAction> actions);
  // The start menu's and the system menu's scripts: state 8 at 7 opens the placement
  // dialog and the tab row; 8 back at 0 takes them away. State 42 at 1 opens the system
  // menu (set-up 1004, open 1016 0); at 3 it is asked to close (1016 1), at 4 the quit
  // question is asked (1017); back at 0 it is torn down (1005) and goes.
  void AddStartMenuScripts();

  // ---- frames
  // One frame: the bits pressed, the scripts' rules, the menu system's update, the bits
  // released.
  void Frame(std::initializer_list<tl_int32> bits = {});
  void Frame(const std::vector<tl_int32>& bits);
  // Frames until done() holds (checked before each frame): the frames run, or -1 when
  // it did not hold within maxFrames.
  int RunUntil(const std::function<bool()>& done, int maxFrames);
  int RunUntilState(tl_int32 index, tl_int32 value, int maxFrames);
  int FrameCount() const { return frames_; }

  // ---- reads
  tl_int32 State(tl_int32 index) const;
  void SetState(tl_int32 index, tl_int32 value);
  // The text of a dialog's object ("" when either is missing).
  std::u16string Text(const std::u16string& dialog, const std::u16string& object) const;
  // The message a scroll-message object shows (-1 when missing).
  tl_int32 MessageId(const std::u16string& dialog, const std::u16string& object) const;
  bool Visible(const std::u16string& dialog, const std::u16string& object) const;
  bool IsOpen(const std::u16string& dialog) const { return Find(dialog) != nullptr; }
  // Dialogs open in the menu system, and dialog entries it keeps.
  int OpenDialogCount() const;
  int DialogEntryCount() const;
  // Answers the general dialog that is up (1 yes, 2 no, -1 closed without an answer) as
  // the player would: its answer set and its state 17 back at 0.
  void AnswerGeneralDialog(tl_int32 answer);
  const std::vector<tl_int32>& Sounds() const { return links.sounds; }
  void ClearSounds() { links.sounds.clear(); }

  // ---- fuzz mode
  struct FuzzReport {
    int frames = 0;
    int propertyEvents = 0;
    int reopened = 0;
    // Every state write the menus asked for while fuzzing, and those outside 0..499.
    int stateWrites = 0;
    int outOfRangeWrites = 0;
    tl_int32 firstOutOfRange = 0;
  };
  // For `frames` frames: random pad bits, and random property events (ids from
  // `properties` and beyond, values in and far outside their ranges) to the named dialogs
  // that are open; the rules keep playing. When none of the dialogs is open, `reopen`
  // (when given) is called to bring them back. The same seed gives the same run.
  FuzzReport Fuzz(std::uint64_t seed, int frames, const std::vector<std::u16string>& dialogs,
                  const std::vector<tl_int32>& properties,
                  const std::function<void(MenuScriptDriver&)>& reopen = nullptr);

  DriverLinks links;
  DriverMenuSystem system;
  MenuMan* menu = nullptr;

 private:
  void RunRules();
  void RunAction(const MenuScriptAction& action);
  void Press(const std::vector<tl_int32>& bits);

  std::vector<MenuScriptRule> rules_;
  tl_uint32 words_[8] = {};
  EzMenu::EzMenuInputPad pad_;
  int frames_ = 0;
};

}  // namespace NS_ZARN::menudriver
