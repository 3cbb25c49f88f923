/*
 * Keeps, for a player, a linked list of the non-player characters it touches and answers whether
 * it may pass through each of them. Contacts mark entries through Touch, and Age, run once a
 * frame, counts them down and drops the stale ones. The list owns its entries. Touched map parts
 * take a separate way, through replaceable links.
 */
#include "Source/Chr/ChrContacts.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Event/ZarnEventMan.h"

namespace NS_ZARN {

ChrContactEntry* ChrContactList::Find(const ChrIns* other) const {
  for (ChrContactEntry* e = head; e; e = e->next) {
    if (e->other == other) return e;
  }
  return nullptr;
}

ChrContactEntry* ChrContactList::Touch(ChrIns* other) {
  if (ChrContactEntry* e = Find(other)) {
    // The countdown is not restarted, so steady contact uses up the pass-through time.
    e->touched = 1;
    return e;
  }
  void* block = TLAllocate(sizeof(ChrContactEntry), alignof(ChrContactEntry), TLGetDefaultHeap());
  if (!block) return nullptr;
  ChrContactEntry* e = new (block) ChrContactEntry();
  e->other = other;
  e->next = head;
  head = e;
  return e;
}

// With dt 0.5 a new entry goes from 1.2 to 0.7, 0.2 and then 0, where it turns solid. An entry no
// longer touched survives one more call and goes at the next, so a contact lost for a single frame
// keeps its countdown.
void ChrContactList::Age(tl_float32 dt) {
  ChrContactEntry** link = &head;
  // Walking by the address of the link lets the head be unlinked like any other entry.
  while (ChrContactEntry* e = *link) {
    if (!e->touched && !e->touchedLast) {
      *link = e->next;
      e->~ChrContactEntry();
      TLDeallocate(e);
      continue;
    }
    e->pushFactor -= dt;
    if (e->pushFactor > 0.0f) {
      e->passThrough = 1;
    } else {
      e->pushFactor = 0.0f;
      e->passThrough = 0;
    }
    e->touchedLast = e->touched;
    e->touched = 0;
    link = &e->next;
  }
}

void ChrContactList::Remove(const ChrIns* other) {
  ChrContactEntry** link = &head;
  while (ChrContactEntry* e = *link) {
    if (e->other == other) {
      *link = e->next;
      e->~ChrContactEntry();
      TLDeallocate(e);
      return;
    }
    link = &e->next;
  }
}

void ChrContactList::Clear() {
  while (ChrContactEntry* e = head) {
    head = e->next;
    e->~ChrContactEntry();
    TLDeallocate(e);
  }
}

tl_int32 ChrContactList::Count() const {
  tl_int32 n = 0;
  for (ChrContactEntry* e = head; e; e = e->next) ++n;
  return n;
}

// ---- the character's side of the proxy listener

tl_uint8 ChrIns::OnProxyContact(ChrIns* other, bool touch) {
  // Only a player against a non-player character is restricted; all other pairs pass.
  if (!other || !IsPlayerIns() || other->IsPlayerIns()) return 1;
  // A mere query must not add an entry, or it would start the countdown.
  if (!touch) {
    const ChrContactEntry* e = contacts.Find(other);
    return e ? e->passThrough : 1;
  }
  const ChrContactEntry* e = contacts.Touch(other);
  // Without memory for an entry the player passes through.
  return e ? e->passThrough : 1;
}

void ChrIns::TouchContact(ChrIns* other) {
  if (other && IsPlayerIns() && !other->IsPlayerIns()) contacts.Touch(other);
}

void ChrIns::AgeContacts(tl_float32 dt) { contacts.Age(dt); }

namespace {
ChrTouchLinks g_touchDefaults;
ChrTouchLinks* g_touchLinks = nullptr;
}  // namespace

ChrTouchLinks& GetChrTouchLinks() { return g_touchLinks ? *g_touchLinks : g_touchDefaults; }
void SetChrTouchLinks(ChrTouchLinks* links) { g_touchLinks = links; }

bool ChrTouchLinks::EventSystemExists() { return ZarnEventMan::GetInstance() != nullptr; }

void ChrIns::OnTouchHitPart(void* hitPart) {
  if (!hitPart) return;
  ChrTouchLinks& links = GetChrTouchLinks();
  links.NoticeTouchHitPart(*this, hitPart);
  ChrFloorPart part;
  // The notice above goes out for every part, while the manipulator gets only readable parts of
  // hit type 11.
  if (GetChrWorldLinks().ReadFloorPart(hitPart, part) && part.hitType == 11) links.HandHitPartToManipulator(*this, hitPart);
}

// ---- the update's links: the state attachments and the contact list

void ChrUpdateLinks::RequestStateAttachments(ChrIns& chr) { chr.UpdateStateAttachments(); }
void ChrUpdateLinks::AgeContacts(ChrIns& chr, tl_float32 dt) { chr.AgeContacts(dt); }
void ChrUpdateLinks::ClearContacts(ChrIns& chr) { chr.contacts.Clear(); }

}  // namespace NS_ZARN
