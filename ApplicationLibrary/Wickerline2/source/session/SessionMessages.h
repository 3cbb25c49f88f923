// The session messages members exchange over their streams: the head ("WKLN", the 16-bit
// protocol version, 1412 here, and a kind byte), the shared bodies (player lists of
// player-data blocks, tagged-value lists, a 32-bit number, the session-state head), the
// senders that compose a whole message into 1216 bytes and hand it to a member stream
// only when the stream can take all of it, and the comparison of value lists that answers
// local-network searches. Numbers are big-endian.
//
// Everything read here comes from a peer: counts, kinds and lengths are checked against
// the bytes there, a list never holds more than 255 entries (a writer refuses longer
// ones), a text at most 1013 characters; a failed read leaves no half-filled value list.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/WLTypes.h"

namespace TLIO {
class TLInputStream;
class TLOutputStream;
}  // namespace TLIO

namespace TLWLD {

constexpr tl_uint32 kSessionMessageCapacity = 1216;
constexpr tl_uint32 kMessageListLimit = 255;
constexpr tl_uint32 kMessageTextLimit = 1013;

bool WriteMessageHeader(TLIO::TLOutputStream* stream, tl_uint16 value);
bool WriteSessionHeader(TLIO::TLOutputStream* stream);
// False with fewer than 6 readable bytes (nothing read), another magic or another version.
bool CheckMessageHeader(TLIO::TLInputStream* stream, tl_uint16 expected);
bool CheckSessionHeader(TLIO::TLInputStream* stream);
bool ReadMessageHeader(TLIO::TLInputStream* stream, tl_uint16* value);
bool WriteMessageKind(TLIO::TLOutputStream* stream, tl_uint8 kind);
// 0 when nothing is readable (0 is no kind).
tl_uint8 ReadMessageKind(TLIO::TLInputStream* stream);

// Count byte, then each handle's block written with the context; false when any entry
// fails, when there are more than 255 or when the destination cannot take it all.
bool WritePlayerList(TLIO::TLOutputStream* stream, const TLWL::WLVector<TLWL::WLRefHandle>& handles,
                     tl_int32 context);
// Every entry must give a registered player; the entries read so far stay on failure.
bool ReadPlayerList(TLIO::TLInputStream* stream, TLWL::WLVector<TLWL::WLRefHandle>& out);
bool WriteValueList(TLIO::TLOutputStream* stream, const TLWL::WLVector<TLWL::WLValue>& values);
// Empties the output on every failure.
bool ReadValueList(TLIO::TLInputStream* stream, TLWL::WLVector<TLWL::WLValue>& out);
bool WriteNumberBody(TLIO::TLOutputStream* stream, tl_uint32 number);
// False (number 0) when fewer than 4 bytes are readable.
bool ReadNumberBody(TLIO::TLInputStream* stream, tl_uint32* number);
bool WriteSessionStateHead(TLIO::TLOutputStream* stream, tl_uint32 number, tl_uint8 first, tl_uint8 second);
bool ReadSessionStateHead(TLIO::TLInputStream* stream, tl_uint32* number, tl_uint8* first, tl_uint8* second);

// The senders: compose header, kind and body into 1216 bytes, then write the whole
// message only when the member stream reports room for it; false otherwise (nothing
// written) or when the stream took less.
bool SendEmptyMessage(TLIO::TLOutputStream* stream, tl_uint8 kind);
// Kinds 1, 25, 41 and 45 (kind 1 always with context 0).
bool SendPlayerListMessage(TLIO::TLOutputStream* stream, tl_uint8 kind,
                           const TLWL::WLVector<TLWL::WLRefHandle>& handles, tl_int32 context);
// Kinds 41 to 44 (kind 44 always with context 0): a list of the one handle.
bool SendSinglePlayerMessage(TLIO::TLOutputStream* stream, tl_uint8 kind, const TLWL::WLRefHandle& handle,
                             tl_int32 context);
// Kind 7 composed into the caller's stream, not sent.
bool WritePlayerListMessage(TLIO::TLOutputStream* stream, const TLWL::WLVector<TLWL::WLRefHandle>& handles,
                            tl_int32 context);
// Kinds 8 and 9.
bool SendNumberMessage(TLIO::TLOutputStream* stream, tl_uint8 kind, tl_uint32 number);
// Kind 24.
bool SendValueListMessage(TLIO::TLOutputStream* stream, const TLWL::WLVector<TLWL::WLValue>& values);

// False when either list is empty; otherwise every filter value with an operator whose
// key a candidate has is tested against the first such candidate (candidate on the
// left): 1 equal, 2 not equal, 3 less, 4 less or equal, 5 greater, 6 greater or equal.
bool MatchValueFilter(const TLWL::WLVector<TLWL::WLValue>& candidates, const TLWL::WLVector<TLWL::WLValue>& filters);

// One received session message, decoded by kind as the receivers read it.
struct SessionMessage {
  tl_uint8 kind = 0;
  TLWL::WLVector<TLWL::WLRefHandle> players;  // the player list, or the one block
  TLWL::WLVector<TLWL::WLValue> values;
  tl_uint32 number = 0;   // kinds 8, 9, 46; the state head's number
  tl_uint64 nonce = 0;    // kind 6
  tl_uint8 flag = 0;      // kinds 33, 34
  tl_uint8 head[2] = {};  // kind 32's two bytes
  TLWL::WLVector<tl_uint8> privateSlots;  // kind 32: one byte per member
  tl_uint8 sessionInformation[60] = {};   // kind 44
};
// Checks the head, reads the kind and its body; false (the message is dropped) when the
// head does not check, the kind is unknown or the body is short or malformed.
bool ReadSessionMessage(TLIO::TLInputStream* stream, SessionMessage& out);

}  // namespace TLWLD
