// What the substitute locators and beacons know and answer, without sockets or timers: the
// information reply, the effect of each command, beacon reports and beacon operation steps.
#pragma once

#include "frame.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace devsim {

// Device kind code of a locator model (0 for a model not in the list).
std::uint8_t model_kind(const std::string& model);

std::string dotted(std::uint32_t address);

// The scan channels as offsets from 2400 MHz, in mask bit order.
inline constexpr std::array<std::uint8_t, 5> scan_channels{1, 2, 26, 80, 81};

struct LocatorConfig {
    bool dhcp = true;
    std::uint32_t ip = 0, subnet = 0xFFFFFF00, gateway = 0;
    std::uint32_t nat_server = 0;
    std::uint16_t nat_port = 0, nat_interval = 0;
    // Channel list and mask of the scan-channel command; a "KR140-XL-S" reports the first
    // channel of the mask as its code.
    std::array<std::uint8_t, 8> channel_list{1, 2, 26, 80, 81, 0, 0, 0};
    std::uint8_t channel_mask = 31;
};

// What the simulator must do after a command, beyond sending the reply.
enum class Effect { none, restart, factory_reset, update, scan, prepare_operation };

struct TextAnswer {
    TextAnswer() = default;
    TextAnswer(std::optional<std::string> text, Effect then = Effect::none, std::string with = {})
        : reply(std::move(text)), effect(then), argument(std::move(with)) {}

    std::optional<std::string> reply;
    Effect effect = Effect::none;
    std::string argument; // the update location, or the scan argument
};

struct FrameAnswer {
    FrameAnswer() = default;
    FrameAnswer(std::optional<Frame> frame, Effect then = Effect::none)
        : reply(std::move(frame)), effect(then) {}

    std::optional<Frame> reply;
    Effect effect = Effect::none;
};

// The model and firmware version of locators started with --markup.
inline constexpr const char* markup_text = "<img src=x onerror=alert(1)>";

class Locator {
  public:
    Locator(std::string model, Mac mac, std::uint32_t address);

    // "+OKBLEDEVICE_INFO=" and the 15 fields.
    std::string info_reply() const;

    // An AT command text. `erring` devices refuse configuration.
    TextAnswer handle_text(const std::string& text, bool erring);
    // A frame addressed to this locator's MAC (others are not answered).
    FrameAnswer handle_frame(const Frame& frame, bool erring);

    void finish_update() { ++firmware_patch_; }
    // Reports its MAC the way some firmware does: capitals and dashes (C8-47-80-00-00-01).
    void report_odd_mac() { odd_mac_ = true; }

    const std::string& model() const { return model_; }
    const Mac& mac() const { return mac_; }
    std::uint8_t kind() const { return model_kind(model_); }
    std::string version() const;
    const LocatorConfig& config() const { return config_; }

  private:
    bool odd_mac_ = false;
    std::string model_;
    Mac mac_;
    std::uint32_t address_;
    LocatorConfig factory_;
    LocatorConfig config_;
    int firmware_patch_ = 0;
};

// One chunk of a beacon operation (the payload of a frame with code 140).
struct BeaconStep {
    std::uint8_t type = 0, id = 0, index = 0, count = 0, flag = 0;
    Bytes chunk;
    std::vector<Mac> targets;
};
std::optional<BeaconStep> parse_step(const Bytes& payload);

class Beacon {
  public:
    // `type` is the report type, 0 to 3; types 1 and 2 cannot answer operations.
    Beacon(int type, Mac mac, int channel_mhz);

    // The report for the `tick`-th scan period: status, height or motion for types 0 and 3.
    Bytes report(unsigned tick) const;
    // The answer to one operation step.
    Bytes answer(std::uint8_t id, std::uint8_t index, std::uint8_t error) const;
    // Takes one step; answers its error code (0 success), or nothing when this beacon does not
    // answer operations. The last chunk of an operation applies it.
    std::optional<std::uint8_t> take_step(const BeaconStep& step, bool erring);

    int type() const { return type_; }
    const Mac& mac() const { return mac_; }
    int channel_mhz() const { return channel_mhz_; }
    int frequency_index() const { return frequency_index_; }
    int power_dbm() const { return power_dbm_; }
    std::int16_t height() const { return height_; }
    const Bytes& custom_data() const { return custom_; }
    bool answers_operations() const { return type_ == 0 || type_ == 3; }

  private:
    Bytes status(bool with_answer, std::uint8_t id, std::uint8_t index, std::uint8_t error) const;
    void apply(std::uint8_t type, std::uint8_t flag, const Bytes& data);

    int type_;
    Mac mac_;
    int channel_mhz_;
    int frequency_index_ = 7; // 1 Hz
    int power_dbm_ = -8;
    int battery_tens_ = 8;
    bool sos_ = false;
    std::int16_t height_ = 15;
    std::array<std::int8_t, 3> motion_{1, -2, 64};
    Bytes custom_;
    // Chunks of operations in progress, by operation id.
    std::map<std::uint8_t, std::map<std::uint8_t, Bytes>> pending_;
};

} // namespace devsim
