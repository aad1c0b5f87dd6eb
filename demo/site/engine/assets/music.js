// The engine page's music: the demo's tune, looping from the page's load without waiting for a click.
(function () {
    "use strict";

    var music = new Audio("/game/assets/music.ogg");
    music.loop = true;
    music.volume = 0.6;
    var afterTouch = false;

    function report(value) {
        window.yunzhanProbe.send("events", { page: location.pathname, event: "music", value: value });
    }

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

    music.play().catch(function (error) {
        report("held back: " + error.name);
        startOnFirstTouch();
    });
})();
