/*
 * Parses the text form of a time-act file into a TaeFileDesc and serializes such a description
 * into the binary file. The parser works line by line, and event, group and target lines attach to
 * the animation most recently opened. The writer appends zeroed blocks to one growing buffer and
 * patches offsets into earlier blocks once the later ones have a place. Group members stay plain
 * event indices until writing, when they become file offsets.
 */
#include "tools/taewrite/TaeWriter.h"

#include <cstdlib>
#include <cstring>

#include "tools/taewrite/ChrTaeParams.h"
#include <sstream>
#include <vector>

namespace gwtools {

namespace {

// A growing byte image addressed by offsets. Blocks are referred to by offset and not by pointer,
// because any append may move the string's storage.
struct Out {
  std::string bytes;
  std::uint32_t Here() const { return static_cast<std::uint32_t>(bytes.size()); }
  void Pad(std::uint32_t align) {
    while (bytes.size() % align) bytes.push_back('\0');
  }
  // Returns the offset of n zero bytes, aligned to 4. Whatever the caller does not fill in
  // therefore reads as 0 or a null offset. With n 0 it still returns the aligned end, so callers
  // that want a null offset for an empty array must choose it themselves.
  std::uint32_t Reserve(std::uint32_t n) {
    Pad(4);
    const std::uint32_t at = Here();
    bytes.append(n, '\0');
    return at;
  }
  // Stores low byte first, whatever the byte order of the host, into bytes that were reserved
  // before.
  void U32(std::uint32_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  void U16(std::uint32_t at, std::uint16_t v) {
    bytes[at] = static_cast<char>(v & 0xFF);
    bytes[at + 1] = static_cast<char>(v >> 8);
  }
  void U8(std::uint32_t at, std::uint8_t v) { bytes[at] = static_cast<char>(v); }
  void F32(std::uint32_t at, float v) {
    std::uint32_t w;
    std::memcpy(&w, &v, 4);
    U32(at, w);
  }
};

}  // namespace

// Writes the header, the animation entries, the ranges, then each animation's record with its
// events, groups and info, and last the names. The offsets stored are counted from the start of
// the file, and 0 stands for an absent block.
std::string WriteTae(const TaeFileDesc& file) {
  const bool c = file.compact;
  // Both layouts keep their fields at the same offsets inside an element; the wide one only has
  // longer elements, whose extra bytes stay 0. That is why the code below needs the flag for
  // strides alone.
  const std::uint32_t entryStride = c ? 8 : 16, rangeStride = c ? 12 : 16, eventStride = c ? 12 : 16,
                      groupStride = c ? 12 : 32;
  Out o;
  // The header comes first so that it sits at offset 0. Its offsets and the file size are filled
  // in as the blocks are placed.
  o.Reserve(36);
  std::memcpy(&o.bytes[0], "TAE \0\0\0\0\0\0\0\0", 12);
  o.U8(32, file.version);
  o.U8(34, c ? 1 : 0);
  const std::uint32_t block = o.Reserve(16);
  o.U32(16, block);
  const std::uint32_t set = o.Reserve(32);
  o.U32(20, 1);
  o.U32(24, set);
  const std::uint32_t count = static_cast<std::uint32_t>(file.anims.size());
  const std::uint32_t entries = o.Reserve(count * entryStride);
  o.U32(set + 4, count);
  o.U32(set + 8, count ? entries : 0);

  std::vector<TaeRangeDesc> ranges = file.ranges;
  // Without explicit ranges, runs of consecutive ids in file order are joined. The ids 0, 1, 2, 10
  // give the range 0 to 2 from entry 0 and the range 10 to 10 from entry 3. A repeated or smaller
  // id starts a new range.
  if (ranges.empty()) {
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::int32_t id = file.anims[i].id;
      // The sum is done in 64 bits because adding 1 to the largest int32 id would overflow.
      if (!ranges.empty() && static_cast<std::int64_t>(ranges.back().last) + 1 == id) {
        ranges.back().last = id;
      } else {
        ranges.push_back({id, id, i});
      }
    }
  }
  const std::uint32_t index = o.Reserve(8);
  const std::uint32_t rangeArray = o.Reserve(static_cast<std::uint32_t>(ranges.size()) * rangeStride);
  o.U32(set + 12, index);
  o.U32(index, static_cast<std::uint32_t>(ranges.size()));
  o.U32(index + 4, rangeArray);
  for (std::size_t r = 0; r < ranges.size(); ++r) {
    const std::uint32_t at = rangeArray + static_cast<std::uint32_t>(r) * rangeStride;
    o.U32(at, static_cast<std::uint32_t>(ranges[r].first));
    o.U32(at + 4, static_cast<std::uint32_t>(ranges[r].last));
    // A range points at its first entry by file offset. With compact entries starting at 84, entry
    // 3 is at 84 + 3 * 8 = 108.
    o.U32(at + 8, entries + ranges[r].entry * entryStride);
  }
  const std::uint32_t setInfo = o.Reserve(8);
  const std::uint32_t setInfoData = o.Reserve(8);
  o.U32(set + 16, setInfo);
  o.U32(setInfo + 4, setInfoData);

  for (std::uint32_t i = 0; i < count; ++i) {
    const TaeAnimDesc& a = file.anims[i];
    const std::uint32_t entry = entries + i * entryStride;
    o.U32(entry, static_cast<std::uint32_t>(a.id));
    // An animation without a record keeps its id and a null record offset; its events, groups and
    // info are not written.
    if (!a.record) continue;
    const std::uint32_t rec = o.Reserve(28);
    o.U32(entry + 4, rec);
    const std::uint32_t n = static_cast<std::uint32_t>(a.events.size());
    o.U16(rec, static_cast<std::uint16_t>(n));
    // Start and end times sit in one array of float pairs, and each event holds the offsets of its
    // two floats. Event e has its start at times + 8 * e and its end 4 bytes later.
    const std::uint32_t times = o.Reserve(n * 8);
    o.U32(rec + 20, n ? times : 0);
    const std::uint32_t events = o.Reserve(n * eventStride);
    o.U32(rec + 4, n ? events : 0);
    for (std::uint32_t e = 0; e < n; ++e) {
      const TaeEventDesc& ev = a.events[e];
      const std::uint32_t at = events + e * eventStride;
      o.F32(times + e * 8, ev.start);
      o.F32(times + e * 8 + 4, ev.end);
      o.U32(at, times + e * 8);
      o.U32(at + 4, times + e * 8 + 4);
      // An event without a body keeps its times and its place in the array, so the indices used by
      // groups do not shift.
      if (!ev.body) continue;
      const std::uint32_t body = o.Reserve(8);
      o.U32(at + 8, body);
      o.U32(body, static_cast<std::uint32_t>(ev.type));
      if (!ev.params.empty()) {
        const std::uint32_t params = o.Reserve(static_cast<std::uint32_t>(ev.params.size()) * 4);
        o.U32(body + 4, params);
        for (std::size_t p = 0; p < ev.params.size(); ++p) o.U32(params + static_cast<std::uint32_t>(p) * 4, ev.params[p]);
      }
    }
    const std::uint32_t groups = static_cast<std::uint32_t>(a.groups.size());
    o.U32(rec + 8, groups);
    if (groups) {
      const std::uint32_t garray = o.Reserve(groups * groupStride);
      o.U32(rec + 12, garray);
      for (std::uint32_t g = 0; g < groups; ++g) {
        const std::uint32_t at = garray + g * groupStride;
        const auto& members = a.groups[g];
        o.U16(at, static_cast<std::uint16_t>(members.size()));
        const std::uint32_t list = o.Reserve(static_cast<std::uint32_t>(members.size()) * 4);
        o.U32(at + 4, members.empty() ? 0 : list);
        for (std::size_t m = 0; m < members.size(); ++m) {
          // Members are turned into offsets of this animation's event elements. An index past the
          // last event is written as a null offset.
          o.U32(list + static_cast<std::uint32_t>(m) * 4,
                members[m] < n ? events + members[m] * eventStride : 0);
        }
        // Infos match groups by position, and the list may be shorter than the groups; the rest
        // take the default info.
        const TaeGroupInfoDesc gi = g < a.groupInfos.size() ? a.groupInfos[g] : TaeGroupInfoDesc();
        const std::uint32_t ginfo = o.Reserve(8);
        // A group without a target still gets a data block, of four zero bytes, so its data offset
        // is never null.
        const std::uint32_t gdata = o.Reserve(gi.target ? 8 : 4);
        o.U32(at + 8, ginfo);
        o.U32(ginfo, static_cast<std::uint32_t>(gi.type));
        o.U32(ginfo + 4, gdata);
        if (gi.target) {
          o.U16(gdata, static_cast<std::uint16_t>(gi.kind));
          o.U16(gdata + 2, static_cast<std::uint16_t>(gi.model));
          o.U16(gdata + 4, static_cast<std::uint16_t>(gi.instance));
          o.U8(gdata + 6, static_cast<std::uint8_t>(gi.block));
          o.U8(gdata + 7, static_cast<std::uint8_t>(gi.area));
        }
      }
    }
    if (a.info) {
      const std::uint32_t info = o.Reserve(8);
      const std::uint32_t data = o.Reserve(12);
      o.U32(rec + 24, info);
      o.U32(info, static_cast<std::uint32_t>(a.kind));
      o.U32(info + 4, data);
      // Kind 1 stores only the id it copies. The other kinds store a source id with its flag byte,
      // or all ones when the source is negative, and then the reference flag.
      if (a.kind == 1) {
        o.U32(data + 4, static_cast<std::uint32_t>(a.copyOf));
      } else {
        if (a.source >= 0) {
          o.U8(data + 5, 1);
          o.U32(data + 8, static_cast<std::uint32_t>(a.source));
        } else {
          o.U32(data + 8, 0xFFFFFFFFu);
        }
        o.U8(data + 6, a.reference ? 1 : 0);
      }
    }
  }
  if (file.auxiliary) {
    std::vector<const TaeAnimDesc*> named;
    for (const TaeAnimDesc& a : file.anims) {
      if (a.named) named.push_back(&a);
    }
    const std::uint32_t aux = o.Reserve(8);
    const std::uint32_t n = named.empty() ? 1u : static_cast<std::uint32_t>(named.size());
    const std::uint32_t auxEntries = o.Reserve(16 * n);
    o.U32(28, aux);
    o.U32(aux, n);
    o.U32(aux + 4, auxEntries);
    // With no named animation the table still has one entry, with id 0 and an offset to four zero
    // bytes, which read as an empty name.
    if (named.empty()) {
      o.U32(auxEntries + 8, o.Reserve(4));
    }
    for (std::uint32_t i = 0; i < named.size(); ++i) {
      const std::string& name = named[i]->name;
      // The extra byte stays 0 from Reserve and terminates the name, since only the characters are
      // copied.
      const std::uint32_t text = o.Reserve(static_cast<std::uint32_t>(name.size()) + 1);
      std::memcpy(&o.bytes[text], name.data(), name.size());
      o.U32(auxEntries + 16 * i, static_cast<std::uint32_t>(named[i]->id));
      o.U32(auxEntries + 16 * i + 8, text);
    }
  }
  o.Pad(16);
  // The size is stored after the padding so that it counts the padding bytes too.
  o.U32(12, o.Here());
  return o.bytes;
}

namespace {

// Reads one 32-bit word. A dot selects a float, whose bits are stored: "1.0" gives 0x3F800000.
// Otherwise base 0 applies, so "0x10" is 16 and "010" is 8.
bool Word(const std::string& token, std::uint32_t& out) {
  try {
    if (token.find('.') != std::string::npos) {
      const float f = std::stof(token);
      std::memcpy(&out, &f, 4);
      return true;
    }
    std::size_t used = 0;
    const long long v = std::stoll(token, &used, 0);
    // Accepts the signed and the unsigned 32-bit range together, so -1 and 0xFFFFFFFF give the
    // same word.
    if (used != token.size() || v < -2147483648LL || v > 0xFFFFFFFFLL) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
  } catch (...) {
    return false;
  }
}

bool Int(const std::string& token, std::int32_t& out) {
  std::uint32_t w = 0;
  // The dot is refused here because Word would hand back the bits of a float as if they were an
  // integer.
  if (token.find('.') != std::string::npos || !Word(token, w)) return false;
  out = static_cast<std::int32_t>(w);
  return true;
}

bool Float(const std::string& token, float& out) {
  try {
    std::size_t used = 0;
    out = std::stof(token, &used);
    return used == token.size();
  } catch (...) {
    return false;
  }
}

}  // namespace

// Each branch tests the word count along with the keyword, so a known keyword with the wrong
// number of words drops to the last branch and is reported as an unknown line. On failure out
// holds what was read up to that line.
bool ParseTaeText(const std::string& text, TaeFileDesc& out, std::string* error) {
  out = TaeFileDesc();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> t;
    for (std::string w; words >> w;) t.push_back(w);
    if (t.empty()) continue;
    const std::string& k = t[0];
    if (k == "version" && t.size() == 2) {
      std::int32_t v = 0;
      if (!Int(t[1], v) || v < 0 || v > 255) return fail("bad version");
      out.version = static_cast<std::uint8_t>(v);
    } else if (k == "layout" && t.size() == 2 && (t[1] == "compact" || t[1] == "wide")) {
      out.compact = t[1] == "compact";
    } else if (k == "noaux" && t.size() == 1) {
      out.auxiliary = false;
    } else if (k == "anim" && t.size() >= 2) {
      TaeAnimDesc a;
      if (!Int(t[1], a.id)) return fail("bad animation id");
      for (std::size_t i = 2; i < t.size(); ++i) {
        // Options that take a value also check that a word follows, so a trailing "copy" is
        // reported as an unknown option and nothing is read past the end.
        if (t[i] == "copy" && i + 1 < t.size()) {
          a.kind = 1;
          if (!Int(t[++i], a.copyOf)) return fail("bad copy id");
        } else if (t[i] == "source" && i + 1 < t.size()) {
          if (!Int(t[++i], a.source)) return fail("bad source id");
        } else if (t[i] == "ref") {
          a.reference = true;
        } else if (t[i] == "norecord") {
          a.record = false;
        } else if (t[i] == "noinfo") {
          a.info = false;
        } else if (t[i] == "name" && i + 1 < t.size()) {
          a.named = true;
          a.name = t[++i];
        } else {
          return fail("unknown animation option " + t[i]);
        }
      }
      out.anims.push_back(a);
    } else if ((k == "event" && t.size() >= 4) || (k == "nobody" && t.size() == 3)) {
      if (out.anims.empty()) return fail("event before any anim");
      TaeEventDesc e;
      if (!Float(t[1], e.start) || !Float(t[2], e.end)) return fail("bad time");
      if (k == "nobody") {
        e.body = false;
      } else {
        if (!Int(t[3], e.type)) return fail("bad event type");
        for (std::size_t i = 4; i < t.size(); ++i) {
          std::uint32_t w = 0;
          if (!Word(t[i], w)) return fail("bad parameter " + t[i]);
          e.params.push_back(w);
        }
      }
      out.anims.back().events.push_back(e);
    } else if (k == "chrevent" && t.size() >= 4) {
      if (out.anims.empty()) return fail("event before any anim");
      TaeEventDesc e;
      if (!Float(t[1], e.start) || !Float(t[2], e.end)) return fail("bad time");
      // The type must have a layout, since the fields that follow are packed by it; a plain
      // "event" line takes any type and gives its words directly.
      if (!Int(t[3], e.type) || !ChrTaeLayout(e.type)) return fail("bad character event type");
      std::vector<double> fields;
      for (std::size_t i = 4; i < t.size(); ++i) {
        char* end = nullptr;
        fields.push_back(std::strtod(t[i].c_str(), &end));
        if (!end || *end) return fail("bad field " + t[i]);
      }
      try {
        e.params = ChrTaeParams(e.type, fields);
      } catch (const std::invalid_argument& x) {
        // A list with more fields than the layout takes arrives here as an exception and is
        // reported with its line number.
        return fail(x.what());
      }
      out.anims.back().events.push_back(e);
    } else if (k == "group") {
      if (out.anims.empty()) return fail("group before any anim");
      std::vector<std::uint32_t> members;
      for (std::size_t i = 1; i < t.size(); ++i) {
        std::uint32_t w = 0;
        // Members are not checked against the events read so far, so a group may name events that
        // are added to the animation below it. A member of -1 becomes 0xFFFFFFFF, which the writer
        // stores as a null offset.
        if (!Word(t[i], w)) return fail("bad member");
        members.push_back(w);
      }
      out.anims.back().groups.push_back(members);
    } else if (k == "target" && t.size() == 6) {
      if (out.anims.empty() || out.anims.back().groups.empty()) return fail("target before any group");
      std::int32_t v[5];
      for (int i = 0; i < 5; ++i) {
        if (!Int(t[1 + i], v[i])) return fail("bad target field " + t[1 + i]);
      }
      TaeAnimDesc& a = out.anims.back();
      // Brings the infos level with the groups so that back() belongs to the latest group. If only
      // the third group has a target, the first two get default infos here.
      a.groupInfos.resize(a.groups.size());
      TaeGroupInfoDesc& gi = a.groupInfos.back();
      gi.type = 128;
      gi.target = true;
      gi.kind = static_cast<std::int16_t>(v[0]);
      gi.model = static_cast<std::int16_t>(v[1]);
      gi.instance = static_cast<std::int16_t>(v[2]);
      gi.block = static_cast<std::int8_t>(v[3]);
      gi.area = static_cast<std::int8_t>(v[4]);
    } else if (k == "range" && t.size() == 4) {
      TaeRangeDesc r;
      std::uint32_t entry = 0;
      if (!Int(t[1], r.first) || !Int(t[2], r.last) || !Word(t[3], entry)) return fail("bad range");
      r.entry = entry;
      // A single range line turns off the ranges the writer would build from the ids, so a
      // description that gives one must give every range it needs. The entry is an index into the
      // animations in file order.
      out.ranges.push_back(r);
    } else {
      return fail("unknown line: " + k);
    }
  }
  return true;
}

}  // namespace gwtools
