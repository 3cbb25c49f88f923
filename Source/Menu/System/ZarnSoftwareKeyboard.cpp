#include "Source/Menu/System/ZarnSoftwareKeyboard.h"

#include "Source/Menu/MenuClassTable.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS(ZarnSoftwareKeyboard, void);

::TLRF::TLRuntimeClass* ZarnSoftwareKeyboard::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnSoftwareKeyboard>();
}
::TLRF::TLRuntimeClass* ZarnSoftwareKeyboard::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

}  // namespace NS_ZARN
