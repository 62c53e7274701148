/*
 * Measures shapes as signed distances, holds pictures as float pixels and writes them out as 8-bit
 * PNG files. The distance functions are negative inside a shape and positive outside, in pixel
 * coordinates with y running down. Pixels are stored with colour already multiplied by alpha, so
 * drawing, fading, blurring and halving are plain sums and scalings; Set multiplies on the way in,
 * while Get and Bytes divide on the way out. Saving runs from Bytes to the WritePng that takes raw
 * bytes, which filters the rows, compresses them and wraps the result in chunks.
 */
#include "Canvas.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gen {

// Needs all six digits, since the number is split by bit position: "#FF6B5A" gives 1, 107/255 and
// 90/255, but "#F00" would read as 0x000F00, a very dark green. Alpha comes from the argument, not
// from the string.
RGBA Hex(const char* hex, float alpha) {
    if (*hex == '#') ++hex;
    unsigned v = static_cast<unsigned>(std::strtoul(hex, nullptr, 16));
    return {((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, (v & 0xFF) / 255.0f, alpha};
}

// `h` is the half size including the rounding, so `r` must not exceed either half. The box is
// shrunk by `r`, measured, then grown back. For half size (150, 38) and r = 18 the centre gives
// max(-132, -20) - 18 = -38, the distance to the nearest long side.
float SdBox(Vec2 p, Vec2 c, Vec2 h, float r) {
    float qx = std::fabs(p.x - c.x) - (h.x - r), qy = std::fabs(p.y - c.y) - (h.y - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float SdSegment(Vec2 p, Vec2 a, Vec2 b, float r) {
    Vec2 pa = p - a, ba = b - a;
    float l2 = Dot(ba, ba);
    // A segment of zero length would divide by zero; h = 0 turns it into a disc around `a`.
    float h = l2 > 0 ? Clamp01(Dot(pa, ba) / l2) : 0;
    return Length(pa - ba * h) - r;
}

// Squared distances are compared edge by edge and a single root is taken at the end. The points
// may run in either direction, because inside is decided by counting crossings. Fewer than three
// points count as far outside, so nothing is filled.
float SdPolygon(Vec2 p, const std::vector<Vec2>& v) {
    if (v.size() < 3) return 1e9f;
    float d = Dot(p - v[0], p - v[0]);
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        Vec2 e = v[j] - v[i], w = p - v[i];
        float l2 = Dot(e, e);
        Vec2 b = w - e * (l2 > 0 ? Clamp01(Dot(w, e) / l2) : 0);
        d = std::min(d, Dot(b, b));
        // One end is tested with >= and the other with <, so a corner level with `p` belongs to
        // one of its two edges and is not counted twice.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
    }
    return (inside ? -1.0f : 1.0f) * std::sqrt(d);
}

// Returns 2n points, outer and inner radius by turns, starting with an outer one at angle `a`.
// With n = 4 they are 45 degrees apart, and a = -pi/2 puts the first tip at the top.
std::vector<Vec2> StarPoints(Vec2 c, float R, float r, int n, float a) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 2 * n; ++i) {
        float ang = a + kPi * i / n;
        float rad = i % 2 == 0 ? R : r;
        pts.push_back({c.x + rad * std::cos(ang), c.y + rad * std::sin(ang)});
    }
    return pts;
}

// `w` is half the stroke's width. The angles are in radians with a1 not below a0; a span of a full
// turn or more gives a closed ring.
float SdArc(Vec2 p, Vec2 c, float r, float a0, float a1, float w) {
    Vec2 q = p - c;
    float ang = std::atan2(q.y, q.x);
    // Bring the angle into [a0, a0 + 2 pi).
    while (ang < a0) ang += 2 * kPi;
    while (ang >= a0 + 2 * kPi) ang -= 2 * kPi;
    if (ang <= a1) return std::fabs(Length(q) - r) - w;
    Vec2 e0{c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
    Vec2 e1{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
    // Past the ends the nearest part of the stroke is an end point, which gives the arc round
    // caps.
    return std::min(Length(p - e0), Length(p - e1)) - w;
}

RGBA Image::Get(int x, int y) const {
    const float* p = At(x, y);
    // A clear pixel has no colour to recover, and dividing by its alpha would blow up.
    if (p[3] <= 1e-6f) return {0, 0, 0, 0};
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

void Image::Set(int x, int y, RGBA c) {
    float* p = At(x, y);
    p[0] = c.r * c.a;
    p[1] = c.g * c.a;
    p[2] = c.b * c.a;
    p[3] = c.a;
}

void Image::Draw(const Image& src, int ox, int oy, float opacity) {
    for (int y = 0; y < src.h_; ++y) {
        int ty = y + oy;
        if (ty < 0 || ty >= h_) continue;
        for (int x = 0; x < src.w_; ++x) {
            int tx = x + ox;
            if (tx < 0 || tx >= w_) continue;
            const float* s = src.At(x, y);
            float a = s[3] * opacity;
            if (a <= 0) continue;
            float* d = At(tx, ty);
            // Source-over for premultiplied colour: the source is added as it is and only what
            // lies below is dimmed. An opaque source at opacity 0.45 leaves 0.55 of the pixel
            // under it, and an opaque target stays opaque.
            float inv = 1 - a;
            d[0] = s[0] * opacity + d[0] * inv;
            d[1] = s[1] * opacity + d[1] * inv;
            d[2] = s[2] * opacity + d[2] * inv;
            d[3] = a + d[3] * inv;
        }
    }
}

// Scales all four channels together, so the colour Get returns stays the same and only the opacity
// changes.
void Image::Fade(float k) {
    for (float& v : px_) v *= k;
}

namespace {
// One box pass along a line of n values spaced `stride` apart (all four channels).
void BoxLine(float* data, int n, size_t stride, int r, std::vector<float>& tmp) {
    // Results go to `tmp` first, because the running sum later subtracts original values that
    // writing in place would already have replaced.
    tmp.assign(static_cast<size_t>(n) * 4, 0.0f);
    float sum[4] = {0, 0, 0, 0};
    auto at = [&](int i) -> const float* {
        i = std::clamp(i, 0, n - 1);
        return data + stride * i;
    };
    // The window around value 0. Places beyond the line count as transparent, so a shape touching
    // the border fades there. For r = 1 the values 0 0 3 0 become 0 1 1 1.
    for (int i = -r; i <= r; ++i)
        for (int c = 0; c < 4; ++c) sum[c] += i < 0 || i >= n ? 0 : at(i)[c];
    const float inv = 1.0f / (2 * r + 1);
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < 4; ++c) tmp[static_cast<size_t>(i) * 4 + c] = sum[c] * inv;
        // Moving the window one step adds one value and drops one, so the cost per pixel does not
        // grow with the radius.
        int add = i + r + 1, sub = i - r;
        for (int c = 0; c < 4; ++c) {
            if (add < n) sum[c] += at(add)[c];
            if (sub >= 0) sum[c] -= at(sub)[c];
        }
    }
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c) data[stride * i + c] = tmp[static_cast<size_t>(i) * 4 + c];
}
}  // namespace

void Image::Blur(float radius) {
    // Three box passes come close to a Gaussian. A radius of 10 gives r = 6, so colour travels at
    // most 18 pixels each way, and a patch needs that much margin to keep its blur uncut. Even a
    // tiny radius blurs by one pixel.
    int r = std::max(1, static_cast<int>(std::lround(radius / 1.7f)));
    std::vector<float> tmp;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h_; ++y) BoxLine(At(0, y), w_, 4, r, tmp);
        for (int x = 0; x < w_; ++x) BoxLine(At(x, 0), h_, static_cast<size_t>(w_) * 4, r, tmp);
    }
}

// Averages each 2 x 2 block. As the values are premultiplied, clear pixels lend no colour to an
// edge. An odd last row or column is dropped.
Image Image::Half() const {
    Image out(w_ / 2, h_ / 2);
    for (int y = 0; y < out.h_; ++y)
        for (int x = 0; x < out.w_; ++x) {
            float* d = out.At(x, y);
            for (int c = 0; c < 4; ++c)
                d[c] = 0.25f * (At(2 * x, 2 * y)[c] + At(2 * x + 1, 2 * y)[c] + At(2 * x, 2 * y + 1)[c] +
                                At(2 * x + 1, 2 * y + 1)[c]);
        }
    return out;
}

namespace {
// The 8 x 8 ordered-dither threshold at a pixel, in (-0.5, 0.5).
float Bayer8(int x, int y) {
    static const uint8_t m[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    return (m[y & 7][x & 7] + 0.5f) / 64.0f - 0.5f;
}
}  // namespace

// PNG stores colour not multiplied by alpha, hence the division.
std::vector<uint8_t> Image::Bytes(bool dither) const {
    std::vector<uint8_t> out(static_cast<size_t>(w_) * h_ * 4);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const float* p = At(x, y);
            float a = Clamp01(p[3]);
            // Ordered (Bayer) dither, under one step either way: it breaks the
            // bands of a slow gradient like noise does, and its repeating
            // pattern compresses to a third of what random noise does.
            float n = dither ? Bayer8(x, y) : 0.0f;
            uint8_t* o = &out[(static_cast<size_t>(y) * w_ + x) * 4];
            for (int c = 0; c < 3; ++c) {
                float v = a > 1e-6f ? p[c] / a : 0;
                // The 0.5 rounds and `n` shifts the rounding point: a value of 100.25 becomes 101
                // in a quarter of the pixels and 100 in the rest. Since `n` stays within half a
                // step, exact 0 and 255 are unchanged.
                o[c] = static_cast<uint8_t>(std::clamp(v * 255.0f + 0.5f + n, 0.0f, 255.0f));
            }
            // Alpha is not dithered, so an opaque picture keeps 255 throughout and WritePng can
            // drop the channel.
            o[3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
        }
    return out;
}

Vec3 LightDir() {
    // Points from the surface towards the light: left, up (y runs down) and out to the viewer.
    return Normalize({-0.45f, -0.6f, 0.75f});
}

// Expects `n` to be of unit length. The highlight is added equally to the three channels, so it
// tends to white, and the sums are capped at 1.
RGBA Shade(RGBA c, Vec3 n, const Candy& look) {
    Vec3 L = LightDir();
    float ndl = std::max(0.0f, Dot(n, L));
    // The half-way vector between the light and a viewer straight ahead at (0, 0, 1).
    Vec3 H = Normalize({L.x, L.y, L.z + 1});
    float sp = look.specular * std::pow(std::max(0.0f, Dot(n, H)), look.shininess);
    float k = look.ambient + look.diffuse * ndl;
    return {std::min(1.0f, c.r * k + sp), std::min(1.0f, c.g * k + sp), std::min(1.0f, c.b * k + sp), c.a};
}

// The same inputs give the same value on each run, so pictures drawn from it can be reproduced.
// The overflow is intended and well defined for unsigned numbers.
uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// ---- PNG -----------------------------------------------------------------------

namespace {
// Most significant byte first, as PNG requires.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}
void Chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t n) {
    Put32(out, static_cast<uint32_t>(n));
    // The checksum covers the type and the data but not the length, so the start is taken after
    // the length is written.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (n) out.insert(out.end(), data, data + n);
    uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(n + 4));
    Put32(out, static_cast<uint32_t>(crc));
}
int Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    // Ties must go to a, then b, then c, because a decoder repeats this choice. For a = 10, b =
    // 20, c = 12, p is 18 and b is nearest.
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}
}  // namespace

bool WritePng(const std::string& file, int w, int h, const std::vector<uint8_t>& rgba, std::string& error) {
    if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * h * 4) {
        error = "bad image size";
        return false;
    }
    // A picture with no transparent pixel (a background) is stored without
    // its alpha: a quarter less to compress and to download.
    bool opaque = true;
    for (size_t i = 3; i < rgba.size() && opaque; i += 4) opaque = rgba[i] == 255;
    const size_t channels = opaque ? 3 : 4;
    std::vector<uint8_t> rgb;
    if (opaque) {
        rgb.reserve(rgba.size() / 4 * 3);
        for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), &rgba[i], &rgba[i] + 3);
    }
    const std::vector<uint8_t>& pixels = opaque ? rgb : rgba;
    // Each row gets the filter that leaves the smallest residuals.
    const size_t stride = static_cast<size_t>(w) * channels;
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * h);
    std::vector<uint8_t> best(stride), trial(stride);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = &pixels[stride * y];
        const uint8_t* up = y > 0 ? &pixels[stride * (y - 1)] : nullptr;
        long bestScore = -1;
        int bestType = 0;
        for (int type = 0; type < 5; ++type) {
            long score = 0;
            for (size_t i = 0; i < stride; ++i) {
                // Left, upper and upper-left bytes of the same channel; those outside the picture
                // count as 0.
                int a = i >= channels ? row[i - channels] : 0, b = up ? up[i] : 0,
                    c = up && i >= channels ? up[i - channels] : 0;
                int pred = type == 0   ? 0
                           : type == 1 ? a
                           : type == 2 ? b
                           : type == 3 ? (a + b) / 2
                                       : Paeth(a, b, c);
                // Wraps modulo 256, which the decoder undoes by adding. 3 predicted as 5 is stored
                // as 254 and scores 2, its size as a signed number.
                uint8_t v = static_cast<uint8_t>(row[i] - pred);
                trial[i] = v;
                score += v < 128 ? v : 256 - v;
            }
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                bestType = type;
                // The swap saves a copy; the next filter overwrites the whole of `trial`.
                best.swap(trial);
            }
        }
        raw.push_back(static_cast<uint8_t>(bestType));
        raw.insert(raw.end(), best.begin(), best.end());
    }
    // Goes in as the buffer's capacity and comes back as the compressed size, so the IDAT chunk
    // must use `zlen`, not z.size().
    uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(zlen);
    // The pictures ship in every download: zlib's usual level for all of them
    // (9 takes ten times as long for a few per cent).
    if (compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
        error = "zlib failed";
        return false;
    }
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t ihdr[13];
    for (int i = 0; i < 4; ++i) {
        ihdr[i] = static_cast<uint8_t>(static_cast<uint32_t>(w) >> (24 - 8 * i));
        ihdr[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(h) >> (24 - 8 * i));
    }
    ihdr[8] = 8;               // bit depth
    ihdr[9] = opaque ? 2 : 6;  // RGB or RGBA
    ihdr[10] = 0;              // deflate
    ihdr[11] = 0;              // adaptive filtering
    ihdr[12] = 0;              // no interlace
    Chunk(out, "IHDR", ihdr, sizeof ihdr);
    Chunk(out, "IDAT", z.data(), zlen);
    Chunk(out, "IEND", nullptr, 0);

    // Written under a temporary name and then renamed, so a failed write does not leave half a
    // picture under the real name.
    std::string tmp = file + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        error = "cannot write " + tmp;
        return false;
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Buffered bytes may reach the disk only on closing, so its result counts too. fclose stands
    // first so that it runs even after a short write.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::remove(tmp.c_str());
        error = "cannot write " + file;
        return false;
    }
    return true;
}

bool WritePng(const std::string& file, const Image& img, std::string& error, bool dither) {
    return WritePng(file, img.width(), img.height(), img.Bytes(dither), error);
}

}  // namespace gen
