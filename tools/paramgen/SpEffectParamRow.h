// The SpEffectParam row by field (bytes 0..356, 357 in all) and the row builder the
// special-effect tests share. A new row holds the neutral value of every field: rates
// 1.0, no condition (-1), no follow-up effects (-1), priority and icon slot 255, the
// kind-6 percentage 100, no pair (255), every owner index applicable and the target
// bits of an effect on its own character of any type (0x79); a test sets
// only the fields it is about. SpEffectParamDescription() gives the same fields as a
// paramgen "paramdef" block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/paramgen/ParamWriter.h"

namespace paramgen {

// Builds a special-effect parameter row in memory and describes the same layout as text, both
// driven by one field table. Constructing a row walks the table and writes each neutral value at
// its offset; chained setters then overwrite chosen bytes, and the finished builder is read
// through an accessor or an implicit conversion. The description walks the same table but emits
// only types and names, so there a field's position is carried by table order alone. The table
// therefore has to stay in offset order, without gaps or overlaps, for the two forms to agree.
struct SpEffectField {
  std::uint32_t offset;
  const char* type;  // s8 u8 s16 u16 s32 f32
  const char* name;
  double neutral;
};

// One past the last byte: the final field is a u8 at 356, so 356 + 1 = 357. The number is not
// derived from the table, so a field added at the end must change it as well.
constexpr std::uint32_t kSpEffectRowSize = 357;

// The offsets are written by hand, and each must equal the previous offset plus that field's
// width: "category" is a u16 at 318, so "priority" starts at 320. Inserting or widening a field
// shifts all later offsets, including those hard-coded in the row's named setters.
inline const std::vector<SpEffectField>& SpEffectFields() {
  // Built once on the first call and shared by all callers, so the returned reference stays valid
  // after the call and can be used during static initialisation elsewhere.
  static const std::vector<SpEffectField> fields = {
      {0, "s32", "iconId", -1},         {4, "f32", "conditionHp", -1},     {8, "f32", "effectEndurance", 0},
      {12, "f32", "motionInterval", 0}, {16, "f32", "rateA", 1},          {20, "f32", "rateB", 1},
      {24, "f32", "cycleRate", 1},      {28, "f32", "cutRate1", 1},        {32, "f32", "cutRate2", 1},
      {36, "f32", "cutRate3", 1},       {40, "f32", "cutRate4", 1},        {44, "f32", "cutRate44", 1},
      {48, "f32", "cutRate48", 1},      {52, "f32", "cutRate52", 1},       {56, "f32", "extraAtk56", 1},
      {60, "f32", "extraAtk60", 1},     {64, "f32", "extraAtk64", 1},      {68, "f32", "unused68", 0},
      {72, "f32", "atkRate72", 1},      {76, "f32", "atkRate76", 1},       {80, "f32", "atkRate80", 1},
      {84, "f32", "atkRate84", 1},      {88, "s32", "atkAdd88", 0},        {92, "s32", "atkAdd92", 0},
      {96, "s32", "atkAdd96", 0},       {100, "s32", "atkAdd100", 0},      {104, "f32", "defRate104", 1},
      {108, "f32", "defRate108", 1},    {112, "f32", "defRate112", 1},     {116, "f32", "defRate116", 1},
      {120, "s32", "defAdd120", 0},     {124, "s32", "defAdd124", 0},      {128, "s32", "defAdd128", 0},
      {132, "s32", "defAdd132", 0},     {136, "f32", "unused136", 0},      {140, "f32", "rate140", -1},
      {144, "f32", "rate144", -1},      {148, "s32", "unused148", 0},      {152, "s32", "tickBehaviorId", -1},
      {156, "f32", "hpPercentLoss", 0}, {160, "s32", "hpLoss", 0},         {164, "f32", "mpPercentLoss", 0},
      {168, "s32", "mpLoss", 0},        {172, "f32", "sum172", 0},         {176, "f32", "unused176", 0},
      {180, "f32", "unused180", 0},     {184, "f32", "sum184", 0},         {188, "f32", "unused188", 0},
      {192, "s32", "tickAmount192", 0}, {196, "s32", "tick196", 0},        {200, "f32", "deflectRate", 1},
      {204, "s32", "buildUp204", 0},    {208, "s32", "buildUp208", 0},     {212, "s32", "buildUp212", 0},
      {216, "s32", "buildUp216", 0},    {220, "f32", "unused220", 0},      {224, "f32", "rate224", 1},
      {228, "f32", "rate228", 1},       {232, "f32", "rate232", 1},        {236, "s32", "tick236", 0},
      {240, "s32", "sum240", 0},        {244, "f32", "rate244", 1},        {248, "f32", "sum248", 0},
      {252, "s32", "reduction252", 0},  {256, "s32", "reduction256", 0},   {260, "f32", "rate260", 1},
      {264, "f32", "resist264", 1},     {268, "f32", "resist268", 1},      {272, "f32", "resist272", 1},
      {276, "f32", "resist276", 1},     {280, "f32", "unused280", 0},      {284, "f32", "durationRate", 1},
      {288, "f32", "negativeHpRate", 1}, {292, "s32", "endEffectId", -1},  {296, "s32", "tickEffectId", -1},
      {300, "s32", "value300", 0},      {304, "f32", "rate304", 1},        {308, "f32", "rate308", 1},
      {312, "u16", "unused312", 0},     {314, "s16", "value314", 0},       {316, "s16", "percent316", 0},
      {318, "u16", "category", 0},      {320, "u8", "priority", 255},      {321, "u8", "iconSlot", 255},
      {322, "u8", "sum322", 0},         {323, "u8", "unused323", 0},       {324, "s8", "sum324", 0},
      {325, "u8", "max325", 0},         {326, "u8", "max326", 0},          {327, "u8", "kind6Percent", 100},
      {328, "s8", "pick0", 0},          {329, "s8", "pick1", 0},           {330, "s8", "pick2", 0},
      {331, "s8", "pick3", 0},          {332, "s8", "pick4", 0},           {333, "s8", "pick5", 0},
      {334, "s8", "pick6", 0},          {335, "s8", "pick7", 0},           {336, "s8", "pick8", 0},
      {337, "s8", "pick9", 0},          {338, "s8", "pick10", 0},          {339, "s8", "pick11", 0},
      {340, "u8", "attackByte340", 0},  {341, "u8", "attackByte341", 0},   {342, "u8", "stateKind", 0},
      {343, "u8", "sourceClass", 0},    {344, "u8", "loadClass", 0},       {345, "u8", "rateTargetKind", 0},
      {346, "u8", "byte346", 0},        {347, "u8", "pairFirst", 255},     {348, "u8", "pairSecond", 0},
      {349, "u8", "targetBits", 0x79},  {350, "u8", "flags350", 0},        {351, "u8", "flags351", 0},
      {352, "u8", "flags352", 0},       {353, "u8", "flags353", 0},        {354, "u8", "flags354", 0},
      {355, "u8", "applicableLow", 0xFF}, {356, "u8", "applicableHigh", 0xFF}};
  return fields;
}

// A row of the neutral values, then the fields a test sets.
class SpEffectRow {
 public:
  SpEffectRow() {
    row_.Size(kSpEffectRowSize);
    // The table covers all 357 bytes, so no byte is left without an explicit value before a test
    // changes it.
    for (const SpEffectField& f : SpEffectFields()) Put(f.offset, f.type, f.neutral);
  }
  // The named setters repeat table offsets as literals, here 342 for "stateKind"; nothing ties the
  // two together if the layout moves.
  SpEffectRow& Kind(std::uint8_t kind) { return U8(342, kind); }
  SpEffectRow& Category(std::uint16_t category) { return U16(318, category); }
  SpEffectRow& Duration(float seconds) { return F32(8, seconds); }
  SpEffectRow& Interval(float seconds) { return F32(12, seconds); }
  SpEffectRow& Condition(float percent) { return F32(4, percent); }
  // The raw setters don't consult the table: the caller picks an offset and the method that
  // matches its type. U8(318, 1) would write one byte of the two-byte "category". Setting the same
  // field twice keeps the later value.
  SpEffectRow& F32(std::size_t at, float v) { return Set([&] { row_.At(at).F32(v); }); }
  SpEffectRow& S32(std::size_t at, std::int32_t v) { return Set([&] { row_.At(at).S32(v); }); }
  SpEffectRow& S16(std::size_t at, std::int16_t v) { return Set([&] { row_.At(at).S16(v); }); }
  SpEffectRow& U16(std::size_t at, std::uint16_t v) { return Set([&] { row_.At(at).U16(v); }); }
  SpEffectRow& U8(std::size_t at, std::uint8_t v) { return Set([&] { row_.At(at).U8(v); }); }
  SpEffectRow& S8(std::size_t at, std::int8_t v) { return Set([&] { row_.At(at).S8(v); }); }
  // The reference points into this object, so it must not outlive the row, and setters called
  // later show through it.
  const RowBuilder& Get() const { return row_; }
  // Lets a chain of setters be passed directly where a const RowBuilder& is expected. On a
  // temporary row, the reference is good only until the end of the full expression.
  operator const RowBuilder&() const { return row_; }

 private:
  // Runs the write at once and returns the row for chaining. The lambdas capture the setter's
  // parameters by reference, so fn must not be kept beyond this call.
  template <class Fn>
  SpEffectRow& Set(Fn fn) {
    fn();
    return *this;
  }
  // Taking the type as std::string makes the comparisons below compare text; two const char*
  // operands would compare addresses. The value must fit the named type, as 255 fits u8 but not
  // s8.
  void Put(std::uint32_t at, const std::string& type, double v) {
    // Sets the position that the typed write below uses, whichever branch is taken.
    row_.At(at);
    // The last branch takes "u8" and any name not listed, writing a single byte, so a new wider
    // type needs its own branch.
    if (type == "f32") row_.F32(static_cast<float>(v));
    else if (type == "s32") row_.S32(static_cast<std::int32_t>(v));
    else if (type == "s16") row_.S16(static_cast<std::int16_t>(v));
    else if (type == "u16") row_.U16(static_cast<std::uint16_t>(v));
    else if (type == "s8") row_.S8(static_cast<std::int8_t>(v));
    else row_.U8(static_cast<std::uint8_t>(v));
  }
  RowBuilder row_;
};

// The fields as a paramgen description of the row definition "SpEffectParam.paramdef".
inline std::string SpEffectParamDescription() {
  std::string text = "paramdef SpEffectParam.paramdef\n  type SP_EFFECT_PARAM_ST\n";
  for (const SpEffectField& f : SpEffectFields()) {
    // The leading std::string is needed because two C strings cannot be joined with +. The first
    // entry becomes "  field s32 iconId"; offset and neutral value are not written.
    text += std::string("  field ") + f.type + " " + f.name + "\n";
  }
  return text + "end\n";
}

}  // namespace paramgen
