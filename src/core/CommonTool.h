#pragma once
// Device identity, MD5 text digests, random selections and a little geometry.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace KwBasic::Common {

enum class TextureFormat { RGBA32, ARGB32, RGB24, Alpha8 };

// Plain CPU-side picture: pixel (x, y) at pixels[(y * width + x) * 4], always
// 4 bytes (R, G, B, A) whatever format the picture is tagged with. The
// renderer converts to and from its own texture type.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::RGBA32;
    bool mipmaps = false;
    std::vector<uint8_t> pixels;  // width * height * 4

    PixelBuffer() = default;
    PixelBuffer(int w, int h, TextureFormat f = TextureFormat::RGBA32, bool mips = false);

    bool Valid() const;
    engine::Color GetPixel(int x, int y) const;  // clamped to the edges
    void SetPixel(int x, int y, engine::Color c);
    // u, v in 0..1 over the whole picture; pixel centres at (i + 0.5) / size,
    // clamped at the edges.
    engine::Color GetPixelBilinear(float u, float v) const;
};

struct CommonTool {
    // Preference key of the per-install device id that the machine id is made from.
    static constexpr const char* kDeviceIdKey = "__deviceId";

    // MD5 of the device id, computed once per run.
    static std::string GetMachineID();
    // 32 lower-case hex digits of the MD5 of the text's ASCII bytes (anything
    // outside ASCII counts as one "?" per character).
    static std::string GetMD5String(const std::string& strText);

    static std::string GetOsVersion();
    static std::string GetPhoneBrand();
    static std::string GetOperators();

    // First IPv4 address that is not loopback, as a number built from its four
    // bytes little-endian (a.b.c.d -> a | b<<8 | c<<16 | d<<24), or as dotted
    // text; 0 / "" when the host has none.
    static uint32_t LocalIPUInt();
    static std::string LocalIPStr();

    // ASCII decoding (bytes above 127 become "?"); with istrim the characters
    // that are not allowed in file paths (controls, NUL padding, " < > |) are
    // trimmed from both ends.
    static std::string ByteToString(std::span<const uint8_t> bytes, bool istrim);

    // The same picture when the size already matches, else a bilinear resample
    // of the same format without mipmaps. Nothing for a missing source or a
    // target size below 1.
    static std::shared_ptr<PixelBuffer> ScaleTexure(const std::shared_ptr<PixelBuffer>& source, int targetW,
                                                    int targetH);
    // Value form of the same resample (a copy when the size matches; an empty
    // picture for bad input).
    static PixelBuffer ScaleTexure(const PixelBuffer& source, int targetW, int targetH);

    // count distinct integers from [startv, endv) in random order. count is
    // capped to the size of the range.
    static std::vector<int> RandomNums(int startv, int endv, int count);
    static std::vector<int> RandomNums(int value, int count) { return RandomNums(0, value, count); }

    // Weighted pick of an index; the last index when every weight is 0, -1 for
    // an empty list.
    static int RandomNumArr(std::span<const int> arr);

    // Where the line from point along direct meets the plane. A line parallel
    // to the plane has no such point; point itself is returned then.
    static engine::Vector3 PointOfLineAndPlane(engine::Vector3 point, engine::Vector3 direct,
                                               engine::Vector3 planeNormal, engine::Vector3 planePoint);

  private:
    static std::string MakeDeviceId();
    static inline std::string __MachineID;
};

}  // namespace KwBasic::Common
