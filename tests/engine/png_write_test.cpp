// SavePng reports every way a write can fail: a full device (the failure shows
// only at the flush), a missing folder, a size limit met halfway (the partial
// file is removed) and a name with a NUL byte (it would write to the part
// before the NUL). A good write reads back pixel for pixel.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Texture.h"
#include "engine/render/RenderSystem.h"
#include "support/scratch_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::unique_ptr<Texture> Noise(int w, int h) {
    auto t = std::make_unique<Texture>(w, h);
    uint32_t x = 12345;
    for (auto& b : t->pixels) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return t;
}

class PngWrite : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(dir_.empty()) << "no scratch folder"; }
    testsupport::ScratchDir scratch_{"png-write"};
    const fs::path dir_ = scratch_.path();
};

TEST_F(PngWrite, FailedWritesAreReportedAndLeaveNoFile) {
    auto image = Noise(64, 64);
    const std::string nul = (dir_ / "cut.png").string() + std::string(1, '\0') + "tail";
    struct Case {
        std::string file;
        const char* mentions;
    } cases[] = {
        {"/dev/full", "No space left on device"},
        {(dir_ / "missing/x.png").string(), "No such file or directory"},
        {nul, "NUL"},
        {"", "no file name"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(SavePng(*image, c.file, error)) << c.mentions;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_empty(dir_)) << "nothing written before the NUL";
}

TEST_F(PngWrite, AFileCutShortByASizeLimitIsReportedAndRemoved) {
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    bool ok = SavePng(*Noise(128, 128), (dir_ / "big.png").string(), error);  // about 64 KB of noise
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("big.png: File too large"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir_ / "big.png"));
}

TEST_F(PngWrite, AGoodWriteReadsBackExactly) {
    auto image = Noise(37, 23);
    for (size_t i = 3; i < image->pixels.size(); i += 4) image->pixels[i] = 255;
    const std::string file = (dir_ / "ok.png").string();
    std::string error;
    ASSERT_TRUE(SavePng(*image, file, error)) << error;
    auto back = Texture::LoadFile(file, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 37);
    EXPECT_EQ(back->height, 23);
    EXPECT_EQ(back->pixels, image->pixels);
}

}  // namespace
