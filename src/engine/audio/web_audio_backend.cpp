/*
 * Feeds the mixer's output to the browser's Web Audio graph. start() stores the mixer and installs
 * page listeners; the first gesture builds the graph, whose callback then calls
 * eng_web_audio_pull() for each block and copies the samples out of the heap. The backend and that
 * callback meet in gMixer, so the mixer must stay alive from start() until shutdown() has cleared
 * it.
 */
#include "engine/audio/web_audio_backend.h"

#include <emscripten/emscripten.h>

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"

namespace eng {

namespace {
Mixer* gMixer = nullptr;
std::vector<float> gBlock;
}  // namespace

}  // namespace eng

// The page's audio callback asks for `frames` samples at the mixer's rate; silence without a mixer.
extern "C" EMSCRIPTEN_KEEPALIVE float* eng_web_audio_pull(int frames) {
    using namespace eng;
    if (frames < 0) frames = 0;
    // One spare element keeps data() non-null at zero frames. The returned pointer holds only
    // until the next pull refills gBlock.
    gBlock.assign(static_cast<size_t>(frames) + 1, 0.0f);
    if (gMixer && frames > 0) gMixer->mix(gBlock.data(), frames);
    return gBlock.data();
}

namespace eng {

namespace {

// The graph is made on the first gesture. A context at the mixer's rate is asked for; where the
// browser insists on its own rate, the mixer's samples are interpolated to it.
EM_JS(void, web_audio_install, (int rate), {
    if (Module.pinfoldAudio) return;
    const pa = Module.pinfoldAudio = { ctx: null, node: null, pulled: 0, peak: 0, enabled: true };
    pa.state = function() { return pa.ctx ? pa.ctx.state : "none"; };
    let frac = 0, prev = 0;
    const pull = function(n) {
        // The shift turns a byte address into a float index. The result is a view of the heap, so
        // callers copy it before pulling again.
        const p = Module._eng_web_audio_pull(n) >> 2;
        pa.pulled += n;
        return HEAPF32.subarray(p, p + n);
    };
    const start = function() {
        // The listeners outlive web_audio_close(); this flag keeps a later gesture from building a
        // new graph.
        if (!pa.enabled) return;
        const AC = window.AudioContext || window.webkitAudioContext;
        if (!AC) return;
        if (!pa.ctx) {
            try { pa.ctx = new AC({ sampleRate: rate }); } catch (e) { pa.ctx = new AC(); }
            const node = pa.ctx.createScriptProcessor(2048, 0, 1);
            const step = rate / pa.ctx.sampleRate;
            node.onaudioprocess = function(ev) {
                const out = ev.outputBuffer.getChannelData(0);
                const n = out.length;
                if (step === 1) {
                    out.set(pull(n));
                } else {
                    // Whole mixer samples used by this block. With rate 44100 and a 48000 context,
                    // step is 0.91875: 2048 outputs from frac 0 use 1881 samples and leave frac at
                    // 0.6 for the next block.
                    const used = Math.floor(frac + n * step);
                    const src = new Float32Array(used + 1);
                    // The previous block's last sample leads this one, so interpolation carries
                    // across the seam.
                    src[0] = prev;
                    src.set(pull(used), 1);
                    for (let i = 0; i < n; ++i) {
                        const x = frac + i * step, j = Math.floor(x), t = x - j;
                        out[i] = src[j] * (1 - t) + src[j + 1] * t;
                    }
                    prev = src[used];
                    frac = frac + n * step - used;
                }
                for (let i = 0; i < n; i += 64) pa.peak = Math.max(pa.peak, Math.abs(out[i]));
            };
            node.connect(pa.ctx.destination);
            pa.node = node;
        }
        if (pa.ctx.state === "suspended" && !document.hidden) pa.ctx.resume();
    };
    for (const t of ["touchstart", "touchend", "mousedown", "keydown"]) window.addEventListener(t, start, true);
    document.addEventListener("visibilitychange", function() {
        if (!pa.ctx) return;
        if (document.hidden) pa.ctx.suspend(); else pa.ctx.resume();
    });
});

EM_JS(void, web_audio_close, (), {
    const pa = Module.pinfoldAudio;
    if (!pa) return;
    pa.enabled = false;
    if (pa.node) pa.node.disconnect();
    if (pa.ctx) pa.ctx.close();
    pa.ctx = null;
    pa.node = null;
});

}  // namespace

WebAudioBackend::~WebAudioBackend() { shutdown(); }

bool WebAudioBackend::start(Mixer& mixer) {
    gMixer = &mixer;
    web_audio_install(AudioClip::kSampleRate);
    return true;
}

void WebAudioBackend::shutdown() {
    // Returns here when the destructor follows an explicit shutdown().
    if (!gMixer) return;
    // One thread: no mix() can be running while this runs.
    web_audio_close();
    gMixer = nullptr;
}

std::unique_ptr<AudioBackend> openWebAudio() { return std::make_unique<WebAudioBackend>(); }

}  // namespace eng
