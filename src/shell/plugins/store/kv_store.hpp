// One key-value store: a JSON object in memory, kept in a file of the application's data
// directory. A damaged file never stops the application and is never lost: it is set aside
// beside the store and the store starts empty.
#pragma once

#include "common/result.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vantor::shell {

class KeyValueStore {
  public:
    // Reads `file` (missing: the defaults). `defaults` is an object; a key the file holds wins.
    static Result<KeyValueStore> open(std::string file, nlohmann::json defaults, bool auto_save);

    std::optional<nlohmann::json> get(const std::string& key) const;
    bool has(const std::string& key) const { return values_.contains(key); }
    Result<Unit> set(const std::string& key, nlohmann::json value);
    Result<bool> erase(const std::string& key);
    Result<Unit> clear();
    // Back to the defaults given when the store was opened.
    Result<Unit> reset();
    // Replaces what is in memory by what is in the file.
    Result<Unit> reload();
    Result<Unit> save() const;

    const nlohmann::json& values() const { return values_; }
    const std::string& file() const { return file_; }

  private:
    KeyValueStore(std::string file, nlohmann::json defaults, bool auto_save);
    Result<Unit> changed() const;

    std::string file_;
    nlohmann::json defaults_;
    nlohmann::json values_;
    bool auto_save_;
};

} // namespace vantor::shell
