// What the field area calls outside the world tables and the collision parts: the world
// managers it creates, steps and destroys, the per-block mask fields of their block
// parts, the scene entities, the renderer and the effects environment, the player and
// the focus character, the physics sweep, the camera, the navigation layer, the event
// and draw-parameter managers, the game data's warp record and the debug drawer.
//
// The base (FieldAreaLinks) drives the managers that exist: points and regions,
// navigation (the world navigation mesh manager, its block preparation steps and the
// background reading's view of it), map collision, map parts, objects (made with the world, stepped, masked and asked for
// readiness here), effect points, sound points, point lights, object actions and the
// character manager's player lists; it installs the map-feature, object, object-action
// and character hooks into the world, the world AI manager (made, stepped and given its
// block and area requests through the AI hooks), the characters' view of the collision parts
// (SetChrWorldLinks), the map parts' engine side, the field debug drawer and the
// regions' debug page holder. Every other family is absent and skipped in its place:
// talk, the online databases, events, draw parameters, effects, the
// player, cameras and the debug drawer. Tests record through a subclass.
//
// Main thread only.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Draw/DrawHelpers.h"

namespace NS_ZARN {

class ChrCam;
class ChrIns;
class FieldArea;
class FileCap;
class GameRend;
class HitIns;
class WorldBackReadNavi;
class WorldRes;

// The drawer of the field's test displays and markers (screen pixels for 2D).
class FieldDebugDraw {
 public:
  virtual ~FieldDebugDraw() {}
  // The drawer's state back to its defaults, then set for the displays.
  virtual void ResetState() = 0;
  virtual void SetColor(tl_float32 r, tl_float32 g, tl_float32 b, tl_float32 a) = 0;
  virtual void Line2D(tl_float32 x0, tl_float32 y0, tl_float32 x1, tl_float32 y1) = 0;
  virtual void Text2D(tl_float32 x, tl_float32 y, const tl_wchar* text) = 0;
  virtual void Line3D(const Vec4& from, const Vec4& to) = 0;
};

// The effects' hooks of a world (its blocks' effect scenes, the area and block effect
// binders, the flush after the scenes go), before its block scenes are made.
void InstallWorldEffectsHooks(WorldRes& world);

class FieldAreaLinks {
 public:
  // The world managers in the field's creation order.
  enum Manager : tl_int32 {
    kPoints,       // points and regions
    kNavi,         // navigation
    kHits,         // map collision
    kMapParts,
    kObjects,      // the object manager's state block (read unless break-capture mode)
    kAi,           // given the aiCommon binder and the first further capsule
    kChrPlayers,   // the character manager's two player lists
    kSound,
    kSfx,
    kPointLights,
    kObjAct,
    kTalk,
    kOnline,       // the written-message, online-instance and entrant databases
    kChr,          // destroyed only (between sound points and AI)
    kManagerCount
  };
  // The managers' per-frame updates in the field's order.
  enum Update : tl_int32 {
    kUpdateObjects,
    kUpdateRegionsHits,
    kUpdateMapParts,
    kUpdateChr,
    kUpdateSfx,
    kUpdateSound,
    kUpdatePointLights,
    kUpdateNavi,
    kUpdateObjects2,
    kUpdateObjAct,
    kUpdateTalk,
    kUpdateAi,
    kUpdateCount
  };
  // The preparation passes: collision, objects, map parts, the characters' two.
  enum Prep : tl_int32 { kPrepHits, kPrepObjects, kPrepMapParts, kPrepChr1, kPrepChr2, kPrepCount };
  // The per-block parts that take a display mask every frame (the first seven) and a
  // back-read mask (map parts, characters, objects and effect points).
  enum MaskPart : tl_int32 { kPartHits, kPartMapParts, kPartChr, kPartObjects, kPartSfx, kPartSound, kPartPointLights, kMaskPartCount };

  virtual ~FieldAreaLinks() {}

  static const char* GetManagerName(Manager m);
  static const char* GetUpdateName(Update u);

  // ---- lifetime
  // The map-feature and character hooks joined to the world's hook table.
  virtual void InstallWorldHooks(WorldRes& world);
  virtual void CreateManager(Manager m, FieldArea& area);
  virtual void DestroyManager(Manager m, FieldArea& area);
  // The draw-parameter manager (when there is one) binds the world's areas and asks for
  // their draw-parameter binders; at the end it lets them go and unbinds the areas.
  virtual void LoadDrawParams(WorldRes& world);
  virtual void ReleaseDrawParams(WorldRes& world);
  // A script binder through the world's file source (null when it gives none).
  virtual FileCap* RequestScriptBinder(WorldRes& world, const tl_wchar* path);
  virtual void ReleaseFile(WorldRes& world, FileCap* capsule);
  // The event manager: made when there is none and set up unless events are held back;
  // torn down and freed.
  virtual void CreateEventMan(bool start);
  virtual void DestroyEventMan();
  // The effects' pending deletions carried out and their collectors reset.
  virtual void ResetEffects();
  // The online instance managers go before the world managers.
  virtual void OnlineDropField();

  // ---- per frame
  // The objects' model-reload step and the map parts' reload check (an absent manager has
  // nothing to wait for); the collision part's pass is never due.
  virtual bool IsPreparationDue(Prep p, tl_float32 dt);
  // The objects' and map parts' reload finish.
  virtual void RunPreparation(Prep p);
  virtual void UpdateManager(Update u, FieldArea& area, tl_float32 dt);
  virtual void SetBlockDisplayMask(MaskPart part, tl_int32 block, const DrawGroupMask& mask);
  virtual void SetBlockBackReadMask(MaskPart part, tl_int32 block, const DrawGroupMask& mask);
  // The block scene entity (fx false) and the effects block scene entity take the mask.
  // (Only the effects' scene takes it here: 0x8049 through the graphics manager's stream.)
  virtual void SetSceneEntityMask(tl_uint32 entity, bool fx, const DrawGroupMask& mask);
  // The game renderer's block draw-group mask (sent to block scene 1 every frame).
  virtual void SetRendererDisplayMask(GameRend* renderer, const DrawGroupMask& mask);
  // The effects' environment colour (the effect spawning layer's, EffectsLayerHooks.h).
  virtual void SetEffectsEnvColour(const tl_float32 (&colour)[4]);
  // Readiness of the map parts, the objects and the characters.
  virtual bool AreMapPartsReady();
  // The object manager applies the blocks' back-read masks (every frame, right after the
  // field area handed them out): true when every block is ready.
  virtual bool AreObjectsReady();
  // The characters' part of the resource update's readiness.
  // Default: ready: the characters' presence (their wanted states and their resources'
  // steps) is taken by the running world's own pass, not by the map load's, so the load
  // cannot wait for them (it would wait for ever); they come in as the world runs.
  virtual bool ReportCharactersReady() { return true; }
  // The character manager's test of its characters in view (every character it wants
  // present has its resources ready; true without the manager): the waits in a running
  // world (cutscene views, the GI map maker).
  virtual bool AreCharactersReady();
  // Every map part of the block meeting the mask is loaded; likewise the objects (not
  // flagged 0x20) and, for the hit view, the characters (not disabled).
  virtual bool AreBlockMapPartsLoaded(tl_int32 block, const DrawGroupMask& mask);
  virtual bool AreBlockObjectsLoaded(tl_int32 block, const DrawGroupMask& mask);
  virtual bool AreBlockCharactersLoaded(tl_int32 block, const DrawGroupMask& mask);
  // Default: nothing: FieldArea::UpdateEventFlags has no caller in the running game (the
  // event flags run in the in-world step's own event pass).
  virtual void UpdateEventFlags() {}
  // The test area's loose AI scripts (the world AI manager's list and files).
  virtual void SetUpTestAreaAi(void* loadingContext, tl_uint32 mapId);

  // ---- player, focus character, collision under them
  // The base: the world character manager's local player (null without one).
  virtual ChrIns* GetPlayer();
  virtual ChrIns* GetFocusCharacter() { return nullptr; }
  virtual HitIns* GetChrCurrentHit(ChrIns*) { return nullptr; }
  virtual void SetChrCurrentHit(ChrIns*, HitIns*) {}
  virtual HitIns* GetChrFallbackHit(ChrIns*) { return nullptr; }
  // ZarnPhysWorld::SphereCdPointQuery with the all-contacts collector sorted nearest
  // first: the map collision parts of the contacts, in that order.
  virtual void SweepSphere(const Vec4& from, const Vec4& displacement, tl_float32 radius, tl_uint32 filter,
                           std::vector<HitIns*>& hits);
  // The world's current focus hit (and its stable focus hit when `stable`); null clears.
  // Default: nothing kept: no world rule reads the world's focus hits (the field keeps its
  // own focus part for the masks).
  virtual void SetWorldFocusHit(HitIns*, bool) {}
  // The focus character has no physics proxy or its proxy's first state byte is set and
  // its second clear.
  // Default: settled: it only chooses whether SetWorldFocusHit keeps the stable focus hit
  // too, which nothing reads.
  virtual bool IsFocusProxySettled(ChrIns*) { return true; }
  // The base: the character's block index (-1 without a character).
  virtual tl_int32 GetChrBlock(ChrIns*);
  // Default: no rule: the block-change notice is named only; nothing is told.
  virtual void NotifyBlockChange(ChrIns*, tl_int32, tl_int32) {}
  // Placement at the position and rotation, the physics locator reset, the body's
  // current and previous position, the controller's rotation and its refresh. The base:
  // the character's own placement (its controller's warp request).
  virtual void PlaceForWarp(ChrIns*, const Vec4&, const Vec4&);
  // The background reading's navigation locator forgets where it was.
  virtual void ResetNaviLocator();
  virtual void RequestCameraReset(ChrCam*) {}
  // Every character of the game's party record loses its current map collision part.
  // (The controller's proxy record, whose flag and index the warp would also reset, is a
  // record no physics rule of ours lays out: nothing else is touched.)
  virtual void ResetPartyCollision();
  // Default: no rule: the saved map id of the warp record is named only; none.
  virtual tl_uint32 GetSavedPlayerMapId() { return 0xFFFFFFFFu; }
  // Default: no rule: the last-warp record is named only; nothing is kept.
  virtual void StoreLastWarp(const Vec4&, const Vec4&, tl_uint32) {}
  // The renderer camera's matrix; false without one.
  virtual bool GetCameraMatrix(GameRend*, Mtx44*) { return false; }
  // The world navigation mesh manager's view for the background reading.
  virtual WorldBackReadNavi* GetNavi();

  // ---- debug displays
  // Default: none: the test displays are debug drawing, which the running game leaves off.
  virtual FieldDebugDraw* GetDebugDraw() { return nullptr; }
  // The player's physics-proxy position and facing yaw (radians); false without them.
  virtual bool GetPlayerPose(ChrIns*, Vec4*, tl_float32*) { return false; }
  // Default: a debug display only: no bloodstain marker is drawn.
  virtual bool GetReplayPoints(ChrIns*, Vec4*, Vec4*) { return false; }
  // Default: a debug display only: nothing to draw without the debug drawer.
  virtual void DrawVibrationDebug() {}
};

// The links of the program (the base unless one is set; null returns to it).
FieldAreaLinks& GetFieldAreaLinks();
void SetFieldAreaLinks(FieldAreaLinks* links);

}  // namespace NS_ZARN
