/*
 * Checks devsim's device models in-process, with no sockets: the frame codec, a Locator's replies
 * to text and framed commands, a Beacon's status reports and chunked operation steps, and the
 * option parser. Each test builds its own Locator or Beacon. Changes are read back through
 * info_fields on a later info_reply, so a command's result shows only in the reply that follows
 * it. handle_text and handle_frame return an answer with an optional reply and an Effect, and do
 * not act on that Effect, so one object can take command after command in the same test.
 */
#include "devices.hpp"
#include "info_fields.hpp"
#include "options.hpp"

#include <gtest/gtest.h>

namespace devsim {
namespace {

using testing::info_fields;

// Used as the addressee of most frames, and its text "c8:47:80:00:00:01" is field 2 of the
// information reply. After a set-MAC frame the locator no longer answers frames sent to this
// value.
const Mac locator_mac{0xc8, 0x47, 0x80, 0, 0, 1};

// Layout traced from the expected bytes: 0x55, a two-byte length (0x00 0x19 = 25, the whole
// frame), the kind, six MAC bytes, then the command (133 = 0x85), followed by the data.
TEST(Frame, EncodesAndDecodesTheWrittenLayout) {
    Frame frame{5, {0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}, 133, Bytes(13, 7)};
    Bytes bytes = encode(frame);
    // 25 = 11 header bytes + 13 data bytes + 1 trailing byte.
    ASSERT_EQ(bytes.size(), 25u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 11),
              (Bytes{0x55, 0x00, 0x19, 0x05, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x85}));
    auto back = decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, 5);
    EXPECT_EQ(mac_text(back->mac), "aa:bb:cc:dd:ee:ff");
    EXPECT_EQ(back->cmd, 133);
    EXPECT_EQ(back->data, Bytes(13, 7));

    // One byte short, the frame no longer matches its own length field of 25, and decode refuses
    // it.
    Bytes short_one(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(decode(short_one));
    Bytes flipped = bytes;
    // Index 12 is the second data byte. Decode refuses the frame even though its length is still
    // right.
    flipped[12] ^= 1;
    EXPECT_FALSE(decode(flipped));
}

// The constructor's third argument comes back as dotted field 1: 0xC6336402 gives 198.51.100.2.
// The gateway in field 11 is the same network ending in .1. Only the channel code in field 6
// differs by model.
TEST(Locator, InformationReplyHasFifteenFieldsForItsModel) {
    struct Case {
        const char* model;
        const char* channel_code;
    };
    for (auto c : {Case{"KR140-XL-S", "1"}, Case{"KR120-S", "0"}, Case{"KR130-S", "0"}}) {
        Locator locator(c.model, locator_mac, 0xC6336402);
        auto fields = info_fields(locator.info_reply());
        ASSERT_EQ(fields.size(), 15u) << c.model;
        EXPECT_EQ(fields[0], c.model);
        EXPECT_EQ(fields[1], "198.51.100.2");
        EXPECT_EQ(fields[2], "c8:47:80:00:00:01");
        // After a network frame whose last byte is 1, this field reads "1".
        EXPECT_EQ(fields[5], "0"); // DHCP
        EXPECT_EQ(fields[6], c.channel_code);
        EXPECT_EQ(fields[7], "0.0.0.0");
        EXPECT_EQ(fields[10], "255.255.255.0");
        EXPECT_EQ(fields[11], "198.51.100.1");
        // The channel map and the mask in field 13 are the same pair that AT+SET_BLECHANNEL sets.
        EXPECT_EQ(fields[12], "01:02:1a:50:51:00:00:00");
        EXPECT_EQ(fields[13], "31");
    }
}

// Before report_odd_mac the same field uses lower case with colons, as in the test above.
TEST(Locator, OddMacIsReportedInCapitalsWithDashes) {
    Locator locator("KR120-S", Mac{0xc8, 0x47, 0x80, 0x00, 0x00, 0xab}, 0xC6336402);
    locator.report_odd_mac();
    EXPECT_EQ(info_fields(locator.info_reply())[2], "C8-47-80-00-00-AB");
}

// Mask 12 is binary 1100, and its lowest set bit is bit 2. The link test shows mask 10, whose
// lowest set bit is bit 1, giving "2".
TEST(Locator, ScanChannelsAreReflectedInLaterInformation) {
    Locator kr140("KR140-XL-S", locator_mac, 0x7F000001);
    EXPECT_EQ(*kr140.handle_text("AT+SET_BLECHANNEL=01:02:1a:50:51:00:00:00,12,14", false).reply,
              "+OKSET_BLECHANNEL");
    EXPECT_EQ(info_fields(kr140.info_reply())[6], "26"); // bit 2 is the first set: 2426
    Locator kr120("KR120-S", locator_mac, 0x7F000001);
    kr120.handle_text("AT+SET_BLECHANNEL=01:02:1a:50:51:00:00:00,5,14", false);
    EXPECT_EQ(info_fields(kr120.info_reply())[13], "5");
    // A channel map of only two bytes is refused with +ERROR.
    EXPECT_EQ(*kr120.handle_text("AT+SET_BLECHANNEL=01:02,5,14", false).reply, "+ERROR");
    // With the erring argument true, even the well-formed line is refused.
    EXPECT_EQ(*kr120.handle_text("AT+SET_BLECHANNEL=01:02:1a:50:51:00:00:00,5,14", true).reply,
              "+ERROR");
}

// The reply and the Effect are separate. BLE_UPDATE answers nothing at once, because its progress
// lines come from the update itself. Text not starting with AT gets no reply, while an unknown AT
// command gets +ERROR. BLESCAN_START with two values asks for a scan, and with one value for
// prepare_operation.
TEST(Locator, AnswersEachTextCommand) {
    Locator locator("KR120-S", locator_mac, 0x7F000001);
    struct Case {
        const char* text;
        std::optional<std::string> reply;
        Effect effect;
    };
    const Case cases[] = {
        {"AT+BLESAVE_CFG", "+OKBLESAVE_CFG", Effect::none},
        {"AT+BLE_RESET", "+OKBLE_RESET", Effect::restart},
        {"AT+BLE_FACTORY", "+OKBLE_FACTORY", Effect::factory_reset},
        {"AT+BLE_UPDATE=:5000/a.bin", std::nullopt, Effect::update},
        {"AT+BLESCAN_START=31,14", "+OKBLESCAN_START", Effect::scan},
        {"AT+BLESCAN_START=3", "+OKBLESCAN_START", Effect::prepare_operation},
        {"AT+NOTHING", "+ERROR", Effect::none},
        {"hello", std::nullopt, Effect::none},
    };
    // All cases go to the same locator. The restart and factory-reset effects are only returned,
    // so later cases are still answered normally.
    for (const auto& c : cases) {
        auto answer = locator.handle_text(c.text, false);
        EXPECT_EQ(answer.reply, c.reply) << c.text;
        EXPECT_EQ(answer.effect, c.effect) << c.text;
    }
}

TEST(Locator, FramesChangeMacNetworkAndHeartbeat) {
    Locator locator("KR140-XL-S", locator_mac, 0x7F000001);
    // Frames are addressed to the locator's current mac(), so they still reach it after the
    // set-MAC frame changes it.
    auto frame = [&](std::uint8_t cmd, Bytes data) {
        return locator.handle_frame(Frame{5, locator.mac(), cmd, std::move(data)}, false);
    };
    // 13 bytes: address, mask, gateway, then the flag that field 5 shows. A reply data of {1}
    // means accepted.
    auto network = frame(cmd_network, {192, 168, 1, 50, 255, 255, 0, 0, 192, 168, 1, 1, 1});
    ASSERT_TRUE(network.reply);
    EXPECT_EQ(network.reply->data, Bytes{1});
    auto heartbeat = frame(cmd_heartbeat, {10, 0, 0, 9, 0x30, 0x39, 0, 30});
    EXPECT_EQ(heartbeat.reply->data, Bytes{1});
    auto fields = info_fields(locator.info_reply());
    EXPECT_EQ(fields[1], "192.168.1.50");
    EXPECT_EQ(fields[5], "1");
    EXPECT_EQ(fields[10], "255.255.0.0");
    EXPECT_EQ(fields[11], "192.168.1.1");
    EXPECT_EQ(fields[7], "10.0.0.9");
    EXPECT_EQ(fields[8], "12345");
    EXPECT_EQ(fields[9], "30");

    // Three bytes instead of thirteen are refused with {0}.
    EXPECT_EQ(frame(cmd_network, {1, 2, 3}).reply->data, Bytes{0}); // wrong length
    // The reply still carries the old MAC, because it answers as the frame's addressee. The new
    // MAC shows in later information, and the Effect asks for a restart.
    auto moved = frame(cmd_set_mac, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
    EXPECT_EQ(moved.reply->data, Bytes{1});
    EXPECT_EQ(mac_text(moved.reply->mac), "c8:47:80:00:00:01"); // answered as the addressee
    EXPECT_EQ(moved.effect, Effect::restart);
    EXPECT_EQ(info_fields(locator.info_reply())[2], "11:22:33:44:55:66");
    // Frames for another MAC are not answered; erring devices answer failure.
    EXPECT_FALSE(locator.handle_frame(Frame{5, locator_mac, cmd_heartbeat, Bytes(8)}, false).reply);
    // A well-formed heartbeat sent to an erring locator (second argument true) is answered with
    // failure rather than ignored.
    EXPECT_EQ(
        locator.handle_frame(Frame{5, locator.mac(), cmd_heartbeat, Bytes(8)}, true).reply->data,
        Bytes{0});
}

// The step payload exactly as the page builds it.
Bytes step_payload(std::uint8_t type, std::uint8_t id, std::uint8_t index, std::uint8_t count,
                   std::uint8_t flag, const Bytes& chunk, const std::vector<Mac>& targets) {
    // Header of 25 bytes, then the chunk, a target count, and 6 bytes per target MAC. For a
    // 200-byte chunk and two targets that is 25 + 200 + 1 + 12 = 238 bytes. Byte 16 holds the
    // chunk size plus 8, so a chunk fits the byte only up to 247 bytes.
    Bytes p;
    p.reserve(25 + chunk.size() + 1 + 6 * targets.size());
    p.resize(25, 0);
    p[0] = 2;
    p[1] = type;
    p[16] = static_cast<std::uint8_t>(chunk.size() + 8);
    p[17] = id;
    p[18] = index;
    p[19] = count;
    // 100 and 3000 are stored as big-endian pairs: 0,100 and 11,184 (0x0B, 0xB8).
    p[20] = 0, p[21] = 100, p[22] = 3000 >> 8, p[23] = 3000 & 0xFF;
    p[24] = flag;
    p.insert(p.end(), chunk.begin(), chunk.end());
    p.push_back(static_cast<std::uint8_t>(targets.size()));
    for (const auto& mac : targets) p.insert(p.end(), mac.begin(), mac.end());
    return p;
}

// Beacon type 0 on 2402 MHz. Its 17-byte report packs several values into bit fields of bytes 6 to
// 9, and its type into byte 16.
TEST(Beacon, StatusReportCarriesTheWrittenFields) {
    Beacon beacon(0, {0xd4, 0, 0x10, 0, 0, 1}, 2402);
    Bytes r = beacon.report(0);
    ASSERT_EQ(r.size(), 17u);
    EXPECT_EQ(r[16], 0);              // type
    EXPECT_EQ(r[6] & 0x0F, 0);        // status
    // The top five bits of byte 7 hold 7, which this beacon reports for 1 Hz.
    EXPECT_EQ(r[7] >> 3, 7);          // 1 Hz
    EXPECT_EQ(r[8] & 7, 1);           // 2402
    EXPECT_EQ(r[8] >> 4, 8);          // 80 %
    EXPECT_EQ(std::int8_t(r[9]), -8); // dBm
    // The report argument changes byte 6: 1 gives 6, and 2 gives 8.
    EXPECT_EQ(beacon.report(1)[6], 6);
    EXPECT_EQ(beacon.report(2)[6], 8);
    // For a type-2 beacon, bytes 6 and 7 take the MAC's last two bytes (0x12, 0x34) instead of
    // status fields.
    Beacon type2(2, {0xaa, 0, 0, 0, 0x12, 0x34}, 2402);
    EXPECT_EQ(type2.report(0)[6], 0x12);
    EXPECT_EQ(type2.report(0)[7], 0x34);
}

// 450 bytes sent as three steps of 200, 200 and 50 bytes, all with id 9 and count 3. The target
// list also names another MAC, so the beacon must find itself among several targets.
TEST(Beacon, TakesChunkedCustomDataAndAppliesItAfterTheLastChunk) {
    Mac mac{0xd4, 0, 0x10, 0, 0, 1};
    Beacon beacon(3, mac, 2402);
    Bytes data(450);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::uint8_t(i);
    for (std::uint8_t k = 0; k < 3; ++k) {
        Bytes chunk(data.begin() + k * 200,
                    data.begin() + std::min<std::size_t>(450, k * 200 + 200));
        auto payload = step_payload(10, 9, k, 3, 3, chunk, {{1, 2, 3, 4, 5, 6}, mac});
        if (k == 0) {
            EXPECT_EQ(payload.size(), 238u);
        }
        auto step = parse_step(payload);
        ASSERT_TRUE(step);
        EXPECT_EQ(step->targets.size(), 2u);
        // A result of 0 means the chunk was taken. answer() echoes the id, the index and that
        // result in bytes 7 to 9.
        EXPECT_EQ(beacon.take_step(*step, false), std::uint8_t{0});
        Bytes answer = beacon.answer(9, k, 0);
        EXPECT_EQ((Bytes{answer[7], answer[8], answer[9]}), (Bytes{9, k, 0}));
    }
    EXPECT_EQ(beacon.custom_data(), data);

    // A single configuration step (count 1, flag 1). Its bytes {80, 0, 11, 0xFC} give 2480 MHz,
    // frequency index 11, and -4 dBm (0xFC read as a signed byte).
    auto config = parse_step(step_payload(10, 10, 0, 1, 1, {80, 0, 11, 0xFC}, {mac}));
    ASSERT_TRUE(config);
    beacon.take_step(*config, false);
    EXPECT_EQ(beacon.channel_mhz(), 2480);
    EXPECT_EQ(beacon.frequency_index(), 11);
    EXPECT_EQ(beacon.power_dbm(), -4);
    // The same step sent to an erring beacon (second argument true) gives 1 instead of 0.
    EXPECT_EQ(beacon.take_step(*config, true), std::uint8_t{1});
    EXPECT_FALSE(Beacon(1, mac, 2402).take_step(*config, false));
    // Thirty zero bytes are not parsed as a step.
    EXPECT_FALSE(parse_step(Bytes(30, 0)));
}

// --no-listen leaves listen empty, and --models fills a vector. Each bad line yields an error
// string instead of Options.
TEST(Options, ParsesTheCommandLine) {
    auto parsed = parse_options({"--locators", "50", "--beacons", "8", "--silent", "2", "--erring",
                                 "1", "--delay", "200", "--no-listen", "--models", "KR120-S"});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed));
    const auto& o = std::get<Options>(parsed);
    EXPECT_EQ(o.locators, 50);
    EXPECT_EQ(o.beacons, 8);
    EXPECT_EQ(o.silent, 2);
    EXPECT_EQ(o.erring, 1);
    EXPECT_EQ(o.delay, std::chrono::milliseconds(200));
    EXPECT_TRUE(o.listen.empty());
    EXPECT_EQ(o.models, std::vector<std::string>{"KR120-S"});
    EXPECT_TRUE(std::holds_alternative<HelpRequested>(parse_options({"--help"})));
    for (auto bad : std::vector<std::vector<std::string>>{
             {"--locators"},
             {"--locators", "x"},
             {"--what"},
             {"--locators", "1", "--silent", "2"},
             {"--locators", "2", "--rebooting", "1", "--odd-macs", "2"},
             {"--size", "4"}})
        EXPECT_TRUE(std::holds_alternative<std::string>(parse_options(bad)));
}

} // namespace
} // namespace devsim
