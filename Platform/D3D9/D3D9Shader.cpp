// Shader byte code through MojoShader's GLSL 1.20 writer, turned into GLSL 3.30 core: the
// fixed-function varyings and outputs become declared ones, texture calls take their
// 3.30 names, and main gains the epilogue that maps Direct3D's clip space and pixel
// centres onto GL's (vertex shaders) or runs the alpha test (pixel shaders).
#include "Platform/D3D9/D3D9Shader.h"

#include <mojoshader.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace d3d9sh {

std::size_t Measure(const DWORD* tokens, std::size_t maxBytes, DWORD kind, bool* marker) {
  *marker = false;
  const std::size_t words = maxBytes / 4;
  if (words < 2 || (tokens[0] >> 16) != kind) return 0;
  for (std::size_t i = 1; i < words;) {
    const DWORD t = tokens[i];
    if (t == D3DSHADER_END) return (i + 1) * 4;
    if ((t & 0xFFFFu) == 0xFFFEu) {
      const std::size_t length = t >> 16;
      if (length > words - i - 1) return 0;
      if (length >= 1 && tokens[i + 1] == D3D9PresentShaderMarker) *marker = true;
      i += 1 + length;
      continue;
    }
    ++i;
  }
  return 0;
}

bool DiscardsEveryPixel(const DWORD* tokens, std::size_t words) {
  if (!tokens || words < 2 || (tokens[0] >> 16) != 0xFFFFu || ((tokens[0] >> 8) & 0xFF) < 2) return false;
  constexpr DWORD kMov = 0x01, kDcl = 0x1F, kTexKill = 0x41, kDef = 0x51, kComment = 0xFFFE, kNop = 0;
  constexpr DWORD kTemp = 0, kConst = 2;
  auto type = [](DWORD reg) { return ((reg >> 28) & 7u) | ((reg >> 8) & 0x18u); };
  auto number = [](DWORD reg) { return reg & 0x7FFu; };
  struct Def {
    DWORD reg;
    float v[4];
  };
  std::vector<Def> defs;
  float moved[4] = {};
  DWORD movedReg = ~0u;
  for (std::size_t i = 1; i < words;) {
    const DWORD t = tokens[i];
    if (t == D3DSHADER_END) return false;
    const DWORD op = t & 0xFFFFu;
    if (op == kComment) {
      i += 1 + (t >> 16);
      continue;
    }
    const std::size_t length = (t >> 24) & 0x0Fu;
    if (i + length >= words) return false;
    const DWORD* a = tokens + i + 1;
    if (op == kDef && length == 5) {
      Def d{a[0], {}};
      std::memcpy(d.v, a + 1, sizeof d.v);
      defs.push_back(d);
    } else if (op == kMov && length == 2 && movedReg == ~0u) {
      // The destination: a temporary, every component, no modifier, no relative address.
      const DWORD dst = a[0], src = a[1];
      if (type(dst) != kTemp || ((dst >> 16) & 0xFu) != 0xFu || ((dst >> 20) & 0xFFu) != 0) return false;
      if (type(src) != kConst || (src & 0x2000u) || (((src >> 24) & 0xFu) != 0 && ((src >> 24) & 0xFu) != 1)) {
        return false;
      }
      const Def* d = nullptr;
      for (const Def& k : defs) {
        if (type(k.reg) == kConst && number(k.reg) == number(src)) d = &k;
      }
      if (!d) return false;
      const float sign = ((src >> 24) & 0xFu) == 1 ? -1.0f : 1.0f;
      for (int c = 0; c < 4; ++c) moved[c] = sign * d->v[(src >> (16 + 2 * c)) & 3u];
      movedReg = number(dst);
    } else if (op == kTexKill && length == 1 && movedReg != ~0u) {
      const DWORD r = a[0];
      if (type(r) != kTemp || number(r) != movedReg || (r & 0x2000u)) return false;
      for (float v : moved) {
        if (!(v < 0.0f)) return false;
      }
      return true;
    } else if (op != kDcl && op != kNop) {
      return false;  // anything else comes first
    }
    i += 1 + length;
  }
  return false;
}

namespace {

void ReplaceAll(std::string* s, const char* from, const char* to) {
  const std::size_t n = std::strlen(from), m = std::strlen(to);
  for (std::size_t at = s->find(from); at != std::string::npos; at = s->find(from, at + m)) s->replace(at, n, to);
}

constexpr const char kVertexHead[] =
    "#version 330 core\n"
    "out vec4 gw_TexCoord[10];\n"
    "out vec4 gw_Color;\n"
    "out vec4 gw_SecondaryColor;\n"
    "out float gw_Fog;\n"
    "uniform vec4 gw_pixelFix;\n"
    "uniform vec4 gw_clipPlane[6];\n"
    "uniform float gw_pointSize;\n"
    "out float gl_ClipDistance[6];\n";
// Direct3D's pixel centres sit on whole coordinates and its clip depth runs 0..w; rows
// are kept top row first, so y is mirrored.
constexpr const char kVertexTail[] =
    "void main()\n{\n"
    "\tgl_PointSize = gw_pointSize;\n"
    "\tgw_main();\n"
    "\tfor (int i = 0; i < 6; ++i) gl_ClipDistance[i] = dot(gl_Position, gw_clipPlane[i]);\n"
    "\tgl_Position.xy += gw_pixelFix.xy * gl_Position.w;\n"
    "\tgl_Position.y = -gl_Position.y;\n"
    "\tgl_Position.z = gl_Position.z * 2.0 - gl_Position.w;\n"
    "}\n";
// A point sprite's texture coordinates run over the sprite, (0, 0) at its top left: with
// gw_pointSprite set the program reads them in place of every interpolated coordinate.
constexpr const char kPixelHead[] =
    "#version 330 core\n"
    "in vec4 gw_TexCoord[10];\n"
    "vec4 gw_Tex[10];\n"
    "uniform int gw_pointSprite;\n"
    "in vec4 gw_Color;\n"
    "in vec4 gw_SecondaryColor;\n"
    "in float gw_Fog;\n"
    "out vec4 gw_FragData[4];\n"
    "uniform int gw_alphaFunc;\n"
    "uniform float gw_alphaRef;\n";
constexpr const char kPixelMain[] = "void main()\n{\n";
constexpr const char kPixelEveryCoordinate[] =
    "\tfor (int i = 0; i < 10; ++i) gw_Tex[i] = gw_pointSprite != 0 ? vec4(gl_PointCoord, 0.0, 1.0) : gw_TexCoord[i];\n";
// The alpha test on the first colour quantised to eight bits, as Direct3D compares it.
// Mesa's software rasteriser tests depth only after shading every fragment of a program
// that can discard, so draws without the alpha test take the program without this tail.
constexpr const char kPixelTail[] =
    "\tgw_main();\n"
    "\tif (gw_alphaFunc > 1 && gw_alphaFunc != 8) {\n"
    "\t\tfloat a = floor(clamp(gw_FragData[0].a, 0.0, 1.0) * 255.0 + 0.5);\n"
    "\t\tbool pass = (gw_alphaFunc == 2 && a < gw_alphaRef) || (gw_alphaFunc == 3 && a == gw_alphaRef) ||\n"
    "\t\t            (gw_alphaFunc == 4 && a <= gw_alphaRef) || (gw_alphaFunc == 5 && a > gw_alphaRef) ||\n"
    "\t\t            (gw_alphaFunc == 6 && a != gw_alphaRef) || (gw_alphaFunc == 7 && a >= gw_alphaRef);\n"
    "\t\tif (!pass) discard;\n"
    "\t} else if (gw_alphaFunc == 1) {\n"
    "\t\tdiscard;\n"
    "\t}\n"
    "}\n";

// The GLSL 1.20 text as GLSL 3.30 core; false when it is not of the expected shape. A
// pixel program also as the same program without the alpha test (withoutAlphaTest).
bool ToCore(const char* text, bool vertex, std::string* out, std::string* withoutAlphaTest) {
  std::string s = text;
  const std::size_t versionEnd = s.find('\n');
  const std::size_t mainAt = s.find("void main()");
  if (s.compare(0, 12, "#version 120") != 0 || versionEnd == std::string::npos || mainAt == std::string::npos ||
      s.find("void main()", mainAt + 1) != std::string::npos) {
    return false;
  }
  s.erase(0, versionEnd + 1);
  s.replace(s.find("void main()"), 11, "void gw_main()");
  ReplaceAll(&s, "#extension GL_ARB_shader_texture_lod : enable\n", "");
  ReplaceAll(&s, "gl_TexCoord", vertex ? "gw_TexCoord" : "gw_Tex");
  ReplaceAll(&s, "gl_FogFragCoord", "gw_Fog");
  if (vertex) {
    ReplaceAll(&s, "gl_FrontSecondaryColor", "gw_SecondaryColor");
    ReplaceAll(&s, "gl_FrontColor", "gw_Color");
    ReplaceAll(&s, "attribute ", "in ");
    ReplaceAll(&s, "varying ", "out ");
  } else {
    ReplaceAll(&s, "gl_SecondaryColor", "gw_SecondaryColor");
    ReplaceAll(&s, "gl_Color", "gw_Color");
    ReplaceAll(&s, "gl_FragColor", "gw_FragData[0]");
    ReplaceAll(&s, "gl_FragData", "gw_FragData");
    ReplaceAll(&s, "varying ", "in ");
  }
  for (const char* name : {"texture2DProjLod", "texture2DLod", "textureCubeLod", "texture3DLod"}) {
    ReplaceAll(&s, name, "textureLod");
  }
  for (const char* name : {"texture2DProj", "texture3DProj"}) ReplaceAll(&s, name, "textureProj");
  for (const char* name : {"texture2DGradARB", "textureCubeGradARB", "texture2DGrad", "textureCubeGrad"}) {
    ReplaceAll(&s, name, "textureGrad");
  }
  for (const char* name : {"texture2D(", "textureCube(", "texture3D(", "shadow2D("}) ReplaceAll(&s, name, "texture(");
  if (vertex) {
    *out = std::string(kVertexHead) + s + kVertexTail;
    return true;
  }
  // The coordinates the program reads: only those are interpolated and copied (Mesa's
  // software rasteriser interpolates every input a program reads, and a loop over all ten
  // reads them all); a register read by a computed index keeps the copy of all ten.
  bool read[10] = {};
  bool computed = false;
  for (std::size_t at = s.find("gw_Tex["); at != std::string::npos; at = s.find("gw_Tex[", at + 7)) {
    std::size_t i = at + 7;
    int n = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && n < 10; ++i) n = n * 10 + (s[i] - '0');
    if (i == at + 7 || i >= s.size() || s[i] != ']' || n >= 10) {
      computed = true;
      break;
    }
    read[n] = true;
  }
  std::string copies;
  if (computed) {
    copies = kPixelEveryCoordinate;
  } else {
    for (int n = 0; n < 10; ++n) {
      if (!read[n]) continue;
      const std::string i = std::to_string(n);
      copies += "\tgw_Tex[" + i + "] = gw_pointSprite != 0 ? vec4(gl_PointCoord, 0.0, 1.0) : gw_TexCoord[" + i + "];\n";
    }
  }
  *out = std::string(kPixelHead) + s + kPixelMain + copies + kPixelTail;
  if (withoutAlphaTest) *withoutAlphaTest = std::string(kPixelHead) + s + kPixelMain + copies + "\tgw_main();\n}\n";
  return true;
}

// The sampling calls of the program's own body in the 3.30 text (texture, textureLod,
// textureProj, textureGrad; the translator's defines before it are not calls).
int SamplingCalls(const std::string& glsl) {
  int calls = 0;
  const std::size_t body = glsl.find("void gw_main()");
  if (body == std::string::npos) return 0;
  for (std::size_t at = glsl.find("texture", body); at != std::string::npos; at = glsl.find("texture", at + 7)) {
    if (at > 0 && (std::isalnum(static_cast<unsigned char>(glsl[at - 1])) || glsl[at - 1] == '_')) continue;
    std::size_t i = at + 7;
    for (const char* suffix : {"Lod", "Proj", "Grad"}) {
      if (glsl.compare(i, std::strlen(suffix), suffix) == 0) {
        i += std::strlen(suffix);
        break;
      }
    }
    if (i < glsl.size() && glsl[i] == '(') ++calls;
  }
  return calls;
}

}  // namespace

bool Translate(const void* bytes, std::size_t byteCount, DWORD kind, Translation* out, std::string* error) {
  error->clear();
  bool marker = false;
  if (!bytes || byteCount < 8 || byteCount % 4 != 0 ||
      Measure(static_cast<const DWORD*>(bytes), byteCount, kind, &marker) != byteCount) {
    *error = "error: the token array does not end with its end token at its length";
    return false;
  }
  const MOJOSHADER_parseData* p =
      MOJOSHADER_parse(MOJOSHADER_PROFILE_GLSL120, "main", static_cast<const unsigned char*>(bytes),
                       static_cast<unsigned int>(byteCount), nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr);
  bool ok = false;
  if (p->error_count > 0) {
    *error = std::string("error: ") + (p->errors[0].error ? p->errors[0].error : "the shader is refused");
  } else if (!p->output) {
    *error = "error: the translator wrote no program";
  } else {
    Translation t;
    t.vertex = kind == 0xFFFEu;
    t.version = static_cast<const DWORD*>(bytes)[0];
    if (p->shader_type != (t.vertex ? MOJOSHADER_TYPE_VERTEX : MOJOSHADER_TYPE_PIXEL)) {
      *error = "error: the program is not of the kind asked for";
    } else if (!ToCore(p->output, t.vertex, &t.glsl, &t.glslWithoutAlphaTest)) {
      *error = "error: the translator's program has an unexpected shape";
    } else {
      const char* prefix = t.vertex ? "vs" : "ps";
      for (int i = 0; i < p->uniform_count; ++i) {
        const MOJOSHADER_uniform& u = p->uniforms[i];
        const int count = u.array_count > 0 ? u.array_count : 1;
        if (u.type == MOJOSHADER_UNIFORM_FLOAT) {
          t.floats.push_back({u.index, count, t.floatSlots});
          t.floatSlots += count;
        }
      }
      // The translator names its integer and boolean registers in its defines
      // ("#define vs_i0 vs_uniforms_ivec4[0]") without listing them.
      for (const char* kind : {"i", "b"}) {
        const std::string head = std::string("#define ") + prefix + "_" + kind;
        const std::string array = std::string(prefix) + (kind[0] == 'i' ? "_uniforms_ivec4[" : "_uniforms_bool[");
        for (size_t at = t.glsl.find(head); at != std::string::npos; at = t.glsl.find(head, at + 1)) {
          int reg = 0, slot = 0;
          size_t i = at + head.size();
          if (i >= t.glsl.size() || !std::isdigit(static_cast<unsigned char>(t.glsl[i]))) continue;
          for (; i < t.glsl.size() && std::isdigit(static_cast<unsigned char>(t.glsl[i])); ++i) reg = reg * 10 + (t.glsl[i] - '0');
          if (t.glsl.compare(i, 1 + array.size(), " " + array) != 0) continue;
          for (i += 1 + array.size(); i < t.glsl.size() && std::isdigit(static_cast<unsigned char>(t.glsl[i])); ++i) {
            slot = slot * 10 + (t.glsl[i] - '0');
          }
          if (reg >= 16 || slot >= 16) continue;
          auto& list = kind[0] == 'i' ? t.ints : t.bools;
          int& slots = kind[0] == 'i' ? t.intSlots : t.boolSlots;
          list.push_back({reg, 1, slot});
          slots = std::max(slots, slot + 1);
        }
      }
      // Built by appending: g++ 12 misreads the bounds of a temporary's concatenation.
      const auto arrayName = [&](std::string& out, const char* suffix) {
        out = prefix;
        out += suffix;
      };
      if (t.floatSlots) arrayName(t.floatArray, "_uniforms_vec4");
      if (t.intSlots) arrayName(t.intArray, "_uniforms_ivec4");
      if (t.boolSlots) arrayName(t.boolArray, "_uniforms_bool");
      for (int i = 0; i < p->sampler_count; ++i) {
        const MOJOSHADER_sampler& s = p->samplers[i];
        const int type = s.type == MOJOSHADER_SAMPLER_CUBE ? 1 : s.type == MOJOSHADER_SAMPLER_VOLUME ? 2 : 0;
        t.samplers.push_back({s.index, type, s.name ? s.name : ""});
      }
      if (t.vertex) {
        for (int i = 0; i < p->attribute_count; ++i) {
          const MOJOSHADER_attribute& a = p->attributes[i];
          t.inputs.push_back({static_cast<int>(a.usage), a.index, a.name ? a.name : ""});
        }
      }
      if (!t.vertex) {
        t.discardsEveryPixel = DiscardsEveryPixel(static_cast<const DWORD*>(bytes), byteCount / 4);
        t.taps = SamplingCalls(t.glslWithoutAlphaTest);
      }
      *out = std::move(t);
      ok = true;
    }
  }
  MOJOSHADER_freeParseData(p);
  return ok;
}

}  // namespace d3d9sh
