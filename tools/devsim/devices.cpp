/*
 * Simulates two kinds of radio device. A Locator answers "AT+" text commands and binary frames
 * addressed to its MAC, and keeps a live configuration beside its factory one. Each answer carries
 * an Effect (restart, reset, update, scan) for the caller to carry out. A Beacon builds 17-byte
 * payloads whose layout depends on its type. It also collects operation steps decoded by
 * parse_step until every chunk of an id has arrived, then applies the joined data.
 */
#include "devices.hpp"

#include <algorithm>
#include <cstdio>

namespace devsim {

namespace {

// Channel tables in MHz; a channel's code is its position in the table, and a channel not in the
// table gets the caller's fallback code.
constexpr std::array<int, 5> channels_0_3{2401, 2402, 2426, 2480, 2481};
constexpr std::array<int, 3> channels_1_2{2402, 2426, 2480};
constexpr std::array<int, 4> powers_1_2{-20, -8, 0, 4};

// Returns the position of `value` in `list`, or `missing` when the value is absent; for example,
// 2426 in channels_0_3 gives 2.
template <class List> int index_in(const List& list, int value, int missing) {
    auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? missing : int(it - list.begin());
}

// Position of a frequency (index into the page's frequency table) in a beacon's own short list.
int short_frequency_index(int frequency_index, bool with_25hz) {
    // Maps page frequency indexes 11, 13 and 15 to short codes 1, 2 and 3; code 3 is used only
    // when the beacon has a 25 Hz slot, and every other index gives 0.
    switch (frequency_index) {
    case 11:
        return 1; // 5 Hz
    case 13:
        return 2; // 15 Hz
    case 15:
        return with_25hz ? 3 : 0;
    default:
        return 0; // 1 Hz
    }
}

// Two lowercase hex digits of the low byte; the three-byte buffer leaves room for the terminating
// NUL.
std::string hex2(unsigned value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02x", value & 0xFF);
    return text;
}

// Accepts exactly eight two-digit hex bytes joined by colons, such as "01:02:03:04:05:06:07:08"
// (23 characters); anything else, including trailing text, gives nullopt.
std::optional<std::array<std::uint8_t, 8>> parse_channel_list(const std::string& text) {
    std::array<std::uint8_t, 8> list{};
    std::size_t pos = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        if (pos + 2 > text.size()) return std::nullopt;
        auto digits = text.substr(pos, 2);
        if (!std::all_of(digits.begin(), digits.end(), ::isxdigit)) return std::nullopt;
        list[i] = static_cast<std::uint8_t>(std::stoul(digits, nullptr, 16));
        pos += 2;
        if (i < 7) {
            if (pos >= text.size() || text[pos] != ':') return std::nullopt;
            ++pos;
        }
    }
    if (pos != text.size()) return std::nullopt;
    return list;
}

// Reads four bytes starting at `at` as a big-endian value.
std::uint32_t read_u32(const Bytes& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
           std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

} // namespace

// Any unlisted model gets kind 0.
std::uint8_t model_kind(const std::string& model) {
    if (model == "KR140-XL-S") return 5;
    if (model == "KR120-S") return 4;
    if (model == "KR130-S") return 6;
    if (model == "KR130-L") return 7;
    if (model == "KR130-T") return 8;
    return 0;
}

std::string dotted(std::uint32_t a) {
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
           std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF);
}

Locator::Locator(std::string model, Mac mac, std::uint32_t address)
    : model_(std::move(model)), mac_(mac), address_(address) {
    factory_.gateway = (address & factory_.subnet) | 1;
    config_ = factory_;
}

std::string Locator::version() const {
    // When the model equals markup_text, the version field repeats the model text; otherwise it is
    // "1.3." plus the firmware patch.
    if (model_ == markup_text) return model_;
    return "1.3." + std::to_string(firmware_patch_);
}

std::string Locator::info_reply() const {
    const auto& c = config_;
    std::string code = "0";
    // Only the KR140-XL-S reports a code: the channel list entry at the lowest set bit of the
    // mask, so mask 0b100 gives channel_list[2].
    if (model_ == "KR140-XL-S") {
        for (std::size_t bit = 0; bit < 8; ++bit)
            if (c.channel_mask & (1u << bit)) {
                code = std::to_string(c.channel_list[bit]);
                break;
            }
    }
    std::string list;
    for (std::size_t i = 0; i < c.channel_list.size(); ++i) {
        if (i) list += ':';
        list += hex2(c.channel_list[i]);
    }
    // With DHCP the device reports its assigned address, and otherwise the configured static one.
    std::uint32_t ip = c.dhcp ? address_ : c.ip;
    std::string mac = mac_text(mac_);
    // The alternative MAC form uses dashes and uppercase letters.
    if (odd_mac_)
        for (char& ch : mac)
            ch = ch == ':' ? '-' : char(std::toupper(static_cast<unsigned char>(ch)));
    // Fifteen fields in a fixed order, joined by commas after the prefix; the sixth field is "0"
    // for DHCP and "1" for a static address.
    std::vector<std::string> fields{model_,
                                    dotted(ip),
                                    mac,
                                    "0",
                                    version(),
                                    c.dhcp ? "0" : "1",
                                    code,
                                    dotted(c.nat_server),
                                    std::to_string(c.nat_port),
                                    std::to_string(c.nat_interval),
                                    dotted(c.subnet),
                                    dotted(c.gateway),
                                    list,
                                    std::to_string(c.channel_mask),
                                    "0"};
    std::string text = "+OKBLEDEVICE_INFO=";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) text += ',';
        text += fields[i];
    }
    return text;
}

TextAnswer Locator::handle_text(const std::string& text, bool erring) {
    // Text that does not start with "AT+" gets no answer at all.
    if (text.rfind("AT+", 0) != 0) return {};
    // The command is the text between "AT+" and the first '=', and the argument is everything
    // after that '='.
    std::string command = text.substr(3, text.find('=') == std::string::npos ? std::string::npos
                                                                             : text.find('=') - 3);
    std::string argument =
        text.find('=') == std::string::npos ? "" : text.substr(text.find('=') + 1);
    const std::string refused = "+ERROR";

    if (command == "BLEDEVICE_INFO" && argument == "?") return {info_reply()};
    if (command == "SET_BLECHANNEL") {
        if (erring) return {refused};
        // "list,mask,14"
        auto first = argument.find(',');
        // When there is no first comma, npos is passed on and this search also gives npos, so the
        // check below refuses.
        auto second = argument.find(',', first == std::string::npos ? first : first + 1);
        if (first == std::string::npos || second == std::string::npos) return {refused};
        auto list = parse_channel_list(argument.substr(0, first));
        std::string mask = argument.substr(first + 1, second - first - 1);
        // The mask must be one to three decimal digits with a value of at most 255; checking the
        // length first keeps stoul within range.
        if (!list || mask.empty() || mask.size() > 3 ||
            !std::all_of(mask.begin(), mask.end(), ::isdigit) || std::stoul(mask) > 255)
            return {refused};
        config_.channel_list = *list;
        config_.channel_mask = static_cast<std::uint8_t>(std::stoul(mask));
        return {"+OKSET_BLECHANNEL"};
    }
    // Saving changes nothing here and only acknowledges.
    if (command == "BLESAVE_CFG") return {erring ? refused : "+OKBLESAVE_CFG"};
    // A reset is acknowledged even while erring.
    if (command == "BLE_RESET") return {"+OKBLE_RESET", Effect::restart};
    if (command == "BLE_FACTORY") {
        if (erring) return {refused};
        config_ = factory_;
        return {"+OKBLE_FACTORY", Effect::factory_reset};
    }
    // An update has no immediate text; its argument travels with the effect.
    if (command == "BLE_UPDATE") return {std::nullopt, Effect::update, argument};
    if (command == "BLESCAN_START") {
        // An argument containing a comma starts a scan, and any other argument prepares an
        // operation.
        bool scan = argument.find(',') != std::string::npos;
        return {"+OKBLESCAN_START", scan ? Effect::scan : Effect::prepare_operation, argument};
    }
    return {refused};
}

FrameAnswer Locator::handle_frame(const Frame& frame, bool erring) {
    // Frames addressed to another MAC get no answer.
    if (frame.mac != mac_) return {};
    auto reply = [&](bool ok) {
        // The reply's single data byte is 1 only when the request was valid and the device is not
        // erring.
        return Frame{kind(), mac_, frame.cmd, Bytes{std::uint8_t(ok && !erring ? 1 : 0)}};
    };
    const Bytes& d = frame.data;
    switch (frame.cmd) {
    case cmd_set_mac: {
        if (d.size() != 6 || erring) return {reply(false)};
        // The answer is built before the MAC is copied in, so the reply still carries the old MAC.
        FrameAnswer answer{reply(true), Effect::restart};
        std::copy(d.begin(), d.end(), mac_.begin());
        return answer;
    }
    case cmd_network: {
        // Expects 13 bytes: IP, subnet and gateway (four big-endian bytes each), then a mode byte
        // where 0 means DHCP and 1 means static.
        if (d.size() != 13 || d[12] > 1 || erring) return {reply(false)};
        config_.dhcp = d[12] == 0;
        if (config_.dhcp) {
            // Switching to DHCP restores the factory subnet and gateway but leaves the stored
            // static IP as it was.
            config_.subnet = factory_.subnet;
            config_.gateway = factory_.gateway;
        } else {
            config_.ip = read_u32(d, 0);
            config_.subnet = read_u32(d, 4);
            config_.gateway = read_u32(d, 8);
        }
        return {reply(true)};
    }
    case cmd_heartbeat: {
        if (d.size() != 8 || erring) return {reply(false)};
        config_.nat_server = read_u32(d, 0);
        // Port and interval are big-endian 16-bit values.
        config_.nat_port = static_cast<std::uint16_t>(d[4] << 8 | d[5]);
        config_.nat_interval = static_cast<std::uint16_t>(d[6] << 8 | d[7]);
        return {reply(true)};
    }
    default:
        return {};
    }
}

std::optional<BeaconStep> parse_step(const Bytes& p) {
    // Byte 16 holds the chunk length plus 8, the chunk starts at byte 25, a target count follows
    // it, and then come 6-byte MACs. For example, p[16] = 10 gives a 2-byte chunk, the count at
    // byte 27 and targets from byte 28.
    if (p.size() < 26 || p[0] != 2 || p[16] < 8) return std::nullopt;
    std::size_t length = p[16] - 8u;
    if (p.size() < 26 + length) return std::nullopt;
    std::size_t count = p[25 + length];
    if (p.size() < 26 + length + 6 * count) return std::nullopt;
    BeaconStep step;
    step.type = p[1];
    step.id = p[17];
    step.index = p[18];
    step.count = p[19];
    step.flag = p[24];
    step.chunk.assign(p.begin() + 25, p.begin() + 25 + long(length));
    for (std::size_t i = 0; i < count; ++i) {
        Mac mac;
        std::copy_n(p.begin() + 26 + long(length + 6 * i), 6, mac.begin());
        step.targets.push_back(mac);
    }
    return step;
}

Beacon::Beacon(int type, Mac mac, int channel_mhz)
    : type_(type), mac_(mac), channel_mhz_(channel_mhz) {}

Bytes Beacon::status(bool with_answer, std::uint8_t id, std::uint8_t index,
                     std::uint8_t error) const {
    Bytes b(17);
    std::copy(mac_.begin(), mac_.end(), b.begin());
    b[6] = 0;
    // Bit 0 marks an answer, bit 1 is always set, bit 2 marks a plain status, and the frequency
    // index starts at bit 3.
    b[7] = static_cast<std::uint8_t>((with_answer ? 1 : 0) | 2 | (with_answer ? 0 : 4) |
                                     frequency_index_ << 3);
    // The channel code sits in the low bits (5 when unlisted), SOS is bit 3, and battery tens
    // start at bit 4.
    b[8] = static_cast<std::uint8_t>(index_in(channels_0_3, channel_mhz_, 5) | (sos_ ? 8 : 0) |
                                     battery_tens_ << 4);
    // The power is stored as its two's-complement byte, so −8 dBm becomes 0xF8.
    b[9] = static_cast<std::uint8_t>(static_cast<std::int8_t>(power_dbm_));
    if (with_answer) {
        b[10] = id;
        b[11] = index;
        b[12] = error;
    } else {
        // A plain status carries the three motion bytes where an answer carries id, index and
        // error.
        for (int i = 0; i < 3; ++i) b[10 + i] = static_cast<std::uint8_t>(motion_[i]);
    }
    // The height is big-endian in bytes 13–14; byte 15 stays 0.
    b[13] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(height_) >> 8);
    b[14] = static_cast<std::uint8_t>(height_);
    b[16] = static_cast<std::uint8_t>(type_);
    return b;
}

Bytes Beacon::report(unsigned tick) const {
    Bytes b(17);
    b[16] = static_cast<std::uint8_t>(type_);
    switch (type_) {
    case 0:
    case 3:
        // Types 0 and 3 cycle through status, height and motion reports as tick % 3 advances.
        switch (tick % 3) {
        case 0:
            return status(false, 0, 0, 0);
        case 1: // height
            std::copy(mac_.begin(), mac_.end(), b.begin());
            b[6] = 6;
            b[7] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(height_) >> 8);
            b[8] = static_cast<std::uint8_t>(height_);
            return b;
        default: // motion sensor
            std::copy(mac_.begin(), mac_.end(), b.begin());
            b[6] = 8;
            for (int i = 0; i < 3; ++i)
                b[7 + i] = static_cast<std::uint8_t>(motion_[i] + std::int8_t(tick % 5));
            return b;
        }
    case 1:
        std::copy(mac_.begin(), mac_.end(), b.begin());
        // Byte 8 of type 1: SOS is 0x80, the channel code sits at bits 5–6 (3 when unlisted), and
        // tick parity is bit 4.
        b[8] = static_cast<std::uint8_t>(
            (sos_ ? 0x80 : 0) | index_in(channels_1_2, channel_mhz_, 3) << 5 | (tick % 2) << 4);
        // Byte 9 of type 1: battery tens in the high nibble, the short frequency code without a 25
        // Hz slot at bits 2–3, and the power code in the low bits (1 when unlisted).
        b[9] = static_cast<std::uint8_t>(battery_tens_ << 4 |
                                         short_frequency_index(frequency_index_, false) << 2 |
                                         index_in(powers_1_2, power_dbm_, 1));
        return b;
    default: // 2: the MAC's last two bytes only
        // Type 2 reports the MAC's last two bytes in place of the full MAC.
        b[6] = mac_[4];
        b[7] = mac_[5];
        b[8] = static_cast<std::uint8_t>((sos_ ? 0x20 : 0) |
                                         index_in(channels_1_2, channel_mhz_, 3) << 5 |
                                         (tick % 2) << 4 | battery_tens_);
        b[9] = static_cast<std::uint8_t>(short_frequency_index(frequency_index_, true) << 6 |
                                         index_in(powers_1_2, power_dbm_, 1) << 4);
        return b;
    }
}

Bytes Beacon::answer(std::uint8_t id, std::uint8_t index, std::uint8_t error) const {
    // Type 0 answers in its status layout; other types use a short report marked 2 in byte 6.
    if (type_ == 0) return status(true, id, index, error);
    Bytes b(17);
    std::copy(mac_.begin(), mac_.end(), b.begin());
    b[6] = 2; // an answer report
    b[7] = id;
    b[8] = index;
    b[9] = error;
    b[16] = static_cast<std::uint8_t>(type_);
    return b;
}

std::optional<std::uint8_t> Beacon::take_step(const BeaconStep& step, bool erring) {
    // Beacons that do not take operations give no answer.
    if (!answers_operations()) return std::nullopt;
    // Error 1 is returned when erring or when the step's index or count is impossible, and nothing
    // is stored.
    if (erring || step.count == 0 || step.index >= step.count) return std::uint8_t{1};
    auto& chunks = pending_[step.id];
    // A repeated index replaces its earlier chunk.
    chunks[step.index] = step.chunk;
    // Since every index is below count, count distinct indexes means every chunk from 0 to count −
    // 1 has arrived.
    if (chunks.size() == step.count) {
        Bytes data;
        for (const auto& [index, chunk] : chunks)
            data.insert(data.end(), chunk.begin(), chunk.end());
        apply(step.type, step.flag, data);
        pending_.erase(step.id);
    }
    // Operations whose beacon missed a chunk stay incomplete; keep only a few of them.
    while (pending_.size() > 4) pending_.erase(pending_.begin());
    return std::uint8_t{0};
}

void Beacon::apply(std::uint8_t type, std::uint8_t flag, const Bytes& data) {
    // Type 10 with flag 1 sets the channel to 2400 + data[0] MHz, sets the frequency index only
    // when data[2] is below 16, and takes the power as a signed byte.
    if (type == 10 && flag == 1 && data.size() >= 4) {
        channel_mhz_ = 2400 + data[0];
        if (data[2] < 16) frequency_index_ = data[2];
        power_dbm_ = static_cast<std::int8_t>(data[3]);
    } else if (type == 5 && data.size() >= 2) {
        // Type 5 sets the height from two big-endian bytes, read as signed.
        height_ = static_cast<std::int16_t>(data[0] << 8 | data[1]);
    } else if (type == 10 && flag == 3) {
        // Type 10 with flag 3 stores the data whole; any other type and flag pair changes nothing.
        custom_ = data;
    }
}

} // namespace devsim
