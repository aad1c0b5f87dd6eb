<!DOCTYPE html>
<html lang="zh">
<head>
<meta charset="utf-8">
<title>云栈寒石录 · 登录</title>
<script src="/common/probe.js"></script>
<link rel="stylesheet" href="/hsr/login.css">
</head>
<body>
<div class="sky">
    <div class="moon"></div>
    <div class="range far"></div>
    <div class="mist high"></div>
    <div class="range near"></div>
    <div class="mist low"></div>
    <div class="plank-road"></div>
</div>
<header>
    <h1>云栈寒石录</h1>
    <p>寒石千仞 · 云栈一线</p>
</header>
<main>
    <section class="servers">
        <h2>选择服务器</h2>
        <ul id="servers">
            <li><button type="button" data-server="1">1区 寒石<span class="state busy">繁忙</span></button></li>
            <li><button type="button" data-server="2">2区 云栈<span class="state good">流畅</span></button></li>
            <li><button type="button" data-server="3">3区 栈道<span class="state new">新服</span></button></li>
        </ul>
    </section>
    <section class="account">
        <form id="login" autocomplete="off">
            <h2>账号登录</h2>
            <label>账号<input id="account" name="account" maxlength="32"></label>
            <label>密码<input id="password" name="password" type="password" maxlength="32"></label>
            <p id="message" class="message"></p>
            <button id="signin" type="submit" class="primary">登录</button>
        </form>
        <div id="welcome" class="welcome" hidden>
            <h2>欢迎回来</h2>
            <p class="player" id="player"></p>
            <p class="server-line">服务器：<span id="chosen"></span></p>
            <button id="enter" type="button" class="primary">进入游戏</button>
            <button id="logout" type="button" class="quiet">切换账号</button>
        </div>
    </section>
</main>
<script src="/hsr/login.js"></script>
</body>
</html>
