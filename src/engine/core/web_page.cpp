/*
 * Connects the game to the browser page through Emscripten: the browser calls the stored frame
 * function, and page scripts reach the stored answer function through Module.pinfoldQuery and the
 * exported C function.
 */
#include "engine/core/web_page.h"

#include <emscripten/emscripten.h>

#include <utility>

namespace eng::webpage {

namespace {
std::function<void()> gFrame;
std::function<std::string(const std::string&)> gAnswer;
// Owns the text whose pointer eng_web_page_query returns, so it outlives that call; the next query
// overwrites it.
std::string gLastAnswer;

void frameThunk() {
    if (gFrame) gFrame();
}

EM_JS(void, web_page_expose_query, (), {
    Module.pinfoldQuery = function(what) {
        // One extra byte for the terminating zero. The answer becomes a JavaScript string at once,
        // before another query can replace it.
        const len = lengthBytesUTF8(what) + 1;
        const p = _malloc(len);
        stringToUTF8(what, p, len);
        const r = UTF8ToString(Module._eng_web_page_query(p));
        _free(p);
        return r;
    };
});

EM_JS(int, web_page_open_url, (const char* url), {
    const w = window.open(UTF8ToString(url), "_blank", "noopener");
    return w ? 1 : 0;
});
}  // namespace

void runEveryFrame(std::function<void()> f) {
    gFrame = std::move(f);
    // 0 fps: the browser's own refresh (requestAnimationFrame); false: main() returns.
    emscripten_set_main_loop(frameThunk, 0, false);
}

double nowMs() { return emscripten_get_now(); }

void exposeQuery(std::function<std::string(const std::string&)> answer) {
    gAnswer = std::move(answer);
    web_page_expose_query();
}

bool openUrl(const std::string& url) { return web_page_open_url(url.c_str()) != 0; }

}  // namespace eng::webpage

extern "C" EMSCRIPTEN_KEEPALIVE const char* eng_web_page_query(const char* what) {
    using namespace eng::webpage;
    gLastAnswer = gAnswer ? gAnswer(what ? what : "") : std::string("null");
    return gLastAnswer.c_str();
}
