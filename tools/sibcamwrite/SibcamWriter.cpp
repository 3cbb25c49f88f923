/*
 * Builds a camera track file in memory and parses the text description that feeds it.
 * ParseSibcamText fills a SibcamFile line by line, where each line acts on the node or element
 * begun last. WriteSibcam then lays that structure out in one growing string: a block is reserved
 * at the end with Grow, and its offset is patched into the record that refers to it. The two share
 * nothing but the SibcamFile, so a caller may also fill one by hand.
 */
#include "tools/sibcamwrite/SibcamWriter.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace gwtools {

namespace {

constexpr std::uint32_t kNodeSize = 52;
constexpr std::uint32_t kElementSize = 244;
constexpr std::uint32_t kKeySize = 32;
constexpr std::uint32_t kFovKeySize = 16;

// Overwrites four bytes that must already exist, lowest byte first whatever the host's byte order;
// the string is never extended here.
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutF(std::string& s, std::size_t at, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(s, at, v);
}
// Appends a zeroed block and returns its offset. Callers keep offsets instead of pointers because
// a later call may move the string's storage, and fields they never write stay 0.
std::uint32_t Grow(std::string& s, std::size_t bytes) {
  const std::size_t at = s.size();
  s.resize(at + bytes, '\0');
  return static_cast<std::uint32_t>(at);
}

}  // namespace

std::string WriteSibcam(const SibcamFile& file, SibcamLayout* layout) {
  SibcamLayout l;
  // The eight header bytes come first, so no block can start at offset 0 and 0 is free to mean
  // none.
  std::string s(8, '\0');
  const std::uint32_t entries = file.zeroEntries + static_cast<std::uint32_t>(file.nodes.size());
  Put32(s, 0, entries);
  l.nodeTable = Grow(s, 4 * entries);
  // An empty table gets offset 0 here, although the layout still reports the place where it would
  // have begun.
  Put32(s, 4, entries ? l.nodeTable : 0);
  for (std::size_t n = 0; n < file.nodes.size(); ++n) {
    const SibcamNode& node = file.nodes[n];
    const std::uint32_t at = Grow(s, kNodeSize);
    l.nodes.push_back(at);
    // With one zero entry and one node, the table starts at 8, the node at 16, and its offset goes
    // to byte 12.
    Put32(s, l.nodeTable + 4 * (file.zeroEntries + n), at);
    Put32(s, at + 4, static_cast<std::uint32_t>(node.firstFrame));
    Put32(s, at + 8, static_cast<std::uint32_t>(node.lastFrame));
    for (int i = 0; i < 7; ++i) s[at + 44 + i] = static_cast<char>(node.absent[i]);
    // All elements of the node are reserved in one block before any track, since they are
    // addressed as an array with a stride of 244 bytes.
    const std::uint32_t elements = node.elements.empty() ? 0 : Grow(s, kElementSize * node.elements.size());
    Put32(s, at + 12, elements);
    Put32(s, at + 16, static_cast<std::uint32_t>(node.elements.size()));
    // The pool is filled while the keys are written and placed after them.
    std::vector<SibcamVec> pool;
    struct Fix {
      std::uint32_t at;
      std::int32_t index;
    };
    std::vector<Fix> fixes;
    for (std::size_t e = 0; e < node.elements.size(); ++e) {
      const SibcamElement& el = node.elements[e];
      const std::uint32_t ea = elements + static_cast<std::uint32_t>(e * kElementSize);
      l.elements.push_back(ea);
      Put32(s, ea + 4, static_cast<std::uint32_t>(el.kind));
      std::uint32_t track = 0, keys = 0, curve = 0;
      // Without a track the element's track offset stays 0, and keys it may hold are not written.
      if (el.track) {
        track = Grow(s, 12);
        Put32(s, ea + 56, track);
        Put32(s, track + 4, static_cast<std::uint32_t>(el.keys.size()));
        Put32(s, track + 8, static_cast<std::uint32_t>(el.trackKind));
        if (!el.keys.empty()) {
          keys = Grow(s, kKeySize * el.keys.size());
          Put32(s, track, keys);
          for (std::size_t k = 0; k < el.keys.size(); ++k) {
            const SibcamKey& key = el.keys[k];
            const std::uint32_t ka = keys + static_cast<std::uint32_t>(k * kKeySize);
            Put32(s, ka, static_cast<std::uint32_t>(key.frame));
            // The order fixes each channel's place in the key record, from byte 4 to byte 28, and
            // matches the order of the absent bytes.
            const std::optional<SibcamVec>* channels[7] = {&key.translation, &key.translationIn, &key.translationOut,
                                                           &key.rotation,    &key.rotationIn,    &key.rotationOut,
                                                           &key.scale};
            for (int c = 0; c < 7; ++c) {
              // -1 keeps a missing channel apart from pool entry 0. If a node's first key has only
              // t and s, they get indices 0 and 1 and the other five get -1.
              std::int32_t index = -1;
              if (channels[c]->has_value()) {
                index = static_cast<std::int32_t>(pool.size());
                pool.push_back(**channels[c]);
              }
              Put32(s, ka + 4 + 4 * c, static_cast<std::uint32_t>(index));
            }
          }
        }
      }
      if (el.fov) {
        curve = Grow(s, 12);
        Put32(s, ea + 68, curve);
        // The field order differs from the track's: default value, key offset, count, whereas a
        // track has key offset, count, kind.
        PutF(s, curve, el.fovDefault);
        Put32(s, curve + 8, static_cast<std::uint32_t>(el.fovKeys.size()));
        if (!el.fovKeys.empty()) {
          const std::uint32_t fk = Grow(s, kFovKeySize * el.fovKeys.size());
          Put32(s, curve + 4, fk);
          for (std::size_t k = 0; k < el.fovKeys.size(); ++k) {
            const std::uint32_t ka = fk + static_cast<std::uint32_t>(k * kFovKeySize);
            Put32(s, ka, static_cast<std::uint32_t>(el.fovKeys[k].frame));
            PutF(s, ka + 4, el.fovKeys[k].value);
            PutF(s, ka + 8, el.fovKeys[k].in);
            PutF(s, ka + 12, el.fovKeys[k].out);
          }
        }
      }
      // Zeros are pushed as well, so that these lists stay parallel to l.elements.
      l.tracks.push_back(track);
      l.keys.push_back(keys);
      l.fovCurves.push_back(curve);
    }
    std::uint32_t poolAt = 0;
    if (!pool.empty()) {
      // Key indices count from the start of this node's own pool, so each node begins again at 0.
      poolAt = Grow(s, 12 * pool.size());
      for (std::size_t i = 0; i < pool.size(); ++i) {
        PutF(s, poolAt + 12 * i, pool[i].x);
        PutF(s, poolAt + 12 * i + 4, pool[i].y);
        PutF(s, poolAt + 12 * i + 8, pool[i].z);
      }
    }
    Put32(s, at + 20, poolAt);
    l.pools.push_back(poolAt);
    l.poolCounts.push_back(static_cast<std::uint32_t>(pool.size()));
  }
  if (layout) *layout = l;
  return s;
}

namespace {

// Reads one word that must be a number to its last character. "90deg" gives about 1.5708; the
// suffix is accepted for every number read here, translations included.
bool ReadNumber(std::istringstream& in, float& out) {
  std::string word;
  if (!(in >> word)) return false;
  bool degrees = false;
  // A bare "deg" is too short to be stripped and then fails in strtod.
  if (word.size() > 3 && word.compare(word.size() - 3, 3, "deg") == 0) {
    degrees = true;
    word.resize(word.size() - 3);
  }
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  if (!end || *end || word.empty()) return false;
  out = static_cast<float>(degrees ? v * 3.14159265358979323846 / 180.0 : v);
  return true;
}

bool ReadInt(std::istringstream& in, std::int32_t& out) {
  std::string word;
  if (!(in >> word)) return false;
  char* end = nullptr;
  // Base 0 takes the prefix into account: "0x10" is 16 and "010" is 8, while "08" is rejected.
  const long v = std::strtol(word.c_str(), &end, 0);
  if (!end || *end || word.empty()) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

bool ReadVec(std::istringstream& in, std::optional<SibcamVec>& out) {
  SibcamVec v;
  if (!ReadNumber(in, v.x) || !ReadNumber(in, v.y) || !ReadNumber(in, v.z)) return false;
  // Assigned only once all three numbers are read, so a failed read leaves the channel as it was.
  out = v;
  return true;
}

}  // namespace

// Clears out first and stops at the first bad line, leaving in out what was parsed before it. Text
// without any statement succeeds with an empty file.
bool ParseSibcamText(const std::string& text, SibcamFile& out, std::string* error) {
  out = SibcamFile();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // Returns false so that callers can return its result directly; error may be null.
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) continue;
    // Looked up again on each line, because adding a node or element can move the vectors'
    // storage. After a new node, element is null until an element line follows, so a key cannot
    // land in the previous node.
    SibcamNode* node = out.nodes.empty() ? nullptr : &out.nodes.back();
    SibcamElement* element = node && !node->elements.empty() ? &node->elements.back() : nullptr;
    if (word == "node") {
      SibcamNode n;
      if (!ReadInt(in, n.firstFrame) || !ReadInt(in, n.lastFrame)) return fail("node needs FIRST LAST");
      out.nodes.push_back(n);
    } else if (word == "zeroentries") {
      std::int32_t n = 0;
      if (!ReadInt(in, n) || n < 0) return fail("zeroentries needs a count");
      out.zeroEntries = static_cast<std::uint32_t>(n);
    } else if (word == "absent") {
      if (!node) return fail("absent before any node");
      static const char* const kNames[7] = {"t", "tin", "tout", "r", "rin", "rout", "s"};
      while (in >> word) {
        int i = 0;
        while (i < 7 && word != kNames[i]) ++i;
        if (i == 7) return fail("unknown channel " + word);
        // Flags add up over several absent lines of the same node; nothing clears them.
        node->absent[i] = 1;
      }
    } else if (word == "element") {
      if (!node) return fail("element before any node");
      SibcamElement e;
      if (!ReadInt(in, e.kind)) return fail("element needs KIND");
      while (in >> word) {
        if (word == "notrack") {
          e.track = false;
        } else if (word == "trackkind") {
          if (!ReadInt(in, e.trackKind)) return fail("trackkind needs a number");
        } else {
          return fail("unknown element option " + word);
        }
      }
      // Added only after the whole line has parsed, so a bad option leaves no partial element
      // behind.
      node->elements.push_back(e);
    } else if (word == "key") {
      if (!element) return fail("key before any element");
      SibcamKey k;
      if (!ReadInt(in, k.frame)) return fail("key needs FRAME");
      while (in >> word) {
        // Channels may come in any order, and a repeated one replaces the earlier value.
        std::optional<SibcamVec>* target = word == "t"      ? &k.translation
                                           : word == "tin"  ? &k.translationIn
                                           : word == "tout" ? &k.translationOut
                                           : word == "r"    ? &k.rotation
                                           : word == "rin"  ? &k.rotationIn
                                           : word == "rout" ? &k.rotationOut
                                           : word == "s"    ? &k.scale
                                                            : nullptr;
        if (!target) return fail("unknown key channel " + word);
        if (!ReadVec(in, *target)) return fail(word + " needs X Y Z");
      }
      element->keys.push_back(k);
    } else if (word == "fov") {
      if (!element) return fail("fov before any element");
      // Lets fovkey lines follow. A second fov line on the element replaces the default and keeps
      // the keys.
      element->fov = true;
      if (!ReadNumber(in, element->fovDefault)) return fail("fov needs DEFAULT");
    } else if (word == "fovkey") {
      if (!element || !element->fov) return fail("fovkey before fov");
      SibcamFovKey k;
      if (!ReadInt(in, k.frame) || !ReadNumber(in, k.value)) return fail("fovkey needs FRAME VALUE");
      // Skipping blanks first keeps trailing spaces from counting as tangents. "fovkey 10 60deg"
      // leaves both at 0, while "fovkey 10 60deg 0.1" fails for want of the second.
      if (in >> std::ws, !in.eof()) {
        if (!ReadNumber(in, k.in) || !ReadNumber(in, k.out)) return fail("fovkey tangents need IN OUT");
      }
      element->fovKeys.push_back(k);
    } else {
      return fail("unknown line " + word);
    }
  }
  return true;
}

}  // namespace gwtools
