/*
 * Fills the range records of debug-menu tweakers and makes two kinds of tweaker. The short and
 * unsigned short initialisers forward to one shared template; the bool creator leaves its item to
 * the caller, while the unsigned char creator hands its item to the parent node at once.
 */
#include "Source/Chr/ChrDbgMenuTemplates.h"

namespace NS_ZARN {

DbgMenuTemplateTweaker_Bool<2>* NewDbgMenuTemplateTweakerBool2(bool* variable) {
  // Made on first use, kept for the process.
  static const DbgMenuBoolTemplate settings(u"Turn Lower Body? %s", 1);
  // Each call makes a new tweaker but passes the same settings address, which stays valid after
  // the return because the object is static.
  return new DbgMenuTemplateTweaker_Bool<2>(variable, &settings);
}

namespace chr_dbg_templates {
template <class T>
void InitSettings(const tl_wchar* label, DbgMenuTweakSettings<T>* out, T minimum, T maximum, T step, tl_uint8 wrap,
                  tl_float32 scale) {
  // A null record is skipped; otherwise the bounds are stored unchecked.
  if (!out) return;
  out->label = label ? label : u"";
  out->minimum = minimum;
  out->maximum = maximum;
  out->step = step;
  out->wrap = wrap;
  out->scale = scale;
}
}  // namespace chr_dbg_templates

void InitDbgMenuTweakSettingsShort(const tl_wchar* label, DbgMenuTweakSettings<short>* out, short minimum,
                                   short maximum, short step, tl_uint8 wrap, tl_float32 scale) {
  chr_dbg_templates::InitSettings<short>(label, out, minimum, maximum, step, wrap, scale);
}

void InitDbgMenuTweakSettingsUShort(const tl_wchar* label, DbgMenuTweakSettings<unsigned short>* out,
                                    unsigned short minimum, unsigned short maximum, unsigned short step,
                                    tl_uint8 wrap, tl_float32 scale) {
  chr_dbg_templates::InitSettings<unsigned short>(label, out, minimum, maximum, step, wrap, scale);
}

DbgMenuTweaker<unsigned char>* AddDbgMenuTweakerUChar(unsigned char minimum, unsigned char maximum,
                                                      unsigned char* variable, DbgMenuNode* parent,
                                                      const tl_wchar* label, tl_float32 scale) {
  // Tested before the tweaker is created, so a null parent leaves no item without an owner.
  if (!parent) return nullptr;
  return DbgMenuAddOwned(parent, NewDbgMenuTweakerUChar(variable, label, minimum, maximum, scale));
}

}  // namespace NS_ZARN
