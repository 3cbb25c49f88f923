// Writers of small game resource files from the project's own descriptions: map
// layouts (MSB), relocatable data blocks (MSP), per-rigid-body parameter files
// (HkxPwv), rumble curve tables and camera-shake tracks. Little-endian, field by
// field. Fixtures of the resource tests and the sample data come from here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reswrite {

// ---- map layouts ----
// One entry of a section. What is written depends on the section:
//   models  0x00 name, 0x04 type, 0x0C path text (the name again); 0x10 bytes
//   events  0x00 name, 0x04 place, 0x08 type, 0x0C place among its type, 0x10 id block
//           (part index 0x00, point index 0x04, id 0x08), 0x14 type data; 0x18 bytes
//   regions 0x00 name, 0x04 type (0), 0x08 place, 0x0C shape kind, 0x10 position,
//           0x1C rotation (degrees), 0x28 empty, 0x2C shape data (floats; none when
//           empty), 0x30 entity block (id first; none when noEntity), 0x34 empty;
//           0x38 bytes
//   parts   0x00 name, 0x04 type, 0x0C model index, 0x10 path text, 0x14 position,
//           0x20 rotation (degrees), 0x2C scale, 0x38 four group words, 0x48 four
//           display-group words, 0x58 common block of 0x18 bytes (id first, then the
//           bytes light, fog and scattering id at 4, 5, 6 and the further bytes 7..21),
//           0x5C type data; 0x60 bytes
// Offsets inside entries are from the entry's start; the type data is written as given
// (none when empty).
struct MsbEntryDesc {
  std::string name;
  std::int32_t type = 0;
  std::int32_t id = -1;
  float position[3] = {0, 0, 0};
  float rotation[3] = {0, 0, 0};
  std::uint32_t groups[4] = {0, 0, 0, 0};
  std::int32_t modelIndex = 0;
  std::string typeData;
  // models: the file path at 0x0C (the name when empty); parts: the scale at 0x2C
  std::string path;
  float scale[3] = {1, 1, 1};
  // events: the part and point they name (-1 for none)
  std::int32_t partIndex = 0;
  std::int32_t pointIndex = 0;
  // regions: shape kind (0 point, 1 circle, 2 sphere, 3 cylinder, 4 rect, 5 box), its
  // floats, and whether the entity block is left out
  std::int32_t shapeKind = 0;
  std::vector<float> shape;
  bool noEntity = false;
  // parts: light, fog and scattering ids of the entity block (bytes 4, 5, 6), then bytes
  // 7..21: lens-flare, shadow, depth-of-field, tone-map, tone-correction, lantern and
  // level-of-detail ids (7..13), byte 14 unused, and the seven switches (15..21) (shadow source, shadow destination,
  // shadow only, drawn by the reflection camera, drawn only by it, depth-bias float,
  // point-light effect disabled); and the display-group words at 0x48
  std::int8_t entityBytes[3] = {0, 0, 0};
  std::int8_t commonBytes[15] = {};
  std::uint32_t displayGroups[4] = {0, 0, 0, 0};
  // routes: the move type is `type`; up to eight point indices (the rest -1), written as
  // s16 at byte 40 of the point data at 0x0C (no point data when `noRoutePoints`)
  std::vector<std::int16_t> routePoints;
  bool noRoutePoints = false;
};

struct MsbDesc {
  std::vector<MsbEntryDesc> models, events, regions, parts;
  // "ROUTE_PARAM_ST" after the parts, when not empty: 0x00 name, 0x04 move type, 0x08
  // place, 0x0C point data.
  std::vector<MsbEntryDesc> routes;
  bool tree = true;  // an empty "MAPSTUDIO_TREE_ST" section at the end
  // A section of another name (with no entries), written before the models.
  std::string extraSection;
};

std::string WriteMsb(const MsbDesc& desc);

// Type data of the kinds the resource layer reads.
std::string MsbPartLinkEventData(std::int32_t partIndex);  // event 4: link slot, part index
std::string MsbMapOffsetData(float x, float y, float z);    // event 9
std::string MsbMapWindData(const float (&minVec)[3], const float (&maxVec)[3]);  // event 3
std::string MsbLinkedPartData(std::int32_t partIndex);      // part 1: list head, part index
std::string MsbGroupedPartData(std::int32_t partIndex);     // part 2: part index at 0x1C
std::string MsbConnectionData(std::int8_t area, std::int8_t block);  // part 11

std::string MsbLightEventData(std::int32_t paramId);                       // event 0
std::string MsbSoundEventData(std::int32_t category, std::int32_t number);  // event 1
std::string MsbSfxEventData(std::int32_t effectId);                        // event 2
// event 4: the index of the object part it lies in (in the whole parts list, -1 none) at 4,
// item lot id at 8, byte 0x30 bit 0 in a chest, byte 0x31 start inactive
// event 7: colour A (3 floats), 0, colour B (3 floats), 0, four periods, four amplitudes
std::string MsbColourWaveData(const float (&colourA)[3], const float (&colourB)[3], const float (&periods)[4],
                              const float (&amplitudes)[4]);
std::string MsbTreasureEventData(std::int32_t itemLotId, bool inChest, bool startInactive,
                                 std::int32_t partIndex = -1);
// event 5, an object action entry (16 bytes): the kicked event entity id, the index of the
// object part in the whole parts list, the parameter id (-1: from the object's model
// name), the kind code at 10 (0 one-shot, 1 door, 2 loop, 3 paired) and the event flag at 12
std::string MsbObjActEventData(std::int32_t entityId, std::int32_t partIndex, std::int16_t paramId, std::uint8_t kind,
                               std::int32_t flagId);

// Whole entries: a model of a type (1 objects, 2 characters) named like "c1234", and a
// part of type 11 naming another map by area and block number (-1 for none).
MsbEntryDesc MsbModel(const std::string& name, std::int32_t type);
// A navigation-mesh part (type 8) over a model, its type data the four navigation group
// words.
MsbEntryDesc MsbNavmeshPart(const std::string& name, std::int32_t modelIndex, const float (&position)[3],
                            const std::uint32_t (&groups)[4]);
MsbEntryDesc MsbConnectionPart(const std::string& name, std::int8_t area, std::int8_t block);
// A route of a move type (0 to 5) over point indices.
MsbEntryDesc MsbRoute(const std::string& name, std::int32_t moveType, std::vector<std::int16_t> points);
// A region of a shape kind with its floats and entity id, and an event of a kind with
// the part and point it names, its id and its type data.
MsbEntryDesc MsbPoint(const std::string& name, std::int32_t shapeKind, std::vector<float> shape, std::int32_t id,
                      const float (&position)[3]);
MsbEntryDesc MsbPlacedEvent(const std::string& name, std::int32_t kind, std::int32_t partIndex,
                            std::int32_t pointIndex, std::int32_t id, const std::string& typeData);

// Character parts (part kinds 2 and 7): type data of 64 bytes with words at 8..60: think
// id 8, NPC parameter id 12, talk id 16, a 16-bit word at 22, chara-init id 24, the index
// of the collision part it stands on (in the whole parts list) 28, the index of its route
// in the route list 32 (-1 none), then seven free words.
struct MsbCharacterData {
  std::int32_t thinkId = 0;
  std::int32_t npcParamId = -1;
  std::int32_t talkId = 0;
  std::int16_t word22 = -1;
  std::int32_t charaInitId = -1;
  std::int32_t collisionIndex = -1;
  std::int32_t routeIndex = -1;
  std::int32_t more[7] = {};  // words 36..60
};
std::string MsbCharacterPartData(const MsbCharacterData& data);
// The part of a kind with its model index, entity id, place, rotation (degrees), draw and
// display groups and character data.
MsbEntryDesc MsbCharacterPart(const std::string& name, std::int32_t kind, std::int32_t modelIndex, std::int32_t entityId,
                              const float (&position)[3], const float (&rotation)[3], const MsbCharacterData& data);

// Object parts (part type 1): type data of 0x10 bytes: the event list head (-1) at 0x00,
// the part whose draw groups it takes at 0x04 (-1 keeps its own), the initial animation id at 0x08, the damage rule byte at
// 0x0C, the break term at 0x0D and the animation-sync byte at 0x0E.
struct MsbObjectData {
  std::int32_t partIndex = -1;
  std::int32_t initialAnimId = -1;
  std::uint8_t damageRule = 0;
  std::uint8_t breakTerm = 0;
  std::uint8_t animSync = 0;
};
std::string MsbObjectPartData(const MsbObjectData& data);
// An object part with its model index (a model named "o%04d"), entity id, place, rotation
// (degrees), first draw-group word and object data.
MsbEntryDesc MsbObjectPart(const std::string& name, std::int32_t modelIndex, std::int32_t entityId,
                           const float (&position)[3], const float (&rotation)[3], std::uint32_t group0,
                           const MsbObjectData& data);
// The object model entry of a number: "o%04d".
MsbEntryDesc MsbObjectModel(std::int32_t number);

// Generator records (event type 6): a parameter block of 192 bytes: 0 maximum living, 1
// generation type, 2 respawn limit, 4 / 6 fewest / most at once, 8 / 12 shortest /
// longest interval, 16 initial count, 48 four spawn points (region indices), 64 the 32
// spawn entries (part indices); -1 marks an unused point or entry.
struct MsbGeneratorData {
  std::uint8_t maxNum = 0;
  std::uint8_t genType = 0;
  std::int16_t limit = -1;
  std::uint16_t minGenerate = 1;
  std::uint16_t maxGenerate = 1;
  float minInterval = 0.0f;
  float maxInterval = 0.0f;
  std::uint8_t initialNum = 0;
  std::int32_t points[4] = {-1, -1, -1, -1};
  std::int32_t spawns[32];
  MsbGeneratorData() {
    for (std::int32_t& s : spawns) s = -1;
  }
};
std::string MsbGeneratorParams(const MsbGeneratorData& data);
MsbEntryDesc MsbGenerator(const std::string& name, std::int32_t entityId, const MsbGeneratorData& data);

// Collision parts (part type 5): type data of 0x40 bytes: 0x00 hit_filter_id (u8), 0x01
// sound_space_type (u8), 0x02 EvnLightMapSpot_Idx (s16), 0x04 reflect_plane_height
// (float), 0x08 four nvm_group words, 0x18 three item-vagrant entity ids, 0x24
// mapname_id (s16), 0x26 disable_start (u8), 0x27 a further flag (u8), 0x28
// disable_bonfire_event_entity_id, 0x2C play_region_id, 0x30 two lock_cam_id (s16).
struct MsbCollisionData {
  std::uint8_t hitFilterId = 0;
  std::uint8_t soundSpaceType = 0;
  std::int16_t lightSpotIndex = -1;
  float reflectPlaneHeight = 0.0f;
  std::uint32_t nvmGroups[4] = {0, 0, 0, 0};
  std::int32_t vagrantIds[3] = {-1, -1, -1};
  std::int16_t mapNameId = -1;
  std::uint8_t disableStart = 0;
  std::uint8_t flag = 0;
  std::int32_t disableBonfireId = -1;
  std::int32_t playRegionId = -1;
  std::int16_t lockCamIds[2] = {-1, -1};
};
std::string MsbCollisionPartData(const MsbCollisionData& data);
// A collision part with its model index, entity id, place, rotation (degrees), draw and
// display group words and collision data.
MsbEntryDesc MsbCollisionPart(const std::string& name, std::int32_t modelIndex, std::int32_t entityId,
                              const float (&position)[3], const float (&rotation)[3], std::uint32_t drawGroup0,
                              std::uint32_t dispGroup0, const MsbCollisionData& data);
// Connect-collision parts (part type 11): type data of 0x10 bytes: 0x00 the index of the
// collision part they name (among the collision parts), 0x04..0x07 four signed map-id
// bytes (area, block, third, fourth; negative matches any); their own draw and display
// group words.
std::string MsbConnectCollisionData(std::int32_t collisionIndex, const std::int8_t (&mapBytes)[4]);
MsbEntryDesc MsbConnectCollision(const std::string& name, std::int32_t collisionIndex, const std::int8_t (&mapBytes)[4],
                                 std::uint32_t drawGroup0, std::uint32_t dispGroup0);
// An environment light-map spot (event type 11) with its id.
MsbEntryDesc MsbLightMapSpot(const std::string& name, std::int32_t id);

// ---- relocatable data blocks ----
// A header of 96 bytes: 0 "MSP\0", 4 version, 8..88 eleven offset words (the given
// ones, 0 for the rest), then the payload.
std::string WriteMsp(std::uint32_t version, const std::vector<std::uint32_t>& offsets, const std::string& payload);

// ---- per-rigid-body parameters ----
struct HkxPwvRigid {
  std::int16_t value = 0;
  std::int16_t code = -1;
  std::uint8_t kind = 0;
};
// Header of 32 bytes (counts at 6, 8 and 10, the flags word at 12: bit 0 breakable),
// table 1 (count1 words of 4 bytes), table 2 (count2 entries of 8 bytes), then the
// rigid-body entries. A declared count other than -1 replaces the entries' count in the
// header (for files whose count disagrees with their entries).
std::string WriteHkxPwv(std::uint16_t count1, std::uint16_t count2, const std::vector<HkxPwvRigid>& rigids,
                        bool breakable = false, std::int32_t declaredCount = -1);

// ---- rumble curve tables ----
// What a key holds after its time: its length in frames and its start and end values.
struct RumbleKeyShape {
  std::int16_t length = 0;
  std::uint8_t from = 0;
  std::uint8_t to = 0;
};
struct RumbleRecord {
  std::vector<std::int16_t> curve1;  // key times
  std::vector<std::int16_t> curve2;
  // The shapes of the keys, by index (keys past the end are all zero).
  std::vector<RumbleKeyShape> shape1;
  std::vector<RumbleKeyShape> shape2;
};
// 0 u16 record count, 4 offset of the records; record 16 bytes (key counts at 0 and 2,
// key offsets at 8 and 12); keys of 8 bytes: time s16, length s16, start and end value
// u8, two zero bytes.
std::string WriteRumbleTable(const std::vector<RumbleRecord>& records);

// ---- camera-shake tracks ----
// One node from `firstFrame` to `lastFrame` with one element of `elementKind` (3 is the
// camera) and an empty key track.
std::string WriteCameraTrack(std::int32_t firstFrame, std::int32_t lastFrame, std::int32_t elementKind = 3);

// The saved character state block ("CHR "): tag 0x43485220, version 0x10080300, one
// section {map id, size, n, dead bits} per block, the 12-byte terminator.
struct ChrStateSection {
  std::uint32_t mapId = 0;
  std::uint32_t count = 0;
  std::vector<std::uint32_t> dead;
};
std::string WriteChrStateBlock(const std::vector<ChrStateSection>& sections);
// A frame of the world characters' synchronisation input: {u8 kind, u16 length, bytes}.
std::string WriteChrSyncFrame(std::uint8_t kind, const std::string& payload);

}  // namespace reswrite
