/*
 * Turns a text script of timed input into events and plays them, frame by frame, into SDL's event
 * queue and XInput pad 0. ParseInputScript checks the text line by line and gives a list in frame
 * order, or an error naming the line. The player walks that list with next_: keys and characters
 * are pushed at once, while pad changes gather in buttons_, thumbs_ and triggers_ and go out
 * together at the end of a call. A "wait" or "when" stops the walk until its file exists or its
 * condition holds, and held_ then moves the later events by the delay.
 */
#include "Platform/Input/InputScript.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/Input/XInput.h"

namespace {

struct Named {
  const char* name;
  std::int32_t code;
};

// The codes are XInput button bits, so the player can set and clear them in buttons_ directly.
const Named kPadButtons[] = {
    {"a", XINPUT_GAMEPAD_A},
    {"b", XINPUT_GAMEPAD_B},
    {"x", XINPUT_GAMEPAD_X},
    {"y", XINPUT_GAMEPAD_Y},
    {"start", XINPUT_GAMEPAD_START},
    {"back", XINPUT_GAMEPAD_BACK},
    {"up", XINPUT_GAMEPAD_DPAD_UP},
    {"down", XINPUT_GAMEPAD_DPAD_DOWN},
    {"left", XINPUT_GAMEPAD_DPAD_LEFT},
    {"right", XINPUT_GAMEPAD_DPAD_RIGHT},
    {"lb", XINPUT_GAMEPAD_LEFT_SHOULDER},
    {"rb", XINPUT_GAMEPAD_RIGHT_SHOULDER},
    {"ls", XINPUT_GAMEPAD_LEFT_THUMB},
    {"rs", XINPUT_GAMEPAD_RIGHT_THUMB},
};
// Codes 0 to 3 index thumbs_; 4 and 5 are the triggers, at code - 4 in triggers_. The parser also
// picks the allowed range by this split at 4.
const Named kPadAxes[] = {{"lx", 0}, {"ly", 1}, {"rx", 2}, {"ry", 3}, {"lt", 4}, {"rt", 5}};

// Linear search with exact, case-sensitive names. The result points into the static table, or is
// null for an unknown name.
template <std::size_t N>
const Named* Find(const Named (&table)[N], const std::string& name) {
  for (const Named& n : table) {
    if (name == n.name) return &n;
  }
  return nullptr;
}

// Splits at runs of spaces and tabs. '\r' separates too, so lines that end in "\r\n" read the
// same. Quotes mean nothing here, so a quoted text cannot contain a space.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    std::size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    words.push_back(line.substr(i, end - i));
    i = end;
  }
  return words;
}

// Accepts plain digits only: no sign, no blank. Ten digits at most keep the sum far inside long
// long, and the upper limit is one below the largest int32, so that a tap's release at frame + 1
// still fits. *frame is untouched on failure.
bool ParseFrame(const std::string& word, std::int32_t* frame) {
  if (word.empty() || word.size() > 10) return false;
  long long value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 0x7FFFFFFE) return false;
  *frame = static_cast<std::int32_t>(value);
  return true;
}

bool ParseValue(const std::string& word, float* value) {
  if (word.empty() || word.size() > 32) return false;
  const char* text = word.c_str();
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  // The whole word must be consumed, so "1x" fails. strtod also reads "inf" and "nan", which
  // isfinite refuses, and errno catches numbers outside the range of a double.
  if (errno != 0 || end != text + word.size() || !std::isfinite(v)) return false;
  *value = static_cast<float>(v);
  return true;
}

// A printable form of a word for the error line (at most 40 characters, no control bytes).
std::string Shown(const std::string& word) {
  std::string shown;
  for (char c : word.substr(0, 40)) shown += (c >= 0x20 && c < 0x7F) ? c : '?';
  if (word.size() > 40) shown += "...";
  return shown;
}

// A report path: dotted parts of letters, digits and '_', at most 200 characters.
bool IsReportPath(const std::string& path) {
  if (path.empty() || path.size() > 200 || path.front() == '.' || path.back() == '.') return false;
  // Starting as '.' makes the dot test uniform: a dot is accepted only after a name character, so
  // "a.b" passes and "a..b" fails.
  char before = '.';
  for (char c : path) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!word && !(c == '.' && before != '.')) return false;
    before = c;
  }
  return true;
}

struct OpName {
  const char* name;
  InputScriptEvent::Op op;
};
// DescribeInputScriptCondition indexes this table by the op's value, so the rows must stay in the
// order of the enumerators.
const OpName kOps[] = {{"=", InputScriptEvent::kEqual},     {"!=", InputScriptEvent::kNotEqual},
                       {"<", InputScriptEvent::kLess},      {"<=", InputScriptEvent::kLessEqual},
                       {">", InputScriptEvent::kGreater},   {">=", InputScriptEvent::kGreaterEqual}};

// Reads "when <path> <op> <value> [within <n>]" (the words after the frame) into `event`;
// the reason when it cannot.
std::string ReadCondition(const std::vector<std::string>& words, std::size_t first, InputScriptEvent* event) {
  const std::string usage = "needs \"[<frame>] when <path> <op> <value> [within <frames>]\"";
  // Counted from "when" itself: 4 words without a limit, 6 with "within <n>".
  const std::size_t count = words.size() - first;
  if (count != 4 && count != 6) return usage;
  const std::string& path = words[first + 1];
  const std::string& op = words[first + 2];
  const std::string& value = words[first + 3];
  if (!IsReportPath(path)) {
    return "\"" + Shown(path) + "\" is not a report path (dotted names of letters, digits and _)";
  }
  const OpName* found = nullptr;
  for (const OpName& o : kOps) {
    if (op == o.name) found = &o;
  }
  if (!found) return "unknown operator \"" + Shown(op) + "\" (=, !=, <, <=, >, >=)";
  event->path = path;
  event->op = found->op;
  if (value == "true" || value == "false") {
    event->valueKind = InputScriptEvent::kBoolean;
    event->number = value == "true" ? 1.0 : 0.0;
  } else if (value == "null") {
    // The size test keeps a lone '"' from counting as both the opening and the closing quote;
    // "\"\"" gives an empty text.
    event->valueKind = InputScriptEvent::kNull;
  } else if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    event->valueKind = InputScriptEvent::kTextValue;
    event->text = value.substr(1, value.size() - 2);
    if (event->text.find('"') != std::string::npos) return "a text value holds no '\"' inside its quotes";
  } else {
    float unused = 0.0f;
    // ParseValue only validates here. The number is read again as a double because a float would
    // lose digits: 16777217 would become 16777216.
    if (!ParseValue(value, &unused)) {
      return "\"" + Shown(value) + "\" is not a value (a number, true, false, null or a \"text\")";
    }
    event->valueKind = InputScriptEvent::kNumber;
    event->number = std::strtod(value.c_str(), nullptr);
  }
  // Booleans, null and texts have no order here, so only = and != are accepted for them.
  if (event->valueKind != InputScriptEvent::kNumber && event->op != InputScriptEvent::kEqual &&
      event->op != InputScriptEvent::kNotEqual) {
    return "\"" + op + "\" compares numbers; \"" + Shown(value) + "\" takes = or != only";
  }
  if (count == 6) {
    if (words[first + 4] != "within") return usage;
    std::int32_t within = 0;
    // ParseFrame starts at 1, so 0 is taken separately. With 0 the condition must hold the first
    // time it is read.
    if (words[first + 5] == "0") {
      within = 0;
    } else if (!ParseFrame(words[first + 5], &within)) {
      return "\"" + Shown(words[first + 5]) + "\" is not a number of frames (0 to 2147483646)";
    }
    event->within = within;
  }
  event->kind = InputScriptEvent::kWhen;
  return "";
}

}  // namespace

std::string DescribeInputScriptCondition(const InputScriptEvent& c) {
  std::string text = c.path + " " + kOps[c.op].name + " ";
  switch (c.valueKind) {
    case InputScriptEvent::kBoolean: text += c.number != 0.0 ? "true" : "false"; break;
    case InputScriptEvent::kNull: text += "null"; break;
    case InputScriptEvent::kTextValue: text += "\"" + c.text + "\""; break;
    case InputScriptEvent::kNumber: {
      char number[32];
      std::snprintf(number, sizeof number, "%.9g", c.number);
      text += number;
      break;
    }
  }
  if (c.within >= 0) text += " within " + std::to_string(c.within);
  return text;
}

// Events collect in `out` and reach *events only when every line has parsed, so a failed parse
// leaves the caller's list as it was. Both output pointers may be null. Empty text is valid and
// gives an empty list.
bool ParseInputScript(const std::string& text, std::vector<InputScriptEvent>* events, std::string* error) {
  std::vector<InputScriptEvent> out;
  std::int32_t previous = 1;
  std::int32_t lastFrame = 0;  // the frame of the line before (0 before the first)
  std::size_t start = 0;
  int number = 0;
  // Returns false so that callers can write "return fail(...)"; it reads the current `number` by
  // reference.
  auto fail = [&](const std::string& why) {
    if (error) *error = "input script line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ++number;
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // The cut comes before words and quotes are read, so a '#' cannot be part of a path or a
    // quoted text.
    if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    // Key names and numbers are later read as C strings, which would end at a zero byte and ignore
    // the rest.
    if (line.find('\0') != std::string::npos) return fail("holds a zero byte");
    const std::vector<std::string> words = Words(line);
    if (words.empty()) {
      if (end == text.size()) break;
      continue;
    }
    InputScriptEvent event;
    event.line = number;
    if (words[0] == "when" || (words.size() > 1 && words[1] == "when")) {
      const bool framed = words[0] != "when";
      if (framed && !ParseFrame(words[0], &event.frame)) {
        return fail("\"" + Shown(words[0]) + "\" is not a frame number (1 to 2147483646)");
      }
      // A "when" without a frame is due one frame after the line before it: after a line at frame
      // 20 it gets 21, and as the first event it gets 1. At the highest frame it shares that frame
      // instead of going past the limit.
      if (!framed) event.frame = lastFrame < 0x7FFFFFFE ? lastFrame + 1 : lastFrame;
      if (event.frame < previous) {
        return fail("frame " + words[0] + " comes before the previous line's frame " + std::to_string(previous));
      }
      if (const std::string why = ReadCondition(words, framed ? 1 : 0, &event); !why.empty()) return fail(why);
      out.push_back(event);
      previous = lastFrame = event.frame;
      if (end == text.size()) break;
      continue;
    }
    if (!ParseFrame(words[0], &event.frame)) {
      return fail("\"" + Shown(words[0]) + "\" is not a frame number (1 to 2147483646)");
    }
    if (event.frame < previous) {
      return fail("frame " + words[0] + " comes before the previous line's frame " + std::to_string(previous));
    }
    if (words.size() >= 2 && words[1] == "end") {
      if (words.size() != 2) return fail("needs \"<frame> end\" alone on its line");
      event.kind = InputScriptEvent::kEnd;
      out.push_back(event);
      previous = lastFrame = event.frame;
      if (end == text.size()) break;
      continue;
    }
    if (words.size() < 3) return fail("needs \"<frame> down|up|tap <key>\" or \"<frame> axis pad.<axis> <value>\"");
    const std::string& action = words[1];
    const std::string& target = words[2];
    const bool pad = target.rfind("pad.", 0) == 0;
    if (action == "char") {
      std::int32_t code = 0;
      // ParseFrame serves as the integer reader and already refuses 0. Surrogates are refused
      // because a single one has no UTF-8 form.
      if (words.size() != 3 || !ParseFrame(target, &code) || code > 65535 || (code >= 0xD800 && code <= 0xDFFF)) {
        return fail("needs \"<frame> char <code>\" with a code from 1 to 65535");
      }
      event.kind = InputScriptEvent::kText;
      event.code = code;
      out.push_back(event);
    } else if (action == "wait") {
      if (words.size() != 3) return fail("needs \"<frame> wait <path>\" with a path without spaces");
      event.kind = InputScriptEvent::kWait;
      event.path = target;
      out.push_back(event);
    } else if (action == "shot") {
      if (words.size() != 3) return fail("needs \"<frame> shot <path>\" with a path without spaces");
      event.kind = InputScriptEvent::kShot;
      event.path = target;
      out.push_back(event);
    } else if (action == "axis") {
      if (words.size() != 4) return fail("needs \"<frame> axis pad.<axis> <value>\"");
      const Named* axis = pad ? Find(kPadAxes, target.substr(4)) : nullptr;
      if (!axis) return fail("unknown pad axis \"" + Shown(target) + "\" (pad.lx, ly, rx, ry, lt, rt)");
      if (!ParseValue(words[3], &event.value)) return fail("\"" + Shown(words[3]) + "\" is not a number");
      const float low = axis->code >= 4 ? 0.0f : -1.0f;
      if (event.value < low || event.value > 1.0f) {
        return fail("the value of " + target + " must lie from " + (axis->code >= 4 ? "0" : "-1") + " to 1");
      }
      event.kind = InputScriptEvent::kPadAxis;
      event.code = axis->code;
      out.push_back(event);
    } else if (action == "down" || action == "up" || action == "tap") {
      if (words.size() != 3) return fail("needs \"<frame> " + action + " <key>\" and nothing after the key");
      if (pad) {
        const Named* button = Find(kPadButtons, target.substr(4));
        if (!button) {
          return fail("unknown pad button \"" + Shown(target) +
                      "\" (pad.a, b, x, y, start, back, up, down, left, right, lb, rb, ls, rs)");
        }
        event.code = button->code;
      } else {
        // SDL's key names; a name with a space in it ("Left Alt", "Keypad Enter") is
        // written with "_" in its place.
        std::string name = target;
        for (char& c : name) c = c == '_' ? ' ' : c;
        const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
        if (code == SDL_SCANCODE_UNKNOWN) {
          return fail("unknown key \"" + Shown(target) + "\" (SDL key names, \"_\" for a space)");
        }
        event.code = code;
      }
      // A tap starts as a "down" and gets its release below.
      const bool down = action != "up";
      event.kind = pad ? (down ? InputScriptEvent::kPadDown : InputScriptEvent::kPadUp)
                       : (down ? InputScriptEvent::kKeyDown : InputScriptEvent::kKeyUp);
      out.push_back(event);
      if (action == "tap") {
        InputScriptEvent release = event;
        // "5 tap pad.a" becomes a press at frame 5 and a release at frame 6.
        release.frame = event.frame + 1;
        release.kind = pad ? InputScriptEvent::kPadUp : InputScriptEvent::kKeyUp;
        out.push_back(release);
      }
    } else {
      return fail("unknown action \"" + Shown(action) + "\" (down, up, tap, axis, char, wait, shot, when or end)");
    }
    previous = lastFrame = event.frame;
    if (end == text.size()) break;
  }
  // A tap's release may come after a later line's event of the same frame: keep frame order.
  std::stable_sort(out.begin(), out.end(),
                   [](const InputScriptEvent& a, const InputScriptEvent& b) { return a.frame < b.frame; });
  if (events) *events = std::move(out);
  return true;
}

// The frame at which the next "shot" will be played, or -1 when that cannot be told yet. A wait or
// condition ahead of the shot may still change held_, and an end ahead of it means it is never
// played.
std::int32_t InputScriptPlayer::NextShotFrame() const {
  if (failed_ || ended_) return -1;
  for (std::size_t i = next_; i < events_.size(); ++i) {
    const InputScriptEvent& e = events_[i];
    if (e.kind == InputScriptEvent::kWait || e.kind == InputScriptEvent::kWhen || e.kind == InputScriptEvent::kEnd) {
      return -1;
    }
    if (e.kind == InputScriptEvent::kShot) {
      // Added in 64 bits, since frame plus delay can exceed an int32.
      const std::int64_t at = static_cast<std::int64_t>(e.frame) + held_;
      return at > 0x7FFFFFFF ? -1 : static_cast<std::int32_t>(at);
    }
  }
  return -1;
}

void InputScriptPlayer::Play(std::int32_t frame, void* window) {
  PlayToWindowId(frame, window ? SDL_GetWindowID(static_cast<SDL_Window*>(window)) : 0);
}

// Plays every event due up to `frame`, so skipped frames lose none. A pad press and release caught
// up in one call, however, leave only the released state to hand over, while both key events are
// pushed.
void InputScriptPlayer::PlayToWindowId(std::int32_t frame, std::uint32_t windowId) {
  bool padChanged = false;
  if (!started_) {
    started_ = true;
    for (const InputScriptEvent& e : events_) {
      // A script with pad events hands over the pad at rest in the first call already, before the
      // first of them is due. The range test needs the pad kinds to stay next to each other in the
      // enum.
      padChanged = padChanged || (e.kind >= InputScriptEvent::kPadDown && e.kind <= InputScriptEvent::kPadAxis);
    }
  }
  if (failed_ || ended_) return;
  waiting_ = false;
  // An event is due at its script frame plus held_, compared in 64 bits against overflow. A break
  // for a hold leaves next_ on the held event, so the next call tests it again.
  for (; next_ < events_.size() && static_cast<std::int64_t>(events_[next_].frame) + held_ <= frame; ++next_) {
    const InputScriptEvent& e = events_[next_];
    if (e.kind == InputScriptEvent::kWhen) {
      // Held until the condition holds; its frames of grace count from the frame it was
      // first read.
      if (conditionSince_ < 0) conditionSince_ = frame;
      InputScriptConditionAnswer answer;
      if (reader_) {
        answer = reader_(e, readerContext_);
      } else {
        answer.shown = "no condition reader";
      }
      if (!answer.holds) {
        waiting_ = true;
        // This and failed_ point into events_, so the list must not change while they are in use.
        heldCondition_ = &e;
        heldShown_ = answer.shown;
        // The condition is read before the limit is tested. With "within 30" and a first read at
        // frame 100, it may still hold at 130; if it does not, the script fails there.
        if (e.within >= 0 && frame - conditionSince_ >= e.within) {
          failed_ = &e;
          failedShown_ = answer.shown;
        }
        break;
      }
      // Cleared so that the next condition counts its frames from its own first read.
      conditionSince_ = -1;
      heldCondition_ = nullptr;
      // Later events keep their distance from this one: a condition at frame 10 that holds at
      // frame 25 sets held_ to 15, and an event at frame 12 plays at 27.
      held_ = frame - e.frame;
      continue;
    }
    if (e.kind == InputScriptEvent::kWait) {
      // Held: this event and every later one stay for the next frames.
      std::error_code failed;
      // With the error code the call does not throw, and an error counts as "not there", so the
      // wait goes on. A wait has no frame limit.
      if (!std::filesystem::exists(e.path, failed)) {
        waiting_ = true;
        break;
      }
      held_ = frame - e.frame;
      continue;
    }
    switch (e.kind) {
      // Both are handled above and never get here.
      case InputScriptEvent::kWait:
      case InputScriptEvent::kWhen:
        break;
      case InputScriptEvent::kShot:
        // Called inside the loop, so pad changes of this same call have not been handed over yet.
        if (shotTaker_) shotTaker_(e.path, frame, shotContext_);
        break;
      case InputScriptEvent::kEnd:
        ended_ = true;
        break;
      case InputScriptEvent::kKeyDown:
      case InputScriptEvent::kKeyUp: {
        SDL_Event event = {};
        const bool down = e.kind == InputScriptEvent::kKeyDown;
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.timestamp = SDL_GetTicks();
        event.key.windowID = windowId;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = static_cast<SDL_Scancode>(e.code);
        // The key symbol follows the current keyboard layout; the scan code does not.
        event.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(e.code));
        SDL_PushEvent(&event);
        break;
      }
      case InputScriptEvent::kText: {
        // The character as UTF-8 text input.
        SDL_Event event = {};
        event.type = SDL_TEXTINPUT;
        event.text.timestamp = SDL_GetTicks();
        event.text.windowID = windowId;
        const std::uint32_t c = static_cast<std::uint32_t>(e.code);
        char* out = event.text.text;
        // Codes end at 65535, so three bytes are enough: 233 becomes C3 A9, and 8364 becomes E2 82
        // AC.
        if (c < 0x80) {
          out[0] = static_cast<char>(c);
        } else if (c < 0x800) {
          out[0] = static_cast<char>(0xC0 | (c >> 6));
          out[1] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
          out[0] = static_cast<char>(0xE0 | (c >> 12));
          out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
          out[2] = static_cast<char>(0x80 | (c & 0x3F));
        }
        SDL_PushEvent(&event);
        break;
      }
      case InputScriptEvent::kPadDown:
        buttons_ = static_cast<std::uint16_t>(buttons_ | e.code);
        padChanged = true;
        break;
      case InputScriptEvent::kPadUp:
        buttons_ = static_cast<std::uint16_t>(buttons_ & ~e.code);
        padChanged = true;
        break;
      case InputScriptEvent::kPadAxis:
        if (e.code < 4) {
          // Full scale is 32767 both ways, so -1 gives -32767 and 0.5 gives 16384. Triggers scale
          // to 255, where 0.5 gives 128.
          thumbs_[e.code] = static_cast<std::int16_t>(std::lround(e.value * 32767.0f));
        } else {
          triggers_[e.code - 4] = static_cast<std::uint8_t>(std::lround(e.value * 255.0f));
        }
        padChanged = true;
        break;
    }
    if (ended_) {
      // The break skips the loop's own increment, so the end event is stepped over here.
      ++next_;
      break;
    }
  }
  // Also reached after a hold, so pad changes played before it in this call still go out. The
  // whole pad state is sent, not just the change.
  if (!padChanged) return;
  XINPUT_GAMEPAD pad = {};
  pad.wButtons = buttons_;
  pad.sThumbLX = thumbs_[0];
  pad.sThumbLY = thumbs_[1];
  pad.sThumbRX = thumbs_[2];
  pad.sThumbRY = thumbs_[3];
  pad.bLeftTrigger = triggers_[0];
  pad.bRightTrigger = triggers_[1];
  XInputLocalSetPad(0, &pad);
}
