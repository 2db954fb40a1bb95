// Launches one program on the current X display and watches it from outside: when its window is
// created, mapped and first drawn into, what the process holds once the window has settled,
// what it spends while idle, and how long it takes from a close request to its exit.
//
// The window is found by the process that owns it (X-Resource), so nothing depends on the
// program announcing its pid, and the first frame is the first damage to that window after
// it was mapped (XDamage). Prints one line of key=value pairs; times in milliseconds from fork,
// and the CPU time the program's threads had run when its first frame came (frame_cpu_ms).
//
// Usage: bench_probe [--idle SECONDS] [--copy X,Y] [--settle MS] [--wedge grab|stop:PID]
//                    -- PROGRAM [ARGS...]
//        bench_probe --wait-wm   (waits until a window manager runs on the display)
//   --copy X,Y  before closing, clicks at (X,Y) of the window and waits until the program owns
//               CLIPBOARD, so that the shutdown includes handing the text on.
//   --wedge     the X server answers nobody else while the program closes: the probe holds it
//               grabbed (grab), or stops the X server process PID once the close request is
//               on its way (stop:PID), and lets go once the program has ended.

#include "xcbsupport.h"

#include <xcb/damage.h>
#include <xcb/res.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <poll.h>
#include <set>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using Xcb::reply;

xcb_connection_t *c = nullptr;
xcb_window_t root = XCB_NONE;
Clock::time_point t0;

double since(Clock::time_point start, Clock::time_point when = Clock::now())
{
    return std::chrono::duration<double, std::milli>(when - start).count();
}

[[noreturn]] void die(const std::string &what)
{
    std::fprintf(stderr, "bench_probe: %s\n", what.c_str());
    std::exit(2);
}

xcb_atom_t atom(const char *name) { return Xcb::internAtom(c, name); }

// The pid of the client that created the resource, or 0.
pid_t ownerPid(uint32_t resource)
{
    xcb_res_client_id_spec_t asked{resource, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto answer
        = reply(xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &asked), nullptr));
    if (!answer)
        return 0;
    for (auto it = xcb_res_query_client_ids_ids_iterator(answer.get()); it.rem;
         xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)
            && xcb_res_client_id_value_value_length(it.data) >= 1)
            return static_cast<pid_t>(xcb_res_client_id_value_value(it.data)[0]);
    }
    return 0;
}

std::vector<std::string> lines(const std::string &path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

long fieldKb(const std::string &path, const std::string &key)
{
    for (const std::string &line : lines(path))
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
}

std::vector<std::string> tasks(pid_t pid)
{
    std::vector<std::string> out;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *entry = readdir(d))
            if (entry->d_name[0] != '.')
                out.push_back(dir + "/" + entry->d_name);
        closedir(d);
    }
    return out;
}

struct TaskCost
{
    unsigned long long cpuNs = 0;
    unsigned long long switches = 0;
};

// Per thread, so that a thread that ends during the interval is not counted as negative.
std::map<std::string, TaskCost> costs(pid_t pid)
{
    std::map<std::string, TaskCost> out;
    for (const std::string &task : tasks(pid)) {
        TaskCost cost;
        std::ifstream schedstat(task + "/schedstat");
        schedstat >> cost.cpuNs;
        const long voluntary = fieldKb(task + "/status", "voluntary_ctxt_switches:");
        const long involuntary = fieldKb(task + "/status", "nonvoluntary_ctxt_switches:");
        cost.switches
            = static_cast<unsigned long long>(std::max(0L, voluntary) + std::max(0L, involuntary));
        out[task] = cost;
    }
    return out;
}

// What the process's threads have run so far: unlike the times from the fork, this does not
// grow while the program waits for a loaded machine.
double cpuMs(pid_t pid)
{
    unsigned long long ns = 0;
    for (const auto &[task, cost] : costs(pid))
        ns += cost.cpuNs;
    return ns / 1e6;
}

int sharedObjects(pid_t pid)
{
    std::set<std::string> objects;
    for (const std::string &line : lines("/proc/" + std::to_string(pid) + "/maps")) {
        const auto slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string path = line.substr(slash);
        const auto base = path.rfind('/');
        if (path.find(".so", base) != std::string::npos)
            objects.insert(path);
    }
    return static_cast<int>(objects.size());
}

struct Options
{
    double idleSeconds = 5;
    int settleMs = 1500;
    bool waitWm = false;
    bool copy = false;
    int copyX = 0, copyY = 0;
    bool grab = false;
    pid_t stopServer = 0;
    char **program = nullptr;
};

Options parse(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--idle" && i + 1 < argc) {
            options.idleSeconds = std::atof(argv[++i]);
        } else if (arg == "--settle" && i + 1 < argc) {
            options.settleMs = std::atoi(argv[++i]);
        } else if (arg == "--copy" && i + 1 < argc) {
            options.copy = std::sscanf(argv[++i], "%d,%d", &options.copyX, &options.copyY) == 2;
            if (!options.copy)
                die("--copy takes X,Y");
        } else if (arg == "--wedge" && i + 1 < argc) {
            const std::string how = argv[++i];
            options.grab = how == "grab";
            if (how.rfind("stop:", 0) == 0)
                options.stopServer = std::atoi(how.c_str() + 5);
            if (!options.grab && options.stopServer <= 0)
                die("--wedge takes grab or stop:PID");
        } else if (arg == "--wait-wm") {
            options.waitWm = true;
        } else if (arg == "--") {
            if (i + 1 < argc)
                options.program = argv + i + 1;
            break;
        } else {
            die("unknown argument " + arg);
        }
    }
    if (!options.program && !options.waitWm)
        die("usage: bench_probe [--idle S] [--settle MS] [--copy X,Y] [--wedge grab|stop:PID]"
            " -- PROGRAM [ARGS...]");
    return options;
}

pid_t launch(char **program)
{
    const pid_t pid = fork();
    if (pid < 0)
        die("fork failed");
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        execvp(program[0], program);
        std::fprintf(stderr, "bench_probe: cannot run %s\n", program[0]);
        _exit(127);
    }
    return pid;
}

// Waits for the next X event until the deadline; null when it passed.
xcb_generic_event_t *nextEvent(Clock::time_point deadline)
{
    for (;;) {
        if (xcb_generic_event_t *event = xcb_poll_for_event(c))
            return event;
        if (xcb_connection_has_error(c))
            die("lost the X connection");
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return nullptr;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parse(argc, argv);
    c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c))
        die("cannot connect to the X server");
    root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (options.waitWm) {
        const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < until) {
            auto property = reply(xcb_get_property_reply(
                c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
            if (property && xcb_get_property_value_length(property.get()) == 4)
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        die("no window manager came up within 20 s");
    }
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present)
        die("the X server has no DAMAGE extension");
    if (!xcb_get_extension_data(c, &xcb_res_id)->present)
        die("the X server has no X-Resource extension");
    free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    free(xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr));
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
    const xcb_atom_t CLIPBOARD = atom("CLIPBOARD");
    const xcb_atom_t WM_PROTOCOLS = atom("WM_PROTOCOLS");
    const xcb_atom_t WM_DELETE_WINDOW = atom("WM_DELETE_WINDOW");
    xcb_flush(c);

    signal(SIGPIPE, SIG_IGN);
    t0 = Clock::now();
    const pid_t pid = launch(options.program);
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));

    // Every top-level window of the process, with the time it was created.
    std::map<xcb_window_t, double> created;
    xcb_window_t window = XCB_NONE;
    double createMs = -1, mapMs = -1, frameMs = -1, frameCpuMs = -1;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (frameMs < 0) {
        xcb_generic_event_t *raw = nextEvent(deadline);
        if (!raw) {
            kill(pid, SIGKILL);
            die("the program drew no window within 30 s");
        }
        const auto when = Clock::now();
        const uint8_t type = raw->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto *event = reinterpret_cast<xcb_create_notify_event_t *>(raw);
            if (event->parent == root && ownerPid(event->window) == pid) {
                created[event->window] = since(t0, when);
                const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(c, event->window, XCB_CW_EVENT_MASK, &mask);
                xcb_damage_create(
                    c, xcb_generate_id(c), event->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                // Mapped before we listened (a loaded machine): the map is now, at the latest.
                auto attributes = reply(xcb_get_window_attributes_reply(
                    c, xcb_get_window_attributes(c, event->window), nullptr));
                if (window == XCB_NONE && attributes
                    && attributes->map_state != XCB_MAP_STATE_UNMAPPED) {
                    window = event->window;
                    createMs = created[window];
                    mapMs = since(t0);
                }
            }
        } else if (type == XCB_MAP_NOTIFY) {
            const auto *event = reinterpret_cast<xcb_map_notify_event_t *>(raw);
            if (window == XCB_NONE && event->event == event->window
                && created.count(event->window)) {
                window = event->window;
                createMs = created[window];
                mapMs = since(t0, when);
            }
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            const auto *event = reinterpret_cast<xcb_damage_notify_event_t *>(raw);
            if (window != XCB_NONE && event->drawable == window) {
                frameMs = since(t0, when);
                frameCpuMs = cpuMs(pid);
            } else // not ours yet: rearm, so that the report after the map comes
                xcb_damage_subtract(c, event->damage, XCB_NONE, XCB_NONE);
            xcb_flush(c);
        }
        std::free(raw);
    }
    std::printf("create_ms=%.2f map_ms=%.2f frame_ms=%.2f frame_cpu_ms=%.2f",
                createMs,
                mapMs,
                frameMs,
                frameCpuMs);

    std::this_thread::sleep_for(std::chrono::milliseconds(options.settleMs));
    const std::string proc = "/proc/" + std::to_string(pid);
    std::printf(" rss_kb=%ld private_dirty_kb=%ld threads=%ld shared_objects=%d",
                fieldKb(proc + "/status", "VmRSS:"),
                fieldKb(proc + "/smaps_rollup", "Private_Dirty:"),
                fieldKb(proc + "/status", "Threads:"),
                sharedObjects(pid));

    if (options.idleSeconds > 0) {
        const auto before = costs(pid);
        std::this_thread::sleep_for(std::chrono::duration<double>(options.idleSeconds));
        const auto after = costs(pid);
        unsigned long long cpuNs = 0, switches = 0;
        for (const auto &[task, cost] : after) {
            const auto it = before.find(task);
            const TaskCost start = it == before.end() ? TaskCost{} : it->second;
            cpuNs += cost.cpuNs - start.cpuNs;
            switches += cost.switches - start.switches;
        }
        std::printf(" idle_cpu_us=%.1f idle_switches=%llu", cpuNs / 1000.0, switches);
    }

    if (options.copy) {
        auto origin = reply(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
        if (!origin)
            die("cannot place the window");
        const int16_t x = static_cast<int16_t>(origin->dst_x + options.copyX);
        const int16_t y = static_cast<int16_t>(origin->dst_y + options.copyY);
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, x, y, 0);
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_flush(c);
        const auto copyDeadline = Clock::now() + std::chrono::seconds(20);
        for (;;) {
            auto owner = reply(
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, CLIPBOARD), nullptr));
            if (owner && owner->owner != XCB_NONE && ownerPid(owner->owner) == pid)
                break;
            if (Clock::now() > copyDeadline) {
                kill(pid, SIGKILL);
                die("the program did not take the clipboard");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = window;
    close.type = WM_PROTOCOLS;
    close.data.data32[0] = WM_DELETE_WINDOW;
    close.data.data32[1] = XCB_CURRENT_TIME;
    if (options.grab)
        xcb_grab_server(c);
    const auto closeAt = Clock::now();
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&close));
    xcb_flush(c);
    if (options.stopServer > 0) {
        // Once the server has answered this, it has sent the close request on.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        kill(options.stopServer, SIGSTOP);
    }
    pollfd exited{pidfd, POLLIN, 0};
    const bool ended = pidfd >= 0 && poll(&exited, 1, 20000) == 1;
    const double shutdownMs = since(closeAt);
    if (options.stopServer > 0)
        kill(options.stopServer, SIGCONT);
    if (options.grab) {
        xcb_ungrab_server(c);
        xcb_flush(c);
    }
    if (!ended) {
        kill(pid, SIGKILL);
        die("the program did not end within 20 s of the close request");
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::printf(" shutdown_ms=%.2f exit=%d\n",
                shutdownMs,
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    xcb_disconnect(c);
    return 0;
}
