/*
 * Keeps one JSON object in memory on top of a set of defaults and mirrors it to one file. open
 * builds the store with the defaults as its values, then reload reads the file over them. set,
 * erase, clear and reset change memory first and then call changed, which rewrites the whole file
 * only when auto-saving is on. A failed write leaves the change in memory and is reported as an
 * error. The class takes no lock of its own.
 */
#include "shell/plugins/store/kv_store.hpp"

#include "common/file_io.hpp"
#include "common/report.hpp"

namespace vantor::shell {

KeyValueStore::KeyValueStore(std::string file, nlohmann::json defaults, bool auto_save)
    : file_(std::move(file)), defaults_(std::move(defaults)), values_(defaults_),
      auto_save_(auto_save) {}

Result<KeyValueStore> KeyValueStore::open(std::string file, nlohmann::json defaults,
                                          bool auto_save) {
    // A null `defaults` becomes an empty object, so values_ is always an object that find, erase
    // and items can work on.
    if (defaults.is_null()) defaults = nlohmann::json::object();
    KeyValueStore store(std::move(file), std::move(defaults), auto_save);
    // If the file cannot be read, or a damaged file cannot be set aside, open fails and returns no
    // store.
    auto loaded = store.reload();
    if (!loaded) return Error{loaded.error()};
    return store;
}

Result<Unit> KeyValueStore::reload() {
    auto content = files::read_if_exists(file_);
    if (!content) return Error{content.error()};
    nlohmann::json values = defaults_;
    // An error from read_if_exists means the read failed; an empty optional means there is no
    // file, and the store then holds just the defaults.
    if (!content.value()) {
        values_ = std::move(values);
        return Unit{};
    }
    // With exceptions off, bad JSON yields a discarded value instead of throwing.
    auto parsed = nlohmann::json::parse(*content.value(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        // Keep the damaged file for the user and go on with an empty store.
        auto backup = files::set_aside(file_);
        if (!backup) {
            fail("store " + file_ + " is damaged and could not be set aside", backup.error());
            return Error{file_ + " is damaged and could not be set aside: " + backup.error()};
        }
        print_line(stderr, "store " + file_ + " is damaged (" +
                               (parsed.is_discarded() ? "not JSON" : "not a JSON object") +
                               "); kept it as " + backup.value() + " and started an empty store");
        values_ = std::move(values);
        return Unit{};
    }
    // The merge is shallow. For example, defaults {"theme":"light","size":10} and file
    // {"theme":"dark"} give {"theme":"dark","size":10}, and a nested object in the file replaces
    // the whole default value.
    for (auto& [key, value] : parsed.items()) values[key] = std::move(value);
    values_ = std::move(values);
    return Unit{};
}

std::optional<nlohmann::json> KeyValueStore::get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return *it;
}

Result<Unit> KeyValueStore::set(const std::string& key, nlohmann::json value) {
    values_[key] = std::move(value);
    return changed();
}

Result<bool> KeyValueStore::erase(const std::string& key) {
    bool had = values_.erase(key) > 0;
    // Erasing a missing key answers false and writes nothing.
    if (!had) return false;
    auto saved = changed();
    if (!saved) return Error{saved.error()};
    return true;
}

Result<Unit> KeyValueStore::clear() {
    // Unlike reset, this also drops the keys that came from the defaults.
    values_ = nlohmann::json::object();
    return changed();
}

Result<Unit> KeyValueStore::reset() {
    values_ = defaults_;
    return changed();
}

Result<Unit> KeyValueStore::save() const {
    return files::write_atomically(
        file_, values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

Result<Unit> KeyValueStore::changed() const {
    if (!auto_save_) return Unit{};
    auto saved = save();
    // The prefix tells the caller that memory already holds the change even though the file does
    // not.
    if (!saved) return Error{"changed in memory, but " + saved.error()};
    return Unit{};
}

} // namespace vantor::shell
