// menulayout: writes ".drb" menu layouts from a text description, and dumps a walked
// layout. The library serves the tests, the benchmark and the fuzz seeds.
//
// The description is one statement a line ('#' starts a comment). Names hold no spaces.
//   texture NAME SECOND
//   shape ID TYPE FIELD...          the shape's parameter block, field by field
//   control ID CLASS FIELD...       the control's parameter block
//   dialog NAME SHAPE CONTROL LEFT TOP RIGHT BOTTOM SLOT0 SLOT1 SLOT2 SLOT3 SLOT4
//   object NAME SHAPE CONTROL [TAG] an object of the last dialog; TAG (a number, default 0)
//                                   is the object's layout tag
//   anim NAME LENGTH SCALE POSITION ROTATION [PIVOTX PIVOTY]
//                                   a pivot on the first animation makes every record 48 bytes
//   track KIND                      a track of the last animation
//   key TIME INTERP RELATIVE FIELD... [ease X1 Y1 X2 Y2]
//                                   a key of the last track; the fields are its value block
//   scene NAME LENGTH
//   strack NAME                     an object track of the last scene
//   skey FIRST COUNT KIND MODE TARGET REVERSE
//   chunk TAG FIELD...              a chunk the format does not know, written after the header
// SHAPE and CONTROL name an ID given by a shape or control statement. A FIELD is one of
// i8: u8: i16: u16: i32: u32: f32: (a number), col:AARRGGBB (a runtime colour, stored
// as alpha, blue, green, red), str:TEXT (the offset of TEXT in the string pool; str:
// alone is the empty text), pad:N (N zero bytes).
//
// Chunks are written in the order the format asks: header, extra chunks, STR, TEXI,
// SHPR, SHAP, CTPR, CTRL, DLGO, DLG, INTP, ANIP, ANIK, ANIO, ANIM, SCDP, SCDK, SCDO,
// SCDL, END. Every chunk is written, empty or not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gwtools {

struct MenuLayoutResult {
  bool ok = false;
  std::string error;  // "line N: what", when not ok
  std::vector<std::uint8_t> bytes;
};

MenuLayoutResult WriteMenuLayout(const std::string& description);

// A readable listing of a block after the walk: its chunks, dialogs with their objects,
// textures, animations and scenes. "refused" when the walk refuses the block.
std::string DumpMenuLayout(const std::vector<std::uint8_t>& bytes);

// The command: menulayout write IN.txt OUT.drb | menulayout dump IN.drb
int RunMenuLayout(int argc, char** argv);

}  // namespace gwtools
