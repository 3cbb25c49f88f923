/*
 * Carries out the basic actions of an effect: each handler reads its numbered parameters for the
 * instance and passes them either to the instance's draw entity host or to the handler's adapter.
 * Two kinds of action run a nested action and give it a context, a plain count or a pacing record,
 * together with a kind tag that the receiving action checks before it casts the pointer. The
 * pacing record is built from the parameters first and turned into an entity capacity later, when
 * the nested action creates its entity. A missing host, primitive or adapter makes an action do
 * nothing, and the actions return 0 on every path, so a caller can't tell a skipped request from a
 * completed one.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionFamilies.h"

#include <cmath>
#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/QfxHelpers.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXAdapter.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXDrawEntityHost.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace QFX {

using namespace FXActionArgs;

namespace {

// The game's definition type whose paced entities take the cap alone.
constexpr tl_uint32 kCapOnlyType = 2034;

// Copies the four bytes instead of casting the pointer, so the offset needs no alignment. A null
// primitive reads as 0.
tl_float32 HeaderFloat(const void* primitive, tl_uint32 offset) {
  tl_float32 v = 0.0f;
  if (primitive) std::memcpy(&v, static_cast<const tl_uint8*>(primitive) + offset, 4);
  return v;
}

// The sum is formed in 64 bits and then clamped, so 2147483647 + 5 stays 2147483647 instead of
// turning negative and passing for a missing limit.
tl_int32 AddSaturating(tl_int32 a, tl_int32 b) {
  const tl_int64 s = static_cast<tl_int64>(a) + b;
  return s > 2147483647 ? 2147483647 : s < -2147483647 - 1 ? -2147483647 - 1 : static_cast<tl_int32>(s);
}

// Marks each place where a double result is rounded to float. The formulas below depend on where
// these roundings happen, so merging two steps can move a result across a truncation boundary.
tl_float32 F(tl_float64 x) { return static_cast<tl_float32>(x); }

// u = rand x 2 / 32767 - 1, from -1 to 1.
tl_float32 Spread() { return F(static_cast<tl_float64>(QfxRand()) * 2.0 / 32767.0 - 1.0); }

tl_float32 Clock(FXInstance* instance) { return instance ? instance->GetTotalTime() : 0.0f; }

// A float entry for the instance (integers too), sequences at the clock.
tl_float32 Float(FXParamSet* params, tl_int32 i, FXInstance* instance) {
  // Integer entries are read through Int and converted; everything else, a missing entry included,
  // goes to Time.
  FXParam* p = Entry(params, i);
  if (p && (p->GetDataType() == kFXDataInt || p->GetDataType() == kFXDataIntSequence)) {
    return static_cast<tl_float32>(Int(p, instance));
  }
  return Time(p, instance);
}
tl_int32 IntAt(FXParamSet* params, tl_int32 i, FXInstance* instance) { return Int(Entry(params, i), instance); }
bool Flag(FXParamSet* params, tl_int32 i, FXInstance* instance) { return IntAt(params, i, instance) != 0; }
// The per-instance value object of an entry (a sequence is handed over as itself).
FXParam* Object(FXParamSet* params, tl_int32 i, FXInstance* instance) { return Resolved(params, i, instance); }

// The adapter requests pass this on without a check, so the adapter receives a null host when
// there is no instance.
void* HostOf(FXInstance* instance) { return instance ? instance->GetHost() : nullptr; }

// Set at the first cut and not reset here, so the trace appears once per run however many clusters
// are cut.
bool g_capacityClampTraced = false;

}  // namespace

// Capacity is trunc(scale x (f2 + f3) x f1 + 1) + base, cut to the limit. With base 5, scale 50,
// f1 = 2, f2 = 1 and f3 = 0.5 the factor is 3 and the result 150 + 1 + 5 = 156; a limit of 106
// makes it 106.
tl_int32 FXBasicAction_ComputeEntityCapacity(const FXPacingRecord& record, const void* primitive) {
  // A negative base marks a record that carries the cap alone, so the primitive's header isn't
  // read.
  if (record.base < 0) return record.limit;
  const tl_float32 f1 = HeaderFloat(primitive, 24), f2 = HeaderFloat(primitive, 28), f3 = HeaderFloat(primitive, 32);
  const tl_float32 factor = F(static_cast<tl_float64>(F(static_cast<tl_float64>(f2) + f3)) * f1);
  const tl_float32 scaled = F(static_cast<tl_float64>(record.scale) * factor);
  const tl_int32 v = AddSaturating(TruncToInt32Saturating(static_cast<tl_float64>(scaled) + 1.0), record.base);
  // Only a negative limit means none. A limit of 0 is a real one and gives capacity 0, for which
  // no entity is created.
  if (record.limit >= 0) return record.limit < v ? record.limit : v;
  return v;
}

// The first four bytes of the primitive are its kind code. Where a divisor appears it matches the
// corners of one element: two for a line give 32768, four for a quad 16384, eight for an octagon
// 8192. A null primitive keeps code 0 and takes the smallest limit.
tl_int32 FXClusterCapacityLimit(const void* primitive) {
  tl_int32 code = 0;
  if (primitive) std::memcpy(&code, primitive, 4);
  switch (code) {
    case 27:   // point sprites
    case 108:  // models
      return 65536;
    case 82:  // lines
      return 65536 / 2;
    case 66:  // quad lines
    case 70:  // multi-texture billboards
      return 65536 / 4;
    default:  // cluster billboards (up to octagons) and anything else
      return 65536 / 8;
  }
}

// Fills base (the count per emission), scale (the count per second) and limit (the smallest bound
// that applies). With b set, the parameters are resolved for the instance and entry 5 is the
// interval itself; otherwise the raw entries are used and the start time in entry 7 is subtracted
// from entry 5.
FXPacingRecord FXBasicAction_BuildPacing(FXInstance* instance, FXParamSet* params, bool b) {
  auto arg = [&](tl_int32 i) { return b ? Resolved(params, i, instance) : Entry(params, i); };
  const tl_int32 m = Int(arg(1), instance);
  const tl_float32 t = Time(arg(2), instance);
  (void)Time(arg(4), instance);
  const tl_float32 e = Time(arg(5), instance);
  const tl_int32 cap = Int(arg(6), instance);
  // Entry 7 is optional, so the count is tested before it is read; a shorter list starts at 0.
  const tl_float32 start = !b && params && params->count > 7 ? Time(Entry(params, 7), instance) : 0.0f;
  // -1 stands for "not set" in each field, and the limit tests below rely on it.
  FXPacingRecord r{-1, -1.0f, -1};
  const FXObjectType* definition = instance ? instance->GetDefinition() : nullptr;
  // This type leaves base at -1, which makes FXBasicAction_ComputeEntityCapacity answer the cap
  // unchanged.
  if (definition && definition->effectId == kCapOnlyType) {
    r.limit = cap;
    return r;
  }
  r.base = Int(arg(3), instance);
  const tl_float32 d = b ? e : F(static_cast<tl_float64>(e) - start);
  // Emissions per second. An interval of zero, below zero or NaN fails the comparison and counts
  // as 30 per second, which also avoids the division by zero.
  const tl_float32 f = d > 0.0f ? F(1.0 / static_cast<tl_float64>(d)) : 30.0f;
  // Rounds the rate to the nearest thirtieth. An interval of 0.1 gives f = 10, 600 after the
  // scaling, k = 601 / 2 = 300 and a rate of 300 / 30 = 10; with base 5 the scale is then 50.
  const tl_float32 rounded = F(static_cast<tl_float64>(F(static_cast<tl_float64>(f) * 60.0)) + 0.5);
  const tl_float32 k0 = F(std::floor(static_cast<tl_float64>(rounded)));
  // Widened to 64 bits before the + 1, because a tiny interval saturates the conversion at
  // 2147483647 and the sum would overflow 32 bits.
  const tl_int64 k = (static_cast<tl_int64>(TruncToInt32Saturating(k0)) + 1) / 2;
  r.scale = F(static_cast<tl_float64>(r.base) * static_cast<tl_float64>(F(static_cast<tl_float64>(k) / 30.0)));
  // The first bound is the number of emissions times the count of each: 3 emissions of 5 give 15.
  if (m > 0) r.limit = FXArith::MulWrap(m, r.base);
  // The second bound is what a duration of t seconds can emit, plus one for the truncation and one
  // more emission. With t = 2, scale 50 and base 5 it is 101 + 5 = 106.
  if (t > 0.0f) {
    const tl_float32 ts = F(static_cast<tl_float64>(t) * r.scale);
    const tl_int32 n = AddSaturating(TruncToInt32Saturating(static_cast<tl_float64>(ts) + 1.0), r.base);
    // The smaller bound wins, but an unset limit has to be tested apart, since -1 is below any
    // real count.
    if (n < r.limit || r.limit == -1) r.limit = n;
  }
  // A cap of 0 or less means no cap on this path, unlike the cap-only type above, which takes the
  // value as it is.
  if (cap > 0 && (cap < r.limit || r.limit == -1)) r.limit = cap;
  return r;
}

// Packs entry 0 with blue in the lowest byte and alpha in the highest. Red 1, green 0.5, blue 0
// and alpha 1 give 0xFFFF8000, as 127.5 rounds up to 128. An entry that is missing or isn't a
// colour gives 0.
tl_uint32 FXBasicAction_PackColour(FXInstance* instance, FXParamSet* params) {
  FXParam* p = Entry(params, 0);
  FXColorRGBA c{0.0f, 0.0f, 0.0f, 0.0f};
  if (p && p->GetDataType() == kFXDataRGBA) c = static_cast<FXRGBAParam*>(p)->GetValue(instance);
  if (p && p->GetDataType() == kFXDataRGBASequence) {
    // A sequence is sampled at the instance's total time, which is 0 without an instance.
    c = static_cast<FXRGBASequenceParam*>(p)->Evaluate(instance, Clock(instance));
  }
  auto byte = [](tl_float32 x) -> tl_uint32 {
    const tl_float32 clamped = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;  // NaN gives 0
    return static_cast<tl_uint32>(
        std::floor(static_cast<tl_float64>(F(static_cast<tl_float64>(clamped) * 255.0)) + 0.5));
  };
  return byte(c.b) | byte(c.g) << 8 | byte(c.r) << 16 | byte(c.a) << 24;
}

// ---- draw entities ----

tl_int32 FXBasicAction_CreateDrawEntity(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params,
                                        void*) {
  FXDrawEntityHost* host = instance ? instance->GetDrawEntityHost() : nullptr;
  const void* primitive = params ? params->GetPrimitive() : nullptr;
  if (!host || !primitive) return 0;
  // The first update goes out only after the entity was created; without an adapter it carries
  // frame number 0.
  if (host->CreateDrawEntity(primitive, instance->GetTotalTime(), params)) {
    host->SendFirstUpdate(primitive, handler->GetAdapter() ? handler->GetAdapter()->GetFrameNumber() : 0);
  }
  return 0;
}

// Meant to run as the nested action of a paced one: the context must be an FXPacingRecord, and the
// kind tag is the only evidence of that, so it is checked before the cast.
tl_int32 FXBasicAction_CreateCountedDrawEntity(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params,
                                               void* context) {
  FXDrawEntityHost* host = instance ? instance->GetDrawEntityHost() : nullptr;
  const void* primitive = params ? params->GetPrimitive() : nullptr;
  if (!host || !primitive || !context || handler->GetContextKind() != kFXContextPacing) return 0;
  tl_int32 capacity = FXBasicAction_ComputeEntityCapacity(*static_cast<const FXPacingRecord*>(context), primitive);
  if (capacity <= 0) return 0;
  const tl_int32 most = FXClusterCapacityLimit(primitive);
  // Cut after the pacing limits, so a large rate or cap in the data can't exceed what this kind of
  // primitive may hold.
  if (capacity > most) {
    if (!g_capacityClampTraced) {
      g_capacityClampTraced = true;
      TLTrace("FXBasicActionHandler: a cluster capacity of %d is cut to %d", static_cast<int>(capacity),
              static_cast<int>(most));
    }
    capacity = most;
  }
  if (host->CreateCountedDrawEntity(primitive, capacity)) {
    host->SendCountedFirstUpdate(primitive, handler->GetAdapter() ? handler->GetAdapter()->GetFrameNumber() : 0);
  }
  return 0;
}

tl_int32 FXBasicAction_BindPrimitive(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params,
                                     void* context) {
  FXDrawEntityHost* host = instance ? instance->GetDrawEntityHost() : nullptr;
  if (!host) return 0;
  // Binding happens once per host. Later runs skip it and only add their emissions; if the binding
  // fails, the count of this run is dropped and the next run tries again.
  if (!host->IsBound()) {
    const void* primitive = params ? params->GetPrimitive() : nullptr;
    if (!primitive || !host->BindPrimitive(primitive)) return 0;
  }
  // The context is read as an integer only under the count tag, which FXBasicAction_RunWithCount
  // sets. Under another tag the primitive is still bound.
  if (context && handler->GetContextKind() == kFXContextCount) {
    host->AddEmissions(*static_cast<const tl_int32*>(context));
  }
  return 0;
}

tl_int32 FXBasicAction_SendPrimitive(FXBasicActionHandler*, FXInstance* instance, FXParamSet* params, void*) {
  FXDrawEntityHost* host = instance ? instance->GetDrawEntityHost() : nullptr;
  const void* primitive = params ? params->GetPrimitive() : nullptr;
  if (host && primitive) host->SendPrimitive(primitive);
  return 0;
}

// Emission is checked first, so while it is disabled no parameter is resolved and the nested
// action doesn't run.
tl_int32 FXBasicAction_RunWithCount(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  if (!handler->IsEmissionEnabled(instance)) return 0;
  FXParamSet* list = nullptr;
  const tl_int32 id = Action(Resolved(params, 0, instance), instance, &list);
  // Lives in this stack frame, so the nested action may use the pointer only until ExecuteAction
  // returns.
  tl_int32 count = IntAt(params, 1, instance);
  if (id != 0) handler->ExecuteAction(static_cast<tl_uint32>(id), instance, list, &count, kFXContextCount);
  return 0;
}

// Shared body of both paced actions. The record is built only when there is an action to run, and
// like the count above it lives no longer than this call.
static tl_int32 RunPacedWith(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, bool b) {
  FXParamSet* list = nullptr;
  const tl_int32 id = Action(Resolved(params, 0, instance), instance, &list);
  if (id == 0) return 0;
  FXPacingRecord record = FXBasicAction_BuildPacing(instance, params, b);
  handler->ExecuteAction(static_cast<tl_uint32>(id), instance, list, &record, kFXContextPacing);
  return 0;
}

tl_int32 FXBasicAction_RunPaced(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void*) {
  return RunPacedWith(h, i, p, false);
}
tl_int32 FXBasicAction_RunPacedB(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void*) {
  return RunPacedWith(h, i, p, true);
}

// ---- adapter requests ----

tl_int32 FXBasicAction_FollowOwnerOn(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet*, void*) {
  // Turning the following on needs an owner binding; turning it off doesn't, so it can still be
  // undone after the binding is gone.
  if (instance && instance->GetOwnerBinding() && handler->GetAdapter()) {
    handler->GetAdapter()->SetFollowOwner(HostOf(instance), true);
  }
  return 0;
}

tl_int32 FXBasicAction_FollowOwnerOff(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet*, void*) {
  if (handler->GetAdapter()) handler->GetAdapter()->SetFollowOwner(HostOf(instance), false);
  return 0;
}

tl_int32 FXBasicAction_FollowOwner(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  if (handler->GetAdapter()) handler->GetAdapter()->SetFollowOwner(HostOf(instance), Flag(params, 0, instance));
  return 0;
}

tl_int32 FXBasicAction_CreatePointLight(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params,
                                        void*) {
  if (!handler->GetAdapter()) return 0;
  FXPointLightRequest r{params, {}, 0, 0.0f, Clock(instance)};
  // Slot k of the request takes the entry order[k]: slot 0 takes entry 2, slot 1 entry 0, slot 9
  // entry 5. Entries 3 and 4 are absent because they travel as plain numbers in int3 and float4.
  const tl_int32 order[10] = {2, 0, 1, 6, 7, 8, 9, 10, 11, 5};
  for (tl_int32 k = 0; k < 10; ++k) r.curves[k] = Object(params, order[k], instance);
  r.int3 = IntAt(params, 3, instance);
  r.float4 = Float(params, 4, instance);
  handler->GetAdapter()->CreatePointLight(HostOf(instance), &r);
  return 0;
}

tl_int32 FXBasicAction_Request37(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  if (handler->GetAdapter()) handler->GetAdapter()->OnBasicAction37(HostOf(instance), Object(params, 0, instance), 1);
  return 0;
}

tl_int32 FXBasicAction_Request38(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  if (handler->GetAdapter()) handler->GetAdapter()->OnBasicAction38(HostOf(instance), Object(params, 0, instance), 1);
  return 0;
}

tl_int32 FXBasicAction_Request42(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  if (!handler->GetAdapter()) return 0;
  // A braced list is evaluated from left to right, so the entries are read in index order. Its
  // members must stay in the order the request type declares them.
  FXRequest42 r{params,
                Float(params, 0, instance),
                Float(params, 1, instance),
                Flag(params, 2, instance) ? 1 : 0,
                Float(params, 3, instance),
                Float(params, 4, instance),
                Float(params, 5, instance)};
  handler->GetAdapter()->OnBasicAction42(HostOf(instance), &r);
  return 0;
}

tl_int32 FXBasicAction_Request44(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  if (!handler->GetAdapter()) return 0;
  // Kept in a local because the adapter takes its address; the pointer is valid only during the
  // call.
  const tl_float32 time = Time(Entry(params, 2), instance);
  handler->GetAdapter()->OnBasicAction44(HostOf(instance), IntAt(params, 0, instance), IntAt(params, 1, instance),
                                         &time);
  return 0;
}

tl_int32 FXBasicAction_Request49(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  if (!handler->GetAdapter()) return 0;
  FXRequest49 r{params,
                IntAt(params, 0, instance),
                IntAt(params, 1, instance),
                static_cast<tl_uint8>(Flag(params, 2, instance) ? 1 : 0),
                0.0f,
                0.0f,
                0.0f};
  // Entry 5 is optional and reads as 0 in a list of five or fewer.
  r.startTime = params && params->count > 5 ? Time(Entry(params, 5), instance) : 0.0f;
  r.float4 = Float(params, 4, instance);
  // Thousandths to seconds: 1500 becomes 1.5.
  r.seconds3 = F(static_cast<tl_float64>(IntAt(params, 3, instance)) / 1000.0);
  handler->GetAdapter()->OnBasicAction49(HostOf(instance), &r);
  return 0;
}

tl_int32 FXBasicAction_Request62(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  if (!handler->GetAdapter()) return 0;
  // Value = base + u x range with u from -1 to 1, so base 10 and range 4 stay within 6 to 14. Each
  // call takes one number from the shared generator.
  auto spread = [&](tl_int32 base, tl_int32 range) {
    const tl_float32 u = Spread();
    return F(static_cast<tl_float64>(Float(params, base, instance)) +
             static_cast<tl_float64>(F(static_cast<tl_float64>(u) * Float(params, range, instance))));
  };
  // The three calls are separate statements to fix which draw goes to which value. Inside the
  // adapter call their order would be unspecified, and a seeded run could come out differently.
  const tl_float32 a = spread(5, 8);
  const tl_float32 b = spread(4, 7);
  const tl_float32 c = spread(3, 6);
  handler->GetAdapter()->OnBasicAction62(HostOf(instance), a, b, c, Object(params, 2, instance),
                                         Object(params, 1, instance), Object(params, 0, instance), 1);
  return 0;
}

tl_int32 FXBasicAction_Request64(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  if (!handler->GetAdapter()) return 0;
  auto spread = [&](tl_int32 base, tl_int32 range) {
    const tl_float32 u = Spread();
    return F(static_cast<tl_float64>(Float(params, base, instance)) +
             static_cast<tl_float64>(F(static_cast<tl_float64>(u) * Float(params, range, instance))));
  };
  // Two draws in fixed order: the first varies entry 2 by entry 4, the second entry 3 by entry 5.
  const tl_float32 a = spread(2, 4);
  const tl_float32 b = spread(3, 5);
  handler->GetAdapter()->OnBasicAction64(HostOf(instance), a, b, Object(params, 0, instance),
                                         Object(params, 1, instance), 1);
  return 0;
}

tl_int32 FXBasicAction_Request65(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  if (handler->GetAdapter()) {
    handler->GetAdapter()->OnBasicAction65(HostOf(instance), IntAt(params, 1, instance), IntAt(params, 2, instance),
                                           Object(params, 0, instance), 0);
  }
  return 0;
}

// Without withFlag, entry 2 isn't read at all and the flag is 0.
static FXSoundRequest Sound(FXInstance* instance, FXParamSet* params, bool withFlag) {
  return FXSoundRequest{params, IntAt(params, 0, instance), Float(params, 1, instance),
                        static_cast<tl_uint8>(withFlag && Flag(params, 2, instance) ? 1 : 0)};
}

tl_int32 FXBasicAction_PlaySound(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  if (!handler->GetAdapter()) return 0;
  const FXSoundRequest r = Sound(instance, params, true);
  handler->GetAdapter()->PlaySound(HostOf(instance), &r);
  return 0;
}

// The context is handed on as it came, without its kind tag, so the adapter gets no hint here of
// what it points to.
tl_int32 FXBasicAction_Request76(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet*, void* context) {
  if (handler->GetAdapter()) handler->GetAdapter()->OnBasicAction76(HostOf(instance), context);
  return 0;
}

tl_int32 FXBasicAction_Request80(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet*, void*) {
  if (handler->GetAdapter()) handler->GetAdapter()->OnBasicAction80(HostOf(instance));
  return 0;
}

tl_int32 FXBasicAction_PlaySoundAtInstance(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params,
                                           void*) {
  // The instance is required here, unlike in FXBasicAction_PlaySound, because the position is read
  // from it.
  if (!handler->GetAdapter() || !instance) return 0;
  const FXSoundRequest r = Sound(instance, params, false);
  const Mtx34& w = instance->GetWorldMatrix();
  // This 3 x 4 matrix keeps its translation in the last column, not in the last row as the 4 x 4
  // row-vector matrices do.
  const tl_float32 position[4] = {w.m[0][3], w.m[1][3], w.m[2][3], 1.0f};
  handler->GetAdapter()->PlaySoundAtWith(HostOf(instance), &r, position);
  return 0;
}

tl_int32 FXBasicAction_Request89(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  if (handler->GetAdapter()) {
    handler->GetAdapter()->OnBasicAction89(HostOf(instance), Object(params, 0, instance), Object(params, 1, instance),
                                           1.0f, 1.0f, 0, 0);
  }
  return 0;
}

tl_int32 FXBasicAction_Request90(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  if (!handler->GetAdapter()) return 0;
  // Entries 0 to 2 are scaled by entries 3 to 5 pair by pair: (2, 3, 4) with (0.5, 1, 2) gives (1,
  // 3, 8), and the fourth component stays 0.
  auto product = [&](tl_int32 a, tl_int32 b) {
    return F(static_cast<tl_float64>(Float(params, a, instance)) * Float(params, b, instance));
  };
  const tl_float32 v[4] = {product(0, 3), product(1, 4), product(2, 5), 0.0f};
  handler->GetAdapter()->OnBasicAction90(HostOf(instance), v);
  return 0;
}

tl_int32 FXBasicAction_Request91(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  if (handler->GetAdapter()) {
    handler->GetAdapter()->SetInstanceColor(HostOf(instance), FXBasicAction_PackColour(instance, params));
  }
  return 0;
}

tl_int32 FXBasicAction_Request104(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  if (!handler->GetAdapter()) return 0;
  // The four objects are handed over unevaluated; the flag of entry 4 goes beside the request, not
  // in it.
  FXRequest104 r{params,
                 {Object(params, 0, instance), Object(params, 1, instance), Object(params, 2, instance),
                  Object(params, 3, instance)}};
  handler->GetAdapter()->OnBasicAction104(HostOf(instance), &r, Flag(params, 4, instance));
  return 0;
}

tl_int32 FXBasicAction_Request115(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  if (handler->GetAdapter()) {
    // The integer is divided by 1000 as a double, so 250 arrives as 0.25 and isn't truncated to 0.
    handler->GetAdapter()->OnBasicAction115(HostOf(instance), Object(params, 0, instance),
                                            F(static_cast<tl_float64>(IntAt(params, 1, instance)) / 1000.0));
  }
  return 0;
}

}  // namespace QFX
