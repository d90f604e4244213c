/*
 * Gives the page named KeyValueStores, each named by the argument `path`. Every name is checked by
 * valid_store_name before use. load opens the file under the data directory that attach recorded
 * and keeps it in stores_ for the rest of the run. Every other store operation goes through
 * on_store, which requires a loaded store, or on_key, which also requires a string `key`. The
 * plugin takes no lock on stores_ and relies on the in-order pool to keep calls apart.
 */
#include "shell/plugins/store/store_plugin.hpp"

#include "common/answer.hpp"
#include "shell/plugin_args.hpp"

namespace vantor::shell {

namespace {

using nlohmann::json;

// The store's members as a list, each shaped by `item`.
template <class Item> json listed(const KeyValueStore& kv, Item item) {
    // Keys come out in the order nlohmann::json iterates an object, which is sorted by key.
    json list = json::array();
    for (const auto& [key, value] : kv.values().items()) list.push_back(item(key, value));
    return list;
}

} // namespace

bool valid_store_name(std::string_view name) {
    // A name is valid at 1 to 255 bytes and not starting with '.', which also rules out "." and
    // "..". For example, "store.json" passes, while "../x" fails on the dot and "a/b" fails on the
    // slash.
    if (name.empty() || name.size() > 255 || name.front() == '.') return false;
    // Reading bytes as unsigned lets non-ASCII UTF-8 bytes (0x80 and up) pass while control bytes
    // are rejected.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    return true;
}

// attach must run before any load, because load builds every file path from dir_.
void StorePlugin::attach(ShellServices& services) { dir_ = services.data_dir(); }

std::vector<Operation> StorePlugin::operations() {
    using Kv = KeyValueStore;
    constexpr auto in_order = RunsOn::pool_in_order;
    return {
        {"load", in_order, answer_with([this](const json& args) { return load(args); })},
        {"get_store", in_order, answer_with([this](const json& args) { return get_store(args); })},
        {"get", in_order, on_key([](Kv& kv, const std::string& key, const json&) -> Result<json> {
             auto value = kv.get(key);
             // `exists` tells a key stored as null apart from a missing key: both answer value
             // null, with exists true and false respectively.
             return json{{"value", value ? *value : json(nullptr)}, {"exists", value.has_value()}};
         })},
        {"has", in_order, on_key([](Kv& kv, const std::string& key, const json&) -> Result<json> {
             return json(kv.has(key));
         })},
        {"set", in_order,
         on_key([](Kv& kv, const std::string& key, const json& args) -> Result<json> {
             // An explicit null `value` is accepted; only an absent one is an error.
             if (!args.contains("value")) return Error{"missing argument `value`"};
             return to_answer(kv.set(key, args.at("value")));
         })},
        {"delete", in_order, on_key([](Kv& kv, const std::string& key, const json&) {
             // The answer is true or false depending on whether the key was there.
             return to_answer(kv.erase(key));
         })},
        {"clear", in_order, on_store([](Kv& kv, const json&) { return to_answer(kv.clear()); })},
        {"reset", in_order, on_store([](Kv& kv, const json&) { return to_answer(kv.reset()); })},
        {"reload", in_order, on_store([](Kv& kv, const json&) { return to_answer(kv.reload()); })},
        {"save", in_order, on_store([](Kv& kv, const json&) { return to_answer(kv.save()); })},
        {"length", in_order,
         on_store([](Kv& kv, const json&) -> Result<json> { return json(kv.values().size()); })},
        {"keys", in_order, on_store([](Kv& kv, const json&) -> Result<json> {
             return listed(kv, [](const std::string& key, const json&) { return json(key); });
         })},
        {"values", in_order, on_store([](Kv& kv, const json&) -> Result<json> {
             return listed(kv, [](const std::string&, const json& value) { return value; });
         })},
        {"entries", in_order, on_store([](Kv& kv, const json&) -> Result<json> {
             return listed(kv, [](const std::string& key, const json& value) {
                 // Each entry is a two-element [key, value] array.
                 return json::array({key, value});
             });
         })},
    };
}

Result<std::string> StorePlugin::store_name(const json& args) const {
    auto store = string_arg(args, "path");
    if (!store) return store;
    if (!valid_store_name(store.value()))
        return Error{"`path` must be a plain file name in the application's data directory, not " +
                     store.value()};
    return store;
}

Result<json> StorePlugin::load(const json& args) {
    auto name = store_name(args);
    if (!name) return Error{name.error()};
    const std::string& store = name.value();
    // Loading a name again answers null without re-reading the file; the new `defaults` and
    // `autoSave` are ignored, and reload is the way to re-read the file.
    if (stores_.count(store)) return json(nullptr); // one store per file for the whole run
    const json& defaults = member(args, "defaults");
    // A null `defaults` is passed on, and open turns it into an empty object.
    if (!defaults.is_null() && !defaults.is_object()) return Error{"`defaults` must be an object"};
    auto auto_save = bool_arg(args, "autoSave", true);
    if (!auto_save) return Error{auto_save.error()};
    // Because the name holds no separators, the file always lands directly in dir_.
    auto opened = KeyValueStore::open(dir_ + "/" + store, defaults, auto_save.value());
    if (!opened) return Error{opened.error()};
    // A store is entered only after open succeeds, so a failed load leaves no entry and can be
    // tried again.
    stores_.emplace(store, std::make_unique<KeyValueStore>(std::move(opened.value())));
    return json(nullptr);
}

Result<json> StorePlugin::get_store(const json& args) {
    auto name = store_name(args);
    if (!name) return Error{name.error()};
    // Answers whether the store is loaded in this run, not whether its file exists.
    return json(stores_.count(name.value()) > 0);
}

OperationHandler StorePlugin::on_store(StoreOperation operation) {
    return answer_with([this, operation = std::move(operation)](const json& args) -> Result<json> {
        auto name = store_name(args);
        if (!name) return Error{name.error()};
        auto it = stores_.find(name.value());
        // Every operation except load and get_store fails until load has run for that name.
        if (it == stores_.end()) return Error{"the store " + name.value() + " is not loaded"};
        return operation(*it->second, args);
    });
}

OperationHandler StorePlugin::on_key(
    std::function<Result<json>(KeyValueStore&, const std::string&, const json&)> operation) {
    // The store is looked up before the key is read, so an unloaded store is reported even when
    // `key` is also missing.
    return on_store([operation = std::move(operation)](KeyValueStore& kv, const json& args) {
        auto key = string_arg(args, "key");
        // The explicit Result<json> gives the lambda's two return statements one type.
        if (!key) return Result<json>(Error{key.error()});
        return operation(kv, key.value(), args);
    });
}

} // namespace vantor::shell
