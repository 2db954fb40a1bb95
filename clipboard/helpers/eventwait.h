// A bounded wait on Qt's event loop, for the hand-overs at exit.
#pragma once

#include <functional>

// Runs Qt's event loop, without user input, until done() holds or timeoutMs have passed, and
// tells which came first. done() is asked after every batch of events, whenever fd (when given)
// becomes readable, and every few milliseconds besides: the loop waits for events, it does not
// spin. For the short waits at exit, after the main event loop has returned.
bool processEventsUntil(const std::function<bool()> &done, int timeoutMs, int fd = -1);
