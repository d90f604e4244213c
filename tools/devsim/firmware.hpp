// A locator's firmware download: fetches the image named by an upgrade command's location
// (":port/name") from the host that sent the command, in Range requests of the file server's
// form ("start-end", end exclusive), reporting progress as it goes.
#pragma once

#include "frame.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/address_v4.hpp>

#include <functional>
#include <optional>
#include <string>

namespace devsim {

using ProgressReport = std::function<void(const std::string&)>;

struct Download {
    std::optional<Bytes> image;
    std::string error;
};

// Reports "Downloading N%" at every tenth.
boost::asio::awaitable<Download> download_firmware(boost::asio::ip::address_v4 host,
                                                   std::string location, std::size_t chunk,
                                                   const ProgressReport& progress);

} // namespace devsim
