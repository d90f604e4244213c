// Owning handles for GLib and GObject values.
#pragma once

#include <glib-object.h>

#include <memory>
#include <string>

namespace vantor::shell {

struct GObjectUnref {
    void operator()(gpointer p) const {
        if (p) g_object_unref(p);
    }
};
template <class T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes a new reference to `p`.
template <class T> GObjectPtr<T> ref_object(T* p) {
    return GObjectPtr<T>(p ? static_cast<T*>(g_object_ref(p)) : nullptr);
}

struct GErrorFree {
    void operator()(GError* e) const {
        if (e) g_error_free(e);
    }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GBytesUnref {
    void operator()(GBytes* b) const {
        if (b) g_bytes_unref(b);
    }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

// GBytes that own a buffer (a std::string, a byte vector) without copying it.
template <class Buffer> GBytesPtr bytes_owning(Buffer buffer) {
    auto owned = std::make_unique<Buffer>(std::move(buffer));
    const void* data = owned->data();
    gsize size = owned->size();
    return GBytesPtr(g_bytes_new_with_free_func(
        data, size, [](gpointer p) { std::unique_ptr<Buffer>(static_cast<Buffer*>(p)); },
        owned.release()));
}

inline GBytesPtr bytes_from_string(std::string text) { return bytes_owning(std::move(text)); }

} // namespace vantor::shell
