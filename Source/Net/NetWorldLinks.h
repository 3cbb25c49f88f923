// What the online databases' world instances ask of the game around them: the local
// player's position and the effects they play at their places. The base answers as the
// game does while those services are absent (no local player, no effect made). The
// program installs its own; tests install stand-ins.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// A written message of a block's layout, its point resolved.
struct NetMapMessage {
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  tl_int16 bodyId = 0;
  tl_int16 insertId = 0;
  bool hint = false;
  tl_int32 eventEntityId = -1;
};

// What the reading window of a written message shows.
struct NetMessageWindowRequest {
  tl_int32 mapBlockId = -1;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  tl_int16 bodyId = 0;
  tl_int16 insertId = 0;
};

class NetWorldLinks {
 public:
  virtual ~NetWorldLinks() {}
  // False when the world has no local player.
  virtual bool GetLocalPlayerPosition(tl_float32 out[3]) {
    (void)out;
    return false;
  }
  // An effect at the place, turned about the vertical axis by the angle; 0 when none
  // was made.
  virtual tl_uint32 PlayEffect(tl_int32 effectId, const tl_float32 position[3], tl_float32 angle) {
    (void)effectId, (void)position, (void)angle;
    return 0;
  }
  virtual void StopEffect(tl_uint32 handle) { (void)handle; }
  // A small debug marker of the size at the place.
  // Default: a debug hook; the running game draws no markers.
  virtual void DrawMarker(const tl_float32 position[3], tl_float32 size) { (void)position, (void)size; }
  // The local player has the hint state (special-effect state 133) active.
  virtual bool HasHintState() { return false; }
  // The field exists and holds the map block loaded.
  virtual bool IsBlockLoaded(tl_int32 mapBlockId) {
    (void)mapBlockId;
    return false;
  }
  // The written messages of a loaded block's layout; how many were written.
  // Default: no rule gives the layout's message entries their bytes (the layout reader
  // knows event types 3, 4 and 9 only), so a layout holds none to read.
  virtual tl_int32 GetMapMessages(tl_int32 mapBlockId, NetMapMessage* out, tl_int32 capacity) {
    (void)mapBlockId, (void)out, (void)capacity;
    return 0;
  }
  // The action-button prompt of the kind and text is offered this frame; true once the
  // player accepts it.
  virtual bool OfferPrompt(tl_int32 kind, tl_int32 textId) {
    (void)kind, (void)textId;
    return false;
  }
  // The menus' reading window of written messages and the general question dialog.
  virtual bool IsMessageWindowOpen() { return false; }
  virtual void CloseMessageWindow() {}
  virtual void OpenMessageWindow(const NetMessageWindowRequest& request, tl_int32 mode) { (void)request, (void)mode; }
  // Asks the question of the type (its answer words reset to -1).
  virtual void RequestQuestion(tl_int32 type) { (void)type; }
  // The answer of the question, -1 while none.
  virtual tl_int32 GetQuestionAnswer() { return -1; }
  // A replay ghost of the type playing the replay record (`size` bytes, at most 1024);
  // false when none was made.
  virtual bool CreateReplayGhost(tl_int32 type, const tl_uint8* record, tl_int32 size) {
    (void)type, (void)record, (void)size;
    return false;
  }
  // How many replay ghosts the world's ghost list holds; -1 without the world character
  // manager.
  virtual tl_int32 GetReplayGhostCount() { return -1; }
  // The local player's replay record (header and samples from its recorder, its look
  // record, an empty name) into the buffer: its size, or 0 without a local player, its
  // game data or recorded samples, or when it does not fit.
  virtual tl_int32 WriteOwnReplay(tl_uint8* buffer, tl_int32 capacity) {
    (void)buffer, (void)capacity;
    return 0;
  }
};

NetWorldLinks& GetNetWorldLinks();
// Installs the links (null: the base).
void SetNetWorldLinks(NetWorldLinks* links);

// Little-endian fields of the databases' packets and records.
void NetPutU32(tl_uint8* p, tl_uint32 v);
tl_uint32 NetGetU32(const tl_uint8* p);
void NetPutF32(tl_uint8* p, tl_float32 v);
tl_float32 NetGetF32(const tl_uint8* p);
void NetPutI16(tl_uint8* p, tl_int16 v);
tl_int16 NetGetI16(const tl_uint8* p);

// The received-record checks every database shares: each coordinate within -5000..5000,
// the angle within a turn either way (false for NaN).
bool NetPositionInRange(const tl_float32 position[3]);
bool NetAngleInRange(tl_float32 angle);
tl_float32 NetDistanceSquared(const tl_float32 a[3], const tl_float32 b[3]);

}  // namespace NS_ZARN
