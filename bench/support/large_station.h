#pragma once

#include <QString>

// Builds the benchmarks' large station in `dir`: station.fdb from the schema
// scripts plus bench/support/large_station.sql with `trips` trips (six stops
// each, every periodicity, 30 days of sheets with tickets), and a station.ini
// pointing at it. Takes about half a minute for 2,400 trips.
bool BuildLargeStation(const QString& dir, int trips, QString* path, QString* error);
