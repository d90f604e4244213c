// The main of the GoogleTest programs that send datagrams or open listening sockets: before any
// test runs, the process enters a network namespace of its own with only loopback up, so nothing it
// sends reaches this machine's interfaces. Listing the tests (CTest's discovery) sends nothing and
// needs no namespace; running one without the right to make a namespace fails, never runs outside.
#include <gtest/gtest.h>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool enter_own_network_namespace() {
    if (::unshare(CLONE_NEWNET) != 0) {
        std::fprintf(stderr, "cannot enter a network namespace of its own: %s\n",
                     std::strerror(errno));
        return false;
    }
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    if (!up) std::fprintf(stderr, "cannot bring loopback up: %s\n", std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return up;
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests) && !enter_own_network_namespace()) return 1;
    return RUN_ALL_TESTS();
}
