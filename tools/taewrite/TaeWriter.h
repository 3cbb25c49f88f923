// Writer of time-act files (compact and wide layouts) from a plain description, for
// tests, fixtures and sample data. Little-endian, field by field; no engine code, so
// that the engine's reader is checked against an independent writer.
//
// Layout written: the 36-byte header (12 bytes of tag, file size, header block, set count,
// set array, auxiliary table, version, 0, layout flag), one animation set, its animation
// entries, its id-range index, the animation records with their events, bodies,
// parameters, time tables, groups and information records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gwtools {

struct TaeEventDesc {
  float start = 0.0f;
  float end = 0.0f;
  std::int32_t type = 0;
  std::vector<std::uint32_t> params;  // the parameter block's words (none: no block)
  bool body = true;                   // false: the event has no body (type -1 to readers)
};

// The information record of an event group: its type and, for type 128, the record
// of the thing its events act on (kind, model, instance, block, area).
struct TaeGroupInfoDesc {
  std::int32_t type = 0;
  bool target = false;  // write a target record
  std::int16_t kind = 0;
  std::int16_t model = 0;
  std::int16_t instance = -1;
  std::int8_t block = -1;
  std::int8_t area = 0;
};

struct TaeAnimDesc {
  std::int32_t id = 0;
  std::vector<TaeEventDesc> events;
  std::vector<std::vector<std::uint32_t>> groups;  // event indices of each group
  std::vector<TaeGroupInfoDesc> groupInfos;        // by group; missing: type 0, no record
  bool info = true;                                 // write an animation information record
  std::int32_t kind = 0;                            // 0 own information, 1 a copy
  std::int32_t copyOf = -1;                         // kind 1: the copied animation's id
  std::int32_t source = -1;                         // kind 0: plays the motion of this id (>= 0)
  bool reference = false;                           // kind 0: the reference flag (data byte 6)
  bool record = true;                               // false: the entry names no record
  // The animation's name in the auxiliary table (a movie list's file name); with
  // `named` false the animation has no entry there.
  bool named = false;
  std::string name;
};

struct TaeRangeDesc {
  std::int32_t first = 0;
  std::int32_t last = 0;
  std::uint32_t entry = 0;  // index of the animation entry that holds `first`
};

struct TaeFileDesc {
  std::uint8_t version = 11;
  bool compact = true;
  std::vector<TaeAnimDesc> anims;  // written in this order
  // Explicit id ranges; empty: one range per run of consecutive ids in entry order.
  std::vector<TaeRangeDesc> ranges;
  // Write the auxiliary table: one entry per named animation (id, name), or one empty
  // entry when no animation is named.
  bool auxiliary = true;
};

// The file image.
std::string WriteTae(const TaeFileDesc& file);

// Parses the text description read by the taewrite program:
//   version N | layout compact|wide | noaux
//   anim ID [copy ID] [source ID] [ref] [norecord] [noinfo] [name NAME]
//   event START END TYPE [WORD...]        (words decimal, 0x-hex or floats with a '.')
//   nobody START END                      (an event without a body)
//   chrevent START END TYPE [FIELD...]    (a character event type's fields, ChrTaeParams.h)
//   group INDEX...
//   target KIND MODEL INSTANCE BLOCK AREA  (the last group: type 128 with a target record)
//   range FIRST LAST ENTRY
// '#' starts a comment. False with a reason on malformed text.
bool ParseTaeText(const std::string& text, TaeFileDesc& out, std::string* error);

}  // namespace gwtools
