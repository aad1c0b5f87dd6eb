// The engine page's line to its server: every step goes out over a WebSocket to the site's echo and comes
// back; each echo, close and open is reported to /probe/events, so tests see a game talking to its server.
(function () {
    "use strict";

    var page = location.pathname;
    var firstDelay = 1000;
    var longestDelay = 8000;
    // Steps taken while no connection is open go out once one is; a long outage keeps only the latest.
    var mostPending = 100;

    var socket = null;
    var delay = firstDelay;
    var pending = [];

    function report(value) {
        window.yunzhanProbe.send("events", { page: page, event: "echo", value: value });
    }

    function retryLater() {
        setTimeout(start, delay);
        delay = Math.min(delay * 2, longestDelay);
    }

    function connect(port) {
        socket = new WebSocket("wss://localhost:" + port + "/echo");
        socket.addEventListener("open", function () {
            delay = firstDelay;
            report("open");
            pending.splice(0).forEach(function (message) {
                socket.send(message);
            });
        });
        socket.addEventListener("message", function (event) {
            report(String(event.data));
        });
        socket.addEventListener("close", function (event) {
            socket = null;
            report("closed " + event.code);
            retryLater();
        });
    }

    // The port is asked for on every attempt, so a restarted site's new echo is found too.
    function start() {
        fetch("/api/echo", { cache: "no-store" }).then(function (response) {
            return response.json();
        }).then(function (answer) {
            connect(answer.port);
        }).catch(function (error) {
            report("no port: " + (error && error.message));
            retryLater();
        });
    }

    window.addEventListener("engine-step", function (event) {
        var message = "step " + event.detail.steps;
        if (socket && socket.readyState === WebSocket.OPEN) {
            socket.send(message);
            return;
        }
        pending.push(message);
        pending.splice(0, Math.max(0, pending.length - mostPending));
    });

    start();
})();
