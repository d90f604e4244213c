// The host's UDP link and file server against the substitute devices over loopback. The program
// runs in a network namespace with only loopback up, so broadcasts go to 127.255.255.255:8880.
#include "harness.hpp"
#include "info_fields.hpp"

#include "frame.hpp"
#include "http/server.hpp"

#include <gtest/gtest.h>

#include <set>

namespace vantor::testing {
namespace {

using namespace std::chrono_literals;
using devsim::Options;

// The waits in the tests are sized to these times. Restart checks look for silence within 150 ms
// and then sleep at least 300 ms, one reset_time, before expecting answers again.
devsim::Options quick(int locators) {
    Options o;
    o.locators = locators;
    o.reset_time = 300ms;
    o.delay = 300ms;
    o.report_interval = 50ms;
    return o;
}

using devsim::testing::info_fields;

// The MAC text is dereferenced unchecked, so only well-formed MAC strings may be passed.
std::vector<std::uint8_t> frame_bytes(const std::string& mac, std::uint8_t kind, std::uint8_t cmd,
                                      devsim::Bytes data) {
    return devsim::encode(devsim::Frame{kind, *devsim::parse_mac(mac), cmd, std::move(data)});
}

// The reply frame's data from `addr` with command `cmd`, once one has come.
std::optional<devsim::Bytes> frame_reply(Host& host, const std::string& addr, std::uint8_t cmd) {
    // Looks through all events each time the predicate runs, skipping other senders and data that
    // does not decode. The last matching frame wins. The result is empty if wait_until gave up.
    std::optional<devsim::Bytes> found;
    host.sink->wait_until([&](const std::vector<RecordedEvent>& events) {
        for (auto& e : events) {
            if (e.payload["addr"] != addr) continue;
            auto frame = devsim::decode(e.payload["data"].get<devsim::Bytes>());
            if (frame && frame->cmd == cmd) found = frame->data;
        }
        return found.has_value();
    });
    return found;
}

// Five locators answer one broadcast. The 100 ms pause lets any extra answer arrive before exactly
// five are required, each from a different locator's own endpoint.
TEST(Discovery, EveryLocatorAnswersTheBroadcastFromItsOwnAddress) {
    Devices devices(quick(5));
    ASSERT_FALSE(devices.start());
    Host host;
    ASSERT_TRUE(host.broadcast(bytes_of("AT+BLEDEVICE_INFO=?")));
    ASSERT_TRUE(host.sink->wait_for(5));
    std::this_thread::sleep_for(100ms);
    auto events = host.sink->events();
    ASSERT_EQ(events.size(), 5u);
    std::set<std::string> addrs;
    for (auto& e : events) {
        addrs.insert(e.payload["addr"].get<std::string>());
        ASSERT_EQ(info_fields(text_of(e)).size(), 15u) << text_of(e);
    }
    std::set<std::string> expected;
    for (std::size_t i = 0; i < 5; ++i) expected.insert(devices.addr(i));
    EXPECT_EQ(addrs, expected);
}

TEST(Configuration, ChangesAreConfirmedAndReflectedInLaterInformation) {
    Devices devices(quick(1));
    ASSERT_FALSE(devices.start());
    Host host;
    auto addr = devices.addr(0);
    const std::string mac = "c8:47:80:00:00:01";

    ASSERT_TRUE(host.send(addr, bytes_of("AT+SET_BLECHANNEL=01:02:1a:50:51:00:00:00,10,14")));
    ASSERT_TRUE(host.wait_from(addr, "+OKSET_BLECHANNEL"));
    ASSERT_TRUE(host.send(addr, bytes_of("AT+BLESAVE_CFG")));
    ASSERT_TRUE(host.wait_from(addr, "+OKBLESAVE_CFG"));

    ASSERT_TRUE(
        host.send(addr, frame_bytes(mac, 5, 133, {10, 1, 2, 3, 255, 255, 255, 0, 10, 1, 2, 1, 1})));
    EXPECT_EQ(frame_reply(host, addr, 133), devsim::Bytes{1});
    ASSERT_TRUE(host.send(addr, frame_bytes(mac, 5, 137, {10, 0, 0, 9, 0x30, 0x39, 0, 30})));
    EXPECT_EQ(frame_reply(host, addr, 137), devsim::Bytes{1});

    ASSERT_TRUE(host.send(addr, bytes_of("AT+BLEDEVICE_INFO=?")));
    ASSERT_TRUE(host.wait_from(addr, "+OKBLEDEVICE_INFO="));
    auto fields = info_fields(text_of(host.from(addr, "+OKBLEDEVICE_INFO=").back()));
    EXPECT_EQ(fields[1], "10.1.2.3");
    EXPECT_EQ(fields[5], "1");
    EXPECT_EQ(fields[6], "2"); // first channel of mask 10: 2402
    EXPECT_EQ(fields[7], "10.0.0.9");
    EXPECT_EQ(fields[8], "12345");
    EXPECT_EQ(fields[9], "30");
    EXPECT_EQ(fields[13], "10");

    // A new MAC: confirmed, then the locator restarts and comes back under it.
    ASSERT_TRUE(host.send(addr, frame_bytes(mac, 5, 131, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66})));
    EXPECT_EQ(frame_reply(host, addr, 131), devsim::Bytes{1});
    // Cleared so that only replies sent after the restart are counted.
    host.sink->clear();
    ASSERT_TRUE(host.send(addr, bytes_of("AT+BLEDEVICE_INFO=?")));
    // 150 ms falls inside the 300 ms reset_time, so any answer here means the locator did not go
    // quiet.
    EXPECT_FALSE(host.wait_from(addr, "+OKBLEDEVICE_INFO=", 1, 150ms))
        << "answered while restarting";
    // 150 ms already waited plus 300 ms here is more than the 300 ms reset_time.
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(host.send(addr, bytes_of("AT+BLEDEVICE_INFO=?")));
    ASSERT_TRUE(host.wait_from(addr, "+OKBLEDEVICE_INFO="));
    EXPECT_EQ(info_fields(text_of(host.from(addr, "+OKBLEDEVICE_INFO=").back()))[2],
              "11:22:33:44:55:66");
}

TEST(Restart, GoesSilentForAWhileThenAnswersAgain) {
    for (const char* command : {"AT+BLE_RESET", "AT+BLE_FACTORY"}) {
        Devices devices(quick(1));
        ASSERT_FALSE(devices.start());
        Host host;
        auto addr = devices.addr(0);
        ASSERT_TRUE(host.send(addr, bytes_of(command)));
        // command + 3 skips "AT+", so AT+BLE_RESET expects "+OKBLE_RESET".
        ASSERT_TRUE(host.wait_from(addr, std::string("+OK") + (command + 3)));
        ASSERT_TRUE(host.send(addr, bytes_of("AT+BLEDEVICE_INFO=?")));
        EXPECT_FALSE(host.wait_from(addr, "+OKBLEDEVICE_INFO=", 1, 150ms)) << command;
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(host.send(addr, bytes_of("AT+BLEDEVICE_INFO=?")));
        EXPECT_TRUE(host.wait_from(addr, "+OKBLEDEVICE_INFO=")) << command;
    }
}

// One locator of each misbehaviour among five. Index 0 is normal, 1 erring, 2 lossy, 3 slow, 4
// silent.
TEST(Misbehaviour, SilentSlowLossyAndErringLocators) {
    auto options = quick(5);
    options.silent = 1;
    options.slow = 1;
    options.lossy = 1;
    options.loss = 1.0; // drops everything, so the test is certain
    options.erring = 1;
    Devices devices(options);
    ASSERT_FALSE(devices.start());
    Host host;
    // In order: normal, erring, lossy, slow, silent.
    ASSERT_TRUE(host.broadcast(bytes_of("AT+BLEDEVICE_INFO=?")));
    // The slow locator's answer comes last. The extra 200 ms catches anything that would arrive
    // after it.
    ASSERT_TRUE(host.wait_from(devices.addr(3), "+OKBLEDEVICE_INFO="));
    std::this_thread::sleep_for(200ms);
    auto events = host.sink->events();
    // Three answers come from the normal, erring and slow locators. The erring one still answers
    // the information request.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events.back().payload["addr"], devices.addr(3)) << "the slow one answers last";
    EXPECT_TRUE(host.from(devices.addr(2)).empty());
    EXPECT_TRUE(host.from(devices.addr(4)).empty());

    // The second locator's MAC ends in 02, one above locator_mac. Kind 4 is used here, where the
    // other tests use 5.
    ASSERT_TRUE(
        host.send(devices.addr(1), frame_bytes("c8:47:80:00:00:02", 4, 137, devsim::Bytes(8))));
    EXPECT_EQ(frame_reply(host, devices.addr(1), 137), devsim::Bytes{0});
    ASSERT_TRUE(host.send(devices.addr(1), bytes_of("AT+BLESAVE_CFG")));
    EXPECT_TRUE(host.wait_from(devices.addr(1), "+ERROR"));
}

// The location gives only ":port/name", with no host. The locator fetches from the host's file
// server, started on a system-chosen port on the host's runtime.
TEST(FirmwareUpgrade, DownloadsTheImageFromTheSenderAndReportsProgress) {
    http::FileTable files;
    Devices devices(quick(1));
    ASSERT_FALSE(devices.start());
    Host host;
    http::Bytes image(100'000);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = std::uint8_t(i * 31);
    files.put("0123456789abcdef01234567.bin", std::make_shared<const http::Bytes>(image));
    auto port = http::start_server(host.runtime.services(), files,
                                   asio::ip::tcp::endpoint(asio::ip::address_v4::any(), 0));
    ASSERT_TRUE(port);
    auto addr = devices.addr(0);

    auto location = ":" + std::to_string(port.value()) + "/0123456789abcdef01234567.bin";
    ASSERT_TRUE(host.send(addr, bytes_of("AT+BLE_UPDATE=" + location)));
    ASSERT_TRUE(host.wait_from(addr, "+OKBLE_UPDATE=Upgrade successful"));
    std::vector<std::string> texts;
    // 14 is the length of "+OKBLE_UPDATE=".
    for (auto& e : host.from(addr, "+OKBLE_UPDATE=")) texts.push_back(text_of(e).substr(14));
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.front(), "Downloading 0%");
    EXPECT_EQ(texts[texts.size() - 2], "Downloading 100%");
    EXPECT_EQ(texts.back(), "Upgrade successful (100000 bytes), restarting");

    // 400 ms covers the 300 ms restart that follows a successful upgrade.
    std::this_thread::sleep_for(400ms);
    ASSERT_TRUE(host.send(addr, bytes_of("AT+BLEDEVICE_INFO=?")));
    ASSERT_TRUE(host.wait_from(addr, "+OKBLEDEVICE_INFO="));
    EXPECT_EQ(info_fields(text_of(host.from(addr, "+OKBLEDEVICE_INFO=").back()))[4], "1.3.1");

    ASSERT_TRUE(host.send(
        addr, bytes_of("AT+BLE_UPDATE=:" + std::to_string(port.value()) + "/missing.bin")));
    // A name not in the FileTable is reported back with the HTTP status.
    EXPECT_TRUE(host.wait_from(addr, "+OKBLE_UPDATE=Download failed: HTTP 404"));
}

// The beacon step frame as the page builds it.
std::vector<std::uint8_t> step_frame(std::uint8_t type, std::uint8_t id, std::uint8_t index,
                                     std::uint8_t count, std::uint8_t flag,
                                     const devsim::Bytes& chunk, const devsim::Mac& target) {
    // The same layout as step_payload in the unit tests, with a single target. It is wrapped in a
    // kind-4, command-140 frame to 01:01:01:01:01:01 and broadcast. Byte 20 stays 0 from the
    // initial fill.
    devsim::Bytes p(25, 0);
    p[0] = 2, p[1] = type, p[16] = std::uint8_t(chunk.size() + 8), p[17] = id, p[18] = index;
    p[19] = count, p[21] = 100, p[22] = 3000 >> 8, p[23] = 3000 & 0xFF, p[24] = flag;
    p.insert(p.end(), chunk.begin(), chunk.end());
    p.push_back(1);
    p.insert(p.end(), target.begin(), target.end());
    return frame_bytes("01:01:01:01:01:01", 4, 140, p);
}

// Beacon reports (data of frames 130) received so far, in order.
std::vector<devsim::Bytes> reports(const std::vector<RecordedEvent>& events) {
    std::vector<devsim::Bytes> out;
    for (auto& e : events) {
        // Events that do not decode as a frame, such as text replies, are skipped.
        auto frame = devsim::decode(e.payload["data"].get<devsim::Bytes>());
        if (frame && frame->cmd == 130) out.push_back(frame->data);
    }
    return out;
}

// With beacons = 4, the scan must produce reports from beacon types 0 to 3 before the operation
// steps start.
TEST(Beacons, ReportWhileScanningAndAnswerOperationStepsChunkByChunk) {
    auto options = quick(1);
    options.beacons = 4;
    Devices devices(options);
    ASSERT_FALSE(devices.start());
    Host host;
    ASSERT_TRUE(host.broadcast(bytes_of("AT+BLESCAN_START=31,14")));
    ASSERT_TRUE(host.sink->wait_until([&](const auto& events) {
        std::set<int> types;
        for (auto& r : reports(events)) types.insert(r[16]);
        return types == std::set<int>{0, 1, 2, 3};
    })) << "reports of the four types";

    // 450 bytes of custom data for the type-0 beacon, on its channel 2402.
    const devsim::Mac beacon{0xd4, 0x00, 0x10, 0, 0, 1};
    devsim::Bytes data(450, 0x5A);
    for (std::uint8_t k = 0; k < 3; ++k) {
        // Each step is preceded by a one-value BLESCAN_START, the request the unit test maps to
        // prepare_operation.
        ASSERT_TRUE(host.broadcast(bytes_of("AT+BLESCAN_START=3")));
        // k is promoted to int, so both arguments of min are int. The chunks are 200, 200 and 50
        // bytes.
        devsim::Bytes chunk(data.begin() + k * 200, data.begin() + std::min(450, k * 200 + 200));
        ASSERT_TRUE(host.broadcast(step_frame(10, 7, k, 3, 3, chunk, beacon)));
        ASSERT_TRUE(host.sink->wait_until([&](const auto& events) {
            for (auto& r : reports(events))
                if (r[16] == 0 && (r[6] & 15) == 0 && (r[7] & 1) && r[10] == 7 && r[11] == k)
                    return r[12] == 0;
            return false;
        })) << "answer to chunk "
            << int(k);
    }

    // A configuration moves it to 2480; its later status reports say so.
    ASSERT_TRUE(host.broadcast(bytes_of("AT+BLESCAN_START=3")));
    // {80, 0, 7, 0xF8} moves the beacon to 2480 MHz.
    ASSERT_TRUE(host.broadcast(step_frame(10, 8, 0, 1, 1, {80, 0, 7, 0xF8}, beacon)));
    ASSERT_TRUE(host.broadcast(bytes_of("AT+BLESCAN_START=31,14")));
    // The unit test shows 2402 as 1 in the low three bits of byte 8. After the move to 2480, a
    // type-0 status report with bit 0 of byte 7 clear must show 3 there.
    EXPECT_TRUE(host.sink->wait_until([&](const auto& events) {
        auto all = reports(events);
        return !all.empty() && std::any_of(all.begin(), all.end(), [&](const devsim::Bytes& r) {
            return r[16] == 0 && (r[6] & 15) == 0 && !(r[7] & 1) && (r[8] & 7) == 3;
        });
    }));
}

} // namespace
} // namespace vantor::testing
