#include "app/dispatcher.hpp"

#include "app/args.hpp"
#include "common/answer.hpp"
#include "common/file_io.hpp"
#include "common/report.hpp"
#include "coverage/points.hpp"
#include "http/files.hpp"
#include "http/server.hpp"
#include "udp/link.hpp"
#include "vt/container.hpp"

#include <array>
#include <exception>
#include <optional>

namespace vantor::app {

namespace {

using nlohmann::json;
using Answer = Result<json>;

// What a command body may use besides its arguments.
struct Services {
    Runtime& runtime;
    http::PageFileReader read_page_file;
    std::shared_ptr<recovery::RecoveryStore> recovery;
    std::optional<std::string> start_project_path; // the project file named on the command line
    std::shared_ptr<ProjectFileRecord> project_file;
};

// The arguments are the body's own: large strings are moved out, never copied.
using TaskBody = asio::awaitable<Answer> (*)(Services, json&);
// Answers at once, on the calling thread: no I/O and no waiting.
using InlineBody = Answer (*)(const Services&, const json&);

// Unwraps one argument or returns its error from the enclosing coroutine.
#define VANTOR_ARG(var, type, command, key)                                                        \
    auto var##_arg = take_arg<type>(args, command, key);                                           \
    if (!var##_arg) co_return Error{var##_arg.error()};                                            \
    type var = std::move(var##_arg).value()

asio::awaitable<Answer> run_open_vt(Services with, json& args) {
    VANTOR_ARG(path, std::string, "open_vt", "path");
    auto opened = co_await vt::open_vt(with.runtime.blocking(), path);
    if (opened) with.project_file->set(std::move(path));
    co_return to_answer(std::move(opened));
}

// The bytes of the project file last opened or saved, as stored. The page names the file it
// means; any other path is refused, so this never reads a file the page merely names.
asio::awaitable<Answer> run_read_project_file(Services with, json& args) {
    VANTOR_ARG(path, std::string, "read_project_file", "path");
    auto current = with.project_file->get();
    if (!current || *current != path)
        co_return Error{"read_project_file: " + path + " is not the open project's file"};
    auto work = [path = std::move(path)]() -> Answer {
        auto bytes = files::read_whole_file(path);
        if (!bytes) return Error{bytes.error()};
        return bytes_answer(std::move(bytes).value());
    };
    co_return co_await on_blocking_pool(with.runtime.blocking(), std::move(work));
}

asio::awaitable<Answer> run_send_udp(Services, json& args) {
    VANTOR_ARG(addr, std::string, "send_udp", "addr");
    VANTOR_ARG(data, Bytes, "send_udp", "data");
    co_return to_answer(co_await udp::send_udp(std::move(addr), std::move(data)));
}

asio::awaitable<Answer> run_broadcast_udp(Services, json& args) {
    VANTOR_ARG(data, Bytes, "broadcast_udp", "data");
    co_return to_answer(co_await udp::broadcast_udp(std::move(data)));
}

asio::awaitable<Answer> run_add_file(Services with, json& args) {
    VANTOR_ARG(filename, std::string, "add_file", "filename");
    VANTOR_ARG(path, std::string, "add_file", "path");
    co_return to_answer(co_await http::add_file(with.runtime.blocking(), with.read_page_file,
                                                std::move(filename), std::move(path)));
}

// Takes no arguments: whatever the page sends is ignored.
asio::awaitable<Answer> run_get_udp_info(Services, json&) {
    co_return to_answer(udp::get_udp_info());
}

// Takes no arguments: whatever the page sends is ignored.
asio::awaitable<Answer> run_get_http_info(Services, json&) {
    auto info = http::get_http_info();
    if (!info) co_return Error{info.error()};
    // As written, "port" first: a plain JSON value would sort the members by name.
    co_return json_text_answer(info.value().dump());
}

// An optional string argument: absent and null are none; any other type is an argument error.
Result<std::optional<std::string>> optional_string(const json& args, std::string_view command,
                                                   std::string_view key) {
    auto it = args.is_object() ? args.find(key) : args.end();
    if (!args.is_object() || it == args.end() || it->is_null()) return std::optional<std::string>{};
    auto value = extract_arg<std::string>(args, command, key);
    if (!value) return Error{value.error()};
    return std::optional<std::string>{std::move(value).value()};
}

// The recovery commands take no path: the host keeps the files where it chooses. Each runs its
// file I/O and cryptography on the blocking pool. The work is a named lambda moved in: GCC 12 may
// destroy a temporary inside a co_await expression twice.
constexpr std::string_view no_recovery = "recovery files are not available";

// `nonce` and `parts` come together: the part ids the text's tokens refer to, an array of strings.
Result<std::optional<recovery::PartList>> part_list(const json& args, std::string_view command) {
    auto nonce = optional_string(args, command, "nonce");
    if (!nonce) return Error{nonce.error()};
    auto parts = args.find("parts");
    bool listed = parts != args.end() && !parts->is_null();
    if (!nonce.value() && !listed) return std::optional<recovery::PartList>{};
    if (!nonce.value() || !listed || !parts->is_array())
        return Error{std::string(command) + ": nonce and parts (an array of part ids) go together"};
    recovery::PartList list{*nonce.value(), {}};
    for (const auto& id : *parts) {
        if (!id.is_string()) return Error{std::string(command) + ": a part id is not a string"};
        list.ids.push_back(id.get<std::string>());
    }
    return std::optional<recovery::PartList>{std::move(list)};
}

// With `nonce` and `parts`, `data` refers to the recovery parts the host holds, as a recovery
// write does: the file gets the whole text, the same bytes a save of that text writes.
asio::awaitable<Answer> run_save_vt(Services with, json& args) {
    VANTOR_ARG(path, std::string, "save_vt", "path");
    VANTOR_ARG(data, std::string, "save_vt", "data");
    auto parts = part_list(args, "save_vt");
    if (!parts) co_return Error{parts.error()};
    if (parts.value()) {
        if (!with.recovery) co_return Error{std::string(no_recovery)};
        auto splice = [store = with.recovery, data = std::move(data),
                       list = std::move(*parts.value())]() mutable -> Result<std::string> {
            return store->whole_text(std::move(data), list);
        };
        auto whole = co_await on_blocking_pool(with.runtime.blocking(), std::move(splice));
        if (!whole) co_return Error{whole.error()};
        data = std::move(whole).value();
    }
    auto saved = co_await vt::save_vt(with.runtime.blocking(), path, std::move(data));
    if (saved) with.project_file->set(std::move(path));
    co_return to_answer(std::move(saved));
}

asio::awaitable<Answer> run_write_recovery(Services with, json& args) {
    VANTOR_ARG(data, std::string, "write_recovery", "data");
    auto file_path = optional_string(args, "write_recovery", "filePath");
    if (!file_path) co_return Error{file_path.error()};
    auto parts = part_list(args, "write_recovery");
    if (!parts) co_return Error{parts.error()};
    if (!with.recovery) co_return Error{std::string(no_recovery)};
    auto work = [store = with.recovery, data = std::move(data),
                 file_path = std::move(file_path).value(),
                 parts = std::move(parts).value()]() mutable -> Answer {
        return to_answer(store->write(std::move(data), std::move(file_path), std::move(parts)));
    };
    co_return co_await on_blocking_pool(with.runtime.blocking(), std::move(work));
}

asio::awaitable<Answer> run_put_recovery_part(Services with, json& args) {
    VANTOR_ARG(id, std::string, "put_recovery_part", "id");
    VANTOR_ARG(text, std::string, "put_recovery_part", "json");
    if (!with.recovery) co_return Error{std::string(no_recovery)};
    auto work = [store = with.recovery, id = std::move(id),
                 text = std::move(text)]() mutable -> Answer {
        return to_answer(store->put_part(std::move(id), std::move(text)));
    };
    co_return co_await on_blocking_pool(with.runtime.blocking(), std::move(work));
}

json left_work_json(const recovery::LeftWorkList& listed) {
    json files = json::array();
    for (const auto& left : listed.files) {
        json file = json::object();
        file["id"] = left.id;
        file["saved_at"] = left.saved_at_ms;
        file["file_path"] = left.file_path ? json(*left.file_path) : json(nullptr);
        files.push_back(std::move(file));
    }
    json out = json::object();
    out["files"] = std::move(files);
    out["set_aside"] = listed.set_aside;
    return out;
}

asio::awaitable<Answer> run_list_recovery(Services with, json&) {
    if (!with.recovery) co_return Error{std::string(no_recovery)};
    auto work = [store = with.recovery]() -> Answer {
        auto listed = store->list();
        if (!listed) return Error{listed.error()};
        return left_work_json(listed.value());
    };
    co_return co_await on_blocking_pool(with.runtime.blocking(), std::move(work));
}

asio::awaitable<Answer> run_read_recovery(Services with, json& args) {
    VANTOR_ARG(id, std::string, "read_recovery", "id");
    if (!with.recovery) co_return Error{std::string(no_recovery)};
    auto work = [store = with.recovery, id = std::move(id)]() -> Answer {
        return to_answer(store->read(id));
    };
    co_return co_await on_blocking_pool(with.runtime.blocking(), std::move(work));
}

asio::awaitable<Answer> run_discard_recovery(Services with, json& args) {
    auto id = optional_string(args, "discard_recovery", "id");
    if (!id) co_return Error{id.error()};
    if (!with.recovery) co_return Error{std::string(no_recovery)};
    auto work = [store = with.recovery, id = std::move(id).value()]() -> Answer {
        return to_answer(store->discard(id));
    };
    co_return co_await on_blocking_pool(with.runtime.blocking(), std::move(work));
}

json point_json(const coverage::Point3d& p) {
    json out = json::object();
    out["x"] = p.x;
    out["y"] = p.y;
    out["z"] = p.z;
    return out;
}

Answer run_generate_coverage_points(const Services&, const json& args) {
    constexpr std::string_view command = "generate_coverage_points";
    auto point = extract_arg<coverage::Point3d>(args, command, "locatorPoint");
    if (!point) return Error{point.error()};
    auto rotate = extract_arg<coverage::Rotate>(args, command, "rotate");
    if (!rotate) return Error{rotate.error()};
    auto angle = extract_arg<float>(args, command, "availableAngle");
    if (!angle) return Error{angle.error()};
    json out = json::array();
    for (const auto& p :
         coverage::generate_coverage_points(point.value(), rotate.value(), angle.value()))
        out.push_back(point_json(p));
    return out;
}

// Takes no arguments: the project file to open at start, or null.
Answer run_start_project_path(const Services& with, const json&) {
    return with.start_project_path ? json(*with.start_project_path) : json(nullptr);
}

// One entry per command, saying where its body runs: as a task on the command pool, or at once.
struct Command {
    std::string_view name;
    TaskBody task = nullptr;
    InlineBody at_once = nullptr;
};

constexpr Command task(std::string_view name, TaskBody body) { return {name, body, nullptr}; }
constexpr Command at_once(std::string_view name, InlineBody body) { return {name, nullptr, body}; }

constexpr std::array commands{
    task("open_vt", run_open_vt),
    task("save_vt", run_save_vt),
    task("read_project_file", run_read_project_file),
    task("send_udp", run_send_udp),
    task("broadcast_udp", run_broadcast_udp),
    task("add_file", run_add_file),
    task("get_http_info", run_get_http_info),
    task("get_udp_info", run_get_udp_info),
    task("write_recovery", run_write_recovery),
    task("list_recovery", run_list_recovery),
    task("read_recovery", run_read_recovery),
    task("discard_recovery", run_discard_recovery),
    task("put_recovery_part", run_put_recovery_part),
    at_once("start_project_path", run_start_project_path),
    at_once("generate_coverage_points", run_generate_coverage_points),
};

// One task command's run, as a named coroutine with its state in parameters: GCC 12 may free a
// capturing lambda coroutine's captures twice.
asio::awaitable<std::optional<Answer>> run_task(Services with, TaskBody body, json args) {
    co_return co_await body(with, args);
}

} // namespace

bool Dispatcher::dispatch(std::string_view name, json args, Responder respond) {
    for (const auto& command : commands) {
        if (command.name != name) continue;
        Services with{runtime_, read_page_file_, recovery_, start_project_path_, project_file_};
        if (command.at_once) {
            respond(command.at_once(with, args));
            return true;
        }
        std::string command_name(name);
        asio::co_spawn(runtime_.commands(),
                       run_task(std::move(with), command.task, std::move(args)),
                       [respond = std::move(respond), command_name](std::exception_ptr failure,
                                                                    std::optional<Answer> answer) {
                           // A body that throws still answers the call.
                           if (failure) {
                               respond(Error{"command " + command_name +
                                             " failed: " + exception_text(failure)});
                               return;
                           }
                           respond(std::move(*answer));
                       });
        return true;
    }
    return false;
}

} // namespace vantor::app
