/*
 * Turns slider indices and byte values into changes of the face coordinates and reads them back as
 * bytes. A slider index becomes a code whose high byte picks the kind of change and whose low byte
 * picks the control. Four slots keep byte copies of the symmetric coordinates, and all face
 * building happens in the single set of live coordinates, so a face must be stored before another
 * is made. The edited flag says that the slots no longer match the live face, which makes the next
 * SelectSlot rebuild them. The dirty flags raised here are consumed by FgModel::Update.
 */
#include "Source/FaceGen/ZarnFgFgEditIns.h"

#include "Platform/FaceKit/FaceKit.h"
#include "Source/GameData/PlayerGameData.h"

namespace NS_ZARN {

namespace {

struct SliderRange {
  tl_int32 first, last, code;
};

// Slider index ranges and the code of their first slider (codes count up within a range).
constexpr SliderRange kSliders[] = {
    {0, 6, 0x313},    {7, 11, 0x51F},  {12, 12, 0x51E}, {13, 13, 0x506}, {14, 16, 0x31A}, {17, 20, 0x336},
    {21, 23, 0x300},  {24, 30, 0x509}, {31, 34, 0x30F}, {35, 37, 0x516}, {38, 39, 0x507}, {40, 43, 0x512},
    {44, 47, 0x32E},  {48, 48, 0x335}, {49, 50, 0x33A}, {51, 53, 0x332}, {54, 54, 0x51D}, {55, 59, 0x303},
    {60, 60, 0x51C},  {61, 72, 0x322}, {73, 75, 0x519}, {76, 82, 0x308}, {83, 86, 0x31E}, {87, 92, 0x500},
    {98, 98, 0x700},  {99, 99, 0x800}, {100, 100, 0x900}, {101, 101, 0x100}, {102, 102, 0x200},
    {103, 103, 0xB00}, {104, 104, 0xA00},
};

// Linear, with 0 giving low and 255 giving high: 51 on the range 15 to 60 gives 15 + 45 * 51 / 255
// = 24.
tl_float32 SliderToRange(tl_int32 v, tl_float32 low, tl_float32 high) {
  return static_cast<tl_float32>(low + (static_cast<double>(high) - low) * v / 255.0);
}

// Chosen by slider index, not by control number. SetParam and GetParam must use the same range, or
// a value read back would differ from the one set.
void TextureRange(tl_int32 slider, tl_float32* low, tl_float32* high) {
  if (slider == 8) {
    *low = -6.0f;
    *high = 2.0f;
  } else if (slider >= 9 && slider <= 11) {
    *low = -7.0f;
    *high = 7.0f;
  } else {
    *low = -10.0f;
    *high = 10.0f;
  }
}

// Holds the generator by reference, so words drawn through it advance the instance's own sequence
// and the next random face continues from there.
class TwisterSource : public FG::FgRandomSource {
 public:
  explicit TwisterSource(MersenneTwister& t) : t_(t) {}
  std::uint32_t NextWord() override { return t_.NextUInt32(); }

 private:
  MersenneTwister& t_;
};

// The variant of a slot: slot s is variant s + 1. The current slot comes from a face
// block (a save), so any word may stand there: only slots 0 to 3 have a variant.
bool SlotVariant(tl_int32 slot, tl_int32* variant) {
  if (slot < 0 || slot >= ZarnFgFgEditIns::kSlots) return false;
  *variant = slot + 1;
  return true;
}

}  // namespace

// Index 22 lies in the range that starts at 21 with 0x300, so its code is 0x301: kind 3, control
// 1. Indices 93 to 97 belong to no range and give -1, as does anything outside 0 to 104.
tl_int32 ZarnFgFgEditIns::SliderCode(tl_int32 index) {
  for (const SliderRange& r : kSliders) {
    if (index >= r.first && index <= r.last) return r.code + (index - r.first);
  }
  return -1;
}

ZarnFgFgEditIns::ZarnFgFgEditIns(ZarnFgCtlIns* controls, PlayerGameData* player) : ZarnFgFgIns(controls, player) {
  // The seed is constant, so each new instance starts the same random sequence.
  random_.Seed(0x46414345u);
  edited = 1;
  stateWord = owner ? owner->faceData.GetSelectedSlot() : 0;
  // A negative word means that no slot was chosen yet. stateWord is set to 3 before the call so
  // that SelectSlot sees slot 3 as the current one: it stores the loaded face there, builds slots
  // 0 to 2 as variants and loads slot 3 back. With -1 left in place, slot 3 would be overwritten
  // by a variant face.
  if (stateWord < 0) {
    stateWord = 3;
    SelectSlot(3);
    StoreFaceData();
  }
}

void ZarnFgFgEditIns::LoadFaceData() {
  ZarnFgFgIns::LoadFaceData();
  edited = 1;
}

// Copies only the symmetric shape and texture, bounded by both the array size and the stored
// count. It raises no dirty flag; the caller does that.
void ZarnFgFgEditIns::LoadSlot(tl_int32 slot) {
  if (slot < 0 || slot >= kSlots || !coords) return;
  std::vector<float>& shape = coords->arrays[FG::FgFaceCoordC::kSymShape].data;
  std::vector<float>& texture = coords->arrays[FG::FgFaceCoordC::kSymTexture].data;
  for (tl_size i = 0; i < shape.size() && i < FaceData::kCoordinateCount; ++i) shape[i] = ByteToCoordinate(slots[slot].Shape()[i]);
  for (tl_size i = 0; i < texture.size() && i < FaceData::kCoordinateCount; ++i)
    texture[i] = ByteToCoordinate(slots[slot].Texture()[i]);
}

void ZarnFgFgEditIns::StoreSlot(tl_int32 slot) {
  if (slot < 0 || slot >= kSlots || !coords) return;
  const std::vector<float>& shape = coords->arrays[FG::FgFaceCoordC::kSymShape].data;
  const std::vector<float>& texture = coords->arrays[FG::FgFaceCoordC::kSymTexture].data;
  for (tl_size i = 0; i < shape.size() && i < FaceData::kCoordinateCount; ++i) slots[slot].Shape()[i] = CoordinateToByte(shape[i]);
  for (tl_size i = 0; i < texture.size() && i < FaceData::kCoordinateCount; ++i)
    slots[slot].Texture()[i] = CoordinateToByte(texture[i]);
}

// A variant outside the control set leaves all weights at zero.
void ZarnFgFgEditIns::SetVariantOneHot(tl_int32 variant) {
  if (!coords || !coords->GetControlSet()) return;
  const tl_int32 n = static_cast<tl_int32>(coords->GetControlSet()->variants.size());
  std::vector<float> weights(static_cast<tl_size>(n > 0 ? n : 0), 0.0f);
  if (variant >= 0 && variant < n) weights[variant] = 1.0f;
  coords->SetVariantWeights(0, 0, weights.data(), n);
}

// Leaves the new face in the live coordinates, overwriting what was there. Age and gender are read
// before the weights change and set again afterwards, so the variants share those of the face they
// replace.
void ZarnFgFgEditIns::MakeVariantFace(tl_int32 slot) {
  const tl_float32 age = GetAge();
  const tl_float32 gender = GetGender();
  SetVariantOneHot(slot + 1);
  SetAge(age);
  SetGender(gender);
  textureDirty = 1;
  geometryDirty = 1;
}

void ZarnFgFgEditIns::SelectSlot(tl_int32 s) {
  if (s > 3 || s < 0) return;
  const tl_int32 current = stateWord;
  // Example with slot 1 current and 2 chosen: the live face goes to slot 1, slots 0 and 3 are
  // built and stored, and slot 2 is built last so that it remains live. When the current slot is
  // chosen again, it has to be loaded back because building the others overwrote it.
  if (edited) {
    if (current >= 0 && current <= 3) StoreSlot(current);
    for (tl_int32 i = 0; i < kSlots; ++i) {
      if (i == s || i == current) continue;
      MakeVariantFace(i);
      StoreSlot(i);
    }
    if (s == current) {
      LoadSlot(s);
    } else {
      MakeVariantFace(s);
      StoreSlot(s);
    }
    // Until the next edit, changing slots is a plain load.
    edited = 0;
  } else {
    LoadSlot(s);
  }
  textureDirty = 1;
  geometryDirty = 1;
  stateWord = s;
  if (owner) owner->faceData.SetSelectedSlot(s);
}

// Folds a gender value from the other side of the scale onto the side for the owner's sex, mapping
// a span of 4.5 onto 3.5. For a non-zero sex, 4 becomes -4, 0 becomes about -0.89 and -0.5 stays;
// for sex 0 the signs are mirrored. Values already on the right side are kept.
void ZarnFgFgEditIns::AlignGenderToSex() {
  if (coords) coords->SetVariantWeights(0, 2, nullptr, 0);
  const tl_uint8 sex = owner ? owner->sex : 0;
  const tl_float32 g = GetGender();
  tl_float32 gender = g;
  if (sex != 0 && g > -0.5f) {
    gender = static_cast<tl_float32>(-(((g + 0.5) * 3.5 / 4.5) + 0.5));
  } else if (sex == 0 && g < 0.5f) {
    gender = static_cast<tl_float32>(-(((g - 0.5) * 3.5 / 4.5) - 0.5));
  }
  SetGender(gender);
  edited = 1;
}

void ZarnFgFgEditIns::SetParam(tl_int32 index, tl_int32 value) {
  const tl_int32 code = SliderCode(index);
  if (code < 0 || !coords) return;
  const tl_int32 kind = (code >> 8) & 0xFF;
  const tl_int32 control = code & 0xFF;
  // Clamped before the casts to a byte below, so 300 becomes 255 instead of wrapping to 44.
  const tl_int32 v = value < 0 ? 0 : value > 255 ? 255 : value;
  switch (kind) {
    case 0x1:
      SetAge(SliderToRange(v, 15.0f, 60.0f));
      edited = 1;
      break;
    case 0x2:
      SetGender(SliderToRange(v, -4.0f, 4.0f));
      edited = 1;
      break;
    case 0x3:
    case 0x4:
      coords->SetShapeControl(kind - 3, control, ByteToCoordinate(static_cast<tl_uint8>(v)));
      edited = 1;
      geometryDirty = 1;
      break;
    case 0x5: {
      tl_float32 low, high;
      TextureRange(index, &low, &high);
      coords->SetTextureControl(0, control, SliderToRange(v, low, high));
      edited = 1;
      textureDirty = 1;
      break;
    }
    case 0x6:
      coords->SetTextureControl(1, control, ByteToCoordinate(static_cast<tl_uint8>(v)));
      edited = 1;
      textureDirty = 1;
      break;
    case 0x7:
      // Here the value is the slot number itself, and SelectSlot ignores anything above 3.
      SelectSlot(v);
      break;
    case 0x8:
      AlignGenderToSex();
      break;
    case 0xA: {
      tl_int32 variant;
      if (!SlotVariant(stateWord, &variant)) break;  // no slot selected: nothing to weigh
      // A pair of variant index and weight: slot 2 with value 85 gives variant 3 at weight 1.0.
      const float set[2] = {static_cast<float>(variant), SliderToRange(v, 0.0f, 3.0f)};
      coords->SetVariantWeights(0, 1, set, 2);
      edited = 1;
      geometryDirty = 1;
      break;
    }
    case 0xB: {
      // The random face is derived from a copy, since the live coordinates are also the
      // destination. The amount runs from 0.1 at value 0 to 0.6 at 255.
      const FG::FgCoordSet parent = coords->Copy();
      TwisterSource source(random_);
      FG::FgGeneticRandom(*coords, parent, static_cast<tl_float32>(0.5 * v / 255.0 + 0.1), source);
      edited = 1;
      textureDirty = 1;
      geometryDirty = 1;
      break;
    }
    default:
      break;
  }
}

// The inverse of SetParam for sliders that hold a value. 255 is also the answer for unknown
// indices, for missing coordinates and for sliders that only trigger an action, such as slot
// selection or the random face.
tl_uint8 ZarnFgFgEditIns::GetParam(tl_int32 index) {
  const tl_int32 code = SliderCode(index);
  if (code < 0 || !coords) return 255;
  const tl_int32 kind = (code >> 8) & 0xFF;
  const tl_int32 control = code & 0xFF;
  switch (kind) {
    case 0x1:
      return RangeToByte(GetAge(), 15.0f, 60.0f);
    case 0x2:
      return RangeToByte(GetGender(), -4.0f, 4.0f);
    case 0x3:
    case 0x4:
      return CoordinateToByte(coords->GetShapeControl(kind - 3, control));
    case 0x5: {
      tl_float32 low, high;
      TextureRange(index, &low, &high);
      return RangeToByte(coords->GetTextureControl(0, control), low, high);
    }
    case 0x6:
      return CoordinateToByte(coords->GetTextureControl(1, control));
    case 0xA: {
      tl_int32 variant;
      if (!SlotVariant(stateWord, &variant)) return 255;
      return RangeToByte(coords->GetVariantWeight(0, variant), 0.0f, 3.0f);
    }
    default:
      return 255;
  }
}

// The asymmetric shape is zeroed after the change, so whatever the change put there is dropped
// too, and before StoreFaceData, so that the stored face is the symmetric one. Geometry is marked
// dirty for every slider because of this.
void ZarnFgFgEditIns::SetParamAndCommit(tl_int32 index, tl_int32 value) {
  SetParam(index, value);
  if (coords) {
    std::vector<float>& asym = coords->arrays[FG::FgFaceCoordC::kAsymShape].data;
    for (float& f : asym) f = 0.0f;
  }
  geometryDirty = 1;
  StoreFaceData();
}

}  // namespace NS_ZARN
