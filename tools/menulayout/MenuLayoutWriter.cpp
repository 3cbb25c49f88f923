/*
 * Turns a line-based menu description into a chunked binary layout, and lists such a layout after
 * the runtime's own parser has walked it. WriteMenuLayout splits each line into words and hands
 * them to Statement, which appends fixed-size records and their variable-size blocks to the byte
 * arrays of one Builder. Records refer to each other by byte offset, and a parent notes where its
 * first child will go before its children arrive, so the order of statements matters. Once the
 * whole text is read, Chunk writes out the arrays. A bad statement throws Error, which ends the
 * write with the line's number and no bytes.
 */
#include "tools/menulayout/MenuLayoutWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"

namespace gwtools {

namespace {

typedef std::vector<std::uint8_t> Bytes;

// Keeps only the low byte, so -1 becomes FF and a larger value is cut without an error. Put16 and
// Put32 build on this and write the low byte first on any machine: 0x11223344 becomes 44 33 22 11.
void Put8(Bytes& b, std::uint32_t v) { b.push_back(static_cast<std::uint8_t>(v)); }
void Put16(Bytes& b, std::uint32_t v) {
  Put8(b, v);
  Put8(b, v >> 8);
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v);
  Put16(b, v >> 16);
}
void PutF32(Bytes& b, float f) {
  std::uint32_t bits;
  // Copies the bits, since reading a float through an integer pointer is undefined. 1.0 is
  // 0x3F800000 and is stored as 00 00 80 3F.
  std::memcpy(&bits, &f, 4);
  Put32(b, bits);
}
void Pad(Bytes& b, std::size_t n) { b.insert(b.end(), n, 0); }

// Thrown by the helpers below and caught in WriteMenuLayout, which puts the line number in front.
// The text therefore carries no position.
struct Error {
  std::string text;
};

class StringPool {
 public:
  // Answers the byte offset of the text in the pool and stores equal texts once. Each is written
  // as 16-bit units with a zero at the end: "AB" at offset 0 takes 6 bytes, so the next new text
  // starts at 6.
  std::uint32_t Add(const std::string& utf8) {
    auto it = offsets_.find(utf8);
    if (it != offsets_.end()) return it->second;
    const std::uint32_t at = static_cast<std::uint32_t>(bytes_.size());
    // Names are ASCII or UTF-8; code points above U+FFFF are not needed by layouts.
    for (std::size_t i = 0; i < utf8.size();) {
      std::uint32_t c = static_cast<std::uint8_t>(utf8[i]);
      std::size_t n = 1;
      // The first byte tells the length of a sequence: C3 A9 gives (3 << 6) | 0x29 = 0xE9 as one
      // unit. The length tests keep the reads inside the text, and a lead byte with nothing after
      // it is stored as it is.
      if (c >= 0xE0 && i + 2 < utf8.size()) {
        c = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
        n = 3;
      } else if (c >= 0xC0 && i + 1 < utf8.size()) {
        c = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
        n = 2;
      }
      Put16(bytes_, c);
      i += n;
    }
    Put16(bytes_, 0);
    offsets_[utf8] = at;
    return at;
  }
  const Bytes& GetBytes() const { return bytes_; }

 private:
  Bytes bytes_;
  std::map<std::string, std::uint32_t> offsets_;
};

// Each byte array becomes the chunk of the same name. The counts are in records, not bytes, and
// also give the offset at which the next record of that kind will start. The pools shpr, ctpr,
// intp, anip and scdp hold blocks of varying size and have no count.
struct Builder {
  StringPool strings;
  Bytes texi, shpr, shap, ctpr, ctrl, dlgo, dlg, intp, anip, anik, anio, anim, scdp, scdk, scdo, scdl;
  std::uint32_t texiCount = 0, shapCount = 0, ctrlCount = 0, dlgoCount = 0, dlgCount = 0, anikCount = 0,
                anioCount = 0, animCount = 0, scdkCount = 0, scdoCount = 0, scdlCount = 0;
  // An ID must be defined before a statement uses it. Defining it again redirects later lookups,
  // while records already written keep the earlier offset.
  std::map<std::string, std::uint32_t> shapes, controls;  // id -> record index
  std::vector<std::pair<std::string, Bytes>> extra;
  bool longAnimations = false;
  // Positions of the counts to raise as children arrive.
  std::size_t lastDialog = SIZE_MAX, lastAnim = SIZE_MAX, lastTrack = SIZE_MAX, lastScene = SIZE_MAX,
              lastSceneTrack = SIZE_MAX;
};

// Base 0 accepts 0x1F as hexadecimal and reads 010 as octal 8. Parsing in 64 bits covers the
// signed and unsigned 32-bit ranges, and -1 becomes 0xFFFFFFFF. Empty text needs its own test
// because strtoll then stops at the terminator, which looks like success.
std::uint32_t Number(const std::string& text) {
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 0);
  if (text.empty() || *end != 0) throw Error{"not a number: " + text};
  return static_cast<std::uint32_t>(v);
}

float Float(const std::string& text) {
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  if (text.empty() || *end != 0) throw Error{"not a number: " + text};
  return v;
}

void Field(Builder& b, Bytes& out, const std::string& field) {
  // Splits at the first colon only, so str:a:b stores the text "a:b".
  const std::size_t colon = field.find(':');
  if (colon == std::string::npos) throw Error{"field without a type: " + field};
  const std::string type = field.substr(0, colon), value = field.substr(colon + 1);
  if (type == "i8" || type == "u8") {
    Put8(out, Number(value));
  } else if (type == "i16" || type == "u16") {
    Put16(out, Number(value));
  } else if (type == "i32" || type == "u32") {
    Put32(out, Number(value));
  } else if (type == "f32") {
    PutF32(out, Float(value));
  } else if (type == "col") {
    // For example, 80FF4020 is stored as the bytes 80 20 40 FF.
    const std::uint32_t argb = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 16));
    Put8(out, argb >> 24);  // alpha
    Put8(out, argb);        // blue
    Put8(out, argb >> 8);   // green
    Put8(out, argb >> 16);  // red
  } else if (type == "str") {
    Put32(out, b.strings.Add(value));
  } else if (type == "pad") {
    Pad(out, Number(value));
  } else {
    throw Error{"unknown field type: " + type};
  }
}

// Encodes the words from `from` up to but not including `to`, which lets a key leave out its ease
// part.
Bytes Fields(Builder& b, const std::vector<std::string>& words, std::size_t from, std::size_t to) {
  Bytes out;
  for (std::size_t i = from; i < to; ++i) Field(b, out, words[i]);
  return out;
}

// Appends a block to a pool, 4-aligned; answers its offset.
std::uint32_t AddBlock(Bytes& pool, const Bytes& block) {
  while (pool.size() % 4) pool.push_back(0);
  // Taken after the padding: a pool of 6 bytes first grows to 8, and the answer is 8. An empty
  // block adds nothing but still gets an offset, the place where the next block will start.
  const std::uint32_t at = static_cast<std::uint32_t>(pool.size());
  pool.insert(pool.end(), block.begin(), block.end());
  return at;
}

// n counts the statement word itself, so Need(w, 13) asks for 12 arguments.
void Need(const std::vector<std::string>& w, std::size_t n) {
  if (w.size() < n) throw Error{"'" + w[0] + "' needs " + std::to_string(n - 1) + " arguments"};
}

std::uint32_t Lookup(const std::map<std::string, std::uint32_t>& ids, const std::string& id, const char* what) {
  auto it = ids.find(id);
  if (it == ids.end()) throw Error{std::string("unknown ") + what + ": " + id};
  return it->second;
}

// Adds one to a little-endian 32-bit count inside a record already written: FF 00 00 00 becomes 00
// 01 00 00. Parents are remembered by position, not by pointer, because the array may move as it
// grows. SIZE_MAX means no parent has been written yet.
void Raise(Bytes& records, std::size_t at) {
  if (at == SIZE_MAX) throw Error{"a child statement without its parent"};
  std::uint32_t v = records[at] | (records[at + 1] << 8) | (records[at + 2] << 16) |
                    (static_cast<std::uint32_t>(records[at + 3]) << 24);
  ++v;
  for (int i = 0; i < 4; ++i) records[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Carries out one statement, whose words must not be empty. Child statements call Raise before
// they append their record, so a child without a parent is refused.
void Statement(Builder& b, const std::vector<std::string>& w) {
  const std::string& op = w[0];
  if (op == "texture") {
    Need(w, 3);
    Put32(b.texi, b.strings.Add(w[1]));
    Put32(b.texi, b.strings.Add(w[2]));
    Pad(b.texi, 8);
    ++b.texiCount;
  } else if (op == "shape" || op == "control") {
    Need(w, 3);
    // Shapes and controls share one record form of 8 bytes: the offset of the type or class name,
    // then the offset of the parameter block. The ID in w[1] serves only for lookups and is not
    // written.
    const bool shape = op == "shape";
    Bytes& pool = shape ? b.shpr : b.ctpr;
    Bytes& records = shape ? b.shap : b.ctrl;
    std::uint32_t& count = shape ? b.shapCount : b.ctrlCount;
    const Bytes block = Fields(b, w, 3, w.size());
    Put32(records, b.strings.Add(w[2]));
    Put32(records, AddBlock(pool, block));
    (shape ? b.shapes : b.controls)[w[1]] = count++;
  } else if (op == "dialog") {
    Need(w, 13);
    // The object count sits 32 bytes into the 64-byte dialog record, after four words and 16 bytes
    // of padding. Any change to the fields before it must move this position too.
    b.lastDialog = b.dlg.size() + 32;
    Put32(b.dlg, b.strings.Add(w[1]));
    // Turns a record index into a byte offset: the third shape has index 2 and lies at 16.
    Put32(b.dlg, Lookup(b.shapes, w[2], "shape") * 8);
    Put32(b.dlg, Lookup(b.controls, w[3], "control") * 8);
    Put32(b.dlg, 0xDEADBEEF);  // the runtime word: the walk clears it
    Pad(b.dlg, 16);
    Put32(b.dlg, 0);
    // The offset of the first object, which is the present end of the object table. A dialog after
    // three objects gets 96. Its objects lie together because an object always joins the last
    // dialog.
    Put32(b.dlg, b.dlgoCount * 32);
    for (int i = 4; i < 8; ++i) Put16(b.dlg, Number(w[i]));
    for (int i = 8; i < 13; ++i) Put16(b.dlg, Number(w[i]));
    Pad(b.dlg, 6);
    ++b.dlgCount;
  } else if (op == "object") {
    Need(w, 4);
    Raise(b.dlg, b.lastDialog);
    Put32(b.dlgo, b.strings.Add(w[1]));
    Put32(b.dlgo, Lookup(b.shapes, w[2], "shape") * 8);
    Put32(b.dlgo, Lookup(b.controls, w[3], "control") * 8);
    Put32(b.dlgo, 0xDEADBEEF);
    // The word the game reads as the object's tag (0 when not given), then 12 bytes the
    // format leaves to the game.
    Put32(b.dlgo, w.size() > 4 ? Number(w[4]) : 0);
    Pad(b.dlgo, 12);
    ++b.dlgoCount;
  } else if (op == "anim") {
    Need(w, 6);
    // The first animation fixes the record size for the whole chunk: 32 bytes, or 48 with a pivot.
    // In the long form, a later animation without a pivot gets zeros.
    if (b.animCount == 0) b.longAnimations = w.size() >= 8;
    b.lastAnim = b.anim.size() + 4;
    Put32(b.anim, b.strings.Add(w[1]));
    Put32(b.anim, 0);
    // The same scheme as for dialogs: tracks take 16 bytes each, and the count in the word before
    // is raised as they arrive.
    Put32(b.anim, b.anioCount * 16);
    for (int i = 2; i < 6; ++i) Put32(b.anim, Number(w[i]));
    Put8(b.anim, b.longAnimations ? 1 : 0);
    Pad(b.anim, 3);
    if (b.longAnimations) {
      Put16(b.anim, w.size() >= 8 ? Number(w[6]) : 0);
      Put16(b.anim, w.size() >= 8 ? Number(w[7]) : 0);
      Pad(b.anim, 12);
    }
    ++b.animCount;
  } else if (op == "track") {
    Need(w, 2);
    Raise(b.anim, b.lastAnim);
    b.lastTrack = b.anio.size() + 4;
    Put32(b.anio, Number(w[1]));
    Put32(b.anio, 0);
    Put32(b.anio, b.anikCount * 32);
    Pad(b.anio, 4);
    ++b.anioCount;
  } else if (op == "key") {
    Need(w, 4);
    Raise(b.anio, b.lastTrack);
    std::size_t end = w.size();
    Bytes easing;
    for (std::size_t i = 4; i < w.size(); ++i) {
      if (w[i] == "ease") {
        // The word ease must be followed by exactly four numbers that end the statement. In "key 0
        // 1 0 f32:1 ease 0 0 1 1" it is word 5 of 10, and 5 + 5 = 10 passes.
        if (i + 5 != w.size()) throw Error{"ease needs four numbers"};
        for (std::size_t j = i + 1; j < w.size(); ++j) PutF32(easing, Float(w[j]));
        end = i;
      }
    }
    const Bytes value = Fields(b, w, 4, end);
    Put32(b.anik, b.strings.Add(""));
    Put32(b.anik, Number(w[1]));
    // The record holds RELATIVE before INTERP, the reverse of their order in the statement.
    Put8(b.anik, Number(w[3]));
    Put8(b.anik, Number(w[2]));
    Pad(b.anik, 2);
    // The curve and the value go to separate pools, and the key keeps only their offsets, so every
    // key record stays at the 32 bytes that a track's offset counts on.
    Put32(b.anik, AddBlock(b.intp, easing));
    Put32(b.anik, AddBlock(b.anip, value));
    Pad(b.anik, 12);
    ++b.anikCount;
  } else if (op == "scene") {
    Need(w, 3);
    b.lastScene = b.scdl.size() + 4;
    Put32(b.scdl, b.strings.Add(w[1]));
    Put32(b.scdl, 0);
    // Scenes repeat the pattern of animations: 16-byte tracks, each pointing to its first 32-byte
    // key, with counts raised in place.
    Put32(b.scdl, b.scdoCount * 16);
    Put32(b.scdl, Number(w[2]));
    ++b.scdlCount;
  } else if (op == "strack") {
    Need(w, 2);
    Raise(b.scdl, b.lastScene);
    b.lastSceneTrack = b.scdo.size() + 4;
    Put32(b.scdo, b.strings.Add(w[1]));
    Put32(b.scdo, 0);
    Put32(b.scdo, b.scdkCount * 32);
    Pad(b.scdo, 4);
    ++b.scdoCount;
  } else if (op == "skey") {
    Need(w, 7);
    Raise(b.scdo, b.lastSceneTrack);
    // TARGET and REVERSE go to the parameter pool as an 8-byte block. The record itself keeps
    // FIRST, KIND, MODE, the block's offset and then COUNT.
    Bytes params;
    Put32(params, Number(w[5]));
    Put32(params, Number(w[6]));
    Put32(b.scdk, b.strings.Add(""));
    Put32(b.scdk, Number(w[1]));
    Put32(b.scdk, Number(w[3]));
    Put32(b.scdk, Number(w[4]));
    Put32(b.scdk, AddBlock(b.scdp, params));
    Put32(b.scdk, Number(w[2]));
    Pad(b.scdk, 8);
    ++b.scdkCount;
  } else if (op == "chunk") {
    Need(w, 2);
    // Chunk has room for four tag bytes and would drop the rest.
    if (w[1].size() > 4) throw Error{"a tag has at most four letters: " + w[1]};
    b.extra.emplace_back(w[1], Fields(b, w, 2, w.size()));
  } else {
    throw Error{"unknown statement: " + op};
  }
}

// Writes a 16-byte header and then the data. The header holds the tag filled up with zeros, the
// size, the record count and a zero word. The size includes the padding but not the header, so 6
// bytes of data are written as 8 with size 8.
void Chunk(Bytes& out, const std::string& tag, const Bytes& data, std::uint32_t count) {
  char t[4] = {0, 0, 0, 0};
  std::memcpy(t, tag.data(), tag.size() < 4 ? tag.size() : 4);
  for (char c : t) out.push_back(static_cast<std::uint8_t>(c));
  Bytes padded = data;
  while (padded.size() % 4) padded.push_back(0);
  Put32(out, static_cast<std::uint32_t>(padded.size()));
  Put32(out, count);
  Put32(out, 0);
  out.insert(out.end(), padded.begin(), padded.end());
}

std::string Narrow(const EzMenu::DynamicUI::MenuLayoutString& s) {
  std::string out;
  for (std::uint32_t i = 0; i < s.GetLength(); ++i) {
    const tl_wchar c = s.GetUnit(i);
    out += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return out;
}

}  // namespace

MenuLayoutResult WriteMenuLayout(const std::string& description) {
  MenuLayoutResult result;
  Builder b;
  std::istringstream in(description);
  std::string line;
  int number = 0;
  try {
    while (std::getline(in, line)) {
      ++number;
      // Cuts at the first '#' wherever it stands, even inside a str: field, so no text can contain
      // one.
      const std::size_t hash = line.find('#');
      if (hash != std::string::npos) line.erase(hash);
      std::istringstream words(line);
      std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
      // Blank and comment-only lines are skipped but still counted, so an error names the line as
      // an editor shows it.
      if (!w.empty()) Statement(b, w);
    }
  } catch (const Error& e) {
    result.error = "line " + std::to_string(number) + ": " + e.text;
    return result;
  }
  // Reached only when every statement was accepted, so a failed result holds no bytes.
  Bytes& out = result.bytes;
  Chunk(out, "DRB", Bytes(), 0);
  for (const auto& [tag, data] : b.extra) Chunk(out, tag, data, 0);
  Chunk(out, "STR", b.strings.GetBytes(), 0);
  Chunk(out, "TEXI", b.texi, b.texiCount);
  Chunk(out, "SHPR", b.shpr, 0);
  Chunk(out, "SHAP", b.shap, b.shapCount);
  Chunk(out, "CTPR", b.ctpr, 0);
  Chunk(out, "CTRL", b.ctrl, b.ctrlCount);
  Chunk(out, "DLGO", b.dlgo, b.dlgoCount);
  Chunk(out, "DLG", b.dlg, b.dlgCount);
  Chunk(out, "INTP", b.intp, 0);
  Chunk(out, "ANIP", b.anip, 0);
  Chunk(out, "ANIK", b.anik, b.anikCount);
  Chunk(out, "ANIO", b.anio, b.anioCount);
  Chunk(out, "ANIM", b.anim, b.animCount);
  Chunk(out, "SCDP", b.scdp, 0);
  Chunk(out, "SCDK", b.scdk, b.scdkCount);
  Chunk(out, "SCDO", b.scdo, b.scdoCount);
  Chunk(out, "SCDL", b.scdl, b.scdlCount);
  Chunk(out, "END", Bytes(), 0);
  result.ok = true;
  return result;
}

std::string DumpMenuLayout(const std::vector<std::uint8_t>& bytes) {
  using EzMenu::DynamicUI::MenuLayoutChunk;
  // Parse takes a writable block and the walk changes it, so it works on a copy. The copy is
  // declared before data because the views read from it until the listing is done.
  Bytes copy = bytes;
  EzMenu::DynamicUI::MenuLayoutData data;
  if (!data.Parse(copy.data(), static_cast<tl_uint32>(copy.size()))) return "refused\n";
  std::ostringstream out;
  out << "textures " << data.GetTextureCount() << "\n";
  for (tl_uint32 i = 0; i < data.GetTextureCount(); ++i)
    out << "  texture " << i << " " << Narrow(data.GetString(data.GetTexture(i).U32(0))) << "\n";
  out << "dialogs " << data.GetDialogCount() << "\n";
  for (tl_uint32 i = 0; i < data.GetDialogCount(); ++i) {
    const EzMenu::DynamicUI::MenuLayoutView d = data.GetDialog(i);
    // The word at 4 is the byte offset that Statement stored for the shape. The other numbers here
    // are likewise byte positions in the dialog record: 32 for the object count, 36 for the first
    // object and 40 to 46 for the rectangle.
    const EzMenu::DynamicUI::MenuLayoutView shape = data.Resolve(MenuLayoutChunk::kShap, d.U32(4));
    out << "  dialog " << i << " " << Narrow(data.GetString(d.U32(0))) << " shape "
        << Narrow(data.GetString(shape.U32(0))) << " rect " << d.I16(40) << " " << d.I16(42) << " " << d.I16(44)
        << " " << d.I16(46) << " objects " << d.U32(32) << "\n";
    for (tl_uint32 j = 0; j < d.U32(32); ++j) {
      // Steps through the dialog's objects, which lie one after another at 32 bytes each.
      const EzMenu::DynamicUI::MenuLayoutView o = data.Resolve(MenuLayoutChunk::kDlgo, d.U32(36) + j * 32);
      const EzMenu::DynamicUI::MenuLayoutView s = data.Resolve(MenuLayoutChunk::kShap, o.U32(4));
      const EzMenu::DynamicUI::MenuLayoutView c = data.Resolve(MenuLayoutChunk::kCtrl, o.U32(8));
      out << "    object " << Narrow(data.GetString(o.U32(0))) << " shape " << Narrow(data.GetString(s.U32(0)))
          << " class " << Narrow(data.GetString(c.U32(0)));
      if (o.I32(16) != 0) out << " tag " << o.I32(16);
      out << "\n";
    }
  }
  out << "animations " << data.GetAnimationCount() << " stride " << data.GetAnimationStride() << "\n";
  for (tl_uint32 i = 0; i < data.GetAnimationCount(); ++i) {
    const EzMenu::DynamicUI::MenuLayoutView a = data.GetAnimation(i);
    out << "  animation " << Narrow(data.GetString(a.U32(0))) << " tracks " << a.U32(4) << " length " << a.U32(12)
        << "\n";
  }
  out << "scenes " << data.GetSceneCount() << "\n";
  for (tl_uint32 i = 0; i < data.GetSceneCount(); ++i) {
    const EzMenu::DynamicUI::MenuLayoutView s = data.GetScene(i);
    out << "  scene " << Narrow(data.GetString(s.U32(0))) << " tracks " << s.U32(4) << " length " << s.U32(12)
        << "\n";
  }
  return out.str();
}

// Returns 0 on success, 1 when reading, writing or parsing fails and 2 for wrong usage. The input
// is opened before the command word is checked, so an unreadable file is reported first.
int RunMenuLayout(int argc, char** argv) {
  const std::string usage = "usage: menulayout write IN.txt OUT.drb | menulayout dump IN.drb\n";
  if (argc < 3) {
    std::fputs(usage.c_str(), stderr);
    return 2;
  }
  const std::string command = argv[1];
  // Binary mode serves both commands: a layout to dump is raw bytes that must arrive unchanged.
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "menulayout: cannot read %s\n", argv[2]);
    return 1;
  }
  const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (command == "write" && argc == 4) {
    const MenuLayoutResult result = WriteMenuLayout(content);
    if (!result.ok) {
      std::fprintf(stderr, "menulayout: %s: %s\n", argv[2], result.error.c_str());
      return 1;
    }
    // Written beside the target and renamed over it: never a half-written layout.
    const std::string temporary = std::string(argv[3]) + ".part";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(result.bytes.data()), static_cast<std::streamsize>(result.bytes.size()));
      // Closed before the test because buffered data may fail only when it is flushed. The
      // stream's state then covers the open, the write and the close together.
      out.close();
      if (!out) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "menulayout: cannot write %s\n", argv[3]);
        return 1;
      }
    }
    // The temporary file differs only by its suffix and so lies in the same directory, which keeps
    // the rename within one file system. If it fails, the temporary file is removed.
    if (std::rename(temporary.c_str(), argv[3]) != 0) {
      std::remove(temporary.c_str());
      std::fprintf(stderr, "menulayout: cannot write %s\n", argv[3]);
      return 1;
    }
    return 0;
  }
  if (command == "dump" && argc == 3) {
    const std::string listing = DumpMenuLayout(Bytes(content.begin(), content.end()));
    std::fputs(listing.c_str(), stdout);
    // Relies on the exact text that DumpMenuLayout returns for a refused block, so the two must
    // change together.
    return listing == "refused\n" ? 1 : 0;
  }
  std::fputs(usage.c_str(), stderr);
  return 2;
}

}  // namespace gwtools
