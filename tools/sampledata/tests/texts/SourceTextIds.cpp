#include "tools/sampledata/tests/texts/SourceTextIds.h"

#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace sample_text_coverage_test {

namespace {

enum class TokenKind { kIdent, kNumber, kPunct, kString };

struct Token {
  TokenKind kind;
  std::string text;
};

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The tokens of a source: comments dropped, string and character literals as one token,
// numbers with their suffixes, the two-character operators as one token.
std::vector<Token> Tokenise(const std::string& s) {
  static const char* const kPairs[] = {"->", "::", "==", "!=", "<=", ">=", "&&", "||", "<<", ">>",
                                       "+=", "-=", "*=", "/=", "|=", "&=", "++", "--", "%=", "^="};
  std::vector<Token> out;
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      while (i < n && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      const std::size_t end = s.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
    } else if (c == '#') {
      // A preprocessor line (its include names and macros are no text ids).
      while (i < n && s[i] != '\n') {
        if (s[i] == '\\' && i + 1 < n && s[i + 1] == '\n') ++i;
        ++i;
      }
    } else if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      while (j < n && s[j] != c) j += s[j] == '\\' ? 2 : 1;
      out.push_back({TokenKind::kString, ""});
      i = j + 1;
    } else if (IsIdentStart(c)) {
      std::size_t j = i;
      while (j < n && IsIdentPart(s[j])) ++j;
      // A prefixed literal (u"...", u8"...", R"(...)").
      if (j < n && (s[j] == '"' || s[j] == '\'') && j - i <= 2) {
        if (s.compare(i, j - i, "R") == 0 || s.compare(i, j - i, "uR") == 0) {
          const std::size_t open = s.find('(', j);
          const std::string close = ")" + s.substr(j + 1, open - j - 1) + "\"";
          const std::size_t end = s.find(close, open);
          i = end == std::string::npos ? n : end + close.size();
          out.push_back({TokenKind::kString, ""});
          continue;
        }
        i = j;
        continue;
      }
      out.push_back({TokenKind::kIdent, s.substr(i, j - i)});
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      std::size_t j = i;
      while (j < n && (IsIdentPart(s[j]) || s[j] == '.' || s[j] == '\'')) ++j;
      out.push_back({TokenKind::kNumber, s.substr(i, j - i)});
      i = j;
    } else {
      std::string p(1, c);
      for (const char* pair : kPairs) {
        if (i + 1 < n && s[i] == pair[0] && s[i + 1] == pair[1]) p = pair;
      }
      out.push_back({TokenKind::kPunct, p});
      i += p.size();
    }
  }
  return out;
}

// An integer literal's value (decimal or hexadecimal, suffixes dropped); false for a
// floating-point one.
bool IntegerValue(const std::string& text, long long* value) {
  std::string digits;
  for (char c : text) {
    if (c != '\'') digits += c;
  }
  if (digits.find('.') != std::string::npos) return false;
  const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  while (!digits.empty() && (digits.back() == 'u' || digits.back() == 'U' || digits.back() == 'l' ||
                             digits.back() == 'L')) {
    digits.pop_back();
  }
  if (!hex && digits.find_first_not_of("0123456789") != std::string::npos) return false;
  try {
    *value = static_cast<long long>(std::stoull(digits, nullptr, hex ? 16 : 10));
  } catch (...) {
    return false;
  }
  return true;
}

struct Range {
  std::size_t begin, end;  // token indices [begin, end)
};

bool IsPunct(const Token& t, const char* p) { return t.kind == TokenKind::kPunct && t.text == p; }

// A constant's name: kName (a variable or parameter of another file is not followed).
bool IsConstantName(const std::string& name) {
  return name.size() > 1 && name[0] == 'k' && std::isupper(static_cast<unsigned char>(name[1]));
}

// The index just past the bracket that closes the one at `open`.
std::size_t Closing(const std::vector<Token>& t, std::size_t open) {
  const std::string o = t[open].text;
  const std::string c = o == "(" ? ")" : o == "[" ? "]" : "}";
  int depth = 0;
  for (std::size_t i = open; i < t.size(); ++i) {
    if (IsPunct(t[i], o.c_str())) ++depth;
    if (IsPunct(t[i], c.c_str()) && --depth == 0) return i + 1;
  }
  return t.size();
}

bool IsOpen(const Token& t) { return IsPunct(t, "(") || IsPunct(t, "[") || IsPunct(t, "{"); }
bool IsClose(const Token& t) { return IsPunct(t, ")") || IsPunct(t, "]") || IsPunct(t, "}"); }

const std::set<std::string>& Keywords() {
  static const std::set<std::string> k = {"if",     "while",  "for",      "switch", "catch",   "return",
                                          "sizeof", "else",   "case",     "do",     "new",     "delete",
                                          "throw",  "static_cast", "reinterpret_cast", "const_cast",
                                          "decltype", "alignof", "noexcept"};
  return k;
}

// A source file: its tokens and the definitions its names have in it.
struct SourceFile {
  std::string name;
  std::vector<Token> tokens;
  std::map<std::string, std::vector<Range>> values;     // NAME = <expression>
  std::map<std::string, std::vector<Range>> tables;     // NAME[...] = { ... }
  std::map<std::string, std::vector<Range>> functions;  // NAME(...) ... { body }
  // The parameters of the functions it defines: a parameter's name, its function's name
  // and its place among the parameters.
  std::map<std::string, std::vector<std::pair<std::string, std::size_t>>> parameters;
  std::map<std::string, std::vector<std::size_t>> calls;  // NAME( of a call: the "(" index
};

void Index(SourceFile& f) {
  const std::vector<Token>& t = f.tokens;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != TokenKind::kIdent || Keywords().count(t[i].text)) continue;
    const bool member = i > 0 && (IsPunct(t[i - 1], ".") || IsPunct(t[i - 1], "->"));
    std::size_t j = i + 1;
    if (j >= t.size()) break;
    // NAME = expression (a constant, a variable's start or a later assignment).
    if (IsPunct(t[j], "=") && !member) {
      std::size_t k = j + 1;
      int depth = 0;
      for (; k < t.size(); ++k) {
        if (IsOpen(t[k])) ++depth;
        if (IsClose(t[k])) {
          if (depth == 0) break;
          --depth;
        }
        if (depth == 0 && (IsPunct(t[k], ";") || IsPunct(t[k], ","))) break;
      }
      if (k < t.size() && IsPunct(t[j + 1], "{")) {
        f.tables[t[i].text].push_back({j + 1, Closing(t, j + 1)});
      } else {
        f.values[t[i].text].push_back({j + 1, k});
      }
      continue;
    }
    // NAME[...]... = { ... } or NAME[...] { ... }
    if (IsPunct(t[j], "[") && !member) {
      std::size_t k = j;
      while (k < t.size() && IsPunct(t[k], "[")) k = Closing(t, k);
      if (k < t.size() && IsPunct(t[k], "=")) ++k;
      if (k < t.size() && IsPunct(t[k], "{")) f.tables[t[i].text].push_back({k, Closing(t, k)});
      continue;
    }
    // A function's definition: a type or a qualifier before its name, its parameters,
    // then its body.
    if (IsPunct(t[j], "(") && i > 0 && !member &&
        ((t[i - 1].kind == TokenKind::kIdent && !Keywords().count(t[i - 1].text)) || IsPunct(t[i - 1], "::") ||
         IsPunct(t[i - 1], "*") || IsPunct(t[i - 1], "&") || IsPunct(t[i - 1], ">"))) {
      std::size_t k = Closing(t, j);
      while (k < t.size() && t[k].kind == TokenKind::kIdent &&
             (t[k].text == "const" || t[k].text == "override" || t[k].text == "noexcept" || t[k].text == "final")) {
        ++k;
      }
      if (k < t.size() && IsPunct(t[k], "{")) {
        f.functions[t[i].text].push_back({k, Closing(t, k)});
        // Each parameter's name: the last name before its default or its end.
        std::size_t place = 0;
        std::string last;
        int depth = 0;
        for (std::size_t q = j + 1; q < t.size(); ++q) {
          if (IsOpen(t[q])) ++depth;
          if (IsClose(t[q]) && depth-- == 0) {
            if (!last.empty()) f.parameters[last].push_back({t[i].text, place});
            break;
          }
          if (depth == 0 && IsPunct(t[q], ",")) {
            if (!last.empty()) f.parameters[last].push_back({t[i].text, place});
            last.clear();
            ++place;
          } else if (depth == 0 && IsPunct(t[q], "=")) {
            // a default: the name stands before it
            int inner = 0;
            while (q + 1 < t.size() && !(inner == 0 && (IsPunct(t[q + 1], ",") || IsPunct(t[q + 1], ")")))) {
              if (IsOpen(t[q + 1])) ++inner;
              if (IsClose(t[q + 1])) --inner;
              ++q;
            }
          } else if (t[q].kind == TokenKind::kIdent && !IsPunct(t[q - 1], "[")) {
            last = t[q].text;  // (a reference to an array: "(&name)[6]")
          }
        }
      }
    } else if (IsPunct(t[j], "(") && !member) {
      f.calls[t[i].text].push_back(j);
    }
  }
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Scanner {
 public:
  Scanner(const std::string& root, const std::set<std::string>& kinds) : kinds_(kinds) {
    const std::filesystem::path top = std::filesystem::path(root) / "Source";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
      const std::string path = entry.path().string();
      const std::string ext = entry.path().extension().string();
      if ((ext != ".cpp" && ext != ".h") || path.find("/tests/") != std::string::npos ||
          path.find("/fuzz/") != std::string::npos || path.find("/Harness/") != std::string::npos ||
          path.find("/TestSupport/") != std::string::npos) {
        continue;
      }
      SourceFile f;
      f.name = std::filesystem::relative(entry.path(), root).string();
      f.tokens = Tokenise(ReadFile(entry.path()));
      Index(f);
      files_.push_back(std::move(f));
    }
    // The constants of the headers (and of every file, for a name its own file does not
    // define): a name's every definition across the tree.
    for (std::size_t k = 0; k < files_.size(); ++k) {
      for (const auto& [name, ranges] : files_[k].values) {
        for (const Range& r : ranges) globalValues_[name].push_back({k, r});
      }
      for (const auto& [name, ranges] : files_[k].tables) {
        for (const Range& r : ranges) globalTables_[name].push_back({k, r});
      }
    }
  }

  std::vector<SourceTextId> Scan() {
    std::vector<SourceTextId> out;
    for (std::size_t k = 0; k < files_.size(); ++k) ScanFile(k, out);
    return out;
  }

 private:
  struct Located {
    std::size_t file;
    Range range;
  };

  // The top-level arguments of the call whose "(" is at `open`.
  std::vector<Range> Arguments(const std::vector<Token>& t, std::size_t open) const {
    std::vector<Range> out;
    const std::size_t close = Closing(t, open) - 1;
    std::size_t start = open + 1;
    int depth = 0;
    for (std::size_t i = open + 1; i < close; ++i) {
      if (IsOpen(t[i])) ++depth;
      if (IsClose(t[i])) --depth;
      if (depth == 0 && IsPunct(t[i], ",")) {
        out.push_back({start, i});
        start = i + 1;
      }
    }
    if (close > open + 1) out.push_back({start, close});
    return out;
  }

  // The values an expression of a file can take.
  void Values(std::size_t file, Range r, int depth, std::set<long long>& out) {
    if (depth > 6 || r.begin >= r.end) return;
    const std::vector<Token>& t = files_[file].tokens;
    // An expression in brackets.
    if (IsPunct(t[r.begin], "(") && Closing(t, r.begin) == r.end) {
      Values(file, {r.begin + 1, r.end - 1}, depth + 1, out);
      return;
    }
    // A choice: both arms (its condition names no text).
    int level = 0;
    std::size_t question = r.end, colon = r.end;
    for (std::size_t i = r.begin; i < r.end; ++i) {
      if (IsOpen(t[i])) ++level;
      if (IsClose(t[i])) --level;
      if (level != 0) continue;
      if (question == r.end && IsPunct(t[i], "?")) {
        question = i;
        level = 0;
      } else if (question != r.end && IsPunct(t[i], ":")) {
        // The colon of this choice (nested choices sit in its arms).
        int inner = 0;
        for (std::size_t q = question + 1; q < i; ++q) inner += IsPunct(t[q], "?") ? 1 : IsPunct(t[q], ":") ? -1 : 0;
        if (inner == 0) {
          colon = i;
          break;
        }
      }
    }
    if (question != r.end && colon != r.end) {
      Values(file, {question + 1, colon}, depth + 1, out);
      Values(file, {colon + 1, r.end}, depth + 1, out);
      return;
    }
    // A sum: a base and its offsets (a term that takes no known value counts 0: a row or
    // a cursor added to a text's base).
    std::vector<std::pair<Range, int>> terms;
    level = 0;
    std::size_t termStart = r.begin;
    int sign = 1;
    for (std::size_t i = r.begin; i < r.end; ++i) {
      if (IsOpen(t[i])) ++level;
      if (IsClose(t[i])) --level;
      const bool binary = i > r.begin && (t[i - 1].kind != TokenKind::kPunct || IsClose(t[i - 1]));
      if (level == 0 && binary && (IsPunct(t[i], "+") || IsPunct(t[i], "-") || IsPunct(t[i], "|"))) {
        terms.push_back({{termStart, i}, sign});
        sign = IsPunct(t[i], "+") ? 1 : IsPunct(t[i], "-") ? -1 : 0;  // 0: bits joined
        termStart = i + 1;
      }
    }
    if (!terms.empty()) {
      terms.push_back({{termStart, r.end}, sign});
      std::vector<std::set<long long>> values(terms.size());
      bool all = true;
      for (std::size_t k = 0; k < terms.size(); ++k) {
        Values(file, terms[k].first, depth + 1, values[k]);
        // An offset of -1 stands for none (the code adds it only when it is not).
        if (k > 0) values[k].erase(-1);
        all &= !values[k].empty();
      }
      // A term of unknown value (a row, a cursor, a level): the base alone.
      if (!all) {
        out.insert(values[0].begin(), values[0].end());
        return;
      }
      std::set<long long> sums = values[0];
      for (std::size_t k = 1; k < terms.size(); ++k) {
        std::set<long long> next;
        for (long long a : sums) {
          for (long long v : values[k]) {
            if (next.size() < 256) next.insert(terms[k].second == 0 ? (a | v) : a + terms[k].second * v);
          }
        }
        sums = next;
      }
      out.insert(sums.begin(), sums.end());
      return;
    }
    for (std::size_t i = r.begin; i < r.end; ++i) {
      const Token& tok = t[i];
      const Token* before = i > r.begin ? &t[i - 1] : nullptr;
      const Token* after = i + 1 < r.end ? &t[i + 1] : nullptr;
      auto operand = [](const Token* x) {
        static const std::set<std::string> ops = {"*", "/", "%", "<<", ">>", "&", "|", "^", "==", "!=",
                                                  "<", ">", "<=", ">=", "&&", "||", "!", "[", "]"};
        return x && x->kind == TokenKind::kPunct && ops.count(x->text);
      };
      if (IsPunct(tok, "[")) {
        i = Closing(t, i) - 1;  // an index names a row, not a text
        continue;
      }
      if (tok.kind == TokenKind::kNumber) {
        long long v = 0;
        if (!IntegerValue(tok.text, &v) || operand(before) || operand(after)) continue;
        const bool negative = before && IsPunct(*before, "-") &&
                              (i - 1 == r.begin || t[i - 2].kind == TokenKind::kPunct);
        out.insert(negative ? -v : v);
        continue;
      }
      if (tok.kind != TokenKind::kIdent || Keywords().count(tok.text)) continue;
      // A member of an object (its call's arguments with it), or an object whose member is
      // read: data, not a constant.
      if (before && (IsPunct(*before, ".") || IsPunct(*before, "->"))) {
        if (after && (IsPunct(*after, "(") || IsPunct(*after, "["))) i = Closing(t, i + 1) - 1;
        continue;
      }
      // A qualified name (us::kSide) stands where its first part stands.
      if (before && IsPunct(*before, "::")) before = i >= r.begin + 3 ? &t[i - 3] : nullptr;
      if (after && (IsPunct(*after, ".") || IsPunct(*after, "->") || IsPunct(*after, "::"))) continue;
      if (operand(before) || (after && operand(after) && !IsPunct(*after, "["))) continue;
      const std::string& name = tok.text;
      if (after && IsPunct(*after, "(")) {
        // A cast passes its operand on; a function of the tree answers what it returns.
        const std::size_t close = Closing(t, i + 1);
        if (name == "static_cast" || name == "tl_int32" || name == "int") {
          Values(file, {i + 2, close - 1}, depth + 1, out);
        } else {
          Returns(file, name, depth + 1, out);
        }
        i = close - 1;
        continue;
      }
      if (after && IsPunct(*after, "<") && name == "static_cast") {
        std::size_t k = i + 1;
        while (k < r.end && !IsPunct(t[k], "(")) ++k;
        if (k < r.end) {
          const std::size_t close = Closing(t, k);
          Values(file, {k + 1, close - 1}, depth + 1, out);
          i = close - 1;
        }
        continue;
      }
      if (after && IsPunct(*after, "[")) {
        Table(file, name, depth + 1, out);
        continue;
      }
      Named(file, name, depth + 1, out);
    }
  }

  void Named(std::size_t file, const std::string& name, int depth, std::set<long long>& out) {
    if (!seen_.insert({file, name}).second) return;
    const SourceFile& f = files_[file];
    auto own = f.values.find(name);
    if (own != f.values.end()) {
      for (const Range& r : own->second) Values(file, r, depth, out);
    } else if (auto global = globalValues_.find(name); IsConstantName(name) && global != globalValues_.end() &&
                                                     global->second.size() <= 8) {
      // A constant of another file (a header's): a name defined in many places is a
      // local of many functions, not one constant.
      for (const Located& l : global->second) Values(l.file, l.range, depth, out);
    }
    auto table = f.tables.find(name);
    if (table != f.tables.end()) {
      for (const Range& r : table->second) TableEntries(file, r, out);
    }
    // A parameter of a function of the file: the arguments its calls pass (in any file).
    auto parameter = f.parameters.find(name);
    if (own == f.values.end() && table == f.tables.end() && parameter != f.parameters.end()) {
      for (const auto& [function, place] : parameter->second) {
        // A name several files define (an override, an overload) is not one function.
        std::size_t definitions = 0;
        for (const SourceFile& g : files_) definitions += g.functions.count(function);
        if (definitions != 1) continue;
        std::size_t callers = 0;
        for (const SourceFile& g : files_) callers += g.calls.count(function) ? g.calls.at(function).size() : 0;
        if (callers == 0 || callers > 16) continue;  // a common name: not one function
        for (std::size_t k = 0; k < files_.size(); ++k) {
          auto calls = files_[k].calls.find(function);
          if (calls == files_[k].calls.end()) continue;
          for (std::size_t open : calls->second) {
            const std::vector<Range> a = Arguments(files_[k].tokens, open);
            if (place < a.size()) Values(k, a[place], depth, out);
          }
        }
      }
    }
    seen_.erase({file, name});
  }

  void Table(std::size_t file, const std::string& name, int depth, std::set<long long>& out) {
    const SourceFile& f = files_[file];
    auto own = f.tables.find(name);
    if (own != f.tables.end()) {
      for (const Range& r : own->second) TableEntries(file, r, out);
      return;
    }
    auto global = globalTables_.find(name);
    if (IsConstantName(name) && global != globalTables_.end() && global->second.size() <= 4) {
      for (const Located& l : global->second) TableEntries(l.file, l.range, out);
      return;
    }
    // A table of another shape (a container the code fills): its name's values.
    Named(file, name, depth, out);
  }

  // The values of every entry of a table's braces (nested braces: each of their entries).
  void TableEntries(std::size_t file, Range r, std::set<long long>& out) {
    const std::vector<Token>& t = files_[file].tokens;
    std::size_t start = r.begin + 1;
    int depth = 0;
    for (std::size_t i = r.begin + 1; i + 1 < r.end; ++i) {
      if (IsPunct(t[i], "{") && depth == 0 && i == start) {
        const std::size_t close = Closing(t, i);
        TableEntries(file, {i, close}, out);
        i = close - 1;
        start = close;
        continue;
      }
      if (IsOpen(t[i])) ++depth;
      if (IsClose(t[i])) --depth;
      if (depth == 0 && IsPunct(t[i], ",")) {
        if (i > start) Values(file, {start, i}, 1, out);
        start = i + 1;
      }
    }
    if (r.end > start + 1) Values(file, {start, r.end - 1}, 1, out);
  }

  // The values a function of the file (or, failing that, of the tree) returns.
  void Returns(std::size_t file, const std::string& name, int depth, std::set<long long>& out) {
    if (!seen_.insert({file, "()" + name}).second) return;
    std::vector<std::size_t> where;
    if (files_[file].functions.count(name)) {
      where.push_back(file);
    } else {
      for (std::size_t k = 0; k < files_.size(); ++k) {
        if (files_[k].functions.count(name)) where.push_back(k);
      }
      if (where.size() > 2) where.clear();  // a common name: not one function
    }
    for (std::size_t k : where) {
      const std::vector<Token>& t = files_[k].tokens;
      for (const Range& body : files_[k].functions.at(name)) {
        for (std::size_t i = body.begin; i < body.end; ++i) {
          if (t[i].kind != TokenKind::kIdent || t[i].text != "return") continue;
          std::size_t e = i + 1;
          while (e < body.end && !IsPunct(t[e], ";")) e = IsOpen(t[e]) ? Closing(t, e) : e + 1;
          Values(k, {i + 1, e}, depth, out);
        }
      }
    }
    seen_.erase({file, "()" + name});
  }

  void Add(std::vector<SourceTextId>& out, const std::string& category, std::size_t file, Range argument,
           const std::string& call) {
    std::set<long long> values;
    Values(file, argument, 0, values);
    for (long long v : values) {
      if (v > 0) out.push_back({category, v, files_[file].name + " " + call});
    }
  }

  void ScanFile(std::size_t file, std::vector<SourceTextId>& out) {
    const std::vector<Token>& t = files_[file].tokens;
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
      if (t[i].kind != TokenKind::kIdent) continue;
      const std::string& name = t[i].text;
      // A request filled field by field: `.textId = N`.
      if (name == "textId" && i > 0 && IsPunct(t[i - 1], ".") && IsPunct(t[i + 1], "=")) {
        std::size_t e = i + 2;
        while (e < t.size() && !IsPunct(t[e], ";")) ++e;
        Add(out, "Dialog", file, {i + 2, e}, "textId");
        continue;
      }
      if (!IsPunct(t[i + 1], "(")) continue;
      // A definition or declaration names its parameters, not values.
      if (i > 0 && (t[i - 1].kind == TokenKind::kIdent && !Keywords().count(t[i - 1].text))) continue;
      if (i > 0 && IsPunct(t[i - 1], "::") && i > 1 && t[i - 2].kind == TokenKind::kIdent && i > 2 &&
          t[i - 3].kind == TokenKind::kIdent) {
        continue;
      }
      const std::vector<Range> a = Arguments(t, i + 1);
      auto arg = [&](std::size_t k) { return k < a.size() ? a[k] : Range{0, 0}; };
      if (name.size() > 3 && name.compare(0, 3, "Get") == 0 && kinds_.count(name.substr(3)) && a.size() == 1) {
        Add(out, name.substr(3), file, a[0], name);
      } else if (name == "GetKindText" && a.size() == 2) {
        const Range k = a[0];
        if (k.end == k.begin + 1 && t[k.begin].text.compare(0, 4, "kMsg") == 0) {
          Add(out, t[k.begin].text.substr(4), file, a[1], name);
        }
      } else if ((name == "GetItemName" || name == "GetItemInfo" || name == "GetItemCaption") && a.size() == 1) {
        std::set<long long> values;
        Values(file, a[0], 0, values);
        static const char* const kNames[5] = {"Weapon", "Protector", "Accessory", nullptr, "Goods"};
        const std::string part = name.substr(7);  // Name, Info, Caption
        for (long long v : values) {
          const unsigned long long bits = static_cast<unsigned long long>(v) & 0xFFFFFFFFull;
          if (v <= 0 || bits >= 0x50000000ull || !kNames[bits >> 28] || (bits & 0x0FFFFFFFull) == 0) continue;
          out.push_back({std::string(kNames[bits >> 28]) + part, static_cast<long long>(bits & 0x0FFFFFFFull),
                         files_[file].name + " " + name});
        }
      } else if (name == "GetText" && a.size() == 2) {
        std::set<long long> banks;
        Values(file, a[0], 0, banks);
        for (long long bank : banks) {
          if (bank >= 0 && bank < 512) Add(out, "bank " + std::to_string(bank), file, a[1], name);
        }
      } else if (name == "ShowFlowMessage" || name == "SetMessage" || name == "AskQuestion") {
        for (std::size_t k = 0; k < 3 && k < a.size(); ++k) Add(out, "Dialog", file, a[k], name);
      } else if (name == "SetKeyGuideMsgTags" && a.size() == 1) {
        Add(out, "KeyGuide", file, a[0], name);
        Add(out, "LineHelp", file, a[0], name);
      } else if (name == "SetKeyGuideMsgTag399" && a.size() == 1) {
        Add(out, "LineHelp", file, a[0], name);
      } else if (name == "SetKeyGuideAndLineHelpTags" && a.size() == 2) {
        Add(out, "KeyGuide", file, arg(0), name);
        Add(out, "LineHelp", file, arg(1), name);
      } else if (name == "RequestActionButton" && (a.size() == 1 || a.size() == 8)) {
        // An object action's prompt, or the event actions' request (its fourth argument).
        Add(out, "ActionEventInfo", file, a.size() == 1 ? a[0] : a[3], name);
      }
    }
  }

  std::set<std::string> kinds_;
  std::vector<SourceFile> files_;
  std::map<std::string, std::vector<Located>> globalValues_;
  std::map<std::string, std::vector<Located>> globalTables_;
  std::set<std::pair<std::size_t, std::string>> seen_;
};

}  // namespace

std::vector<SourceTextId> ScanSourceTextIds(const std::string& root, const std::set<std::string>& kinds) {
  Scanner scanner(root, kinds);
  return scanner.Scan();
}

}  // namespace sample_text_coverage_test
