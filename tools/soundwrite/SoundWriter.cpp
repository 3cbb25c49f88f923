/*
 * Turns a text description of variables, groups and curves into the bytes of an ".rpc" image. The
 * parser fills an RpcDescription line by line and stops at the first bad one. The image writer
 * then goes over it twice, first to count curves, points and name bytes, then to fill a buffer of
 * exactly that size. Blocks refer to each other by byte offsets from the start of the image, and
 * numbers are stored low byte first.
 */
#include "tools/soundwrite/SoundWriter.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace soundwrite {

namespace {

// The whole word must be a number: "1.5" passes, while "1.5x" fails because end stops at the x.
// The empty check is needed because strtof leaves end on the terminator of an empty string, just
// as after a full match.
bool ParseFloat(const std::string& s, float* out) {
  char* end = nullptr;
  *out = std::strtof(s.c_str(), &end);
  return !s.empty() && end && *end == 0;
}

// Writes in place and never grows b, so the four bytes from at must already exist.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutF(std::vector<uint8_t>& b, size_t at, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(b, at, v);
}

}  // namespace

bool ParseRpcText(const std::string& text, RpcDescription* out, std::string* error) {
  *out = RpcDescription();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    // Counted before blank and comment lines are skipped, so messages carry the true line number
    // of the text.
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    if (word == "variable") {
      RpcVariable v;
      std::string d, lo, hi;
      if (!(words >> v.name >> d >> lo >> hi)) return fail("variable needs a name, a default, a minimum and a maximum");
      if (!ParseFloat(d, &v.defaultValue) || !ParseFloat(lo, &v.minimum) || !ParseFloat(hi, &v.maximum))
        return fail("not a number");
      out->variables.push_back(v);
    } else if (word == "group") {
      out->groups.emplace_back();
    } else if (word == "curve") {
      if (out->groups.empty()) return fail("curve before any group");
      RpcCurve c;
      std::string var, kind;
      if (!(words >> var >> kind)) return fail("curve needs a variable and a kind");
      bool found = false;
      // Only variables declared above the curve can be found by name. The loop has no early exit,
      // so of two variables with the same name the later one is taken.
      for (size_t i = 0; i < out->variables.size(); ++i) {
        if (out->variables[i].name == var) {
          c.variable = static_cast<uint16_t>(i);
          found = true;
        }
      }
      if (!found) {
        // A word that names no variable is read as a decimal index, so a variable named "2" wins
        // over index 2.
        char* end = nullptr;
        const long index = std::strtol(var.c_str(), &end, 10);
        if (*end != 0 || index < 0 || index > 0xFFFF) return fail("no variable \"" + var + "\"");
        c.variable = static_cast<uint16_t>(index);
      }
      const long k = std::strtol(kind.c_str(), nullptr, 10);
      if (k < 0 || k > 255) return fail("kind out of range");
      c.kind = static_cast<uint8_t>(k);
      std::string point;
      while (words >> point) {
        // "0.5:1" gives x 0.5 and level 1; "0.5:" is refused because ParseFloat rejects the empty
        // half.
        const size_t colon = point.find(':');
        float x, y;
        if (colon == std::string::npos || !ParseFloat(point.substr(0, colon), &x) ||
            !ParseFloat(point.substr(colon + 1), &y))
          return fail("point \"" + point + "\" is not x:level");
        c.points.emplace_back(x, y);
      }
      out->groups.back().push_back(c);
    } else {
      return fail("unknown item \"" + word + "\"");
    }
  }
  return true;
}

std::vector<uint8_t> WriteRpcImage(const RpcDescription& d) {
  const size_t n = d.variables.size();
  size_t curves = 0, points = 0;
  for (const auto& g : d.groups) {
    curves += g.size();
    for (const auto& c : g) points += c.points.size();
  }
  // The blocks lie back to back, each start computed from the one before. One variable "d" and one
  // group with one curve of two points put the records at 36, the curve block at 56, the groups at
  // 64, the curves at 72, the points at 84 and the names at 100, for 102 bytes in all.
  const size_t header = 0, variableBlock = 20, records = variableBlock + 16;
  const size_t curveBlock = records + 20 * n, groupArray = curveBlock + 8;
  const size_t curveArray = groupArray + 8 * d.groups.size(), pointArray = curveArray + 12 * curves;
  const size_t names = pointArray + 8 * points;
  size_t size = names;
  for (const auto& v : d.variables) size += v.name.size() + 1;
  std::vector<uint8_t> b(size, 0);
  Put32(b, header, 0x56434652);
  Put32(b, 4, 0x00010000);
  Put32(b, 8, static_cast<uint32_t>(variableBlock));
  Put32(b, 12, static_cast<uint32_t>(curveBlock));
  Put32(b, 16, 0);
  Put32(b, variableBlock, static_cast<uint32_t>(n));
  Put32(b, variableBlock + 4, 0);
  Put32(b, variableBlock + 8, n ? static_cast<uint32_t>(records) : 0);
  Put32(b, variableBlock + 12, 0);
  size_t name = names;
  for (size_t i = 0; i < n; ++i) {
    const RpcVariable& v = d.variables[i];
    const size_t r = records + 20 * i;
    PutF(b, r + 4, v.defaultValue);
    PutF(b, r + 8, v.minimum);
    PutF(b, r + 12, v.maximum);
    Put32(b, r + 16, static_cast<uint32_t>(name));
    std::memcpy(b.data() + name, v.name.c_str(), v.name.size() + 1);
    name += v.name.size() + 1;
  }
  Put32(b, curveBlock, static_cast<uint32_t>(d.groups.size()));
  Put32(b, curveBlock + 4, d.groups.empty() ? 0 : static_cast<uint32_t>(groupArray));
  // These two cursors run on across all groups, so the curves of a group, and the points of a
  // curve, end up contiguous as their count and offset pairs require.
  size_t curve = curveArray, point = pointArray;
  for (size_t g = 0; g < d.groups.size(); ++g) {
    Put32(b, groupArray + 8 * g, static_cast<uint32_t>(d.groups[g].size()));
    Put32(b, groupArray + 8 * g + 4, d.groups[g].empty() ? 0 : static_cast<uint32_t>(curve));
    for (const RpcCurve& c : d.groups[g]) {
      b[curve] = static_cast<uint8_t>(c.variable);
      b[curve + 1] = static_cast<uint8_t>(c.variable >> 8);
      b[curve + 3] = c.kind;
      Put32(b, curve + 4, static_cast<uint32_t>(c.points.size()));
      Put32(b, curve + 8, c.points.empty() ? 0 : static_cast<uint32_t>(point));
      for (const auto& p : c.points) {
        PutF(b, point, p.first);
        PutF(b, point + 4, p.second);
        point += 8;
      }
      curve += 12;
    }
  }
  return b;
}

bool WriteRpcImageFromText(const std::string& text, std::vector<uint8_t>* out, std::string* error) {
  RpcDescription d;
  if (!ParseRpcText(text, &d, error)) return false;
  *out = WriteRpcImage(d);
  return true;
}

}  // namespace soundwrite
