/*
 * Checks WriteFxr on small descriptions by reading back the bytes and the offsets it reports. The
 * first test pins the header, the order of objects and the link table, the second the fields of
 * several record layouts, and the third the exact messages for refused input. Word and the local f
 * decode the image, so the offsets in the expectations are byte positions in the file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tools/fxrwrite/FxrWriter.h"

namespace {

// Assembles a little-endian word whatever the host's byte order. The top byte is widened first
// because shifting it by 24 as an int could reach the sign bit.
std::uint32_t Word(const std::vector<std::uint8_t>& b, std::uint32_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The type stands last in the text but its record comes first in the file, so file order is
// checked apart from line order.
TEST(FxrWriter, LaysOutTheDefinitionFirstAndNamesEveryLink) {
  GWTools::FxrImage image;
  std::string error;
  ASSERT_TRUE(
      GWTools::WriteFxr("real v FXIntParamReal -3\n"
                        "set s v\n"
                        "type t group=5 params=s   # the definition\n",
                        &image, &error))
      << error;
  const std::vector<std::uint8_t>& b = image.bytes;
  // A length of 4 makes the terminating zero part of the check.
  EXPECT_EQ(0, std::memcmp(b.data(), "FXR\0", 4));
  EXPECT_EQ(0x00010000u, Word(b, 4));
  EXPECT_EQ(0x20u, Word(b, 8));
  EXPECT_EQ(1, b[0x18]);
  EXPECT_EQ(0x20u, image.offsets["t"]);       // the definition leads the block
  EXPECT_EQ(0x20u + 64, image.offsets["s"]);  // its parameters, inline
  // The set starts at 0x20 + 64 = 0x60, so its record and its entry array fit in the 32 bytes
  // before this.
  EXPECT_EQ(0x80u, image.offsets["v"]);
  EXPECT_EQ(133u, Word(b, 0x20));
  EXPECT_EQ(5u, Word(b, 0x28));
  EXPECT_EQ(1u, Word(b, 0x80));
  EXPECT_EQ(static_cast<std::uint32_t>(-3), Word(b, 0x84));
  const std::uint32_t table = Word(b, 12);
  const std::uint32_t pointers = Word(b, 16), types = Word(b, 20);
  EXPECT_EQ(3u, pointers);  // entry 0, the set's entries, the entry's object
  EXPECT_EQ(2u, types);
  // Both lists hold 4-byte entries and end the file: 3 pointers and 2 types take 20 bytes from
  // table on.
  EXPECT_EQ(b.size(), table + 4 * (pointers + types));
  // The set's entry array link holds the file offset of the array, whose entry links v.
  const std::uint32_t entries = Word(b, 0x20 + 64);
  // A pointer entry names the place of a link, not its target: entry 1 is 0x60, where the set's
  // link sits.
  EXPECT_EQ(0x20u + 64, Word(b, table + 4));
  EXPECT_EQ(0x80u, Word(b, entries));
}

// The items w and n name k and c before those have their lines, so links to items described later
// are covered too.
TEST(FxrWriter, WritesTheSequenceRandomRuntimeAndNodeLayouts) {
  GWTools::FxrImage image;
  std::string error;
  ASSERT_TRUE(GWTools::WriteFxr("type t\n"
                                "sequence e FXFloatCubicSequenceParamReal 0:1,0.5,0.6 1:2,0.7,0.8\n"
                                "random r FXRGBASequenceParamRandomSingleBase 0 0 0 1 1 1 1 1\n"
                                "randomseq f FXFloatSequenceParamRandomSequenceBase e 0.25\n"
                                "runtime w FXIntLinearSequenceParamRuntime 7 child=k 0:1 1:5\n"
                                "sequence k FXIntSequenceParamReal 0:3\n"
                                "node n FXEvaluatableOperatorNot c\n"
                                "node c FXEvaluatableConstant<tl_int32> 9\n",
                                &image, &error))
      << error;
  const std::vector<std::uint8_t>& b = image.bytes;
  // Copies the bits into a float unchanged, so the comparisons below can be exact.
  auto f = [&](std::uint32_t at) {
    float v;
    const std::uint32_t w = Word(b, at);
    std::memcpy(&v, &w, 4);
    return v;
  };
  // Eased keys: the values first, then the angle pairs key by key.
  const std::uint32_t e = image.offsets["e"], values = Word(b, e + 8);
  EXPECT_EQ(13u, Word(b, e));
  EXPECT_EQ(2u, Word(b, e + 12));
  EXPECT_EQ(1.0f, f(values));
  EXPECT_EQ(2.0f, f(values + 4));
  // Two values of 4 bytes put the pairs at values + 8: 0.5 and 0.6 of the first key, then 0.7 of
  // the second.
  EXPECT_EQ(0.5f, f(values + 8));
  EXPECT_EQ(0.6f, f(values + 12));
  EXPECT_EQ(0.7f, f(values + 16));
  // RGBA random single base: minimum at 16, maximum at 32; 48 bytes.
  const std::uint32_t r = image.offsets["r"];
  EXPECT_EQ(83u, Word(b, r));
  // The fourth minimum is at 16 + 3 * 4 = 28 and is the only one of the four that is 1.
  EXPECT_EQ(1.0f, f(r + 28));
  EXPECT_EQ(1.0f, f(r + 32));
  EXPECT_EQ(0.25f, f(image.offsets["f"] + 8));
  EXPECT_EQ(e, Word(b, image.offsets["f"] + 4));
  // Runtime: id at 16, the child's offset at 20.
  const std::uint32_t w = image.offsets["w"];
  EXPECT_EQ(89u, Word(b, w));
  EXPECT_EQ(2u, Word(b, w + 12));
  EXPECT_EQ(7u, Word(b, w + 16));
  EXPECT_EQ(image.offsets["k"], Word(b, w + 20));
  // Nodes: the operand's offset, the constant's value.
  EXPECT_EQ(128u, Word(b, image.offsets["n"]));
  EXPECT_EQ(image.offsets["c"], Word(b, image.offsets["n"] + 4));
  EXPECT_EQ(9u, Word(b, image.offsets["c"] + 4));
}

// Whole messages are compared, so a changed wording or line number in WriteFxr needs a change in
// this table. The description that holds no object is the one case whose message carries no line
// number.
TEST(FxrWriter, RefusesWhatItCannotWrite) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"real v FXIntParamReal\n", "line 1: real FXIntParamReal takes 1 values"},
      {"real v FXIntArrayParamReal 1\n", "line 1: real needs a stored value class"},
      {"type t\nreal t FXIntParamReal 1\n", "line 2: the name t is taken"},
      {"set s x\n", "line 1: set entry x is not an item"},
      {"type t params=q\n", "line 1: a set name is unknown"},
      {"sequence q FXFloatCubicSequenceParamReal 0:1\n", "line 1: a key takes 3 values"},
      {"ref r FXIntParamParentRef 1 2\n", "line 1: ref takes KIND INDEX LEVELS"},
      {"frobnicate x\n", "line 1: unknown item frobnicate"},
      {"set s\n", "the description holds no object"},
      {"random r FXIntSequenceParamRandomSingleBase 1\n", "line 1: random takes 2 values"},
      {"randomseq r FXFloatSequenceParamRandomSequenceBase nothing 0.5\n", "line 1: linked item nothing is unknown"},
      {"runtime r FXFloatSequenceParamRuntime 1 0:1,2\n", "line 1: a key takes 1 values"},
      {"node n FXEvaluatableOperatorNot\n", "line 1: node FXEvaluatableOperatorNot takes 1 words"},
      {"node n FXIntParamReal 1\n", "line 1: node needs an expression node class"},
      {"appearance a sprite\n",
       "line 1: appearance takes billboard, billboard-legacy, cluster-billboard, distortion, radial-blur, tracer, "
       "point-sprite, line, quad-line, multi-texture, cluster-model, model or model-legacy"},
      {"real w FXFloatParamReal 1\nappearance a multi-texture size=w\n", "line 2: no entry size in a multi-texture list"},
      {"real w FXFloatParamReal 1\nappearance a model scale=w\n", "line 2: no entry scale in a model list"},
      {"real w FXFloatParamReal 1\nappearance a quad-line size=w\n", "line 2: no entry size in a quad-line list"},
      {"real w FXFloatParamReal 1\nappearance a radial-blur size=w\n", "line 2: no entry size in a radial-blur list"},
      {"emitter e pyramid\n", "line 1: emitter takes box, trail, sphere, circle, square or cone"},
      {"movement m drift\n", "line 1: movement takes acceleration, sway or follow"},
      {"real w FXFloatParamReal 1\nemitter e cone radius=w\n", "line 2: no entry radius in a cone list"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a message left by an earlier one cannot pass.
    GWTools::FxrImage image;
    std::string error;
    EXPECT_FALSE(GWTools::WriteFxr(c.text, &image, &error)) << c.text;
    EXPECT_EQ(c.error, error) << c.text;
  }
}

}  // namespace
