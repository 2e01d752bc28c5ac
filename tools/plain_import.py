#!/usr/bin/env python3
"""A plain import of run files with Python's csv and sqlite3 modules, the
yardstick of `make bench-history`: the same files into tables of the same
shape (tracks, dogs, trainers, races, runs, with the history's unique keys
and secondary indexes), names matched without case, in one transaction.
The values are stored as written (no date, price or time is read), so this
does less than racecard's import does; it is the floor a person would
write in an afternoon.

usage: plain_import.py DATABASE RUNS.CSV...
"""
import csv
import sqlite3
import sys

COLUMNS = {
    "date": ["date", "race_date", "meetingdate", "meeting_date"],
    "track": ["track", "trackname", "track_name", "venue"],
    "race": ["race", "race_id", "raceid", "race_number", "racenumber", "race_no"],
    "distance": ["distance", "race_distance", "racedistance", "distanceinmetres", "dist"],
    "grade": ["grade", "race_class", "raceclass", "racegrade", "gradedto", "class"],
    "box": ["box", "trap", "trapnumber", "boxnumber"],
    "dog": ["dog", "dog_name", "dogname", "greyhound"],
    "finish": ["finish", "position", "resultposition", "place", "fin"],
    "time": ["time", "time_distance", "resultruntime", "resulttime", "run_time"],
    "sectional": ["sectional", "time_s", "resultsectionaltime", "firstsplittime", "split"],
    "bends": ["bends", "pir", "bendpositions", "bend_positions", "running_positions"],
    "comment": ["comment", "comments", "resultcomment", "remarks"],
    "price": ["price", "starting_price", "sp", "startprice"],
    "weight": ["weight", "resultdogweight", "weightinkg", "weight_kg"],
    "sex": ["sex", "color", "colour", "dog_sex"],
    "trainer": ["trainer", "trainername", "trainer_name", "kennel"],
}
ALIAS = {a: c for c, names in COLUMNS.items() for a in names}

SCHEMA = """
CREATE TABLE tracks (id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE);
CREATE TABLE dogs (id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE);
CREATE TABLE trainers (id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE);
CREATE TABLE races (id INTEGER PRIMARY KEY, day TEXT NOT NULL, track_id INTEGER NOT NULL, race_key TEXT NOT NULL,
  distance TEXT, grade TEXT, UNIQUE (track_id, day, race_key));
CREATE INDEX races_day ON races(day);
CREATE TABLE runs (id INTEGER PRIMARY KEY, race_id INTEGER NOT NULL, dog_id INTEGER NOT NULL, day TEXT NOT NULL,
  track_id INTEGER NOT NULL, box TEXT, finish TEXT, time TEXT, sectional TEXT, bends TEXT, comment TEXT,
  price TEXT, weight TEXT, sex TEXT, trainer_id INTEGER, UNIQUE (race_id, dog_id));
CREATE INDEX runs_dog_day ON runs(dog_id, day);
CREATE INDEX runs_track_wins ON runs(track_id, day, trainer_id) WHERE finish = '1';
"""


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    db = sqlite3.connect(argv[1])
    db.executescript(SCHEMA)
    db.execute("BEGIN")
    ids = {"tracks": {}, "dogs": {}, "trainers": {}}

    def name_id(table, name):
        key = name.strip().lower()
        known = ids[table]
        found = known.get(key)
        if found is None:
            found = db.execute(f"INSERT INTO {table}(name, name_key) VALUES (?, ?)", (name.strip(), key)).lastrowid
            known[key] = found
        return found

    races = {}
    rows = 0
    for path in argv[2:]:
        with open(path, newline="", encoding="utf-8") as f:
            reader = csv.reader(f)
            header = [ALIAS.get(h.strip().lower(), "") for h in next(reader)]
            at = {c: header.index(c) for c in COLUMNS if c in header}
            cell = lambda row, c: row[at[c]].strip() if c in at else None
            batch = []
            for row in reader:
                track = name_id("tracks", cell(row, "track"))
                day = cell(row, "date")
                race_key = (track, day, cell(row, "race").lower())
                race = races.get(race_key)
                if race is None:
                    race = db.execute(
                        "INSERT INTO races(day, track_id, race_key, distance, grade) VALUES (?, ?, ?, ?, ?)",
                        (day, track, race_key[2], cell(row, "distance"), cell(row, "grade"))).lastrowid
                    races[race_key] = race
                trainer = cell(row, "trainer")
                batch.append((race, name_id("dogs", cell(row, "dog")), day, track, cell(row, "box"),
                              cell(row, "finish"), cell(row, "time"), cell(row, "sectional"), cell(row, "bends"),
                              cell(row, "comment"), cell(row, "price"), cell(row, "weight"), cell(row, "sex"),
                              name_id("trainers", trainer) if trainer else None))
                rows += 1
            db.executemany("INSERT OR IGNORE INTO runs(race_id, dog_id, day, track_id, box, finish, time, sectional,"
                           " bends, comment, price, weight, sex, trainer_id)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", batch)
    db.commit()
    db.close()
    return 0 if rows else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
