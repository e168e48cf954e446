/*
 * Plays the real game in fixed time steps with a bot at the controls and turns the run into one
 * row per minute and a closing summary. The constructor settles where saves go; Run then builds
 * the game and, frame by frame, sets the ad weather, steps the game, lets the bot act, checks
 * milestones and takes samples. In session play it also closes the game and opens it again on the
 * same folder. Each GameApp has a clock of its own, so Run carries the play time of earlier
 * sessions and adds it wherever a time for the whole run is needed.
 */
#include "app/sim/Simulator.h"

#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "engine/Log.h"
#include "game/bank/Bank.h"
#include "game/level/LevelManager.h"
#include "game/printer/PrintersManager.h"
#include "sdk/attribution/LtvCollector.h"

namespace app {

namespace {

// Counts error lines instead of printing them: a long run would drown the terminal.
class QuietLog {
  public:
    // The callback holds `this`, so the object must stay where it was built for as long as the
    // sink is subscribed; Run keeps it as a plain local.
    QuietLog() {
        sink = engine::Log::AddSink(
            [this](engine::LogLevel level, const std::string&) {
                if (level == engine::LogLevel::Error)
                    ++errors;
            },
            engine::LogLevel::Error);
    }
    int errors = 0;

  private:
    engine::Subscription sink;
};

// mkdtemp creates the folder and writes its unique name over the X's in place, so `pattern` holds
// the real path afterwards. Runs side by side therefore never share a folder.
std::filesystem::path MakeTempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mintpress-sim-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw ConfigError("cannot create a temporary data folder");
    return pattern;
}

// Seconds of play between two draws, so the network changes its mind at most twice a minute.
constexpr double FILL_PERIOD = 30;

// Outages of the ad network: for every period of play the network fills or not, by chance.
class FillWeather {
  public:
    // The bot is seeded with the plain seed. Mixing in a constant starts this generator from
    // another state, while the same seed still gives the same weather.
    FillWeather(double rate, unsigned seed) : rate(rate), random(seed ^ 0x9e3779b9u) {}

    // At a rate of 1 or more the device is never touched. Otherwise the first frame at or after
    // `nextDraw` draws once and the result holds until the next draw. `now` is play time over the
    // whole run, and `rate` must not be negative.
    void Apply(GameApp& app, double now) {
        if (rate >= 1 || now < nextDraw)
            return;
        nextDraw = now + FILL_PERIOD;
        std::bernoulli_distribution fills(rate);
        app.simulated().device.SetAdsFill(fills(random));
    }
    // A restarted game has a device of its own; it gets the current weather at once.
    void NewSession() { nextDraw = 0; }

  private:
    double rate;
    std::mt19937 random;
    double nextDraw = 0;
};

// The carriage return redraws the same line. `fraction` must stay within 0 and 1, since the dots
// take what the hashes leave: 0.5 gives 20 of each. Truncation absorbs the sliver by which the
// last frame may pass the end.
void DrawProgress(std::ostream& out, double fraction, double wall) {
    const int width = 40;
    const int filled = static_cast<int>(fraction * width);
    out << "\r[" << std::string(filled, '#') << std::string(width - filled, '.') << "] "
        << fmt::format("{:3.0f}% {:.0f}s", fraction * 100, wall) << std::flush;
}

}  // namespace

// A run of no length gives 0 instead of a division by zero. 600 coins in 1800 s are 20 per minute.
double SimSummary::EarnedPerMinute() const {
    return simulatedSeconds > 0 ? earnedTotal / (simulatedSeconds / 60) : 0;
}
// Scaled up from runs shorter than an hour: 6 ads in 1800 s count as 12 per hour.
double SimSummary::RewardedPerHour() const {
    return simulatedSeconds > 0 ? rewardedAds / (simulatedSeconds / 3600) : 0;
}
double SimSummary::InterstitialPerHour() const {
    return simulatedSeconds > 0 ? interstitialAds / (simulatedSeconds / 3600) : 0;
}

// The parameter is named apart from the member so that the body reads `options`, which holds the
// values, and not the moved-from argument.
Simulator::Simulator(SimOptions opts) : options(std::move(opts)) {
    // Where the run keeps its saves. The session player restarts the game between
    // sessions, so its store must outlive each GameApp: it always gets a folder on disk.
    if (options.app.dataDir.empty()) {
        // Nothing of a throwaway run needs to outlive it: the saves stay in memory (every
        // save still runs in full), and the folder only takes the services' outbox.
        tempData = MakeTempFolder();
        // `tempData` is set only here, and the destructor removes only what it names, so a folder
        // the caller gave is left in place.
        options.app.dataDir = tempData;
        // The same test as `sessions` in Run, and the two must agree: a segment without a session
        // length plays one unbroken game, so its saves can stay in memory.
        const bool inSessions =
            options.bot == BotKind::Session || (options.player && options.player->sessionMinutes);
        if (!inSessions)
            options.platform = WithPrefsInMemory(std::move(options.platform));
    }
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
Simulator::~Simulator() {
    std::error_code ec;
    if (!tempData.empty())
        std::filesystem::remove_all(tempData, ec);
}

// Objects the current scene lacks leave their fields at the defaults. The minute comes from the
// clock of the current GameApp, so Run replaces it with the minute of the whole run.
TimelineRow Simulator::Sample(GameApp& app, double earned) const {
    TimelineRow row;
    engine::World& world = app.world();
    row.minute = world.time().realtimeSinceStartup / 60.0;
    row.earnedPerMinute = earned;
    if (auto* bank = world.FindFirstObjectByType<game::Bank>()) {
        row.money = bank->money;
        row.incomeFactor = bank->income;
    }
    if (auto* printers = world.FindFirstObjectByType<game::PrintersManager>())
        row.printers = printers->printersCount;
    if (auto* level = world.FindFirstObjectByType<game::LevelManager>())
        row.level = level->CurrentLevel();
    if (auto* ltv = Brevalt::SDK::LtvCollector::Instance) {
        row.rewardedAds = ltv->GetTotalRewardedAdsViewed();
        row.interstitialAds = ltv->GetTotalInterstitialAdsViewed();
        row.adsWatched = row.rewardedAds + row.interstitialAds;
        row.revenue = ltv->GetTotalRevenue();
    }
    return row;
}

// The simulated time here is that of the current GameApp alone; Run corrects it for earlier
// sessions. Must be called before the game is shut down, as it reads live scene objects.
SimSummary Simulator::Summarise(GameApp& app) const {
    SimSummary s;
    engine::World& world = app.world();
    s.simulatedSeconds = world.time().realtimeSinceStartup;
    if (auto* bank = world.FindFirstObjectByType<game::Bank>()) {
        s.money = bank->money;
        s.moneyText = game::Bank::FormatMoney(bank->money);
        s.incomeFactor = bank->income;
    }
    if (auto* printers = world.FindFirstObjectByType<game::PrintersManager>()) {
        s.printers = printers->printersCount;
        for (int i = 0; i < static_cast<int>(printers->printers.size()); ++i)
            if (printers->IsActive(i))
                s.denominations.push_back(printers->GetVal(i));
    }
    if (auto* level = world.FindFirstObjectByType<game::LevelManager>())
        s.level = level->CurrentLevel();
    if (auto* ltv = Brevalt::SDK::LtvCollector::Instance) {
        s.rewardedAds = ltv->GetTotalRewardedAdsViewed();
        s.interstitialAds = ltv->GetTotalInterstitialAdsViewed();
        s.revenue = ltv->GetTotalRevenue();
    }
    return s;
}

SimSummary Simulator::Run(std::ostream* progress) {
    // Declared before the game and so destroyed after it: the sink is in place from the building
    // of the first GameApp to the end of the last.
    QuietLog quiet;
    auto app = std::make_unique<GameApp>(options.app, options.platform);
    SimBot bot =
        options.player ? SimBot(*options.player, options.seed) : SimBot(options.bot, options.seed);
    MilestoneTracker milestones(options.milestones);
    SceneObjects scene;
    FillWeather fill(options.fillRate, options.seed);
    // Game time advances by this fixed step whatever the machine's speed, so `fps` must be
    // positive.
    const double dt = 1.0 / options.fps;
    const double total = options.minutes * 60.0;
    const Segment* player = options.player ? &*options.player : nullptr;
    const bool sessions =
        options.bot == BotKind::Session || (player && player->sessionMinutes.has_value());
    // Without a segment's player there is no calendar, and infinity switches off every test
    // against it.
    const double calendarEnd = player ? options.days * 86400 : INFINITY;
    const auto started = std::chrono::steady_clock::now();
    auto wall = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    // Session length in seconds, or 0 when the run isn't split. A segment's draw is raised to at
    // least 30 s: 0.2 minutes would be 12 s and becomes 30. The draws come from the bot, so their
    // place among its other draws is part of what a seed reproduces.
    auto drawSession = [&] {
        if (!sessions)
            return 0.0;
        if (player)
            return std::max(30.0, bot.Draw(*player->sessionMinutes) * 60);
        return bot.DrawSessionLength(options.sessionMinutes * 60);
    };

    if (options.prepare)
        options.prepare(*app);
    app->Start();
    rows.clear();
    // `lastMoney` starts at 0, so coins the game opens with count as earned in the first minute.
    // The progress bar first appears after two seconds of real time.
    double nextSample = 60, lastMoney = 0, nextProgress = 2, earnedTotal = 0;
    // Play time of the sessions before the current one, and the calendar time at which the
    // current one began.
    double playedBefore = 0, calendarBefore = 0;
    double sessionLength = drawSession();
    int sessionCount = 1;
    SimSummary lastSession;
    std::string stoppedEarly;
    bool drewProgress = false, churned = false;
    std::vector<double> daily;
    double revenueBefore = 0;
    // Books the revenue since the last close on the calendar day the session began. It must run
    // before `calendarBefore` moves on. A session starting at 90000 s falls on day 1; if the
    // collector's total rose from 0.05 to 0.08, that day gets 0.03. Days without a session stay 0.
    // This relies on the total carrying over from one session to the next.
    auto closeSession = [&] {
        auto* ltv = Brevalt::SDK::LtvCollector::Instance;
        const double revenue = ltv ? ltv->GetTotalRevenue() : revenueBefore;
        const size_t day = static_cast<size_t>(calendarBefore / 86400);
        if (daily.size() <= day)
            daily.resize(day + 1, 0.0);
        daily[day] += revenue - revenueBefore;
        revenueBefore = revenue;
    };
    // Minutes of play since the player last bought something or reached a milestone.
    auto idleMinutes = [&](double now) {
        // With no purchase or milestone yet, idle time counts from the start of the run. A
        // purchase at 300 s and a milestone at 420 s make 3 idle minutes at 600 s.
        double last = 0;
        if (!bot.purchaseLog().empty())
            last = bot.purchaseLog().back().time;
        for (const auto& t : milestones.times())
            if (t)
                last = std::max(last, *t);
        return (now - last) / 60;
    };
    // The small margin absorbs rounding in the summed steps, which could otherwise leave the clock
    // a hair short of the end and add a frame.
    for (long long frame = 0;
         playedBefore + app->world().time().realtimeSinceStartup + 1e-9 < total &&
         calendarBefore + app->world().time().realtimeSinceStartup < calendarEnd;
         ++frame) {
        if (app->world().quitRequested())
            break;
        // The order within a frame matters: the weather is set before the step that may ask for an
        // ad, the bot acts on the state after the step, and milestones are checked last so that
        // they see this frame's purchases.
        fill.Apply(*app, playedBefore + app->world().time().realtimeSinceStartup);
        app->Step(dt);
        bot.Act(*app, scene, playedBefore);
        const double now = playedBefore + app->world().time().realtimeSinceStartup;
        milestones.Observe(*app, scene, now, bot.purchaseLog());
        // `nextSample` runs on play time over all sessions, so rows fall on minutes 1, 2, 3 and so
        // on across restarts.
        if (now + 1e-9 >= nextSample) {
            auto row = Sample(*app, 0);
            row.minute = nextSample / 60;
            // Earned is the change in balance plus what was spent meanwhile: from 100 to 80 coins
            // with 50 spent is 30. TakeSpent must therefore cover just the time since its previous
            // call.
            row.earnedPerMinute = row.money - lastMoney + bot.TakeSpent();
            earnedTotal += row.earnedPerMinute;
            row.earnedTotal = earnedTotal;
            lastMoney = row.money;
            rows.push_back(row);
            nextSample += 60;
            if (options.onMinute)
                options.onMinute(*app, row);
        }
        // A session that ends together with the run isn't followed by another, which would open a
        // game only to close it.
        if (sessions && app->world().time().realtimeSinceStartup + 1e-9 >= sessionLength &&
            now + 1e-9 < total) {
            const double played = app->world().time().realtimeSinceStartup;
            if (player) {
                // Closed first, while `calendarBefore` still marks the start of this session. A
                // player who leaves for good adds the time played but no time away.
                closeSession();
                if (bot.Chance(player->churn.Chance(idleMinutes(now)))) {
                    churned = true;
                    calendarBefore += played;
                    playedBefore = now;
                    break;
                }
                // 600 s of play and a draw of 120 minutes away put the next session 7800 s after
                // the start of this one.
                calendarBefore += played + bot.Draw(player->awayMinutes) * 60;
                if (calendarBefore >= calendarEnd) {
                    playedBefore = now;
                    break;
                }
            }
            // The player puts the phone away; the next session opens the game afresh.
            playedBefore = now;
            // Taken while the game is still alive. The game is then shut down and destroyed before
            // the next one opens the same folder, and `scene` must forget what it found in the old
            // world.
            lastSession = Summarise(*app);
            app->Shutdown();
            app.reset();
            scene.Forget();
            if (options.betweenSessions)
                options.betweenSessions();
            try {
                app = std::make_unique<GameApp>(options.app, options.platform);
            } catch (const ConfigError& e) {
                // Another game took the folder: what was played so far still counts.
                stoppedEarly = e.what();
                break;
            }
            // `prepare` isn't run again: a later session starts from the saved state. `lastMoney`
            // is kept as well, so whatever the balance gains over the restart counts as earned in
            // the current minute.
            app->Start();
            bot.NewSession();
            fill.NewSession();
            sessionLength = drawSession();
            ++sessionCount;
        }
        // The real clock is read only on every 1024th frame, and the bar is redrawn at most five
        // times a second.
        if (progress && (frame & 1023) == 0 && wall() >= nextProgress) {
            DrawProgress(*progress, now / total, wall());
            drewProgress = true;
            nextProgress = wall() + 0.2;
        }
    }
    if (drewProgress) {
        DrawProgress(*progress, 1.0, wall());
        *progress << "\n";
    }
    // False once the player has left for good or its time away reached the last day. Both paths
    // have already closed the session and moved the clocks on.
    const bool endedInSession = !churned && calendarBefore < calendarEnd;
    SimSummary summary = app ? Summarise(*app) : lastSession;
    // For a session still running, its own clock is added to the play time before it. After a
    // departure `playedBefore` already includes the last session: sessions of 600 and 300 s give
    // 900, where adding would give 1200.
    if (app && endedInSession)
        summary.simulatedSeconds += playedBefore;
    else
        summary.simulatedSeconds = playedBefore;
    summary.stoppedEarly = stoppedEarly;
    summary.wallSeconds = wall();
    summary.purchases = bot.purchases();
    summary.taps = bot.taps();
    // Read before the last Shutdown, so errors logged there aren't in the figure.
    summary.errorLines = quiet.errors;
    summary.sessions = sessionCount;
    summary.milestones = milestones.times();
    // Coins of the last part minute count too.
    summary.earnedTotal = earnedTotal + (summary.money - lastMoney) + bot.TakeSpent();
    if (player) {
        if (endedInSession) {
            closeSession();
            calendarBefore += app->world().time().realtimeSinceStartup;
        }
        summary.segment = player->name;
        summary.segmentShare = player->share;
        summary.calendarSeconds = calendarBefore;
        summary.churned = churned;
        summary.boostsTaken = bot.boostsTaken();
        summary.lumpSums = bot.lumpSumsTaken();
        summary.bannerSeconds = bot.bannerSeconds();
        summary.dailyRevenue = daily;
    }
    // Copied because the bot ends with this call, while purchases() is asked afterwards.
    purchaseLog = bot.purchaseLog();
    if (app)
        app->Shutdown();
    return summary;
}

// Rounded to the nearest second before the form is chosen, so 3599.7 s reads "1:00:00" and 59.6 s
// reads "1:00". Hours appear only from 3600 s on.
std::string FormatPlayTime(std::optional<double> seconds) {
    if (!seconds)
        return "-";
    const long long whole = static_cast<long long>(*seconds + 0.5);
    if (whole >= 3600)
        return fmt::format("{}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60);
    return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

// `o` must be the options the run was made with: milestone times carry no names and are matched to
// the labels by position.
std::string FormatSummary(const SimSummary& s, const SimOptions& o) {
    std::string denominations;
    for (int d : s.denominations)
        denominations += (denominations.empty() ? "" : " ") + std::to_string(d);
    std::string out;
    out += fmt::format(
        "simulated {:.0f} min with {} (seed {}) in {:.1f} s ({:.0f} simulated s per s)\n",
        s.simulatedSeconds / 60,
        s.segment.empty() ? fmt::format("the {} bot", BotKindName(o.bot))
                          : fmt::format("a player of the {} segment", s.segment),
        o.seed, s.wallSeconds, s.wallSeconds > 0 ? s.simulatedSeconds / s.wallSeconds : 0.0);
    out += fmt::format("money          {} ({:.2f})\n", s.moneyText, s.money);
    out += fmt::format("printers       {}\n", s.printers);
    out += fmt::format("denominations  {}\n", denominations.empty() ? "-" : denominations);
    out += fmt::format("income factor  {:.2f}\n", s.incomeFactor);
    out += fmt::format("level reached  {}\n", s.level);
    out += fmt::format("ads watched    {} rewarded, {} interstitial\n", s.rewardedAds,
                       s.interstitialAds);
    out += fmt::format("revenue        {:.4f} USD\n", s.revenue);
    out += fmt::format("purchases      {}, taps {}\n", s.purchases, s.taps);
    if (s.errorLines > 0)
        out += fmt::format("error lines    {}\n", s.errorLines);
    out += fmt::format("earned         {} in all, {} per minute\n",
                       game::Bank::FormatMoney(static_cast<float>(s.earnedTotal)),
                       game::Bank::FormatMoney(static_cast<float>(s.EarnedPerMinute())));
    out += fmt::format("ads per hour   {:.1f} rewarded, {:.1f} interstitial\n", s.RewardedPerHour(),
                       s.InterstitialPerHour());
    if (o.bot == BotKind::Session)
        out += fmt::format("sessions       {} of about {:g} min\n", s.sessions, o.sessionMinutes);
    if (!s.stoppedEarly.empty())
        out += fmt::format("stopped early  after {} sessions: {}\n", s.sessions, s.stoppedEarly);
    if (!s.segment.empty()) {
        out += fmt::format("player         segment {}, {} sessions over {:.1f} days{}\n", s.segment,
                           s.sessions, s.calendarSeconds / 86400, s.churned ? ", then left" : "");
        out += fmt::format(
            "ads by place   {} boosts, {} lump sums, {} interstitials, {} of banner\n",
            s.boostsTaken, s.lumpSums, s.interstitialAds, FormatPlayTime(s.bannerSeconds));
    }
    out += "milestones     (minutes:seconds of play)\n";
    const auto& list = o.milestones;
    // A label without a time at its position gets the same dash as a milestone that wasn't
    // reached.
    for (size_t i = 0; i < list.size(); ++i)
        out += fmt::format("  {:<30} {}\n", list[i].label,
                           i < s.milestones.size() ? FormatPlayTime(s.milestones[i]) : "-");
    return out;
}

}  // namespace app
