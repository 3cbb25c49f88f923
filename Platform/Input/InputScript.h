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
  enum Kind : std::uint8_t { kKeyDown, kKeyUp, kText, kPadDown, kPadUp, kPadAxis, kWait };
  std::int32_t frame = 0;
  Kind kind = kKeyDown;
  std::int32_t code = 0;  // the SDL scan code, the character, the XInput button bit or the axis (0..5: lx ly rx ry lt rt)
  float value = 0.0f;     // the axis value
  std::string path;       // the file a wait holds for
};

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
  // Whether a wait holds the script now (its file not there at the last call).
  bool IsWaiting() const { return waiting_; }

 private:
  std::vector<InputScriptEvent> events_;
  std::size_t next_ = 0;
  bool started_ = false;
  bool waiting_ = false;
  // The frames the waits held the script: added to every later event's frame.
  std::int32_t held_ = 0;
  // The virtual pad's state: buttons, thumbs lx ly rx ry, triggers lt rt.
  std::uint16_t buttons_ = 0;
  std::int16_t thumbs_[4] = {};
  std::uint8_t triggers_[2] = {};
};
