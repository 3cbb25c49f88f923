// The debug-menu item templates the character pages instantiate: template tweakers over
// shared settings, bool tweakers, value labels, and callback items and labels that
// forward to their owner. They are the debug menu's own item classes (DbgMenuItem.h,
// DbgMenuTweaker.h) with the creators the character code calls; every Add function
// gives the item to the node as owned and answers null when the node refuses it.
#pragma once

#include "Source/DbgMenu/DbgMenuTweaker.h"

namespace NS_ZARN {

// The settings record shared by every item of one debug value.
template <class T>
using DbgMenuTweakSettings = DbgMenuTweakerTemplate<T>;

// A bool template tweaker over the variable with the shared settings "Turn Lower Body? %s"
// (toggle on); the caller adds it.
DbgMenuTemplateTweaker_Bool<2>* NewDbgMenuTemplateTweakerBool2(bool* variable);

// Fills the settings (the label copied).
void InitDbgMenuTweakSettingsShort(const tl_wchar* label, DbgMenuTweakSettings<short>* out, short minimum,
                                   short maximum, short step, tl_uint8 wrap, tl_float32 scale);
void InitDbgMenuTweakSettingsUShort(const tl_wchar* label, DbgMenuTweakSettings<unsigned short>* out,
                                    unsigned short minimum, unsigned short maximum, unsigned short step,
                                    tl_uint8 wrap, tl_float32 scale);

// An unsigned 8-bit tweaker (step 1, wrap on, reset to the value at creation).
DbgMenuTweaker<unsigned char>* AddDbgMenuTweakerUChar(unsigned char minimum, unsigned char maximum,
                                                      unsigned char* variable, DbgMenuNode* parent,
                                                      const tl_wchar* label, tl_float32 scale);

inline DbgMenuValLabel<unsigned int>* NewDbgMenuValLabelUInt(const tl_wchar* label, const unsigned int* value) {
  return new DbgMenuValLabel<unsigned int>(label, value);
}

inline DbgMenuStaticValLabel<signed char>* AddDbgMenuStaticValLabelSChar(DbgMenuNode* parent, const tl_wchar* label,
                                                                         const signed char* value) {
  return DbgMenuAddOwned(parent, new DbgMenuStaticValLabel<signed char>(label, value));
}

// The push action of a class's callback labels; each owner class defines its own.
template <class C>
void DbgMenuCbLabelAction(C* owner, tl_int32 argument);

template <class C>
DbgMenuCbLabel<C, tl_int32>* NewDbgMenuCbLabel(const tl_wchar* label, C* object, tl_int32 argument) {
  return new DbgMenuCbLabel<C, tl_int32>(label, object, &DbgMenuCbLabelAction<C>, argument);
}

template <class C>
DbgMenuCbLabel<C, tl_int32>* AddDbgMenuCbLabel(DbgMenuNode* parent, const tl_wchar* label, C* object,
                                               tl_int32 argument) {
  if (!parent) return nullptr;
  return DbgMenuAddOwned(parent, NewDbgMenuCbLabel<C>(label, object, argument));
}

template <class C>
DbgMenuEzCbItem<C, tl_int32>* AddDbgMenuEzCbItem(DbgMenuNode* parent, C* object,
                                                 typename DbgMenuEzCbItem<C, tl_int32>::UpdateFn step,
                                                 typename DbgMenuEzCbItem<C, tl_int32>::DrawFn text,
                                                 tl_int32 argument) {
  return AddDbgMenuCallbackItem<C>(parent, object, step, text, argument);
}

template <class C>
DbgMenuEzCbExStaticLabelNode<C, tl_int32>* NewDbgMenuEzCbExStaticLabelNode(
    const tl_wchar* label, C* object, typename DbgMenuEzCbExStaticLabelNode<C, tl_int32>::Callback callback) {
  return new DbgMenuEzCbExStaticLabelNode<C, tl_int32>(label, object, callback, 0);
}

}  // namespace NS_ZARN
