// The binder classes by name, each with its creator and its two "_Serialize" methods
// (input archive, output archive), in the start-up order of the binders (the collection registers with the effect definitions).
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParam.h"
#include "ClassLibrary/Extended/Serialize/TLArchive.h"

namespace {
// These short names give each template instance a single identifier to pass to the registration
// macro. The strings registered below spell the value type instead: the binder for FXPrimitiveTick
// is registered with FXTick, and the one for FXPrimitiveInt with tl_int32.
typedef QFX::FXSerializablePrimitive<QFX::FXPrimitiveInt> PrimitiveInt;
typedef QFX::FXSerializablePrimitive<QFX::FXPrimitiveFloat> PrimitiveFloat;
typedef QFX::FXSerializablePrimitive<QFX::FXPrimitivePosDistinct> PrimitivePosDistinct;
typedef QFX::FXSerializablePrimitive<QFX::FXPrimitivePosDir> PrimitivePosDir;
typedef QFX::FXSerializablePrimitive<QFX::FXPrimitiveTick> PrimitiveTick;
typedef QFX::FXSerializablePrimitive<QFX::FXPrimitiveColor> PrimitiveColor;
// The integer form is the one a trigger uses for its condition.
typedef QFX::FXSerializableEvaluatable<tl_int32> EvaluatableInt;
typedef QFX::FXSerializableEvaluatable<tl_float32> EvaluatableFloat;
}  // namespace

// Serialize is overloaded on the archive type, so each cast picks one overload; a plain
// &Class::Serialize would be ambiguous. Both share the name "_Serialize" and differ only in their
// signature. The last line has no semicolon because each use supplies it.
#define QFX_REGISTER_BINDER(Class, name)                                                                     \
  TL_REGISTER_RUNTIME_CLASS(Class, name);                                                                    \
  TL_RUNTIME_CONSTRUCTOR(Class, name);                                                                       \
  TL_RUNTIME_METHOD(Class, "_Serialize", static_cast<void (Class::*)(TLSZ::TLIArchive&, tl_uint32)>(&Class::Serialize)); \
  TL_RUNTIME_METHOD(Class, "_Serialize", static_cast<void (Class::*)(TLSZ::TLOArchive&, tl_uint32)>(&Class::Serialize))

// The class that reference reads check against: an entry whose known class is neither this one nor
// derived from it fails the load.
QFX_REGISTER_BINDER(QFX::FXSerializableEffect, "FXSerializableEffect");
QFX_REGISTER_BINDER(QFX::FXSerializableStateMap, "FXSerializableStateMap");
QFX_REGISTER_BINDER(QFX::FXSerializableParamList, "FXSerializableParamList");
QFX_REGISTER_BINDER(QFX::FXSerializableState, "FXSerializableState");
QFX_REGISTER_BINDER(QFX::FXSerializableParam, "FXSerializableParam");
QFX_REGISTER_BINDER(QFX::FXSerializableTrigger, "FXSerializableTrigger");
QFX_REGISTER_BINDER(QFX::FXSerializableAction, "FXSerializableAction");
// One registration per value type, since each template instance is a separate class with its own
// Serialize pair. A new primitive type needs its own typedef and line here.
QFX_REGISTER_BINDER(PrimitiveInt, "FXSerializablePrimitive<tl_int32>");
QFX_REGISTER_BINDER(PrimitiveFloat, "FXSerializablePrimitive<tl_float32>");
QFX_REGISTER_BINDER(PrimitivePosDistinct, "FXSerializablePrimitive<FXPosDistinct>");
QFX_REGISTER_BINDER(PrimitivePosDir, "FXSerializablePrimitive<FXPosDir>");
QFX_REGISTER_BINDER(PrimitiveTick, "FXSerializablePrimitive<FXTick>");
QFX_REGISTER_BINDER(PrimitiveColor, "FXSerializablePrimitive<FXColorRGBA>");
QFX_REGISTER_BINDER(EvaluatableInt, "FXSerializableEvaluatable<tl_int32>");
QFX_REGISTER_BINDER(EvaluatableFloat, "FXSerializableEvaluatable<tl_float32>");

#undef QFX_REGISTER_BINDER
