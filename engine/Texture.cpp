/*
 * Turns PNG, JPEG and WebP bytes into RGBA8 textures and gives access to their pixels. A file is
 * read whole into memory, its header is probed for kind and size, and only then does the matching
 * SDL_image decoder run on the rewound stream. The decoded surface is converted and copied row by
 * row into the texture. Failures along this path return null with the reason in the caller's error
 * string.
 */
#include "engine/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "engine/Files.h"

namespace engine {

namespace {

// Big-endian, as PNG and JPEG store numbers: bytes 01 00 give 256. At most 4 bytes fit the result.
uint32_t ReadBE(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// Little-endian, as WebP stores numbers: bytes 00 01 give 256. It walks from the last byte, the
// most significant, down to the first.
uint32_t ReadLE(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// A WebP's size from its first chunk (`head` holds the file's first 30 bytes):
// lossy (VP8), lossless (VP8L) or extended (VP8X, its canvas).
bool ProbeWebp(const uint8_t* head, int& w, int& h) {
    const uint8_t* c = head + 12;
    const uint8_t* d = head + 20;
    if (std::memcmp(c, "VP8 ", 4) == 0 && d[3] == 0x9D && d[4] == 0x01 && d[5] == 0x2A) {
        // The low 14 bits are the size; the top two hold a scaling hint and are masked off.
        w = static_cast<int>(ReadLE(d + 6, 2) & 0x3FFF);
        h = static_cast<int>(ReadLE(d + 8, 2) & 0x3FFF);
    } else if (std::memcmp(c, "VP8L", 4) == 0 && d[0] == 0x2F) {
        // Two 14-bit fields packed in one word, each stored as size minus one, so a stored 0 means
        // 1 pixel.
        uint32_t bits = ReadLE(d + 1, 4);
        w = static_cast<int>(bits & 0x3FFF) + 1;
        h = static_cast<int>((bits >> 14) & 0x3FFF) + 1;
    } else if (std::memcmp(c, "VP8X", 4) == 0) {
        // The canvas sides are 24-bit values, also stored minus one.
        w = static_cast<int>(ReadLE(d + 4, 3)) + 1;
        h = static_cast<int>(ReadLE(d + 7, 3)) + 1;
    } else {
        return false;
    }
    return true;
}

bool ReadExactly(SDL_RWops* rw, uint8_t* out, size_t n) {
    return SDL_RWread(rw, out, 1, n) == n;
}

// The picture's size and kind from its header alone, so a tiny file that
// claims a huge picture is refused before the decoder allocates for it.
// Leaves `rw` where it was.
bool ProbeImage(SDL_RWops* rw, int& w, int& h, const char*& type, std::string& error) {
    Sint64 start = SDL_RWtell(rw);
    bool found = false;
    uint8_t head[30] = {};
    // With fewer than 8 bytes in the stream the rest of `head` stays zero, so the comparisons
    // further down still read defined bytes.
    if (ReadExactly(rw, head, 8) && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) {
        // The IHDR chunk always comes first.
        if (ReadExactly(rw, head + 8, 16) && std::memcmp(head + 12, "IHDR", 4) == 0) {
            // A side above INT32_MAX would turn negative in the cast; capped, it reaches the size
            // limit below and is reported as too large.
            w = static_cast<int>(std::min<uint32_t>(ReadBE(head + 16, 4), INT32_MAX));
            h = static_cast<int>(std::min<uint32_t>(ReadBE(head + 20, 4), INT32_MAX));
            type = "PNG";
            found = true;
        } else {
            error = "damaged PNG header";
        }
    } else if (std::memcmp(head, "RIFF", 4) == 0) {
        // 8 + 22 makes the 30 bytes ProbeWebp needs: its extended case reads up to head[29].
        if (ReadExactly(rw, head + 8, 22) && std::memcmp(head + 8, "WEBP", 4) == 0 && ProbeWebp(head, w, h)) {
            type = "WEBP";
            found = true;
        } else {
            error = "damaged WebP header";
        }
    } else if (head[0] == 0xFF && head[1] == 0xD8) {
        // Walk the JPEG segments to the frame header (SOFn).
        SDL_RWseek(rw, start + 2, RW_SEEK_SET);
        uint8_t m[2];
        while (!found && error.empty()) {
            if (!ReadExactly(rw, m, 1)) break;
            // Bytes between segments are skipped until the next 0xFF, which starts a marker.
            if (m[0] != 0xFF) continue;
            do {
                if (!ReadExactly(rw, m + 1, 1)) break;
            } while (m[1] == 0xFF);
            uint8_t marker = m[1];
            // These markers stand alone, with no length field after them, so reading one would
            // misplace the walk.
            if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;
            if (marker == 0xD9 || marker == 0xDA) break;  // no frame header before the data
            uint8_t len[2];
            if (!ReadExactly(rw, len, 2)) break;
            uint32_t length = ReadBE(len, 2);
            // The length counts its own two bytes; a smaller value would make `length - 2` below
            // wrap around.
            if (length < 2) break;
            // C4, C8 and CC lie in the SOF range but are not frame headers (C4 holds Huffman
            // tables, for instance).
            bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (sof) {
                uint8_t f[5];
                if (!ReadExactly(rw, f, 5)) break;
                // f[0] is the sample precision; the height comes before the width.
                h = static_cast<int>(ReadBE(f + 1, 2));
                w = static_cast<int>(ReadBE(f + 3, 2));
                type = "JPG";
                found = true;
            } else if (SDL_RWseek(rw, length - 2, RW_SEEK_CUR) < 0) {
                break;
            }
        }
        if (!found && error.empty()) error = "damaged JPEG header";
    } else {
        error = "not a PNG, JPEG or WebP image";
    }
    // Rewinds on success and failure alike, since the decoder must see the stream from its first
    // byte.
    SDL_RWseek(rw, start, RW_SEEK_SET);
    if (!found) return false;
    if (w <= 0 || h <= 0) {
        error = "image has no pixels";
        return false;
    }
    // The product is taken in 64 bits. Both limits matter: 8192 x 8192 is exactly kMaxPixels and
    // passes, while 16384 x 16384 passes the side limit but has four times too many pixels.
    if (w > Texture::kMaxSide || h > Texture::kMaxSide || static_cast<int64_t>(w) * h > Texture::kMaxPixels) {
        error = "image too large: " + std::to_string(w) + "x" + std::to_string(h) + " (limit " +
                std::to_string(Texture::kMaxSide) + " per side, " + std::to_string(Texture::kMaxPixels) +
                " pixels)";
        return false;
    }
    return true;
}

// Takes ownership of `rw`.
std::shared_ptr<Texture> DecodeRW(SDL_RWops* rw, std::string& error) {
    if (!rw) {
        error = std::string("cannot read the image: ") + SDL_GetError();
        return nullptr;
    }
    int w = 0, h = 0;
    const char* type = nullptr;
    if (!ProbeImage(rw, w, h, type, error)) {
        SDL_RWclose(rw);
        return nullptr;
    }
    // Only the decoder the header names: SDL_image's typed load still sniffs
    // every format it knows first, so a JPEG header over SVG text would reach
    // the SVG reader.
    SDL_Surface* s = std::strcmp(type, "PNG") == 0    ? IMG_LoadPNG_RW(rw)
                     : std::strcmp(type, "WEBP") == 0 ? IMG_LoadWEBP_RW(rw)
                                                      : IMG_LoadJPG_RW(rw);
    // The typed loaders leave the stream open, so it is closed here once, whether decoding worked
    // or not.
    SDL_RWclose(rw);
    if (!s) {
        error = std::string("cannot decode the image: ") + IMG_GetError();
        return nullptr;
    }
    // The limits were checked against the header's size, so a surface of another size is refused.
    if (s->w != w || s->h != h) {
        SDL_FreeSurface(s);
        error = "image size differs from its header";
        return nullptr;
    }
    // RGBA32 means the byte order R, G, B, A in memory on either endianness, which is the layout
    // of Texture::pixels.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) {
        error = std::string("cannot convert the image: ") + SDL_GetError();
        return nullptr;
    }
    auto t = std::make_shared<Texture>(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Copied by row because the surface's pitch may include padding, while the texture's rows are
    // packed at width * 4 bytes.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&t->pixels[static_cast<size_t>(y) * rgba->w * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return t;
}

}  // namespace

// `bytes` is not copied, but need only last for this call: the stream over it is closed before
// returning. SDL takes the size as an int, hence the upper limit.
std::shared_ptr<Texture> Texture::Decode(const void* bytes, size_t size, std::string& error) {
    if (!bytes || size == 0) {
        error = "empty image";
        return nullptr;
    }
    if (size > static_cast<size_t>(INT32_MAX)) {
        error = "image file too large";
        return nullptr;
    }
    return DecodeRW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), error);
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& file, std::string& error) {
    std::optional<std::string> read = files::ReadAll(file, error, "cannot read " + file + ": ");
    if (!read) return nullptr;
    return Decode(read->data(), read->size(), error);
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
    // Four bytes per pixel, row by row: in a texture 4 wide, pixel (2, 1) starts at byte (1 * 4 +
    // 2) * 4 = 24.
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Points outside the picture are ignored. `version` is left alone, so call Touch() after a batch
// of writes to have the renderer upload them.
void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    // Adding 0.5 rounds to nearest instead of truncating: 0.5 gives 127.5 + 0.5 = 128.
    auto b = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    p[0] = b(c.r);
    p[1] = b(c.g);
    p[2] = b(c.b);
    p[3] = b(c.a);
}

// A null texture gives a sprite with an empty rect, not a null sprite. The size and path are read
// before `t` is moved from.
std::shared_ptr<Sprite> Sprite::Whole(std::shared_ptr<Texture> t) {
    auto s = std::make_shared<Sprite>();
    if (t) {
        s->w = static_cast<float>(t->width);
        s->h = static_cast<float>(t->height);
        s->path = t->path;
    }
    s->texture = std::move(t);
    return s;
}

}  // namespace engine
