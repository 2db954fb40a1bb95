// What huevane-keeper and the X11 hand-over that starts it agree on: arguments, statuses, targets.
#pragma once

#include <cstddef>

namespace ClipboardKeeper {

// The command line: huevane-keeper [--watch|--asked MANAGER] TIME, or huevane-keeper --await
// MANAGER PROGRAM, with the text on its standard input. keeper.cpp says what each one asks.
inline constexpr char watchOption[] = "--watch";
inline constexpr char askedOption[] = "--asked";
inline constexpr char awaitOption[] = "--await";

// How the process the hand-over starts ends, as soon as the outcome is known.
enum Status : int {
    // The clipboard is ours; a background process of this session now serves it.
    Holding = 0,
    // The clipboard could not be taken (no X server, no memory, ...).
    Failed = 1,
    // A newer owner holds the clipboard, so there was nothing left to keep.
    Superseded = 2,
    // (--watch, --asked, --await) The manager or the program holds the clipboard; a background
    // process watches the manager settle.
    Watching = 3,
    // A wrong command line.
    Usage = 64,
};

// What the keeper answers TARGETS with. A compositor that bridges the keeper's clipboard to
// Wayland programs offers these names, or the text types they map to, which are among them.
inline constexpr const char *targets[] = {"TARGETS",
                                          "TIMESTAMP",
                                          "MULTIPLE",
                                          "UTF8_STRING",
                                          "text/plain;charset=utf-8",
                                          "text/plain",
                                          "STRING",
                                          "TEXT"};
inline constexpr std::size_t targetCount = sizeof targets / sizeof *targets;

} // namespace ClipboardKeeper
