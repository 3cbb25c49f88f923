// The program's test harness around the frame loop: frame reports after given frames and
// screenshots of the frames presented at given frames. The command line registers them
// before the run; the frame loop's hook and the graphics thread carry them out.
#pragma once

namespace NS_ZARN {

// After frame `frame` (from 1) a JSON object goes to `path`, written whole (a temporary
// file renamed): {"frame": N, "seconds": the monotonic time since the frame loop began,
// "window": the game window's outer rectangle [left, top, right, bottom] (zeros without
// one), "screen": the desktop's,
// "used": the used bytes of the engine's heaps together, "runtimeUsed": the bytes the C
// library's allocator holds for live blocks (the run-time heap keeps no books), "heaps":
// [{"kind", "name", "size", "free", "used", "blocks"}, ...] as each heap's own report
// gives them}. False
// when the frame is below 1 or too many reports are asked for.
bool GloamwardAddFrameReport(long frame, const char* path);
// The picture presented in graphics frame `frame` (the frame the game submitted in its
// frame `frame`), read from the device's back buffer as the frame is presented, goes to
// `path` as a PNG. Several pictures of one run are taken in the order of their frames,
// one a present: a picture still being written when the next one's frame comes holds the
// next one back to the following present. False when the frame is below 1, a picture of
// that frame is asked for already or 64 are. May be called while the game runs once
// GloamwardTakeScreenshotsDuringRun was called before GloamwardInstallHarness; a frame the
// graphics thread has passed is taken at its next present.
bool GloamwardAddScreenshot(long frame, const char* path);
void GloamwardTakeScreenshotsDuringRun();
// Draws only the `frames` graphics frames up to each picture the run takes (the frames of
// GloamwardAddScreenshot and the input script's coming "shot" lines, once the script has
// no wait or condition left before them), and none after the last: every other frame's
// draws are left out on the device (D3D9LocalHoldDraws), and with `unpaced` (the fixed-step
// clock, whose frames' game time is one step however long they last) its present on a
// window is not paced either (the resolution controller's wait for it counts as done at
// once), while the game's logic and the device's clears and uploads run as ever. For the
// checks that read pictures and nothing else of the frames between. 0 (the start): every
// frame is drawn.
void GloamwardDrawOnlyBeforeShots(long frames, bool unpaced);
// The frame of the picture that the input script's next "shot" line asks for, once no
// wait or condition stands before it (-1: none known); set by the script's player each
// frame, read by the graphics thread.
void GloamwardSetScriptShotAhead(long frame);
// Whether graphics frame `frame` is drawn when the next picture is due in frame `picture`
// (-1: none due) and the `drawn` frames up to each picture are drawn: from `drawn` - 1
// frames before the picture up to it, and any frame past a picture still due (it is
// taken at the next present).
inline bool GloamwardDrawsFrameBeforePicture(long frame, long picture, long drawn) {
  return picture >= 0 && picture - frame < drawn;
}
// After frame `frame` (from 1) the screen-fade layer (0..6) fades towards the colour
// (0xAARRGGBB) over the time, through the game flow's fade call. False when the frame is
// below 1 or too many are asked for.
bool GloamwardAddFade(long frame, int layer, unsigned colour, float seconds);
// After frame `frame` (from 1) the menu manager's state `state` (0..499) is set to
// `value`, through the game flow's menu-state call. False when the frame is below 1, the
// state is outside 0..499 or too many are asked for.
bool GloamwardAddMenuState(long frame, int state, int value);
// The graphics manager's six flip gammas (source red, green, blue, display red, green,
// blue) for the whole run, from the system properties "Gloamward.SourceGamma" and
// "Gloamward.DisplayGamma"; set before the run.
void GloamwardSetFlipGammas(const float gammas[6]);
// After frame `frame` (from 1) the local player hits the character of the map part
// `name` through the damage dispatch (GloamwardHitCharacter), or, when no character has
// that part name, strikes the map object of the part with a blow of 100000
// (GloamwardHitObject). False when the frame is below 1 or too many are asked for. With onPlayer the name is a number of hit points
// the local player loses (GloamwardHitPlayer).
bool GloamwardAddHit(long frame, const char* name, bool onPlayer = false);
// The local player's hit on the character of the part: an attack contact of physical
// power 100 at that character's position handed to the damage dispatch (the attacker's AI noise first, then
// the hit checks and records). False without the player, the character or an accepted hit.
bool GloamwardHitCharacter(const char* name);
// The local player's blow of `power` (its first attack power) on the map object of the
// part `name`, at the object's place, through the damage dispatch. False without the
// player, the object, or when the object neither lost hit points nor broke.
bool GloamwardHitObject(const char* name, float power);
// The local player loses the hit points through its own HP rule (ChrIns::SetHp). False
// without a player or for an amount below 1.
bool GloamwardHitPlayer(const char* amount);
// After frame `frame` (from 1) the character of the map part `name` strikes the local
// player (GloamwardHitPlayerBy). False when the frame is below 1, there is no name or too
// many are asked for.
bool GloamwardAddBlowOnPlayer(long frame, const char* name, int effectId);
// The blow of the character of the part on the local player: an attack contact of
// physical power 100 at the player's position, carrying the special effect `effectId`
// (none when 0 or below), handed to the damage dispatch. False without the player, the
// character or an accepted hit.
bool GloamwardHitPlayerBy(const char* name, int effectId);
// Seconds of the monotonic clock (the frame reports' run time, the headless frame floor).
double GloamwardMonotonicSeconds();
// Hangs the screenshots on the graphics thread (before the run).
void GloamwardInstallHarness();
// After every frame of the run (the run's frame-end hook): writes the frame reports due.
void GloamwardHarnessFrameEnd(long frame);
// After the run: says on stderr which frame report or screenshot was not written; false
// when any was not.
bool GloamwardFinishHarness();

}  // namespace NS_ZARN
