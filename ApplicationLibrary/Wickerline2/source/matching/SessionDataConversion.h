// Conversions between the online platform's session records (search results, context and
// property arrays, user search entries) and the middleware's tagged values.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/WLTypes.h"

struct XSESSION_SEARCHRESULT;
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

}  // namespace TLWLD
