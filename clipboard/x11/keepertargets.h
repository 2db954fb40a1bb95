// The targets huevane-keeper serves the code as, shared with the program that hands it over.
#pragma once

#include <cstddef>

namespace ClipboardKeeper {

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
