/*
 * Turns mixer and multichannel descriptions into binary images. The text functions run MixForLines
 * with a callback that fills a description, where a child line attaches to the last parent read,
 * and then hand it to the image writers. These reserve a whole table first, append the children
 * behind it and go back to fill in their offsets. Offsets count from the start of the image, and
 * fields are stored low byte first.
 */
#include "tools/soundwrite/MixWriter.h"

#include <cstring>
#include <sstream>

namespace soundwrite {

namespace {

constexpr uint32_t kMixMagic = 0x5643464D;      // bytes M F C V
constexpr uint32_t kChannelMagic = 0x56434643;  // bytes C F C V

void MixPut16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void MixPut32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Returns an offset and not a pointer, because a later resize may move the buffer while an offset
// stays valid. The new bytes are zero, so fields left unwritten read as 0.
size_t MixGrow(std::vector<uint8_t>& out, size_t bytes) {
  const size_t at = out.size();
  out.resize(at + bytes, 0);
  return at;
}
// Appends the items and answers their table's offset.
uint32_t MixPutItems(std::vector<uint8_t>& out, const std::vector<LevelItem>& items) {
  // Each item takes 8 bytes: input, speaker, kind, curve, then the level's float bits. An empty
  // list adds nothing and yields the current end of the image.
  const size_t at = MixGrow(out, items.size() * 8);
  for (size_t i = 0; i < items.size(); ++i) {
    const LevelItem& item = items[i];
    out[at + i * 8] = item.input;
    out[at + i * 8 + 1] = item.speaker;
    out[at + i * 8 + 2] = item.kind;
    out[at + i * 8 + 3] = item.curve;
    uint32_t bits;
    std::memcpy(&bits, &item.level, 4);
    MixPut32(out, at + i * 8 + 4, bits);
  }
  return static_cast<uint32_t>(at);
}

// "item <input> <speaker> <level>" or "item <input> <speaker> rpc <curve>".
bool MixReadItem(std::istringstream& words, LevelItem* item) {
  // Read as unsigned because extracting into a uint8_t would take a single character, so "12"
  // would give the code of '1'.
  unsigned input = 0, speaker = 0;
  std::string level;
  if (!(words >> input >> speaker >> level) || input > 255 || speaker > 255) return false;
  item->input = static_cast<uint8_t>(input);
  item->speaker = static_cast<uint8_t>(speaker);
  // The third word picks the form. A curve item keeps its level at the default, and a fixed one
  // keeps kind and curve as the caller set them.
  if (level == "rpc") {
    unsigned curve = 0;
    if (!(words >> curve) || curve > 255) return false;
    item->kind = 1;
    item->curve = static_cast<uint8_t>(curve);
    return true;
  }
  // std::stof throws on text that is no number or is out of range. It also stops quietly at
  // trailing text, so the used count must cover the word: "1.5x" uses 3 of 4 characters and fails.
  try {
    size_t used = 0;
    item->level = std::stof(level, &used);
    return used == level.size();
  } catch (...) {
    return false;
  }
}

// True when no word is left. It consumes a word if there is one, so it has to be the last read of
// a line.
bool MixRest(std::istringstream& words) {
  std::string rest;
  return !(words >> rest);
}

// Calls line(kind, words) for each line that still has a word after its comment is cut, with words
// placed just after the kind. The first false stops the run. Blank lines are skipped but counted,
// so the reported number matches the text.
template <class F>
bool MixForLines(const std::string& text, std::string* error, F&& line) {
  std::istringstream lines(text);
  std::string text_line;
  for (int number = 1; std::getline(lines, text_line); ++number) {
    const size_t hash = text_line.find('#');
    if (hash != std::string::npos) text_line.resize(hash);
    std::istringstream words(text_line);
    std::string kind;
    if (!(words >> kind)) continue;
    if (!line(kind, words)) {
      *error = "line " + std::to_string(number) + ": cannot read \"" + text_line + "\"";
      return false;
    }
  }
  return true;
}

bool MixReadVersion(std::istringstream& words, uint32_t* version) {
  std::string value;
  if (!(words >> value) || !MixRest(words)) return false;
  try {
    size_t used = 0;
    // Base 0 lets the prefix choose the base: "0x00010000" and "65536" give the same version,
    // while a leading 0 means octal.
    const unsigned long v = std::stoul(value, &used, 0);
    *version = static_cast<uint32_t>(v);
    // Where unsigned long has 64 bits, a value above 32 bits parses without an exception, so the
    // range is checked here.
    return used == value.size() && v <= 0xFFFFFFFFul;
  } catch (...) {
    return false;
  }
}

}  // namespace

// The order is header, mixers, groups, then each group's routes followed by their items, and the
// names last. One named mixer and one group with one route and one item put mixers at 28, groups
// at 36, routes at 44, items at 52 and the name at 60.
std::vector<uint8_t> WriteMixImage(const MixDescription& d) {
  std::vector<uint8_t> out(28, 0);
  MixPut32(out, 0, kMixMagic);
  MixPut32(out, 4, d.version);
  MixPut32(out, 8, static_cast<uint32_t>(d.mixers.size()));
  MixPut32(out, 16, static_cast<uint32_t>(d.groups.size()));
  const size_t mixers = MixGrow(out, d.mixers.size() * 8);
  const size_t groups = MixGrow(out, d.groups.size() * 8);
  // An empty top-level table has offset 0. A group without routes still stores the end of the
  // image at that moment, so readers must go by its count.
  MixPut32(out, 20, d.mixers.empty() ? 0 : static_cast<uint32_t>(mixers));
  MixPut32(out, 24, d.groups.empty() ? 0 : static_cast<uint32_t>(groups));
  for (size_t g = 0; g < d.groups.size(); ++g) {
    const MixGroup& group = d.groups[g];
    // All routes of the group are reserved before any item is appended, which keeps the records
    // contiguous and addressable as routes + r * 8.
    const size_t routes = MixGrow(out, group.routes.size() * 8);
    MixPut16(out, groups + g * 8, group.id);
    out[groups + g * 8 + 2] = static_cast<uint8_t>(group.routes.size());
    MixPut32(out, groups + g * 8 + 4, static_cast<uint32_t>(routes));
    for (size_t r = 0; r < group.routes.size(); ++r) {
      const uint32_t items = MixPutItems(out, group.routes[r].items);
      MixPut16(out, routes + r * 8, group.routes[r].target);
      out[routes + r * 8 + 2] = static_cast<uint8_t>(group.routes[r].items.size());
      MixPut32(out, routes + r * 8 + 4, items);
    }
  }
  for (size_t m = 0; m < d.mixers.size(); ++m) {
    MixPut16(out, mixers + m * 8, d.mixers[m].id);
    out[mixers + m * 8 + 2] = d.mixers[m].named ? 1 : 0;
    // An unnamed mixer keeps the zero name offset from the zero fill.
    if (!d.mixers[m].named) continue;
    // The extra byte is the name's zero terminator.
    const size_t name = MixGrow(out, d.mixers[m].name.size() + 1);
    std::memcpy(out.data() + name, d.mixers[m].name.data(), d.mixers[m].name.size());
    MixPut32(out, mixers + m * 8 + 4, static_cast<uint32_t>(name));
  }
  return out;
}

bool WriteMixImageFromText(const std::string& text, std::vector<uint8_t>* out, std::string* error) {
  MixDescription d;
  const bool ok = MixForLines(text, error, [&](const std::string& kind, std::istringstream& words) {
    unsigned id = 0;
    if (kind == "mixer") {
      MixMixer mixer;
      if (!(words >> id) || id > 0xFFFF) return false;
      mixer.id = static_cast<uint16_t>(id);
      // A missing path is no error, it makes the mixer unnamed. The failed read leaves the stream
      // failed, so MixRest below then reports that nothing is left.
      mixer.named = static_cast<bool>(words >> mixer.name);
      d.mixers.push_back(mixer);
      return MixRest(words);
    }
    if (kind == "group") {
      if (!(words >> id) || id > 0xFFFF || !MixRest(words)) return false;
      d.groups.push_back(MixGroup{static_cast<uint16_t>(id), {}});
      return true;
    }
    if (kind == "route") {
      // The count is stored in one byte, so a 256th route is refused. A route before the first
      // group is refused too.
      if (d.groups.empty() || d.groups.back().routes.size() >= 255) return false;
      if (!(words >> id) || id > 0xFFFF || !MixRest(words)) return false;
      d.groups.back().routes.push_back(MixRoute{static_cast<uint16_t>(id), {}});
      return true;
    }
    if (kind == "item") {
      if (d.groups.empty() || d.groups.back().routes.empty()) return false;
      std::vector<LevelItem>& items = d.groups.back().routes.back().items;
      LevelItem item;
      if (items.size() >= 255 || !MixReadItem(words, &item) || !MixRest(words)) return false;
      items.push_back(item);
      return true;
    }
    if (kind == "version") return MixReadVersion(words, &d.version);
    return false;
  });
  if (!ok) return false;
  *out = WriteMixImage(d);
  return true;
}

// Same scheme as WriteMixImage with a 16-byte header. One set with one row and one item puts sets
// at 16, rows at 24 and items at 32, 40 bytes in all.
std::vector<uint8_t> WriteChannelImage(const ChannelDescription& d) {
  std::vector<uint8_t> out(16, 0);
  MixPut32(out, 0, kChannelMagic);
  MixPut32(out, 4, d.version);
  MixPut32(out, 8, static_cast<uint32_t>(d.sets.size()));
  const size_t sets = MixGrow(out, d.sets.size() * 8);
  MixPut32(out, 12, d.sets.empty() ? 0 : static_cast<uint32_t>(sets));
  for (size_t s = 0; s < d.sets.size(); ++s) {
    const ChannelSet& set = d.sets[s];
    const size_t rows = MixGrow(out, set.rows.size() * 8);
    MixPut16(out, sets + s * 8, set.id);
    out[sets + s * 8 + 2] = static_cast<uint8_t>(set.rows.size());
    MixPut32(out, sets + s * 8 + 4, static_cast<uint32_t>(rows));
    for (size_t r = 0; r < set.rows.size(); ++r) {
      const uint32_t items = MixPutItems(out, set.rows[r]);
      // A row has no id, so its first two bytes stay zero and its position in the set identifies
      // it.
      out[rows + r * 8 + 2] = static_cast<uint8_t>(set.rows[r].size());
      MixPut32(out, rows + r * 8 + 4, items);
    }
  }
  return out;
}

bool WriteChannelImageFromText(const std::string& text, std::vector<uint8_t>* out, std::string* error) {
  ChannelDescription d;
  const bool ok = MixForLines(text, error, [&](const std::string& kind, std::istringstream& words) {
    if (kind == "set") {
      unsigned id = 0;
      if (!(words >> id) || id > 0xFFFF || !MixRest(words)) return false;
      d.sets.push_back(ChannelSet{static_cast<uint16_t>(id), {}});
      return true;
    }
    if (kind == "row") {
      // A row takes no words of its own; its items follow on later lines.
      if (d.sets.empty() || d.sets.back().rows.size() >= 255 || !MixRest(words)) return false;
      d.sets.back().rows.emplace_back();
      return true;
    }
    if (kind == "item") {
      if (d.sets.empty() || d.sets.back().rows.empty()) return false;
      std::vector<LevelItem>& items = d.sets.back().rows.back();
      LevelItem item;
      if (items.size() >= 255 || !MixReadItem(words, &item) || !MixRest(words)) return false;
      items.push_back(item);
      return true;
    }
    if (kind == "version") return MixReadVersion(words, &d.version);
    return false;
  });
  if (!ok) return false;
  *out = WriteChannelImage(d);
  return true;
}

}  // namespace soundwrite
