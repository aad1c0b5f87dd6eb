// A small game on the plank road: walk along the cliff and pick up the jade stones.
(function () {
    "use strict";

    var stageWidth = 1200;
    var stageCount = 3;
    var laneCount = 3;
    var speed = 4;
    var canvas = document.getElementById("world");
    var context = canvas.getContext("2d");
    var keys = {};
    var traveller = { x: 60, lane: 1, step: 0, facing: 1 };
    var score = 0;
    var laneChangeReady = true;

    function loadImage(src) {
        var image = new Image();
        image.src = src;
        return image;
    }

    var sprite = loadImage("/game/assets/traveller.png");
    var jadeImage = loadImage("/game/assets/jade.png");
    // Stages load as the traveller reaches them, so the browser's cache fills while playing.
    var stages = [];
    function stageImage(index) {
        if (!stages[index]) {
            stages[index] = loadImage("/game/assets/stage-" + (index + 1) + ".png");
        }
        return stages[index];
    }

    var jades = [];
    for (var i = 0; i < 36; ++i) {
        jades.push({ x: 200 + i * 97, lane: (i * 7) % laneCount, taken: false });
    }

    function fit() {
        canvas.width = window.innerWidth;
        canvas.height = window.innerHeight;
    }

    function laneY(lane) {
        return canvas.height * (0.55 + lane * 0.14);
    }

    function update() {
        var dx = 0;
        if (keys.ArrowLeft || keys.a) dx -= speed;
        if (keys.ArrowRight || keys.d) dx += speed;
        if (dx) {
            traveller.facing = dx > 0 ? 1 : -1;
            traveller.x = Math.max(20, Math.min(stageWidth * stageCount - 20, traveller.x + dx));
            traveller.step += 1;
        }
        var dy = (keys.ArrowDown || keys.s ? 1 : 0) - (keys.ArrowUp || keys.w ? 1 : 0);
        if (dy && laneChangeReady) {
            traveller.lane = Math.max(0, Math.min(laneCount - 1, traveller.lane + dy));
            laneChangeReady = false;
        } else if (!dy) {
            laneChangeReady = true;
        }
        jades.forEach(function (jade) {
            if (!jade.taken && jade.lane === traveller.lane && Math.abs(jade.x - traveller.x) < 18) {
                jade.taken = true;
                score += 1;
                document.getElementById("score").textContent = String(score);
                if (window.gameSound) {
                    window.gameSound.jade();
                }
            }
        });
    }

    function drawBackdrop(cameraX) {
        var first = Math.floor(cameraX / stageWidth);
        var last = Math.floor((cameraX + canvas.width - 1) / stageWidth);
        for (var index = first; index <= last && index < stageCount; ++index) {
            var image = stageImage(index);
            var left = index * stageWidth - cameraX;
            if (image.complete && image.naturalWidth) {
                context.drawImage(image, left, 0, stageWidth, canvas.height);
            } else {
                context.fillStyle = "#34495a";
                context.fillRect(left, 0, stageWidth, canvas.height);
            }
        }
    }

    function drawRoad(cameraX) {
        for (var lane = 0; lane < laneCount; ++lane) {
            var y = laneY(lane);
            context.fillStyle = "#3b2a19";
            context.fillRect(0, y, canvas.width, 10);
            context.fillStyle = "#7a5a36";
            for (var x = -((cameraX * 1) % 24); x < canvas.width; x += 24) {
                context.fillRect(x, y, 21, 7);
            }
            context.fillStyle = "rgba(20, 28, 34, 0.8)";
            for (var post = -((cameraX * 1) % 96); post < canvas.width; post += 96) {
                context.fillRect(post, y + 10, 4, 26);
            }
        }
    }

    function draw() {
        var cameraX = Math.max(0, Math.min(stageWidth * stageCount - canvas.width, traveller.x - canvas.width / 3));
        drawBackdrop(cameraX);
        drawRoad(cameraX);
        jades.forEach(function (jade) {
            if (!jade.taken && jadeImage.complete) {
                context.drawImage(jadeImage, jade.x - cameraX - 12, laneY(jade.lane) - 28, 24, 24);
            }
        });
        if (sprite.complete) {
            var frame = Math.floor(traveller.step / 8) % 2;
            var x = traveller.x - cameraX;
            var y = laneY(traveller.lane) - 64;
            context.save();
            context.imageSmoothingEnabled = false;
            context.translate(x, y);
            context.scale(traveller.facing, 1);
            context.drawImage(sprite, frame * 24, 0, 24, 32, -24, 0, 48, 64);
            context.restore();
        }
    }

    function frame() {
        update();
        draw();
        requestAnimationFrame(frame);
    }

    window.addEventListener("keydown", function (event) {
        var key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
        keys[key] = true;
        if (key.indexOf("Arrow") === 0) {
            event.preventDefault();
        }
    });
    window.addEventListener("keyup", function (event) {
        var key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
        keys[key] = false;
    });
    window.addEventListener("blur", function () { keys = {}; });
    window.addEventListener("resize", fit);
    fit();
    requestAnimationFrame(frame);
})();
