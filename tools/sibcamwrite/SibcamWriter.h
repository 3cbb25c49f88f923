// Writer of camera tracks (".sibcam": the relocatable animation files of cutscene
// cameras and camera shakes) from a plain description, for tests, fixtures and sample
// data. Little-endian, field by field; no engine code, so that the engine's reader is
// checked against an independent writer.
//
// Layout written: the header (node count, offset of the node table), the node table,
// then per node its 52-byte record, its 244-byte elements, per element its key track
// (12 bytes) with its 32-byte keys and its field-of-view curve (12 bytes) with its
// 16-byte keys, and last the node's vector pool (12 bytes per entry). Offsets are from
// the file's start; 0 is none. Every vector of a key takes a pool entry of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gwtools {

struct SibcamVec {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// One transform key; a channel without a value is written as index -1.
struct SibcamKey {
  std::int32_t frame = 0;
  std::optional<SibcamVec> translation, translationIn, translationOut;
  std::optional<SibcamVec> rotation, rotationIn, rotationOut;  // Euler angles x, y, z (radians)
  std::optional<SibcamVec> scale;
};

struct SibcamFovKey {
  std::int32_t frame = 0;
  float value = 0.0f;  // horizontal field of view, radians
  float in = 0.0f, out = 0.0f;
};

struct SibcamElement {
  std::int32_t kind = 3;        // 3 = camera
  bool track = true;            // false: no key track (offset 0)
  std::int32_t trackKind = 3;   // only kind 3 carries keys for the reader
  std::vector<SibcamKey> keys;
  bool fov = false;             // write a field-of-view curve
  float fovDefault = 0.0f;
  std::vector<SibcamFovKey> fovKeys;
};

struct SibcamNode {
  std::int32_t firstFrame = 0;
  std::int32_t lastFrame = 0;
  // The absent-value bytes at node bytes 44..50: translation, its in- and out-tangents,
  // rotation, its in- and out-tangents, scale.
  std::uint8_t absent[7] = {0, 0, 0, 0, 0, 0, 0};
  std::vector<SibcamElement> elements;
};

struct SibcamFile {
  std::vector<SibcamNode> nodes;
  // Node-table entries written as 0 (no node) before the nodes' own entries.
  std::uint32_t zeroEntries = 0;
};

// Where the writer put things, for tests that damage a file on purpose.
struct SibcamLayout {
  std::uint32_t nodeTable = 0;
  std::vector<std::uint32_t> nodes;       // per node
  std::vector<std::uint32_t> elements;    // per element, all nodes in order
  std::vector<std::uint32_t> tracks;      // per element (0 without a track)
  std::vector<std::uint32_t> keys;        // per element (0 without keys)
  std::vector<std::uint32_t> fovCurves;   // per element (0 without a curve)
  std::vector<std::uint32_t> pools;       // per node (0 without entries)
  std::vector<std::uint32_t> poolCounts;  // per node
};

std::string WriteSibcam(const SibcamFile& file, SibcamLayout* layout = nullptr);

// Parses the text description read by the sibcamwrite program:
//   node FIRST LAST                    starts a node (first and last frame)
//   absent t|tin|tout|r|rin|rout|s...  sets absent-value bytes of the current node
//   zeroentries N                      N zero node-table entries before the nodes
//   element KIND [notrack] [trackkind K]
//   key FRAME [t X Y Z] [tin X Y Z] [tout X Y Z] [r X Y Z] [rin X Y Z] [rout X Y Z] [s X Y Z]
//   fov DEFAULT                        a field-of-view curve on the current element
//   fovkey FRAME VALUE [IN OUT]        (angles in radians; "deg" after a number: degrees)
// '#' starts a comment. False with a reason on malformed text.
bool ParseSibcamText(const std::string& text, SibcamFile& out, std::string* error);

}  // namespace gwtools
