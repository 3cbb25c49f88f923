// The sample's menu icons: the texture pack "menu_icon" (menutexture:/menu_icon.tpf), the
// first texture of the in-game menu layout, which its icon atlas's sprites cut their
// icons from. One 32 x 32 pictogram per kind of item the sample has, each of its own shape
// and colour, the status icons of the special effects and a figure per gesture, in a
// 128 x 224 texture; the texel at (0, 0) is the dark slate an empty grid cell shows.
#pragma once

#include <string>
#include <vector>

#include "tools/sampledata/SampleData.h"

namespace gwtools {

// The pack's name, as the menu scripts' layout loads give it.
inline constexpr const char* kSampleMenuIconPack = "menu_icon";

// The menus' model previews in the pack after the icon texture (texture 1 + k): the
// character ("SYSTEX_MENU_MDL", 512 x 512), the face ("SYSTEX_MENU_FACE", 512 x 512) and
// the profile list's four faces ("SYSTEX_MENU_PROF00".."03", 128 x 128).
inline constexpr int kSampleMenuPreviewCount = 6;
inline std::string SampleMenuPreviewName(int k) {
  if (k == 0) return "SYSTEX_MENU_MDL";
  if (k == 1) return "SYSTEX_MENU_FACE";
  return "SYSTEX_MENU_PROF0" + std::to_string(k - 2);
}

// The icons of the ring and the spells (cells of the icon texture in the icon atlas).
inline constexpr int kSampleRingIcon = 2401;
inline constexpr int kSampleSpellIcon = 2501;
// The status icons of the special effects (their rows' icon ids), shown in the HUD's
// state-icon row while the effect is on: the poison (a green drop) and the buffs of the
// caster's spell and the humanity ember (a golden sun).
inline constexpr int kSamplePoisonIcon = 2601;
inline constexpr int kSampleBuffIcon = 2602;

// The cells of the icon texture (left, top; 32 x 32 each) by kind.
struct SampleIconCell {
  const char* kind;
  int left, top;
};
inline constexpr SampleIconCell kSampleIconCells[] = {
    {"empty", 0, 0},  {"armour", 32, 0}, {"weapon", 64, 0}, {"ring", 96, 0},
    {"weapon", 0, 32}, {"goods", 32, 32}, {"spell", 64, 32}, {"gesture", 96, 32},
    {"poison", 0, 64}, {"buff", 32, 64}};

// The gestures' pictograms (icons 7000 + k for the fifteen gestures, the gesture table's
// icon ids): four a row from the texture's fourth row of cells down.
inline constexpr int kSampleGestureIcon = 7000;
inline constexpr int kSampleGestureIconCount = 15;
inline constexpr int SampleGestureIconLeft(int k) { return 32 * (k % 4); }
inline constexpr int SampleGestureIconTop(int k) { return 96 + 32 * (k / 4); }

// The pixels of the icon texture (ARGB, 128 x 224, rows top down).
std::vector<std::uint32_t> SampleIconPixels();

bool BuildSampleIcons(std::vector<SampleFile>& files, std::string* error);

}  // namespace gwtools

namespace gwtools {

// The menu script with its loads of the menu layout ("menu:/menu.drb") given the icon
// pack as the layout's textures.
std::string WithMenuIcons(const std::string& script);

}  // namespace gwtools

namespace gwtools {

// The icon atlas's sprites of the other kinds than the weapons (whose icons 2101 and 2102
// the layout gives itself): goods 2201, armour 2301, the ring 2401 and the spells 2501,
// each a cell of the icon texture. The shape statements go before the atlas dialog, the
// object statements after it.
std::string SampleIconAtlasShapes();
std::string SampleIconAtlasObjects();

}  // namespace gwtools
