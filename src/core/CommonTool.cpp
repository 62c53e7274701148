/*
 * Implements the static helpers for device identity, text digests, local addresses, picture
 * resampling, random picks and a line-plane intersection. The machine id runs from the preference
 * store, or a newly made UUID, through the MD5 helper into a static cache that later calls read.
 * Both address functions format the bytes found by one interface scan. Resampling walks the target
 * pixels, reads the source through the bilinear sampler, which leans on edge-clamped reads, and
 * writes through the bounds-checked setter.
 */
#include "core/CommonTool.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/utsname.h>
// The browser build has libmd's MD5 in place of OpenSSL.
#ifdef __EMSCRIPTEN__
#include <md5.h>
#else
#include <openssl/evp.h>
#endif

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "core/GameServices.h"
#include "engine/Prefs.h"
#include "engine/Random.h"

namespace KwBasic::Common {

namespace {

// Rounds to the nearest step instead of truncating, so 0.5 gives 127.5 and then 128, and a byte
// read as p / 255 comes back as the same byte. Clamping first keeps the result within 0..255.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(engine::Mathf::Clamp01(v) * 255.0f));
}

// First IPv4 address of an interface that is up and not loopback, in network
// byte order as four bytes; false when there is none.
bool FirstIPv4(uint8_t out[4]) {
    // The list belongs to this function and is freed on the one path that follows a successful
    // call. When nothing is found, out is left unwritten, so callers must test the result before
    // using it.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* it = list; it != nullptr && !found; it = it->ifa_next) {
        // getifaddrs may list an interface without an address, so the null test has to come before
        // the family is read.
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
        if ((it->ifa_flags & IFF_LOOPBACK) != 0 || (it->ifa_flags & IFF_UP) == 0) continue;
        const auto* sin = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&sin->sin_addr.s_addr);
        std::copy(bytes, bytes + 4, out);
        found = true;
    }
    freeifaddrs(list);
    return found;
}

// The unsigned parameter matters: as a signed char, a byte above 127 would be negative and pass
// the c < 32 test.
bool InvalidPathChar(unsigned char c) {
    return c < 32 || c == '"' || c == '<' || c == '>' || c == '|';
}

}  // namespace

// Negative sizes become 0. The pixel count uses the clamped members, not the arguments, which
// works because width and height are declared before pixels and so are initialised first.
PixelBuffer::PixelBuffer(int w, int h, TextureFormat f, bool mips)
    : width(std::max(w, 0)),
      height(std::max(h, 0)),
      format(f),
      mipmaps(mips),
      pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0) {}

// The fields are public and can be changed separately, so the byte count is compared again before
// pixels is indexed.
bool PixelBuffer::Valid() const {
    return width > 0 && height > 0 &&
           pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

engine::Color PixelBuffer::GetPixel(int x, int y) const {
    if (!Valid()) return engine::Color::clear();
    // Reads outside the picture repeat the border: with width 4, x = -1 reads column 0 and x = 4
    // reads column 3. The bilinear sampler relies on this for its outer neighbours.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const uint8_t* p =
        &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void PixelBuffer::SetPixel(int x, int y, engine::Color c) {
    // Unlike reads, writes outside the picture are dropped, not moved to the edge.
    if (!Valid() || x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

engine::Color PixelBuffer::GetPixelBilinear(float u, float v) const {
    if (!Valid()) return engine::Color::clear();
    float fx = u * static_cast<float>(width) - 0.5f;
    float fy = v * static_cast<float>(height) - 0.5f;
    // floor, not a plain cast, keeps tx and ty from going negative left of the first pixel centre.
    // With width 2, u = 0 gives fx = -0.5, x0 = -1 and tx = 0.5, and both reads clamp to column 0;
    // u = 0.5 gives fx = 0.5, an even mix of columns 0 and 1.
    int x0 = static_cast<int>(std::floor(fx));
    int y0 = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(x0);
    float ty = fy - static_cast<float>(y0);
    engine::Color bottom = engine::Color::LerpUnclamped(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    engine::Color top = engine::Color::LerpUnclamped(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return engine::Color::LerpUnclamped(bottom, top, ty);
}

std::string CommonTool::GetMD5String(const std::string& strText) {
    // ASCII bytes: every non-ASCII character (one UTF-8 sequence) becomes "?".
    std::string ascii;
    ascii.reserve(strText.size());
    for (size_t i = 0; i < strText.size(); ++i) {
        auto c = static_cast<unsigned char>(strText[i]);
        if (c < 0x80) {
            ascii.push_back(static_cast<char>(c));
            continue;
        }
        // One mark stands for the whole sequence: the two bytes C3 A9 give a single "?". A
        // continuation byte with no lead byte before it gets its own mark.
        ascii.push_back('?');
        if (c >= 0xC0) {  // skip the continuation bytes of this sequence
            while (i + 1 < strText.size() && (static_cast<unsigned char>(strText[i + 1]) & 0xC0) == 0x80) ++i;
        }
    }
#ifdef __EMSCRIPTEN__
    unsigned char digest[MD5_DIGEST_LENGTH];
    unsigned int len = MD5_DIGEST_LENGTH;
    MD5_CTX ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, reinterpret_cast<const uint8_t*>(ascii.data()), ascii.size());
    MD5Final(digest, &ctx);
#else
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // A failed digest gives an empty string; on success len holds the 16 bytes of an MD5.
    if (EVP_Digest(ascii.data(), ascii.size(), digest, &len, EVP_md5(), nullptr) != 1) return {};
#endif
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        // High nibble first, so the byte 0xAF is written as "af".
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0x0F]);
    }
    return out;
}

std::string CommonTool::MakeDeviceId() {
    // A random version-4 UUID; kept in the preference store so it survives restarts.
    std::random_device rd;
    std::uniform_int_distribution<int> nibble(0, 15);
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) id.push_back('-');
        int n = nibble(rd);
        if (i == 12) n = 4;
        // The digit at 16 carries the UUID variant: its top two bits are fixed to 10 and the low
        // two stay random, so a draw of 6 becomes 8 | 2 = 10, written "a".
        if (i == 16) n = 8 | (n & 3);
        id.push_back(hex[n]);
    }
    return id;
}

std::string CommonTool::GetMachineID() {
    // An empty cache means not computed yet. The store keeps the raw device id, while callers only
    // get its digest.
    if (__MachineID.empty()) {
        // A store that cannot be read (locked) does not mean there is no id: a fresh one then
        // lasts this run only and is never written over the stored one.
        auto store = engine::PlayerPrefs::ReadAll();
        std::string id = store ? store->GetString(kDeviceIdKey) : std::string();
        if (id.empty()) {
            id = MakeDeviceId();
            if (store) engine::PlayerPrefs::SetString(kDeviceIdKey, id);
        }
        __MachineID = GetMD5String(id);
    }
    return __MachineID;
}

std::string CommonTool::GetOsVersion() {
    utsname u{};
    if (uname(&u) != 0) return "Unknown";
    return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

// Asked of the phone-side utility through the game root (the desktop's answers "pc"); with no
// root there is no utility to ask.
std::string CommonTool::GetPhoneBrand() {
    return IGameRoot::Root ? IGameRoot::Root->PhoneBrand() : "Unknown";
}
std::string CommonTool::GetOperators() {
    return IGameRoot::Root ? IGameRoot::Root->Operators() : "Unknown";
}

uint32_t CommonTool::LocalIPUInt() {
    uint8_t b[4];
    if (!FirstIPv4(b)) return 0;
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

std::string CommonTool::LocalIPStr() {
    uint8_t b[4];
    if (!FirstIPv4(b)) return {};
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
           std::to_string(b[3]);
}

std::string CommonTool::ByteToString(std::span<const uint8_t> bytes, bool istrim) {
    // Trimming moves only the two ends, so unwanted characters between kept ones stay. If every
    // byte is trimmed, begin meets end and the result is empty.
    size_t begin = 0, end = bytes.size();
    if (istrim) {
        while (begin < end && InvalidPathChar(bytes[begin])) ++begin;
        while (end > begin && InvalidPathChar(bytes[end - 1])) --end;
    }
    std::string out;
    out.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) out.push_back(bytes[i] < 0x80 ? static_cast<char>(bytes[i]) : '?');
    return out;
}

PixelBuffer CommonTool::ScaleTexure(const PixelBuffer& source, int targetW, int targetH) {
    if (!source.Valid() || targetW < 1 || targetH < 1) return {};
    // The copy keeps the source's mipmaps flag, whereas a resampled picture has it off.
    if (source.width == targetW && source.height == targetH) return source;
    PixelBuffer out(targetW, targetH, source.format, false);
    for (int y = 0; y < targetH; ++y) {
        for (int x = 0; x < targetW; ++x) {
            // Samples at the target pixel's lower corner. Going from width 4 to 2, x = 1 gives u =
            // 0.5 and a source position of 1.5, an even mix of columns 1 and 2.
            float u = static_cast<float>(x) / static_cast<float>(targetW);
            float v = static_cast<float>(y) / static_cast<float>(targetH);
            out.SetPixel(x, y, source.GetPixelBilinear(u, v));
        }
    }
    return out;
}

std::shared_ptr<PixelBuffer> CommonTool::ScaleTexure(const std::shared_ptr<PixelBuffer>& source, int targetW,
                                                     int targetH) {
    // The checks are repeated here so that bad input gives a null pointer instead of a pointer to
    // an empty picture.
    if (!source || !source->Valid() || targetW < 1 || targetH < 1) return nullptr;
    // The caller gets the same object back, so later writes to the result also change the source.
    if (source->width == targetW && source->height == targetH) return source;
    return std::make_shared<PixelBuffer>(ScaleTexure(*source, targetW, targetH));
}

std::vector<int> CommonTool::RandomNums(int startv, int endv, int count) {
    int n = endv - startv;
    if (n <= 0 || count <= 0) return {};
    count = std::min(count, n);
    // Partial Fisher-Yates over 0..n-1.
    std::vector<int> list(static_cast<size_t>(n));
    std::iota(list.begin(), list.end(), 0);
    std::vector<int> out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        int j = engine::Random::Range(0, n - i);
        out.push_back(startv + list[static_cast<size_t>(j)]);
        // Moves the last live entry into the used slot, so no value repeats. For 5..8, drawing j =
        // 0 from {0, 1, 2} yields 5 and leaves {2, 1}; j = 0 again yields 7.
        list[static_cast<size_t>(j)] = list[static_cast<size_t>(n - i - 1)];
    }
    return out;
}

int CommonTool::RandomNumArr(std::span<const int> arr) {
    if (arr.empty()) return -1;
    // Summed in 64 bits so that large weights cannot overflow, then capped to fit the int that
    // Range takes.
    int64_t sum = 0;
    for (int w : arr) sum += w;
    int r = sum > 0 ? engine::Random::Range(0, static_cast<int>(std::min<int64_t>(sum, INT32_MAX))) : 0;
    int64_t running = 0;
    for (size_t i = 0; i < arr.size(); ++i) {
        running += arr[i];
        // The strict comparison keeps zero weights from being picked while others are positive.
        // With {2, 0, 3}, r of 0 or 1 gives index 0 and 2 to 4 gives index 2.
        if (running > r) return static_cast<int>(i);
    }
    return static_cast<int>(arr.size()) - 1;
}

engine::Vector3 CommonTool::PointOfLineAndPlane(engine::Vector3 point, engine::Vector3 direct,
                                                engine::Vector3 planeNormal, engine::Vector3 planePoint) {
    engine::Vector3 d = direct.normalized();
    float denom = engine::Vector3::Dot(d, planeNormal);
    if (std::fabs(denom) < 1e-6f) return point;
    // t may be negative, so a plane behind the point is met too. The normal's length cancels out
    // in the division. From (0, 5, 0) along (0, -2, 0) to the plane y = 0, d is (0, -1, 0), t = -5
    // / -1 = 5 and the result is the origin.
    float t = engine::Vector3::Dot(planePoint - point, planeNormal) / denom;
    return point + d * t;
}

}  // namespace KwBasic::Common
