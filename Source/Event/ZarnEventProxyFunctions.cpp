// The bodies of the event proxy's script functions whose services are not in this
// program: each answers the failure value its call gets without the service (false, -1,
// 0 or nothing) and names itself once in the trace, so a script that relies on one is
// seen. The rows of EventProxyFunctions.def marked NEUTRAL are these.
#include <type_traits>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {

namespace {

template <class R>
R NeutralResult() {
  if constexpr (std::is_same_v<R, void>) {
    return;
  } else if constexpr (std::is_same_v<R, bool>) {
    return false;
  } else if constexpr (std::is_floating_point_v<R>) {
    return static_cast<R>(-1.0);
  } else if constexpr (std::is_signed_v<R>) {
    return static_cast<R>(-1);
  } else {
    return static_cast<R>(0);
  }
}

// Unused while no row is NEUTRAL.
[[maybe_unused]] void TraceNeutralOnce(bool* traced, const char* name) {
  if (*traced) return;
  *traced = true;
  TLTrace("ZarnEventProxy::%s: not available in this program; the script gets the failure value", name);
}

}  // namespace

#define EVENT_FN(family, body, result, name, parameters, qualifier) EVENT_BODY_##body(result, name, parameters, qualifier)
#define EVENT_BODY_OWN(result, name, parameters, qualifier)
#define EVENT_BODY_NEUTRAL(result, name, parameters, qualifier) \
  result ZarnEventProxy::name parameters qualifier {            \
    static bool traced = false;                                 \
    TraceNeutralOnce(&traced, #name);                           \
    return NeutralResult<result>();                             \
  }
#include "Source/Event/EventProxyFunctions.def"
#undef EVENT_FN
#undef EVENT_BODY_OWN
#undef EVENT_BODY_NEUTRAL

}  // namespace NS_ZARN
