// A cube walking on a lit floor, drawn by three.js: arrow keys or WASD step, the mouse turns the view while
// the pointer is locked, and every step counts towards a best score the page keeps.
(function () {
    "use strict";

    var floorHalf = 19;
    var cameraDistance = 9;
    var page = location.pathname;
    var canvas = document.getElementById("scene");
    var stepsText = document.getElementById("steps");
    var bestText = document.getElementById("best");

    function report(fields) {
        fields.page = page;
        window.yunzhanProbe.send("events", fields);
    }

    // Without WebGL the page still plays and reports, it only draws nothing.
    function makeRenderer() {
        try {
            var made = new THREE.WebGLRenderer({ canvas: canvas, antialias: true });
            report({ event: "renderer", value: "webgl" });
            return made;
        } catch (error) {
            report({ event: "renderer", value: "unavailable: " + error.message });
            return null;
        }
    }

    var renderer = makeRenderer();
    var scene = new THREE.Scene();
    scene.background = new THREE.Color(0x2f6f9f);
    var camera = new THREE.PerspectiveCamera(60, 1, 0.1, 200);

    scene.add(new THREE.HemisphereLight(0xffffff, 0x3a4a3a, 0.55));
    var sun = new THREE.DirectionalLight(0xffffff, 0.8);
    sun.position.set(6, 12, 8);
    scene.add(sun);

    var floor = new THREE.Mesh(new THREE.PlaneGeometry(2 * floorHalf + 2, 2 * floorHalf + 2),
        new THREE.MeshLambertMaterial({ color: 0x5f9e4c }));
    floor.rotation.x = -Math.PI / 2;
    scene.add(floor);
    var grid = new THREE.GridHelper(2 * floorHalf + 2, 2 * floorHalf + 2, 0x3c6e30, 0x3c6e30);
    grid.position.y = 0.01;
    scene.add(grid);

    // Jade pillars around the floor, so a turn of the view shows.
    var pillarMaterial = new THREE.MeshLambertMaterial({ color: 0x7fd6b4 });
    for (var i = 0; i < 8; ++i) {
        var angle = i * Math.PI / 4;
        var pillar = new THREE.Mesh(new THREE.CylinderGeometry(0.5, 0.5, 3, 16), pillarMaterial);
        pillar.position.set(Math.cos(angle) * 12, 1.5, Math.sin(angle) * 12);
        scene.add(pillar);
    }

    var player = new THREE.Mesh(new THREE.BoxGeometry(1, 1, 1),
        new THREE.MeshLambertMaterial({ color: 0xe0632a }));
    player.position.y = 0.5;
    scene.add(player);
    var target = player.position.clone();

    var yaw = 0;
    var pitch = 0.45;
    var steps = 0;
    var savedBest = 0;

    function fit() {
        if (renderer) {
            renderer.setPixelRatio(window.devicePixelRatio || 1);
            renderer.setSize(window.innerWidth, window.innerHeight, false);
        }
        camera.aspect = window.innerWidth / Math.max(1, window.innerHeight);
        camera.updateProjectionMatrix();
    }

    function placeCamera() {
        var flat = cameraDistance * Math.cos(pitch);
        var at = player.position;
        camera.position.set(at.x + Math.sin(yaw) * flat, at.y + cameraDistance * Math.sin(pitch),
            at.z + Math.cos(yaw) * flat);
        camera.lookAt(at);
    }

    function frame() {
        player.position.lerp(target, 0.25);
        placeCamera();
        if (renderer) {
            renderer.render(scene, camera);
        }
        requestAnimationFrame(frame);
    }

    // The best is saved only once the stores were read, so an early step cannot overwrite a higher best.
    var loaded = window.bestScore.load().then(function (found) {
        report({ event: "saved", local: found.local === null ? "" : String(found.local),
                 indexed: found.indexed === null ? "" : String(found.indexed) });
        savedBest = Math.max(found.local || 0, found.indexed || 0);
        bestText.textContent = String(savedBest);
    });

    function saveBest() {
        loaded.then(function () {
            savedBest = Math.max(savedBest, steps);
            bestText.textContent = String(savedBest);
            var best = savedBest;
            return window.bestScore.save(best).then(function () {
                report({ event: "stored", best: String(best) });
            });
        }).catch(function (error) {
            report({ event: "storage", value: "failed: " + (error && error.name) });
        });
    }

    // Forward is where the camera looks; a step is one floor tile.
    var moves = {
        ArrowUp: [0, -1], w: [0, -1], ArrowDown: [0, 1], s: [0, 1],
        ArrowLeft: [-1, 0], a: [-1, 0], ArrowRight: [1, 0], d: [1, 0],
    };

    function step(move) {
        var right = move[0];
        var back = move[1];
        var x = target.x + right * Math.cos(yaw) + back * Math.sin(yaw);
        var z = target.z - right * Math.sin(yaw) + back * Math.cos(yaw);
        target.x = Math.max(-floorHalf, Math.min(floorHalf, x));
        target.z = Math.max(-floorHalf, Math.min(floorHalf, z));
        steps += 1;
        stepsText.textContent = String(steps);
        saveBest();
        // Other parts of the page (echo.js) follow the walk without reaching into it.
        window.dispatchEvent(new CustomEvent("engine-step", { detail: { steps: steps } }));
    }

    window.addEventListener("keydown", function (event) {
        window.yunzhanProbe.send("keys", { page: page, key: event.key });
        var move = moves[event.key.length === 1 ? event.key.toLowerCase() : event.key];
        if (move) {
            event.preventDefault();
            step(move);
        }
    });

    canvas.addEventListener("click", function () {
        if (document.pointerLockElement !== canvas) {
            canvas.requestPointerLock();
        }
    });
    document.addEventListener("pointerlockchange", function () {
        var locked = document.pointerLockElement === canvas;
        report({ event: "pointerlock", value: locked ? "locked" : "unlocked" });
    });
    document.addEventListener("pointerlockerror", function () {
        report({ event: "pointerlock", value: "error" });
    });

    // Turns are reported at most every quarter second, enough for a test to see the mouse reached the page.
    var lastTurnReport = 0;
    document.addEventListener("mousemove", function (event) {
        if (document.pointerLockElement !== canvas) {
            return;
        }
        yaw -= event.movementX * 0.005;
        pitch = Math.max(0.1, Math.min(1.3, pitch + event.movementY * 0.005));
        var now = performance.now();
        if (now - lastTurnReport >= 250) {
            lastTurnReport = now;
            report({ event: "turn", value: String(Math.round(yaw * 180 / Math.PI)) });
        }
    });

    window.addEventListener("resize", fit);
    fit();
    requestAnimationFrame(frame);
})();
