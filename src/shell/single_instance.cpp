/*
 * Gives each project file a single window. instance_socket turns the file's real path into a
 * socket name in the user's runtime or data folder, and bring_instance_forward asks whoever
 * listens there to show its window. InstanceListener is the side that listens. The exchange is one
 * short line each way: the caller sends the present request and waits for the answer, and the
 * listener replies and then calls its present callback. A bare connect with nothing sent, as
 * instance_listens makes, only probes and triggers nothing.
 */
#include "shell/single_instance.hpp"

#include "common/report.hpp"
#include "common/user_dirs.hpp"
#include "shell/gobject_ptr.hpp"

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace vantor::shell {

namespace fs = std::filesystem;

namespace {

// Both messages are sent without the array's terminating NUL (sizeof minus one), so the request is
// 8 bytes and the answer 3.
constexpr char present_request[] = "present\n";
constexpr char answer[] = "ok\n";
// A client that connects and says nothing for this long is dropped.
constexpr int request_seconds = 2;
// A running instance answers at once; one that does not within this time is hung, and a new
// editor starts rather than nothing.
constexpr int answer_seconds = 5;

// Stable across runs and builds, unlike std::hash.
std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    // Each byte is XORed in and then multiplied, and unsigned 64-bit overflow wraps by definition.
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// $XDG_RUNTIME_DIR is used only when it is set, non-empty and absolute; with neither folder
// available, instance_socket returns the empty string.
std::optional<fs::path> socket_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && fs::path(runtime).is_absolute())
        return fs::path(runtime) / app_identifier;
    if (auto data = xdg_base("XDG_DATA_HOME", ".local/share"))
        return *data / app_identifier / "instances";
    return std::nullopt;
}

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

// The address is zeroed first and names of sun_path's size or longer are refused, so at least one
// NUL always follows the copied path; an empty name is refused too.
bool fill_address(const std::string& socket, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (socket.empty() || socket.size() >= sizeof address.sun_path) return false;
    socket.copy(address.sun_path, socket.size());
    return true;
}

// A connection to the instance on `socket`; none when nobody listens there.
int connect_to(const std::string& socket) {
    sockaddr_un address;
    if (!fill_address(socket, address)) return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Fails both for a missing file and for a stale file that nobody accepts on; each case gives
    // -1.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Someone listens on `socket`: another window shows its project. Asks nothing of it.
bool instance_listens(const std::string& socket) {
    FdCloser connection{connect_to(socket)};
    return connection.fd >= 0;
}

} // namespace

std::string instance_socket(const std::string& project_path) {
    auto folder = socket_folder();
    if (!folder) return {};
    std::error_code error;
    // Symlinks and dot parts are resolved, so two spellings of one file map to the same socket;
    // any error gives the empty string.
    fs::path real = fs::weakly_canonical(fs::absolute(project_path, error), error);
    if (error) return {};
    // Example: "project-" plus 16 hex digits plus ".sock" is 29 characters, which fits in 40.
    char name[40];
    std::snprintf(name, sizeof name, "project-%016llx.sock",
                  static_cast<unsigned long long>(fnv1a(real.string())));
    std::string socket = (*folder / name).string();
    sockaddr_un address;
    return fill_address(socket, address) ? socket : std::string();
}

bool bring_instance_forward(const std::string& socket) {
    FdCloser connection{connect_to(socket)};
    if (connection.fd < 0) return false;
    // MSG_NOSIGNAL turns a peer that already closed into a failed send instead of a SIGPIPE; a
    // short send also counts as failure.
    if (::send(connection.fd, present_request, sizeof present_request - 1, MSG_NOSIGNAL) !=
        static_cast<ssize_t>(sizeof present_request - 1))
        return false;
    // With this receive timeout, a hung instance makes the read fail after answer_seconds rather
    // than block the caller.
    timeval limit{answer_seconds, 0};
    ::setsockopt(connection.fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char reply[sizeof answer] = {};
    std::size_t got = 0;
    // A stream may deliver the 3 answer bytes in pieces, so reading loops until all are in; end of
    // stream, an error or the timeout (n <= 0) gives false.
    while (got < sizeof answer - 1) {
        ssize_t n = ::read(connection.fd, reply + got, sizeof answer - 1 - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return std::string_view(reply, got) == answer;
}

struct InstanceListener::Native {
    std::string socket;
    std::function<void()> present;
    GObjectPtr<GSocketService> service;

    static gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*,
                                gpointer data) {
        auto* self = static_cast<Native*>(data);
        g_socket_set_timeout(g_socket_connection_get_socket(connection), request_seconds);
        char request[sizeof present_request] = {};
        gsize got = 0;
        GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
        // A probe that closes at once leaves got at 0; read errors are not checked because a short
        // read simply fails the comparison.
        g_input_stream_read_all(in, request, sizeof present_request - 1, &got, nullptr, nullptr);
        // A window that only looked whether this one listens asks for nothing.
        if (std::string_view(request, got) != present_request) return TRUE;
        GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
        // The answer goes out before present runs, so the asking start is not kept waiting on the
        // window.
        g_output_stream_write_all(out, answer, sizeof answer - 1, nullptr, nullptr, nullptr);
        if (self->present) self->present();
        return TRUE;
    }

    bool add(GError** error) {
        GObjectPtr<GSocketAddress> address(g_unix_socket_address_new(socket.c_str()));
        return g_socket_listener_add_address(G_SOCKET_LISTENER(service.get()), address.get(),
                                             G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT,
                                             nullptr, nullptr, error) != 0;
    }
};

InstanceListener::InstanceListener(const std::string& socket, std::function<void()> present)
    : native_(std::make_unique<Native>()) {
    native_->socket = socket;
    native_->present = std::move(present);
    std::error_code ignored;
    fs::path folder = fs::path(socket).parent_path();
    fs::create_directories(folder, ignored);
    // Replaces the folder's mode with owner-only access, so other users cannot reach the socket
    // inside it.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ignored);
    native_->service.reset(g_socket_service_new());
    GError* error = nullptr;
    // An address in use is either a live instance or a file left by one that ended; a probe
    // connect tells the two apart.
    if (!native_->add(&error) && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_ADDRESS_IN_USE)) {
        g_clear_error(&error);
        if (instance_listens(socket)) {
            // Another window shows the same project and keeps answering for it.
            native_->socket.clear();
            // With the socket cleared, the destructor leaves the other instance's file in place,
            // and this service is never started.
            return;
        }
        // What is left is an ended instance's socket.
        fs::remove(socket, ignored);
        native_->add(&error);
    }
    // Covers both a failed retry and any first error other than address-in-use; clearing the
    // socket keeps the destructor from removing a file this process never bound.
    if (error) {
        print_line(stderr, std::string("a later start with the same project cannot find this "
                                       "window: ") +
                               error->message);
        g_error_free(error);
        native_->socket.clear();
        return;
    }
    g_signal_connect(native_->service.get(), "incoming", G_CALLBACK(Native::on_incoming),
                     native_.get());
    g_socket_service_start(native_->service.get());
}

InstanceListener::~InstanceListener() {
    if (native_->service) {
        // Stops and closes the listener before the file is removed.
        g_socket_service_stop(native_->service.get());
        g_socket_listener_close(G_SOCKET_LISTENER(native_->service.get()));
    }
    if (!native_->socket.empty()) {
        std::error_code ignored;
        fs::remove(native_->socket, ignored);
    }
}

} // namespace vantor::shell
