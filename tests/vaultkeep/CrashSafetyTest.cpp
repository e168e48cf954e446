#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>

#include "VaultkeepFixture.h"
#include "engine/SqlitePrefsBackend.h"

namespace vaultkeep::testing {
namespace {

using V = Vaultkeep;
using Clock = std::chrono::steady_clock;

// Every run makes the same kills at the same delays, however fast the machine is.
constexpr int KILLS = 200;
constexpr uint32_t SEED = 20261222;
// A child the parent never kills still ends.
constexpr auto CHILD_LIFETIME = std::chrono::seconds(10);

std::shared_ptr<engine::PrefsStore> OpenSqlite(const std::filesystem::path& file) {
    return std::make_shared<engine::PrefsStore>(std::make_unique<engine::SqlitePrefsBackend>(file));
}

void SleepMicros(long micros) {
    timespec delay{micros / 1000000, (micros % 1000000) * 1000};
    while (::nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

bool WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

struct Round {
    bool reported = false;
    int64_t lastSaved = 0;
};

// Forks a child that runs `step(n)` for n = first, first + 1, ... and reports each n whose
// step returned; kills it `delayMicros` after its first report and reads what it reported.
// `openChild` runs in the child before the loop.
Round KillDuringLoop(int64_t first, long delayMicros, const std::function<void()>& openChild,
                     const std::function<void(int64_t)>& step) {
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (pid == 0) {
        ::close(fds[0]);
        try {
            openChild();
            const auto end = Clock::now() + CHILD_LIFETIME;
            for (int64_t n = first; Clock::now() < end; ++n) {
                step(n);
                if (!WriteAll(fds[1], &n, sizeof n))
                    ::_exit(3);
            }
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    ::close(fds[1]);

    Round round;
    int64_t n = 0;
    // Reports are 8 bytes, below the pipe's atomic write size: each read gets a whole one.
    auto readOne = [&] {
        ssize_t got;
        do
            got = ::read(fds[0], &n, sizeof n);
        while (got < 0 && errno == EINTR);
        return got == static_cast<ssize_t>(sizeof n);
    };
    if (readOne()) {
        round.reported = true;
        round.lastSaved = n;
        SleepMicros(delayMicros);
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    while (readOne())
        round.lastSaved = n;
    ::close(fds[0]);
    if (!round.reported)
        ADD_FAILURE() << "the child reported no save; exit status " << status;
    return round;
}

class CrashSafetyTest : public VaultkeepTest {
  protected:
    // The parent holds no SQLite connection across a fork.
    static void DropStore() {
        engine::PlatformPrefs::Install(
            std::make_shared<engine::PrefsStore>(std::make_unique<engine::MemoryPrefsBackend>()));
    }
    int Warnings() const { return log.Count("<Hack_Error>: Registry was modified!"); }
};

// Money leads the bank and a long row follows it, so the image spans two chunk records that
// both change at every save: a flush that is not one commit shows as a mixed image.
TEST_F(CrashSafetyTest, KilledSaveLeavesTheLastReturnedSaveOrTheOneInFlight) {
    const auto file = dataDir / "prefs.sqlite3";
    engine::PlatformPrefs::Install(OpenSqlite(file));
    V::SetFloat("Money", 0);
    V::SetString("pad", std::string(15000, 'p'));
    V::Save();
    DropStore();

    std::mt19937 random(SEED);
    std::uniform_int_distribution<long> delay(0, 20000);
    int64_t next = 1;
    for (int kill = 0; kill < KILLS; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const Round round = KillDuringLoop(
            next, delay(random),
            [&] {
                engine::PlatformPrefs::Install(OpenSqlite(file));
                V::Configure(TEST_KEYS);
            },
            [](int64_t n) {
                V::SetFloat("Money", static_cast<float>(n));
                V::Save();
            });
        ASSERT_TRUE(round.reported);

        engine::PlatformPrefs::Install(OpenSqlite(file));
        V::Configure(TEST_KEYS);
        const float money = V::GetFloat("Money", -1);
        ASSERT_EQ(Warnings(), 0);
        ASSERT_GE(money, static_cast<float>(round.lastSaved));
        ASSERT_LE(money, static_cast<float>(round.lastSaved + 1));
        ASSERT_EQ(V::GetString("pad").size(), 15000u);
        next = static_cast<int64_t>(money) + 1;
        DropStore();
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(CrashSafetyTest, KilledExportLeavesAnImportableFileOrBackup) {
    std::mt19937 random(SEED);
    std::uniform_int_distribution<long> delay(0, 20000);
    int64_t next = 1;
    for (int kill = 0; kill < KILLS; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const Round round = KillDuringLoop(
            next, delay(random), [] { V::Configure(TEST_KEYS); },
            [](int64_t n) {
                V::SetFloat("Money", static_cast<float>(n));
                V::ExportFile("slot.sav", {"Money"}, true);
            });
        ASSERT_TRUE(round.reported);

        // The file is replaced whole, so it imports alone; the backup is the second line.
        V::Configure(TEST_KEYS);
        ASSERT_EQ(V::ImportFile("slot.sav", false), ImportResult::Loaded);
        V::Configure(TEST_KEYS);
        ASSERT_EQ(V::ImportFile("slot.sav", true), ImportResult::Loaded);
        const float money = V::GetFloat("Money", -1);
        ASSERT_GE(money, static_cast<float>(round.lastSaved));
        ASSERT_LE(money, static_cast<float>(round.lastSaved + 1));
        next = static_cast<int64_t>(money) + 1;
    }
    EXPECT_TRUE(log.Lines().empty());

    // Kills between a temporary file and its rename leave the temporary behind; the next
    // export of the same file clears them.
    V::ExportFile("slot.sav", {"Money"}, true);
    std::vector<std::string> leftovers;
    for (auto& entry : std::filesystem::directory_iterator(dataDir / "Saves"))
        if (entry.path().filename().string().front() == '.')
            leftovers.push_back(entry.path().filename().string());
    EXPECT_TRUE(leftovers.empty())
        << leftovers.size() << " temporaries left, e.g. " << leftovers.front();
}

}  // namespace
}  // namespace vaultkeep::testing
