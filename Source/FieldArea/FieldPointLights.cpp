/*
 * Passes each light request on to the point-light manager, which is looked up again at every call,
 * so nothing here goes stale when the manager comes or goes. Freeing or moving a light without a
 * manager does nothing.
 */
#include "Source/FieldArea/FieldPointLights.h"

#include <cstdint>

#include "Source/DrawParam/DrawParamManImp.h"
#include "Source/DrawParam/PointLightManImp.h"

namespace NS_ZARN {

tl_int32 FieldPointLights::AllocPointLight(tl_int32 paramId, tl_int32 kind, const void* bank, const Vec4& position) {
  PointLightManImp* lights = PointLightManImp::GetInstance();
  if (!lights || kind < 0 || kind > 3) return -1;
  // The bank pointer only carries a 32-bit entity handle, as GetAreaPointLightBank made it, so it
  // is narrowed back to the number and never dereferenced.
  const auto entity = static_cast<tl_uint32>(reinterpret_cast<std::uintptr_t>(bank));
  return lights->AllocPointLight(paramId, static_cast<tl_uint8>(kind), entity, position);
}

void FieldPointLights::FreePointLight(tl_int32 index) {
  if (PointLightManImp* lights = PointLightManImp::GetInstance()) lights->FreePointLight(index);
}

const void* FieldPointLights::GetAreaPointLightBank(tl_int32 areaSlot) {
  // Slots such as -1 or 12 both become 0xFFFFFFFF before the bank lookup.
  const tl_uint32 slot = areaSlot >= 0 && areaSlot < 12 ? static_cast<tl_uint32>(areaSlot) : 0xFFFFFFFFu;
  return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(PointLightBankMan::GetBankEntity(slot)));
}

void FieldPointLights::SetPointLightPosition(tl_int32 index, const Vec4& position) {
  if (PointLightManImp* lights = PointLightManImp::GetInstance()) lights->SetPointLightPosition(index, position);
}

}  // namespace NS_ZARN
