// The field's heads-up test displays (compass, altimeter, subjective compass) and the
// bloodstain-position marker, drawn for the player through the field debug drawer.
#include <cmath>
#include <cstdio>

#include "Source/FieldArea/FieldArea.h"
#include "Source/FieldArea/FieldAreaLinks.h"

namespace NS_ZARN {

namespace {

constexpr tl_float32 kPi = 3.14159265f;
constexpr tl_float32 kTwoPi = 6.28318531f;
// Only the needle gets this offset; the tick ring and the letters stay unturned. An angle of 0
// therefore draws the needle 40 degrees from N towards E.
constexpr tl_float32 kDialOffset = 0.6981317f;  // 40 degrees

tl_float32 Wrap(tl_float32 a) { return a - kTwoPi * std::nearbyint(a / kTwoPi); }

// Widens one byte per character and cuts the text at 31 so that the terminator fits. The cast
// through unsigned char keeps bytes above 127 from turning negative.
void Text(FieldDebugDraw& draw, tl_float32 x, tl_float32 y, const char* narrow) {
  tl_wchar wide[32];
  int i = 0;
  for (; narrow[i] != 0 && i < 31; ++i) wide[i] = static_cast<tl_wchar>(static_cast<unsigned char>(narrow[i]));
  wide[i] = 0;
  draw.Text2D(x, y, wide);
}

// The scale slides past a fixed 10 metre window: its top edge stands for height + 5, its bottom
// edge for height - 5, and the printed value stays at the middle.
void DrawAltimeter(FieldDebugDraw& draw, tl_float32 y) {
  const tl_float32 height = y + FieldArea::kAltimeterOffset;
  constexpr tl_float32 kTop = 128.0f, kPerMetre = 10.0f, kLeft = 1088.0f, kRight = 1106.0f;
  const tl_float32 centre = (kLeft + kRight) * 0.5f;
  draw.Line2D(kLeft, kTop, kRight, kTop);
  draw.Line2D(kLeft, kTop + 10.0f * kPerMetre, kRight, kTop + 10.0f * kPerMetre);
  // Rounding inwards keeps the ticks inside the frame. At a height of 12.3 the window runs from
  // 7.3 to 17.3, so m goes from 8 to 17, and the tick for 17 lies 3 units below the top.
  for (tl_int32 m = static_cast<tl_int32>(std::ceil(height - 5.0f)); m <= static_cast<tl_int32>(std::floor(height + 5.0f));
       ++m) {
    const tl_float32 at = kTop + (height + 5.0f - static_cast<tl_float32>(m)) * kPerMetre;
    const tl_float32 length = m % 10 == 0 ? 12.0f : (m % 5 == 0 ? 7.8f : 6.0f);
    draw.Line2D(centre - length * 0.5f, at, centre + length * 0.5f, at);
  }
  char text[32];
  std::snprintf(text, sizeof text - 1, " %0.1fm", static_cast<double>(height));
  Text(draw, kRight + 4.0f, kTop + 5.0f * kPerMetre, text);
}

// Zero points up and angles grow clockwise, because x takes the sine and y the negated cosine. The
// needle turns while the ring stands still.
void DrawDial(FieldDebugDraw& draw, tl_float32 cx, tl_float32 cy, tl_float32 angle) {
  constexpr tl_float32 r = 50.0f;
  const tl_float32 a = Wrap(angle + kDialOffset);
  const tl_float32 s = std::sin(a), c = std::cos(a);
  // The needle: a tip at 0.8 of the radius with side strokes from 0.65.
  const tl_float32 tipX = cx + s * 0.8f * r, tipY = cy - c * 0.8f * r;
  const tl_float32 baseX = cx + s * 0.65f * r, baseY = cy - c * 0.65f * r;
  draw.Line2D(cx, cy, tipX, tipY);
  // (c, s) is at right angles to the needle's direction (s, -c), so this pair of strokes forms an
  // arrowhead symmetrical about it.
  draw.Line2D(baseX + c * 0.075f * r, baseY + s * 0.075f * r, tipX, tipY);
  draw.Line2D(baseX - c * 0.075f * r, baseY - s * 0.075f * r, tipX, tipY);
  draw.Line2D(cx - c * 0.15f * r, cy - s * 0.15f * r, cx + c * 0.15f * r, cy + s * 0.15f * r);
  for (tl_int32 i = 0; i < 24; ++i) {
    const tl_float32 t = static_cast<tl_float32>(i) * (kPi / 12.0f);
    // The 24 ticks lie 15 degrees apart; every 90 degrees gets the longest and the 45 degree
    // points between them the middle length. Each is centred on 0.725 of the radius, so a longer
    // one grows both inwards and outwards.
    const tl_float32 length = (i % 6 == 0 ? 0.18f : (i % 3 == 0 ? 0.14f : 0.08f)) * r;
    const tl_float32 ts = std::sin(t), tc = std::cos(t);
    const tl_float32 in = 0.725f * r - length * 0.5f, out = 0.725f * r + length * 0.5f;
    draw.Line2D(cx + ts * in, cy - tc * in, cx + ts * out, cy - tc * out);
  }
  static const char* const kLetters[4] = {"N", "E", "S", "W"};
  for (tl_int32 k = 0; k < 4; ++k) {
    const tl_float32 t = static_cast<tl_float32>(k) * (kPi / 2.0f);
    Text(draw, cx + std::sin(t) * 0.9f * r, cy - std::cos(t) * 0.9f * r, kLetters[k]);
  }
}

// A flat strip 256 units wide shows rangeDegrees of the horizon, centred on the camera's yaw, so a
// smaller range spreads the ticks further apart.
void DrawSubjectiveCompass(FieldDebugDraw& draw, tl_float32 cameraYaw, tl_float32 rangeDegrees) {
  constexpr tl_float32 cx = 640.0f, cy = 144.0f;
  static const char* const kLetters[4] = {"N", "E", "S", "W"};
  for (tl_int32 i = 0; i < 48; ++i) {
    const tl_float32 tick = static_cast<tl_float32>(i) * (kPi / 24.0f);
    // Wrapping the difference keeps the strip whole across north: with the camera at 350 degrees,
    // the tick at 0 comes out at +10 and not at -350.
    const tl_float32 degrees = Wrap(tick - cameraYaw) * (180.0f / kPi);
    if (!(std::fabs(degrees) <= rangeDegrees * 0.5f)) continue;
    // With a range of 90, a tick 45 degrees off the view lands at 640 + 128 = 768, the strip's
    // edge.
    const tl_float32 x = cx + degrees * 256.0f / rangeDegrees;
    const tl_float32 half = i % 12 == 0 ? 16.0f : (i % 6 != 0 ? 8.0f : 12.0f);
    draw.Line2D(x, cy - half, x, cy + half);
    if (i % 12 == 0) Text(draw, x, cy - half - 12.0f, kLetters[i / 12]);
  }
  draw.Line2D(640.0f, 144.0f, 632.0f, 160.0f);
  draw.Line2D(632.0f, 160.0f, 648.0f, 160.0f);
  draw.Line2D(648.0f, 160.0f, 640.0f, 144.0f);
}

}  // namespace

void FieldArea::DrawTestDisplays() {
  const FieldAreaDebugSwitches& sw = GetFieldAreaDebugSwitches();
  if (!sw.compass && !sw.altimeter && !sw.subjectiveCompass) return;
  FieldAreaLinks& links = Links();
  FieldDebugDraw* draw = links.GetDebugDraw();
  ChrIns* player = links.GetPlayer();
  Vec4 position;
  tl_float32 facing = 0.0f;
  if (!draw || !player || !links.GetPlayerPose(player, &position, &facing)) return;
  draw->ResetState();
  draw->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
  const Vec4 camera = GetCameraAngles();
  if (sw.altimeter) DrawAltimeter(*draw, position.y);
  if (sw.compass) {
    // The right dial follows the player's facing, the left one the camera's yaw.
    DrawDial(*draw, 1010.0f, 178.0f, facing);
    DrawDial(*draw, 882.0f, 178.0f, camera.y);
  }
  if (sw.subjectiveCompass) DrawSubjectiveCompass(*draw, camera.y, sw.subjectiveRange);
}

void FieldArea::DrawBloodstainMarker() {
  FieldAreaLinks& links = Links();
  FieldDebugDraw* draw = links.GetDebugDraw();
  ChrIns* focus = links.GetFocusCharacter();
  Vec4 first, second;
  if (!draw || !focus || !links.GetReplayPoints(focus, &first, &second)) return;
  draw->ResetState();
  draw->SetColor(0.0f, 0.0f, 1.0f, 1.0f);
  constexpr tl_float32 size = 0.5f;
  // (s, c) and (c, -s) are perpendicular, so the strokes below form a level cross turned by
  // second.y. Each reaches 0.5 either way from the first point, and a third line rises 0.5 from
  // it.
  const tl_float32 s = std::sin(second.y) * size, c = std::cos(second.y) * size;
  draw->Line3D(Vec4{first.x - s, first.y, first.z - c, 1.0f}, Vec4{first.x + s, first.y, first.z + c, 1.0f});
  draw->Line3D(Vec4{first.x - c, first.y, first.z + s, 1.0f}, Vec4{first.x + c, first.y, first.z - s, 1.0f});
  draw->Line3D(first, Vec4{first.x, first.y + size, first.z, 1.0f});
}

}  // namespace NS_ZARN
