// Writes an effect image ("FXR") from a text description, one item a line ('#' starts
// a comment). Names are the item's own; classes are the effects library's class names.
//
//   real NAME CLASS V...          a stored value (Int, Float, Tick and the object kinds:
//                                 one value; RGBA and Pos: four; PosDir: eight, the
//                                 position and the rotation)
//   array NAME CLASS V...         a stored array (the values of every element in turn)
//   sequence NAME CLASS T:V,V ... a stored keyframe sequence, one key per word (time, then
//                                 the key's values; the eased forms take three values)
//                                 (eased forms: T:V,START,END; the values are stored first,
//                                 then the angle pairs)
//   random NAME CLASS MIN MAX     a random single base (RGBA: four minimum values, then four
//                                 maximum values)
//   randomseq NAME CLASS INNER R  a random factor over the sequence item INNER (RGBA: four
//                                 ranges)
//   runtime NAME CLASS ID [child=ITEM] T:V ...   a runtime sequence over runtime value ID
//   node NAME CLASS [VALUE | KIND INDEX | OPERAND | LEFT RIGHT | WORD...]   an expression
//                                 node (its value, its reference, the names of its operand
//                                 items, or the words of a composite test: a level index;
//                                 low and high indices; end scope, end index, flag index)
//   ref NAME CLASS KIND INDEX [LEVELS]
//   definition NAME CLASS ID [overrides=SET] [second=SET]   an Effect, Action or Callback
//   set NAME [head=N] ENTRY...    a parameter set; an entry names an item or is "-"
//   appearance NAME KIND FIELD=ITEM...   a parameter set in the entry order of an
//                                 appearance's list (KIND billboard: 28 entries,
//                                 billboard-legacy: 15, cluster-billboard: 36,
//                                 distortion: 22, radial-blur: 7, tracer: 36,
//                                 point-sprite: 17, line: 11, quad-line: 13,
//                                 multi-texture: 45, cluster-model: 37, model: 35,
//                                 model-legacy: 9),
//                                 the fields not named "-" (FxrWriter.cpp names the fields)
//   emitter NAME KIND FIELD=ITEM...   the same for a cluster emitter's list (KIND box: 15
//                                 entries, trail: 15, sphere: 12, circle: 13, square: 12,
//                                 cone: 10)
//   movement NAME KIND FIELD=ITEM...  the same for a cluster movement's list (KIND
//                                 acceleration: 5 entries, sway: 6, follow: 7)
//   type NAME [group=G] [local=SET] [params=SET]   an FXObjectType, its sets written inline
//   invalid NAME                  an FXCreatableEffectInvalid
//   placeholder NAME              the stored class of code 0
//   state NAME TYPE [when=NODE:TARGET]... [action=ID[:SET]]...   the next state of the
//                                 type item TYPE: triggers (an integer node item and the
//                                 state it leads to, "-" for none) and actions (an id and a
//                                 set item, empty without one), each in order
//
// The first "type" or "invalid" item is the block's first object (the definition); the
// others follow in order. Integers may be written in hexadecimal (0x...).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace GWTools {

struct FxrImage {
  std::vector<std::uint8_t> bytes;
  // The file offset of every named object and set.
  std::map<std::string, std::uint32_t> offsets;
};

// False with a message naming the line for a description it cannot write.
bool WriteFxr(const std::string& description, FxrImage* image, std::string* error);

int RunFxrWrite(int argc, char** argv);

}  // namespace GWTools
