#pragma once

namespace app {

// The statuses `mintpress` exits with, for run, play and sim alike; EXIT_STATUS_HELP is the
// same table for the help text.
inline constexpr int EXIT_OK = 0;
// A bad configuration file, a data folder that cannot be used or that another running game
// holds, a run of sim that failed; for play also no display or no font.
inline constexpr int EXIT_FAILED = 1;
// A bad command line or a script line that cannot run.
inline constexpr int EXIT_USAGE = 2;
// The saves went nowhere: the preference store was removed or replaced while the game ran.
inline constexpr int EXIT_SAVES_LOST = 3;
// play only: the connectivity watchdog closed the game (offline past its grace period).
inline constexpr int EXIT_CLOSED_OFFLINE = 4;

inline constexpr const char* EXIT_STATUS_HELP =
    "Exit status:\n"
    "  0  done: the script ended or quit, the window was closed, the bot's play ended\n"
    "  1  failed: a bad configuration file (the message names the file and the field), a\n"
    "     data folder that cannot be used or that another running game holds; for play also\n"
    "     no display or no font\n"
    "  2  a bad command line or a script line that cannot run\n"
    "  3  the saves went nowhere: the data folder was removed while the game ran\n"
    "  4  play: the connectivity watchdog closed the game (offline past its grace period)";

}  // namespace app
