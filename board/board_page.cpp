/*
 * Holds the board page and its script as static strings, each built on first use. The page has a
 * header with date and clock, a yellow banner shown only while the body has the class stale, a
 * departures table that takes the remaining height and a transit arrivals table below it. The
 * script reads /board.json once, then follows /events. Each message replaces the whole board, and
 * render() rebuilds both tables from it. Departure rows that do not fit on screen are hidden and
 * shown page by page, turning every ten seconds.
 */
#include "board/board_page.h"

// Returns a reference to the same bytes on every call.
const QByteArray& BoardPageHtml()
{
    // C++ initializes this function-local static once, even if several connection threads make the
    // first call at the same time.
    static const QByteArray page = QByteArrayLiteral(R"HTML(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Табло отправления</title>
<style>
html, body { margin: 0; padding: 0; height: 100%; overflow: hidden; background: #000; color: #fff;
  font-family: "DejaVu Sans", Arial, sans-serif; }
body { display: flex; flex-direction: column; }
header { display: flex; justify-content: space-between; align-items: baseline; padding: 1.2vh 2vw;
  background: #0b2a66; font-size: 4.2vh; font-weight: bold; }
#clock { font-size: 5vh; }
#stale { display: none; background: #ffd400; color: #000; font-size: 3.6vh; font-weight: bold;
  text-align: center; padding: 0.6vh; }
body.stale #stale { display: block; }
h2 { margin: 0; padding: 0.8vh 2vw; font-size: 3.4vh; color: #ffd400; background: #111; }
table { width: 100%; border-collapse: collapse; table-layout: fixed; }
th { font-size: 2.6vh; color: #aaa; text-align: left; padding: 0.6vh 1vw; border-bottom: 2px solid #444; }
td { font-size: 4vh; padding: 0.7vh 1vw; border-bottom: 1px solid #333; white-space: nowrap;
  overflow: hidden; text-overflow: ellipsis; }
.c-time { width: 9%; } .c-trip { width: 8%; } .c-place { width: 7%; text-align: center; }
.c-status { width: 23%; }
td.c-place { text-align: center; }
#deps { flex: 1 1 auto; overflow: hidden; }
#arrs { flex: 0 0 auto; overflow: hidden; }
tr.ontime .st { color: #7CFC00; }
tr.boarding .st { color: #00e5ff; font-weight: bold; }
tr.departed td { color: #888; }
tr.delayed .st { color: #ffd400; font-weight: bold; }
tr.cancelled .st { color: #ff4040; font-weight: bold; }
tr.cancelled td.dest { text-decoration: line-through; }
tr.closed .st { color: #ff9a3c; }
tr.arrived .st { color: #7CFC00; }
footer { font-size: 2.2vh; color: #888; padding: 0.4vh 2vw; text-align: right; }
</style>
</head>
<body>
<header><span>Отправление автобусов</span><span id="date"></span><span id="clock"></span></header>
<div id="stale">данные не обновляются</div>
<section id="deps">
<table>
<thead><tr><th class="c-time">Время</th><th class="c-trip">Рейс</th><th>Пункт назначения</th>
<th class="c-place">Платф.</th><th class="c-place">Перрон</th><th class="c-status">Статус</th></tr></thead>
<tbody id="dep-rows"></tbody>
</table>
</section>
<section id="arrs">
<h2>Прибытие транзитных рейсов</h2>
<table>
<thead><tr><th class="c-time">Время</th><th class="c-trip">Рейс</th><th>Маршрут</th>
<th class="c-place">Платф.</th><th class="c-place">Перрон</th><th class="c-status">Статус</th></tr></thead>
<tbody id="arr-rows"></tbody>
</table>
</section>
<footer id="page"></footer>
<script src="/board.js"></script>
</body>
</html>
)HTML");
    return page;
}

// The script served at /board.js, which the page loads from its own origin.
const QByteArray& BoardPageScript()
{
    // The script's state is board (the last parsed JSON), page (the departures page shown) and
    // streamOk (whether the event stream is open). render() reads all three, so each change is
    // followed by a render. Cells are filled through textContent, so board strings show as text,
    // never as markup. fitting() takes the space below the table head, divided by the first row's
    // height: a 600 px section, a body starting 40 px below its top and 50 px rows give
    // floor(560/50) = 11 rows a page. With 25 departures that makes 3 pages; page wraps to 0 on
    // reaching pages, so the timer cycles 0, 1, 2, 0.
    static const QByteArray script = QByteArrayLiteral(R"JS("use strict";
(function () {
  var board = null, page = 0, streamOk = false;
  var PAGE_MS = 10000, MOST_ARRIVALS = 4;

  function cell(tr, text, cls) {
    var td = document.createElement("td");
    td.textContent = text == null ? "" : String(text);
    if (cls) td.className = cls;
    tr.appendChild(td);
  }
  function row(r, place) {
    var tr = document.createElement("tr");
    tr.className = r.state || "";
    cell(tr, r.time, "c-time");
    cell(tr, r.trip, "c-trip");
    cell(tr, place, "dest");
    cell(tr, r.platform, "c-place");
    cell(tr, r.stand, "c-place");
    cell(tr, r.status, "c-status st");
    return tr;
  }
  // How many rows of the departures fit the screen without scrolling.
  function fitting(body, section) {
    var probe = body.firstChild;
    var h = probe ? probe.getBoundingClientRect().height : 0;
    if (h <= 0) return 1000;
    var room = section.getBoundingClientRect().height - body.getBoundingClientRect().top
             + section.getBoundingClientRect().top;
    return Math.max(1, Math.floor(room / h));
  }
  function render() {
    if (!board) return;
    document.getElementById("date").textContent = board.date || "";
    document.getElementById("clock").textContent = board.time || "";
    document.body.classList.toggle("stale", !!board.stale || !streamOk);
    var arrs = board.arrivals || [], deps = board.departures || [];
    var ab = document.getElementById("arr-rows");
    ab.textContent = "";
    arrs.slice(0, MOST_ARRIVALS).forEach(function (r) { ab.appendChild(row(r, r.route)); });
    document.getElementById("arrs").style.display = arrs.length ? "" : "none";
    var db = document.getElementById("dep-rows");
    db.textContent = "";
    deps.forEach(function (r) { db.appendChild(row(r, r.destination)); });
    var per = fitting(db, document.getElementById("deps"));
    var pages = Math.max(1, Math.ceil(deps.length / per));
    if (page >= pages) page = 0;
    var rows = db.children;
    for (var i = 0; i < rows.length; i++)
      rows[i].style.display = (i >= page * per && i < (page + 1) * per) ? "" : "none";
    document.getElementById("page").textContent = pages > 1 ? ("Страница " + (page + 1) + " из " + pages) : "";
    db.dataset.pages = String(pages);
  }
  function take(text) {
    try { board = JSON.parse(text); } catch (e) { return; }
    render();
  }
  function load() {
    var x = new XMLHttpRequest();
    x.open("GET", "/board.json");
    x.onload = function () { if (x.status === 200) take(x.responseText); };
    x.send();
  }
  function follow() {
    var es = new EventSource("/events");
    es.onopen = function () { streamOk = true; render(); };
    es.onmessage = function (e) { streamOk = true; take(e.data); };
    // The browser opens the stream again by itself; meanwhile the last board stays, marked.
    es.onerror = function () { streamOk = false; render(); };
  }
  setInterval(function () { page++; render(); }, PAGE_MS);
  window.addEventListener("resize", render);
  streamOk = true;
  load();
  follow();
})();
)JS");
    // A non-200 answer or text that is not JSON leaves the last board on screen. streamOk starts
    // true so that the stale banner is not shown before the stream has had a chance to open. At
    // most four arrivals are shown, and their section is hidden when there are none.
    return script;
}
