// Value editors (tweakers) and value displays (value labels) of the debug menu. A
// tweaker points at a variable of its owner, steps it from the input of an update and
// prints a line made of its label (a printf-style format with one conversion) and the
// value. Every numeric editor shares one stepping rule (DbgMenuStepValue).
#pragma once

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

// ---- the stepping rule

// One step of the variable from the input (without the reset bit; the editors test it
// themselves): exactly one of increase and decrease; the step multiplied by 10 and/or
// 100 while acceleration is on; a step past a bound (or around the type) stops at the
// bound, and wraps to the other bound only when wrap is set, the input permits it and
// the old value already was that bound.
template <class T>
void DbgMenuStepValue(const DbgMenuInput& input, tl_uint8 wrap, T step, T* value, T minimum, T maximum);
// The int and float forms take the initial value too and honour the reset bit.
void DbgMenuStepValue(const DbgMenuInput& input, tl_uint8 wrap, tl_int32 step, tl_int32* value, tl_int32 minimum,
                      tl_int32 maximum, tl_int32 initial);
void DbgMenuStepValue(const DbgMenuInput& input, tl_uint8 wrap, tl_float32 step, tl_float32* value,
                      tl_float32 minimum, tl_float32 maximum, tl_float32 initial);

// ---- numeric tweakers

// The settings that many template tweakers share (the owner keeps it).
template <class T>
struct DbgMenuTweakerTemplate {
  DbgMenuTweakerTemplate(const tl_wchar* format, T minimum_, T maximum_, T step_, tl_uint8 wrap_, tl_float32 scale_)
      : label(format), minimum(minimum_), maximum(maximum_), step(step_), wrap(wrap_), scale(scale_) {}
  DbgMenuString label;
  T minimum;
  T maximum;
  T step;
  tl_uint8 wrap;
  tl_float32 scale;
};

// Types: int, unsigned int, float, signed char, unsigned char, short, unsigned short,
// and the 64-bit integer.
template <class T>
class DbgMenuTweaker : public DbgMenuItem {
 public:
  DbgMenuTweaker(T* value, const tl_wchar* label, T minimum, T maximum, T step, tl_uint8 wrap, tl_float32 scale)
      : DbgMenuTweaker(value, label, minimum, maximum, step, wrap, scale, *value) {}

  void Update(const DbgMenuInput& input, tl_uint32 unused) override;
  void Draw(DbgMenuDraw& draw, tl_uint32 unused) override;

  T GetInitial() const { return initial_; }

 protected:
  DbgMenuTweaker(T* value, const tl_wchar* label, T minimum, T maximum, T step, tl_uint8 wrap, tl_float32 scale,
                 T initial)
      : label_(label ? label : u""), value_(value), minimum_(minimum), maximum_(maximum), step_(step),
        initial_(initial), wrap_(wrap), scale_(scale) {}

  DbgMenuString label_;
  T* value_;
  T minimum_;
  T maximum_;
  T step_;
  T initial_;
  tl_uint8 wrap_;
  tl_float32 scale_;
};

// A tweaker whose label, bounds, step, wrap and scale are read from a shared template.
template <class T>
class DbgMenuTemplateTweaker : public DbgMenuItem {
 public:
  DbgMenuTemplateTweaker(const DbgMenuTweakerTemplate<T>* settings, T* value)
      : DbgMenuTemplateTweaker(settings, value, *value) {}

  void Update(const DbgMenuInput& input, tl_uint32 unused) override;
  void Draw(DbgMenuDraw& draw, tl_uint32 unused) override;

 protected:
  DbgMenuTemplateTweaker(const DbgMenuTweakerTemplate<T>* settings, T* value, T initial)
      : settings_(settings), value_(value), initial_(initial) {}

  const DbgMenuTweakerTemplate<T>* settings_;
  T* value_;
  T initial_;
};

// ---- list boxes

// One named value of a list box.
struct DbgMenuListEntry {
  const tl_wchar* text;
  tl_int32 value;
};

// Picks the target's value out of a table: the inherited int tweaker edits the list
// box's own index over 0..count-1 (step 1, wrap on); the index at construction is that
// of the first entry holding the target's value (-1 when none) and is the reset value.
template <class T>
class DbgMenuListBox : public DbgMenuTweaker<tl_int32> {
 public:
  DbgMenuListBox(const tl_wchar* label, T* target, const DbgMenuListEntry* entries, tl_int32 count);

  void Update(const DbgMenuInput& input, tl_uint32 unused) override;
  void Draw(DbgMenuDraw& draw, tl_uint32 unused) override;

 private:
  T* target_;
  const DbgMenuListEntry* entries_;
  tl_int32 index_;
};

// The settings of template list boxes: the int template with the table (the maximum is
// the last index).
struct DbgMenuListTemplate : DbgMenuTweakerTemplate<tl_int32> {
  DbgMenuListTemplate(const tl_wchar* format, const DbgMenuListEntry* entries_, tl_int32 count)
      : DbgMenuTweakerTemplate<tl_int32>(format, 0, count - 1, 1, 1, 1.0f), entries(entries_) {}
  const DbgMenuListEntry* entries;
};

template <class T>
class DbgMenuTemplateListBox;

template <>
class DbgMenuTemplateListBox<tl_int32> : public DbgMenuTemplateTweaker<tl_int32> {
 public:
  DbgMenuTemplateListBox(const DbgMenuListTemplate* settings, tl_int32* target);

  void Update(const DbgMenuInput& input, tl_uint32 unused) override;
  void Draw(DbgMenuDraw& draw, tl_uint32 unused) override;

 private:
  const DbgMenuListTemplate* list_;
  tl_int32* target_;
  tl_int32 index_;
};

// ---- bool entries

// The text of a value in the numbered pair of value texts; pairs above 26 give "".
const tl_wchar* DbgMenuBoolText(tl_uint8 pair, bool value);

// The base of the bool entries: with toggle 1 both directions invert the value; with
// toggle 0 increase sets it and decrease clears it; reset restores the value at
// construction.
class DbgMenuItem_Bool : public DbgMenuItem {
 public:
  DbgMenuItem_Bool(bool* value, tl_uint8 toggle, tl_uint8 pair)
      : initial_(*value ? 1 : 0), toggle_(toggle), pair_(pair), value_(value) {}

  void Update(const DbgMenuInput& input, tl_uint32 unused) override;
  void Draw(DbgMenuDraw& draw, tl_uint32 unused) override = 0;
  virtual const tl_wchar* GetValueText() const;

 protected:
  tl_uint8 initial_;
  tl_uint8 toggle_;
  tl_uint8 pair_;
  bool* value_;
};

// Which pairs have which bool entry, and whether their toggle is a construction
// parameter or fixed.
constexpr bool DbgMenuIsTweakerBoolPair(int n) {
  return n == 0 || n == 2 || n == 3 || n == 4 || n == 6 || n == 7 || n == 9 || n == 12 || n == 14 || n == 15 ||
         n == 19 || n == 20 || n == 21 || n == 23 || n == 24 || n == 26;
}
constexpr bool DbgMenuTweakerBoolTakesToggle(int n) {
  return n == 0 || n == 3 || n == 4 || n == 6 || n == 7 || n == 15 || n == 19;
}
constexpr tl_uint8 DbgMenuTweakerBoolFixedToggle(int n) { return n == 2 ? 0 : 1; }

template <int N>
class DbgMenuTweaker_Bool : public DbgMenuItem_Bool {
  static_assert(DbgMenuIsTweakerBoolPair(N), "no bool tweaker over this pair");

 public:
  DbgMenuTweaker_Bool(const tl_wchar* label, bool* value, tl_uint8 toggle)
    requires(DbgMenuTweakerBoolTakesToggle(N))
      : DbgMenuItem_Bool(value, toggle, N), label_(label ? label : u"") {}
  DbgMenuTweaker_Bool(const tl_wchar* label, bool* value)
    requires(!DbgMenuTweakerBoolTakesToggle(N))
      : DbgMenuItem_Bool(value, DbgMenuTweakerBoolFixedToggle(N), N), label_(label ? label : u"") {}

  void Draw(DbgMenuDraw& draw, tl_uint32 unused) override;

 private:
  DbgMenuString label_;
};

// The label and toggle that bool template tweakers share.
struct DbgMenuBoolTemplate {
  DbgMenuBoolTemplate(const tl_wchar* format, tl_uint8 toggle_) : label(format), toggle(toggle_) {}
  DbgMenuString label;
  tl_uint8 toggle;
};

template <int N>
class DbgMenuTemplateTweaker_Bool : public DbgMenuItem_Bool {
  static_assert(N == 0 || N == 2 || N == 4 || N == 12, "no bool template tweaker over this pair");

 public:
  DbgMenuTemplateTweaker_Bool(bool* value, const DbgMenuBoolTemplate* settings)
      : DbgMenuItem_Bool(value, settings->toggle, N), settings_(settings) {}

  void Update(const DbgMenuInput& input, tl_uint32 unused) override;
  void Draw(DbgMenuDraw& draw, tl_uint32 unused) override;

 private:
  const DbgMenuBoolTemplate* settings_;
};

template <int N>
class DbgMenuValLabel_Bool : public DbgMenuItem_Bool {
  static_assert(N == 15 || N == 24, "no bool value label over this pair");

 public:
  DbgMenuValLabel_Bool(const tl_wchar* label, bool* value) : DbgMenuItem_Bool(value, 1, N), label_(label ? label : u"") {}
  void Update(const DbgMenuInput&, tl_uint32) override {}
  void Draw(DbgMenuDraw& draw, tl_uint32 unused) override;

 private:
  DbgMenuString label_;
};

template <int N>
class DbgMenuStaticValLabel_Bool : public DbgMenuItem_Bool {
  static_assert(N == 0 || N == 3 || N == 10 || N == 17 || N == 25, "no static bool value label over this pair");

 public:
  DbgMenuStaticValLabel_Bool(const tl_wchar* format, bool* value) : DbgMenuItem_Bool(value, 1, N), format_(format) {}
  void Update(const DbgMenuInput&, tl_uint32) override {}
  void Draw(DbgMenuDraw& draw, tl_uint32 unused) override;

 private:
  const tl_wchar* format_;
};

// ---- vector entries (one component of four floats x, y, z, w)

class DbgMenuTweaker_Vec4AL : public DbgMenuItem {
 public:
  DbgMenuTweaker_Vec4AL(tl_uint8 wrap, const tl_wchar* label, Vec4* vector, tl_float32 minimum, tl_float32 maximum,
                        tl_float32 step, tl_float32 scale, tl_float32 initial)
      : label_(label ? label : u""), vector_(vector), minimum_(minimum), maximum_(maximum), step_(step),
        initial_(initial), wrap_(wrap), scale_(scale) {}

  void Update(const DbgMenuInput& input, tl_uint32) override { UpdateComponent(input); }
  void Draw(DbgMenuDraw& draw, tl_uint32) override { DrawComponent(draw); }
  virtual void UpdateComponent(const DbgMenuInput& input) = 0;
  virtual void DrawComponent(DbgMenuDraw& draw) = 0;

 protected:
  // The component copied out, stepped and written back; printed times the scale.
  void Step(tl_int32 lane, const DbgMenuInput& input);
  void Print(tl_int32 lane, DbgMenuDraw& draw);

  DbgMenuString label_;
  Vec4* vector_;
  tl_float32 minimum_;
  tl_float32 maximum_;
  tl_float32 step_;
  tl_float32 initial_;
  tl_uint8 wrap_;
  tl_float32 scale_;
};

template <int Lane>
class DbgMenuTweaker_Vec4AL_Lane final : public DbgMenuTweaker_Vec4AL {
 public:
  DbgMenuTweaker_Vec4AL_Lane(tl_uint8 wrap, const tl_wchar* label, Vec4* vector, tl_float32 minimum,
                             tl_float32 maximum, tl_float32 step, tl_float32 scale)
      : DbgMenuTweaker_Vec4AL(wrap, label, vector, minimum, maximum, step, scale, vector->Lane(Lane)) {}
  void UpdateComponent(const DbgMenuInput& input) override { Step(Lane, input); }
  void DrawComponent(DbgMenuDraw& draw) override { Print(Lane, draw); }
};
typedef DbgMenuTweaker_Vec4AL_Lane<0> DbgMenuTweaker_Vec4AL_X;
typedef DbgMenuTweaker_Vec4AL_Lane<1> DbgMenuTweaker_Vec4AL_Y;
typedef DbgMenuTweaker_Vec4AL_Lane<2> DbgMenuTweaker_Vec4AL_Z;
typedef DbgMenuTweaker_Vec4AL_Lane<3> DbgMenuTweaker_Vec4AL_W;

class DbgMenuTemplateTweaker_Vec4AL : public DbgMenuItem {
 public:
  DbgMenuTemplateTweaker_Vec4AL(const DbgMenuTweakerTemplate<tl_float32>* settings, Vec4* vector, tl_float32 initial)
      : settings_(settings), vector_(vector), initial_(initial) {}

  void Update(const DbgMenuInput& input, tl_uint32) override { UpdateComponent(input); }
  void Draw(DbgMenuDraw& draw, tl_uint32) override { DrawComponent(draw); }
  virtual void UpdateComponent(const DbgMenuInput& input) = 0;
  virtual void DrawComponent(DbgMenuDraw& draw) = 0;

 protected:
  void Step(tl_int32 lane, const DbgMenuInput& input);
  void Print(tl_int32 lane, DbgMenuDraw& draw);

  const DbgMenuTweakerTemplate<tl_float32>* settings_;
  Vec4* vector_;
  tl_float32 initial_;
};

template <int Lane>
class DbgMenuTemplateTweaker_Vec4AL_Lane final : public DbgMenuTemplateTweaker_Vec4AL {
 public:
  DbgMenuTemplateTweaker_Vec4AL_Lane(const DbgMenuTweakerTemplate<tl_float32>* settings, Vec4* vector)
      : DbgMenuTemplateTweaker_Vec4AL(settings, vector, vector->Lane(Lane)) {}
  void UpdateComponent(const DbgMenuInput& input) override { Step(Lane, input); }
  void DrawComponent(DbgMenuDraw& draw) override { Print(Lane, draw); }
};
typedef DbgMenuTemplateTweaker_Vec4AL_Lane<0> DbgMenuTemplateTweaker_Vec4AL_X;
typedef DbgMenuTemplateTweaker_Vec4AL_Lane<1> DbgMenuTemplateTweaker_Vec4AL_Y;
typedef DbgMenuTemplateTweaker_Vec4AL_Lane<2> DbgMenuTemplateTweaker_Vec4AL_Z;
typedef DbgMenuTemplateTweaker_Vec4AL_Lane<3> DbgMenuTemplateTweaker_Vec4AL_W;

// Shows one component with the fixed colour labels ("Final Color Red     : %0.3f" ...).
class DbgMenuValLabel_Vec4AL : public DbgMenuItem {
 public:
  DbgMenuValLabel_Vec4AL(const tl_wchar* label, const Vec4* vector) : label_(label), vector_(vector) {}
  void Draw(DbgMenuDraw& draw, tl_uint32) override { DrawComponent(draw); }
  virtual void DrawComponent(DbgMenuDraw& draw) = 0;

 protected:
  void Print(tl_int32 lane, DbgMenuDraw& draw);

  DbgMenuString label_;
  const Vec4* vector_;
};

const tl_wchar* DbgMenuColourLabel(tl_int32 lane);

template <int Lane>
class DbgMenuValLabel_Vec4AL_Lane final : public DbgMenuValLabel_Vec4AL {
 public:
  explicit DbgMenuValLabel_Vec4AL_Lane(const Vec4* vector) : DbgMenuValLabel_Vec4AL(DbgMenuColourLabel(Lane), vector) {}
  void DrawComponent(DbgMenuDraw& draw) override { Print(Lane, draw); }
};
typedef DbgMenuValLabel_Vec4AL_Lane<0> DbgMenuValLabel_Vec4AL_X;
typedef DbgMenuValLabel_Vec4AL_Lane<1> DbgMenuValLabel_Vec4AL_Y;
typedef DbgMenuValLabel_Vec4AL_Lane<2> DbgMenuValLabel_Vec4AL_Z;
typedef DbgMenuValLabel_Vec4AL_Lane<3> DbgMenuValLabel_Vec4AL_W;

// ---- value labels

// Prints the label with the value as its single argument.
template <class T>
void DbgMenuPrintValue(DbgMenuDraw& draw, const tl_wchar* label, const T& value);

// Its own copy of the label. Types: bool, signed char, short, int, unsigned int, float,
// wide text (const tl_wchar*); further pointer types join with their subsystems.
template <class T>
class DbgMenuValLabel : public DbgMenuItem {
 public:
  DbgMenuValLabel(const tl_wchar* label, const T* value) : label_(label ? label : u""), value_(value) {}
  void Draw(DbgMenuDraw& draw, tl_uint32) override { DbgMenuPrintValue(draw, label_.c_str(), *value_); }

 private:
  DbgMenuString label_;
  const T* value_;
};

// A constant label. Types: bool, signed char, unsigned char, short, int, unsigned int, float.
template <class T>
class DbgMenuStaticValLabel : public DbgMenuItem {
 public:
  DbgMenuStaticValLabel(const tl_wchar* label, const T* value) : label_(label), value_(value) {}
  void Draw(DbgMenuDraw& draw, tl_uint32) override { DbgMenuPrintValue(draw, label_ ? label_ : u"", *value_); }

 private:
  const tl_wchar* label_;
  const T* value_;
};

// ---- Add and New functions (Add: added to the node as owned, null when refused)

template <class T>
DbgMenuTweaker<T>* AddDbgMenuTweaker(DbgMenuNode* node, T* value, const tl_wchar* label, T minimum, T maximum, T step,
                                     tl_uint8 wrap, tl_float32 scale) {
  if (!node) return nullptr;
  return DbgMenuAddOwned(node, new DbgMenuTweaker<T>(value, label, minimum, maximum, step, wrap, scale));
}
template <class T>
DbgMenuTweaker<T>* NewDbgMenuTweaker(T* value, const tl_wchar* label, T minimum, T maximum, T step, tl_uint8 wrap,
                                     tl_float32 scale) {
  return new DbgMenuTweaker<T>(value, label, minimum, maximum, step, wrap, scale);
}
// The signed 8-bit form steps by 1.
DbgMenuTweaker<signed char>* NewDbgMenuTweaker(signed char* value, const tl_wchar* label, signed char minimum,
                                               signed char maximum, tl_uint8 wrap, tl_float32 scale);
// The unsigned 8-bit form steps by 1 and wraps.
DbgMenuTweaker<unsigned char>* NewDbgMenuTweakerUChar(unsigned char* value, const tl_wchar* label,
                                                      unsigned char minimum, unsigned char maximum, tl_float32 scale);

template <class T>
DbgMenuTemplateTweaker<T>* AddDbgMenuTemplateTweaker(T* value, DbgMenuNode* node,
                                                     const DbgMenuTweakerTemplate<T>* settings) {
  if (!node) return nullptr;
  return DbgMenuAddOwned(node, new DbgMenuTemplateTweaker<T>(settings, value));
}
DbgMenuTemplateTweaker<short>* NewDbgMenuTemplateTweakerShort(short* value, DbgMenuNode* node,
                                                              const DbgMenuTweakerTemplate<short>* settings);

template <class T>
DbgMenuListBox<T>* NewDbgMenuListBox(const tl_wchar* label, T* target, const DbgMenuListEntry* entries, tl_int32 count) {
  return new DbgMenuListBox<T>(label, target, entries, count);
}

template <int N>
DbgMenuTweaker_Bool<N>* NewDbgMenuTweaker_Bool(const tl_wchar* label, bool* value, tl_uint8 toggle)
  requires(DbgMenuTweakerBoolTakesToggle(N))
{
  return new DbgMenuTweaker_Bool<N>(label, value, toggle);
}
template <int N>
DbgMenuTweaker_Bool<N>* NewDbgMenuTweaker_Bool(const tl_wchar* label, bool* value)
  requires(!DbgMenuTweakerBoolTakesToggle(N))
{
  return new DbgMenuTweaker_Bool<N>(label, value);
}
DbgMenuTweaker_Bool<4>* NewDbgMenuTweakerBool4(const tl_wchar* label, bool* value, tl_uint8 toggle);

template <int N>
DbgMenuTemplateTweaker_Bool<N>* NewDbgMenuTemplateTweakerBool(bool* value, const DbgMenuBoolTemplate* settings,
                                                              DbgMenuNode* node) {
  return DbgMenuAddOwned(node, new DbgMenuTemplateTweaker_Bool<N>(value, settings));
}
DbgMenuTemplateTweaker_Bool<0>* NewDbgMenuTemplateTweakerBool0(bool* value, const DbgMenuBoolTemplate* settings,
                                                               DbgMenuNode* node);

template <class E>
E* AddDbgMenuVec4Tweaker(tl_uint8 wrap, const tl_wchar* label, Vec4* vector, DbgMenuNode* node, tl_float32 minimum,
                         tl_float32 maximum, tl_float32 step, tl_float32 scale) {
  if (!node) return nullptr;
  return DbgMenuAddOwned(node, new E(wrap, label, vector, minimum, maximum, step, scale));
}
DbgMenuTweaker_Vec4AL_X* AddDbgMenuTweaker_Vec4AL_X(tl_uint8 wrap, const tl_wchar* label, Vec4* vector,
                                                    DbgMenuNode* node, tl_float32 minimum, tl_float32 maximum,
                                                    tl_float32 step, tl_float32 scale);
DbgMenuTweaker_Vec4AL_Y* AddDbgMenuTweaker_Vec4AL_Y(tl_uint8 wrap, const tl_wchar* label, Vec4* vector,
                                                    DbgMenuNode* node, tl_float32 minimum, tl_float32 maximum,
                                                    tl_float32 step, tl_float32 scale);
DbgMenuTweaker_Vec4AL_Z* AddDbgMenuTweaker_Vec4AL_Z(tl_uint8 wrap, const tl_wchar* label, Vec4* vector,
                                                    DbgMenuNode* node, tl_float32 minimum, tl_float32 maximum,
                                                    tl_float32 step, tl_float32 scale);
DbgMenuTweaker_Vec4AL_W* AddDbgMenuTweaker_Vec4AL_W(tl_uint8 wrap, const tl_wchar* label, Vec4* vector,
                                                    DbgMenuNode* node, tl_float32 minimum, tl_float32 maximum,
                                                    tl_float32 step, tl_float32 scale);

template <class T>
DbgMenuValLabel<T>* NewDbgMenuValLabel(const tl_wchar* label, const T* value) {
  return new DbgMenuValLabel<T>(label, value);
}
DbgMenuStaticValLabel<short>* NewDbgMenuStaticValLabelShort(DbgMenuNode* node, const tl_wchar* label,
                                                            const short* value);
DbgMenuStaticValLabel<unsigned char>* AddDbgMenuByteLabel(DbgMenuNode* node, const tl_wchar* label,
                                                          const unsigned char* value);

}  // namespace NS_ZARN
