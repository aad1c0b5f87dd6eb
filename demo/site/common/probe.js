// Tells the demo site what this page sees, for the tests and benchmarks that read the probes.
(function () {
    "use strict";

    function send(kind, fields) {
        var body = new URLSearchParams(fields);
        // A beacon still goes out when the page navigates away right after sending it.
        if (navigator.sendBeacon && navigator.sendBeacon("/probe/" + kind, body)) {
            return;
        }
        fetch("/probe/" + kind, { method: "POST", body: body, keepalive: true }).catch(function () {});
    }

    function readExternal() {
        try {
            var value = window.external.xxyyzz;
            return { type: typeof value, value: String(value), error: "" };
        } catch (error) {
            return { type: "error", value: "", error: String(error) };
        }
    }

    function isFrame() {
        try {
            return window.self !== window.top;
        } catch (error) {
            return true;
        }
    }

    var external = readExternal();
    send("external", {
        page: location.pathname + location.search,
        frame: isFrame() ? "1" : "0",
        type: external.type,
        value: external.value,
        error: external.error,
    });

    // A page that the benchmarks time says when its load event came, in its own clock and the wall clock.
    function reportLoad() {
        window.addEventListener("load", function () {
            send("load", {
                page: location.pathname,
                perfNow: performance.now().toFixed(3),
                dateNow: String(Date.now()),
            });
        });
    }

    window.yunzhanProbe = { send: send, external: external, isFrame: isFrame(), reportLoad: reportLoad };
})();
