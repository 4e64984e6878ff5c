#pragma once

#include <QString>

// Builds the benchmarks' large station in `dir`: station.fdb from the schema
// scripts plus bench/support/large_station.sql with `trips` trips (six stops
// each, every periodicity, 30 days of sheets with tickets), and a station.ini
// pointing at it. Takes about half a minute for 2,400 trips.
bool BuildLargeStation(const QString& dir, int trips, QString* path, QString* error);

// Builds a station shaped like the hub of a commuter railway with
// long-distance services (bench/support/commuter_station.sql): `trips` trips
// of 6 to 24 stops, most passing through this station, every periodicity
// code with listed dates, seasons, service bounds and hundreds of cancelled
// and added dates, 30 days of sheets. About 1,700 trips make a large hub.
bool BuildCommuterStation(const QString& dir, int trips, QString* path, QString* error);
