/*
 * Assembles a line-based text description of state machines into a binary image. AssembleVaRerez
 * feeds each line to Parser, which fills a Project whose maps, states and transitions refer to
 * each other by label; Writer then gives them records, resolves the labels and encodes the
 * expressions. Labels are resolved after the whole text is read, so a line may name something
 * declared further down. The byte order of immediates is settled between the two phases, and
 * expressions therefore stay as Items until Code emits them. Parser::Fail and Writer throw
 * VaRerezAssemblyError with the line at fault.
 */
#include "tools/varerezasm/VaRerezAssembler.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

#include "ApplicationLibrary/VaRerez/VaRerezBytecode.h"
#include "ClassLibrary/Core/Text/TLTextCodecs.h"
#include "tools/lightimage/LightImageWriter.h"

namespace gwtools {

namespace {

using W = LightImageWriter;

// One piece of an expression, emitted once the byte order of immediates is known.
struct Item {
  // kByte is emitted as it stands and covers opcodes, small integers and raw bytes. The other
  // kinds are emitted as an opcode followed by their value, held in `number`, `integer` or `text`.
  enum Kind { kByte, kFloat, kDouble, kInt, kString };
  explicit Item(Kind k, std::uint8_t b = 0) : kind(k), byte(b) {}
  Kind kind;
  std::uint8_t byte;
  double number = 0;
  std::int32_t integer = 0;
  std::u16string text;
};

// Items stand in the order they were written; Code turns them into bytes one after the other,
// without reordering operators and operands.
struct Expression {
  std::vector<Item> items;
  bool raw = false;  // no end byte added
};

// Kind and id go to the file as given. Each argument is an expression with bytecode of its own.
struct Event {
  std::int32_t kind = 0;
  std::int32_t id = 0;
  std::vector<Expression> args;
};

// Labels stay text until Writer looks them up. The line numbers are kept because an unknown label
// is noticed only after parsing, when the parser's current line no longer helps.
struct Transition {
  std::string label;
  std::string target;  // empty: none
  Expression condition;
  std::vector<Event> pass;
  std::vector<std::pair<std::string, int>> subs;  // label and line
  int line = 0;
};

// Belongs to the map whose index list names it. The `gos` labels refer to transitions, not to
// states.
struct State {
  std::string label;
  std::int32_t id = 0;
  std::vector<std::pair<std::string, int>> gos;  // label and line
  std::vector<Event> entry, exit, during;
  int line = 0;
};

// `states` holds indices into Project::states rather than pointers, because that vector
// reallocates while lines are parsed. Writer tests initialGiven, not whether `initial` is empty,
// to choose between the named state and the default.
struct Map {
  std::int32_t id = 0;
  std::string initial;  // empty: the first state; "none": none
  bool initialGiven = false;
  std::vector<std::size_t> states;
  int line = 0;
};

// States and transitions of all maps share one list each. That makes their labels common to the
// project: two maps cannot both have a state labelled "idle".
struct Project {
  std::u16string name;
  std::uint8_t key[16] = {};
  bool flagGiven = false;
  std::int32_t flag = 1;
  bool foreignImmediates = false;
  bool foreignContainer = false;
  std::uint32_t version = 1, minReader = 1, revision = 1;
  std::vector<Map> maps;
  std::vector<State> states;
  std::vector<Transition> transitions;
};

// Built once, on first use. ParseItem looks words up exactly as written, so these names are
// case-sensitive, unlike directives and event kinds.
const std::map<std::string, std::uint8_t>& OpcodeNames() {
  using namespace VaRerez;
  static const std::map<std::string, std::uint8_t> names = [] {
    std::map<std::string, std::uint8_t> n = {
        {"reg", kVaRerezOpReg},        {"+", kVaRerezOpPlus},
        {"neg", kVaRerezOpNegate},     {"-", kVaRerezOpMinus},
        {"*", kVaRerezOpTimes},        {"/", kVaRerezOpDivide},
        {"<", kVaRerezOpLess},         {">", kVaRerezOpGreater},
        {"<=", kVaRerezOpLessEqual},   {">=", kVaRerezOpGreaterEqual},
        {"==", kVaRerezOpEqual},       {"!=", kVaRerezOpNotEqual},
        {"abs", kVaRerezOpAbs},        {"&&", kVaRerezOpAnd},
        {"||", kVaRerezOpOr},          {"!", kVaRerezOpNot},
        {"<0", kVaRerezOpNegative},    {">0", kVaRerezOpPositive},
        {"<=0", kVaRerezOpNotPositive}, {">=0", kVaRerezOpNotNegative},
        {"==0", kVaRerezOpZero},       {"!=0", kVaRerezOpNonZero},
        {"nop", kVaRerezOpNop},        {"format2", kVaRerezOpFormat2},
        {"format3", kVaRerezOpFormat3}, {"nop2", kVaRerezOpNop2},
        {"fail_if_false", kVaRerezOpFailIfFalse}, {"arg", kVaRerezOpArg},
        {"result", kVaRerezOpResult},  {"invalid", kVaRerezOpInvalid},
    };
    // Relies on the eight opcodes of each family having consecutive values, so that env3 is
    // kVaRerezOpEnv0 + 3.
    for (int i = 0; i < 8; ++i) {
      n["env" + std::to_string(i)] = static_cast<std::uint8_t>(kVaRerezOpEnv0 + i);
      n["push_cache" + std::to_string(i)] = static_cast<std::uint8_t>(kVaRerezOpPushCache0 + i);
      n["pop_cache" + std::to_string(i)] = static_cast<std::uint8_t>(kVaRerezOpPopCache0 + i);
    }
    return n;
  }();
  return names;
}

// Keys are in lower case because ParseEvent lowers the word before looking it up. Kinds not listed
// can still be given as a number.
const std::map<std::string, std::int32_t>& EventKinds() {
  static const std::map<std::string, std::int32_t> kinds = {
      {"external", 1}, {"spawnchild", 2}, {"killchild", 3}, {"registerset", 4},
      {"conditionalexternal", 5}, {"call", 6}, {"setresult", 7},
  };
  return kinds;
}

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes of UTF-8 text can give where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// `quoted` keeps a string such as "," or "raw" from being read as syntax inside an expression.
struct Token {
  std::string text;
  bool quoted = false;
};

// Takes the text a line at a time and writes straight into the Project. What a line such as `go`
// or `when` applies to depends on the lines before it, so lines must arrive in file order.
class Parser {
 public:
  explicit Parser(Project* project) : p_(*project) {}

  void Line(int number, const std::string& line) {
    // Set before anything else, since Fail reports this number.
    line_ = number;
    std::vector<Token> t = Tokenise(line);
    if (t.empty()) return;
    const std::string word = Lower(t[0].text);
    if (word == "project") {
      Need(t, 2);
      p_.name = Utf16(t[1].text);
    } else if (word == "key") {
      Need(t, 2);
      Key(t[1].text);
    } else if (word == "immediates") {
      Need(t, 2);
      p_.foreignImmediates = Order(t[1].text);
      // The flag follows the byte order, 0 for foreign and 1 for native, unless a `flag` line came
      // first. A `flag` line that comes later simply overwrites the derived value.
      if (!p_.flagGiven) p_.flag = p_.foreignImmediates ? 0 : 1;
    } else if (word == "flag") {
      Need(t, 2);
      p_.flag = static_cast<std::int32_t>(Integer(t[1].text));
      p_.flagGiven = true;
    } else if (word == "container") {
      Need(t, 2);
      p_.foreignContainer = Order(t[1].text);
    } else if (word == "version") {
      Need(t, 3);
      p_.version = static_cast<std::uint32_t>(Integer(t[1].text));
      p_.minReader = static_cast<std::uint32_t>(Integer(t[2].text));
    } else if (word == "revision") {
      Need(t, 2);
      p_.revision = static_cast<std::uint32_t>(Integer(t[1].text));
    } else if (word == "map") {
      Need(t, 2);
      Map m;
      m.id = static_cast<std::int32_t>(Integer(t[1].text));
      m.line = line_;
      p_.maps.push_back(m);
      // Leaves any open state or transition, so a `go` or `when` right after `map` is refused
      // instead of being added to the previous map's last entry.
      current_ = kNone;
    } else if (word == "initial") {
      Need(t, 2);
      // Only the label is stored. It may name a state that follows, and it applies to the latest
      // map even after that map's states have begun.
      CurrentMap().initial = t[1].text;
      CurrentMap().initialGiven = true;
    } else if (word == "state") {
      if (t.size() < 2 || t.size() > 3) Fail("state <label> [<id>]");
      Map& m = CurrentMap();
      State s;
      s.label = t[1].text;
      // Without an explicit id a state gets its position in its map: the third state gets 2. Ids
      // are not compared with each other, so an explicit one may equal a derived one.
      s.id = t.size() == 3 ? static_cast<std::int32_t>(Integer(t[2].text)) : static_cast<std::int32_t>(m.states.size());
      s.line = line_;
      // The index is taken before the push below, so it is the place the new state will occupy.
      m.states.push_back(p_.states.size());
      p_.states.push_back(s);
      current_ = kState;
    } else if (word == "go") {
      Need(t, 2);
      CurrentState().gos.emplace_back(t[1].text, line_);
    } else if (word == "entry" || word == "exit" || word == "while") {
      State& s = CurrentState();
      Event e = ParseEvent(t, 1);
      (word == "entry" ? s.entry : word == "exit" ? s.exit : s.during).push_back(e);
    } else if (word == "transition") {
      Need(t, 3);
      // Called for its check alone: a transition needs a map before it, but is not tied to that
      // map.
      CurrentMap();
      Transition tr;
      tr.label = t[1].text;
      tr.target = Lower(t[2].text) == "none" ? "" : t[2].text;
      // The condition until a `when` line replaces it. 0x41 is the one-byte form of the integer 1
      // (1 + 64, see ParseItem), so such a transition tests the constant 1.
      tr.condition.items.push_back(Item{Item::kByte, 0x41});
      tr.line = line_;
      p_.transitions.push_back(tr);
      current_ = kTransition;
    } else if (word == "when") {
      if (t.size() < 2) Fail("when <expression>");
      size_t at = 1;
      CurrentTransition().condition = ParseExpression(t, &at);
      // ParseExpression stops at a comma, so text after one would otherwise be dropped silently.
      if (at != t.size()) Fail("unexpected '" + t[at].text + "' after the condition");
    } else if (word == "pass") {
      CurrentTransition().pass.push_back(ParseEvent(t, 1));
    } else if (word == "sub") {
      Need(t, 2);
      CurrentTransition().subs.emplace_back(t[1].text, line_);
    } else {
      Fail("unknown directive '" + t[0].text + "'");
    }
  }

  [[noreturn]] void Fail(const std::string& what) const { throw VaRerezAssemblyError(line_, what); }

 private:
  // Kind of the entry that later lines add to. The entry itself is the last element of the
  // Project's list, so no pointer into a growing vector is held.
  enum Current { kNone, kState, kTransition };

  // `n` counts the directive word itself, hence n - 1 in the message.
  void Need(const std::vector<Token>& t, size_t n) const {
    if (t.size() != n) Fail("'" + t[0].text + "' takes " + std::to_string(n - 1) + " operand(s)");
  }
  Map& CurrentMap() {
    if (p_.maps.empty()) Fail("no map yet");
    return p_.maps.back();
  }
  State& CurrentState() {
    if (current_ != kState) Fail("not inside a state");
    return p_.states.back();
  }
  Transition& CurrentTransition() {
    if (current_ != kTransition) Fail("not inside a transition");
    return p_.transitions.back();
  }

  bool Order(const std::string& s) const {
    const std::string l = Lower(s);
    if (l == "native") return false;
    if (l == "foreign") return true;
    Fail("byte order is native or foreign, not '" + s + "'");
  }

  // Splits at blanks, with '#' starting a comment outside quotes. Commas and colons get no
  // treatment of their own here, so they must be set apart by blanks: `1 , 2` gives three tokens,
  // `1,2` gives one.
  std::vector<Token> Tokenise(const std::string& line) const {
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
      const char c = line[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
      } else if (c == '#') {
        break;
      } else if (c == '"') {
        Token t;
        t.quoted = true;
        ++i;
        while (true) {
          if (i >= line.size()) Fail("unterminated string");
          const char d = line[i++];
          if (d == '"') break;
          if (d != '\\') {
            t.text.push_back(d);
            continue;
          }
          if (i >= line.size()) Fail("unterminated string");
          const char e = line[i++];
          if (e == 'n') {
            t.text.push_back('\n');
          } else if (e == 'u') {
            if (i + 4 > line.size()) Fail("\\u takes four hex digits");
            const unsigned long unit = std::strtoul(line.substr(i, 4).c_str(), nullptr, 16);
            i += 4;
            // Kept as a marker and turned into the unit when the text becomes UTF-16.
            t.text.push_back('\x01');
            t.text += std::to_string(unit);
            t.text.push_back('\x02');
          } else {
            // Any other escaped character stands for itself, which is how a quote or a backslash
            // gets into a string.
            t.text.push_back(e);
          }
        }
        out.push_back(t);
      } else {
        Token t;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') {
          t.text.push_back(line[i++]);
        }
        out.push_back(t);
      }
    }
    return out;
  }

  // Alternates between marked units, copied as numbers, and runs of plain text, decoded from
  // UTF-8. Each run is checked before it is decoded, so malformed bytes stop the assembly with the
  // line number.
  std::u16string Utf16(const std::string& text) const {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
      if (text[i] == '\x01') {
        const size_t end = text.find('\x02', i);
        out.push_back(static_cast<char16_t>(std::stoul(text.substr(i + 1, end - i - 1))));
        i = end + 1;
        continue;
      }
      size_t run = i;
      while (run < text.size() && text[run] != '\x01') ++run;
      if (!TLUtf8IsDecodable(text.data() + i, run - i)) Fail("text is not UTF-8");
      // A UTF-8 sequence never yields more UTF-16 units than it has bytes, so the run's length is
      // room enough, with one unit to spare.
      std::vector<tl_wchar> units(run - i + 1);
      tl_size length = run - i;
      const tl_size n = TLUtf8Decode(units.data(), units.size(), text.data() + i, &length);
      out.append(units.data(), n);
      i = run;
    }
    return out;
  }

  // Base 0 accepts decimal, 0x-hex and octal with a leading 0, so 010 is 8. The result has 64 bits
  // and the directives narrow it to 32, which lets an id be written as 0xFFFFFFFF and stored as
  // -1.
  std::int64_t Integer(const std::string& s) const {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 0);
    if (s.empty() || *end != '\0' || errno != 0) Fail("'" + s + "' is not an integer");
    return v;
  }

  // Decides between integer and real without failing: "12" and "0xff" pass, while "1.5" and "1e3"
  // stop the scan early and are left to Real. Overflow is not tested here; Integer reports it.
  bool IsInteger(const std::string& s) const {
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtoll(s.c_str(), &end, 0);
    return *end == '\0' && (std::isdigit(static_cast<unsigned char>(s.back())) || s.find("0x") != std::string::npos);
  }

  double Real(const std::string& s) const {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0') Fail("'" + s + "' is not a number");
    return v;
  }

  // Digit pairs are taken from left to right, the first pair giving key[0].
  void Key(const std::string& hex) {
    if (hex.size() != 32) Fail("the key takes 32 hex digits");
    for (int i = 0; i < 16; ++i) p_.key[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
  }

  // Reads a kind, an optional id and, after ':', arguments separated by ','. For `entry external 7
  // : 1 , 2.5` the result is kind 1, id 7 and two arguments, the byte 0x41 and a float. `at` is
  // the index of the kind, which is 1 for all callers because token 0 is the directive.
  Event ParseEvent(const std::vector<Token>& t, size_t at) {
    if (at >= t.size()) Fail("an event needs a kind");
    Event e;
    const auto kind = EventKinds().find(Lower(t[at].text));
    if (kind != EventKinds().end()) {
      e.kind = kind->second;
    } else if (IsInteger(t[at].text)) {
      e.kind = static_cast<std::int32_t>(Integer(t[at].text));
    } else {
      Fail("unknown event kind '" + t[at].text + "'");
    }
    ++at;
    // A token other than ':' here must be the id; without one the id stays 0.
    if (at < t.size() && t[at].text != ":") e.id = static_cast<std::int32_t>(Integer(t[at++].text));
    if (at == t.size()) return e;
    if (t[at].text != ":") Fail("expected ':' before the arguments");
    ++at;
    while (true) {
      // Advances `at` to the ',' or to the end. A ':' or ',' with nothing after it fails as an
      // empty expression.
      e.args.push_back(ParseExpression(t, &at));
      if (at == t.size()) break;
      if (t[at].text != ",") Fail("expected ',' between arguments");
      ++at;
    }
    return e;
  }

  // Tokens up to a ',' or the line's end.
  Expression ParseExpression(const std::vector<Token>& t, size_t* at) {
    Expression x;
    if (*at < t.size() && !t[*at].quoted && Lower(t[*at].text) == "raw") {
      // The bytes that follow become the complete code, and Code appends no end byte. Unlike a
      // normal expression, a raw one may be empty.
      x.raw = true;
      ++*at;
      while (*at < t.size() && t[*at].text != ",") {
        const std::string& h = t[(*at)++].text;
        if (h.size() != 2 || !std::isxdigit(static_cast<unsigned char>(h[0])) ||
            !std::isxdigit(static_cast<unsigned char>(h[1]))) {
          Fail("raw bytes are two hex digits each, not '" + h + "'");
        }
        x.items.push_back(Item{Item::kByte, static_cast<std::uint8_t>(std::stoul(h, nullptr, 16))});
      }
      return x;
    }
    // A quoted comma is a string operand; only a bare one ends the expression.
    while (*at < t.size() && (t[*at].quoted || t[*at].text != ",")) {
      const Token& tok = t[(*at)++];
      x.items.push_back(ParseItem(tok));
    }
    if (x.items.empty()) Fail("empty expression");
    return x;
  }

  // The order of the tests matters: opcode names come first, so "-" and "<0" are never tried as
  // numbers, and integers come before reals, since Real would accept "5" as well.
  Item ParseItem(const Token& tok) const {
    const std::string& s = tok.text;
    if (tok.quoted) {
      Item i{Item::kString};
      i.text = Utf16(s);
      // Code marks the end of a string with a zero unit, so one inside the text would cut it
      // short.
      if (i.text.find(u'\0') != std::u16string::npos) Fail("a string may not hold a zero unit");
      return i;
    }
    const auto name = OpcodeNames().find(s);
    if (name != OpcodeNames().end()) return Item{Item::kByte, name->second};
    if (s.size() == 3 && s[0] == '$') return Item{Item::kByte, static_cast<std::uint8_t>(std::stoul(s.substr(1), nullptr, 16))};
    if (s.rfind("i32:", 0) == 0) {
      // Forces the opcode form even for a small value: `i32:5` is an item of kind kInt, while a
      // plain 5 becomes the single byte 69.
      Item i{Item::kInt};
      i.integer = static_cast<std::int32_t>(Integer(s.substr(4)));
      return i;
    }
    if (s.rfind("f32:", 0) == 0 || s.rfind("f64:", 0) == 0) {
      Item i{s[1] == '3' ? Item::kFloat : Item::kDouble};
      i.number = Real(s.substr(4));
      return i;
    }
    if (IsInteger(s)) {
      const std::int64_t v = Integer(s);
      // Small integers take one byte, the value plus 64: -64 gives 0, 0 gives 64 and 63 gives 127.
      // From 64 upwards, or below -64, the value needs the int opcode and four bytes.
      if (v >= -64 && v <= 63) return Item{Item::kByte, static_cast<std::uint8_t>(v + 64)};
      if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
        Fail("'" + s + "' does not fit 32 bits");
      }
      Item i{Item::kInt};
      i.integer = static_cast<std::int32_t>(v);
      return i;
    }
    // A plain real is single precision; a double has to be asked for with `f64:`.
    Item i{Item::kFloat};
    i.number = Real(s);
    return i;
  }

  Project& p_;
  int line_ = 0;
  Current current_ = kNone;
};

// Emits the low `width` bytes of `v`. With width 4, 0x12345678 gives 78 56 34 12, or 12 34 56 78
// when bigEndian is set.
void EmitValue(std::vector<std::uint8_t>& out, std::uint64_t v, int width, bool bigEndian) {
  for (int i = 0; i < width; ++i) {
    const int shift = 8 * (bigEndian ? width - 1 - i : i);
    out.push_back(static_cast<std::uint8_t>(v >> shift));
  }
}

// Foreign order means big-endian here, and it affects the immediates alone, not the opcodes. In
// native order `1 300 +` becomes 0x41, the int opcode, 2C 01 00 00, the plus opcode and the end
// opcode.
std::vector<std::uint8_t> Code(const Expression& x, bool foreign) {
  std::vector<std::uint8_t> out;
  for (const Item& i : x.items) {
    switch (i.kind) {
      case Item::kByte:
        out.push_back(i.byte);
        break;
      case Item::kInt:
        out.push_back(VaRerez::kVaRerezOpInt);
        EmitValue(out, static_cast<std::uint32_t>(i.integer), 4, foreign);
        break;
      case Item::kFloat: {
        // Narrowed to float first, so that the four bytes copied are the single-precision pattern
        // and not half of a double.
        const float f = static_cast<float>(i.number);
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        out.push_back(VaRerez::kVaRerezOpFloat);
        EmitValue(out, bits, 4, foreign);
        break;
      }
      case Item::kDouble: {
        std::uint64_t bits;
        std::memcpy(&bits, &i.number, 8);
        out.push_back(VaRerez::kVaRerezOpDouble);
        EmitValue(out, bits, 8, foreign);
        break;
      }
      case Item::kString:
        out.push_back(VaRerez::kVaRerezOpString);
        for (char16_t unit : i.text) EmitValue(out, unit, 2, foreign);
        EmitValue(out, 0, 2, foreign);
        break;
    }
  }
  if (!x.raw) out.push_back(VaRerez::kVaRerezOpEnd);
  return out;
}

// Writes the records: maps, states and transitions in declaration order; each event
// list and each argument list consecutive.
class Writer {
 public:
  // The numbers are record sizes and must cover the offsets set in Write and Events: a state's
  // last pointer and count start at 28 and end at 36. The Project is held by reference and must
  // outlive the Writer.
  Writer(const Project& p, bool foreignImmediates) : p_(p), foreign_(foreignImmediates) {
    project_ = w_.AddType(44);
    map_ = w_.AddType(16);
    state_ = w_.AddType(36);
    transition_ = w_.AddType(28);
    event_ = w_.AddType(16);
    expression_ = w_.AddType(8);
    w_.GetHeader().revision = p.revision;
    w_.GetHeader().dataVersion = p.version;
    w_.GetHeader().minReaderVersion = p.minReader;
  }

  // Adds the records of maps, states and transitions first and fills them afterwards, because
  // states and transitions refer to each other and a pointer needs an existing record as its
  // target. It adds records to w_ and entries to the index maps, so it is meant to run once per
  // Writer.
  VaRerezAssembly Write(bool foreignContainer) {
    const W::Record root = w_.AddRecord(project_);
    std::vector<W::Record> maps, states, transitions;
    for (size_t i = 0; i < p_.maps.size(); ++i) maps.push_back(w_.AddRecord(map_));
    for (const Map& m : p_.maps) {
      for (size_t s : m.states) {
        stateIndex_[p_.states[s].label] = static_cast<std::uint32_t>(states.size());
        // A new label makes the index one larger than the number of states added so far. A
        // repeated one overwrites its entry, the sizes differ, and the second state's line is
        // reported.
        if (stateIndex_.size() != states.size() + 1) throw VaRerezAssemblyError(p_.states[s].line, "state label used twice");
        states.push_back(w_.AddRecord(state_));
      }
    }
    for (const Transition& t : p_.transitions) {
      if (!transitionIndex_.emplace(t.label, static_cast<std::uint32_t>(transitions.size())).second) {
        throw VaRerezAssemblyError(t.line, "transition label used twice");
      }
      transitions.push_back(w_.AddRecord(transition_));
    }

    w_.SetU32(root, 0, static_cast<std::uint32_t>(p_.flag));
    for (int i = 0; i < 16; ++i) w_.SetU8(root, 4 + i, p_.key[i]);
    w_.SetPointer(root, 20, maps.empty() ? W::None() : W::RecordTarget(maps[0]));
    w_.SetU32(root, 24, static_cast<std::uint32_t>(maps.size()));
    w_.SetPointer(root, 28, w_.Values16(std::vector<std::uint16_t>(p_.name.begin(), p_.name.end())));
    w_.SetU32(root, 32, static_cast<std::uint32_t>(p_.name.size()));

    // A map stores just its first state and a count, so this running sum finds where its states
    // begin. With maps of 2, 0 and 3 states it is 0, 2 and 2; the empty map gets no pointer and
    // does not move it.
    std::uint32_t firstState = 0;
    for (size_t i = 0; i < p_.maps.size(); ++i) {
      const Map& m = p_.maps[i];
      w_.SetU32(maps[i], 0, static_cast<std::uint32_t>(m.id));
      w_.SetPointer(maps[i], 4, m.states.empty() ? W::None() : W::RecordTarget(states[firstState]));
      w_.SetU32(maps[i], 8, static_cast<std::uint32_t>(m.states.size()));
      W::Target initial = m.states.empty() ? W::None() : W::RecordTarget(states[firstState]);
      // Replaces the default, the map's first state, when an `initial` line was given. The label
      // is looked up among the states of all maps.
      if (m.initialGiven) initial = Lower(m.initial) == "none" ? W::None() : StateTarget(m.initial, m.line, states);
      w_.SetPointer(maps[i], 12, initial);
      firstState += static_cast<std::uint32_t>(m.states.size());
    }
    for (const Map& m : p_.maps) {
      for (size_t si : m.states) {
        const State& s = p_.states[si];
        const W::Record r = states[stateIndex_[s.label]];
        w_.SetU32(r, 0, static_cast<std::uint32_t>(s.id));
        std::vector<W::Target> list;
        for (const auto& [label, line] : s.gos) list.push_back(TransitionTarget(label, line, transitions));
        w_.SetPointer(r, 4, w_.PointerList(list));
        w_.SetU32(r, 8, static_cast<std::uint32_t>(list.size()));
        // Each call fills two fields, the pointer at the given offset and the count four bytes
        // later, so the three lists take up bytes 12 to 35.
        Events(r, 12, s.entry);
        Events(r, 20, s.exit);
        Events(r, 28, s.during);
      }
    }
    for (size_t i = 0; i < p_.transitions.size(); ++i) {
      const Transition& t = p_.transitions[i];
      const W::Record r = transitions[i];
      // An empty target, written as `none`, gives no pointer; any other label must name a state.
      w_.SetPointer(r, 0, t.target.empty() ? W::None() : StateTarget(t.target, t.line, states));
      Events(r, 4, t.pass);
      std::vector<W::Target> subs;
      for (const auto& [label, line] : t.subs) subs.push_back(TransitionTarget(label, line, transitions));
      w_.SetPointer(r, 12, w_.PointerList(subs));
      w_.SetU32(r, 16, static_cast<std::uint32_t>(subs.size()));
      const std::vector<std::uint8_t> code = Code(t.condition, foreign_);
      w_.SetPointer(r, 20, w_.Bytes(code));
      w_.SetU32(r, 24, static_cast<std::uint32_t>(code.size()));
    }

    VaRerezAssembly out;
    // The container's byte order is chosen here, separately from foreign_, so an image can mix one
    // order outside with the other inside its bytecode.
    out.image = w_.Write(!foreignContainer);
    out.bodyStart = w_.BodyStart();
    for (const W::Record& m : maps) out.maps.push_back(w_.OffsetOf(W::RecordTarget(m)));
    // The offsets reported to the caller are keyed by label, which works because duplicate labels
    // were refused above.
    for (const auto& [label, index] : stateIndex_) out.states[label] = w_.OffsetOf(W::RecordTarget(states[index]));
    for (const auto& [label, index] : transitionIndex_) {
      out.transitions[label] = w_.OffsetOf(W::RecordTarget(transitions[index]));
    }
    DebugNames(out.debugInfo);
    return out;
  }

 private:
  // The project's debug names: each map named "map <id>", each state by its label (as
  // Latin-1 units), keyed by its index in the map.
  void DebugNames(VaRerezDebugSource& d) const {
    std::copy(std::begin(p_.key), std::end(p_.key), d.projectKey.begin());
    const auto add = [&](const std::string& text) {
      d.names.emplace_back(text.begin(), text.end());
      // The index has to fit 16 bits, so it stops at 65436. Names beyond that are still stored,
      // but they all get this same index.
      return static_cast<std::uint16_t>(d.names.size() - 1 < 65436 ? d.names.size() - 1 : 65436);
    };
    for (const Map& m : p_.maps) {
      VaRerezDebugSource::MapInfo info;
      info.map = {m.id, add("map " + std::to_string(m.id))};
      for (size_t i = 0; i < m.states.size(); ++i) {
        VaRerezDebugSource::StateInfo state;
        // The position in the map, not the state's id: a first state declared with id 10 has key
        // 0.
        state.key = static_cast<std::int32_t>(i);
        state.names.push_back(add(p_.states[m.states[i]].label));
        info.states.push_back(state);
      }
      d.maps.push_back(info);
    }
  }

  W::Target StateTarget(const std::string& label, int line, const std::vector<W::Record>& states) const {
    const auto it = stateIndex_.find(label);
    if (it == stateIndex_.end()) throw VaRerezAssemblyError(line, "no state '" + label + "'");
    return W::RecordTarget(states[it->second]);
  }
  W::Target TransitionTarget(const std::string& label, int line, const std::vector<W::Record>& transitions) const {
    const auto it = transitionIndex_.find(label);
    if (it == transitionIndex_.end()) throw VaRerezAssemblyError(line, "no transition '" + label + "'");
    return W::RecordTarget(transitions[it->second]);
  }

  // Adds the records of a whole event list before any argument record, because the owner stores
  // just the first event and a count. An empty list gives no pointer and a count of 0.
  void Events(W::Record owner, std::uint32_t field, const std::vector<Event>& events) {
    W::Target first = W::None();
    for (size_t i = 0; i < events.size(); ++i) {
      const Event& e = events[i];
      const W::Record r = w_.AddRecord(event_);
      if (i == 0) first = W::RecordTarget(r);
      w_.SetU32(r, 0, static_cast<std::uint32_t>(e.kind));
      w_.SetU32(r, 4, static_cast<std::uint32_t>(e.id));
      // Points into the Project's own vectors, which do not change during writing. The list is
      // emptied before Events returns, so one call's arguments cannot leak into the next.
      pendingArgs_.push_back({r, &e});
    }
    w_.SetPointer(owner, field, first);
    w_.SetU32(owner, field + 4, static_cast<std::uint32_t>(events.size()));
    // Argument lists are laid after all events of the list, each list consecutive.
    for (const auto& [r, e] : pendingArgs_) {
      W::Target args = W::None();
      for (size_t a = 0; a < e->args.size(); ++a) {
        const W::Record x = w_.AddRecord(expression_);
        if (a == 0) args = W::RecordTarget(x);
        const std::vector<std::uint8_t> code = Code(e->args[a], foreign_);
        w_.SetPointer(x, 0, w_.Bytes(code));
        w_.SetU32(x, 4, static_cast<std::uint32_t>(code.size()));
      }
      w_.SetPointer(r, 8, args);
      w_.SetU32(r, 12, static_cast<std::uint32_t>(e->args.size()));
    }
    pendingArgs_.clear();
  }

  const Project& p_;
  bool foreign_;
  W w_;
  std::uint32_t project_, map_, state_, transition_, event_, expression_;
  std::map<std::string, std::uint32_t> stateIndex_, transitionIndex_;
  std::vector<std::pair<W::Record, const Event*>> pendingArgs_;
};

}  // namespace

// The Project lives here, filled through Parser's reference and then read through Writer's.
VaRerezAssembly AssembleVaRerez(const std::string& text, const VaRerezAssembleOptions& options) {
  Project project;
  Parser parser(&project);
  int number = 0;
  size_t start = 0;
  // Using <= hands over the last line even without a newline at its end. Empty text gives one
  // empty line and so an image of an empty project.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    parser.Line(++number, text.substr(start, end - start));
    start = end + 1;
  }
  bool foreignImmediates = project.foreignImmediates;
  if (options.immediates != VaRerezAssembleOptions::kFromText) {
    foreignImmediates = options.immediates == VaRerezAssembleOptions::kForeign;
    // Repeats the rule of the `immediates` line, because the option may have reversed the order
    // the text asked for. It must come before Write, which stores the flag; an explicit `flag`
    // line still wins.
    if (!project.flagGiven) project.flag = foreignImmediates ? 0 : 1;
  }
  bool foreignContainer = project.foreignContainer;
  if (options.container != VaRerezAssembleOptions::kFromText) {
    foreignContainer = options.container == VaRerezAssembleOptions::kForeign;
  }
  Writer writer(project, foreignImmediates);
  return writer.Write(foreignContainer);
}

}  // namespace gwtools
