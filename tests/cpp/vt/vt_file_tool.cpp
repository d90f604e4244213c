// Saves or opens one project file through the host's container, in a process of its own: the
// tests run it with their own configuration home, kill it part-way through a save, and let an
// independent implementation read what it wrote.
//
//   vt_file_tool save <project-file> <text-file>
//   vt_file_tool open <project-file> <text-file>
//   vt_file_tool check-setting
#include "support/support.hpp"
#include "vt/container.hpp"
#include "vt/passphrase.hpp"

#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    using namespace vantor;
    std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "check-setting" && argc == 2) {
        auto problem = vt::check_passphrase_setting();
        std::cout << (problem ? *problem : "ok") << '\n';
        return 0;
    }
    if ((command != "save" && command != "open") || argc != 4) {
        std::cerr << "usage: vt_file_tool save|open <project-file> <text-file> | check-setting\n";
        return 2;
    }
    Runtime runtime(1, 1, 2);
    if (command == "save") {
        auto saved = test::run_sync(
            runtime, vt::save_vt(runtime.blocking(), argv[2], test::read_text(argv[3])));
        if (!saved) {
            std::cout << saved.error() << '\n';
            return 1;
        }
        return 0;
    }
    auto opened = test::run_sync(runtime, vt::open_vt(runtime.blocking(), argv[2]));
    if (!opened) {
        std::cout << opened.error() << '\n';
        return 1;
    }
    test::write_text(argv[3], opened.value());
    return 0;
}
