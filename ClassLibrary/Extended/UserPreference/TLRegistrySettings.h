// The declared "User." keys of the registry: every setting under its Windows form
// ("User.Windows."), its platform form ("User.G4W.") and the plain form ("User."),
// which answers as the platform form; and four keys of one form ("User.Xbox360.").
#pragma once

#include "ClassLibrary/Extended/UserPreference/TLRegistryImpl.h"

namespace TLUP {
namespace detail {

struct TLRegistrySetting;

typedef void (*TLRegistryDeclareFunction)(TLRegistryImpl* registry, const char* text, TLRegistryImpl::Getter getter,
                                          TLRegistryImpl::Setter setter);
// Enters every declared key, in declaration order.
void DeclareRegistryKeys(TLRegistryImpl* registry, TLRegistryDeclareFunction declare);
const TLRegistrySetting* FindRegistrySetting(const char* key);

// The language number of a Windows language id; false for a language with no number.
bool RegistryLanguageNumber(tl_uint16 langId, tl_int32* number);
// The region number of a language number (108 when unknown).
tl_int32 RegistryRegionOfLanguage(tl_int32 language);
// The region number of a platform region code (108 when unknown).
tl_int32 RegistryRegionOfPlatformCode(tl_int32 code);

}  // namespace detail
}  // namespace TLUP
