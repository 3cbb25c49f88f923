/*
 * Compiles event projects and sample banks from text, and synthesizes the samples. Both text
 * functions split each line into words and stop at the first bad one with a numbered error,
 * leaving *out untouched. The project compiler gathers all its lists before writing, since each
 * list's count precedes its items and events refer to groups, categories and banks by index. The
 * bank path turns each line into a SampleSpec through MakeTone or MakeNoise and passes them to
 * WriteSampleBank.
 */
#include "tools/soundwrite/SoundKitWriter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace soundwrite {
namespace {

// An append-only byte buffer. The wider writers are built on U8, low byte first, so the result
// does not depend on the host's byte order.
struct Out {
  std::vector<uint8_t> b;
  void U8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  // A 16-bit length and then the bytes, without a terminator: "ab" becomes 02 00 61 62.
  void Text(const std::string& s) {
    U16(static_cast<uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
  }
};

// The type tells which value field counts: 0 for i, 1 for f, 2 for s.
struct Property {
  std::string name;
  int type = 0;
  int32_t i = 0;
  float f = 0;
  std::string s;
};
struct Group {
  std::string name;
  int parent = -1;
  std::vector<Property> properties;
};
// An index of -1 in category or bank means none and is written as 0xFFFF. In flags, bit 1 is loop
// and bit 2 is stream.
struct Event {
  std::string name;
  int group = 0, category = -1;
  float volume = 1, pitch = 1, minDistance = 0, maxDistance = 0;
  int32_t p14 = 0, oneshot = 0;
  uint8_t flags = 0;
  int bank = -1, sample = 0;
  struct Parameter {
    std::string name;
    float minimum, maximum;
  };
  std::vector<Parameter> parameters;
  std::vector<Property> properties;
  std::vector<std::pair<std::string, uint32_t>> syncs;
};

// Accepts a string only if strtod uses all of it and the result is finite, so "", "3x", "inf" and
// "1e999" fail. *out is assigned even on failure.
bool Number(const std::string& s, double* out) {
  char* end = nullptr;
  *out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == 0 && std::isfinite(*out);
}

// The index of the path's entry, made with its parents when missing.
template <class List>
int EnsurePath(List& list, const std::string& path) {
  // Goes through the path part by part, each found or added under the one before. With an empty
  // list "a/x" adds a at 0 with parent -1, then x at 1 with parent 0, and returns 1. A parent thus
  // has a lower index than its children.
  int parent = -1;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    int found = -1;
    // Name and parent must both match, so "a/x" and "b/x" are separate entries.
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].name == name && list[i].parent == parent) found = static_cast<int>(i);
    if (found < 0) {
      list.emplace_back();
      list.back().name = name;
      list.back().parent = parent;
      found = static_cast<int>(list.size() - 1);
    }
    parent = found;
    if (slash == std::string::npos) return parent;
    start = slash + 1;
  }
}

// Each value's size depends on its type, so the type byte goes before it.
void WriteProperties(Out& o, const std::vector<Property>& list) {
  o.U16(static_cast<uint32_t>(list.size()));
  for (const Property& p : list) {
    o.Text(p.name);
    o.U8(static_cast<uint32_t>(p.type));
    if (p.type == 0) o.U32(static_cast<uint32_t>(p.i));
    else if (p.type == 1) o.F32(p.f);
    else o.Text(p.s);
  }
}

// Returns nothing; callers write "return Fail(...), false" to report and leave in one statement.
void Fail(std::string* error, int line, const std::string& why) { *error = "line " + std::to_string(line) + ": " + why; }

}  // namespace

bool WriteEventProjectFromText(const std::string& text, std::vector<uint8_t>* out, std::string* error) {
  struct Category {
    std::string name;
    int parent = -1;
  };
  std::string project;
  std::vector<std::pair<std::string, bool>> banks;
  std::vector<Category> categories;
  std::vector<Group> groups;
  std::vector<Event> events;
  // The line a property line belongs to: a group (index) or an event (index).
  int lastGroup = -1, lastEvent = -1;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // A '#' cuts the line even in the middle of a word, so names cannot contain one.
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    const std::string& kind = w[0];
    if (kind == "project" && w.size() == 2) {
      project = w[1];
    } else if (kind == "bank" && (w.size() == 2 || (w.size() == 3 && w[2] == "streamed"))) {
      banks.emplace_back(w[1], w.size() == 3);
    } else if (kind == "category" && w.size() == 2) {
      // The index is dropped; the line just makes sure that the path exists, and repeating it adds
      // nothing.
      EnsurePath(categories, w[1]);
    } else if (kind == "group" && w.size() == 2) {
      lastGroup = EnsurePath(groups, w[1]);
      lastEvent = -1;
    } else if (kind == "event" && w.size() >= 2) {
      // The last slash splits group from name: "g/sub/hit" is the event hit in the group g/sub. A
      // slash at 0 would leave no group path.
      size_t slash = w[1].rfind('/');
      if (slash == std::string::npos || slash == 0) return Fail(error, number, "event needs <group>/<name>"), false;
      Event e;
      e.name = w[1].substr(slash + 1);
      // Missing groups are made here, so an event needs no group line before it.
      e.group = EnsurePath(groups, w[1].substr(0, slash));
      for (size_t i = 2; i < w.size(); ++i) {
        if (w[i] == "loop") {
          e.flags |= 1;
          continue;
        }
        if (w[i] == "stream") {
          e.flags |= 2;
          continue;
        }
        size_t eq = w[i].find('=');
        if (eq == std::string::npos) return Fail(error, number, "unknown word " + w[i]), false;
        std::string key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
        // Bank and category take their value as text. The other keys go through Number before the
        // key is looked up, so an unknown key with a bad value is reported as a bad number.
        double v = 0;
        if (key == "bank") {
          e.bank = -1;
          // Finds banks from earlier lines, so a bank line must come before the events that use
          // it. Of two banks with one name the later wins.
          for (size_t b = 0; b < banks.size(); ++b)
            if (banks[b].first == value) e.bank = static_cast<int>(b);
          if (e.bank < 0) return Fail(error, number, "no bank " + value), false;
        } else if (key == "category") {
          e.category = EnsurePath(categories, value);
        } else if (!Number(value, &v)) {
          return Fail(error, number, "bad number " + value), false;
        } else if (key == "volume") e.volume = static_cast<float>(v);
        else if (key == "pitch") e.pitch = static_cast<float>(v);
        else if (key == "p14") e.p14 = static_cast<int32_t>(v);
        else if (key == "oneshot") e.oneshot = static_cast<int32_t>(v);
        else if (key == "min") e.minDistance = static_cast<float>(v);
        else if (key == "max") e.maxDistance = static_cast<float>(v);
        else if (key == "sample") e.sample = static_cast<int>(v);
        else return Fail(error, number, "unknown key " + key), false;
      }
      events.push_back(e);
      lastEvent = static_cast<int>(events.size() - 1);
      lastGroup = -1;
    } else if (kind == "parameter" && w.size() == 4 && !events.empty()) {
      // Parameters and syncs go to the newest event even when a group line came after it, unlike
      // properties, which then go to the group.
      double lo, hi;
      if (!Number(w[2], &lo) || !Number(w[3], &hi)) return Fail(error, number, "bad range"), false;
      events.back().parameters.push_back({w[1], static_cast<float>(lo), static_cast<float>(hi)});
    } else if (kind == "sync" && w.size() == 3 && !events.empty()) {
      double frame;
      if (!Number(w[2], &frame) || frame < 0) return Fail(error, number, "bad frame"), false;
      // A fractional frame is cut: 10.9 becomes 10.
      events.back().syncs.emplace_back(w[1], static_cast<uint32_t>(frame));
    } else if (kind == "property" && w.size() == 4 && (lastGroup >= 0 || lastEvent >= 0)) {
      Property p;
      p.name = w[1];
      double v = 0;
      // Whole values are read through Number too, so "2.7" as an int is stored as 2.
      if (w[2] == "int" && Number(w[3], &v)) {
        p.type = 0;
        p.i = static_cast<int32_t>(v);
      } else if (w[2] == "float" && Number(w[3], &v)) {
        p.type = 1;
        p.f = static_cast<float>(v);
      } else if (w[2] == "text") {
        // Text is a single word, as the line must have exactly four.
        p.type = 2;
        p.s = w[3];
      } else {
        return Fail(error, number, "bad property"), false;
      }
      (lastEvent >= 0 ? events[lastEvent].properties : groups[lastGroup].properties).push_back(p);
    } else {
      return Fail(error, number, "cannot read: " + line), false;
    }
  }
  // Can be known only after the last line, so the error carries that line's number, or 0 for an
  // empty text.
  if (project.empty()) return Fail(error, number, "no project line"), false;

  Out o;
  // From here on the order of the writes is the file format: header, project name, banks,
  // categories, groups, events.
  o.b.insert(o.b.end(), {'F', 'E', 'V', '1', 0});
  o.U16(1);
  o.Text(project);
  o.U16(static_cast<uint32_t>(banks.size()));
  for (auto& b : banks) {
    o.Text(b.first);
    o.U8(b.second ? 1 : 0);
  }
  o.U16(static_cast<uint32_t>(categories.size()));
  for (auto& c : categories) {
    o.Text(c.name);
    // The cast to 16 bits turns the -1 of a top-level entry into 0xFFFF.
    o.U16(static_cast<uint32_t>(static_cast<uint16_t>(c.parent)));
  }
  o.U16(static_cast<uint32_t>(groups.size()));
  for (auto& g : groups) {
    o.Text(g.name);
    o.U16(static_cast<uint32_t>(static_cast<uint16_t>(g.parent)));
    WriteProperties(o, g.properties);
  }
  o.U16(static_cast<uint32_t>(events.size()));
  for (auto& e : events) {
    o.Text(e.name);
    // Needs no "none" value, because EnsurePath gave each event a real group.
    o.U16(static_cast<uint32_t>(e.group));
    o.U16(static_cast<uint32_t>(static_cast<uint16_t>(e.category)));
    o.F32(e.volume);
    o.F32(e.pitch);
    o.U32(static_cast<uint32_t>(e.p14));
    o.U32(static_cast<uint32_t>(e.oneshot));
    o.U8(e.flags);
    o.F32(e.minDistance);
    o.F32(e.maxDistance);
    o.U16(e.bank < 0 ? 0xFFFF : static_cast<uint32_t>(e.bank));
    o.U16(static_cast<uint32_t>(e.sample));
    o.U16(static_cast<uint32_t>(e.parameters.size()));
    for (auto& p : e.parameters) {
      o.Text(p.name);
      o.F32(p.minimum);
      o.F32(p.maximum);
    }
    WriteProperties(o, e.properties);
    o.U16(static_cast<uint32_t>(e.syncs.size()));
    for (auto& s : e.syncs) {
      o.Text(s.first);
      o.U32(s.second);
    }
  }
  *out = std::move(o.b);
  return true;
}

SampleSpec MakeTone(const std::string& name, double hz, double seconds, double amplitude, uint32_t rate,
                    int channels) {
  SampleSpec s;
  s.name = name;
  s.rate = rate;
  s.channels = channels;
  // Rounded to the nearest frame: 0.25 s at 48000 gives 12000 frames.
  size_t frames = static_cast<size_t>(std::llround(seconds * rate));
  s.pcm.resize(frames * channels);
  const double pi = 3.14159265358979323846;
  for (size_t f = 0; f < frames; ++f) {
    double v = std::sin(2 * pi * hz * static_cast<double>(f) / rate) * amplitude * 32767.0;
    // An amplitude above 1 would pass the 16-bit range, so the wave is clipped before the cast.
    int16_t sample = static_cast<int16_t>(std::lround(std::fmax(-32768.0, std::fmin(32767.0, v))));
    // Every channel gets the same value, stored side by side within the frame.
    for (int c = 0; c < channels; ++c) s.pcm[f * channels + c] = sample;
  }
  return s;
}

SampleSpec MakeNoise(const std::string& name, double seconds, double amplitude, uint32_t rate, int channels,
                     uint32_t seed) {
  SampleSpec s;
  s.name = name;
  s.rate = rate;
  s.channels = channels;
  // Counts single values, not frames, so in stereo the channels take successive random numbers and
  // differ.
  size_t count = static_cast<size_t>(std::llround(seconds * rate)) * channels;
  s.pcm.resize(count);
  // The xorshift steps below would turn 0 into 0 for ever, so seed 0 is replaced and gives the
  // same noise as seed 1.
  uint32_t x = seed ? seed : 1;
  for (size_t i = 0; i < count; ++i) {
    // The same seed repeats the same sequence; seed 1 gives 270369 first.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Maps the 32-bit value onto -1 to 1 before scaling.
    double v = (static_cast<double>(x) / 4294967295.0 * 2.0 - 1.0) * amplitude * 32767.0;
    s.pcm[i] = static_cast<int16_t>(std::lround(v));
  }
  return s;
}

std::vector<uint8_t> WriteSampleBank(const std::vector<SampleSpec>& samples) {
  Out table;
  table.b.insert(table.b.end(), {'S', 'B', 'K', '1'});
  table.U32(static_cast<uint32_t>(samples.size()));
  size_t tableSize = table.b.size();
  // The table stores where each sample's data starts, so its size is needed before it is written.
  // This sum must match the writes below: name length, name, channels and five 32-bit fields.
  for (const SampleSpec& s : samples) tableSize += 2 + s.name.size() + 1 + 4 * 5;
  // Data starts on an even offset. One sample with a 10-character name gives 8 + 2 + 10 + 1 + 20 =
  // 41, so its data starts at 42.
  size_t offset = tableSize + (tableSize & 1);
  std::vector<size_t> offsets;
  for (const SampleSpec& s : samples) {
    // The channel count must not be 0, as it divides here.
    uint32_t frames = static_cast<uint32_t>(s.pcm.size() / s.channels);
    table.Text(s.name);
    table.U8(static_cast<uint32_t>(s.channels));
    table.U32(s.rate);
    table.U32(frames);
    // MakeTone and MakeNoise leave both loop fields at 0.
    table.U32(s.loopStart);
    table.U32(s.loopEnd);
    table.U32(static_cast<uint32_t>(offset));
    offsets.push_back(offset);
    offset += s.pcm.size() * 2;
  }
  // Adds the padding byte already counted in the first offset.
  if (table.b.size() & 1) table.U8(0);
  // The data must follow in table order, because the offsets were summed in that order.
  for (const SampleSpec& s : samples)
    for (int16_t v : s.pcm) table.U16(static_cast<uint16_t>(v));
  return table.b;
}

bool WriteSampleBankFromText(const std::string& text, std::vector<uint8_t>* out, std::string* error) {
  std::vector<SampleSpec> samples;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    bool tone = w[0] == "tone";
    // The number of words before the options. The seconds are the last of them: w[3] for a tone,
    // w[2] for noise.
    size_t fixed = tone ? 4 : 3;
    if ((!tone && w[0] != "noise") || w.size() < fixed) return Fail(error, number, "cannot read: " + line), false;
    double hz = 0, seconds = 0;
    if ((tone && !Number(w[2], &hz)) || !Number(w[fixed - 1], &seconds) || seconds < 0 || seconds > 600)
      return Fail(error, number, "bad number"), false;
    // Holds the defaults and is also the list of allowed keys. A repeated option overrides the
    // earlier one, and a tone accepts seed without using it.
    std::map<std::string, double> keys{{"amplitude", 1}, {"rate", 48000}, {"channels", 1}, {"seed", 1}};
    for (size_t i = fixed; i < w.size(); ++i) {
      size_t eq = w[i].find('=');
      double v;
      if (eq == std::string::npos || !keys.count(w[i].substr(0, eq)) || !Number(w[i].substr(eq + 1), &v))
        return Fail(error, number, "bad option " + w[i]), false;
      keys[w[i].substr(0, eq)] = v;
    }
    int channels = static_cast<int>(keys["channels"]);
    uint32_t rate = static_cast<uint32_t>(keys["rate"]);
    // Checked after the conversion to whole numbers, so channels=1.5 counts as 1.
    if ((channels != 1 && channels != 2) || rate < 8000 || rate > 192000)
      return Fail(error, number, "channels must be 1 or 2, rate 8000 to 192000"), false;
    SampleSpec s = tone ? MakeTone(w[1], hz, seconds, keys["amplitude"], rate, channels)
                        : MakeNoise(w[1], seconds, keys["amplitude"], rate, channels, static_cast<uint32_t>(keys["seed"]));
    samples.push_back(std::move(s));
  }
  *out = WriteSampleBank(samples);
  return true;
}

}  // namespace soundwrite
