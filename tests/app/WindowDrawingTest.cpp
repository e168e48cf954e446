// The desktop window's pictures and fonts, checked without a display.
#ifdef MINTPRESS_WINDOW

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "WindowTestSupport.h"
#include "app/ProgramRun.h"
#include "app/window/FontLocator.h"
#include "app/window/PngWriter.h"
#include "app/window/WindowError.h"

// ------------------------------------------------------------------ pictures

TEST(WindowPngTest, AScreenLikePictureIsCompressedAndOtherToolsReadIt) {
    // Flat panels with a few edges, as the window shows: far smaller than its raw pixels.
    const int width = 540, height = 960;
    // Rows are packed without padding: 540 pixels of 3 bytes give a pitch of 1620, and 960 such
    // rows give 1,555,200 bytes.
    const size_t pitch = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> pixels(pitch * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[y * pitch + x * 3];
            // Below row 800 each 180-pixel column has 11 pixels of background and then 169 of
            // panel, so rows are made of long equal runs. The green value y / 8 ends at 119 on row
            // 959 and so fits a byte.
            const bool panel = y > 800 && x % 180 > 10;
            p[0] = panel ? 40 : 120;
            p[1] = panel ? 160 : static_cast<uint8_t>(y / 8);
            p[2] = panel ? 90 : 200;
        }
    const auto file = windowtest::FreshFolder("png-size") / "screen.png";
    // WriteFile hands back an error text on failure and nothing on success, so a false result
    // means the file was written.
    ASSERT_FALSE(app::PngWriter::WriteFile(file, width, height, pixels.data(), pitch));
    // A twentieth of the raw size is 77,760 bytes, which uncompressed rows could not meet.
    EXPECT_LT(std::filesystem::file_size(file), pixels.size() / 20);
    auto pic = windowtest::ReadPng(file);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->rgb, pixels);
    // A second decoder reads the file where identify is installed; elsewhere this step is skipped.
    // Error output is merged into the text, so a warning breaks the exact comparison too.
    if (std::filesystem::exists("/usr/bin/identify")) {
        const auto seen =
            testrun::RunShell("/usr/bin/identify -format '%m %w %h' " + file.string() + " 2>&1");
        EXPECT_EQ(seen.text, "PNG 540 960");
    }
}

TEST(WindowPngTest, NothingIsEncodedFromAnEmptyOrShortPicture) {
    const uint8_t pixel[3] = {1, 2, 3};
    EXPECT_TRUE(app::PngWriter::Encode(0, 1, pixel, 3).empty());
    // Two pixels need 6 bytes while the pitch gives 3, and the array holds no more, so Encode has
    // to refuse before it reads the row.
    EXPECT_TRUE(app::PngWriter::Encode(2, 1, pixel, 3).empty()) << "a pitch shorter than a row";
    EXPECT_TRUE(app::PngWriter::Encode(1, 1, nullptr, 3).empty());
}

TEST(WindowPngTest, PicturesReadBackPixelForPixel) {
    struct Case {
        int width, height, padding;
    };
    // Padding checks that the pitch is honoured.
    for (const Case c : {Case{1, 1, 0}, Case{3, 2, 5}, Case{200, 150, 0}}) {
        // Width 3 with padding 5 gives a pitch of 14. A writer that took the rows as packed would
        // start row 1 at byte 9, inside the 0xEE filling, and the comparison would fail.
        const size_t pitch = static_cast<size_t>(c.width) * 3 + c.padding;
        std::vector<uint8_t> pixels(pitch * c.height, 0xEE);
        // Neighbouring bytes differ by 7 and neighbouring rows by 13, wrapped to a byte, so a
        // shifted row changes the values: byte 2 of row 1 is 14 + 13 = 27.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width * 3; ++x)
                pixels[y * pitch + x] = static_cast<uint8_t>(x * 7 + y * 13);
        const auto file = windowtest::FreshFolder("png") / "picture.png";
        ASSERT_FALSE(app::PngWriter::WriteFile(file, c.width, c.height, pixels.data(), pitch));
        auto pic = windowtest::ReadPng(file);
        ASSERT_TRUE(pic) << c.width << "x" << c.height;
        ASSERT_EQ(pic->width, c.width);
        ASSERT_EQ(pic->height, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                auto p = pic->At(x, y);
                ASSERT_EQ(p.r, pixels[y * pitch + x * 3]);
                ASSERT_EQ(p.b, pixels[y * pitch + x * 3 + 2]);
            }
    }
}

TEST(WindowPngTest, AnUnwritableFileIsAnErrorAndLeavesNothingBehind) {
    const auto dir = windowtest::FreshFolder("png-error");
    // A regular file stands where the target's folder would have to be, so the write fails
    // whatever rights the user has.
    std::ofstream(dir / "taken") << "a file, not a folder";
    const uint8_t pixel[3] = {1, 2, 3};
    auto error = app::PngWriter::WriteFile(dir / "taken" / "shot.png", 1, 1, pixel, 3);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("shot.png"), std::string::npos) << *error;
    // The one entry is `taken` itself; a partial picture left beside it would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST(WindowFontTest, TheSettingWinsThenTheEnvironmentThenTheSystemFonts) {
    const auto dir = windowtest::FreshFolder("fonts");
    // The contents are not a real font, so Find has to choose by path without parsing the file.
    for (const char* f : {"mine.ttf", "env.ttf"})
        std::ofstream(dir / f) << "font";
    std::filesystem::create_directories(dir / "both");
    std::ofstream(dir / "both" / "DejaVuSans.ttf") << "font";
    std::ofstream(dir / "both" / "DejaVuSans-Bold.ttf") << "font";
    std::filesystem::create_directories(dir / "regular-only");
    std::ofstream(dir / "regular-only" / "DejaVuSans.ttf") << "font";
    // `empty` is not created, so the search has to pass over a missing folder and go on to the
    // next.
    const std::vector<std::filesystem::path> both{dir / "empty", dir / "both"};

    auto f = app::FontLocator::Find(dir / "mine.ttf", (dir / "env.ttf").c_str(), both);
    EXPECT_EQ(f.regular, dir / "mine.ttf");
    // One named file serves as both faces; the bold font in `both` is not mixed in.
    EXPECT_EQ(f.bold, dir / "mine.ttf");
    f = app::FontLocator::Find({}, (dir / "env.ttf").c_str(), both);
    EXPECT_EQ(f.regular, dir / "env.ttf");
    // An empty environment value counts as unset, so the search goes on to the folders.
    f = app::FontLocator::Find({}, "", both);
    EXPECT_EQ(f.regular, dir / "both" / "DejaVuSans.ttf");
    EXPECT_EQ(f.bold, dir / "both" / "DejaVuSans-Bold.ttf");
    // Without a bold file the regular one stands in, so bold is not left empty.
    f = app::FontLocator::Find({}, nullptr, {dir / "regular-only"});
    EXPECT_EQ(f.bold, dir / "regular-only" / "DejaVuSans.ttf");
}

TEST(WindowFontTest, AMissingFontIsAnErrorThatSaysWhatToDo) {
    const auto dir = windowtest::FreshFolder("no-fonts");
    struct Case {
        std::filesystem::path setting;
        const char* environment;
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {dir / "gone.ttf", nullptr, {"--font", "gone.ttf"}},
        {{}, "/nowhere/env.ttf", {"MINTPRESS_FONT", "/nowhere/env.ttf"}},
        {dir, nullptr, {"--font", "not a readable font file"}},  // a folder is no font
        {{}, nullptr, {"DejaVuSans.ttf", "fonts-dejavu-core", "--font"}},
    };
    for (const auto& c : cases) {
        try {
            // A path that was named but cannot be used must fail with its own message instead of
            // falling through to the folder search.
            app::FontLocator::Find(c.setting, c.environment, {dir});
            ADD_FAILURE() << "no error for " << c.setting;
        } catch (const app::WindowError& e) {
            for (auto& m : c.mentions)
                EXPECT_NE(std::string(e.what()).find(m), std::string::npos) << e.what();
        }
    }
}

#endif  // MINTPRESS_WINDOW
