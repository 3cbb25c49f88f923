// Fuzz harness: arbitrary attribute lists as a peer's lobby profile or search entries
// (records of a key, a kind byte and a value or text) through the profile readers and a
// peer connection request's search result; then lobby bomb take-over records through the
// node database. What the readers give stays within its bounds and nothing may crash.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Source/Net/ZarnNetLobbyProfile.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetNodeDb.h"
#include "Source/Net/ZarnNetPeerConnectRequest.h"

using namespace NS_ZARN;

namespace {

class Quiet : public ZarnNetSurveillance {
 public:
  tl_int32 GetLinkState() override { return 0; }
  bool IsCableConnected() override { return true; }
  bool IsSignedIn() override { return true; }
  bool GetOnlineFlag() override { return true; }
  bool IsUserSignedIn() override { return true; }
};
class Connector : public ZarnNetNodeConnector {
 public:
  bool RequestNodeConnection(const ZarnNetNodeRecord&) override { return true; }
  tl_int32 GetConnectionTickets() override { return 3; }
};

// Reads past the end give zero without moving on, so a cut input still yields whole values, and
// More() stays false once the input is used up.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t U32() {
    std::uint32_t v = 0;
    // Low byte first: the bytes 01 02 00 00 give 0x201.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return v;
  }
  std::uint64_t U64() { return U32() | static_cast<std::uint64_t>(U32()) << 32; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A few keys the readers look for, else any.
std::uint32_t KeyOf(Reader& in) {
  static const std::uint32_t kKeys[] = {kProfileSessionIdKey, kProfileOnlineNameKey, 0x2000001Du, 0x2000001Eu,
                                        0x10000023u, 0x800Bu};
  const std::uint8_t pick = in.Byte();
  // Values 0 to 191 choose one of the six keys, each equally often (13 gives index 1, the online
  // name key); 192 to 255 take the next four bytes as the key.
  return pick < 6 * 32 ? kKeys[pick % 6] : in.U32();
}

void ReadList(Reader& in, ZarnNetProfile& out) {
  const std::size_t count = in.Byte();
  // Up to 255 records. More() is asked only between records, so one that begins near the end is
  // completed with zeros.
  for (std::size_t i = 0; i < count && in.More(); ++i) {
    const tl_int32 key = static_cast<tl_int32>(KeyOf(in));
    // The kind is drawn apart from the key, so a key can come with a value of a type its reader
    // does not expect.
    switch (in.Byte() % 4) {
      case 0: TLWL::WLVectorAppend(out, TLWL::WLValue(key, static_cast<tl_int32>(in.U32()), 0)); break;
      case 1: TLWL::WLVectorAppend(out, TLWL::WLValue(key, static_cast<tl_int64>(in.U64()), 0)); break;
      case 2: {
        TLString text;
        // Texts have 0 to 39 units of any 16-bit value, zero included.
        const std::size_t n = in.Byte() % 40;
        for (std::size_t k = 0; k < n; ++k) text.push_back(static_cast<tl_wchar>(in.Byte() | in.Byte() << 8));
        TLWL::WLVectorAppend(out, TLWL::WLValue(key, text));
        break;
      }
      default: TLWL::WLVectorAppend(out, TLWL::WLValue(key, static_cast<tl_float64>(in.U32()))); break;
    }
  }
}

struct Matching : ZarnNetMatching {
  bool IsAlive() override { return true; }
  bool Open(const ZarnNetProfile&, tl_uint32) override { return true; }
  bool Search(const ZarnNetProfile&, tl_int32, tl_uint32) override { return true; }
  void Release() override {}
};
struct Services : ZarnNetMatchingServices {
  ZarnNetMatching* CreateMatching() override { return &matching; }
  // Holds a single listener, the last one added. RemoveListener clears the callback but leaves the
  // user pointer, so the callback alone tells whether anyone listens.
  void AddListener(TLWL::WLEventCallback cb, void* u) override {
    callback = cb;
    user = u;
  }
  void RemoveListener(TLWL::WLEventCallback, void*) override { callback = nullptr; }
  Matching matching;
  TLWL::WLEventCallback callback = nullptr;
  void* user = nullptr;
};
struct Owner : ZarnNetSessionConnector {
  bool ConnectToSession(tl_int64 id, const void* data, tl_uint32 size) override {
    // At most one connection per input, and only with a nonzero id and some session data. The
    // count starts afresh each run because the owner is a local of the entry point.
    if (id == 0 || !data || size == 0 || ++connects > 1) std::abort();
    return true;
  }
  int connects = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  ZarnNetProfile profile;
  ReadList(in, profile);
  tl_uint8 bytes[16];
  GetProfileBytes16(profile, 0x2000001Du, 0x2000001Eu, bytes);
  GetProfileOnlineId(profile, bytes);
  (void)GetProfileInt32(profile, 0x10000023u, -1);
  (void)GetProfileSessionId(profile);

  // The same kind of lists as the entries of a search result.
  Services services;
  Owner owner;
  {
    // The block ends the request's life before that of the owner and services whose addresses it
    // was given.
    ZarnNetPeerConnectRequest request(&owner, &services, 0);
    const tl_uint8 name[16] = {'p'};
    request.Start(name);
    TLWL::WLVector<TLWL::WLLobbyEntry> entries;
    const std::size_t count = in.Byte() % 8;
    for (std::size_t i = 0; i < count && in.More(); ++i) {
      ZarnNetProfile values;
      ReadList(in, values);
      std::uint8_t info[80] = {};
      // At most 79 bytes, so info is never overrun. With n at 0 the entry gets a null pointer and
      // size 0, which covers a lobby without session data.
      const std::uint32_t n = in.Byte() % sizeof info;
      for (std::uint32_t k = 0; k < n; ++k) info[k] = in.Byte();
      TLWL::WLVectorAppend(entries, TLWL::WLLobbyEntry(values, n ? info : nullptr, n));
    }
    const TLWL::WLEvent opened(43, true, request.GetTag());
    // The callback is looked up again before each event, since handling one may remove the
    // listener and leave it null.
    if (services.callback) services.callback(&opened, services.user);
    request.IsPending();
    const TLWL::WLEvent found(45, entries, request.GetTag());
    if (services.callback) services.callback(&found, services.user);
    // Whatever the entries held, the request must have come to an end once both events are
    // delivered.
    if (request.IsPending()) std::abort();
  }

  // The rest as lobby bomb records.
  static Quiet quiet;
  static Connector connector;
  // The manager is made and destroyed within each run, so no database state passes from one input
  // to the next; quiet is static and outlives it.
  ZarnNetManImp* manager = ZarnNetManImp::Create(1, &quiet);
  ZarnNetNodeDb* db = static_cast<ZarnNetNodeDb*>(manager->GetDb(1));
  db->SetConnector(&connector);
  // Needs just one byte left, the rest of the record reading as zero: 11 bytes make two records,
  // the second ending in five zeros.
  while (in.More()) {
    tl_uint8 record[8];
    for (tl_uint8& b : record) b = in.Byte();
    DeleteDbPacket(db->ReceivePacket(nullptr, MakeDbPacket(ZarnNetNodeDb::kLobbyBomb, record, 8)));
    db->Update(1.0f / 30);
    // Written as a negated >= so that NaN fails too; a plain elapsed < 0 would let it pass.
    if (!(db->bomb.elapsed >= 0.0f) || !std::isfinite(db->bomb.elapsed) || !std::isfinite(db->bomb.threshold)) {
      std::abort();
    }
  }
  ZarnNetManImp::Destroy();
  return 0;
}
