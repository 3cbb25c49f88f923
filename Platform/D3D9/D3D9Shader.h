// Direct3D 9 shader byte code: its length, and its translation to GLSL 3.30 (core) with
// the tables the device binds by (float, int and bool constant registers, samplers,
// vertex inputs). The translation reads no byte past the length it is given.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Platform/D3D9/D3D9.h"

namespace d3d9sh {

// The byte count of the token array up to and including its end token, reading at most
// maxBytes; 0 when the version token is not of the kind (0xFFFE vertex, 0xFFFF pixel)
// or no end token lies within maxBytes. marker: whether a comment carries the present
// shaders' marker.
std::size_t Measure(const DWORD* tokens, std::size_t maxBytes, DWORD kind, bool* marker);

// A run of constant registers: `count` registers from `reg`, at `slot` in the shader's
// uniform array of its type.
struct Constants {
  int reg;
  int count;
  int slot;
};
struct Sampler {
  int reg;
  int type;  // 0 2D, 1 cube, 2 volume
  std::string name;
};
struct Input {
  int usage;
  int index;
  std::string name;
};

struct Translation {
  bool vertex = false;
  DWORD version = 0;
  std::string glsl;
  // Pixel shaders: the same program without the alpha test, for draws with the alpha test
  // off (or ALWAYS); the same values, and no discard unless the program kills pixels.
  std::string glslWithoutAlphaTest;
  std::string floatArray, intArray, boolArray;  // uniform array names ("" when unused)
  int floatSlots = 0, intSlots = 0, boolSlots = 0;
  std::vector<Constants> floats, ints, bools;
  std::vector<Sampler> samplers;
  std::vector<Input> inputs;  // vertex shaders: attribute i is inputs[i]
  // Pixel shaders: the program discards every pixel before anything else (it moves a
  // defined constant that is negative in every component into a register and kills on
  // it), so a draw with it writes nothing.
  bool discardsEveryPixel = false;
  // Pixel shaders: the texture fetches the program's text makes (each sampling call once,
  // wherever it stands).
  int taps = 0;
};

// Whether the pixel program of `words` tokens (a measured program) discards every pixel
// as its first instructions: a move of a defined constant, negative in all four
// components after its negation and swizzle, into a temporary register, then a kill on
// that register.
bool DiscardsEveryPixel(const DWORD* tokens, std::size_t words);

// The program of `byteCount` bytes (a vertex shader when kind is 0xFFFE, a pixel shader
// when 0xFFFF) as GLSL; false with the translator's text for a program it refuses.
bool Translate(const void* bytes, std::size_t byteCount, DWORD kind, Translation* out, std::string* error);

}  // namespace d3d9sh
