#pragma once

#include <QByteArray>

// The board page (Russian, for a hall's TV: large type, high contrast, pages
// through the day by itself) and its script, which reads /board.json and then
// follows /events; when the stream breaks or the server says the data is
// stale, the last board stays with the line "данные не обновляются".
const QByteArray& BoardPageHtml();
const QByteArray& BoardPageScript();
