#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/DurableFolder.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlatformPrefs.h"
#include "engine/World.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

// Durable storage that writes down each commit (with the names it carried) and each sync.
class JournalBackend : public PrefsBackend {
  public:
    explicit JournalBackend(std::vector<std::string>& journal, std::mutex& mutex)
        : journal(journal), mutex(mutex) {}
    std::map<std::u16string, PrefValue> LoadAll() override { return {}; }
    void Commit(bool, const std::vector<PrefChange>& changes) override {
        std::string entry = "commit";
        for (auto& change : changes)
            entry += " " + std::string(change.name.begin(), change.name.end());
        std::lock_guard lock(mutex);
        journal.push_back(entry);
    }
    bool HasDurableStorage() const override { return true; }
    void MakeDurable() override {
        std::lock_guard lock(mutex);
        if (failSyncs)
            throw std::runtime_error("disk gone");
        journal.push_back("sync");
    }
    bool failSyncs = false;

  private:
    std::vector<std::string>& journal;
    std::mutex& mutex;
};

class PrefsDurabilityTest : public ::testing::Test {
  protected:
    // A store whose timer never fires during a test unless it is given a short delay.
    std::shared_ptr<PrefsStore> Install(std::chrono::milliseconds delay = 1h) {
        auto store =
            std::make_shared<PrefsStore>(std::make_unique<JournalBackend>(journal, mutex), delay);
        PlatformPrefs::Install(store);
        return store;
    }
    std::vector<std::string> Journal() {
        std::lock_guard lock(mutex);
        return journal;
    }
    void TearDown() override { PlatformPrefs::Install(nullptr); }

    std::vector<std::string> journal;
    std::mutex mutex;
};

// Saves twice per frame through the store's frame-end flush.
class TwoSavesPerFrame : public Component {
  public:
    void Update() override {
        if (!saving)
            return;
        PlatformPrefs::SetInt(u"a", ++count);
        PlatformPrefs::SaveByFrameEnd();
        PlatformPrefs::SetInt(u"b", count);
        PlatformPrefs::SaveByFrameEnd();
    }
    int count = 0;
    bool saving = true;
};

}  // namespace

TEST_F(PrefsDurabilityTest, AFramesSavesReachStorageInOneCommitAtItsEnd) {
    auto store = Install();
    World world;
    GameObject::Create("saver")->AddComponent<TwoSavesPerFrame>();
    world.Step(0.1);
    world.Step(0.1);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"commit a b", "commit a b"}));
    EXPECT_EQ(store->counters().flushes, 4u);
    EXPECT_EQ(store->counters().commits, 2u);

    // Outside a frame, and for an explicit flush, a save commits at once.
    PlatformPrefs::SetInt(u"c", 1);
    PlatformPrefs::SaveByFrameEnd();
    EXPECT_EQ(Journal().back(), "commit c");
    store->BeginFrame();
    PlatformPrefs::SetInt(u"d", 1);
    PlatformPrefs::Save();
    EXPECT_EQ(Journal().back(), "commit d");
    store->EndFrame();
    EXPECT_EQ(Journal().size(), 4u);
}

TEST_F(PrefsDurabilityTest, PauseQuitAndSceneChangeMakeEverySaveDurableAtOnce) {
    struct Case {
        const char* name;
        void (*trigger)(World&);
    };
    const Case cases[] = {
        {"pause", [](World& w) { w.SetApplicationPaused(true); }},
        {"quit", [](World& w) { w.Quit(); }},
        {"scene change",
         [](World& w) {
             w.scenes().LoadSceneAsync(1);
             w.Step(0.1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        Install();
        World world;
        world.scenes().AddScene(
            "first", [](World& w) { w.CreateObject("saver")->AddComponent<TwoSavesPerFrame>(); });
        world.scenes().AddScene("second", [](World&) {});
        world.scenes().LoadScene(0);
        world.Step(0.1);
        ASSERT_EQ(Journal(), (std::vector<std::string>{"commit a b"}));
        c.trigger(world);
        const auto after = Journal();
        ASSERT_GE(after.size(), 2u);
        EXPECT_EQ(after.back(), "sync");
        EXPECT_EQ(after[after.size() - 2].rfind("commit", 0), 0u);
    }
}

TEST_F(PrefsDurabilityTest, ACommitWithNoLaterOneIsSyncedByTheTimer) {
    if (!TARGET_HAS_THREADS) {
        GTEST_SKIP() << "no threads on this target: the polled timer is tested below";
    }
    auto store = Install(20ms);
    for (int i = 0; i < 5; ++i) {
        store->SetInt(u"a", i);
        store->Save();
    }
    // The timer runs on its own thread; give it far more than its delay.
    for (int waited = 0; waited < 500 && Journal().back() != "sync"; ++waited)
        std::this_thread::sleep_for(10ms);
    const auto after = Journal();
    EXPECT_EQ(after.back(), "sync");
    EXPECT_EQ(std::count(after.begin(), after.end(), "commit a"), 5);
    EXPECT_GE(store->counters().syncs, 1u);
}

namespace {
// Busy: a target without threads may have no sleep that lets the clock run.
void WaitFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
    }
}
}  // namespace

// Without a thread (the default where the target has none), the frame loop's end of frame and
// the next commit run the sync that fell due.
TEST_F(PrefsDurabilityTest, APolledTimerSyncsAtTheFirstFrameEndOrCommitAfterItIsDue) {
    const auto delay = 300ms;  // far more than the steps of a frame take, even on a busy machine
    auto store = std::make_shared<PrefsStore>(std::make_unique<JournalBackend>(journal, mutex),
                                              delay, CommitDurability::Timer::Polled);
    PlatformPrefs::Install(store);
    World world;
    const auto saver = GameObject::Create("saver")->AddComponent<TwoSavesPerFrame>();
    saver->saving = false;

    store->SetInt(u"a", 1);
    store->Save();
    world.Step(0.1);  // a frame with no saves, before the sync is due
    EXPECT_EQ(Journal(), (std::vector<std::string>{"commit a"}));
    WaitFor(delay + 20ms);
    EXPECT_EQ(Journal().back(), "commit a");  // nothing runs between frames
    world.Step(0.1);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"commit a", "sync"}));
    world.Step(0.1);
    EXPECT_EQ(store->counters().syncs, 1u);  // nothing left to sync

    // A commit past the due time of an earlier one is synced with it at once.
    store->SetInt(u"b", 1);
    store->Save();
    WaitFor(delay + 20ms);
    store->SetInt(u"c", 1);
    store->Save();
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"commit a", "sync", "commit b", "commit c", "sync"}));

    // The frames' own commits arm and meet the timer the same way.
    saver->saving = true;
    saver->count = 10;  // values a and b do not hold yet
    world.Step(0.1);
    saver->saving = false;
    WaitFor(delay + 20ms);
    world.Step(0.1);
    const auto after = Journal();
    EXPECT_EQ(std::vector<std::string>(after.end() - 2, after.end()),
              (std::vector<std::string>{"commit a b", "sync"}));
    EXPECT_EQ(store->counters().syncs, 3u);
}

TEST_F(PrefsDurabilityTest, AStoreThatGoesSyncsWhatIsLeft) {
    {
        auto store = Install();
        store->SetInt(u"a", 1);
        store->Save();
        PlatformPrefs::Install(nullptr);
    }
    EXPECT_EQ(Journal(), (std::vector<std::string>{"commit a", "sync"}));
}

// The timer's thread never writes the log: its failure is told at the next commit.
TEST_F(PrefsDurabilityTest, AFailedSyncIsReportedOnTheStoresOwnThread) {
    if (!TARGET_HAS_THREADS) {
        GTEST_SKIP() << "no timer thread on this target";
    }
    auto backend = std::make_unique<JournalBackend>(journal, mutex);
    backend->failSyncs = true;
    auto store = std::make_shared<PrefsStore>(std::move(backend), 1ms);
    std::vector<std::string> errors;
    const auto sink = Log::AddSink([&](LogLevel level, const std::string& text) {
        if (level == LogLevel::Error)
            errors.push_back(text);
    });
    store->SetInt(u"a", 1);
    store->Save();
    for (int waited = 0; waited < 5000 && store->counters().syncs == 0; ++waited)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(store->counters().syncs, 1u);
    EXPECT_TRUE(errors.empty());
    store->SetInt(u"a", 2);
    store->Save();
    store->MakeDurable();
    const std::vector<std::string> expected(
        2, "preference store: could not sync the saves to storage: disk gone");
    EXPECT_EQ(errors, expected);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"commit a", "commit a"}));
}

TEST(DurableFolderTest, CreatesMissingFoldersAndRefusesAFileInTheWay) {
    const auto root = std::filesystem::temp_directory_path() /
                      ("mintpress-durable-folder-" +
                       std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(root);
    std::error_code ec;
    CreateFoldersDurably(root / "a" / "b/", ec);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_TRUE(std::filesystem::is_directory(root / "a" / "b"));
    CreateFoldersDurably(root / "a", ec);  // already there
    EXPECT_FALSE(ec) << ec.message();
    std::ofstream(root / "file") << "x";
    CreateFoldersDurably(root / "file" / "c", ec);
    EXPECT_TRUE(ec);
    std::filesystem::remove_all(root);
}
