// Scripted input for the program's tests: keyboard keys and a virtual game pad, by frame.
//
// The text holds one event a line, "#" starting a comment to the end of the line:
//   <frame> down|up|tap <key>          a keyboard key by its SDL name (W, Return, Down, ...)
//   <frame> down|up|tap pad.<button>   a, b, x, y, start, back, up, down, left, right,
//                                      lb, rb, ls, rs
//   <frame> axis pad.<axis> <value>    lx, ly, rx, ry from -1 to 1; lt, rt from 0 to 1
//   <frame> char <code>                a typed character by its code (1 to 65535), as
//                                      text input (a text entry takes one a frame)
//   <frame> wait <path>                holds the script from this frame until a file
//                                      exists at the path; the later lines' frames then
//                                      count on from the frame it went on (a check driving
//                                      several programs lets this one go on when another
//                                      one is ready)
//   <frame> shot <path>                the program's harness keeps the frame: a picture of
//                                      the window at <path> (PNG) and the report as it stands
//                                      at <path>.json (see the program's --help)
//   <frame> end                        the scripted player has done: the run ends in this
//                                      frame (Ended()), as its frame limit would end it
//   [<frame>] when <path> <op> <value> [within <n>]
//                                      holds the script from this frame until the
//                                      condition on the report's field <path> (dotted,
//                                      "session.members") is true, as the program's
//                                      condition reader answers it; the later lines'
//                                      frames count on from the frame it came true, as
//                                      after a wait. <op> is = != < <= > >=; <value> a
//                                      number, true, false, null or a "text" without
//                                      spaces (texts, true, false and null with = and !=
//                                      only). "within <n>": the condition must come true
//                                      on the frame it is reached or the n frames after
//                                      it, else the script fails (Failed()). Without a
//                                      frame the line stands one frame after the line
//                                      before it (frame 1 as the first line), after a
//                                      tap's release there.
// Frames count from 1 and never go down from one line to the next. "tap" holds the key
// or button for its frame and lets it go at the start of the next one.
//
// The player puts the events in at the start of their frame where the real ones come in:
// keys as SDL key events (pushed on SDL's queue, so that the keyboard device's watch and
// the window's pump see them), the virtual pad as XInput pad 0's local state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct InputScriptEvent {
  enum Kind : std::uint8_t { kKeyDown, kKeyUp, kText, kPadDown, kPadUp, kPadAxis, kWait, kWhen, kShot, kEnd };
  // A condition's operator and the kind of the value it compares with.
  enum Op : std::uint8_t { kEqual, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual };
  enum ValueKind : std::uint8_t { kNumber, kBoolean, kNull, kTextValue };
  std::int32_t frame = 0;
  Kind kind = kKeyDown;
  std::int32_t code = 0;  // the SDL scan code, the character, the XInput button bit or the axis (0..5: lx ly rx ry lt rt)
  float value = 0.0f;     // the axis value
  std::string path;       // the file a wait holds for; the report path a condition reads; a shot's file
  // A condition ("when"): its operator, value and frames of grace (-1: none), and the
  // script line it stands on.
  Op op = kEqual;
  ValueKind valueKind = kNumber;
  double number = 0.0;    // a number's value; a boolean's as 1 or 0
  std::string text;       // a text value, without its quotes
  std::int32_t within = -1;
  std::int32_t line = 0;
};

// The condition as its script line says it ("session.members >= 2 within 300").
std::string DescribeInputScriptCondition(const InputScriptEvent& condition);

// The answer of a condition reader: whether the condition holds now, and what the field
// holds (for the line that tells why a "within" failed).
struct InputScriptConditionAnswer {
  bool holds = false;
  std::string shown;  // the field's value as the report writes it, or why there is none
};
typedef InputScriptConditionAnswer (*InputScriptConditionReader)(const InputScriptEvent& condition, void* context);
// What takes a shot ("shot" lines): the file's path and the frame it stands in.
typedef void (*InputScriptShotTaker)(const std::string& path, std::int32_t frame, void* context);

// Reads the script; false with "input script line N: ..." in `error` for the first line
// that cannot be read. A "tap" becomes a down and an up one frame later.
bool ParseInputScript(const std::string& text, std::vector<InputScriptEvent>* events, std::string* error);

class InputScriptPlayer {
 public:
  explicit InputScriptPlayer(std::vector<InputScriptEvent> events) : events_(std::move(events)) {}
  // Puts in every event of frames up to `frame`; keys go to the SDL window `window` (an
  // SDL_Window; null: none). A script with pad events connects the virtual pad at the
  // first call, as a pad plugged in before the game starts.
  void Play(std::int32_t frame, void* window);
  // The same with the SDL window's id.
  void PlayToWindowId(std::int32_t frame, std::uint32_t windowId);
  bool IsDone() const { return next_ >= events_.size(); }
  // Whether an "end" line was played: the player puts nothing in any more.
  bool Ended() const { return ended_; }
  // The frame the next "shot" line will be played in, once no wait or condition stands
  // before it (-1: none, or not known yet).
  std::int32_t NextShotFrame() const;
  // Whether a wait holds the script now (its file not there at the last call).
  bool IsWaiting() const { return waiting_; }
  // What answers the conditions ("when" lines); without one a condition never holds.
  void SetConditionReader(InputScriptConditionReader reader, void* context) {
    reader_ = reader;
    readerContext_ = context;
  }
  // What takes the shots; without one a shot line does nothing.
  void SetShotTaker(InputScriptShotTaker taker, void* context) {
    shotTaker_ = taker;
    shotContext_ = context;
  }
  // The script's events (the conditions among them, to check their paths before the run).
  const std::vector<InputScriptEvent>& GetEvents() const { return events_; }
  // Whether a condition's "within" ran out; the condition and what its field held last.
  // The player puts nothing in any more after that.
  bool Failed() const { return failed_ != nullptr; }
  const InputScriptEvent* GetFailedCondition() const { return failed_; }
  const std::string& GetFailedValue() const { return failedShown_; }
  // The condition holding the script now (null when none does), and what its field held
  // at the last read.
  const InputScriptEvent* GetHeldCondition() const { return heldCondition_; }
  const std::string& GetHeldValue() const { return heldShown_; }

 private:
  std::vector<InputScriptEvent> events_;
  std::size_t next_ = 0;
  bool started_ = false;
  bool waiting_ = false;
  bool ended_ = false;
  InputScriptConditionReader reader_ = nullptr;
  void* readerContext_ = nullptr;
  InputScriptShotTaker shotTaker_ = nullptr;
  void* shotContext_ = nullptr;
  // The frame the condition now holding the script was first read (-1: none holds it).
  std::int64_t conditionSince_ = -1;
  const InputScriptEvent* failed_ = nullptr;
  std::string failedShown_;
  const InputScriptEvent* heldCondition_ = nullptr;
  std::string heldShown_;
  // The frames the waits held the script: added to every later event's frame.
  std::int32_t held_ = 0;
  // The virtual pad's state: buttons, thumbs lx ly rx ry, triggers lt rt.
  std::uint16_t buttons_ = 0;
  std::int16_t thumbs_[4] = {};
  std::uint8_t triggers_[2] = {};
};
