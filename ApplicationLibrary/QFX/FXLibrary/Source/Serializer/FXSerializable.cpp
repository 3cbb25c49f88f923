/*
 * Moves single values and whole embedded objects through an archive in either direction. An
 * embedded object is framed by its class name and a version, and the binder's own Serialize moves
 * the body between the frame's two ends. The FXMoveValue overloads pick loader or saver from the
 * archive's direction, so one member sequence can serve both reading and writing. Reads also pass
 * a per-thread nesting counter, and failures end in RaiseReadError.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializable.h"

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParam.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Serializer/FXSerializerRun.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Extended/Serialize/TLArchive.h"

namespace QFX {

namespace {

// Counts the FXDepthScope objects alive on this thread, so loads on different threads do not use
// up each other's nesting allowance.
thread_local tl_int32 g_depth = 0;


// The casts are unchecked: test IsSaving() first, and use LoaderOf on a reading archive and
// SaverOf on a writing one.
TLSZ::TLArchiveLoader& LoaderOf(TLSZ::TLArchive& archive) { return static_cast<TLSZ::TLIArchive&>(archive).Loader(); }
TLSZ::TLArchiveSaver& SaverOf(TLSZ::TLArchive& archive) { return static_cast<TLSZ::TLOArchive&>(archive).Saver(); }

}  // namespace

FXDepthScope::FXDepthScope(TLSZ::TLArchive& archive) {
  ++g_depth;
  if (g_depth > kFXMostSerializedDepth) {
    // Taken back before raising: a constructor left by an exception gets no destructor call, and
    // the thread's count would stay one too high.
    --g_depth;
    archive.RaiseReadError();
  }
}
FXDepthScope::~FXDepthScope() { --g_depth; }

FXSerializable::~FXSerializable() {}

// The version handed to Serialize is the one found in the file, so a binder can still read older
// layouts.
void FXReadObjectByValue(TLSZ::TLIArchive& archive, FXSerializable& binder) {
  FXDepthScope depth(archive);
  const tl_wchar* name = binder.GetRuntimeClass()->GetWideName();
  tl_uint32 version = 0;
  if (!archive.Loader().BeginVersioned(name, version)) archive.RaiseReadError();
  binder.Serialize(archive, version);
  archive.Loader().EndElement(name);
}

void FXWriteObjectByValue(TLSZ::TLOArchive& archive, FXSerializable& binder) {
  const tl_wchar* name = binder.GetRuntimeClass()->GetWideName();
  tl_uint32 version = 0;
  binder.GetVersion(&version);
  archive.Saver().BeginVersioned(name, version);
  binder.Serialize(archive, version);
  archive.Saver().EndElement(name);
}

void FXMoveValue(TLSZ::TLArchive& archive, tl_int32& value) {
  if (archive.IsSaving()) {
    SaverOf(archive).WriteInt32(value);
  } else if (!LoaderOf(archive).ReadInt32(value)) {
    archive.RaiseReadError();
  }
}

void FXMoveValue(TLSZ::TLArchive& archive, tl_uint32& value) {
  if (archive.IsSaving()) {
    SaverOf(archive).WriteUInt32(value);
  } else if (!LoaderOf(archive).ReadUInt32(value)) {
    archive.RaiseReadError();
  }
}

void FXMoveValue(TLSZ::TLArchive& archive, tl_float32& value) {
  if (archive.IsSaving()) {
    SaverOf(archive).WriteFloat32(value);
  } else if (!LoaderOf(archive).ReadFloat32(value)) {
    archive.RaiseReadError();
  }
}

void FXMoveValue(TLSZ::TLArchive& archive, bool& value) {
  if (archive.IsSaving()) {
    SaverOf(archive).WriteBool(value);
  } else if (!LoaderOf(archive).ReadBool(value)) {
    archive.RaiseReadError();
  }
}

// Bounds a stored count before memory is taken for it. With 100 bytes left and 6 bytes at least
// for each element, room is 16, so a count of 17 raises. An archive without a serializer or input
// is not checked, and a minBytes of 0 counts as 1.
void FXCheckCountAgainstInput(TLSZ::TLArchive& archive, tl_int64 count, tl_uint32 minBytes) {
  if (count <= 0) return;
  TLIO::TLReader* input = archive.GetSerializer() ? archive.GetSerializer()->GetInput() : nullptr;
  if (!input) return;
  const tl_int64 room = static_cast<tl_int64>(input->GetRemaining()) / (minBytes ? minBytes : 1);
  if (count > room) archive.RaiseReadError();
}

// ---- primitives ----

template <class Kind>
::TLRF::TLRuntimeClass* FXSerializablePrimitive<Kind>::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<FXSerializablePrimitive<Kind>>();
}
template <class Kind>
::TLRF::TLRuntimeClass* FXSerializablePrimitive<Kind>::GetRuntimeClass() const {
  return GetRuntimeClassStatic();
}
template <class Kind>
void FXSerializablePrimitive<Kind>::GetVersion(tl_uint32* version) const {
  if (version) *version = 1;
}
template <class Kind>
void FXSerializablePrimitive<Kind>::Serialize(TLSZ::TLOArchive& archive, tl_uint32) {
  Move(archive);
}
template <class Kind>
void FXSerializablePrimitive<Kind>::Serialize(TLSZ::TLIArchive& archive, tl_uint32) {
  Move(archive);
}

template <>
void FXSerializablePrimitive<FXPrimitiveInt>::Move(TLSZ::TLArchive& archive) {
  FXMoveValue(archive, *value);
}
template <>
void FXSerializablePrimitive<FXPrimitiveFloat>::Move(TLSZ::TLArchive& archive) {
  FXMoveValue(archive, *value);
}
template <>
void FXSerializablePrimitive<FXPrimitiveTick>::Move(TLSZ::TLArchive& archive) {
  FXMoveValue(archive, *value);
}
template <>
void FXSerializablePrimitive<FXPrimitivePosDistinct>::Move(TLSZ::TLArchive& archive) {
  // Three floats are stored. Reading sets the fourth component to 0, while writing leaves the
  // bound value untouched.
  tl_float32 x = value->x, y = value->y, z = value->z;
  FXMoveValue(archive, x);
  FXMoveValue(archive, y);
  FXMoveValue(archive, z);
  if (!archive.IsSaving()) *value = FXVector4{x, y, z, 0.0f};
}
// Seven floats in a fixed order; the fourth component of position is neither stored nor changed.
template <>
void FXSerializablePrimitive<FXPrimitivePosDir>::Move(TLSZ::TLArchive& archive) {
  FXMoveValue(archive, value->position.x);
  FXMoveValue(archive, value->position.y);
  FXMoveValue(archive, value->position.z);
  FXMoveValue(archive, value->rotation.x);
  FXMoveValue(archive, value->rotation.y);
  FXMoveValue(archive, value->rotation.z);
  FXMoveValue(archive, value->rotation.w);
}
template <>
void FXSerializablePrimitive<FXPrimitiveColor>::Move(TLSZ::TLArchive& archive) {
  // Works on a copy, so the bound colour is replaced only after all four channels have been read.
  FXColorRGBA c = *value;
  FXMoveValue(archive, c.r);
  FXMoveValue(archive, c.g);
  FXMoveValue(archive, c.b);
  FXMoveValue(archive, c.a);
  if (!archive.IsSaving()) *value = c;
}

template class FXSerializablePrimitive<FXPrimitiveInt>;
template class FXSerializablePrimitive<FXPrimitiveFloat>;
template class FXSerializablePrimitive<FXPrimitivePosDistinct>;
template class FXSerializablePrimitive<FXPrimitivePosDir>;
template class FXSerializablePrimitive<FXPrimitiveTick>;
template class FXSerializablePrimitive<FXPrimitiveColor>;

}  // namespace QFX
