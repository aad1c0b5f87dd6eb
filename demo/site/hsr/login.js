// The login page: choose a server, sign in through /api/login, then go to the game address.
(function () {
    "use strict";

    var names = { 1: "1区 寒石", 2: "2区 云栈", 3: "3区 栈道" };
    var server = "2";

    function gameAddress() {
        return "/game/?server=" + server + "&client=1";
    }

    function choose(number) {
        server = number;
        var buttons = document.querySelectorAll("#servers button");
        for (var i = 0; i < buttons.length; ++i) {
            buttons[i].classList.toggle("chosen", buttons[i].dataset.server === number);
        }
        document.getElementById("chosen").textContent = names[number];
    }

    function showWelcome(player) {
        document.getElementById("player").textContent = player;
        document.getElementById("login").hidden = true;
        document.getElementById("welcome").hidden = false;
    }

    function showForm() {
        document.getElementById("welcome").hidden = true;
        document.getElementById("login").hidden = false;
        document.getElementById("account").focus();
    }

    function signIn(event) {
        event.preventDefault();
        var message = document.getElementById("message");
        var account = document.getElementById("account").value.trim();
        if (!account) {
            message.textContent = "请输入账号";
            return;
        }
        document.getElementById("signin").disabled = true;
        var body = new URLSearchParams({
            account: account,
            password: document.getElementById("password").value,
            server: server,
        });
        fetch("/api/login", { method: "POST", body: body, credentials: "same-origin" })
            .then(function (response) { return response.json(); })
            .then(function (answer) {
                if (!answer.ok) {
                    throw new Error(answer.error || "登录失败");
                }
                location.href = answer.game;
            })
            .catch(function (error) {
                message.textContent = error.message;
                document.getElementById("signin").disabled = false;
            });
    }

    function signOut() {
        fetch("/api/logout", { method: "POST", credentials: "same-origin" }).then(showForm, showForm);
    }

    document.getElementById("servers").addEventListener("click", function (event) {
        var button = event.target.closest("button");
        if (button) {
            choose(button.dataset.server);
        }
    });
    document.getElementById("login").addEventListener("submit", signIn);
    document.getElementById("enter").addEventListener("click", function () { location.href = gameAddress(); });
    document.getElementById("logout").addEventListener("click", signOut);
    choose(server);

    fetch("/api/me", { credentials: "same-origin" })
        .then(function (response) { return response.json(); })
        .then(function (me) {
            if (me.signedIn) {
                showWelcome(me.player);
            }
        })
        .catch(function () {});

    window.yunzhanProbe.reportLoad();
})();
