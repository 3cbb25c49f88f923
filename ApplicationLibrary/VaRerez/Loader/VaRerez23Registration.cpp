// The VaRerez 2.3 classes as reflected classes: each registers its name, its
// constructors (without arguments, and for the classes with containers one that takes
// the allocator) and its two "_Serialize" forms, in this order, at program start.
#include "ApplicationLibrary/VaRerez/Loader/VaRerez23Model.h"
#include "ClassLibrary/Extended/Serialize/TLArchive.h"

namespace VaRerez23Loader {
// The aliases give each instantiation one plain identifier, which the accessor specializations and
// the registration macros below take as their class argument.
typedef VaRerezExternalEventT<6> VaRerezExternalEvent6;
typedef VaRerezExternalEventT<14> VaRerezExternalEvent14;
typedef VaRerezExternalEventT<22> VaRerezExternalEvent22;
typedef VaRerezExternalEventT<30> VaRerezExternalEvent30;
}  // namespace VaRerez23Loader

using namespace VaRerez23Loader;

// Owner: the class that declares the overrides the class uses.
#define GW_VARES_SERIALIZE_AS(Class, Owner)                                                          \
  TL_RUNTIME_METHOD(Class, "_Serialize",                                                             \
                    static_cast<void (Owner::*)(TLSZ::TLIArchive&, tl_uint32)>(&Owner::_Serialize)); \
  TL_RUNTIME_METHOD(Class, "_Serialize",                                                             \
                    static_cast<void (Owner::*)(TLSZ::TLOArchive&, tl_uint32)>(&Owner::_Serialize))
// For a class that declares both overloads itself. The casts in the macro behind it are needed
// because _Serialize is overloaded: the parameter list in the cast picks the input or the output
// form.
#define GW_VARES_SERIALIZE(Class) GW_VARES_SERIALIZE_AS(Class, Class)

// The registered name is an argument of its own, so it can differ from the C++ name, as it does
// for the condition class and the external event instantiations.
#define GW_VARES_CLASS_AS(Class, name, Owner) \
  TL_IMPLEMENT_RUNTIME_CLASS(Class, name);    \
  TL_RUNTIME_CONSTRUCTOR(Class, name);        \
  GW_VARES_SERIALIZE_AS(Class, Owner)
#define GW_VARES_CLASS(Class, name) GW_VARES_CLASS_AS(Class, name, Class)

// Adds a second constructor under the name the class was registered with, one that takes an
// allocator pointer. It is kept apart from GW_VARES_CLASS so that classes without such a
// constructor can leave it out.
#define GW_VARES_ALLOCATOR_CONSTRUCTOR(Class, name) TL_RUNTIME_CONSTRUCTOR(Class, name, TLKR::TLAllocator*)

GW_VARES_CLASS(VaRerezProject, "VaRerezProject");
GW_VARES_ALLOCATOR_CONSTRUCTOR(VaRerezProject, "VaRerezProject");

// The static accessor is specialized ahead of GetRuntimeClass, which calls it: C++ wants an
// explicit specialization declared before the first use that would instantiate the template. The
// same order holds for the three sizes below, and all of them stand before the registrations.
template <>
::TLRF::TLRuntimeClass* VaRerezExternalEvent6::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<VaRerezExternalEvent6>();
}
template <>
::TLRF::TLRuntimeClass* VaRerezExternalEvent6::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
template <>
::TLRF::TLRuntimeClass* VaRerezExternalEvent14::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<VaRerezExternalEvent14>();
}
template <>
::TLRF::TLRuntimeClass* VaRerezExternalEvent14::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
template <>
::TLRF::TLRuntimeClass* VaRerezExternalEvent22::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<VaRerezExternalEvent22>();
}
template <>
::TLRF::TLRuntimeClass* VaRerezExternalEvent22::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
template <>
::TLRF::TLRuntimeClass* VaRerezExternalEvent30::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<VaRerezExternalEvent30>();
}
template <>
::TLRF::TLRuntimeClass* VaRerezExternalEvent30::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

// The external events: names, bases, no-argument constructors and serialize forms first;
// the allocator constructors of all five after.
GW_VARES_CLASS_AS(VaRerezExternalEvent, "VaRerezExternalEvent", VaRerezExternalEvent6);
// The instantiations go through TL_REGISTER_RUNTIME_CLASS instead of TL_IMPLEMENT_RUNTIME_CLASS,
// as their accessors are already defined above. The string spells the parameter as
// ES_EVENT_PARAM_NUM_6 and not as 6, and the constructor lines have to repeat it exactly.
TL_REGISTER_RUNTIME_CLASS(VaRerezExternalEvent6, "VaRerezExternalEventT<ES_EVENT_PARAM_NUM_6>");
TL_RUNTIME_CONSTRUCTOR(VaRerezExternalEvent6, "VaRerezExternalEventT<ES_EVENT_PARAM_NUM_6>");
GW_VARES_SERIALIZE(VaRerezExternalEvent6);
TL_REGISTER_RUNTIME_CLASS(VaRerezExternalEvent14, "VaRerezExternalEventT<ES_EVENT_PARAM_NUM_14>");
TL_RUNTIME_CONSTRUCTOR(VaRerezExternalEvent14, "VaRerezExternalEventT<ES_EVENT_PARAM_NUM_14>");
GW_VARES_SERIALIZE(VaRerezExternalEvent14);
TL_REGISTER_RUNTIME_CLASS(VaRerezExternalEvent22, "VaRerezExternalEventT<ES_EVENT_PARAM_NUM_22>");
TL_RUNTIME_CONSTRUCTOR(VaRerezExternalEvent22, "VaRerezExternalEventT<ES_EVENT_PARAM_NUM_22>");
GW_VARES_SERIALIZE(VaRerezExternalEvent22);
TL_REGISTER_RUNTIME_CLASS(VaRerezExternalEvent30, "VaRerezExternalEventT<ES_EVENT_PARAM_NUM_30>");
TL_RUNTIME_CONSTRUCTOR(VaRerezExternalEvent30, "VaRerezExternalEventT<ES_EVENT_PARAM_NUM_30>");
GW_VARES_SERIALIZE(VaRerezExternalEvent30);
GW_VARES_ALLOCATOR_CONSTRUCTOR(VaRerezExternalEvent, "VaRerezExternalEvent");
GW_VARES_ALLOCATOR_CONSTRUCTOR(VaRerezExternalEvent6, "VaRerezExternalEventT<ES_EVENT_PARAM_NUM_6>");
GW_VARES_ALLOCATOR_CONSTRUCTOR(VaRerezExternalEvent14, "VaRerezExternalEventT<ES_EVENT_PARAM_NUM_14>");
GW_VARES_ALLOCATOR_CONSTRUCTOR(VaRerezExternalEvent22, "VaRerezExternalEventT<ES_EVENT_PARAM_NUM_22>");
GW_VARES_ALLOCATOR_CONSTRUCTOR(VaRerezExternalEvent30, "VaRerezExternalEventT<ES_EVENT_PARAM_NUM_30>");

// No allocator constructor follows for this class, nor for the spawn, transition host, internal
// and VaRerezEventImpl classes: creating one of them by name with an allocator argument gives no
// object, so a caller must pass none.
GW_VARES_CLASS(VaRerezKillChildEvent, "VaRerezKillChildEvent");
GW_VARES_CLASS(VaRerezRegisterSetEvent, "VaRerezRegisterSetEvent");
GW_VARES_ALLOCATOR_CONSTRUCTOR(VaRerezRegisterSetEvent, "VaRerezRegisterSetEvent");
GW_VARES_CLASS(VaRerezSpawnChildEvent, "VaRerezSpawnChildEvent");
GW_VARES_CLASS(VaRerezMap, "VaRerezMap");
GW_VARES_ALLOCATOR_CONSTRUCTOR(VaRerezMap, "VaRerezMap");
GW_VARES_CLASS(VaRerezEvaluator, "VaRerezEvaluator");
GW_VARES_ALLOCATOR_CONSTRUCTOR(VaRerezEvaluator, "VaRerezEvaluator");
GW_VARES_CLASS(VaRerezEventImpl, "VaRerezEventImpl");
GW_VARES_CLASS(VaRerezTransition, "VaRerezTransition");
GW_VARES_ALLOCATOR_CONSTRUCTOR(VaRerezTransition, "VaRerezTransition");
GW_VARES_CLASS(VaRerezTransitionHostEvent, "VaRerezTransitionHostEvent");
// An internal event is stored just as VaRerezEventImpl stores itself. If the class gets overrides
// of its own, the owner named here has to change with it.
GW_VARES_CLASS_AS(VaRerezInternalEvent, "VaRerezInternalEvent", VaRerezEventImpl);
GW_VARES_CLASS(VaRerezMapState, "VaRerezMapState");
GW_VARES_ALLOCATOR_CONSTRUCTOR(VaRerezMapState, "VaRerezMapState");
// The lookup key is this qualified string, not the bare class name used in the code.
GW_VARES_CLASS(VaRerezCondition, "VaRerez::detail::VaRerezCondition");
GW_VARES_ALLOCATOR_CONSTRUCTOR(VaRerezCondition, "VaRerez::detail::VaRerezCondition");

// The class chains (external event 6 is the base of the plain external event).
TL_RUNTIME_BASE_CLASS(VaRerezExternalEvent6, VaRerezEventImpl);
TL_RUNTIME_BASE_CLASS(VaRerezExternalEvent14, VaRerezEventImpl);
TL_RUNTIME_BASE_CLASS(VaRerezExternalEvent22, VaRerezEventImpl);
TL_RUNTIME_BASE_CLASS(VaRerezExternalEvent30, VaRerezEventImpl);
// Only the direct base is given. From here two steps lead to VaRerezEventImpl, by way of external
// event 6, and IsDerivedFrom follows the whole chain.
TL_RUNTIME_BASE_CLASS(VaRerezExternalEvent, VaRerezExternalEvent6);
TL_RUNTIME_BASE_CLASS(VaRerezInternalEvent, VaRerezEventImpl);
TL_RUNTIME_BASE_CLASS(VaRerezSpawnChildEvent, VaRerezInternalEvent);
TL_RUNTIME_BASE_CLASS(VaRerezKillChildEvent, VaRerezInternalEvent);
TL_RUNTIME_BASE_CLASS(VaRerezRegisterSetEvent, VaRerezInternalEvent);
// Hangs directly off VaRerezEventImpl, so unlike the spawn, kill and register set events it does
// not count as an internal event.
TL_RUNTIME_BASE_CLASS(VaRerezTransitionHostEvent, VaRerezEventImpl);
