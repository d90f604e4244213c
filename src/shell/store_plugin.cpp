/*
 * Serves the page's store operations. Every call names a store file in `path`, and that name is
 * checked before anything else. load opens a KeyValueStore under the data directory taken in
 * attach and keeps it in stores_ for the rest of the run. Every other operation looks that store
 * up and maps onto a KeyValueStore method, and call hands the resulting Result to the responder.
 */
#include "shell/store_plugin.hpp"

#include "shell/plugin_args.hpp"

namespace vantor::shell {

namespace {

using nlohmann::json;

// Passes an error through unchanged and otherwise wraps the value as JSON.
template <class T> Result<json> as_json(Result<T> result) {
    if (!result) return Error{result.error()};
    return json(std::move(result.value()));
}

} // namespace

bool valid_store_name(std::string_view name) {
    // A leading dot also rules out "." and "..". Example: "store.json" passes, while "../a" fails
    // on its first character and "a/b" on its slash.
    if (name.empty() || name.size() > 255 || name.front() == '.') return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    return true;
}

void StorePlugin::attach(ShellServices& services) { dir_ = services.data_dir(); }

void StorePlugin::call(std::string_view operation, const json& args, Responder respond) {
    respond(run(operation, args));
}

Result<KeyValueStore*> StorePlugin::loaded(const std::string& store) {
    auto it = stores_.find(store);
    if (it == stores_.end()) return Error{"the store " + store + " is not loaded"};
    return it->second.get();
}

Result<json> StorePlugin::load(const std::string& store, const json& args) {
    // A second load of a loaded name returns null without reopening, so its `defaults` and
    // `autoSave` are ignored.
    if (stores_.count(store)) return json(nullptr); // one store per file for the whole run
    const json& defaults = member(args, "defaults");
    // `defaults` may be absent (null) or an object.
    if (!defaults.is_null() && !defaults.is_object()) return Error{"`defaults` must be an object"};
    auto auto_save = bool_arg(args, "autoSave", true);
    if (!auto_save) return Error{auto_save.error()};
    auto opened = KeyValueStore::open(dir_ + "/" + store, defaults, auto_save.value());
    if (!opened) return Error{opened.error()};
    stores_.emplace(store, std::make_unique<KeyValueStore>(std::move(opened.value())));
    return json(nullptr);
}

Result<json> StorePlugin::run(std::string_view operation, const json& args) {
    auto store_name = string_arg(args, "path");
    if (!store_name) return Error{store_name.error()};
    const std::string& store = store_name.value();
    // Checked even for get_store and unknown operations, so no name outside the data directory
    // ever reaches the store.
    if (!valid_store_name(store))
        return Error{"`path` must be a plain file name in the application's data directory, not " +
                     store};

    if (operation == "load") return load(store, args);
    // Answers whether the store is loaded, without an error for one that is not.
    if (operation == "get_store") return json(stores_.count(store) > 0);

    // Every remaining operation, unknown ones included, first needs a loaded store, so an unloaded
    // name reports "not loaded" before "not an operation".
    auto found = loaded(store);
    if (!found) return Error{found.error()};
    KeyValueStore& kv = *found.value();

    if (operation == "get" || operation == "has" || operation == "set" || operation == "delete") {
        auto key = string_arg(args, "key");
        if (!key) return Error{key.error()};
        if (operation == "has") return json(kv.has(key.value()));
        if (operation == "delete") return as_json(kv.erase(key.value()));
        if (operation == "set") {
            if (!args.contains("value")) return Error{"missing argument `value`"};
            return as_json(kv.set(key.value(), args.at("value")));
        }
        auto value = kv.get(key.value());
        // `exists` tells a stored null apart from a missing key, since both give a null `value`.
        return json{{"value", value ? *value : json(nullptr)}, {"exists", value.has_value()}};
    }
    if (operation == "clear") return as_json(kv.clear());
    if (operation == "reset") return as_json(kv.reset());
    if (operation == "reload") return as_json(kv.reload());
    if (operation == "save") return as_json(kv.save());
    if (operation == "length") return json(kv.values().size());
    if (operation != "keys" && operation != "values" && operation != "entries")
        return Error{"not an operation of the store"};
    json list = json::array();
    for (const auto& [key, value] : kv.values().items()) {
        if (operation == "keys")
            list.push_back(key);
        else if (operation == "values")
            list.push_back(value);
        else
            list.push_back(json::array({key, value}));
    }
    return list;
}

} // namespace vantor::shell
