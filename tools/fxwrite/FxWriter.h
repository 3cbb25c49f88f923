// Writes effect definition files (binary archives of the effects serializer) from a text
// description, one item a line ('#' starts a comment), through the serializer binders'
// output forms:
//
//   type NAME [id=N] [group=N] [relative=0|1] [loop=0|1] [flagids=A,B..] [flagtypes=A,B..]
//        [res1=..] [res2=..] [res6=..] [res4=..] [states=N]
//                     an object type: its ids, status flag lists, the debugger's resource
//                     lists by kind and N states without actions or triggers
//   collection NAME [id=N] [selector=N] [entries=ITEM,ITEM..]
//                     alternative definitions; an entry names an item defined above ("-"
//                     for a null entry); an item named twice is written once and shared
//   root ITEM         the file's root ("none": a root of kind 2); the last item otherwise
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
