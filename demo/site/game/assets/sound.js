// The game's sound: music that loops from the moment the page loads, and a chime for each jade picked up.
(function () {
    "use strict";

    var music = new Audio("/game/assets/music.ogg");
    music.loop = true;
    music.volume = 0.6;

    function report(value) {
        if (window.yunzhanProbe) {
            window.yunzhanProbe.send("events", { page: location.pathname, event: "music", value: value });
        }
    }

    // A browser that holds sound back until the player acts starts the music at the first key or click.
    function startOnFirstTouch() {
        function start() {
            window.removeEventListener("keydown", start, true);
            window.removeEventListener("pointerdown", start, true);
            music.play().then(function () {
                report("playing after a touch");
            }, function () {});
        }
        window.addEventListener("keydown", start, true);
        window.addEventListener("pointerdown", start, true);
    }

    music.play().then(function () {
        report("playing");
    }, function (error) {
        report("held back: " + error.name);
        startOnFirstTouch();
    });

    window.gameSound = {
        jade: function () {
            var chime = new Audio("/game/assets/jade.ogg");
            chime.play().catch(function () {});
        },
    };
})();
