#pragma once

#include <QString>
#include <QStringList>

#include "board/board_feed.h"
#include "board/board_server.h"

// Where the board reads and where it listens, from the folder it is started
// in, as a workstation's: the station database from station.ini (line 1,
// else dispatcher.conf's default_path), the login from dispatcher.conf /
// ISC_USER / ISC_PASSWORD, and the board's own section of dispatcher.conf:
//   [board]
//   listen=127.0.0.1        ; the address to listen on (loopback by default)
//   port=8080               ; 0: any free port
//   max_connections=256     ; open pages and requests at once
//   max_per_client=0        ; of them from one address, 0: no bound of its own
struct BoardSettings {
    TBoardFeed::Database db;
    TBoardServer::Options http;
    QStringList problems;   // what could not be read

    static BoardSettings load(const QString& workDir);
};
