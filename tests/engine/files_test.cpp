// What lies at a path the game reads or appends to: only nothing or a regular
// file is opened; a folder, a FIFO or a device is refused at once, without
// blocking, throwing or reading for ever. Then the engine's loaders, which read
// through it.
#include "engine/Files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "engine/render/Material.h"
#include "engine/ui/Font.h"
#include "support/fifo_guard.h"
#include "support/scratch_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(dir_.empty()) << "no scratch folder"; }
    testsupport::ScratchDir scratch_{"files-test"};
    const fs::path dir_ = scratch_.path();
};

struct PathCase {
    const char* what;
    std::function<void(const fs::path&)> make;  // puts the thing at the path
    files::Status read;                         // what Read says
    files::Status append;                       // what AppendFile::Open says
    const char* reason;                         // part of the reason, when refused
    const char* bytes;                          // what Read gives when Ok
};

const PathCase kPathCases[] = {
    {"nothing", [](const fs::path&) {}, files::Status::Absent, files::Status::Ok, "", ""},
    {"a regular file", [](const fs::path& p) { std::ofstream(p) << "abc"; }, files::Status::Ok,
     files::Status::Ok, "", "abc"},
    {"an empty file", [](const fs::path& p) { std::ofstream{p}; }, files::Status::Ok, files::Status::Ok, "",
     ""},
    {"a link to a regular file",
     [](const fs::path& p) {
         std::ofstream(p.string() + ".target") << "abc";
         fs::create_symlink(p.string() + ".target", p);
     },
     files::Status::Ok, files::Status::Ok, "", "abc"},
    {"a folder", [](const fs::path& p) { fs::create_directory(p); }, files::Status::NotRegular,
     files::Status::NotRegular, "a folder", ""},
    {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
     files::Status::NotRegular, files::Status::NotRegular, "a device", ""},
};

TEST_F(FilesTest, OnlyNothingOrARegularFileIsOpened) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.what);
        const fs::path read = dir_ / (std::string("read-") + c.what);
        const fs::path append = dir_ / (std::string("append-") + c.what);
        c.make(read);
        c.make(append);
        files::ReadResult r = files::Read(read.string());
        EXPECT_EQ(r.status, c.read) << r.reason;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
        EXPECT_EQ(r.bytes, c.bytes);
        files::Status status;
        std::string reason;
        auto out = files::AppendFile::Open(append.string(), status, reason);
        EXPECT_EQ(status, c.append) << reason;
        EXPECT_EQ(out != nullptr, c.append == files::Status::Ok);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        if (out) {
            ASSERT_TRUE(out->Write("line\n"));
            out.reset();
            EXPECT_EQ(files::Read(append.string()).bytes, std::string(c.bytes) + "line\n");
        }
    }
}

// Both ends of a FIFO: opening either would wait for the other side for ever.
TEST_F(FilesTest, AFifoIsRefusedWithoutWaitingForTheOtherEnd) {
    const std::string path = (dir_ / "fifo").string();
    testsupport::FifoGuard fifo(path);
    ASSERT_TRUE(fifo.made());
    files::ReadResult r = files::Read(path);
    files::Status status;
    std::string reason;
    auto out = files::AppendFile::Open(path, status, reason);
    ASSERT_FALSE(fifo.released()) << "a FIFO's open waited until the guard opened its other end";
    EXPECT_EQ(r.status, files::Status::NotRegular);
    EXPECT_EQ(r.reason, "a FIFO, not a regular file");
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(status, files::Status::NotRegular);
    EXPECT_EQ(reason, "a FIFO, not a regular file");
}

TEST_F(FilesTest, AnAppendedLineLandsWholeAfterWhatIsThere) {
    const std::string path = (dir_ / "log.jsonl").string();
    files::Status status;
    std::string reason;
    for (const char* line : {"{\"a\":1}\n", "{\"b\":2}\n"}) {
        auto out = files::AppendFile::Open(path, status, reason);
        ASSERT_NE(out, nullptr) << reason;
        EXPECT_TRUE(out->Write(line));
    }
    EXPECT_EQ(files::Read(path).bytes, "{\"a\":1}\n{\"b\":2}\n");
}

// The readers built on Read: a loader's reader says why it has no bytes in its own words;
// a file the game can do without is quiet when absent and warns once when refused.
TEST_F(FilesTest, ReadersSayWhyOrStayQuietAsTheirFileDeserves) {
    std::vector<std::string> warnings;
    const int token = Debug::AddLogHandler([&](const std::string& msg, const std::string&, LogType type) {
        if (type == LogType::Warning) warnings.push_back(msg);
    });
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* bytes;    // what both give, or null for nothing
        const char* error;    // ReadAll's error with the lead "why: "
        const char* warning;  // ReadOptional's one warning, or "" for none
    } cases[] = {
        {"nothing", [](const fs::path&) {}, nullptr, "why: No such file or directory", ""},
        {"a file", [](const fs::path& p) { std::ofstream(p) << "{}"; }, "{}", "", ""},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, nullptr, "why: a folder, not a file",
         ": a folder, not a file; the game goes on without them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        const fs::path path = dir_ / c.what;
        c.make(path);
        const std::optional<std::string> want = c.bytes ? std::optional<std::string>(c.bytes) : std::nullopt;
        std::string error;
        EXPECT_EQ(files::ReadAll(path.string(), error, "why: "), want);
        EXPECT_EQ(error, c.error);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(files::ReadOptional(path.string(), "Test settings"), want);
        if (*c.warning) {
            ASSERT_EQ(warnings.size(), 1u) << "one warning for two reads";
            EXPECT_EQ(warnings[0], "Test settings: " + path.string() + c.warning);
        } else {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        }
    }
    warnings.clear();
    EXPECT_FALSE(files::ReadOptional("", "Test settings"));
    EXPECT_TRUE(warnings.empty());
    Debug::RemoveLogHandler(token);
}

// The engine's file loaders (pictures, materials, sounds, fonts) on a FIFO or
// a folder: each fails at once with an error saying what lies there.
TEST_F(FilesTest, TheEngineLoadersRefuseAFifoOrAFolderAtOnce) {
    struct Loader {
        const char* what;
        std::function<bool(const std::string& path, std::string& error)> load;
    } loaders[] = {
        {"picture", [](const std::string& p, std::string& e) { return Texture::LoadFile(p, e) != nullptr; }},
        {"material",
         [](const std::string& p, std::string& e) { return Material::LoadFile(p, e) != nullptr; }},
        {"sound", [](const std::string& p, std::string& e) { return AudioClip::FromFile(p, e) != nullptr; }},
        {"font", [](const std::string& p, std::string& e) { return Font::FromFile(p, 0, e) != nullptr; }},
    };
    for (const Loader& l : loaders) {
        SCOPED_TRACE(l.what);
        const std::string folder = (dir_ / (std::string(l.what) + "-folder")).string();
        fs::create_directory(folder);
        std::string error;
        EXPECT_FALSE(l.load(folder, error));
        EXPECT_NE(error.find("a folder"), std::string::npos) << error;

        const std::string pipe = (dir_ / (std::string(l.what) + "-fifo")).string();
        testsupport::FifoGuard fifo(pipe);
        ASSERT_TRUE(fifo.made());
        error.clear();
        EXPECT_FALSE(l.load(pipe, error));
        EXPECT_FALSE(fifo.released()) << "the load waited on the FIFO until the guard opened its other end";
        EXPECT_NE(error.find("a FIFO"), std::string::npos) << error;
    }
}

}  // namespace
