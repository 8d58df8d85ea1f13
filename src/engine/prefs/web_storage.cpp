/*
 * Copies files between the page's in-memory file system and the browser's localStorage, one entry
 * per file. restore() turns a folder's entries back into files, and persist() brings one file's
 * entry in line with the file. The JavaScript halves catch exceptions and return a code, from
 * which the C++ halves log and choose their result.
 */
#include "engine/prefs/web_storage.h"

#include <emscripten/emscripten.h>

#include "engine/core/log.h"

namespace eng::webstore {

namespace {

constexpr const char* kPrefix = "pinfold:file:";

// Files are kept as base64 text under kPrefix + their path.
EM_JS(int, web_store_restore, (const char* prefix, const char* dir), {
    const pre = UTF8ToString(prefix);
    let d = UTF8ToString(dir);
    while (d.endsWith("/")) d = d.slice(0, -1);
    d += "/";
    let n = 0;
    try {
        const keys = [];
        for (let i = 0; i < localStorage.length; ++i) keys.push(localStorage.key(i));
        for (const k of keys) {
            if (!k.startsWith(pre + d)) continue;
            const path = k.slice(pre.length);
            // Only files directly in the folder come back: with d "/data/", "/data/a" is written,
            // while "/data/sub/a" has a further slash and is skipped.
            if (path.indexOf("/../") >= 0 || path.slice(d.length).indexOf("/") >= 0) continue;
            const bin = atob(localStorage.getItem(k));
            const bytes = new Uint8Array(bin.length);
            for (let i = 0; i < bin.length; ++i) bytes[i] = bin.charCodeAt(i);
            FS.mkdirTree(d);
            FS.writeFile(path, bytes);
            ++n;
        }
    } catch (e) {
        console.warn("pinfold: the browser storage cannot be read: " + e);
        return -1;
    }
    return n;
});

EM_JS(int, web_store_persist, (const char* prefix, const char* file), {
    const key = UTF8ToString(prefix) + UTF8ToString(file);
    try {
        let bytes = null;
        try { bytes = FS.readFile(UTF8ToString(file)); } catch (e) { bytes = null; }
        // A file that cannot be read loses its entry, else the next restore would bring it back.
        // An empty file still gives an array, so it is kept.
        if (!bytes) {
            localStorage.removeItem(key);
            return 1;
        }
        let bin = "";
        // apply() passes each byte as an argument and engines limit their number, hence slices:
        // 20000 bytes go as 8192, 8192 and 3616.
        for (let i = 0; i < bytes.length; i += 8192) bin += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
        localStorage.setItem(key, btoa(bin));
        return 1;
    } catch (e) {
        console.warn("pinfold: the browser storage refused " + UTF8ToString(file) + ": " + e);
        return 0;
    }
});

}  // namespace

int restore(const std::filesystem::path& dir) {
    int n = web_store_restore(kPrefix, dir.string().c_str());
    if (n < 0) log::warn("preferences: the browser's storage cannot be read; starting with what the page has");
    return n < 0 ? 0 : n;
}

bool persist(const std::filesystem::path& file) {
    if (web_store_persist(kPrefix, file.string().c_str()) != 0) return true;
    log::error("preferences: the browser did not keep " + file.string());
    return false;
}

}  // namespace eng::webstore
