// Conversions between the online platform's session records (search results, context and
// property arrays, user search entries) and the middleware's tagged values.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"

struct XSESSION_SEARCHRESULT;
struct XSESSION_SEARCHRESULT_HEADER;
struct XUSER_CONTEXT;
struct XUSER_PROPERTY;

namespace TLWLD {

constexpr tl_uint32 kContextGameType = 0x800A;
constexpr tl_uint32 kContextGameMode = 0x800B;
constexpr tl_uint32 kPropertyHostUserId = 0x20008107;
constexpr tl_uint32 kPropertyHostName = 0x40008109;
// Keys of the values made from a search result.
constexpr tl_int32 kValueTotalSlots = static_cast<tl_int32>(0x80000001u);
constexpr tl_int32 kValuePrivateSlots = static_cast<tl_int32>(0x80000002u);
constexpr tl_int32 kValueFilledSlots = static_cast<tl_int32>(0x80000003u);
constexpr tl_int32 kValueFilledPublicSlots = static_cast<tl_int32>(0x80000004u);
constexpr tl_int32 kValueFilledPrivateSlots = static_cast<tl_int32>(0x80000005u);
constexpr tl_int32 kValueHostUserId = static_cast<tl_int32>(0x8000000Au);
// The characters of a user search entry's name.
constexpr tl_uint32 kUserSearchNameSize = 16;

// The values of a search result: the five slot values, one per context (the game type
// as 1 or 0), one per property below 0x50000000. A record whose size is not the
// platform's is refused (false, traced) and the values stay empty.
bool SearchResultToValues(const XSESSION_SEARCHRESULT* result, tl_uint32 size, TLWL::WLVector<TLWL::WLValue>& values);
// Entries 0 and 1 are always the game type (1 when no value) and mode (0); then the
// values keyed 0 to 0x0FFFFFFF. Returns the entries written (capacity at least 2).
tl_uint32 ValuesToContexts(const TLWL::WLVector<TLWL::WLValue>& values, XUSER_CONTEXT* contexts, tl_uint32 capacity);
// The 32-bit, 64-bit and double values whose key has type bits; returns the entries written.
tl_uint32 ValuesToProperties(const TLWL::WLVector<TLWL::WLValue>& values, XUSER_PROPERTY* properties,
                             tl_uint32 capacity);
// Copies a host name into a user search entry's name: at most 16 characters, narrowed.
void CopyUserSearchName(const TLString& name, char (&out)[kUserSearchNameSize]);

// The platform user id of a player: the one its live player data keeps, else the one of
// its online id; 0 when neither has one.
tl_uint64 GetUserIdOfPlayer(const TLWL::WLRefHandle& player);
// Fills the description with the values, an empty name, the player's online id and its
// 60-byte session information (no platform data when the player keeps none).
void MakePlayerSessionDescription(TLWL::WLSessionInfo& info, const TLWL::WLRefHandle& player,
                                  const TLWL::WLVector<TLWL::WLValue>& values);
// Asks the platform for the user ids of the hosts of the search results, by their host
// names, for the signed-in user. True with nothing to do (no result, or the results carry
// the host ids already); true with the platform's answer stored in *resultSlot (a block of
// the given heap, the caller's to free); false when no online user is signed in, a block
// could not be had, a result is malformed or the platform refused.
bool FindHostUsers(const XSESSION_SEARCHRESULT_HEADER* results, TLKR::TLAllocator* heap, void** resultSlot);

// A block of the given size on the middleware heap, 16-byte aligned; the size is 0 when
// it could not be had.
class AlignedBufferHolder {
 public:
  explicit AlignedBufferHolder(tl_uint32 size);
  AlignedBufferHolder(const AlignedBufferHolder&) = delete;
  AlignedBufferHolder& operator=(const AlignedBufferHolder&) = delete;
  ~AlignedBufferHolder();
  void* GetBlock() const { return block_; }
  tl_uint32 GetSize() const { return size_; }

 private:
  void* block_ = nullptr;
  tl_uint32 size_ = 0;
};

}  // namespace TLWLD
