// The entry of effect definition files: one binary archive whose root is an
// "FXSerializableEffect" of version 5, read into a runtime effect definition.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLIO {
class TLReader;
class TLWriter;
}
namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXCreatableEffect;

// Reads one effect definition file from the reader (positioned at the archive header)
// with the serializer, its tables and the definition's arrays on the heap. True with the
// definition in the slot; false with the slot null when the file is refused, holds no
// definition or the root is older than version 5. Without keepDebugData the debugger's
// resource lists are released from the definition. The reader is closed once the
// serializer exists. Panics when the effects library has not been started.
bool FXSerializer(FXCreatableEffect*& slot, TLIO::TLReader* reader, TLKR::TLAllocator* heap, bool keepDebugData);

// Writes the definition (null: a root of kind 2) as an effect definition file through the
// binders' output forms, with the serializer on the heap. False when it cannot be
// written (a parameter of a class without a kind, an empty slot where a parameter or an
// expression node must be, a node the code pairs do not name).
bool FXWriteSerializedEffect(FXCreatableEffect* definition, TLIO::TLWriter* writer, TLKR::TLAllocator* heap);

}  // namespace QFX
