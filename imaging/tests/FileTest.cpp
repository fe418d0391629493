/*
 * Loads and saves pictures through the file functions, working in a scratch folder made for each
 * test. SetUp creates the folder under the system temp path, and TearDown gives the owner full
 * rights on it before deleting it. The tests cover detecting the format from content, named load
 * errors and loading at a requested depth. They also check that failed saves leave the target and
 * folder untouched, that permission errors are reported and that a file's mode survives a save. A
 * last test cancels encodes into memory through an atomic flag, set before the start or from
 * another thread.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "kivo/imaging/File.h"
#include "support/PhotoFixture.h"

namespace fs = std::filesystem;

namespace {

class FileTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel runs and separate tests out of each other's
        // folders.
        Dir = fs::temp_directory_path() /
              ("kivo-file-test-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(Dir);
    }
    void TearDown() override {
        // Full owner rights on the folder let remove_all enter it and delete its contents.
        fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(Dir);
    }
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path Dir;
};

TEST_F(FileTest, FormatComesFromTheContentNotTheName) {
    BitmapHandle photo = kivo::test::MakePhotoFixture(9, 5);
    fs::path misnamed = Dir / "photo.jpg";
    // BMP data under a .jpg name, so the loader must pick the format from the bytes.
    ASSERT_EQ(L_SaveBitmap(misnamed, &photo, FILE_BMP, 24), SUCCESS);
    BitmapHandle loaded;
    FileInfo info;
    ASSERT_EQ(L_LoadBitmap(misnamed, &loaded, 0, 1, nullptr, &info), SUCCESS);
    EXPECT_EQ(info.Format, FILE_BMP);
    EXPECT_EQ(loaded.Width, 9);
    // 27 bytes is the last row's 9 pixels at 3 bytes each.
    EXPECT_EQ(std::memcmp(loaded.Row(4), photo.Row(4), 27), 0);
}

TEST_F(FileTest, LoadErrorsAreNamed) {
    BitmapHandle b;
    EXPECT_EQ(L_LoadBitmap((Dir / "missing.bmp").string(), &b), ERROR_FILE_OPEN);
    std::ofstream(Dir / "text.bmp") << "this is not a picture";
    EXPECT_EQ(L_LoadBitmap((Dir / "text.bmp").string(), &b), ERROR_FILE_FORMAT);
    // A zero-length file counts as a format error, not an open error.
    std::ofstream(Dir / "empty.bmp");
    EXPECT_EQ(L_LoadBitmap((Dir / "empty.bmp").string(), &b), ERROR_FILE_FORMAT);
    // A folder path fails to open, and after all four failures no bitmap was allocated.
    EXPECT_EQ(L_LoadBitmap(Dir.string(), &b), ERROR_FILE_OPEN);
    EXPECT_FALSE(b.Allocated());
}

TEST_F(FileTest, LoadAtARequestedDepth) {
    BitmapHandle photo = kivo::test::MakePhotoFixture(9, 5);
    fs::path path = Dir / "p.bmp";
    ASSERT_EQ(L_SaveBitmap(path, &photo, FILE_BMP, 24), SUCCESS);
    BitmapHandle grey;
    // The 24-bit file is converted to 8 bits on load.
    ASSERT_EQ(L_LoadBitmap(path, &grey, 8), SUCCESS);
    EXPECT_EQ(grey.BitsPerPixel, 8);
}

TEST_F(FileTest, AFailedSaveLeavesTheExistingFileAlone) {
    fs::path target = Dir / "keep.bmp";
    std::ofstream(target) << "precious";
    BitmapHandle photo = kivo::test::MakePhotoFixture(4, 4);
    // A depth the format cannot store, an unknown format and an empty bitmap all fail cleanly.
    EXPECT_EQ(L_SaveBitmap(target, &photo, FILE_BMP, 2), ERROR_INV_BITSPERPIXEL);
    EXPECT_EQ(L_SaveBitmap(target, &photo, 9999, 24), ERROR_INV_FORMAT);
    BitmapHandle empty;
    EXPECT_EQ(L_SaveBitmap(target, &empty, FILE_BMP, 24), ERROR_NO_BITMAP);
    // After all three failures the target still holds its original text.
    EXPECT_EQ(Slurp(target), "precious");
    // Only the target may remain in the folder, so no temporary file was left by the failed saves.
    for (const auto& entry : fs::directory_iterator(Dir))
        EXPECT_EQ(entry.path().filename(), "keep.bmp") << "temporary file left behind";
}

TEST_F(FileTest, SaveIntoAnUnwritableFolderFails) {
    if (::geteuid() == 0) {
        // Root ignores folder permissions; a path through a regular file fails for everyone.
        std::ofstream(Dir / "plain");
        BitmapHandle photo = kivo::test::MakePhotoFixture(4, 4);
        EXPECT_EQ(L_SaveBitmap((Dir / "plain" / "x.bmp").string(), &photo, FILE_BMP, 24),
                  ERROR_PATH_NOT_FOUND);
        return;
    }
    fs::path locked = Dir / "locked";
    fs::create_directories(locked);
    // Read and execute without write: the folder can be listed but no file can be created in it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    BitmapHandle photo = kivo::test::MakePhotoFixture(4, 4);
    EXPECT_EQ(L_SaveBitmap((locked / "x.bmp").string(), &photo, FILE_BMP, 24),
              ERROR_ACCESS_DENIED);
    // Write permission is given back so the folder can be deleted.
    fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(FileTest, SaveReplacesTheTargetAndKeepsItsPermissions) {
    fs::path target = Dir / "p.bmp";
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0640);
    BitmapHandle photo = kivo::test::MakePhotoFixture(4, 4);
    ASSERT_EQ(L_SaveBitmap(target, &photo, FILE_BMP, 24), SUCCESS);
    struct stat st{};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    BitmapHandle loaded;
    // The replaced file loads as a picture.
    EXPECT_EQ(L_LoadBitmap(target, &loaded), SUCCESS);
}

}  // namespace

// A cancel flag stops an encode into memory between batches of rows: set before the start, no
// row is written and the buffer is left as it was; set by another thread while a big picture is
// encoded, the encode ends early with the same status.
TEST(FileMemory, ACancelFlagStopsTheEncode) {
    const BitmapHandle photo = kivo::test::MakePhotoFixtureAtDepth(64, 48, 24, 1);
    std::atomic<bool> cancel{true};
    std::vector<uint8_t> out{1, 2, 3};
    // The flag is already set, so the encode stops before writing anything.
    EXPECT_EQ(L_SaveBitmapMemory(&out, &photo, FILE_JPEG, 24, 30, 0, &cancel), ERROR_USER_ABORT);
    // The buffer keeps its earlier bytes on abort.
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
    cancel = false;
    EXPECT_EQ(L_SaveBitmapMemory(&out, &photo, FILE_JPEG, 24, 30, 0, &cancel), SUCCESS);
    EXPECT_GT(out.size(), 3u);

    BitmapHandle big;
    // A picture of 4000 by 3000 pixels, so the encode is still running when the other thread sets
    // the flag 5 ms later.
    ASSERT_EQ(L_CreateBitmap(&big, 1, 4000, 3000, 24), SUCCESS);
    std::vector<uint8_t> never;
    std::thread stopper([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cancel = true;
    });
    const int status = L_SaveBitmapMemory(&never, &big, FILE_JPEG, 24, 2, 0, &cancel);
    stopper.join();
    EXPECT_EQ(status, ERROR_USER_ABORT);
    // The aborted encode leaves the output buffer empty.
    EXPECT_TRUE(never.empty());
}
