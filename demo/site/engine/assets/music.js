// The engine page's music: the demo's tune, looping from the page's load without waiting for a click.
(function () {
    "use strict";

    // ?music=webaudio plays the tune through the engine's own audio (three.js on a WebAudio context), as
    // most engines play theirs; ?music=none plays nothing.
    var kind = new URLSearchParams(location.search).get("music") || "element";

    function report(value) {
        window.yunzhanProbe.send("events", { page: location.pathname, event: "music", value: value });
    }

    if (kind === "none") {
        return;
    }
    if (kind === "webaudio") {
        var listener = new THREE.AudioListener();
        var tune = new THREE.Audio(listener);
        new THREE.AudioLoader().load("/game/assets/music.ogg", function (buffer) {
            tune.setBuffer(buffer);
            tune.setLoop(true);
            tune.setVolume(0.6);
            tune.play();
            var context = listener.context;
            function said() {
                if (context.state === "running") {
                    report("playing");
                } else {
                    report("held back: " + context.state);
                }
            }
            if (context.state === "running") {
                said();
            } else {
                context.resume().then(said, said);
            }
        });
        return;
    }

    var music = new Audio("/game/assets/music.ogg");
    music.loop = true;
    music.volume = 0.6;
    var afterTouch = false;

    // The play() promise can settle before any sound goes out; 'playing' is when it really starts.
    music.addEventListener("playing", function () {
        report(afterTouch ? "playing after a touch" : "playing");
    });

    // A browser that holds sound back until the player acts starts the music at the first key or click.
    function startOnFirstTouch() {
        function start() {
            window.removeEventListener("keydown", start, true);
            window.removeEventListener("pointerdown", start, true);
            afterTouch = true;
            music.play().catch(function () {});
        }
        window.addEventListener("keydown", start, true);
        window.addEventListener("pointerdown", start, true);
    }

    // M stops and starts the music, as a game's own sound switch does.
    window.addEventListener("keydown", function (event) {
        if (event.key !== "m" && event.key !== "M") {
            return;
        }
        if (music.paused) {
            music.play().catch(function () {});
        } else {
            music.pause();
            report("stopped by the player");
        }
    });

    music.play().catch(function (error) {
        report("held back: " + error.name);
        startOnFirstTouch();
    });
})();
