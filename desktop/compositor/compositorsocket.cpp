// A compositor's first answers read off its socket, message by message, within a bound.
#include "compositorsocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace CompositorSocket {

namespace {

using Clock = std::chrono::steady_clock;

// The objects of a new connection: the display is 1, and a client numbers its own from 2.
constexpr std::uint32_t displayId = 1;
constexpr std::uint32_t registryId = 2;
constexpr std::uint32_t firstSyncId = 3;
constexpr std::uint32_t secondSyncId = 4;
// wl_display's requests and events.
constexpr std::uint32_t syncRequest = 0;
constexpr std::uint32_t getRegistryRequest = 1;
constexpr std::uint32_t deleteIdEvent = 1;
// wl_registry's events, and wl_callback's one.
constexpr std::uint32_t globalEvent = 0;
constexpr std::uint32_t globalRemoveEvent = 1;
constexpr std::uint32_t doneEvent = 0;
// A message's header: its object, then its size in bytes (header included) and opcode.
constexpr std::size_t headerSize = 8;
// libwayland sends and takes nothing larger.
constexpr std::size_t largestMessage = 4096;

bool g_unusable = false;

constexpr std::uint32_t sizeAndOpcode(std::uint32_t size, std::uint32_t opcode)
{
    return size << 16 | opcode;
}

std::uint32_t wordAt(const unsigned char *bytes)
{
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

enum class Event {
    Expected, // one a compositor sends a new client: a global, a removed one, a deleted id
    Done,     // the callback of the sync awaited is done
    Wrong,    // anything else: an error, an object we never made, a malformed message
};

// What the registry offered so far.
struct Offered
{
    Globals globals;
    // Without wl_compositor no window can be made: Qt's Wayland platform crashes on the first.
    bool surfaces = false;
};

// Reads wl_registry.global's interface name (a length with its terminating zero, the bytes,
// padding to a multiple of 4) into `offered`.
Event readGlobal(const unsigned char *arguments, std::size_t size, Offered &offered)
{
    // name, the string's length, at least one word of it, version
    if (size < 16)
        return Event::Wrong;
    const std::uint32_t length = wordAt(arguments + 4);
    const std::size_t padded = (std::size_t(length) + 3) / 4 * 4;
    if (length == 0 || 8 + padded + 4 != size || arguments[8 + length - 1] != '\0')
        return Event::Wrong;
    const char *interface = reinterpret_cast<const char *>(arguments + 8);
    Globals &globals = offered.globals;
    if (std::strcmp(interface, "wl_compositor") == 0)
        offered.surfaces = true;
    if (std::strcmp(interface, "zwlr_data_control_manager_v1") == 0
        || std::strcmp(interface, "ext_data_control_manager_v1") == 0)
        globals.dataControl = true;
    if (std::strcmp(interface, "gtk_shell1") == 0)
        globals.keepsSelection = true;
    if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
        globals.decoratesWindows = true;
    return Event::Expected;
}

Event readEvent(std::uint32_t object,
                std::uint32_t opcode,
                const unsigned char *arguments,
                std::size_t size,
                std::uint32_t awaited,
                Offered &offered)
{
    // wl_display.error means the connection is finished.
    if (object == displayId)
        return opcode == deleteIdEvent && size == 4 ? Event::Expected : Event::Wrong;
    if (object == registryId && opcode == globalEvent)
        return readGlobal(arguments, size, offered);
    if (object == registryId && opcode == globalRemoveEvent)
        return size == 4 ? Event::Expected : Event::Wrong;
    if (object == awaited && opcode == doneEvent && size == 4)
        return Event::Done;
    return Event::Wrong;
}

// Milliseconds left until `deadline`, rounded up; 0 once it has passed.
int msUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

bool sendWords(int fd, const std::uint32_t *words, std::size_t count)
{
    // A few bytes on a new connection: they fit in its buffer at once, or never.
    const std::size_t bytes = count * sizeof *words;
    return ::send(fd, words, bytes, MSG_NOSIGNAL) == ssize_t(bytes);
}

std::optional<Globals> converse(int fd, Clock::time_point deadline)
{
    const std::uint32_t opening[] = {displayId,
                                     sizeAndOpcode(12, getRegistryRequest),
                                     registryId,
                                     displayId,
                                     sizeAndOpcode(12, syncRequest),
                                     firstSyncId};
    if (!sendWords(fd, opening, std::size(opening)))
        return std::nullopt;
    Offered offered;
    std::uint32_t awaited = firstSyncId;
    std::vector<unsigned char> pending;
    for (;;) {
        std::size_t used = 0;
        while (pending.size() - used >= headerSize) {
            const unsigned char *message = pending.data() + used;
            const std::uint32_t size = wordAt(message + 4) >> 16;
            const std::uint32_t opcode = wordAt(message + 4) & 0xffff;
            // Known to be wrong from its header alone, however much is to follow.
            if (size < headerSize || size % 4 != 0 || size > largestMessage)
                return std::nullopt;
            if (pending.size() - used < size)
                break;
            const Event event = readEvent(
                wordAt(message), opcode, message + headerSize, size - headerSize, awaited, offered);
            if (event == Event::Wrong)
                return std::nullopt;
            used += size;
            if (event == Event::Done && awaited == secondSyncId)
                return offered.surfaces ? std::optional(offered.globals) : std::nullopt;
            if (event == Event::Done) {
                const std::uint32_t sync[]
                    = {displayId, sizeAndOpcode(12, syncRequest), secondSyncId};
                if (!sendWords(fd, sync, std::size(sync)))
                    return std::nullopt;
                awaited = secondSyncId;
            }
        }
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(used));
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, msUntil(deadline));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return std::nullopt;
        unsigned char chunk[largestMessage];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return std::nullopt;
        pending.insert(pending.end(), chunk, chunk + got);
    }
}

} // namespace

std::string displayPath()
{
    const char *name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name)
        return {};
    std::string path;
    if (name[0] == '/') {
        path = name;
    } else {
        const char *runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime)
            return {};
        path = std::string(runtime) + '/' + name;
    }
    if (path.size() >= sizeof(sockaddr_un::sun_path))
        return {};
    return path;
}

std::optional<Globals> ask(const std::string &path, int ms)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return std::nullopt;
    std::optional<Globals> globals;
    // A local socket's connect that cannot be made at once fails at once (EAGAIN for a full
    // queue) instead of waiting, where a blocking one would wait for the listener for ever.
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        globals = converse(fd, deadline);
    ::close(fd);
    return globals;
}

std::optional<Globals> probe()
{
    // A compositor answers its registry within milliseconds; one that does not is not one to
    // rely on.
    constexpr int probeMs = 300;
    // The start found no compositor there, and another look would only cost the wait again.
    if (g_unusable)
        return std::nullopt;
    return ask(displayPath(), probeMs);
}

void rememberUnusable() { g_unusable = true; }

bool foundUnusable() { return g_unusable; }

} // namespace CompositorSocket
