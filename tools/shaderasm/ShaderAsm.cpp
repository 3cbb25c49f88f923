/*
 * Turns shader source into a Direct3D 9 token array through MojoShader, then edits that array.
 * Assemble copies the assembler's output, drops a leading comment, inserts the marker on request
 * and, for ps_3_0 programs, rewrites the usage tokens of the input declarations. The usages come
 * from a separate text scan of the source, and they are paired with the declarations in the tokens
 * by order alone, so both scans must meet the same declarations in the same order.
 */
#include "tools/shaderasm/ShaderAsm.h"

#include <mojoshader.h>

#include <cctype>
#include <cstring>
#include <sstream>

namespace shaderasm {

namespace {

constexpr std::uint32_t kPresentMarker = 'G' | 'W' << 8 | 'P' << 16 | static_cast<std::uint32_t>('S') << 24;

// The usage numbers of the declaration names.
int UsageOf(const std::string& name) {
  // The position in this array is the Direct3D usage number, so the order must stay: texcoord
  // gives 5, color gives 10.
  static const char* const names[] = {"position", "blendweight", "blendindices", "normal", "psize",
                                      "texcoord", "tangent",     "binormal",     "tessfactor", "positiont",
                                      "color",    "fog",         "depth",        "sample"};
  for (int i = 13; i >= 0; --i) {
    if (name == names[i]) return i;
  }
  return -1;
}

// The (usage, index) of each input declaration of a pixel shader source, in order:
// "dcl_texcoord1 v0" and the like. MojoShader's assembler writes usage 0 for the input
// declarations of pixel shaders, so they are set here from the source.
std::vector<std::pair<int, int>> PixelInputUsages(const std::string& source) {
  std::vector<std::pair<int, int>> out;
  std::istringstream lines(source);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t at = line.find("dcl_");
    if (at == std::string::npos) continue;
    size_t end = at + 4;
    while (end < line.size() && std::isalpha(static_cast<unsigned char>(line[end]))) ++end;
    const std::string name = line.substr(at + 4, end - at - 4);
    int index = 0;
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) {
      index = index * 10 + (line[end++] - '0');
    }
    size_t reg = line.find_first_not_of(" \t", end);
    // A sampler line such as "dcl_2d s0" is dropped here; the token pass skips it too, by register
    // type, which keeps both in step.
    if (reg == std::string::npos || line[reg] != 'v') continue;
    const int usage = UsageOf(name);
    if (usage >= 0) out.emplace_back(usage, index);
  }
  return out;
}

}  // namespace

// Writes tokens only on success and error only on failure, through either pointer without a null
// check.
bool Assemble(const std::string& source, std::vector<std::uint32_t>* tokens, std::string* error,
              bool presentMarker) {
  const MOJOSHADER_parseData* p = MOJOSHADER_assemble("shader", source.c_str(), static_cast<unsigned>(source.size()),
                                                      nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr);
  bool ok = false;
  if (p->error_count > 0) {
    std::ostringstream text;
    for (int i = 0; i < p->error_count; ++i) {
      text << "line " << p->errors[i].error_position << ": " << (p->errors[i].error ? p->errors[i].error : "?")
           << "\n";
    }
    *error = text.str();
  } else if (!p->output || p->output_len < 8 || p->output_len % 4 != 0) {
    *error = "the assembler wrote no program\n";
  } else {
    std::vector<std::uint32_t> out(static_cast<size_t>(p->output_len) / 4);
    std::memcpy(out.data(), p->output, static_cast<size_t>(p->output_len));
    // The assembler's own comment (its version text) goes; the marker comes in its place.
    if (out.size() > 2 && (out[1] & 0xFFFFu) == 0xFFFEu && (out[1] >> 16) < out.size() - 2) {
      out.erase(out.begin() + 1, out.begin() + 2 + (out[1] >> 16));
    }
    if (presentMarker) out.insert(out.begin() + 1, {0x0001FFFEu, kPresentMarker});
    // A high half of 0xFFFF means a pixel shader; below version 3.0 its input declarations carry
    // no usage.
    if ((out[0] >> 16) == 0xFFFFu && (out[0] & 0xFF00u) >= 0x0300u) {
      const auto usages = PixelInputUsages(source);
      size_t next = 0;
      for (size_t i = 1; i + 2 < out.size();) {
        const std::uint32_t t = out[i];
        if ((t & 0xFFFFu) == 0xFFFEu) {
          i += 1 + (t >> 16);
          continue;
        }
        const std::uint32_t op = t & 0xFFFFu, length = (t >> 24) & 0x0Fu;
        const std::uint32_t dest = out[i + 2];
        // The register type is split in the token: its low three bits sit at 28-30, its upper two
        // at 11-12.
        const std::uint32_t regType = ((dest >> 28) & 7u) | ((dest >> 8) & 0x18u);
        if (op == 0x1F && regType == 1 && next < usages.size()) {  // dcl of an input register
          // For "dcl_texcoord1 v0" this gives 0x80010005: usage 5, with index 1 from bit 16.
          out[i + 1] = 0x80000000u | static_cast<std::uint32_t>(usages[next].first) |
                       static_cast<std::uint32_t>(usages[next].second) << 16;
          ++next;
        }
        if (op == 0xFFFF) break;
        i += 1 + length;
      }
    }
    *tokens = std::move(out);
    ok = true;
  }
  // Frees the output and the error texts, which is why both were copied above.
  MOJOSHADER_freeParseData(p);
  return ok;
}

}  // namespace shaderasm
