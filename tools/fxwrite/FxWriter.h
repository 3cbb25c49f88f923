// Writes effect definition files (binary archives of the effects serializer) from a text
// description, one item a line ('#' starts a comment), through the serializer binders'
// output forms:
//
//   type NAME [id=N] [group=N] [relative=0|1] [loop=0|1] [flagids=A,B..] [flagtypes=A,B..]
//        [res1=..] [res2=..] [res6=..] [res4=..] [params=SET] [locals=SET] [states=N]
//                     an object type: its ids, status flag lists, the debugger's resource
//                     lists by kind, its lists and N states (actions and triggers below)
//   collection NAME [id=N] [selector=N] [entries=ITEM,ITEM..]
//                     alternative definitions; an entry names an item defined above ("-"
//                     for a null entry); an item named twice is written once and shared
//   root ITEM         the file's root ("none": a root of kind 2); the last item otherwise
//   param NAME CLASS ARGS
//                     a parameter of the class a kind names (FXFloatLinearSequenceParamReal
//                     ...), its values in the kind's form: a value's numbers (int, float,
//                     tick 1; colour 4; position 3; position with direction 7); an array's
//                     count and values; a sequence's count and per key its time and value
//                     (eased classes: value, start angle, end angle); Effect, Action and
//                     Callback an id and a set ("-" for none); ids one number; references
//                     type and index (parent references and the level count); random
//                     ranges minimum and maximum; random sequences a base parameter and the
//                     range; runtime sequences keys, the runtime word and a child ("-")
//   set NAME [PARAM..]
//                     a parameter list of parameters defined above, all leading
//   node NAME CODE OPERAND ARGS / fnode NAME CODE OPERAND ARGS
//                     an integer (float) expression node by its code pair: a constant's
//                     value, a reference's type and index, an operator's LEFT RIGHT nodes,
//                     Not's operand; nothing for the others
//   action TYPE STATE ID [SET]
//                     appends an action to a state of a type defined above
//   trigger TYPE STATE TARGET NODE
//                     appends a trigger to a state: the target state's index, its condition
//   A type line takes params=SET and locals=SET for its parameter and local-value lists.
//   Parameters, sets and nodes are kept as their stored records and read through the
//   serializer's binders; a record it refuses fails the description.
//
// The effects library must be started (its small-object heap holds the definitions).
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace GWTools {

// The file's bytes; empty with the reason in error when the description is refused.
std::vector<tl_uint8> WriteEffectFile(const std::string& description, std::string* error);

// The program: fxwrite DESCRIPTION OUTPUT.
int RunFxWrite(int argc, char** argv);

}  // namespace GWTools
