// A Wayland socket that misbehaves, for hostile.sh: a compositor that is no compositor.
// Usage: brokensocket MODE PATH   listens on the socket PATH, prints PATH once it listens and
//                                 serves every connection as MODE says until it is killed:
//   accept-close     closes each connection at once
//   garbage-close    sends 4 KiB of garbage, then closes
//   stream           sends 64 MiB of garbage, then closes
//   sync-garbage     answers the first wl_display.sync it reads, then sends garbage and closes
//   two-syncs-close  answers two syncs, then closes: it passes for a compositor until used
//   empty-registry   answers every sync, and its registry offers nothing, not even wl_compositor
//   one-byte         sends one byte, then says nothing more
//   garbage-stall    sends 4 KiB of garbage, then says nothing more
//   header-stall     sends a message header announcing 65,535 bytes, then says nothing more
//   silent           accepts and says nothing
//   full-queue       never accepts, and its queue of new connections is full
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Bytes no compositor sends: object 0xa5a5a5a5 does not exist, and its size is no multiple of 4.
void sendGarbage(int fd, std::size_t count)
{
    const std::vector<char> block(64 * 1024, char(0xa5));
    while (count > 0) {
        const std::size_t piece = std::min(count, block.size());
        const ssize_t sent = ::send(fd, block.data(), piece, MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        count -= std::size_t(sent);
    }
}

[[noreturn]] void holdForEver()
{
    for (;;)
        ::pause();
}

bool sendWords(int fd, const std::vector<std::uint32_t> &words)
{
    const std::size_t bytes = words.size() * sizeof words[0];
    return ::send(fd, words.data(), bytes, MSG_NOSIGNAL) == ssize_t(bytes);
}

// Reads requests until a wl_display.sync (object 1, opcode 0) has come, and answers it with
// its callback's done; a registry asked for meanwhile offers wl_compositor alone, as little as
// passes for a compositor, or with `empty` nothing. False when the client left first.
bool answerSync(int fd, bool empty = false)
{
    std::vector<std::uint32_t> words;
    for (;;) {
        std::uint32_t word;
        if (::recv(fd, &word, sizeof word, MSG_WAITALL) != ssize_t(sizeof word))
            return false;
        words.push_back(word);
        if (words.size() < 2 || words.size() < (words[1] >> 16) / 4)
            continue;
        const bool display = words[0] == 1 && words.size() == 3;
        if (display && (words[1] & 0xffff) == 0)
            return sendWords(fd, {words[2], (12U << 16) | 0U, 0});
        // wl_registry.global: name, "wl_compositor" (14 bytes with its zero, padded), version.
        std::vector<std::uint32_t> global = {words[2], (36U << 16) | 0U, 1, 14, 0, 0, 0, 0, 4};
        std::memcpy(&global[4], "wl_compositor", 14);
        if (display && (words[1] & 0xffff) == 1 && !empty && !sendWords(fd, global))
            return false;
        words.clear();
    }
}

void serve(const std::string &mode, int fd)
{
    if (mode == "garbage-close") {
        sendGarbage(fd, 4096);
    } else if (mode == "stream") {
        sendGarbage(fd, std::size_t(64) << 20);
    } else if (mode == "sync-garbage") {
        if (answerSync(fd))
            sendGarbage(fd, 4096);
    } else if (mode == "two-syncs-close") {
        if (answerSync(fd))
            answerSync(fd);
    } else if (mode == "empty-registry") {
        while (answerSync(fd, true)) {
        }
    } else if (mode == "one-byte") {
        sendGarbage(fd, 1);
        holdForEver();
    } else if (mode == "garbage-stall") {
        sendGarbage(fd, 4096);
        holdForEver();
    } else if (mode == "header-stall") {
        const std::uint32_t header[] = {1, (65535U << 16) | 0U};
        ::send(fd, header, sizeof header, MSG_NOSIGNAL);
        holdForEver();
    } else if (mode == "silent") {
        holdForEver();
    }
    ::close(fd);
}

const char *const modes[] = {"accept-close",
                             "garbage-close",
                             "stream",
                             "sync-garbage",
                             "two-syncs-close",
                             "empty-registry",
                             "one-byte",
                             "garbage-stall",
                             "header-stall",
                             "silent",
                             "full-queue"};

} // namespace

int main(int argc, char **argv)
{
    const auto known = [&] {
        for (const char *mode : modes) {
            if (argc == 3 && std::strcmp(argv[1], mode) == 0)
                return true;
        }
        return false;
    };
    if (!known()) {
        std::fprintf(stderr,
                     "usage: brokensocket MODE PATH (MODE: accept-close, garbage-close, "
                     "stream, sync-garbage, two-syncs-close, empty-registry, one-byte, "
                     "garbage-stall, header-stall, "
                     "silent, full-queue)\n");
        return 2;
    }
    const std::string mode = argv[1];
    const char *path = argv[2];
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof address.sun_path) {
        std::fprintf(stderr, "brokensocket: the path is too long for a socket\n");
        return 1;
    }
    std::strcpy(address.sun_path, path);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool full = mode == "full-queue";
    if (listener < 0
        || ::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, full ? 0 : 16) != 0) {
        std::perror("brokensocket");
        return 1;
    }
    if (full) {
        // Connections of our own fill the queue, and are never accepted.
        for (;;) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (fd < 0
                || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
                break;
        }
        std::printf("%s\n", path);
        std::fflush(stdout);
        holdForEver();
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("%s\n", path);
    std::fflush(stdout);
    for (;;) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd >= 0)
            std::thread(serve, mode, fd).detach();
    }
}
