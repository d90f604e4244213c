/*
 * Guards the name-to-image map with a reader-writer lock: put takes it exclusively, and find
 * shares it and hands back a copy of the stored shared pointer.
 */
#include "http/file_table.hpp"

#include <mutex>

namespace vantor::http {

void FileTable::put(std::string name, SharedBytes bytes) {
    std::unique_lock lock(lock_);
    files_.insert_or_assign(std::move(name), std::move(bytes));
}

SharedBytes FileTable::find(const std::string& name) const {
    std::shared_lock lock(lock_);
    auto it = files_.find(name);
    return it == files_.end() ? nullptr : it->second;
}

FileTable& process_files() {
    static FileTable files;
    return files;
}

} // namespace vantor::http
