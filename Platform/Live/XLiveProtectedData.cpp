#include "Platform/Live/XLiveProtectedData.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// ---- MD5 (RFC 1321), for the HMAC and the mask of this service only

struct Md5 {
  std::uint32_t state[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
  std::uint64_t length = 0;
  std::uint8_t block[64] = {};

  static std::uint32_t Rotate(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

  void Transform(const std::uint8_t* p) {
    static const std::uint32_t k[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    static const int r[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                              5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                              4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                              6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
      m[i] = p[4 * i] | (p[4 * i + 1] << 8) | (p[4 * i + 2] << 16) | (static_cast<std::uint32_t>(p[4 * i + 3]) << 24);
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
      std::uint32_t f;
      int g;
      if (i < 16) {
        f = (b & c) | (~b & d);
        g = i;
      } else if (i < 32) {
        f = (d & b) | (~d & c);
        g = (5 * i + 1) % 16;
      } else if (i < 48) {
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
      } else {
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
      }
      const std::uint32_t t = d;
      d = c;
      c = b;
      b = b + Rotate(a + f + k[i] + m[g], r[i]);
      a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
  }

  void Update(const void* data, std::size_t size) {
    const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
      const std::size_t at = length % 64;
      const std::size_t take = std::min<std::size_t>(64 - at, size);
      std::memcpy(block + at, p, take);
      length += take;
      p += take;
      size -= take;
      if (length % 64 == 0) Transform(block);
    }
  }

  void Final(std::uint8_t out[16]) {
    const std::uint64_t bits = length * 8;
    const std::uint8_t one = 0x80, zero = 0;
    Update(&one, 1);
    while (length % 64 != 56) Update(&zero, 1);
    std::uint8_t tail[8];
    for (int i = 0; i < 8; ++i) tail[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    Update(tail, 8);
    for (int i = 0; i < 16; ++i) out[i] = static_cast<std::uint8_t>(state[i / 4] >> (8 * (i % 4)));
  }
};

void HmacMd5(const std::uint8_t key[16], const std::uint8_t* data, std::size_t size, std::uint8_t out[16]) {
  std::uint8_t pad[64];
  std::uint8_t inner[16];
  std::memset(pad, 0x36, sizeof pad);
  for (int i = 0; i < 16; ++i) pad[i] ^= key[i];
  Md5 in;
  in.Update(pad, 64);
  in.Update(data, size);
  in.Final(inner);
  std::memset(pad, 0x5C, sizeof pad);
  for (int i = 0; i < 16; ++i) pad[i] ^= key[i];
  Md5 outer;
  outer.Update(pad, 64);
  outer.Update(inner, 16);
  outer.Final(out);
}

// The key stream of the mask: HMAC-MD5 of a label under the secret.
void Mask(const std::uint8_t secret[16], std::uint8_t out[16]) {
  static const char kLabel[] = "Gloamward protected data mask";
  HmacMd5(secret, reinterpret_cast<const std::uint8_t*>(kLabel), sizeof kLabel - 1, out);
}

const std::uint8_t kTag[4] = {'L', 'P', 'D', '1'};

std::mutex g_lock;
bool g_fixed = false;
std::uint8_t g_fixedSecret[16];
std::atomic<bool> g_fail{false};

std::string SecretPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string folder;
  if (xdg && xdg[0] == '/') {
    folder = std::string(xdg) + "/Gloamward/Live";
  } else if (const char* home = std::getenv("HOME"); home && home[0]) {
    folder = std::string(home) + "/.local/share/Gloamward/Live";
  } else {
    return std::string();
  }
  for (std::size_t i = 1; i <= folder.size(); ++i) {
    if (i != folder.size() && folder[i] != '/') continue;
    const std::string part = folder.substr(0, i);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  }
  return folder + "/protect.key";
}

bool ReadExactly(int fd, std::uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, out + done, size - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool RandomBytes(std::uint8_t* out, std::size_t size) {
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ReadExactly(fd, out, size);
  close(fd);
  return ok;
}

// The user's secret: read from its file, or made and written there (exclusively, mode
// 0600) when there is none. False when neither works.
bool GetSecret(std::uint8_t out[16]) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_fixed) {
    std::memcpy(out, g_fixedSecret, 16);
    return true;
  }
  const std::string path = SecretPath();
  if (path.empty()) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      struct stat st;
      const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 16 && st.st_uid == getuid() &&
                      ReadExactly(fd, out, 16);
      close(fd);
      return ok;
    }
    if (errno != ENOENT) return false;
    std::uint8_t fresh[16];
    if (!RandomBytes(fresh, sizeof fresh)) return false;
    const std::string temporary = path + ".new";
    unlink(temporary.c_str());
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = write(fd, fresh, sizeof fresh) == static_cast<ssize_t>(sizeof fresh) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    // A link, not a rename: a secret another process made meanwhile is kept.
    if (ok && link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) ok = false;
    unlink(temporary.c_str());
    if (!ok) return false;
  }
  return false;
}

// A context carries nothing but its record; the handle is a block of its own.
struct Context {
  std::uint32_t magic = 0x43445050u;  // "PPDC"
  XLIVE_PROTECTED_DATA_INFORMATION information{8, 0};
};

Context* ToContext(XLIVE_PROTECTED_DATA_HANDLE handle) {
  Context* c = static_cast<Context*>(handle);
  return c && c->magic == 0x43445050u ? c : nullptr;
}

XLIVE_PROTECTED_DATA_HANDLE NewContext(DWORD flags) {
  Context* c = new (std::nothrow) Context();
  if (c) c->information.dwFlags = flags;
  return c;
}

}  // namespace

HRESULT XLiveCreateProtectedDataContext(const XLIVE_PROTECTED_DATA_INFORMATION* information,
                                        XLIVE_PROTECTED_DATA_HANDLE* context) {
  if (!information || !context || information->cbSize != sizeof(XLIVE_PROTECTED_DATA_INFORMATION)) return E_INVALIDARG;
  if (g_fail) return E_FAIL;
  *context = NewContext(information->dwFlags);
  return *context ? S_OK : E_FAIL;
}

HRESULT XLiveProtectData(const std::uint8_t* data, DWORD dataSize, std::uint8_t* protectedData,
                         DWORD* protectedSize, XLIVE_PROTECTED_DATA_HANDLE context) {
  if (!data || dataSize != 16 || !protectedSize || !ToContext(context)) return E_INVALIDARG;
  if (g_fail) return E_FAIL;
  if (!protectedData || *protectedSize < XLIVE_PROTECTED_BLOB_SIZE) {
    *protectedSize = XLIVE_PROTECTED_BLOB_SIZE;
    return XLIVE_E_INSUFFICIENT_BUFFER;
  }
  std::uint8_t secret[16], mask[16];
  if (!GetSecret(secret)) return E_FAIL;
  Mask(secret, mask);
  std::memcpy(protectedData, kTag, 4);
  for (int i = 0; i < 16; ++i) protectedData[4 + i] = static_cast<std::uint8_t>(data[i] ^ mask[i]);
  HmacMd5(secret, protectedData, 20, protectedData + 20);
  *protectedSize = XLIVE_PROTECTED_BLOB_SIZE;
  return S_OK;
}

HRESULT XLiveUnprotectData(const std::uint8_t* protectedData, DWORD protectedSize, std::uint8_t* data,
                           DWORD* dataSize, XLIVE_PROTECTED_DATA_HANDLE* context) {
  if (!protectedData || !data || !dataSize || *dataSize < 16 || !context) return E_INVALIDARG;
  *context = nullptr;
  if (g_fail) return E_FAIL;
  if (protectedSize != XLIVE_PROTECTED_BLOB_SIZE || std::memcmp(protectedData, kTag, 4) != 0) return E_FAIL;
  std::uint8_t secret[16], mask[16], check[16];
  if (!GetSecret(secret)) return E_FAIL;
  HmacMd5(secret, protectedData, 20, check);
  std::uint8_t differ = 0;
  for (int i = 0; i < 16; ++i) differ |= static_cast<std::uint8_t>(check[i] ^ protectedData[20 + i]);
  if (differ) return E_FAIL;
  Mask(secret, mask);
  for (int i = 0; i < 16; ++i) data[i] = static_cast<std::uint8_t>(protectedData[4 + i] ^ mask[i]);
  *dataSize = 16;
  *context = NewContext(0);
  return *context ? S_OK : E_FAIL;
}

HRESULT XLiveQueryProtectedDataInformation(XLIVE_PROTECTED_DATA_HANDLE context,
                                           XLIVE_PROTECTED_DATA_INFORMATION* information) {
  Context* c = ToContext(context);
  if (!c || !information || information->cbSize != sizeof(XLIVE_PROTECTED_DATA_INFORMATION)) return E_INVALIDARG;
  if (g_fail) return E_FAIL;
  *information = c->information;
  return S_OK;
}

HRESULT XLiveCloseProtectedDataContext(XLIVE_PROTECTED_DATA_HANDLE context) {
  Context* c = ToContext(context);
  if (!c) return E_INVALIDARG;
  c->magic = 0;
  delete c;
  return S_OK;
}

void XLiveLocalSetProtectionSecret(const std::uint8_t* secret16) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_fixed = secret16 != nullptr;
  if (secret16) std::memcpy(g_fixedSecret, secret16, 16);
}

void XLiveLocalSetProtectedDataFailure(BOOL fail) { g_fail = fail != 0; }
