// A real directed broadcast from the host's UDP link in one network namespace to substitute
// devices in another, over a veth pair between them. The test creates both namespaces (addresses
// from 198.51.100.0/24, a range no real network uses) and removes them afterwards.
#include "harness.hpp"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace vantor::testing {
namespace {

using namespace std::chrono_literals;

// Moves the calling thread into a network namespace for its lifetime, and back after. Threads
// started meanwhile stay in it, and so do sockets opened meanwhile.
class InNamespace {
  public:
    explicit InNamespace(const std::string& path)
        : home_(::open("/proc/thread-self/ns/net", O_RDONLY)) {
        int target = ::open(path.c_str(), O_RDONLY);
        entered_ = target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
        if (target >= 0) ::close(target);
    }
    ~InNamespace() {
        if (entered_) ::setns(home_, CLONE_NEWNET);
        ::close(home_);
    }
    bool entered() const { return entered_; }

  private:
    int home_;
    bool entered_ = false;
};

class VethPair : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string id = std::to_string(::getpid());
        host_ns = "vantor-host-" + id;
        devices_ns = "vantor-dev-" + id;
        std::string a = "vh" + id, b = "vd" + id;
        std::string script = "set -e; ip netns add " + host_ns + "; ip netns add " + devices_ns +
                             "; ip link add " + a + " type veth peer name " + b + "; ip link set " +
                             a + " netns " + host_ns + "; ip link set " + b + " netns " +
                             devices_ns + "; ip -n " + host_ns + " addr add 198.51.100.1/24 dev " +
                             a + "; ip -n " + devices_ns + " addr add 198.51.100.2/24 dev " + b +
                             "; ip -n " + host_ns + " link set " + a + " up; ip -n " + devices_ns +
                             " link set " + b + " up";
        created = std::system(("bash -c '" + script + "'").c_str()) == 0;
        ASSERT_TRUE(created) << "cannot create the namespaces (needs root and iproute2)";
    }
    void TearDown() override {
        std::system(("ip netns del " + host_ns + " 2>/dev/null; ip netns del " + devices_ns +
                     " 2>/dev/null")
                        .c_str());
    }

    std::string host_ns, devices_ns;
    bool created = false;
};

TEST_F(VethPair, BroadcastReachesDevicesInTheOtherNamespaceAndTheyAnswer) {
    std::unique_ptr<Host> host;
    {
        InNamespace in("/run/netns/" + host_ns);
        ASSERT_TRUE(in.entered());
        host = std::make_unique<Host>();
    }
    std::unique_ptr<Devices> devices;
    {
        InNamespace in("/run/netns/" + devices_ns);
        ASSERT_TRUE(in.entered());
        devsim::Options options;
        options.locators = 3;
        options.address = "198.51.100.2";
        devices = std::make_unique<Devices>(options);
        ASSERT_FALSE(devices->start());
    }
    ASSERT_TRUE(host->link.local_endpoint());

    ::testing::internal::CaptureStdout();
    auto sent = host->broadcast(bytes_of("AT+BLEDEVICE_INFO=?"));
    std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(sent) << sent.error();
    // The host namespace has one interface with an address: one target.
    EXPECT_EQ(printed,
              "sending 19 bytes to 198.51.100.255:8880 - [65, 84, 43, 66, 76, 69, 68, 69, 86, 73, "
              "67, 69, 95, 73, 78, 70, 79, 61, 63]\n");

    ASSERT_TRUE(host->sink->wait_for(3));
    std::set<std::string> addrs;
    for (auto& e : host->sink->events()) {
        EXPECT_EQ(text_of(e).rfind("+OKBLEDEVICE_INFO=KR", 0), 0u);
        addrs.insert(e.payload["addr"].get<std::string>());
    }
    EXPECT_EQ(addrs, (std::set<std::string>{devices->addr(0), devices->addr(1), devices->addr(2)}));
    for (const auto& addr : addrs) EXPECT_EQ(addr.rfind("198.51.100.2:", 0), 0u);

    // And a unicast answer across the pair.
    host->sink->clear();
    ASSERT_TRUE(host->send(devices->addr(1), bytes_of("AT+BLESAVE_CFG")));
    EXPECT_TRUE(host->wait_from(devices->addr(1), "+OKBLESAVE_CFG"));
}

} // namespace
} // namespace vantor::testing
