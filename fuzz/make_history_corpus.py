#!/usr/bin/env python3
"""Writes the seed corpus of the history fuzz target: small database files (512-byte pages) with
history tables of the kinds the reader meets, from good ones to ones made to hurt it. Run from
the repository root:
    python3 fuzz/make_history_corpus.py fuzz/corpus/history
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_mdb_corpus import write_seeds  # noqa: E402

SCHEMA = """
CREATE TABLE HISTORY_EDITIONS (edition TEXT NOT NULL, kind TEXT NOT NULL, file TEXT NOT NULL, size INTEGER NOT NULL,
  sha256 TEXT NOT NULL, records INTEGER NOT NULL);
CREATE TABLE HISTORY_MUNICIPALITIES (prefecture TEXT NOT NULL, old_name TEXT NOT NULL, old_kana TEXT,
  old_code INTEGER NOT NULL, today_name TEXT, today_code INTEGER, records INTEGER NOT NULL, last_edition TEXT NOT NULL);
CREATE TABLE HISTORY_TOWNS (prefecture TEXT NOT NULL, municipality TEXT NOT NULL, municipality_code INTEGER NOT NULL,
  municipality_then TEXT NOT NULL, municipality_code_then INTEGER NOT NULL, town TEXT NOT NULL, town_kana TEXT,
  code TEXT NOT NULL, last_edition TEXT NOT NULL, today_municipality TEXT, today_town TEXT, today_code TEXT);
CREATE TABLE HISTORY_CODES (code TEXT NOT NULL, kind TEXT NOT NULL, prefecture TEXT NOT NULL,
  municipality TEXT NOT NULL, municipality_code INTEGER NOT NULL, town TEXT, note TEXT, prefecture_kana TEXT,
  municipality_kana TEXT, town_kana TEXT, business TEXT, business_kana TEXT, last_edition TEXT NOT NULL, today_code TEXT);
"""
ROWS = """
INSERT INTO HISTORY_EDITIONS VALUES ('2023-10-23', 'town', 'ken_all-2023-10.zip', 1692495,
  '38750025614ab6aff9982f7757926f9fa340931f7e1f0e8adeef89b7c9604859', 124665);
INSERT INTO HISTORY_MUNICIPALITIES VALUES ('静岡県', '浜松市北区', 'ﾊﾏﾏﾂｼｷﾀｸ', 22135, '浜松市浜名区', 22139, 54, '2023-10-23'),
  ('静岡県', '浜松市北区', 'ﾊﾏﾏﾂｼｷﾀｸ', 22135, '浜松市中央区', 22138, 7, '2023-10-23');
INSERT INTO HISTORY_TOWNS VALUES ('北海道', '石狩市', 1235, '石狩市', 1235, '厚田区厚田', 'ｱﾂﾀｸｱﾂﾀ', '0613601', '2025-11-26',
  '石狩市', '厚田', '0613601');
INSERT INTO HISTORY_CODES VALUES ('9811246', 'town', '宮城県', '名取市', 4207, '相互台', NULL, 'ﾐﾔｷﾞｹﾝ', 'ﾅﾄﾘｼ', 'ｿｳｺﾞﾀﾞｲ',
  NULL, NULL, '2025-11-26', '9820046');
"""
LOOSE = SCHEMA.replace("NOT NULL", "")

SEEDS = {
    "good": SCHEMA + ROWS,
    "empty_tables": SCHEMA,
    "no_tables": "CREATE TABLE ZIPDATA (id INTEGER);",
    "odd_values": LOOSE +
        "INSERT INTO HISTORY_EDITIONS VALUES (x'00ff', 1.5, NULL, -1, 'zz', 9e300);"
        "INSERT INTO HISTORY_MUNICIPALITIES VALUES (NULL, '', x'e3', 'x', '', 99999999999, -5, '2023-02-30');"
        "INSERT INTO HISTORY_TOWNS VALUES ('p', 'm', 1, 'm', 1, 't', NULL, '０６１３６０１', '2025-11-26', NULL, 't', '061-3601');"
        "INSERT INTO HISTORY_CODES VALUES ('9811246', 'village', 'p', 'm', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
        " '2025-11-26', '98200460');",
    "view_codes": SCHEMA.split("CREATE TABLE HISTORY_CODES")[0] +
        "CREATE VIEW HISTORY_CODES AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n)"
        " SELECT '0000000' AS code, 'town' AS kind FROM n;",
    "generated_column": SCHEMA.replace("last_edition TEXT NOT NULL, today_code TEXT)",
                                       "last_edition TEXT NOT NULL, today_code TEXT AS (upper(code)))") + ROWS.split(
        "INSERT INTO HISTORY_CODES")[0],
    "missing_column": SCHEMA.split("CREATE TABLE HISTORY_TOWNS")[0] +
        "CREATE TABLE HISTORY_TOWNS (prefecture, town);",
    "trigger": SCHEMA + ROWS + "CREATE TABLE log (a);"
        "CREATE TRIGGER t AFTER INSERT ON HISTORY_CODES BEGIN INSERT INTO log VALUES (1); END;",
}


if __name__ == "__main__":
    write_seeds(sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus/history", SEEDS)
